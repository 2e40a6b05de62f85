#include "classlib/statusbar/progress.h"

#include "platform/sys/files.h"

namespace vexa2 {

const platform::ClassInfo& kvProgress::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvProgress").factory([] { return std::make_shared<kvProgress>(); }).done();
  return info;
}

const platform::ClassInfo& KVPROGRESS() { return kvProgress::staticClassInfo(); }

kvProgress::kvProgress(platform::ObjectPtr parent) : parent_(std::move(parent)) {}

void kvProgress::AnimateFile(const std::string& file) {
  if (platform::sys::FILE(file)) animateFile_ = file;
}

kvProgress& kvProgress::Create() { return *this; }

platform::Value kvProgress::Run(Task task) {
  bool again = open_ && task_;
  if (!task_) task_ = std::move(task);
  terminated_ = false;
  nextTask_ = false;
  open_ = true;
  if (task_) task_(*this);
  if (!nextTask_) open_ = false;
  if (again) return platform::Value(false);
  return Result;
}

std::pair<long, long> kvProgress::Range(long min, long max) {
  std::pair<long, long> old{min_, max_};
  min_ = min;
  max_ = max;
  pos_ = min;
  if (onChange) onChange(*this);
  return old;
}

void kvProgress::Advance(long steps) {
  pos_ += steps;
  if (pos_ > max_) pos_ = max_;
  if (onChange) onChange(*this);
}

void kvProgress::SetMessage(int line, const std::string& text) {
  (line == 2 ? message2_ : message1_) = text;
  if (onChange) onChange(*this);
}

void kvProgress::Cancel() {
  if (cancelEnabled_) terminated_ = true;
}

void kvProgress::Close(platform::Value result) {
  if (!terminated_) {
    if (!result.isNil()) Result = std::move(result);
    terminated_ = true;
  }
  autoSpeed_ = 0;
  open_ = nextTask_;
}

}  // namespace vexa2
