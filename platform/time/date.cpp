#include "platform/sys/stepcode.h"
#include "platform/time/date.h"

#include "platform/time/dates.h"

namespace platform {
namespace {

// Dates run from 0001.01.01 to 9999.12.31: the years DTOS and DTOC can write with four
// digits. Arithmetic that leaves this range gives the empty date.
constexpr int kMinYear = 1;
constexpr int kMaxYear = 9999;

// Julian day number of a Gregorian date (valid parts assumed).
constexpr std::int32_t toJulian(int y, int m, int d) {
  const int a = (14 - m) / 12;
  const int yy = y + 4800 - a;
  const int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

constexpr std::int32_t kMinJulian = toJulian(kMinYear, 1, 1);
constexpr std::int32_t kMaxJulian = toJulian(kMaxYear, 12, 31);

struct Ymd {
  int y, m, d;
};

constexpr Ymd ymdOf(std::int32_t jd) {
  const int a = jd + 32044;
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int d = (4 * c + 3) / 1461;
  const int e = c - 1461 * d / 4;
  const int m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}

static_assert(toJulian(2000, 1, 1) == 2451545);
static_assert(ymdOf(2451545).y == 2000 && ymdOf(2451545).m == 1 && ymdOf(2451545).d == 1);

}  // namespace

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

PLATFORM_CHARGE_CODE Date Date::fromYmd(int year, int month, int day) {
  if (year < kMinYear || year > kMaxYear || day < 1 || day > daysInMonth(year, month)) return {};
  return Date(toJulian(year, month, day));
}

int Date::year() const { return isEmpty() ? 0 : ymdOf(jd_).y; }
int Date::month() const { return isEmpty() ? 0 : ymdOf(jd_).m; }
int Date::day() const { return isEmpty() ? 0 : ymdOf(jd_).d; }

void Date::toYmd(int& year, int& month, int& day) const {
  if (isEmpty()) {
    year = month = day = 0;
    return;
  }
  const Ymd v = ymdOf(jd_);
  year = v.y;
  month = v.m;
  day = v.d;
}

Date Date::plusDays(long long n) const {
  if (isEmpty()) return {};
  const long long jd = jd_ + n;
  if (jd < kMinJulian || jd > kMaxJulian) return {};
  return Date(static_cast<std::int32_t>(jd));
}

long long Date::minus(Date other) const {
  if (isEmpty() || other.isEmpty()) return 0;
  return static_cast<long long>(jd_) - other.jd_;
}

}  // namespace platform
