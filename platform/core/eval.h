#pragma once
// The one evaluator of run-time text: index keys, filters, menu call and enabling texts,
// function-key snippets, validity texts. Compile once, evaluate many times. Only the
// registered functions can be called; an unknown name is an error.
//
// The language, small and strict:
//   literals   12  12.50 (a number carries its written decimals)  'x' "x" [x]
//              .T. .F. .Y. .N. (any case)  NIL
//   names      alias->field, FIELD->name (selected area), M->name (memvar only), and a bare
//              name: a field of the selected area, else the innermost private, else a public
//              (looked up when evaluated, so a filter sees the private in force now)
//   operators  low to high: .OR.  .AND.  .NOT. !  = == != <> # < <= > >= $  + -  * / %
//              unary - +; parentheses; "=" on texts is the prefix rule, "==" exact
//   calls      NAME(a, b) of a registered function, names in any case; an omitted argument
//              f(a,,b) is passed as NIL and counted. IIF/IF evaluate only the chosen branch.
//   lists      a, b, c: each in turn, the value of the last
//   blocks     {|p1, p2| expr, expr}: a code block whose parameters are its locals
//   &name      replaced by the text of the memvar when compiled (early binding)
// Refused with a syntax error: ":=", "::", messages ":", array literals and indexes,
// "&(...)", alias->(...), nesting deeper than 100 levels.
//
// Where the values come from: fields through fieldSource() (the work areas of the calling
// thread), memvars through memvar.h, functions from the registry below. Field indexes are
// looked up once per opening of an area (FieldSource::areaStamp); functions when compiling.
//
// Errors: compile() throws RuntimeError for a syntax error (gen::SyntaxError), an unknown
// function (gen::UnknownFunction) or a wrong argument count (gen::WrongArgCount); the error
// object's description names what is wrong, the position (in characters, from 1) and the
// text; `operation` is the text; `args` is {text, position}. While evaluating, an unknown
// name (gen::UnknownName; retry, default NIL, substitute), an operand of the wrong type and
// a function argument of the wrong type (gen::ArgumentError; default NIL, substitute) go
// through raise(), so the handler in force decides; with none they throw RuntimeError.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/value.h"

namespace platform {

class CompiledExpr;  // opaque

// A compiled text. Cheap to copy (shared); may be evaluated from several threads at once,
// each against its own work areas and memvars.
class Expr {
 public:
  Expr() = default;
  bool valid() const { return impl_ != nullptr; }
  // The text as given (before &name substitution).
  const std::string& text() const;
  // The type letter the expression is known to give at compile time, 'U' when it
  // depends on the values (a field, a memvar, a function of varying type).
  char resultType() const;

 private:
  friend Expr compile(std::string_view);
  friend Expr compileCondition(std::string_view);
  friend Expr compileMenuAction(std::string_view);
  friend Value eval(const Expr&);
  friend Value toBlock(const Expr&);
  std::shared_ptr<const CompiledExpr> impl_;
};

// Compiles text; a syntax error or an unknown function throws RuntimeError whose error
// object names the text and what is wrong.
Expr compile(std::string_view text);
// Evaluates against the memvars and work areas in force now; NIL for an invalid Expr.
Value eval(const Expr& e);
// Compiles and evaluates once.
Value evalText(std::string_view text);
// A code block that evaluates the compiled text ("{|| text}"); it keeps the text alive.
Value toBlock(const Expr& e);
// TYPE(text): "C","M","N","D","L","A","B","O", "U" for unknown names or empty text, "UE"
// for syntax or run errors. Calls only functions registered as safe (an unsafe one gives
// its declared result type without being called); the handler in force is not consulted;
// never raises.
std::string typeOf(std::string_view text);

// Registers a function the evaluated texts may call; the name is an identifier, in any
// case; maxArgs -1 means no upper bound. resultType is its type letter ('U' when it
// varies); a safe function has no side effects, so TYPE() may call it. Registering a name
// again replaces the entry for texts compiled afterwards. An argument of the wrong type
// should throw TypeMismatch (Value's typed accessors do): the evaluator raises it as an
// argument error of the function.
using NativeFn = std::function<Value(const Args&)>;
void registerFunction(std::string_view name, int minArgs, int maxArgs, char resultType, bool safe,
                      NativeFn fn);
bool isRegistered(std::string_view name);

// ---- Texts read from tables -----------------------------------------------------------
// A table in a shared folder may be written by someone other than the user who runs the
// program, and an archive handed over brings its tables along: a text read from a table never
// reaches outside the program's own screen (no mail, no file, print or program start, no
// table write), whoever wrote it.
//
// A condition read from a table (a menu row's ENABLED, a function key's "#" text, a system
// constant's check): compiled as compile() does, but a call of a function not registered
// safe (one with effects) is refused with RuntimeError gen::NotAllowed naming it.
Expr compileCondition(std::string_view text);
// A menu row's action: exactly one call of a task procedure allowed below, its arguments
// constants (texts, numbers, logicals, NIL, omitted); anything else is refused with
// RuntimeError gen::NotAllowed saying what.
Expr compileMenuAction(std::string_view text);
// What the user is told of a row refused so: "<TABLE>.DBF, <row>: ..." (why: the refusal's
// cause, refusalCause()).
std::string refusedRowMessage(const std::string& table, const std::string& row, const std::string& why);
// Why a table's text was refused, in the user's words: what it asks for beyond its reach, or
// that it does not compile (an unknown function, a wrong count of arguments, a syntax error).
std::string refusalCause(const RuntimeError& e);
// Allows name (registered or not yet) as a menu row's action.
void allowMenuTask(std::string_view name);
bool isMenuTask(std::string_view name);

}  // namespace platform
