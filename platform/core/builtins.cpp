// The functions every evaluated text may call. All are safe (no side effects), so TYPE()
// may run them. They wrap the runtime's C++ functions; an argument of the wrong type
// throws TypeMismatch, which the evaluator raises as an argument error of the function.

#include <cmath>

#include "platform/core/eval_internal.h"
#include "platform/core/fieldsource.h"
#include "platform/core/operators.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace platform::evalimpl {

namespace {

// NIL counts as omitted, because the evaluator passes NIL for an argument left out, as in f(a,,b).
// The defaults below therefore apply both to a short argument list and to a gap in it.
bool given(const Args& a, std::size_t i) { return i < a.count() && !a[i].isNil(); }

// Reads a count or position as a whole number, dropping the fraction toward zero: 2.9 gives 2 and
// -2.9 gives -2. Values beyond a thousand million either way are clamped before the cast, since
// casting a double the target type cannot hold is undefined; infinities and NaN are refused
// instead.
long whole(const Value& v) {
  double x = v.num();
  if (!std::isfinite(x)) throw TypeMismatch("number out of range");
  if (x > 1e9) return 1000000000L;
  if (x < -1e9) return -1000000000L;
  return static_cast<long>(x);
}

// A length asked for a result text: no evaluated text may ask for more than a few
// megabytes (a memo holds less).
constexpr long kMaxLength = 4L * 1024 * 1024;
// Only the upper end is tested: 4194304 passes and 4194305 throws, while zero or a negative length
// goes on to the text function unchanged.
long length(const Value& v) {
  long n = whole(v);
  if (n > kMaxLength) throw TypeMismatch("length out of range");
  return n;
}

// The text of a C, M, N or D value, as PADR/PADL/PADC take them.
std::string asText(const Value& v) {
  if (v.isText()) return v.text();
  if (v.isNumber()) return numToText(v);
  if (v.isDate()) return DTOC(v.date());
  throw TypeMismatch("text, number or date expected");
}

// A fill left out or given as NIL becomes one space; an empty text is handed on as it is.
std::string_view fill(const Args& a, std::size_t i) {
  return given(a, i) ? std::string_view(a[i].text()) : std::string_view(" ");
}

// Attaches a count of decimals to a computed number. With 0 the value keeps the format its
// constructor gave it.
Value withDecimals(double x, int decimals) {
  Value v(x);
  if (decimals > 0) v.setNumFormat(0, decimals);
  return v;
}

// The selected area of the calling thread's work areas, 0 when none.
int currentArea(const FieldSource*& fs) {
  // fs comes back null when the thread has no field source, and the result is then 0. Callers test
  // area > 0 before touching fs, so one test covers both a missing source and no selected area.
  fs = fieldSource();
  return fs ? fs->currentArea() : 0;
}

}  // namespace

// Runs while the registry is still being built, so it may reach it only through add. The two
// numbers are the least and most arguments, which the parser checks while compiling; that is why a
// lambda may index its required arguments without a test. The letter is the declared result type,
// U where it depends on the arguments.
void addBuiltins(void (*add)(std::string_view, int, int, char, bool, NativeFn)) {
  auto fn = [&](std::string_view name, int minA, int maxA, char type, NativeFn f) {
    add(name, minA, maxA, type, true, std::move(f));
  };

  // ---- texts ----
  fn("ALLTRIM", 1, 1, 'C', [](const Args& a) { return Value(ALLTRIM(a[0].text())); });
  fn("TRIM", 1, 1, 'C', [](const Args& a) { return Value(TRIM(a[0].text())); });
  fn("RTRIM", 1, 1, 'C', [](const Args& a) { return Value(RTRIM(a[0].text())); });
  fn("LTRIM", 1, 1, 'C', [](const Args& a) { return Value(LTRIM(a[0].text())); });
  fn("UPPER", 1, 1, 'C', [](const Args& a) { return Value(UPPER(a[0].text())); });
  fn("LOWER", 1, 1, 'C', [](const Args& a) { return Value(LOWER(a[0].text())); });
  fn("LEFT", 2, 2, 'C', [](const Args& a) { return Value(LEFT(a[0].text(), whole(a[1]))); });
  fn("RIGHT", 2, 2, 'C', [](const Args& a) { return Value(RIGHT(a[0].text(), whole(a[1]))); });
  fn("SUBSTR", 2, 3, 'C', [](const Args& a) {
    // -1 tells SUBSTR that no count was given. A negative count is lifted to 0 so that an explicit
    // -1 is not mistaken for a missing one.
    long n = given(a, 2) ? std::max(0L, whole(a[2])) : -1;
    return Value(SUBSTR(a[0].text(), whole(a[1]), n));
  });
  fn("AT", 2, 3, 'N', [](const Args& a) {
    return Value(AT(a[0].text(), a[1].text(), given(a, 2) ? whole(a[2]) : 1));
  });
  fn("RAT", 2, 2, 'N', [](const Args& a) { return Value(RAT(a[0].text(), a[1].text())); });
  fn("LEN", 1, 1, 'N', [](const Args& a) {
    if (a[0].isArray()) return Value(a[0].items().size());
    return Value(LEN(a[0].text()));
  });
  fn("PADR", 2, 3, 'C', [](const Args& a) {
    return Value(PADR(asText(a[0]), length(a[1]), fill(a, 2)));
  });
  fn("PADL", 2, 3, 'C', [](const Args& a) {
    return Value(PADL(asText(a[0]), length(a[1]), fill(a, 2)));
  });
  fn("PADC", 2, 3, 'C', [](const Args& a) {
    return Value(PADC(asText(a[0]), length(a[1]), fill(a, 2)));
  });
  fn("SPACE", 1, 1, 'C', [](const Args& a) { return Value(SPACE(length(a[0]))); });
  fn("REPLICATE", 2, 2, 'C', [](const Args& a) {
    long n = whole(a[1]);
    // The product is formed in double, so a huge count cannot overflow it: a text of 5 repeated
    // 1000000 times gives 5000000, above the limit of 4194304, and is refused before any memory is
    // asked for.
    if (n > 0 && static_cast<double>(LEN(a[0].text())) * static_cast<double>(n) > kMaxLength)
      throw TypeMismatch("length out of range");
    return Value(REPLICATE(a[0].text(), n));
  });
  fn("STRTRAN", 2, 3, 'C', [](const Args& a) {
    const std::string& to = given(a, 2) ? a[2].text() : std::string();
    // Bounds the bytes the replacements can add, before the work is done: a text of 1000000 bytes,
    // a 1-byte pattern and a 5-byte replacement give 5000000 and are refused. Taking at least 1
    // for the pattern size avoids a division by zero for an empty pattern.
    double most = static_cast<double>(a[0].text().size()) /
                  static_cast<double>(std::max<std::size_t>(a[1].text().size(), 1)) *
                  static_cast<double>(to.size());
    if (most > kMaxLength) throw TypeMismatch("length out of range");
    return Value(STRTRAN(a[0].text(), a[1].text(), to));
  });
  fn("CHR", 1, 1, 'C', [](const Args& a) { return Value(CHR(static_cast<int>(whole(a[0])))); });
  fn("ASC", 1, 1, 'N', [](const Args& a) { return Value(ASC(a[0].text())); });

  // ---- numbers ----
  fn("STR", 1, 3, 'C', [](const Args& a) {
    // Called for its type check alone, so that a value that is not a number is refused before
    // either branch formats it.
    a[0].num();
    if (!given(a, 1)) return Value(STR(a[0]));
    int dec = given(a, 2) ? static_cast<int>(whole(a[2])) : 0;
    return Value(STR(a[0].num(), static_cast<int>(length(a[1])), dec));
  });
  fn("STRZERO", 1, 3, 'C', [](const Args& a) {
    a[0].num();
    if (!given(a, 1)) {
      // The width and decimals STR would give.
      std::string s = STR(a[0]);
      // Decimals are the characters after the point: in a 10-character result with the point at
      // index 7 there are 10 - 7 - 1 = 2.
      std::size_t dot = s.find('.');
      int dec = dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
      return Value(STRZERO(a[0].num(), static_cast<int>(s.size()), dec));
    }
    int dec = given(a, 2) ? static_cast<int>(whole(a[2])) : 0;
    return Value(STRZERO(a[0].num(), static_cast<int>(length(a[1])), dec));
  });
  fn("VAL", 1, 1, 'N', [](const Args& a) { return VAL(a[0].text()); });
  fn("TRANSFORM", 2, 2, 'C', [](const Args& a) { return Value(TRANSFORM(a[0], a[1].text())); });
  fn("INT", 1, 1, 'N', [](const Args& a) { return Value(INT(a[0].num())); });
  fn("ROUND", 2, 2, 'N', [](const Args& a) {
    // A negative count of digits goes to ROUND as it is, but the result then carries 0 decimals,
    // as a format cannot have fewer.
    int d = static_cast<int>(whole(a[1]));
    return withDecimals(ROUND(a[0].num(), d), std::max(d, 0));
  });
  fn("ABS", 1, 1, 'N', [](const Args& a) {
    Value v(std::fabs(a[0].num()));
    // fabs() works on the bare double, so the width and decimals of the argument are put back by
    // hand.
    v.setNumFormat(a[0].numWidth(), a[0].numDecimals());
    return v;
  });
  fn("MAX", 2, 2, 'U', [](const Args& a) {
    // Returns the argument itself and so keeps its number format; of two equal values the first is
    // taken. A date paired with a number falls through to num(), which refuses the date.
    if (a[0].isDate() && a[1].isDate()) return a[0].date() >= a[1].date() ? a[0] : a[1];
    return a[0].num() >= a[1].num() ? a[0] : a[1];
  });
  fn("MIN", 2, 2, 'U', [](const Args& a) {
    if (a[0].isDate() && a[1].isDate()) return a[0].date() <= a[1].date() ? a[0] : a[1];
    return a[0].num() <= a[1].num() ? a[0] : a[1];
  });
  // MOD takes the divisor's sign (MOD(-1, 3) is 2), unlike "%".
  fn("MOD", 2, 2, 'N', [](const Args& a) {
    a[0].num();
    a[1].num();
    // opMod gives a remainder with the dividend's sign, which is moved over by one divisor when
    // the signs differ: for MOD(-1, 3) it is -1, and -1 + 3 = 2; for MOD(7, -3) it is 1, and 1 - 3
    // = -2. A remainder of 0 stays 0, and with a zero divisor whatever opMod returned is passed
    // on.
    Value r = opMod(a[0], a[1]);
    if (r.isNumber() && a[1].num() != 0 && r.num() != 0 && ((r.num() < 0) != (a[1].num() < 0)))
      return withDecimals(r.num() + a[1].num(), r.numDecimals());
    return r;
  });

  // ---- dates ----
  fn("DATE", 0, 0, 'D', [](const Args&) { return Value(DATE()); });
  fn("TIME", 0, 0, 'C', [](const Args&) { return Value(TIME()); });
  fn("DTOC", 1, 1, 'C', [](const Args& a) { return Value(DTOC(a[0].date())); });
  fn("DTOS", 1, 1, 'C', [](const Args& a) { return Value(DTOS(a[0].date())); });
  fn("CTOD", 1, 1, 'D', [](const Args& a) { return Value(CTOD(a[0].text())); });
  fn("STOD", 1, 1, 'D', [](const Args& a) { return Value(STOD(a[0].text())); });
  fn("YEAR", 1, 1, 'N', [](const Args& a) { return Value(YEAR(a[0].date())); });
  fn("MONTH", 1, 1, 'N', [](const Args& a) { return Value(MONTH(a[0].date())); });
  fn("DAY", 1, 1, 'N', [](const Args& a) { return Value(DAY(a[0].date())); });
  fn("DOW", 1, 1, 'N', [](const Args& a) { return Value(DOW(a[0].date())); });

  // ---- any value ----
  fn("EMPTY", 1, 1, 'L', [](const Args& a) { return Value(isEmptyValue(a[0])); });
  fn("VALTYPE", 1, 1, 'C', [](const Args& a) { return Value(std::string(1, a[0].type())); });
  // typeOf compiles and probes the text given, whereas VALTYPE looks at a value that has already
  // been computed.
  fn("TYPE", 1, 1, 'C', [](const Args& a) { return Value(typeOf(a[0].text())); });
  // IIF and IF are compiled inline (only the chosen branch is evaluated); the entries
  // give them their argument count and make them known by name.
  auto iif = [](const Args& a) {
    if (!a[0].isLogical()) throw TypeMismatch("IIF condition is not logical");
    return a[0].logical() ? a[1] : a[2];
  };
  fn("IIF", 3, 3, 'U', iif);
  fn("IF", 3, 3, 'U', iif);

  // ---- the selected work area ----
  fn("FOUND", 0, 0, 'L', [](const Args&) {
    const FieldSource* fs;
    int area = currentArea(fs);
    return Value(area > 0 && fs->found(area));
  });
  fn("DELETED", 0, 0, 'L', [](const Args&) {
    const FieldSource* fs;
    int area = currentArea(fs);
    return Value(area > 0 && fs->deleted(area));
  });
  fn("EOF", 0, 0, 'L', [](const Args&) {
    const FieldSource* fs;
    int area = currentArea(fs);
    return Value(area > 0 && fs->eof(area));
  });
  fn("BOF", 0, 0, 'L', [](const Args&) {
    const FieldSource* fs;
    int area = currentArea(fs);
    return Value(area > 0 && fs->bof(area));
  });
  fn("RECNO", 0, 0, 'N', [](const Args&) {
    const FieldSource* fs;
    int area = currentArea(fs);
    return Value(area > 0 ? fs->recno(area) : 0L);
  });
}

}  // namespace platform::evalimpl
