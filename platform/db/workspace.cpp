/*
 * Keeps each thread's numbered work areas, makes them on demand and finds them by number or alias.
 * Closing an area only leaves it unused: the object stays in areas_ until the workspace is
 * destroyed, so the raw pointers cached for quick lookup stay valid. Each cached answer is checked
 * against the area's present state before use. The field source is switched together with the
 * thread's workspace, so that field reads follow the selected areas.
 */
#include "platform/db/workspace.h"

#include <atomic>
#include <exception>

#include "platform/core/errorsys.h"
#include "platform/core/settings.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

namespace {
// Counts from 1, so 0 is left for areaStamp to return where no area was made.
std::atomic<std::uint64_t> g_stamp{1};

// Names of fields, aliases and orders are ASCII: upper case without the locale keeps the
// lookups by name (every field read and write by name goes through one) cheap.
char up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The result points into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}
}  // namespace

// Blanks are not trimmed here, so "CUST " differs from "cust"; findAlias trims its argument first.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return false;
  return true;
}

std::string upperName(std::string_view s) {
  std::string out(trimmed(s));
  for (auto& c : out) c = up(c);
  return out;
}

std::uint64_t Workspace::nextStamp() { return g_stamp.fetch_add(1); }

Workspace::Workspace() = default;

namespace detail {
thread_local Workspace* t_workspace [[gnu::tls_model("initial-exec")]] = nullptr;
}  // namespace detail

// Areas are closed while they can still be reached. An exception must not leave a destructor, so a
// failed close is swallowed. The raw pointers are cleared before the areas they point to.
Workspace::~Workspace() {
  try {
    closeAll();
  } catch (...) {
  }
  lastArea_ = nullptr;
  direct_.fill(nullptr);
  areas_.clear();
  if (fieldSource() == this) setFieldSource(nullptr);
  if (detail::t_workspace == this) detail::t_workspace = nullptr;
}

// The thread's own workspace is made at the first call and lives until the thread ends. A field
// source that points elsewhere is set back to the installed workspace on every call.
Workspace& Workspace::install() {
  Workspace* w = detail::t_workspace;
  if (!w) {
    thread_local Workspace ws;
    detail::t_workspace = w = &ws;
  }
  if (fieldSource() != w) setFieldSource(w);
  return *w;
}

void installFieldSource() { (void)Workspace::current(); }

// Until destroyed, own_ stands in for the thread's workspace. Instances must end in reverse order
// on the same thread, since each restores what it found.
SeparateWorkspace::SeparateWorkspace() : was_(&Workspace::current()), wasSource_(fieldSource()) {
  detail::t_workspace = &own_;
  setFieldSource(&own_);
}

SeparateWorkspace::~SeparateWorkspace() {
  // Closed while own_ is still installed, so code run by the close sees these areas and not the
  // outer ones.
  try {
    own_.closeAll();
  } catch (...) {
  }
  detail::t_workspace = was_;
  setFieldSource(wasSource_);
}

// Relies on areas_ being in ascending order. With 1, 2 and 4 in use, n reaches 3 and the loop
// stops at 4; had 2 been closed, 2 would be returned. 0 means every number is taken.
int Workspace::lowestFree() const {
  int n = 1;
  for (const auto& [num, a] : areas_) {
    if (num < n) continue;
    if (num > n) break;
    if (a->used()) ++n;
    else break;
  }
  return n <= kMaxArea ? n : 0;
}

// 0 picks the lowest free area. A number out of range, or 0 with none free, leaves the selection
// as it was; the previous number is returned either way.
PLATFORM_CHARGE_CODE int Workspace::select(int n) {
  int prev = current_;
  if (n == 0) n = lowestFree();
  if (n >= 1 && n <= kMaxArea) current_ = n;
  return prev;
}

PLATFORM_CHARGE_CODE int Workspace::select(std::string_view alias) {
  int n = areaNumber(alias);
  if (n == 0) return -1;
  return select(n);
}

WorkArea* Workspace::areaAbove(int n) const {
  // The last area looked up is remembered, but it may have been closed since, so used() is asked
  // each time.
  if (lastArea_ && n == lastNumber_) return lastArea_->used() ? lastArea_ : nullptr;
  auto it = areas_.find(n);
  if (it == areas_.end()) return nullptr;
  lastNumber_ = n;
  lastArea_ = it->second.get();
  return lastArea_->used() ? lastArea_ : nullptr;
}

WorkArea* Workspace::area(std::string_view alias) const { return area(areaNumber(alias)); }

WorkArea& Workspace::areaAt(int n) {
  auto& slot = areas_[n];
  // A new area starts out unopened; low numbers are also entered in direct_, which currentArea
  // reads first.
  if (!slot) {
    slot = std::make_unique<WorkArea>(this, n);
    if (n >= 0 && n < kDirectAreas) direct_[static_cast<std::size_t>(n)] = slot.get();
  }
  return *slot;
}

WorkArea& Workspace::currentArea() {
  // The areas made are kept till the workspace goes: the low ones are found directly, not
  // through the map (asked for every field read and write of a long walk).
  if (current_ >= 0 && current_ < kDirectAreas)
    if (WorkArea* a = direct_[static_cast<std::size_t>(current_)]) return *a;
  return areaAt(current_);
}

// A quick path for an alias spelled exactly as the area holds it. The slot is only a hint: the
// area must still be open under that alias, otherwise findAlias decides. Unknown names are not
// stored.
int Workspace::areaNumber(std::string_view alias) const {
  if (alias.empty()) return 0;
  const std::size_t h = alias.size() * 7 + static_cast<unsigned char>(alias[0]) * 3 +
                        static_cast<unsigned char>(alias[alias.size() / 2]) * 5 +
                        static_cast<unsigned char>(alias.back());
  AliasHit& hit = aliasHits_[h % aliasHits_.size()];
  if (hit.size == alias.size())
    if (const WorkArea* wa = area(hit.number); wa && wa->alias() == alias) return hit.number;
  const int n = findAlias(alias);
  if (n != 0) hit = AliasHit{alias.size(), n};
  return n;
}

PLATFORM_CHARGE_CODE int Workspace::findAlias(std::string_view alias) const {
  const std::string_view a = trimmed(alias);
  if (a.empty()) return 0;
  std::size_t h = a.size();
  // Hashing the upper-case letters puts "cust" and "CUST" in the same slot.
  for (char c : a) h = h * 31 + static_cast<unsigned char>(up(c));
  int& cached = aliasCache_[h % aliasCache_.size()];
  if (cached != 0)
    if (const WorkArea* wa = area(cached); wa && (wa->alias() == a || sameName(wa->alias(), a))) return cached;
  for (const auto& [num, wa] : areas_)
    if (wa->used() && sameName(wa->alias(), a)) return cached = num;
  return 0;
}

std::vector<int> Workspace::usedAreas() const {
  std::vector<int> out;
  for (const auto& [num, wa] : areas_)
    if (wa->used()) out.push_back(num);
  return out;
}

bool Workspace::useArea(bool newArea, const std::string& file, const std::string& alias,
                        std::optional<bool> shared, bool readOnly) {
  if (newArea) {
    int n = lowestFree();
    if (n == 0) {
      ErrorObject e;
      e.genCode = gen::OpenError;
      e.description = "no free work area";
      e.fileName = file;
      e.canDefault = true;
      raise(e);
      netErr_ = false;
      return false;
    }
    // The new area stays selected even when the open below fails.
    select(n);
  }
  if (current_ < 1) {
    netErr_ = false;
    return false;
  }
  WorkArea& a = currentArea();
  if (a.used()) closeArea(current_);
  // Without an explicit choice, the exclusive setting decides.
  bool sh = shared.has_value() ? *shared : !settings().exclusive();
  return a.open(file, alias, sh, readOnly);
}

void Workspace::closeArea(int n) {
  auto it = areas_.find(n);
  if (it == areas_.end()) return;
  it->second->close();
  // Other areas must drop their relations to n, or they would move whatever file is opened there
  // next.
  for (auto& [num, wa] : areas_)
    if (num != n) wa->dropRelationsTo(n);
}

void Workspace::closeAll() {
  // Every area is closed, whichever fails; the first failure is told after.
  std::exception_ptr first;
  for (auto& [num, wa] : areas_) {
    try {
      wa->close();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  for (auto& [num, wa] : areas_) wa->clearRelations();
  current_ = 1;
  if (first) std::rethrow_exception(first);
}

int Workspace::fieldIndex(int n, std::string_view name) const {
  WorkArea* a = area(n);
  if (!a) return -1;
  // Indexes here count from 0, field positions from 1: position 3 becomes 2, and fieldGet adds the
  // 1 back. Position 0 becomes -1, the same answer as for an unused area.
  return a->fieldPos(name) - 1;
}

std::uint64_t Workspace::areaStamp(int n) const {
  auto it = areas_.find(n);
  return it == areas_.end() ? 0 : it->second->stamp();
}

Value Workspace::fieldGet(int n, int index) const {
  WorkArea* a = area(n);
  if (!a) return Value();
  return a->fieldGet(index + 1);
}

bool Workspace::found(int n) const {
  WorkArea* a = area(n);
  return a && a->found();
}
bool Workspace::deleted(int n) const {
  WorkArea* a = area(n);
  return a && a->deleted();
}
// An area not in use counts as being at both EOF and BOF, so loops that run until either one stop
// at once.
bool Workspace::eof(int n) const {
  WorkArea* a = area(n);
  return !a || a->eof();
}
bool Workspace::bof(int n) const {
  WorkArea* a = area(n);
  return !a || a->bof();
}
long Workspace::recno(int n) const {
  WorkArea* a = area(n);
  return a ? a->recNo() : 0;
}

// select returns the previous number, so one call both saves and switches.
AreaSelect::AreaSelect(int n) : previous_(Workspace::current().select(n)) {}

AreaSelect::AreaSelect(std::string_view alias) : previous_(Workspace::current().selected()) {
  // An unknown alias leaves ok_ false and the selection unchanged; the destructor then selects the
  // same area again.
  ok_ = Workspace::current().select(alias) >= 0;
}

AreaSelect::~AreaSelect() { Workspace::current().select(previous_); }

}  // namespace platform::db
