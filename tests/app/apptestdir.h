#pragma once
// A fresh directory for the program's tests, removed with everything in it.

#include "platform/sys/testdir.h"

namespace apptest {

using TempDir = testutil::TempDir;

}  // namespace apptest

#include <chrono>
#include <thread>

#include "classlib/appsvc/waithundredths.h"

namespace apptest {

// The table layer pauses 0.2 s after every table open; the tests open hundreds of tables,
// so while this lives those pauses are skipped (the lock rounds keep their 0.1 s).
class FastOpens {
 public:
  FastOpens()
      : previous_(vexa2::setWaitHook([](int n) {
          if (n != 20) std::this_thread::sleep_for(std::chrono::milliseconds(10 * n));
        })) {}
  ~FastOpens() { vexa2::setWaitHook(previous_); }
  FastOpens(const FastOpens&) = delete;
  FastOpens& operator=(const FastOpens&) = delete;

 private:
  vexa2::WaitHook previous_;
};

}  // namespace apptest
