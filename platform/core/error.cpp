/*
 * Builds the exceptions that carry an ErrorObject, with TypeMismatch filling one in as an argument
 * error, and rejoins a stored call stack, kept one frame per line, with the separator asked for.
 */
#include "platform/core/error.h"

namespace platform {

std::string ErrorObject::getCallstack(const std::string& sep) const {
  if (sep == "\n") return callstack;
  std::string out;
  for (char c : callstack) {
    if (c == '\n') out += sep;
    else out += c;
  }
  return out;
}

// The base class is initialised before e_, so the description is read before e is moved from.
RuntimeError::RuntimeError(ErrorObject e)
    : std::runtime_error(e.description.empty() ? "runtime error" : e.description), e_(std::move(e)) {}

namespace {
ErrorObject typeError(std::string what) {
  ErrorObject e;
  e.genCode = gen::ArgumentError;
  e.description = "argument error: " + what;
  return e;
}
}  // namespace

TypeMismatch::TypeMismatch(std::string what) : RuntimeError(typeError(std::move(what))) {}

}  // namespace platform
