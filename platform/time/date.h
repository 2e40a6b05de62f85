#pragma once
// A calendar date as a day count, with the empty date that sorts before every date.

#include <compare>
#include <cstdint>

namespace platform {

class Date {
 public:
  // The empty date.
  constexpr Date() = default;

  // Day number in the proleptic Gregorian calendar (Julian day number); 0 is the empty date.
  static constexpr Date fromJulian(std::int32_t jd) { return Date(jd); }
  // A valid date from its parts, or the empty date when they do not form one.
  static Date fromYmd(int year, int month, int day);

  constexpr bool isEmpty() const { return jd_ == 0; }
  constexpr std::int32_t julian() const { return jd_; }
  int year() const;   // 0 for the empty date
  int month() const;  // 0 for the empty date
  int day() const;    // 0 for the empty date
  // All three parts in one conversion (zeros for the empty date).
  void toYmd(int& year, int& month, int& day) const;

  // Date arithmetic: the empty date stays empty.
  Date plusDays(long long n) const;
  // Days between two dates (this - other); 0 when either is empty.
  long long minus(Date other) const;

  friend constexpr bool operator==(Date a, Date b) = default;
  friend constexpr auto operator<=>(Date a, Date b) { return a.jd_ <=> b.jd_; }

 private:
  constexpr explicit Date(std::int32_t jd) : jd_(jd) {}
  std::int32_t jd_ = 0;
};

}  // namespace platform
