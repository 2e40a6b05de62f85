#include "app/common/billhelpers.h"

#include "app/common/counters.h"
#include "app/shell/idcheck.h"
#include "app/shell/lookups.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"

namespace dorvanw {

using platform::Value;

std::string INDI6() {
  namespace db = platform::db;
  const std::string utalt = db::fieldGetByName("UTALT").textOr();
  const std::string zarva = db::fieldGetByName("ZARVA").textOr();
  const double tadag = db::fieldGetByName("TADAG").numOr();
  const double stadag = db::fieldGetByName("STADAG").numOr();
  const bool utaltEmpty = utalt.find_first_not_of(' ') == std::string::npos;
  return utaltEmpty && zarva == "*" && tadag == stadag ? " " : "K";
}

void registerKeyFunctions() {
  platform::registerFunction("INDI6", 0, 0, 'C', true, [](const platform::Args&) { return Value(INDI6()); });
  registerCounterFunctions();
  shell::registerLookupFunctions();
  shell::registerIdCheckFunctions();
}

}  // namespace dorvanw
