#pragma once
// The filter dialog of the fee, order and VAT lists: a range of site codes, a range of
// meal-group codes, a period and (hidden by every list so far) an order choice. It opens
// with the values the calling list prepared, offers F1 lookups of sites and meal groups,
// shows the name beside each code, and on Rendben writes the values back. It checks
// nothing: a reversed range or an emptied code is written back as typed, and the list
// selects whatever its comparisons give.
//
// A list uses it like this (telep and igenylo must be open under these aliases while the
// dialog is up; the lookups and name labels read them):
//
//   ListFilter f;                    // "00".."99", "000".."999"
//   DATOLV(f.kezd, f.veg);           // or the list's own default period
//   if (!askListFilter(f, " Fizetendő összeg ==> személyek szerint ")) ...  // cancelled

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "platform/time/date.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::orderlists {

// The filter of one list run. The codes are compared as text against the source's codes; the
// start range of the sites takes the persons without a site too (siteInRange).
struct ListFilter {
  std::string ttol = "00", tig = "99";      // site codes, 2 characters
  std::string cstol = "000", csig = "999";  // meal-group codes, 3 characters
  platform::Date kezd, veg;                 // the period
  int rend = 1;                             // order choice: 1 fee type, 2 payment mode
};

// Which rows the dialog shows, and the calling list's title (appended to the dialog's
// title "Beállítások -" without a blank). A row switched off hides its entry fields only.
struct FilterRows {
  bool sites = true;
  bool groups = true;
  bool dates = true;
  bool order = false;
  std::string title;
};

class _SZUROK2 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {305, 110}, {430, 346}, hidden; the font "8.Arial" appended.
  _SZUROK2(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static2, Static3, Static4, Static5, Static21, Static22, Static1, Static23, Static31,
      Static41, s_tt, s_ti, s_ct, s_ci;
  std::shared_ptr<vexa2::kvSLE> teleptol, telepig, csoptol, csopig, kezd, veg;
  std::shared_ptr<vexa2::kvSettingGroup> rr;
  std::shared_ptr<vexa2::kvRadiobutton> r1, r2;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class SZUROK2 : public _SZUROK2 {
  PLATFORM_CLASS();

 public:
  // The fields start from the filter; Rendben writes all of it back (melo). The filter
  // must outlive the dialog.
  SZUROK2(FilterRows vez, ListFilter& filter, platform::gui::WindowPtr parent = {},
          platform::gui::WindowPtr owner = {}, std::optional<platform::gui::Point> pos = std::nullopt,
          std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
          bool visible = false);
  // Creates the window and hides the rows switched off.
  platform::gui::Window& create() override;
  // Rendben: the six fields and the order choice into the filter, then the dialog ends
  // with true.
  void melo();

  FilterRows vez;

 private:
  ListFilter* filter_;
};

// The dialog over the application window, modal: true when confirmed with Rendben (the
// filter then holds the values entered), false after any cancel (the filter unchanged).
bool askListFilter(ListFilter& filter, const std::string& title, const FilterRows& rows = {});

}  // namespace dorvanw::orderlists
