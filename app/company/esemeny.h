#pragma once
// The event-log viewer: the events of esemeny in a read-only browse that sorts by date or
// text and searches as the user types. Each viewing is itself logged when the viewer
// closes. _ESEMENY only makes and places the controls.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::company {

class _ESEMENY : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {350, 35}, {784, 511}, hidden; the font "8.Arial" appended.
  _ESEMENY(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_ren;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class ESEMENY : public _ESEMENY {
  PLATFORM_CLASS();

 public:
  // Browses the selected work area (esemeny).
  ESEMENY(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
};

// ESLEK(): the viewer as a menu task; "Esemény file lekérdezése" is logged after it closes.
void ESLEK();

}  // namespace dorvanw::company
