// The other-workstation helper itself: a child that ends before it is ready fails the test
// at once with its cause, rather than leaving the test waiting for ever.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "otherws.h"

TEST(OtherWorkstationHelper, AChildThatDiesBeforeItIsReadyFailsTheTestWithItsCause) {
  EXPECT_NONFATAL_FAILURE({ apptest::OtherWorkstation other([] { ::_exit(7); }); }, "exit status 7");
  EXPECT_NONFATAL_FAILURE({ apptest::OtherWorkstation other([] { std::abort(); }); }, "signal 6");
  EXPECT_NONFATAL_FAILURE({ apptest::BusyWorkstation other([] { throw std::runtime_error("no table"); }); },
                          "exit status 3");
  EXPECT_NONFATAL_FAILURE(
      {
        apptest::BusyWorkstation other(
            [] {
              static int steps = 0;  // the child's own count
              if (++steps == 2) ::raise(SIGKILL);
            },
            3);
      },
      "signal 9");
}

TEST(OtherWorkstationHelper, AChildThatIsReadyHoldsUntilTheObjectGoes) {
  apptest::OtherWorkstation held([] {});
  EXPECT_TRUE(held.ready());
  apptest::BusyWorkstation busy([] {}, 5);
  EXPECT_TRUE(busy.ready());
}
