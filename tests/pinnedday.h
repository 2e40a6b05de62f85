#pragma once
// The program's clock of a test run. Every test starts at one moment of the run, the same
// for each test however long the tests before it took: by default noon of a plain
// Wednesday, or the moment DORVAN_TEST_CLOCK names, so that a run can be made at a month's
// last minute, on New Year's night, on a leap day or in the hour the clocks change. The
// clock still runs from there (waits, time-outs and lock retries keep their pace). A test
// that needs another day or a midnight sets the clock itself; PinnedDay::restore puts it
// back to the run's moment. Every test executable links this in once (tests/pinnedday.cpp).

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/time/date.h"

class PinnedDay {
 public:
  // The moment of the run: DORVAN_TEST_CLOCK as "yyyy-mm-ddThh:mm[:ss]" in local time,
  // or with an offset ("…T02:59+02:00") for one of the two moments of the hour the clocks
  // are put back; unset, kDefault. A setting of another shape stops the run.
  static constexpr std::string_view kDefault = "2026-06-17T12:00";
  static void restore();
  // The run's day: today as every test sees it when it starts.
  static platform::Date day();
};

// A moment as DORVAN_TEST_CLOCK writes it: the local day and second, and the moment in
// seconds since 1970 UTC where an offset was given; nothing for another shape.
struct TestMoment {
  platform::Date day;
  int secondOfDay = 0;
  std::optional<std::int64_t> unixSeconds;
};
std::optional<TestMoment> parseTestMoment(std::string_view text);
