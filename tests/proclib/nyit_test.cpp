// Opening tables by name: directories, catalogue lookup and index order, the failures, and
// waiting for a table another workstation holds.

#include <atomic>
#include <stdexcept>
#include <thread>

#include "kernotest.h"
#include "otherprocess.h"
#include "pinnedday.h"
#include "platform/db/holders.h"
#include "platform/db/inflight.h"
#include "platform/sys/winapi.h"
#include "platform/time/dates.h"
#include "platform/core/memvar.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/table/indexgen.h"
#include "proclib/table/nyit.h"
#include "proclib/table/progend.h"
#include "proclib/syssvc/error_sys.h"

namespace {

namespace db = platform::db;
using kerno::NYIT;
using platform::Value;

class NyitTest : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    makeTable(dir / "atorzs", {{"NEV", 'C', 10, 0}, {"KOD", 'N', 4, 0}},
              {{Value("Cecil"), Value(3)}, {Value("Aladar"), Value(1)}, {Value("Bela"), Value(2)}});
  }
  // Builds an index file of a table on a key (the table opened exclusively for it).
  void buildIndex(const std::string& table, const std::string& index, const std::string& key) {
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / table, "BUILD", false, false));
    kerno::INDEXGEN(key, dir / index);
    db::DBCLOSEAREA();
  }
  // Another workspace (its own thread) opens the table, shared or not, and keeps it open
  // until release is set; returned once it has it open.
  std::thread holdElsewhere(bool shared, std::atomic<bool>& release) {
    std::atomic<bool> opened{false};
    std::thread other([this, shared, &opened, &release] {
      db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "HOLD", shared, false);
      opened = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      db::DBCLOSEALL();
    });
    while (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return other;
  }
  void threeIndexes() {
    // Entered out of name order; the lower-case row and the empty index name never count.
    makeCatalogue({{"ATORZS", "ATORZS2", "nev"},
                   {"ATORZS", "ATORZS1", "str(kod,4)"},
                   {"atorzs", "ATORZS9", "nev"},
                   {"ATORZS", "", ""},
                   {"ATORZS", "ATORZS3", "upper(nev)+'x'"},
                   {"MENUFILE", "MENUF1", "nev"}});
    buildIndex("atorzs", "atorzs2", "nev");
    buildIndex("atorzs", "atorzs1", "str(kod,4)");
    buildIndex("atorzs", "atorzs3", "upper(nev)+'x'");
  }
};

TEST_F(NyitTest, AttachesIndexesInNameOrderFirstControlling) {
  threeIndexes();
  ASSERT_FALSE(dir.exists("ntxdir/ntx.ntx"));
  db::DBSELECTAREA(5);
  ASSERT_TRUE(NYIT(0, "  atorzs "));
  EXPECT_EQ(db::ALIAS(), "ATORZS");
  EXPECT_EQ(db::SELECT(), 1);  // the lowest free area
  ASSERT_EQ(db::ORDCOUNT(), 3);
  EXPECT_EQ(db::ORDNAME(1), "ATORZS1");
  EXPECT_EQ(db::ORDNAME(2), "ATORZS2");
  EXPECT_EQ(db::ORDNAME(3), "ATORZS3");
  EXPECT_EQ(db::INDEXORD(), 1);
  EXPECT_EQ(db::fieldGetByName("NEV").text(), "Aladar    ");  // top in order 1 (kod)
  // The catalogue's own index was built; the catalogue area is closed again.
  EXPECT_TRUE(dir.exists("ntxdir/ntx.ntx"));
  EXPECT_EQ(db::SELECT("ntx"), 0);
  EXPECT_TRUE(boxes->shown.empty());
  // A successful open is not followed by a pause: it would only keep the user waiting.
  EXPECT_TRUE(waits.empty());
}

TEST_F(NyitTest, OwnAliasExclusiveAndTableWithoutRows) {
  makeCatalogue({{"MENUFILE", "MENUF1", "nev"}});
  ASSERT_TRUE(NYIT(0, "ATORZS", true, std::string("mf")));
  EXPECT_EQ(db::ALIAS(), "MF");
  EXPECT_EQ(db::ORDCOUNT(), 0);
  EXPECT_FALSE(db::Workspace::current().currentArea().shared());
  // An alias names the area to open in: the table there is closed by the open.
  ASSERT_TRUE(NYIT(Value("mf"), "atorzs"));
  EXPECT_EQ(db::ALIAS(), "ATORZS");
  EXPECT_TRUE(db::Workspace::current().currentArea().shared());
}

// An open by name looks at the table's name once where the catalogue found it: the open
// that follows does not ask again whether it is there, nor looks again for the name in its
// other case (the catalogue's "ATORZS" is atorzs.dbf): it opens the file the look at the
// table's mark file found. (INXNYIT called by itself still asks, and says so when it is
// missing.)
TEST_F(NyitTest, TheTableFoundInTheCatalogueIsNotLookedForAgain) {
  threeIndexes();
  ASSERT_TRUE(NYIT(0, "ATORZS"));  // the catalogue's index built
  db::DBCLOSEAREA();
  const std::uint64_t before = platform::path::nameLooks();
  ASSERT_TRUE(NYIT(0, "ATORZS"));
  EXPECT_LE(platform::path::nameLooks() - before, 20u) << "21 when the open looks for the name in another case again, 24 when it asks whether it is there";
  EXPECT_EQ(db::ORDCOUNT(), 3);
  db::DBCLOSEAREA();
  EXPECT_FALSE(kerno::INXNYIT(dir / "nincs", "", false, std::nullopt, false));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, dir.path() + "NINCS.DBF fájl nincs meg!");
}

// A shared open looks at the table's mark file once: the look before the open (whether a
// killed writer's change mark is left) serves the open's own (a gone appender's records past
// the count, cut off, its append mark cleared). Where a change mark is left the repair runs
// as ever: the indexes built anew and the mark file gone.
TEST_F(NyitTest, ASharedOpenLooksAtTheMarkFileOnce) {
  threeIndexes();
  kerno::CatalogueKept kept;  // so that the table's are the only mark files looked at
  ASSERT_TRUE(NYIT(0, "ATORZS"));  // the catalogue's index built
  db::DBCLOSEAREA();
  const std::string sound = dir.read("atorzs.dbf");
  const std::size_t recordLen = static_cast<unsigned char>(sound[10]) | static_cast<unsigned char>(sound[11]) << 8;
  struct Case {
    char mark;
    bool repaired;
  };
  for (const Case c : {Case{'\2', false}, Case{'\3', true}}) {
    SCOPED_TRACE(c.repaired ? "a change mark left too" : "an append mark alone");
    std::string bytes = sound;
    bytes[4] = 2;  // the third record past the count
    dir.write("atorzs.dbf", bytes);
    dir.write("atorzs.ntm", std::string(1, c.mark));  // no live writer holds it
    const std::uint64_t opens = db::markFileOpens();
    ASSERT_TRUE(NYIT(0, "ATORZS"));
    if (!c.repaired) EXPECT_EQ(db::markFileOpens() - opens, 1u);
    EXPECT_EQ(db::LASTREC(), 2);
    EXPECT_EQ(db::ORDCOUNT(), 3);
    db::DBCLOSEAREA();
    EXPECT_EQ(dir.size("atorzs.dbf"), sound.size() - recordLen) << "the gone append cut off";
    if (c.repaired) EXPECT_FALSE(dir.exists("atorzs.ntm"));
    else EXPECT_EQ(dir.read("atorzs.ntm"), std::string(1, '\0'));
  }
}

TEST_F(NyitTest, DirectoryRuleComparesWholeNames) {
  platform::setPub("pub_menu", "MENUFILE");
  platform::setPub("pub_ntx", "NTX");
  platform::setPub("pub_lista", "DOCUMENT");
  platform::setPub("pub_glista", "GRAFTAR");
  platform::setPub("pub_ut", "/d/");
  platform::setPub("pub_menuut", "/m/");
  platform::setPub("pub_ntxut", "/n/");
  platform::setPub("pub_listaut", "/l/");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"menufile", "/m/"}, {" Document ", "/l/"}, {"GRAFTAR", "/l/"}, {"ntx", "/n/"},
      {"MENUFILE2", "/d/"}, {"MENU", "/d/"},       {"atorzs", "/d/"}};
  for (const auto& [name, want] : cases) EXPECT_EQ(kerno::tableDirectory(name), want) << name;
}

TEST_F(NyitTest, MissingIndexClosesEveryAreaAndSelectsAreaOne) {
  threeIndexes();
  std::filesystem::remove(dir / "atorzs2.ntx");
  makeTable(dir / "other", {{"X", 'C', 1, 0}});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "other", "OTHER", true, false));
  db::DBSELECTAREA(7);
  EXPECT_FALSE(NYIT(0, "atorzs"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].routine, "HIBAUZ");
  EXPECT_EQ(boxes->shown[0].text.rfind(dir.path() + "ATORZS2 index fájl nincs meg!;" + dir.path() + "ATORZS2.ntx: ", 0), 0u)
      << boxes->shown[0].text;
  EXPECT_NE(boxes->shown[0].text.find(";Teendő: építse újra az indexeket"), std::string::npos) << boxes->shown[0].text;
  EXPECT_EQ(boxes->shown[0].title, "Hiba!");
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  EXPECT_EQ(db::SELECT(), 1);
}

// Names from the catalogue or from data only name files in the table's directory, even
// where the file a climbing name points at exists.
TEST_F(NyitTest, NamesLeavingTheDirectoryCountAsMissing) {
  dir.mkdir("adat");
  platform::setPub("pub_ut", dir / "adat/");
  makeTable(dir / "adat/atorzs", {{"NEV", 'C', 10, 0}}, {{Value("A")}});
  buildIndex("atorzs", "zz", "nev");  // beside the data directory: "../zz" from inside it
  makeCatalogue({{"ATORZS", "../zz", "nev"}});
  db::DBSELECTAREA(7);
  EXPECT_FALSE(NYIT(0, "atorzs"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text.rfind(dir.path() + "adat/../zz index fájl nincs meg!;", 0), 0u) << boxes->shown[0].text;
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  EXPECT_EQ(db::SELECT(), 1);

  boxes->shown.clear();
  EXPECT_THROW(NYIT(0, "../atorzs"), kerno::ProgramEnd);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text.rfind(dir.path() + "adat/../ATORZS adatállomány nem található!;", 0), 0u)
      << boxes->shown[0].text;
}

// The box says the open's line, then the file as the clerk knows it, what stands and what to
// do; the call levels go with the program's end (its log), not to the clerk.
TEST_F(NyitTest, MissingTableEndsTheProgramToldForTheClerk) {
  makeCatalogue({});
  std::string reason;
  try {
    NYIT(0, "szamla");
    FAIL() << "the program should end";
  } catch (const kerno::ProgramEnd& e) {
    reason = e.what();
  }
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string& t = boxes->shown[0].text;
  EXPECT_EQ(t.rfind(dir.path() + "SZAMLA adatállomány nem található!;" + dir.path() + "szamla.dbf: ", 0), 0u) << t;
  EXPECT_NE(t.find(";Teendő: tegye vissza a táblát"), std::string::npos) << t;
  EXPECT_EQ(t.find("NYIT("), std::string::npos) << t;
  EXPECT_NE(reason.find("\rNYIT("), std::string::npos) << reason;
}

TEST_F(NyitTest, FifteenIndexesOpenASixteenthEndsTheProgram) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 1; i <= 15; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "AT%02d", i);
    rows.push_back({"ATORZS", n, "nev"});
  }
  makeCatalogue(rows);
  for (const auto& r : rows) buildIndex("atorzs", platform::LOWER(r[1]), "nev");
  ASSERT_TRUE(NYIT(0, "atorzs"));
  EXPECT_EQ(db::ORDCOUNT(), 15);
  db::DBCLOSEALL();

  rows.push_back({"ATORZS", "AT16", "nev"});
  std::filesystem::remove(catDir() + "ntx.dbf");
  std::filesystem::remove(catDir() + "ntx.ntx");
  makeCatalogue(rows);
  EXPECT_THROW(NYIT(0, "atorzs"), kerno::ProgramEnd);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, "Max. 15 Index nyitható! (" + dir.path() + "ATORZS)");
}

TEST_F(NyitTest, CatalogueKeptOpenByTheCallerStaysOnItsRecord) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 9; ++i) rows.push_back({"T" + std::to_string(i), "", ""});
  rows.push_back({"ATORZS", "ATORZS1", "str(kod,4)"});
  makeCatalogue(rows);
  buildIndex("atorzs", "atorzs1", "str(kod,4)");
  ASSERT_TRUE(NYIT(0, "atorzs"));  // builds the catalogue's own index
  db::DBCLOSEALL();
  ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, catDir() + "ntx", "ntx", true, true));
  db::DBGOTO(7);
  ASSERT_TRUE(NYIT(0, "atorzs"));
  EXPECT_EQ(db::ORDCOUNT(), 1);
  db::DBSELECTAREA(std::string_view("ntx"));
  EXPECT_EQ(db::RECNO(), 7);
  EXPECT_EQ(db::ORDCOUNT(), 1);  // its own index is its only order now
}

// A task that opens many tables keeps the catalogue open between the opens: an index row
// another workstation adds meanwhile still counts at the next open, and the catalogue goes
// when the task's scope ends, leaving the selected area as it was.
TEST_F(NyitTest, ACatalogueKeptForManyOpensStillReadsWhatChangesMeanwhile) {
  makeCatalogue({{"ATORZS", "ATORZS1", "str(kod,4)"}});
  buildIndex("atorzs", "atorzs1", "str(kod,4)");
  buildIndex("atorzs", "atorzs2", "nev");
  {
    kerno::CatalogueKept kept;
    ASSERT_TRUE(NYIT(0, "atorzs"));
    EXPECT_EQ(db::ORDCOUNT(), 1);
    EXPECT_NE(db::SELECT("ntx"), 0);
    std::thread other([&] {
      ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, catDir() + "ntx", "CAT", true, false));
      db::ORDLISTADD(catDir() + "ntx.ntx");
      ASSERT_TRUE(db::DBAPPEND());
      db::fieldPutByName("DBF", Value("ATORZS"));
      db::fieldPutByName("NTX", Value("ATORZS2"));
      db::fieldPutByName("KULCS", Value("nev"));
      db::DBCOMMIT();
      db::DBCLOSEALL();
    });
    other.join();
    ASSERT_TRUE(NYIT(Value("atorzs"), "atorzs"));
    EXPECT_EQ(db::ORDCOUNT(), 2);
    db::DBSELECTAREA(9);
  }
  EXPECT_EQ(db::SELECT("ntx"), 0);
  EXPECT_EQ(db::SELECT(), 9);
  EXPECT_NE(db::SELECT("atorzs"), 0);
}

// A table that cannot be opened for what its file holds (a record count beyond the end of
// the file, as a cut killed half way once left) is reported and given up at once: nobody
// holds it, so neither waiting nor retrying (which a user answering the error with its
// first button, Retry, would do for ever) can open it.
TEST_F(NyitTest, DamagedTableIsReportedNotRetried) {
  struct FirstButton : kerno::MessageBoxPresenter {
    std::vector<kerno::MessageBoxRequest> shown;
    int show(const kerno::MessageBoxRequest& b) override {
      shown.push_back(b);
      if (shown.size() > 20) throw std::runtime_error("the same box again and again: " + b.text);
      return 1;
    }
  };
  auto answers = std::make_shared<FirstButton>();
  kerno::setMessageBoxPresenter(answers);
  std::string bytes = dir.read("atorzs.dbf");
  bytes[4] = 40;  // 40 records, 3 in the file
  dir.write("atorzs.dbf", bytes);
  waitHook = [&](int) {
    if (waits.size() > 20) throw std::runtime_error("still waiting for a damaged table");
  };
  db::DBSELECTAREA(7);
  EXPECT_FALSE(kerno::INXNYIT(dir / "atorzs", "", false));
  EXPECT_TRUE(waits.empty());
  ASSERT_EQ(answers->shown.size(), 1u);
  EXPECT_EQ(answers->shown[0].routine, "HIBAUZ");
  const std::string& text = answers->shown[0].text;
  // The table's own line first, then the describer's: the file, the cause in Hungarian, that
  // nothing changed, and the way back to a sound table; no line of the engine's.
  EXPECT_EQ(text.rfind(dir.path() + "ATORZS.DBF fájl nem nyitható!;", 0), 0u) << text;
  EXPECT_NE(text.find("sérült tábla: a fejléce szerint 40 rekordja van, de a fájlban csak 3 fér el"), std::string::npos) << text;
  EXPECT_NE(text.find(";A tábla nem nyílt meg, az adatain nem változott semmi.;"), std::string::npos) << text;
  EXPECT_NE(text.find(";Teendő: tegye vissza a táblát a legutóbbi jó mentésből"), std::string::npos) << text;
  for (const char* never : {"Error", "error", "cannot", "damaged", "record count"})
    EXPECT_EQ(text.find(never), std::string::npos) << never << ": " << text;
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  EXPECT_EQ(db::SELECT(), 1);
  // Wanted alone for a moment (an undo's cut), then shared: the shared open reports it.
  makeCatalogue({});
  answers->shown.clear();
  EXPECT_FALSE(kerno::NYIT_ALONE("atorzs"));
  EXPECT_TRUE(answers->shown.empty());
  EXPECT_FALSE(NYIT(0, "atorzs"));
  ASSERT_EQ(answers->shown.size(), 1u);
  EXPECT_EQ(answers->shown[0].text.rfind(dir.path() + "ATORZS.DBF fájl nem nyitható!;", 0), 0u);
  EXPECT_NE(answers->shown[0].text.find(";Teendő: "), std::string::npos);
  EXPECT_TRUE(waits.empty());
}

TEST_F(NyitTest, WaitsWhileAnotherWorkstationHoldsTheTable) {
  makeCatalogue({});
  // Another workspace (its own thread) holds the table exclusively until told to let go.
  std::atomic<bool> release{false};
  std::thread other = holdElsewhere(false, release);
  const std::string busy = dir.path() + "ATORZS.DBF: a fájl foglalt, kérem várjon!";
  waitHook = [&](int) {
    if (status->count(busy) == 3 && !release) {
      release = true;
      other.join();
    }
  };
  EXPECT_TRUE(NYIT(0, "atorzs"));
  if (other.joinable()) {
    release = true;
    other.join();
  }
  // Released during the pause after the fourth refused attempt: four texts, then the open.
  EXPECT_EQ(status->count(busy), 4);
  for (const auto& s : status->shown) {
    if (s.text == busy) {
      EXPECT_EQ(s.displayTime, 500);
    }
  }
}

// An exclusive open that waits for other workstations to leave the table (a list or a form
// open on it) tells so in a box once the wait has gone on for a few seconds: the user may
// give up, which ends the program; nothing of the table is open then.
TEST_F(NyitTest, AnExclusiveOpenWaitingForOthersIsToldInABoxThatLetsTheUserGiveUp) {
  makeCatalogue({});
  std::atomic<bool> release{false};
  std::thread other = holdElsewhere(true, release);
  boxes->answers = {2};
  EXPECT_THROW(NYIT(0, "atorzs", true), kerno::ProgramEnd);
  release = true;
  other.join();
  EXPECT_EQ(waits.size(), 15u) << "three seconds waited before the box";
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text.rfind(dir.path() + "ATORZS.DBF: ez a feladat csak egyedül dolgozhat a táblával, de "
                                       "egy másik munkaállomáson is nyitva van (egy feladata vagy ablaka használja, "
                                       "vagy éppen indul), a program vár, amíg felszabadul (eddig 3 másodperce).", 0),
            0u)
      << boxes->shown[0].text;
  EXPECT_FALSE(db::USED());
  // The work that waits names itself.
  boxes->shown.clear();
  boxes->answers = {2};
  waits.clear();
  release = false;
  other = holdElsewhere(true, release);
  {
    const kerno::WaitingWork work("az indexek ellenőrzése a program indításakor");
    EXPECT_THROW(NYIT(0, "atorzs", true), kerno::ProgramEnd);
  }
  release = true;
  other.join();
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text.rfind(dir.path() + "ATORZS.DBF: az indexek ellenőrzése a program indításakor csak "
                                       "egyedül dolgozhat a táblával", 0), 0u)
      << boxes->shown[0].text;
}

// The other workstation leaves the table while the box of an exclusive open stands: the box
// goes by itself (its own try has the table open), and the open is done without a round
// more; the status line no longer says the file is busy.
TEST_F(NyitTest, TheExclusiveOpensBoxGoesByItselfOnceTheOthersLeave) {
  makeCatalogue({});
  std::atomic<bool> release{false};
  std::thread other = holdElsewhere(true, release);
  struct LetGoAtTheBox : kernotest::RecordingBoxes {
    std::function<void()> letGo;
    bool ended = false;
    int show(const kerno::MessageBoxRequest& b) override {
      shown.push_back(b);
      letGo();
      ended = b.over && b.over();
      return b.defaultButton;
    }
  };
  auto box = std::make_shared<LetGoAtTheBox>();
  box->letGo = [&] {
    release = true;
    other.join();
  };
  kerno::setMessageBoxPresenter(box);
  EXPECT_TRUE(NYIT(0, "atorzs", true));
  kerno::setMessageBoxPresenter(boxes);
  if (other.joinable()) {
    release = true;
    other.join();
  }
  ASSERT_EQ(box->shown.size(), 1u);
  EXPECT_TRUE(box->ended) << "the box stood until answered";
  EXPECT_EQ(waits.size(), 15u) << "not a round waited after the box";
  EXPECT_TRUE(db::USED());
  ASSERT_FALSE(status->shown.empty());
  EXPECT_EQ(status->shown.back().text, "");
}

// The box of a wait for a table another workstation holds names that workstation, its user,
// the task in hand and since when, from the other process's register record (as a start
// waiting for the catalogue a reindex holds alone, or the reindex waiting for a form).
TEST_F(NyitTest, AnOpensWaitBoxNamesTheWorkstationThatHoldsTheTable) {
  makeCatalogue({});
  platform::setClock(PinnedDay::day(), 10 * 3600 + 42 * 60);
  const std::string since = platform::TIME().substr(0, 5);  // 11:42 on the day the clocks go forward
  const std::string who = "a(z) " + platform::sys::win::GetComputerNameA() + " munkaállomás ";
  const std::string inHand = ". folyamata (" + platform::sys::win::GetUserNameA() + ", Terhelés véglegesítése, " + since + " óta)";
  struct Case {
    bool otherAlone;
    std::string before, after;
  };
  const std::vector<Case> cases = {
      {false, dir.path() + "ATORZS.DBF: ez a feladat csak egyedül dolgozhat a táblával, de ",
       " is nyitva tartja, a program vár, amíg felszabadul (eddig 3 másodperce)."},
      {true, dir.path() + "ATORZS.DBF: a táblát ", " egyedül használja, a program vár, amíg felszabadul"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.otherAlone ? "held alone" : "held shared");
    {
      testproc::OtherWorkstation other([&] {
        platform::db::setHolderTask("Terhelés véglegesítése");
        if (!db::DBUSEAREA(true, std::nullopt, dir / "atorzs", "HOLD", !c.otherAlone, false))
          throw std::runtime_error("not open");
      });
      ASSERT_TRUE(other.ready());
      boxes->shown.clear();
      boxes->answers = {2};
      EXPECT_THROW(NYIT(0, "atorzs", !c.otherAlone), kerno::ProgramEnd);
    }
    ASSERT_EQ(boxes->shown.size(), 1u);
    const std::string& text = boxes->shown[0].text;
    EXPECT_EQ(text.rfind(c.before + who, 0), 0u) << text;
    const std::size_t pid = c.before.size() + who.size();
    const std::size_t end = text.find(inHand + c.after, pid);
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_GT(std::stol(text.substr(pid, end - pid)), 0) << text;
  }
  PinnedDay::restore();
}

}  // namespace

// A field of the table renamed or retyped from outside, so that an index's key names a field
// the table lacks, is told as a damaged table in the clerk's words (the file, the cause,
// what stands, what to do), not in the evaluator's lines with call levels; nothing of the
// table stays open and the program goes on.
TEST_F(NyitTest, AKeyNamingAFieldTheTableLacksIsToldAsADamagedTable) {
  makeCatalogue({{"ATORZS", "ATORZS1", "kod"}, {"ATORZS", "ATORZS2", "upper(nev)"}});
  buildIndex("atorzs", "atorzs1", "kod");
  buildIndex("atorzs", "atorzs2", "upper(nev)");
  std::string bytes = dir.read("atorzs.dbf");
  bytes.replace(32, 3, std::string("XQ\0", 3));  // the first field's name
  dir.write("atorzs.dbf", bytes);
  platform::setPub("pub_mentut", Value("/srv/dorvan/ment/"));
  platform::ErrorScope handler(kerno::standardErrorHandler());
  db::DBSELECTAREA(4);
  EXPECT_FALSE(NYIT(0, "atorzs"));
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string& t = boxes->shown[0].text;
  EXPECT_EQ(t.rfind(dir.path() + "ATORZS.DBF fájl nem nyitható!;" + dir.path() + "atorzs.dbf: sérült tábla: a(z) "
                    "atorzs2.ntx index kulcsa a(z) NEV mezőt használja",
                    0),
            0u)
      << t;
  for (const char* told : {";A tábla nem nyílt meg", ";Teendő: tegye vissza a táblát a legutóbbi jó mentésből"})
    EXPECT_NE(t.find(told), std::string::npos) << told << "\n" << t;
  for (const char* never : {"EVAL", "unknown", "INXNYIT", "NYIT("}) EXPECT_EQ(t.find(never), std::string::npos) << t;
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
  EXPECT_EQ(dir.read("atorzs.dbf"), bytes) << "nothing written";
}

namespace {

// A folder standing where the table's file or an index file should be is told as what it
// is: the open's line for a file that does not open, then the file and the folder in its
// place, never a file gone missing nor a refused permission.
TEST_F(NyitTest, AFolderInATablesOrAnIndexsPlaceIsToldAsAFolder) {
  struct Case {
    const char* file;
    const char* line;
    bool ends;
  };
  for (const Case& c : {Case{"atorzs.dbf", "ATORZS.DBF fájl nem nyitható!;", true},
                        Case{"atorzs2.ntx", "ATORZS2 index fájl nem nyitható!;", false}}) {
    SCOPED_TRACE(c.file);
    threeIndexes();
    const std::string saved = dir.read(c.file);
    std::filesystem::remove(dir / c.file);
    std::filesystem::create_directory(dir / c.file);
    boxes->shown.clear();
    if (c.ends) EXPECT_THROW(NYIT(0, "atorzs"), kerno::ProgramEnd);
    else EXPECT_FALSE(NYIT(0, "atorzs"));
    ASSERT_EQ(boxes->shown.size(), 1u);
    const std::string& t = boxes->shown[0].text;
    EXPECT_EQ(t.rfind(dir.path() + c.line + dir.path() + c.file + ": a fájl helyén egy mappa áll", 0), 0u) << t;
    EXPECT_NE(t.find(";Teendő: a mappa áthelyezése"), std::string::npos) << t;
    for (const char* never : {"nem található", "nincs meg", "nincs jogosultság"})
      EXPECT_EQ(t.find(never), std::string::npos) << t;
    EXPECT_TRUE(db::Workspace::current().usedAreas().empty());
    std::filesystem::remove(dir / c.file);
    dir.write(c.file, saved);
    std::filesystem::remove(catDir() + "ntx.dbf");
    std::filesystem::remove(catDir() + "ntx.ntx");
  }
}

}  // namespace
