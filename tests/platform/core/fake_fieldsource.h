/*
 * Answers field queries from vectors: a name is turned into an index, the value is read by that
 * index, and the area's stamp tells a caller whether remembered indexes still hold. Tests change
 * the answers through open, select and set, and install the source with the scope guard, which
 * must end before the source does. Area numbers start at 1; 0 means no area.
 */
#pragma once
// A small in-memory stand-in for the work areas: numbered areas with an alias, field
// names and one current record each. Used by the evaluator's tests and benchmark.

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/fieldsource.h"

namespace platform::testing {

class FakeFieldSource : public FieldSource {
 public:
  struct Area {
    std::string alias;
    // Parallel to record: a field has the same index in both.
    std::vector<std::string> names;
    std::vector<Value> record;
    std::uint64_t stamp = 0;
    bool found = false, deleted = false, eof = false, bof = false;
    long recno = 1;
  };

  // Opens (or reopens) area n with the given fields and record.
  void open(int n, std::string alias, std::vector<std::pair<std::string, Value>> fields) {
    // Slot 0 stays unused, so opening area 2 needs three slots. Growing the vector invalidates
    // references obtained from area().
    if (static_cast<int>(areas_.size()) <= n) areas_.resize(static_cast<std::size_t>(n) + 1);
    Area& a = areas_[static_cast<std::size_t>(n)];
    a = Area{};
    a.alias = std::move(alias);
    for (auto& f : fields) {
      a.names.push_back(std::move(f.first));
      a.record.push_back(std::move(f.second));
    }
    // One counter serves all areas, so a reopened area never gets an earlier stamp again.
    a.stamp = ++stampCounter_;
    // Only the first open selects its area; later ones need select().
    if (current_ == 0) current_ = n;
  }
  void select(int n) { current_ = n; }
  Area& area(int n) { return areas_.at(static_cast<std::size_t>(n)); }
  void set(int n, std::string_view field, Value v) {
    Area& a = area(n);
    // An unknown field gives -1, which becomes a huge index, so at() throws. This lookup is
    // counted too.
    a.record.at(static_cast<std::size_t>(fieldIndex(n, field))) = std::move(v);
  }
  int fieldIndexCalls() const { return lookups_; }

  int currentArea() const override { return current_; }
  int areaOf(std::string_view alias) const override {
    for (std::size_t i = 1; i < areas_.size(); ++i)
      if (!areas_[i].alias.empty() && same(areas_[i].alias, alias)) return static_cast<int>(i);
    return 0;
  }
  int fieldIndex(int area, std::string_view name) const override {
    // Counts misses as well; mutable because the method is const.
    ++lookups_;
    if (area <= 0 || area >= static_cast<int>(areas_.size())) return -1;
    const Area& a = areas_[static_cast<std::size_t>(area)];
    for (std::size_t i = 0; i < a.names.size(); ++i)
      if (same(a.names[i], name)) return static_cast<int>(i);
    return -1;
  }
  std::uint64_t areaStamp(int area) const override {
    return area > 0 && area < static_cast<int>(areas_.size())
               ? areas_[static_cast<std::size_t>(area)].stamp
               : 0;
  }
  // Unchecked: the index must come from fieldIndex under the area's present stamp.
  Value fieldGet(int area, int index) const override {
    return areas_[static_cast<std::size_t>(area)].record[static_cast<std::size_t>(index)];
  }
  bool found(int area) const override { return at(area).found; }
  bool deleted(int area) const override { return at(area).deleted; }
  bool eof(int area) const override { return at(area).eof; }
  bool bof(int area) const override { return at(area).bof; }
  long recno(int area) const override { return at(area).recno; }

 private:
  static bool same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast matters because toupper is undefined for negative char values.
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(a[i])) !=
          std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  const Area& at(int area) const { return areas_.at(static_cast<std::size_t>(area)); }

  std::vector<Area> areas_;
  int current_ = 0;
  std::uint64_t stampCounter_ = 0;
  mutable int lookups_ = 0;
};

// Installs a source for the calling thread for the lifetime of the guard.
class FieldSourceScope {
 public:
  // The old source is saved before the new one is set, so guards can nest.
  explicit FieldSourceScope(FieldSource* s) : prev_(fieldSource()) { setFieldSource(s); }
  ~FieldSourceScope() { setFieldSource(prev_); }

 private:
  FieldSource* prev_;
};

}  // namespace platform::testing
