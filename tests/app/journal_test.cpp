// The billing journal as every task reads it back: a read that fails or comes short, a line
// a full disk cut short before another unit's line, and a journal written before lines had
// their end mark.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>

#include <fcntl.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "otherprocess.h"
#include "readfault.h"
#include "writefault.h"
#include "app/charging/runjournal.h"
#include "app/journal/billinghold.h"
#include "app/journal/closingwork.h"
#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "app/journal/lineparts.h"
#include "app/journal/undo.h"
#include "app/journal/undonenotes.h"
#include "app/shell/scopeguard.h"
#include "appdata.h"
#include "pinnedday.h"
#include "killedtask.h"
#include "otherws.h"
#include "platform/core/errorsys.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ofdlock.h"
#include "platform/db/workspace.h"
#include "platform/text/numbers.h"
#include "platform/sys/files.h"
#include "platform/sys/oscause.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "proclib/table/otherwait.h"
#include "proclib/table/reclock.h"
#include "toldwords.h"

namespace db = platform::db;
namespace journal = dorvanw::journal;
using platform::Value;

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double counter(apptest::DataDir& d) { return d.rows("paramet").at(0).at("CUTSZLA").numOr(-1); }

// A workstation that took an invoice number in a unit and died: its unit stays open.
void deadUnitTakingANumber() {
  const pid_t child = ::fork();
  if (child == 0) {
    journal::JournalUnit unit;
    unit.begin("befizet");
    unit.takeNumber();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

// A unit's lines as the undo holds them give each field as split gives it: escapes taken
// apart, empty fields, and lines longer than a short line's field ends can count (a memo's
// long text) beside short ones, either way round.
TEST(JournalRead, AUnitsLinesGiveEveryFieldAsTheLineHoldsItShortOrLong) {
  const std::string longText = std::string(70000, 'x') + "\ty\nz";
  const std::vector<std::vector<std::string>> lines = {
      {"BEFORE", "30", "befizet", "7", "0", "BMEGJ", "C" + longText},
      {"SUM", "30", "atorzs", "1", "PASZBE", "1010", "0"},
      {"CHG", "30", "otp_vit", "2", "01", ""},
      {"MEMOPUT", "30", "befizet", "7", "BMEGJ", "C" + longText + "\\"},
      {"STEP", "30", "3"},
  };
  journal::UnitLines byText, byFields;
  for (const auto& f : lines) {
    std::string text;
    for (std::size_t k = 0; k < f.size(); ++k) text += (k ? "\t" : "") + journal::escape(f[k]);
    ASSERT_EQ(journal::split(text), f);
    byText.push(text);
    byFields.push(f);
  }
  for (const journal::UnitLines* held : {&byText, &byFields}) {
    ASSERT_EQ(held->size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto line = (*held)[i];
      ASSERT_EQ(line.size(), lines[i].size()) << i;
      for (std::size_t k = 0; k < lines[i].size(); ++k) {
        EXPECT_EQ(std::string(line[k]), lines[i][k]) << i << "," << k;
        EXPECT_EQ(line[k].c_str()[line[k].size()], '\0') << i << "," << k;
      }
    }
  }
}

// A line written a piece at a time (an undo's sums of a batch, never held whole) is one
// line, read back as the line written whole would be, the line after it on its own.
TEST(JournalRead, ALineWrittenInPiecesIsReadAsOneLine) {
  apptest::DataDir d;
  const int fd = journal::openJournal(true);
  ASSERT_GE(fd, 0);
  journal::ScopeCloser closer{fd};
  const std::vector<std::string> pieces = {"SUMBACK\t7", "\tatorzs\t1\tPASZBE\t15", "00", "", "\tszlafej\t2\tEFOSSZ\t0"};
  std::size_t next = 0;
  const off_t at = journal::appendLineInPieces(fd, [&](std::string& piece) {
    piece += pieces[next++];
    return next < pieces.size();
  });
  const off_t after = journal::appendLine(fd, "STEP\t7\t2", false);
  const auto lines = journal::readLines(fd);
  ASSERT_EQ(lines.size(), 3u);  // the header first
  EXPECT_EQ(lines[1].at, at);
  EXPECT_EQ(lines[1].f, journal::split("SUMBACK\t7\tatorzs\t1\tPASZBE\t1500\tszlafej\t2\tEFOSSZ\t0"));
  EXPECT_EQ(lines[2].at, after);
  EXPECT_EQ(lines[2].f, journal::split("STEP\t7\t2"));
}

// Every reader of the journal tells a read that fails as the failed read of the journal it
// is (the file and the cause), and none takes the journal for an empty one: the dead
// workstation's unit stays in it, whole, for the next start that can read it to undo.
TEST(JournalRead, AJournalThatCannotBeReadIsToldAndNeverTakenForAnEmptyOne) {
  apptest::Boxes boxes;
  apptest::DataDir d;
  d.param({{"CUTSZLA", Value(776)}});
  deadUnitTakingANumber();
  ASSERT_EQ(counter(d), 777);
  const std::string path = journal::journalFile();
  const std::string before = contents(path);
  ASSERT_FALSE(before.empty());
  struct Reader {
    const char* what;
    std::function<void()> read;
  };
  const Reader readers[] = {
      {"the undo at a task's start", [] { journal::recoverBrokenUnits(); }},
      {"the look for a broken unit", [] { journal::brokenUnits(); }},
      {"the look for an unfinished charging run", [] { dorvanw::charging::RunJournal().unfinished(); }},
      {"the hold of a copy of the data", [] { journal::BillingHold().take(0); }},
      {"the emptying after a run that kept nothing", [] { dorvanw::charging::RunJournal::dropEmptyRun(); }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.what);
    {
      testfault::ReadFault fault("terheles.jnl");
      try {
        r.read();
        ADD_FAILURE() << "a journal that could not be read passed for one that was";
      } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.error().genCode, db::dbgen::Read);
        EXPECT_EQ(e.error().fileName, path);
        EXPECT_EQ(platform::sys::failureText(e).rfind(path + ": ", 0), 0u) << platform::sys::failureText(e);
      }
      EXPECT_GT(testfault::ReadFault::seen(), 0);
    }
    db::DBCLOSEALL();
    EXPECT_EQ(contents(path).substr(0, before.size()), before) << "the journal stays as it was";
    EXPECT_EQ(counter(d), 777);
  }
  // The check of a journal to be put in place answers nothing of a journal it could not read.
  {
    testfault::ReadFault fault("terheles.jnl");
    try {
      (void)journal::journalFault(path);
      ADD_FAILURE() << "a journal that could not be read was judged";
    } catch (const kerno::FileFailedError& e) {
      EXPECT_EQ(e.failure().file, path);
      EXPECT_EQ(e.failure().osCode, platform::osCodeFromErrno(EIO));
      EXPECT_EQ(e.failure().kind, kerno::FileFailure::Read);
    }
  }
  // Read in short pieces, as the system may hand a read over, the journal is read whole:
  // the unit is undone, its number given back.
  {
    testfault::ReadFault shortReads("terheles.jnl", 0, platform::sys::FaultAnswer::Part);
    EXPECT_TRUE(journal::undoBrokenUnits());
    EXPECT_GT(testfault::ReadFault::seen(), 1);
  }
  db::DBCLOSEALL();
  EXPECT_EQ(counter(d), 776);
  EXPECT_EQ(std::filesystem::file_size(path), 0u) << "nothing open is left";
}

// The notes of what another workstation undid are rewritten only from what was read of
// them: notes that cannot be read stay as they stand, to be told once they can, and the
// start that cannot read them says so, naming the file and the cause.
// Another workstation making the journal, stopped between its fresh name's making and the
// rename that gives that file the journal's name; it goes on when finish() lets it.
class MakingStopped {
 public:
  MakingStopped() {
    if (::pipe(ready_) != 0 || ::pipe(go_) != 0) {
      ADD_FAILURE() << "no pipe for the other workstation";
      return;
    }
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready_[0]);
      ::close(go_[1]);
      readyFd() = ready_[1];
      goFd() = go_[0];
      platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
        if (op == platform::sys::WriteOp::Rename && path.ends_with("terheles.jnl") && readyFd() >= 0) {
          (void)!::write(readyFd(), "1", 1);
          char c;
          (void)!::read(goFd(), &c, 1);
          readyFd() = -1;
        }
        return platform::sys::InjectedFault{};
      };
      const int fd = journal::openJournal(true);
      struct stat opened {}, named {};
      if (fd < 0) ::_exit(1);
      ::_exit(::fstat(fd, &opened) == 0 && ::stat(journal::journalFile().c_str(), &named) == 0 &&
                      opened.st_ino == named.st_ino
                  ? 0
                  : 2);
    }
    ::close(ready_[1]);
    ::close(go_[0]);
    char c;
    if (::read(ready_[0], &c, 1) != 1) ADD_FAILURE() << "the other workstation ended before its rename";
    for (const auto& entry : std::filesystem::directory_iterator(journal::journalFolder()))
      if (entry.path().filename().string().rfind(".terheles.jnl.", 0) == 0) fresh_ = entry.path().string();
  }
  ~MakingStopped() { (void)finish(); }
  MakingStopped(const MakingStopped&) = delete;
  MakingStopped& operator=(const MakingStopped&) = delete;
  // The fresh name the other workstation is making the journal under.
  const std::string& freshName() const { return fresh_; }
  // Lets it go on; true when it then opened the file under the journal's name.
  bool finish() {
    if (pid_ <= 0) return false;
    ::close(go_[1]);
    ::close(ready_[0]);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  static int& readyFd() {
    static int fd = -1;
    return fd;
  }
  static int& goFd() {
    static int fd = -1;
    return fd;
  }
  int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
  pid_t pid_ = -1;
  std::string fresh_;
};

// Stamps a file's write time `by` seconds off the time it has (as a workstation whose clock
// is that far off from this one's would have stamped it).
void stampOff(const std::string& file, std::int64_t by) {
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
  const timespec t[2] = {{st.st_mtim.tv_sec + by, 0}, {st.st_mtim.tv_sec + by, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), t, 0), 0) << file;
}

// A workstation killed at any step of making the journal file (its fresh name made, moved
// into place, its folder synced): the next start finds the journal whole or none, the next
// unit opens or makes it and writes, and the fresh name the kill left goes with that making,
// however new its time, while another workstation's making under way keeps its own.
TEST(JournalFile, AKillWhileTheJournalFileIsBeingMadeLeavesNoHalfMadeFileInTheWay) {
  apptest::Boxes boxes;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    apptest::DataDir d;
    d.param({{"CUTSZLA", Value(776)}});
    const int killed = apptest::runKilledBeforeFileWrite(d.data(), n, [] {
      journal::JournalUnit unit;
      unit.begin("befizet");
      unit.takeNumber();
      unit.done();
    }, "terheles.jnl");
    ASSERT_NE(killed, -1);
    // Another workstation making the journal now keeps its fresh name.
    const bool noJournal = !std::filesystem::exists(journal::journalFile());
    std::optional<MakingStopped> other;
    std::string making;
    if (noJournal) making = other.emplace().freshName();
    std::string error;
    try {
      journal::recoverAtStart();
      journal::JournalUnit unit;
      unit.begin("befizet");
      unit.takeNumber();
      unit.done();
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, "");
    for (const auto& entry : std::filesystem::directory_iterator(d.data()))
      if (entry.path().string() != making) {
        EXPECT_EQ(entry.path().filename().string().find(".terheles.jnl"), std::string::npos) << entry.path();
      }
    EXPECT_EQ(!making.empty() && std::filesystem::exists(making), noJournal);
    if (other) { EXPECT_TRUE(other->finish()) << "the other workstation opens the journal made meanwhile"; }
    if (killed == 0) break;
  }
}

// Two workstations making the journal at the same moment with their clocks an hour or
// eleven days apart, either ahead: the one leaves the other's fresh name alone, however old
// or new its time, and both open the one journal; a fresh name no making holds goes,
// whatever its time.
TEST(JournalFile, WorkstationsWhoseClocksDifferMakingTheJournalAtOnceOpenTheOne) {
  apptest::DataDir d;
  const std::string jnl = journal::journalFile();
  constexpr std::int64_t kHour = 3600;
  for (const std::int64_t apart : {kHour, 11 * 24 * kHour, -kHour, -11 * 24 * kHour}) {
    SCOPED_TRACE(apart);
    std::filesystem::remove(jnl);
    MakingStopped other;
    ASSERT_FALSE(other.freshName().empty());
    stampOff(other.freshName(), -apart);
    const std::string left = d.data() + ".terheles.jnl.left00";
    std::ofstream{left};
    stampOff(left, apart);
    const int fd = journal::openJournal(true);
    ASSERT_GE(fd, 0) << errno;
    EXPECT_TRUE(std::filesystem::exists(other.freshName())) << "the other's making stays its own";
    EXPECT_FALSE(std::filesystem::exists(left)) << "a name no making holds is left work";
    EXPECT_TRUE(other.finish()) << "the other workstation opens the journal this one made";
    struct stat opened {}, named {};
    EXPECT_TRUE(::fstat(fd, &opened) == 0 && ::stat(jnl.c_str(), &named) == 0 && opened.st_ino == named.st_ino);
    ::close(fd);
    for (const auto& entry : std::filesystem::directory_iterator(d.data()))
      EXPECT_EQ(entry.path().filename().string().find(".terheles.jnl"), std::string::npos) << entry.path();
  }
}

// Workstations that make the journal at the same moment (none there yet) all open the one
// file that took the name; a making that fails at any write, rename or sync leaves nothing
// in the way of the next, which makes it.
TEST(JournalFile, WorkstationsMakingTheJournalAtOnceOpenTheOneAndAFailedMakingLeavesNothingInTheWay) {
  apptest::DataDir d;
  const std::string jnl = journal::journalFile();
  constexpr int kWorkstations = 4;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove(jnl);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (int n = 0; n < kWorkstations; ++n) {
      const pid_t child = ::fork();
      if (child == 0) {
        ::close(go[1]);
        char c;
        if (::read(go[0], &c, 1) != 0) ::_exit(3);  // every one starts at the pipe's close
        const int fd = journal::openJournal(true);
        struct stat opened{}, named{};
        if (fd < 0) ::_exit(1);
        ::_exit(::fstat(fd, &opened) == 0 && ::stat(jnl.c_str(), &named) == 0 && opened.st_ino == named.st_ino ? 0 : 2);
      }
      children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t child : children) {
      int status = 0;
      ::waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
  using testfault::WriteFault;
  int points = 0;
  std::filesystem::remove(jnl);
  {
    WriteFault count(WriteFault::countOnly(), d.data());
    const int fd = journal::openJournal(true);
    ASSERT_GE(fd, 0);
    ::close(fd);
    points = WriteFault::seen();
  }
  ASSERT_GE(points, 2) << "the fresh name's making and its rename at least";
  for (int at = 1; at <= points; ++at) {
    SCOPED_TRACE("failing at " + std::to_string(at) + " of " + std::to_string(points));
    std::filesystem::remove(jnl);
    {
      WriteFault fault({at, EIO, false, std::nullopt, "", testfault::FaultAnswer::Error}, d.data());
      const int fd = journal::openJournal(true);
      const int err = errno;
      if (fd >= 0) ::close(fd);
      EXPECT_TRUE(fd < 0 && err == EIO) << fd << " " << err;
    }
    const int fd = journal::openJournal(true);
    EXPECT_GE(fd, 0) << errno;
    if (fd >= 0) ::close(fd);
    for (const auto& entry : std::filesystem::directory_iterator(d.data()))
      EXPECT_EQ(entry.path().filename().string().find(".terheles.jnl"), std::string::npos) << entry.path();
  }
}

// What the clerk reads at her start of her unit another workstation undid is what stands of
// it, task by task, as the undo's own box says it: a posting's closed batches stand and its
// menu item finishes it, the reading of older debits is done again by itself, and only the
// other tasks are to be repeated by hand.
TEST(JournalRead, AnUndoneNoteTellsWhatStandsOfItsTask) {
  apptest::DataDir d;
  const std::string here = journal::escape(journal::workstation());
  struct Case {
    const char* task;
    bool repeat;                // "kérem ismételje meg"
    const char* stands;         // what stands, "" where nothing
  };
  const Case cases[] = {
      {"befizet", true, ""},
      {"bank", false, journal::kPostingBatchesStand},
      {"regiterh", false, journal::kReadingDoneAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.task);
    std::ofstream(journal::undoneNotesPath(), std::ios::binary | std::ios::trunc)
        << here << "\t" << c.task << "\t20240301 10:00\t20240301 10:05\tMASIK GEP\t#100\n";
    const std::string told = journal::undoneElsewhereText();
    EXPECT_NE(told.find("egy másik munkahely visszavonta"), std::string::npos) << told;
    EXPECT_EQ(told.find("kérem ismételje meg") != std::string::npos, c.repeat) << told;
    if (*c.stands) { EXPECT_NE(told.find(c.stands), std::string::npos) << told; }
    EXPECT_EQ(contents(journal::undoneNotesPath()), "") << "told once";
  }
}

TEST(JournalRead, UndoneNotesThatCannotBeReadStayAsTheyStand) {
  apptest::DataDir d;
  const std::string notes = journal::undoneNotesPath();
  const std::string others = "MASIK GEP\tsztorno\t20240301 09:00\t20240301 09:30\tHARMADIK\n";
  const std::string text = journal::escape(journal::workstation()) +
                           "\tbefizet\t20240301 10:00\t20240301 10:05\tMASIK GEP\n" + others;
  std::ofstream(notes, std::ios::binary) << text;
  {
    testfault::ReadFault fault("visszavont.txt");
    const std::string told = journal::undoneElsewhereText();
    EXPECT_EQ(told.rfind("A másik munkahelyek által visszavont műveletekről szóló értesítések nem olvashatók: " +
                             notes + ": " + platform::sys::failureCauseOfErrno(EIO) + ".;", 0), 0u) << told;
    EXPECT_NE(told.find("A fájl érintetlen marad"), std::string::npos) << told;
    EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
    EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
  }
  EXPECT_EQ(contents(notes), text);
  EXPECT_NE(journal::undoneElsewhereText().find("Befizetések rögzítése"), std::string::npos);
  EXPECT_EQ(contents(notes), others) << "told once, the other workstation's note kept";
}

// A full disk cuts one workstation's line short, and another workstation's unit appends its
// next line after it without looking at what stands there: that line is read as its own,
// so that the other unit's change is undone from its before-image once it too is broken off.
// A lock of the journal that is refused for another reason than a holder (a share without a
// lock service refuses every one; here a descriptor that may not take a write lock) is an
// error naming the journal, never a lock taken for granted.
TEST(JournalLines, ALockRefusedWithoutAHolderIsAnErrorNotALockHad) {
  apptest::DataDir d;
  journal::JournalUnit unit;
  unit.begin("befizet");
  unit.abandon();
  const int fd = ::open(journal::journalFile().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  try {
    journal::lockByte(fd, F_WRLCK, journal::kAppendGuard, true);
    ADD_FAILURE() << "the lock was taken for had";
  } catch (const platform::RuntimeError& e) {
    EXPECT_EQ(e.error().fileName, journal::journalFile());
  }
  EXPECT_FALSE(journal::lockByte(fd, F_WRLCK, journal::kAppendGuard, false)) << "a try only answers";
  ::close(fd);
}

TEST(JournalLines, ALineCutShortNeverSwallowsTheNextLineOfAnotherUnit) {
  apptest::DataDir d;
  d.param({{"CUTSZLA", Value(100)}});
  journal::JournalUnit other, cut;
  other.begin("sztorno");
  cut.begin("befizet");
  kerno::NYIT(Value(0), "paramet");
  db::DBGOTOP();
  {
    testfault::WriteFault full({1, ENOSPC, false, testfault::WriteOp::Write, "terheles.jnl",
                                testfault::FaultAnswer::Part});
    EXPECT_THROW(cut.before(), platform::RuntimeError);
    ASSERT_EQ(testfault::WriteFault::failed(), 1);
  }
  other.changeRecord([] { db::fieldPutByName("CUTSZLA", Value(555)); });
  // Both are broken off: their lines are let go as a dead process's are.
  other.abandon();
  cut.abandon();
  db::DBCLOSEALL();
  ASSERT_EQ(counter(d), 555);
  EXPECT_EQ(journal::journalFault(journal::journalFile()), "") << "a journal to restore, as it stands";
  EXPECT_TRUE(journal::undoBrokenUnits());
  db::DBCLOSEALL();
  EXPECT_EQ(counter(d), 100);
  EXPECT_EQ(std::filesystem::file_size(journal::journalFile()), 0u);
}

// A gathering unit begun, with the billing lines' table open and its file lock kept, as the
// charging run holds it.
db::WorkArea& beginOnKeptInka(journal::JournalUnit& u) {
  u.gather();
  u.begin("terheles");
  kerno::NYIT(Value(0), "inka");
  db::WorkArea& area = db::Workspace::current().areaAt(db::SELECT());
  EXPECT_TRUE(area.lockFile());
  area.keepFileLock(true);
  return area;
}

// The billing lines' changed fields, one after the other.
std::string tadagOf(apptest::DataDir& d) {
  std::string all;
  for (const auto& row : d.rows("inka")) all += platform::STR(row.at("TADAG").numOr(-1), 4) + row.at("UTALT").text();
  return all;
}

// The charging run's shape under a kept file lock, over the selected table from its top:
// the first paired records each changed right after its image is taken (TADAG set to its
// place, one on), then the rest with their images taken first (each put out by the next)
// and their changes (later) after them.
void changeAsTheRunDoes(journal::JournalUnit& u, int paired, const std::function<void(long)>& later) {
  db::DBGOTOP();
  for (int i = 0; i < paired; ++i, db::DBSKIP()) {
    u.before();
    db::fieldPutByName("TADAG", Value(i + 1));
    u.after();
    u.store();
  }
  std::vector<long> taken;
  for (; !db::DBEOF(); db::DBSKIP()) {
    u.before();
    taken.push_back(db::RECNO());
  }
  for (const long r : taken) {
    db::DBGOTO(r);
    later(r);
    u.after();
    u.store();
  }
}

// A gathering unit's lines go to the file ahead of the flush once they have grown past a
// step (unsynced: the flush before the table's write still syncs them). The file then holds
// the very bytes one write at the flush gives, with the before-images that were still due
// in their places; a failure of such a write stops nothing there but is the flush's: the
// table gets none of the changes its lines cover, what is raised is that write's failure,
// and the undo leaves the table as it was.
TEST(JournalLines, LinesWrittenAheadAreTheBytesOfOneWriteAndTheirFailureIsTheFlushs) {
  const std::size_t step = journal::JournalUnit::aheadStep();
  dorvanw::shell::ScopeExit back([&] { journal::JournalUnit::aheadStep() = step; });
  const auto fill = [](apptest::DataDir& d) {
    for (int i = 0; i < 60; ++i) d.billingLine("0000" + std::to_string(i % 7), apptest::ymd(2024, 3, 1 + i % 28));
  };
  const auto tadag = tadagOf;
  // The run's shape under a kept file lock: some records' images each followed by their
  // change (a line of the fields it made), then a stretch of images taken first (each put
  // out by the next) and their changes' hashes after them. The journal's lines as the
  // unit leaves them, what its flush raised ("" when nothing; the data directory's path
  // left out) and how many writes of the journal came before the flush.
  struct Ran {
    std::string lines, raised;
    int ahead = 0;
  };
  const auto run = [](apptest::DataDir& d, std::size_t aheadStep, const testfault::WriteFault::Plan* plan) {
    journal::JournalUnit::aheadStep() = aheadStep;
    Ran ran;
    journal::JournalUnit u;
    db::WorkArea& area = beginOnKeptInka(u);
    std::unique_ptr<testfault::WriteFault> fault;
    if (plan) fault = std::make_unique<testfault::WriteFault>(*plan, d.data());
    changeAsTheRunDoes(u, 20, [](long) { db::fieldPutByName("UTALT", Value("X")); });
    ran.ahead = testfault::WriteFault::seen();
    try {
      area.keepFileLock(false);
      area.unlock();
      u.done();
      u.close();
    } catch (const platform::RuntimeError& e) {
      ran.raised = e.what();
      for (std::size_t at; (at = ran.raised.find(d.base())) != std::string::npos;) ran.raised.erase(at, d.base().size());
      u.abandon();
    }
    fault.reset();
    db::DBCLOSEALL();
    // Without the header, whose token each journal draws for itself.
    ran.lines = contents(journal::journalFile());
    if (ran.lines.rfind("\nJOURNAL\t", 0) == 0) ran.lines.erase(0, ran.lines.find('\n', 1) + 1);
    return ran;
  };
  const testfault::WriteFault::Plan counting{1 << 30, EIO, false, testfault::WriteOp::Write, "terheles.jnl"};
  std::string oneWrite, changed;
  {
    apptest::DataDir d;
    fill(d);
    const std::string before = tadag(d);
    const Ran ran = run(d, std::size_t{1} << 30, &counting);
    EXPECT_EQ(ran.ahead, 0);
    oneWrite = ran.lines;
    changed = tadag(d);
    ASSERT_NE(changed, before);
  }
  int writesAhead = 0;
  {
    apptest::DataDir d;
    fill(d);
    const Ran ran = run(d, 1, &counting);
    writesAhead = ran.ahead;
    EXPECT_EQ(ran.raised, "");
    EXPECT_EQ(ran.lines, oneWrite) << "the same bytes in the same order";
    EXPECT_EQ(tadag(d), changed);
  }
  ASSERT_GT(writesAhead, 50) << "a write ahead at every record's image";
  for (const int err : {ENOSPC, EIO}) {
    // The failure of the write at the flush, to be raised the same wherever the lines went.
    apptest::DataDir d;
    fill(d);
    const std::string before = tadag(d);
    const testfault::WriteFault::Plan flush{1, err, true, testfault::WriteOp::Write, "terheles.jnl"};
    const std::string atTheFlush = run(d, std::size_t{1} << 30, &flush).raised;
    ASSERT_NE(atTheFlush, "");
    EXPECT_EQ(tadag(d), before);
    for (const int at : {1, 2, 10, writesAhead}) {
      SCOPED_TRACE("write " + std::to_string(at) + " failing with " + std::to_string(err));
      apptest::DataDir e;
      fill(e);
      // That write alone failing, cut short: the later ones would get through.
      const testfault::WriteFault::Plan plan{at, err, false, testfault::WriteOp::Write, "terheles.jnl",
                                             testfault::FaultAnswer::Part};
      EXPECT_EQ(run(e, 1, &plan).raised, atTheFlush);
      EXPECT_EQ(tadag(e), before) << "no change whose lines failed reached the table";
      EXPECT_TRUE(journal::undoBrokenUnits());
      db::DBCLOSEALL();
      EXPECT_EQ(tadag(e), before);
      // The unlock that failed leaves its mark for the next open's index check.
      EXPECT_EQ(e.indexFaults("inka", false), "");
    }
  }
  // Killed with lines written ahead (before a later one, or about the flush's): the next
  // start's undo leaves the table as it was, none of the kept changes having reached it.
  for (const int at : {writesAhead / 2, writesAhead + 1}) {
    SCOPED_TRACE("killed before write " + std::to_string(at));
    apptest::DataDir d;
    fill(d);
    const std::string before = tadag(d);
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data(), at, [&] { run(d, 1, nullptr); }, "terheles.jnl"),
              apptest::kKilledBeforeWrite);
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(tadag(d), before);
    EXPECT_EQ(d.indexFaults("inka", false), "");
  }
}

// A gathering unit's hashes are worked out a few records at a time, after each record's
// buffer has moved on to the next: every CHG, AFTERH and APPENDH line carries the hash of its
// own record as the table got it, wherever the lines went out (ahead at every record, or all
// in one write), and the undo of the broken unit knows each record by it and puts the table
// back as it was; so it does where the lines carry the FNV-1a hashes an earlier build wrote.
TEST(JournalLines, EveryHashedLineCarriesItsOwnRecordsHashAndTheUndoKnowsTheRecordByIt) {
  const std::size_t step = journal::JournalUnit::aheadStep();
  dorvanw::shell::ScopeExit back([&] { journal::JournalUnit::aheadStep() = step; });
  for (const bool earlier : {false, true})
  for (const std::size_t ahead : {std::size_t{1} << 30, std::size_t{1}, std::size_t{700}}) {
    SCOPED_TRACE("ahead " + std::to_string(ahead) + (earlier ? ", hashes as an earlier build wrote them" : ""));
    apptest::DataDir d;
    for (int i = 0; i < 10; ++i) d.billingLine("0000" + std::to_string(i % 4), apptest::ymd(2024, 3, 1 + i));
    const auto tadag = [&d] { return tadagOf(d); };
    const std::string before = tadag();
    journal::JournalUnit::aheadStep() = ahead;
    journal::JournalUnit u;
    db::WorkArea& area = beginOnKeptInka(u);
    ASSERT_TRUE(area.fileLockKept());
    // Three records changed each after its image (CHG lines), the rest with their images
    // taken first (AFTERH lines), then five appended (APPENDH lines): every record's bytes
    // unlike the others'.
    changeAsTheRunDoes(u, 3, [](long r) {
      db::fieldPutByName("TADAG", Value(static_cast<double>(r * 3)));
      db::fieldPutByName("UTALT", Value(r % 2 ? "X" : "Y"));
    });
    for (int i = 0; i < 5; ++i) {
      u.appendRecord();
      db::fieldPutByName("TADAG", Value(50 + i));
      u.store();
      db::DBUNLOCK();
    }
    area.keepFileLock(false);
    area.unlock();
    // What each line should carry: the hash of its record as it now stands in the table,
    // the running sums apart where the line is a change's.
    std::map<long, std::string> changed, appended;
    std::map<std::string, std::string> earlierHash;  // an earlier build's hash of the same bytes
    for (long r = 1; r <= db::LASTREC(); ++r) {
      db::DBGOTO(r);
      const std::string_view bytes = area.fieldsBytes();
      changed[r] = journal::recordHashOf(bytes, journal::apartFromSums(area));
      appended[r] = journal::recordHashOf(bytes, {{0, bytes.size()}});
      earlierHash[changed[r]] = journal::hashOf(bytes, journal::apartFromSums(area));
      earlierHash[appended[r]] = journal::hashOf(bytes, {{0, bytes.size()}});
    }
    u.abandon();
    db::DBCLOSEALL();
    std::map<std::string, int> seen;
    const std::string lines = contents(journal::journalFile());
    for (std::size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1) {
      std::vector<std::string> f;
      for (std::size_t from = at, tab; from <= end; from = tab + 1) {
        tab = std::min(lines.find('\t', from), end);
        f.push_back(lines.substr(from, tab - from));
      }
      if (f.size() < 6 || (f[0] != "CHG" && f[0] != "AFTERH" && f[0] != "APPENDH")) continue;
      ++seen[f[0]];
      const long r = std::atol(f[3].c_str());
      EXPECT_EQ(f[0] == "APPENDH" ? f[4] : f[5], f[0] == "APPENDH" ? appended[r] : changed[r]) << f[0] << " " << r;
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"AFTERH", 7}, {"APPENDH", 5}, {"CHG", 3}}));
    if (earlier) {
      std::string older = lines;
      for (const auto& [now, was] : earlierHash)
        for (std::size_t at; (at = older.find("\t" + now + "\t")) != std::string::npos;) older.replace(at + 1, now.size(), was);
      for (const auto& [now, was] : earlierHash) ASSERT_EQ(older.find(now), std::string::npos);
      std::ofstream(journal::journalFile(), std::ios::binary | std::ios::trunc) << older;
    }
    ASSERT_NE(tadag(), before);
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(tadag(), before) << "every change taken back, every appended record gone";
  }
}

// A whole record's image taken just before its change (the charging run's settled lines)
// goes on one line with the hash of the record as changed, which is read back as the image
// and the hash each on a line of its own: the undo of the broken unit puts every record back
// but one another workstation changed since. So it does where the lines went out or another
// line came between an image and its change (the hash then on a line of its own), where the journal holds the
// two lines an earlier build wrote for each record, and where the journal was cut inside
// the last image's line (its record never written: a power cut in the lines' write).
TEST(JournalLines, AWholeImageAndItsChangesHashOnOneLineAreReadAsTheTwoLinesTheyJoin) {
  enum Case { OneLine, WrittenBetween, LineBetween, EarlierBuild, CutInRoom, CutInImage };
  for (const Case c : {OneLine, WrittenBetween, LineBetween, EarlierBuild, CutInRoom, CutInImage}) {
    SCOPED_TRACE(c);
    apptest::DataDir d;
    for (int i = 0; i < 6; ++i) d.billingLine("0000" + std::to_string(i % 3), apptest::ymd(2024, 3, 1 + i));
    const auto rows = [&d] {
      std::vector<std::string> out;
      for (const auto& row : d.rows("inka")) out.push_back(platform::STR(row.at("TADAG").numOr(-1), 4) + row.at("UTALT").text());
      return out;
    };
    const std::vector<std::string> before = rows();
    journal::JournalUnit u;
    db::WorkArea& area = beginOnKeptInka(u);
    std::map<long, std::string> images, hashes;
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) {
      const long r = db::RECNO();
      images[r] = std::string(area.fieldsBytes());
      u.before(true);
      if (c == WrittenBetween && r == 3) u.flush();
      if (c == LineBetween && r == 3) u.note("LIST", std::vector<std::string>{"between"});
      db::fieldPutByName("TADAG", Value(static_cast<double>(r * 7)));
      db::fieldPutByName("UTALT", Value("X"));
      u.after();
      hashes[r] = journal::recordHashOf(area.fieldsBytes(), journal::apartFromSums(area));
      u.store();
    }
    area.keepFileLock(false);
    area.unlock();
    u.abandon();
    db::DBCLOSEALL();
    std::string text = contents(journal::journalFile());
    // Each record's image and hash as the undo reads them.
    {
      const int fd = journal::openJournalToRead();
      ASSERT_GE(fd, 0);
      std::map<long, std::string> readImages, readHashes;
      for (const auto& l : journal::readLines(fd)) {
        if (l.f[0] == "RAW") readImages[std::atol(l.f[3].c_str())] = l.f[5];
        if (l.f[0] == "AFTERH") readHashes[std::atol(l.f[3].c_str())] = l.f[5];
      }
      ::close(fd);
      EXPECT_EQ(readImages, images);
      EXPECT_EQ(readHashes, hashes);
    }
    std::size_t joined = 0;
    for (std::size_t at = 0; (at = text.find("\nRAWH\t", at)) != std::string::npos; ++at) ++joined;
    EXPECT_EQ(joined, 6u);
    EXPECT_EQ(text.find("\nRAW\t") != std::string::npos, false);
    // The lines stand in the order they were written in: a hash after another line has its own.
    EXPECT_EQ(text.find("\nAFTERH\t") != std::string::npos, c == WrittenBetween || c == LineBetween);
    if (c == EarlierBuild) {
      // Each joined line as the two an earlier build wrote: the image, then the hash.
      std::string older;
      for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = text.substr(at, end - at);
        if (line.rfind("RAWH\t", 0) != 0) {
          older += line + "\n";
          continue;
        }
        std::vector<std::string> f;
        for (std::size_t from = 0, tab;; from = tab + 1) {
          tab = line.find('\t', from);
          f.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
          if (tab == std::string::npos || f.size() == 7) {
            if (tab != std::string::npos) f.push_back(line.substr(tab + 1));
            break;
          }
        }
        ASSERT_EQ(f.size(), 8u) << line;
        older += "RAW\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4] + "\t" + f[7] + "\n";
        const std::string_view mark = journal::kLineEnd;
        older += "\nAFTERH\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[5] + "\t" + f[6] + std::string(mark) + "\n";
      }
      text = older;
      ASSERT_EQ(text.find("RAWH"), std::string::npos);
    }
    const bool cut = c == CutInRoom || c == CutInImage;
    if (cut) {
      // Cut inside the last image's line: in the room of its hash, or in its image. The next
      // line written (the undo's) begins with a line end.
      const std::size_t last = text.rfind("\nRAWH\t");
      text.resize(c == CutInRoom ? last + 1 + std::string_view("RAWH\t").size() + 20 : text.find('\n', last + 1) - 12);
      text += '\n';
    }
    std::ofstream(journal::journalFile(), std::ios::binary | std::ios::trunc) << text;
    std::vector<std::string> expected = before;
    if (cut) {
      // The last record never reached the table: its line was cut in the lines' write.
      const apptest::EarlierVersion earlier;
      kerno::NYIT(Value(0), "inka");
      db::DBGOTO(6);
      ASSERT_TRUE(db::DBRLOCK(6));
      db::Workspace::current().currentArea().fieldsPutBytes(1, db::FCOUNT(), images[6]);
      db::DBCOMMIT();
      db::DBCLOSEALL();
    } else {
      // Another workstation (of an earlier version) changes the second record after the break.
      const apptest::EarlierVersion earlier;
      kerno::NYIT(Value(0), "inka");
      db::DBGOTO(2);
      ASSERT_TRUE(db::DBRLOCK(2));
      db::fieldPutByName("UTALT", Value("Z"));
      db::DBCOMMIT();
      db::DBCLOSEALL();
      expected[1] = platform::STR(14, 4) + "Z";
      ASSERT_NE(rows(), before);
    }
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(rows(), expected) << "every record back but the one changed since";
  }
}

// Records a gathering unit appends at once to a table open alone (a take-over's work table)
// stand on one APPENDS line with their hash: the undo of the broken unit takes them back by
// it, and so it does by the hash an earlier build wrote there (of all their bytes one after
// the other); a hash of other records leaves them, as another workstation's.
TEST(JournalLines, RecordsAppendedAtOnceAreTakenBackByTheirHashInEitherForm) {
  enum Form { ThisBuild, EarlierBuild, OtherRecords };
  for (const Form form : {ThisBuild, EarlierBuild, OtherRecords}) {
    SCOPED_TRACE(form);
    apptest::DataDir d;
    for (int i = 0; i < 3; ++i) d.billingLine("00001", apptest::ymd(2024, 3, 1 + i));
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, d.data() + "inka", "inka", false));
    db::WorkArea& area = db::Workspace::current().currentArea();
    journal::JournalUnit u;
    u.gather();
    u.begin("terheles");
    std::string records;
    for (int i = 0; i < 40; ++i) {
      std::string record(static_cast<std::size_t>(area.recordLen()), ' ');
      ASSERT_TRUE(area.putFieldInto(record, area.fieldPos("TADAG"), Value(50 + i)));
      records += record;
    }
    const std::string appended = records;
    u.appendRecords(records);
    db::DBCOMMIT();
    ASSERT_EQ(db::LASTREC(), 43);
    u.abandon();
    db::DBCLOSEALL();
    std::string lines = contents(journal::journalFile());
    const std::size_t at = lines.find("APPENDS\t");
    ASSERT_NE(at, std::string::npos) << lines;
    // APPENDS, the table, where they begin, how many, their hash.
    std::size_t hashAt = at;
    for (int tab = 0; tab < 5; ++tab) hashAt = lines.find('\t', hashAt) + 1;
    const std::string hash = lines.substr(hashAt, lines.find_first_of("\t\n", hashAt) - hashAt);
    ASSERT_EQ(hash.size(), journal::kRecordHashLen);
    EXPECT_EQ(hash[0], 'w');
    if (form != ThisBuild) {
      std::string other = appended;
      other[other.size() - 2] = static_cast<char>(other[other.size() - 2] ^ 0x01);
      const std::string earlier = journal::appendedHash(form == EarlierBuild ? appended : other);
      lines.replace(hashAt, hash.size(), earlier);
      std::ofstream(journal::journalFile(), std::ios::binary | std::ios::trunc) << lines;
    }
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(d.rows("inka").size(), form == OtherRecords ? 43u : 3u);
  }
}

// A task that raises between an append and the record's store (a value found damaged while
// the record is filled) leaves its unit open with the record half filled. Whatever the unit
// had journalled of it, the undo of the next start leaves no record of it anybody reads:
// a gathering unit whose table keeps its appends in this process has only the intention in
// the journal, where the others have the record's number and its fills.
TEST(JournalUndo, AnAppendLeftHalfFilledByARaiseIsNoRecordAfterTheUndo) {
  enum Open { Alone, KeptFileLock, Shared };
  struct Case {
    const char* name;
    Open open;
    bool gather;
    bool movedOn = false;  // the area gone on to another record before the raise
    int appends = 1;       // records appended before the raise, none stored
    bool storeLast = false;  // the last of them stored before the raise, the others not
  };
  for (const Case c : {Case{"gathering, open alone", Alone, true}, Case{"gathering, kept file lock", KeptFileLock, true},
                       Case{"gathering, open alone, gone on", Alone, true, true},
                       Case{"gathering, kept file lock, gone on", KeptFileLock, true, true},
                       Case{"gathering, shared", Shared, true}, Case{"of its own, shared", Shared, false},
                       Case{"gathering, open alone, two appends", Alone, true, false, 2},
                       Case{"gathering, kept file lock, two appends", KeptFileLock, true, false, 2},
                       Case{"gathering, open alone, two appends, the last stored", Alone, true, false, 2, true},
                       Case{"gathering, shared, two appends", Shared, true, false, 2},
                       Case{"gathering, open alone, stored", Alone, true, false, 1, true}}) {
    SCOPED_TRACE(c.name);
    apptest::DataDir d;
    for (int i = 0; i < 3; ++i) d.billingLine("00001", apptest::ymd(2024, 3, 1 + i));
    db::DBCLOSEALL();
    const std::string before = tadagOf(d);
    try {
      journal::JournalUnit u;
      if (c.open == KeptFileLock) {
        beginOnKeptInka(u);
      } else {
        if (c.gather) u.gather();
        u.begin("terheles");
        if (c.open == Alone) {
          ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, d.data() + "inka", "inka", false));
        } else {
          kerno::NYIT(Value(0), "inka");
        }
      }
      for (int i = 0; i < c.appends; ++i) {
        u.appendRecord();
        db::fieldPutByName("TADAG", Value(77 + i));
      }
      if (c.storeLast) u.store();
      if (c.movedOn) db::DBGOTOP();
      throw std::runtime_error("a value found damaged");
    } catch (const std::runtime_error&) {
    }
    db::DBCLOSEALL();
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(tadagOf(d), before) << "no half-filled record left standing";
  }
}

// A gathering unit's closing line is its commit only once a sync of the journal covers it
// and the journal's close after that sync got through (a share may tell a write error only
// at the close): a sync or close that fails withdraws it where it landed. An image taken
// last and still due when the unit closes goes out ahead of the closing line, in the same
// write, and the place the unit notes for the closing line must be the closing line's, not
// the image's.
TEST(JournalLines, AClosingLineWithAnImageStillDueAheadOfItIsWithdrawnWhereItStands) {
  for (const testfault::WriteOp op : {testfault::WriteOp::Sync, testfault::WriteOp::Close}) {
    SCOPED_TRACE(op == testfault::WriteOp::Sync ? "sync" : "close");
    apptest::DataDir d;
    for (int i = 0; i < 3; ++i) d.billingLine("00001", apptest::ymd(2024, 3, 1 + i));
    journal::JournalUnit u;
    u.gather();
    u.begin("terheles");
    kerno::NYIT(Value(0), "inka");
    // Under the table's file lock a record's image waits for the change that follows it; one
    // taken with no change made (nothing to charge on the record, say) is put out by no table
    // write, and is still due when the unit closes.
    db::WorkArea& area = db::Workspace::current().areaAt(db::SELECT());
    ASSERT_TRUE(area.lockFile());
    area.keepFileLock(true);
    db::DBGOTOP();
    u.before();
    u.done();
    area.keepFileLock(false);
    area.unlock();
    std::string raised;
    {
      testfault::WriteFault fault({1, EIO, false, op, "terheles.jnl"}, d.data());
      try {
        u.close();
      } catch (const platform::RuntimeError& e) {
        raised = e.what();
      }
      EXPECT_EQ(testfault::WriteFault::failed(), 1);
    }
    EXPECT_NE(raised, "");
    EXPECT_FALSE(u.closingStands()) << "the closing line was found and withdrawn";
    const std::string lines = contents(journal::journalFile());
    EXPECT_EQ(lines.find("\nDONE\t"), std::string::npos) << lines;
    EXPECT_NE(lines.find(std::string("\n").append(journal::kWithdrawnKind).append("\t")), std::string::npos) << lines;
    EXPECT_NE(lines.find("\nRAW\t"), std::string::npos) << "the image ahead of it left whole: " << lines;
    db::DBCLOSEALL();
  }
}

// A gathering unit's closing line reaches the disk only with a later sync of the journal:
// one destroyed after done() without close() puts it there before what it wrote is let go,
// so that a power cut after the unit's life leaves it closed, never undone over what another
// workstation built on its records since.
TEST(JournalLines, AGatheringUnitDestroyedAfterItsEndPutsItsClosingLineOnTheDiskFirst) {
  apptest::DataDir d;
  for (int i = 0; i < 3; ++i) d.billingLine("00001", apptest::ymd(2024, 3, 1 + i));
  int syncs = 0;
  {
    testfault::PowerCut cut(d.data());
    {
      journal::JournalUnit u;
      u.gather();
      u.begin("terheles");
      kerno::NYIT(Value(0), "inka");
      db::DBGOTOP();
      u.changeRecord([] { db::fieldPutByName("TADAG", Value(7)); });
      u.done();
    }
    db::DBCLOSEALL();
    syncs = testfault::PowerCut::syncs();
  }
  testfault::PowerCut::rebuild(syncs + 1, d.data());
  EXPECT_NE(contents(journal::journalFile()).find("\nDONE\t"), std::string::npos) << contents(journal::journalFile());
  EXPECT_FALSE(journal::undoBrokenUnits()) << "nothing to undo";
  db::DBCLOSEALL();
  EXPECT_EQ(d.rows("inka").at(0).at("TADAG").numOr(-1), 7) << "the unit stands";
}

// A line may name a file of the hand-over folder beside the data folder by its token and a
// plain name; nothing else outside the data folder is reached: no "..", no subfolder, no
// other token, and no hand-over folder that is a link (what it leads to is never touched).
TEST(JournalLines, ALineReachesTheHandOverFolderByItsTokenAndNothingElseOutsideTheDataFolder) {
  apptest::DataDir d;
  const std::string atado = d.base() + "ATADO/";
  std::filesystem::create_directories(atado);
  std::ofstream(atado + "IGTORZS.DBF") << "gulard";
  std::ofstream(d.base() + "kint.txt") << "outside";
  const struct {
    const char* field;
    const char* reaches;  // the file's bytes through the path given; nullptr: none given
  } cases[] = {
      {"ATADO/IGTORZS.DBF", "gulard"}, {"ATADO/../kint.txt", nullptr}, {"ATADO/sub/IGTORZS.DBF", nullptr},
      {"MASIK/IGTORZS.DBF", nullptr},  {"ATADO/", nullptr},            {"../kint.txt", nullptr},
  };
  {
    journal::NamedRoots roots;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.field);
      const auto at = roots.path(c.field);
      ASSERT_EQ(at.has_value(), c.reaches != nullptr) << at.value_or("");
      if (at) { EXPECT_EQ(contents(*at), c.reaches); }
    }
    EXPECT_EQ(journal::journalNameIn(journal::kHandOverRoot, atado + "IGTORZS.DBF"), "ATADO/IGTORZS.DBF");
  }
  // The folder replaced by a link to one of the user's own: nothing is reached through it.
  const std::string own = d.base() + "sajat/";
  std::filesystem::create_directories(own);
  std::ofstream(own + "IGTORZS.DBF") << "own";
  std::filesystem::remove_all(atado);
  std::filesystem::create_directory_symlink(own, d.base() + "ATADO");
  journal::NamedRoots roots;
  EXPECT_FALSE(roots.path("ATADO/IGTORZS.DBF").has_value());
}

// A unit of its own closes the journal after its closing line's sync: a close that fails
// there fails the unit (told), its closing line withdrawn, and the undo takes back what it
// did, as after a failed sync.
TEST(JournalLines, AUnitWhoseJournalCloseFailsAfterItsClosingLineIsToldAndUndone) {
  apptest::DataDir d;
  d.param({{"CUTSZLA", Value(776)}});
  journal::JournalUnit unit;
  unit.begin("befizet");
  unit.takeNumber();
  ASSERT_EQ(counter(d), 777);
  {
    testfault::WriteFault close({1, EIO, false, testfault::WriteOp::Close, "terheles.jnl"}, d.data());
    EXPECT_THROW(unit.done(), platform::RuntimeError);
    EXPECT_EQ(testfault::WriteFault::failed(), 1);
  }
  EXPECT_FALSE(unit.closingStands());
  const std::string lines = contents(journal::journalFile());
  EXPECT_EQ(lines.find("\nDONE\t"), std::string::npos) << lines;
  unit.abandon();
  db::DBCLOSEALL();
  EXPECT_TRUE(journal::undoBrokenUnits());
  db::DBCLOSEALL();
  EXPECT_EQ(counter(d), 776) << "the number the failed unit took is given back";
}

// The numbers on the lines are written by hand, and must read as the general print wrote
// them (the undo of a journal left by an older build compares them as text): whole numbers
// plain or in the exponent form, whichever is shorter, fractions, signs, a negative zero.
TEST(JournalLines, NumbersOnTheLinesAreTheTextsTheGeneralPrintGives) {
  std::vector<double> values{0.0, -0.0, 0.5, -0.25, 1e-7, 123.456, 1e15, -1e15, 999999999999999.0, 1e16, 1e21, 1e300,
                             9007199254740993.0, std::nan(""), INFINITY};
  for (double scale = 1; scale < 1e16; scale *= 10)
    for (const double d : {1.0, 2.0, 7.0, 12.0, 99.0, 105.0, 1234.0, 120000.0, 123456789.0})
      for (const double sign : {1.0, -1.0}) values.push_back(sign * d * scale);
  for (int n = -2000; n <= 120000; n += 7) values.push_back(n);
  for (const double v : values) {
    char expected[64], got[40];
    const std::string_view want(expected, static_cast<std::size_t>(std::to_chars(expected, expected + sizeof expected, v).ptr - expected));
    EXPECT_EQ(journal::exactNumberText(got, v), want) << v;
  }
  // Whole numbers (a record's number on every line) at each count of digits and on both
  // sides of every power of ten, and spread over the range below 10^8 whose digits are
  // reckoned by multiplications.
  std::vector<std::int64_t> wholes{0, 7, -7, 10, 99, 100, 123456, -9999999, INT64_MAX, INT64_MIN};
  for (std::int64_t p = 1; p <= INT64_MAX / 10; p *= 10)
    for (const std::int64_t d : {-2, -1, 0, 1, 2})
      for (const std::int64_t m : {1, 2, 5, 9}) wholes.insert(wholes.end(), {m * p + d, -(m * p + d)});
  for (std::int64_t n = 0; n < 100000000; n += 9973) wholes.insert(wholes.end(), {n, n + 99, n + 9999});
  for (const std::int64_t n : wholes) {
    char digits[24];
    EXPECT_EQ(journal::numberText(digits, n), std::to_string(n));
  }
}

// A field's bytes go on the line escaped whole, whatever their length and wherever a tab, a
// line feed or a backslash stands among them (the words copied whole, and the last sixteen
// bytes laid over the ones before them, must neither drop nor move one).
TEST(JournalLines, EveryByteToEscapeIsEscapedWhereverItStands) {
  const auto byHand = [](std::string_view s) {
    std::string out;
    for (const char c : s) out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\\' ? "\\\\" : std::string(1, c);
    return out;
  };
  for (std::size_t len = 0; len <= 70; ++len) {
    std::string plain;
    for (std::size_t i = 0; i < len; ++i) plain += static_cast<char>('A' + i % 26);
    std::vector<std::string> cases{plain};
    for (std::size_t at = 0; at < len; ++at)
      for (const char c : {'\t', '\n', '\\'}) {
        std::string one = plain;
        one[at] = c;
        cases.push_back(one);
        if (at + 9 < len) {
          one[at + 9] = '\\';
          cases.push_back(one);
        }
      }
    for (const std::string& s : cases) {
      std::string out(2 * s.size() + 16, '#');
      char* end = journal::escapeTo(out.data(), s);
      EXPECT_EQ(std::string_view(out.data(), static_cast<std::size_t>(end - out.data())), byHand(s)) << len;
      if (!s.empty()) {
        EXPECT_EQ(journal::split(byHand(s)), std::vector<std::string>{s});
      }
    }
  }
}

// The hash this build's lines carry tells every byte of a record's stretches: one byte
// changed anywhere in them (a lane's word, the last words, the bytes after them) changes it,
// a byte outside them (a running sum) does not; the stretches' bytes are hashed one after
// the other, wherever they lie. A line's hash is taken in either form, this build's or the
// FNV-1a of earlier ones, and never for other bytes.
TEST(JournalLines, ARecordsHashChangesWithEveryByteOfItsStretchesAndEitherFormIsKnown) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xff);
  for (const std::size_t len : {0, 1, 7, 8, 9, 31, 32, 33, 63, 64, 65, 70, 123, 300}) {
    const std::string s = bytes.substr(0, len);
    const journal::Stretches whole{{0, len}};
    const std::string hash = journal::recordHashOf(s, whole);
    ASSERT_EQ(hash.size(), journal::kRecordHashLen);
    EXPECT_EQ(hash[0], 'w');
    char out[journal::kRecordHashLen];
    EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(journal::recordHashTo(out, s) - out)), hash);
    EXPECT_TRUE(journal::hashMatches(hash, s, whole));
    EXPECT_TRUE(journal::hashMatches(journal::hashOf(s, whole), s, whole)) << "an earlier build's line";
    for (std::size_t at = 0; at < len; ++at) {
      std::string t = s;
      t[at] = static_cast<char>(t[at] ^ 0x01);
      EXPECT_NE(journal::recordHashOf(t, whole), hash) << len << " " << at;
      EXPECT_FALSE(journal::hashMatches(hash, t, whole)) << len << " " << at;
      EXPECT_FALSE(journal::hashMatches(journal::hashOf(s, whole), t, whole)) << len << " " << at;
    }
    if (len != 0) { EXPECT_NE(journal::recordHashOf(s + ' ', {{0, len + 1}}), hash) << "a byte more " << len; }
  }
  // Two stretches around a sum of three bytes: the sum's bytes are none of the hash's, and
  // the hash is that of the stretches' bytes one after the other.
  const std::string s = bytes.substr(0, 70);
  const journal::Stretches two{{0, 20}, {23, 47}};
  const std::string hash = journal::recordHashOf(s, two);
  EXPECT_EQ(hash, journal::recordHashOf(s.substr(0, 20) + s.substr(23), {{0, 67}}));
  std::string sum = s;
  sum[21] = static_cast<char>(sum[21] ^ 0x40);
  EXPECT_EQ(journal::recordHashOf(sum, two), hash);
  EXPECT_TRUE(journal::hashMatches(hash, sum, two));
  // A record larger than the room the stretches are joined in.
  const std::string big(5000, 'x');
  std::string bigger = big;
  bigger[4321] = 'y';
  EXPECT_NE(journal::recordHashOf(big, {{0, 100}, {200, 4800}}), journal::recordHashOf(bigger, {{0, 100}, {200, 4800}}));
}

// The record hash is the one the journal's "w" lines have carried all along (a journal of an
// earlier build undoes by it), in one piece or given in pieces; a key (the payer hash's
// secret) moves every hash, so that none can be made to fall on another's from outside.
TEST(JournalLines, TheRecordHashIsTheLinesAsBeforeInPiecesTooAndAKeyMovesIt) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xff);
  const std::vector<std::pair<std::size_t, std::string>> known{
      {0, "we88dad3df016b25c"},  {1, "w3ef63aa552419f12"},  {7, "w62832b79d8af195a"},
      {8, "w608ed8c997643dd3"},  {31, "wc281604ebdb3da6f"}, {32, "w612140c0086e8e48"},
      {33, "waaf2265a1697ed45"}, {65, "w64ec4e2e48652641"}, {70, "w0725e50f5de02da2"},
      {123, "w157267a493635d13"}, {300, "w0d914402decfc6fa"}};
  for (const auto& [len, hash] : known) {
    const std::string_view s = std::string_view(bytes).substr(0, len);
    EXPECT_EQ(journal::recordHashOf(s, {{0, len}}), hash) << len;
    for (const std::size_t piece : {1, 5, 31, 32, 40}) {
      dorvanw::RecordHash h(len);
      for (std::size_t at = 0; at < len; at += piece) h.add(s.substr(at, piece));
      char text[journal::kRecordHashLen + 1];
      text[0] = 'w';
      std::snprintf(text + 1, journal::kRecordHashLen, "%016llx", static_cast<unsigned long long>(h.value()));
      EXPECT_EQ(std::string(text, journal::kRecordHashLen), hash) << len << " in pieces of " << piece;
    }
    EXPECT_NE(dorvanw::RecordHash::of(s, 0x5eed), dorvanw::RecordHash::of(s)) << len;
    EXPECT_NE(dorvanw::RecordHash::of(s, 0x5eed), dorvanw::RecordHash::of(s, 0x5eee)) << len;
  }
}

// A record's hash on the lines is FNV-1a of its bytes, as every journal written before holds
// it: whatever the length, wherever the stretches lie, and whatever the bytes (high ones
// included), so that a journal of an earlier build undoes under this one.
TEST(JournalLines, ARecordsHashIsFnv1aOfItsBytesWhereverItsStretchesLie) {
  const auto byHand = [](std::string_view s, const journal::Stretches& stretches) {
    std::uint64_t h = 14695981039346656037ULL;
    for (const auto& [at, len] : stretches)
      for (std::size_t i = at; i < at + len && i < s.size(); ++i) h = (h ^ static_cast<unsigned char>(s[i])) * 1099511628211ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex);
  };
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xff);
  for (std::size_t len = 0; len <= 70; ++len) {
    const std::string_view s = std::string_view(bytes).substr(len % 5, len);
    char out[16];
    EXPECT_EQ(std::string_view(out, static_cast<std::size_t>(journal::hashTo(out, s) - out)), byHand(s, {{0, len}})) << len;
    for (std::size_t cut = 0; cut <= len; cut += 3) {
      const journal::Stretches two{{0, cut}, {std::min(cut + 2, len), len}};
      EXPECT_EQ(journal::hashOf(s, two), byHand(s, two)) << len << " " << cut;
    }
  }
  EXPECT_EQ(journal::hashOf(bytes, {{0, bytes.size()}}), byHand(bytes, {{0, bytes.size()}}));
  EXPECT_EQ(journal::hashOf("", {}), "cbf29ce484222325");
  // The hash of records appended at once, as earlier builds wrote it on their APPENDS lines,
  // whole and given a part at a time.
  EXPECT_EQ(journal::appendedHash(bytes), "d43dfd01a63cdba4");
  EXPECT_EQ(journal::appendedHash(bytes.substr(0, 45)), "685112a03200556d");
  EXPECT_EQ(journal::appendedHash(""), "bbb18b5b579dcb49");
  journal::AppendedHash parts;
  for (std::size_t at = 0; at < bytes.size(); at += 7) parts.add(std::string_view(bytes).substr(at, 7));
  char whole[16];
  EXPECT_EQ(std::string_view(whole, static_cast<std::size_t>(parts.to(whole) - whole)), "d43dfd01a63cdba4");
}

// A journal written before lines had their end mark (a restored backup's, say) is read as
// it was, also once the undo has appended its own lines to it; a last line cut short in it
// stays no line after another is appended.
TEST(JournalLines, AJournalWrittenBeforeLinesHadTheirEndMarkStillReads) {
  const std::string first = "UNIT\tbefizet\t20240301 10:00\tELSO\nBEFORE\t0\tparamet\t1\t0\tCUTSZLA\tN100\n";
  const std::string second = "UNIT\tbefizet\t20240301 10:01\tMASODIK\nBEFORE\t" + std::to_string(first.size()) +
                             "\tparamet\t1\t0\tCUTSZLA\tN200\n";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"as written", first + second},
      // The first unit's closing line, cut off by a kill: the unit stays open.
      {"its last line cut short", first + second + "DONE\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::DataDir d;
    d.param({{"CUTSZLA", Value(555)}});
    std::ofstream(journal::journalFile(), std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(journal::journalFault(journal::journalFile()), "");
    // The later unit is undone first, its closing line appended; then the earlier one.
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(counter(d), 100) << "both units undone";
    EXPECT_EQ(std::filesystem::file_size(journal::journalFile()), 0u);
  }
}

// After a long task the journal holds a line for every record it changed: the undo of a
// broken unit behind it takes apart only the opening lines and the broken unit's own, not
// the long task's thousands, and undoes it as before.
TEST(JournalLines, TheUndoTakesApartOnlyTheLinesOfTheUnitsItUndoes) {
  apptest::DataDir d;
  d.param({{"CUTSZLA", Value(100)}});
  {
    journal::JournalUnit run;
    run.gather();
    run.begin("visszaig");
    for (int i = 0; i < 3000; ++i) run.note("ITEM", {std::to_string(i), "tétel\tszöveg"});
    run.done();
    run.close();
  }
  journal::JournalUnit broken;
  broken.begin("befizet");
  kerno::NYIT(Value(0), "paramet");
  db::DBGOTOP();
  broken.changeRecord([] { db::fieldPutByName("CUTSZLA", Value(555)); });
  broken.abandon();
  db::DBCLOSEALL();
  ASSERT_EQ(counter(d), 555);
  journal::linesTakenApart() = 0;
  EXPECT_TRUE(journal::undoBrokenUnits());
  db::DBCLOSEALL();
  EXPECT_EQ(counter(d), 100);
  EXPECT_LE(journal::linesTakenApart(), 10u) << "the opening lines and the broken unit's";
  EXPECT_EQ(std::filesystem::file_size(journal::journalFile()), 0u);
}

}  // namespace

// A name a unit gave a file (the bank file a hand-over makes) is taken back by the undo of
// the unit broken before its end: the file under it goes, but only the very file the unit
// named (not an earlier one the name held, nor one put there since), only a regular file,
// never a link nor what it points to, and a name left empty meanwhile is no fault. A unit that reached its end keeps its file. The
// line is one the journal's check knows.
TEST(JournalLines, TheUndoOfABrokenUnitTakesBackTheNameItGaveAFile) {
  struct Case {
    const char* what;
    bool renamed, done, link, goneMeanwhile, replaced;
    bool finalStays;  // something stands under the final name after the undo
  };
  const Case cases[] = {
      {"killed after the rename", true, false, false, false, false, false},
      {"killed before the rename: the earlier file stays", false, false, false, false, false, true},
      {"a link under the name", true, false, true, false, false, true},
      {"the file removed meanwhile", true, false, false, true, false, false},
      {"another file put under the name since", true, false, false, false, true, true},
      {"the unit reached its end", true, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::DataDir d;
    const std::string work = d.data() + "U1234567.151.uj", name = d.data() + "U1234567.151";
    const std::string target = d.data() + "elsewhere.txt";
    std::ofstream(work) << "new";
    if (!c.renamed) std::ofstream(name) << "earlier";
    if (c.link) std::ofstream(target) << "not the unit's";
    const pid_t child = ::fork();
    if (child == 0) {
      journal::JournalUnit unit;
      unit.begin("atadas");
      unit.named(work, name);
      if (c.renamed) std::filesystem::rename(work, name);
      if (c.link) {
        std::filesystem::remove(name);
        std::filesystem::create_symlink(target, name);
      }
      if (c.goneMeanwhile) std::filesystem::remove(name);
      if (c.replaced) {
        std::ofstream(d.data() + "another") << "another";
        std::filesystem::rename(d.data() + "another", name);
      }
      if (c.done) unit.done();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(journal::journalFault(journal::journalFile()), "");
    EXPECT_EQ(journal::undoBrokenUnits(), !c.done);
    EXPECT_EQ(std::filesystem::symlink_status(name).type() != std::filesystem::file_type::not_found, c.finalStays);
    if (!c.renamed) {
      EXPECT_EQ(contents(name), "earlier");
    }
    if (!c.done) {
      EXPECT_FALSE(std::filesystem::exists(work)) << "the work file a broken unit left goes too";
    }
    if (c.link) {
      EXPECT_EQ(contents(target), "not the unit's");
    }
    EXPECT_FALSE(journal::undoBrokenUnits()) << "undone once";
  }
}

// The file a broken unit kept under a second name until its end (the earlier table a
// hand-over replaced) is put back by the undo where nothing stands under its name, never
// over another's file; the second name goes in every case, with the next undo where the unit
// reached its end and its process died before it removed that name.
TEST(JournalLines, TheUndoOfABrokenUnitPutsBackTheFileItKeptAsideAndNeverOverAnother) {
  struct Case {
    const char* what;
    bool linked, renamed, replaced, goneMeanwhile, done;
    const char* stands;  // under the name after the undo ("": nothing)
  };
  const Case cases[] = {
      {"killed before the second name was made", false, false, false, false, false, "earlier"},
      {"killed before the rename", true, false, false, false, false, "earlier"},
      {"killed after the rename", true, true, false, false, false, "earlier"},
      {"another file put under the name since", true, true, true, false, false, "another"},
      {"the new file removed meanwhile", true, true, false, true, false, "earlier"},
      {"the unit reached its end", true, true, false, false, true, "new"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::DataDir d;
    const std::string name = d.data() + "IGTORZS.DBF", work = d.data() + "~IGTORZS-abc123.dbf",
                      kept = d.data() + "~IGTORZS-abc123.elozo";
    std::ofstream(name) << "earlier";
    std::ofstream(work) << "new";
    const pid_t child = ::fork();
    if (child == 0) {
      journal::JournalUnit unit;
      unit.begin("igatadas");
      unit.working(work);
      const std::string identity = unit.keptAside(kept, name);
      if (c.linked) std::filesystem::create_hard_link(name, kept);
      unit.named(work, name);
      if (c.renamed) std::filesystem::rename(work, name);
      if (c.replaced) {
        std::ofstream(d.data() + "another") << "another";
        std::filesystem::rename(d.data() + "another", name);
      }
      if (c.goneMeanwhile) std::filesystem::remove(name);
      // Killed before its own removal of the second name.
      if (c.done) unit.done(journal::dueFields(journal::dueRemoval(journal::journalName(kept), identity)));
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(journal::journalFault(journal::journalFile()), "") << "an older build reads it as well";
    EXPECT_EQ(journal::undoBrokenUnits(), !c.done);
    EXPECT_EQ(std::filesystem::exists(name) ? contents(name) : std::string(), c.stands);
    EXPECT_FALSE(std::filesystem::exists(kept)) << "the second name goes";
    EXPECT_FALSE(std::filesystem::exists(work));
    EXPECT_FALSE(journal::undoBrokenUnits()) << "undone once";
    EXPECT_EQ(std::filesystem::file_size(journal::journalFile()), 0u) << "nothing owed: the journal is emptied";
  }
}

// Each unit undone has its own line in the log, once, though two of one task undone in the
// same second have the same words, and an earlier undo's line of the same words stands.
// The undo's own lines in the log.
static int undoLinesIn(apptest::DataDir& d) {
  db::DBCLOSEALL();
  int n = 0;
  for (const auto& r : d.rows("esemeny")) n += r.at("ESZOV").textOr().starts_with("Visszavonva");
  return n;
}
// A unit left open, for the undo.
static void brokenUnit() {
  journal::JournalUnit unit;
  unit.begin("befizet");
  unit.abandon();
}
// Every write of the event log refused.
static void refuseTheLog() {
  platform::sys::writeFaultHook = [](platform::sys::WriteOp, const std::string& path) {
    if (path.ends_with("esemeny.dbf")) return platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EIO};
    return platform::sys::InjectedFault{};
  };
}

TEST(JournalUndo, EachUnitUndoneHasItsOwnLineInTheLogThoughTheWordsAreTheSame) {
  apptest::DataDir d;
  const auto undoLines = [&] { return undoLinesIn(d); };
  const auto broken = brokenUnit;
  broken();
  broken();
  PinnedDay::restore();
  EXPECT_TRUE(journal::undoBrokenUnits());
  EXPECT_EQ(undoLines(), 2);
  // At the same moment again: the earlier lines are another undo's.
  broken();
  PinnedDay::restore();
  EXPECT_TRUE(journal::undoBrokenUnits());
  EXPECT_EQ(undoLines(), 3);
  EXPECT_FALSE(journal::undoBrokenUnits());
  EXPECT_EQ(undoLines(), 3) << "and never again";
  // Two undone while the log refused every write: the next undo writes both.
  broken();
  broken();
  PinnedDay::restore();
  refuseTheLog();
  EXPECT_TRUE(journal::undoBrokenUnits());
  platform::sys::writeFaultHook = nullptr;
  EXPECT_EQ(undoLines(), 3);
  EXPECT_FALSE(journal::undoBrokenUnits());
  EXPECT_EQ(undoLines(), 5);
  EXPECT_EQ(std::filesystem::file_size(journal::journalFile()), 0u) << "nothing owed: the journal is emptied";
}

// An undo's event line the log will not take (a log that stays unwritable) is owed by its
// closing line, which keeps the journal from being emptied. The clerk is told so once a start,
// in one box for every line owed, through the describer: the log, the cause, that the undo
// stands. Once the log takes writes again, the next start writes each owed line once and
// empties the journal, and tells nothing more of it.
TEST(JournalUndo, AnEventLineTheLogWillNotTakeIsToldOnceAStartAndWrittenOnceItDoes) {
  apptest::DataDir d;
  apptest::Boxes boxes;
  const auto undoLines = [&] { return undoLinesIn(d); };
  const auto count = [](const std::string& said, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t i = said.find(what); i != std::string::npos; i = said.find(what, i + 1)) ++n;
    return n;
  };
  const std::string owed = "nem került be az eseménynaplóba";
  brokenUnit();
  brokenUnit();
  PinnedDay::restore();
  refuseTheLog();
  const std::string first = apptest::saidAtTheNextStart(boxes);
  EXPECT_EQ(count(first, "visszavontam"), 1u) << first;
  EXPECT_EQ(count(first, owed), 1u) << "one box for both lines\n" << first;
  EXPECT_NE(first.find("A visszavonások 2 sora nem került be"), std::string::npos) << "both named\n" << first;
  EXPECT_NE(first.find(d.data() + "esemeny.dbf: írási vagy olvasási hiba a lemezen"), std::string::npos) << first;
  EXPECT_NE(first.find("ettől érvényes"), std::string::npos) << first;
  EXPECT_EQ(first.find("eseménynaplóban is olvasható"), std::string::npos) << "not said where it is not\n" << first;
  EXPECT_GT(std::filesystem::file_size(journal::journalFile()), 0u) << "owed: the journal is kept";
  // A billing task of the same start tries again, and tells nothing more.
  boxes.shown().clear();
  EXPECT_FALSE(journal::recoverBrokenUnits());
  EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
  // The next start, the log refusing still: told again, once, nothing undone anew.
  const std::string second = apptest::saidAtTheNextStart(boxes);
  EXPECT_EQ(count(second, owed), 1u) << second;
  EXPECT_EQ(count(second, "visszavontam"), 0u) << second;
  platform::sys::writeFaultHook = nullptr;
  EXPECT_EQ(undoLines(), 0);
  // The log takes writes again: each line once, the journal emptied, nothing told.
  const std::string third = apptest::saidAtTheNextStart(boxes);
  EXPECT_EQ(third.find(owed), std::string::npos) << third;
  EXPECT_EQ(undoLines(), 2);
  EXPECT_EQ(std::filesystem::file_size(journal::journalFile()), 0u) << "nothing owed: the journal is emptied";
  EXPECT_EQ(apptest::saidAtTheNextStart(boxes).find(owed), std::string::npos);
  EXPECT_EQ(undoLines(), 2) << "and never again";
}

// Every owed failure is named, each with its file and cause (the cause once where all have
// the same), those that read alike once, and a long list ends with how many more; one
// failure reads as the describer's one file.
TEST(ClosingWork, EveryOwedFailureIsNamedWithItsFileAndCause) {
  apptest::DataDir d;
  const auto error = [](const std::string& file, int err) {
    platform::ErrorObject e;
    e.genCode = db::dbgen::Write;
    e.fileName = file;
    e.osCode = platform::osCodeFromErrno(err);
    return e;
  };
  const auto removal = [&](int i) { return journal::dueRemoval("ATADO/~IGTORZS-" + std::to_string(i) + ".elozo", "1:2"); };
  const auto removedFile = [&](int i) { return d.base() + "ATADO/~IGTORZS-" + std::to_string(i) + ".elozo"; };
  struct Case {
    const char* what;
    int removals, events;
    int odd;  // the cause of every other name
    std::vector<std::string> said, unsaid;
  };
  const Case cases[] = {
      {"one of each", 1, 1, EIO,
       {"második nevét nem tudtam törölni", "~IGTORZS-0.elozo: nincs jogosultság", "A visszavonás sora nem került be",
        "esemeny.dbf: írási vagy olvasási hiba"},
       {"és még"}},
      {"two names with their own causes, two event lines alike", 2, 2, EIO,
       {"IGTORZS.DBF 2 megőrzött második nevét", "~IGTORZS-0.elozo (nincs jogosultság",
        "~IGTORZS-1.elozo (írási vagy olvasási hiba", "A visszavonások 2 sora",
        "„Visszavonva: Befizetés” (2 sor): " + d.data() + "esemeny.dbf: írási vagy olvasási hiba"},
       {"és még"}},
      {"seven names: five and how many more", 7, 0, EIO,
       {"IGTORZS.DBF 7 megőrzött", "~IGTORZS-4.elozo (nincs jogosultság", "és még 2"},
       {"~IGTORZS-5.elozo", "~IGTORZS-6.elozo", "eseménynapló"}},
      {"names of one cause: the cause once", 3, 0, EACCES,
       {"~IGTORZS-0.elozo, ", "~IGTORZS-1.elozo, ", "~IGTORZS-2.elozo: nincs jogosultság"},
       {"(nincs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal::OwedWork owed;
    for (int i = 0; i < c.removals; ++i) owed.failed(i, removal(i), error(removedFile(i), i % 2 ? c.odd : EACCES));
    for (int i = 0; i < c.events; ++i) {
      const auto line = journal::dueEvent("A", "Visszavonva: Befizetés");
      owed.failed(100 + i, line, error(d.data() + "esemeny.dbf", EIO));  // two lines of the same words
    }
    owed.failed(0, removal(0), error(removedFile(0), EIO));  // the same line again: once
    const std::string text = journal::owedWorkText(owed);
    for (const std::string& s : c.said) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const std::string& s : c.unsaid) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("~IGTORZS-0.elozo"), text.rfind("~IGTORZS-0.elozo")) << text;
    if (c.removals) { EXPECT_NE(text.find("Az átadás ettől érvényes"), std::string::npos) << text; }
    // Told once a start, whichever asks.
    journal::newStartForOwedWork();
    EXPECT_EQ(journal::owedWorkToTell(owed), text);
    EXPECT_EQ(journal::owedWorkToTell(owed), "");
  }
}

// A unit's work and final names are the data directory's, as the next start reaches it:
// one on a workstation that mounts the shared folder elsewhere takes them back all the
// same. A line that would lead out of the data directory (a path beside it, an older line's
// whole path of another folder, a name under a subfolder that is a link) reaches nothing.
TEST(JournalLines, TheWorkAndFinalNamesOfAUnitAreTheDataDirectorysWhereverTheNextStartReachesIt) {
  apptest::DataDir d;
  namespace fs = std::filesystem;
  const std::string outside = d.base() + "kint/";
  fs::create_directories(outside);
  for (const char* f : {"a.uj", "b.uj", "c.uj", "d.uj"}) std::ofstream(outside + f) << "not the unit's";
  fs::create_symlink(outside, d.data() + "alma");
  std::ofstream(d.data() + "Giro0515.csb.uj") << "new";
  std::ofstream(d.data() + "otpm0515_uj.dbf") << "store";
  const pid_t child = ::fork();
  if (child == 0) {
    journal::JournalUnit unit;
    unit.begin("atadas");
    unit.working(d.data() + "Giro0515.csb.uj");
    unit.working(d.data() + "otpm0515_uj.dbf");
    unit.named(d.data() + "otpm0515_uj.dbf", d.data() + "otpm0515.dbf");
    fs::rename(d.data() + "otpm0515_uj.dbf", d.data() + "otpm0515.dbf");
    unit.note("WORK", {"../kint/a.uj"});
    unit.note("WORK", {outside + "b.uj"});
    unit.note("WORK", {"alma/c.uj"});
    unit.note("WORK", {d.data() + "../kint/d.uj"});
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The next start on a workstation that reaches the folder under another path.
  const std::string moved = d.base() + "masik/";
  fs::create_directories(moved);
  fs::rename(d.base() + "adat", moved + "adat");
  const std::string there = moved + "adat/";
  for (const char* name : {"pub_ut", "pub_ntxut", "pub_menuut"}) platform::setPub(name, Value(there));
  EXPECT_TRUE(journal::undoBrokenUnits());
  db::DBCLOSEALL();
  EXPECT_FALSE(fs::exists(there + "Giro0515.csb.uj"));
  EXPECT_FALSE(fs::exists(there + "otpm0515.dbf")) << "the name given is taken back";
  EXPECT_FALSE(fs::exists(there + "otpm0515_uj.dbf"));
  for (const char* f : {"a.uj", "b.uj", "c.uj", "d.uj"}) EXPECT_TRUE(fs::exists(outside + f)) << f;
  fs::rename(moved + "adat", d.base() + "adat");
  for (const char* name : {"pub_ut", "pub_ntxut", "pub_menuut"}) platform::setPub(name, Value(d.data()));
  // A line of an older version holds the whole path: one of this very folder is taken.
  std::ofstream(d.data() + "U1234567.151.uj") << "old";
  if (::fork() == 0) {
    journal::JournalUnit unit;
    unit.begin("atadas");
    unit.note("WORK", {d.data() + "U1234567.151.uj"});
    ::_exit(0);
  }
  ::wait(&status);
  EXPECT_TRUE(journal::undoBrokenUnits());
  EXPECT_FALSE(fs::exists(d.data() + "U1234567.151.uj"));
}

namespace {

// The journal's own locks, held by another workstation: a unit's opening line waits for the
// append guard, a unit's opening for the keep guard (held alone by one that empties the
// journal), the notes of undone units for their file's lock. Each waits in the rounds of
// the one wait hook (never in the kernel) and goes on by itself once the other lets go.
TEST(JournalLocks, EachLockOfTheJournalWaitsInRoundsUntilTheOtherLetsGo) {
  apptest::DataDir d;
  {
    journal::JournalUnit made;  // the journal there
    made.begin("befizet");
    made.done();
  }
  std::ofstream(journal::undoneNotesPath()) << "";
  std::optional<testproc::OtherWorkstation> other;
  std::vector<std::pair<platform::db::LockKind, std::string>> rounds;
  const std::size_t letGoAt = 3;
  const auto previous = platform::db::setLockWaitHook([&](platform::db::LockKind kind, const std::string& file) {
    return platform::db::LockWaitRounds([&, kind, file](int) {
      rounds.emplace_back(kind, file);
      if (rounds.size() == letGoAt) other.reset();
    });
  });
  struct Case {
    const char* name;
    std::string file;
    std::uint64_t byte;
    std::function<void()> wait;
  };
  const std::vector<Case> cases = {
      {"append guard", journal::journalFile(), journal::kAppendGuard,
       [] {
         journal::JournalUnit unit;
         unit.begin("befizet");
         unit.done();
       }},
      {"keep guard", journal::journalFile(), journal::kKeepGuard,
       [] {
         journal::JournalUnit unit;
         unit.begin("befizet");
         unit.done();
       }},
      {"undone notes", journal::undoneNotesPath(), 0, [] { EXPECT_EQ(journal::undoneElsewhereText(), ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rounds.clear();
    other.emplace([&c] {
      const int fd = ::open(c.file.c_str(), O_RDWR);
      if (fd < 0 || !platform::db::ofdTryLock(fd, c.byte, 1, true)) throw std::runtime_error("not held");
    });
    ASSERT_TRUE(other->ready());
    c.wait();
    EXPECT_FALSE(other) << "went on before the other let go";
    ASSERT_GE(rounds.size(), letGoAt);
    EXPECT_EQ(rounds[0].first, platform::db::LockKind::Journal);
    EXPECT_EQ(rounds[0].second, c.file);
    other.reset();
  }
  platform::db::setLockWaitHook(previous);
}

}  // namespace

namespace {

// Giving up a wait for another workstation ends the program: the wait box says what of the
// work in hand the next start undoes, the open unit named by its task and whom it is for.
TEST(JournalLocks, TheWaitBoxSaysWhichOpenUnitGivingUpLeavesForTheNextStartToUndo) {
  apptest::DataDir d;
  auto current = [] {
    auto note = kerno::setGiveUpNote(nullptr);
    kerno::setGiveUpNote(note);
    return note ? note() : std::string();
  };
  {
    journal::JournalUnit unit;
    unit.begin("befizet", "Kiss Anna (00001), 202. számla (5 000 Ft), befizetés 1 200 Ft");
    EXPECT_EQ(current(),
              " (a félbemaradt Befizetések rögzítése: Kiss Anna (00001), 202. számla (5 000 Ft), befizetés 1 200 Ft "
              "lépéseit a következő indítás visszavonja, addig a többi munkaállomás a félkész állapotot látja)");
    unit.done();
    EXPECT_EQ(current(), "") << "nothing in hand once done";
  }
  EXPECT_EQ(current(), "");
  // A charging run keeps its closed steps: in a step and between two, the box says so and
  // which menu item finishes the run; nothing once the run is over.
  {
    const std::string run =
        " (a terhelés véglegesítésének már lezárt lépései megmaradnak, a félbemaradt lépését a következő indítás "
        "visszavonja; a futást a \"Igények és számlázás / Terhelés véglegesítése\" menüpont fejezi be)";
    dorvanw::charging::RunJournal journal;
    journal.start(platform::Date::fromYmd(2026, 1, 1), platform::Date::fromYmd(2026, 1, 31), "2026");
    EXPECT_EQ(current(), run) << "before its first step";
    journal.begin();
    EXPECT_EQ(current(), run) << "in a step";
    journal.done(0, false, platform::Date());
    EXPECT_EQ(current(), run) << "between two steps";
    journal.begin();
    journal.closingUnit();
    EXPECT_FALSE(journal.finish());
    EXPECT_EQ(current(), "") << "the run is over";
  }
  EXPECT_EQ(current(), "");
}

}  // namespace

namespace {

double paramNumber(apptest::DataDir& d, const char* field) { return d.rows("paramet").at(0).at(field).numOr(-1); }

// A unit of its own that changed the counter from `from` to `to` and died before its end;
// writingBack: after it announced that it writes the old bytes back.
void brokenCounterChange(double to, bool writingBack = false) {
  journal::JournalUnit broken;
  broken.begin("befizet");
  kerno::NYIT(Value(0), "paramet");
  db::DBGOTOP();
  broken.changeRecord([to] { db::fieldPutByName("CUTSZLA", Value(to)); });
  if (writingBack) { EXPECT_TRUE(broken.announceOldImages()); }
  broken.abandon();
  db::DBCLOSEALL();
}

// The counter written as another workstation writes it, outside any unit (one of an earlier
// version, which does not undo the dead unit first).
void writtenElsewhere(double value) {
  const apptest::EarlierVersion earlier;
  kerno::NYIT(Value(0), "paramet");
  db::DBGOTOP();
  kerno::REC_LOCK();
  db::fieldPutByName("CUTSZLA", Value(value));
  db::DBCOMMIT();
  db::DBUNLOCK();
  db::DBCLOSEALL();
}

}  // namespace

// A write cut short leaves the new bytes up to one point and the old after it; the undo puts
// such a record back whole. A record whose bytes agree here with the unit's new ones and
// there with its old ones in any other way is a later write of another workstation (a
// counter 20260105 -> 20260210 by the unit, then 20260115 or 20260110 by another): it
// stays. The old bytes up to a point and the new after them are what a write of the old ones
// back cut short leaves, but the unit never announced one: another workstation's too.
TEST(JournalUndo, OnlyTheShapeACutWriteLeavesIsPutBackAndAnotherWorkstationsLaterWriteStays) {
  const struct {
    double left, after;
    const char* what;
    bool writingBack = false;
  } cases[] = {
      {20260205, 20260105, "the new digits up to the sixth, the old after them: a cut write"},
      {20260115, 20260115, "an old digit, a new one, an old one again: another workstation's write"},
      {20260200, 20260200, "a new digit, an old one, a new one again: another workstation's write"},
      {20260110, 20260110, "the old digits up to the sixth, the new after them, nothing written back: another's", false},
      {20260110, 20260105, "the same where the unit announced its write of the old ones back: that write cut", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::DataDir d;
    d.param({{"CUTSZLA", Value(20260105)}});
    brokenCounterChange(20260210, c.writingBack);
    writtenElsewhere(c.left);
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(paramNumber(d, "CUTSZLA"), c.after);
  }
}

// An undo that cannot open one of its unit's tables (an index file of it missing) undoes
// nothing of the unit, which stays for a later undo: the user reads which table held it up
// and that nothing is to be done again yet, and the work areas of the task that ran it stay
// open. Once the table opens, the next undo takes the unit back whole.
TEST(JournalUndo, AnUndoThatCannotOpenATableOfTheUnitLeavesItWholeAndSaysWhich) {
  apptest::DataDir d;
  d.param({{"CUTSZLA", Value(100)}});
  d.add("szlafej", {{{"ESZLASZ", Value(7)}, {"ESZOSSZ", Value(5000)}}});
  {
    journal::JournalUnit broken;
    broken.begin("befizet");
    kerno::NYIT(Value(0), "paramet");
    db::DBGOTOP();
    broken.changeRecord([] { db::fieldPutByName("CUTSZLA", Value(555)); });
    kerno::NYIT(Value(0), "szlafej");
    db::DBGOTOP();
    broken.changeRecord([] { db::fieldPutByName("ESZOSSZ", Value(1)); });
    broken.abandon();
    db::DBCLOSEALL();
  }
  std::string index;
  for (const auto& e : std::filesystem::directory_iterator(d.data()))
    if (e.path().extension() == ".ntx" && e.path().filename().string().rfind("szlafej", 0) == 0) index = e.path().string();
  ASSERT_FALSE(index.empty());
  std::filesystem::rename(index, index + ".el");
  kerno::NYIT(Value(0), "atorzs", false, std::string("SAJAT"));
  EXPECT_FALSE(journal::undoBrokenUnits());
  EXPECT_TRUE(journal::unitsHeldUp());
  EXPECT_NE(db::SELECT("SAJAT"), 0) << "the task's own areas stay open";
  const std::string told = journal::undoneText();
  EXPECT_NE(told.find("nem tudtam visszavonni"), std::string::npos) << told;
  EXPECT_NE(told.find("szlafej.dbf tábla nem nyitható meg: "), std::string::npos) << told;
  // Told by the one describer: the missing index as the cause, the work, what to do.
  EXPECT_NE(told.find("index fájl nincs meg"), std::string::npos) << told;
  EXPECT_NE(told.find("változatlanul megmaradtak."), std::string::npos) << told;
  EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
  EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
  EXPECT_NE(told.find("semmit ne ismételjen meg"), std::string::npos) << told;
  EXPECT_EQ(told.find("visszavontam"), std::string::npos) << told;
  db::DBCLOSEALL();
  EXPECT_EQ(paramNumber(d, "CUTSZLA"), 555) << "nothing of the unit is undone";

  std::filesystem::rename(index + ".el", index);
  EXPECT_TRUE(journal::undoBrokenUnits());
  EXPECT_FALSE(journal::unitsHeldUp());
  db::DBCLOSEALL();
  EXPECT_EQ(paramNumber(d, "CUTSZLA"), 100);
  EXPECT_EQ(d.rows("szlafej").at(0).at("ESZOSSZ").numOr(-1), 5000);
}

#include "app/upkeep/vedo.h"

// A charging run whose workstation still holds the protected-task lock it runs under (the
// run, or its list, still open there) has not broken off: another workstation's start says
// nothing of it. Once that lock is free, the run's journal tells the break.
TEST(JournalRun, ARunWhoseWorkstationStillHoldsItsLockIsNotToldBrokenOff) {
  apptest::DataDir d;
  dorvanw::charging::RunJournal().start(platform::Date::fromYmd(2027, 1, 1), platform::Date::fromYmd(2027, 1, 31), "2027");
  {
    testproc::OtherWorkstation running([] { ASSERT_TRUE(dorvanw::upkeep::VEDO()); });
    ASSERT_TRUE(running.ready());
    EXPECT_EQ(dorvanw::charging::unfinishedRunText(), "");
    db::DBCLOSEALL();
  }
  const std::string told = dorvanw::charging::unfinishedRunText();
  EXPECT_NE(told.find("A terhelés véglegesítése (2027.01.01 - 2027.01.31) félbeszakadt"), std::string::npos) << told;
  db::DBCLOSEALL();
}

// A journal not emptied for long (a year of units, since something stayed open all along)
// is not read whole to learn whether a charging run broke off: what counts is read from its
// end back to the last run's start or end. What a run left is told as before: a run broken
// off after a closed step, with what that step listed; a run that ended; a run whose closing
// step was done though its end line is missing; and no run since the last one ended.
TEST(JournalRun, WhatTheLastRunLeftIsReadFromTheJournalsEndNotFromItsWhole) {
  using dorvanw::charging::RunJournal;
  const auto day = [](int m, int d) { return platform::Date::fromYmd(2027, m, d); };
  // Other units, closed, with many lines each.
  const auto otherUnits = [](int n) {
    for (int u = 0; u < n; ++u) {
      journal::JournalUnit other;
      other.begin("befizet");
      for (int i = 0; i < 300; ++i)
        other.note("ITEM", {std::to_string(i), "befizetés\t" + std::string(100, 'x')});
      other.done();
      other.close();
    }
  };
  // A year of them and of whole runs, as the journal holds them.
  const auto year = [] {
    std::string text;
    const auto line = [&text](const std::string& l) {
      const long at = static_cast<long>(text.size()) + 1;  // after the line end leading it
      text += journal::framed(l);
      return std::to_string(at);
    };
    for (int month = 1; month <= 11; ++month) {
      line("RUN\t2027" + platform::STRZERO(month, 2) + "01\t2027" + platform::STRZERO(month, 2) +
           "28\t2027\t20270101 08:00\tgep1");
      const std::string step = line("UNIT\tterheles\t20270101 08:00\tgep1");
      line("LIST\t" + step + "\t00001\tKiss Anna");
      line("FINAL\t" + step);
      line("DONE\t" + step + "\t1\tF\t20271231");
      line("END");
      for (int u = 0; u < 3; ++u) {
        const std::string other = line("UNIT\tbefizet\t20270101 08:00\tgep1");
        for (int i = 0; i < 300; ++i) line("ITEM\t" + other + "\t" + std::to_string(i) + "\t" + std::string(100, 'x'));
        line("DONE\t" + other);
      }
    }
    return text;
  };
  const auto closedStep = [&](RunJournal& r, const std::string& listed) {
    r.begin();
    r.listed(std::vector<std::string>{listed, "Kiss Anna"});
    r.done(1, false, day(12, 31));
  };
  const auto wholeRun = [&](int month) {
    RunJournal r;
    r.start(day(month, 1), day(month, 28), "2027");
    closedStep(r, "00001");
    r.begin();
    r.closingUnit();
    r.done(1, false, day(month, 28));
    EXPECT_FALSE(r.finish());
  };
  struct Case {
    const char* what;
    std::function<void()> last;
    bool broken;
    std::vector<std::string> listed;
  };
  const std::vector<Case> cases{
      {"broken off after a closed step, other units between",
       [&] {
         RunJournal r;
         r.start(day(12, 1), day(12, 31), "2027");
         closedStep(r, "00007");
         otherUnits(2);
         closedStep(r, "00008");
         r.begin();  // the open step: what it listed is not the run's
         r.listed(std::vector<std::string>{"00009", "Nagy Béla"});
         r.abandon();
       },
       true,
       {"00007", "00008"}},
      {"ended", [&] { wholeRun(12); }, false, {}},
      {"ended, other units after it", [&] { wholeRun(12); otherUnits(1); }, false, {}},
      {"its closing step done, its end line missing",
       [&] {
         RunJournal r;
         r.start(day(12, 1), day(12, 31), "2027");
         r.begin();
         r.closingUnit();
         r.done(1, false, day(12, 31));
       },
       false,
       {}},
      {"none since the last one ended", [&] { otherUnits(1); }, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::DataDir d;
    std::ofstream(journal::journalFile(), std::ios::binary | std::ios::trunc) << year();
    // Open all along, so that nothing empties the journal.
    journal::JournalUnit held;
    held.begin("befizet");
    c.last();
    const auto size = std::filesystem::file_size(journal::journalFile());
    ASSERT_GT(size, 1000000u);
    journal::linesTakenApart() = 0;
    const auto left = RunJournal().unfinished();
    ASSERT_EQ(left.has_value(), c.broken);
    if (left) {
      EXPECT_EQ(left->kezd, day(12, 1));
      EXPECT_EQ(left->veg, day(12, 31));
      std::vector<std::string> listed;
      for (const auto& l : left->listed) listed.push_back(l.at(0));
      EXPECT_EQ(listed, c.listed);
    }
    EXPECT_LT(journal::linesTakenApart(), 2000u) << "of a journal of " << size << " bytes";
    held.abandon();
    db::DBCLOSEALL();
  }
}

// A record holding a byte of another program in a number, a date or a logical that no change
// below makes: a unit changing the record (a field written, the record deleted, a running sum
// moved without a before-image, in a unit of its own or a gathering one that keeps the
// records' images) raises the table's damage before anything of it is written, never writing
// the garbage back as its own; the table is byte for byte as it was.
TEST(JournalUnitValues, AChangeOfARecordHoldingNoValueInAFieldItLeavesIsTheTablesDamage) {
  apptest::DataDir d;
  apptest::Boxes boxes;
  const std::string file = d.data() + "proba.dbf";
  const auto open = [&] { ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, file, "PROBA", true, false)); };
  struct Case {
    const char* what;
    const char* field;  // holds the garbage
    const char* bytes;
  };
  const std::vector<Case> cases{{"number", "DARAB", "  ?0"}, {"date", "NAP", "2024?101"}, {"logical", "JEL", "x"}};
  struct Change {
    const char* what;
    std::function<void(journal::JournalUnit&)> make;
  };
  const std::vector<Change> changes{
      {"a field written", [](journal::JournalUnit& u) { u.changeRecord([] { db::fieldPutByName("KOD", Value("00002")); }); }},
      {"the record deleted", [](journal::JournalUnit& u) { u.changeRecord([] { db::DBDELETE(); }); }},
      {"a running sum moved", [](journal::JournalUnit& u) {
         kerno::REC_LOCK();
         u.sum("OSSZ", 500);
         db::fieldPutByName("OSSZ", Value(800));
         u.store();
       }}};
  for (const Case& c : cases)
    for (const Change& change : changes)
      for (const bool gathering : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", " + change.what + (gathering ? ", gathering" : ""));
        ASSERT_TRUE(db::DBCREATE(file, std::vector<db::FieldSpec>{{"KOD", 'C', 5, 0}, {"NAP", 'D', 8, 0},
                                                                   {"OSSZ", 'N', 10, 0}, {"DARAB", 'N', 4, 0},
                                                                   {"JEL", 'L', 1, 0}}));
        open();
        ASSERT_TRUE(db::DBAPPEND());
        db::fieldPutByName("KOD", Value("00001"));
        db::fieldPutByName("NAP", Value(platform::Date::fromYmd(2026, 1, 1)));
        db::fieldPutByName("OSSZ", Value(300));
        db::fieldPutByName("DARAB", Value(1));
        {
          // Put there as another program would.
          const db::ValuesShownOnly planting;
          db::WorkArea& a = db::Workspace::current().currentArea();
          ASSERT_TRUE(a.fieldPutBytes(a.fieldPos(c.field), c.bytes));
        }
        db::DBCLOSEALL();
        const std::string damaged = platform::sys::readFile(file).value_or("");
        open();
        db::DBGOTOP();
        bool told = false;
        {
          platform::ErrorScope thrown([](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); });
          journal::JournalUnit unit;
          if (gathering) {
            unit.gather();
            unit.keepImages();
          }
          unit.begin("befizet");
          try {
            change.make(unit);
            unit.done();
          } catch (const platform::RuntimeError& e) {
            told = db::isDamagedTable(e.error()) && e.error().description.find(c.field) != std::string::npos;
            unit.abandon();
          }
        }
        db::DBCLOSEALL();
        EXPECT_TRUE(told);
        EXPECT_TRUE(platform::sys::readFile(file).value_or("") == damaged) << "written";
        journal::undoBrokenUnits();
        db::DBCLOSEALL();
        EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
      }
}

namespace {

// A person's paid total, as the table holds it.
double paidTotal(apptest::DataDir& d) { return d.rows("atorzs").at(0).at("PASZBE").numOr(-1); }

// A workstation whose unit moves the first person's paid total twice (by 1,500 Ft, then by
// 500 Ft more) and dies with `written` of its two writes of the record in the file.
void deadUnitMovingAPaidTotal(int written, const char* task = "befizet") {
  const pid_t child = ::fork();
  if (child == 0) {
    kerno::NYIT(Value(0), "atorzs");
    db::DBGOTOP();
    kerno::REC_LOCK();
    journal::JournalUnit unit;
    unit.begin(task);
    for (const double amount : {1500.0, 500.0}) {
      unit.sum("PASZBE", amount);
      db::fieldPutByName("PASZBE", Value(db::fieldGetByName("PASZBE").numOr(0) + amount));
      if (written-- > 0) unit.store();
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
}

}  // namespace

// One unit moves a person's paid total twice and dies before its record reached the file,
// after its first write, or after both: the undo puts back what the total held before the
// unit, by the values each line names, never judging a change by the next line that read
// the sum (the unit's own). The undo done again over the journal as it stood before it (its
// closing line never reached the disk) changes nothing.
TEST(JournalUndo, ASumIsTakenBackByItsValuesAndAnUndoDoneAgainChangesNothing) {
  apptest::DataDir d;
  d.person("00001", "Kiss Anna", "001", {{"PASZBE", Value(300)}});
  db::DBCLOSEALL();
  const auto start = d.files();
  for (int written = 0; written <= 2; ++written) {
    SCOPED_TRACE(std::to_string(written) + " of the unit's two writes reached the file");
    d.putBack(start);
    deadUnitMovingAPaidTotal(written);
    const std::string left = contents(journal::journalFile());
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(paidTotal(d), 300);
    std::ofstream(journal::journalFile(), std::ios::binary | std::ios::trunc) << left;
    EXPECT_TRUE(journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(paidTotal(d), 300) << "undone once";
  }
}

// A sync that fails in the undo, whatever its words (a table's, or the mark of changes in
// flight beside it), is judged by its kind: no later undo of this process trusts what it
// covered, and the unit stays open for the next start, told so. Each in a process of its own,
// as what this process learnt of its failed syncs stays with it.
// A unit of its own waits for the journal's disk once for the intention of each record it
// appends (before the append) and once for each fill of it (before the fill's write), never
// for the record's number apart: what the disk may hold of the record before its first fill
// is blank, which the intention takes back. The records stand once the unit is done.
TEST(JournalLines, AUnitOfItsOwnSyncsTheJournalOnceForAnAppendsIntentionAndOnceForEachFill) {
  apptest::DataDir d;
  d.person("00001", "Kiss Anna", "001");
  db::DBCLOSEALL();
  kerno::NYIT(Value(0), "befizet");
  const auto syncs = [&](int records) {
    testfault::WriteFault count(testfault::WriteFault::countOnly(platform::sys::WriteOp::Sync, "terheles.jnl"));
    journal::JournalUnit unit;
    unit.begin("befizet", "00001");
    for (int i = 0; i < records; ++i) {
      unit.appendRecord();
      db::fieldPutByName("BPART", Value("00001"));
      db::fieldPutByName("BOSSZ", Value(100.0 + i));
      unit.store();
      // A second fill, written by the unlock.
      db::fieldPutByName("BOSSZ", Value(200.0 + i));
      db::DBUNLOCK();
    }
    unit.done();
    return testfault::WriteFault::seen();
  };
  const int one = syncs(1);
  EXPECT_EQ(syncs(4) - one, 3 * 3) << one << " syncs for one record";
  db::DBCLOSEALL();
  const auto payments = d.rows("befizet");
  ASSERT_EQ(payments.size(), 5u);
  EXPECT_EQ(payments.back().at("BOSSZ").numOr(0), 203.0);
}

TEST(JournalUndo, AFailedSyncOfTheUndoIsKnownByItsKindAndTheUnitWaitsForTheNextStart) {
  apptest::DataDir d;
  d.person("00001", "Kiss Anna", "001", {{"PASZBE", Value(300)}});
  db::DBCLOSEALL();
  const auto start = d.files();
  for (const char* file : {".ntm", "atorzs"}) {
    SCOPED_TRACE(std::string("the sync of ") + file + " fails once");
    d.putBack(start);
    deadUnitMovingAPaidTotal(2);
    const pid_t child = ::fork();
    if (child == 0) {
      int wrong = 0;
      {
        testfault::WriteFault fault({1, EIO, false, platform::sys::WriteOp::Sync, file}, d.data());
        journal::undoBrokenUnits();
        db::DBCLOSEALL();
        if (testfault::WriteFault::failed() != 1) wrong |= 1;
      }
      if (!journal::unitsHeldUp()) wrong |= 2;
      journal::undoBrokenUnits();
      db::DBCLOSEALL();
      if (!journal::unitsHeldUp()) wrong |= 4;  // a sync that failed is not trusted in this process
      if (journal::undoneText().find("nem került biztosan a lemezre") == std::string::npos) wrong |= 8;
      if (!journal::brokenUnits()) wrong |= 16;
      ::_exit(wrong);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the sync failed; 2: held up; 4: held up again in this process; 8: told "
                                         "so; 16: the unit open for the next start";
  }
}
