/*
 * Puts the routines that menu texts may call into the evaluator's registry and gives an answer to
 * calls of names it lacks. registerProgramProcedures comes first; registerMissingMenuProcedures
 * then reads the menu table, lets calledNames pick the calls out of its texts, and registers an
 * error-raising routine for each name still absent. callByName takes the same error path for tools
 * reached from C++ code, so an absent tool is told the same way wherever it is called from.
 */
#include "app/shell/procedures.h"

#include <algorithm>
#include <cctype>

#include "app/shell/about.h"
#include "app/shell/byname.h"
#include "app/shell/eventlog.h"
#include "app/shell/mailsend.h"
#include "app/shell/mainwin.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/shell/service.h"
#include "app/common/billhelpers.h"
#include "app/common/menuhint.h"
#include "app/calendar/calendartasks.h"
#include "app/upkeep/entries.h"
#include "app/company/szcim.h"
#include "app/persons/e_torzs.h"
#include "app/orders/igenykar.h"
#include "app/charging/chargerun.h"
#include "app/persons/szurok1.h"
#include "app/groups/groups.h"
#include "app/options/opciok.h"
#include "app/letters/egyklev.h"
#include "app/invoices/invoicedoc.h"
#include "app/orderlists/orderlists.h"
#include "app/payments/befi21.h"
#include "app/accounts/accounts.h"
#include "app/vatlists/vatlists.h"
#include "app/bank/authorizationforms.h"
#include "app/bank/otpcnev.h"
#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodkarb.h"
#include "proclib/syssvc/menubar.h"
#include "proclib/table/nyit.h"
#include "proclib/table/staleindex.h"
#include "proclib/table/ujraind.h"
#include "proclib/tableview/brozer.h"
#include "proclib/textlist/managers.h"

namespace dorvanw::shell {

namespace db = platform::db;
using platform::Value;

// Must run before registerMissingMenuProcedures, which takes a name not registered by then as one
// the program does not have.
void registerProgramProcedures() {
  registerEventLogProcedures();
  registerMenuTaskProcedures();
  registerByNameRoutines();
  registerMailProcedures();
  registerMainWindowProcedures();
  registerServiceProcedures();
  registerAboutProcedures();
  registerKeyFunctions();
  kerno::registerMenuProcedures();
  kerno::registerReindexProcedures();
  // Not a routine for texts but a callback: the message it receives goes through withMenuHint with
  // the reindex entry's constant.
  kerno::setIndexRepairHint([](const std::string& message) { return withMenuHint(message, kMenuReindex); });
  kerno::registerTableViewer();
  kerno::registerTextListProcedures();
  kerno::registerCodeTableProcedures();
  upkeep::registerUpkeepProcedures();
  persons::registerPersonProcedures();
  company::registerCompanyProcedures();
  orders::registerOrderProcedures();
  charging::registerChargingProcedures();
  groups::registerGroupProcedures();
  persons::registerPersonListProcedures();
  options::registerOptionsProcedures();
  letters::registerLetterProcedures();
  calendar::registerCalendarProcedures();
  invoices::registerInvoiceProcedures();
  orderlists::registerOrderListProcedures();
  payments::registerPaymentProcedures();
  accounts::registerAccountProcedures();
  vatlists::registerVatListProcedures();
  bank::registerBankProcedures();
  bank::registerAuthorizationForms();
}

// One pass from left to right, without parsing the expression. "TILTVIZSG() .AND. Kodtar('A(1)')"
// gives TILTVIZSG and KODTAR: AND is followed by a dot, and A stands inside quotes.
std::vector<std::string> calledNames(const std::string& text) {
  std::vector<std::string> names;
  char quote = 0;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    // Holds the closing character being waited for, 0 outside quotes. A quote that is not closed
    // swallows the rest of the text.
    if (quote) {
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '"' || c == '\'' || c == '[') {
      quote = c == '[' ? ']' : c;
      ++i;
      continue;
    }
    // The cast matters: a byte above 127 in a signed char would be a negative argument, which
    // isalpha does not allow.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      const std::size_t start = i;
      while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
      // Only j runs over the blanks, so "F (x)" counts as a call too. The scan itself goes on
      // right after the name, and calls among the arguments are found in their turn.
      std::size_t j = i;
      while (j < text.size() && text[j] == ' ') ++j;
      // alias->name and M->name are not calls.
      const bool afterArrow = start >= 2 && text.compare(start - 2, 2, "->") == 0;
      if (j < text.size() && text[j] == '(' && !afterArrow) {
        // Upper-cased before the search, so that Kodtar and KODTAR count as one name.
        const std::string name = platform::UPPER(text.substr(start, i - start));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
      continue;
    }
    ++i;
  }
  return names;
}

Value raiseUnknownProcedure(const std::string& name) {
  platform::ErrorObject e;
  e.genCode = platform::gen::UnknownFunction;
  e.subSystem = "DORVANW";
  e.description = "Ismeretlen eljárás: " + name + " (a feladat még nem érhető el)";
  e.operation = name;
  // Lets the handler choose to go on; raise then returns and the caller gets NIL.
  e.canDefault = true;
  platform::raise(e);
  return Value();
}

// The arguments are expression text, not values: ",,.F." for KODKARBHIV evaluates
// KODKARBHIV(,,.F.), with the first two left out.
Value callByName(const std::string& name, const std::string& arguments) {
  if (!platform::isRegistered(name)) return raiseUnknownProcedure(name);
  return platform::evalText(name + "(" + arguments + ")");
}

std::vector<std::string> registerMissingMenuProcedures() {
  std::vector<std::string> texts;
  {
    // Declared before the closing guard and so destroyed after it: the menu table is closed while
    // its own area is still selected, and only then is the earlier area selected again.
    SelectedAreaGuard back;
    kerno::NYIT(Value(0), platform::pub<std::string>("pub_menu"), false, std::string("mfnames"), true);
    ScopeExit close([] { db::DBCLOSEAREA(); });
    for (; !db::DBEOF(); db::DBSKIP()) {
      texts.push_back(db::fieldGetByName("PRC").textOr());
      texts.push_back(db::fieldGetByName("ENABLED").textOr());
    }
  }
  // The names are worked out from the collected texts, with the menu table already closed.
  std::vector<std::string> missing;
  for (const std::string& t : texts) {
    for (const std::string& name : calledNames(t)) {
      if (platform::isRegistered(name) || std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
      missing.push_back(name);
      // The name is captured by copy, because the loop's string is gone by the time a menu row
      // calls the routine. Arguments are ignored.
      platform::registerFunction(name, 0, -1, 'U', false,
                                 [name](const platform::Args&) { return raiseUnknownProcedure(name); });
      // It does nothing but tell the error handler, so a menu row may call it as it would a
      // task: the user learns which task the program does not have.
      platform::allowMenuTask(name);
    }
  }
  return missing;
}

}  // namespace dorvanw::shell
