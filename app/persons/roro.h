#pragma once
// The social-care hours of one person (table roro): the person's open months in a list with
// their totals, and an entry row that prices the hours of a month at the chosen care rate
// less the committee discount. It is opened from the person's order calendar, which shows
// the totals it returns. _RORO only makes and places the controls.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dataform/recordstamp.h"
#include "classlib/controls/kvcombobox.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/browse/dbr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::persons {

// One care rate of szocgond: the text shown, its code and its rate in forints.
struct CareRate {
  std::string text;
  std::string code;
  double rate = 0;
};

// The care rates in code order (szocgond is opened for the read when not open, and closed).
std::vector<CareRate> careRates();

// The three amounts of an entry: at the full rate (code "1"), at the row's own rate, and
// payable after the committee discount.
struct CareAmounts {
  double halap = 0;
  double hsima = 0;
  double hbizott = 0;
  bool known = true;  // false when the rate code is not among the rates
};
CareAmounts careAmounts(const std::vector<CareRate>& rates, double hours, const std::string& code, int discount);

class _RORO : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {278, -122}, {768, 507}, hidden; the font "8.Arial" appended.
  _RORO(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
        std::optional<platform::gui::Point> pos = std::nullopt,
        std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
        bool visible = false);
  platform::gui::Window& create() override;

  std::shared_ptr<vexa2::kvStatic> Static1, s_nev, Static2, s_csop, s_ho, s_o, s_oft, s_nor, s_biz, s_bk, s_bru,
      Static22, s_azon;
  std::shared_ptr<kerno::DBR> broz;
  std::shared_ptr<vexa2::kvSLE> ho, ora, aft, bk, ft, o_ora, o_ft, o_aft;
  std::shared_ptr<vexa2::kvComboBox> gon_ora, bizke;
  std::shared_ptr<vexa2::kvPushButton> g_fel, g_del, g_mod, gk_ren, gk_meg, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class RORO : public _RORO {
  PLATFORM_CLASS();

 public:
  // roro selected with the person's open rows filtered; atorzs and igenylo on the person.
  RORO(const std::string& mszsz, platform::Date kezd, platform::gui::WindowPtr parent = {},
       platform::gui::WindowPtr owner = {}, std::optional<platform::gui::Point> pos = std::nullopt,
       std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
       bool visible = false);
  platform::gui::Window& create() override;

  // Entry mode: a new row (true) or the current row (false).
  void mod(bool isNew);
  // Prices the entry row into its three amount fields.
  bool szamol();
  // Saves (true) or drops (false) the entry; false when the entry was refused (entry mode stays).
  bool kis_ok(bool save);
  // Ends the dialog with {open hours, open fee}.
  void vissza();
  // Deletes the current row after the question.
  void del();
  // The totals of the open rows.
  void nagy_szamol();

  bool felvitel = false;
  std::vector<CareRate> gondtmb;
  double walap = 0, wsalap = 0, wft = 0;

 private:
  void browseMode();
  std::string mszsz_;
  platform::Date kezd_;
  long editing_ = 0;  // the record a change works on
  vexa2::kvRecordStamp stamp_;  // that record as the change read it
};

// GONDKARB(form, person, first day of the period): the care hours of the person over the
// calling form; the totals of the person's open rows when it closes ({hours, fee}).
std::array<double, 2> GONDKARB(const platform::gui::WindowPtr& form, const std::string& mszsz, platform::Date kezd);

}  // namespace dorvanw::persons
