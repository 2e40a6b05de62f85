#include "app/persons/e_torzs.h"

#include <cctype>
#include <string>

#include "app/common/codelookup.h"
#include "app/journal/undo.h"
#include "app/persons/dolgjav.h"
#include "app/persons/ember_val.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"
#include "proclib/table/staleindex.h"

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
  // A person's modify or a group's add broken off on any workstation is undone before the
  // persons are read.
  journal::recoverBrokenUnits();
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

  // Names changed: the invoice headers' indexes that read names are rebuilt once, at the end.
  if (task.nevvalt) rebuildNameIndexes();
  return Value();
}

namespace {

// A key expression that reads a person's name: the field NEV (a word of its own, not a part
// of another name), or a field of another table through its alias, which may be the name.
bool readsName(const std::string& key) {
  const std::string k = platform::UPPER(key);
  if (k.find("->") != std::string::npos) return true;
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = k.find("NEV"); at != std::string::npos; at = k.find("NEV", at + 1))
    if ((at == 0 || !word(k[at - 1])) && (at + 3 >= k.size() || !word(k[at + 3]))) return true;
  return false;
}

}  // namespace

bool rebuildNameIndexes() {
  shell::SelectedAreaGuard back;
  if (!kerno::NYIT(Value(0), "szlafej", false, std::string("NEVVALT"), true)) return false;
  bool wanted = false;
  for (int i = 1; i <= db::ORDCOUNT(); ++i) wanted = wanted || readsName(db::ORDKEY(i));
  db::DBCLOSEAREA();
  if (!wanted) return true;
  const std::string table = kerno::tableDirectory("SZLAFEJ") + "szlafej";
  if (!kerno::NYIT_ALONE("szlafej", std::string("NEVVALT"))) {
    kerno::tellIndexOutOfStep(table);
    return false;
  }
  db::DBREINDEX();
  db::DBCLOSEAREA();
  return true;
}

void registerPersonProcedures() {
  platform::registerFunction("E_TORZS", 0, 1, 'U', false, [](const platform::Args& a) {
    return E_TORZS(static_cast<int>(a[0].numOr(1)));
  });
}

}  // namespace dorvanw::persons
