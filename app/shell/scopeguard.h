#pragma once
// Scope guards of the shell: what a routine changes for its own time (the selected work
// area, a table it opened) is given back when it returns, also by an exception.

#include <functional>
#include <string>
#include <utility>

namespace dorvanw::shell {

// Runs a function when the scope ends.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> fn) : fn_(std::move(fn)) {}
  ~ScopeExit() {
    if (fn_) fn_();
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
