#pragma once
// kvProgress: the progress dialog long tasks run under: an animation window, two message
// lines, a bar of squares and a Cancel button. The caller keeps its task record in cargo,
// hands Run a progress function and reads the outcome from Result once Run returns.
//
// Run types: 1 (default) the dialog is modal and runs the function on the GUI thread from
// its own loop, closing when the function returns (unless it called NextTask); 2 the
// dialog is modal, Run returns at once and the caller drives it; 3 the dialog is modeless
// and the function runs on a worker thread of its own, which must close the dialog.
//
// Only the GUI thread touches the widgets: a worker's changes of the bar and the message
// lines, and its Close, reach the window as queued calls; the bar's auto-run is a
// GUI-thread timer (and the heartbeat of a long task on the GUI thread), stopped before
// the window goes.
//
// Without a window (no GUI, or a dialog never created) the progress function runs
// straight away on the caller's thread and the counters and lines are kept as state.
//
// The animation file is kept and checked, but no clip is played: there is no animation
// layer under the window classes.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "classlib/dialog/kvdialog.h"
#include "platform/gui/events.h"

namespace platform {
class Thread;
class Timer;
}  // namespace platform

namespace vexa2 {

// The layout: the dialog and its controls, nothing more.
class _kvProgress : public kvDialog {
  PLATFORM_CLASS();

 public:
  explicit _kvProgress(platform::gui::WindowPtr owner = {});
  ~_kvProgress() override;

  platform::gui::Window& create() override;

  std::shared_ptr<platform::gui::VygStatic> oAVI, txtMsg1, txtMsg2, oSliderFrame, oSlider;
  std::shared_ptr<platform::gui::VygPushButton> pbCancel;
  platform::Value editControls = platform::Value::array();

 protected:
  // Captions set before the controls exist.
  std::string caption1_ = "Message1", caption2_ = "Message2";
};

class kvProgress : public _kvProgress {
  PLATFORM_CLASS();

 public:
  using Task = std::function<void(kvProgress&)>;

  // parent: the application object the dialog is centred over and owned by.
  explicit kvProgress(platform::ObjectPtr parent = nullptr);
  ~kvProgress() override;

  // Events of the dialog: the start event (mp1 1 runs the function, 2 starts the auto-run)
  // and the next-task event.
  static constexpr int StartEvent = platform::gui::ev::user(119);
  static constexpr int NextTaskEvent = platform::gui::ev::user(128);

  std::string Title() const { return caption(); }
  void Title(const std::string& title) { setCaption(title); }
  platform::Value Result;

  // Creates the window and its controls (only on the GUI thread of a GUI application);
  // computes the squares of the bar.
  kvProgress& Create();
  // Starts the progress display; see the run types above. The dialog's Result, or false
  // when it was already running (after NextTask: the stored function runs once more for
  // the next task first).
  platform::Value Run(Task task = nullptr);
  // The bar runs by itself, one square every speed hundredths (Run first when not yet
  // running).
  kvProgress& AutoRun(std::optional<int> speed = std::nullopt);
  // The previous range; equal ends keep the range; the current value goes to the minimum.
  std::pair<double, double> Range(double min, double max);
  kvProgress& Advance(double steps = 1);
  // Line 1 or 2 (anything else counts as 1).
  kvProgress& SetMessage(int line, const std::string& text);
  kvProgress& Pause();
  kvProgress& Continue();
  // Stops the auto-run and the animation and empties the bar; a closed dialog goes.
  kvProgress& Stop();
  // Ends the dialog (once): the result when given, the auto-run stopped, window gone.
  kvProgress& Close(platform::Value result = {});
  // Closed or cancelled; with Cancel enabled pending input is looked at first.
  bool Terminated();
  bool Running() const { return lRunning; }
  // Ends the present modal loop; the dialog stays open for the next Run.
  kvProgress& NextTask();
  // The Cancel button (only while cancelling is allowed).
  void Cancel();

  // Properties: each returns the previous value; a value of the wrong kind is ignored.
  double Current() const;
  double Current(double value);
  int Speed() const { return nSpeed; }
  int Speed(int hs);
  const std::string& AnimateFile() const { return cAnimate; }
  std::string AnimateFile(const std::string& file);
  bool EnableCancel() const { return lAllowCancel; }
  bool EnableCancel(bool enable);
  bool AutoStop() const { return lAutoStop; }
  bool AutoStop(bool stop);
  int RunType() const { return nRunType; }
  // 1, 2 or 3, and only before Create.
  int RunType(int type);
  Task ProgressFunc() const { return bProgressFunc; }
  void ProgressFunc(Task task) { bProgressFunc = std::move(task); }
  bool RunAsThread() const { return lAsThread; }
  bool IsPause() const { return lPause; }

  // The state for observers: the message lines, and a hook told of every change of the
  // bar or a line.
  const std::string& Message(int line) const;
  std::function<void(kvProgress&)> onChange;
  // The squares the bar shows (as last drawn), and its geometry.
  int SquaresShown() const;
  int SquareWidth() const { return nSWidth; }
  int SquareMax() const { return nSquareMax; }

  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void destroy() override;

 protected:
  // Paints the bar (GUI thread).
  void Draw();
  void Show();

 private:
  // Runs fn now on the GUI thread, or queues it there from another thread.
  void onGui(std::function<void(kvProgress&)> fn);
  bool created() const { return Status() == 1; }
  void changed();
  void stopAuto();
  void closeOnGui();
  // Takes a closed dialog's window down.
  void dropClosed();
  std::shared_ptr<kvProgress> self();

  platform::ObjectPtr parent_;
  platform::gui::WindowPtr oldFocus_;
  std::unique_ptr<platform::Thread> oThread;
  std::unique_ptr<platform::Timer> oAutoTimer;
  std::function<void()> previousHeartbeat_;
  bool heartbeatSet_ = false;
  bool hAnimate = false;  // the animation counts as open
  bool endLoop_ = false;  // the next-task event arrived
  int shown_ = 0;         // squares drawn
  int nSWidth = 0, nSquareMax = 0;
  double nStepsize = 0;
  int nDist = 2;
  long nColor = -30;
  double nMinimum = 0, nCurrent = 0, nMaximum = 100;
  int nRunType = 1;
  std::string cAnimate;
  std::atomic<bool> lTerminated{false}, lAutoStop{false}, lRunning{false}, lAllowCancel{false}, lPause{false},
      lStop{false}, lAsThread{false}, lNewTask{false}, lStartAuto{false};
  Task bProgressFunc;
  int nSpeed = 20;
  std::string message1_, message2_;
  mutable std::mutex m_;  // the counters and lines, shared with a worker thread
};

// The class of kvProgress and of its layout.
const platform::ClassInfo& KVPROGRESS();
const platform::ClassInfo& _KVPROGRESS();
// The auto-run step: advances the bar of a dialog that runs, is created, not paused and
// not told to stop; false once it should step no more.
bool AUTORUNPROGRESS(kvProgress& dialog);

}  // namespace vexa2
