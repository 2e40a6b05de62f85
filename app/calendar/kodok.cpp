/*
 * Opens one of four code tables and runs the same form for each; the table number progi decides
 * the titles, columns, pictures, amount field and protected rows. The form is either browsing,
 * with control group 1 enabled, or busy with an edit, a delete or a listing, when fut is true and
 * blocks a second action. mod() starts an edit, ok() writes or drops it, and browseState() returns
 * to browsing. stabil() copies the current row into the fields and takes the stamp that ok()
 * checks before it overwrites a row.
 */
#include "app/calendar/kodok.h"

#include "app/calendar/listparts.h"
#include "app/common/menuhint.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/printparams.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/shell/eventlog.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/wait.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"
#include "proclib/textlist/document.h"

namespace dorvanw::calendar {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kFullRange = "Nem lehet több kódot generálni, betelt a választék! 1-9 és A-Z";

// A memory variable that does not exist reads as "", so it fails the comparisons in KODJAV instead
// of stopping the task.
std::string memvarText(const char* name) { return platform::memvarGet(name).value_or(Value(std::string())).textOr(); }

// In ASCII ':' follows '9', so that step jumps to 'A'. 'Z' must not be passed in, as it would give
// '['; proposeCode() stops before that.
char nextCode(char c) { return c == '9' ? 'A' : static_cast<char>(c + 1); }

}  // namespace

std::string codeTableTitle(int progi) {
  static const char* const titles[] = {"Térítési díj fajták", "Szociális gondozás óra/napi díj", "Banki hibakódok",
                                       "Ebéd kiszállítás árai"};
  return progi >= 1 && progi <= 4 ? titles[progi - 1] : "";
}

// Walks order 1, which must deliver SEKUL ascending, and advances the candidate at each match; the
// first larger code marks a gap. Rows 0, 1, 2, 4 take the candidate from '1' to '3', where "4"
// differs, so "3" is returned. An empty table gives "1".
std::optional<std::string> proposeCode() {
  const long record = db::RECNO();
  const int order = db::DBSETORDER(1);
  db::DBGOTOP();
  char candidate = '1';
  bool full = false;
  for (; !db::DBEOF(); db::DBSKIP()) {
    const std::string code = platform::TRIM(db::fieldGetByName("SEKUL").textOr());
    // The "0" rows, and a code met twice, are passed over.
    if (code < std::string(1, candidate)) continue;
    if (code != std::string(1, candidate)) break;
    if (candidate == 'Z') {
      full = true;
      break;
    }
    candidate = nextCode(candidate);
  }
  // Order and record go back on both outcomes, because the browse works on this same area.
  db::DBSETORDER(order);
  db::DBGOTO(record);
  if (full) return std::nullopt;
  return std::string(1, candidate);
}

// ---------------------------------------------------------------- layout

_KODOK::_KODOK(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{350, 35}),
                      size.value_or(gui::Size{559, 494}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("kodok");
  broz = tableBrowse({12, 120}, {400, 296});
  Static1 = label({16, 80}, {32, 20}, "Kód", kLeft);
  Static2 = label({80, 80}, {80, 20}, "Menevezés", kLeft);
  cim = label({12, 432}, {356, 20}, "Text", kLeft, "10.System Bold");
  kod = entry({16, 56}, {48, 20});
  megn = entry({80, 56}, {264, 20});
  oraber = entry({360, 56}, {60, 20});
  g_ren = button({56, 8}, {100, 24}, "~Rendben");
  g_meg = button({200, 8}, {100, 24}, "~Mégsem");
  g_lis = button({424, 360}, {100, 24}, "~Lista");
  g_fel = button({424, 320}, {100, 24}, "~Felvitel");
  g_del = button({424, 280}, {100, 24}, "~Törlés");
  g_mod = button({424, 224}, {100, 24}, "~Módosítás");
  g_kil = button({424, 172}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({512, 8});
  Static3 = label({360, 80}, {80, 20}, "óra/napi díj", kLeft);
}

gui::Window& _KODOK::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, Static1, Static2, cim, kod, megn, oraber, g_ren, g_meg, g_lis, g_fel, g_del,
                                     g_mod, g_kil, pbHelp, Static3});
  return *this;
}

const platform::ClassInfo& _KODOK::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_KODOK", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

KODOK::KODOK(int table, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
             std::optional<gui::Size> size, Value presParam, bool visible)
    : _KODOK(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), progi(table) {
  const std::string title = codeTableTitle(progi);
  setTitle(title);
  SetQueryClose(Value::block([](const Args&) { return Value(true); }));
  cim->setCaption(title);
  oraber->SetData(Value(0));
  broz->ConnectDb(db::SELECT());
  broz->EnableOrder(Value(true));
  broz->EnableSearch(Value(true));
  broz->type = 12;
  broz->hScroll = false;
  const Value none;
  Value columns = Value::array({
      Value::array({Value("Kód"), Value("SEKUL"), none, Value(4), none, Value(1)}),
      Value::array({Value("Megnevezés"), Value("SESZOV"), none, Value(hasAmount() ? 21 : 27), none, Value(2)}),
  });
  if (progi == 2) columns.items().push_back(Value::array({Value("Óra/napi díj"), Value("ORABER"), none, Value(8)}));
  if (progi == 4) columns.items().push_back(Value::array({Value("Ár"), Value("AR"), none, Value(4)}));
  broz->AddColumnDB(columns);
  // Choosing a row in the browse takes the same way as the change button, so the protection tests
  // in mod() hold for both.
  broz->on.itemSelected = [this](const Args&) {
    mod(false);
    return Value();
  };
  broz->stableBlock = action([this] { stabil(); });
  kod->Picture(Value(progi == 3 ? "@K 99" : "@K X"));
  static const int nameLength[] = {15, 15, 25, 20};
  // The "!" fills the first position and forces a capital, so one X fewer is needed than the name
  // is long: length 15 gives "!" and fourteen X.
  megn->Picture(Value("@K !" + std::string(nameLength[std::clamp(progi, 1, 4) - 1] - 1, 'X')));
  if (progi == 2) oraber->Picture(Value("@KR 99 999"));
  g_ren->Activate(action([this] { ok(true); }));
  g_meg->Activate(action([this] { ok(false); }));
  g_lis->Activate(action([this] { list(); }));
  g_fel->Activate(action([this] { mod(true); }));
  g_del->Activate(action([this] { torol(); }));
  g_mod->Activate(action([this] { mod(false); }));
  g_kil->Activate(action([this] { EndDialog(); }));
  // The fields and the two buttons that end an edit stay out of group 1, since they are in use
  // exactly when the group is disabled; mod() and browseState() switch them one by one.
  AddCtrlGroup(Value(1),
               Value::array({Value(broz), Value(g_lis), Value(g_fel), Value(g_del), Value(g_mod), Value(g_kil)}));
  static const char* const topics[] = {"kodok1", "kodok4", "kodok3", "kodok5"};
  pbHelp->mutat = topics[std::clamp(progi, 1, 4) - 1];
}

// Hiding and disabling wait until the base has created the windows. The fields are filled here for
// the first row, and the buttons are adjusted in case the table is empty.
gui::Window& KODOK::create() {
  if (Status() == 1) return *this;
  _KODOK::create();
  if (Status() != 1) return *this;
  if (!hasAmount()) {
    Static3->Hide();
    oraber->Hide();
  }
  if (progi == 4) Static3->setCaption("Ár");
  g_ren->Hide();
  g_meg->Hide();
  for (const auto& f : {kod, megn, oraber}) f->Disable();
  stabil();
  emptyTableButtons();
  return *this;
}

// shared_from_this() needs a shared_ptr that already owns the form, hence make_shared in KODJAV;
// the constructor cannot use it.
Value KODOK::self() { return Value(shared_from_this()); }

std::string KODOK::currentCode() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(broz->DbSelect());
  return db::DBEOF() ? std::string() : platform::TRIM(db::fieldGetByName("SEKUL").textOr());
}

bool KODOK::atEnd() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(broz->DbSelect());
  return db::DBEOF();
}

// Has to follow every enabling of group 1, which would switch these three back on. Adding and
// leaving remain possible on an empty table.
void KODOK::emptyTableButtons() {
  if (atEnd()) {
    g_lis->Disable();
    g_del->Disable();
    g_mod->Disable();
  }
}

// The code is set outside the stamp because changing a row leaves its code alone; the stamp covers
// just the columns ok() may write over. Each call builds a new stamp, so ok() compares with the
// row now in view and not with an earlier one.
void KODOK::stabil() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(broz->DbSelect());
  kod->SetData(db::fieldGetByName("SEKUL"));
  using Stamp = vexa2::kvRecordStamp;
  std::vector<Stamp::Field> fields{Stamp::Shown("SESZOV", "Megnevezés", megn)};
  if (hasAmount()) fields.push_back(Stamp::Shown(amountField(), progi == 4 ? "Ár" : "Óra/napi díj", oraber));
  stamp_ = Stamp(std::move(fields));
  stamp_.Show();
  stamp_.Take();
}

// The group is enabled before emptyTableButtons() makes its exceptions. stabil() replaces whatever
// a dropped edit left in the fields with the stored row, and fut is cleared last, so no new action
// starts before the form is back in order.
void KODOK::browseState() {
  g_ren->Hide();
  g_meg->Hide();
  for (const auto& f : {kod, megn, oraber}) f->Disable();
  SendCtrlGroup(Value(1), Value("Enable"));
  emptyTableButtons();
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  fut = false;
}

// Fee type 1 and row 0 of the tables with an amount cannot be changed at all; row 1 of the latter
// opens with its name disabled. In table 2, for instance, "0" is refused, "1" takes a new amount
// and "2" can change in both fields. Bank codes have no protected rows.
void KODOK::mod(bool add) {
  if (fut) return;
  const std::string code = currentCode();
  if (!add) {
    // Nothing to change on an empty table.
    if (atEnd()) return;
    if ((progi == 1 && code == "1") || (hasAmount() && code == "0")) {
      kerno::HIBAUZ("Védett adat, NEM módosítható", std::nullopt, self());
      return;
    }
  }
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  g_ren->Show();
  g_meg->Show();
  megn->Enable();
  oraber->Enable();
  felvitel = add;
  if (add) {
    if (progi == 3) {
      kod->Enable();
    } else {
      // proposeCode() reads the selected area, so the browse's area is selected first. The code
      // shown is provisional: appendGenerated() works it out again when the row is saved.
      shell::SelectedAreaGuard back;
      db::DBSELECTAREA(broz->DbSelect());
      const auto proposal = proposeCode();
      if (!proposal) {
        kerno::HIBAUZ(kFullRange, std::nullopt, self());
        browseState();
        return;
      }
      kod->SetData(Value(*proposal));
    }
  } else if (hasAmount() && code == "1") {
    // The full-value base code: only its amount may change.
    megn->Disable();
  }
  SetFocus(Value(megn));
}

// On true the new row is current and has its code, and ok() writes the remaining fields and
// unlocks. On false no row was added and the lock is already released, before the message box
// waits for the user.
bool KODOK::appendGenerated(std::string& notice) {
  // Another workstation may have taken the proposed code since: the proposal runs again
  // while the table is locked, so two rows never get one code.
  kerno::FIL_LOCK();
  const auto proposal = proposeCode();
  if (!proposal) {
    db::DBUNLOCK();
    kerno::HIBAUZ(kFullRange, std::nullopt, self());
    return false;
  }
  // If the form proposed "3" and another workstation has used it, the next free code, say "4",
  // goes into the notice, which ok() shows later.
  if (*proposal != platform::TRIM(kod->GetData().textOr()))
    notice = "A kód közben foglalt lett, az új kód: " + *proposal;
  kerno::ADD_REC(std::nullopt, true);
  db::fieldPutByName("SEKUL", Value(*proposal));
  kod->SetData(Value(*proposal));
  return true;
}

// A duplicate bank code or a reread row returns early with fut still true, so the user goes on
// editing. Each other path ends in browseState(). When no code was free, or the stamp check did
// not clear the row for writing, write is false and the fields are not stored.
void KODOK::ok(bool save) {
  if (save) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    bool write = true;
    std::string notice;
    if (felvitel) {
      if (progi == 3) {
        // The seek needs order 1, while KODJAV starts this table in order 2, so the order is
        // switched just for the test. A hit has also moved the record, which is why the duplicate
        // case goes back to the remembered one.
        const int order = db::DBSETORDER(1);
        const long record = db::RECNO();
        const bool exists = db::DBSEEK(kod->GetData());
        db::DBSETORDER(order);
        if (exists) {
          db::DBGOTO(record);
          kerno::HIBAUZ("A kód már létezik!", std::nullopt, self());
          SetFocus(Value(kod));
          return;
        }
        kerno::ADD_REC();
        db::fieldPutByName("SEKUL", kod->GetData());
      } else {
        write = appendGenerated(notice);
      }
    } else {
      // Another workstation may have changed or deleted the row since it was shown.
      const auto outcome = kerno::RECSTAMP_LOCK(stamp_, self());
      if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
      write = outcome == vexa2::kvRecordStamp::Outcome::Write;
    }
    if (write) {
      db::fieldPutByName("SESZOV", megn->GetData());
      if (hasAmount()) db::fieldPutByName(amountField(), oraber->GetData());
      // Committed before the unlock, so a workstation that gets the lock next reads the finished
      // row.
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
    // Told after the write, so that the table is not held while the box is open.
    if (!notice.empty()) kerno::MYMSGBOX(notice, std::nullopt, self());
  }
  browseState();
}

// Code 1 is refused in tables 1, 2 and 4, and code 0 in tables 2 and 4. In the bank table "1" is
// an ordinary code and can be deleted. The question comes after these tests, and the row is locked
// only once it is answered with yes.
void KODOK::torol() {
  if (fut) return;
  const std::string code = currentCode();
  if (atEnd()) return;
  std::string refusal;
  if (progi != 3 && code == "1") refusal = "Az 1-s kód a rendszer számára fentartva! NEM törölhető";
  if (hasAmount() && code == "0") refusal = "Az 0-s kód a rendszer számára fentartva! NEM törölhető";
  if (!refusal.empty()) {
    kerno::HIBAUZ(refusal, std::nullopt, self());
    SetFocus(Value(broz));
    return;
  }
  fut = true;
  SendCtrlGroup(Value(1), Value("Disable"));
  if (kerno::DONTES("Törölhető az elem?", std::nullopt, false, self())) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(broz->DbSelect());
    kerno::REC_LOCK();
    db::DBDELETE();
    db::DBCOMMIT();
    db::DBUNLOCK();
    db::DBGOTOP();
  }
  SendCtrlGroup(Value(1), Value("Enable"));
  browseState();
}

// Both kinds of list walk the browse's own area to its end, so the record goes back to the top
// before the browse is refreshed; otherwise the fields would be filled from the end of the table.
void KODOK::list() {
  if (fut) return;
  fut = true;
  const std::string title = codeTableTitle(progi);
  {
    shell::SelectedAreaGuard back;
    if (graphicLists())
      graphicList(title);
    else
      textList(title);
    db::DBSELECTAREA(broz->DbSelect());
    db::DBGOTOP();
  }
  broz->refreshall();
  SetFocus(Value(broz));
  stabil();
  fut = false;
}

void KODOK::graphicList(const std::string& title) {
  using Row = kerno::MyPreview::HeaderRow;
  kerno::Progress progress;
  auto ops = beginGraphicList(title, false);
  if (!ops) return;
  const int f1 = ops->font(gui::nationalText(127));
  const int f2 = ops->font(gui::nationalText(127) + gui::nationalText(108));
  ops->font(gui::nationalText(126));
  std::vector<kerno::MyPreview::Cell> headings{{"Kód", 0}, {"Megnevezés", 200}};
  if (hasAmount()) headings.push_back({progi == 2 ? "Óra/napi díj" : "Ár", 500});
  const std::vector<Row> rows{
      {false, {{" ", 0, f1}}}, {false, {{title, 0, f2, 200}}}, {false, {{" ", 0, f1}}}, {false, headings}, Row::Rule()};
  const int area = broz->DbSelect();
  // The area is selected again before each skip, so the loop advances this table even if printing
  // a row has selected another one.
  for (db::DBSELECTAREA(area), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area), db::DBSKIP(1)) {
    ops->fejlec(rows, 200);
    ops->print(db::fieldGetByName("SEKUL").textOr(), 0, std::nullopt, f1);
    ops->eprint(db::fieldGetByName("SESZOV").textOr(), 200, 0);
    // STR right-aligns the amount in five places: 850 gets two leading blanks, and a number too
    // wide for them prints as asterisks.
    if (hasAmount()) ops->nprint(platform::STR(db::fieldGetByName(amountField()).numOr(0), 5), 600, 0);
  }
  progress.stop();
  kerno::GRALISTVEG(ops, 0);
}

void KODOK::textList(const std::string& title) {
  BlankVersion noVersion;
  std::string heading = "Kód    Megnevezés";
  if (progi == 2) heading += "       Óra/napi díj";
  if (progi == 4) heading += "       Ár";
  LAPALL();
  kerno::DOCUMENT doc;
  doc.Title = title;
  doc.setheader({" ", platform::PADC(title, 77), " ", heading});
  doc.HeaderWidth = 77;
  const int area = broz->DbSelect();
  for (db::DBSELECTAREA(area), db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA(area), db::DBSKIP(1)) {
    // The two fields are joined without trimming, so that names and amounts keep their columns
    // under the heading.
    std::string line = db::fieldGetByName("SEKUL").textOr() + "  " + db::fieldGetByName("SESZOV").textOr();
    if (hasAmount()) line += platform::STR(db::fieldGetByName(amountField()).numOr(0), 5);
    doc.addline(line);
  }
  showTextList(doc);
  doc.Destroy();
}

const platform::ClassInfo& KODOK::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("KODOK", {&_KODOK::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value KODJAV(int progi) {
  if (progi < 1 || progi > 4) return Value();
  // The care rates and delivery prices belong to the one edition that bills them.
  if ((progi == 2 || progi == 4) && memvarText("p_valtozat") != "RORO ") {
    const std::string refusal = "Nem jogosult ennek a menpontnak a használatára!\r\r";
    if (progi == 2) {
      kerno::MYMSGBOX(refusal + "A szociális gondozás óra/napi díját csak a gondozási (RORO) kiadás számlázza.");
    } else {
      // The other editions charge a delivery as a menu of its own, ordered beside the lunch:
      // a second lunch on a day is refused, so it takes a meal the person does not eat.
      kerno::MYMSGBOX(refusal + "Az ebédszállítási árakat csak a gondozási (RORO) kiadás számlázza.\r\rTeendő: a "
                                "kiszállítás díját külön menüként számlázza: a " + kMenuMenus +
                      " menüpontban egy kiszállítás menü (\"Menü típusa:\" olyan étkezés, amelyet a kiszállítottak "
                      "mellette nem esznek, ne az ebéd), napi díja a " + kMenuRates +
                      " menüpontban. A napokra az ebéd mellé rendelje.");
    }
    return Value();
  }
  if (shell::MENUTILT()) return Value();
  // Set up only after MENUTILT() has let the task through, so a refused start does not call
  // MENUIR(). It runs when the function returns, after the form and the log entry, which still
  // find the tables open.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  switch (progi) {
    case 1:
      kerno::NYIT(Value(0), "terites");
      break;
    case 2:
      kerno::NYIT(Value(0), "szocgond");
      break;
    case 3:
      if (memvarText("pub_bank").find("OTP") != std::string::npos)
        kerno::NYIT(Value(0), "otphibk");
      else
        kerno::NYIT(Value(0), "gir_hibk", false, std::string("otphibk"));
      // Only the bank codes are put in order 2; going to the top afterwards makes the form open on
      // the first row of that order.
      db::DBSETORDER(2);
      db::DBGOTOP();
      break;
    default:
      kerno::NYIT(Value(0), "kiszall");
      break;
  }
  groups::showCentred(std::make_shared<KODOK>(progi, groups::appWindow(), groups::appWindow()));
  shell::EESEMIR(std::string("A"), codeTableTitle(progi) + " karbantartása");
  return Value();
}

}  // namespace dorvanw::calendar
