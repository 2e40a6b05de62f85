// Another workstation's unit of writes stopped half way, as the other workstations meet it:
// while its process lives, every record it wrote stays locked to it and whoever wants one
// waits (the wait's rounds); once it is dead, whoever comes first undoes it and then works
// on the data as they were before it. Afterwards the totals agree with the records and
// nothing the other workstation wrote is lost.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/journal/deadunits.h"
#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/invoices/invoicedoc.h"
#include "app/payments/posting.h"
#include "app/shell/procedures.h"
#include "appdata.h"
#include "classlib/appsvc/waithundredths.h"
#include "heldrecords.h"
#include "killedtask.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace db = platform::db;
using apptest::Row;
using platform::Value;
using namespace dorvanw::payments;
namespace st = dorvanw::invoices::status;

namespace {

std::string thisYear() { return platform::STR(platform::YEAR(platform::DATE()), 4); }
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }
bool live(const Row& r) { return !r.count("_DELETED") || !r.at("_DELETED").logicalOr(false); }

class DeadUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    platform::setPub("ctargyev", Value(thisYear()));
    platform::setPub("pub_dolg", Value(0));
    dorvanw::shell::registerProgramProcedures();
    d.addressee("S0001", "Kiss Anna", "7100", "Szekszárd", "Fő utca 1.");
    d.person("00001", "Kiss Anna", "001", {{"SKOD", Value("S0001")}});
    const Row issued{{"ETDAT", Value(platform::DATE().plusDays(-10))}, {"ESZDAT", Value(platform::DATE().plusDays(-10))}};
    d.invoiceHead(201, thisYear(), "00001", "S0001", "1", 10000, st::Issued, issued);
    d.invoiceHead(202, thisYear(), "00001", "S0001", "1", 5000, st::Issued, issued);
  }
  void TearDown() override {
    vexa2::setWaitHook(nullptr);
    db::DBCLOSEALL();
  }
  // The tables as the desk's payment entry has them open.
  static void open() {
    kerno::NYIT(Value(0), "atorzs");
    db::DBSETORDER(3);
    db::DBSEEK(Value("00001"));
    kerno::NYIT(Value(0), "szlafej");
    db::DBSETORDER(5);
    kerno::NYIT(Value(0), "befizet");
  }
  static Payment payment(double invoice, double amount) {
    return {invoice, thisYear(), "00001", "S0001", "Kiss Anna", platform::DATE(), amount, type::Cash, {}};
  }
  // Another workstation's entry standing before its closing line, which is then written for
  // it through fd; the line's offset.
  static off_t closedForIt(int fd, std::optional<apptest::PausedTask>& other) {
    namespace jn = dorvanw::journal;
    for (int n = 1;; ++n) {
      other.emplace(n, [] {
        open();
        postPayment(payment(202, 1200));
      });
      EXPECT_TRUE(other->paused());
      if (!other->paused() || other->kind() == "done") break;
    }
    const std::string all = platform::sys::readFile(jn::journalFile()).value_or("");
    const std::size_t unitAt = all.rfind("\nUNIT\t");
    EXPECT_NE(unitAt, std::string::npos);
    return unitAt == std::string::npos ? -1 : jn::appendLine(fd, "DONE\t" + std::to_string(unitAt + 1), false);
  }
  // No payment, the person's totals and invoice 202 as before any.
  void fresh() {
    d.clear("befizet");
    d.remove("atorzs", "KOD", "00001");
    d.person("00001", "Kiss Anna", "001", {{"SKOD", Value("S0001")}});
    d.remove("szlafej", "ESZLASZ", "202");
    d.invoiceHead(202, thisYear(), "00001", "S0001", "1", 5000, st::Issued, {});
  }
  // The payments standing, the person's totals and each invoice's paid amount agree.
  void expectTotalsAgree(const std::vector<double>& amounts) {
    std::vector<double> standing;
    std::map<double, double> paidOn;
    for (const Row& r : d.rows("befizet"))
      if (live(r)) {
        standing.push_back(num(r, "BOSSZ"));
        paidOn[num(r, "BSZLASZ")] += num(r, "BOSSZ");
      }
    EXPECT_EQ(standing, amounts) << "the payments standing";
    double sum = 0;
    for (double a : standing) sum += a;
    for (const Row& r : d.rows("atorzs")) {
      EXPECT_EQ(num(r, "PASZBE"), sum);
      EXPECT_EQ(num(r, "PADBBE"), double(standing.size()));
    }
    for (const Row& r : d.rows("szlafej")) EXPECT_EQ(num(r, "EFOSSZ"), paidOn[num(r, "ESZLASZ")]) << num(r, "ESZLASZ");
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
};

// The desk's entry of 1 200 Ft on invoice 202, the change of a payment of 500 Ft there to
// 1 200 Ft, and its deletion, each stopped before each of its journalled steps on another
// workstation; meanwhile this one enters 300 Ft on the same invoice for the same person.
// While the other lives, the invoice it has written (or locked to write) is waited for, and
// the other dies during the wait; killed before, it is undone at this one's first lock. Either
// way this one's payment goes onto the data as they were before the other's, which is undone
// before any of it is built on: nothing is left to undo afterwards, and the totals agree.
TEST_F(DeadUnits, AnotherWorkstationsPaymentIsWaitedForWhileItLivesAndUndoneBeforeThisOnesPaymentOnceDead) {
  struct Operation {
    const char* what;
    bool earlier;           // a payment of 500 Ft on invoice 202 stands before it
    std::size_t invoiceAt;  // its "before" step that is the invoice's (1: the first)
    std::function<void()> run;
  };
  Previous earlier{0, 202, thisYear(), 500};  // its record once posted
  const std::vector<Operation> operations{
      {"entry", false, 1, [] { postPayment(payment(202, 1200)); }},
      {"change", true, 2, [&] { postPayment(payment(202, 1200), &earlier); }},
      {"deletion", true, 1, [&] { deletePayment(earlier.record, &earlier); }},
  };
  for (const Operation& op : operations) {
    for (const bool diesFirst : {false, true}) {
      std::vector<std::string> kinds;
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(op.what) + (diesFirst ? ", killed before" : ", killed during the wait") +
                     ", at step " + std::to_string(n));
        fresh();
        if (op.earlier) {
          open();
          earlier.record = postPayment(payment(202, 500));
          ASSERT_GT(earlier.record, 0);
          db::DBCLOSEALL();
        }
        std::optional<apptest::PausedTask> other;
        other.emplace(n, [&] {
          open();
          op.run();
        });
        if (!other->paused()) {
          EXPECT_EQ(other->exitCode(), 0);
          break;
        }
        kinds.push_back(other->kind());
        // The invoice is the unit's from its first line about it on.
        const bool holdsInvoice =
            static_cast<std::size_t>(std::count(kinds.begin(), kinds.end(), "before")) >= op.invoiceAt;
        if (diesFirst) other->kill();
        int rounds = 0;
        vexa2::setWaitHook([&](int) {
          ++rounds;
          other->kill();
        });
        open();
        EXPECT_GT(postPayment(payment(202, 300)), 0);
        vexa2::setWaitHook(nullptr);
        other.reset();
        // Dead only now, after this one's payment: its unit is undone at the next lock.
        db::DBSELECTAREA("ATORZS");
        EXPECT_TRUE(kerno::REC_LOCK());
        db::DBCLOSEALL();
        EXPECT_EQ(rounds > 0, holdsInvoice && !diesFirst) << "waited for the other workstation";
        EXPECT_FALSE(dorvanw::journal::brokenUnits()) << "the other's unit was undone first";
        if (op.earlier) expectTotalsAgree({500, 300});
        else expectTotalsAgree({300});
        // What was undone is told at this workstation's next billing task.
        const std::string told = dorvanw::journal::takeUndoneBeforeLocks();
        EXPECT_NE(told.find("visszavontam"), std::string::npos) << told;
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_GE(kinds.size(), 5u);
    }
  }
}

// A dead unit undone before this process's lock is told at its next billing task's start,
// a box kept in memory till then: where this process ends first (killed, or the clerk leaves
// the program), the unit's clerk is told at the next start all the same, and once: the undo's
// note stands on the disk from before its closing line. Her unit here is of a process of this
// same workstation; one of another workstation's clerk is told at hers.
TEST_F(DeadUnits, AUnitUndoneBeforeALockIsToldAtTheNextStartWhenTheProcessThatUndidItEndedFirst) {
  for (int n : {1, 3}) {
    SCOPED_TRACE("killed at step " + std::to_string(n));
    fresh();
    std::optional<apptest::PausedTask> other;
    other.emplace(n, [] {
      open();
      postPayment(payment(202, 1200));
    });
    ASSERT_TRUE(other->paused());
    other->kill();
    other.reset();
    open();
    EXPECT_GT(postPayment(payment(202, 300)), 0);
    db::DBCLOSEALL();
    EXPECT_FALSE(dorvanw::journal::brokenUnits()) << "undone at the lock";
    // The process ends with its box untold.
    (void)dorvanw::journal::takeUndoneBeforeLocks();
    const auto toldAtStart = [&] {
      boxes.shown().clear();
      dorvanw::journal::recoverAtStart();
      std::string said;
      for (const std::string& t : boxes.texts()) said += t + "\n";
      db::DBCLOSEALL();
      return said;
    };
    const std::string said = toldAtStart();
    EXPECT_NE(said.find("lépéseit visszavontam"), std::string::npos) << said;
    EXPECT_NE(said.find("1 200 Ft"), std::string::npos) << "what it was doing\n" << said;
    EXPECT_EQ(toldAtStart().find("visszavontam"), std::string::npos) << "told once";
    expectTotalsAgree({300});
  }
}

// The other workstation's desk entry stopped before its closing line; this one corrects the
// payment it appended (the change of that payment to 300 Ft): the record is waited for while
// the other lives, and once the other is dead (killed during the wait, or before) its unit is
// undone first, so that the change finds the payment gone and is refused, as one deleted.
TEST_F(DeadUnits, ACorrectionOfThePaymentAnotherWorkstationAppendedWaitsAndThenFindsItUndone) {
  for (const bool diesFirst : {false, true}) {
    SCOPED_TRACE(diesFirst ? "killed before" : "killed during the wait");
    fresh();
    std::optional<apptest::PausedTask> other;
    for (int n = 1;; ++n) {
      other.emplace(n, [] {
        open();
        postPayment(payment(202, 1200));
      });
      ASSERT_TRUE(other->paused());
      if (other->kind() == "done") break;
      other.reset();
      dorvanw::journal::undoBrokenUnits();
      db::DBCLOSEALL();
    }
    if (diesFirst) other->kill();
    int rounds = 0;
    vexa2::setWaitHook([&](int) {
      ++rounds;
      other->kill();
    });
    open();
    // Its record the last (those of the tries before it undone, deleted where they stand).
    const Previous appended{static_cast<long>(d.rows("befizet").size()), 202, thisYear(), 1200};
    std::string refused;
    EXPECT_EQ(postPayment(payment(202, 300), &appended, nullptr, &refused), 0);
    EXPECT_EQ(refused, paymentChangedText());
    vexa2::setWaitHook(nullptr);
    other.reset();
    db::DBCLOSEALL();
    EXPECT_EQ(rounds > 0, !diesFirst);
    EXPECT_FALSE(dorvanw::journal::brokenUnits());
    expectTotalsAgree({});
    (void)dorvanw::journal::takeUndoneBeforeLocks();
  }
}

// Every record a unit journalled is held while its workstation lives, whatever the task did
// with its own locks since, and is had by another workstation only after the unit was undone:
// each task of the desk (an entry, a change, a deletion, the chosen invoice paid in full, a
// form's save with its event-log line) stopped before each of its journalled steps.
TEST_F(DeadUnits, EveryRecordAUnitJournalledIsHeldWhileItLivesAndHadByAnotherOnlyUndone) {
  Previous earlier{0, 202, thisYear(), 500};
  const std::vector<std::pair<const char*, std::function<void()>>> operations{
      {"entry", [] { postPayment(payment(202, 1200)); }},
      {"change", [&] { postPayment(payment(201, 1200), &earlier); }},
      {"deletion", [&] { deletePayment(earlier.record, &earlier); }},
      {"in full", [] { payInFull(payment(202, 4500)); }},
      {"form save", [] {
         db::DBSELECTAREA("ATORZS");
         db::DBGOTO(1);
         kerno::REC_LOCK();
         dorvanw::journal::saveInUnit("szemely", [] { db::fieldPutByName("NEV", Value("Kiss Anna Új")); }, "Személy");
         db::DBUNLOCK();
       }},
  };
  // The records standing (an appended one undone is marked deleted where it stands).
  const auto liveRows = [&] {
    std::map<std::string, std::vector<std::string>> out;
    for (const char* t : {"atorzs", "szlafej", "befizet"})
      for (const Row& r : d.rows(t)) {
        if (!live(r)) continue;
        std::string row;
        for (const auto& [f, v] : r)
          row += f + "=" + (v.isDate() ? platform::DTOS(v.date()) : v.isNumber() ? platform::STR(v.num(), 15, 2) : v.textOr()) + ";";
        out[t].push_back(row);
      }
    return out;
  };
  for (const auto& [what, run] : operations) {
    std::size_t steps = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(what) + ", at step " + std::to_string(n));
      fresh();
      open();
      earlier.record = postPayment(payment(202, 500));
      db::DBCLOSEALL();
      const auto before = liveRows();
      apptest::PausedTask other(n, [&] {
        open();
        run();
      });
      if (!other.paused()) break;
      ++steps;
      // The records its lines name, each tried once from here.
      const auto written = apptest::recordsOfOpenUnits();
      for (const auto& [table, recno] : written) {
        SCOPED_TRACE(table + " " + std::to_string(recno));
        kerno::NYIT(Value(0), table, false, std::string("OTHER"));
        EXPECT_FALSE(db::DBRLOCK(recno)) << "held while the unit's workstation lives";
        db::DBCLOSEAREA();
      }
      other.kill();
      kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
      EXPECT_TRUE(db::DBRLOCK(1));
      db::DBCLOSEALL();
      EXPECT_FALSE(dorvanw::journal::brokenUnits()) << "undone before the lock";
      EXPECT_EQ(liveRows(), before);
      (void)dorvanw::journal::takeUndoneBeforeLocks();
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GE(steps, 3u);
  }
}

// A journal emptied since this workstation last looked at it, and written again from its start
// by the same task started by the same workstation at the same minute, begins with the same
// bytes as before and may grow past where the look stopped reading: a unit dead in it is still
// undone before this workstation's lock.
TEST_F(DeadUnits, AUnitDeadInAJournalEmptiedAndWrittenAgainSinceTheLastLookIsUndoneBeforeALock) {
  namespace jn = dorvanw::journal;
  const std::string path = jn::journalFile();
  // The first opening line of the journal as it stands.
  const auto openingLine = [&] {
    const std::string all = platform::sys::readFile(path).value_or("");
    const std::size_t at = all.find("\nUNIT\t");
    return at == std::string::npos ? std::string() : all.substr(at, all.find('\n', at + 1) - at);
  };
  const auto lockHere = [] {
    kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
    EXPECT_TRUE(db::DBRLOCK(1));
    db::DBCLOSEALL();
  };
  const auto entry = [] {
    open();
    postPayment(payment(202, 1200));
  };
  // Twice at most: the minute may turn between the two entries once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    fresh();
    // The other workstation's whole entry stays in the journal while a unit is open here.
    const int fd = jn::openJournal(true);
    ASSERT_GE(fd, 0);
    jn::lockByte(fd, F_RDLCK, jn::kKeepGuard, true);
    {
      apptest::PausedTask whole(1000000, entry);
      ASSERT_FALSE(whole.paused());
      ASSERT_EQ(whole.exitCode(), 0);
    }
    const std::string first = openingLine();
    ASSERT_FALSE(first.empty());
    lockHere();  // this workstation's look reads the journal to its end
    const off_t looked = jn::fileSize(fd);
    // Emptied once nothing is open, then the same entry again, dead after its first lines,
    // and lines of others beyond where the look stopped.
    jn::lockByte(fd, F_UNLCK, jn::kKeepGuard, false);
    jn::compact(fd);
    ASSERT_EQ(jn::fileSize(fd), 0);
    {
      apptest::PausedTask dead(3, entry);
      ASSERT_TRUE(dead.paused());
    }
    while (jn::fileSize(fd) <= looked) jn::appendLine(fd, "STEP\t0\tx", false);
    ::close(fd);
    if (openingLine() != first) continue;
    lockHere();
    EXPECT_FALSE(jn::brokenUnits()) << "the dead unit was undone before the lock";
    expectTotalsAgree({1200});
    (void)jn::takeUndoneBeforeLocks();
    return;
  }
  ADD_FAILURE() << "the two entries never began alike";
}

// A closing line turned where it stands (withdrawn, as after its sync failed) since this
// workstation last looked, in a journal that has grown since: the unit it no longer closes is
// undone before this workstation's lock once its process is dead.
TEST_F(DeadUnits, AUnitWhoseClosingLineWasWithdrawnSinceTheLastLookIsUndoneOnceDead) {
  namespace jn = dorvanw::journal;
  fresh();
  const int fd = jn::openJournal(true);
  ASSERT_GE(fd, 0);
  jn::lockByte(fd, F_RDLCK, jn::kKeepGuard, true);  // nothing empties the journal meanwhile
  std::optional<apptest::PausedTask> other;
  const off_t done = closedForIt(fd, other);
  ASSERT_GE(done, 0);
  kerno::NYIT(Value(0), "szlafej", false, std::string("OTHER"));
  EXPECT_TRUE(db::DBRLOCK(1));  // this workstation's look: the unit is closed
  db::DBCLOSEALL();
  ASSERT_TRUE(jn::turnKind(done, "DONE", jn::kWithdrawnKind));
  {
    // A line of another process after it.
    apptest::PausedTask grows(1000000, [] {
      const int other = jn::openJournal(true);
      jn::appendLine(other, "STEP\t0\tx", false);
      ::close(other);
    });
  }
  other->kill();
  other.reset();
  jn::lockByte(fd, F_UNLCK, jn::kKeepGuard, false);
  ::close(fd);
  kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
  EXPECT_TRUE(db::DBRLOCK(1));
  db::DBCLOSEALL();
  EXPECT_FALSE(jn::brokenUnits()) << "the unit was undone before the lock";
  expectTotalsAgree({});
  (void)jn::takeUndoneBeforeLocks();
}

// The same turn while this workstation has a unit of its own open, the journal having grown
// since the last look by nothing but this unit's lines: the turn is seen all the same, and the
// unit the withdrawn line no longer closes is undone before this workstation's next lock once
// its process is dead.
TEST_F(DeadUnits, AClosingLineWithdrawnWhileOnlyThisWorkstationsOpenUnitWroteIsSeenAtTheNextLock) {
  namespace jn = dorvanw::journal;
  fresh();
  const int fd = jn::openJournal(true);
  ASSERT_GE(fd, 0);
  std::optional<apptest::PausedTask> other;
  const off_t done = closedForIt(fd, other);
  ASSERT_GE(done, 0);
  jn::JournalUnit mine;
  mine.begin("teszt");
  kerno::NYIT(Value(0), "szlafej", false, std::string("OTHER"));
  EXPECT_TRUE(db::DBRLOCK(1));  // this workstation's look: the other's unit is closed
  db::DBCLOSEALL();
  ASSERT_TRUE(jn::turnKind(done, "DONE", jn::kWithdrawnKind));
  jn::appendLine(fd, "STEP\t0\tx", false);  // a line of this workstation's own since
  ::close(fd);
  other->kill();
  other.reset();
  kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
  EXPECT_TRUE(db::DBRLOCK(1));
  db::DBCLOSEALL();
  mine.done();
  EXPECT_FALSE(jn::brokenUnits()) << "the unit was undone before the lock";
  expectTotalsAgree({});
  (void)jn::takeUndoneBeforeLocks();
}

}  // namespace
