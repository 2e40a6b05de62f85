// PACK through the replacement unit: the packed table and its indexes are written aside and
// go in as one, so a reader of another program, which reads the header's count and that
// many records, sees the table as it was or as packed at every point a pack can fail or be
// killed at, and the program's next start and open find it whole.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "kernotest.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/writehook.h"
#include "proclib/table/replacement.h"
#include "swappedfolder.h"
#include "writefault.h"

namespace {

namespace db = platform::db;
using platform::Value;
using testfault::WriteFault;

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t le(const std::string& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// What a DBF reader of another program sees: the records the header counts, by its header
// and record lengths (with a mark where the file ends short of them).
std::vector<std::string> outsideRead(const std::string& file) {
  const std::string b = readAll(file);
  if (b.size() < 32) return {"<no header>"};
  const std::uint32_t count = le(b, 4, 4), header = le(b, 8, 2), len = le(b, 10, 2);
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (header + std::uint64_t(i + 1) * len > b.size()) {
      out.push_back("<short>");
      break;
    }
    out.push_back(b.substr(header + std::size_t(i) * len, len));
  }
  return out;
}

// Header bytes 12 to 23, which belong to other programs.
std::string reserved(const std::string& file) { return readAll(file).substr(12, 12); }

class Pack : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    // 9,000 records of 40 bytes (several writes of the pack), every third from the 500th on
    // deleted; an index beside the table.
    ASSERT_TRUE(db::DBCREATE(dir / "tetel", std::vector<db::FieldSpec>{{"ID", 'N', 6, 0}, {"NEV", 'C', 33, 0}}));
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "tetel", "T", false));
    for (int i = 1; i <= 9000; ++i) {
      db::DBAPPEND();
      db::FIELDPUT(1, Value(i));
      db::FIELDPUT(2, Value("név " + std::to_string((i * 7919) % 9000)));
      if (i >= 500 && i % 3 == 0) db::DBDELETE();
    }
    ASSERT_TRUE(db::DBCREATEINDEX(dir / "tetelnev", "NEV"));
    db::DBCLOSEALL();
    before = outsideRead(dir / "tetel.dbf");
    for (const auto& r : before)
      if (r[0] != '*') packed.push_back(r);
    ASSERT_EQ(before.size(), 9000u);
    ASSERT_LT(packed.size(), before.size());
    keep(dir.path(), saved);
  }
  void TearDown() override {
    db::dbfWriteHook = nullptr;
    KernoTest::TearDown();
  }

  static void keep(const std::string& from, std::map<std::string, std::string>& into) {
    into.clear();
    for (const auto& e : std::filesystem::directory_iterator(from))
      if (e.is_regular_file()) into[e.path().filename().string()] = readAll(e.path().string());
  }
  // The folder back as it was before the pack, without anything a pack left.
  void putBack() {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (!saved.count(e.path().filename().string())) std::filesystem::remove_all(e.path());
    for (const auto& [name, bytes] : saved) dir.write(name, bytes);
  }
  void pack() {
    if (!db::DBUSEAREA(true, std::nullopt, dir / "tetel", "T", false)) return;
    ASSERT_TRUE(db::ORDLISTADD(dir / "tetelnev"));
    db::DBPACK();
    db::DBCLOSEALL();
  }
  // The outside reader's view: the table as it was or as packed, the reserved bytes as they
  // were (or without the program's own stale note).
  void outsideSeesOldOrPacked(const std::string& reservedBefore) {
    const auto now = outsideRead(dir / "tetel.dbf");
    EXPECT_TRUE(now == before || now == packed) << now.size() << " records";
    const std::string r = reserved(dir / "tetel.dbf");
    EXPECT_TRUE(r == reservedBefore || r == std::string(12, '\0'));
  }
  // The next start finishes or undoes what a kill left; then the program opens the table
  // whole: every record once, and the index naming each of them once.
  void nextStartFindsItWhole() {
    for (const auto& z : kerno::felbeszakadtCserek({dir.path()}, kerno::csereFajtak()))
      EXPECT_TRUE(z.mod == kerno::Lezaras::Mod::Befejezve || z.mod == kerno::Lezaras::Mod::Visszavonva) << z.ok;
    const auto now = outsideRead(dir / "tetel.dbf");
    EXPECT_TRUE(now == before || now == packed) << now.size() << " records after the start";
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "tetel", "T", false));
    ASSERT_TRUE(db::ORDLISTADD(dir / "tetelnev"));
    // An index out of step after a failure is what the start's index check rebuilds.
    db::DBREINDEX();
    std::set<long> ids;
    long n = 0;
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1), ++n) ids.insert(static_cast<long>(db::FIELDGET(1).num()));
    EXPECT_EQ(n, static_cast<long>(packed.size())) << "every live record, in the index";
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(n)) << "no record twice";
    db::DBCLOSEALL();
    // A work folder killed before its lock was made goes too (one still being made finds
    // its folder gone and makes another).
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".pack"), std::string::npos) << "left: " << e.path();
  }

  std::vector<std::string> before, packed;
  std::map<std::string, std::string> saved;
};

TEST_F(Pack, GoesInWholeWithItsIndex) {
  pack();
  EXPECT_EQ(outsideRead(dir / "tetel.dbf"), packed);
  EXPECT_EQ(dir.size("tetel.dbf"), saved["tetel.dbf"].size() - 40 * (before.size() - packed.size()));
  EXPECT_EQ(reserved(dir / "tetel.dbf"), std::string(12, '\0'));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "tetel", "T", true));
  ASSERT_TRUE(db::ORDLISTADD(dir / "tetelnev"));
  long n = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) ++n;
  EXPECT_EQ(n, static_cast<long>(packed.size())) << "the index went in with the table";
  db::DBCLOSEALL();
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".pack"), std::string::npos) << "left: " << e.path();
}

// Every write, sync, create, link and rename of the pack failing (a full disk that stays
// full, or an I/O error once), and the process killed before each of them; also with a
// stale note an older version left in the reserved bytes.
TEST_F(Pack, FailedOrKilledAtAnyStepLeavesTheOldTableOrThePackedOne) {
  // An older version's note over the table as it was: the first deleted record and the
  // number of kept records after it, their copy never made.
  std::string stale = saved["tetel.dbf"];
  const std::string note("PK\x01\x00\x00\x10\x00\x00\xF5\x01\x00\x00", 12);
  stale.replace(12, 12, note);
  for (bool withNote : {false, true}) {
    if (withNote) saved["tetel.dbf"] = stale;
    const std::string reservedBefore = withNote ? note : std::string(12, '\0');
    putBack();
    int points = 0;
    {
      WriteFault count(WriteFault::countOnly(), dir.path());
      pack();
      points = WriteFault::seen();
    }
    ASSERT_GT(points, 10);
    for (int at = 1; at <= points; ++at) {
      for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(std::string(withNote ? "stale note, " : "") + "step " + std::to_string(at) + " of " +
                     std::to_string(points) + (how == 0 ? " full disk" : how == 1 ? " I/O error once" : " killed"));
        putBack();
        if (how < 2) {
          {
            WriteFault fault({at, how == 0 ? ENOSPC : EIO, how == 0, std::nullopt, ""}, dir.path());
            try {
              pack();
            } catch (const platform::RuntimeError&) {
            }
            try {
              db::DBCLOSEALL();
            } catch (const platform::RuntimeError&) {
            }
          }
          outsideSeesOldOrPacked(reservedBefore);
        } else {
          std::fflush(nullptr);
          const pid_t child = ::fork();
          if (child == 0) {
            static int seen;
            static int stop;
            seen = 0;
            stop = at;
            static std::string folder;
            folder = dir.path();
            platform::sys::writeFaultHook = [](platform::sys::WriteOp, const std::string& p) {
              if (p.rfind(folder, 0) == 0 && ++seen == stop) ::_exit(9);
              return platform::sys::InjectedFault{};
            };
            pack();
            ::_exit(0);
          }
          int status = 0;
          ::waitpid(child, &status, 0);
          ASSERT_TRUE(WIFEXITED(status));
          ASSERT_EQ(WEXITSTATUS(status), 9);
          outsideSeesOldOrPacked(reservedBefore);
        }
        nextStartFindsItWhole();
      }
    }
  }
}

// A pack whose list cannot be removed (every removal of it refused) leaves the list to the
// next start, which judges it by what it finds: told done, the pack stays done however its
// files changed since (an index built again over the packed table), never undone in words
// nor by putting the old table back under the new index; told failed (its first move
// refused), it is never finished by the start.
TEST_F(Pack, AListLeftBehindByARemovalThatFailsIsJudgedAsItsPackWasTold) {
  static int renamesRefused;
  for (const bool told : {true, false}) {
    SCOPED_TRACE(told ? "told done" : "told failed");
    putBack();
    renamesRefused = told ? 1 : 0;
    platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& p) {
      using platform::sys::WriteOp;
      if (op == WriteOp::Remove && p.ends_with("/lista")) return platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EIO};
      if (op == WriteOp::Rename && renamesRefused == 0 && p.ends_with("/tetel.dbf") &&
          p.find("/.pack-") == std::string::npos) {
        ++renamesRefused;
        return platform::sys::InjectedFault{platform::sys::FaultAnswer::Error, EIO};
      }
      return platform::sys::InjectedFault{};
    };
    bool done = true;
    try {
      pack();
    } catch (const platform::RuntimeError&) {
      done = false;
    }
    platform::sys::writeFaultHook = nullptr;
    db::DBCLOSEALL();
    ASSERT_EQ(done, told);
    EXPECT_EQ(outsideRead(dir / "tetel.dbf"), told ? packed : before);
    if (told) {
      // Work goes on with the packed table: its index is built again.
      ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "tetel", "T", false));
      ASSERT_TRUE(db::ORDLISTADD(dir / "tetelnev"));
      db::DBREINDEX();
      db::DBCLOSEALL();
    }
    const auto start = kerno::felbeszakadtCserek({dir.path()}, kerno::csereFajtak());
    ASSERT_EQ(start.size(), 1u) << "the list was left";
    EXPECT_EQ(start[0].mod, told ? kerno::Lezaras::Mod::Befejezve : kerno::Lezaras::Mod::Visszavonva);
    EXPECT_EQ(outsideRead(dir / "tetel.dbf"), told ? packed : before);
    nextStartFindsItWhole();
  }
}

// A power cut before any sync of the pack (or after its last), once taking back only what no
// sync made safe, once also the names whose folder was not synced since (a move's leaving of
// the work folder among them, its arrival in the table's folder kept): the next start finishes
// or undoes it whole and leaves no work folder.
TEST_F(Pack, APowerCutAtAnySyncIsFinishedOrUndoneWholeByTheNextStart) {
  int syncs = 0;
  {
    testfault::PowerCut cut(dir.path());
    pack();
    syncs = testfault::PowerCut::syncs();
  }
  ASSERT_GT(syncs, 3);
  for (const bool namesKept : {true, false})
    for (int at = 1; at <= syncs + 1; ++at) {
      SCOPED_TRACE("power cut before sync " + std::to_string(at) + " of " + std::to_string(syncs) +
                   (namesKept ? ", names kept" : ", unsynced names lost too"));
      testfault::PowerCut::rebuild(at, dir.path(), {}, namesKept);
      nextStartFindsItWhole();
      if (::testing::Test::HasFailure()) return;
    }
}

// The pack keeps the table's alone hold throughout: another workstation trying to open it
// at any step of the replacement finds it in use, never a table to write into.
// Another user of the folder swaps the pack's work folder for a link to a folder of the
// user's own at any point: that folder keeps every file, and the table is old or packed.
TEST_F(Pack, AWorkFolderSwappedForALinkAtAnyPointCostsTheLinkedFolderNothing) {
  dbtest::TempDir other;
  const testswap::OwnFolder own(other.path() + "anna/");
  const std::string reservedBefore = reserved(dir / "tetel.dbf");
  // Swapped before the folder is held, it cannot be made and the pack is refused.
  const auto tryPack = [&] {
    try {
      pack();
    } catch (const platform::RuntimeError& e) {
      EXPECT_NE(std::string(e.what()).find("A feladat nem kezdődhetett el: a program nem készíthette el a munkafájljait"), std::string::npos) << e.what();
      db::DBCLOSEALL();
    }
  };
  testswap::atEveryPoint(
      own,
      [&] {
        putBack();
        tryPack();
      },
      {}, 12, [&](int) { outsideSeesOldOrPacked(reservedBefore); });
}

TEST_F(Pack, TheTableStaysHeldAloneThroughTheReplacement) {
  int tries = 0, opened = 0;
  kerno::CsereEgyseg::onStep() = [&] {
    ++tries;
    try {
      auto other = db::DbfFile::open(dir / "tetel.dbf", false);
      ++opened;
    } catch (const platform::RuntimeError&) {
    }
  };
  pack();
  kerno::CsereEgyseg::onStep() = nullptr;
  EXPECT_GT(tries, 1);
  EXPECT_EQ(opened, 0);
}

}  // namespace

namespace {
class WorkFileSwap : public kernotest::KernoTest {};
}  // namespace

// Another member of the group puts a FIFO or a link under a new file's work name once the
// unit has read it: what stands there never takes the old file's place, the old file stays,
// and the message names the work file as the user sees it and the cause as it is.
TEST_F(WorkFileSwap, WhatStandsUnderAWorkNameMovesInOnlyWhileItIsTheFileWritten) {
  const testswap::OwnFolder own(dir / "anna/");
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    dir.write("cikk1.ntx", "old index");
    std::string error, work;
    {
      kerno::CsereEgyseg csere("pack", dir.path());
      ASSERT_FALSE(csere.mappa().empty()) << csere.mappaHiba();
      work = csere.mappa() + "cikk1.ntx";
      std::ofstream(work) << "new index";
      csere.hozzaad(dir / "cikk1.ntx", work);
      bool swapped = false;
      kerno::CsereEgyseg::onStep() = [&] {
        if (swapped) return;
        swapped = true;
        std::filesystem::remove(work);
        if (fifo) ::mkfifo(work.c_str(), 0666);
        else std::filesystem::create_symlink(own.path() + "id_rsa", work);
      };
      error = csere.vegrehajt();
      kerno::CsereEgyseg::onStep() = nullptr;
      ASSERT_TRUE(swapped);
    }
    EXPECT_NE(error, "") << "what stood under the work name went in";
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "cikk1.ntx")));
    EXPECT_EQ(readAll(dir / "cikk1.ntx"), "old index");
    EXPECT_EQ(own.missing(), "");
    EXPECT_NE(error.find("munkafájlja helyén"), std::string::npos) << error;
    EXPECT_NE(error.find("hivatkozás (link) vagy különleges fájl"), std::string::npos) << error;
    EXPECT_EQ(error.find("/proc/self/fd"), std::string::npos) << error;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".pack-", 0) == 0) std::filesystem::remove_all(e.path());
  }
}

namespace {
class ReplacementTold : public kernotest::KernoTest {};
}  // namespace

// A replacement whose step fails tells it as every failure of a file is told: the step, the
// file and the cause, then whether the files stand (every old one in its place, or, when not
// even that could be done, where they wait for the next start), then "Teendő".
TEST_F(ReplacementTold, AFailedStepSaysTheFileTheCauseWhetherTheFilesStandAndWhatToDo) {
  struct Case {
    const char* name;
    testfault::WriteFault::Plan fault;
    std::string work;
  };
  const std::vector<Case> cases{
      {"the list's sync", {1, EIO, false, testfault::WriteOp::Sync, "lista.uj"},
       "A feladat nem kezdődhetett el: a program munkafájlja nem írható: "},
      {"the second move", {2, ENOSPC, false, testfault::WriteOp::Rename, "/cikk"},
       "A feladat nem történt meg: minden régi fájl a helyén maradt"},
      {"the second move and the undo", {2, ENOSPC, true, testfault::WriteOp::Rename, "/cikk"},
       "mappában most régi és új fájlok vegyesen állnak. A régi fájlok megvannak (a program őrzi őket), és a program "
       "következő indítása befejezi vagy visszavonja a feladatot. Addig ne dolgozzon az adatokkal más munkahelyen "
       "sem.;Teendő: szabadítson fel helyet a lemezen, majd indítsa újra a programot."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    {
      kerno::CsereEgyseg csere("pack", dir.path());
      ASSERT_FALSE(csere.mappa().empty()) << csere.mappaHiba();
      for (const char* name : {"cikk1.ntx", "cikk2.ntx"}) {
        dir.write(name, "old index");
        std::ofstream(csere.mappa() + name) << "new index";
        csere.hozzaad(dir / name, csere.mappa() + name);
      }
      testfault::WriteFault fault(c.fault);
      error = csere.vegrehajt();
    }
    ASSERT_NE(error, "");
    EXPECT_NE(error.find(c.work), std::string::npos) << error;
    EXPECT_NE(error.find(";Teendő: "), std::string::npos) << error;
    EXPECT_EQ(error.find("/proc/self/fd"), std::string::npos) << error;
    for (const char* english : {"failed", "error", "Input/output", "No space"})
      EXPECT_EQ(error.find(english), std::string::npos) << english << ": " << error;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".pack-", 0) == 0) std::filesystem::remove_all(e.path());
    for (const char* name : {"cikk1.ntx", "cikk2.ntx"}) std::filesystem::remove(dir / name);
  }
}

// A new file's name the replacement's list cannot keep (a tab or a line break in it, which
// the list's lines use) is told by the one describer: the file, why, that every old file
// stands, and what to do; nothing moves.
TEST_F(ReplacementTold, ANameTheListCannotKeepIsToldWithTheFilesStandingAndWhatToDo) {
  dir.write("cikk1.ntx", "old index");
  std::string error;
  {
    kerno::CsereEgyseg csere("pack", dir.path());
    ASSERT_FALSE(csere.mappa().empty()) << csere.mappaHiba();
    const std::string work = csere.mappa() + "uj\t1.ntx";
    std::ofstream(work) << "new index";
    csere.hozzaad(dir / "cikk1.ntx", work);
    error = csere.vegrehajt();
  }
  EXPECT_NE(error.find("A fájl neve nem vehető fel a program munkafájljába: "), std::string::npos) << error;
  EXPECT_NE(error.find(".;A feladat nem történt meg: minden régi fájl a helyén maradt"), std::string::npos) << error;
  EXPECT_NE(error.find(";Teendő: nevezze át a fájlt"), std::string::npos) << error;
  EXPECT_EQ(error.find_first_of("\t\n"), std::string::npos) << error;
  EXPECT_EQ(error.find("/proc/self/fd"), std::string::npos) << error;
  EXPECT_EQ(readAll(dir / "cikk1.ntx"), "old index");
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(".pack-", 0) == 0) std::filesystem::remove_all(e.path());
}
