// The hand-over of the day orders to GULARD (ATADO/IGTORZS.DBF beside the data folder) as one
// unit of the journal: a kill or a power cut anywhere in it, or in the undo of it at the next
// start, leaves the whole hand-over once (its table under GULARD's name and its event line)
// or nothing of it, no work file included, and what the clerk is told is what stands. Where
// an earlier hand-over's table stood, nothing of it means that table back, byte for byte;
// and the undo's own event line is in the log once for an undo that happened, else never.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/journal/journalfile.h"
#include "app/journal/undo.h"
#include "app/upkeep/gulard.h"
#include "app/upkeep/replacement.h"
#include "appdata.h"
#include "slice.h"
#include "apptestdir.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/sys/writefault.h"
#include "proclib/table/nyit.h"
#include "writefault.h"

namespace {

namespace fs = std::filesystem;
namespace db = platform::db;
using platform::Value;

constexpr int kKilled = 9;

class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::gui::harness::ensureApplication();
    d.site("01", "Fő utca");
    d.group("001", "Napközi", "01");
    d.menu("0001", "Ebéd A");
    d.person("00001", "Kiss Anna", "001");
    d.person("00002", "Nagy Béla", "001");
    d.dayOrder("00001", "001", "01", apptest::ymd(2024, 6, 3));
    d.dayOrder("00002", "001", "01", apptest::ymd(2024, 6, 4));
    fs::create_directories(atado());
    putEarlier();
    db::DBCLOSEALL();
    start = d.files();
  }
  // What ATADO holds before the hand-over: nothing here; an earlier hand-over's table in the
  // suite that has one.
  virtual void putEarlier() {}
  // That table's bytes, "" where none stood.
  virtual std::string earlierBytes() const { return {}; }
  void TearDown() override {
    platform::sys::writeFaultHook = nullptr;
    db::DBCLOSEALL();
  }
  std::string atado() const { return d.base() + "ATADO/"; }

  // The hand-over as the menu item runs it: whether the clerk was told it is done (owed:
  // what its closing box adds of its end left owed).
  static bool handOver() { return handOverTelling(nullptr); }
  static bool handOverTelling(std::string* owed) {
    kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
    const bool done = !dorvanw::upkeep::igenyAtadas(apptest::ymd(2024, 1, 1), nullptr, owed).empty();
    db::DBCLOSEALL();
    return done;
  }
  // A file's bytes as a state tells them: short text as it is, a table by a digest.
  static std::string bytesOf(const std::string& file) {
    const std::string bytes = platform::sys::readFile(file).value_or("?");
    return bytes.size() < 64 ? bytes : "#" + std::to_string(std::hash<std::string>{}(bytes));
  }
  // What the hand-over leaves: every name in ATADO (GULARD's table by its bytes), the event
  // log's lines but the undo's own, and any file under a work name in the data folder.
  std::vector<std::string> state() {
    db::DBCLOSEALL();
    std::vector<std::string> s;
    for (const auto& e : fs::directory_iterator(atado())) {
      const std::string name = e.path().filename().string();
      s.push_back("ATADO/" + name + (name == "IGTORZS.DBF" ? "=" + bytesOf(e.path().string()) : ""));
    }
    for (const std::string& line : apptest::eventRows(d.data() + "esemeny.dbf"))
      if (line.find("Visszavonva") == std::string::npos) s.push_back("event " + line);
      else undoLines.push_back(line);
    for (const auto& e : fs::directory_iterator(d.data()))
      if (e.path().filename().string().find("IGTORZS") != std::string::npos) s.push_back("data " + e.path().filename().string());
    std::sort(s.begin(), s.end());
    return s;
  }
  // The data folder and ATADO as before the hand-over.
  void reset() {
    db::DBCLOSEALL();
    fs::remove_all(atado());
    fs::create_directories(atado());
    putEarlier();
    for (const auto& e : fs::directory_iterator(d.data()))
      if (!start.count(e.path().filename().string())) fs::remove_all(e.path());
    for (const auto& [name, bytes] : start) std::ofstream(d.data() + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // fn in a child that dies just before its n-th sync of a file below the base folder (the
  // data folder, its journal, ATADO): kKilled, else its exit code (0: told done, 1: not).
  int killedAtSync(int n, const std::function<bool()>& fn) {
    db::DBCLOSEALL();
    const pid_t child = ::fork();
    if (child == 0) {
      testfault::dieBeforeSyncUnder(d.base(), n, kKilled);
      bool done = false;
      try {
        done = fn();
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(done ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The next start: the replacements a dead process left, then the journal's units; what it said.
  std::string nextStart() {
    const std::string said = apptest::saidAtTheNextStart(boxes);
    db::DBCLOSEALL();
    return said;
  }
  static bool toldUndone(const std::string& said) { return said.find("visszavontam") != std::string::npos; }
  // The undo's own lines the last state() found in the log: the hand-over's once where it
  // was undone, none where it was not.
  void expectUndoLines(std::size_t n, const std::string& said) {
    const std::vector<std::string> want(n, "A|Visszavonva: Igények átadása");
    EXPECT_EQ(undoLines, want) << said;
  }
  // After a start nothing is open and no closing line owes its work: the journal was emptied.
  void expectJournalEmptied() {
    const std::string journal = d.data() + "terheles.jnl";
    if (fs::exists(journal)) {
      EXPECT_EQ(fs::file_size(journal), 0u) << platform::sys::readFile(journal).value_or("?");
    }
  }
  // After the break and the next start: told done, the whole hand-over once; told undone,
  // nothing of it; told neither, one or the other. The clerk repeats what is not there whole.
  void expectWholeOrNothing(bool toldDone, const std::string& said) {
    undoLines.clear();
    expectJournalEmptied();
    const auto now = state();
    if (toldDone) {
      EXPECT_EQ(now, whole) << "told done: it is there, once\n" << said;
      EXPECT_FALSE(toldUndone(said)) << said;
    } else if (toldUndone(said)) {
      EXPECT_EQ(now, before) << "told undone: nothing of it is left\n" << said;
      expectUndoLines(1, said);
    } else {
      EXPECT_TRUE(now == before || now == whole) << "whole or nothing\n" << ::testing::PrintToString(now) << said;
    }
    if (now != whole) {
      EXPECT_TRUE(handOver()) << "the repeat is told done";
      EXPECT_EQ(state(), whole) << "the repeat makes it once";
    }
  }
  // The unbroken run: its syncs below the base folder.
  int unbrokenSyncs() {
    static std::string under;
    static int syncs;
    under = d.base();
    syncs = 0;
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
      if (op == platform::sys::WriteOp::Sync && path.rfind(under, 0) == 0) ++syncs;
      return platform::sys::InjectedFault{};
    };
    before = state();
    EXPECT_TRUE(handOver());
    platform::sys::writeFaultHook = nullptr;
    whole = state();
    reset();
    return syncs;
  }

  void killScan();
  void cutScan();
  void undoTwiceScan();

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::map<std::string, std::string> start;
  std::vector<std::string> before, whole;
  std::vector<std::string> undoLines;  // state()'s: the undo's own event lines
};

// The same over an earlier hand-over's table, which a hand-over undone leaves as it was.
class HandOverOverAnEarlierTable : public HandOver {
 protected:
  void putEarlier() override {
    std::ofstream(atado() + "IGTORZS.DBF", std::ios::binary | std::ios::trunc) << kEarlier;
  }
  std::string earlierBytes() const override { return kEarlier; }
  static constexpr const char* kEarlier = "an earlier hand-over's table, byte for byte";
};

TEST_F(HandOver, TheUnbrokenRunLeavesGulardsTableAndItsEventLineAlone) {
  ASSERT_GT(unbrokenSyncs(), 0);
  ASSERT_EQ(whole.size(), 2u) << ::testing::PrintToString(whole);
  EXPECT_EQ(whole[0].rfind("ATADO/IGTORZS.DBF=", 0), 0u);
  EXPECT_EQ(whole[1], "event A|Igények átadása");
  EXPECT_TRUE(before.empty()) << ::testing::PrintToString(before);
}

// Killed at each of its syncs: its work file (made under a name nobody foresees) is named in
// the journal before it is made, so the next start removes it with the rest of the unit.
// Where the kill came after the new table took the earlier one's name, the undo's box says
// that the earlier table (named with its folder) stands again; anywhere else it says no such
// thing, as nothing was put back.
void HandOver::killScan() {
  const int syncs = unbrokenSyncs();
  ASSERT_GT(syncs, 3);
  bool workFileSeen = false;
  int putBack = 0;
  const std::string back = "ATADO/IGTORZS.DBF állomány ismét a helyén van";
  for (int n = 1; n <= syncs; ++n) {
    SCOPED_TRACE("killed at sync " + std::to_string(n) + " of " + std::to_string(syncs));
    ASSERT_EQ(killedAtSync(n, handOver), kKilled);
    for (const auto& e : fs::directory_iterator(atado()))
      workFileSeen = workFileSeen || e.path().filename().string().rfind("~IGTORZS-", 0) == 0;
    const bool replaced = !earlierBytes().empty() && bytesOf(atado() + "IGTORZS.DBF") != earlierBytes();
    const std::string said = nextStart();
    const bool toldBack = toldUndone(said) && replaced;
    EXPECT_EQ(said.find(back) != std::string::npos, toldBack) << said;
    if (toldBack) { EXPECT_EQ(bytesOf(atado() + "IGTORZS.DBF"), earlierBytes()); }
    putBack += toldBack;
    expectWholeOrNothing(false, said);
    reset();
    if (HasFailure()) return;
  }
  EXPECT_TRUE(workFileSeen) << "some kill found the work file made";
  EXPECT_EQ(putBack > 0, !earlierBytes().empty()) << "some kill came after the new table took the name";
}

// A power cut at each sync (the writes no sync made safe taken back; once also the names
// whose folder was not synced): the next start and the repeat leave it whole or nothing, and
// a cut after the last sync, once the clerk read that it is done, leaves it whole.
void HandOver::cutScan() {
  unbrokenSyncs();
  int syncs = 0;
  bool done = false;
  {
    testfault::PowerCut cut(d.base());
    done = handOver();
    syncs = testfault::PowerCut::syncs();
  }
  ASSERT_TRUE(done);
  for (const bool namesKept : {true, false})
    for (int at = 1; at <= syncs + 1; ++at) {
      SCOPED_TRACE("power cut before sync " + std::to_string(at) + " of " + std::to_string(syncs) +
                   (namesKept ? ", names kept" : ", unsynced names lost too"));
      db::DBCLOSEALL();
      testfault::PowerCut::rebuild(at, d.base(), {}, namesKept);
      expectWholeOrNothing(at > syncs, nextStart());
      if (HasFailure()) return;
    }
}

// Killed at a sync of the hand-over, then the next start's undo broken off before each of its
// syncs (a power cut then a kill, or a kill then a power cut): the start after it undoes the
// unit once, leaving nothing of the hand-over, and tells it undone at most once.
void HandOver::undoTwiceScan() {
  const int syncs = unbrokenSyncs();
  int undos = 0;
  apptest::Slice slice;
  // Three kills spread over it: the work file made, named, and the unit about to close.
  for (const int n : {syncs / 3, 2 * syncs / 3, syncs}) {
    ASSERT_EQ(killedAtSync(n, handOver), kKilled);
    int undoSyncs = 0;
    std::string said;
    {
      testfault::PowerCut cut(d.base());
      said = nextStart();
      undoSyncs = testfault::PowerCut::syncs();
    }
    reset();
    if (!toldUndone(said)) continue;
    ++undos;
    RecordProperty("undo syncs at " + std::to_string(n), undoSyncs);
    for (const bool cutFirst : {true, false})
      for (int at = 1; at <= undoSyncs; ++at) {
        if (!slice.mine()) continue;
        SCOPED_TRACE("killed at sync " + std::to_string(n) + ", the undo " +
                     (cutFirst ? "cut by a power cut, then killed," : "killed, then cut by a power cut,") +
                     " before its sync " + std::to_string(at) + " of " + std::to_string(undoSyncs));
        ASSERT_EQ(killedAtSync(n, handOver), kKilled);
        if (cutFirst) {
          { testfault::PowerCut cut(d.base()); nextStart(); }
          testfault::PowerCut::rebuild(at, d.base(), {}, true);
          killedAtSync(at, [this] { nextStart(); return true; });
        } else {
          killedAtSync(at, [this] { nextStart(); return true; });
          int again = 0;
          {
            testfault::PowerCut cut(d.base());
            nextStart();
            again = testfault::PowerCut::syncs();
          }
          testfault::PowerCut::rebuild(std::min(at, again + 1), d.base(), {}, true);
        }
        const std::string last = nextStart();
        // However often it was broken off, the last start leaves the unit undone, and tells
        // it undone once at most; the log says it was undone, once.
        undoLines.clear();
        expectJournalEmptied();
        EXPECT_EQ(state(), before) << last;
        expectUndoLines(1, last);
        std::size_t told = 0;
        for (std::size_t i = last.find("visszavontam"); i != std::string::npos; i = last.find("visszavontam", i + 1)) ++told;
        EXPECT_LE(told, 1u) << last;
        EXPECT_TRUE(handOver());
        EXPECT_EQ(state(), whole) << "the repeat makes it once";
        reset();
        if (HasFailure()) return;
      }
  }
  EXPECT_GT(undos, 0);
}

TEST_F(HandOver, AKillAtAnySyncLeavesTheWholeHandOverOrNothingNoWorkFileIncluded) { killScan(); }
TEST_F(HandOver, APowerCutAtAnySyncLeavesTheWholeHandOverOrNothing) { cutScan(); }
TEST_F(HandOver, TheUndoBrokenOffTwiceAtAnySyncLeavesNothingOfTheHandOver) { undoTwiceScan(); }

TEST_F(HandOverOverAnEarlierTable, TheUnbrokenRunReplacesTheEarlierTableAndLeavesNothingElse) {
  unbrokenSyncs();
  ASSERT_EQ(before, std::vector<std::string>{std::string("ATADO/IGTORZS.DBF=") + kEarlier});
  ASSERT_EQ(whole.size(), 2u) << ::testing::PrintToString(whole);
  EXPECT_EQ(whole[0].rfind("ATADO/IGTORZS.DBF=", 0), 0u);
  EXPECT_NE(whole[0], before[0]);
  EXPECT_EQ(whole[1], "event A|Igények átadása");
}
// A write, sync, rename, link or removal below the base folder failing at each point of the
// hand-over: told done, the new table; told it failed, the earlier table where it stood, as
// the clerk reads it, and the next start changes nothing of that.
TEST_F(HandOverOverAnEarlierTable, AFailedWriteAnywhereIsToldAndLeavesTheEarlierTable) {
  static std::string under;
  static int ops, failAt;
  under = d.base();
  const auto hook = [](platform::sys::WriteOp, const std::string& path) {
    if (path.rfind(under, 0) != 0 || ++ops != failAt) return platform::sys::InjectedFault{};
    return platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EIO};
  };
  unbrokenSyncs();
  ops = 0;
  failAt = -1;
  platform::sys::writeFaultHook = hook;
  ASSERT_TRUE(handOver());
  platform::sys::writeFaultHook = nullptr;
  const int all = ops;
  reset();
  int toldEarlier = 0, toldAtOnce = 0;
  for (failAt = 1; failAt <= all; ++failAt) {
    SCOPED_TRACE("failed at write " + std::to_string(failAt) + " of " + std::to_string(all));
    ops = 0;
    platform::sys::writeFaultHook = hook;
    kerno::NYIT(Value(0), "igtorzs", false, std::string("igtorzs"), true);
    std::string why, owed;
    const bool done = !dorvanw::upkeep::igenyAtadas(apptest::ymd(2024, 1, 1), &why, &owed).empty();
    db::DBCLOSEALL();
    platform::sys::writeFaultHook = nullptr;
    undoLines.clear();
    const bool unsure = why.find("Nem biztos") != std::string::npos;
    // A hand-over told done whose earlier table keeps its second name says so in its own box.
    bool secondName = false;
    for (const auto& e : fs::directory_iterator(atado())) secondName = secondName || e.path().extension() == ".elozo";
    // (A removal whose folder's sync failed is told too, naming the folder: it may stand yet.)
    if (done) {
      const bool told = owed.find("megőrzött második nevét nem tudtam törölni") != std::string::npos;
      if (secondName) { EXPECT_TRUE(told) << owed; }
      if (told && !secondName) { EXPECT_NE(owed.find("/ATADO/: "), std::string::npos) << owed; }
      if (told) { EXPECT_NE(owed.find("Az átadás ettől érvényes"), std::string::npos) << owed; }
      toldAtOnce += secondName;
    }
    if (!done && !unsure) {
      EXPECT_EQ(state(), before) << why;
      EXPECT_NE(why.find("a korábbi átadás IGTORZS.DBF állománya maradt meg"), std::string::npos) << why;
      ++toldEarlier;
    }
    // (What a closing line still owed, the earlier table's second name, goes with the start.)
    const std::string said = nextStart();
    if (done) {
      EXPECT_EQ(state(), whole) << said;
    } else if (!unsure) {
      EXPECT_EQ(state(), before) << said;
    }
    reset();
    if (HasFailure()) return;
  }
  EXPECT_GT(toldEarlier, 0);
  EXPECT_GT(toldAtOnce, 0) << "a failed removal of the second name was met";
}
TEST_F(HandOverOverAnEarlierTable, AKillAtAnySyncLeavesTheNewTableOrTheEarlierOne) { killScan(); }
TEST_F(HandOverOverAnEarlierTable, APowerCutAtAnySyncLeavesTheNewTableOrTheEarlierOne) { cutScan(); }
TEST_F(HandOverOverAnEarlierTable, TheUndoBrokenOffTwiceAtAnySyncBringsTheEarlierTableBack) { undoTwiceScan(); }

// The earlier table's second name that the disk will not let go (its removal refused): the
// hand-over is told done and stands, and its own closing box says so at once. Each start
// after it says so once, through the describer: the name as the clerk finds it under ATADO,
// the cause, that the hand-over stands; a billing task's undo in the same start says nothing
// more. A second hand-over whose name will not go either is told of its own, and the start
// after it names both. Once the removal goes through, the names go, the journal is emptied,
// and nothing more is said of them.
TEST_F(HandOverOverAnEarlierTable, ASecondNameTheDiskWillNotLetGoIsToldOnceAStartUntilItGoes) {
  unbrokenSyncs();
  static bool refuse;
  refuse = true;
  platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
    if (refuse && op == platform::sys::WriteOp::Remove && path.ends_with(".elozo"))
      return platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EACCES};
    return platform::sys::InjectedFault{};
  };
  // The second names standing in ATADO, the new ones first.
  std::vector<std::string> names;
  const auto secondNames = [&] {
    for (const auto& e : fs::directory_iterator(atado()))
      if (const std::string name = e.path().filename().string();
          e.path().extension() == ".elozo" && std::find(names.begin(), names.end(), name) == names.end())
        names.insert(names.begin(), name);
  };
  const std::string owed = "megőrzött második nevét nem tudtam törölni";
  const auto toldOnce = [&](const std::string& said, const std::vector<std::string>& kept) {
    EXPECT_EQ(said.find("Az átadás ettől érvényes"), said.rfind("Az átadás ettől érvényes")) << "one paragraph\n" << said;
    EXPECT_NE(said.find(kept.size() > 1 ? "második nevét" : owed), std::string::npos) << said;
    for (const std::string& k : kept) {
      EXPECT_EQ(said.find("ATADO/" + k), said.rfind("ATADO/" + k)) << "once\n" << said;
      EXPECT_NE(said.find("ATADO/" + k), std::string::npos) << said;
    }
    EXPECT_NE(said.find("nincs jogosultság"), std::string::npos) << "the cause\n" << said;
    EXPECT_NE(said.find("Az átadás ettől érvényes"), std::string::npos) << said;
    EXPECT_NE(said.find("semmit nem kell miatta megismételni"), std::string::npos) << said;
    EXPECT_FALSE(toldUndone(said)) << said;
  };
  std::string atOnce;
  boxes.shown().clear();
  ASSERT_TRUE(handOverTelling(&atOnce));
  secondNames();
  ASSERT_EQ(names.size(), 1u) << "the removal was refused";
  toldOnce(atOnce, names);
  EXPECT_NE(atOnce.find("a program indításakor"), std::string::npos) << "when it goes\n" << atOnce;
  EXPECT_TRUE(boxes.texts().empty()) << "told in the hand-over's box alone\n" << ::testing::PrintToString(boxes.texts());
  EXPECT_FALSE(dorvanw::journal::recoverBrokenUnits());
  EXPECT_TRUE(boxes.texts().empty()) << "told in this start\n" << ::testing::PrintToString(boxes.texts());
  toldOnce(nextStart(), names);
  EXPECT_GT(fs::file_size(d.data() + "terheles.jnl"), 0u) << "owed: the journal is kept";
  boxes.shown().clear();
  EXPECT_FALSE(dorvanw::journal::recoverBrokenUnits());
  EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
  toldOnce(nextStart(), names);
  // A second hand-over over the first's table: its own name is told at once, the first's is not
  // again in this start; the next start names both.
  ASSERT_TRUE(handOverTelling(&atOnce));
  secondNames();
  ASSERT_EQ(names.size(), 2u);
  toldOnce(atOnce, {names[0]});
  EXPECT_EQ(atOnce.find(names[1]), std::string::npos) << atOnce;
  toldOnce(nextStart(), names);
  refuse = false;
  const std::string said = nextStart();
  EXPECT_EQ(said.find("második nevét"), std::string::npos) << said;
  for (const std::string& k : names) EXPECT_FALSE(fs::exists(atado() + k)) << k;
  expectJournalEmptied();
  auto now = state(), want = whole;
  want.push_back(whole.back());  // each hand-over's event line
  EXPECT_EQ(now, want) << said;
  EXPECT_EQ(nextStart().find("második nevét"), std::string::npos);
}

}  // namespace
