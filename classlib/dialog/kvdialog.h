#pragma once
// kvDialog, the dialog every form derives from. For now it carries what the event loop,
// the application object and the quit question need: the application mode, the bars of an
// application window, the closing flag with the query-close callback, and closing by Esc
// and Ctrl+F4. Control registration, resizing, validation and the modal loop come with the
// rest of the class.

#include <optional>

#include "platform/gui/controls.h"

namespace vexa2 {

class kvDialog : public platform::gui::VygDialog {
  PLATFORM_CLASS();

 public:
  kvDialog(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           platform::gui::Point pos = {}, platform::gui::Size size = {}, platform::Value presParam = {},
           bool visible = true, int appMode = 0);

  // 0 an ordinary dialog; 1 to 3 an application window of that mode.
  int AppMode() const { return appMode_; }
  platform::ObjectPtr Menu() const { return menu_; }
  platform::ObjectPtr Toolbar() const { return toolbar_; }
  platform::ObjectPtr Statusbar() const { return statusbar_; }
  void setBars(platform::ObjectPtr menu, platform::ObjectPtr toolbar, platform::ObjectPtr statusbar);

  // The closing flag as it was; a value sets it.
  bool WantToClose(std::optional<bool> set = std::nullopt);
  // The query-close callback (called with the dialog; false keeps it open); the previous one.
  platform::Value SetQueryClose(platform::Value callback);
  // Whether Esc closes the dialog, and whether it may be closed at all.
  bool escClose = true;
  bool closeEnabled = true;

  // The application quit question: true when the application may end.
  bool AppQueryClose();

  void handleEvent(int code, const platform::Value& mp1, const platform::Value& mp2) override;
  // The dialog's own keys; true when the key was handled.
  virtual bool Keyboard(int key);

 private:
  int appMode_ = 0;
  bool wantToClose_ = false;
  platform::Value queryClose_;
  platform::ObjectPtr menu_, toolbar_, statusbar_;
};

// The class of kvDialog.
const platform::ClassInfo& KVDIALOG();

}  // namespace vexa2
