// Lookups, pictures, names, the right-level check and the identity-number checks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "app/shell/idcheck.h"
#include "app/shell/lookups.h"
#include "appdata.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "writefault.h"

namespace db = platform::db;
using apptest::ymd;
using platform::Value;
using namespace dorvanw::shell;

namespace {

// Each pair is checked twice over: by the picture returned, and by whether a message box came up,
// since a refused pair still gets a picture back.
TEST(Pictures, NummaskGroupsDigitsByThreeAndRefusesImpossiblePairs) {
  apptest::Boxes boxes;
  struct Case {
    // An empty optional is an argument left out: with both out, the picture is 15 digits and no
    // box is shown.
    std::optional<int> len, dec;
    const char* picture;
    bool refused;
  };
  // The length counts the decimal point and the decimals but not the grouping blanks: 10 with 2
  // decimals leaves 10 - 2 - 1 = 7 whole digits, so "9 999 999.99". By the same sum 3 with 2
  // leaves none and is refused, as are the lengths 0 and 16; a refused pair falls back to "99 999
  // 999 999.999".
  for (const Case& c : {Case{1, 0, "9", false}, Case{3, 0, "999", false}, Case{4, 0, "9 999", false},
                        Case{7, 0, "9 999 999", false}, Case{15, 0, "999 999 999 999 999", false},
                        Case{5, 2, "99.99", false}, Case{10, 2, "9 999 999.99", false},
                        Case{12, 3, "99 999 999.999", false}, Case{15, 2, "999 999 999 999.99", false},
                        Case{std::nullopt, std::nullopt, "999 999 999 999 999", false},
                        Case{3, 2, "99 999 999 999.999", true}, Case{16, 0, "99 999 999 999.999", true},
                        Case{0, 0, "99 999 999 999.999", true}, Case{15, 13, "9.999999999999", false}}) {
    SCOPED_TRACE(c.picture);
    // The boxes pile up over the cases, so the count is taken anew before each call and only the
    // difference is judged.
    const std::size_t before = boxes.shown().size();
    EXPECT_EQ(NUMMASK(c.len, c.dec), c.picture);
    EXPECT_EQ(boxes.shown().size(), before + (c.refused ? 1 : 0));
  }
  // No case before the pair 3, 2 shows a box, so the first one kept is that pair's, with its
  // numbers in the text.
  EXPECT_EQ(boxes.shown()[0].text, "Hibás numerikus hossz paraméterek!!!  ( 3, 2)");
  EXPECT_EQ(boxes.shown()[0].title, "HIBA!");
  // The result is as wide as the picture, not as the length asked: 9 digits make "999 999 999", 11
  // characters, so 1 234 567 gets two blanks in front.
  EXPECT_EQ(CSTF(1234567, 9), "  1 234 567");
  EXPECT_EQ(CSTF(1234.5, 10, 2), "    1 234.50");
}

TEST(Names, MonthsAndWeekdays) {
  EXPECT_EQ(HONAPNEV(10), "október");
  EXPECT_EQ(HONAPNEV(1), "január");
  // A month outside 1 to 12 gives an empty name, not an error.
  EXPECT_EQ(HONAPNEV(0), "");
  EXPECT_EQ(HONAPNEV(13), "");
  // Day names are padded with blanks to 9 characters, so they line up in a column; an empty date
  // gives no name and no padding.
  EXPECT_EQ(MAGYARNAP(ymd(2024, 3, 3)), "Vasárnap ");
  EXPECT_EQ(MAGYARNAP(ymd(2024, 3, 4)), "Hétfő    ");
  EXPECT_EQ(platform::LEN(MAGYARNAP(ymd(2024, 3, 7))), 9u);
  EXPECT_EQ(MAGYARNAP(platform::Date()), "");
}

// A smaller number is a higher right: level 1 may do what asks for 3, level 3 may not do what asks
// for 1. The level is read from the public variable at each call, so the test changes it between
// calls.
TEST(RightLevel, TheUsersLevelMustReachTheOneAsked) {
  apptest::Boxes boxes;
  platform::setPub("pub_userjog", Value("1"));
  EXPECT_TRUE(SZINT(3, true));
  EXPECT_TRUE(SZINT(1, true));
  platform::setPub("pub_userjog", Value("3"));
  EXPECT_TRUE(SZINT(3));
  EXPECT_FALSE(SZINT(1));
  EXPECT_TRUE(boxes.shown().empty()) << "no message unless asked";
  // The second argument asks for the message, which comes up on a refusal; the granted calls above
  // passed it too and showed none.
  EXPECT_FALSE(SZINT(2, true));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text, "Ön nem jogosult ennek a feladatnak használatára!");
  EXPECT_EQ(boxes.shown()[0].title, "Szint HIBA!");
  platform::setPub("pub_userjog", Value(std::string()));
  EXPECT_TRUE(SZINT(1)) << "nobody logged in: the highest level";
  // Public variables outlive the test, so level 1 is left for whatever runs next in this process.
  platform::setPub("pub_userjog", Value("1"));
}

// Both checks answer with the text of the complaint, and an empty text means the number is
// accepted. One case type serves both loops; a null marks the column a loop does not read.
TEST(IdentityNumbers, TaxIdentifierAndSocialSecurityNumber) {
  struct Case {
    const char* text;
    const char* tax;
    const char* taj;
  };
  // These texts are compared whole, with the blanks at both ends.
  const char* len = " Az adószám nincs végig kitőltve! ";
  const char* first = "Az adószámnak 8-al kell kezdődnie! ";
  const char* check = " Kontrol hibás az adószám! ";
  // 8 + 1 * 9 = 17 leaves 6.
  for (const Case& c : {Case{"8000000016", "", nullptr}, Case{"8000000017", check, nullptr},
                        Case{"8000000006", check, nullptr},
                        Case{"8000000300", "", nullptr}, Case{"7000000007", first, nullptr},
                        Case{"800000000", len, nullptr}, Case{" 800000006", len, nullptr},
                        Case{"8000000016   ", "", nullptr}, Case{"80000000161", "", nullptr},
                        Case{" 8000000016", first, nullptr}, Case{"", len, nullptr}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ADOAZJEL(c.text), c.tax);
  }
  const char* tajLen = " A TAJ szám nincs végig kitőltve! ";
  const char* tajCheck = " Kontrol hibás a TAJ szám! ";
  // For 000000017 the eighth digit counts seven times: 1 * 7 = 7, which is the last digit. In
  // 000000001 the sum is 0 against a last digit of 1, so it is refused.
  for (const Case& c : {Case{"000000000", nullptr, ""}, Case{"000000017", nullptr, ""},
                        Case{"000000001", nullptr, tajCheck}, Case{"00000000", nullptr, tajLen},
                        Case{"00000000X", nullptr, ""}, Case{"", nullptr, tajLen},
                        Case{"  000000017", nullptr, ""}, Case{" 000000017", nullptr, tajCheck},
                        Case{" 000000007", nullptr, ""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TAJELL(c.text), c.taj);
  }
}

// Gives each test a data folder of its own with known rows. Groups 001 and 002 and rate 0001
// exist, so the keys 009 and 0009 used below are sure misses. The tests open the tables
// themselves.
class Lookups : public ::testing::Test {
 protected:
  void SetUp() override {
    d.group("001", "Napközi", "01");
    d.group("002", "Óvoda", "01");
    d.site("01", "Fő utca", "1111", "Budapest", "Fő utca 1.");
    d.rate("0001", "1", 120.5, ymd(2024, 3, 1));
    d.param({{"TVZAR", Value(ymd(2024, 3, 31))}});
  }
  apptest::DataDir d;
};

TEST_F(Lookups, JixseekGivesTheFieldOrTheEmptyValueOfItsTypeAndKeepsTheCallersArea) {
  kerno::NYIT(Value(0), "igenylo");
  kerno::NYIT(Value(0), "teritft");
  kerno::NYIT(Value(0), "paramet");
  // The table opened last is the selected one, here paramet. No lookup below reads it, so one that
  // left its own table selected would show.
  const int caller = db::SELECT();
  EXPECT_EQ(JIXSEEK("igenylo", Value("002"), "NEV").text(), "Óvoda");
  // The last argument turns trimming off, and the value then keeps the field's full width of 30.
  EXPECT_EQ(JIXSEEK("igenylo", Value("002"), "NEV", std::nullopt, false).text(), platform::PADR("Óvoda", 30));
  // "Found()" in place of a field name asks whether the key was hit.
  EXPECT_TRUE(JIXSEEK("igenylo", Value("001"), "Found()").logical());
  EXPECT_FALSE(JIXSEEK("igenylo", Value("009"), "Found()").logical());
  EXPECT_EQ(JIXSEEK("igenylo", Value("009"), "NEV").text(), "");
  EXPECT_EQ(JIXSEEK("teritft", Value("0009"), "FT").num(), 0);
  EXPECT_TRUE(JIXSEEK("teritft", Value("0009"), "DDAT").date().isEmpty());
  EXPECT_EQ(JIXSEEK("teritft", Value("0001"), "FT").num(), 120.5);
  EXPECT_EQ(db::SELECT(), caller);
  const long at = db::RECNO();
  EXPECT_TRUE(JIXSEEK("telep", Value("01"), "NEV").isNil()) << "a table that is not open";
  EXPECT_EQ(db::RECNO(), at);

  // An order given is restored; the record pointer stays where the seek left it.
  db::DBSELECTAREA("IGENYLO");
  db::DBSETORDER(1);
  // Order 2 searches by name instead of code, for this one call.
  EXPECT_EQ(JIXSEEK("igenylo", Value("Óvoda"), "KOD", 2).text(), "002");
  EXPECT_EQ(db::INDEXORD(), 1);
  EXPECT_EQ(platform::TRIM(db::fieldGetByName("KOD").text()), "002");
}

TEST_F(Lookups, ASeekWithAKeyOfAnotherTypeFindsNothingInsteadOfFailing) {
  kerno::NYIT(Value(0), "igenylo");
  // The codes in this table are character keys; nil, a number, a date and a logical value are
  // tried against them, and each must count as a plain miss, with the pointer past the last
  // record.
  for (const Value& key : {Value(), Value(2), Value(ymd(2024, 1, 1)), Value(true)}) {
    SCOPED_TRACE(key.type());
    EXPECT_EQ(JIXSEEK("igenylo", key, "NEV").text(), "");
    db::DBSELECTAREA("IGENYLO");
    EXPECT_TRUE(db::DBEOF());
  }
}

TEST_F(Lookups, MyselectOpensOnlyWhatIsNotOpenAndSelectsIt) {
  kerno::NYIT(Value(0), "telep");
  const int telep = db::SELECT();
  kerno::NYIT(Value(0), "igenylo");
  // The answer tells whether this call opened the table: false for one already open, which is just
  // selected.
  EXPECT_FALSE(MYSELECT("telep"));
  EXPECT_EQ(db::SELECT(), telep);
  EXPECT_TRUE(MYSELECT("afa"));
  EXPECT_EQ(db::ALIAS(), "AFA");
  EXPECT_NE(db::SELECT(), telep);
  EXPECT_FALSE(MYSELECT("afa")) << "no second copy";
}

// A table a routine opened for itself is closed at the routine's end: a close that fails (the
// write of what the routine changed, on a disk that refuses it) is raised to the caller as
// an explicit close's failure is, and one that fails while an earlier failure is on its way
// to the caller leaves that one to be told; neither ends the program. Each in a process of
// its own, which an end of the program would end otherwise than by its exit code.
TEST_F(Lookups, AFailedCloseOfATableOpenedForARoutineIsRaisedAndNeverEndsTheProgram) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "a failure on its way already" : "the close's own failure");
    // The child leaves through _exit, so it runs none of the test program's own cleanup.
    const pid_t child = ::fork();
    if (child == 0) {
      // The exit code tells the outcome: 3 if nothing was thrown, 0 if the expected error arrived,
      // 4 if something else did.
      int code = 3;
      try {
        // Must be declared before the table: locals are destroyed in reverse order, so the table
        // closes while writes are still refused.
        testfault::WriteFault refused(testfault::WriteFault::Plan{1, EIO, true}, d.data());
        UseTable paramet("paramet");
        kerno::REC_LOCK();
        db::fieldPutByName("E_KEZD", Value(ymd(2024, 5, 1)));
        // The commit fails first, so the table is closed while that exception unwinds the block; a
        // second one escaping a destructor then would call std::terminate.
        if (earlier) db::DBCOMMIT();
      } catch (const platform::RuntimeError&) {
        code = 0;
      } catch (...) {
        code = 4;
      }
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An abort ends the child by a signal, not by an exit code, and is told apart here.
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) { EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure reaches the caller"; }
  }
}

}  // namespace
