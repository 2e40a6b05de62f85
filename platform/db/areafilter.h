#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/core/value.h"

namespace platform::db {

class RecordFilter;

// A work area's filter: its block, the text it was set by, and the same test on the record
// bytes where its shape allows (recordfilter.h).
class AreaFilter {
 public:
  // A NIL block: no filter (and no text).
  void set(Value block, const std::string& text, std::shared_ptr<const RecordFilter> onBytes) {
    block_ = std::move(block);
    text_ = block_.isNil() ? std::string() : text;
    onBytes_ = std::move(onBytes);
  }
  void clear() {
    block_ = Value();
    text_.clear();
    onBytes_.reset();
  }
  bool active() const { return !block_.isNil(); }
  const Value& block() const { return block_; }
  const std::string& text() const { return text_; }
  const RecordFilter* onBytes() const { return onBytes_.get(); }

 private:
  Value block_;
  std::string text_;
  std::shared_ptr<const RecordFilter> onBytes_;
};

// LOCATE's conditions, kept for CONTINUE: FOR (NIL: any record) and WHILE (NIL: to the end).
struct LocateCondition {
  Value forBlock;
  Value whileBlock;
};

}  // namespace platform::db
