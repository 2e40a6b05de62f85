#include "app/common/codelookup.h"
#include "app/common/period.h"
#include "app/orders/csoport.h"
#include "app/orders/igcsmeg.h"
#include "app/orders/igenykar.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/msgbox/wait.h"
#include "proclib/table/nyit.h"

namespace dorvanw::orders {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

namespace {

// The tables of both group tasks after the period, atorzs in its group order.
void openGroupTables() {
  kerno::NYIT(Value(0), "igtorzs");
  kerno::NYIT(Value(0), "inka");
  kerno::NYIT(Value(0), "TERITFT", std::nullopt, std::nullopt, true);
  NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  NYIT_EXTRA(Value(0), "MENU", false, std::nullopt, true);
  kerno::NYIT(Value(0), "igmenu", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  db::DBSETORDER(2);
  db::DBGOTOP();
}

// Shows a group form modally over the application window; true when it ended with true.
template <class Form>
bool showGroupForm(GroupTask& t, kerno::Progress& progress) {
  auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
  auto form = std::make_shared<Form>(t, gui::AppDesktop(), app);
  form->SetModal();
  form->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), form);
  progress.stop();
  const bool ok = form->ShowModal().logicalOr(false);
  if (form->Status() == 1) form->destroy();
  return ok;
}

// The period (mode 1 a start with its month-long end, 2 a month), the tables, then the form
// again and again until it ends with false; the first faulty menu is reported each time.
template <class Form>
void runGroupTask(int periodMode) {
  GroupTask t;
  if (shell::MENUTILT()) return;
  shell::ScopeExit release([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  kerno::NYIT(Value(0), "fixmem");
  t.f_fonap = shell::seekKey(Value(" 53")) ? platform::TRIM(db::fieldGetByName("AERT").textOr()) : std::string();
  kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
  if (!FOZOSNAP(periodMode, t.period)) return;
  kerno::Progress progress;
  t.alapnap = t.period.tnapok;
  t.qfej = kGroupTitle;
  openGroupTables();
  bool fromTop = true;
  do {
    menusHaveLetters(fromTop);
    fromTop = false;
  } while (showGroupForm<Form>(t, progress));
}

}  // namespace

void CSOPIGKAR() { runGroupTask<IGCSMEG>(1); }

void CSOPIGUJ() { runGroupTask<IGCSUJ1>(2); }

}  // namespace dorvanw::orders
