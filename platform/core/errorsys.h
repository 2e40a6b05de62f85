#pragma once
// The handler in force and the raise points that consult it.

#include <functional>
#include <optional>

#include "platform/core/error.h"

namespace platform {

// A handler answers an error: .T. retry, .F. default, another value substitutes; it may
// also throw Break or end the program.
using ErrorHandler = std::function<Value(ErrorObject&)>;

// The handler in force of the calling thread (empty when none), and replacing it.
ErrorHandler errorBlock();
ErrorHandler errorBlock(ErrorHandler handler);  // returns the previous one

// What the handler decided at a raise point.
struct ErrorAnswer {
  enum Kind { Retry, Default, Substitute } kind;
  Value value;  // the substitute
};
// Hands e to the handler in force. Without a handler it throws RuntimeError(e).
ErrorAnswer raise(ErrorObject& e);

}  // namespace platform
