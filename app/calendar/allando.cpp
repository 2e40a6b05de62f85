/*
 * Lets the user browse a table of typed constants, change a value after a per-row check, and edit
 * a row's help text. Every value is kept as text, with the row's ATIP, AKAR and ATIZ saying how to
 * show, ask for and store it. ALLANDOK opens the table and then builds the dialog, which takes the
 * work area selected at that moment. From there modosit handles the value, while mmm and mok share
 * one stamp across a longer edit of the help text. Writes go through a journal unit under a record
 * lock.
 */
#include "app/calendar/allando.h"

#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/journal/journalunit.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::calendar {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

// Reads from the currently selected work area, so callers select the browse's area first.
std::string fieldText(const char* name) { return db::fieldGetByName(name).textOr(); }
int fieldInt(const char* name) { return static_cast<int>(db::fieldGetByName(name).numOr(0)); }

// A pub_fejl that is missing or not logical counts as false, which keeps the help editing buttons
// hidden.
bool developerMode() { return platform::memvarGet("pub_fejl").value_or(Value(false)).logicalOr(false); }

}  // namespace

// Builds the browse text of a stored value. Numbers are right-aligned by padding to ten
// characters: "12.5" with akar 5 and atiz 2 gives five spaces followed by "12.50". An akar above
// 10 gets no padding, and an unknown type shows as empty.
std::string ertek(const std::string& aert, const std::string& atip, int akar, int atiz) {
  if (atip == "C" || atip == "D") return platform::ALLTRIM(aert);
  if (atip == "N")
    return std::string(std::max(0, 10 - akar), ' ') +
           platform::STR(platform::VAL(platform::ALLTRIM(aert)).numOr(0), akar, atiz);
  return "";
}

// Turns a typed answer back into the text kept in AERT. An answer of 7 with akar 3 and atiz 0
// becomes "  7". A D answer that is not a date is stored as a blank date, and any other type keeps
// its text untrimmed.
std::string storedConstant(const Value& answer, const std::string& atip, int akar, int atiz) {
  if (atip == "N") return platform::STR(answer.numOr(0), akar, atiz);
  if (atip == "D") return platform::DTOC(answer.isDate() ? answer.date() : platform::Date());
  return answer.textOr();
}

// ---------------------------------------------------------------- layout

_ALLANDO::_ALLANDO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{265, 106}),
                      size.value_or(gui::Size{796, 407}), withFormFont(std::move(presParam)), visible) {
  // Only the control objects are made here; they are created as windows in create().
  taskList = true;
  setTitle("allando");
  br = tableBrowse({4, 48}, {308, 320});
  Static1 = label({376, 348}, {96, 20}, "Megjegyzés", kLeft);
  g_mod = button({24, 12}, {120, 24}, "~Módosítás");
  g_ki = button({204, 12}, {120, 24}, "~Kilépés");
  pbHelp = helpButton({740, 4});
  helpmemo = std::make_shared<vexa2::kvMLE>(nullptr, nullptr, gui::Point{324, 52}, gui::Size{452, 284},
                                            pp({{gui::pp::Bg, Value(kEntryBackground)},
                                                {gui::pp::Fg, Value(1)},
                                                {gui::pp::Font, Value("12.MS Sans Serif")}}));
  g_m = button({488, 12}, {48, 24}, "mód");
  g_ok = button({544, 12}, {48, 24}, "ok");
}

gui::Window& _ALLANDO::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  // Checked again because the base create may not have succeeded, and the controls need an
  // existing drawing area.
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {br, Static1, g_mod, g_ki, pbHelp, helpmemo, g_m, g_ok});
  return *this;
}

const platform::ClassInfo& _ALLANDO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_ALLANDO", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- logic

ALLANDO::ALLANDO(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : _ALLANDO(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Rendszerállandók karbantartás");
  // Returning false refuses the default close, because vege() has already ended the dialog itself.
  SetQueryClose(Value::block([this](const Args&) {
    vege();
    return Value(false);
  }));
  helpmemo->horizScroll = false;
  helpmemo->editAble = false;
  helpmemo->tabStop = false;
  // Binds the browse to the work area selected now, so the table must be open and selected before
  // the dialog is constructed.
  br->ConnectDb(db::SELECT());
  const Value none;
  br->AddColumnDB(Value::array({
      Value::array({Value(" "), Value("ASORSZ"), none, Value(3)}),
      Value::array({Value("Megnevezés"), Value("AMEGN"), none, Value(17)}),
      Value::array({Value("Érték"), Value::block([](const Args&) {
                      // Runs for each row drawn, so the type and widths come from the same row as
                      // the value.
                      return Value(ertek(fieldText("AERT"), fieldText("ATIP"), fieldInt("AKAR"), fieldInt("ATIZ")));
                    }),
                    none, Value(6)}),
  }));
  // Same condition as the one that disables g_mod in create(); the two must agree, or a row could
  // be modified by one route and not the other.
  if (shell::SZINT(1))
    br->on.itemSelected = [this](const Args&) {
      modosit();
      return Value();
    };
  br->hScroll = false;
  // Both events are needed for the help text to follow the browse: one when the display settles on
  // a row, the other when focus returns.
  br->stableBlock = action([this] { showHelp(); });
  br->FocusBlock(action([this] { showHelp(); }));
  g_mod->Activate(action([this] { modosit(); }));
  g_ki->Activate(action([this] { vege(); }));
  g_m->Activate(action([this] { mmm(); }));
  g_ok->Activate(action([this] { mok(); }));
  pbHelp->mutat = "fixmem";
}

gui::Window& ALLANDO::create() {
  if (Status() == 1) return *this;
  _ALLANDO::create();
  if (Status() != 1) return *this;
  // Control state is set after the base create has succeeded, since it applies to existing
  // windows.
  helpmemo->SetData(Value(std::string()));
  helpmemo->setEditable(false);
  if (!shell::SZINT(1)) g_mod->Disable();
  if (!developerMode()) {
    g_m->hide();
    g_ok->hide();
  }
  return *this;
}

// Needs the dialog to be owned by a shared_ptr already, as ALLANDOK arranges, so it cannot be used
// from the constructor.
Value ALLANDO::self() { return Value(shared_from_this()); }

void ALLANDO::showHelp() {
  shell::SelectedAreaGuard back;
  db::DBSELECTAREA(br->DbSelect());
  helpmemo->SetData(Value(db::fieldGetByName("AHELP").textOr()));
}

// Asks for a new value, runs the row's AVALID condition on it, and stores it only if the condition
// holds and the record stamp allows the write. The private variables must outlive the evaluation,
// so the frame is opened first.
void ALLANDO::modosit() {
  // The check expression reads the new value as xert (stored form) and ujadat (typed).
  platform::PrivateFrame frame;
  frame.declare("xert");
  frame.declare("xval");
  frame.declare("ujadat");
  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(br->DbSelect());
    // With no current row, as in an empty table, there is nothing to modify.
    if (db::DBEOF()) return;
    const std::string atip = fieldText("ATIP");
    const int akar = fieldInt("AKAR"), atiz = fieldInt("ATIZ");
    const std::string aert = fieldText("AERT");
    Value xert;
    std::string picture;
    int length = akar;
    if (atip == "C") {
      // Cut or padded to exactly akar characters: with akar 3, "AB" becomes "AB " and the picture
      // "@K !!!", which turns letters to upper case.
      xert = Value(platform::PADR(aert.substr(0, std::min<std::size_t>(aert.size(), akar)), akar));
      picture = "@K " + std::string(akar, '!');
    } else if (atip == "N") {
      xert = platform::VAL(platform::ALLTRIM(aert));
      picture = "@KR " + shell::NUMMASK(akar, atiz);
    } else {
      // Any type other than C and N is asked for as a date, ten characters wide.
      xert = Value(platform::CTOD(platform::ALLTRIM(aert)));
      picture = "@KD";
      length = 10;
    }
    platform::memvarSet("xert", xert);
    // The value as the question shows it, so that the answer is stored over it only as it was.
    vexa2::kvRecordStamp stamp({{"AERT", platform::ALLTRIM(fieldText("AMEGN")), {}}});
    // Taken before the question opens, so the later comparison covers the whole time the user
    // spends answering.
    stamp.Take();
    const Value answer = kerno::ADATBE(Value(std::string()), Value("érték: "), xert, Value(picture), Value(length), {},
                                       {}, Value(true), Value(false), Value(false), {}, self());
    platform::memvarSet("ujadat", answer);
    // A nil answer means nothing was entered, and neither check nor write takes place.
    if (!answer.isNil()) {
      // Selected again because the question dialog ran in between and the fields below must come
      // from this table.
      db::DBSELECTAREA(br->DbSelect());
      const std::string stored = storedConstant(answer, atip, akar, atiz);
      // From here xert holds the stored text instead of the typed starting value, while ujadat
      // keeps the typed answer.
      platform::memvarSet("xert", Value(stored));
      const std::string check = platform::ALLTRIM(fieldText("AVALID"));
      const std::string row = platform::ALLTRIM(fieldText("ANEV"));
      // An empty AVALID accepts every value.
      const std::string xval = check.empty() ? ".T." : check;
      platform::memvarSet("xval", Value(xval));
      bool valid = false;
      bool evaluated = true;
      try {
        // A text of the table, so a condition's reach: nothing outside the screen.
        valid = platform::eval(platform::compileCondition(xval)).logicalOr(false);
      } catch (const platform::RuntimeError& e) {
        // A check text the evaluator refuses is a run-time error: the handler reports it,
        // and nothing is stored. One that asks for more than a check may is named.
        evaluated = false;
        if (e.error().genCode == platform::gen::NotAllowed) {
          kerno::HIBAUZ(platform::refusedRowMessage("fixmem", row, e.error().description), std::nullopt, self());
        } else {
          platform::ErrorObject error = e.error();
          platform::raise(error);
        }
      }
      db::DBSELECTAREA(br->DbSelect());
      // A check that could not be evaluated was already reported above, so only one that ran and
      // gave false gets the "Hibás adat" message.
      if (evaluated && valid) {
        // Kept, another workstation's value is what the browse shows now.
        if (kerno::RECSTAMP_LOCK(stamp, self()) == vexa2::kvRecordStamp::Outcome::Write) {
          // The event-log line is a write of the value's unit: both stand, or neither.
          journal::JournalUnit unit;
          unit.begin("allando");
          unit.changeLocked([&] { db::fieldPutByName("AERT", Value(stored)); });
          unit.event("", "Rendszerállandók módosítás");
          unit.done();
          // Released only after the unit is done, so the record stays locked until the change is
          // complete.
          db::DBUNLOCK();
        }
      } else if (evaluated) {
        kerno::HIBAUZ("Hibás adat", std::nullopt, self());
      }
    }
  }
  SetFocus(Value(br));
  // Also runs after a cancelled or rejected answer.
  br->refreshall();
}

void ALLANDO::vege() {
  WantToClose(true);
  EndDialog();
}

// Starts editing the help text. The stamp is a member because the edit ends in a separate event,
// when mok() compares the record against it.
void ALLANDO::mmm() {
  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(br->DbSelect());
    helpStamp_ = vexa2::kvRecordStamp(
        {{"AHELP", "Súgó szöveg", [this](const Value& v) { helpmemo->SetData(Value(v.textOr())); }}});
    helpStamp_.Take();
  }
  helpmemo->setEditable(true);
  SetFocus(Value(helpmemo));
}

// Ends the edit begun by mmm(). An empty box writes nothing, so the stored help text stays as it
// was.
void ALLANDO::mok() {
  const std::string text = helpmemo->GetData();
  if (!text.empty()) {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA(br->DbSelect());
    const auto outcome = kerno::RECSTAMP_LOCK(helpStamp_, self());
    // The box stays editable and keeps the focus rules of an open edit, so the user can continue
    // and press ok again.
    if (outcome == vexa2::kvRecordStamp::Outcome::Reread) return;  // still editing
    if (outcome == vexa2::kvRecordStamp::Outcome::Write) {
      journal::saveInUnit("allando", [&] { db::fieldPutByName("AHELP", Value::memo(text)); });
      db::DBUNLOCK();
    }
  }
  helpmemo->setEditable(false);
  SetFocus(Value(br));
}

const platform::ClassInfo& ALLANDO::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("ALLANDO", {&_ALLANDO::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

Value ALLANDOK() {
  // Leaves before the cleanup below is set up, so MENUIR is not called on this path.
  if (shell::MENUTILT()) return Value();
  // Declared before the table is opened so that the cleanup also runs if opening or the dialog
  // throws. Tables are closed before MENUIR runs.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  kerno::NYIT(Value(0), "fixmem");
  db::DBGOTOP();
  groups::showCentred(std::make_shared<ALLANDO>());
  return Value();
}

}  // namespace dorvanw::calendar
