#pragma once
// The info window of long tasks: a small window at the top left of the main window with a
// title, a bold heading and four lines the task rewrites as it goes. While it is open the
// rest of the application takes no input, but the task that opened it keeps running.

#include <memory>
#include <optional>
#include <string>

#include "classlib/dialog/kvdialog.h"
#include "classlib/statics/kvstatic.h"

namespace dorvanw {

// The layout: the heading and four lines on the drawing area.
class _LISTAK : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {170, 54}, {484, 179}, hidden; the window font "8.Arial".
  _LISTAK(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  // Creates the dialog, then the heading and the four lines.
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> s_fej, s_szov1, s_szov2, s_szov3, s_szov4;
};

// The logic: the captions given at creation; vege closes it.
class LISTAK : public _LISTAK {
  PLATFORM_CLASS();

 public:
  LISTAK(const std::string& title, const std::string& heading, const std::string& line1,
         const std::string& line2, const std::string& line3, const std::string& line4,
         platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  // Modeless again, destroyed, the dialog ended: the application takes input again.
  void vege();
};

// LISTA(title, [heading], [line1..line4]): opens the info window application-modal at the
// top left of the application window and returns it shown, without running an event loop.
std::shared_ptr<LISTAK> LISTA(const std::string& title, const std::string& heading = {},
                              const std::string& line1 = {}, const std::string& line2 = {},
                              const std::string& line3 = {}, const std::string& line4 = {});

}  // namespace dorvanw
