/*
 * Builds dynamic values, reads them back by kind and evaluates code blocks. The kind is the index
 * of the alternative the variant holds, and the memo mark and the display format lie beside it
 * without changing it. Strict accessors throw through one shared helper, while the lenient ones
 * return the caller's default. Functions that switch on the kind can therefore call the strict
 * accessors without risking a throw.
 */
#include "platform/core/value.h"

#include <algorithm>

#include "platform/core/error.h"
#include "platform/sys/stepcode.h"

namespace platform {

Value Value::memo(std::string s) {
  Value v(std::move(s));
  v.memo_ = true;
  return v;
}

Value Value::number(double n, int width, int decimals) {
  Value v(n);
  v.setNumFormat(width, decimals);
  return v;
}

Value Value::nils(std::size_t n) {
  auto a = std::make_shared<ArrayData>();
  // resize fills the array with default-built Values, which are NIL.
  a->items.resize(n);
  return Value(std::move(a));
}

Value Value::array(std::initializer_list<Value> items) {
  auto a = std::make_shared<ArrayData>();
  // Elements are copied, but an array among them is copied as a pointer, so its contents stay
  // shared with the original.
  a->items.assign(items.begin(), items.end());
  return Value(std::move(a));
}

Value Value::block(BlockFn fn, std::string text) {
  return Value(BlockPtr(std::make_shared<CodeBlock>(CodeBlock{std::move(fn), std::move(text)})));
}

char Value::type() const {
  switch (kind()) {
    case Kind::Nil: return 'U';
    // Memo and plain text are the same Kind; only this letter and isMemo() tell them apart.
    case Kind::Text: return memo_ ? 'M' : 'C';
    case Kind::Number: return 'N';
    case Kind::Date: return 'D';
    case Kind::Logical: return 'L';
    case Kind::Array: return 'A';
    case Kind::Block: return 'B';
    case Kind::Object: return 'O';
  }
  return 'U';
}

namespace {
// Being noreturn, it lets the accessors end on this call without a return. Asking a text for num()
// gives "expected number, got type C".
[[noreturn]] void mismatch(const Value& v, const char* wanted) {
  throw TypeMismatch(std::string("expected ") + wanted + ", got type " + v.type());
}
}  // namespace

// The reference points into this Value, so it holds only until the Value is assigned to or
// destroyed.
const std::string& Value::text() const {
  if (auto p = std::get_if<std::string>(&v_)) return *p;
  mismatch(*this, "text");
}
double Value::num() const {
  if (auto p = std::get_if<double>(&v_)) return *p;
  mismatch(*this, "number");
}
Date Value::date() const {
  if (auto p = std::get_if<Date>(&v_)) return *p;
  mismatch(*this, "date");
}
bool Value::logical() const {
  if (auto p = std::get_if<bool>(&v_)) return *p;
  mismatch(*this, "logical");
}
const ArrayPtr& Value::arrayPtr() const {
  if (auto p = std::get_if<ArrayPtr>(&v_)) return *p;
  mismatch(*this, "array");
}
const BlockPtr& Value::blockPtr() const {
  if (auto p = std::get_if<BlockPtr>(&v_)) return *p;
  mismatch(*this, "code block");
}
const ObjectPtr& Value::object() const {
  if (auto p = std::get_if<ObjectPtr>(&v_)) return *p;
  mismatch(*this, "object");
}

std::string Value::textOr(std::string def) const {
  if (auto p = std::get_if<std::string>(&v_)) return *p;
  return def;
}
double Value::numOr(double def) const {
  if (auto p = std::get_if<double>(&v_)) return *p;
  return def;
}
bool Value::logicalOr(bool def) const {
  if (auto p = std::get_if<bool>(&v_)) return *p;
  return def;
}

// Clamping comes before the narrowing to 16 bits: 300 becomes 255 and -1 becomes 0. The number
// itself is not rounded.
Value& Value::setNumFormat(int width, int decimals) {
  width_ = static_cast<std::int16_t>(std::clamp(width, 0, 255));
  dec_ = static_cast<std::int16_t>(std::clamp(decimals, 0, 255));
  return *this;
}

PLATFORM_STEP_EVAL_CODE Value Value::eval(const Args& args) const {
  const auto& b = blockPtr();
  // A block without a function yields NIL, where calling an empty std::function would throw. A
  // value that is no block has already thrown in blockPtr().
  return b->fn ? b->fn(args) : Value();
}

PLATFORM_STEP_EVAL_CODE Value Value::eval() const { return eval(Args{}); }

// Memo marks and display formats are ignored: a memo "A" is identical to a text "A", and 1 with
// two decimals to a plain 1. Two arrays built separately from the same elements differ, because
// the pointers are compared.
bool Value::identical(const Value& o) const {
  if (kind() != o.kind()) return false;
  switch (kind()) {
    case Kind::Nil: return true;
    case Kind::Text: return text() == o.text();
    case Kind::Number: return num() == o.num();
    case Kind::Date: return date() == o.date();
    case Kind::Logical: return logical() == o.logical();
    case Kind::Array: return arrayPtr() == o.arrayPtr();
    case Kind::Block: return blockPtr() == o.blockPtr();
    case Kind::Object: return object() == o.object();
  }
  return false;
}

const Value& Args::operator[](std::size_t i) const {
  // Static, so that the reference handed out for a missing argument stays valid after the call.
  static const Value nil;
  return i < v_.size() ? v_[i] : nil;
}

bool isEmptyValue(const Value& v) {
  switch (v.kind()) {
    case Kind::Nil: return true;
    case Kind::Text:
      // all_of is true for no characters, so a text of length zero is empty too.
      return std::all_of(v.text().begin(), v.text().end(),
                         [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    case Kind::Number: return v.num() == 0;
    case Kind::Date: return v.date().isEmpty();
    case Kind::Logical: return !v.logical();
    case Kind::Array: return v.items().empty();
    case Kind::Block:
    case Kind::Object: return false;
  }
  return true;
}

}  // namespace platform
