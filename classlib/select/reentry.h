#pragma once
// The selection functions refuse a call made while their own dialog is open (a search
// block, a key handler or a validation running inside that dialog's event loop). Each keeps
// one flag; the guard raises it for the call and lowers it on every way out, a run-time
// error thrown out of the dialog included.

namespace vexa2 {

class ReentryGuard {
 public:
  explicit ReentryGuard(bool& flag) : flag_(flag), entered_(!flag) {
    if (entered_) flag_ = true;
  }
  ~ReentryGuard() {
    if (entered_) flag_ = false;
  }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  // False when the flag was up already: the call must return at once.
  bool entered() const { return entered_; }

 private:
  bool& flag_;
  bool entered_;
};

}  // namespace vexa2
