#pragma once
// The invoice-addressee chooser of the person form: the addressees of szamla in a table
// browse; the user picks one, or first adds or corrects one in the addressee maintenance.
// _SCVAL only makes and places the controls.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/gui/window.h"

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::persons {

class _SCVAL : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {316, 140}, {706, 426}, hidden; the font "8.Arial" appended.
  _SCVAL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_val, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvPushButton> g_uj;
};

class SCVAL : public _SCVAL {
  PLATFORM_CLASS();

 public:
  // The browse over the selected work area (szamla).
  SCVAL(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
        std::optional<platform::gui::Point> pos = std::nullopt,
        std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
        bool visible = false);
  // Ends the window: with true the result is {SEKUL, SESZOV} of the current record, with
  // false there is none.
  void ok(bool take);
};

// Lets the user pick an addressee of szamla (the selected work area), or add and correct
// one first; the form given is the chooser's parent and owner. {SEKUL, SESZOV} of the one chosen as stored, nothing when left without a choice.
std::optional<std::pair<std::string, std::string>> chooseAddressee(const platform::gui::WindowPtr& form = nullptr);

}  // namespace dorvanw::persons
