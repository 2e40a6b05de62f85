#include "proclib/table/indexgen.h"

#include "classlib/appsvc/app.h"
#include "platform/core/eval.h"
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
    platform::Expr expr = platform::compile(key);
    Value block = Value::block(
        [expr, window](const platform::Args&) {
          Value v = platform::eval(expr);
          CSIKHUZ(window);
          return v;
        },
        key);
    db::DBCREATEINDEX(file, key, block);
    window->settitle("Index ellenőrzés...");
  } else {
    db::DBCREATEINDEX(file, key);
  }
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
