// Structure upgrade: records kept through field changes, the verdicts in the window, the
// failure path that restores the old files, and the guards.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "app/toldwords.h"
#include "kernotest.h"
#include "swappedfolder.h"
#include "writefault.h"
#include "platform/core/eval.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/progend.h"
#include "proclib/table/replacement.h"
#include "proclib/table/strumod.h"
#include "proclib/table/strupd.h"

namespace {

namespace db = platform::db;

// The box of a change that failed, as the clerk reads it: a cause and what to do, and no
// line of the engine's or the system's own.
void expectToldWhole(const std::string& told) {
  EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
  EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
}
using kerno::STRUPD;
using platform::Value;
using platform::sys::WriteOp;

// A text line of the window that logs every text written into it.
struct LoggedLine : vexa2::kvStatic {
  std::vector<std::pair<int, std::string>>* log;
  int n;
  LoggedLine(std::vector<std::pair<int, std::string>>* l, int number) : log(l), n(number) {}
  void setCaption(const std::string& t) override {
    log->push_back({n, t});
    kvStatic::setCaption(t);
  }
};

class StrupdTest : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    window = std::make_shared<kerno::STRUMOD>();
    window->static1 = std::make_shared<LoggedLine>(&lines, 1);
    window->static2 = std::make_shared<LoggedLine>(&lines, 2);
    window->static3 = std::make_shared<LoggedLine>(&lines, 3);
    makeTable(dir / "atorzs", oldFields(),
              {{Value("Aladar"), Value(1001), Value("elso megjegyzes"), Value("x1")},
               {Value("Bela"), Value(2), Value("masodik"), Value("x2")},
               {Value("Cecil"), Value(3), Value("harmadik"), Value("x3")}});
    // Record 2 is deleted: it is not carried over.
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "T", false, false));
    db::DBGOTO(2);
    db::DBDELETE();
    db::DBCLOSEAREA();
    makeCatalogue({{"ATORZS", "ATORZS1", "nev"}, {"MASIK", "MASIK1", "nev"}});
    dir.write("atorzs1.ntx", "x");
    dir.write("masik1.ntx", "x");
  }
  void TearDown() override {
    kerno::CsereEgyseg::onStep() = nullptr;
    KernoTest::TearDown();
  }
  static std::vector<db::FieldSpec> oldFields() {
    return {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}, {"MEGJ", 'M', 10, 0}, {"REGI", 'C', 5, 0}};
  }
  std::string line(int n) const {
    std::string last;
    for (const auto& [k, t] : lines)
      if (k == n) last = t;
    return last;
  }
  std::string stru() const { return dir.path() + "ATORZS Stru.mód! ("; }
  // The rows of the upgraded table as text "NEV|KOD|MEGJ|...".
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "CHECK", true, true));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      std::string r;
      for (int i = 1; i <= db::FCOUNT(); ++i) {
        Value v = db::FIELDGET(i);
        r += (i > 1 ? "|" : "") + (v.isText() ? platform::ALLTRIM(v.text())
                                   : v.isNumber() ? std::to_string(static_cast<long>(v.num()))
                                   : v.isLogical() ? std::string(v.logical() ? "T" : "F") : std::string("?"));
      }
      out.push_back(r);
    }
    db::DBCLOSEAREA();
    return out;
  }
  bool leftovers() const {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("wrk", 0) == 0 || e.path().filename().string().rfind(".strupd-", 0) == 0)
        return true;
    return false;
  }

  std::vector<std::pair<int, std::string>> lines;
  std::shared_ptr<kerno::STRUMOD> window;
};

TEST_F(StrupdTest, RebuildsKeepingRecordsByNameAndType) {
  struct Case {
    std::vector<db::FieldSpec> fields;
    std::string flags;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      // Field added: empty in every record.
      {{{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}, {"MEGJ", 'M', 10, 0}, {"REGI", 'C', 5, 0}, {"UJ", 'L', 1, 0}},
       "új mező, ",
       {"Aladar|1001|elso megjegyzes|x1|F", "Cecil|3|harmadik|x3|F"}},
      // Same fields in another order, one longer: values follow their names.
      {{{"KOD", 'N', 4, 0}, {"NEV", 'C', 20, 0}, {"MEGJ", 'M', 10, 0}, {"UJ", 'L', 1, 0}, {"REGI", 'C', 5, 0}},
       "név, hossz, ",
       {"1001|Aladar|elso megjegyzes|F|x1", "3|Cecil|harmadik|F|x3"}},
      // Field removed and a type changed: the changed one starts empty.
      {{{"KOD", 'N', 4, 0}, {"NEV", 'C', 20, 0}, {"REGI", 'N', 5, 0}}, "új mező, ", {"1001|Aladar|0", "3|Cecil|0"}},
  };
  for (const Case& c : cases) {
    lines.clear();
    status->shown.clear();
    dir.write("atorzs1.ntx", "x");
    EXPECT_TRUE(STRUPD(dir / "ATORZS", c.fields, window.get())) << c.flags;
    EXPECT_EQ(line(1), dir.path() + "ATORZS ellenőrzés");
    EXPECT_EQ(lines.back(), (std::pair<int, std::string>{3, " "}));
    bool sawChange = false, sawCount = false;
    for (const auto& [k, t] : lines) {
      sawChange = sawChange || (k == 2 && t == stru() + c.flags + ")");
      sawCount = sawCount || (k == 3 && t == "2 rekord átmásolva...");
    }
    EXPECT_TRUE(sawChange) << c.flags;
    EXPECT_TRUE(sawCount) << c.flags;
    EXPECT_EQ(rows(), c.rows) << c.flags;
    EXPECT_EQ(status->count("         2 rekord átmásolva..."), 1);
    EXPECT_EQ(status->count("Véglegesítés..."), 1);
    // Its catalogue index files are gone (rebuilt later by the index check), others stay.
    EXPECT_FALSE(dir.exists("atorzs1.ntx"));
    EXPECT_TRUE(dir.exists("masik1.ntx"));
    EXPECT_FALSE(leftovers());
    EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  }
  EXPECT_TRUE(boxes->shown.empty());
}

// Another user of the folder swaps the structure update's work folder for a link to a folder
// of the user's own at any point: that folder keeps every file, and the table keeps its
// records under the old structure or the new one.
TEST_F(StrupdTest, AWorkFolderSwappedForALinkAtAnyPointCostsTheLinkedFolderNothing) {
  dbtest::TempDir other;
  const testswap::OwnFolder own(other.path() + "anna/");
  std::vector<db::FieldSpec> wider = oldFields();
  wider[0].len = 12;
  const std::string dbf = dir.read("atorzs.dbf"), dbt = dir.read("atorzs.dbt");
  // Each run from the same table, so each goes through the same points.
  const auto update = [&] {
    dir.write("atorzs.dbf", dbf);
    dir.write("atorzs.dbt", dbt);
    dir.write("atorzs1.ntx", "x");
    try {
      (void)STRUPD(dir / "ATORZS", wider, window.get());
    } catch (const std::exception&) {
      // Swapped before it was held, the work folder is refused and so is the update.
    }
    db::DBCLOSEALL();
  };
  testswap::atEveryPoint(own, update, {}, 12, [&](int at) { EXPECT_EQ(rows().size(), 2u) << at; });
}

TEST_F(StrupdTest, SameStructureUpToCaseAndBlanksIsLeftAlone) {
  const std::string before = dir.read("atorzs.dbf");
  std::vector<db::FieldSpec> f = {{"nev       ", 'c', 10, 0}, {"Kod", 'N', 4, 0}, {"MEGJ  ", 'm', 10, 0}, {"REGI", 'C', 5, 0}};
  EXPECT_FALSE(STRUPD(dir / "atorzs", f, window.get()));
  EXPECT_EQ(line(2), "Minden rendben van.");
  EXPECT_EQ(status->count(dir.path() + "atorzs OK..."), 1);
  EXPECT_EQ(dir.read("atorzs.dbf"), before);
  EXPECT_TRUE(dir.exists("atorzs1.ntx"));
  // With a condition the result is .T. when nothing had to change.
  EXPECT_TRUE(STRUPD(dir / "atorzs", f, nullptr, false, std::string(".f.")));
}

// In a row of checks (the start's: each table announced before anything reads it), a sound
// table's verdict stands once events are let through (a wait's rounds, which draw the
// window), and never comes back over the next table's lines once that one is announced.
TEST_F(StrupdTest, InARowOfChecksASoundTablesVerdictShowsWhenDrawnAndNotOverTheNextTable) {
  platform::gui::harness::ensureApplication();
  const std::vector<db::FieldSpec> same = oldFields();
  kerno::announceTableCheck(window.get(), dir / "atorzs");
  EXPECT_FALSE(STRUPD(dir / "atorzs", same, window.get()));
  platform::gui::harness::runUntilIdle();
  EXPECT_EQ(window->static1->caption(), dir.path() + "atorzs ellenőrzés");
  EXPECT_EQ(window->static2->caption(), "Minden rendben van.");

  kerno::announceTableCheck(window.get(), dir / "atorzs");
  EXPECT_FALSE(STRUPD(dir / "atorzs", same, window.get()));
  kerno::announceTableCheck(window.get(), dir / "masik");
  platform::gui::harness::runUntilIdle();
  EXPECT_EQ(window->static1->caption(), dir.path() + "masik ellenőrzés");
  EXPECT_EQ(platform::ALLTRIM(window->static2->caption()), "") << "the verdict of the table before";
}

TEST_F(StrupdTest, NewTableAndMissingMemoFile) {
  EXPECT_TRUE(STRUPD(dir / "masik", {{"NEV", 'C', 8, 0}, {"M", 'M', 10, 0}}, window.get()));
  EXPECT_EQ(line(2), dir.path() + "masik Stru.mód! (új file, )");
  EXPECT_TRUE(dir.exists("masik.dbf"));
  EXPECT_TRUE(dir.exists("masik.dbt"));
  EXPECT_FALSE(dir.exists("masik1.ntx"));
  // A memo table whose memo file has gone while its records point into it is told naming
  // the file, and nothing is written: no empty memo file, no text cleared; with the file
  // back its texts read again.
  const std::string table = dir.read("atorzs.dbf"), memo = dir.read("atorzs.dbt");
  std::filesystem::remove(dir / "atorzs.dbt");
  EXPECT_THROW(STRUPD(dir / "atorzs", oldFields(), window.get()), kerno::ProgramEnd);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text.rfind(dir.path() + "atorzs.dbt: a megjegyzésfájl hiányzik, pedig a(z) ATORZS.DBF "
                                       "tábla rekordjai szövegeket tartanak benne.", 0), 0u)
      << boxes->shown[0].text;
  EXPECT_FALSE(dir.exists("atorzs.dbt"));
  EXPECT_EQ(dir.read("atorzs.dbf"), table);
  dir.write("atorzs.dbt", memo);
  EXPECT_FALSE(STRUPD(dir / "atorzs", oldFields(), window.get()));
  EXPECT_EQ(rows().front(), "Aladar|1001|elso megjegyzes|x1");
  // One whose records point nowhere held nothing there: it gets an empty one.
  std::filesystem::remove(dir / "masik.dbt");
  lines.clear();
  EXPECT_FALSE(STRUPD(dir / "masik", {{"NEV", 'C', 8, 0}, {"M", 'M', 10, 0}}, window.get()));
  EXPECT_EQ(line(2), "Minden rendben van.");
  EXPECT_TRUE(dir.exists("masik.dbt"));
  EXPECT_EQ(boxes->shown.size(), 1u);
}

// A group sharing the data directory (umask 002) can write every new table; a table that
// is rebuilt keeps the mode it had, its memo file too.
TEST_F(StrupdTest, NewTablesFollowTheUmaskRebuiltOnesKeepTheirMode) {
  testutil::UmaskGuard umask(002);
  EXPECT_TRUE(STRUPD(dir / "masik", {{"NEV", 'C', 8, 0}, {"M", 'M', 10, 0}}, window.get()));
  EXPECT_EQ(testutil::modeOf(dir / "masik.dbf"), 0664u);
  EXPECT_EQ(testutil::modeOf(dir / "masik.dbt"), 0664u);
  ::chmod((dir / "atorzs.dbf").c_str(), 0600);
  ::chmod((dir / "atorzs.dbt").c_str(), 0640);
  EXPECT_TRUE(STRUPD(dir / "atorzs", {{"NEV", 'C', 12, 0}, {"MEGJ", 'M', 10, 0}}, window.get()));
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(testutil::modeOf(dir / "atorzs.dbf"), 0600u);
  EXPECT_EQ(testutil::modeOf(dir / "atorzs.dbt"), 0640u);
  EXPECT_FALSE(leftovers());
}

// A link, rename or sync of the replacement that fails (a full disk, an I/O error): the old
// files stay, the user reads what failed, nothing of the work table is left.
TEST_F(StrupdTest, FailedReplacementRestoresTheOldFiles) {
  using testfault::WriteFault;
  const std::string dbf = dir.read("atorzs.dbf"), dbt = dir.read("atorzs.dbt");
  const auto wanted = std::vector<db::FieldSpec>{{"NEV", 'C', 12, 0}, {"MEGJ", 'M', 10, 0}};
  auto reset = [&] {
    dir.write("atorzs.dbf", dbf);
    dir.write("atorzs.dbt", dbt);
    dir.write("atorzs1.ntx", "x");
  };
  for (const WriteOp op : {WriteOp::Link, WriteOp::Rename, WriteOp::Sync, WriteOp::Write, WriteOp::Create}) {
    int calls = 0;
    {
      WriteFault count(WriteFault::countOnly(op, dir.path()));
      EXPECT_TRUE(STRUPD(dir / "atorzs", wanted, window.get()));
      calls = WriteFault::seen();
    }
    ASSERT_GT(calls, 0) << static_cast<int>(op);
    for (int at = 1; at <= calls; ++at) {
      SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + ", call " + std::to_string(at));
      reset();
      boxes->shown.clear();
      bool harmless = false;
      {
        WriteFault fault({at, at % 2 ? ENOSPC : EIO, false, op, dir.path()});
        const bool done = STRUPD(dir / "atorzs", wanted, window.get());
        // (a mark's clear once everything it covered is synced loses nothing: the work stands)
        harmless = done && WriteFault::failedOnlyClosesOrRemovals();
        EXPECT_TRUE(!done || harmless) << "a failed write ended as a success";
      }
      if (harmless) continue;
      EXPECT_EQ(dir.read("atorzs.dbf"), dbf);
      EXPECT_EQ(dir.read("atorzs.dbt"), dbt);
      EXPECT_TRUE(dir.exists("atorzs1.ntx"));
      EXPECT_FALSE(leftovers());
      ASSERT_EQ(boxes->shown.size(), 1u);
      EXPECT_NE(boxes->shown[0].text.find(at % 2 ? "etelt a lemez: nincs elég szabad hely a(z) " : "hiba a lemezen"),
                std::string::npos)
          << boxes->shown[0].text;
      expectToldWhole(boxes->shown[0].text);
    }
  }
  // A value that no longer fits stops the rebuild before any file is touched.
  reset();
  boxes->shown.clear();
  EXPECT_FALSE(STRUPD(dir / "atorzs", {{"NEV", 'C', 10, 0}, {"KOD", 'N', 2, 0}}, window.get()));
  for (const auto& b : boxes->shown) EXPECT_EQ(apptest::englishIn(b.text), "") << b.text;
  EXPECT_EQ(rows().size(), 2u);
  EXPECT_EQ(dir.read("atorzs.dbf"), dbf);
  EXPECT_FALSE(leftovers());
}

// A rebuild killed before any step of its replacement: the next start completes it (or
// puts the old files back), and the table reads whole with its memo texts.
TEST_F(StrupdTest, ARebuildKilledAtAnyStepIsMadeWholeByTheNextStart) {
  const std::string dbf = dir.read("atorzs.dbf"), dbt = dir.read("atorzs.dbt");
  const auto wanted = std::vector<db::FieldSpec>{{"NEV", 'C', 12, 0}, {"MEGJ", 'M', 10, 0}};
  int steps = 0;
  kerno::CsereEgyseg::onStep() = [&] { ++steps; };
  EXPECT_TRUE(STRUPD(dir / "atorzs", wanted, window.get()));
  kerno::CsereEgyseg::onStep() = nullptr;
  ASSERT_GE(steps, 4);
  for (int n = 1; n <= steps; ++n) {
    SCOPED_TRACE("killed before step " + std::to_string(n));
    dir.write("atorzs.dbf", dbf);
    dir.write("atorzs.dbt", dbt);
    dir.write("atorzs1.ntx", "x");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      int seen = 0;
      kerno::CsereEgyseg::onStep() = [&] {
        if (++seen == n) ::_exit(9);
      };
      STRUPD(dir / "atorzs", wanted, window.get());
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    const auto done = kerno::felbeszakadtCserek({dir.path()}, kerno::csereFajtak());
    ASSERT_EQ(done.size(), 1u);
    const bool finished = done[0].mod == kerno::Lezaras::Mod::Befejezve;
    EXPECT_TRUE(finished || done[0].mod == kerno::Lezaras::Mod::Visszavonva);
    const std::vector<std::string> rebuilt{"Aladar|elso megjegyzes", "Cecil|harmadik"},
        old{"Aladar|1001|elso megjegyzes|x1", "Cecil|3|harmadik|x3"};
    EXPECT_EQ(rows(), finished ? rebuilt : old);
    EXPECT_EQ(dir.exists("atorzs1.ntx"), !finished) << "the old index goes with the old structure";
    EXPECT_FALSE(leftovers());
  }
}

TEST_F(StrupdTest, TableOpenElsewhereIsNotRebuilt) {
  const std::string before = dir.read("atorzs.dbf");
  static int asked = 0;
  platform::registerFunction("STRUPD_ASKED", 0, 0, 'L', false, [](const platform::Args&) {
    ++asked;
    return Value(true);
  });
  kernotest::whileHeldElsewhere(dir / "atorzs", [&] {
    try {
      EXPECT_FALSE(STRUPD(dir / "atorzs", {{"NEV", 'C', 10, 0}}, window.get(), false, std::string("strupd_asked()")));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  });
  EXPECT_EQ(asked, 1);  // still evaluated
  EXPECT_EQ(dir.read("atorzs.dbf"), before);
}

TEST_F(StrupdTest, ConditionQuietAndKeptIndexes) {
  const std::vector<db::FieldSpec> f = {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}};
  EXPECT_FALSE(STRUPD(dir / "atorzs", f, window.get(), false, std::string("kod == 99")));
  EXPECT_EQ(rows().front(), "Aladar|1001|elso megjegyzes|x1");  // unchanged
  lines.clear();
  status->shown.clear();
  EXPECT_TRUE(STRUPD(dir / "atorzs", f, window.get(), true, std::string("kod == 1001"), false));
  EXPECT_EQ(rows(), (std::vector<std::string>{"Aladar|1001", "Cecil|3"}));
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(status->shown.empty());
  EXPECT_TRUE(dir.exists("atorzs1.ntx"));
}

TEST_F(StrupdTest, DuplicateFieldNameEndsTheProgram) {
  EXPECT_THROW(STRUPD(dir / "nincs", {{"A", 'C', 1, 0}, {"B", 'C', 1, 0}, {"a", 'N', 2, 0}}), kerno::ProgramEnd);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Dupla mezőnév -> Quit. (" + dir.path() + "nincs->A)\r\rA prog kilép!");
  EXPECT_FALSE(dir.exists("nincs.dbf"));
}

// A table another program saved in another code page, or whose memo file was cut short,
// reads wrong (every accented letter another, memos gone): the check tells it naming the
// file, before anything of it is written or its indexes are kept. Our mark, none at all,
// and a memo file whose last block lacks only its padding pass; one cut inside its last
// block, through the last memo's text, does not.
TEST_F(StrupdTest, ATableInAnotherCodePageOrWithACutMemoFileEndsTheProgramNamingIt) {
  const std::string before = dir.read("atorzs.dbf"), memo = dir.read("atorzs.dbt");
  ASSERT_GT(memo.size(), 1024u);
  // The end mark of the last memo, in the last block: a cut there takes the text's end.
  std::size_t lastEnd = memo.find_last_of('\x1A');
  while (lastEnd > 0 && memo[lastEnd - 1] == '\x1A') --lastEnd;
  ASSERT_GT(lastEnd, memo.size() - 512);
  struct Case {
    const char* what;
    int mark;          // byte 29 of the table's header
    std::size_t dbt;   // the memo file's length kept
    std::string told;  // in the box, "" when the check passes
  };
  const std::vector<Case> cases = {
      {"cp1250", 0xC8, memo.size(), dir.path() + "atorzs.dbf: a táblát egy másik program 1250-es kódlappal írta (a fejléc kódlapjele 0xC8)"},
      {"cp1252", 0x03, memo.size(), dir.path() + "atorzs.dbf: a táblát egy másik program 1252-es kódlappal írta (a fejléc kódlapjele 0x03)"},
      {"memo cut in half", 0x64, memo.size() / 2, dir.path() + "atorzs.dbt: a megjegyzésfájl csonka: a fejléce szerint " + std::to_string(memo.size()) + " bájtos, de csak " + std::to_string(memo.size() / 2) + " bájt"},
      {"memo cut inside its last block", 0x64, lastEnd, dir.path() + "atorzs.dbt: a megjegyzésfájl csonka: az utolsó blokkja " + std::to_string(lastEnd % 512) + " bájtnál megszakad"},
      {"ours", 0x64, memo.size(), ""},
      {"no mark", 0x00, memo.size(), ""},
      {"last block short", 0x64, memo.size() - 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string table = before;
    table[29] = static_cast<char>(c.mark);
    dir.write("atorzs.dbf", table);
    dir.write("atorzs.dbt", memo.substr(0, c.dbt));
    boxes->shown.clear();
    if (c.told.empty()) {
      EXPECT_FALSE(STRUPD(dir / "atorzs", oldFields(), window.get()));
      EXPECT_TRUE(boxes->shown.empty());
      continue;
    }
    EXPECT_THROW(STRUPD(dir / "atorzs", {{"NEV", 'C', 20, 0}, {"KOD", 'N', 4, 0}, {"MEGJ", 'M', 10, 0}}, window.get()),
                 kerno::ProgramEnd);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text.rfind(c.told, 0), 0u) << boxes->shown[0].text;
    EXPECT_NE(boxes->shown[0].text.find("mentést"), std::string::npos);
    EXPECT_EQ(dir.read("atorzs.dbf"), table) << "the table is left as it is";
    EXPECT_TRUE(dir.exists("atorzs1.ntx"));
  }
}

TEST_F(StrupdTest, CatalogueGetsItsOwnIndexRebuilt) {
  EXPECT_TRUE(STRUPD(catDir() + "ntx", {{"DBF", 'C', 8, 0}, {"NTX", 'C', 8, 0}, {"KULCS", 'C', 250, 0},
                                        {"PACKTILT", 'L', 1, 0}}));
  EXPECT_TRUE(std::filesystem::exists(catDir() + "ntx.ntx"));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, catDir() + "ntx", "C", true, true));
  ASSERT_TRUE(db::ORDLISTADD(catDir() + "ntx.ntx"));
  EXPECT_EQ(db::INDEXKEY(1), "dbf+ntx");
  EXPECT_TRUE(db::DBSEEK(Value("MASIK")));
}

// Another workstation that starts while a table is being rebuilt looks for the table by
// name at any moment: it must always find it, and find it held, never missing (it would
// stop the program, or make a new empty table over the records).
TEST_F(StrupdTest, TableNameNeverGoesMissingWhileItIsReplaced) {
  const std::string path = dir / "atorzs";
  std::vector<std::pair<int, int>> seen;  // step, what another process found
  int step = 0;
  kerno::CsereEgyseg::onStep() = [&] {
    ++step;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      platform::ErrorScope quiet([](platform::ErrorObject&) { return Value(false); });
      if (!platform::sys::FILE(path + ".dbf")) ::_exit(1);
      db::DBSELECTAREA(0);
      ::_exit(db::DBUSEAREA(true, std::nullopt, path, "OTHER", true, true) && db::USED() ? 2 : 0);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    seen.emplace_back(step, WIFEXITED(st) ? WEXITSTATUS(st) : -1);
  };
  EXPECT_TRUE(STRUPD(path, {{"NEV", 'C', 12, 0}, {"MEGJ", 'M', 10, 0}}, window.get()));
  ASSERT_GE(seen.size(), 4u);
  for (const auto& [n, found] : seen) EXPECT_EQ(found, 0) << "step " << n << " - 0: found and held, 1: missing, 2: opened";
  EXPECT_EQ(rows(), (std::vector<std::string>{"Aladar|elso megjegyzes", "Cecil|harmadik"}));
  EXPECT_FALSE(leftovers());
}

TEST_F(StrupdTest, NewTableNeverReplacesOneMadeMeanwhileElsewhere) {
  const std::string path = dir / "uj";
  kerno::CsereEgyseg::onStep() = [&] { makeTable(path, {{"NEV", 'C', 10, 0}}, {{Value("masiktol")}}); };
  EXPECT_FALSE(STRUPD(path, {{"NEV", 'C', 10, 0}}, window.get()));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, path, "UJ", true, true));
  EXPECT_EQ(db::LASTREC(), 1);
  db::DBCLOSEAREA();
  EXPECT_FALSE(leftovers());
  EXPECT_TRUE(boxes->shown.empty());
}

// A new table's files reach the disk under their work names before the table takes its
// name, so a power cut never leaves the name over a file the disk never got; its folder is
// synced once, when the tables made together are done, and the table never again.
TEST_F(StrupdTest, ANewTablesFilesReachTheDiskBeforeItsNameAndItsFolderOnceAtTheEnd) {
  struct Call {
    WriteOp op;
    std::string path;
  };
  static std::vector<Call> calls;
  calls.clear();
  platform::sys::writeFaultHook = [](WriteOp op, const std::string& path) -> platform::sys::InjectedFault {
    if (op == WriteOp::Sync || op == WriteOp::Link || op == WriteOp::Rename) calls.push_back({op, path});
    return {};
  };
  {
    kerno::NewTablesTogether together;
    EXPECT_TRUE(STRUPD(dir / "uj1", {{"NEV", 'C', 8, 0}}));
    EXPECT_TRUE(STRUPD(dir / "uj2", {{"NEV", 'C', 8, 0}, {"M", 'M', 10, 0}}));
    EXPECT_FALSE(together.finish());
  }
  platform::sys::writeFaultHook = nullptr;
  const auto ext = [](const std::string& p) {
    const std::size_t dot = p.find_last_of('.'), slash = p.find_last_of('/');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : p.substr(dot);
  };
  std::set<std::string> synced;  // the extensions of the work files synced since the last move
  int folderSyncs = 0;
  for (const Call& c : calls) {
    // An index built on the way, its contents synced in its own work folder before its name.
    if (ext(c.path) == ".ntx" || (ext(c.path) != ".dbf" && ext(c.path) != ".dbt" && c.op != WriteOp::Sync)) continue;
    const bool inWork = c.path.find("/.strupd-") != std::string::npos;
    if (c.op == WriteOp::Sync) {
      if (inWork) synced.insert(ext(c.path));
      else if (c.path.back() == '/' || std::filesystem::is_directory(c.path)) ++folderSyncs;
      else ADD_FAILURE() << "synced under its name: " << c.path;
      continue;
    }
    EXPECT_FALSE(inWork) << c.path;
    EXPECT_TRUE(synced.count(ext(c.path))) << c.path << " took its name before its file reached the disk";
    synced.erase(ext(c.path));
  }
  EXPECT_EQ(folderSyncs, 1);
  EXPECT_TRUE(dir.exists("uj1.dbf"));
  EXPECT_TRUE(dir.exists("uj2.dbt"));
  EXPECT_FALSE(leftovers());
}

// A write, sync, link or rename of a new table's making that fails (a full disk, an I/O
// error, a write cut short): no table takes the name (but for a failed making of its mark
// file or sync of the folder after it did: the table stands whole then), the user reads what failed, nothing of the
// work table is left, and the next try with room makes the table whole.
TEST_F(StrupdTest, ANewTableWhoseWriteFailsIsNotThereAndTheNextTryMakesIt) {
  using testfault::WriteFault;
  const std::vector<db::FieldSpec> wanted{{"NEV", 'C', 8, 0}, {"M", 'M', 10, 0}};
  const auto remove = [&] {
    for (const char* f : {"uj.dbf", "uj.dbt"}) std::filesystem::remove(dir / f);
  };
  // The catalogue's index is built by the first making: counted apart from every later one.
  EXPECT_TRUE(STRUPD(dir / "elso", wanted, window.get()));
  for (const WriteOp op : {WriteOp::Create, WriteOp::Write, WriteOp::Sync, WriteOp::Rename, WriteOp::Link}) {
    int calls = 0;
    {
      WriteFault count(WriteFault::countOnly(op, dir.path()));
      EXPECT_TRUE(STRUPD(dir / "uj", wanted, window.get()));
      calls = WriteFault::seen();
    }
    remove();
    for (int at = 1; at <= calls; ++at) {
      SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + ", call " + std::to_string(at));
      boxes->shown.clear();
      {
        WriteFault::Plan plan{at, at % 2 ? ENOSPC : EIO, false, op, dir.path()};
        if (op == WriteOp::Write && at % 3 == 0) plan.answer = testfault::FaultAnswer::Part;
        WriteFault fault(plan);
        EXPECT_FALSE(STRUPD(dir / "uj", wanted, window.get()));
      }
      // Only the making of its in-flight mark file and the sync of the folder come after the
      // table took its name: the table stands whole then (its files reached the disk first),
      // and only its name (or its mark file, which its first writer makes) may not have.
      const bool folderSync = (op == WriteOp::Sync || op == WriteOp::Create) && at == calls;
      EXPECT_EQ(dir.exists("uj.dbf"), folderSync);
      EXPECT_FALSE(leftovers());
      ASSERT_EQ(boxes->shown.size(), 1u);
      EXPECT_NE(boxes->shown[0].text.find(at % 2 ? "etelt a lemez" : "hiba a lemezen"), std::string::npos)
          << boxes->shown[0].text;
      expectToldWhole(boxes->shown[0].text);
      if (!folderSync) { EXPECT_TRUE(STRUPD(dir / "uj", wanted, window.get())); }
      ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "uj", "UJ", true, true));
      EXPECT_EQ(db::FCOUNT(), 2);
      db::DBCLOSEAREA();
      remove();
    }
  }
}

// The index files go wherever the table lies by the directory settings (the saved-list
// directory too); a same-named table elsewhere (a copy) leaves the real table's alone.
TEST_F(StrupdTest, IndexFilesGoBesideTheirTableInItsOwnDirectory) {
  const std::string lists = dir / "lista/", copies = dir / "masolat/";
  dir.mkdir("lista");
  dir.mkdir("masolat");
  platform::setPub("pub_listaut", lists);
  makeCatalogue({{"LISTATAR", "LISTATA1", "nev"}, {"ATORZS", "ATORZS1", "nev"}});
  makeTable(lists + "listatar", {{"NEV", 'C', 10, 0}});
  makeTable(copies + "atorzs", {{"NEV", 'C', 10, 0}});
  dir.write("lista/listata1.ntx", "x");
  const std::vector<db::FieldSpec> wider = {{"NEV", 'C', 12, 0}};
  EXPECT_TRUE(STRUPD(lists + "listatar", wider));
  EXPECT_FALSE(dir.exists("lista/listata1.ntx"));
  EXPECT_TRUE(STRUPD(copies + "atorzs", wider));
  EXPECT_TRUE(dir.exists("atorzs1.ntx"));
}

}  // namespace

// A replacement of a file that also makes a new one, killed before the new one's move; its
// old file put back and the new one's work copy gone (as a failed move and a list removal
// that fails too leave them), and another workstation has made that new name since: the
// next start undoes the unit and never takes the other workstation's file for the unit's
// move (a target without an old file is the unit's only when it is the unit's new file).
TEST_F(StrupdTest, TheStartNeverRemovesAFileAnotherWorkstationMadeUnderANewNameOfTheUnit) {
  dir.write("regi.txt", "regi");
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    kerno::CsereEgyseg unit("proba", dir.path());
    {
      std::ofstream(unit.mappa() + "regi.uj") << "uj tartalom";
      std::ofstream(unit.mappa() + "uj.uj") << "uj fajl";
    }
    unit.hozzaad(dir / "regi.txt", unit.mappa() + "regi.uj");
    unit.hozzaad(dir / "uj.txt", unit.mappa() + "uj.uj");
    int seen = 0;
    kerno::CsereEgyseg::onStep() = [&] {
      if (++seen == 3) ::_exit(9);  // the old file's second name, its move, then the new one's move
    };
    (void)unit.vegrehajt();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  std::string folder;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(".proba-", 0) == 0) folder = e.path().string() + "/";
  ASSERT_FALSE(folder.empty());
  std::ifstream list(folder + "lista");
  for (std::string line; std::getline(list, line);) {
    std::vector<std::string> f;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      f.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (f.size() < 4 || f[0] != "L") continue;
    if (f[1] == "regi.txt") std::filesystem::rename(folder + f[3], dir / "regi.txt");
    if (f[1] == "uj.txt") std::filesystem::remove(folder + f[2]);
  }
  dir.write("uj.txt", "masik munkaallomase");
  const auto done = kerno::felbeszakadtCserek({dir.path()}, {"proba"});
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].mod, kerno::Lezaras::Mod::Visszavonva);
  EXPECT_EQ(dir.read("regi.txt"), "regi");
  ASSERT_TRUE(dir.exists("uj.txt"));
  EXPECT_EQ(dir.read("uj.txt"), "masik munkaallomase");
}

namespace {

// The memo texts of a table whose records' pointers were changed from outside: two records
// naming one text, or one naming a block inside another record's text, are told as texts
// claimed twice; each record's own text is none of that.
TEST_F(StrupdTest, AMemoTextClaimedByTwoRecordsIsTold) {
  makeTable(dir / "level", {{"MEGJ", 'M', 10, 0}}, {{Value(std::string(700, 'a'))}, {Value("b")}});
  const std::string dbf = dir.path() + "level.dbf", dbt = dir.path() + "level.dbt";
  const std::string table = dir.read("level.dbf");
  const std::size_t header = static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8;
  const std::size_t second = header + 11 + 1;  // record 2's flag byte, then its pointer
  ASSERT_EQ(table.substr(second, 10), "         3") << "the first text takes two blocks";
  EXPECT_EQ(kerno::sharedMemoText(dbf, dbt), "");
  struct Case {
    const char* pointer;
    std::string told;
  };
  for (const Case& c : {Case{"         1", "a(z) 1. és a(z) 2. rekord ugyanarra a szövegre (a megjegyzésfájl 1. blokkjára) mutat"},
                        Case{"         2", "a(z) 1. rekord szövege belenyúlik a(z) 2. rekordéba (a megjegyzésfájl 2. blokkjába)"}}) {
    SCOPED_TRACE(c.pointer);
    std::string changed = table;
    changed.replace(second, 10, c.pointer);
    dir.write("level.dbf", changed);
    EXPECT_EQ(kerno::sharedMemoText(dbf, dbt), c.told + ": az egyik szöveg mentése felülírná a másikat.");
  }
}

}  // namespace

namespace {

// A FIFO put under a file of the update's work folder while it works there (by another
// process of the user, as the folder is private): what stands there never takes the table's
// place, and the clerk reads that a special file stood there, under the names he knows, with
// its removal as what to do, not a missing file nor a disk to mend.
TEST_F(StrupdTest, AFifoUnderAFileOfTheWorkFolderIsToldAsWhatItIs) {
  const std::string dbf = dir.read("atorzs.dbf"), dbt = dir.read("atorzs.dbt");
  std::vector<db::FieldSpec> wider = oldFields();
  wider[0].len = 12;
  int swaps = 0;
  // At every point of the work where a file stands in the work folder, each file in turn.
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    for (const char* f : {"atorzs.dbf", "atorzs.dbt", "atorzs1.ntx"}) std::filesystem::remove(dir / f);
    dir.write("atorzs.dbf", dbf);
    dir.write("atorzs.dbt", dbt);
    dir.write("atorzs1.ntx", "x");
    boxes->shown.clear();
    int seen = 0;
    std::string fifo;
    platform::sys::heldFolderHook() = [&](const std::string& held) {
      if (!fifo.empty() || held.find(".strupd-") == std::string::npos) return;
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(held, ec)) {
        if (!e.is_regular_file() || e.path().filename().string()[0] == '.' || ++seen != at) continue;
        fifo = e.path().filename().string();
        std::filesystem::remove(e.path());
        ::mkfifo(e.path().c_str(), 0600);
        return;
      }
    };
    bool done = true;
    try {
      done = STRUPD(dir / "ATORZS", wider, window.get());
    } catch (const std::exception& e) {
      ADD_FAILURE() << "raised: " << e.what();
    }
    platform::sys::heldFolderHook() = nullptr;
    db::DBCLOSEALL();
    if (fifo.empty()) break;
    ++swaps;
    SCOPED_TRACE(fifo);
    if (done) continue;  // the file was done with before the FIFO came
    EXPECT_EQ(dir.read("atorzs.dbf"), dbf);
    EXPECT_EQ(dir.read("atorzs.dbt"), dbt);
    ASSERT_FALSE(boxes->shown.empty());
    const std::string told = boxes->shown.back().text;
    // Named where the clerk is to remove it, or else as the clerk knows it: the data file
    // the work file was to replace.
    EXPECT_TRUE(told.find(fifo + ": ") != std::string::npos ||
                told.find("atorzs" + fifo.substr(fifo.rfind('.')) + ": ") != std::string::npos)
        << told;
    EXPECT_NE(told.find("hivatkozás (link) vagy különleges fájl"), std::string::npos) << told;
    for (const char* never : {"nem található", "lemez hibájának", "/proc/self/fd"})
      EXPECT_EQ(told.find(never), std::string::npos) << never << ": " << told;
    expectToldWhole(told);
  }
  EXPECT_GT(swaps, 1);
}

}  // namespace
