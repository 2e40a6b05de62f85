#include "app/shell/menutask.h"

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/time/dates.h"
#include "proclib/table/reclock.h"
#include "proclib/table/nyit.h"

namespace dorvanw::shell {

namespace db = platform::db;
using platform::Value;

bool MENUTILT(bool /*check*/) {
  platform::setPub("kilephet", Value(false));
  return false;
}

void MENUIR() { platform::setPub("kilephet", Value(true)); }

void ESEMIR(const std::string& text, const std::string& kind) {
  const int previous = db::SELECT();
  const bool opened = db::SELECT("ESEMENY") == 0;
  if (opened) {
    kerno::NYIT(Value(0), "esemeny");
  } else {
    db::DBSELECTAREA("ESEMENY");
  }
  kerno::ADD_REC();
  std::string t = text;
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  db::fieldPutByName("EDATUM", Value(platform::DATE()));
  db::fieldPutByName("EORA", Value(platform::TIME()));
  db::fieldPutByName("EKIT", Value(kind));
  db::fieldPutByName("ESZOV", Value(t));
  db::DBUNLOCK();
  if (opened) db::DBCLOSEAREA();
  db::DBSELECTAREA(previous);
}

}  // namespace dorvanw::shell
