/*
 * Shows the payment modes of fizmod in a browse and lets the user change one value, the number of
 * bank days. fmodkarb switches the form from browsing to editing and rendben switches it back,
 * writing the number if asked to. statir runs whenever the browse settles and takes the record
 * stamp that rendben checks before it writes. The two lists, one as text and one graphic, follow
 * the index order the browse is in. FMOD opens the table, shows the form and closes everything at
 * the end.
 */
#include "app/groups/fmodkep.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"
#include "proclib/textlist/document.h"

namespace dorvanw::groups {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
// Right-aligned in three characters, so that the numbers line up in both lists: 8 gives two blanks
// and "8". A value that is not a number prints as 0.
std::string bankDays() { return platform::STR(db::fieldGetByName("BANKNAP").numOr(0), 3); }

}  // namespace

// ---------------------------------------------------------------- layout

_FMODKEP::_FMODKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{409, 206}),
                      size.value_or(gui::Size{475, 242}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("fmodkep");
  b_fmod = tableBrowse({8, 48}, {252, 160});
  Static2 = label({304, 156}, {44, 20}, "Kód:");
  Static1 = label({280, 128}, {68, 20}, "Megnevezés:");
  Static3 = label({284, 100}, {64, 20}, "Banki napok:");
  g_fkod = entry({352, 156}, {20, 20});
  g_fkod->bufferLength = 1;
  g_fmegn = entry({352, 128}, {108, 20});
  g_fmegn->bufferLength = 10;
  g_finap = entry({352, 100}, {32, 20});
  g_finap->bufferLength = 3;
  p_igen = button({284, 60}, {80, 24}, "&Rendben");
  p_nem = button({380, 60}, {80, 24}, "&Mégsem");
  p_mod = button({16, 8}, {64, 24}, "&Módosítás");
  p_lis = button({200, 8}, {60, 24}, "&Listázás");
  p_vege = button({364, 8}, {60, 24}, "&Kilépés");
  pbHelp = helpButton({436, 8});
}

gui::Window& _FMODKEP::create() {
  // Makes a second call harmless. The check after the base call stops before the controls when the
  // dialog did not come up.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {b_fmod, Static2, Static1, Static3, g_fkod, g_fmegn, g_finap, p_igen, p_nem,
                                     p_mod, p_lis, p_vege, pbHelp});
  return *this;
}

const platform::ClassInfo& _FMODKEP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_FMODKEP", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

FMODKEP::FMODKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _FMODKEP(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Fizetési mód karbantartás");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  const Value none;
  browseSelected(b_fmod, Value::array({
      Value::array({Value("Kód"), Value("SEKUL"), none, Value(4), none, Value(1)}),
      Value::array({Value("Megnevezés"), Value("SESZOV"), none, Value(11), none, Value(2)}),
      Value::array({Value("Banki nap"), Value("BANKNAP"), none, Value(4)}),
  }));
  // Selecting a row does the same as the Módosítás button.
  b_fmod->on.itemSelected = [this](const Args&) {
    fmodkarb();
    return Value();
  };
  b_fmod->cursorMode = 3;
  b_fmod->hScroll = false;
  b_fmod->stableBlock = layout::action([this] { statir(); });
  // Starting contents only; create calls statir, which replaces them with the current record.
  g_fkod->SetData(Value(" "));
  g_fmegn->SetData(Value(std::string(15, ' ')));
  g_finap->SetData(Value(0));
  g_fkod->Picture(Value("9"));
  g_fmegn->Picture(Value(std::string(15, 'X')));
  g_finap->Picture(Value("999"));
  p_mod->Activate(layout::action([this] { fmodkarb(); }));
  // The kind of list is settled once, when the form is constructed; a later change of pub_graflist
  // shows only in a newly opened form. Unset means the graphic list.
  if (platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true))
    p_lis->Activate(layout::action([this] { fmodgra(); }));
  else
    p_lis->Activate(layout::action([this] { fmodlist(); }));
  p_vege->Activate(layout::action([this] { EndDialog(); }));
  p_igen->Activate(layout::action([this] { rendben(true); }));
  p_nem->Activate(layout::action([this] { rendben(false); }));
  pbHelp->mutat = "kodok2";
}

gui::Window& FMODKEP::create() {
  if (Status() == 1) return *this;
  _FMODKEP::create();
  if (Status() != 1) return *this;
  // Code and name are never enabled again; fmodkarb opens just g_finap, so neither can be edited
  // here.
  for (const auto& f : {g_fkod, g_fmegn, g_finap}) f->Disable();
  p_igen->Hide();
  p_nem->Hide();
  statir();
  return *this;
}

Value FMODKEP::self() { return Value(shared_from_this()); }

// Selects the browse's own area for the reading and gives the caller's area back through the
// guard.
void FMODKEP::statir() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(b_fmod->DbSelect());
  g_fkod->SetData(db::fieldGetByName("SEKUL"));
  g_fmegn->SetData(db::fieldGetByName("SESZOV"));
  // Only BANKNAP is in the stamp, the one field this form writes. Code and name are set directly
  // above, while g_finap gets its value through Show.
  stamp_ = vexa2::kvRecordStamp({vexa2::kvRecordStamp::Shown("BANKNAP", "Banki napok", g_finap)});
  stamp_.Show();
  // Taken after Show, so the number on the screen and the one compared at saving come from the
  // same record.
  stamp_.Take();
}

// There is no busy flag in this form: disabling the browse and hiding its three buttons is what
// keeps a second edit, a list or the exit button from being started during an edit. rendben has to
// undo each of these steps.
void FMODKEP::fmodkarb() {
  b_fmod->disable();
  p_lis->Hide();
  p_mod->Hide();
  p_vege->Hide();
  p_igen->Show();
  p_nem->Show();
  g_finap->Enable();
  SetFocus(Value(g_finap));
}

void FMODKEP::rendben(bool save) {
  if (save) {
    // An entry that is not a number counts as 0, which is accepted. With -5 the message appears
    // and the edit stays open; the picture allows three digits, so 999 is the largest value.
    const double days = g_finap->GetData().numOr(0);
    if (days < 0) {
      kerno::HIBAUZ("Banki napok nem lehet negatív!", std::nullopt, self());
      SetFocus(Value(g_finap));
      return;
    }
    // The guard lives until the end of this block, so the caller's area is back before the
    // controls are switched, and also after the early return.
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(b_fmod->DbSelect());
    // Another workstation may have changed or deleted the mode since it was shown.
    const auto outcome = kerno::RECSTAMP_LOCK(stamp_, self());
    // Returns before the controls are switched, so the field and both buttons remain ready for
    // another try.
    if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
    // When the mode was deleted meanwhile nothing is written, but the edit still ends below and
    // the refreshed browse shows the present state.
    if (outcome == vexa2::kvRecordStamp::Outcome::Write) {
      db::fieldPutByName("BANKNAP", Value(days));
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
  }
  b_fmod->enable();
  p_mod->Show();
  p_lis->Show();
  p_vege->Show();
  p_igen->Hide();
  p_nem->Hide();
  g_finap->Disable();
  // After Mégsem g_finap still holds the typed number; once the browse has settled again, its
  // stable block runs statir, which puts the stored one back.
  b_fmod->refreshall();
  SetFocus(Value(b_fmod));
}

void FMODKEP::fmodlist() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(b_fmod->DbSelect());
  // The loop moves the record pointer that the browse also uses, so the position is kept and
  // restored before the list is shown.
  const long recno = db::RECNO();
  const int order = db::INDEXORD();
  kerno::DOCUMENT doc;
  doc.Title = "Fizetési mód lista";
  // Order 1 lists by code and order 2 by name, with the first two columns swapped. Under another
  // order neither a header nor lines are added.
  if (order == 1)
    doc.setheader({platform::PADC("Fizetési mód lista - kód sorrendben", 78), "", " Kód   Megnevezés   Banki nap"});
  else if (order == 2)
    doc.setheader(
        {platform::PADC("Fizetési mód lista - megnevezés sorrendben", 78), "", " Megnevezés    Kód    Banki nap"});
  // The lines read this one table and select no other area, so a plain skip is enough here.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    if (order == 1) doc.addline("  " + text("SEKUL") + "    " + text("SESZOV") + "    " + bankDays());
    else if (order == 2) doc.addline(" " + text("SESZOV") + "     " + text("SEKUL") + "      " + bankDays());
  }
  db::DBGOTO(recno);
  showTextList(doc);
  doc.Destroy();
}

void FMODKEP::fmodgra() {
  using Row = kerno::MyPreview::HeaderRow;
  shell::SelectedAreaGuard back;
  const int area = b_fmod->DbSelect();
  db::DBSELECTAREA(area);
  const long recno = db::RECNO();
  const int order = db::INDEXORD();
  kerno::GralistArgs args;
  args.title = "Fizetési mód lista";
  auto ops = kerno::GRALIST(args);
  // Nothing has moved yet at this point: the guard gives the area back, and the record needs no
  // restoring.
  if (!ops) return;
  const int listFont = ops->font(gui::nationalText(127));
  std::vector<Row> rows;
  // The offsets belong to the print calls in the loop: by code the name starts at 150, by name the
  // code starts at 400, and the bank days stand at 820 in both.
  if (order == 1)
    rows = {{false, {{"Fizetési mód lista - kód sorrendben", 0, std::nullopt, 200}}},
            {false, {{" ", 0, listFont}}},
            {false, {{"Kód", 0, listFont}, {"Megnevezés", 150}, {"Banki nap", 820}}}};
  else if (order == 2)
    rows = {{false, {{"Fizetési mód lista - megnevezés sorrendben", 0, std::nullopt, 200}}},
            {false, {{" ", 0, listFont}}},
            {false, {{"Megnevezés", 0, listFont}, {"Kód", 400}, {"Banki nap", 820}}}};
  // Selected again before each move, so that the skip stays on this table even if a print call
  // changed the area.
  for (db::DBSELECTAREA(area), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area), db::DBSKIP(1)) {
    ops->fejlec(rows, 200);
    if (order == 1) {
      ops->print(text("SEKUL"), 0, std::nullopt, listFont);
      ops->eprint(text("SESZOV"), 150, 0);
      ops->eprint(bankDays(), 820, 0);
    } else if (order == 2) {
      ops->print(text("SESZOV"), 0, std::nullopt, listFont);
      ops->eprint(text("SEKUL"), 400, 0);
      ops->eprint(bankDays(), 820, 0);
    }
  }
  // DBGOTO works on the selected area, so the browse's area has to be chosen first. Both come
  // before GRALISTVEG, which leaves the browse on its old row while the list is finished.
  db::DBSELECTAREA(area);
  db::DBGOTO(recno);
  kerno::GRALISTVEG(ops);
}

const platform::ClassInfo& FMODKEP::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("FMODKEP", {&_FMODKEP::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value FMOD() {
  // Returns before the guard is set up, so MENUIR is called only for a task that really started.
  if (shell::MENUTILT()) return Value();
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  // The only table opened, hence the selected area the form's browse is built on.
  kerno::NYIT(Value(0), "fizmod");
  showCentred(std::make_shared<FMODKEP>(appWindow(), appWindow()), true);
  return Value();
}

}  // namespace dorvanw::groups
