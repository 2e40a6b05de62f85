/*
 * Lets the user choose which menus a meal group may have and keeps the choice in the table IGMENU,
 * one record per group and menu. The task clears assignments whose group or menu is gone, runs the
 * form and packs the table afterwards. In the form, stabil loads the marks of the group under the
 * cursor into etmb, jelol flips them in memory, and store replaces the group's records with what
 * is marked. Moving to another group with unsaved marks goes through offerSave first, while
 * asking_ and holdMarks_ keep the browse's own refreshes from reloading the marks.
 */
#include "app/groups/csopmenu.h"

#include "app/common/codelookup.h"
#include "app/common/menuhint.h"
#include "app/common/packafter.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/journal/journalunit.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::groups {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kMarked = "Igen";

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

// The marks of the menu list's rows, in order.
std::vector<std::string> marksOf(const Value& rows) {
  // Takes the third element of each row, so a row must hold code, name and mark in that order. The
  // copy gives marksChanged something to compare with etmb, which jelol alters in place.
  std::vector<std::string> out;
  for (const Value& r : rows.items()) out.push_back(r.items()[2].textOr());
  return out;
}

}  // namespace

// ---------------------------------------------------------------- layout

_CSOPMENU::_CSOPMENU(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{354, 70}),
                      size.value_or(gui::Size{680, 422}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("csopmenu");
  Static1 = label({4, 356}, {116, 20}, "Étkezőcsoportok", kLeft, "10.System Bold");
  Static2 = label({264, 356}, {152, 20}, "Választható menük", kLeft, "10.System Bold");
  broz = tableBrowse({4, 68}, {248, 284});
  broz2 = arrayBrowse({264, 12}, {296, 338});
  g_val = button({16, 12}, {96, 24}, "~Választ");
  g_kil = button({144, 12}, {100, 24}, "~Kilépés");
  g_jel = button({564, 264}, {40, 24}, "~Jelöl");
  g_ren = button({564, 112}, {100, 24}, "~Rendben");
  g_meg = button({564, 72}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({640, 8});
}

gui::Window& _CSOPMENU::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, Static2, broz, broz2, g_val, g_kil, g_jel, g_ren, g_meg, pbHelp});
  return *this;
}

const platform::ClassInfo& _CSOPMENU::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_CSOPMENU", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

CSOPMENU::CSOPMENU(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _CSOPMENU(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      etmb(Value::array({Value::array({Value(std::string()), Value("Üres"), Value(" ")})})) {
  setTitle("Étkezőcsoportonként választható menüféleségek");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  const Value none;
  db::DBSELECTAREA("IGENYLO");
  db::DBGOTOP();
  browseSelected(broz, Value::array({
      Value::array({Value("Kód"), Value("kod"), none, Value(3), none, Value(1)}),
      Value::array({Value("Megnevezés"), Value("nev"), none, Value(17), none, Value(2)}),
  }));
  broz->stableBlock = layout::action([this] { stabil(); });
  broz->on.setInputFocus = [this](const Args&) {
    stabil();
    return Value();
  };
  // Giving the menu list the focus is what starts the marking: its focus handler stab2 swaps the
  // buttons.
  broz->on.itemSelected = [this](const Args&) {
    SetFocus(Value(broz2));
    return Value();
  };

  // The colour block and jelol take this browse's row number as the place in etmb, row 3 being
  // element 2, so the rows must stay in the array's order.
  broz2->enablesearch(false);
  broz2->enableorder(false);
  broz2->hScroll = false;
  broz2->connectarray(etmb);
  // Every cell of an allowed menu's row is drawn on green.
  const Value green = Value::block([this](const Args&) {
    const auto& rows = etmb.items();
    const int row = broz2->recno();
    const bool marked = row >= 1 && row <= static_cast<int>(rows.size()) &&
                        rows[static_cast<std::size_t>(row - 1)].items()[2].textOr() == kMarked;
    return marked ? Value::array({Value(), Value(5)}) : Value::array({Value(), Value()});
  });
  int n = 1;
  for (const auto& [heading, width] : {std::pair{"Kód", 3}, std::pair{"Menü", 16}, std::pair{"Igen/Nem", 5}}) {
    if (auto column = broz2->addcolumna(
            Value::array({Value(n++), Value(heading), Value("C"), Value(width), Value(0)})))
      column->colorBlock = green;
  }
  broz2->on.setInputFocus = [this](const Args&) {
    stab2();
    return Value();
  };
  broz2->on.itemSelected = [this](const Args&) {
    jelol();
    return Value();
  };

  g_val->Activate(layout::action([this] { SetFocus(Value(broz2)); }));
  g_kil->Activate(layout::action([this] { EndDialog(); }));
  g_jel->Activate(layout::action([this] { jelol(); }));
  g_ren->Activate(layout::action([this] { ok(true); }));
  g_meg->Activate(layout::action([this] { ok(false); }));
  pbHelp->mutat = "csopmen";
}

gui::Window& CSOPMENU::create() {
  if (Status() == 1) return *this;
  _CSOPMENU::create();
  // The form opens choosing a group: the group list has the focus and the menu list shows
  // the first group's menus; marking begins only when the menu list is entered.
  if (Status() == 1) {
    SetFirstFocusCtrl(Value(broz));
    stabil();
  }
  return *this;
}

Value CSOPMENU::self() { return Value(shared_from_this()); }

// False until a first group is loaded. The marks themselves are compared, so marking a row and
// unmarking it again is no change.
bool CSOPMENU::marksChanged() const { return !shownGroup_.empty() && marksOf(etmb) != loadedMarks_; }

// Returns true when the shown marks may be replaced: nothing changed, they were saved, or the user
// let them go. Returns false when saving was wanted but marksAllowed refused it; the form is then
// back on the group the marks belong to.
bool CSOPMENU::offerSave() {
  if (!marksChanged()) return true;
  bool keep = false;
  {
    asking_ = true;
    const shell::ScopeExit done([this] { asking_ = false; });
    if (kerno::DONTES("Volt változás!\r\rMentsem a változásokat?", std::nullopt, false, self())) {
      if (marksAllowed())
        store(shownGroup_);
      else
        keep = true;
    }
    if (keep) {
      // Back on the group whose marks they are, in the menu list, for fewer marks.
      shell::SelectedAreaGuard back;
      db::DBSELECTAREA("IGENYLO");
      db::DBGOTO(shownRecno_);
      // Set before the refresh, so that a stabil it causes later, once asking_ is off, finds the
      // same group and leaves the unsaved marks in place.
      holdMarks_ = true;
      broz->refreshall();
    }
  }
  // Done after the inner block, so that asking_ is off and the selected area restored; the focus
  // runs stab2, which ends the hold.
  if (keep) SetFocus(Value(broz2));
  return !keep;
}

void CSOPMENU::stabil() {
  if (asking_) return;  // the question's own loop: the answer decides
  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA("IGENYLO");
    // Back on the group whose marks are kept: reloading here would overwrite them from the table.
    if (holdMarks_ && text("KOD") == shownGroup_) return;
    holdMarks_ = false;
    if (!offerSave()) return;
    db::DBSELECTAREA("IGENYLO");
    const std::string group = text("KOD");
    // Group and record are remembered together: store needs the first and the way back in
    // offerSave the second, both after the cursor has moved on to another group.
    shownGroup_ = group;
    shownRecno_ = db::RECNO();
    Value rows = Value::array();
    db::DBSELECTAREA("MENU");
    const int order = db::DBSETORDER(1);
    const long recno = db::RECNO();
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      const std::string menu = text("MENUK");
      // The key is the two codes joined: group 012 and menu 005 are looked up as 012005, and a hit
      // means the menu is allowed.
      const bool allowed = shell::JIXSEEK("igmenu", Value(group + menu), "Found()").logicalOr(false);
      rows.items().push_back(Value::array({Value(menu), db::fieldGetByName("NEV"), Value(allowed ? kMarked : " ")}));
    }
    db::DBSETORDER(order);
    db::DBGOTO(recno);
    etmb = rows;
    loadedMarks_ = marksOf(etmb);
  }
  // etmb is now another array, so the browse has to be connected to it anew.
  broz2->connectarray(etmb);
  broz2->refreshall();
  db::DBSELECTAREA("IGENYLO");
  g_jel->Hide();
  g_ren->Hide();
  g_meg->Hide();
  g_val->Show();
  g_kil->Show();
}

void CSOPMENU::stab2() {
  holdMarks_ = false;
  g_jel->Show();
  g_ren->Show();
  g_meg->Show();
  g_val->Hide();
  g_kil->Hide();
}

void CSOPMENU::jelol() {
  auto& rows = etmb.items();
  const int row = broz2->recno();
  if (row >= 1 && row <= static_cast<int>(rows.size())) {
    // A reference into etmb, so the mark changes in place; no table is written until store runs.
    Value& mark = rows[static_cast<std::size_t>(row - 1)].items()[2];
    mark = Value(mark.textOr() == kMarked ? " " : kMarked);
  }
  broz2->refreshall();
  SetFocus(Value(broz2));
}

// Judges the marks in etmb, not the stored records. A count equal to kMenusPerGroup still passes;
// above it, one value of p_valtozat turns the refusal into a warning, after which the marks are
// accepted.
bool CSOPMENU::marksAllowed() {
  int marked = 0;
  for (const Value& r : etmb.items())
    if (r.items()[2].textOr() == kMarked) ++marked;
  if (marked <= kMenusPerGroup) return true;
  if (platform::pub<Value>("p_valtozat").textOr() != "OSTRA") {
    kerno::HIBAUZ("Egy csoporthoz max. 12 menü rendelhető!", std::nullopt, self());
    return false;
  }
  kerno::HIBAUZ(std::string("Alapesetben max. 12 menü rendelhető egy csoprthoz!") + "\r" +
                    "Ennél több menüt csak olyan csoprthoz rendeljen akiknek nem készül számla, " + "\r" +
                    "illetve a csoport igényeit az \"Újfajta csoportos igény megadás\" pontban rögziti",
                std::string("Figyelem !"), self());
  return true;
}

// Replaces the records instead of comparing them: with menus 001 and 002 stored and 002 and 003
// marked, two records are deleted and two appended. With nothing marked the group ends up without
// assignments. The group is passed in because the cursor may already be on another one.
void CSOPMENU::store(const std::string& group) {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("IGMENU");
  // The old assignments' removal and the new ones are one unit: a break anywhere is undone
  // by the next start, so that the group keeps its menus as they were, never none or half.
  journal::JournalUnit unit;
  unit.begin(kMenusTask);
  // The group code alone finds the first of its joined keys, and the walk ends at the first record
  // of another group.
  for (shell::seekKey(Value(group)); !db::DBEOF() && text("IKOD") == group; db::DBSKIP(1))
    unit.changeRecord([] { db::DBDELETE(); });
  for (const Value& r : etmb.items()) {
    if (r.items()[2].textOr() != kMarked) continue;
    unit.appendRecord();
    db::fieldPutByName("IKOD", Value(group));
    db::fieldPutByName("MENUKOD", r.items()[0]);
    unit.store();
    db::DBUNLOCK();
  }
  unit.done();
}

void CSOPMENU::ok(bool save) {
  if (!marksAllowed()) {
    SetFocus(Value(broz2));
    return;
  }
  if (save) store(shownGroup_);
  // Stored or given up: nothing is left to ask about.
  loadedMarks_ = marksOf(etmb);
  SetFocus(Value(broz));
  // Reloads the marks from the table, so given-up ones disappear; as loadedMarks_ was just set
  // equal, no question is asked.
  stabil();
}

const platform::ClassInfo& CSOPMENU::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("CSOPMENU", {&_CSOPMENU::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

namespace {

}  // namespace

// Returns false, with nothing deleted, when lookBeforePack refuses; the task then ends without
// showing the form.
bool deleteOrphans() {
  db::DBSELECTAREA("IGMENU");
  // The table the task packs when its form has ended, its own saves' deletions with these,
  // looked at before the first write of either.
  if (!lookBeforePack()) return false;
  // The removals are one unit (its lines gathered: the table is this process's alone): a break
  // anywhere leaves every assignment as it was, never some of the orphans gone.
  journal::JournalUnit unit;
  unit.begin(kMenusTask);
  unit.gather();
  try {
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      // Both lookups use order 1 of their table. An assignment goes when either side is missing: a
      // menu still there does not save it if its group is gone.
      const bool menuThere = shell::JIXSEEK("MENU", db::fieldGetByName("MENUKOD"), "Found()", 1).logicalOr(false);
      const bool groupThere = shell::JIXSEEK("IGENYLO", db::fieldGetByName("IKOD"), "Found()", 1).logicalOr(false);
      if (!menuThere || !groupThere) unit.changeRecord([] { db::DBDELETE(); });
    }
  } catch (...) {
    unit.abandon();
    throw;
  }
  unit.done();
  unit.close();
  return true;
}

void packAssignments() {
  db::DBSELECTAREA("IGMENU");
  packStanding("A csoportok menüinek módosítása");
}

Value IGMENU() {
  if (shell::MENUTILT()) return Value();
  // Set up after MENUTILT, so a refused start releases nothing. The tables are closed before the
  // work tables are erased, since an open file may not let itself be deleted.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    eraseWorkTables();
    shell::MENUIR();
  });
  if (!upkeep::VEDO()) return Value();
  NYIT_EXTRA(Value(0), "igenylo");
  if (db::DBEOF()) {
    kerno::HIBAUZ(withOwnOrTakeOverHint("Nincs még felvive étkezőcsoport!", kMenuGroups));
    return Value();
  }
  NYIT_EXTRA(Value(0), "MENU");
  if (db::DBEOF()) {
    kerno::HIBAUZ(withOwnOrTakeOverHint("Nincs még felvive menü!", kMenuMenus));
    return Value();
  }
  // Opened for this process alone, as the gathered removals and the pack at the end both need it;
  // it stays so for as long as the form is open.
  kerno::NYIT(Value(0), "igmenu", true);
  if (!deleteOrphans()) return Value();
  showCentred(std::make_shared<CSOPMENU>(appWindow(), appWindow()));
  // Runs only after the form has ended, so that the records its saves deleted go in the same pack
  // as the orphans.
  packAssignments();
  return Value();
}

}  // namespace dorvanw::groups
