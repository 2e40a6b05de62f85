#pragma once
// The runtime's error object, the exceptions that carry it, and the raise entry point
// that consults the handler in force.

#include <stdexcept>
#include <string>

#include "platform/core/value.h"

namespace platform {

// Generic error codes the program tests.
namespace gen {
inline constexpr int ArgumentError = 1;   // also "data type error" on field assignment
inline constexpr int BoundError = 2;      // array index out of range
inline constexpr int ZeroDivide = 11;
inline constexpr int ArithmeticError = 12;
inline constexpr int NoMethod = 13;  // a message no class table lists
inline constexpr int NumericOverflow = 63;
inline constexpr int OpenError = 71;
inline constexpr int AppendLock = 78;
// Evaluator errors (our own numbers).
inline constexpr int SyntaxError = 901;
inline constexpr int UnknownName = 902;
inline constexpr int UnknownFunction = 903;
inline constexpr int WrongArgCount = 904;
inline constexpr int NotAllowed = 905;  // a text read from a table asks for more than it may
}  // namespace gen

// Windows-style OS codes, kept because the program shows and tests them.
namespace os {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int SharingViolation = 32;
inline constexpr int LockViolation = 33;
inline constexpr int FileExists = 80;
inline constexpr int DiskFull = 112;
// A link, FIFO or device under the name of a file the program reads or writes: not opened.
inline constexpr int NotRegularFile = 1920;
}  // namespace os

struct ErrorObject {
  int genCode = 0;
  std::string subSystem = "BASE";
  int subCode = 0;
  int severity = 2;  // 1 warning, 2 error, 3 fatal
  std::string description;
  std::string fileName;
  std::string operation;
  Value args;  // array of operands, or NIL
  int osCode = 0;
  bool canRetry = false;
  bool canDefault = false;
  bool canSubstitute = false;
  Value cargo;
  long thread = 0;
  int tries = 0;
  std::string callstack;  // "NAME(line)" lines captured at raise time

  std::string getCallstack(const std::string& sep = "\n") const;
};

// An error nobody handled: thrown by raise() when no handler is installed,
// and by code that simply fails.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(ErrorObject e);
  const ErrorObject& error() const { return e_; }

 private:
  ErrorObject e_;
};

// A value of the wrong kind where a typed one was required.
class TypeMismatch : public RuntimeError {
 public:
  explicit TypeMismatch(std::string what);
};

// BREAK(value): leaves the innermost sequence() with the value.
struct Break {
  Value value;
};

}  // namespace platform
