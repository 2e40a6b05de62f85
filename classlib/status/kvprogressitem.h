#pragma once
// kvProgressItem, the progress indicator of the status bar: a row of squares that grows
// with a value between a minimum and a maximum, with an optional message across it. Start
// runs a progress function; the default one is the busy indicator, which advances one
// unit every Speed hundredths, wrapping to one square when the row is full, until Stop.
//
// Only the GUI thread paints. The busy indicator runs on a GUI-thread timer; while a long
// task holds the GUI thread, the task's loop calls platform::heartbeat() and the indicator
// advances and repaints from there. A progress function of the caller's runs on a worker
// thread; its Advance hands the repaint to the GUI thread as a queued call. A GUI thread
// that waits for the worker (Start for its first sign of life, Stop for its end) runs a
// local event loop meanwhile. Destroying the item stops the worker and the timer first.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "classlib/status/kvitem.h"
#include "platform/gui/drawing.h"

namespace platform {
class Thread;
class Signal;
}  // namespace platform

namespace vexa2 {

class kvProgressItem : public kvItem {
  PLATFORM_CLASS();

 public:
  kvProgressItem(platform::gui::WindowPtr parent = {}, const platform::Value& width = {});
  ~kvProgressItem() override;

  kvProgressItem& Create(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                         std::optional<platform::gui::Point> pos = std::nullopt,
                         std::optional<platform::gui::Size> size = std::nullopt);
  platform::gui::Window& create() override { return Create(); }
  void createItem(const platform::gui::WindowPtr& bar, platform::gui::Point pos, platform::gui::Size size,
                  const platform::Value& presParam) override;
  void destroy() override;

  // Starts the function (a code block called with the item and a2..a6; NIL keeps the one
  // stored, the default when none); false when already running or not created.
  bool Start(const platform::Value& fn = {}, const platform::Args& more = {});
  bool Run(const platform::Value& fn = {}, const platform::Args& more = {}) { return Start(fn, more); }
  // Ends the run (waiting for a worker unless called from it); value 0, message "", track
  // cleared. Only once per Start.
  kvProgressItem& Stop();
  // Adds the step (1 when nothing) and repaints; nothing on an item not created.
  kvProgressItem& Advance(const platform::Value& step = {});
  // The range before the call {min, max}; numbers swapped when reversed, equal ones keep
  // the range; the value goes to the minimum.
  std::pair<double, double> Range(const platform::Value& min, const platform::Value& max);
  double Current() const;
  double Current(const platform::Value& value);
  std::string SetMessage(const platform::Value& text = {});
  int Speed() const { return nSpeed; }
  int Speed(const platform::Value& hs);
  // The function before the call; the argument becomes the function whatever it is.
  platform::Value ProgressFunc(const platform::Value& fn = {});
  bool Terminated() const { return lTerminated; }
  bool Running() const { return lRunning; }
  std::atomic<int> nMaxWait{100};

  // The square model of the last Start, and the squares as last painted.
  int SquareSize() const { return nSquare; }
  int SquareCount() const { return nSquareCnt; }
  double StepSize() const { return nStepsize; }
  int SquaresShown() const;

  // Paints the bar now (GUI thread), or asks the GUI thread to.
  kvProgressItem& Display();
  void HDisplay(const std::shared_ptr<platform::gui::PresSpace>& ps, platform::gui::Size size);
  void VDisplay(const std::shared_ptr<platform::gui::PresSpace>& ps, platform::gui::Size size);

  // The default progress function: advances until the item is stopped or gone.
  static platform::Value DefaultProgressFunc();

 protected:
  void paintFace() override;

 private:
  bool isDefault(const platform::Value& fn) const;
  void startBusy();
  void stopBusy();
  // Waits (running the GUI thread's events when on it) until the worker signals or hs pass.
  void waitForSignal(int hs);
  void waitForWorker();
  void signalStarter();
  int squaresFor(double& current) const;

  std::unique_ptr<platform::Thread> oThread;
  std::unique_ptr<platform::Signal> oSignal;
  std::unique_ptr<platform::Timer> busyTimer_;
  std::function<void()> previousHeartbeat_;
  bool heartbeatSet_ = false;
  std::atomic<bool> signalled_{false};
  std::atomic<bool> displayQueued_{false};
  std::atomic<bool> created_{false};
  std::atomic<unsigned> nRun_{0};  // counts the Starts: a late stop is told from a current one
  mutable std::mutex m_;  // value, range, square model and message, shared with the worker
  int nSquare = 0;
  int nSquareCnt = 0;
  double nStepsize = 0;
  int nDist = 2;
  double nMinimum = 0, nCurrent = 0, nMaximum = 100;
  std::atomic<bool> lTerminated{false}, lRunning{false};
  platform::Value uProgressFunc;
  std::atomic<int> nSpeed{3};
  std::string cMsg;
  std::vector<platform::gui::Point> aMsgArea;
  int shown_ = 0;
};

// The busy indicator's loop for a worker: advances the item every Speed hundredths until
// it is stopped or no longer created.
platform::Value AUTORUNITEMPROGRESS(const std::shared_ptr<kvProgressItem>& item);

const platform::ClassInfo& KVPROGRESSITEM();

}  // namespace vexa2
