/*
 * Feeds hand-made error objects to the error handler, the message builder and the log writer, and
 * checks the returned values, texts and files. Dialogs are answered by the GUI harness, and each
 * answer must be queued before the call that opens the dialog. The log folder set through
 * SETERRORSYSTEM outlives a test, so tests that write logs first point it at their own TempDir.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/errorsys.h"
#include "platform/gui/harness.h"
#include "platform/gui/modal.h"
#include "platform/sys/testdir.h"

using namespace vexa2;
using platform::ErrorObject;
using platform::Value;
namespace mb = platform::gui::mb;

namespace {
// Base error that allows both retry and default; the tests change only the fields they are about.
ErrorObject error(int genCode) {
  ErrorObject e;
  e.genCode = genCode;
  e.subSystem = "BASE";
  e.subCode = 1081;
  e.description = "Argument error";
  e.operation = "+";
  e.args = Value::array({Value(5), Value("x")});
  e.canDefault = true;
  e.canRetry = true;
  e.thread = 1;
  return e;
}
}  // namespace

TEST(ErrorSystem, InstallerRemembersTheFirstHandler) {
  // Holds a handler for the length of the test, so the ones installed below do not stay in force
  // afterwards.
  platform::ErrorScope scope(platform::breakHandler());
  const platform::ErrorHandler first = SETERRORSYSTEM();
  EXPECT_TRUE(first);  // nothing installed: the handler in force is returned
  const platform::ErrorHandler before = SETERRORSYSTEM(Value("  vexa "));
  ErrorObject zero = error(platform::gen::ZeroDivide);
  // The fallback of -1 makes sure that the 0 comes from the handler and is not the result of a
  // missing number. The name "  vexa " was accepted despite its blanks.
  EXPECT_EQ(platform::errorBlock()(zero).numOr(-1), 0);  // the library's handler
  SETERRORSYSTEM(Value("native"));
  SETERRORSYSTEM(Value("other"));
  testutil::TempDir dir;
  std::string folder = dir.path();
  // Drops the closing separator; the folder is reported with it again.
  folder.pop_back();
  SETERRORSYSTEM(Value(), folder);
  EXPECT_EQ(errorLogFolder(), dir.path());
  // This folder does not exist, so the previous one stays in force.
  SETERRORSYSTEM(Value(), dir / "none");
  EXPECT_EQ(errorLogFolder(), dir.path());
  SETERRORSYSTEM(Value(), std::string());
  SETERRORSYSTEM(Value(), dir.path());
  EXPECT_EQ(errorLogFolder(), dir.path());
}

TEST(ErrorSystem, SilentErrorsAndTheMessage) {
  // Errors the handler settles without a dialog: divisions and remainders by zero give 0, a
  // sharing violation on open and a failed append lock give false.
  struct Case {
    int gen;
    std::string operation;
    Value args;
    int os;
    Value want;
  } cases[] = {
      {platform::gen::ZeroDivide, "/", Value(), 0, Value(0)},
      {platform::gen::ArithmeticError, "/", Value::array({Value(0), Value(0)}), 0, Value(0)},
      {platform::gen::ArithmeticError, "%", Value::array({Value(0)}), 0, Value(0)},
      {platform::gen::OpenError, "open", Value(), platform::os::SharingViolation, Value(false)},
      {platform::gen::AppendLock, "append", Value(), 0, Value(false)},
  };
  for (auto& c : cases) {
    ErrorObject e = error(c.gen);
    e.operation = c.operation;
    e.args = c.args;
    e.osCode = c.os;
    // identical() also compares the type, so a numeric 0 does not pass for false.
    EXPECT_TRUE(VEXAERROR(e).identical(c.want)) << c.gen;
  }
  ErrorObject e = error(platform::gen::ArgumentError);
  e.fileName = "a.dbf";
  // The parts are joined with semicolons, and empty ones are left out, as the shorter text below
  // shows. Severity 1 changes the leading word to Warning.
  EXPECT_EQ(ERRORMESSAGE(e), "Error BASE/1081;Description : Argument error;File : a.dbf;Operation : +;Thread ID : 1");
  e.severity = 1;
  e.description.clear();
  e.fileName.clear();
  e.operation.clear();
  EXPECT_EQ(ERRORMESSAGE(e), "Warning BASE/1081;Thread ID : 1");
}

TEST(ErrorSystem, LogsAreNumberedAndHoldTheErrorObject) {
  platform::gui::harness::ensureApplication();
  testutil::TempDir dir;
  SETERRORSYSTEM(Value(), dir.path());
  // Numbers 000 to 002 are taken, so the next log has to be xerr003.txt.
  for (const char* n : {"xerr000.txt", "xerr001.txt", "xerr002.txt"}) dir.write(n, "old");
  ErrorObject e = error(platform::gen::ArgumentError);
  e.args = Value();
  // ERRORLOG ends with an Information box; without a queued answer nobody would close it.
  platform::gui::harness::onNextModal("Information", [] { return mb::IdOk; });
  EXPECT_EQ(ERRORLOG(e), dir / "xerr003.txt");
  const std::string log = dir.read("xerr003.txt");
  // rfind with position 0 matches only at the very start, so this checks how the log begins.
  EXPECT_EQ(log.rfind("\r\n" + std::string(78, '-') + "\r\nERROR MESSAGE from  \"", 0), 0u) << log;
  EXPECT_NE(log.find("\r\noError:args         :\r\n           -> NIL\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\noError:canDefault   : .T.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\noError:genCode      : 1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Vexa++ Version      : 2.3.0"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nCALLSTACK:\r\n"), std::string::npos) << log;
}

TEST(ErrorSystem, ALogNeverReplacesOneInAnotherCase) {
  platform::gui::harness::ensureApplication();
  testutil::TempDir dir;
  SETERRORSYSTEM(Value(), dir.path());
  // On a file system that tells case apart, a plain check for xerr000.txt would miss XERR000.TXT.
  // The numbers count as taken in any spelling, and the old files keep their content.
  for (const char* n : {"XERR000.TXT", "Xerr001.txt", "xerr002.TXT"}) dir.write(n, "old");
  ErrorObject e = error(platform::gen::ArgumentError);
  platform::gui::harness::onNextModal("Information", [] { return mb::IdOk; });
  EXPECT_EQ(ERRORLOG(e), dir / "xerr003.txt");
  EXPECT_EQ(dir.read("XERR000.TXT"), "old");
  EXPECT_EQ(dir.read("Xerr001.txt"), "old");
  EXPECT_EQ(dir.read("xerr002.TXT"), "old");
  EXPECT_NE(dir.read("xerr003.txt").find("CALLSTACK:"), std::string::npos);
}

TEST(ErrorSystem, TheBoxOffersWhatTheErrorAllows) {
  platform::gui::harness::ensureApplication();
  testutil::TempDir dir;
  SETERRORSYSTEM(Value(), dir.path());
  ErrorObject e = error(platform::gen::ArgumentError);
  platform::gui::harness::onNextModal("Application Errormessage", [] { return mb::IdRetry; });
  // Retry returns true and Ignore returns false to the code that raised the error.
  EXPECT_TRUE(VEXAERROR(e).identical(Value(true)));
  platform::gui::harness::onNextModal("Application Errormessage", [] { return mb::IdIgnore; });
  EXPECT_TRUE(VEXAERROR(e).identical(Value(false)));
  // Cancel (offered when the error can only be retried) logs and passes the error on.
  e.canDefault = false;
  // Two dialogs follow each other here, the error box and then the notice about the log, so both
  // answers are queued in that order.
  platform::gui::harness::onNextModal("Application Errormessage", [] { return mb::IdCancel; });
  platform::gui::harness::onNextModal("Information", [] { return mb::IdOk; });
  Value recovered;
  // sequence returns false when its body was left by a break, and the second function receives the
  // value passed along, here the original error.
  EXPECT_FALSE(platform::sequence([&] { VEXAERROR(e); }, [&](const Value& v) { recovered = v; }));
  ASSERT_NE(platform::errorOf(recovered), nullptr);
  EXPECT_EQ(platform::errorOf(recovered)->genCode, platform::gen::ArgumentError);
  EXPECT_TRUE(dir.exists("xerr000.txt"));
}
