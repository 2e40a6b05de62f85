// Index check and rebuild, and index building with the progress window.

#include <dirent.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/core/eval.h"
#include "csikboxlog.h"
#include "writefault.h"
#include "kernotest.h"
#include "syscalls.h"
#include "platform/db/inflight.h"
#include "platform/db/ntx.h"
#include "platform/db/writehook.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/ntxell.h"
#include "proclib/table/nyit.h"
#include "proclib/table/staleindex.h"
#include "proclib/table/progend.h"
#include "platform/text/strings.h"

// Every folder this process reads goes through here, so that a test can count the readings.
namespace {
int foldersRead = 0;
}  // namespace
extern "C" DIR* opendir(const char* name) {
  using Open = DIR* (*)(const char*);
  static const auto real = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "opendir"));
  ++foldersRead;
  return real(name);
}

namespace {

namespace db = platform::db;
using platform::Value;

constexpr int kKilled = 9;
void killAtIndexWrite() { ::_exit(kKilled); }


class NtxellTest : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    kernotest::recordCsikboxes(&log);
    makeTable(dir / "atorzs", {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}},
              {{Value("Cecil"), Value(3)}, {Value("Aladar"), Value(1)}, {Value("Bela"), Value(2)}});
    // A deleted record still has its key.
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "T", false, false));
    db::DBGOTO(2);
    db::DBDELETE();
    db::DBCLOSEAREA();
    makeTable(dir / "masik", {{"X", 'C', 3, 0}});
    makeCatalogue({{"ATORZS", "ATORZS1", "nev"},
                   {"ATORZS", "ATORZS2", "str(kod,4)"},
                   {"MASIK", "MASIK1", "x"},
                   {"MASIK", "", ""},
                   {"NTX", "NTX", "dbf+ntx"}});
  }
  void TearDown() override {
    kernotest::recordCsikboxes(nullptr);
    KernoTest::TearDown();
  }
  // Changes record 1 (Cecil, 3) of atorzs through both its indexes in a child process,
  // shared as the program does; kill: the child dies after the record is written and
  // before its index entries are. Returns the child's exit code.
  int changeInChild(bool kill, const char* name = "Zoltan") {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (!db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "W", true, false) ||
          !db::ORDLISTADD(dir / "atorzs1") || !db::ORDLISTADD(dir / "atorzs2"))
        ::_exit(2);
      if (kill) db::indexWriteHook = killAtIndexWrite;
      db::DBGOTO(1);
      if (!db::RLOCK()) ::_exit(3);
      db::FIELDPUT(1, Value(name));
      db::FIELDPUT(2, Value(9));
      db::DBUNLOCK();
      db::DBCLOSEALL();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Entries of an index of atorzs that name no record or hold another key than their
  // record's, and records without an entry.
  int disagreements(const std::string& bag) {
    auto ntx = db::NtxFile::open(dir / bag);
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "CHK", true, true));
    EXPECT_TRUE(db::ORDLISTADD(dir / bag));
    int wrong = 0;
    std::set<std::uint32_t> records;
    for (auto e = ntx->first(); e; e = ntx->next(*e)) {
      db::DBGOTO(static_cast<long>(e->recno));
      const std::string key = db::encodeKey(db::ORDKEYVAL(), ntx->info().keySize, ntx->info().keyDecimals);
      const bool again = !records.insert(e->recno).second;
      if (db::DBEOF() || key != e->key || again) ++wrong;
    }
    wrong += static_cast<int>(db::LASTREC()) - static_cast<int>(records.size());
    db::DBCLOSEAREA();
    return wrong;
  }
  std::string storedKey(const std::string& file) {
    std::string h = dir.read(file);
    return h.substr(22, h.find('\0', 22) - 22);
  }
  // A catalogue of these rows and of n empty tables <prefix>1.. with an index each
  // (<prefix>1A, ...), in upper case as the catalogue names them.
  void emptyTablesBeside(std::vector<std::vector<std::string>> rows, const std::string& prefix, int n) {
    for (int i = 1; i <= n; ++i) {
      const std::string name = prefix + std::to_string(i);
      makeTable(dir / platform::LOWER(name), {{"NEV", 'C', 10, 0}});
      rows.push_back({name, name + "A", "nev"});
    }
    makeCatalogue(rows);
    db::DBSELECTAREA(9);
  }
  kernotest::CsikboxLog log;
};

TEST_F(NtxellTest, BuildsMissingIndexesThenFindsNothing) {
  db::DBSELECTAREA(9);
  EXPECT_TRUE(kerno::NTXELL().empty());
  for (const char* f : {"atorzs1.ntx", "atorzs2.ntx", "masik1.ntx", "ntxdir/ntx.ntx"}) EXPECT_TRUE(dir.exists(f)) << f;
  EXPECT_EQ(storedKey("atorzs1.ntx"), "nev");  // built on the key as stored
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  EXPECT_EQ(db::SELECT(), 2);
  EXPECT_NE(std::find(log.labels.begin(), log.labels.end(), "Indexépítés: " + dir.path() + "ATORZS1"),
            log.labels.end());
  EXPECT_NE(std::find(log.labels.begin(), log.labels.end(), "Ellenőrzés: " + dir.path() + "MASIK"), log.labels.end());
  // Sound indexes of every record (the deleted one included) pass.
  EXPECT_TRUE(kerno::NTXELL().empty());
  EXPECT_TRUE(boxes->shown.empty());
}

// A catalogue key the program's word refuses (another program's write of the catalogue,
// under the index's own name) is built on neither where the index is missing nor where it
// stands: told as the catalogue's damage with the restore, the index left as it is, the
// run going on with the others.
TEST_F(NtxellTest, AKeyOfTheCatalogueTheProgramRefusesIsToldAndNoIndexBuiltOnIt) {
  db::DBSELECTAREA(9);
  ASSERT_TRUE(kerno::NTXELL().empty());
  const std::string standing = dir.read("atorzs2.ntx");
  kerno::catalogueKeys() = [](const std::string& index, const std::string& key) {
    return platform::UPPER(index) == "ATORZS2" ? "a kulcsa " + key + " idegen" : std::string();
  };
  struct Unset {
    ~Unset() { kerno::catalogueKeys() = nullptr; }
  } unset;
  for (const bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "index missing" : "index standing");
    if (missing) std::filesystem::remove(dir / "atorzs2.ntx");
    std::filesystem::remove(dir / "atorzs1.ntx");
    boxes->shown.clear();
    db::DBSELECTAREA(9);
    const std::vector<std::string> faults = kerno::NTXELL();
    EXPECT_EQ(faults, std::vector<std::string>{"ind.ell (idegen kulcs a katalógusban): ATORZS ATORZS2"});
    ASSERT_EQ(boxes->shown.size(), 1u);
    const std::string told = boxes->shown.front().text;
    for (const std::string& part : {db::existingPath(catDir() + "ntx", ".dbf") + ": sérült tábla: a kulcsa str(kod,4) idegen",
                                    std::string("Teendő: "), std::string("Visszatöltés")})
      EXPECT_NE(told.find(part), std::string::npos) << told;
    EXPECT_EQ(dir.exists("atorzs2.ntx"), !missing) << "nothing built on the key";
    if (!missing) { EXPECT_EQ(dir.read("atorzs2.ntx"), standing) << "the standing index left as it is"; }
    EXPECT_TRUE(dir.exists("atorzs1.ntx")) << "the other indexes built";
  }
}

// One run builds all its indexes in one work folder per directory, and the build of a small
// table's index (which is over in a moment) goes to the screen with the screen step, not at
// its beginning, its line, its bar's first move and its end.
TEST_F(NtxellTest, ARunBuildsInOneWorkFolderAndSmallTablesGoToTheScreenWithTheStep) {
  emptyTablesBeside({{"ATORZS", "ATORZS1", "nev"}, {"NTX", "NTX", "dbf+ntx"}}, "URES", 12);
  int folders = 0;
  kernotest::HeldScreenClock clock;
  {
    testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Create, "-XXXXXX"));
    EXPECT_TRUE(kerno::NTXELL().empty());
    folders = testfault::WriteFault::seen();
  }
  EXPECT_EQ(folders, 2) << "the tables' directory and the catalogue's";
  for (int i = 1; i <= 12; ++i) EXPECT_TRUE(dir.exists("ures" + std::to_string(i) + "a.ntx")) << i;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind(".indexgen-", 0), 0u) << e.path();
  // The first trip, and one at each screen step: none passed here.
  EXPECT_LE(log.shown, 1);
}

// The catalogue names the indexes in upper case and their files are in lower: a check of
// every index reads each directory once, not once for every name it looks for.
TEST_F(NtxellTest, ACheckReadsEachDirectoryOnce) {
  emptyTablesBeside({{"NTX", "NTX", "dbf+ntx"}}, "TABLA", 10);
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  foldersRead = 0;
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  EXPECT_LE(foldersRead, 3) << "the tables' directory, the catalogue's, the work folder's";
}

TEST_F(NtxellTest, ReportsAndRebuildsWrongKeySizeAndCount) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  // Wrong key text, too short a file, one key fewer than records.
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "T", false, false));
  kerno::INDEXGEN("kod", dir / "atorzs1");
  db::DBCLOSEAREA();
  dir.write("atorzs2.ntx", std::string(2047, '\0'));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "masik", "M", false, false));
  ASSERT_TRUE(db::DBAPPEND());  // no index attached: the index misses this record
  db::DBCLOSEAREA();
  std::vector<std::string> want = {"ind.ell (eltérő kulcs): ATORZS1", "ind.ell (méret hiba): ATORZS2",
                                   "ind.ell (eltérő rekord szám): MASIK1"};
  EXPECT_EQ(kerno::NTXELL(std::nullopt, false), want);
  EXPECT_EQ(storedKey("atorzs1.ntx"), "NEV");  // rebuilt in the checked form
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
}

TEST_F(NtxellTest, RebuildAllAndMissingOnly) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "T", false, false));
  kerno::INDEXGEN("kod", dir / "atorzs1");
  db::DBCLOSEAREA();
  std::filesystem::remove(dir / "masik1.ntx");
  // Only missing files: the wrong one stays.
  EXPECT_TRUE(kerno::NTXELL(false, false, false).empty());
  EXPECT_TRUE(dir.exists("masik1.ntx"));
  EXPECT_EQ(storedKey("atorzs1.ntx"), "kod");
  // Everything anew, without faults.
  EXPECT_TRUE(kerno::NTXELL(true, false).empty());
  EXPECT_EQ(storedKey("atorzs1.ntx"), "nev");
  EXPECT_EQ(storedKey("ntxdir/ntx.ntx"), "DBF+NTX");
}

// An index that is there but empty, or whose header is zeros (a name that reached the disk
// before its contents, as a power cut leaves it), is built like a missing one also by a run
// that checks no existing index, the catalogue's own included: every later open finds it
// whole.
TEST_F(NtxellTest, AnIndexLeftEmptyOrUnreadableIsBuiltLikeAMissingOne) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  const std::string good = dir.read("atorzs1.ntx");
  for (const std::string& bytes : {std::string(), std::string(good.size(), '\0')}) {
    SCOPED_TRACE(bytes.empty() ? "empty" : "zeros");
    dir.write("atorzs1.ntx", bytes);
    dir.write("ntxdir/ntx.ntx", bytes);
    EXPECT_TRUE(kerno::NTXELL(false, false, false).empty());
    EXPECT_EQ(storedKey("atorzs1.ntx"), "nev");
    EXPECT_EQ(storedKey("ntxdir/ntx.ntx"), "DBF+NTX");
    EXPECT_NO_THROW(db::NtxFile::open(dir / "atorzs1.ntx"));
  }
}

// The indexes a check builds new reach the disk together: each one's contents once, all of
// them before the first takes its name (a name never stands over a file the disk may not
// have), then their folder once, after the last name, instead of a wait for the disk
// between one index and the next.
TEST_F(NtxellTest, NewIndexesReachTheDiskTogetherBeforeTheirNamesAndTheirFolderOnce) {
  using platform::sys::WriteOp;
  static std::vector<std::pair<WriteOp, std::string>> seen;
  seen.clear();
  platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) {
    if (op == WriteOp::Sync || op == WriteOp::Rename) seen.emplace_back(op, path);
    return platform::sys::InjectedFault{};
  };
  const bool built = kerno::NTXELL(std::nullopt, false).empty();
  platform::sys::writeFaultHook = nullptr;
  ASSERT_TRUE(built);
  const std::filesystem::path folder = std::filesystem::path(dir / "atorzs").parent_path();
  // Places in the order of the calls seen, not times.
  std::size_t firstRenameStep = seen.size(), lastRenameStep = 0;
  for (const char* name : {"atorzs1.ntx", "atorzs2.ntx", "masik1.ntx"}) {
    SCOPED_TRACE(name);
    int syncs = 0, renames = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const std::filesystem::path p(seen[i].second);
      if (p.filename() != name) continue;
      if (seen[i].first == WriteOp::Sync) {
        EXPECT_NE(p.parent_path(), folder) << "synced under its name";
        ++syncs;
      } else {
        EXPECT_EQ(p.parent_path(), folder);
        ++renames;
        firstRenameStep = std::min(firstRenameStep, i);
        lastRenameStep = std::max(lastRenameStep, i);
      }
    }
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(renames, 1);
  }
  std::vector<WriteOp> order;
  for (const auto& [op, path] : seen) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name == "atorzs1.ntx" || name == "atorzs2.ntx" || name == "masik1.ntx") order.push_back(op);
  }
  EXPECT_EQ(order, (std::vector<WriteOp>{WriteOp::Sync, WriteOp::Sync, WriteOp::Sync, WriteOp::Rename, WriteOp::Rename,
                                         WriteOp::Rename}))
      << "an index took its name before another's contents were on the disk";
  int folderSyncs = 0;
  for (std::size_t i = firstRenameStep; i < seen.size(); ++i)
    if (seen[i].first == WriteOp::Sync && std::filesystem::path(seen[i].second).lexically_normal() ==
                                              (folder / "").lexically_normal())
      folderSyncs += i > lastRenameStep ? 1 : 100;
  EXPECT_EQ(folderSyncs, 1) << "the folder of the new names, once after the last";
}

// An index built over another is done once its rename is made: a sync of its folder that
// fails after it is not the build's failure, the new index being whole under its name (a
// power cut that brought the old one back would leave an index the start's check rebuilds).
TEST_F(NtxellTest, AnIndexRebuiltOverAnotherIsDoneOnceItsRenameIsMade) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "T", false, false));
  {
    // The first sync is the new index's own, the second its folder's after the rename.
    testfault::WriteFault fault({2, EIO, false, testfault::WriteOp::Sync, {}}, dir.path());
    EXPECT_NO_THROW(kerno::INDEXGEN("kod", dir / "atorzs1"));
    EXPECT_EQ(testfault::WriteFault::failed(), 1) << "the folder's sync failed";
  }
  db::DBCLOSEAREA();
  EXPECT_EQ(storedKey("atorzs1.ntx"), "kod");
}

// An index whose tree cannot be trusted is rebuilt, though its size, key text and page
// counts look right: a tree that cannot be walked, or that names a record the table does
// not hold, does not hold the table's records.
TEST_F(NtxellTest, StructurallyDamagedIndexesAreRebuilt) {
  // Keys of 110 bytes: six to a page, so the tree has branch pages below its root.
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= 300; ++i) rows.push_back({Value("N" + std::to_string(1000 + i))});
  makeTable(dir / "sok", {{"NEV", 'C', 110, 0}}, rows);
  std::filesystem::remove(catDir() + "ntx.dbf");
  makeCatalogue({{"SOK", "SOK1", "nev"}});
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  const std::string good = dir.read("sok1.ntx");
  auto u16 = [](const std::string& b, std::size_t o) { return static_cast<std::uint32_t>(dbtest::le16(b, o)); };
  auto put32 = [](std::string& b, std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[o + i] = static_cast<char>(v >> (8 * i));
  };
  const std::uint32_t root = dbtest::le32(good, 4);
  const std::uint32_t branch = dbtest::le32(good, root + u16(good, root + 2));
  const std::uint32_t branchItem = branch + u16(good, branch + 2);
  ASSERT_NE(dbtest::le32(good, branchItem), 0u) << "the root's first child is a branch page";
  const std::uint32_t leaf = 1024;  // the bulk build writes the leaves first
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"a child pointer back to the root", [&](std::string& b) { put32(b, branchItem, root); }},
      {"a root offset beyond the file", [&](std::string& b) { put32(b, 4, 1024 * 5000); }},
      {"a record number beyond the table", [&](std::string& b) { put32(b, leaf + u16(b, leaf + 2) + 4, 301); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good;
    c.damage(b);
    dir.write("sok1.ntx", b);
    EXPECT_EQ(kerno::NTXELL(std::nullopt, false), std::vector<std::string>{"ind.ell (eltérő rekord szám): SOK1"});
    EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());  // rebuilt sound
  }
}

// Names in the catalogue name files in the table's directory only: an index name that
// leaves it is refused as a missing index file, a table name that does as a missing table,
// and nothing is built.
TEST_F(NtxellTest, CatalogueNamesLeavingTheDirectoryAreRefused) {
  // The data directory one level down, so that a climbing name stays in the scratch folder.
  dir.mkdir("adat");
  platform::setPub("pub_ut", dir / "adat/");
  makeTable(dir / "adat/atorzs", {{"NEV", 'C', 10, 0}}, {{Value("A")}});
  std::filesystem::remove(catDir() + "ntx.dbf");
  makeCatalogue({{"ATORZS", "../zz", "nev"}, {"ATORZS", "..\\yy", "nev"}, {"ATORZS", "ATORZS1", "nev"}});
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  EXPECT_FALSE(dir.exists("zz.ntx"));
  EXPECT_FALSE(dir.exists("yy.ntx"));
  EXPECT_TRUE(dir.exists("adat/atorzs1.ntx"));  // the sound row still gets its index
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0].text, dir.path() + "adat/../zz index fájl nincs meg!");
  EXPECT_EQ(boxes->shown[1].text, dir.path() + "adat/..\\yy index fájl nincs meg!");

  // "../MASIK" would be the table beside the data directory.
  boxes->shown.clear();
  std::filesystem::remove(catDir() + "ntx.dbf");
  makeCatalogue({{"../MASIK", "MASIK1", "x"}});
  EXPECT_THROW(kerno::NTXELL(std::nullopt, false), kerno::ProgramEnd);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, dir.path() + "adat/../MASIK file nincs meg!");
  EXPECT_FALSE(dir.exists("adat/masik1.ntx"));
}

// A catalogue key is a table's text like any other: one calling a function a key may not
// call (one with effects, or one the program does not know) builds no index, stops nothing,
// and is told by its row, naming the catalogue, the table and the index; the sound row still
// gets its index.
TEST_F(NtxellTest, ACatalogueKeyAskingForMoreThanAKeyMayIsToldByItsRow) {
  static int called = 0;
  platform::registerFunction("KULCSKIFELE", 0, -1, 'C', false, [](const platform::Args&) {
    ++called;
    return Value("x");
  });
  std::filesystem::remove(catDir() + "ntx.dbf");
  makeCatalogue({{"ATORZS", "ATORZS1", "mail_hiv(nev)"}, {"ATORZS", "ATORZS2", "kulcskifele()+nev"}, {"MASIK", "MASIK1", "x"}});
  EXPECT_NO_THROW((void)kerno::NTXELL(std::nullopt, false));
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(dir.exists("atorzs1.ntx"));
  EXPECT_FALSE(dir.exists("atorzs2.ntx"));
  EXPECT_TRUE(dir.exists("masik1.ntx"));
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_NE(boxes->shown[0].text.find("NTX.DBF, a(z) 1. rekord (DBF: ATORZS, NTX: ATORZS1): a program nem futtatja ("),
            std::string::npos)
      << boxes->shown[0].text;
  EXPECT_NE(boxes->shown[1].text.find("NTX.DBF, a(z) 2. rekord (DBF: ATORZS, NTX: ATORZS2): a program nem futtatja ("),
            std::string::npos)
      << boxes->shown[1].text;
  EXPECT_NE(boxes->shown[1].text.find("KULCSKIFELE"), std::string::npos) << boxes->shown[1].text;
}

TEST_F(NtxellTest, TableHeldElsewhereIsPassedOver) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  std::filesystem::remove(dir / "atorzs1.ntx");
  std::filesystem::remove(dir / "masik1.ntx");
  kernotest::whileHeldElsewhere(dir / "atorzs", [] { EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty()); });
  EXPECT_FALSE(dir.exists("atorzs1.ntx"));
  EXPECT_TRUE(dir.exists("masik1.ntx"));
}

// An index that holds keys of records the table no longer has (the table cut short behind
// it) differs from the table in its count, and is rebuilt for the records there are.
TEST_F(NtxellTest, KeysBeyondTheTableEndAreACountFault) {
  std::vector<std::vector<Value>> rows;
  for (int i = 1; i <= 40; ++i) rows.push_back({Value("K" + std::to_string(100 + i))});
  makeTable(dir / "masik", {{"X", 'C', 4, 0}}, rows);
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  std::string t = dir.read("masik.dbf");
  t.resize(dbtest::le16(t, 8) + 3u * dbtest::le16(t, 10));
  t += '\x1A';
  t[4] = 3;
  dir.write("masik.dbf", t);
  EXPECT_EQ(kerno::NTXELL(std::nullopt, false), std::vector<std::string>{"ind.ell (eltérő rekord szám): MASIK1"});
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "masik", "M", false, false));
  ASSERT_TRUE(db::ORDLISTADD(dir / "masik1"));
  long walked = 0;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) ++walked;
  EXPECT_EQ(walked, 3);
  db::DBCLOSEAREA();
}

TEST_F(NtxellTest, EmptyTableIndexOfTwoPagesPasses) {
  makeTable(dir / "ures", {{"A", 'C', 2, 0}});
  std::filesystem::remove(catDir() + "ntx.dbf");
  makeCatalogue({{"URES", "URES1", "a"}});
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  EXPECT_EQ(dir.size("ures1.ntx"), 2048u);
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  // The same index as another NTX writer leaves it: its own signature and version bits, its
  // name field filled otherwise. The check reads neither; the file passes as it is.
  std::string b = dir.read("ures1.ntx");
  b[0] = 0x06;
  b[1] = 0x01;
  std::fill(b.begin() + 538, b.begin() + 560, 'N');
  dir.write("ures1.ntx", b);
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  EXPECT_EQ(dir.read("ures1.ntx"), b) << "not rebuilt";
}

TEST_F(NtxellTest, IndexgenMovesTheProgressWindowPerRecord) {
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "T", false, false));
  kerno::INDEXGEN("nev", dir / "atorzs1");  // an order the next build replaces
  status->shown.clear();
  kerno::CSIKBOX win;
  win.create();
  kerno::INDEXGEN("str(kod,4)", dir / "atorzs2", &win);
  EXPECT_EQ(log.titles.front(), dir.path() + "atorzs2 indexépítés  ");  // "%" becomes the percentage
  EXPECT_EQ(win.title(), "Index ellenőrzés...");
  EXPECT_EQ(win.total(), 3);
  // Every key evaluation moved the bar to the record being indexed (the blank key shape
  // evaluation aside).
  std::vector<long> moved(log.bar.end() - 3, log.bar.end());
  EXPECT_EQ(moved, (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(db::ORDCOUNT(), 1);
  EXPECT_EQ(db::RECNO(), 3);  // the first visible record in key order (record 2 is deleted)
  EXPECT_EQ(status->shown.front().text, dir.path() + "atorzs2 indexépítés");
  EXPECT_EQ(status->shown.front().displayTime, 0);
  EXPECT_EQ(status->shown.back().text, " ");
  EXPECT_EQ(kerno::CSIKHUZ(&win).text(), "");
  // The same file as a build without a window.
  const std::string withWindow = dir.read("atorzs2.ntx");
  kerno::INDEXGEN("str(kod,4)", dir / "atorzs2");
  EXPECT_EQ(dir.read("atorzs2.ntx"), withWindow);
}

}  // namespace

// A writer killed between a record and its index entries leaves entries that still hold the
// record's previous key: the structure and the count are sound, yet the next start's check
// rebuilds the table's indexes and they agree with the table again. A writer that ended
// cleanly leaves nothing to rebuild.
TEST_F(NtxellTest, IndexesOfAWriterKilledInFlightAreRebuilt) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  ASSERT_EQ(changeInChild(true), kKilled);
  ASSERT_EQ(disagreements("atorzs1.ntx"), 1) << "the killed change's fault";
  ASSERT_EQ(disagreements("atorzs2.ntx"), 1);
  const std::string masik = dir.read("masik1.ntx");
  EXPECT_EQ(kerno::NTXELL(std::nullopt, false),
            (std::vector<std::string>{"ind.ell (félbemaradt írás): ATORZS1", "ind.ell (félbemaradt írás): ATORZS2"}));
  EXPECT_EQ(disagreements("atorzs1.ntx"), 0);
  EXPECT_EQ(disagreements("atorzs2.ntx"), 0);
  EXPECT_EQ(dir.read("masik1.ntx"), masik) << "a table nobody left in flight is not rebuilt";
  EXPECT_FALSE(dir.exists("atorzs.ntm"));
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());

  ASSERT_EQ(changeInChild(false), 0);
  const std::string clean1 = dir.read("atorzs1.ntx"), clean2 = dir.read("atorzs2.ntx");
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  EXPECT_EQ(dir.read("atorzs1.ntx"), clean1) << "not rebuilt";
  EXPECT_EQ(dir.read("atorzs2.ntx"), clean2) << "not rebuilt";
  EXPECT_EQ(disagreements("atorzs1.ntx"), 0);
}

// Held alone, a table has no live writer of this program: the look its open makes at the
// mark file for gone appends tells the check what a killed writer left, and the file is
// opened once a table (a trip to the server each on a share): the catalogue, ATORZS and MASIK,
// held alone in turn.
TEST_F(NtxellTest, ATableHeldAloneHasItsMarkFileOpenedOnce) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  const std::uint64_t opens = db::markFileOpens();
  EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  EXPECT_EQ(db::markFileOpens() - opens, 3u);
}

// The check of a sound index reads its header page where it stands: its size is asked once,
// and no read asks for or moves the handle's position (three calls more an index, 216 in a
// start's check of every index); and it opens the index no more than it reads it.
TEST_F(NtxellTest, AnIndexHeaderIsReadWhereItStands) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  bool ok = false;
  const auto calls = testproc::systemCallsOf(
      [] {
        if (!kerno::NTXELL(std::nullopt, false).empty()) throw std::runtime_error("an index was told");
      },
      &ok);
  ASSERT_TRUE(ok);
  auto count = [&](long nr) {
    const auto it = calls.find(nr);
    return it == calls.end() ? 0 : it->second;
  };
  // Four indexes, each its size; the listing of the run's work folder as it goes, two.
  EXPECT_LE(count(SYS_lseek), 6);
  // Each index opened twice, once for its size and header page and once for its tree's
  // walk, with no share-mode locks: four opens and twenty lock calls fewer than a shared open
  // of each (the tables, their marks and the catalogue make the rest).
  EXPECT_LE(count(SYS_openat), 24);
  EXPECT_LE(count(SYS_fcntl), 47);
}

// The check runs while other workstations work: a table that one of them holds keeps its
// mark (and its indexes) until a check gets the table to itself.
TEST_F(NtxellTest, MarkOfATableHeldElsewhereWaitsForTheNextCheck) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  ASSERT_EQ(changeInChild(true), kKilled);
  kernotest::whileHeldElsewhere(dir / "atorzs", [] { EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty()); });
  EXPECT_TRUE(db::inFlightLeft(dir / "atorzs.dbf"));
  EXPECT_EQ(kerno::NTXELL(std::nullopt, false).size(), 2u);
  EXPECT_EQ(disagreements("atorzs1.ntx"), 0);
}

// Between two starts the indexes a killed writer left out of step are rebuilt by the first
// open that gets the table alone, whichever way it opens it, and nobody is told.
TEST_F(NtxellTest, FirstOpenAloneRebuildsIndexesLeftInFlight) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  struct Case {
    const char* how;
    const char* name;
    std::function<bool()> open;
  };
  const std::vector<Case> cases = {
      {"shared", "Zoltan", [] { return kerno::NYIT(Value(0), "atorzs"); }},
      {"exclusive", "Yvette", [] { return kerno::NYIT(Value(0), "atorzs", true); }},
      {"alone for a moment", "Xaver", [] { return kerno::NYIT_ALONE("atorzs"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_EQ(changeInChild(true, c.name), kKilled);
    ASSERT_EQ(disagreements("atorzs1.ntx"), 1);
    ASSERT_TRUE(c.open());
    EXPECT_FALSE(db::inFlightLeft(dir / "atorzs.dbf"));
    EXPECT_EQ(db::ORDBAGNAME(1), "atorzs1.ntx");
    EXPECT_TRUE(db::DBSEEK(Value(c.name)));
    EXPECT_EQ(db::RECNO(), 1);
    db::DBCLOSEALL();
    EXPECT_EQ(disagreements("atorzs1.ntx"), 0);
    EXPECT_EQ(disagreements("atorzs2.ntx"), 0);
  }
  EXPECT_TRUE(boxes->shown.empty());
}

// A table another workstation has open cannot be rebuilt: its shared open goes on, the user
// is told once which table it is and which menu item repairs it, a seek never lands on a
// record for a key it no longer has, and the first open after the other has left rebuilds.
TEST_F(NtxellTest, IndexesLeftInFlightOfATableInUseAreToldOnce) {
  kerno::setIndexRepairHint([](const std::string& m) { return m + "\r\rTeendő: Adatbázis / Újraindexelés menüpont"; });
  struct Unhint {
    ~Unhint() { kerno::setIndexRepairHint(nullptr); }
  } unhint;
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  ASSERT_EQ(changeInChild(true), kKilled);
  kernotest::whileHeldElsewhere(dir / "atorzs", [&] {
    for (int round = 0; round < 2; ++round) {
      ASSERT_TRUE(kerno::NYIT(Value(0), "atorzs"));
      EXPECT_FALSE(db::DBSEEK(Value("Cecil"))) << "record 1 is Zoltan now";
      EXPECT_FALSE(db::DBSEEK(Value("Zoltan"))) << "no entry of it yet: a miss, not another record";
      EXPECT_TRUE(db::DBSEEK(Value("Bela")));
      EXPECT_EQ(db::RECNO(), 3);
      db::DBCLOSEALL();
    }
  });
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text,
            "A(z) ATORZS tábla indexei nem egyeznek a tábla adataival: egy munkaállomás írás közben leállt. Amíg "
            "az indexek nem épülnek újra, a keresések és a listák kihagyhatják az érintett rekordokat (más rekordot "
            "nem adnak helyettük). A program újraépíti őket, amint a táblát egyedül nyithatja meg.\r\rTeendő: "
            "Adatbázis / Újraindexelés menüpont");
  EXPECT_TRUE(db::inFlightLeft(dir / "atorzs.dbf"));
  ASSERT_TRUE(kerno::NYIT(Value(0), "atorzs"));
  EXPECT_TRUE(db::DBSEEK(Value("Zoltan")));
  EXPECT_EQ(db::RECNO(), 1);
  EXPECT_FALSE(db::inFlightLeft(dir / "atorzs.dbf"));
  EXPECT_EQ(boxes->shown.size(), 1u);
}

// A workstation that has the table open when the writer is killed finds the entries out of
// step as it meets them; it is told at its next open, not from inside the seek.
TEST_F(NtxellTest, IndexesFoundOutOfStepWhileOpenAreToldAtTheNextOpen) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  ASSERT_TRUE(kerno::NYIT(Value(0), "atorzs"));
  const int reader = db::SELECT();
  ASSERT_EQ(changeInChild(true), kKilled);
  EXPECT_FALSE(db::DBSEEK(Value("Cecil")));
  std::vector<long> walk;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) walk.push_back(db::RECNO());
  EXPECT_EQ(std::count(walk.begin(), walk.end(), 1L), 0) << "Cecil's entry no longer matches record 1";
  EXPECT_EQ(db::ORDKEYCOUNT(), static_cast<long>(walk.size()));
  EXPECT_TRUE(boxes->shown.empty());
  ASSERT_TRUE(kerno::NYIT(Value(0), "masik"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find("A(z) ATORZS tábla indexei"), std::string::npos);
  db::DBSELECTAREA(reader);
  db::DBCLOSEAREA();
  // Nobody else has it open now: the next open rebuilds, and says nothing more.
  ASSERT_TRUE(kerno::NYIT(Value(0), "atorzs"));
  EXPECT_TRUE(db::DBSEEK(Value("Zoltan")));
  EXPECT_FALSE(db::inFlightLeft(dir / "atorzs.dbf"));
  EXPECT_EQ(boxes->shown.size(), 1u);
}

namespace {

// A table whose header counts fewer records than its file holds loses them silently: the
// check, holding the table alone, says which table and how many records stand past the
// count, and changes nothing of the table; held by another workstation (whose append may
// be standing there right now) it is passed over without a word.
TEST_F(NtxellTest, RecordsPastTheCountAreToldAndLeftAsTheyAre) {
  ASSERT_TRUE(kerno::NTXELL(std::nullopt, false).empty());
  std::string bytes = dir.read("atorzs.dbf");
  bytes[4] = 1;  // 3 records, the header says 1
  dir.write("atorzs.dbf", bytes);
  kernotest::whileHeldElsewhere(dir / "atorzs", [&] { EXPECT_TRUE(kerno::NTXELL(std::nullopt, false).empty()); });
  EXPECT_TRUE(boxes->shown.empty());
  const auto faults = kerno::NTXELL(std::nullopt, false);
  EXPECT_NE(std::find(faults.begin(), faults.end(), "ind.ell (rekordok a rekordszámon túl): ATORZS"), faults.end());
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string& text = boxes->shown[0].text;
  for (const char* part : {"ATORZS.DBF", "1 rekordot jelez", "még 2 teljes rekord", "mentést", "rekordszám: 3"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in: " << text;
  EXPECT_EQ(dir.read("atorzs.dbf"), bytes) << "nothing changed on a guess";
}

}  // namespace
