#pragma once
// kvApp, the application window: a dialog in application mode that registers itself as
// the application object when it is initialised, starts the tooltip dispatcher when it is
// created and stops it when it is destroyed, and makes its menu bar and status bar at its
// first showing. Its background frame, splash and child placement come with the rest of
// the application window classes.

#include <memory>

#include "classlib/dialog/kvdialog.h"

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

 private:
  std::shared_ptr<kvEventDispatch> oDispatch;
  bool lLaidOut = false;
};

// A new application window of the mode (1 to 3), initialised and registered.
std::shared_ptr<kvApp> newApp(platform::gui::Point pos, platform::gui::Size size, int appMode = 2);

}  // namespace vexa2
