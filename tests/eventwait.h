#pragma once
// Waiting in tests for something to happen rather than for a time: on a loaded or slow
// machine (one starved core, the sanitizers) posted events and timers come late, never
// early. The step runs until the condition holds; the cap only guards against a hang.

#include <chrono>

#include "platform/gui/events.h"
#include "platform/gui/harness.h"

namespace testwait {

inline constexpr std::chrono::seconds kHangGuard{120};
// The same in hundredths of a second, for the runtime's own waits that take a time-out.
inline constexpr int kHangGuardHs = int(std::chrono::milliseconds(kHangGuard).count() / 10);

// True once done() holds; false when the hang guard ran out first.
template <class Done, class Step>
bool until(Done done, Step step, std::chrono::steady_clock::duration cap = kHangGuard) {
  const auto end = std::chrono::steady_clock::now() + cap;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    step();
  }
  return true;
}

// The same, processing the GUI thread's events (Qt's and the queue) meanwhile.
template <class Done>
bool untilEvents(Done done, std::chrono::steady_clock::duration cap = kHangGuard) {
  return until(done, [] { platform::gui::pollKeyboard(1); }, cap);
}

// Runs the GUI thread's events until Qt's queue and the program's stay empty: what was
// posted has been handled, however long that takes (the cap only guards against a hang).
inline void settle() {
  platform::gui::harness::runUntilIdle(int(std::chrono::milliseconds(kHangGuard).count()));
}

}  // namespace testwait
