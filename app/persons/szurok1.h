#pragma once
// The person list: TORZSLI shows the filter dialog SZUROK1, in which the user sets a site, a
// meal-group and a person-code range and one of four orders; each press of Rendben collects
// the matching persons into a work table and prints them as a graphic or a text list. The
// dialog stays open for further lists. _SZUROK1 only makes and places the controls.

#include <memory>
#include <optional>
#include <string>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/buttons/kvradiobutton.h"
#include "classlib/buttons/kvsettinggroup.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::persons {

class _SZUROK1 : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {305, 110}, {352, 415}, hidden; the font "8.Arial" appended.
  _SZUROK1(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
           std::optional<platform::gui::Point> pos = std::nullopt,
           std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
           bool visible = false);
  platform::gui::Window& create() override;

  platform::Value editControls = platform::Value::array();
  std::shared_ptr<vexa2::kvStatic> Static9, Static2, Static3, Static4, Static5, Static1, Static6, Static21, Static22,
      Static7, Static8, Static10, Static11, s_tt, s_ti, s_ct, s_ci;
  std::shared_ptr<vexa2::kvSLE> teleptol, telepig, csoptol, csopig, azontol, azonig;
  std::shared_ptr<vexa2::kvSettingGroup> rr;
  std::shared_ptr<vexa2::kvRadiobutton> r1, r2, r3, r4;
  std::shared_ptr<vexa2::kvPushButton> g_ren, g_meg;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

// The ranges of one list, as the fields hold them.
struct PersonRanges {
  std::string siteFrom, siteTo, groupFrom, groupTo, codeFrom, codeTo;
};

class SZUROK1 : public _SZUROK1 {
  PLATFORM_CLASS();

 public:
  // The work table (alias WORK) and the tables it reads are open.
  explicit SZUROK1(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
                   std::optional<platform::gui::Point> pos = std::nullopt,
                   std::optional<platform::gui::Size> size = std::nullopt, platform::Value presParam = {},
                   bool visible = false);

  // Makes one list from the current settings.
  void melo();

  // The work table's path without extension; its index goes beside it.
  std::string workFile;

 private:
  void graphicList(int order, const PersonRanges& r);
  void textList(int order, const PersonRanges& r);
};

// The persons of the ranges, one row each in the work table (alias WORK); the count.
// Persons marked deleted are left out; the site tested is that of the person's meal group.
int collectPersons(const PersonRanges& r);

// Creates the empty work table of the list in the process's scratch directory and opens it
// exclusively under the alias WORK, then opens the tables the list reads (shared, read-only).
// The work table's path without extension ("" when it could not be made).
std::string openPersonListTables();

// TORZSLI(): the menu task of the person list. NIL.
platform::Value TORZSLI();

// Registers TORZSLI for the menu texts.
void registerPersonListProcedures();

}  // namespace dorvanw::persons
