/*
 * Keeps the VAT rates in afa: a browse shows them, and the fields below it show the current one
 * until a button starts an addition or modification. fmod holds the state; afakarb leaves browsing
 * and rendben returns to it, and tilt must follow each change so that the controls match. Moving
 * in the browse runs statir, which fills the fields and takes a stamp of the row; a later save of
 * a modification is measured against that stamp. The methods reach the table through area_, taken
 * at construction, and a guard then brings back the caller's work area. AFAKARB opens afa, runs
 * the form and closes the tables.
 */
#include "app/company/afakep.h"

#include <algorithm>

#include "app/common/counters.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/textlistshow.h"
#include "app/company/formrun.h"
#include "app/company/companylists.h"
#include "app/journal/journalunit.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/validhiba.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::company {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

constexpr int kBrowse = 9, kAdd = 0, kModify = 1;

long pubColour(const char* name) {
  // A colour variable that does not exist counts as 0.
  const auto v = platform::memvarGet(name);
  return v ? static_cast<long>(v->numOr(0)) : 0;
}

// The record (0: none) of afa that carries an order number; order, record and area as before.
long recordWithOrder(int area, double number) {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area);
  const long recno = db::RECNO();
  const int order = db::DBSETORDER(2);
  // Order 2 is sought with text two characters wide and padded on the left, so 7 is looked up as "
  // 7".
  const long found = db::DBSEEK(Value(platform::STR(number, 2))) ? db::RECNO() : 0;
  db::DBSETORDER(order);
  db::DBGOTO(recno);
  return found;
}

// The highest order number; the record pointer is left on its rate.
double highestOrder() {
  const int order = db::DBSETORDER(2);
  db::DBGOBOTTOM();
  // An empty table gives 0, so the first rate is offered order number 1.
  const double highest = db::DBEOF() ? 0 : db::fieldGetByName("SORREND").numOr(0);
  db::DBSETORDER(order);
  return highest;
}

// Whether a rate has the code; the order and record of afa's area as they were.
bool rateCodeTaken(const std::string& code) {
  const shell::SelectedAreaGuard back;
  // The table object is declared after the guard and so is destroyed before it; the caller's area
  // is selected again last.
  const shell::UseTable afa("afa", true);
  const long recno = db::RECNO();
  const int order = db::DBSETORDER(1);
  const bool found = db::DBSEEK(Value(code));
  db::DBSETORDER(order);
  db::DBGOTO(recno);
  return found;
}

}  // namespace

// Expects afa as the selected area. On success the new record holds nothing but its code and is
// still locked, so the caller has to fill the other fields and unlock; on a duplicate the lock is
// already gone.
std::string appendRate(const std::string& wanted) {
  // The next code (or the one given) and the append under one lock of the table, so two
  // workstations saving at the same moment never get the same code.
  kerno::FIL_LOCK();
  const std::string code = wanted.empty() ? SORADO() : wanted;
  if (!wanted.empty() && rateCodeTaken(code)) {
    db::DBUNLOCK();
    return {};
  }
  // The append comes after the duplicate check, so a refused code leaves no empty record behind.
  kerno::ADD_REC();
  db::fieldPutByName("KOD", Value(code));
  return code;
}

// Nothing is locked or reserved here, so the code is a proposal that appendRate tests again at
// saving. If the articles name B, A, B in that order and afa already has B, the result is A.
std::string proposedRateCode() {
  const shell::SelectedAreaGuard back;
  {
    // The codes the articles name come first: a new data directory's system articles name
    // codes of their own, and their rates can then be entered without re-coding them.
    const shell::UseTable cikk("cikk", true);
    const int order = db::DBSETORDER(1);
    std::vector<std::string> named;
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      const std::string code = platform::TRIM(db::fieldGetByName("CAFASZ").textOr());
      // Articles without a rate code are skipped, and a repeated code is kept at its first place,
      // so each code is looked up in afa just once.
      if (!code.empty() && std::find(named.begin(), named.end(), code) == named.end()) named.push_back(code);
    }
    db::DBSETORDER(order);
    for (const std::string& code : named)
      if (!rateCodeTaken(code)) return code;
  }
  return SORADO();
}

// The VAT's share of a gross amount, to two decimals: 27 gives 2700 / 127 = 21.26, and 0 gives 0.
// The divisor is zero at -100, which check 3 of the form keeps out by refusing negative percents.
double inversePercent(double percent) { return platform::ROUND(percent * 100 / (percent + 100), 2); }

// ---------------------------------------------------------------- layout

_AFAKEP::_AFAKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{384, 166}),
                      size.value_or(gui::Size{592, 457}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("afakep");
  b_afa = tableBrowse({8, 196}, {532, 228});
  Static2 = label({8, 160}, {40, 20}, "Kód:");
  g_kod = entry({52, 160}, {20, 20});
  Static31 = label({84, 160}, {56, 20}, "Sorrend:");
  g_sorrend = entry({144, 160}, {28, 20});
  Static3 = label({188, 160}, {60, 20}, "Százalék:");
  g_bsz = entry({252, 160}, {48, 20});
  Static1 = label({8, 128}, {40, 20}, "Szöveg:");
  g_szov = entry({52, 128}, {56, 20});
  Static11 = label({116, 128}, {80, 20}, "Teljes szöveg:");
  g_szov2 = entry({200, 128}, {300, 20});
  p_fel1 = button({552, 360}, {32, 32}, "");
  p_le = button({552, 320}, {32, 32}, "");
  p_mod = button({16, 16}, {100, 24}, "&Módosítás");
  p_fel = button({128, 16}, {100, 24}, "&Felvitel");
  p_lis = button({240, 16}, {100, 24}, "&Listázás");
  p_vege = button({352, 16}, {100, 24}, "&Kilépés");
  p_igen = button({150, 84}, {100, 24}, "&Rendben");
  p_nem = button({300, 84}, {100, 24}, "&Mégsem");
  pbHelp = helpButton({552, 16});
}

gui::Window& _AFAKEP::create() {
  // A second call on a window already created changes nothing; the status is tested again after
  // the base call so that no controls are made on a window that failed to open.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {b_afa, Static2, g_kod, Static31, g_sorrend, Static3, g_bsz, Static1, g_szov,
                                     Static11, g_szov2, p_fel1, p_le, p_mod, p_fel, p_lis, p_vege, p_igen, p_nem,
                                     pbHelp});
  return *this;
}

const platform::ClassInfo& _AFAKEP::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_AFAKEP", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

AFAKEP::AFAKEP(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _AFAKEP(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible), area_(db::SELECT()) {
  setTitle("ÁFA karbantartás");
  // Closing the window is ignored while a rate is being added or modified.
  SetQueryClose(Value::block([this](const Args&) { return Value(fmod == kBrowse); }));
  // area_ is whatever area was selected when the form was constructed, so afa must be open and
  // selected before that and stay open as long as the form lives.
  b_afa->ConnectDb(area_);
  b_afa->EnableSearch(Value(true));
  b_afa->EnableOrder(Value(true));
  b_afa->hScroll = false;
  // Ties the fields to the browse: when it settles on a row, statir shows that row and renews the
  // stamp.
  b_afa->stableBlock = action([this] { statir(); });
  b_afa->on.itemSelected = [this](const Args&) {
    afakarb(kModify);
    return Value();
  };
  const Value none;
  // The numbers 1 and 2 that end the Kód and Sorrend columns match the index orders used elsewhere
  // here for seeking by code and by order number.
  b_afa->AddColumnDB(Value::array({Value::array({Value("Kód"), Value("KOD"), none, Value(1), none, Value(1)}),
                                   Value::array({Value("Sorrend"), Value("SORREND"), none, Value(6), none, Value(2)}),
                                   Value::array({Value("Szöveg"), Value("SZOV"), none, Value(6)}),
                                   Value::array({Value("Teljes szöveg"), Value("SZOV2"), none, Value(19)}),
                                   Value::array({Value("Százalék"), Value("BSZ"), none, Value(5)}),
                                   Value::array({Value("Inv.száz."), Value("NSZ"), none, Value(5)})}));
  g_kod->Picture(Value("!"));
  g_sorrend->Picture(Value("99"));
  g_bsz->Picture(Value("@R 99.99"));
  g_szov->Picture(Value(std::string(6, 'X')));
  g_szov2->Picture(Value(std::string(40, 'X')));
  g_kod->SetData(Value(" "));
  g_sorrend->SetData(Value(0));
  g_szov->SetData(Value(std::string(6, ' ')));
  g_szov2->SetData(Value(std::string(40, ' ')));
  g_bsz->SetData(Value(0));
  // The numbers are the cases of afaell, and the sequence is the one in which valid_egy checks and
  // reports. A new field needs an entry here and a case there.
  ellt = {{1, g_kod, true}, {2, g_szov, true}, {3, g_bsz, true}, {4, g_szov2, true}, {5, g_sorrend, true}};
  for (const Check& c : ellt) {
    const int number = c.number;
    // The block is stored inside the field itself, so a shared pointer in it would keep the field
    // alive for good. If the field has gone, the check passes.
    std::weak_ptr<vexa2::kvSLE> weak = c.field;
    c.field->on.validate = [this, weak, number](const Args& a) {
      auto f = weak.lock();
      return Value(!f || afaell(Value(f), a[1].logicalOr(false), number));
    };
  }
  p_fel1->Bitmap(Value(2005));
  p_le->Bitmap(Value(2006));
  p_fel1->Activate(action([this] { mozog("F"); }));
  p_le->Activate(action([this] { mozog("L"); }));
  p_mod->Activate(action([this] { afakarb(kModify); }));
  p_fel->Activate(action([this] { afakarb(kAdd); }));
  // Read once, at construction: a later change of the setting does not reach a form that is
  // already open.
  const bool graphic = platform::pub<bool>("pub_graflist");
  p_lis->Activate(action([this, graphic] { graphic ? afagra() : afalist(); }));
  p_vege->Activate(action([this] { vege(); }));
  p_igen->Activate(action([this] { rendben(true); }));
  p_nem->Activate(action([this] { rendben(false); }));
  fmod = kBrowse;
  pbHelp->mutat = "afa";
}

gui::Window& AFAKEP::create() {
  if (Status() == 1) return *this;
  _AFAKEP::create();
  if (Status() != 1) return *this;
  // The same state that tilt sets for browsing. The order number is disabled here and tilt does
  // not enable it again, so its value comes from afakarb or mozog, not from typing.
  p_igen->Hide();
  p_nem->Hide();
  for (const Check& c : ellt) c.field->Disable();
  return *this;
}

void AFAKEP::statir() {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  // The code stands outside the stamp, as it is not rewritten once the rate exists.
  g_kod->SetData(db::fieldGetByName("KOD"));
  using Stamp = vexa2::kvRecordStamp;
  stamp_ = Stamp({Stamp::Shown("SORREND", "Sorrend", g_sorrend), Stamp::Shown("SZOV", "Szöveg", g_szov),
                  Stamp::Shown("SZOV2", "Teljes szöveg", g_szov2), Stamp::Shown("BSZ", "Százalék", g_bsz)});
  stamp_.Show();
  // Taken straight after showing, so the stamp and the fields describe the same reading of the
  // row.
  stamp_.Take();
}

// Fills the fields but writes nothing to afa; a new record first appears in rendben, so cancelling
// an addition has nothing to remove.
void AFAKEP::afakarb(int mode) {
  fmod = mode;
  tilt();
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  if (mode == kAdd) {
    // One past the highest number puts the new rate at the end: with rates 1 to 4 it is offered 5.
    const double next = highestOrder() + 1;
    g_kod->SetData(Value(proposedRateCode()));
    g_sorrend->SetData(Value(next));
    g_szov->SetData(Value(std::string(6, ' ')));
    g_szov2->SetData(Value(std::string(40, ' ')));
    g_bsz->SetData(Value(0));
  } else {
    // Reads the row afresh, so that editing starts from its present contents and a new stamp, not
    // from what the browse showed earlier.
    statir();
  }
  SetFocus(Value(g_bsz));
}

bool AFAKEP::afaell(const Value& x, bool box, int check) {
  kerno::VALIDHIBA();
  // Accepts a control or a bare value. A control is asked for its data and also gets its frame
  // coloured below; a bare value is just tested.
  const Value value = x.isObject() ? x.object()->send("GetData") : x;
  const char* failure = nullptr;
  switch (check) {
    case 1:
      // The code is typed only for a new rate; a rate's code never changes.
      if (fmod != kAdd) break;
      if (platform::ALLTRIM(value.textOr()).empty()) failure = "ÁFA kód kitöltése kötelező!";
      else if (rateCodeTaken(value.textOr())) failure = "Már van ilyen ÁFA kód!";
      break;
    case 2:
      if (platform::ALLTRIM(value.textOr()).empty()) failure = "ÁFA szöveg kitöltése kötelező!";
      break;
    case 3:
      if (value.numOr(0) < 0) failure = "ÁFA százalék nem lehet negatív!";
      break;
    case 4:
      if (platform::ALLTRIM(value.textOr()).empty()) failure = "ÁFA teljes szöveg kitöltése kötelező!";
      break;
    case 5: {
      const double number = value.numOr(0);
      if (number == 0) {
        failure = "ÁFA sorrend kitöltése kötelező!";
        break;
      }
      const long holder = recordWithOrder(area_, number);
      if (fmod == kAdd && holder != 0) failure = "Már van ilyen ÁFA sorrend!";
      if (fmod == kModify && holder != 0) {
        const shell::SelectedAreaGuard back;
        db::DBSELECTAREA(area_);
        // A rate being modified finds itself under its own order number; just a different record
        // with that number is a clash.
        if (holder != db::RECNO()) failure = "Már van ilyen ÁFA kód!";
      }
      break;
    }
    default:
      break;
  }
  if (failure) kerno::VALIDHIBA(Value(failure), Value(box ? 1 : 2), Value(), self());
  // The frame is set after success too, so a field that failed before loses its error colour as
  // soon as it passes.
  if (x.isObject())
    if (auto f = std::dynamic_pointer_cast<vexa2::kvSLE>(x.object()))
      f->SetFocusFrame(Value(pubColour("xfocus_col")), Value(pubColour("xrequired_col")),
                       Value(pubColour(failure ? "xerror_col" : "xdefault_col")));
  return failure == nullptr;
}

bool AFAKEP::valid_egy(bool check) {
  if (!check) {
    for (const Check& c : ellt)
      c.field->SetFocusFrame(Value(pubColour("xfocus_col")), Value(pubColour("xrequired_col")),
                             Value(pubColour("xdefault_col")));
    return true;
  }
  for (const Check& c : ellt) {
    // A failed check blocks the save if its stop flag is set, as it is for all five entries;
    // otherwise the loop would go on after the message.
    if (afaell(Value(c.field), true, c.number) || !c.stop) continue;
    SetFocus(Value(c.field));
    return false;
  }
  return true;
}

void AFAKEP::rendben(bool ok) {
  if (ok) {
    // Checks the fields before any lock is taken, so the user is not correcting input while others
    // wait for the table.
    if (fmod != kBrowse && !valid_egy(true)) return;
    const shell::SelectedAreaGuard back;
    db::DBSELECTAREA(area_);
    bool write = true;
    if (fmod == kAdd) {
      // A non-empty result means the new record is current and locked, ready for the field writes
      // below.
      if (appendRate(platform::ALLTRIM(g_kod->GetData().textOr())).empty()) {
        // Taken by another workstation since the check.
        kerno::VALIDHIBA(Value("Már van ilyen ÁFA kód!"), Value(1), Value(), self());
        SetFocus(Value(g_kod));
        // fmod is still the adding mode and appendRate has released its lock, so the user can type
        // another code and save again.
        return;
      }
    } else {
      // Another workstation may have changed, moved or deleted the rate since it was shown.
      const auto outcome = kerno::RECSTAMP_LOCK(stamp_, self());
      if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
      // Any outcome other than Write skips the field writes, yet the form still goes back to
      // browsing and shows the table as it now is.
      write = outcome == vexa2::kvRecordStamp::Outcome::Write;
    }
    if (write) {
      const double percent = g_bsz->GetData().numOr(0);
      db::fieldPutByName("SZOV", g_szov->GetData());
      db::fieldPutByName("SORREND", g_sorrend->GetData());
      db::fieldPutByName("SZOV2", g_szov2->GetData());
      db::fieldPutByName("BSZ", Value(percent));
      // NSZ is derived again at each save and is not a field of the form, so it cannot drift from
      // BSZ.
      db::fieldPutByName("NSZ", Value(inversePercent(percent)));
      // The fields are committed before the unlock, so another workstation does not get hold of a
      // half-written rate.
      db::DBCOMMIT();
      db::DBUNLOCK();
    }
  } else {
    // Clears error colours left by failed checks; the typed values are replaced by statir below.
    valid_egy(false);
  }
  fmod = kBrowse;
  tilt();
  SetFocus(Value(b_afa));
  b_afa->refreshall();
  b_afa->refreshcurrent();
  statir();
}

// Reads fmod and changes nothing else, so fmod has to be set before the call.
void AFAKEP::tilt() {
  const bool browsing = fmod == kBrowse;
  browsing ? b_afa->enable() : b_afa->disable();
  for (const auto& b : {p_mod, p_fel, p_fel1, p_le, p_lis, p_vege}) browsing ? b->Show() : b->Hide();
  for (const auto& b : {p_igen, p_nem}) browsing ? b->Hide() : b->Show();
  for (const auto& f : {g_szov, g_szov2, g_bsz}) browsing ? f->Disable() : f->Enable();
  fmod == kAdd ? g_kod->Enable() : g_kod->Disable();
}

void AFAKEP::vege() {
  // The same condition as the window's close block, so neither way out can abandon an edit in
  // progress.
  if (fmod == kBrowse) EndDialog();
}

void AFAKEP::mozog(const std::string& direction) {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  const long current = db::RECNO();
  // The skip below follows the active index, so the adjacent record is the neighbour in rank just
  // when order 2 is active.
  if (db::INDEXORD() != 2) {
    kerno::HIBAUZ("Csak a 'Sorrend' rendezettségnél használható!", std::nullopt, self());
    return;
  }
  const double highest = highestOrder();
  // highestOrder has moved to the last rate; without this the wrong rate would be read and moved.
  db::DBGOTO(current);
  const double mine = db::fieldGetByName("SORREND").numOr(0);
  const bool up = direction == "F";
  if ((up && mine == 1) || (!up && mine == highest)) return;
  db::DBSKIP(up ? -1 : 1);
  // Catches the ends of the table where the numbers do not start at 1, before anything is written.
  if (db::BOF() || db::DBEOF()) {
    db::DBGOTO(current);
    return;
  }
  // The two rates swap their places in one unit: a break never leaves both at one place.
  journal::JournalUnit unit;
  unit.begin("afasorrend");
  // Moving up from 5 past a rate at 4: the neighbour is written as 5, then the current rate as 4.
  // Moving down from 4 past 5 gives the neighbour 4 and the current rate 5.
  const double neighbour = db::fieldGetByName("SORREND").numOr(0);
  unit.changeRecord([&] { db::fieldPutByName("SORREND", Value(neighbour + (up ? 1 : -1))); });
  // Goes back by record number, not by another skip, because the first write has already changed
  // the neighbour's key in the active index.
  db::DBGOTO(current);
  unit.changeRecord([&] { db::fieldPutByName("SORREND", Value(neighbour)); });
  unit.done();
  db::DBGOTO(current);
  b_afa->refreshall();
  statir();
}

void AFAKEP::afalist() {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  const long current = db::RECNO();
  auto doc = vatTextList();
  // The list is complete by now, so the browse's row is restored before the user sees the list.
  db::DBGOTO(current);
  showTextList(*doc);
  doc->Destroy();
}

void AFAKEP::afagra() {
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA(area_);
  const long current = db::RECNO();
  kerno::GralistArgs args;
  args.title = "ÁFA százalékok lista";
  auto list = kerno::GRALIST(args);
  // Without a list there is nothing to draw or finish, and the record pointer has not been used
  // yet.
  if (!list) return;
  drawVatList(*list);
  db::DBGOTO(current);
  kerno::GRALISTVEG(list);
}

// Works just for a form held by a shared pointer, as AFAKARB makes it, and not yet inside the
// constructor.
Value AFAKEP::self() { return Value(shared_from_this()); }

const platform::ClassInfo& AFAKEP::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("AFAKEP", {&_AFAKEP::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- AFAKARB

void AFAKARB() {
  // When the menu refuses the task, nothing has been opened, so there is nothing to close.
  if (shell::MENUTILT()) return;
  kerno::NYIT(Value(0), "afa");
  db::DBGOTOP();
  {
    // The inner block drops this function's hold on the form before the tables are closed, as the
    // form works on the open afa.
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<AFAKEP>(app, app);
    runCentred(form, Value(-2), Value(-2), Value(true));
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::company
