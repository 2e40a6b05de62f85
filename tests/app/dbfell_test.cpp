#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/common/installdata.h"
#include "app/common/passwords.h"
#include "app/datadict/dbfell.h"
#include "app/datadict/dictionary.h"
#include "app/datadict/installtables.h"
#include "classlib/appsvc/app.h"
#include "apptestdir.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/install.h"
#include "proclib/table/progend.h"
#include "platform/gui/desktop.h"
#include "platform/gui/harness.h"
#include "proclib/table/strumod.h"
#include "proclib/table/strupd.h"
#include "readfault.h"
#include "toldwords.h"
#include "writefault.h"

namespace db = platform::db;
namespace fs = std::filesystem;
using dorvanw::datadict::DbfellReport;
using platform::Value;

namespace {

struct Silent : kerno::MessageBoxPresenter {
  int shown = 0;
  int show(const kerno::MessageBoxRequest&) override { return ++shown, 1; }
};

// A data directory with the installation tables, the settings DBFELL reads, and helpers
// to look at the tables afterwards.
class Dbfell : public ::testing::Test {
 protected:
  void SetUp() override {
    kerno::INSTALL("MENUFILE", "NTX", "DOCUMENT", "GRAFTAR");
    t.mkdir("adat");
    t.mkdir("lista");
    for (const char* dir : {"pub_ut", "pub_ntxut", "pub_menuut"}) platform::setPub(dir, Value(data()));
    platform::setPub("pub_listaut", Value(t.path() + "lista/"));
    platform::setPub("inifi", Value(t.path() + "DorvanWmar.ini"));  // where a first start keeps its key
    platform::setPub("p_valtozat", Value(" "));
    platform::setPub("pub_spec", Value::array());
    dorvanw::datadict::createInstallTables(dorvanw::installDataDirectory());
    boxes_ = std::make_shared<Silent>();
    previous_ = kerno::setMessageBoxPresenter(boxes_);
  }
  void TearDown() override {
    db::DBCLOSEALL();
    kerno::setMessageBoxPresenter(previous_);
  }
  std::string data() const { return t.path() + "adat/"; }
  std::vector<std::string> notedCodes() const {
    std::vector<std::string> out;
    for (const Value& v : platform::pub<Value>("pub_spec").items()) out.push_back(v.text());
    return out;
  }
  std::vector<db::FieldSpec> structure(const std::string& file) const {
    std::vector<db::FieldSpec> out;
    const auto dbf = db::DbfFile::open(file);
    for (const auto& f : dbf->fields()) out.push_back(f);
    return out;
  }
  long records(const std::string& file) const { return static_cast<long>(db::DbfFile::open(file)->readCount()); }

  apptest::FastOpens fast_;
  apptest::TempDir t;
  std::shared_ptr<Silent> boxes_;
  std::shared_ptr<kerno::MessageBoxPresenter> previous_;
};

TEST_F(Dbfell, NewDirectoryThenNothingToDo) {
  DbfellReport first;
  EXPECT_EQ(dorvanw::datadict::DBFELL(&first), 0);
  EXPECT_EQ(first.created.size(), 52u) << "the catalogue and the menu table existed already";
  EXPECT_EQ(first.unchanged, 2);
  EXPECT_TRUE(notedCodes().empty());
  EXPECT_EQ(records(data() + "paramet.dbf"), 1);
  EXPECT_EQ(records(data() + "jelszo.dbf"), 2);
  EXPECT_EQ(records(data() + "vedo.dbf"), 0) << "the lock table stays empty";
  EXPECT_TRUE(fs::exists(t.path() + "lista/graftar.dbf"));
  // storno: inka's ten fields, then ELOZOSZLA; elutgiro exactly gir_vit's.
  const auto storno = structure(data() + "storno.dbf");
  const auto inka = structure(data() + "inka.dbf");
  ASSERT_EQ(storno.size(), 11u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(storno[i].name, inka[i].name);
  EXPECT_EQ(storno[10].name, "ELOZOSZLA");
  EXPECT_EQ(structure(data() + "elutgiro.dbf").size(), structure(data() + "gir_vit.dbf").size());
  EXPECT_TRUE(db::Workspace::current().usedAreas().empty()) << "no table left open";

  DbfellReport second;
  dorvanw::datadict::DBFELL(&second);
  EXPECT_TRUE(second.created.empty());
  EXPECT_TRUE(second.upgraded.empty());
  EXPECT_EQ(second.unchanged, 54);
  EXPECT_EQ(records(data() + "paramet.dbf"), 1);
  EXPECT_EQ(records(data() + "jelszo.dbf"), 2);
  EXPECT_EQ(boxes_->shown, 0);
}

// The names of the tables a start made that cannot be made sure on the disk (their folder's
// sync fails): told by the one describer, with the folder, the cause, that the tables stand
// and what the next start does, and what to do.
TEST_F(Dbfell, NewTablesWhoseFolderCannotBeSyncedAreToldForTheClerk) {
  struct Recorder : kerno::MessageBoxPresenter {
    std::vector<std::string> texts;
    int show(const kerno::MessageBoxRequest& r) override { return texts.push_back(r.text), 1; }
  };
  const auto recorder = std::make_shared<Recorder>();
  kerno::setMessageBoxPresenter(recorder);
  {
    kerno::NewTablesTogether together;
    DbfellReport report;
    dorvanw::datadict::DBFELL(&report);
    ASSERT_FALSE(report.created.empty());
    testfault::WriteFault fault({1, EIO, true, testfault::WriteOp::Sync, "adat"});
    dorvanw::datadict::finishNewTables(together);
  }
  kerno::setMessageBoxPresenter(boxes_);
  ASSERT_EQ(recorder->texts.size(), 1u);
  const std::string& told = recorder->texts[0];
  EXPECT_NE(told.find(data()), std::string::npos) << told;
  EXPECT_NE(told.find("A táblák elkészültek"), std::string::npos) << told;
  EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
  EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
}

// The new database's password key that cannot be written into the settings file: the start
// stops with the file, the cause, what holds of it and what to do.
TEST_F(Dbfell, APasswordKeyThatCannotBeWrittenIsToldForTheClerk) {
  testfault::WriteFault full({1, ENOSPC, true, std::nullopt, ".ini"});
  try {
    dorvanw::makePasswordKeyIfNone();
    FAIL() << "the key must not be taken for written";
  } catch (const std::runtime_error& e) {
    const std::string told = e.what();
    EXPECT_NE(told.find(t.path() + "DorvanWmar.ini"), std::string::npos) << told;
    EXPECT_NE(told.find("betelt"), std::string::npos) << told;
    EXPECT_NE(told.find("A program nem indult el"), std::string::npos) << told;
    EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
    EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
  }
}

TEST_F(Dbfell, VersionFieldsNotedBeforeTheParameterTableIsRebuilt) {
  struct Case {
    int present;  // V01..present exist
    std::vector<std::string> noted;
  } cases[] = {
      {13, {"V16", "V17", "V18", "V19", "V20"}},
      {0, {"V04", "V05", "V06", "V07", "V08", "V09", "V10", "V11", "V12", "V13", "V16", "V17", "V18", "V19", "V20"}},
      {15, {"V16", "V17", "V18", "V19", "V20"}},
      {20, {}},
  };
  dorvanw::datadict::DBFELL();
  for (const auto& c : cases) {
    std::vector<db::FieldSpec> specs{{"VALTOZAT", 'C', 5, 0}, {"CUTSZLA", 'N', 10, 0}};
    for (int i = 1; i <= c.present; ++i) specs.push_back({(i < 10 ? "V0" : "V") + std::to_string(i), 'L', 1, 0});
    db::DbfFile::create(data() + "paramet.dbf", specs);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "paramet.dbf", "P", false));
    db::DBAPPEND();
    db::fieldPutByName("CUTSZLA", Value(4711));
    db::DBAPPEND();
    db::DBCLOSEALL();
    platform::setPub("pub_spec", Value::array());
    DbfellReport r;
    dorvanw::datadict::DBFELL(&r);
    EXPECT_EQ(notedCodes(), c.noted) << c.present;
    const auto fields = structure(data() + "paramet.dbf");
    EXPECT_EQ(fields.size(), 35u);
    EXPECT_EQ(records(data() + "paramet.dbf"), 2) << "records kept, none added";
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "paramet.dbf", "P", true, true));
    EXPECT_EQ(db::fieldGetByName("CUTSZLA").num(), 4711);
    db::DBCLOSEALL();
  }
}

TEST_F(Dbfell, EditionWidthOfCnevAndAnExistingEmptyUserTable) {
  dorvanw::datadict::DBFELL();
  auto width = [&] {
    for (const auto& f : structure(data() + "cnev.dbf")) {
      if (f.name == "GAMESZKOD") return f.len;
    }
    return -1;
  };
  EXPECT_EQ(width(), 5);
  platform::setPub("p_valtozat", Value("MURVA"));
  DbfellReport r;
  dorvanw::datadict::DBFELL(&r);
  EXPECT_EQ(width(), 3);
  EXPECT_EQ(r.upgraded, (std::vector<std::string>{"cnev"}));

  // A user table without a record (what a first start killed before its users were in
  // leaves) gets the two first users; one with users keeps them and gets none.
  fs::remove(data() + "jelszo.dbf");
  db::DbfFile::create(data() + "jelszo.dbf", {{"AZON", 'N', 2, 0}, {"NEV", 'C', 30, 0}});
  dorvanw::datadict::DBFELL();
  EXPECT_EQ(records(data() + "jelszo.dbf"), 2);
  EXPECT_EQ(structure(data() + "jelszo.dbf").size(), 4u);
  dorvanw::datadict::DBFELL();
  EXPECT_EQ(records(data() + "jelszo.dbf"), 2);
}

// The register of bank returns of an older version gets the content digest and the file's
// name at the start; its rows are kept, with both blank.
TEST_F(Dbfell, TheReturnRegisterOfAnOlderVersionGetsItsDigestFieldAndKeepsItsRows) {
  dorvanw::datadict::DBFELL();
  db::DbfFile::create(data() + "vnyilv.dbf", {{"NEV", 'C', 60, 0}, {"IDO", 'D', 8, 0}});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "vnyilv.dbf", "V", false));
  db::DBAPPEND();
  db::fieldPutByName("NEV", Value("VISSZAIG.TXT"));
  db::DBCLOSEALL();
  DbfellReport r;
  dorvanw::datadict::DBFELL(&r);
  EXPECT_EQ(r.upgraded, (std::vector<std::string>{"vnyilv"}));
  const auto fields = structure(data() + "vnyilv.dbf");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[2].name, "KIVONAT");
  EXPECT_EQ(fields[2].len, 64);
  EXPECT_EQ(fields[3].name, "FAJL");
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "vnyilv.dbf", "V", true, true));
  EXPECT_EQ(db::fieldGetByName("NEV").textOr(), platform::PADR("VISSZAIG.TXT", 60));
  EXPECT_EQ(db::fieldGetByName("KIVONAT").textOr(), std::string(64, ' '));
  db::DBCLOSEALL();
}

// What the check window says at the first read of each table (a read that may wait for
// another workstation that holds the file, the window standing meanwhile): the table it is
// at, with no outcome of the table before it beside it.
TEST_F(Dbfell, TheCheckWindowNamesTheTableItReadsAndNothingOfTheOneBefore) {
  platform::gui::harness::ensureApplication();
  dorvanw::datadict::DBFELL();
  struct Seen {
    std::vector<std::string> lines;  // the window's first two lines at the read
    bool looked = false;
  };
  static Seen seen;
  seen = {};
  platform::sys::readFaultHook = [](const std::string& path) {
    if (seen.looked || path.find("szlafej.dbf") == std::string::npos) return platform::sys::InjectedFault{};
    seen.looked = true;
    for (const auto& w : platform::gui::AppDesktop()->childList())
      if (auto check = std::dynamic_pointer_cast<kerno::STRUMOD>(w); check && check->Status() == 1)
        seen.lines = {check->static1->caption(), platform::ALLTRIM(check->static2->caption())};
    return platform::sys::InjectedFault{};
  };
  dorvanw::datadict::DBFELL();
  platform::sys::readFaultHook = nullptr;
  ASSERT_TRUE(seen.looked);
  EXPECT_EQ(seen.lines, (std::vector<std::string>{data() + "szlafej ellenőrzés", ""}));
}

// The status line beside the check window, at the first read of each table (a read that may
// wait for another workstation): it names the table being read, not the one before it as
// checked ("… OK..."); and once the check is over it names no table's check.
TEST_F(Dbfell, TheStatusLineNamesTheTableItReadsAndNoCheckOnceItIsOver) {
  platform::gui::harness::ensureApplication();
  dorvanw::datadict::DBFELL();
  struct Seen {
    std::string status, atRead;
    bool looked = false;
  };
  static Seen seen;
  seen = {};
  const auto before = vexa2::setStatusHandler(
      [](const std::string& text, std::optional<long>, const platform::Value&, const platform::Value&) { seen.status = text; });
  platform::sys::readFaultHook = [](const std::string& path) {
    if (seen.looked || path.find("szlafej.dbf") == std::string::npos) return platform::sys::InjectedFault{};
    seen.looked = true;
    seen.atRead = seen.status;
    return platform::sys::InjectedFault{};
  };
  dorvanw::datadict::DBFELL();
  platform::sys::readFaultHook = nullptr;
  vexa2::setStatusHandler(before);
  ASSERT_TRUE(seen.looked);
  EXPECT_EQ(seen.atRead, data() + "szlafej ellenőrzés...");
  EXPECT_EQ(seen.status.find("ellenőrzés"), std::string::npos) << seen.status;
}

// The check of a table that stands reads the table file's header once for the look at its
// fields (none that no version had), its code page and its count against its size: one
// open of the file serves the three, beside the area the structure is compared in, where
// each of them opened and read the file on its own.
TEST_F(Dbfell, TheChecksOfAStandingTableShareOneReadOfItsHeader) {
  ASSERT_EQ(dorvanw::datadict::DBFELL(), 0);
  static std::map<std::string, int> reads;
  reads.clear();
  platform::sys::readFaultHook = [](const std::string& path) {
    ++reads[path];
    return platform::sys::InjectedFault{};
  };
  dorvanw::datadict::DBFELL();
  platform::sys::readFaultHook = nullptr;
  // The shared header read and the area's (its header, and its count where no read before
  // left it known). otp_fej: no memo; fixmem: memo fields, whose records the memo check
  // reads from the file itself (its header, its field list and its records).
  for (const auto& [table, most] : std::vector<std::pair<std::string, int>>{{"otp_fej.dbf", 3}, {"fixmem.dbf", 6}}) {
    SCOPED_TRACE(table);
    EXPECT_LE(reads[data() + table], most);
  }
}

// Of a table with more than one fault, the start tells the one it always told first: a field
// no version had before a foreign code page (its header reads), the code page before a header
// that contradicts its file (no field of which is read).
TEST_F(Dbfell, OfATableWithTwoFaultsTheStartTellsTheFieldsFirstWhereItsHeaderReads) {
  ASSERT_EQ(dorvanw::datadict::DBFELL(), 0);
  const std::string file = data() + "otp_fej.dbf";
  std::string saved;
  {
    std::ifstream in(file, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  struct Case {
    const char* what;
    std::function<void(std::string&)> second;  // beside the foreign code page
    const char* told;
  };
  const std::vector<Case> cases = {
      {"a field no version had", [](std::string& b) { b[32] = 'Q'; }, "nem a tábla mezője"},
      {"a record length short of the fields", [](std::string& b) { b[10] = static_cast<char>(b[10] - 1); },
       "a táblát egy másik program 1250-es kódlappal írta"},
  };
  const auto before = kerno::unusableTableHandler();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = saved;
    damaged[29] = static_cast<char>(0xC8);
    c.second(damaged);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    std::vector<std::string> told;
    kerno::unusableTableHandler() = [&told](const std::string&, const std::string& fault) {
      told.push_back(fault);
      return false;
    };
    EXPECT_THROW(dorvanw::datadict::DBFELL(), kerno::ProgramEnd);
    kerno::unusableTableHandler() = before;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(file + ": ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find(c.told), std::string::npos) << told[0];
    db::DBCLOSEALL();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << saved;
  }
}

}  // namespace
