#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/common/installdata.h"
#include "app/common/passwords.h"
#include "app/datadict/dictionary.h"
#include "app/shell/storage.h"
#include "apptestdir.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "platform/sys/pwhash.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/progend.h"
#include "proclib/table/replacement.h"
#include "proclib/table/strupd.h"

namespace db = platform::db;
namespace fs = std::filesystem;
using dorvanw::shell::StorageSummary;
using platform::Value;

namespace {

// Every file below a directory: size, modification time and bytes.
struct FileState {
  std::uintmax_t size = 0;
  std::int64_t mtimeNs = 0;
  std::string bytes;
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> snapshot(const std::string& dir) {
  std::map<std::string, FileState> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // A start's presence beats while it works, and goes at its end.
    if (!e.is_regular_file() || dorvanw::shell::isPresenceRecord(e.path().filename().string())) continue;
    struct stat st {};
    ::stat(e.path().c_str(), &st);
    FileState s;
    s.size = e.file_size();
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    std::ifstream in(e.path(), std::ios::binary);
    s.bytes.assign(std::istreambuf_iterator<char>(in), {});
    out[e.path().string()] = s;
  }
  return out;
}

// The rows of a table as name -> value maps (opened read-only without indexes).
using Rec = std::map<std::string, Value>;
std::vector<Rec> rows(const std::string& file) {
  std::vector<Rec> out;
  const int prev = db::DBSELECTAREA(0);
  EXPECT_TRUE(db::DBUSEAREA(false, std::nullopt, file, "PEEK", true, true)) << file;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    Rec r;
    for (int i = 1; i <= db::FCOUNT(); ++i) r[db::FIELDNAME(i)] = db::FIELDGET(i);
    out.push_back(r);
  }
  db::DBCLOSEAREA();
  db::DBSELECTAREA(prev);
  return out;
}

std::string trimmed(const Value& v) {
  if (v.isNumber()) return std::to_string(static_cast<long>(v.num()));
  std::string s = v.textOr();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The system constants an upgrade step wrote: the invoice print rows the start adds left out.
std::vector<Rec> stepConstants(std::vector<Rec> rs) {
  std::erase_if(rs, [](const Rec& r) {
    return trimmed(r.at("ANEV")).rfind("F_", 0) == 0 && r.at("ASORSZ").numOr() > 100;
  });
  return rs;
}

const Rec* find(const std::vector<Rec>& rs, const std::string& field, const std::string& value) {
  for (const Rec& r : rs) {
    if (trimmed(r.at(field)) == value) return &r;
  }
  return nullptr;
}

// The menu table's structure; an older installation's menu holds only the rows a test gives.
std::vector<db::FieldSpec> menuFields() {
  return {{"AZON", 'C', 10, 0},    {"SZOVEG", 'C', 50, 0},  {"PRC", 'C', 60, 0},     {"MESSAGE", 'C', 80, 0},
          {"CHECKED", 'C', 60, 0}, {"ENABLED", 'C', 60, 0}, {"SHORTCUT", 'N', 3, 0}};
}

// Answers every box with its first button (OK, Igen), or with the one set, and keeps what
// it showed.
struct Recorder : kerno::MessageBoxPresenter {
  std::vector<kerno::MessageBoxRequest> boxes;
  int answer = 1;
  int show(const kerno::MessageBoxRequest& box) override {
    boxes.push_back(box);
    return answer;
  }
};

class Storage : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_ = std::make_shared<Recorder>();
    previous_ = kerno::setMessageBoxPresenter(recorder_);
  }
  void TearDown() override {
    db::DBCLOSEALL();
    kerno::setMessageBoxPresenter(previous_);
  }
  std::string data() const { return t.path() + "adat/"; }
  // Rewrites a table with another structure and rows (its index files removed, as an
  // older program without those indexes would leave it).
  void oldTable(const std::string& name, const std::vector<db::FieldSpec>& specs, const std::vector<Rec>& rs) {
    for (const auto& e : fs::directory_iterator(data())) {
      const std::string f = e.path().filename().string();
      if (f.rfind(name, 0) == 0) fs::remove(e.path());
    }
    db::DbfFile::create(data() + name + ".dbf", specs);
    appendRows(name, rs);
  }
  void appendRows(const std::string& name, const std::vector<Rec>& rs) {
    const int prev = db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(false, std::nullopt, data() + name + ".dbf", "OLD", false));
    for (const Rec& r : rs) {
      db::DBAPPEND();
      for (const auto& [f, v] : r) db::fieldPutByName(f, v);
    }
    db::DBCLOSEAREA();
    db::DBSELECTAREA(prev);
    for (const auto& e : fs::directory_iterator(data())) {
      const std::string f = e.path().filename().string();
      if (f.rfind(name, 0) == 0 && e.path().extension() == ".ntx") fs::remove(e.path());
    }
  }

  // Takes out the system constants the upgrade steps add, as older data lack them (the
  // start has just put them into the new directory).
  void dropStepConstants() {
    const int prev = db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "fixmem.dbf", "OLD", false));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      if (db::fieldGetByName("ASORSZ").numOr() < 100) db::DBDELETE();
    db::DBPACK();
    db::DBCLOSEAREA();
    db::DBSELECTAREA(prev);
    fs::remove(data() + "fixmem1.ntx");
  }

  apptest::FastOpens fast_;
  apptest::TempDir t;
  std::shared_ptr<Recorder> recorder_;
  std::shared_ptr<kerno::MessageBoxPresenter> previous_;
};

TEST_F(Storage, EmptyDirectoryGetsEveryTableIndexParameterRecordAndUsers) {
  const StorageSummary s = dorvanw::shell::runStorageSteps(t.path());
  // The dictionary's tables, the code table kodtar and the giro reject codes gir_hibk.
  EXPECT_EQ(s.created.size(), 56u);
  EXPECT_TRUE(fs::exists(data() + "gir_hibk.dbf"));
  EXPECT_TRUE(fs::exists(data() + "girhibk1.ntx")) << "its catalogue rows are delivered with it";
  EXPECT_TRUE(fs::exists(data() + "kodtar.dbf"));
  EXPECT_TRUE(fs::exists(data() + "kodtar1.ntx"));
  EXPECT_TRUE(s.upgraded.empty());
  EXPECT_TRUE(s.steps.empty()) << "a new installation runs no upgrade step";
  EXPECT_TRUE(platform::pub<Value>("pub_spec").items().empty());
  for (const auto& table : dorvanw::datadict::dictionary(" ")) {
    const std::string dir = table.dir == dorvanw::datadict::DirKind::List ? t.path() + "lista/" : data();
    EXPECT_TRUE(fs::exists(dir + table.name + ".dbf")) << table.name;
  }
  // Every index of the catalogue exists, in its table's directory.
  int indexes = 0;
  for (const Rec& r : rows(data() + "ntx.dbf")) {
    const std::string ntx = trimmed(r.at("NTX"));
    if (ntx.empty()) continue;
    std::string lower;
    for (char c : ntx) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string table = trimmed(r.at("DBF"));
    const std::string dir = table == "GRAFTAR" || table == "DOCUMENT" ? t.path() + "lista/" : data();
    EXPECT_TRUE(fs::exists(dir + lower + ".ntx")) << ntx;
    ++indexes;
  }
  EXPECT_GE(s.indexesBuilt, indexes);

  const auto param = rows(data() + "paramet.dbf");
  ASSERT_EQ(param.size(), 1u);
  EXPECT_FALSE(param[0].at("TILT").logical());
  EXPECT_EQ(trimmed(param[0].at("VALTOZAT")), "");

  const auto users = rows(data() + "jelszo.dbf");
  ASSERT_EQ(users.size(), 2u);
  const auto& inst = dorvanw::installSettings();
  EXPECT_EQ(users[0].at("AZON").num(), 99);
  EXPECT_EQ(trimmed(users[0].at("NEV")), inst.serviceName);
  EXPECT_TRUE(dorvanw::checkUserPassword(users[0].at("JELSZO").text(), inst.servicePassword));
  EXPECT_EQ(users[0].at("JELSZO").text().find(inst.servicePassword), std::string::npos);
  EXPECT_EQ(users[1].at("AZON").num(), 0);
  EXPECT_EQ(trimmed(users[1].at("NEV")), "Első felhasználó");
  EXPECT_TRUE(dorvanw::checkUserPassword(users[1].at("JELSZO").text(), inst.firstPassword));
  EXPECT_FALSE(dorvanw::checkUserPassword(users[1].at("JELSZO").text(), inst.servicePassword));
  EXPECT_NE(trimmed(users[1].at("JELSZO")), inst.firstPassword);
  // The first users' hashes are made with a key of this installation's own, kept in the
  // settings file that only its user reads, not with the key every installation ships.
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t.path() + "DorvanWmar.ini"));
  const std::string key = ini.value("Users", "PasswordKey");
  EXPECT_EQ(key.size(), 24u);
  EXPECT_NE(key, inst.passwordKey);
  EXPECT_EQ(dorvanw::passwordKey(), key);
  EXPECT_EQ(testutil::modeOf(platform::path::resolve(t.path() + "DorvanWmar.ini")), 0600u);
  EXPECT_FALSE(platform::sys::passwordVerify(users[0].at("JELSZO").text(), inst.servicePassword, inst.passwordKey));

  // A second run changes nothing on disk.
  const auto before = snapshot(t.path());
  const StorageSummary again = dorvanw::shell::runStorageSteps(t.path());
  EXPECT_TRUE(again.created.empty());
  EXPECT_TRUE(again.upgraded.empty());
  EXPECT_EQ(again.unchanged, 54);
  EXPECT_EQ(again.indexesBuilt, 0);
  const auto after = snapshot(t.path());
  ASSERT_EQ(before.size(), after.size());
  for (const auto& [file, state] : before) {
    EXPECT_TRUE(after.count(file) && after.at(file) == state) << file << " changed";
  }
  EXPECT_EQ(again.line(),
            "Adatbázis: 0 tábla létrehozva, 0 átalakítva, 54 változatlan; 0 index felépítve; frissítési lépés: nincs");
  EXPECT_TRUE(recorder_->boxes.empty());
}

// An installation made before the program made keys of its own: its settings file holds no
// key and its user table stands, so the start makes none and the hashes made with the key
// of the install settings still verify.
TEST_F(Storage, AnOlderInstallationKeepsThePasswordKeyItsHashesWereMadeWith) {
  dorvanw::shell::runStorageSteps(t.path());
  const auto& inst = dorvanw::installSettings();
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t.path() + "DorvanWmar.ini"));
  ini.removeKey("Users", "PasswordKey");
  ASSERT_TRUE(ini.save());
  const std::string old = platform::sys::passwordHash("Regi55", inst.passwordKey);
  dorvanw::shell::runStorageSteps(t.path());
  ASSERT_TRUE(ini.load(t.path() + "DorvanWmar.ini"));
  EXPECT_EQ(ini.value("Users", "PasswordKey"), "");
  EXPECT_TRUE(dorvanw::checkUserPassword(old, "Regi55"));
}

// One group sharing the data directory under umask 002: every member can write every
// table, memo and index the start made, and the folders; the workstation's settings file,
// which keeps the password key, only its user reads.
TEST_F(Storage, UnderUmask002EverythingTheStartMakesIsGroupWritable) {
  testutil::UmaskGuard umask(002);
  dorvanw::shell::runStorageSteps(t.path());
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(t.path())) {
    const unsigned mode = testutil::modeOf(e.path().string());
    const bool settings = e.path().filename() == "dorvanwmar.ini";
    EXPECT_EQ(mode, e.is_directory() ? 0775u : settings ? 0600u : 0664u) << e.path() << " " << std::oct << mode;
    files += e.is_regular_file();
  }
  EXPECT_GT(files, 100);
}

// A settings file that names only the data directory: the start finds the installation's
// catalogue, menu table and list stores and makes no new ones in the working folder.
TEST_F(Storage, ASettingsFileNamingOnlyTheDataDirectoryKeepsItsCatalogueMenuAndLists) {
  dorvanw::shell::runStorageSteps(t.path());
  const std::string ini = t.path() + "dorvanwmar.ini";
  ASSERT_TRUE(fs::exists(ini));
  std::ofstream(ini, std::ios::trunc) << "[Data]\r\ndbf=adat/\r\n";
  const auto before = snapshot(t.path());
  const StorageSummary s = dorvanw::shell::runStorageSteps(t.path());
  EXPECT_TRUE(s.created.empty()) << s.line();
  EXPECT_EQ(s.indexesBuilt, 0) << s.line();
  const auto after = snapshot(t.path());
  for (const auto& [file, state] : after) EXPECT_TRUE(before.count(file)) << file << " made anew";
  EXPECT_TRUE(after == before) << "every directory is left as it was";

  // A catalogue or menu directory named apart that lacks the table the data directory holds
  // stops the start: a second, empty one would hide the installation's.
  t.mkdir("mas");
  for (const char* key : {"ntx", "menufile"}) {
    SCOPED_TRACE(key);
    std::ofstream(ini, std::ios::trunc) << "[Data]\r\ndbf=adat/\r\n" << key << "=mas/\r\n";
    try {
      dorvanw::shell::runStorageSteps(t.path());
      FAIL() << "a second table must not be started";
    } catch (const dorvanw::shell::StartupError& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(std::string("[Data] ") + key), std::string::npos) << msg;
      EXPECT_NE(msg.find(t.path() + "mas/"), std::string::npos) << msg;
    }
    EXPECT_TRUE(fs::is_empty(t.path() + "mas/"));
  }
}

// A settings file with a section or key given twice, or a NUL byte in a value, stops the
// start with a message naming it, before anything is touched: with two [Data] sections the
// second one's directory would otherwise become a new, empty database.
TEST_F(Storage, ASettingsFileWithARepeatOrANulByteStopsTheStartTouchingNothing) {
  dorvanw::shell::runStorageSteps(t.path());
  t.mkdir("masik");
  const std::string ini = t.path() + "dorvanwmar.ini";
  const struct {
    std::string file;
    std::string names;
  } cases[] = {
      {"[Data]\r\ndbf=adat/\r\n\r\n[Data]\r\ndbf=masik/\r\n", "a(z) [Data] szakasz kétszer szerepel (másodszor a 4. sorban)"},
      {"[Data]\r\ndbf=adat/\r\n[data]\r\nntx=masik/\r\n", "a(z) [data] szakasz kétszer"},
      {"[Data]\r\ndbf=adat/\r\nDBF=masik/\r\n", "a(z) [Data] szakaszban a(z) DBF beállítás kétszer szerepel (másodszor a 3. sorban)"},
      {"[Data]\r\ndbf=adat/\r\n[Window]\r\nSize=Last\r\nsize=Maximum\r\n", "[Window] szakaszban a(z) size beállítás"},
      {std::string("[Data]\r\ndbf=adat/\r\nment=me\0nt/\r\n", 32), "a(z) [Data] ment beállítás értékében NUL (0 kódú) bájt van"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    std::ofstream(ini, std::ios::trunc | std::ios::binary) << c.file;
    const auto before = snapshot(t.path());
    try {
      dorvanw::shell::runStorageSteps(t.path());
      FAIL() << "the start must stop";
    } catch (const dorvanw::shell::StartupError& e) {
      const std::string msg = e.what();
      EXPECT_EQ(msg.rfind("Hibás beállítási fájl: " + ini + ": ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.names), std::string::npos) << msg;
      EXPECT_NE(msg.find(";A program nem indult el, az adatokon nem változott semmi.;Teendő: "), std::string::npos) << msg;
    }
    EXPECT_TRUE(snapshot(t.path()) == before) << "every file is left as it was";
    EXPECT_TRUE(fs::is_empty(t.path() + "masik/"));
  }
  EXPECT_TRUE(recorder_->boxes.empty());
}

// A data directory without the program's tables (an empty folder, the folder above) that
// the settings file names becomes a new database only when the user says so; the program's
// own first start, which writes the settings file, asks nothing.
TEST_F(Storage, ADataDirectoryWithoutTablesIsANewDatabaseOnlyWhenTheUserSaysSo) {
  t.mkdir("prog/ures");
  const std::string base = t.path() + "prog/";
  for (const std::string dir : {"ures/", "../"}) {
    SCOPED_TRACE(dir);
    std::ofstream(base + "dorvanwmar.ini", std::ios::trunc) << "[Data]\r\ndbf=" << dir << "\r\n";
    const std::string dataDir = dir == "../" ? t.path() : base + dir;
    const auto before = snapshot(t.path());
    recorder_->boxes.clear();
    recorder_->answer = 2;
    EXPECT_THROW(dorvanw::shell::runStorageSteps(base), kerno::ProgramEnd);
    ASSERT_EQ(recorder_->boxes.size(), 1u);
    const auto& box = recorder_->boxes[0];
    EXPECT_EQ(box.routine, "DONTES");
    EXPECT_EQ(box.defaultButton, 2) << "No is the default";
    EXPECT_NE(box.text.find(dataDir), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("[Data] dbf"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("nincs adattábla"), std::string::npos) << box.text;
    EXPECT_TRUE(snapshot(t.path()) == before) << "nothing is created";
    EXPECT_FALSE(fs::exists(dataDir + "paramet.dbf"));
  }
  // Yes: the new database is made there, and the next start asks nothing.
  std::ofstream(base + "dorvanwmar.ini", std::ios::trunc) << "[Data]\r\ndbf=ures/\r\n";
  recorder_->boxes.clear();
  recorder_->answer = 1;
  EXPECT_EQ(dorvanw::shell::runStorageSteps(base).created.size(), 56u);
  EXPECT_EQ(recorder_->boxes.size(), 1u);
  EXPECT_TRUE(fs::exists(base + "ures/paramet.dbf"));
  recorder_->boxes.clear();
  dorvanw::shell::runStorageSteps(base);
  EXPECT_TRUE(recorder_->boxes.empty());
}

// A restore into an empty data directory, killed after its list was written and before
// its first file went in: the next start finishes it before it judges the directory, so it
// does not ask whether the directory is a new database, and the restored tables are there.
TEST_F(Storage, ABrokenOffRestoreIntoAnEmptyDirectoryIsFinishedBeforeTheNewDatabaseQuestion) {
  t.mkdir("prog/ures");
  const std::string base = t.path() + "prog/", dataDir = base + "ures/";
  std::ofstream(base + "dorvanwmar.ini", std::ios::trunc) << "[Data]\r\ndbf=ures/\r\n";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    kerno::CsereEgyseg csere("visszatoltes", dataDir);
    db::DbfFile::create(csere.mappa() + "paramet.dbf", {{"VALTOZAT", 'C', 5, 0}});
    db::DbfFile::create(csere.mappa() + "atorzs.dbf", {{"KOD", 'C', 5, 0}});
    csere.hozzaad(dataDir + "paramet.dbf", csere.mappa() + "paramet.dbf");
    csere.hozzaad(dataDir + "atorzs.dbf", csere.mappa() + "atorzs.dbf");
    kerno::CsereEgyseg::onStep() = [] { ::_exit(9); };  // before the first file goes in
    csere.vegrehajt();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  ASSERT_FALSE(fs::exists(dataDir + "paramet.dbf"));
  recorder_->answer = 2;  // "Nem" to a question, were one asked
  dorvanw::shell::runStorageSteps(base);
  ASSERT_FALSE(recorder_->boxes.empty());
  EXPECT_EQ(recorder_->boxes[0].text, "A félbeszakadt visszatöltést befejeztem, minden fájlja a helyére került.");
  for (const auto& box : recorder_->boxes) EXPECT_NE(box.routine, "DONTES") << box.text;
  EXPECT_TRUE(fs::exists(dataDir + "paramet.dbf"));
  for (const auto& e : fs::directory_iterator(dataDir))
    EXPECT_NE(e.path().filename().string().rfind(".visszatoltes-", 0), 0u) << e.path();
}

TEST_F(Storage, NewerDataStopsBeforeAnyTableIsTouched) {
  t.mkdir("adat");
  db::DbfFile::create(data() + "paramet.dbf", {{"VALTOZAT", 'C', 5, 0}, {"V20", 'L', 1, 0}, {"V23", 'L', 1, 0}});
  try {
    dorvanw::shell::runStorageSteps(t.path());
    FAIL() << "newer data must stop the start";
  } catch (const dorvanw::shell::StartupError& e) {
    EXPECT_STREQ(e.what(), "A programnak már futott egy újabb verziója! (v23)");
  }
  EXPECT_FALSE(fs::exists(data() + "vedo.dbf"));
}

TEST_F(Storage, OlderStructureIsUpgradedWithRecordsKeptAndItsStepsRunOnce) {
  dorvanw::shell::runStorageSteps(t.path());
  // An older data directory of the edition "RORO ": a parameter table of data version 3,
  // an article table with fewer fields, installed menu rows, persons and lines.
  oldTable("paramet", {{"VALTOZAT", 'C', 5, 0}, {"TILT", 'L', 1, 0}, {"V01", 'L', 1, 0}, {"V02", 'L', 1, 0},
                       {"V03", 'L', 1, 0}},
           {{{"VALTOZAT", Value("RORO ")}, {"TILT", Value(false)}}});
  oldTable("cikk", {{"CIKKSZ", 'C', 4, 0}, {"CISZOV1", 'C', 70, 0}},
           {{{"CIKKSZ", Value("0001")}, {"CISZOV1", Value("Ebéd")}},
            {{"CIKKSZ", Value("0005")}, {"CISZOV1", Value("Saját szállítás")}}});
  oldTable("menufile", menuFields(),
           {{{"AZON", Value("16")}, {"SZOVEG", Value("Régi 16")}},
            {{"AZON", Value("161")}, {"SZOVEG", Value("Régi 161")}},
            {{"AZON", Value("64")}, {"PRC", Value("regi()")}}});
  appendRows("atorzs", {{{"KOD", Value("00001")}, {"SZOCETK", Value(true)}, {"TKOD", Value("2")}},
                        {{"KOD", Value("00002")}, {"SZOCETK", Value(false)}, {"TKOD", Value("2")}}});
  appendRows("inka", {{{"IG_KOD", Value("01277")}}, {{"IG_KOD", Value("01278")}}});
  appendRows("archivt", {{{"KOD", Value("00001")}}});
  appendRows("szov", {{{"ADAT", Value("saját szöveg")}}});
  dropStepConstants();
  // The catalogue lacks the rows of the correction table and one invoice index, and has
  // an old key of another.
  {
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "ntx.dbf", "CAT", false));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      const std::string ntx = trimmed(db::fieldGetByName("NTX"));
      if (ntx == "KORREK1" || ntx == "SZLAFEJ6") db::DBDELETE();
      if (ntx == "SZLATET2") db::fieldPutByName("KULCS", Value("STR(TSORSZ,10)"));
    }
    db::DBPACK();
    db::DBCLOSEAREA();
    fs::remove(data() + "ntx.ntx");
    fs::remove(data() + "korrek1.ntx");
    fs::remove(data() + "szlafej6.ntx");
  }

  const StorageSummary s = dorvanw::shell::runStorageSteps(t.path());
  EXPECT_EQ(s.steps, (std::vector<std::string>{"V04", "V05", "V06", "V07", "V08", "V09", "V10", "V11", "V12", "V13",
                                                "V16", "V17", "V18", "V19", "V20"}));
  EXPECT_NE(std::find(s.upgraded.begin(), s.upgraded.end(), "paramet"), s.upgraded.end());
  EXPECT_NE(std::find(s.upgraded.begin(), s.upgraded.end(), "cikk"), s.upgraded.end());

  const auto param = rows(data() + "paramet.dbf");
  ASSERT_EQ(param.size(), 1u);
  EXPECT_EQ(param[0].at("VALTOZAT").text(), "RORO ");
  EXPECT_TRUE(param[0].count("V20"));

  const auto cikk = rows(data() + "cikk.dbf");
  EXPECT_EQ(cikk.size(), 10u) << "two kept, eight added (0005 was there)";
  ASSERT_NE(find(cikk, "CIKKSZ", "0001"), nullptr);
  EXPECT_EQ(trimmed(find(cikk, "CIKKSZ", "0001")->at("CISZOV1")), "Ebéd");
  EXPECT_EQ(trimmed(find(cikk, "CIKKSZ", "0005")->at("CISZOV1")), "Saját szállítás");
  ASSERT_NE(find(cikk, "CIKKSZ", "0013"), nullptr);
  EXPECT_EQ(trimmed(find(cikk, "CIKKSZ", "0013")->at("CAFASZ")), "8");

  const auto fixmem = rows(data() + "fixmem.dbf");
  ASSERT_NE(find(fixmem, "ASORSZ", "51"), nullptr);
  const Rec& c51 = *find(fixmem, "ASORSZ", "51");
  EXPECT_EQ(trimmed(c51.at("AMEGN")), "Ebédszállítási árak alap kódja");
  EXPECT_EQ(trimmed(c51.at("AERT")), "1");
  EXPECT_EQ(trimmed(c51.at("ANEV")), "F_ESZAL");
  EXPECT_EQ(trimmed(c51.at("ATIP")), "C");
  EXPECT_EQ(trimmed(find(fixmem, "ASORSZ", "52")->at("ANEV")), "F_GON");
  EXPECT_EQ(trimmed(find(fixmem, "ASORSZ", "53")->at("ANEV")), "F_GON");
  EXPECT_EQ(find(fixmem, "ASORSZ", "60")->at("AKAR").num(), 130);
  EXPECT_NE(find(fixmem, "ASORSZ", "70"), nullptr);
  EXPECT_EQ(stepConstants(fixmem).size(), 6u);

  const auto menu = rows(data() + "menufile.dbf");
  ASSERT_NE(find(menu, "AZON", "18"), nullptr);
  EXPECT_EQ(trimmed(find(menu, "AZON", "18")->at("SZOVEG")), "Régi 16");
  ASSERT_NE(find(menu, "AZON", "181"), nullptr);
  EXPECT_EQ(trimmed(find(menu, "AZON", "181")->at("SZOVEG")), "Régi 161");
  EXPECT_EQ(trimmed(find(menu, "AZON", "16")->at("SZOVEG")), "~Korrekció");
  EXPECT_EQ(trimmed(find(menu, "AZON", "17")->at("SZOVEG")), "-");
  EXPECT_EQ(trimmed(find(menu, "AZON", "64")->at("PRC")), "e_indhiv(.t.)");
  EXPECT_EQ(trimmed(find(menu, "AZON", "23A")->at("PRC")), "felszob('FEL')");
  EXPECT_EQ(trimmed(find(menu, "AZON", "4J")->at("SZOVEG")), "Szociális ~gondozás óra/napi díj");

  EXPECT_EQ(rows(data() + "kiszall.dbf").size(), 6u);
  EXPECT_EQ(rows(data() + "szocgond.dbf").size(), 1u);
  const auto szov = rows(data() + "szov.dbf");
  ASSERT_EQ(szov.size(), 8u) << "the edited text replaced by the reminder letter, then the balance letter";
  EXPECT_EQ(trimmed(szov[3].at("ADAT")), "vezető programozó");
  EXPECT_EQ(szov[4].at("MEMSZOV").textOr().rfind("A fenti időszakról", 0), 0u);

  const auto persons = rows(data() + "atorzs.dbf");
  EXPECT_EQ(trimmed(find(persons, "KOD", "00001")->at("KISZALL")), "3");
  EXPECT_EQ(trimmed(find(persons, "KOD", "00002")->at("KISZALL")), "0");
  EXPECT_EQ(find(persons, "KOD", "00001")->at("BIZKE").num(), 1);
  const auto lines = rows(data() + "inka.dbf");
  EXPECT_NE(find(lines, "IG_KOD", "01505"), nullptr);
  EXPECT_EQ(find(lines, "IG_KOD", "01277"), nullptr);
  EXPECT_NE(find(lines, "IG_KOD", "01278"), nullptr);
  EXPECT_EQ(trimmed(rows(data() + "archivt.dbf")[0].at("TIPUS")), "ETKEZES");

  const auto cat = rows(data() + "ntx.dbf");
  EXPECT_NE(find(cat, "NTX", "KORREK1"), nullptr);
  EXPECT_NE(find(cat, "NTX", "SZLAFEJ6"), nullptr);
  EXPECT_EQ(trimmed(find(cat, "NTX", "SZLATET2")->at("KULCS")), "str(tsorsz,10)+teper+str(tafasor,2)+str(TETSORSZ,3)");
  EXPECT_TRUE(fs::exists(data() + "korrek1.ntx"));
  EXPECT_TRUE(fs::exists(data() + "szlafej6.ntx"));
  EXPECT_TRUE(fs::exists(data() + "ntx.ntx"));

  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t.path() + "dorvanwmar.ini"));
  EXPECT_EQ(ini.value("LEVEL", "xpos"), "1240");
  EXPECT_EQ(ini.value("EGYEN", "ypos"), "2400");
  EXPECT_EQ(ini.value("Data", "dbf"), "adat/") << "the rest of the INI file is kept";

  // The steps ran once: the next start notes none and duplicates nothing.
  const StorageSummary again = dorvanw::shell::runStorageSteps(t.path());
  EXPECT_TRUE(again.steps.empty());
  EXPECT_TRUE(again.upgraded.empty());
  EXPECT_EQ(rows(data() + "menufile.dbf").size(), menu.size());
  EXPECT_EQ(rows(data() + "cikk.dbf").size(), 10u);
  EXPECT_TRUE(recorder_->boxes.empty());
}


TEST_F(Storage, StepsSeekOnlyWhatTheyNameAndOtherEditionsKeepPersonCodes) {
  dorvanw::shell::runStorageSteps(t.path());
  // Data version 20 less V04, V07 and V17, in an edition other than "RORO ".
  std::vector<db::FieldSpec> param{{"VALTOZAT", 'C', 5, 0}};
  for (int i = 1; i <= 20; ++i) {
    if (i != 4 && i != 7 && i != 17) param.push_back({(i < 10 ? "V0" : "V") + std::to_string(i), 'L', 1, 0});
  }
  oldTable("paramet", param, {{{"VALTOZAT", Value("ABC  ")}}});
  // An installed menu without "16" but with "161"; a catalogue whose SZOCGOND has one row.
  oldTable("menufile", menuFields(),
           {{{"AZON", Value("161")}, {"SZOVEG", Value("Régi 161")}},
            {{"AZON", Value("162")}, {"SZOVEG", Value("Régi 162")}}});
  appendRows("atorzs", {{{"KOD", Value("00001")}, {"SZOCETK", Value(true)}, {"TKOD", Value("2")}}});
  appendRows("inka", {{{"IG_KOD", Value("01277")}}});
  dropStepConstants();
  {
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "ntx.dbf", "CAT", false));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      if (trimmed(db::fieldGetByName("NTX")) == "SZOCGON2") db::DBDELETE();
    }
    db::DBPACK();
    db::DBCLOSEAREA();
    fs::remove(data() + "ntx.ntx");
  }

  const StorageSummary s = dorvanw::shell::runStorageSteps(t.path());
  EXPECT_EQ(s.steps, (std::vector<std::string>{"V04", "V07", "V17"}));
  const auto menu = rows(data() + "menufile.dbf");
  ASSERT_NE(find(menu, "AZON", "18"), nullptr) << "the seek for 16 found 161";
  EXPECT_EQ(trimmed(find(menu, "AZON", "18")->at("SZOVEG")), "Régi 161");
  EXPECT_EQ(trimmed(find(menu, "AZON", "182")->at("SZOVEG")), "Régi 162");
  EXPECT_EQ(find(menu, "AZON", "161"), nullptr);
  EXPECT_EQ(trimmed(find(menu, "AZON", "16")->at("SZOVEG")), "~Korrekció");
  const auto cat = rows(data() + "ntx.dbf");
  EXPECT_NE(find(cat, "NTX", "SZOCGON1"), nullptr);
  EXPECT_EQ(find(cat, "NTX", "SZOCGON2"), nullptr) << "a table that has a row gets none by name";
  EXPECT_EQ(trimmed(find(rows(data() + "atorzs.dbf"), "KOD", "00001")->at("KISZALL")), "0");
  EXPECT_NE(find(rows(data() + "inka.dbf"), "IG_KOD", "01277"), nullptr) << "the repair is for one edition only";
  const auto fixmem = stepConstants(rows(data() + "fixmem.dbf"));
  ASSERT_EQ(fixmem.size(), 6u) << "the start added the constants of the steps that counted as done";
  EXPECT_EQ(trimmed(find(fixmem, "ASORSZ", "51")->at("AMEGN")), "Ebédszállítási árak alap kódja")
      << "V07 changed the constant V04 added";
}

// A new directory counts every step as done, yet has every system constant an upgraded
// one has, with the same values, captions, types, widths and help texts; a later start
// adds none again, and a value the user set stays.
TEST_F(Storage, ANewDirectoryHasTheSystemConstantsOfAnUpgradedOne) {
  auto byNumber = [](const std::vector<Rec>& rs) {
    std::map<int, std::string> out;
    for (const Rec& r : rs) {
      std::string text;
      for (const auto& [field, value] : r) text += field + "=" + trimmed(value) + "|";
      out[static_cast<int>(r.at("ASORSZ").numOr())] = text;
    }
    return out;
  };
  const StorageSummary made = dorvanw::shell::runStorageSteps(t.path());
  EXPECT_TRUE(made.steps.empty());
  const auto fresh = byNumber(rows(data() + "fixmem.dbf"));
  for (int n : {51, 52, 53, 55, 60, 70}) EXPECT_EQ(fresh.count(n), 1u) << n;

  dropStepConstants();
  oldTable("paramet", {{"VALTOZAT", 'C', 5, 0}, {"TILT", 'L', 1, 0}, {"V01", 'L', 1, 0}, {"V02", 'L', 1, 0},
                       {"V03", 'L', 1, 0}},
           {{{"VALTOZAT", Value("     ")}, {"TILT", Value(false)}}});
  EXPECT_EQ(dorvanw::shell::runStorageSteps(t.path()).steps.size(), 15u);
  const auto upgraded = byNumber(rows(data() + "fixmem.dbf"));
  EXPECT_EQ(fresh, upgraded);

  // An every-day group named; the next start keeps it and adds nothing.
  {
    const int prev = db::DBSELECTAREA(0);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, data() + "fixmem.dbf", "OLD", false));
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
      if (db::fieldGetByName("ASORSZ").numOr() == 53) db::fieldPutByName("AERT", Value("003"));
    db::DBCLOSEAREA();
    db::DBSELECTAREA(prev);
  }
  dorvanw::shell::runStorageSteps(t.path());
  const auto fixmem = rows(data() + "fixmem.dbf");
  EXPECT_EQ(fixmem.size(), upgraded.size());
  EXPECT_EQ(trimmed(find(fixmem, "ASORSZ", "53")->at("AERT")), "003");
}

}  // namespace

namespace {

// A parameter table damaged from outside (a record count past its end, a header cut short)
// stops the storage steps as it stops the full start: before anything reads it, told by its
// file and its damage through the start's offer (told alone where none is in force), and
// nothing of it written.
TEST_F(Storage, ADamagedParameterTableIsToldBeforeAnythingReadsIt) {
  dorvanw::shell::runStorageSteps(t.path());
  const std::string dbf = data() + "paramet.dbf";
  std::string saved;
  {
    std::ifstream in(dbf, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t header = static_cast<unsigned char>(saved[8]) | static_cast<unsigned char>(saved[9]) << 8;
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string pastEnd = saved;
  pastEnd[5] = static_cast<char>(static_cast<unsigned char>(pastEnd[5]) + 1);
  for (const Case& c : {Case{"count past the end", pastEnd}, Case{"header cut short", saved.substr(0, header - 7)}}) {
    for (const bool offer : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (offer ? ", offered" : ""));
      std::ofstream(dbf, std::ios::binary | std::ios::trunc) << c.bytes;
      recorder_->boxes.clear();
      std::vector<std::string> offered;
      // The offer is the process's: a full start run before this test leaves its own in force.
      const kerno::UnusableTableHandler before = std::exchange(kerno::unusableTableHandler(), nullptr);
      if (offer)
        kerno::unusableTableHandler() = [&offered](const std::string& table, const std::string& fault) {
          offered.push_back(table + "|" + fault);
          return false;
        };
      std::string told;
      try {
        dorvanw::shell::runStorageSteps(t.path());
        ADD_FAILURE() << "the start went on";
      } catch (const kerno::ProgramEnd& e) {
        told = e.what();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not told as the start tells a damaged table: " << e.what();
      }
      kerno::unusableTableHandler() = before;
      if (offer) {
        ASSERT_EQ(offered.size(), 1u) << told;
        EXPECT_EQ(offered[0].rfind(data() + "paramet|" + dbf + ": ", 0), 0u) << offered[0];
      } else {
        ASSERT_EQ(recorder_->boxes.size(), 1u) << told;
        EXPECT_EQ(recorder_->boxes[0].text.rfind(dbf + ": ", 0), 0u) << recorder_->boxes[0].text;
        EXPECT_NE(recorder_->boxes[0].text.find("sérült tábla"), std::string::npos) << recorder_->boxes[0].text;
      }
      std::string now;
      {
        std::ifstream in(dbf, std::ios::binary);
        now.assign(std::istreambuf_iterator<char>(in), {});
      }
      EXPECT_TRUE(now == c.bytes) << "nothing of it written";
    }
  }
}

}  // namespace
