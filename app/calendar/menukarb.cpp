/*
 * Maintains the menu table and, where pub_rezsi is on, the overhead percentage kept for its menus
 * in a second table. MENUMOD opens the tables, has syncOverheadRows match the overhead rows to the
 * menus and link them by a relation, then shows the form. In the form, stabil fills the fields
 * from the current record, mod opens them for an edit, and ok checks with ellenor, writes and goes
 * back to browsing. The flag fut keeps an edit, a deletion and a list from starting while another
 * is under way; felvitel tells the check and the save that the edit adds a menu.
 */
#include "app/calendar/menukarb.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "app/calendar/listparts.h"
#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/packafter.h"
#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/journal/journalunit.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/textlist/document.h"

namespace dorvanw::calendar {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kTaskTitle = "Menük törzs karbantartása";
const char* const kListTitle = "Menük törzs";
// The letter at each place belongs to the check box at the same place in the loops over tr, tt,
// te, tu, tv; stabil and ok both count on that order.
const char* const kMealLetters = "RTEUV";

// The fallback serves twice: for a variable that is not set and for one whose value yields no
// logical.
bool pubFlag(const char* name, bool fallback) {
  return platform::memvarGet(name).value_or(Value(fallback)).logicalOr(fallback);
}

// The picture puts a blank between the five places of REV, so "RTE  " prints as "R T E" and four
// blanks, nine columns in all.
std::string mealLetters(const Value& rev) { return platform::TRANSFORM(rev, "@R X X X X X"); }

}  // namespace

// Gives each menu code one overhead row and links the two tables. The menu table must be the
// selected area on entry, since its codes are read from there and the relation is set on it. With
// menus 1 and 2 and rows 1, 1 and 7, the first row 1 stays, the second 1 and the 7 are marked, and
// a row for 2 is added with 0.0.
void syncOverheadRows() {
  const int menuArea = db::SELECT();
  std::vector<Value> codes;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) codes.push_back(db::fieldGetByName("MENUK"));
  {
    // Marked rows must be seen to be recalled.
    auto& settings = platform::settings();
    const Value hidden = settings.set(platform::set::Deleted, Value(false));
    // Puts the setting back on every way out of the block, so the reopening and the relation below
    // work under the caller's setting again.
    shell::ScopeExit restore([hidden] { platform::settings().set(platform::set::Deleted, hidden); });
    kerno::NYIT(Value(0), "rezsimen", true);
    // The rows removed are packed away at the end: the table is looked at whole first.
    if (!lookBeforePack()) return;
    // Only the rows not as they should be are written, all of them in one unit of the
    // journal, begun at the first: a break anywhere is undone by the next start, never a
    // table with its percentages half deleted. The first row of a menu's code in the order
    // of the codes stays (recalled where marked), every other row is marked for the pack.
    std::vector<std::string> wanted;
    // Runs parallel to codes: the trimmed text is compared, while the value at the same index is
    // what an added row gets.
    for (const Value& code : codes) wanted.push_back(platform::TRIM(code.textOr()));
    std::vector<std::string> met;
    journal::JournalUnit unit;
    // Begins the unit only when a row really needs writing, so a table already in step opens none.
    const auto change = [&](const std::function<void()>& write) {
      if (!unit.isOpen()) unit.begin(kOverheadTask);
      unit.changeRecord(write);
    };
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
      const std::string code = platform::TRIM(db::fieldGetByName("MENUK").textOr());
      // A row stays if its code belongs to a menu and no earlier row has claimed it; met holds the
      // codes claimed so far.
      const bool keep = std::find(wanted.begin(), wanted.end(), code) != wanted.end() &&
                        std::find(met.begin(), met.end(), code) == met.end();
      if (keep) met.push_back(code);
      if (keep && db::DELETED()) change([] { db::DBRECALL(); });
      else if (!keep && !db::DELETED()) change([] { db::DBDELETE(); });
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
      if (std::find(met.begin(), met.end(), wanted[i]) != met.end()) continue;
      // An added code counts as met too, so a code that occurs twice among the menus still gets a
      // single row.
      met.push_back(wanted[i]);
      if (!unit.isOpen()) unit.begin(kOverheadTask);
      unit.appendRecord();
      db::fieldPutByName("MENUK", codes[i]);
      db::fieldPutByName("REZSISZAZ", Value(0.0));
      unit.store();
      db::DBUNLOCK();
    }
    // The unit is finished before the pack, which works on the marks it has written.
    if (unit.isOpen()) unit.done();
    packStanding("A menük rezsi százalékainak rendezése");
  }
  kerno::NYIT(Value(0), "rezsimen");
  db::DBSELECTAREA(menuArea);
  // DBSETRELATION adds to the relations an area already has, so the old ones are cleared first.
  db::DBCLEARRELATION();
  // From here on, each move in the menu table seeks its MENUK in REZSIMEN. REZSIMEN->REZSISZAZ
  // then reads that menu's percentage, and REZSIMEN stands at its end when the menu has no row.
  db::DBSETRELATION("REZSIMEN", Value::block([](const Args&) { return db::fieldGetByName("MENUK"); }), "MENUK");
  // The move also makes the new relation place REZSIMEN for the first menu.
  db::DBGOTOP();
}

// ---------------------------------------------------------------- layout

_MENUKARB::_MENUKARB(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{350, 35}),
                      size.value_or(gui::Size{705, 415}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("menukarb");
  Static1 = label({472, 332}, {32, 20}, "Menü");
  s_ala = label({576, 332}, {108, 20}, "A la Carte", kLeft, {}, 2);
  Static2 = label({468, 296}, {36, 20}, "Név");
  Static11 = label({468, 256}, {68, 20}, "Menü típusa:");
  broz = tableBrowse({8, 80}, {412, 296});
  kod = entry({508, 332}, {40, 20});
  ala = entry({552, 332}, {20, 20});
  megn = entry({508, 296}, {132, 20});
  tr = checkBox({552, 256}, {100, 20}, "reggeli");
  tt = checkBox({552, 232}, {100, 20}, "tízórai");
  te = checkBox({552, 208}, {100, 20}, "ebéd");
  tu = checkBox({552, 184}, {100, 20}, "uzsonna");
  tv = checkBox({552, 160}, {100, 20}, "vacsora");
  rezsiszaz = entry({528, 128}, {52, 20});
  g_ren = button({472, 92}, {100, 24}, "~Rendben");
  g_meg = button({592, 92}, {100, 24}, "~Mégsem");
  g_lis = button({12, 12}, {88, 24}, "~Lista");
  g_fel = button({120, 12}, {88, 24}, "~Felvitel");
  g_del = button({224, 12}, {88, 24}, "~Törlés");
  g_mod = button({328, 12}, {88, 24}, "~Módosítás");
  g_kil = button({544, 12}, {92, 24}, "~Kilépés");
  pbHelp = helpButton({668, 12});
  s_rezsi = label({468, 128}, {56, 20}, "Rezsi %:");
}

// Returns at once if the dialog already stands, and puts no controls on one that could not be
// created.
gui::Window& _MENUKARB::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(
      *this, {Static1, s_ala,     Static2, Static11, broz,  kod,   ala,   megn,  tr,    tt,     te,     tu,
              tv,      rezsiszaz, g_ren,   g_meg,    g_lis, g_fel, g_del, g_mod, g_kil, pbHelp, s_rezsi});
  return *this;
}

const platform::ClassInfo& _MENUKARB::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_MENUKARB", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

MENUKARB::MENUKARB(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _MENUKARB(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  // Both flags are read once, so a later change of the public variables does not reach a form
  // already made.
  own_ = pubFlag("pub_csakez", true);
  overhead_ = pubFlag("pub_rezsi", false);
  // The form works on whatever area is selected now, so the caller must select the menu table
  // before making it.
  area_ = db::SELECT();
  setTitle(kTaskTitle);
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  broz->ConnectDb(area_);
  broz->EnableOrder(Value(true));
  broz->EnableSearch(Value(true));
  broz->type = 12;
  broz->hScroll = false;
  // Ties the fields to the browse: when it settles on a record, stabil shows that record.
  broz->stableBlock = action([this] { stabil(); });
  broz->on.itemSelected = [this](const Args&) {
    mod(false);
    return Value();
  };
  const Value none;
  Value columns = Value::array({
      Value::array({Value("Kód"), Value("MENUK"), none, Value(5), none, Value(1)}),
      Value::array({Value("Név"), Value("NEV"), none, Value(15), none, Value(2)}),
      Value::array({Value("Típus"),
                    Value::block([](const Args&) { return Value(mealLetters(db::fieldGetByName("REV"))); }), none,
                    Value(10)}),
  });
  // The column reads through the relation, which is there only when the overhead rows were set up
  // under the same flag.
  if (overhead_)
    columns.items().push_back(Value::array(
        {Value("rezsi %"), Value::block([](const Args&) { return db::fieldGetByName("REZSIMEN->REZSISZAZ"); }), none,
         Value(5)}));
  broz->AddColumnDB(columns);
  kod->Picture(Value("@K 9999"));
  kod->on.validate = [this](const Args&) { return Value(ellenor("1")); };
  // The code is a number: a letter typed into it would vanish without a word.
  kod->on.keyboard = [this](const Args& a) {
    const int k = static_cast<int>(a[0].numOr(0));
    // Speaks up only for printable characters: "a" (97) brings the message, while "5" (53) and
    // Enter (13) do not. The key itself is left to the field's picture.
    if (k > ' ' && k < 256 && (k < '0' || k > '9'))
      kerno::HIBAUZ("A menü kódja szám: csak számjegyet írhat be!", std::nullopt, self());
    return Value();
  };
  // Ten places, the first turned to upper case.
  megn->Picture(Value("@K !" + std::string(9, 'X')));
  megn->on.validate = [this](const Args&) { return Value(ellenor("3")); };
  rezsiszaz->SetData(Value(0.0));
  rezsiszaz->Picture(Value("@KR 999.9"));
  g_ren->Activate(action([this] { ok(true); }));
  g_meg->Activate(action([this] { ok(false); }));
  g_lis->Activate(action([this] { list(); }));
  g_fel->Activate(action([this] { mod(true); }));
  g_del->Activate(action([this] { torol(); }));
  g_mod->Activate(action([this] { mod(false); }));
  g_kil->Activate(action([this] { EndDialog(); }));
  // This group is switched off as a whole during an edit or a deletion. The help button is not in
  // it and so is not affected.
  AddCtrlGroup(Value(1),
               Value::array({Value(broz), Value(g_lis), Value(g_fel), Value(g_del), Value(g_mod), Value(g_kil)}));
  pbHelp->mutat = "menukar";
}

// Brings the form up in its browsing state: fields filled but disabled, the two buttons that end
// an edit hidden until mod shows them.
gui::Window& MENUKARB::create() {
  if (Status() == 1) return *this;
  _MENUKARB::create();
  if (Status() != 1) return *this;
  s_ala->Hide();
  ala->Hide();
  g_ren->Hide();
  g_meg->Hide();
  kod->Disable();
  megn->Disable();
  for (const auto& b : {tr, tt, te, tu, tv}) b->Disable();
  if (overhead_) {
    rezsiszaz->Disable();
  } else {
    rezsiszaz->Hide();
    s_rezsi->Hide();
  }
  stabil();
  if (own_) {
    emptyTableButtons();
  } else {
    // The sibling program's menus: never added or deleted here.
    g_fel->Hide();
    g_del->Hide();
    // With neither the menus nor the percentage to edit, nothing is left to change, so selecting
    // an item is made to do nothing as well.
    if (!overhead_) {
      broz->on.itemSelected = [](const Args&) { return Value(); };
      g_mod->Hide();
    }
  }
  return *this;
}

// Works only once a shared_ptr owns the form. The constructor may therefore use it inside handlers
// that run later, but must not call it directly.
Value MENUKARB::self() { return Value(shared_from_this()); }

// Only switches buttons off, so callers that enable the control group must do that first, or the
// buttons would come back on. g_fel stays usable, since an empty table can still take its first
// menu.
void MENUKARB::emptyTableButtons() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  if (!db::DBEOF()) return;
  g_lis->Disable();
  g_del->Disable();
  g_mod->Disable();
}

// Selects the form's own area for the reading and gives the caller's area back at the end. On an
// empty table the fields come out blank.
void MENUKARB::stabil() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  kod->SetData(db::fieldGetByName("MENUK"));
  megn->SetData(db::fieldGetByName("NEV"));
  // Padding to five places keeps the index below within the text even when REV is shorter.
  const std::string rev = platform::PADR(db::fieldGetByName("REV").textOr(), 5);
  int i = 0;
  // The place counts, not the letter: "R E  " ticks the first and third boxes, and any other
  // non-blank character would do the same.
  for (const auto& b : {tr, tt, te, tu, tv}) b->SetData(Value(rev[i++] != ' '));
  if (overhead_) rezsiszaz->SetData(db::fieldGetByName("REZSIMEN->REZSISZAZ"));
}

// Opens the fields for an edit and leaves fut set on return; ok clears it when the edit ends.
void MENUKARB::mod(bool add) {
  if (fut) return;
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  g_ren->Show();
  g_meg->Show();
  if (overhead_) rezsiszaz->Enable();
  // For the sibling program's menus only the percentage opens.
  if (own_) {
    megn->Enable();
    for (const auto& b : {tr, tt, te, tu, tv}) b->Enable();
  }
  // The code field opens only for a new menu. A change leaves MENUK alone, and with it the link to
  // the overhead row.
  if (add) {
    // The overhead field keeps the value of the menu shown before.
    kod->Enable();
    kod->SetData(Value(std::string(4, ' ')));
    megn->SetData(Value(std::string(7, ' ')));
    for (const auto& b : {tr, tt, te, tu, tv}) b->SetData(Value(false));
    felvitel = true;
    SetFocus(Value(kod));
  } else {
    felvitel = false;
    // The focus has to go to a field that was enabled above.
    SetFocus(own_ ? Value(megn) : Value(rezsiszaz));
  }
}

// "0" runs all the checks before a save; "1" and "3" are the single checks the code and name
// fields run for themselves. Later failures overwrite failed, so with both the name and the meal
// boxes empty it ends up at tr.
bool MENUKARB::ellenor(const std::string& which, gui::WindowPtr* failed) {
  bool result = true;
  kerno::VALIDHIBA();
  const Value mode(which == "0" ? 1 : 2);
  const Value owner = self();
  const auto fail = [&](const std::string& text, const gui::WindowPtr& control) {
    kerno::VALIDHIBA(Value(text), mode, {}, owner, {}, Value(control));
    if (failed) *failed = control;
    result = false;
  };
  // Only a new menu's code is checked, as a changed menu keeps its own.
  if ((which == "0" || which == "1") && felvitel) {
    const Value code = kod->GetData();
    if (platform::ALLTRIM(code.textOr()).empty()) {
      fail("Nem adott meg kódot!", kod);
    } else {
      shell::SelectedAreaGuard back;
      db::DBSELECTAREA(area_);
      // The seek moves the record pointer, so the place is kept to return to when the code is
      // free.
      const long record = db::RECNO();
      // The browse may be sorted another way, so the seek switches to order 1 and the former order
      // is set again right after it.
      const int order = db::DBSETORDER(1);
      const bool exists = db::DBSEEK(code);
      db::DBSETORDER(order);
      // A duplicate stays current, so the user sees the menu that holds the code.
      if (exists)
        fail("Már létező kód!", kod);
      else
        db::DBGOTO(record);
    }
  }
  if (which == "0" || which == "3") {
    if (platform::ALLTRIM(megn->GetData().textOr()).empty())
      fail("Nem adott meg megnevezést!", megn);
    else
      kerno::VALIDHIBA(Value(megn));
  }
  if (which == "0") {
    bool any = false;
    for (const auto& b : {tr, tt, te, tu, tv}) any = any || b->GetData();
    if (!any)
      fail("Nem adott meg típuskódot!", tr);
    else
      kerno::VALIDHIBA(Value(tr));
  }
  return result;
}

// Ends the edit that mod began. If a check fails, it returns early with the fields open and fut
// still set, so the user can correct the entry and try again.
void MENUKARB::ok(bool save) {
  if (save) {
    gui::WindowPtr failed;
    if (!ellenor("0", &failed)) {
      if (failed) SetFocus(Value(failed));
      return;
    }
    // The save moves between two areas; the guard gives back the one selected before.
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(area_);
    // The menu and its overhead row are one unit: a break leaves both as they were or both
    // saved. Appended, a record is filled and written as the unit's; changed, it is locked,
    // journalled and written.
    journal::JournalUnit unit;
    unit.begin("menu", platform::ALLTRIM(megn->GetData().textOr()));
    // Inside this block the name save means this function and hides the parameter.
    const auto save = [&unit](bool append, const std::function<void()>& fill) {
      if (append) {
        unit.appendRecord();
        fill();
        unit.store();
      } else {
        unit.changeRecord(fill);
      }
      // DBUNLOCK acts on the selected area, so it has to run before the switch to the other table.
      db::DBUNLOCK();
    };
    if (own_) {
      std::string letters;
      int i = 0;
      for (const auto& b : {tr, tt, te, tu, tv}) {
        // A box without a tick leaves a blank to hold its place: the first and third ticked give
        // "R E  ", the form stabil reads back.
        letters += b->GetData() ? kMealLetters[i] : ' ';
        ++i;
      }
      save(felvitel, [&] {
        if (felvitel) db::fieldPutByName("MENUK", kod->GetData());
        db::fieldPutByName("NEV", megn->GetData());
        db::fieldPutByName("REV", Value(letters));
      });
      kerno::VALIDHIBA();
    }
    if (overhead_) {
      // Taken while the menu table is still selected, because the field name is looked up in the
      // current area.
      const Value code = db::fieldGetByName("MENUK");
      db::DBSELECTAREA("REZSIMEN");
      // A menu without its row (added elsewhere since the start) gets one rather than a
      // write on the end of the table.
      const bool append = felvitel || db::DBEOF();
      save(append, [&] {
        if (append) db::fieldPutByName("MENUK", felvitel ? kod->GetData() : code);
        db::fieldPutByName("REZSISZAZ", rezsiszaz->GetData());
      });
      db::DBSELECTAREA(area_);
      // A skip of zero stays on the menu but makes the relation seek again, so a row just added is
      // found when the percentage is shown.
      db::DBSKIP(0);
    }
    unit.done();
  } else {
    // On a cancel nothing is written; the typed values go when stabil refills the fields below.
    kerno::VALIDHIBA(Value(kod));
    kerno::VALIDHIBA(Value(megn));
  }
  kerno::VALIDHIBA();
  g_ren->Hide();
  g_meg->Hide();
  kod->Disable();
  megn->Disable();
  for (const auto& b : {tr, tt, te, tu, tv}) b->Disable();
  SendCtrlGroup(Value(1), Value("Enable"));
  // Must follow the enabling of the group: after a cancelled add to an empty table, the list,
  // delete and change buttons have to go off again.
  if (own_) emptyTableButtons();
  if (overhead_) rezsiszaz->Disable();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  // Cleared last, so a call of mod, torol or list while the form is being put back returns at
  // once.
  fut = false;
}

// Deletes only the menu record. Its overhead row stays until syncOverheadRows runs and no longer
// meets the code among the menus.
void MENUKARB::torol() {
  if (fut) return;
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  if (kerno::DONTES("Törölhető az elem?", std::nullopt, false, self())) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(area_);
    // With the pointer at the end there is no record to mark.
    if (!db::DBEOF()) {
      kerno::REC_LOCK();
      db::DBDELETE();
      // Committed before the lock is released, so the mark is written out before others can lock
      // the record.
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
    // Leaves the deleted record; if nothing is left to show, the pointer is at the end, which is
    // what emptyTableButtons tests.
    db::DBGOTOP();
  }
  SendCtrlGroup(Value(1), Value("Enable"));
  emptyTableButtons();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  fut = false;
}

// Both kinds of list run the record pointer to the end, so the table is put back to the top and
// the browse and fields are refreshed from there.
void MENUKARB::list() {
  if (fut) return;
  fut = true;
  {
    shell::SelectedAreaGuard back;
    if (graphicLists())
      graphicList(kListTitle);
    else
      textList(kListTitle);
    db::DBSELECTAREA(area_);
    db::DBGOTOP();
  }
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  fut = false;
}

void MENUKARB::graphicList(const std::string& title) {
  using Row = kerno::MyPreview::HeaderRow;
  kerno::Progress progress;
  auto ops = beginGraphicList(title, false);
  if (!ops) return;
  const int body = ops->font(gui::nationalText(127));
  const int titleFont = ops->font(gui::nationalText(127) + gui::nationalText(108));
  const int courier = ops->font(std::string("10.Courier New"));
  // The offsets 0, 130, 850 and 1400 come back in the print calls below; heading and data must be
  // moved together.
  std::vector<kerno::MyPreview::Cell> headings{{"Kód", 0}, {"Megnevezés", 130}, {"Étkezés", 850}};
  if (overhead_) headings.push_back({"Rezsi %", 1400});
  const std::vector<Row> rows{{false, {{" ", 0, body}}},
                              {false, {{title, 0, titleFont, 200}}},
                              {false, {{" ", 0, body}}},
                              {false, headings},
                              Row::Rule()};
  // The area is selected anew before every skip and test, so printing calls that change the area
  // cannot turn the loop onto another table.
  for (db::DBSELECTAREA(area_), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area_), db::DBSKIP(1)) {
    ops->fejlec(rows, 200);
    ops->print(db::fieldGetByName("MENUK").textOr(), 0, std::nullopt, body);
    ops->eprint(db::fieldGetByName("NEV").textOr(), 130, 0);
    // A fixed-width font keeps the letters of all the rows under each other, since blanks are as
    // wide as letters there.
    ops->print(mealLetters(db::fieldGetByName("REV")), 850, 0, courier);
    if (overhead_) ops->eprint(platform::STR(db::fieldGetByName("REZSIMEN->REZSISZAZ").numOr(0), 5, 1), 1400, 0);
  }
  progress.stop();
  kerno::GRALISTVEG(ops, 0);
}

void MENUKARB::textList(const std::string& title) {
  // Must live until the list has been shown, so it stands at the top of the function.
  BlankVersion noVersion;
  std::string heading = "  Kód Név";
  heading.append(26, ' ');
  heading += overhead_ ? "Étkezés   Rezsi %" : "Étkezés";
  LAPALL();
  kerno::DOCUMENT doc;
  doc.Title = title;
  // The title is centred in 77 columns, the same figure as HeaderWidth.
  doc.setheader({" ", platform::PADC(title, 77), " ", heading});
  doc.HeaderWidth = 77;
  for (db::DBSELECTAREA(area_), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area_), db::DBSKIP(1)) {
    std::string line(1, ' ');
    line += db::fieldGetByName("MENUK").textOr() + " " + db::fieldGetByName("NEV").textOr() + "  " +
            mealLetters(db::fieldGetByName("REV"));
    // Nine columns of meal letters and eight of percentage make 17, the length of "Étkezés   Rezsi
    // %", so the figures end under the end of the heading.
    if (overhead_) line += platform::STR(db::fieldGetByName("REZSIMEN->REZSISZAZ").numOr(0), 8, 1);
    doc.addline(line);
  }
  showTextList(doc);
  doc.Destroy();
}

const platform::ClassInfo& MENUKARB::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("MENUKARB", {&_MENUKARB::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value MENUMOD() {
  // Leaves before the guard below exists, so MENUIR is not called when MENUTILT turns the task
  // away.
  if (shell::MENUTILT()) return Value();
  // Runs on every later way out, also when VEDO refuses: the tables are closed first, then MENUIR
  // is called.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  if (!upkeep::VEDO()) return Value();
  NYIT_EXTRA(Value(0), "menu");
  // Comes before the form is made, as the form reads the percentage through the relation set here.
  if (pubFlag("pub_rezsi", false)) syncOverheadRows();
  db::DBGOTOP();
  // The form uses the open tables, and these are closed when this function ends, so the call has
  // to last as long as the form does.
  groups::showCentred(std::make_shared<MENUKARB>(groups::appWindow(), groups::appWindow()));
  shell::EESEMIR(std::string("A"), std::string(kTaskTitle));
  return Value();
}

}  // namespace dorvanw::calendar
