/*
 * Routes pauses through one process-wide replaceable hook, guarded by a mutex.
 */
#include "classlib/appsvc/waithundredths.h"

#include <mutex>

#include "platform/gui/threads.h"

namespace vexa2 {
namespace {

void plainSleep(int n) { platform::sleepHundredths(n); }  // GUI thread: paint and timers go on

std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}
WaitHook& hookSlot() {
  static WaitHook h = plainSleep;
  return h;
}

}  // namespace

void waitHundredths(int n) {
  WaitHook h;
  {
    // The lock covers only the copy, so a hook may wait long or call setWaitHook without blocking
    // on this mutex.
    std::lock_guard lock(hookMutex());
    h = hookSlot();
  }
  h(n);
}

WaitHook setWaitHook(WaitHook hook) {
  std::lock_guard lock(hookMutex());
  if (!hook) hook = plainSleep;
  std::swap(hookSlot(), hook);
  return hook;
}

}  // namespace vexa2
