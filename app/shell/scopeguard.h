#pragma once
// Scope guards of the shell: what a routine changes for its own time (the selected work
// area, a table it opened) is given back when it returns, also by an exception.

#include <functional>
#include <string>
#include <utility>

#include "platform/core/errorsys.h"

namespace dorvanw::shell {

// Runs a function when the scope ends. Its failure at the scope's normal end is the
// routine's own and passes to the caller; on the way out of an earlier failure it is kept
// (platform::keepUntoldFailure), as a second exception would end the program.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> fn) : fn_(std::move(fn)) {}
  ~ScopeExit() noexcept(false) {
    if (fn_) platform::unlessUnwinding(fn_);
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  // The function will not run.
  void dismiss() { fn_ = nullptr; }

 private:
  std::function<void()> fn_;
};

// Selects the work area that was selected when it was made again when the scope ends.
class SelectedAreaGuard {
 public:
  SelectedAreaGuard();
  ~SelectedAreaGuard();
  SelectedAreaGuard(const SelectedAreaGuard&) = delete;
  SelectedAreaGuard& operator=(const SelectedAreaGuard&) = delete;
  int area() const { return area_; }

 private:
  int area_;
};

}  // namespace dorvanw::shell
