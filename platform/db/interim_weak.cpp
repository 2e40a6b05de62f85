// INTERIM, delete when the number functions, and the evaluator have landed:
// weak stand-ins so that the library links while those are built on other branches. A
// real (strong) definition elsewhere in the library always wins over these.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/text/numbers.h"

namespace platform {

namespace {
[[noreturn]] void missing(const char* what) {
  ErrorObject e;
  e.genCode = gen::UnknownFunction;
  e.description = std::string(what) + " is not available in this build";
  throw RuntimeError(e);
}
}  // namespace

__attribute__((weak)) std::string STR(double x, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, x);
  std::string s(buf);
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
  return s;
}

__attribute__((weak)) double valNumber(std::string_view text) {
  std::string s(text);
  return std::strtod(s.c_str(), nullptr);
}

__attribute__((weak)) Expr compile(std::string_view) { missing("the expression evaluator"); }
__attribute__((weak)) Value toBlock(const Expr&) { missing("the expression evaluator"); }


}  // namespace platform
