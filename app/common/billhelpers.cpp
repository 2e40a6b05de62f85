#include "app/common/billhelpers.h"

#include "app/common/counters.h"
#include "app/shell/idcheck.h"
#include "app/shell/lookups.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"

namespace dorvanw {

using platform::Value;

std::string INDI6() {
  // Part of a day-line index key, so computed for every changed line: the flag fields are
  // compared as the record holds them, and the amounts read only for a settled line.
  const auto& a = platform::db::Workspace::current().currentArea();
  if (!a.used()) return "K";
  const std::string_view utalt = a.fieldBytes(a.fieldPos("UTALT"));
  if (utalt.find_first_not_of(' ') != std::string_view::npos || a.fieldBytes(a.fieldPos("ZARVA")) != "*") return "K";
  return a.fieldGet("TADAG").numOr() == a.fieldGet("STADAG").numOr() ? " " : "K";
}

void registerKeyFunctions() {
  platform::registerFunction("INDI6", 0, 0, 'C', true, [](const platform::Args&) { return Value(INDI6()); });
  registerCounterFunctions();
  shell::registerLookupFunctions();
  shell::registerIdCheckFunctions();
}

}  // namespace dorvanw
