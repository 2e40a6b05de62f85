#include "app/persons/e_torzs.h"

#include "app/common/codelookup.h"
#include "app/persons/dolgjav.h"
#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"

namespace dorvanw::persons {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Value;

Value E_TORZS(int mode) {
  PersonTask task;
  if (shell::MENUTILT()) return Value();
  shell::ScopeExit release([] {
    db::DBCLOSEALL();
    shell::MENUIR();
  });
  task.bizktmb = discountChoices();
  NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  task.ebedtmb = deliveryChoices();
  kerno::NYIT(Value(0), "ment_ink");
  kerno::NYIT(Value(0), "atorzs");

  while (true) {
    const int action = EMBER_VAL(mode, task.mszsz);
    if (action <= 0) break;
    for (const char* table : {"inka", "igtorzs", "archivt", "szamla"}) shell::MYSELECT(table);
    for (const char* table : {"fizmod", "terites"}) shell::MYSELECT(table, false, std::nullopt, true);
    task.kor_etk.clear();
    task.kor_etk_biz.clear();
    task.kor_ebe.clear();
    task.kor_ebe_biz.clear();
    db::DBSELECTAREA("ATORZS");
    auto app = std::dynamic_pointer_cast<gui::Window>(vexa2::GETAPP());
    auto form = std::make_shared<DOLGJAV>(task, gui::AppDesktop(), app);
    form->SetModal();
    form->mod = action;
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form);
    form->ShowModal();
  }

  if (task.nevvalt) {
    // Names changed: the invoice headers are reindexed once, at the end.
    kerno::NYIT(Value(0), "szlafej", true);
    db::DBREINDEX();
  }
  return Value();
}

void registerPersonProcedures() {
  platform::registerFunction("E_TORZS", 0, 1, 'U', false, [](const platform::Args& a) {
    return E_TORZS(static_cast<int>(a[0].numOr(1)));
  });
}

}  // namespace dorvanw::persons
