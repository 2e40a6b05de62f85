#pragma once
// kvStatusBar, the strip along the bottom edge of a dialog or of the application window.
// Its first item is the message area, which takes the width the other items leave; the
// further items stand right-aligned with their declared widths, and the corner grip sits
// at the right end. The bar shows a static message, timed messages that kvStatusThread
// replaces with the static one after their display time, and permanent ones.
//
// Messages are shown on the GUI thread: a message given on another thread is handed over
// as a queued call. The restore after a timed message is a GUI-thread timer, stopped when
// the bar is destroyed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/controls/kvcontainer.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/statics/kvtooltip.h"
#include "classlib/status/kvtextitem.h"

namespace platform {
class Timer;
}

namespace vexa2 {

class kvStatusBar;
class kvGrapItem;

// Brings the bar's static message back after a wait; one per bar, made by the first timed
// message and started again by every later one (the newer message then stands for its own
// display time).
class kvStatusThread {
 public:
  kvStatusThread(const std::shared_ptr<kvStatusBar>& bar, int sleepHs);
  ~kvStatusThread();
  kvStatusThread& SetSleep(int sleepHs);
  // (Re)starts the wait.
  kvStatusThread& Start();
  // Drops a pending restore.
  void Stop();
  // The restore itself: the bar's static message.
  void Execute();
  bool lTerminated = true;
  int Sleep() const { return wSleep; }

 private:
  int wSleep;
  std::weak_ptr<kvStatusBar> oSBar;
  std::unique_ptr<platform::Timer> timer_;
};

class kvStatusBar : public kvStatic, public kvTooltip, public kvContainer {
  PLATFORM_CLASS();

 public:
  // A parent that is no object is the application object; one that is no library dialog
  // leaves the bar unusable (Create, messages and items do nothing).
  explicit kvStatusBar(platform::ObjectPtr parent = nullptr);
  ~kvStatusBar() override;

  // Creates the bar along the bottom of its dialog's drawing area, the message area of an
  // application window, the separator line of an ordinary dialog; then lays it out and
  // makes a single blank the static message.
  kvStatusBar& Create();
  platform::gui::Window& create() override { return Create(); }
  // The restore stops before the bar and its items go.
  void destroy() override;
  // Lays the items out again (also whenever the bar's size changes).
  kvStatusBar& Resize();
  kvStatusBar& Repaint() { return Resize(); }
  void widgetResized(int oldW, int oldH, int newW, int newH) override;
  // Shows the bar and its created items.
  kvStatusBar& Show();

  // A text with one blank in front: for time hundredths (1000 when no number), 0 making
  // it the static message, -1 standing until the next. No text: the static message again.
  kvStatusBar& SetMessage(const platform::Value& message = {}, const platform::Value& time = {},
                          const platform::Value& tone = {}, const platform::Value& keepColor = {});
  // SetMessage in a colour: the message shows in it, the next one in the colour before.
  kvStatusBar& SetMessageEx(const platform::Value& message = {}, const platform::Value& colour = {},
                            const platform::Value& time = {}, const platform::Value& tone = {});
  // The message item's colour before the call (0 without a message item).
  long SetTextColor(const platform::Value& colour);
  // The message item's width before the call (0 without one); a number sets it.
  double MessageWidth(const platform::Value& width = {});

  // Appends a text, bitmap or progress item; anything else is ignored.
  kvStatusBar& AddItem(const platform::ObjectPtr& item);
  // A text item becomes the message item; an earlier message item goes.
  kvStatusBar& AddMessageItem(const platform::ObjectPtr& item);
  // Makes the standard message item "StatusMsg" in front when there is none.
  kvStatusBar& BuildStatusMsg();
  // The first item of the name (case and blanks around it do not matter); nullptr for an
  // empty name or none.
  platform::ObjectPtr GetItem(const platform::Value& name) const;
  bool SendCtrlGroup(const platform::Value& id, const platform::Value& method, const platform::Value& a1 = {},
                     const platform::Value& a2 = {}, const platform::Value& a3 = {}) override;

  double Height() const { return nHeight; }
  bool ShowGrap() const { return lGrap; }
  // A logical switches the grip (at the next Resize); the setting before the call.
  bool ShowGrap(const platform::Value& on);

  bool usable() const { return usable_; }
  std::shared_ptr<kvTextItem> MessageItem() const { return oMsgItem; }
  const std::vector<platform::gui::WindowPtr>& Items() const { return aItemStack; }
  std::string StaticMessage() const { return cStaticMsg; }
  std::string CurrentMessage() const { return cCurrentMsg; }
  std::shared_ptr<kvGrapItem> Grip() const { return oGrap; }
  std::shared_ptr<kvStatic> Line() const { return oLine; }
  kvStatusThread* RestoreThread() const { return oThread.get(); }

 private:
  platform::gui::WindowPtr dialog() const;

  bool usable_ = false;
  std::string cStaticMsg;
  std::string cCurrentMsg;
  std::unique_ptr<kvStatusThread> oThread;
  std::shared_ptr<kvGrapItem> oGrap;
  std::shared_ptr<kvStatic> oLine;
  std::vector<platform::gui::WindowPtr> aItemStack;
  double nMsgWidth = 200;
  double nMsgMaxWidth = 400;
  double nHeight = 28;
  bool lGrap = true;
  std::shared_ptr<kvTextItem> oMsgItem;
};

// The height of a bar for a parent window: the text height of "10.Arial" plus 4, or
// nullopt when the window cannot be measured.
std::optional<double> statusBarTextHeight(const platform::gui::WindowPtr& parent);

const platform::ClassInfo& KVSTATUSBAR();

}  // namespace vexa2
