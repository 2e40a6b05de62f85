#include <algorithm>
#include <sys/stat.h>
// The reindex window: its table list read from the table files, the marking buttons, and
// runs that rebuild, pack and compact.

#include <dlfcn.h>
#include <sys/resource.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "kernotest.h"
#include "platform/sys/heldfolder.h"
#include "swappedfolder.h"
#include "platform/core/eval.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/inflight.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/nyit.h"
#include "proclib/table/replacement.h"
#include "proclib/table/ujraind.h"
#include "toldfailure.h"
#include "writefault.h"

// Every rename of this process, the library's included, goes through here, so that a test
// can end the process just before its n-th one, as a power cut would.
namespace {
int renamesSeen = 0;
int killBeforeRename = 0;
}  // namespace
extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  if (++renamesSeen == killBeforeRename) ::_exit(9);
  return real(from, to);
}

namespace {

namespace db = platform::db;
using platform::Value;

class Reindex : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    platform::gui::harness::ensureApplication();
    // atorzs: 4 records, the second deleted; jegyzet: a memo table of 3 records, one
    // deleted; ures: listed but its file is missing.
    makeTable(dir / "atorzs", {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}},
              {{Value("Cecil"), Value(3)}, {Value("Aladar"), Value(1)}, {Value("Bela"), Value(2)}, {Value("Dani"), Value(4)}});
    deleteRecord(dir / "atorzs", 2);
    makeTable(dir / "jegyzet", {{"KOD", 'C', 3, 0}, {"SZOV", 'M', 10, 0}},
              {{Value("A"), Value(std::string(600, 'a'))},
               {Value("B"), Value(std::string(900, 'b'))},
               {Value("C"), Value("rövid")}});
    deleteRecord(dir / "jegyzet", 2);
    makeCatalogue({{"ATORZS", "ATORZS1", "nev"},
                   {"ATORZS", "ATORZS2", "str(kod,4)"},
                   {"JEGYZET", "JEGYZET1", "kod"},
                   {"JEGYZET", "JEGYZET2", ""},
                   {"URES", "URES1", "x"}});
  }
  void TearDown() override {
    if (form) form->destroy();
    KernoTest::TearDown();
  }
  void deleteRecord(const std::string& table, long recno) {
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, table, "DEL", false, false));
    db::DBGOTO(recno);
    db::DBDELETE();
    db::DBCLOSEAREA();
  }
  // The window over the catalogue, opened as UJRAIND opens it.
  void open(bool progress = false) {
    db::DBSELECTAREA(202);
    ASSERT_TRUE(kerno::INXNYIT(catDir() + "ntx", "", true, std::string("ntx")));
    kerno::INDEXGEN("dbf+ntx", catDir() + "ntx");
    db::DBCLOSEAREA();
    ASSERT_TRUE(kerno::INXNYIT(catDir() + "ntx", catDir() + "ntx", false, std::string("ntx"), true));
    form = std::make_shared<kerno::INDFORM>();
    form->kellcsik = progress;
    form->Create(false);
  }
  Value row(int n) const { return form->tmb.items()[static_cast<std::size_t>(n - 1)]; }
  std::string mark(int n) const { return row(n).items()[4].textOr(); }
  long records(const std::string& table) {
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, table, "COUNT", true, true));
    const long n = db::LASTREC();
    db::DBCLOSEAREA();
    return n;
  }
  // A run over atorzs alone, packing, from a window opened for it: the boxes it showed.
  std::vector<std::string> reindexAtorzsAlone() {
    open();
    form->tomkell->SetData(Value(true));
    form->egysem();
    row(1).items()[4] = Value("*");
    form->indul();
    return texts();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes->shown) out.push_back(b.text);
    return out;
  }
  std::shared_ptr<kerno::INDFORM> form;
};

TEST_F(Reindex, ListsTheCatalogueTablesFromTheirFiles) {
  open();
  ASSERT_EQ(form->th, 3);
  const auto size = [&](const char* f) { return static_cast<double>(dir.size(f)); };
  EXPECT_EQ(row(1).items()[0].textOr(), "ATORZS");
  EXPECT_EQ(row(1).items()[1].numOr(), size("atorzs.dbf"));
  EXPECT_EQ(row(1).items()[2].numOr(), 4);  // the header counts deleted records too
  EXPECT_EQ(row(1).items()[3].numOr(), 2);
  EXPECT_EQ(mark(1), " ");
  EXPECT_FALSE(row(1).items()[5].logicalOr(true));
  EXPECT_TRUE(row(2).items()[5].logicalOr(false)) << "jegyzet has its memo file";
  EXPECT_FALSE(row(2).items()[6].logicalOr(true)) << "no PACKTILT field: every table may be packed";
  EXPECT_EQ(row(3).items()[0].textOr(), "URES");
  EXPECT_EQ(row(3).items()[1].numOr(-1), 0);
  EXPECT_EQ(row(3).items()[2].numOr(-1), 0);
}

TEST_F(Reindex, MarkingButtons) {
  open();
  form->jelol();
  EXPECT_EQ(mark(1), "*");
  EXPECT_EQ(form->obrowse->recno(), 2) << "a press moves one row down";
  form->jelol();
  form->jelol();
  EXPECT_EQ(mark(3), "*");
  EXPECT_EQ(form->obrowse->recno(), 3) << "the last row stays";
  form->jelol();
  EXPECT_EQ(mark(3), " ");
  form->mind();
  EXPECT_EQ(mark(1) + mark(2) + mark(3), "***");
  form->egysem();
  EXPECT_EQ(mark(1) + mark(2) + mark(3), "   ");
}

TEST_F(Reindex, NothingMarkedChangesNothing) {
  open();
  form->indul();
  ASSERT_EQ(texts(), std::vector<std::string>{"Nem volt egy file sem kijelölve"});
  EXPECT_EQ(boxes->shown[0].title, "Figyelem!");
  EXPECT_FALSE(dir.exists("atorzs1.ntx"));
}

TEST_F(Reindex, RebuildsPacksAndCompactsTheMemoFile) {
  open(true);
  form->tomkell->SetData(Value(true));
  const auto memoBefore = dir.size("jegyzet.dbt");
  form->mind();
  form->tmb.items()[2].items()[4] = Value(" ");  // the missing table is left out
  {
    testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Create, ".indexgen-XXXXXX"));
    form->indul();
    EXPECT_EQ(testfault::WriteFault::seen(), 1) << "one work folder for the run's three indexes";
  }
  EXPECT_EQ(texts(), std::vector<std::string>{"   2 db. file indexelése kész."});
  EXPECT_EQ(boxes->shown[0].title, "Indexelés elkészült!");
  EXPECT_EQ(records(dir / "atorzs"), 3);
  EXPECT_EQ(records(dir / "jegyzet"), 2);
  EXPECT_LT(dir.size("jegyzet.dbt"), memoBefore);
  for (const char* f : {"atorzs1.ntx", "atorzs2.ntx", "jegyzet1.ntx"}) EXPECT_TRUE(dir.exists(f)) << f;
  EXPECT_FALSE(dir.exists("jegyzet2.ntx")) << "a row without a key builds nothing";
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("workmemo"), std::string::npos) << e.path();
  // The memo texts came through the copy.
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "jegyzet", "J", true, true));
  db::DBGOTO(2);
  EXPECT_EQ(db::fieldGetByName("SZOV").textOr(), "rövid");
  db::DBCLOSEAREA();
  EXPECT_EQ(mark(1) + mark(2), "  ") << "a finished run clears the marks";
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty()) << "between its runs the window holds nothing";
}

// Another user of the folder swaps a work folder of the reindex (its memo compaction's, its
// index builds') for a link to a folder of the user's own at any point: that folder keeps
// every file, and the tables keep their records.
TEST_F(Reindex, AWorkFolderSwappedForALinkAtAnyPointCostsTheLinkedFolderNothing) {
  dbtest::TempDir other;
  const testswap::OwnFolder own(other.path() + "anna/");
  open(true);
  form->tomkell->SetData(Value(true));
  std::map<std::string, std::string> tables;
  for (const char* f : {"atorzs.dbf", "jegyzet.dbf", "jegyzet.dbt"}) tables[f] = dir.read(f);
  // Each run from the same tables, so each goes through the same points.
  const auto run = [&] {
    for (const auto& [f, bytes] : tables) dir.write(f, bytes);
    form->mind();
    form->tmb.items()[2].items()[4] = Value(" ");  // the missing table is left out
    try {
      form->indul();
    } catch (const platform::RuntimeError& e) {
      // Swapped before it was held, the work folder is refused, and so is the run.
      EXPECT_NE(std::string(e.what()).find("A feladat nem kezdődhetett el: a program nem készíthette el a munkafájljait"), std::string::npos) << e.what();
      db::DBCLOSEALL();
    }
  };
  testswap::atEveryPoint(own, run, {}, 12, [&](int at) {
    EXPECT_LE(records(dir / "atorzs"), 4) << at;
    EXPECT_GE(records(dir / "atorzs"), 3) << at;
  });
}

// A pack and memo compaction killed before any rename of its files: the next start finishes
// or undoes the exchange of the table and its memo file as one, so every record reads its
// own memo text.
TEST_F(Reindex, AMemoCompactionKilledAtAnyRenameIsMadeWholeByTheNextStart) {
  const std::string dbf = dir.read("jegyzet.dbf"), dbt = dir.read("jegyzet.dbt");
  auto compact = [&] {
    open();
    form->tomkell->SetData(Value(true));
    form->egysem();
    form->tmb.items()[1].items()[4] = Value("*");  // jegyzet
    form->indul();
    form->destroy();
    form.reset();
    db::DBCLOSEALL();
  };
  auto memos = [&] {
    std::string out;
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "jegyzet", "J", true, true));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      out += platform::ALLTRIM(db::fieldGetByName("KOD").textOr()) + "=" + db::fieldGetByName("SZOV").textOr() + ";";
    db::DBCLOSEAREA();
    return out;
  };
  const std::string whole = "A=" + std::string(600, 'a') + ";C=rövid;";
  renamesSeen = 0;
  compact();
  const int renames = renamesSeen;
  ASSERT_GE(renames, 2);
  ASSERT_EQ(memos(), whole);
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE("killed before rename " + std::to_string(n) + " of " + std::to_string(renames));
    dir.write("jegyzet.dbf", dbf);
    dir.write("jegyzet.dbt", dbt);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      renamesSeen = 0;
      killBeforeRename = n;
      compact();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) continue;  // this run had fewer renames
    ASSERT_EQ(WEXITSTATUS(status), 9);
    for (const auto& z : kerno::felbeszakadtCserek({dir.path()}, kerno::csereFajtak()))
      EXPECT_TRUE(z.mod == kerno::Lezaras::Mod::Befejezve || z.mod == kerno::Lezaras::Mod::Visszavonva) << z.ok;
    EXPECT_EQ(memos(), whole) << "finished or undone, deleted records hidden either way";
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find("tomorites"), std::string::npos) << e.path();
  }
}

// A rebuild of the catalogue's index whose first write fails (a full disk; here the file
// size limit) leaves the old index file, not an empty one; and an empty catalogue index, as
// such a failure used to leave it, is built again when the catalogue is next opened, so the
// program still starts.
TEST_F(Reindex, AFailedIndexBuildLeavesTheOldFileAndAnEmptyCatalogueIndexIsBuiltAgain) {
  const std::string cat = catDir() + "ntx";
  db::DBSELECTAREA(202);
  ASSERT_TRUE(kerno::INXNYIT(cat, "", true, std::string("ntx")));
  kerno::INDEXGEN("dbf+ntx", cat);
  db::DBCLOSEALL();
  const std::string before = dir.read("ntxdir/ntx.ntx");
  ASSERT_GE(before.size(), 2048u);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &none);
    db::DBSELECTAREA(202);
    try {
      if (kerno::INXNYIT(cat, "", true, std::string("ntx"))) kerno::INDEXGEN("dbf+ntx", cat);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(dir.read("ntxdir/ntx.ntx") == before) << "the old index stays whole";
  for (const auto& e : std::filesystem::directory_iterator(catDir()))
    EXPECT_EQ(e.path().filename().string().find(".indexgen-"), std::string::npos) << e.path();

  dir.write("ntxdir/ntx.ntx", "");
  db::DBSELECTAREA(0);
  kerno::NYIT(Value(0), "atorzs");  // its own index files are not built yet: only the catalogue counts here
  db::DBCLOSEALL();
  EXPECT_TRUE(dir.read("ntxdir/ntx.ntx") == before) << "built again, as it was";
}

// A pack or an index build that the disk fails (an I/O error, a full disk) stops the run
// with a box in the words of every task: the table, the file, the cause and the way on,
// never the engine's own text.
TEST_F(Reindex, AFailedWriteOfThePackOrTheBuildIsToldInHungarianWithItsCause) {
  struct Case {
    const char* pathPart;
    int err;
  };
  for (const Case& c : {Case{".pack-", EIO}, Case{"1.ntx", ENOSPC}, Case{"1.ntx", EROFS}}) {
    SCOPED_TRACE(c.pathPart);
    open();
    form->tomkell->SetData(Value(true));
    form->mind();
    form->tmb.items()[2].items()[4] = Value(" ");  // the missing table is left out
    boxes->shown.clear();
    {
      testfault::WriteFault fault({1, c.err, false, testfault::WriteOp::Write, c.pathPart});
      form->indul();
      EXPECT_EQ(testfault::WriteFault::failed(), 1);
    }
    ASSERT_EQ(texts().size(), 1u);
    const std::string told = texts()[0];
    EXPECT_EQ(told.rfind("Az újraindexelés megszakadt (" + dir.path() + "ATORZS): " + dir.path(), 0), 0u) << told;
    // The file named is the one that failed, as the clerk sees it: in the data folder, never
    // in the build's hidden work folder there.
    EXPECT_TRUE(testfault::toldByTheDescriber(told, dir.path(), c.err));
    EXPECT_EQ(told.find("/."), std::string::npos) << "a hidden folder named: " << told;
    EXPECT_TRUE(told.ends_with(" indítsa újra az újraindexelést.")) << told;
    EXPECT_EQ(told.find("failed"), std::string::npos) << told;
    EXPECT_EQ(records(dir / "atorzs"), c.err == EIO ? 4 : 3) << "the table as it was, or packed whole";
    form->destroy();
    form.reset();
    db::DBCLOSEALL();
  }
}

// Another member of the group puts a FIFO or a link under the work name of an index being
// built: it never takes the old index's place, and the clerk reads that a link or a special
// file stood there (no disk fault), under the names he knows.
TEST_F(Reindex, AFifoOrLinkUnderAnIndexWorkNameIsToldAndNeverPutInPlace) {
  const testswap::OwnFolder own(dir / "anna/");
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    open();
    form->tomkell->SetData(Value(false));
    form->mind();
    form->tmb.items()[2].items()[4] = Value(" ");  // the missing table is left out
    boxes->shown.clear();
    bool swapped = false;
    platform::sys::heldFolderHook() = [&](const std::string& held) {
      if (swapped || held.find("." + std::string(kerno::kIndexMunka) + "-") == std::string::npos) return;
      const std::string work = held + "atorzs1.ntx";
      struct stat st;
      if (::lstat(work.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
      swapped = true;
      std::filesystem::remove(work);
      if (fifo) ::mkfifo(work.c_str(), 0666);
      else std::filesystem::create_symlink(own.path() + "id_rsa", work);
    };
    form->indul();
    platform::sys::heldFolderHook() = nullptr;
    ASSERT_TRUE(swapped);
    const auto stands = std::filesystem::symlink_status(dir / "atorzs1.ntx");
    EXPECT_FALSE(std::filesystem::is_fifo(stands) || std::filesystem::is_symlink(stands))
        << "what stood under the work name was put in place";
    EXPECT_EQ(own.missing(), "");
    ASSERT_FALSE(texts().empty());
    const std::string told = texts()[0];
    EXPECT_EQ(told.rfind("Az újraindexelés megszakadt (" + dir.path() + "ATORZS): ", 0), 0u) << told;
    EXPECT_NE(told.find("atorzs1.ntx: a fájl helyén hivatkozás (link) vagy különleges fájl áll"), std::string::npos)
        << told;
    EXPECT_NE(told.find(";Teendő: a hivatkozás vagy különleges fájl eltávolítása után"), std::string::npos) << told;
    EXPECT_EQ(told.find("/proc/self/fd"), std::string::npos) << told;
    EXPECT_EQ(told.find("lemez hibájának"), std::string::npos) << told;
    form->destroy();
    form.reset();
    db::DBCLOSEALL();
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(".", 0) == 0) std::filesystem::remove_all(e.path());
  }
}

// The size test passes a table file 5 bytes longer or shorter than header + records + end
// mark, and tells one 6 bytes off as a damaged table (its indexes are rebuilt all the same). A table the
// engine cannot open (its header promises a record the file does not hold in full) is
// told once as every damaged table is (the file, the cause, the restore), and the run goes
// on with the next table.
// The closing box of a run in which one table's indexes were not built: the count of those
// built, then the table named.
std::string notBuiltClosing(int built, const std::string& table) {
  return "   " + std::to_string(built) + " db. file indexelése kész.;Nem készült el 1 tábla indexelése: " + table +
         ". Az okát és a teendőt a futás közben megjelent üzenet írta le.";
}

TEST_F(Reindex, SizeCheckAllowsFiveBytesEitherWay) {
  struct Case {
    int extra;
    bool reported;
    bool rebuilt;
  };
  const std::string file = dir / "atorzs.dbf";
  const std::string proper = dir.read("atorzs.dbf");
  for (const Case c : {Case{5, false, true}, Case{6, true, true}, Case{-1, false, true}, Case{-5, true, false},
                       Case{-6, true, false}}) {
    SCOPED_TRACE(c.extra);
    boxes->shown.clear();
    open();
    // The header promises 4 records; the file's length is made to differ from
    // header + 4 records + 1 by the case's bytes (-1: without its end-of-file mark).
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(static_cast<long>(proper.size()) + c.extra));
    form->jelol();
    form->jelol();  // atorzs and jegyzet
    form->indul();
    std::vector<std::string> told = texts();
    if (c.reported) {
      ASSERT_EQ(told.size(), 2u);
      for (const std::string& part : {dir.path() + "atorzs.dbf: sérült tábla", std::string("Teendő: "),
                                      std::string("Visszatöltés")})
        EXPECT_NE(told.front().find(part), std::string::npos) << told.front();
      told.erase(told.begin());
    }
    // A table whose indexes were not built is not counted as done: the closing box names it.
    EXPECT_EQ(told, std::vector<std::string>{c.rebuilt ? "   2 db. file indexelése kész." : notBuiltClosing(1, "ATORZS")});
    EXPECT_EQ(boxes->shown.back().style, c.rebuilt ? kerno::icon::Information : kerno::icon::Warning);
    EXPECT_EQ(row(1).items()[6].logicalOr(false), c.reported);
    EXPECT_EQ(dir.exists("atorzs1.ntx"), c.rebuilt);
    EXPECT_TRUE(dir.exists("jegyzet1.ntx")) << "the run went on";
    form->destroy();
    form.reset();
    db::DBCLOSEALL();
    dir.write("atorzs.dbf", proper);
    for (const char* f : {"atorzs1.ntx", "atorzs2.ntx", "jegyzet1.ntx"}) std::filesystem::remove(dir / f);
  }
}

// Damage the engine meets while it works on a table (here a memo block beyond the memo
// file, read by the compaction's copy) is told as every damaged table is; the copy
// is removed and the run finishes.
TEST_F(Reindex, DamageFoundWhileWorkingIsReported) {
  std::string t = dir.read("jegyzet.dbf");
  const std::size_t memoField = dbtest::le16(t, 8) + 1 + 3;  // record 1: flag, KOD, then SZOV
  t.replace(memoField, 10, "       999");
  dir.write("jegyzet.dbf", t);
  open();
  form->tomkell->SetData(Value(true));
  form->jelol();
  form->jelol();
  form->indul();
  const std::vector<std::string> told = texts();
  ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
  for (const std::string& part : {dir.path() + "jegyzet.dbt: sérült megjegyzésfájl", std::string("Teendő: "),
                                  std::string("Visszatöltés")})
    EXPECT_NE(told.front().find(part), std::string::npos) << told.front();
  EXPECT_EQ(told.back(), notBuiltClosing(1, "JEGYZET")) << "its indexes are left to the next start";
  EXPECT_TRUE(row(2).items()[6].logicalOr(false));
  EXPECT_TRUE(dir.exists("atorzs1.ntx"));
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("workmemo"), std::string::npos) << e.path();
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty()) << "nothing stays open";
}

// Every damaged table the run meets is told as every damaged table is: the file, the cause,
// what of it stands and the restore; the pack writes nothing of it. A number that its field
// cannot hold is such damage: a pack would write its bytes back as the table's own.
TEST_F(Reindex, EveryDamagedTableIsToldWithTheRestoreAndNothingOfItWritten) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* cause;
    bool rebuilt;
  };
  const std::string proper = dir.read("atorzs.dbf");
  const std::size_t first = dbtest::le16(proper, 8), len = dbtest::le16(proper, 10);
  const std::vector<Case> cases = {
      {"header refused", [](std::string& t) { t.resize(t.size() - 5); }, "sérült tábla", false},
      {"size off", [](std::string& t) { t.append(6, ' '); }, "sérült tábla: a fájl", true},
      // record 3's KOD (after its flag and NEV)
      {"no number", [&](std::string& t) { t.replace(first + 2 * len + 1 + 10, 4, "1?40"); },
       "sérült tábla: a(z) KOD mezőjének egyik rekordjában \"1?40\" áll, ami nem szám", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes->shown.clear();
    std::string bytes = proper;
    c.damage(bytes);
    dir.write("atorzs.dbf", bytes);
    const std::vector<std::string> told = reindexAtorzsAlone();
    ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
    for (const std::string& part : {dir.path() + "atorzs.dbf: " + c.cause, std::string("Teendő: "),
                                    std::string("Visszatöltés"), std::string("indítsa újra az újraindexelést")})
      EXPECT_NE(told.front().find(part), std::string::npos) << told.front();
    EXPECT_EQ(told.front().find("Fizikai hiba"), std::string::npos) << told.front();
    // Only the table whose size is off has its indexes built; the others are named as not done.
    EXPECT_EQ(told.back(), c.rebuilt ? "   1 db. file indexelése kész." : notBuiltClosing(0, "ATORZS"));
    EXPECT_EQ(dir.read("atorzs.dbf"), bytes) << "nothing of the table is written";
    EXPECT_TRUE(row(1).items()[6].logicalOr(false));
    EXPECT_TRUE(db::Workspace::current().usedAreas().empty()) << "nothing stays open";
    form->destroy();
    form.reset();
    db::DBCLOSEALL();
    for (const char* f : {"atorzs1.ntx", "atorzs2.ntx"}) std::filesystem::remove(dir / f);
  }
}

// A catalogue key the program's word refuses is no key to build on: the reindex tells it as
// the catalogue's damage with the restore, leaves the table and its indexes as they are and
// names the table as not done.
TEST_F(Reindex, AKeyOfTheCatalogueTheProgramRefusesIsToldAndTheTablesIndexesLeft) {
  kerno::catalogueKeys() = [](const std::string& index, const std::string& key) {
    return platform::UPPER(index) == "ATORZS2" ? "a kulcsa " + key + " idegen" : std::string();
  };
  struct Unset {
    ~Unset() { kerno::catalogueKeys() = nullptr; }
  } unset;
  const std::string table = dir.read("atorzs.dbf");
  const std::vector<std::string> told = reindexAtorzsAlone();
  ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
  for (const std::string& part : {std::string(": sérült tábla: a kulcsa str(kod,4) idegen"),
                                  std::string("A(z) ATORZS tábla adatain nem változott semmi"), std::string("Teendő: "),
                                  std::string("Visszatöltés"), std::string("indítsa újra az újraindexelést")})
    EXPECT_NE(told.front().find(part), std::string::npos) << told.front();
  EXPECT_EQ(told.back(), notBuiltClosing(0, "ATORZS"));
  EXPECT_EQ(dir.read("atorzs.dbf"), table) << "not packed";
  EXPECT_FALSE(dir.exists("atorzs2.ntx")) << "nothing built on the key";
  EXPECT_FALSE(dir.exists("atorzs1.ntx")) << "the table's indexes left as they are";
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty()) << "nothing stays open";
}

TEST_F(Reindex, PacktiltKeepsDeletedRecords) {
  makeTable(catDir() + "ntx", {{"DBF", 'C', 8, 0}, {"NTX", 'C', 8, 0}, {"KULCS", 'C', 250, 0}, {"PACKTILT", 'L', 1, 0}},
            {{Value("ATORZS"), Value("ATORZS1"), Value("nev"), Value(true)}});
  open();
  form->tomkell->SetData(Value(true));
  form->jelol();
  form->indul();
  EXPECT_EQ(records(dir / "atorzs"), 4);
  EXPECT_TRUE(dir.exists("atorzs1.ntx"));
}

TEST_F(Reindex, UnpackedWithoutTheBoxAndMissingTableEndsEarly) {
  open();
  form->mind();
  form->indul();  // atorzs, jegyzet done; ures cannot be opened
  EXPECT_EQ(records(dir / "atorzs"), 4) << "nothing is packed without the box";
  EXPECT_TRUE(dir.exists("jegyzet1.ntx"));
  ASSERT_FALSE(texts().empty());
  // One box: the run's own line, then the file the open missed, what stands and what to do.
  const std::string told = texts().back();
  EXPECT_EQ(told.rfind(dir.path() + "URES nem nyitható!;" + dir.path() + "URES.DBF: a fájl nem található.;", 0), 0u)
      << told;
  EXPECT_NE(told.find("Az előtte sorra került táblák indexei elkészültek. Ez a tábla és a sorban utána következők "
                      "kimaradtak, az adataik nem változtak.;Teendő: "),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("indítsa újra az újraindexelést."), std::string::npos) << told;
  const std::vector<std::string> all = texts();
  EXPECT_EQ(std::count_if(all.begin(), all.end(),
                          [](const std::string& t) { return t.find("URES") != std::string::npos; }),
            1);
  EXPECT_EQ(mark(3), "*") << "an early end keeps the marks";
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty()) << "nothing stays open";
  // A further run opens the catalogue again.
  row(3).items()[4] = Value(" ");
  form->indul();
  EXPECT_EQ(texts().back(), "   2 db. file indexelése kész.");
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
}

TEST_F(Reindex, UjraindIsCallableByName) {
  kerno::registerReindexProcedures();
  EXPECT_TRUE(platform::isRegistered("UJRAIND"));
}

// The reindex answers a killed writer's mark: the table's indexes are all built anew while
// it is held alone, so the mark goes and no later open or start rebuilds them again.
TEST_F(Reindex, RebuildingEveryIndexRemovesAKilledWritersMark) {
  dir.write("atorzs.ntm", std::string(1, '\1'));  // set, and no live writer holds it
  ASSERT_TRUE(db::inFlightLeft(dir / "atorzs.dbf"));
  open();
  for (int n = 1; n <= 3; ++n) row(n).items()[4] = Value(n == 1 ? "*" : " ");
  form->indul();
  EXPECT_FALSE(db::inFlightLeft(dir / "atorzs.dbf"));
  EXPECT_TRUE(dir.exists("atorzs1.ntx"));
}

// Records past the header's count: the reindex tells them (its open of the table refuses
// it, as every open by name does) and packs nothing (a pack would cut them off for good).
TEST_F(Reindex, RecordsPastTheCountAreToldAndNotPackedAway) {
  std::string bytes = dir.read("atorzs.dbf");
  bytes[4] = 3;  // 4 records, the header says 3
  dir.write("atorzs.dbf", bytes);
  open();
  form->tomkell->SetData(Value(true));
  form->egysem();
  form->tmb.items()[0].items()[4] = Value("*");  // atorzs
  form->indul();
  bool told = false;
  for (const auto& t : texts()) told = told || t.find("atorzs.dbf: sérült tábla: a fejléce 3 rekordot jelez, de a fájlban utána még 1") != std::string::npos;
  EXPECT_TRUE(told) << ::testing::PrintToString(texts());
  EXPECT_EQ(dir.read("atorzs.dbf").substr(0, bytes.size()), bytes) << "nothing packed, nothing cut";
}

}  // namespace

// Records another workstation appended after the list was read (its counts with it) are
// the table's, not damage: the size is weighed against the count under the exclusive hold.
TEST_F(Reindex, RecordsAppendedAfterTheListWasReadAreNoDamage) {
  open();
  EXPECT_EQ(row(1).items()[2].numOr(0), 4);
  {
    const int before = db::SELECT();
    db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "OTHER", true, false));
    for (int i = 0; i < 3; ++i) {
      db::DBAPPEND();
      db::fieldPutByName("NEV", Value("Uj" + std::to_string(i)));
    }
    db::DBCLOSEAREA();
    db::DBSELECTAREA(before);
  }
  form->tomkell->SetData(Value(true));
  form->egysem();
  form->tmb.items()[0].items()[4] = Value("*");  // atorzs
  form->indul();
  EXPECT_EQ(texts(), std::vector<std::string>{"   1 db. file indexelése kész."});
  EXPECT_FALSE(row(1).items()[6].logicalOr(false)) << "packed as any whole table";
  EXPECT_EQ(records(dir / "atorzs"), 6) << "the deleted one packed away, the appended ones kept";
}
