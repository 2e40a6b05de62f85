#pragma once
// kvApp, the application window: a dialog in application mode that registers itself as
// the application object when it is initialised, starts the tooltip dispatcher when it is
// created and stops it when it is destroyed, and makes its menu bar and status bar at its
// first showing. Its background frame, splash and child placement come with the rest of
// the application window classes.

#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/dialog/kvdialog.h"
#include "platform/gui/threads.h"

namespace vexa2 {

class kvEventDispatch;

class kvApp : public kvDialog {
  PLATFORM_CLASS();

 public:
  using kvDialog::kvDialog;
  // Takes the insert mode and registers the window with GETAPP; call once after making it.
  kvApp& Init();
  platform::gui::Window& create() override;
  void destroy() override;
  // The first showing creates what the dialog class leaves to the application window: the
  // menu bar (with its window-list pull-down) and the status bar; then the window becomes
  // the platform's application window with the focus. Later showings only show it.
  kvApp& Show();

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
  // bitmap: a resource number (a file name is kept but shows nothing yet); seconds: how long it stays (0: for good);
  // frame: a raised frame of 2 pixels around it; dll: the resource library (empty: ours).
  kvApp& SetSplash(const platform::Value& bitmap, const platform::Value& seconds = {},
                   const platform::Value& frame = {}, const platform::Value& dll = {});
  platform::ObjectPtr GetSplash() const { return oSplash; }
  kvApp& ShowSplash();
  kvApp& DoSplashDestroy();

 private:
  kvApp& tile(bool vertical);
  // The visible child dialogs, in child-list order.
  std::vector<platform::gui::WindowPtr> visibleChildren() const;
  std::uintptr_t topChild() const;

  kvApp& ShowResSplash();
  void placeSplash(const platform::gui::WindowPtr& splash, const platform::gui::WindowPtr& inner);

  std::shared_ptr<kvEventDispatch> oDispatch;
  bool lLaidOut = false;
  platform::Value hSplashBmp = 0.0;
  platform::Value cSplashDLL;
  double nSplashTime = 0;
  bool lSplashFrame = true;
  std::shared_ptr<platform::Timer> oSplashTimer;
  platform::gui::Point aDefChildPos{0, 0};
  double nYWinCaption = 0;
};

// A new application window of the mode (1 to 3), initialised and registered.
std::shared_ptr<kvApp> newApp(platform::gui::Point pos, platform::gui::Size size, int appMode = 2);
// A multi-document application window.
inline std::shared_ptr<kvApp> INITMDIAPP(platform::gui::Point pos, platform::gui::Size size) {
  return newApp(pos, size, 3);
}

}  // namespace vexa2
