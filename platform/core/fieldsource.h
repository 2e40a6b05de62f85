#pragma once
// What the evaluator needs of the table engine: the work areas of the calling thread.
// The table engine installs its implementation; the evaluator never includes it.

#include <cstdint>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

class FieldSource {
 public:
  virtual ~FieldSource() = default;

  // The selected area's number (0 when none is selected).
  virtual int currentArea() const = 0;
  // Area number of an alias (case-insensitive), 0 when no area has it.
  virtual int areaOf(std::string_view alias) const = 0;
  // 0-based field index of a field name in an area (trimmed, case-insensitive), -1 when absent.
  virtual int fieldIndex(int area, std::string_view name) const = 0;
  // Changes whenever the area is opened, closed or reopened, so compiled
  // field lookups cached against it know when to look the name up again.
  virtual std::uint64_t areaStamp(int area) const = 0;
  // The field's value at the area's current record (blank at the phantom record).
  virtual Value fieldGet(int area, int index) const = 0;

  virtual bool found(int area) const = 0;
  virtual bool deleted(int area) const = 0;
  virtual bool eof(int area) const = 0;
  virtual bool bof(int area) const = 0;
  virtual long recno(int area) const = 0;
};

// The source of the calling thread (one workspace per thread); nullptr when no table
// engine is installed, in which case bare names resolve to memvars only.
namespace detail {
// Read at every field access of the evaluator and by every runtime call that finds its
// workspace: initial-exec, one load from the thread block (the library is linked, never
// loaded late).
extern thread_local FieldSource* t_fieldSource [[gnu::tls_model("initial-exec")]];
}  // namespace detail

inline FieldSource* fieldSource() { return detail::t_fieldSource; }
void setFieldSource(FieldSource* source);

}  // namespace platform
