#pragma once
// The tooltip dispatcher: one per application, started by the first ENABLETOOLTIP,
// SETTOOLTIP or application window. Every tenth of a second it looks at the last event the
// GUI thread took from the queue and from that alone shows a control's tooltip in a small
// window of its own once the mouse has rested on the control for the delay, hides it after
// the display time, and hides it on any other input (a control whose tip was closed by
// input stays quiet until the mouse has been over another window).
//
// It runs on a GUI-thread timer, so it creates and paints the tip window on the GUI thread
// and never waits for it; StopExecute (the application window's destruction) stops it.
// The settings are atomics because the library's switches may change them at any time.
// The hover frames of tool bar buttons are the tool bar's own (kvTbHover).

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/gui/controls.h"

namespace platform {
class Timer;
}

namespace vexa2 {

class kvEventDispatch : public platform::Object {
  PLATFORM_CLASS();

 public:
  kvEventDispatch();
  ~kvEventDispatch() override;

  std::atomic<bool> lTooltip{false};
  std::atomic<double> nTipSensitivity{0};  // seconds the mouse rests before a tip shows
  std::atomic<double> nTipDuration{0};     // seconds a tip stays; 0: until something hides it
  std::atomic<long> nTipBgColor{-57};
  std::atomic<long> nMode{1};              // 1: only the text up to the first line end
  std::string font() const;
  void setFont(std::string f);

  // Starts the passes (on the GUI thread); once only.
  void Execute();
  // A logical sets the stop request; the request in force.
  bool StopExecute(std::optional<bool> stop = std::nullopt);
  // One pass over the GUI thread's last event.
  void Pass();

  // Shows the tip of the window under the mouse (its TooltipText member when asked);
  // hides a shown one.
  void showTip(bool textMember);
  void hideTip();
  bool TipIsShown() const { return lTipIsShown; }
  std::shared_ptr<platform::gui::VygStatic> TipWindow() const { return oTip; }
  // Where the tip goes for the window and mouse position, and its size and painting.
  void DisplayToolTip(const platform::gui::WindowPtr& window, bool textMember);
  void PaintTheTip(platform::gui::Point pos, const std::string& text);

 private:
  double now() const;

  mutable std::mutex m_;
  std::string cFont_;
  std::atomic<bool> lStopExecute{false};
  bool lTipIsShown = false;
  bool started_ = false;
  std::weak_ptr<platform::Object> oLastMotionVYG, oLastTipVYG, oBlockedVYG;
  std::shared_ptr<platform::gui::VygStatic> oTip;
  platform::gui::Point aLastMotionPos;
  double startTime_ = 0, shownTime_ = 0;
  std::unique_ptr<platform::Timer> timer_;
};

// The one dispatcher of the application, made and started on the first call.
std::shared_ptr<kvEventDispatch> STARTDISPATCH();
// The hidden 5 x 5 tip-coloured window on the desktop, made once.
platform::gui::WindowPtr APPTOOLTIP();
// Destroys that window (the program's end, while the application object lives: a window
// that outlives it leaves its widget alone); the next APPTOOLTIP() makes another.
void RELEASEAPPTOOLTIP();
// A mouse position inside a window as a desktop position.
platform::gui::Point CALCABSOLUTEPOSITION(platform::gui::Point pos, const platform::gui::WindowPtr& window);

}  // namespace vexa2
