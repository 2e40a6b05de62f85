#pragma once
// The handler in force and the raise points that consult it; BREAK and recovery; call-stack
// breadcrumbs for messages; OS error codes; ending the program.

#include <exception>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "platform/core/error.h"

namespace platform {

// A handler answers an error: .T. retry, .F. default, another value substitutes; it may
// also throw Break or end the program.
using ErrorHandler = std::function<Value(ErrorObject&)>;

// The handler in force of the calling thread (empty when none), and replacing it.
ErrorHandler errorBlock();
ErrorHandler errorBlock(ErrorHandler handler);  // returns the previous one
// Puts handler in force and leaves the one that was in force in its place: a scope that
// installs a handler on entry and puts the previous one back on exit swaps twice, without
// copying either (a table append does this every time).
void swapErrorBlock(ErrorHandler& handler) noexcept;

// What the handler decided at a raise point.
struct ErrorAnswer {
  enum Kind { Retry, Default, Substitute } kind;
  Value value;  // the substitute
};
// Hands e to the handler in force. Without a handler it throws RuntimeError(e).
// Fills in the thread and the call stack, counts e.tries. An answer the error does not
// allow (retry without canRetry, a substitute without canSubstitute) is taken as Default,
// so a raise point never loops on an error that cannot go away.
ErrorAnswer raise(ErrorObject& e);

// Installs a handler for the lifetime of the scope and restores the previous one.
class ErrorScope {
 public:
  explicit ErrorScope(ErrorHandler handler);
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;

 private:
  ErrorHandler previous_;
};

// A failure that cannot be thrown: one met while an earlier exception unwinds the stack (a
// table closed by a destructor or a scope guard on the way out of a failed task), where a
// second exception would end the program at once and the error already on its way to the
// user is the one to tell; or one met by a destructor, the last resort of an object whose
// explicit close (which reports) was never reached. It is kept here instead; the error log
// lists it.
void keepUntoldFailure(const std::exception& e);
void keepUntoldFailure(std::string description);
// The failures kept so, oldest first (the latest few), and forgetting them.
std::vector<std::string> keptUntoldFailures();
void forgetUntoldFailures();

// Runs fn; while an exception unwinds the stack its failure is kept (above) rather than
// thrown, otherwise it passes to the caller.
// (The unwinding is asked only where fn failed: inside the handler the count is of the
// exceptions still unwinding around this call, and the way through costs nothing.)
template <class Fn>
void unlessUnwinding(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    if (std::uncaught_exceptions() == 0) throw;
    keepUntoldFailure(e);
  } catch (...) {
    if (std::uncaught_exceptions() == 0) throw;
    keepUntoldFailure(std::string("ismeretlen hiba"));
  }
}

// BREAK(value): throws Break{value}, which leaves the innermost sequence().
[[noreturn]] void breakWith(Value value);

// BEGIN SEQUENCE body RECOVER USING v recover END: runs body; a Break thrown inside it
// (and not caught deeper) is caught and its value handed to recover. Other exceptions pass.
// Returns true when the body ran to its end, false when it was left by a Break.
bool sequence(const std::function<void()>& body,
              const std::function<void(const Value&)>& recover = {});

// The error object as a Value (an object of class "Error"), so that a handler can
// break with it ({|o| Break(o)}) and RECOVER USING receives it; errorOf() gives it back
// (nullptr for any other value).
Value errorValue(const ErrorObject& e);
const ErrorObject* errorOf(const Value& v);
// The handler {|o| Break(o)}: abandons the step at the first error.
ErrorHandler breakHandler();

// The number of the calling thread as error objects show it: 1 for the main thread,
// 2, 3, ... for the others in the order they first ask.
long threadId();

// OS error codes: the Windows-style numbers the program shows and tests (2, 3, 5, 32, 33,
// 80, 112, ...) from errno; errno values without such a number become 10000 + errno.
int osCodeFromErrno(int err);
// The message text of an OS error code ("" for 0).
std::string osErrorText(int osCode);

// Call-stack breadcrumbs: PLATFORM_FRAME("NYIT") at the start of a routine whose name
// appears in messages; the frame lasts until the routine returns. The name must outlive the
// frame (a string literal). Frames are per thread.
class CallFrame {
 public:
  explicit CallFrame(const char* name, std::source_location where = std::source_location::current());
  ~CallFrame();
  CallFrame(const CallFrame&) = delete;
  CallFrame& operator=(const CallFrame&) = delete;
};
#define PLATFORM_FRAME_CAT2(a, b) a##b
#define PLATFORM_FRAME_CAT(a, b) PLATFORM_FRAME_CAT2(a, b)
#define PLATFORM_FRAME(name) ::platform::CallFrame PLATFORM_FRAME_CAT(platformFrame_, __LINE__)(name)

// The routine `level` frames up (0 = the innermost frame), "" beyond the outermost.
std::string procName(int level = 0);
// Its line (the line of its PLATFORM_FRAME), 0 beyond the outermost.
int procLine(int level = 0);
// "NAME(line)" of every frame, innermost first, joined by sep.
std::string callStack(const std::string& sep = "\n");

// Exit procedures run by quitProgram(), the last registered first.
void addExitProcedure(std::function<void()> proc);
// Runs the registered exit procedures once (later calls do nothing).
void runExitProcedures();
// The exit code of a normal end of the program (ERRORLEVEL).
int errorLevel();
int errorLevel(int code);  // returns the previous one
// QUIT: runs the exit procedures and ends the program with the code.
[[noreturn]] void quitProgram(int code);

}  // namespace platform
