#pragma once
// The program's clock of a test run, set to noon of the day the run starts: every test
// sees one today, however long the run takes and at whatever hour it starts, and the
// clock still runs (waits, time-outs and lock retries keep their pace). A test that needs
// another day or a midnight sets the clock itself and puts it back with PinnedDay::restore.

#include <gtest/gtest.h>

#include "platform/time/dates.h"

class PinnedDay : public ::testing::Environment {
 public:
  void SetUp() override {
    day() = platform::DATE();
    restore();
  }
  void TearDown() override { platform::resetClock(); }

  // Back to noon of the run's day (to the system's clock where no run day is pinned).
  static void restore() {
    if (day().isEmpty()) platform::resetClock();
    else platform::setClock(day(), 12 * 3600);
  }

 private:
  static platform::Date& day() {
    static platform::Date d;
    return d;
  }
};

// One line in one source of a test executable registers it.
#define DORVAN_PIN_TEST_DAY() \
  [[maybe_unused]] static ::testing::Environment* const dorvanPinnedDay = \
      ::testing::AddGlobalTestEnvironment(new PinnedDay)
