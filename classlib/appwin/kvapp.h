#pragma once
// kvApp, the application window: a dialog in application mode that registers itself as
// the application object when it is initialised, starts the tooltip dispatcher when it is
// created and stops it when it is destroyed. Its first showing makes the menu bar, tool bar
// and status bar, insets the client rectangle by 2 pixels, lays the background frame
// behind it and shows the splash logo centred in it; every later resize lays them out again.
//
// The drawing area of our dialogs holds the bars (the tool bar along its top, the status
// bar along its bottom), so the inset client rectangle is kept inside the drawing area:
// 2 pixels in from its sides, the tool bar and the status bar.

#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/controls/kvbasedialog.h"
#include "classlib/dialog/kvdialog.h"
#include "platform/gui/threads.h"

namespace vexa2 {

class kvEventDispatch;

// The background frame of the application window: a borderless, disabled panel behind the
// client rectangle, reaching 2 pixels beyond it on every side from the top of the status bar
// upwards. It lies among the drawing area's children, below all of them, and takes no input.
class kvAppFrame : public kvBaseDialog {
  PLATFORM_CLASS();

 public:
  kvAppFrame();
  // parent: the application window (it must have a status bar); size: the client size
  // (nothing: the parent's drawing area), grown by 4.
  kvAppFrame& Create(const platform::gui::WindowPtr& parent, const platform::gui::Size* size = nullptr);

 protected:
  // A panel inside the parent's drawing area, never a window of its own.
  QWidget* makeWidget(QWidget* host) override;
};

class kvApp : public kvDialog {
  PLATFORM_CLASS();

 public:
  using kvDialog::kvDialog;
  // Takes the insert mode and registers the window with GETAPP; call once after making it.
  kvApp& Init();
  // Where and how large a window of the size description opens: a text "800x600" (either
  // x; empty: 800 x 600), a text or number holding a fraction of the desktop, or a position
  // array {x, y} with the size array. No size: 0.6 of the desktop. Without a position the
  // window stands at 0.1 of its own size.
  static void placement(const platform::Value& posOrSize, const platform::Value& size, platform::gui::Point& pos,
                        platform::gui::Size& outSize);
  platform::gui::Window& create() override;
  void destroy() override;
  // The first showing creates what the dialog class leaves to the application window: the
  // menu bar (with its window-list pull-down), the tool bar and the status bar; it insets the
  // client rectangle, lays the background frame behind it (with a status bar only) and shows
  // the splash; then the window becomes the platform's application window with the focus.
  // Later showings only show it.
  kvApp& Show();
  // Lays the bars, the frame and the splash out again after the window changed size (the
  // first call after creation only marks the window built); nothing while minimised.
  kvApp& DoResize(platform::gui::Size oldSize, platform::gui::Size newSize);
  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  void widgetResized(int oldW, int oldH, int newW, int newH) override;
  // The inset client rectangle inside the drawing area: position and size.
  platform::gui::Point ClientPos() const;
  platform::gui::Size ClientSize() const;
  std::shared_ptr<kvAppFrame> Frame() const { return oFrame; }
  // What the frame, the caption and the menu bar take of the window's height, measured at
  // the first showing (0 without a menu).
  double MenuHeight() const { return nMnuHeight; }
  // Whether a resize was handled since creation (from then on resizes lay the window out).
  bool IsBuilt() const { return lBuild; }

  // --- child windows of a multi-document application ---
  // The dialogs among the drawing area's direct children.
  std::vector<platform::gui::WindowPtr> GetChildList() const;
  // Where the next child dialog goes (its upper-left corner one caption step below and
  // right of the last one, back to the upper left at the edges); {0, 0} for no dialog.
  platform::gui::Point GetNewChildPos(const platform::ObjectPtr& dialog);
  // The child dialog on top of the drawing area, nullptr when none.
  platform::gui::WindowPtr GetActiveWindow() const;
  kvApp& CloseChild(const platform::ObjectPtr& window = nullptr);
  kvApp& CloseAllChild();
  kvApp& Cascade();
  kvApp& TileHorizontal() { return tile(false); }
  kvApp& TileVertical() { return tile(true); }
  kvApp& MinimizeChild(const platform::ObjectPtr& window = nullptr);
  kvApp& NormalizeChild(const platform::ObjectPtr& window = nullptr);
  platform::gui::Point DefChildPos() const { return aDefChildPos; }

  // --- splash picture, centred in the drawing area ---
  // bitmap: a resource number or a picture file's name; seconds: how long it stays (0: for
  // good); frame: a raised frame of 2 pixels around it; dll: the resource library (empty: ours).
  kvApp& SetSplash(const platform::Value& bitmap, const platform::Value& seconds = {},
                   const platform::Value& frame = {}, const platform::Value& dll = {});
  platform::ObjectPtr GetSplash() const { return oSplash; }
  kvApp& ShowSplash();
  // A picture file's splash draws its bitmap into itself; a resource splash shows its own.
  kvApp& DoSplashPaint();
  kvApp& DoSplashDestroy();
  // The close timer's call: its first run (at its start) does nothing, the second closes.
  kvApp& SplashHandler(int runs);

 private:
  kvApp& tile(bool vertical);
  // The visible child dialogs, in child-list order.
  std::vector<platform::gui::WindowPtr> visibleChildren() const;
  std::uintptr_t topChild() const;

  kvApp& ShowResSplash();
  kvApp& ShowDynSplash();
  void placeSplash(const platform::gui::WindowPtr& splash, const platform::gui::WindowPtr& inner);
  void centreSplash();
  double statusHeight() const;
  double toolHeight() const;

  std::shared_ptr<kvEventDispatch> oDispatch;
  std::shared_ptr<kvAppFrame> oFrame;
  double nMnuHeight = 0;
  bool lLaidOut = false;
  platform::Value hSplashBmp = 0.0;
  platform::Value cSplashDLL;
  double nSplashTime = 0;
  bool lSplashFrame = true;
  // Every showing with a time starts its own timer; each closes whatever splash is current.
  std::vector<std::shared_ptr<platform::Timer>> aSplashTimers;
  platform::gui::Point aDefChildPos{0, 0};
  double nYWinCaption = 0;
};

// A new application window of the mode (1 to 3), initialised and registered.
std::shared_ptr<kvApp> newApp(platform::gui::Point pos, platform::gui::Size size, int appMode = 2);
// The same from a size description (see kvApp::placement), built invisible; a mode other
// than 1 to 3 leaves an ordinary dialog's mode 0.
std::shared_ptr<kvApp> newApp(const platform::Value& posOrSize, const platform::Value& size,
                              const platform::Value& presParam, const platform::Value& appMode);
// A multi-document application window.
inline std::shared_ptr<kvApp> INITMDIAPP(platform::gui::Point pos, platform::gui::Size size) {
  return newApp(pos, size, 3);
}
std::shared_ptr<kvApp> INITMDIAPP(const platform::Value& posOrSize, const platform::Value& size = {},
                                  const platform::Value& presParam = {});

const platform::ClassInfo& KVAPP();
const platform::ClassInfo& KVAPPFRAME();

}  // namespace vexa2
