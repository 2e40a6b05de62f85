#pragma once
// The one evaluator of run-time text: index keys, filters, menu call and enabling texts,
// function-key snippets, validity texts. Compile once, evaluate many times. Only the
// registered functions can be called; an unknown name is an error.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/value.h"

namespace platform {

class CompiledExpr;  // opaque

class Expr {
 public:
  Expr() = default;
  bool valid() const { return impl_ != nullptr; }
  const std::string& text() const;
  // The type letter the expression is known to give at compile time, 'U' when unknown.
  char resultType() const;

 private:
  friend Expr compile(std::string_view);
  friend Value eval(const Expr&);
  friend Value toBlock(const Expr&);
  std::shared_ptr<const CompiledExpr> impl_;
};

// Compiles text; a syntax error or an unknown function throws RuntimeError whose error
// object names the text and what is wrong.
Expr compile(std::string_view text);
// Evaluates against the memvars and work areas in force now.
Value eval(const Expr& e);
// Compiles and evaluates once.
Value evalText(std::string_view text);
// A code block that evaluates the compiled text ("{|| text}").
Value toBlock(const Expr& e);
// TYPE(text): "C","M","N","D","L","A","B","O", "U" for unknown names or empty text, "UE"
// for syntax or run errors. Calls only functions registered as safe; never raises.
std::string typeOf(std::string_view text);

// Registers a function the evaluated texts may call. resultType is its type letter ('U'
// when it varies); a safe function has no side effects, so TYPE() may call it.
using NativeFn = std::function<Value(const Args&)>;
void registerFunction(std::string_view name, int minArgs, int maxArgs, char resultType, bool safe,
                      NativeFn fn);
bool isRegistered(std::string_view name);

}  // namespace platform
