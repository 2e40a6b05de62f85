#pragma once
// The balance letter task: EGYKLEV opens the work table and the source tables and shows the
// selection form EGYKLEVX, where the administrator chooses one person or a range of meal
// groups, the year and quarter and the two filters; each press of "~Rendben" runs the
// balance statement (gathering, control list, letters) and leaves the form open for
// another run. _EGYKLEVX only makes and places the controls.

#include <memory>
#include <optional>

#include "app/letters/balancerun.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/controls/kvcheckbox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/sle/kvspinbutton.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::letters {

class _EGYKLEVX : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {655, 344}, {405, 350}, hidden; the font "8.Arial" appended.
  _EGYKLEVX(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvSpinButton> negyed;
  std::shared_ptr<vexa2::kvStatic> cim, Static2, Static1;
  std::shared_ptr<vexa2::kvSLE> partner;
  std::shared_ptr<vexa2::kvStatic> Static21, nev, Static41, Static8;
  std::shared_ptr<vexa2::kvSLE> csoptol;
  std::shared_ptr<vexa2::kvStatic> s_ct, Static23, Static9;
  std::shared_ptr<vexa2::kvSLE> csopig;
  std::shared_ptr<vexa2::kvStatic> s_ci, Static22;
  std::shared_ptr<vexa2::kvSLE> ev;
  std::shared_ptr<vexa2::kvStatic> Static3;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
  std::shared_ptr<vexa2::kvCheckBox> nullas, van;
};

class EGYKLEVX : public _EGYKLEVX {
  PLATFORM_CLASS();

 public:
  // The run's work table and source tables are open; the fields start on today's year and
  // quarter, every other choice blank or off.
  explicit EGYKLEVX(BalanceRun& run, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    std::optional<platform::gui::Point> pos = std::nullopt,
                    std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                    bool visible = false);

  // The year and the quarter of the day in their fields.
  void startOn(platform::Date day);
  // The choices as the fields hold them.
  BalanceChoices choices();
  // One run from the current choices: gathering, the control list, the letters; the work
  // table is empty again afterwards. A payment naming an invoice without a row stops the
  // run with its message and ends the form.
  void vege();

 private:
  BalanceRun& run_;
};

// EGYKLEV(): the menu task of the balance letters.
void EGYKLEV();

// Registers EGYKLEV and FELSZOB (the letters' settings) for the menu texts.
void registerLetterProcedures();

}  // namespace dorvanw::letters
