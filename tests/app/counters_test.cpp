// Number counters and the small invoice helpers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "app/common/billhelpers.h"
#include "app/common/counters.h"
#include "appdata.h"
#include "platform/db/dbfuncs.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace db = platform::db;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw;

namespace {

TEST(Counters, EachCallTakesTheNextNumberAndOnlyKinds1And2Count) {
  apptest::DataDir d;
  d.param({{"CUTSZLA", Value(41)}, {"CUTELO", Value(7)}});
  kerno::NYIT(Value(0), "paramet");
  kerno::NYIT(Value(0), "afa");
  const int caller = db::SELECT();
  // Kind 2 raises CUTSZLA, 41 to 42 and 43, and kind 1 raises CUTELO, 7 to 8; kind 3 gives no
  // number and changes neither.
  EXPECT_EQ(SOR_ADO(2), 42);
  EXPECT_EQ(SOR_ADO(2), 43);
  EXPECT_EQ(SOR_ADO(1), 8);
  EXPECT_FALSE(SOR_ADO(3).has_value());
  EXPECT_EQ(db::SELECT(), caller);
  // Closing the tables lets the row be read back from the file, and makes the last SOR_ADO() below
  // find paramet closed.
  db::DBCLOSEALL();
  const auto row = d.rows("paramet").at(0);
  EXPECT_EQ(row.at("CUTSZLA").num(), 43);
  EXPECT_EQ(row.at("CUTELO").num(), 8);
  EXPECT_EQ(SOR_ADO(2), 44) << "paramet not open: opened for the number and closed";
  EXPECT_EQ(db::SELECT("PARAMET"), 0);
}

// Two workstations taking invoice numbers at the same time never get the same one.
TEST(Counters, TwoProcessesNeverShareANumber) {
  apptest::DataDir d;
  int fromChild[2];
  ASSERT_EQ(::pipe(fromChild), 0);
  // The fork comes before any table is opened, so the two processes open paramet separately and
  // share no file handle or position.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child leaves by _exit, so d's destructor does not run in it while the parent still uses
  // the data. Its 40 numbers fit in the pipe's buffer, so it can finish before they are read.
  if (pid == 0) {
    kerno::NYIT(Value(0), "paramet");
    for (int i = 0; i < 40; ++i) {
      const int n = static_cast<int>(*SOR_ADO(2));
      (void)!::write(fromChild[1], &n, sizeof n);
    }
    ::_exit(0);
  }
  kerno::NYIT(Value(0), "paramet");
  std::multiset<int> numbers;
  for (int i = 0; i < 40; ++i) numbers.insert(static_cast<int>(*SOR_ADO(2)));
  int status = 0;
  ::waitpid(pid, &status, 0);
  for (int i = 0, n = 0; i < 40 && ::read(fromChild[0], &n, sizeof n) == sizeof n; ++i) numbers.insert(n);
  // The multiset keeps duplicates, so 80 entries mean no number was lost in the pipe; 80 different
  // ones with 80 the highest mean 1 to 80 without a gap.
  ASSERT_EQ(numbers.size(), 80u);
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), 80u);
  EXPECT_EQ(*numbers.rbegin(), 80);
}

TEST(Counters, InvoiceDatesFromThePaymentModesBankDays) {
  apptest::DataDir d;
  apptest::Boxes boxes;
  d.paymentMode("1", "Készpénz", 0);
  d.paymentMode("2", "Csoportos beszedés", 3);
  d.workMonth(2024, 3);
  kerno::NYIT(Value(0), "fizmod");
  kerno::NYIT(Value(0), "bnap");
  const Date today = platform::DATE();

  Date completion, due = ymd(1999, 1, 1);
  EXPECT_TRUE(SZAMLA_DAT(ymd(2024, 3, 8), completion, due, "1", false));
  EXPECT_TRUE(due == ymd(2024, 3, 8) && completion == ymd(2024, 3, 8));

  // In mode 2 an empty completion date becomes today's, not the invoice's as in mode 1. The
  // invoice day counts as the first of the 3 bank days and the weekend is skipped: 8, 11, 12
  // March.
  completion = Date();
  EXPECT_TRUE(SZAMLA_DAT(ymd(2024, 3, 8), completion, due, "2", false));
  EXPECT_TRUE(due == ymd(2024, 3, 12)) << platform::DTOS(due);  // Fri, Mon, Tue
  EXPECT_TRUE(completion == today);
  completion = ymd(2024, 3, 5);
  SZAMLA_DAT(ymd(2024, 3, 8), completion, due, "2", false);
  EXPECT_TRUE(completion == ymd(2024, 3, 5)) << "a completion date given stays";
  SZAMLA_DAT(ymd(2024, 3, 8), completion, due, "2", true);
  EXPECT_TRUE(completion == today) << "unless forced";

  due = ymd(1999, 1, 1);
  // The calendar was filled for March 2024 only, so the day is not found: the call fails with a
  // box and leaves due alone.
  EXPECT_FALSE(SZAMLA_DAT(ymd(2024, 5, 8), completion, due, "2", false));
  EXPECT_TRUE(due == ymd(1999, 1, 1));
  EXPECT_FALSE(SZAMLA_DAT(Date(), completion, due, "2", false));
  EXPECT_EQ(boxes.texts(),
            (std::vector<std::string>{"Nincs a Naptárban ilyen dátum!", "Nem lehet üres a bizonylat dátuma"}));
}

TEST(Counters, NextVatCodeInvoiceLineTallyAndHeadcount) {
  apptest::DataDir d;
  kerno::NYIT(Value(0), "afa");
  EXPECT_EQ(SORADO(), "1");
  d.add("afa", {{{"KOD", Value("1")}}, {{"KOD", Value("9")}}, {{"KOD", Value("5")}}});
  db::DBCLOSEALL();
  kerno::NYIT(Value(0), "afa");
  db::DBSETORDER(2);
  // The next code is the character after the highest one, not after the last added: ':' follows
  // '9'.
  EXPECT_EQ(SORADO(), ":");
  EXPECT_EQ(db::INDEXORD(), 2);

  // The fourth value is the amount. A line of 0 is not counted: 1000 and -250 make two lines and
  // 750 in total.
  const Value rows = Value::array({Value::array({"a", 1, 1, 1000}), Value::array({"b", 1, 1, 0}),
                                   Value::array({"c", 1, 1, -250})});
  InvoiceTally t;
  for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(S_TETELIRO(i, rows, t), 0);
  EXPECT_EQ(t.wtetsor, 2);
  EXPECT_EQ(t.wbrutto, 750);

  d.person("00001", "Kiss Anna", "001");
  d.person("00002", "Nagy Béla", "001", {{"TOROLT", Value("*")}});
  d.person("00003", "Tóth Cili", "001");
  d.person("00004", "Vas Dani", "002");
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(2);
  kerno::NYIT(Value(0), "igenylo");
  // Of the three persons in group 001 the one marked deleted is left out; the number is padded to
  // four places.
  EXPECT_EQ(FODB("001"), " (   2 fő)");
  EXPECT_EQ(FODB("003"), " (   0 fő)");
  EXPECT_EQ(db::ALIAS(), "IGENYLO");
}

TEST(Counters, LettersOfTheCurrentRecord) {
  apptest::DataDir d;
  struct Rev {
    const char* rev;
    bool wrong;
  };
  // A letter is right in its own place of RTEUV, and a place may be blank: E alone passes as the
  // third, but not as the first.
  for (const Rev& r : {Rev{"RTEUV", false}, Rev{"  E  ", false}, Rev{"     ", false}, Rev{"E    ", true},
                       Rev{"RTEVU", true}}) {
    d.menu(std::string("M") + r.rev, "x", r.rev);
  }
  kerno::NYIT(Value(0), "menu");
  db::DBSETORDER(0);
  int i = 0;
  for (const Rev& r : {Rev{"RTEUV", false}, Rev{"  E  ", false}, Rev{"     ", false}, Rev{"E    ", true},
                       Rev{"RTEVU", true}}) {
    // Record numbers follow the order of adding, so this list must match the one above.
    db::DBGOTO(++i);
    EXPECT_EQ(REV_HIBA(), r.wrong) << r.rev;
  }
  struct Mode {
    const char* fkod;
    const char* letter;
  };
  i = 0;
  for (const Mode& m : {Mode{"1", " "}, Mode{"2", "X"}, Mode{"3", "C"}, Mode{"4", "J"}, Mode{"7", " "}})
    d.person("0000" + std::to_string(++i), "P", "001", {{"FKOD", Value(m.fkod)}});
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(0);
  i = 0;
  for (const Mode& m : {Mode{"1", " "}, Mode{"2", "X"}, Mode{"3", "C"}, Mode{"4", "J"}, Mode{"7", " "}}) {
    db::DBGOTO(++i);
    EXPECT_EQ(INDI5(), m.letter) << m.fkod;
  }
  // A finalised line whose fee changed after invoicing still has something to charge.
  d.billingLine("00001", ymd(2024, 3, 1), "*", 100, 100);
  d.billingLine("00001", ymd(2024, 3, 2), "*", 120, 100);
  d.billingLine("00001", ymd(2024, 3, 3), " ", 100, 100);
  d.billingLine("00001", ymd(2024, 3, 4), "*", 100, 100, "X");
  kerno::NYIT(Value(0), "inka");
  db::DBSETORDER(0);
  std::string marks;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) marks += INDI6();
  // The first line, finalised with equal amounts, gives a blank; the changed fee, the line not
  // finalised and the one with "X" give K.
  EXPECT_EQ(marks, " KKK");
}

}  // namespace
