#pragma once
// The balances of the persons (EGYENLEG): every person of atorzs in a browse, beside it the
// current person's invoiced and paid totals with their counts and the balance with its side
// ("tartozik" when the person owes, "követel" in red when in credit). It only reads.
// _FO_EGYEN only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::payments {

class _FO_EGYEN : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {441, 46}, {701, 367}, hidden; the font "8.Arial" appended.
  _FO_EGYEN(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvPushButton> g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvStatic> rr, s_tk, Static11, Static2, Static3, Static4, Static5, Static6, s_elsz, s_bef;
  std::shared_ptr<vexa2::kvSLE> elsz, bef, egyen;
};

// The balance of invoiced less paid: the amount shown (without sign), the side word and the
// text colour (3 red when in credit, 1 black otherwise).
struct Balance {
  double shown = 0;
  std::string side;
  int colour = 1;
};
Balance balanceOf(double invoiced, double paid);

class FO_EGYEN : public _FO_EGYEN {
  PLATFORM_CLASS();

 public:
  // The browse over the selected work area (atorzs).
  FO_EGYEN(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;
  // Fills the panel from the current person.
  void stabil();

 private:
  int area_ = 0;
};

// EGYENLEG(): the menu task of the balances.
void EGYENLEG();

}  // namespace dorvanw::payments
