/*
 * Keeps the run-wide settings in one table keyed by number, built with its start values at first
 * use and guarded by a mutex. Access by name turns the name into a number and then takes the same
 * path as access by number. Three logical settings are mirrored in atomics, refreshed together
 * with the table, so reading them takes no lock. Settings has no fields of its own, so all its
 * instances work on the same state.
 */
#include "platform/core/settings.h"
#include "platform/sys/stepcode.h"

#include <atomic>
#include <map>
#include <mutex>

namespace platform {

namespace {
// A number without an entry here reads NIL until it is set: "PATH" gives 6, which has none. The
// values for Deleted, Century and Softseek must match the starting values of the atomics below, as
// nothing copies them across.
std::map<int, Value> defaults() {
  return {
      {set::Exact, false},  {set::Decimals, 2},  {set::Exclusive, false}, {set::Softseek, false},
      {set::Deleted, true}, {set::Console, false}, {set::Insert, false},  {set::Century, true},
      {set::Bell, false},   {set::Confirm, true},  {set::Scoreboard, false}, {set::Wrap, true},
      {41, 0},              {set::Charset, 1},
  };
}
std::mutex g_mutex;
// SET DELETED is read at every move of every work area: kept apart from the table too.
std::atomic<bool> g_deleted{true};
// SET CENTURY is read by every DTOC, and so for every day-line key the table engine works out.
std::atomic<bool> g_century{true};
// SET SOFTSEEK is read by every seek.
std::atomic<bool> g_softseek{false};
}  // namespace

// Call it with g_mutex held: the map it returns has no lock of its own.
static std::map<int, Value>& table() {
  static std::map<int, Value> t = defaults();
  return t;
}

Value Settings::get(int n) const {
  std::lock_guard lock(g_mutex);
  // find rather than [], so that reading an unset number adds no entry.
  auto it = table().find(n);
  return it == table().end() ? Value() : it->second;
}

Value Settings::set(int n, Value value) {
  Value previous;
  {
    std::lock_guard lock(g_mutex);
    // Read and write share one lock, so previous is exactly the value replaced, NIL for a number
    // not set before.
    previous = table()[n];
    table()[n] = value;
    // The table keeps whatever it is given, but the mirror needs a logical: setting 11 to NIL
    // stores NIL, while deleted() then answers true.
    if (n == set::Deleted) g_deleted.store(value.logicalOr(true), std::memory_order_relaxed);
    if (n == set::Century) g_century.store(value.logicalOr(true), std::memory_order_relaxed);
    if (n == set::Softseek) g_softseek.store(value.logicalOr(false), std::memory_order_relaxed);
  }
  return previous;
}

int settingNumber(std::string_view name) {
  static const struct {
    const char* name;
    int number;
  } names[] = {
      {"EXACT", 1},        {"FIXED", 2},       {"DECIMALS", 3},     {"DATEFORMAT", 4},
      {"EPOCH", 5},        {"PATH", 6},        {"DEFAULT", 7},      {"EXCLUSIVE", 8},
      {"SOFTSEEK", 9},     {"UNIQUE", 10},     {"DELETED", 11},     {"CANCEL", 12},
      {"DEBUG", 13},       {"TYPEAHEAD", 14},  {"COLOR", 15},       {"CURSOR", 16},
      {"CONSOLE", 17},     {"ALTERNATE", 18},  {"ALTFILE", 19},     {"DEVICE", 20},
      {"EXTRA", 21},       {"EXTRAFILE", 22},  {"PRINTER", 23},     {"PRINTFILE", 24},
      {"MARGIN", 25},      {"BELL", 26},       {"CONFIRM", 27},     {"ESCAPE", 28},
      {"INSERT", 29},      {"EXIT", 30},       {"INTENSITY", 31},   {"SCOREBOARD", 32},
      {"DELIMITERS", 33},  {"DELIMCHARS", 34}, {"WRAP", 35},        {"MESSAGE", 36},
      {"MCENTER", 37},     {"SCROLLBREAK", 38}, {"CENTURY", 40},    {"CHARSET", 43},
  };
  // Whole names only: lengths must agree, then ASCII small letters of the asked name are raised,
  // so "deleted" gives 11 and "DEL" gives 0.
  for (const auto& n : names) {
    std::string_view k(n.name);
    if (k.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.size() && same; ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      same = c == k[i];
    }
    if (same) return n.number;
  }
  return 0;
}

Value Settings::get(std::string_view name) const {
  int n = settingNumber(name);
  return n ? get(n) : Value();
}

Value Settings::set(std::string_view name, Value value) {
  int n = settingNumber(name);
  return n ? set(n, std::move(value)) : Value();
}

PLATFORM_STEP_CODE bool Settings::deleted() const { return g_deleted.load(std::memory_order_relaxed); }
bool Settings::century() const { return g_century.load(std::memory_order_relaxed); }
bool Settings::softseek() const { return g_softseek.load(std::memory_order_relaxed); }
bool Settings::exclusive() const { return get(set::Exclusive).logicalOr(false); }
bool Settings::insert() const { return get(set::Insert).logicalOr(false); }
// A value that is not a number counts as 2, and a fraction is cut off: 2.9 gives 2.
int Settings::decimals() const { return static_cast<int>(get(set::Decimals).numOr(2)); }

PLATFORM_STEP_CODE Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace platform
