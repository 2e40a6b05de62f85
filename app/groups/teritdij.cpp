/*
 * Lets the user pick a menu and one of its fee types and give it a new rate and valid-from date,
 * then carries changed rates into the open billing lines. TERDIJ opens the tables, cleans the
 * rates and runs the form. In the form the browses move the MENU and WORK areas, and their settle
 * blocks refill whatever depends on the current row. The RateWork shared by task and form holds
 * the earlier rates and the change flag, which decides whether repriceOpenLines runs after the
 * form has ended.
 */
#include "app/groups/teritdij.h"

#include "app/common/calendar.h"
#include "app/common/codelookup.h"
#include "app/common/menuhint.h"
#include "app/common/packafter.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/prices.h"
#include "app/groups/groupparts.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::groups {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Date;
using platform::Value;
using namespace layout;

namespace {

// A bare field name is read from the selected area, so callers select theirs first; a name with an
// alias, such as "MENU->NEV", is not bound to the selection.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

// The typed valid-from date and amount, whatever type the fields hand back.
Date typedDate(const std::shared_ptr<vexa2::kvSLE>& f) {
  // Text goes through CTOD, which gives the empty date for text that is no date; ellenor then
  // refuses it.
  const Value v = f->GetData();
  return v.isDate() ? v.date() : platform::CTOD(v.textOr());
}
double typedAmount(const std::shared_ptr<vexa2::kvSLE>& f) {
  const Value v = f->GetData();
  // VAL stops at a blank inside the digits, so the thousands space of the picture is taken out
  // first: "1 250.50" becomes "1250.50" and gives 1250.5 instead of 1.
  return v.isNumber() ? v.num() : platform::VAL(platform::STRTRAN(v.textOr(), " ", "")).numOr(0);
}

// One placeholder row, with the word in the amount column and an empty date, so that the
// earlier-rates browse is not connected to an empty array.
Value noRates() { return Value::array({Value::array({Value("Nincs"), Value(Date())})}); }

}  // namespace

// ---------------------------------------------------------------- layout

_TERITDIJ::_TERITDIJ(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{289, 92}),
                      size.value_or(gui::Size{800, 412}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("teritdij");
  // Positions count from the lower left corner: the menu browse starts at y 106 and is 244 high,
  // so it ends at 350, just under its heading at 360.
  const std::string bold = "10.System Bold";
  Static1 = label({8, 360}, {116, 20}, "Menü féleségek", kLeft, bold);
  Static2 = label({208, 348}, {116, 20}, "Térítési díjak", kLeft, bold);
  s_menu1 = label({208, 320}, {200, 20}, "menu neve", kLeft, bold, 2);
  s_menu2 = label({420, 320}, {92, 20}, "R T E U V", kLeft, bold, 2);
  s_eloz = label({576, 292}, {116, 20}, "Előzmény", kLeft, bold);
  s_ft = label({208, 52}, {80, 20}, "forint:");
  s_erv = label({208, 24}, {80, 20}, "Érvényes (tól):");
  hatar = label({208, 84}, {240, 20}, "Az érvényesség lehetséges legkorábbi dátuma:");
  hatard = label({456, 84}, {80, 20}, "", kLeft, bold);
  mbroz = tableBrowse({8, 106}, {194, 244});
  g_val = button({12, 52}, {80, 32}, "~Választ");
  tbroz = tableBrowse({208, 108}, {362, 198});
  g_mod = button({492, 40}, {100, 24}, "~Módosítás");
  g_visz = button({492, 4}, {100, 24}, "~Vissza");
  ft = entry({304, 52}, {80, 20});
  tol = entry({304, 24}, {80, 20});
  g_ren = button({396, 52}, {68, 24}, "~Rendben");
  g_meg = button({396, 16}, {68, 24}, "~Mégsem");
  ebroz = arrayBrowse({576, 108}, {208, 158});
  g_kil = button({636, 4}, {100, 24}, "~Kilépés");
  s_terit = label({576, 268}, {176, 20}, "térités neve", kLeft, bold, 2);
  pbHelp = helpButton({760, 4});
}

gui::Window& _TERITDIJ::create() {
  // A form already created is returned unchanged. The same test after the base call keeps the
  // controls from being made on a dialog that did not come up.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {Static1, Static2, s_menu1, s_menu2, s_eloz, s_ft, s_erv, hatar,
                                     hatard,  mbroz,   g_val,   tbroz,   g_mod,  g_visz, ft,    tol,
                                     g_ren,   g_meg,   ebroz,   g_kil,   s_terit, pbHelp});
  return *this;
}

// The static is filled at the first call, which asks for the parent's class info before this class
// is defined.
const platform::ClassInfo& _TERITDIJ::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_TERITDIJ", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

TERITDIJ::TERITDIJ(RateTask& task, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _TERITDIJ(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible),
      etmb(noRates()),
      task_(task) {
  setTitle("A menükhöz tartozó térítési díjak megadása");
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  const Value none;

  db::DBSELECTAREA("MENU");
  db::DBSETORDER(2);
  db::DBGOTOP();
  // The name column's block carries the MENU alias, so it reads the right table whichever area is
  // selected when the browse calls it.
  browseSelected(mbroz, Value::array({
      Value::array({Value("Menü"),
                    Value::block([](const Args&) { return Value(platform::ALLTRIM(text("MENU->NEV"))); }), none,
                    Value(12), none, Value(2)}),
      Value::array({Value("Kód"), Value("MENUK"), none, Value(3), none, Value(1)}),
  }));
  mbroz->stableBlock = layout::action([this] { m_stabil(); });
  mbroz->on.itemSelected = [this](const Args&) {
    m_valaszt();
    return Value();
  };

  db::DBSELECTAREA("WORK");
  db::DBGOTOP();
  // Bound here directly and not through browseSelected, which would switch on search and
  // reordering; the rows shown are governed by the scope m_stabil sets.
  tbroz->ConnectDb(db::SELECT());
  tbroz->hScroll = false;
  tbroz->AddColumnDB(Value::array({
      Value::array({Value("Térítési fajta"), Value("MKEDVNEV"), none, Value(15)}),
      Value::array({Value("Forint"), Value("MFT"), none, Value(8)}),
      Value::array({Value("Érvényes"), Value("MDD"), none, Value(8)}),
  }));
  tbroz->stableBlock = layout::action([this] { t_stabil(); });

  ebroz->enablesearch(false);
  ebroz->enableorder(false);
  ebroz->hScroll = false;
  ebroz->connectarray(etmb);
  ebroz->addcolumna(Value::array({Value(1), Value("Forint"), Value("C"), Value(10), Value(0)}));
  ebroz->addcolumna(Value::array({Value(2), Value("Érvényes"), Value("D"), Value(6), Value(0)}));

  // The fields get a value of their type before their pictures, so they hand back a date
  // and a number.
  tol->SetData(Value(Date()));
  tol->Picture(Value("@KD"));
  tol->on.validate = [this](const Args&) { return Value(ellenor()); };
  ft->SetData(Value(0.0));
  ft->Picture(Value("@KR 99 999.99"));
  hatard->setCaption(platform::DTOC(task_.hatar[0]));

  g_val->Activate(layout::action([this] { m_valaszt(); }));
  g_mod->Activate(layout::action([this] { javit(); }));
  g_visz->Activate(layout::action([this] { vissza(); }));
  g_ren->Activate(layout::action([this] { ok(true); }));
  g_meg->Activate(layout::action([this] { ok(false); }));
  g_kil->Activate(layout::action([this] { EndDialog(); }));
  // Everything used only during an edit is in group 1, so create, javit and ok show or hide it
  // with a single call.
  AddCtrlGroup(Value(1), Value::array({Value(ft), Value(g_ren), Value(g_meg), Value(tol), Value(s_ft), Value(s_erv),
                                       Value(hatar), Value(hatard)}));
  pbHelp->mutat = "teritdij";
}

gui::Window& TERITDIJ::create() {
  if (Status() == 1) return *this;
  _TERITDIJ::create();
  if (Status() != 1) return *this;
  // The starting state: the menu browse with g_val and g_kil is in use, while the edit group and
  // the fee-type controls wait for javit and m_valaszt.
  SendCtrlGroup(Value(1), Value("Hide"));
  ebroz->disable();
  tbroz->disable();
  g_mod->Hide();
  g_visz->Hide();
  return *this;
}

Value TERITDIJ::self() { return Value(shared_from_this()); }

void TERITDIJ::m_stabil() {
  // The method selects MENU and WORK for its own reads; the guard is there to give the browse back
  // the area it was working in.
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("MENU");
  const std::string menu = text("MENUK");
  s_menu1->setCaption(platform::ALLTRIM(text("NEV")));
  // The @R picture puts blanks between the stored letters: "RTEUV" is shown as "R T E U V".
  s_menu2->setCaption(platform::TRANSFORM(db::fieldGetByName("REV"), "@R X X X X X"));
  db::DBSELECTAREA("WORK");
  // The scope of the previous menu goes first. Top and bottom then get the same code, which
  // narrows WORK to this menu's rows, and DBGOTOP moves the pointer into the new range, as it may
  // still stand on a row of the menu before.
  db::DBCLEARSCOPE();
  db::DBSETSCOPE(platform::db::scope::Top, Value(menu));
  db::DBSETSCOPE(platform::db::scope::Bottom, Value(menu));
  db::DBGOTOP();
  tbroz->refreshall();
}

void TERITDIJ::t_stabil() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA("WORK");
  // The earlier rates of all menus and fee types are in one list, each entry being {key, amount,
  // date}. The key is the menu code followed by the fee type, so it has to be built in the same
  // order here. Amounts become text of width 10 to line up: 1250.5 is shown as "1250.50" with
  // three blanks before it.
  const std::string key = text("MENU") + text("MKEDV");
  Value rows = Value::array();
  for (const Value& e : task_.work.elozm.items()) {
    const auto& it = e.items();
    if (it[0].textOr() == key)
      rows.items().push_back(Value::array({Value(platform::STR(it[1].numOr(0), 10, 2)), it[2]}));
  }
  // etmb is replaced and not refilled, so the browse has to be connected to the new array before
  // it is refreshed.
  etmb = rows.items().empty() ? noRates() : rows;
  s_terit->setCaption(platform::ALLTRIM(text("MKEDVNEV")));
  ebroz->connectarray(etmb);
  ebroz->refreshall();
}

// The menu browse is disabled while a fee type is chosen, because moving it would change the scope
// of WORK under tbroz. vissza takes back each of these steps.
void TERITDIJ::m_valaszt() {
  mbroz->disable();
  g_val->Hide();
  g_kil->Hide();
  tbroz->enable();
  ebroz->enable();
  g_mod->Show();
  g_visz->Show();
  SetFocus(Value(tbroz));
}

// The edit group needs no hiding here: javit hides g_visz for the length of an edit, so this
// button is reached only when no edit is open.
void TERITDIJ::vissza() {
  ebroz->disable();
  tbroz->disable();
  g_mod->Hide();
  g_visz->Hide();
  mbroz->enable();
  g_val->Show();
  g_kil->Show();
  SetFocus(Value(mbroz));
}

// With tbroz disabled, WORK stays on the row being edited; ellenor reads that row's MDD again for
// its comparison.
void TERITDIJ::javit() {
  SendCtrlGroup(Value(1), Value("Show"));
  tbroz->disable();
  g_mod->Hide();
  g_visz->Hide();
  // The edit starts from the rate in force. Its own date, left unchanged, passes the first test of
  // ellenor, since only an earlier one is refused.
  tol->SetData(db::fieldGetByName("WORK->MDD"));
  ft->SetData(db::fieldGetByName("WORK->MFT"));
  SetFocus(Value(ft));
}

// Serves both the date field's validation and ok(true). Equal dates pass both date tests: with MDD
// at 1 March and hatar[0] at 1 April, 31 March is refused by the second test and 1 April is
// accepted. The tests stop at the first failure, so one message is shown at a time.
bool TERITDIJ::ellenor() {
  const Date from = typedDate(tol);
  if (from.isEmpty() || from < db::fieldGetByName("WORK->MDD").date()) {
    kerno::HIBAUZ("A dátum üres vagy kisebb mint a régi", std::nullopt, self());
    return false;
  }
  if (from < task_.hatar[0]) {
    kerno::HIBAUZ("A dátum nem lehet kisebb, mint a felette kiirt legkorábbi érték", std::nullopt, self());
    return false;
  }
  // The rate fields hold four integer digits although the amount field takes five.
  if (typedAmount(ft) > kLargestRate) {
    kerno::HIBAUZ("Túl nagy összeg!", std::nullopt, self());
    return false;
  }
  return true;
}

void TERITDIJ::ok(bool save) {
  if (save) {
    if (!ellenor()) {
      // A refusal returns before the controls are switched back, so the edit stays open with the
      // typed values. The focus goes to ft for an amount above the limit, otherwise to tol.
      SetFocus(Value(typedAmount(ft) > kLargestRate ? ft : tol));
      return;
    }
    shell::SelectedAreaGuard back;
    TERDIJ_K2(task_.work, typedDate(tol), typedAmount(ft));
    tbroz->refreshall();
  }
  // Reached after a store and after a cancel alike; it returns the form to the fee-type choice
  // that javit left.
  SendCtrlGroup(Value(1), Value("Hide"));
  tbroz->enable();
  g_mod->Show();
  g_visz->Show();
  SetFocus(Value(tbroz));
}

const platform::ClassInfo& TERITDIJ::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("TERITDIJ", {&_TERITDIJ::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void repriceOpenLines() {
  kerno::NYIT(Value(0), "teritft");
  // The two tables are this process's alone while their fees change: the unit's lines are
  // gathered and reach the disk once, not once a record.
  kerno::NYIT(Value(0), "igtorzs", true);
  kerno::NYIT(Value(0), "inka", true);
  // The loop below seeks a person's first line and reads on while IG_KOD stays the same, so it
  // depends on an order that keeps each person's lines together.
  db::DBSETORDER(3);
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  kerno::CSIKBOX progress;
  progress.create();
  // atorzs was opened last, so RECCOUNT gives the number of its records, matching the one step of
  // halad per person.
  progress.indul(static_cast<double>(db::RECCOUNT()), std::string("Térítési díjak átszámolása %"));
  // The whole recount is one unit of the journal: a billing line's fee and its day's fee
  // change together or not at all. A break between them would leave them disagreeing, and
  // the repeat passes over a line whose fee already matches, so its day would stay wrong.
  journal::JournalUnit unit;
  unit.begin(kRecountTask, journal::unitFor({"Térítési díjak átszámolása", ""}));
  unit.gather();
  // A failure gives the unit up: the changes its tables keep back are dropped, the rest
  // left to the undo.
  try {
    double done = 0;
    // The body selects INKA and IGTORZS, so the step part selects ATORZS again before skipping;
    // otherwise the skip would move in another table and the persons would not advance.
    for (db::DBSELECTAREA("ATORZS"), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) {
      progress.halad(++done);
      const std::string code = text("KOD");
      db::DBSELECTAREA("INKA");
      // For a person without a matching line the loop ends at once, at the end of the table or at
      // another person's code.
      for (shell::seekKey(Value(code + " ")); !db::DBEOF() && text("IG_KOD") == code; db::DBSKIP(1)) {
        if (!platform::ALLTRIM(text("ZARVA")).empty()) continue;
        const std::string menu = text("MENU_K");
        const Date day = db::fieldGetByName("DATUM").date();
        const double fee = AR_KERESO(menu, text("TMOD"), day, code);
        // Only a differing fee is written: a line at 450 whose rate now gives 480 is changed, one
        // already at 480 is passed over together with its day row.
        if (fee == db::fieldGetByName("TADAG").numOr(0)) continue;
        unit.changeRecord([&] { db::fieldPutByName("TADAG", Value(fee)); });
        db::DBSELECTAREA("IGTORZS");
        // DTOC writes the date in the format in force, so the seek finds the day row only while
        // that format agrees with the one in the index keys.
        if (shell::seekKey(Value(code + platform::DTOC(day)))) {
          unit.changeRecord([&] {
            // A day row has five menu slots, each with its own fee. If the menu stands in slots 2
            // and 4, TFT2 and TFT4 are set and the other three keep their fees.
            for (int n = 1; n <= 5; ++n) {
              const std::string slot = std::to_string(n);
              if (text(("MENU" + slot).c_str()) == menu) db::fieldPutByName("TFT" + slot, Value(fee));
            }
          });
        }
        // The DBEOF, IG_KOD and DBSKIP of the inner loop work on the selected area, so it must be
        // INKA again.
        db::DBSELECTAREA("INKA");
      }
    }
    // The task's event line is a write of the unit too (the log opens a table of its own).
    unit.event("A", "Térítési díj Ft-ok módosítása ");
  } catch (...) {
    unit.abandon();
    // Passed on to TERDIJ, whose end block closes the tables and erases the work tables on the way
    // out.
    throw;
  }
  unit.done();
  unit.close();
  progress.bezar();
}

bool cleanRates(RateWork& work) {
  db::DBSELECTAREA("TERITFT");
  // Comes before the unit is begun, so a refusal leaves no unit behind.
  if (!lookBeforePack()) return false;
  // The marks and the removal of the rates of menus gone are one unit (its lines gathered: the
  // table is this process's alone): a break anywhere leaves the rates as they were, marks and
  // all, never some removed.
  journal::JournalUnit unit;
  unit.begin(kRateCleanTask, journal::unitFor({"Térítési díjak", ""}));
  unit.gather();
  try {
    db::DBSELECTAREA("TERITFT");
    // A record already marked is not written again, which keeps needless changes out of the unit.
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      if (!db::fieldGetByName("JEL").logicalOr(false)) unit.changeRecord([] { db::fieldPutByName("JEL", Value(true)); });
    db::DBSELECTAREA("MENU");
    db::DBGOTOP();
    // Called with MENU selected at its first record, and given the unit so that the removals
    // belong with the marks above.
    TERDIJ_K1(work, &unit);
  } catch (...) {
    unit.abandon();
    throw;
  }
  return true;
}

Value TERDIJ() {
  RateTask task;
  if (shell::MENUTILT()) return Value();
  // Made before the first table is opened, so every later return, and an exception too, goes
  // through it. The return above comes before it, so MENUIR is not called when MENUTILT has turned
  // the task away.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    eraseWorkTables();
    shell::MENUIR();
  });
  if (!upkeep::VEDO()) return Value();
  // A recount broken off on any workstation is undone before the rates are read.
  journal::recoverBrokenUnits();
  NYIT_EXTRA(Value(0), "MENU", std::nullopt, std::nullopt, true);
  // The table has just been opened, so standing at its end means it has no record to show.
  if (db::DBEOF()) {
    kerno::HIBAUZ(withOwnOrTakeOverHint("Nincs még felvive menü!", kMenuMenus));
    return Value();
  }
  // Covers the making of the work table and the cleaning; showCentred stops it just before the
  // form runs.
  kerno::Progress progress;
  if (openRateWorkTable().empty()) return Value();
  task.hatar = HATARIDO();
  kerno::NYIT(Value(0), "terites", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "teritft", true);
  if (!cleanRates(task.work)) return Value();
  showCentred(std::make_shared<TERITDIJ>(task, appWindow(), appWindow()), false, &progress);
  // Frees the form's tables before the recount, which opens teritft anew and without holding it
  // alone. An alias not in use gives 0 and is skipped.
  for (const char* alias : {"WORK", "MENU", "TERITES", "TERITFT", "PARAMET"}) {
    if (db::SELECT(alias) == 0) continue;
    db::DBSELECTAREA(alias);
    db::DBCLOSEAREA();
  }
  if (task.work.valtozas) repriceOpenLines();
  return Value();
}

}  // namespace dorvanw::groups
