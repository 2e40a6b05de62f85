#pragma once
// The read-only view of the organisation's legal predecessors (cnevelod): a browse of the
// periods and names with the current row's full data below it. The company form opens it
// over the selected cnevelod area. _JOGELOD only makes and places the controls, and
// disables every entry field as soon as it exists.

#include <memory>
#include <optional>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"

namespace dorvanw::calendar {

class _JOGELOD : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {475, 119}, {546, 373}, hidden; the font "8.Arial" appended.
  _JOGELOD(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, Static3, Static4, Static5, Static6, Static7;
  std::shared_ptr<vexa2::kvSLE> jtol, jig, jcegnev, jirsz, jvaros, jcegcim, jadoszam, jbanknev, jszamlasz;
  std::shared_ptr<vexa2::kvPushButton> g_kil;
};

class JOGELOD : public _JOGELOD {
  PLATFORM_CLASS();

 public:
  // Browses the selected work area (cnevelod); the area is the caller's afterwards.
  explicit JOGELOD(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  platform::gui::Window& create() override;
  // Shows the current row in the nine fields.
  void stabil();
};

}  // namespace dorvanw::calendar
