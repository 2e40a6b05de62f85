// INTERIM, delete when the evaluator has landed:
// weak stand-ins so that the library links while those are built on other branches. A
// real (strong) definition elsewhere in the library always wins over these.
#include <string>

#include "platform/core/error.h"
#include "platform/core/eval.h"

namespace platform {

namespace {
[[noreturn]] void missing(const char* what) {
  ErrorObject e;
  e.genCode = gen::UnknownFunction;
  e.description = std::string(what) + " is not available in this build";
  throw RuntimeError(e);
}
}  // namespace

__attribute__((weak)) Expr compile(std::string_view) { missing("the expression evaluator"); }
__attribute__((weak)) Value toBlock(const Expr&) { missing("the expression evaluator"); }

}  // namespace platform
