#pragma once
// The payment modes (fizmod): FMOD runs the form FMODKEP, which shows the modes in a browse,
// changes the bank days of one and lists them in the browse's order. Codes and names are
// installation data and are not changed here. _FMODKEP only makes and places the controls.

#include <memory>
#include <optional>

#include "classlib/dataform/recordstamp.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::groups {

class _FMODKEP : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {409, 206}, {475, 242}, hidden; the font "8.Arial" appended.
  _FMODKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> b_fmod;
  std::shared_ptr<vexa2::kvStatic> Static2, Static1, Static3;
  std::shared_ptr<vexa2::kvSLE> g_fkod, g_fmegn, g_finap;
  std::shared_ptr<vexa2::kvPushButton> p_igen, p_nem, p_mod, p_lis, p_vege;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class FMODKEP : public _FMODKEP {
  PLATFORM_CLASS();

 public:
  // Over the selected work area (fizmod).
  explicit FMODKEP(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);
  platform::gui::Window& create() override;

  // Starts changing the current mode's bank days.
  void fmodkarb();
  // The text list and the graphic list of the modes, in the browse's order.
  void fmodlist();
  void fmodgra();
  // Shows the current mode in the fields.
  void statir();
  // Ends the change: true checks and writes the bank days, false drops them.
  void rendben(bool save);

 private:
  // The row as the fields show it, so that a change is written over it only as it was.
  vexa2::kvRecordStamp stamp_;
  platform::Value self();
};

// FMOD(): the menu task of the payment modes. NIL.
platform::Value FMOD();

}  // namespace dorvanw::groups
