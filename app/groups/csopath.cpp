/*
 * Takes a meal group from the menu task ATHELY through the form CSOPATH to the journalled writes
 * that move or delete its members. Form and task share one MoveTask: stabil keeps the source
 * group's code there and whether it has persons, and a deletion leaves word there that ATHELY must
 * pack the person table once the form is gone. Both group browses stand on the same work area,
 * IGENYLO, so the target is the record it is on when ok runs, while the source lives only in the
 * remembered code. The writing functions take plain group codes and do not touch the form.
 */
#include "app/groups/csopath.h"

#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/packafter.h"
#include "app/groups/groupparts.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/procedures.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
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

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

// The columns of both group browses.
Value groupColumns() {
  const Value none;
  return Value::array({
      Value::array({Value("Kód"), Value("kod"), none, Value(3), none, Value(1)}),
      Value::array({Value("Megnevezés"), Value("nev"), none, Value(17), none, Value(2)}),
  });
}

}  // namespace

// ---------------------------------------------------------------- layout

_CSOPATH::_CSOPATH(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{354, 70}),
                      size.value_or(gui::Size{669, 431}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("csopath");
  const std::string bold = "10.System Bold";
  Static1 = label({12, 372}, {220, 20}, "Jelenlegi étkezőcsoport", kLeft, bold);
  broz = tableBrowse({4, 88}, {248, 280});
  // The persons' list lies on the same rectangle as the target browse celbroz, so only one of the
  // two may be shown at a time; control groups 3 and 2 see to that.
  dolg = std::make_shared<vexa2::kvListBox>(nullptr, nullptr, gui::Point{276, 88}, gui::Size{248, 280},
                                            pp({{gui::pp::Bg, Value(kEntryBackground)}}));
  dolg->tabStop = true;
  g_val = button({12, 12}, {96, 24}, "~Választ");
  g_kil = button({140, 12}, {100, 24}, "~Kilépés");
  s_cb = label({288, 372}, {220, 20}, "Cél étkezőcsoport", kLeft, bold);
  celbroz = tableBrowse({276, 88}, {248, 280});
  g_val1 = button({552, 136}, {100, 24}, "~Választ");
  g_meg = button({552, 92}, {100, 24}, "~Mégsem");
  s_most = label({28, 52}, {220, 20}, " ", kRight, bold, 3);
  s_nyil = label({252, 52}, {20, 20}, "=>", 5, bold, 1);
  s_cel = label({276, 52}, {220, 20}, "", kLeft, bold, 3);
  s_dolg = label({280, 368}, {80, 20}, "Személyek", kLeft);
  pbHelp = helpButton({628, 4});
}

gui::Window& _CSOPATH::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, broz, dolg, g_val, g_kil, s_cb, celbroz, g_val1, g_meg, s_most,
                                     s_nyil, s_cel, s_dolg, pbHelp});
  return *this;
}

const platform::ClassInfo& _CSOPATH::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_CSOPATH", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

CSOPATH::CSOPATH(MoveTask& task, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _CSOPATH(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), task_(task) {
  const bool moving = task_.progi == MoveMembers;
  setTitle(moving ? "Étkezőcsoportok áthelyezése" : "Étkezőcsoportok törlése");
  pbHelp->mutat = moving ? "csopath" : "csopdel";
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  db::DBSELECTAREA("IGENYLO");
  db::DBGOTOP();
  for (const auto& b : {broz, celbroz}) browseSelected(b, groupColumns());
  broz->on.setInputFocus = [this](const Args&) {
    stabil();
    return Value();
  };
  broz->stableBlock = layout::action([this] { stabil(); });
  broz->on.itemSelected = [this](const Args&) {
    inpval();
    return Value();
  };
  celbroz->on.setInputFocus = [this](const Args&) {
    celstabil();
    return Value();
  };
  celbroz->stableBlock = layout::action([this] { celstabil(); });
  g_val1->Activate(layout::action([this] { ok(true); }));
  g_meg->Activate(layout::action([this] { ok(false); }));
  g_val->Activate(layout::action([this] { inpval(); }));
  g_kil->Activate(layout::action([this] { EndDialog(); }));
  // The groups make up the form's two states: choosing the source shows 1 and 3, choosing the
  // target shows 2 with 1 disabled.
  AddCtrlGroup(Value(1), Value::array({Value(broz), Value(g_kil), Value(g_val)}));
  AddCtrlGroup(Value(2), Value::array({Value(celbroz), Value(g_meg), Value(g_val1), Value(s_nyil), Value(s_cel),
                                       Value(s_cb)}));
  AddCtrlGroup(Value(3), Value::array({Value(dolg), Value(s_dolg)}));
}

gui::Window& CSOPATH::create() {
  if (Status() == 1) return *this;
  _CSOPATH::create();
  if (Status() != 1) return *this;
  SendCtrlGroup(Value(2), Value("Hide"));
  stabil();
  return *this;
}

Value CSOPATH::self() { return Value(shared_from_this()); }

void CSOPATH::stabil() {
  // The code is copied because the target browse later moves the same IGENYLO cursor; after that
  // nothing else tells which group was the source.
  task_.inpikod = db::fieldGetByName("IGENYLO->KOD").textOr();
  task_.van_tetel = false;
  etmb.clear();
  db::DBSELECTAREA("ATORZS");
  // Needs order 2 of ATORZS, where a group's persons stand together: with group codes 001, 002,
  // 002, 003 and source 002 the seek lands on the second record and the walk ends at the fourth,
  // two persons listed. A group without persons leaves van_tetel false, and inpval then turns it
  // away.
  for (shell::seekKey(Value(task_.inpikod)); !db::DBEOF() && text("IKOD") == task_.inpikod; db::DBSKIP(1)) {
    task_.van_tetel = true;
    // A person whom an earlier deletion only marked still counts as a member here and shows the
    // mark before the name.
    etmb.push_back(text("TOROLT") + " " + text("NEV"));
  }
  // Back to the groups before the caption is made: NEV read from ATORZS would be a person's name.
  db::DBSELECTAREA("IGENYLO");
  dolg->Clear();
  if (task_.van_tetel) {
    for (const std::string& line : etmb) dolg->AddItem(Value(line));
    s_most->setCaption(platform::ALLTRIM(text("NEV")));
  } else {
    dolg->AddItem(Value("... Üres"));
    s_most->setCaption(task_.progi == MoveMembers ? "* Nincs kit áthelyezni *" : "* Nincs kit törölni *");
  }
  dolg->show();
}

void CSOPATH::inpval() {
  if (!task_.van_tetel) {
    SetFocus(Value(broz));
    return;
  }
  if (task_.progi == MoveMembers) {
    SendCtrlGroup(Value(1), Value("Disable"));
    SendCtrlGroup(Value(2), Value("Show"));
    SendCtrlGroup(Value(3), Value("Hide"));
    db::DBSELECTAREA("IGENYLO");
    db::DBGOTOP();
    celbroz->refreshall();
    SetFocus(Value(celbroz));
    celstabil();
    return;
  }
  if (kerno::DONTES("Valóban ezt az étkezőcsoportot akarja TÖRÖLNI?", std::nullopt, false, self())) deleteMembers();
  SetFocus(Value(broz));
}

void CSOPATH::celstabil() {
  // This sets only a caption: the same codes are compared again in ok, and that test is what keeps
  // a group from being moved into itself.
  const std::string code = db::fieldGetByName("IGENYLO->KOD").textOr();
  s_cel->setCaption(code != task_.inpikod ? platform::ALLTRIM(db::fieldGetByName("IGENYLO->NEV").textOr())
                                          : std::string(" ***  azonos a két csoprt ***"));
}

void CSOPATH::ok(bool move) {
  if (!move) {
    toSourceChoice();
    return;
  }
  // The target is read once, before the question, and handed on as a value, so a later move of the
  // IGENYLO cursor does not change where the persons go.
  const std::string target = db::fieldGetByName("IGENYLO->KOD").textOr();
  if (target == task_.inpikod) {
    SetFocus(Value(celbroz));
    return;
  }
  if (!kerno::DONTES("Indulhat az áthelyezés?", std::nullopt, false, self())) {
    SetFocus(Value(celbroz));
    return;
  }
  moveMembers(target);
  toSourceChoice();
}

void CSOPATH::toSourceChoice() {
  SendCtrlGroup(Value(1), Value("Enable"));
  SendCtrlGroup(Value(2), Value("Hide"));
  SendCtrlGroup(Value(3), Value("Show"));
  db::DBSELECTAREA("IGENYLO");
  // The source list restarts at the first group, not at the one just moved, so stabil runs last to
  // bring inpikod, the persons and the caption in line with it.
  db::DBGOTOP();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
}

void CSOPATH::moveMembers(const std::string& target) {
  moveGroupMembers(task_.inpikod, target);
  db::DBSELECTAREA("IGENYLO");
}

void CSOPATH::deleteMembers() {
  // The flag is set but not cleared: one deleted record is enough for the pack, whatever later
  // deletions return. False can mean a damaged table as well as a group whose persons were all
  // just marked.
  if (deleteGroupMembers(task_.inpikod)) task_.volt_torles = true;
  db::DBSELECTAREA("IGENYLO");
  broz->refreshall();
  stabil();
}

const platform::ClassInfo& CSOPATH::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("CSOPATH", {&_CSOPATH::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the writes

namespace {

// The group as the unit's opening line names it: its name (from the group table, when it
// is open) and its code.
journal::UnitFor groupFor(const std::string& group) {
  journal::UnitFor u{"", group};
  if (db::SELECT("IGENYLO") > 0) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA("IGENYLO");
    // The browses stand on this cursor, so it is put back where it was; the guard does the same
    // for the selected area, which the callers need to be ATORZS when they go on.
    const long at = db::RECNO();
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      if (text("KOD") == group) {
        u.name = platform::ALLTRIM(text("NEV"));
        break;
      }
    db::DBGOTO(at);
  }
  // Group 007 with a blank name, or not found at all, becomes "007. csoport".
  if (u.name.empty()) u.name = group + ". csoport";
  return u;
}

}  // namespace

void moveGroupMembers(const std::string& from, const std::string& to) {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("ATORZS");
  // The form relies on order 2 for its person lists, so the order found here is put back at the
  // end.
  const int order = db::INDEXORD();
  // The whole move is one unit of the journal: a break anywhere (a kill, a power cut, a
  // failed write) is undone whole by the next start, never half the group moved.
  journal::JournalUnit unit;
  unit.begin(kMoveTask, journal::unitFor(groupFor(from)));
  // Order 1 does not hold the group code, so rewriting it cannot move a record in the walk.
  db::DBSETORDER(1);
  // Walks the whole table, as this order offers no group key to seek by. Moving 002 to 005 in
  // order 2 instead, a rewritten record would jump from among the 002s to the 005s, and the skip
  // would go on from there, past the persons still to be moved.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    if (text("IKOD") != from) continue;
    unit.changeRecord([&] { db::fieldPutByName("IKOD", Value(to)); });
  }
  unit.event("A", "Csoportos áthelyezés " + from + "->" + to);
  unit.done();
  db::DBSETORDER(order);
}

bool deleteGroupMembers(const std::string& group) {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("ATORZS");
  // The table the task packs after its deletions, looked at before its first write.
  if (!lookBeforePack()) return false;
  // One unit, as the move: the group is deleted whole or not at all.
  journal::JournalUnit unit;
  unit.begin(kDeleteTask, journal::unitFor(groupFor(group)));
  bool deleted = false;
  // Seeks by group code, so unlike the move this walk needs order 2. It stays valid because
  // neither marking nor deleting touches IKOD, and the skip goes on to the group's next person.
  shell::seekKey(Value(group));
  while (!db::DBEOF() && text("IKOD") == group) {
    // Looks the person's own code up in the day orders. Of three persons, two with orders, two get
    // the mark, one is deleted and the function returns true; if all three have orders it returns
    // false and there is nothing to pack.
    const bool hasOrders = shell::JIXSEEK("igtorzs", db::fieldGetByName("KOD"), "Found()", 1).logicalOr(false);
    unit.changeRecord([&] {
      if (hasOrders) {
        db::fieldPutByName("TOROLT", Value("*"));
      } else {
        db::DBDELETE();
        deleted = true;
      }
    });
    db::DBSKIP(1);
  }
  unit.event("A", "Csoport törlése " + group);
  unit.done();
  return deleted;
}

bool packDeletedMembers() { return packStanding("A csoport törlése"); }

// ---------------------------------------------------------------- the task

Value ATHELY(int mode) {
  if (mode != MoveMembers && mode != DeleteMembers)
    return shell::raiseUnknownProcedure("ATHELY(" + std::to_string(mode) + ")");
  // Lives outside the block below, since volt_torles is read after the form and its tables are
  // gone.
  MoveTask task;
  if (shell::MENUTILT()) return Value();
  // Set up only after MENUTILT has let the task through; from here on every way out runs MENUIR.
  shell::ScopeExit end([] { shell::MENUIR(); });
  {
    // Closes the tables at the end of this block, before atorzs is opened again for exclusive use;
    // this task's own earlier open would otherwise stand in the way.
    shell::ScopeExit close([] { db::DBCLOSEALL(); });
    if (!upkeep::VEDO()) return Value();
    // A move or deletion broken off on any workstation is undone before the groups are read.
    journal::recoverBrokenUnits();
    task.progi = mode;
    kerno::NYIT(Value(0), "igtorzs", std::nullopt, std::nullopt, true);
    kerno::NYIT(Value(0), "atorzs");
    db::DBSETORDER(2);
    NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
    showCentred(std::make_shared<CSOPATH>(task, appWindow(), appWindow()));
  }
  if (task.volt_torles) {
    // Removes the deleted persons for good; the open waits while another workstation has
    // the table open.
    kerno::NYIT(Value(0), "atorzs", true);
    packDeletedMembers();
  }
  return Value();
}

}  // namespace dorvanw::groups
