// Locks and appends against another process holding the record or the table.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "kernotest.h"
#include "otherprocess.h"
#include "pinnedday.h"
#include "platform/db/holders.h"
#include "platform/db/workspace.h"
#include "platform/sys/winapi.h"
#include "platform/time/dates.h"
#include "platform/gui/harness.h"
#include "platform/gui/threads.h"
#include "platform/text/strings.h"
#include "platform/db/ofdlock.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/progend.h"
#include "proclib/table/reclock.h"

namespace {

namespace db = platform::db;
using kerno::ADD_REC;
using kerno::FIL_LOCK;
using kerno::REC_LOCK;
using platform::Value;

class RecLockTest : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    makeTable(dir / "lk", {{"NEV", 'C', 10, 0}}, {{Value("a")}, {Value("b")}, {Value("c")}});
  }
  void TearDown() override {
    letGo();
    KernoTest::TearDown();
  }
  // Another process opens the table, takes what `take` takes and holds it until letGo()
  // (or the test's end). Returns once the child holds it.
  void holdInChild(const std::function<bool()>& take) {
    other_.emplace([&] {
      if (!db::DBUSEAREA(true, std::nullopt, dir / "lk", "CHILD", true, false) || !take())
        throw std::runtime_error("not taken");
    });
    ASSERT_TRUE(other_->ready());
  }
  // The other process lets go of what it holds and ends.
  void letGo() { other_.reset(); }
  // Whether another process could lock record n now (exit code of a child that tries).
  bool otherProcessCanLock(long n) {
    pid_t pid = ::fork();
    if (pid == 0) {
      db::DBSELECTAREA(0);
      bool ok = db::DBUSEAREA(true, std::nullopt, dir / "lk", "PROBE", true, false) && db::DBRLOCK(n);
      ::_exit(ok ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
  void openHere() { ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "lk", "LK", true, false)); }
  void sleepForReal() {
    waitHook = [](int n) { std::this_thread::sleep_for(std::chrono::milliseconds(10 * n)); };
  }
  // Each wait sleeps for real; the other process lets go at the wait'th wait from now on.
  void letGoAtWait(std::size_t wait) {
    waitHook = [this, at = waits.size() + wait](int n) {
      if (waits.size() >= at) letGo();
      std::this_thread::sleep_for(std::chrono::milliseconds(10 * n));
    };
  }
  std::optional<testproc::OtherWorkstation> other_;
};

const std::string kRecBusy = "A rekord foglalt, kérem várjon... (LK)";
const std::string kFileBusy = "Az állomány foglalt, kérem várjon... (LK)";
const std::string kAppendBusy = "A hálózat foglalt, neterr(), kérem várjon... (LK)";

TEST_F(RecLockTest, FreeRecordLocksAtOnceWithoutMessage) {
  openHere();
  db::DBGOTO(2);
  EXPECT_TRUE(REC_LOCK());
  EXPECT_TRUE(status->shown.empty());
  EXPECT_TRUE(waits.empty());
  EXPECT_FALSE(otherProcessCanLock(2));
}

TEST_F(RecLockTest, CountedRoundsAgainstAHeldRecord) {
  holdInChild([] {
    db::DBGOTO(2);
    return db::RLOCK();
  });
  openHere();
  db::DBGOTO(2);
  struct Case {
    std::optional<double> rounds;
    std::size_t messages;  // = pauses
  };
  for (const Case& c : {Case{1.0, 1}, Case{0.1, 1}, Case{2.5, 3}, Case{-1.0, 0}}) {
    status->shown.clear();
    waits.clear();
    EXPECT_FALSE(REC_LOCK(c.rounds)) << *c.rounds;
    EXPECT_EQ(waits, std::vector<int>(c.messages, 10)) << *c.rounds;
    // The busy text at each round; once the wait is over (the rounds run out), the line is
    // cleared.
    ASSERT_EQ(status->shown.size(), c.messages + (c.messages > 0)) << *c.rounds;
    for (std::size_t i = 0; i < c.messages; ++i) {
      EXPECT_EQ(status->shown[i].text, kRecBusy);
      EXPECT_EQ(status->shown[i].displayTime, 500);
    }
    if (c.messages > 0) { EXPECT_EQ(status->shown.back().text, ""); }
  }
  // Another record of the table is free.
  db::DBGOTO(3);
  EXPECT_TRUE(REC_LOCK(1));
}

TEST_F(RecLockTest, UnlimitedWaitEndsWhenTheOtherProcessLetsGo) {
  holdInChild([] {
    db::DBGOTO(1);
    return db::RLOCK();
  });
  openHere();
  letGoAtWait(3);
  EXPECT_TRUE(REC_LOCK());
  EXPECT_GE(waits.size(), 3u) << "rounds waited before the other process let go";
  EXPECT_EQ(status->count(kRecBusy), static_cast<int>(waits.size()) + 1);  // the last round locked
}

TEST_F(RecLockTest, FileLockRoundsAndWait) {
  holdInChild([] { return db::FLOCK(); });
  openHere();
  EXPECT_FALSE(FIL_LOCK(2));
  EXPECT_EQ(status->count(kFileBusy), 2);
  EXPECT_EQ(waits.size(), 2u);
  // A record lock is refused too while the table is locked elsewhere.
  EXPECT_FALSE(REC_LOCK(-1));
  letGoAtWait(1);
  EXPECT_TRUE(FIL_LOCK());
  EXPECT_FALSE(otherProcessCanLock(1));
}

// A wait for another workstation that goes on for a few seconds is told in a box naming
// what it waits for and the other workstation (the only other one that has the table open):
// giving up ends the program (the callers take the lock for granted); waiting on, the wait
// ends when the other lets go, the next box a long while later.
TEST_F(RecLockTest, AWaitOfSeveralSecondsIsToldInABoxThatLetsTheUserGiveUp) {
  struct Case {
    const char* what;
    std::function<bool()> take;  // in the other process
    std::function<bool()> wait;  // here
    std::string told;            // up to the other's process number
  };
  const std::string other = " a(z) " + platform::sys::win::GetComputerNameA() + " munkaállomás ";
  const std::string after = ". folyamata (" + platform::sys::win::GetUserNameA() +
                            ") zárolta, a program vár, amíg felszabadul (eddig 3 másodperce).";
  const std::vector<Case> cases = {
      {"record", [] { db::DBGOTO(2); return db::RLOCK(); }, [] { db::DBGOTO(2); return REC_LOCK(); },
       "A(z) LK tábla 2. rekordját" + other},
      {"table", [] { return db::FLOCK(); }, [] { return FIL_LOCK(); }, "A(z) LK táblát" + other},
      {"append", [] { return db::FLOCK(); }, [] { return ADD_REC(); }, "A(z) LK táblát" + other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool giveUp : {true, false}) {
      holdInChild(c.take);
      openHere();
      boxes->shown.clear();
      boxes->answers = {giveUp ? 2 : 1};
      waits.clear();
      if (giveUp) {
        EXPECT_THROW(c.wait(), kerno::ProgramEnd);
        EXPECT_EQ(waits.size(), 30u) << "three seconds waited before the box";
      } else {
        waitHook = [this](int) {
          if (waits.size() == 35) letGo();  // past the box; the other is gone when this returns
        };
        EXPECT_TRUE(c.wait());
      }
      ASSERT_EQ(boxes->shown.size(), 1u);
      EXPECT_EQ(boxes->shown[0].text.rfind(c.told, 0), 0u) << boxes->shown[0].text;
      EXPECT_NE(boxes->shown[0].text.find(after), std::string::npos) << boxes->shown[0].text;
      EXPECT_EQ(boxes->shown[0].buttons, (std::vector<std::string>{"&Tovább várok", "&Kilépés"}));
      db::DBCLOSEALL();
      letGo();
      waitHook = nullptr;
    }
  }
}

// The table engine's own locks wait as a record lock does: another workstation that holds
// a table's append lock (stopped inside its save) gets the same box after a few seconds,
// naming the table and what giving up undoes, and the time the box stood on screen counts
// in its "eddig": the first box's own count runs on to 25 s meanwhile, and the second box,
// 30 s of waiting after the first was answered 22 s later, says 55 s. The append goes on by
// itself once the other lets go.
TEST_F(RecLockTest, AnEngineLockHeldElsewhereIsWaitedForWithTheSameBox) {
  platform::gui::harness::ensureApplication();
  struct SlowAnswer : kernotest::RecordingBoxes {
    std::string later;  // what the first box said as it was answered
    int show(const kerno::MessageBoxRequest& b) override {
      if (shown.empty()) {
        platform::advanceVirtualTime(2200);  // read for 22 s
        if (b.textNow) later = b.textNow();
      }
      return RecordingBoxes::show(b);
    }
  };
  auto slow = std::make_shared<SlowAnswer>();
  kerno::setMessageBoxPresenter(slow);
  const auto note = kerno::setGiveUpNote([] { return std::string("; a félbemaradt mentést a következő indítás visszavonja"); });
  platform::setVirtualTime(true);
  const std::string table = dir / "lk.dbf";
  other_.emplace([table] {
    const int fd = ::open(table.c_str(), O_RDWR);
    if (fd < 0 || !db::ofdTryLock(fd, db::kAppendLock, 1, true)) throw std::runtime_error("not held");
  });
  ASSERT_TRUE(other_->ready());
  openHere();
  waitHook = [&](int) {
    if (slow->shown.size() == 2) letGo();
  };
  EXPECT_TRUE(ADD_REC());
  platform::setVirtualTime(false);
  kerno::setGiveUpNote(note);
  kerno::setMessageBoxPresenter(boxes);
  EXPECT_EQ(db::LASTREC(), 4);
  ASSERT_FALSE(status->shown.empty());
  EXPECT_EQ(status->shown.front().text, "lk.dbf: a fájl foglalt, kérem várjon!");
  EXPECT_EQ(status->shown.back().text, "") << "the wait over, the line no longer says the file is busy";
  ASSERT_EQ(slow->shown.size(), 2u);
  const std::string subject = "A(z) LK táblához egy másik munkaállomás éppen rekordot fűz, a program vár, amíg felszabadul (eddig ";
  EXPECT_EQ(slow->shown[0].text.rfind(subject + "3 másodperce).", 0), 0u) << slow->shown[0].text;
  EXPECT_EQ(slow->shown[1].text.rfind(subject + "55 másodperce).", 0), 0u) << slow->shown[1].text;
  EXPECT_EQ(slow->later.rfind(subject + "25 másodperce).", 0), 0u) << slow->later;
  EXPECT_NE(slow->shown[0].text.find("a Kilépés a programot befejezi; a félbemaradt mentést a következő indítás "
                                     "visszavonja."),
            std::string::npos)
      << slow->shown[0].text;
  EXPECT_EQ(slow->shown[0].title, "Várakozás egy másik munkaállomásra");
  EXPECT_EQ(slow->shown[0].buttons, (std::vector<std::string>{"&Tovább várok", "&Kilépés"}));
  for (int w : waits) EXPECT_EQ(w, 1) << "rounds of a hundredth";
}

// The box of a record, table, append or open wait goes by itself once the other
// workstation lets go, as it says ("a program magától folytatja"): the box's own try has
// what the wait waits for, and the wait takes that without a round more (the append adds
// its one record, not a second). The status line no longer says the file is busy.
struct LetGoAtTheBox : kernotest::RecordingBoxes {
  std::function<void()> letGo;
  int polls = 0;        // tries of the box until it ended by itself
  bool ended = false;   // it did
  int show(const kerno::MessageBoxRequest& b) override {
    shown.push_back(b);
    letGo();
    // The box looks every tenth of a second while it stands; a user never answers this one.
    for (polls = 1; b.over && polls <= 50; ++polls)
      if (b.over()) {
        ended = true;
        break;
      }
    return b.defaultButton;
  }
};

TEST_F(RecLockTest, TheWaitBoxGoesByItselfOnceTheOtherLetsGo) {
  struct Case {
    const char* what;
    std::function<bool()> take;  // in the other process
    std::function<bool()> wait;  // here
    std::string busy;            // the status line meanwhile
    std::function<bool()> had;   // here, after the wait
  };
  const std::vector<Case> cases = {
      {"record", [] { db::DBGOTO(2); return db::RLOCK(); }, [] { db::DBGOTO(2); return REC_LOCK(); }, kRecBusy,
       [this] { return !otherProcessCanLock(2); }},
      {"table", [] { return db::FLOCK(); }, [] { return FIL_LOCK(); }, kFileBusy,
       [this] { return !otherProcessCanLock(1); }},
      {"append", [] { return db::FLOCK(); }, [] { return ADD_REC(); }, kAppendBusy,
       [] { return db::LASTREC() == 4 && db::DBRLOCKLIST() == std::vector<long>{4}; }},
  };
  auto box = std::make_shared<LetGoAtTheBox>();
  box->letGo = [this] { letGo(); };
  kerno::setMessageBoxPresenter(box);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    holdInChild(c.take);
    openHere();
    box->shown.clear();
    box->ended = false;
    waits.clear();
    status->shown.clear();
    EXPECT_TRUE(c.wait());
    ASSERT_EQ(box->shown.size(), 1u);
    EXPECT_TRUE(box->ended) << "the box stood until answered";
    EXPECT_EQ(box->polls, 1) << "had at the box's first look after the other let go";
    EXPECT_EQ(waits.size(), 30u) << "not a round waited after the box";
    EXPECT_TRUE(c.had());
    ASSERT_FALSE(status->shown.empty());
    EXPECT_EQ(status->shown.front().text, c.busy);
    EXPECT_EQ(status->shown.back().text, "") << "the wait over, the line no longer says the file is busy";
    db::DBCLOSEALL();
  }
  kerno::setMessageBoxPresenter(boxes);
}

// A record change on a shared table keeps its record's lock until its commit is through,
// and the commit waits for the index's lock: the box says that this workstation keeps the
// record locked meanwhile, so that whoever else wants it waits behind this box.
TEST_F(RecLockTest, TheWaitBoxSaysWhatThisWorkstationKeepsLockedMeanwhile) {
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "lk", "LK", false, false));
  ASSERT_TRUE(db::DBCREATEINDEX(dir / "lk1.ntx", "NEV"));
  db::DBCLOSEALL();
  openHere();
  ASSERT_TRUE(db::ORDLISTADD(dir / "lk1.ntx"));
  db::DBGOTO(2);
  ASSERT_TRUE(REC_LOCK());
  db::FIELDPUT(1, Value("x"));
  const std::string ntx = dir / "lk1.ntx";
  other_.emplace([ntx] {
    const int fd = ::open(ntx.c_str(), O_RDWR);
    if (fd < 0 || !db::ofdTryLock(fd, db::kOpenLock, 1, true)) throw std::runtime_error("not held");
  });
  ASSERT_TRUE(other_->ready());
  auto box = std::make_shared<LetGoAtTheBox>();
  box->letGo = [this] { letGo(); };
  kerno::setMessageBoxPresenter(box);
  db::DBCOMMIT();
  kerno::setMessageBoxPresenter(boxes);
  ASSERT_EQ(box->shown.size(), 1u);
  EXPECT_NE(box->shown[0].text.find("(eddig 3 másodperce). Amíg vár, ez a munkaállomás zárolva tartja a(z) LK tábla 2. "
                                    "rekordját: más munkaállomás addig nem módosíthatja, és aki próbálja, szintén "
                                    "várni fog.\r\rHa a másik munkaállomáson"),
            std::string::npos)
      << box->shown[0].text;
  EXPECT_TRUE(box->ended);
  db::DBUNLOCK();
  EXPECT_TRUE(db::DBSEEK(Value("x")));
}

// Giving up a wait ends the program where the wait stands, also inside a destructor (a
// table closed at a task's end still writing its last record): no exception leaves the
// destructor (which would abort the program) and nothing goes on after it; the program's
// closing procedures run (its event log's "KILÉPÉS"), the last added first, and a wait
// that comes up in them ends the program at once, with no second box.
TEST_F(RecLockTest, AGiveUpInsideADestructorEndsTheProgramInOrder) {
  const std::string ran = dir / "ran.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    kerno::setGiveUpEnd(nullptr);
    auto answers = std::make_shared<kernotest::RecordingBoxes>();
    answers->answers = {2};
    kerno::setMessageBoxPresenter(answers);
    const auto note = [&](const char* what) {
      if (FILE* f = std::fopen(ran.c_str(), "a")) {
        std::fprintf(f, "%s %zu\n", what, answers->shown.size());
        std::fclose(f);
      }
    };
    kerno::addGiveUpProcedure([&] { note("marker"); });
    kerno::addGiveUpProcedure([&] {
      note("log");
      kerno::detail::OtherWorkstationWait again("A(z) ESEMENY táblához egy másik munkaállomás éppen rekordot fűz");
      again.waited(1);
      note("went on");
    });
    struct ClosesInItsDestructor {
      ~ClosesInItsDestructor() {
        kerno::detail::OtherWorkstationWait wait("A(z) BEFIZET tábla indexét egy másik munkaállomás éppen használja");
        wait.waited(static_cast<int>(kerno::detail::kFirstWaitBox));
      }
    };
    try {
      const ClosesInItsDestructor area;
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(4);  // the close went on after the give-up
  }
  int st = 0;
  ASSERT_EQ(::waitpid(pid, &st, 0), pid);
  ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
  EXPECT_EQ(WEXITSTATUS(st), 1);
  std::string text;
  if (FILE* f = std::fopen(ran.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
  }
  EXPECT_EQ(text, "log 1\n");
}

TEST_F(RecLockTest, AppendWaitsForTheTableLockAndLeavesTheNewRecordLocked) {
  holdInChild([] { return db::FLOCK(); });
  openHere();
  EXPECT_FALSE(ADD_REC(1));
  EXPECT_EQ(status->count(kAppendBusy), 1);
  EXPECT_EQ(status->shown.back().displayTime, 1000);
  EXPECT_EQ(db::LASTREC(), 3);
  letGoAtWait(1);
  EXPECT_TRUE(ADD_REC());
  EXPECT_EQ(db::RECNO(), 4);
  EXPECT_EQ(db::LASTREC(), 4);
  EXPECT_EQ(db::DBRLOCKLIST(), std::vector<long>{4});
  EXPECT_FALSE(otherProcessCanLock(4));
  db::DBUNLOCK();
  EXPECT_TRUE(otherProcessCanLock(4));
}

TEST_F(RecLockTest, AppendOnAReadOnlyTableFailsInsteadOfWaiting) {
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "lk", "LK", true, true));
  platform::ErrorScope quiet([](platform::ErrorObject&) { return Value(false); });
  EXPECT_FALSE(ADD_REC());
  EXPECT_EQ(db::LASTREC(), 3);
}

// A table this user may not write (its mode changed while the program runs): ADD_REC and
// REC_LOCK end with an error naming the file instead of waiting for ever as for a busy
// network. Run as another user where the tests run as root (who may write anything).
TEST_F(RecLockTest, AppendToATableWithoutWriteAccessIsAnErrorNotAWait) {
  ::chmod((dir / "lk.dbf").c_str(), 0444);
  ::chmod(dir.path().c_str(), 0777);
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(10);  // a wait for ever ends the child here
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    db::DBSELECTAREA(0);
    if (!db::DBUSEAREA(true, std::nullopt, dir / "lk", "LK", true, false)) ::_exit(3);
    int refused = 0;
    for (const std::function<bool()>& step : std::vector<std::function<bool()>>{[] { return ADD_REC(); },
                                                                                   [] { return REC_LOCK(); }}) {
      try {
        step();
      } catch (const platform::RuntimeError& e) {
        if (e.error().fileName == dir / "lk.dbf" && e.error().description.find("Permission denied") != std::string::npos)
          ++refused;
      }
    }
    ::_exit(refused == 2 ? 0 : 4);
  }
  int st = 0;
  ::waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st)) << "the append waited";
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(db::DBUSEAREA(true, std::nullopt, dir / "lk", "LK", true, true), true);
  EXPECT_EQ(db::LASTREC(), 3);
}

// Several processes appending at once through ADD_REC without a count: every append gets
// in, each new record is the appender's own until it unlocks, nothing is lost or doubled.
TEST_F(RecLockTest, ConcurrentAppendsFromSeveralProcessesAllArrive) {
  constexpr int kEach = 100;
  auto appendAll = [this](const std::string& who) {
    for (int i = 0; i < kEach; ++i) {
      if (!ADD_REC()) return false;
      db::fieldPutByName("NEV", Value(who + std::to_string(i)));
      db::DBUNLOCK();
    }
    return true;
  };
  sleepForReal();
  std::fflush(nullptr);
  std::vector<pid_t> pids;
  for (const char* who : {"p", "q"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      db::DBSELECTAREA(0);
      const bool ok = db::DBUSEAREA(false, std::nullopt, dir / "lk", "LK", true, false) && appendAll(who);
      db::DBCLOSEALL();
      ::_exit(ok ? 0 : 1);
    }
    pids.push_back(pid);
  }
  openHere();
  EXPECT_TRUE(appendAll("r"));
  for (pid_t pid : pids) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  EXPECT_EQ(db::LASTREC(), 3 + 3 * kEach);
  std::set<std::string> names;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) names.insert(platform::ALLTRIM(db::fieldGetByName("NEV").textOr()));
  EXPECT_EQ(names.size(), static_cast<std::size_t>(3 + 3 * kEach));
}

// The program's own wait (no test hook): on the GUI thread a timer keeps running while a
// lock held by another process is awaited, so the window repaints and the status bar moves.
// The other process lets go at the timer's fifth tick.
TEST_F(RecLockTest, WaitOnTheGuiThreadKeepsTimersRunning) {
  platform::gui::harness::ensureApplication();
  holdInChild([] {
    db::DBGOTO(1);
    return db::RLOCK();
  });
  openHere();
  vexa2::setWaitHook(nullptr);
  int ticks = 0;
  platform::Timer timer;
  timer.start(2, [&] {
    if (++ticks == 5) letGo();
  });
  EXPECT_TRUE(REC_LOCK());
  timer.stop();
  EXPECT_GE(ticks, 5);
}

// The protected-task lock's holder marks its table: the box of a task waiting for it names
// that workstation, its user, the task and since when.
// A file under another's lease (a file server's write lease on its own disk, its break left
// unanswered) is waited for with the box too, the box naming the file: the box's own look
// for the holder does not wait on the same lease (it did, inside each box's making, so that
// no box ever came).
TEST_F(RecLockTest, AFileUnderAnothersLeaseIsWaitedForWithTheBox) {
  platform::gui::harness::ensureApplication();
  const std::string table = dir / "lk.dbf";
  {
    const int fd = ::open(table.c_str(), O_RDWR);
    const bool leases = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    if (fd >= 0) ::close(fd);
    if (!leases) GTEST_SKIP() << "no leases on this file system";
  }
  other_.emplace([table] {
    ::signal(SIGIO, SIG_IGN);
    const int fd = ::open(table.c_str(), O_RDWR);
    if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) throw std::runtime_error("no lease");
  });
  ASSERT_TRUE(other_->ready());
  platform::setVirtualTime(true);
  // The other lets go once the box has been shown, or, should no box come, after a minute's
  // rounds, so that the test ends either way.
  waitHook = [&](int) {
    if (!boxes->shown.empty() || waits.size() > 6000) letGo();
  };
  openHere();
  platform::setVirtualTime(false);
  ASSERT_EQ(boxes->shown.size(), 1u) << "rounds waited: " << waits.size();
  EXPECT_EQ(boxes->shown[0].text.rfind("A(z) lk.dbf fájlt egy másik munkaállomás éppen használja, a program vár, amíg "
                                       "felszabadul (eddig 3 másodperce).", 0),
            0u)
      << boxes->shown[0].text;
  EXPECT_EQ(boxes->shown[0].title, "Várakozás egy másik munkaállomásra");
}

TEST_F(RecLockTest, TheTaskLocksWaitBoxNamesTheWorkstationThatHoldsIt) {
  platform::setClock(PinnedDay::day(), 10 * 3600 + 42 * 60);
  const std::string since = platform::TIME().substr(0, 5);  // 11:42 on the day the clocks go forward
  holdInChild([] {
    platform::db::setHolderTask("Terhelés véglegesítése");
    db::DBGOTO(1);
    if (!db::RLOCK()) return false;
    db::Workspace::current().area(db::SELECT())->markTaskLockHeld();
    return true;
  });
  openHere();
  db::DBGOTO(1);
  boxes->answers = {2};
  EXPECT_THROW(REC_LOCK(), kerno::ProgramEnd);
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string& text = boxes->shown[0].text;
  const std::string before = "A védett feladatok zárját (a(z) LK tábla 1. rekordját) a(z) " +
                             platform::sys::win::GetComputerNameA() + " munkaállomás ";
  EXPECT_EQ(text.rfind(before, 0), 0u) << text;
  EXPECT_NE(text.find(". folyamata (" + platform::sys::win::GetUserNameA() +
                      ", Terhelés véglegesítése, " + since + " óta) tartja, a program vár, amíg felszabadul"),
            std::string::npos)
      << text;
  letGo();
  PinnedDay::restore();
}

}  // namespace
