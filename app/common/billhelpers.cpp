#include "app/common/billhelpers.h"

#include <cstdint>
#include <cstring>

#include "app/common/counters.h"
#include "app/shell/idcheck.h"
#include "app/shell/lookups.h"
#include "platform/core/eval.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/keyexpr.h"

namespace dorvanw {

using platform::Value;

namespace {

// A line's state from its fields' bytes: the flags compared as the record holds them, and
// the amounts, alike as bytes on a settled line, only read as numbers when they are not.
template <class SameAmounts>
const char* lineState(std::string_view utalt, std::string_view zarva, std::string_view tadag, std::string_view stadag,
                      SameAmounts sameAmounts) {
  if (utalt.find_first_not_of(' ') != std::string_view::npos || zarva != "*") return "K";
  // The same bytes are the same amount only where they are one: garbage is read by value,
  // which tells it as damage.
  if (tadag == stadag && platform::db::numberFieldForm(tadag)) return " ";
  return sameAmounts() ? " " : "K";
}

// The amounts of a line whose bytes differ, read as numbers (lineStateOf's rare case).
[[gnu::noinline]] bool sameAmountsOf(const platform::db::DbfFile& dbf, const char* rec, const int* fields) {
  return dbf.getField(rec, fields[2]).numOr() == dbf.getField(rec, fields[3]).numOr();
}

// The state read from the record bytes of a day-line table, for index keys that call
// INDI6(): fields are UTALT, ZARVA, TADAG and STADAG. lineState's decision, asked twice
// for every day line the run settles (both images of its change): each field is looked
// at only once the one before it left the state open.
std::string_view lineStateOf(const platform::db::DbfFile& dbf, const char* rec, const int* fields) {
  const platform::db::FieldInfo* all = dbf.fields().data();
  const platform::db::FieldInfo& utalt = all[fields[0]];
  for (const char* p = rec + utalt.offset, *e = p + utalt.len; p != e; ++p)
    if (*p != ' ') return "K";
  const platform::db::FieldInfo& zarva = all[fields[1]];
  if (zarva.len != 1 || rec[zarva.offset] != '*') return "K";
  const platform::db::FieldInfo& tadag = all[fields[2]];
  const platform::db::FieldInfo& stadag = all[fields[3]];
  const auto len = static_cast<std::size_t>(tadag.len);
  if (tadag.len == stadag.len && std::memcmp(rec + tadag.offset, rec + stadag.offset, len) == 0 &&
      platform::db::numberFieldForm(std::string_view(rec + tadag.offset, len)))
    return " ";
  return sameAmountsOf(dbf, rec, fields) ? " " : "K";
}

}  // namespace

bool lineOpen(const platform::db::WorkArea& a) {
  // Index keys of the day lines read the record's bytes without this (lineStateOf); the
  // fields are found once per opened table.
  if (!a.used()) return true;
  struct Fields {
    std::uint64_t stamp = 0;
    int utalt = 0, zarva = 0, tadag = 0, stadag = 0;
  };
  static Fields f;
  if (f.stamp != a.stamp()) f = {a.stamp(), a.fieldPos("UTALT"), a.fieldPos("ZARVA"), a.fieldPos("TADAG"), a.fieldPos("STADAG")};
  return *lineState(a.fieldBytes(f.utalt), a.fieldBytes(f.zarva), a.fieldBytes(f.tadag), a.fieldBytes(f.stadag),
                    [&] { return a.fieldGet(f.tadag).numOr() == a.fieldGet(f.stadag).numOr(); }) == 'K';
}

std::string INDI6() { return lineOpen(platform::db::Workspace::current().currentArea()) ? "K" : " "; }

void registerKeyFunctions() {
  platform::registerFunction("INDI6", 0, 0, 'C', true, [](const platform::Args&) { return Value(INDI6()); });
  platform::db::registerRecordKeyFunction("INDI6", {"UTALT", "ZARVA", "TADAG", "STADAG"}, lineStateOf);
  registerCounterFunctions();
  shell::registerLookupFunctions();
  shell::registerIdCheckFunctions();
}

}  // namespace dorvanw
