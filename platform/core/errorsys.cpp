/*
 * Routes an error object to the calling thread's handler and turns the answer into retry, default
 * or substitute. Around that it keeps the thread's named frames, from which raise() takes the call
 * stack, and a process-wide list of failures that could not be thrown. BREAK is a C++ exception
 * that sequence() catches, and ErrorValue lets an error object travel with it as a Value. Exit
 * procedures and kept failures are shared between threads and guarded by mutexes, while the
 * handler, the raise depth and the frames are thread-local and need none.
 */
#include "platform/core/errorsys.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/object.h"
#include "platform/sys/stepcode.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// The handler in force

namespace {
// (In the block of thread-locals the program starts with: every error scope swaps the
// handler, and a lookup of it through the library's own block would be a call each time.)
thread_local ErrorHandler t_handler [[gnu::tls_model("initial-exec")]];
// Counts the raise() calls of this thread that are inside a handler at the moment.
thread_local int t_raiseDepth [[gnu::tls_model("initial-exec")]] = 0;
// A handler that raises again while it handles an error could recurse without end.
constexpr int kMaxRaiseDepth = 16;
}  // namespace

ErrorHandler errorBlock() { return t_handler; }

ErrorHandler errorBlock(ErrorHandler handler) {
  ErrorHandler previous = std::move(t_handler);
  t_handler = std::move(handler);
  return previous;
}

PLATFORM_CHARGE_CODE void swapErrorBlock(ErrorHandler& handler) noexcept { t_handler.swap(handler); }

// The error object is passed by reference, so changes the handler makes to it, to canRetry for
// instance, count when its answer is judged below and are seen by the caller.
ErrorAnswer raise(ErrorObject& e) {
  e.thread = threadId();
  // A stack already recorded is kept, so an error raised again after a retry still shows where it
  // first arose.
  if (e.callstack.empty()) e.callstack = callStack("\n");
  // With 16 handlers already running inside one another, the next raise throws as if no handler
  // were installed.
  if (!t_handler || t_raiseDepth >= kMaxRaiseDepth) throw RuntimeError(e);
  ++e.tries;
  // Call a copy: the handler may replace itself.
  ErrorHandler handler = t_handler;
  Value answer;
  ++t_raiseDepth;
  // A handler may leave by an exception, Break for one. The depth must come down on that way too,
  // or later raises would find the limit used up.
  try {
    answer = handler(e);
  } catch (...) {
    --t_raiseDepth;
    throw;
  }
  --t_raiseDepth;
  // A logical is read only as retry or default and never becomes a substitute. .T. without
  // canRetry falls to Default.
  if (answer.isLogical()) {
    if (answer.logical() && e.canRetry) return {ErrorAnswer::Retry, {}};
    return {ErrorAnswer::Default, {}};
  }
  if (e.canSubstitute) return {ErrorAnswer::Substitute, answer};
  return {ErrorAnswer::Default, {}};
}

namespace {
std::mutex keptMutex;
// Built on first use, so a failure kept during static initialisation finds the list ready. Callers
// hold keptMutex.
std::vector<std::string>& kept() {
  static std::vector<std::string> k;
  return k;
}
constexpr std::size_t kMaxKept = 16;
}  // namespace

void keepUntoldFailure(std::string description) {
  std::lock_guard<std::mutex> lock(keptMutex);
  auto& k = kept();
  // The list holds 16 entries; the seventeenth pushes out the oldest.
  if (k.size() == kMaxKept) k.erase(k.begin());
  k.push_back(std::move(description));
}

void keepUntoldFailure(const std::exception& e) { keepUntoldFailure(std::string(e.what())); }

std::vector<std::string> keptUntoldFailures() {
  std::lock_guard<std::mutex> lock(keptMutex);
  return kept();
}

void forgetUntoldFailures() {
  std::lock_guard<std::mutex> lock(keptMutex);
  kept().clear();
}

// previous_ first holds the new handler, and the swap leaves the old one in it. The destructor
// swaps back, so scopes must end in the reverse order of their start, on the thread that opened
// them.
ErrorScope::ErrorScope(ErrorHandler handler) : previous_(std::move(handler)) { swapErrorBlock(previous_); }
ErrorScope::~ErrorScope() { swapErrorBlock(previous_); }

// ---------------------------------------------------------------------------------------
// BREAK and recovery

void breakWith(Value value) { throw Break{std::move(value)}; }

bool sequence(const std::function<void()>& body, const std::function<void(const Value&)>& recover) {
  try {
    body();
    return true;
  } catch (Break& b) {
    // The recover block runs inside the catch clause, so a Break it throws is not caught here but
    // leaves for the next sequence() out.
    if (recover) recover(b.value);
    return false;
  }
}

namespace {
// The error object carried as a Value.
class ErrorValue : public Object {
  PLATFORM_CLASS();

 public:
  explicit ErrorValue(ErrorObject e) : error(std::move(e)) {}
  ErrorObject error;
};

// Ignores the arguments, so a member read through it answers its current value whatever is passed.
Value readOnly(const Args&, Value v) { return v; }
}  // namespace

const ClassInfo& ErrorValue::staticClassInfo() {
  // The members a handler or a recover block reads by name.
  static const ClassInfo& info =
      ClassDef("Error")
          .member<ErrorValue>("genCode",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.genCode); })
          .member<ErrorValue>("subSystem",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.subSystem); })
          .member<ErrorValue>("subCode",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.subCode); })
          .member<ErrorValue>("severity",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.severity); })
          .member<ErrorValue>(
              "description", [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.description); })
          .member<ErrorValue>("fileName",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.fileName); })
          .member<ErrorValue>("operation",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.operation); })
          .member<ErrorValue>("args", [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.args); })
          .member<ErrorValue>("osCode",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.osCode); })
          .member<ErrorValue>("canRetry",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.canRetry); })
          .member<ErrorValue>("canDefault",
                              [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.canDefault); })
          .member<ErrorValue>(
              "canSubstitute", [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.canSubstitute); })
          .member<ErrorValue>("thread", [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.thread); })
          .member<ErrorValue>("tries", [](ErrorValue& s, const Args& a) { return readOnly(a, s.error.tries); })
          .member<ErrorValue>("cargo",
                              [](ErrorValue& s, const Args& a) { return accessAssign(s.error.cargo, a); })
          .method("getCallstack",
                  [](Object& o, const Args& a) {
                    auto& s = dynamic_cast<ErrorValue&>(o);
                    // Any first argument that is not a text selects the newline separator.
                    return Value(s.error.getCallstack(a[0].isText() ? a[0].text() : "\n"));
                  })
          .done();
  return info;
}

// Holds a copy of e: later changes to the original do not show in the Value.
Value errorValue(const ErrorObject& e) { return Value(std::make_shared<ErrorValue>(e)); }

// The pointer leads into the object v refers to, so it is good only while that object lives.
const ErrorObject* errorOf(const Value& v) {
  if (!v.isObject()) return nullptr;
  auto* ev = dynamic_cast<const ErrorValue*>(v.object().get());
  return ev ? &ev->error : nullptr;
}

// breakWith() never returns, so the lambda needs no return statement and raise() never gets an
// answer from it.
ErrorHandler breakHandler() {
  return [](ErrorObject& e) -> Value { breakWith(errorValue(e)); };
}

// ---------------------------------------------------------------------------------------
// Threads

namespace {
// Static initialisation runs on the main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();
// Starts at 2 because 1 belongs to the main thread.
std::atomic<long> g_nextThread{2};
}  // namespace

long threadId() {
  // The number is drawn once per thread, at its first call, and kept until the thread ends.
  thread_local long id = std::this_thread::get_id() == g_mainThread ? 1 : g_nextThread++;
  return id;
}

// ---------------------------------------------------------------------------------------
// OS error codes

namespace {
struct OsCode {
  int code;
  const char* text;
};
const OsCode kOsCodes[] = {
    {1, "Invalid function"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {os::NotRegularFile, "Not a regular file (a link or a special file)"},
    {6, "Invalid handle"},
    {8, "Not enough memory"},
    {15, "Invalid drive"},
    {17, "Not the same device"},
    {19, "The medium is write protected"},
    {21, "The device is not ready"},
    {31, "Device failure"},
    {32, "The file is in use by another process"},
    {33, "Part of the file is locked by another process"},
    {80, "The file exists"},
    {87, "Invalid parameter"},
    {109, "The pipe has been ended"},
    {112, "Disk full"},
    {145, "The directory is not empty"},
    {206, "The file name is too long"},
};
// errno -> the code above. EAGAIN is what a refused byte-range lock answers.
const struct {
  int err;
  int code;
} kErrnoMap[] = {
    {ENOSYS, 1},       {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},  {ENFILE, 4},   {EACCES, 5},
    {EPERM, 5},        {EBADF, 6},   {ENOMEM, 8},  {ENODEV, 15},  {ENXIO, 15},
    {EXDEV, 17},       {EROFS, 19},  {EIO, 31},    {EBUSY, 32},  {ETXTBSY, 32}, {EAGAIN, 33},
    {EDEADLK, 33},     {EEXIST, 80}, {EINVAL, 87}, {EPIPE, 109}, {ENOSPC, 112}, {EDQUOT, 112},
    {ENOTEMPTY, 145},  {ENAMETOOLONG, 206}, {ELOOP, os::NotRegularFile}, {ENOMEDIUM, 21},
};
}  // namespace

int osCodeFromErrno(int err) {
  if (err == 0) return 0;
  for (const auto& m : kErrnoMap)
    if (m.err == err) return m.code;
  // An errno the map lacks is shifted out of the range of the listed codes: 7 becomes 10007, and
  // osErrorText() takes the 10000 off again to ask strerror(7).
  return 10000 + err;
}

std::string osErrorText(int osCode) {
  if (osCode == 0) return {};
  for (const auto& c : kOsCodes)
    if (c.code == osCode) return c.text;
  if (osCode > 10000) return std::strerror(osCode - 10000);
  return "OS error " + std::to_string(osCode);
}

// ---------------------------------------------------------------------------------------
// Call-stack breadcrumbs

namespace {
struct Frame {
  const char* name;
  int line;
};
// (Pushed and popped by every named frame: read without a call, as the handler is.)
thread_local std::vector<Frame> t_frames [[gnu::tls_model("initial-exec")]];
}  // namespace

// The default argument is evaluated where the constructor is called, so the line recorded is the
// caller's. Only the pointer to the name is stored.
PLATFORM_CHARGE_CODE CallFrame::CallFrame(const char* name, std::source_location where) {
  t_frames.push_back({name, static_cast<int>(where.line())});
}
// Removes the last frame whichever it is, which is right as long as frames end in the reverse
// order of their start on one thread.
CallFrame::~CallFrame() { t_frames.pop_back(); }

std::string procName(int level) {
  if (level < 0 || level >= static_cast<int>(t_frames.size())) return {};
  // The innermost frame is last in the vector: with 3 frames, level 0 reads index 2 and level 2
  // reads index 0.
  return t_frames[t_frames.size() - 1 - level].name;
}

int procLine(int level) {
  if (level < 0 || level >= static_cast<int>(t_frames.size())) return 0;
  return t_frames[t_frames.size() - 1 - level].line;
}

std::string callStack(const std::string& sep) {
  std::string out;
  for (auto it = t_frames.rbegin(); it != t_frames.rend(); ++it) {
    if (!out.empty()) out += sep;
    out += it->name;
    out += '(' + std::to_string(it->line) + ')';
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Ending the program

namespace {
std::mutex g_exitMutex;
std::vector<std::function<void()>>& exitProcedures() {
  static std::vector<std::function<void()>> v;
  return v;
}
// Read and written under g_exitMutex, so of several threads ending the program only one runs the
// procedures.
bool g_exitRan = false;
std::atomic<int> g_errorLevel{0};
}  // namespace

void addExitProcedure(std::function<void()> proc) {
  std::lock_guard lock(g_exitMutex);
  exitProcedures().push_back(std::move(proc));
}

void runExitProcedures() {
  std::vector<std::function<void()>> procs;
  {
    std::lock_guard lock(g_exitMutex);
    if (g_exitRan) return;
    g_exitRan = true;
    // The list is taken out and run without the lock, so an exit procedure may call
    // addExitProcedure() without a deadlock; what it adds then is not run.
    procs.swap(exitProcedures());
  }
  // One failing exit procedure must not keep the others from running.
  for (auto it = procs.rbegin(); it != procs.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
}

int errorLevel() { return g_errorLevel; }
int errorLevel(int code) { return g_errorLevel.exchange(code); }

void quitProgram(int code) {
  runExitProcedures();
  // std::exit() does not unwind the stack: destructors of local objects in the calling functions
  // do not run, so work that must be finished belongs in an exit procedure.
  std::exit(code);
}

}  // namespace platform
