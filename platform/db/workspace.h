#pragma once
// The work areas of one thread (numbered 1..65000, aliases case-insensitive), the
// selected area, NETERR(), and the FieldSource the evaluator reads fields through.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fieldsource.h"
#include "platform/db/workarea.h"

namespace platform::db {

inline constexpr int kMaxArea = 65000;

class Workspace;
namespace detail {
// The calling thread's workspace once made (see Workspace::current).
extern thread_local Workspace* t_workspace [[gnu::tls_model("initial-exec")]];
}  // namespace detail

class Workspace : public FieldSource {
 public:
  Workspace();
  ~Workspace() override;
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The calling thread's workspace (created on first use; installs itself as the thread's
  // FieldSource).
  // Asked for by every runtime call: the check is inline, the making and installing not.
  static Workspace& current() {
    Workspace* w = detail::t_workspace;
    if (w && fieldSource() == w) [[likely]]
      return *w;
    return install();
  }

  // The selected area's number (1 at start).
  int selected() const { return current_; }
  // Selects area n (0: the lowest free one); returns the previous. Out of range: unchanged.
  int select(int n);
  // Selects the area with this alias; returns the previous, or -1 (unchanged) when no
  // area has it.
  int select(std::string_view alias);
  int lowestFree() const;
  // The area of a number (nullptr when none was ever used there); the open table only.
  WorkArea* area(int n) const {
    if (n >= 0 && n < kDirectAreas) {
      WorkArea* a = direct_[static_cast<std::size_t>(n)];
      return a && a->used() ? a : nullptr;
    }
    return areaAbove(n);
  }
  WorkArea* area(std::string_view alias) const;
  // The selected area, created on demand (unused until a table is opened in it).
  WorkArea& currentArea();
  WorkArea& areaAt(int n);  // created on demand
  // Area number of an alias, 0 when none.
  int areaNumber(std::string_view alias) const;
  // Numbers of the areas holding an open table, ascending.
  std::vector<int> usedAreas() const;

  // DBUSEAREA: newArea selects the lowest free area first; otherwise the current area is
  // closed first. Returns false when the open failed (NETERR() tells "in use").
  bool useArea(bool newArea, const std::string& file, const std::string& alias,
               std::optional<bool> shared, bool readOnly);
  void closeArea(int n);
  void closeAll();

  bool netErr() const { return netErr_; }
  void setNetErr(bool v) { netErr_ = v; }

  // FieldSource
  int currentArea() const override { return current_; }
  int areaOf(std::string_view alias) const override { return areaNumber(alias); }
  int fieldIndex(int area, std::string_view name) const override;
  std::uint64_t areaStamp(int area) const override;
  Value fieldGet(int area, int index) const override;
  bool found(int area) const override;
  bool deleted(int area) const override;
  bool eof(int area) const override;
  bool bof(int area) const override;
  long recno(int area) const override;

  static std::uint64_t nextStamp();

 private:
  static Workspace& install();
  int findAlias(std::string_view alias) const;
  WorkArea* areaAbove(int n) const;
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  // The area last looked up (areas live until the workspace ends): most calls name the
  // selected area again and again.
  mutable int lastNumber_ = 0;
  mutable WorkArea* lastArea_ = nullptr;
  // Area numbers by a hash of the alias: a task names a handful of aliases over and over,
  // and open aliases are unique, so a cached number that still carries the alias is right.
  mutable std::array<int, 64> aliasCache_{};
  // The areas of the low numbers, which tasks use, by number: no search of the map.
  static constexpr int kDirectAreas = 256;
  std::array<WorkArea*, kDirectAreas> direct_{};
  // The area numbers of the alias texts last asked for, by a hash of a few of their bytes
  // (a task names its tables by the same texts over and over): a hit still compares the
  // text with that area's alias, so another text of the same hash or a closed area only
  // misses.
  struct AliasHit {
    std::size_t size = 0;
    int number = 0;
  };
  mutable std::array<AliasHit, 16> aliasHits_{};
  int current_ = 1;
  bool netErr_ = false;
};

// Ensures the calling thread's workspace exists and is the evaluator's FieldSource.
void installFieldSource();

// "Evaluate with area n selected, restore afterwards."
class AreaSelect {
 public:
  explicit AreaSelect(int n);
  explicit AreaSelect(std::string_view alias);
  ~AreaSelect();
  AreaSelect(const AreaSelect&) = delete;
  AreaSelect& operator=(const AreaSelect&) = delete;
  // Whether the area could be selected (an unknown alias cannot).
  bool ok() const { return ok_; }

 private:
  int previous_;
  bool ok_ = true;
};

// A workspace of its own for the calling thread while the object lives: a task that must
// not touch the caller's areas (their positions, locks and kept changes) opens its tables
// here; they are closed when it goes, and the caller's workspace is current again.
class SeparateWorkspace {
 public:
  SeparateWorkspace();
  ~SeparateWorkspace();
  SeparateWorkspace(const SeparateWorkspace&) = delete;
  SeparateWorkspace& operator=(const SeparateWorkspace&) = delete;

 private:
  Workspace* was_;
  FieldSource* wasSource_;
  Workspace own_;
};

// Compares aliases (and field names) without regard to case.
bool sameName(std::string_view a, std::string_view b);
std::string upperName(std::string_view s);

}  // namespace platform::db
