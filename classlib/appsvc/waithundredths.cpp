#include "classlib/appsvc/waithundredths.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace vexa2 {
namespace {

void plainSleep(int n) {
  if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10L * n));
}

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
