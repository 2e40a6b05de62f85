#include "proclib/table/indexgen.h"

#include "classlib/appsvc/app.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "proclib/msgbox/csikbox.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

void INDEXGEN(const std::string& key, const std::string& indexPath, CSIKBOX* window) {
  PLATFORM_FRAME("INDEXGEN");
  vexa2::SETSTATUSMESSAGE(indexPath + " indexépítés", std::nullopt, Value(0));
  std::string file = db::hasExtension(indexPath) ? indexPath : indexPath + ".ntx";
  if (platform::sys::FILE(file)) platform::sys::FERASE(file);
  if (window) {
    window->indul(db::LASTREC(), indexPath + " indexépítés  %");
    // The bar moves at every record by the build's own step, not inside the key: the key
    // stays its text, which the build writes straight from the record where it can.
    db::OrderCondition step;
    step.evalBlock = Value::block(
        [window](const platform::Args&) {
          CSIKHUZ(window);
          return Value(true);
        },
        "CSIKHUZ()");
    step.interval = 1;
    db::ORDCONDSET(step);
  }
  db::DBCREATEINDEX(file, key);
  if (window) window->settitle("Index ellenőrzés...");
  vexa2::SETSTATUSMESSAGE(" ", std::nullopt, Value(0));
  db::ORDLISTCLEAR();
  db::ORDLISTADD(file);
  db::DBGOTOP();
}

Value CSIKHUZ(CSIKBOX* window, const Value&) {
  if (window) window->halad(db::RECNO());
  return Value("");
}

}  // namespace kerno
