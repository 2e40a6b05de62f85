#include "platform/sys/stepcode.h"
#include "platform/text/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/settings.h"

namespace platform {

namespace {

double pow10(int n) {
  static const double table[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                 1e22};
  if (n >= 0 && n <= 22) return table[n];
  return std::pow(10.0, n);
}

// Relative correction applied before rounding: a few units in the last place of a double,
// enough to lift 2.675 (stored as 2.67499999999999982...) to the half it was written as,
// far too small to move a number that is not at a half.
constexpr double kRoundEpsilon = 1.0 / (1LL << 50);

bool isInteger(double x) { return std::isfinite(x) && x == std::trunc(x); }

// Default width of the whole part of a number that carries no width.
int defaultWholeWidth(double x) { return (x >= 1e10 || x <= -1e9) ? 20 : 10; }

// x rounded to decimals, written with exactly that many decimals, no padding: its text
// somewhere in buf.
std::string_view fixed(double x, int decimals, char (&buf)[400]) {
  // A whole number (most amounts and counts) is its own rounding where its scaled value
  // lies below 2^48: ROUND's correction stays below a quarter there.
  const bool whole = decimals >= 0 && x == std::trunc(x) && std::fabs(x) * pow10(decimals) < 281474976710656.0;
  const double r = whole ? x : ROUND(x, decimals);
  // Below 2^50 at this scale r is the double nearest to a whole number / 10^decimals, and
  // scaling it back lands within a quarter of that number: its digits are the ones printf
  // would write (table fields write many numbers).
  if (decimals >= 0 && decimals <= 15) {
    const double scaled = r * pow10(decimals);
    if (std::fabs(scaled) < 1125899906842624.0) {
      const long long w = std::llround(scaled);
      unsigned long long u = static_cast<unsigned long long>(w < 0 ? -w : w);
      char* e = buf + sizeof buf;
      char* p = e;
      for (int d = 0; d < decimals; ++d, u /= 10) *--p = static_cast<char>('0' + u % 10);
      if (decimals > 0) *--p = '.';
      do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
      } while (u != 0);
      if (w < 0) *--p = '-';
      return std::string_view(p, static_cast<std::size_t>(e - p));
    }
  }
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, r == 0 ? 0.0 : r);
  if (n < 0 || n >= static_cast<int>(sizeof buf)) {
    std::memset(buf, '*', sizeof buf);
    return std::string_view(buf, sizeof buf);
  }
  return std::string_view(buf, static_cast<std::size_t>(n));
}

}  // namespace

PLATFORM_CHARGE_CODE double ROUND(double x, int decimals) {
  if (x == 0 || !std::isfinite(x)) return x;
  decimals = std::clamp(decimals, -300, 300);
  const double p = pow10(decimals >= 0 ? decimals : -decimals);
  const double scaled = decimals >= 0 ? x * p : x / p;
  // Beyond 2^52 every double is already a whole number at this scale.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return x;
  const double corrected = scaled + std::copysign(std::fabs(scaled) * kRoundEpsilon, scaled);
  const double whole = std::round(corrected);  // half away from zero
  const double r = decimals >= 0 ? whole / p : whole * p;
  return r == 0 ? 0.0 : r;  // no negative zero
}

double INT(double x) {
  if (!std::isfinite(x)) return x;
  const double r = std::trunc(x);
  return r == 0 ? 0.0 : r;
}

PLATFORM_CHARGE_CODE bool strInto(char* out, double x, int width, int decimals) {
  decimals = std::max(decimals, 0);
  if (width < 1 || !std::isfinite(x)) return false;
  char buf[400];
  const std::string_view s = fixed(x, decimals, buf);
  if (s.size() > static_cast<std::size_t>(width)) return false;
  const std::size_t pad = static_cast<std::size_t>(width) - s.size();
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, s.data(), s.size());
  return true;
}

std::string STR(double x, int width, int decimals) {
  const int dec = std::max(decimals, 0);
  if (width < 1) width = defaultWholeWidth(x) + (dec > 0 ? dec + 1 : 0);
  // Stars stay where it does not fit.
  std::string out(static_cast<std::size_t>(width), '*');
  strInto(out.data(), x, width, decimals);
  return out;
}

void numberDisplay(const Value& n, int& width, int& decimals) {
  const double x = n.numOr(0);
  if (n.isNumber() && n.numWidth() > 0) {
    width = n.numWidth();
    decimals = n.numDecimals();
    return;
  }
  decimals = n.isNumber() ? n.numDecimals() : 0;
  if (decimals == 0 && !isInteger(x)) decimals = std::max(settings().decimals(), 0);
  width = defaultWholeWidth(x) + (decimals > 0 ? decimals + 1 : 0);
}

std::string STR(const Value& n) {
  if (!n.isNumber()) return {};
  int width = 0, decimals = 0;
  numberDisplay(n, width, decimals);
  return STR(n.num(), width, decimals);
}

std::string STRZERO(double x, int width, int decimals) {
  std::string s = STR(x, width, decimals);
  if (s.empty() || s[0] == '*') return s;
  std::size_t digits = s.find_first_not_of(' ');
  if (digits == std::string::npos) return s;
  const bool negative = s[digits] == '-';
  if (negative) ++digits;
  std::string out;
  out.reserve(s.size());
  if (negative) out += '-';
  out.append(digits - (negative ? 1 : 0), '0');
  out.append(s, digits, std::string::npos);
  return out;
}

namespace {

// The number text VAL reads: its value and the decimals written.
double readNumber(std::string_view text, int& decimals) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string digits;
  decimals = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
      digits += c;
    } else {
      break;
    }
  }
  if (digits.empty() || digits == ".") return 0;
  const double v = std::strtod(digits.c_str(), nullptr);
  return negative && v != 0 ? -v : v;
}

}  // namespace

Value VAL(std::string_view text) {
  int decimals = 0;
  const double v = readNumber(text, decimals);
  return Value::number(v, 0, decimals);
}

double valNumber(std::string_view text) {
  int decimals = 0;
  return readNumber(text, decimals);
}

std::string numToText(const Value& n) {
  std::string s = STR(n);
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

Value numberResult(double v, const Value& a, const Value& b, char op) {
  const int da = a.isNumber() ? a.numDecimals() : 0;
  const int db = b.isNumber() ? b.numDecimals() : 0;
  int decimals = 0;
  switch (op) {
    case '+':
    case '-':
    case '%': decimals = std::max(da, db); break;
    case '*': decimals = da + db; break;
    default: decimals = std::max(settings().decimals(), 0); break;
  }
  if (v == 0) v = 0.0;  // no negative zero
  return Value::number(v, 0, decimals);
}

}  // namespace platform
