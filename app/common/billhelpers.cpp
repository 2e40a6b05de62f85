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
#include "platform/sys/stepcode.h"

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

// The last two equal amounts' bytes found to be a number, per thread, as a field of 8 to 16
// bytes is read: its first and last eight. A person's day lines hold the same few amounts
// again and again (two menus or fee types in turn), and every line the run settles is asked
// for twice (both images of its change): the same bytes again pass by word comparisons
// instead of the form's test.
struct SoundAmount {
  std::size_t len = 0;
  std::uint64_t head = 0, tail = 0;
};
struct SoundAmounts {
  SoundAmount last[2];
  unsigned next = 0;  // the one a new amount takes
};
// (The program's own thread-local, not a loaded library's: read without a call.)
[[gnu::tls_model("initial-exec")]] thread_local SoundAmounts t_soundAmounts;

// lineStateOf's amounts where they are not the bytes last found sound: alike bytes that are
// a number settle the line, other bytes are read as numbers (garbage is read by value,
// which tells it as damage).
[[gnu::noinline]] std::string_view amountsStateOf(const platform::db::DbfFile& dbf, const char* rec,
                                                  const int* fields) {
  const platform::db::FieldInfo& tadag = dbf.fields()[static_cast<std::size_t>(fields[2])];
  const platform::db::FieldInfo& stadag = dbf.fields()[static_cast<std::size_t>(fields[3])];
  const auto len = static_cast<std::size_t>(tadag.len);
  const char* a = rec + tadag.offset;
  if (tadag.len == stadag.len && std::memcmp(a, rec + stadag.offset, len) == 0 &&
      platform::db::numberFieldForm(std::string_view(a, len))) {
    if (len >= 8 && len <= 16) {
      SoundAmounts& known = t_soundAmounts;
      SoundAmount& slot = known.last[known.next];
      known.next ^= 1;
      slot.len = len;
      std::memcpy(&slot.head, a, 8);
      std::memcpy(&slot.tail, a + len - 8, 8);
    }
    return " ";
  }
  return sameAmountsOf(dbf, rec, fields) ? " " : "K";
}

// The state read from the record bytes of a day-line table, for index keys that call
// INDI6(): fields are UTALT, ZARVA, TADAG and STADAG. lineState's decision, asked twice
// for every day line the run settles (both images of its change): each field is looked
// at only once the one before it left the state open.
PLATFORM_CHARGE_CODE std::string_view lineStateOf(const platform::db::DbfFile& dbf, const char* rec, const int* fields) {
  const platform::db::FieldInfo* all = dbf.fields().data();
  const platform::db::FieldInfo& utalt = all[fields[0]];
  for (const char* p = rec + utalt.offset, *e = p + utalt.len; p != e; ++p)
    if (*p != ' ') return "K";
  const platform::db::FieldInfo& zarva = all[fields[1]];
  if (zarva.len != 1 || rec[zarva.offset] != '*') return "K";
  const platform::db::FieldInfo& tadag = all[fields[2]];
  const platform::db::FieldInfo& stadag = all[fields[3]];
  const auto len = static_cast<std::size_t>(tadag.len);
  if (tadag.len == stadag.len && len >= 8 && len <= 16) {
    const char* a = rec + tadag.offset;
    const char* b = rec + stadag.offset;
    std::uint64_t head, tail, otherHead, otherTail;
    std::memcpy(&head, a, 8);
    std::memcpy(&tail, a + len - 8, 8);
    std::memcpy(&otherHead, b, 8);
    std::memcpy(&otherTail, b + len - 8, 8);
    if (head == otherHead && tail == otherTail)
      for (const SoundAmount& k : t_soundAmounts.last)
        if (k.len == len && k.head == head && k.tail == tail) return " ";
  }
  return amountsStateOf(dbf, rec, fields);
}

}  // namespace

PLATFORM_CHARGE_CODE bool lineOpen(const platform::db::WorkArea& a) {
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
