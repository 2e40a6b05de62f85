#pragma once
// The dynamic value of the runtime: NIL, text, memo text, number, date, logical,
// array (shared by reference), code block and object.

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/time/date.h"

namespace platform {

class Value;
class Args;
class Object;

// An array's storage. Arrays are shared by reference: every Value holding the same
// ArrayPtr sees the same elements, so a callee that writes into it changes the caller's.
struct ArrayData {
  std::vector<Value> items;
};
using ArrayPtr = std::shared_ptr<ArrayData>;

using BlockFn = std::function<Value(const Args&)>;
// A code block. `text` keeps the source when the block was compiled from text.
struct CodeBlock {
  BlockFn fn;
  std::string text;
};
using BlockPtr = std::shared_ptr<const CodeBlock>;
using ObjectPtr = std::shared_ptr<Object>;

enum class Kind : std::uint8_t { Nil, Text, Number, Date, Logical, Array, Block, Object };

class Value {
 public:
  Value() = default;  // NIL
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(double n) : v_(n) {}
  Value(int n) : v_(static_cast<double>(n)) {}
  Value(long n) : v_(static_cast<double>(n)) {}
  Value(long long n) : v_(static_cast<double>(n)) {}
  Value(unsigned n) : v_(static_cast<double>(n)) {}
  Value(unsigned long n) : v_(static_cast<double>(n)) {}
  Value(bool b) : v_(b) {}
  Value(Date d) : v_(d) {}
  Value(ArrayPtr a) : v_(std::move(a)) {}
  Value(BlockPtr b) : v_(std::move(b)) {}
  Value(ObjectPtr o) : v_(std::move(o)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Value(std::shared_ptr<T> o) : v_(ObjectPtr(std::move(o))) {}

  // A text read from a memo field: type letter "M", otherwise a text.
  static Value memo(std::string s);
  // A number that carries a display width and decimals (as read from an N field).
  static Value number(double n, int width, int decimals);
  // A fresh array of n NIL elements, or of the given elements. The count is never taken
  // from braces, so that array({1}) and array({false}) hold that one element with every
  // compiler (clang would read a lone integer or logical in braces as the count).
  static Value array() { return nils(0); }
  template <std::integral N>
  static Value array(N n) {
    return nils(static_cast<std::size_t>(n));
  }
  static Value array(std::initializer_list<Value> items);
  static Value block(BlockFn fn, std::string text = {});

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  // The runtime's VALTYPE letter: U C M N D L A B O.
  char type() const;

  bool isNil() const { return kind() == Kind::Nil; }
  bool isText() const { return kind() == Kind::Text; }
  bool isMemo() const { return isText() && memo_; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isDate() const { return kind() == Kind::Date; }
  bool isLogical() const { return kind() == Kind::Logical; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isBlock() const { return kind() == Kind::Block; }
  bool isObject() const { return kind() == Kind::Object; }

  // Typed access; a value of another kind throws platform::TypeMismatch.
  const std::string& text() const;
  double num() const;
  Date date() const;
  bool logical() const;
  const ArrayPtr& arrayPtr() const;
  std::vector<Value>& items() const { return arrayPtr()->items; }
  const BlockPtr& blockPtr() const;
  const ObjectPtr& object() const;

  // Lenient access with a default for another kind (NIL included).
  std::string textOr(std::string def = {}) const;
  double numOr(double def = 0) const;
  bool logicalOr(bool def = false) const;

  // Display metadata a number carries: width 0 means none carried.
  int numWidth() const { return width_; }
  int numDecimals() const { return dec_; }
  Value& setNumFormat(int width, int decimals);

  // Evaluate a code block with positional arguments.
  Value eval(const Args& args) const;
  Value eval() const;
  template <class... A>
  Value operator()(A&&... a) const;

  // Identity for arrays, blocks and objects; value equality (exact) for the rest.
  bool identical(const Value& other) const;

 private:
  static Value nils(std::size_t n);
  std::variant<std::monostate, std::string, double, Date, bool, ArrayPtr, BlockPtr, ObjectPtr> v_;
  bool memo_ = false;
  std::int16_t width_ = 0;
  std::int16_t dec_ = 0;
};

// Arguments of a code block or a registered function: positional, with the count
// that was actually passed (a missing argument and one passed NIL differ in count()).
class Args {
 public:
  Args() = default;
  Args(std::initializer_list<Value> v) : v_(v) {}
  explicit Args(std::vector<Value> v) : v_(std::move(v)) {}

  std::size_t count() const { return v_.size(); }
  // 0-based; NIL beyond the passed arguments.
  const Value& operator[](std::size_t i) const;
  const std::vector<Value>& values() const { return v_; }
  void push(Value v) { v_.push_back(std::move(v)); }

 private:
  std::vector<Value> v_;
};

template <class... A>
Value Value::operator()(A&&... a) const {
  return eval(Args{Value(std::forward<A>(a))...});
}

// The runtime's EMPTY(): NIL, blank text, 0, .F., the empty date, an empty array.
bool isEmptyValue(const Value& v);

}  // namespace platform
