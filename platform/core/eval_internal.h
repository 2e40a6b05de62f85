#pragma once
// Inside the evaluator: the registry entries and the compiled node tree. Not for use
// outside platform/core.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/core/value.h"

namespace platform::evalimpl {

// ---- registry ------------------------------------------------------------------------

struct FnEntry {
  std::string name;  // upper case
  int minArgs = 0;
  int maxArgs = 0;   // -1: no upper bound
  char resultType = 'U';
  bool safe = false;
  NativeFn fn;
};
using FnPtr = std::shared_ptr<const FnEntry>;

// nullptr when no function has the name.
FnPtr findFunction(std::string_view name);

// The built-in functions; called once when the registry is first used.
void addBuiltins(void (*add)(std::string_view, int, int, char, bool, NativeFn));

// ---- evaluation ----------------------------------------------------------------------

// The parameters of the code blocks being evaluated, innermost first.
struct Frame {
  std::vector<Value> locals;
  std::shared_ptr<Frame> parent;
};

struct EvalCtx {
  const std::shared_ptr<const CompiledExpr>* owner = nullptr;  // kept alive by blocks made
  std::shared_ptr<Frame> frame;  // null outside a block body
  bool probe = false;            // TYPE(): no unsafe calls, no handler
};

// Thrown while probing for TYPE(): an unknown name ("U") or any run error ("UE").
struct ProbeUnknownName {};
struct ProbeRunError {};
// The handler asked to look an unknown name up again.
struct RetryLookup {};

class Node {
 public:
  explicit Node(int pos, char type = 'U') : pos_(pos), type_(type) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  virtual Value eval(EvalCtx& ctx) const = 0;
  int pos() const { return pos_; }
  // Type letter known at compile time, 'U' when it depends on the values.
  char type() const { return type_; }

 protected:
  int pos_;
  char type_;
};
using NodePtr = std::unique_ptr<Node>;

}  // namespace platform::evalimpl

namespace platform {

class CompiledExpr {
 public:
  std::string text;  // as given
  std::string expanded;  // after &name substitution
  evalimpl::NodePtr root;
};

}  // namespace platform

namespace platform::evalimpl {

// The error object of a function given an argument of the wrong type: genCode 1, the
// function's name and the arguments; the handler may substitute the result.
ErrorObject argError(const std::string& operation, std::vector<Value> operands,
                     const std::string& what);

}  // namespace platform::evalimpl
