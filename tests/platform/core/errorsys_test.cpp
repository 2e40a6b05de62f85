#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/core/errorsys.h"
#include "platform/core/object.h"

using namespace platform;

namespace {
ErrorObject openError() {
  ErrorObject e;
  e.genCode = gen::OpenError;
  e.osCode = os::SharingViolation;
  e.canDefault = true;
  return e;
}
}  // namespace

TEST(ErrorSystem, AnswersAreTakenOnlyWhereAllowed) {
  ErrorScope scope([](ErrorObject& e) { return e.cargo; });
  ErrorObject e = openError();
  e.cargo = true;  // retry, but the error cannot be retried
  EXPECT_EQ(raise(e).kind, ErrorAnswer::Default);
  e.canRetry = true;
  EXPECT_EQ(raise(e).kind, ErrorAnswer::Retry);
  e.cargo = 5;  // a substitute where none is allowed
  EXPECT_EQ(raise(e).kind, ErrorAnswer::Default);
  e.canSubstitute = true;
  ErrorAnswer a = raise(e);
  EXPECT_EQ(a.kind, ErrorAnswer::Substitute);
  EXPECT_EQ(a.value.num(), 5);
  EXPECT_EQ(e.tries, 4);
  EXPECT_EQ(e.thread, 1);
}

TEST(ErrorSystem, HandlersArePerThreadAndScoped) {
  ErrorScope outer([](ErrorObject&) { return Value(false); });
  {
    ErrorScope inner(breakHandler());
    ErrorObject e = openError();
    EXPECT_THROW(raise(e), Break);
  }
  ErrorObject e = openError();
  EXPECT_EQ(raise(e).kind, ErrorAnswer::Default);

  long otherId = 0;
  bool threw = false;
  std::thread t([&] {
    otherId = threadId();
    ErrorObject x = openError();
    try {
      raise(x);  // no handler in this thread
    } catch (const RuntimeError& r) {
      threw = r.error().thread == otherId;
    }
  });
  t.join();
  EXPECT_TRUE(threw);
  EXPECT_GT(otherId, 1);
}

TEST(ErrorSystem, SequenceCatchesBreakOnly) {
  Value got;
  EXPECT_TRUE(sequence([] {}, [&](const Value& v) { got = v; }));
  EXPECT_FALSE(sequence([] { breakWith("why"); }, [&](const Value& v) { got = v; }));
  EXPECT_EQ(got.text(), "why");
  EXPECT_THROW(sequence([] { throw std::runtime_error("x"); }), std::runtime_error);
  // The error object carried as a value answers its fields by name.
  ErrorObject e = openError();
  Value v = errorValue(e);
  EXPECT_EQ(v.object()->className(), "Error");
  EXPECT_EQ(v.object()->send("GENCODE").num(), gen::OpenError);
  EXPECT_EQ(errorOf(Value(1)), nullptr);
}

namespace {
// Runs fn through unlessUnwinding from a destructor, while the exception thrown here unwinds.
struct GuardOnTheWayOut {
  std::function<void()> fn;
  ~GuardOnTheWayOut() { unlessUnwinding(fn); }
};
}  // namespace

TEST(ErrorSystem, UnlessUnwindingKeepsAFailureOnlyWhileAnotherUnwinds) {
  forgetUntoldFailures();
  int runs = 0;
  unlessUnwinding([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  // Nothing under way: the failure, of either kind, reaches the caller; nothing is kept.
  EXPECT_THROW(unlessUnwinding([] { throw std::runtime_error("maga"); }), std::runtime_error);
  EXPECT_THROW(unlessUnwinding([] { throw 7; }), int);
  // In a handler the exception it caught unwinds no more: the same.
  try {
    throw std::runtime_error("elso");
  } catch (const std::exception&) {
    EXPECT_THROW(unlessUnwinding([] { throw std::logic_error("masodik"); }), std::logic_error);
  }
  EXPECT_TRUE(keptUntoldFailures().empty());
  // From a destructor on the way out of a failure: the later one is kept, the first one
  // reaches the caller, whichever kind the later one is.
  for (const bool standard : {true, false}) {
    forgetUntoldFailures();
    try {
      GuardOnTheWayOut g{[standard] {
        if (standard) throw std::runtime_error("a zaras nem sikerult");
        throw 7;
      }};
      throw std::logic_error("az elso hiba");
    } catch (const std::logic_error& e) {
      EXPECT_STREQ(e.what(), "az elso hiba");
    }
    ASSERT_EQ(keptUntoldFailures().size(), 1u) << standard;
    EXPECT_NE(keptUntoldFailures()[0].find(standard ? "a zaras nem sikerult" : "ismeretlen hiba"), std::string::npos)
        << keptUntoldFailures()[0];
  }
  forgetUntoldFailures();
}

namespace {
std::string inner() {
  PLATFORM_FRAME("INNER");
  return callStack("|") + "#" + procName(1) + "#" + std::to_string(procLine(0));
}
std::string outer() {
  PLATFORM_FRAME("NYIT");
  return inner();
}
}  // namespace

TEST(ErrorSystem, CallStackBreadcrumbs) {
  std::string s = outer();
  // "INNER(line)|NYIT(line)#NYIT#line-of-INNER"
  EXPECT_EQ(s.rfind("INNER(", 0), 0u) << s;
  EXPECT_NE(s.find(")|NYIT("), std::string::npos) << s;
  EXPECT_NE(s.find("#NYIT#"), std::string::npos) << s;
  EXPECT_EQ(procName(0), "");
  EXPECT_EQ(procLine(5), 0);

  // The stack is captured into the error object at raise.
  PLATFORM_FRAME("TEST_RAISE");
  ErrorObject e;
  try {
    raise(e);
  } catch (const RuntimeError& r) {
    EXPECT_EQ(r.error().getCallstack("|").rfind("TEST_RAISE(", 0), 0u);
  }
}

TEST(ErrorSystem, OsCodes) {
  const std::pair<int, int> table[] = {{ENOENT, 2},  {ENOTDIR, 3}, {EACCES, 5},   {EBUSY, 32},
                                       {EAGAIN, 33}, {EEXIST, 80}, {ENOSPC, 112}, {0, 0}};
  for (auto [err, code] : table) EXPECT_EQ(osCodeFromErrno(err), code) << err;
  EXPECT_EQ(osCodeFromErrno(ECHILD), 10000 + ECHILD);
  EXPECT_EQ(osErrorText(2), "File not found");
  EXPECT_FALSE(osErrorText(10000 + ECHILD).empty());
}

TEST(ErrorSystem, ExitProceduresRunOnceLastFirst) {
  std::string order;
  addExitProcedure([&] { order += "a"; });
  addExitProcedure([&] { throw std::runtime_error("failing exit procedure"); });
  addExitProcedure([&] { order += "b"; });
  runExitProcedures();
  runExitProcedures();
  EXPECT_EQ(order, "ba");
  EXPECT_EQ(errorLevel(1), 0);
  EXPECT_EQ(errorLevel(0), 1);
}
