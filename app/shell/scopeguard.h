#pragma once
// Scope guards of the shell: what a routine changes for its own time (the selected work
// area, a public setting) is given back when it returns, also when it returns by an
// exception.

#include <functional>
#include <string>
#include <utility>

#include "platform/core/value.h"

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

// Gives a public setting a value for the scope and its old value back afterwards.
class PublicSwap {
 public:
  PublicSwap(std::string name, platform::Value value);
  ~PublicSwap();
  PublicSwap(const PublicSwap&) = delete;
  PublicSwap& operator=(const PublicSwap&) = delete;

 private:
  std::string name_;
  platform::Value old_;
};

}  // namespace dorvanw::shell
