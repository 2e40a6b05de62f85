#include "app/common/billhelpers.h"

#include <cstdint>

#include "app/common/counters.h"
#include "app/shell/idcheck.h"
#include "app/shell/lookups.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"

namespace dorvanw {

using platform::Value;

std::string INDI6() {
  // Part of a day-line index key, so computed for every changed line: the fields are found
  // once per opened table, the flags compared as the record holds them, and the amounts,
  // alike as bytes on a settled line, only read when they are not.
  const auto& a = platform::db::Workspace::current().currentArea();
  if (!a.used()) return "K";
  struct Fields {
    std::uint64_t stamp = 0;
    int utalt = 0, zarva = 0, tadag = 0, stadag = 0;
  };
  static Fields f;
  if (f.stamp != a.stamp()) f = {a.stamp(), a.fieldPos("UTALT"), a.fieldPos("ZARVA"), a.fieldPos("TADAG"), a.fieldPos("STADAG")};
  const std::string_view utalt = a.fieldBytes(f.utalt);
  if (utalt.find_first_not_of(' ') != std::string_view::npos || a.fieldBytes(f.zarva) != "*") return "K";
  if (f.tadag > 0 && f.stadag > 0 && a.fieldBytes(f.tadag) == a.fieldBytes(f.stadag)) return " ";
  return a.fieldGet(f.tadag).numOr() == a.fieldGet(f.stadag).numOr() ? " " : "K";
}

void registerKeyFunctions() {
  platform::registerFunction("INDI6", 0, 0, 'C', true, [](const platform::Args&) { return Value(INDI6()); });
  registerCounterFunctions();
  shell::registerLookupFunctions();
  shell::registerIdCheckFunctions();
}

}  // namespace dorvanw
