// The shell's small routines: the event log writers, the task bracket's flags, the
// running-copy marker and the work-file clean-up, the routines reached by name, the mail
// sender's reports and the names a call text calls.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/shell/byname.h"
#include "app/shell/eventlog.h"
#include "app/shell/mailsend.h"
#include "app/shell/menutask.h"
#include "app/shell/procedures.h"
#include "app/shell/workfiles.h"
#include "apptestdir.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/sys/mail.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/install.h"

namespace db = platform::db;
namespace shell = dorvanw::shell;
using platform::Value;

namespace {

using apptest::rtrim;

// An event log and an empty index catalogue in a fresh directory.
class EventLog : public ::testing::Test {
 protected:
  // The log is created afresh for each test, so the rows a test reads back are those of its own
  // calls.
  void SetUp() override { apptest::eventLogDirectory(t); }
  // The areas are closed before the fixture's members are destroyed, so no table in the directory
  // of t is still open when t goes.
  void TearDown() override { db::DBCLOSEALL(); }
  // Reads the log back from the file, not through an open area. A row comes as the two fields
  // joined by a bar, so "A|KILÉPÉS" is A in the first field and KILÉPÉS in the text.
  std::vector<std::string> events() { return apptest::eventRows(t.path() + "esemeny.dbf"); }
  apptest::FastOpens fast;
  apptest::TempDir t;
};

// Eight calls leave six rows: the call without arguments and the one with two empty texts both
// return true but write nothing. A single longer text goes into the text field with A before it,
// while a single "A" goes into the first field and leaves the text empty.
TEST_F(EventLog, TheTwoArgumentOrdersAndTheirForms) {
  // Area 3 holds a table of its own, so a writer that stayed in its own area, or went back to area
  // 1, would show in the SELECT() check below.
  db::DBSELECTAREA(3);
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, t.path() + "other.dbf", "OTHER", true));
  EXPECT_TRUE(shell::EESEMIR());
  EXPECT_TRUE(shell::EESEMIR(std::string(""), std::string("")));
  EXPECT_TRUE(shell::EESEMIR(std::string("Esemény file lekérdezése")));
  EXPECT_TRUE(shell::EESEMIR(std::string("A")));
  EXPECT_TRUE(shell::EESEMIR(std::string(""), std::string("szöveg")));
  // Both fields are cut to their widths: "0012345" is kept as "00123" and the sixty x as forty.
  EXPECT_TRUE(shell::EESEMIR(std::string("0012345"), std::string(60, 'x')));
  EXPECT_TRUE(shell::EESEMIR(std::string("A"), std::string("  KILÉPÉS  ")));
  shell::ESEMIR("  Újraindexelés ");
  EXPECT_EQ(db::SELECT(), 3) << "the caller's area is selected again";
  EXPECT_EQ(db::SELECT("ESEMENY"), 0) << "each writer closes what it opened";
  EXPECT_EQ(events(), (std::vector<std::string>{"A|Esemény file lekérdezése", "A|", "|szöveg",
                                                 "00123|" + std::string(40, 'x'), "A|KILÉPÉS", "|Újraindexelés"}));
  // Each record carries the workstation's date and time.
  db::DBSELECTAREA(0);
  // Selecting area 0 picks an unused area, so opening without the new-area flag does not close the
  // table in area 3. The last flag opens the log read-only.
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, t.path() + "esemeny.dbf", "PEEK", true, true));
  EXPECT_TRUE(db::fieldGetByName("EDATUM").date() == platform::DATE());
  // In hh:mm:ss the second colon stands at index 5, so a time written without seconds would fail
  // here.
  EXPECT_EQ(db::fieldGetByName("EORA").text()[5], ':');
}

// The two writers differ when the caller already has the log open: ESEMIR appends through that
// area and leaves it open, on the record it added. Both return to the area that was selected, here
// 2 and not the log's 4.
TEST_F(EventLog, EsemirWritesThroughTheCallersOpenLogAndEesemirBesideIt) {
  db::DBSELECTAREA(4);
  // The last argument opens the log shared, so this area does not bar a second opening of the same
  // file.
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, t.path() + "esemeny.dbf", "ESEMENY", true));
  db::DBSELECTAREA(2);
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, t.path() + "other.dbf", "OTHER", true));
  shell::ESEMIR("egy");
  EXPECT_EQ(db::SELECT(), 2);
  EXPECT_EQ(db::SELECT("ESEMENY"), 4) << "left open";
  db::DBSELECTAREA(4);
  EXPECT_EQ(rtrim(db::fieldGetByName("ESZOV").text()), "egy") << "on the new record";
  db::DBSELECTAREA(2);
  EXPECT_TRUE(shell::EESEMIR(std::string("A"), std::string("kettő")));
  EXPECT_EQ(db::SELECT(), 2);
  // The caller's own opening is closed before the file is read back. Two rows must be there, one
  // from each writer.
  db::DBCLOSEALL();
  ASSERT_EQ(events().size(), 2u);
}

TEST(MenuTask, BracketFlagsInvoiceYearAndEnablingLists) {
  // A year long past is set first, so that the change to the current year is visible.
  platform::setPub("ctargyev", Value("1999"));
  platform::setPub("pub_tiltmen", Value::array());
  EXPECT_FALSE(shell::MENUTILT()) << "the task may start";
  EXPECT_FALSE(platform::pub<bool>("kilephet"));
  EXPECT_EQ(platform::pub<std::string>("ctargyev"), platform::STR(platform::YEAR(platform::DATE()), 4))
      << "a task started after New Year invoices with the new year";
  platform::setPub("p_valtozat", Value("RORO "));
  platform::setPub("pub_menukod", Value(0));
  // The second element of a row is its condition. With p_valtozat "RORO ", row 1 has none and
  // stays enabled, row 2 is false, row 3 is true and row 4 is false, so the disabled list becomes
  // 2 and 4.
  platform::setPub("pub_menutomb",
                   Value::array({Value::array({1, "", "B", "1"}), Value::array({2, ".F.", "B", "11"}),
                                 Value::array({3, " p_valtozat == 'RORO ' ", "B", "12"}),
                                 Value::array({4, "p_valtozat <> 'RORO '", "C", "2"})}));
  shell::MENUIR();
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  const Value tilt = platform::pub<Value>("pub_tiltmen");
  ASSERT_EQ(tilt.items().size(), 2u);
  EXPECT_EQ(tilt.items()[0].num(), 2);
  EXPECT_EQ(tilt.items()[1].num(), 4);
  // An expression that does not compile goes to the error handler; the item stays enabled.
  platform::setPub("pub_menutomb", Value::array({Value::array({1, "szint(", "B", "1"})}));
  int handled = 0;
  {
    // The handler only counts and returns an empty value, so MENUIR can finish after the text with
    // the missing parenthesis.
    platform::ErrorScope scope([&](platform::ErrorObject&) {
      ++handled;
      return Value();
    });
    shell::MENUIR();
  }
  EXPECT_EQ(handled, 1);
  // Later suites close tasks of their own: leave them no broken entry.
  platform::setPub("pub_menutomb", Value::array());
  // This list comes from the second MENUIR: the 2 and 4 of the first run are gone, so each run
  // builds it anew, and the broken row 1 was not added.
  EXPECT_TRUE(platform::pub<Value>("pub_tiltmen").items().empty());
  EXPECT_TRUE(shell::TILTVIZSG());
  EXPECT_TRUE(shell::TILTBE());
  EXPECT_TRUE(shell::TILTKI());
}

TEST(RunningMarker, OneCopyHoldsItAndAnEndedCopyLeavesItFree) {
  apptest::TempDir t;
  const std::string marker = t.path() + "marfut.txt";
  EXPECT_TRUE(shell::F_KEZELO(marker, true)) << "the close flag: free again at once";
  // The file stays behind after the release, so its existence says nothing about a running copy;
  // the hold on it does.
  EXPECT_TRUE(t.exists("marfut.txt"));
  EXPECT_TRUE(shell::F_KEZELO(marker));
  // Another copy: a process of its own trying the same lock.
  auto other = [&] {
    const pid_t pid = fork();
    // The path is spelled with "./" on purpose: another spelling of the same file must meet the
    // same hold. _exit ends the child at once, so it never goes on into the rest of the test.
    if (pid == 0) _exit(shell::F_KEZELO(t.path() + "./marfut.txt") ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which can be taken neither for "held" (1) nor for
    // "free" (0).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(other(), 1) << "a second copy finds the marker held";
  shell::releaseRunningMarker(marker);
  EXPECT_EQ(other(), 0) << "after the first copy ended the marker is free";
}

TEST(WorkFiles, OnlyTheScratchDirectoryIsCleaned) {
  apptest::TempDir t;
  const std::string scratch = platform::sys::GETTEMPPATH();
  // With an empty path the files below would be written into the working directory, so the test
  // stops here.
  ASSERT_FALSE(scratch.empty());
  // One name for each kind of work file. "Work_utm.ntx" begins with a capital, so the clean-up may
  // not depend on case.
  const std::vector<std::string> removed = {"work0001.dbf", "Work_utm.ntx", "wrk0002.dbf", "wmun1.txt",
                                            "a.tmp",        "qqq.x",        "box1",        "xml9.xml"};
  // Each file must really have been written, otherwise its absence after the clean-up would prove
  // nothing.
  for (const auto& f : removed) ASSERT_TRUE(platform::sys::writeFile(scratch + f, "x"));
  platform::sys::writeFile(scratch + "jegyzet.txt", "x");
  // The program directory keeps everything, whatever the masks would match there.
  for (const auto& f : {"work0001.dbf", "dorvanwmar.ini", "printer.ini", "marfut.txt", "fej.dat", "hiba0001.txt"})
    t.write(f, "x");
  shell::WORK_TOROL();
  for (const auto& f : removed) EXPECT_FALSE(platform::sys::FILE(scratch + f)) << f;
  EXPECT_TRUE(platform::sys::FILE(scratch + "jegyzet.txt"));
  for (const auto& f : {"work0001.dbf", "dorvanwmar.ini", "printer.ini", "marfut.txt", "fej.dat", "hiba0001.txt"})
    EXPECT_TRUE(t.exists(f)) << f;
  platform::sys::FERASE(scratch + "jegyzet.txt");
}

// Each character becomes three places: its code plus its position, counted from 1. "abc" gives
// 97+1, 98+2 and 99+3, that is 98, 100 and 102. Leading places left empty take a letter by their
// offset in the result, B for the first, so 98 becomes "B98". In "ab" with length 3 the missing
// character counts as code 0: 0+3 at offsets 6 to 8 gives "HI3".
TEST(ByName, DigitTextsAndBack) {
  const struct {
    std::string text;
    int n;
    std::string digits;
  } cases[] = {{"abc", 3, "B98100102"}, {"ab", 3, "B98100HI3"}, {"A", 1, "B66"}, {"Abc", 1, "B66"}};
  for (const auto& c : cases) EXPECT_EQ(shell::CTSZ(c.text, c.n), c.digits) << c.text;
  EXPECT_EQ(shell::SZTC("B98100102", 3), "abc");
  EXPECT_EQ(shell::SZTC("B98100HI3", 3), std::string("ab") + platform::CHR(0));
  // The length counts characters: the word has 9 but takes 13 bytes in UTF-8, so a count in bytes
  // would lose its end.
  EXPECT_EQ(shell::SZTC(shell::CTSZ("Árvíztűrő", 9), 9), "Árvíztűrő");
}

TEST(ByName, FormattersLevelsAndTaxBands) {
  EXPECT_EQ(shell::STX(0, 5, 2), "     ");
  EXPECT_EQ(shell::STX(1.5, 6, 2), "  1.50");
  // The level is taken from the leading digit, so a bare "2" and a whole label such as "3 -
  // Lekérdező" both work. An unknown level gives fifteen blanks, not an error.
  EXPECT_EQ(shell::HJOG_KER(false, "2").text(), "Karbantartó");
  EXPECT_EQ(shell::HJOG_KER(false, "3 - Lekérdező").text(), "Lekérdező");
  EXPECT_EQ(shell::HJOG_KER(false, "4").text(), std::string(15, ' '));
  const Value levels = shell::HJOG_KER(true);
  ASSERT_EQ(levels.items().size(), 3u);
  EXPECT_EQ(levels.items()[0].items()[0].text(), "1 - Rendszergazda");
  EXPECT_EQ(levels.items()[2].items()[1].num(), 3);
  EXPECT_EQ(shell::SZ_IR(Value("12345678901")), "1-234567-8901");

  // Picks column k of row i from the bands of a year and month. Column 0 is where the band starts,
  // 1 where it ends, 2 the tax on what lies below it and 3 its rate: in March 2012 the second band
  // starts at 2424001 and carries 387840, which is 16% of 2424000.
  auto band = [](int y, int m, std::size_t i, int k) { return shell::ATABLATOLT(y, m).items()[i].items()[k].num(); };
  EXPECT_EQ(shell::ATABLATOLT(2012, 3).items().size(), 2u);
  EXPECT_EQ(band(2012, 3, 1, 0), 2424001);
  EXPECT_EQ(band(2012, 3, 1, 2), 387840);
  EXPECT_DOUBLE_EQ(band(2012, 3, 1, 3), 20.32);
  // The limit changes within 2009, between June and July, so the month has to be passed on as well
  // as the year.
  EXPECT_EQ(band(2009, 6, 0, 1), 1700000);
  EXPECT_EQ(band(2009, 7, 0, 1), 1900000);
  EXPECT_EQ(band(2005, 2, 1, 2), band(2009, 2, 1, 2));
  EXPECT_EQ(shell::ATABLATOLT(2016, 1).items().size(), 1u);
  EXPECT_EQ(band(2016, 1, 0, 1), 0);
  EXPECT_EQ(band(2016, 1, 0, 3), 18);
}

TEST(ByName, SubfolderListings) {
  apptest::TempDir t;
  t.mkdir("ures");
  // The folder's own "." and ".." entries do not count, or an empty folder would give true.
  EXPECT_FALSE(shell::HASSUBDIR(t.path() + "ures/*.*"));
  t.write("ures/file.txt", "x");
  EXPECT_TRUE(shell::HASSUBDIR(t.path() + "ures/*.*")) << "a plain file counts too";
  t.mkdir("zeta");
  t.mkdir("alfa");
  t.write("sima.txt", "x");
  const Value dirs = shell::GETSUBDIR(t.path() + "*.*");
  std::vector<std::string> names;
  for (const Value& row : dirs.items()) names.push_back(row.items()[0].text());
  // The names come sorted, although "zeta" was made before "alfa", and the plain file sima.txt is
  // left out, unlike in HASSUBDIR.
  EXPECT_EQ(names, (std::vector<std::string>{"alfa", "ures", "zeta"}));
  // They look at the disk: a text read from a table (a menu row's enabling, a check) may not
  // learn through them which folders exist.
  shell::registerByNameRoutines();
  // The second text hides the call inside LEN(), so the refusal must reach nested calls too.
  for (const std::string& text : {"HASSUBDIR('" + t.path() + "*.*')", "LEN(GETSUBDIR('" + t.path() + "*.*')) > 0"}) {
    try {
      (void)platform::compileCondition(text);
      ADD_FAILURE() << text << " compiled as a table's condition";
    } catch (const platform::RuntimeError& e) {
      // Any other error code fails, so a text refused merely for its syntax does not pass as a
      // forbidden call.
      EXPECT_EQ(e.error().genCode, platform::gen::NotAllowed) << text;
    }
  }
}

TEST(Procedures, NamesACallTextCalls) {
  EXPECT_EQ(shell::calledNames("kodjav(2)"), std::vector<std::string>{"KODJAV"});
  // The "(napi)" stands inside quotes and is no call. Names come back in upper case, and one
  // called twice, as Szint and szint below, is listed once.
  EXPECT_EQ(shell::calledNames("lis_ossz(1,'Igénylések (napi) összesítője')"), std::vector<std::string>{"LIS_OSSZ"});
  EXPECT_EQ(shell::calledNames(" p_valtozat == 'RORO ' .and. Szint( 1 ) .or. szint(2)"),
            std::vector<std::string>{"SZINT"});
  EXPECT_TRUE(shell::calledNames(".F.").empty());
  EXPECT_TRUE(shell::calledNames("M->x + \"f(\"").empty());
}

TEST(Mail, ErrorTextsAndWhatASendReports) {
  // Both kinds of unknown code are tried: 7, a gap among the named ones, and 27 and -1, outside
  // them.
  const std::pair<int, const char*> texts[] = {{0, "Successful!"},       {1, "USER_ABORT"},       {3, "LOGIN_FAILURE"},
                                              {7, "UnknownMapiError"},  {14, "UNKNOWN_RECIPIENT"}, {26, "NOT_SUPPORTED"},
                                              {27, "UnknownMapiError"}, {-1, "UnknownMapiError"}};
  for (const auto& [code, text] : texts) EXPECT_EQ(shell::mapiErrorText(code), text) << code;

  auto boxes = std::make_shared<apptest::BoxRecorder>();
  // The recorder takes the boxes in place of the screen. The presenter it replaces is kept and put
  // back at the end for the tests that follow.
  auto previous = kerno::setMessageBoxPresenter(boxes);
  shell::INIT3_SOCMAPII();
  EXPECT_TRUE(platform::memvarExists("pub_van_socmapi")) << "the interface is built in";
  // No route configured: the log-on fails, its error is shown and nothing is sent.
  platform::sys::mail::configure({});
  EXPECT_TRUE(shell::MAIL_HIV(false, "a@b.hu", "DorvanW-/v20m").isNil());
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "LOGIN_FAILURE");
  EXPECT_EQ(boxes->shown[0].title, "Hiba a levelezésben!");
  // A route to an outbox folder: the message goes out, nothing is reported.
  apptest::TempDir out;
  platform::sys::mail::Settings s;
  s.route = "outbox";
  s.outbox = out.path();
  s.sender = "dorvanw@localhost";
  platform::sys::mail::configure(s);
  EXPECT_TRUE(shell::MAIL_HIV(false, "a@b.hu", "DorvanW-/v20m").logicalOr(false));
  EXPECT_EQ(boxes->shown.size(), 1u);
  EXPECT_FALSE(platform::sys::mail::lastOutboxFile().empty());
  // The route is cleared again, since it names a folder that belongs to this test alone.
  platform::sys::mail::configure({});
  kerno::setMessageBoxPresenter(previous);
}

}  // namespace
