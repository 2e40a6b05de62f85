/*
 * Supplies small routines that evaluated program text can call by name: a reversible digit coding
 * of text, number and code formatting, look-ups in tables, directory listings and rate bands. The
 * functions do not call one another; what ties them together is registerByNameRoutines, which
 * wraps them in lambdas that unpack the arguments and fill in defaults, and which must run before
 * the names can be used. Two of them work on database areas: RKODMEGN needs the KODTAR area open,
 * while TORLELOTT opens its table itself if necessary.
 */
#include "app/shell/byname.h"

#include <algorithm>

#include "app/shell/scopeguard.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"

namespace dorvanw::shell {

namespace db = platform::db;
using platform::Value;

// Writes each character as three places holding its code plus its position, so equal characters
// differ by place. CTSZ("A", 2) forms " 66" and "  2", then fills the blanks to give "B66EF2".
// Places past the end of the text count as code 0.
std::string CTSZ(const std::string& text, int n) {
  std::string digits;
  for (int i = 1; i <= n; ++i) {
    const int code = i <= static_cast<int>(platform::LEN(text)) ? platform::ASC(platform::SUBSTR(text, i, 1)) : 0;
    digits += platform::STR(code + i, 3);
  }
  // Each blank gives way to the letter of its place: "B" at the first, "C" at the second...
  std::string out;
  for (std::size_t p = 1; p <= digits.size(); ++p)
    out += digits[p - 1] == ' ' ? platform::CHR(static_cast<int>(65 + p)) : std::string(1, digits[p - 1]);
  return out;
}

// The inverse of CTSZ. Letters, and places missing from a short input, are read as 0, so "B66"
// becomes "066".
std::string SZTC(const std::string& digitsIn, int n) {
  std::string digits;
  for (int i = 1; i <= 3 * n; ++i) {
    const std::string c = platform::SUBSTR(digitsIn, i, 1);
    digits += c.size() == 1 && c[0] >= '0' && c[0] <= '9' ? c : std::string("0");
  }
  std::string out;
  for (int j = 1; j <= 3 * n; j += 3) {
    // For the k-th group j / 3 equals k - 2/3, so code + k leaves code + 2/3, which the cast cuts
    // to the code. "066" gives 66 - 0.33 = 65.67, hence 65, "A". Rounding instead of cutting would
    // give the next character.
    const double v = platform::VAL(digits.substr(static_cast<std::size_t>(j - 1), 3)).numOr(0) - j / 3.0;
    out += platform::CHR(static_cast<int>(v));
  }
  return out;
}

// Zero becomes blanks of the full length, so columns stay aligned; a negative length counts as 0.
std::string STX(double value, int length, int decimals) {
  return value == 0 ? std::string(static_cast<std::size_t>(std::max(length, 0)), ' ')
                    : platform::STR(value, length, decimals);
}

// Returns the short name of a code and, as a side effect, leaves its two values in the variables
// e1 and e2. An unknown code sets both to 0, so values from an earlier call do not linger.
std::string RKODMEGN(const std::string& category, const std::string& code, bool trim) {
  SelectedAreaGuard back;
  db::DBSELECTAREA("KODTAR");
  const std::string control = platform::CHR(1) + platform::CHR(1);
  // The row whose key starts with two CHR(1) describes the category itself, and its RMH is the
  // name width. Without that row the width is 0 and the name comes back empty, even for a known
  // code.
  const long width = db::DBSEEK(Value(control + category)) ? static_cast<long>(db::fieldGetByName("RMH").numOr(0)) : 0;
  std::string name;
  if (db::DBSEEK(Value(category + code))) {
    name = platform::LEFT(db::fieldGetByName("ROVMEGN").textOr(), width);
    platform::memvarSet("e1", db::fieldGetByName("ERTEK"));
    platform::memvarSet("e2", db::fieldGetByName("ERTEK2"));
  } else {
    name = std::string(static_cast<std::size_t>(std::max(width, 0L)), ' ');
    platform::memvarSet("e1", Value(0));
    platform::memvarSet("e2", Value(0));
  }
  return trim ? platform::ALLTRIM(name) : name;
}

// Tells whether a code may be deleted. Categories other than "03" are allowed at once, without
// touching a table; for "03" an entry found in SUMEL brings a message and false.
bool TORLELOTT(const std::string& category, const std::string& code) {
  if (category != "03") return true;
  SelectedAreaGuard back;
  bool allowed = true;
  // The table belongs to another program of the makers; opened only for this look-up when
  // no area holds it.
  const int held = db::SELECT("SUMEL");
  if (held != 0) db::DBSELECTAREA(held);
  else kerno::NYIT(Value(0), "sumel");
  if (db::DBSEEK(Value(platform::ALLTRIM(code)))) {
    kerno::HIBAUZ("Van a szolgálati helyhez SUMEL adattári bejegyzés!" + platform::CHR(13) + "Előbb azt kell törölni");
    allowed = false;
  }
  // Closes only the area opened here; one that was already open stays open for its user.
  if (held == 0) db::DBCLOSEAREA();
  return allowed;
}

// With list set, gives three pairs of text and number, such as {"1 - Rendszergazda", 1}. Otherwise
// gives the name for the level, or 15 blanks for an empty or unknown one.
Value HJOG_KER(bool list, const std::string& level) {
  static const char* const names[] = {"Rendszergazda", "Karbantartó", "Lekérdező"};
  if (list) {
    Value out = Value::array();
    for (int i = 0; i < 3; ++i)
      out.items().push_back(Value::array({Value(std::to_string(i + 1) + " - " + names[i]), Value(i + 1)}));
    return out;
  }
  // The plain comparison: a longer text matches by its first character.
  for (int i = 0; i < 3; ++i)
    if (!level.empty() && level[0] == '1' + i) return Value(std::string(names[i]));
  return Value(std::string(15, ' '));
}

// "@R" inserts the hyphens without using up digits: 12345678901 becomes 1-234567-8901.
std::string SZ_IR(const Value& number) { return platform::TRANSFORM(number, "@R 9-999999-9999"); }

// Names that begin with a dot do not count, so "." and ".." alone give false. Stops at the first
// name that does.
bool HASSUBDIR(const std::string& mask) {
  for (const auto& e : platform::sys::listDirectory(mask, "D"))
    if (e.name.empty() || e.name[0] != '.') return true;
  return false;
}

Value GETSUBDIR(const std::string& mask) {
  const Value rows = platform::sys::DIRECTORY(mask, "D");
  std::vector<Value> keep;
  for (const Value& row : rows.items()) {
    const std::string name = row.items()[0].textOr();
    // Column 0 of a row is the name, column 4 the attributes; only rows marked "D" are kept, again
    // without dot names.
    if (row.items()[4].textOr().find('D') != std::string::npos && (name.empty() || name[0] != '.'))
      keep.push_back(row);
  }
  // Compares names byte by byte, so capitals come before small letters. Whole rows are returned,
  // not just names.
  std::stable_sort(keep.begin(), keep.end(),
                   [](const Value& a, const Value& b) { return a.items()[0].textOr() < b.items()[0].textOr(); });
  Value out = Value::array();
  for (auto& v : keep) out.items().push_back(v);
  return out;
}

// Each row holds lower limit, upper limit, the amount due on the bands below, and the rate in
// percent. For 2012 the third figure is 2424000 * 16% = 387840; a changed limit or rate needs this
// figure worked out again. The month matters only up to 2009, where July starts the second set.
Value ATABLATOLT(int year, int month) {
  auto band = [](double lo, double hi, double below, double rate) { return Value::array({lo, hi, below, rate}); };
  Value out = Value::array();
  auto& b = out.items();
  if (year >= 2013 && year <= 2015) {
    b.push_back(band(0, 999999999, 0, 16.0));
  } else if (year == 2012) {
    b.push_back(band(0, 2424000, 0, 16.0));
    b.push_back(band(2424001, 999999999, 387840, 20.32));
  } else if (year == 2011) {
    b.push_back(band(0, 999999999, 0, 16));
  } else if (year == 2010) {
    b.push_back(band(0, 5000000, 0, 17));
    b.push_back(band(5000001, 999999999, 850000, 32));
  } else if (year <= 2009 && month < 7) {
    b.push_back(band(0, 1700000, 0, 18));
    b.push_back(band(1700001, 999999999, 306000, 36));
  } else if (year <= 2009) {
    b.push_back(band(0, 1900000, 0, 18));
    b.push_back(band(1900001, 999999999, 342000, 36));
  } else {
    b.push_back(band(0, 0, 0, 18));
  }
  return out;
}

void registerByNameRoutines() {
  using platform::Args;
  platform::registerFunction("CTSZ", 2, 2, 'C', true,
                             [](const Args& a) { return Value(CTSZ(a[0].textOr(), static_cast<int>(a[1].num()))); });
  platform::registerFunction("SZTC", 2, 2, 'C', true,
                             [](const Args& a) { return Value(SZTC(a[0].textOr(), static_cast<int>(a[1].num()))); });
  platform::registerFunction("STX", 3, 3, 'C', true, [](const Args& a) {
    return Value(STX(a[0].num(), static_cast<int>(a[1].num()), static_cast<int>(a[2].num())));
  });
  platform::registerFunction("RKODMEGN", 2, 3, 'C', false, [](const Args& a) {
    return Value(RKODMEGN(a[0].textOr(), a[1].textOr(), a[2].logicalOr(false)));
  });
  // SZSZ and NEVE have no function above: they evaluate the name at each call, so the result is
  // whatever it stands for at that moment.
  platform::registerFunction("SZSZ", 0, 0, 'U', true, [](const Args&) { return platform::evalText("szsz"); });
  platform::registerFunction("NEVE", 0, 0, 'U', true, [](const Args&) { return platform::evalText("neve"); });
  platform::registerFunction("TORLELOTT", 2, 2, 'L', false,
                             [](const Args& a) { return Value(TORLELOTT(a[0].textOr(), a[1].textOr())); });
  platform::registerFunction("HJOG_KER", 0, 2, 'U', true,
                             [](const Args& a) { return HJOG_KER(a[0].logicalOr(false), a[1].textOr()); });
  platform::registerFunction("SZ_IR", 1, 1, 'C', true, [](const Args& a) { return Value(SZ_IR(a[0])); });
  platform::registerFunction("HASSUBDIR", 1, 1, 'L', false, [](const Args& a) { return Value(HASSUBDIR(a[0].textOr())); });
  platform::registerFunction("GETSUBDIR", 1, 1, 'A', false, [](const Args& a) { return GETSUBDIR(a[0].textOr()); });
  // A month left out counts as 1, which selects the January to June bands for years up to 2009.
  platform::registerFunction("ATABLATOLT", 1, 2, 'A', true, [](const Args& a) {
    return ATABLATOLT(static_cast<int>(a[0].numOr(0)), static_cast<int>(a[1].numOr(1)));
  });
}

}  // namespace dorvanw::shell
