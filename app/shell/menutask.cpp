#include "app/shell/menutask.h"

#include "app/shell/mainwin.h"

#include "app/journal/journalunit.h"
#include "app/journal/undo.h"

#include <memory>
#include <string>

#include "classlib/appsvc/app.h"
#include "classlib/appwin/kvmenu.h"
#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/gui/events.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace dorvanw::shell {

using platform::Value;

namespace {

std::shared_ptr<vexa2::kvMenu> mainMenu() { return std::dynamic_pointer_cast<vexa2::kvMenu>(vexa2::APPMENU()); }

Value publicList(const char* name) {
  const auto v = platform::memvarGet(name);
  return v && v->isArray() ? *v : Value::array();
}

// The invoicing year follows the calendar: a program left running over New Year numbers
// the next task's invoices with the new year.
void refreshInvoiceYear() { platform::setPub("ctargyev", Value(platform::STR(platform::YEAR(platform::DATE()), 4))); }

}  // namespace

bool TILTVIZSG() { return true; }
bool TILTBE(std::optional<bool>, std::optional<bool>) { return true; }
bool TILTKI() { return true; }

bool MENUTILT(bool check) {
  if (check && !TILTVIZSG()) return true;
  if (auto menu = mainMenu()) {
    menu->enableItem(publicList("pub_tiltmen"));
    menu->disableAllItem();
  }
  platform::setPub("kilephet", Value(false));
  refreshInvoiceYear();
  platform::gui::setTaskBusy(true);
  return false;
}

void MENUIR() {
  platform::gui::setTaskBusy(false);
  // The task is over: whatever its boxes were to tell of its own undo, they have told.
  journal::undoneTold();
  journal::closingUnsureOver();
  Value tiltmen = Value::array();
  const Value entries = publicList("pub_menutomb");  // may be a new empty array: keep it for the loop
  for (const Value& entry : entries.items()) {
    if (!entry.isArray() || entry.items().size() < 3) continue;
    const Value& recno = entry.items()[0];
    const std::string expr = platform::ALLTRIM(entry.items()[1].textOr());
    if (expr.empty()) continue;
    Value v;
    try {
      v = platform::eval(platform::compileCondition(expr));
    } catch (const platform::RuntimeError& e) {
      // A row that asks for more than a condition may (the menu build turned it off and told
      // of it) stays off.
      if (e.error().genCode == platform::gen::NotAllowed) {
        tiltmen.items().push_back(recno);
        continue;
      }
      // A text that does not compile is a run-time error like any other: the handler
      // decides, and the item stays enabled when the program goes on.
      platform::ErrorObject error = e.error();
      platform::raise(error);
      continue;
    }
    if (v.isLogical() && !v.logical()) tiltmen.items().push_back(recno);
  }
  platform::setPub("pub_tiltmen", tiltmen);
  if (auto menu = mainMenu()) {
    menu->enableAllItem();
    // The pull-down of the item chosen last is not dropped again: a menu found open after a
    // dialog closed swallowed the user's next click. The item stays remembered (pub_menukod).
    menu->disableItem(tiltmen);
  }
  vexa2::SETSTATUSMESSAGE("");
  platform::setPub("kilephet", Value(true));
  taskEnded();  // a session's end asked for meanwhile
}

// The tasks a menu row may start: those the installation's menu rows call (data/menufile.txt
// and the rows the upgrade steps add). A row of the menu table calling anything else (its
// table may be written by another user of the shared folder) stays off.
const std::vector<std::string>& menuTasks() {
  static const std::vector<std::string> tasks{
      "about",     "adatbjav",  "afakarb",   "allandok",  "atad_otp",   "atadelsz",  "athely",    "atvetel",
      "bcnev",     "befizet",   "cikkek",    "csbeall",   "csopigkar",  "csopiguj",  "csopmod",   "e_indhiv",
      "e_menthiv", "e_tolthiv", "e_torzs",   "egyenleg",  "egyklev",    "elut_karb", "eslek",     "felszob",
      "fizet",     "fmod",      "grahiv",    "igeny_lis", "igenykar",   "igmenu",    "igtakarit", "jelszokar",
      "kiszam",    "kodjav",    "kodtar",    "korigal",   "lis_afa",    "lis_afa2",  "lis_fiz",   "lis_ossz",
      "lis_rezs",  "lisbef",    "lisered",   "lisfoly",   "liskinem",   "lisszla",   "menumod",   "nyomtathiv",
      "opciokarb", "otpcnev",   "otpepit",   "otplis",    "otpmasolat", "otpszer",   "otpvissza", "s_auto",
      "s_autolis", "szcim",     "szmasol",   "sztorno",   "terdij",     "torzsli",   "ujraindhiv", "unapt",
      "urlap",     "visszafiz"};
  return tasks;
}

void registerMenuTaskProcedures() {
  for (const std::string& t : menuTasks()) platform::allowMenuTask(t);
  // A task an open ended (its box said the task did not start) leaves its bracket closed,
  // unless its own end already closed it while the task unwound.
  kerno::taskEndedByOpen() = [] {
    // What a unit of the task had written before damage stopped it is taken back now, before
    // the clerk goes on (to the restore the box offered, say), and told.
    // The undo judges each step by the bytes its lines recorded, a damaged value among them
    // as the unit's line read it (a sum that never reached its record is seen so): a look at
    // what the file holds, which only puts back what the unit itself wrote.
    if (journal::brokenUnits()) {
      const platform::db::ValuesShownOnly look;
      (void)journal::undoAfterFailedWrite();
      journal::tellUndone();
    }
    const auto free = platform::memvarGet("kilephet");
    if (!free || !free->isLogical() || !free->logical()) MENUIR();
  };
  platform::registerFunction("MENUTILT", 0, 1, 'L', false,
                             [](const platform::Args& a) { return Value(MENUTILT(a[0].logicalOr(true))); });
  platform::registerFunction("MENUIR", 0, 0, 'U', false, [](const platform::Args&) {
    MENUIR();
    return Value();
  });
  platform::registerFunction("TILTVIZSG", 0, 0, 'L', true, [](const platform::Args&) { return Value(TILTVIZSG()); });
  platform::registerFunction("TILTBE", 0, 2, 'L', false, [](const platform::Args&) { return Value(TILTBE()); });
  platform::registerFunction("TILTKI", 0, 0, 'L', false, [](const platform::Args&) { return Value(TILTKI()); });
}

}  // namespace dorvanw::shell
