#include "platform/sys/stepcode.h"
#include "platform/time/dates.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "platform/core/settings.h"

namespace platform {
namespace {

enum Field : std::uint8_t { Year, Month, Day };

// The run's date format packed in one word, so that DTOC in index keys reads it without a
// lock: the field in each of the three places (2 bits each) and the separator (8 bits).
struct Format {
  Field order[3];
  char sep;
};

constexpr std::uint32_t pack(Format f) {
  return static_cast<std::uint32_t>(f.order[0]) | static_cast<std::uint32_t>(f.order[1]) << 2 |
         static_cast<std::uint32_t>(f.order[2]) << 4 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(f.sep)) << 8;
}

constexpr Format unpack(std::uint32_t w) {
  return {{static_cast<Field>(w & 3), static_cast<Field>((w >> 2) & 3), static_cast<Field>((w >> 4) & 3)},
          static_cast<char>((w >> 8) & 0xFF)};
}

std::atomic<std::uint32_t> g_format{pack({{Year, Month, Day}, '.'})};
std::atomic<int> g_epoch{1950};

bool centuryOn() { return settings().century(); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void put2(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10 % 10);
  p[1] = static_cast<char>('0' + v % 10);
}

void put4(char* p, int v) {
  put2(p, v / 100);
  put2(p + 2, v % 100);
}

struct LocalNow {
  std::tm tm;
  long nanos;
};

// How far the program's clock stands from the system clock, in nanoseconds.
std::atomic<std::int64_t> g_clockOffset{0};

LocalNow localNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::int64_t offset = g_clockOffset.load(std::memory_order_relaxed);
  if (offset != 0) {
    std::int64_t ns = static_cast<std::int64_t>(ts.tv_nsec) + offset % 1000000000;
    std::int64_t sec = static_cast<std::int64_t>(ts.tv_sec) + offset / 1000000000;
    if (ns < 0) {
      ns += 1000000000;
      --sec;
    } else if (ns >= 1000000000) {
      ns -= 1000000000;
      ++sec;
    }
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>(ns);
  }
  LocalNow n{};
  localtime_r(&ts.tv_sec, &n.tm);
  n.nanos = ts.tv_nsec;
  return n;
}

}  // namespace

// The date as DTOS writes it: "yyyymmdd", eight blanks for the empty date.
void sortableDigits(Date d, char* out) {
  if (d.isEmpty()) {
    std::fill(out, out + 8, ' ');
    return;
  }
  int y, m, dd;
  d.toYmd(y, m, dd);
  put4(out, y);
  put2(out + 4, m);
  put2(out + 6, dd);
}

std::string dateFormat() {
  const Format f = unpack(g_format.load(std::memory_order_relaxed));
  const bool century = centuryOn();
  std::string out;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) out += f.sep;
    switch (f.order[k]) {
      case Year: out += century ? "yyyy" : "yy"; break;
      case Month: out += "mm"; break;
      case Day: out += "dd"; break;
    }
  }
  return out;
}

void setDateFormat(std::string_view format) {
  Format f{};
  bool seen[3] = {false, false, false};
  bool fourDigitYear = false;
  std::size_t i = 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      const char c = i < format.size() ? format[i] : '\0';
      if (c == '\0' || isDigit(c) || (c | 0x20) == 'y' || (c | 0x20) == 'm' || (c | 0x20) == 'd' ||
          static_cast<unsigned char>(c) >= 0x80 || (k == 2 && c != f.sep))
        throw std::invalid_argument("date format: " + std::string(format));
      f.sep = c;
      ++i;
    }
    const char letter = i < format.size() ? static_cast<char>(format[i] | 0x20) : '\0';
    std::size_t run = 0;
    while (i + run < format.size() && static_cast<char>(format[i + run] | 0x20) == letter) ++run;
    Field field;
    if (letter == 'y' && (run == 2 || run == 4)) {
      field = Year;
      fourDigitYear = run == 4;
    } else if (letter == 'm' && run == 2) {
      field = Month;
    } else if (letter == 'd' && run == 2) {
      field = Day;
    } else {
      throw std::invalid_argument("date format: " + std::string(format));
    }
    if (seen[field]) throw std::invalid_argument("date format: " + std::string(format));
    seen[field] = true;
    f.order[k] = field;
    i += run;
  }
  if (i != format.size()) throw std::invalid_argument("date format: " + std::string(format));
  g_format.store(pack(f), std::memory_order_relaxed);
  settings().set(set::Century, fourDigitYear);
}

namespace {

void setClockToNanos(std::int64_t targetNs) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const std::int64_t nowNs = static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  g_clockOffset.store(targetNs - nowNs, std::memory_order_relaxed);
}

}  // namespace

void setClock(Date day, double secondsOfDay) {
  int y, m, d;
  day.toYmd(y, m, d);
  std::tm want{};
  want.tm_year = y - 1900;
  want.tm_mon = m - 1;
  want.tm_mday = d;
  want.tm_isdst = -1;
  const double whole = static_cast<double>(static_cast<long>(secondsOfDay));
  want.tm_sec = static_cast<int>(whole);
  const time_t target = mktime(&want);
  setClockToNanos(static_cast<std::int64_t>(target) * 1000000000 +
                  static_cast<std::int64_t>((secondsOfDay - whole) * 1e9));
}

void setClockAt(std::int64_t unixSeconds) { setClockToNanos(unixSeconds * 1000000000); }

void resetClock() { g_clockOffset.store(0, std::memory_order_relaxed); }

int dateEpoch() { return g_epoch.load(std::memory_order_relaxed); }
void setDateEpoch(int firstYear) { g_epoch.store(firstYear, std::memory_order_relaxed); }

Date DATE() {
  const LocalNow n = localNow();
  return Date::fromYmd(n.tm.tm_year + 1900, n.tm.tm_mon + 1, n.tm.tm_mday);
}

std::string TIME() {
  const LocalNow n = localNow();
  char buf[8];
  put2(buf, n.tm.tm_hour);
  buf[2] = ':';
  put2(buf + 3, n.tm.tm_min);
  buf[5] = ':';
  put2(buf + 6, n.tm.tm_sec);
  return std::string(buf, 8);
}

double SECONDS() {
  const LocalNow n = localNow();
  return n.tm.tm_hour * 3600.0 + n.tm.tm_min * 60.0 + n.tm.tm_sec + n.nanos / 1e9;
}

std::string DTOC(Date d) {
  char ymd[8], buf[10];
  sortableDigits(d, ymd);
  return std::string(buf, DTOCofDigits(ymd, buf));
}

std::size_t DTOCofDigits(const char* ymd, char* out) {
  const Format f = unpack(g_format.load(std::memory_order_relaxed));
  const bool century = centuryOn();
  // An index key's date text is made here for every changed record: each part copied whole.
  const char* digits = ymd[0] == ' ' ? "        " : ymd;
  char* at = out;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) *at++ = f.sep;
    if (f.order[k] == Year && century) {
      std::memcpy(at, digits, 4);
      at += 4;
    } else {
      std::memcpy(at, digits + (f.order[k] == Year ? 2 : f.order[k] == Month ? 4 : 6), 2);
      at += 2;
    }
  }
  return static_cast<std::size_t>(at - out);
}

PLATFORM_CHARGE_CODE std::uint32_t dateTextShape() {
  return g_format.load(std::memory_order_relaxed) | (centuryOn() ? 1u << 16 : 0u) | 1u << 17;
}

Date CTOD(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  const Format f = unpack(g_format.load(std::memory_order_relaxed));
  int parts[3] = {0, 0, 0};
  std::size_t yearDigits = 0;
  std::size_t i = b;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (i >= e || (text[i] != '.' && text[i] != '/' && text[i] != '-')) return {};
      ++i;
    }
    const std::size_t maxDigits = f.order[k] == Year ? 4 : 2;
    std::size_t n = 0;
    int v = 0;
    while (i < e && isDigit(text[i])) {
      if (++n > maxDigits) return {};
      v = v * 10 + (text[i] - '0');
      ++i;
    }
    if (n == 0) return {};
    if (f.order[k] == Year) yearDigits = n;
    parts[f.order[k]] = v;
  }
  if (i != e) return {};
  int year = parts[Year];
  if (yearDigits <= 2) {
    const int epoch = dateEpoch();
    year = epoch - ((epoch % 100) + 100) % 100 + year;  // the century of the epoch
    if (year < epoch) year += 100;
  }
  return Date::fromYmd(year, parts[Month], parts[Day]);
}

PLATFORM_CHARGE_CODE std::string DTOS(Date d) {
  char buf[8];
  sortableDigits(d, buf);
  return std::string(buf, 8);
}

Date STOD(std::string_view text) {
  if (text.size() != 8) return {};
  int v[8];
  for (int k = 0; k < 8; ++k) {
    if (!isDigit(text[k])) return {};
    v[k] = text[k] - '0';
  }
  return Date::fromYmd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

int YEAR(Date d) { return d.year(); }
int MONTH(Date d) { return d.month(); }
int DAY(Date d) { return d.day(); }

int DOW(Date d) {
  // Julian day 0 was a Monday, so jd + 1 counts from a Sunday.
  return d.isEmpty() ? 0 : static_cast<int>((d.julian() + 1) % 7) + 1;
}

Date BOM(Date d) { return d.isEmpty() ? d : Date::fromYmd(d.year(), d.month(), 1); }
Date EOM(Date d) { return d.isEmpty() ? d : Date::fromYmd(d.year(), d.month(), daysInMonth(d.year(), d.month())); }

int QUARTER(Date d) { return d.isEmpty() ? 0 : (d.month() - 1) / 3 + 1; }

Date BOQ(Date d) { return d.isEmpty() ? d : Date::fromYmd(d.year(), (QUARTER(d) - 1) * 3 + 1, 1); }

Date EOQ(Date d) {
  if (d.isEmpty()) return d;
  const int m = QUARTER(d) * 3;
  return Date::fromYmd(d.year(), m, daysInMonth(d.year(), m));
}

Date BOY(Date d) { return d.isEmpty() ? d : Date::fromYmd(d.year(), 1, 1); }
Date EOY(Date d) { return d.isEmpty() ? d : Date::fromYmd(d.year(), 12, 31); }

Date ADDMONTH(Date d, int months) {
  if (d.isEmpty()) return d;
  int dy, dm, dd;
  d.toYmd(dy, dm, dd);
  long long total = static_cast<long long>(dy) * 12 + (dm - 1) + months;
  long long y = total / 12, m = total % 12;
  if (m < 0) {
    m += 12;
    --y;
  }
  if (y < 1 || y > 9999) return {};
  const int yi = static_cast<int>(y), mi = static_cast<int>(m) + 1;
  const int day = dd < daysInMonth(yi, mi) ? dd : daysInMonth(yi, mi);
  return Date::fromYmd(yi, mi, day);
}

}  // namespace platform
