#pragma once
// kvProgress: the modal progress dialog (two message lines, a bar, a Cancel button) that
// long tasks run under. The caller keeps its task record in Cargo, hands Run a progress
// function and reads the outcome from Result once Run returns.
//
// The dialog's window belongs to the GUI layer, which is not here yet: until then the
// progress function runs straight away on the caller's thread, the bar and the message
// lines are kept as state (readable, and reported to an observer), and Cancel is what
// Cancel() or Close() set.

#include <functional>
#include <string>
#include <utility>

#include "platform/core/object.h"

namespace vexa2 {

class kvProgress : virtual public platform::Object {
  PLATFORM_CLASS();

 public:
  using Task = std::function<void(kvProgress&)>;

  explicit kvProgress(platform::ObjectPtr parent = nullptr);

  std::string Title = "Dolgozom...";
  platform::Value Result;
  void EnableCancel(bool enable) { cancelEnabled_ = enable; }
  bool CancelEnabled() const { return cancelEnabled_; }
  // Taken only when it names an existing file.
  void AnimateFile(const std::string& file);
  const std::string& AnimateFile() const { return animateFile_; }

  kvProgress& Create();
  // Runs the task (the first call stores it); returns Result. After NextTask the dialog
  // stays open and a later call runs the stored task again and returns false.
  platform::Value Run(Task task = nullptr);
  void NextTask() { nextTask_ = true; }
  // The bar advances by itself while the dialog runs.
  void AutoRun(int speed = 20) { autoSpeed_ = speed; }
  std::pair<long, long> Range(long min, long max);
  void Advance(long steps = 1);
  // Line 1 or 2 (anything else counts as 1).
  void SetMessage(int line, const std::string& text);
  void Pause() { paused_ = true; }
  void Continue() { paused_ = false; }
  bool Terminated() const { return terminated_; }
  // Cancel pressed: only while Cancel is enabled.
  void Cancel();
  void Close(platform::Value result = {});

  long Position() const { return pos_; }
  const std::string& Message(int line) const { return line == 2 ? message2_ : message1_; }
  // Called after every change of the bar or of a message line.
  std::function<void(kvProgress&)> onChange;

 private:
  platform::ObjectPtr parent_;
  std::string animateFile_;
  std::string message1_, message2_;
  Task task_;
  long min_ = 0, max_ = 100, pos_ = 0;
  int autoSpeed_ = 0;
  bool cancelEnabled_ = false, terminated_ = false, nextTask_ = false, paused_ = false, open_ = false;
};

// The class of kvProgress.
const platform::ClassInfo& KVPROGRESS();

}  // namespace vexa2
