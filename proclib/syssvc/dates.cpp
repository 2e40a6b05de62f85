/*
 * Asks for years, periods and dates, checks them, and converts between dates, six-digit "yyyymm"
 * periods, minutes and "hh:mm" texts. The asking functions fill a ValueInputRequest and pass it to
 * the handler installed by setValueInput, with the validators attached as blocks. The conversions
 * keep no state and expect input that is already well formed.
 */
#include "proclib/syssvc/dates.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/object.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"

namespace kerno {

using platform::Date;

namespace {

int numberOf(const std::string& text) { return static_cast<int>(platform::VAL(text).num()); }

std::string period(int year, int month) { return platform::STRZERO(year, 4) + platform::STRZERO(month, 2); }

// The hour width a picture gives: its characters before the first ":".
int hourWidth(const std::string& pic) {
  const auto colon = pic.find(':');
  return colon == std::string::npos ? 0 : static_cast<int>(colon);
}

// Takes either a control, whose GetData is asked, or the plain value, so the validators work from
// a dialog and from code alike.
std::string fieldText(const platform::Value& field) {
  const platform::Value v = field.isObject() ? field.object()->send("GetData") : field;
  return v.textOr();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the characters from..to (1-based) of the text are digits; a position the text
// does not have is no digit.
bool digitsAt(const std::string& s, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i <= to; ++i)
    if (i > s.size() || !isDigit(s[i - 1])) return false;
  return true;
}

// Shows the message and returns false, so a validator can report and fail in one statement.
bool refuse(const std::string& message) {
  HIBAUZ(message);
  return false;
}

ValueInput& valueInput() {
  static ValueInput input;
  return input;
}

// With no handler installed the answer is NIL, which the callers treat like a cancelled prompt.
// The handler is copied first, so it stays alive even if it installs another one while running.
platform::Value askValue(const ValueInputRequest& request) {
  const ValueInput input = valueInput();
  return input ? input(request) : platform::Value();
}

std::string thisYear() { return platform::STRZERO(platform::DATE().year(), 4); }

}  // namespace

// Returns the handler that was installed before, so a caller can put it back afterwards.
ValueInput setValueInput(ValueInput input) {
  std::swap(valueInput(), input);
  return input;
}

// A cancelled prompt gives four blanks, not an empty text, so the result keeps its width.
std::string TEVBE(const std::optional<std::string>& year, bool puresis, const std::optional<std::string>& text,
                  const std::optional<std::string>& label) {
  ValueInputRequest r;
  r.text = text.value_or("Tárgyév bekérése:");
  r.label = label.value_or("Tárgyév:");
  r.value = platform::Value(year.value_or(thisYear()));
  r.picture = "9999";
  r.length = 4;
  r.valid = platform::Value::block(
      [puresis](const platform::Args& a) { return platform::Value(TEVBEELL(a[0], puresis)); });
  const platform::Value v = askValue(r);
  return v.isNil() ? std::string(4, ' ') : v.textOr();
}

std::string TDATBE(const std::optional<std::string>& period, const std::optional<std::string>& text,
                   const std::optional<std::string>& label, const platform::Value& valid) {
  ValueInputRequest r;
  r.text = text.value_or("Tárgyidőszak bekérése");
  r.label = label.value_or("Tárgyidőszak:");
  // The default offers this year with the month left blank, such as "2024  ", to be filled in.
  r.value = platform::Value(period.value_or(thisYear() + "  "));
  r.picture = "@R 9999.99";
  r.length = 6;
  // A block from the caller replaces the standard check completely; it is not run in addition.
  r.valid = valid.isBlock() ? valid : platform::Value::block([](const platform::Args& a) {
    return platform::Value(TDATBEELL(a[0]));
  });
  const platform::Value v = askValue(r);
  return v.isNil() ? std::string(6, ' ') : v.textOr();
}

Date DATUMBE(const std::optional<std::string>& text, const std::optional<std::string>& label,
             const std::optional<Date>& date) {
  ValueInputRequest r;
  r.text = text.value_or("Dátum bekérés");
  r.label = label.value_or("Kérem a dátumot:");
  r.value = platform::Value(date.value_or(platform::DATE()));
  r.picture = "@D";
  r.length = 10;
  const platform::Value v = askValue(r);
  // An answer that is not a date, cancelling included, gives the empty date.
  return v.isDate() ? v.date() : Date();
}

// Counts the week from Monday as 1 to Sunday as 7, where DOW starts with Sunday as 1; an empty
// date stays 0.
int MYDOW(Date d) {
  const int dow = platform::DOW(d);
  if (dow == 0) return 0;
  return dow == 1 ? 7 : dow - 1;
}

// Gives Easter Monday and Whit Monday by the Gregorian computus in integer arithmetic. For 2024, h
// is 4, l is 5, m is 0 and n is 123, so 123 / 31 = 3 and 123 % 31 + 1 = 31 give Sunday 31 March;
// the results are 1 April and 20 May.
std::array<Date, 2> HUSVET(int y) {
  const int a = y % 19, b = y / 100, c = y % 100;
  const int d = b / 4, e = b % 4;
  const int f = (b + 8) / 25, g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int n = h + l - 7 * m + 114;
  const Date easterMonday = Date::fromYmd(y, n / 31, n % 31 + 1).plusDays(1);
  return {easterMonday, easterMonday.plusDays(49)};
}

// The period before: "202403" gives "202402", and January steps back a year, "202401" to "202312".
std::string ETIDO(const std::string& ptido) {
  const int year = numberOf(platform::LEFT(ptido, 4)), month = numberOf(platform::RIGHT(ptido, 2));
  return month == 1 ? period(year - 1, 12) : period(year, month - 1);
}

// The period after; December goes on to January of the next year, "202312" to "202401".
std::string KTIDO(const std::string& ptido) {
  const int year = numberOf(platform::LEFT(ptido, 4)), month = numberOf(platform::RIGHT(ptido, 2));
  return month == 12 ? period(year + 1, 1) : period(year, month + 1);
}

std::string D2TIDO(Date pdatum) { return period(pdatum.year(), pdatum.month()); }

Date TIDO2D(const std::string& ptido, int pnap) {
  return Date::fromYmd(numberOf(platform::LEFT(ptido, 4)), numberOf(platform::RIGHT(ptido, 2)), pnap);
}

Date HOVEGE(Date pdatum) { return platform::EOM(pdatum); }
Date HOELEJE(Date pdatum) { return platform::BOM(pdatum); }

// "12:30" gives 750. Without a colon the hours count as 0 and just the last two characters are
// read as minutes.
int OP2P(const std::string& op) {
  const auto colon = op.find(':');
  const int hours = colon == std::string::npos ? 0 : numberOf(op.substr(0, colon));
  return 60 * hours + numberOf(platform::RIGHT(op, 2));
}

// Splits the absolute value, so the minutes never turn negative, and puts the sign before the
// hours: -90 gives "-1:30". A fraction of a minute is dropped.
std::string P2OP(double p, const std::string& ppic) {
  const long long a = std::llabs(static_cast<long long>(p));
  const long long hours = a / 60, minutes = a - 60 * hours;
  const std::string hourText = (p < 0 ? "-" : "") + std::to_string(hours);
  // The picture sets a minimum width: 90 with "999:99" gives "  1:30". Hours longer than that
  // widen the field, since PADL would otherwise cut them.
  return platform::PADL(hourText, std::max<long>(hourWidth(ppic), static_cast<long>(hourText.size()))) + ":" +
         platform::STRZERO(static_cast<double>(minutes), 2);
}

// Decimal hours to minutes, rounded: 1.75 gives 105. As 1.999 gives 120, TIZO2OP shows "2:00" and
// never 60 minutes.
int TIZO2P(double tizo) { return static_cast<int>(platform::ROUND(tizo * 60, 0)); }

std::string TIZO2OP(double tizo, const std::string& ppic) {
  // Whole hours plus the rounded minutes of the fraction: the same as rounding all of it.
  return P2OP(TIZO2P(tizo), ppic);
}

bool TEVBEELL(const platform::Value& field, bool puresis) {
  const std::string value = fieldText(field);
  const std::string trimmed = platform::ALLTRIM(value);
  if (puresis && trimmed.empty()) return true;
  if (trimmed.size() != 4) return refuse("Az évet végig ki kell tölteni!");
  // Tests the untrimmed text, so four digits after a leading blank are refused although their
  // trimmed length is right.
  if (!digitsAt(value, 1, 4)) return refuse("Az év oda nem illő karaktert tartalmaz!");
  return true;
}

// Accepts a six-digit period from "199601" on with a month from 01 to 12. The first failing check
// shows its message and ends the test.
bool TDATBEELL(const platform::Value& field) {
  const std::string value = fieldText(field);
  const std::string trimmed = platform::ALLTRIM(value);
  if (!digitsAt(value, 1, 4)) return refuse("Az év oda nem illő karaktert tartalmaz!");
  if (!digitsAt(value, 5, 6)) return refuse("A hónap oda nem illő karaktert tartalmaz!");
  if (trimmed.empty()) return refuse("A dátumot ki kell tölteni!");
  if (trimmed.size() != 6) return refuse("A dátumot végig ki kell tölteni!");
  // Both texts are six digits long here, so comparing them as text orders them like numbers.
  if (value < "199601") return refuse("Hibás dátum!");
  const int month = numberOf(platform::RIGHT(value, 2));
  // Needed besides the comparison above, which lets "202413" through.
  if (month < 1 || month > 12) return refuse("Hibás hónap!");
  return true;
}

}  // namespace kerno
