#pragma once
// The payment maintenance "Befizetések karbantartása" (FIZET): every payment of befizet in
// one browse; a new payment for a person picked with the person chooser and the change of
// the payment under the cursor go through the entry form (befi22.h), a deletion undoes the
// payment's effect on its invoice and its person (posting.h). _BEFI21 only makes and
// places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::payments {

class _BEFI21 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {300, 120}, {613, 382}, hidden; the font "8.Arial" appended.
  _BEFI21(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
          std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_fel, g_del, g_mod, g_kil;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class BEFI21 : public _BEFI21 {
  PLATFORM_CLASS();

 public:
  // The browse over befizet, the selected work area.
  BEFI21(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
         std::optional<platform::gui::Point> pos = std::nullopt,
         std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
         bool visible = false);
  platform::gui::Window& create() override;

  // 0 leave, 1 new payment, 2 delete, 3 change. False when a new or changed payment was
  // given up before the entry form opened.
  bool vege(int n);

 private:
  void buttons();
};

// The text of the browse's "megj." column: the type's name, "" for a type it does not know.
std::string typeColumn(const std::string& btipus);

// FIZET(): the menu task of the payment maintenance.
void FIZET();

// Registers FIZET, BEFIZET, EGYENLEG and LISBEF for the menu texts.
void registerPaymentProcedures();

}  // namespace dorvanw::payments
