#pragma once
// The fee rates of every menu and fee type: TERDIJ runs the form TERITDIJ under the
// protected-task lock over the rate work table (one row per menu and fee type with the rate
// in force). A stored rate is in teritft at once; when the form closes after a stored
// change, every open billing line and its day row are repriced. _TERITDIJ only makes and
// places the controls.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/common/ratework.h"
#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/browse/abr.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::groups {

class _TERITDIJ : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {289, 92}, {800, 412}, hidden; the font "8.Arial" appended.
  _TERITDIJ(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
            std::optional<platform::gui::Point> pos = std::nullopt,
            std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
            bool visible = false);
  // Creates the dialog, then every control in creation order (the tab order).
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static1, Static2, s_menu1, s_menu2, s_eloz, s_ft, s_erv, hatar, hatard, s_terit;
  std::shared_ptr<kerno::DBR> mbroz, tbroz;
  std::shared_ptr<kerno::ABR> ebroz;
  std::shared_ptr<vexa2::kvPushButton> g_val, g_mod, g_visz, g_ren, g_meg, g_kil;
  std::shared_ptr<vexa2::kvSLE> ft, tol;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// What the fee-rate task shares with its form.
struct RateTask {
  RateWork work;
  // {earliest valid-from date allowed, closing date}.
  std::array<platform::Date, 2> hatar{};
};

// The largest amount a rate field holds (N7.2).
inline constexpr double kLargestRate = 9999.99;

class TERITDIJ : public _TERITDIJ {
  PLATFORM_CLASS();

 public:
  // Over the menu table (MENU) and the rate work table (WORK), both open.
  explicit TERITDIJ(RateTask& task, platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                    std::optional<platform::gui::Point> pos = std::nullopt,
                    std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                    bool visible = false);
  // Creates the form in the menu choice.
  platform::gui::Window& create() override;

  // The menu browse settled: its name and meal letters, and the fee types of the menu.
  void m_stabil();
  // The fee-type browse settled: the earlier rates of the fee type.
  void t_stabil();
  // Starts editing the rate of the current fee type.
  void javit();
  // From the fee-type choice back to the menu choice.
  void vissza();
  // Ends the edit: true checks and stores, false drops the typed values.
  void ok(bool save);
  // The check of the typed date and amount; false after the message.
  bool ellenor();
  // The menu chosen: on to its fee types.
  void m_valaszt();

  // Rows of the earlier-rates list: {amount as text, valid-from date}.
  platform::Value etmb;

 private:
  RateTask& task_;
  platform::Value self();
};

// TERDIJ(): the menu task of the fee rates. NIL.
platform::Value TERDIJ();

// Reprices every open billing line of inka (and the matching meal slots of its day row in
// igtorzs) by the rates in force on its day and the person's committee discount; finalised
// lines are left alone. The tables are opened here; the progress window counts persons.
// All of it, with its event-log line, is one unit of the journal (kRecountTask), undone
// whole after a break.
inline constexpr const char* kRecountTask = "dijszamol";
void repriceOpenLines();

// The fee-rate task's clean-up at its open, with teritft open alone, menu and terites open
// and the work table made: every rate marked (JEL), then TERDIJ_K1, which clears the marks of
// the menus there, removes the rates still marked and packs them away. The marks and the
// removals are one unit of the journal (kRateCleanTask), undone whole after a break. teritft
// is looked at whole before the first write (lookBeforePack): false, told and nothing
// written, where it is damaged.
inline constexpr const char* kRateCleanTask = "dijtakar";
bool cleanRates(RateWork& work);

}  // namespace dorvanw::groups
