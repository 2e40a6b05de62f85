#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/common/billhelpers.h"
#include "app/common/installdata.h"
#include "app/common/passwords.h"
#include "app/datadict/installtables.h"
#include "app/shell/storage.h"
#include "apptestdir.h"
#include "toldwords.h"
#include "writefault.h"
#include "platform/core/error.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"

namespace db = platform::db;
using dorvanw::shell::DataDirectories;
using dorvanw::shell::StartupError;
using platform::Value;

namespace {

const std::string kDataDir = std::string(DORVAN_DATA_DIR) + "/";

TEST(DataDirectories, MissingIniIsWrittenWithDirectoriesBelowTheCurrentOne) {
  apptest::TempDir t;
  const DataDirectories d = dorvanw::shell::readDataDirectories(t.path());
  EXPECT_EQ(d.dbf, t.path() + "adat/");
  EXPECT_EQ(d.lista, t.path() + "lista/");
  EXPECT_TRUE(t.exists("adat")) << "the default directories are created";
  EXPECT_TRUE(t.exists("ment"));
  const std::string ini = t.read("dorvanwmar.ini")  /* files the program creates get lower-case names */;
  EXPECT_NE(ini.find("[Data]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("dbf=adat/"), std::string::npos) << ini;
  // Read again, the written file gives the same directories.
  const DataDirectories again = dorvanw::shell::readDataDirectories(t.path());
  EXPECT_EQ(again.dbf, d.dbf);
  EXPECT_EQ(again.ment, d.ment);
}

TEST(DataDirectories, IniValuesAbsoluteRelativeEmptyAndMissing) {
  apptest::TempDir t;
  apptest::TempDir other;
  t.mkdir("sub/data");
  t.write("dorvanwmar.ini", "[DATA]\r\ndbf=sub/data\r\nntx=" + other.path() + "\r\nmenufile=\r\nlista=sub\\data\\\r\nment=\r\n");
  const DataDirectories d = dorvanw::shell::readDataDirectories(t.path());
  EXPECT_EQ(d.dbf, t.path() + "sub/data/");
  EXPECT_EQ(d.ntx, other.path());
  EXPECT_EQ(d.lista, t.path() + "sub/data/");
  // Keys left empty or out take what a new file says, never the working folder: the menu
  // table and the catalogue go with the data, the lists and backups to their own folders.
  EXPECT_EQ(d.menufile, d.dbf);
  EXPECT_EQ(d.ment, t.path() + "ment/");
  EXPECT_TRUE(t.exists("ment"));
  t.write("dorvanwmar.ini", "[Data]\r\ndbf=" + other.path() + "\r\n");
  const DataDirectories only = dorvanw::shell::readDataDirectories(t.path());
  EXPECT_EQ(only.dbf, other.path());
  EXPECT_EQ(only.ntx, other.path());
  EXPECT_EQ(only.menufile, other.path());
  EXPECT_EQ(only.lista, t.path() + "lista/");
  EXPECT_TRUE(t.exists("lista"));
  EXPECT_EQ(only.ment, t.path() + "ment/");

  // A directory that does not exist: a message naming it and its key, nothing created.
  t.write("dorvanwmar.ini", "[Data]\r\ndbf=nincs/ilyen\r\n");
  try {
    dorvanw::shell::readDataDirectories(t.path());
    FAIL() << "a missing directory must stop the start";
  } catch (const StartupError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find(t.path() + "nincs/ilyen/"), std::string::npos) << msg;
    EXPECT_NE(msg.find("dbf"), std::string::npos) << msg;
  }
  EXPECT_FALSE(t.exists("nincs"));
}

// A workstation set up with another's settings file: the folders it only writes into are
// made as at a first start, the folders it reads from must be there.
TEST(DataDirectories, ACopiedIniMakesTheListAndBackupFoldersButNeedsTheData) {
  apptest::TempDir t;
  t.mkdir("adat");
  t.write("dorvanwmar.ini", "[Data]\r\ndbf=adat/\r\nntx=adat/\r\nmenufile=adat/\r\nlista=ki/lista/\r\nment=" +
                                t.path() + "mentesek/\r\n");
  const DataDirectories d = dorvanw::shell::readDataDirectories(t.path());
  EXPECT_EQ(d.lista, t.path() + "ki/lista/");
  EXPECT_EQ(d.ment, t.path() + "mentesek/");
  EXPECT_TRUE(std::filesystem::is_directory(t.path() + "ki/lista"));
  EXPECT_TRUE(std::filesystem::is_directory(t.path() + "mentesek"));
  for (const char* key : {"ntx", "menufile"}) {
    SCOPED_TRACE(key);
    t.write("dorvanwmar.ini", std::string("[Data]\r\ndbf=adat/\r\n") + key + "=nincs/\r\n");
    try {
      dorvanw::shell::readDataDirectories(t.path());
      FAIL() << "a folder the program reads from must exist";
    } catch (const StartupError& e) {
      EXPECT_NE(std::string(e.what()).find(t.path() + "nincs/"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(t.exists("nincs"));
  }
  // A folder it writes into that cannot be made (a file stands where a folder above it
  // should be): the folder, the cause, that nothing was written, and what to do.
  t.write("foglalt", "egy fájl");
  t.write("dorvanwmar.ini", "[Data]\r\ndbf=adat/\r\nlista=foglalt/lista/\r\n");
  try {
    dorvanw::shell::readDataDirectories(t.path());
    FAIL() << "a folder that cannot be made must stop the start";
  } catch (const StartupError& e) {
    const std::string msg = e.what();
    EXPECT_EQ(msg.rfind("A könyvtár nem hozható létre (DorvanWmar.ini [Data] lista): " + t.path() + "foglalt/lista/: ", 0),
              0u) << msg;
    EXPECT_NE(msg.find(";A program nem indult el. Az adatokon nem változott semmi.;Teendő: "), std::string::npos) << msg;
  }
}

// One byte of another code page in a comment leaves the UTF-8 data path as the user wrote
// it; a path whose own line mixes the two stops the start naming the line.
TEST(DataDirectories, AStrayByteInTheSettingsFileChangesNoOtherLine) {
  apptest::TempDir t;
  t.mkdir("adat ő ű é");
  t.write("dorvanwmar.ini", "[Data]\r\n; Latin-2 megjegyz\xF5s\r\ndbf=adat \xC5\x91 \xC5\xB1 \xC3\xA9/\r\n");
  EXPECT_EQ(dorvanw::shell::readDataDirectories(t.path()).dbf, t.path() + "adat ő ű é/");
  const std::string content = "[Data]\r\ndbf=adat \xC5\x91 \xF5/\r\n";
  t.write("dorvanwmar.ini", content);
  try {
    dorvanw::shell::readDataDirectories(t.path());
    FAIL() << "a line that cannot be read must stop the start";
  } catch (const StartupError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("[Data] dbf"), std::string::npos) << msg;
    EXPECT_NE(msg.find("2. sor"), std::string::npos) << msg;
  }
  EXPECT_EQ(t.read("dorvanwmar.ini"), content);
}

TEST(DataDirectories, ASettingsFileWithoutTheDataDirectoryStopsTheStartCreatingNothing) {
  static const char garbage[] = "\x7F""ELF\x02\x01\x01\0\0\0\xFF\xFE[\x9A\r\n\0\0dbf=adat/\x01";
  const std::string cases[] = {
      std::string(garbage, sizeof garbage - 1),
      "",
      "[Data]\r\nntx=adat/\r\nlista=lista/\r\n",
      "[Data]\r\ndbf=\r\nntx=adat/\r\n",
      "[Adat]\r\ndbf=adat/\r\n",
  };
  for (const std::string& content : cases) {
    apptest::TempDir t;
    t.write("DorvanWmar.ini", content);
    testing::internal::CaptureStderr();
    const int rc = dorvanw::shell::runStorageProgram(t.path());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(rc, 0) << content;
    EXPECT_NE(err.find(t.path() + "DorvanWmar.ini"), std::string::npos) << err;
    EXPECT_NE(err.find("[Data] dbf"), std::string::npos) << err;
    EXPECT_EQ(t.read("DorvanWmar.ini"), content);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(t.path())) entries += e.path().filename() != "DorvanWmar.ini" ? 1 : 0;
    EXPECT_EQ(entries, 0) << "nothing is created";
  }
}

TEST(VersionGuard, FieldsAboveV20StopTheStart) {
  apptest::TempDir t;
  EXPECT_EQ(dorvanw::shell::newerDataVersionMessage(t.path()), "") << "no parameter table yet";
  struct Case {
    std::vector<std::string> fields;
    std::string message;
  } cases[] = {
      {{"VALTOZAT", "V01", "V20"}, ""},
      {{"VALTOZAT", "V19", "V21"}, "A programnak már futott egy újabb verziója! (v21)"},
      {{"V99"}, "A programnak már futott egy újabb verziója! (v99)"},
      {{"V2X", "VV21", "V210"}, ""},
      {{"TILT", "V05"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<db::FieldSpec> specs;
    for (const auto& f : c.fields) specs.push_back({f, f[0] == 'V' && f.size() == 3 ? 'L' : 'C', 1, 0});
    db::DbfFile::create(t.path() + "paramet.dbf", specs);
    EXPECT_EQ(dorvanw::shell::newerDataVersionMessage(t.path()), c.message) << c.fields.back();
  }
}

TEST(InstallSettings, DeliveredDefaultsAndMissingKeys) {
  const dorvanw::InstallSettings s = dorvanw::readInstallSettings(kDataDir + "install.ini");
  EXPECT_EQ(s.servicePassword, "RUKA");
  EXPECT_EQ(s.firstPassword, "bixom");
  EXPECT_EQ(s.passwordKey, "QUNTAB4R");
  EXPECT_EQ(s.serviceName.size(), 4u);

  apptest::TempDir t;
  t.write("install.ini", "[Users]\nServiceName=ABCD\nServicePassword=x\nFirstPassword=\nPasswordKey=k\n");
  try {
    dorvanw::readInstallSettings(t.path() + "install.ini");
    FAIL() << "an empty password must be refused";
  } catch (const std::runtime_error& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("FirstPassword"), std::string::npos) << msg;
    EXPECT_EQ(msg.find("ABCD"), std::string::npos) << "no setting value in the message";
  }

  // A second [Users] section, or a key given twice, is refused rather than silently winning.
  const std::string users = "[Users]\nServiceName=ABCD\nServicePassword=x\nFirstPassword=y\nPasswordKey=k\n";
  const std::pair<std::string, std::string> repeated[] = {
      {users + "[Organisation]\nName=Konyha\n[USERS]\nPasswordKey=masik\n", "a(z) [USERS] szakasz kétszer szerepel"},
      {users + "ServiceName=EFGH\n", "a(z) [Users] szakaszban a(z) ServiceName beállítás kétszer szerepel"},
  };
  for (const auto& [file, names] : repeated) {
    t.write("install.ini", file);
    try {
      dorvanw::readInstallSettings(t.path() + "install.ini");
      FAIL() << "a repeat must be refused: " << names;
    } catch (const std::runtime_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find(t.path() + "install.ini"), std::string::npos) << msg;
      EXPECT_NE(msg.find(names), std::string::npos) << msg;
      for (const char* value : {"ABCD", "EFGH", "masik"}) EXPECT_EQ(msg.find(value), std::string::npos) << msg;
    }
  }
}

// The installation's settings file missing, or without a setting: the start's box names the
// file and the cause, says that nothing changed and what to do.
TEST(InstallSettings, AMissingFileOrSettingIsToldForTheClerk) {
  apptest::TempDir t;
  t.write("hianyos.ini", "[Users]\nServiceName=ABCD\nServicePassword=x\nFirstPassword=y\n");
  const std::pair<std::string, std::string> cases[] = {{"nincs.ini", "nem található"},
                                                       {"hianyos.ini", "PasswordKey"}};
  for (const auto& [file, cause] : cases) {
    SCOPED_TRACE(file);
    try {
      dorvanw::readInstallSettings(t.path() + file);
      FAIL() << "the settings must be refused";
    } catch (const std::runtime_error& e) {
      const std::string told = e.what();
      EXPECT_NE(told.find(t.path() + file), std::string::npos) << told;
      EXPECT_NE(told.find(cause), std::string::npos) << told;
      EXPECT_NE(told.find("Az adatokon nem változott semmi"), std::string::npos) << told;
      EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
      EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
    }
  }
}

TEST(UserPasswords, StoredFormFitsTheFieldAndChecksByHash) {
  const std::string stored = dorvanw::hashUserPassword("bixom");
  EXPECT_LE(stored.size(), 30u);
  EXPECT_EQ(stored.find("bixom"), std::string::npos);
  EXPECT_TRUE(dorvanw::checkUserPassword(stored + "  ", "bixom"));
  EXPECT_FALSE(dorvanw::checkUserPassword(stored, "BIXOM"));
}

class InstallTables : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setPub("pub_ntx", Value("NTX"));
    platform::setPub("pub_menu", Value("MENUFILE"));
    platform::setPub("pub_ntxut", Value(t.path() + "ntx/"));
    platform::setPub("pub_menuut", Value(t.path() + "menu/"));
    platform::setPub("pub_ut", Value(t.path() + "data/"));
    t.mkdir("ntx");
    t.mkdir("menu");
    t.mkdir("data");
  }
  apptest::TempDir t;
};

TEST_F(InstallTables, WrittenFromTheTextsOnlyWhenMissing) {
  const auto created = dorvanw::datadict::createInstallTables(kDataDir);
  EXPECT_EQ(created, (std::vector<std::string>{"ntx", "menufile", "kodtar"}));
  ASSERT_TRUE(t.exists("ntx/ntx.dbf"));
  ASSERT_TRUE(t.exists("menu/menufile.dbf"));
  EXPECT_FALSE(t.exists("ntx/ntx_new.dbf"));

  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, t.path() + "ntx/ntx.dbf", "NTXT", true, true));
  EXPECT_EQ(db::FCOUNT(), 3);
  EXPECT_GT(db::LASTREC(), 50);
  bool found = false;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    if (db::fieldGetByName("NTX").textOr() == "SZLATET2") {
      found = true;
      EXPECT_EQ(db::fieldGetByName("DBF").textOr(), "SZLATET ");
      EXPECT_EQ(db::fieldGetByName("KULCS").textOr().substr(0, 14), "str(tsorsz,10)");
    }
  }
  EXPECT_TRUE(found);
  db::DBCLOSEAREA();
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, t.path() + "menu/menufile.dbf", "MF", true, true));
  EXPECT_EQ(db::FCOUNT(), 7);
  EXPECT_EQ(db::FIELDNAME(1), "AZON");
  db::DBCLOSEAREA();
  // The code table comes empty, with the obsolete flag.
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, t.path() + "data/kodtar.dbf", "KT", true, true));
  EXPECT_EQ(db::LASTREC(), 0);
  EXPECT_GT(db::FIELDPOS("ELAVULT"), 0);
  EXPECT_EQ(db::FIELDPOS("VALKOD"), 1);
  db::DBCLOSEAREA();

  // A table that exists is never replaced.
  const std::string before = t.read("ntx/ntx.dbf");
  t.write("menu/menufile.dbf", "");
  EXPECT_TRUE(dorvanw::datadict::createInstallTables(kDataDir).empty());
  EXPECT_EQ(t.read("ntx/ntx.dbf"), before);
  EXPECT_EQ(t.read("menu/menufile.dbf"), "");
}

// An installation table that cannot take its name (its file's sync or the link that names
// it fails): the start stops with the table named as the clerk knows it, the cause, that
// nothing else changed and what to do; no work folder's name, no English.
TEST_F(InstallTables, ATableThatCannotTakeItsPlaceIsToldForTheClerk) {
  struct Case {
    testfault::WriteOp op;
    int err;
    std::string cause;
  };
  const Case cases[] = {{testfault::WriteOp::Sync, EIO, "lemez"}, {testfault::WriteOp::Link, ENOSPC, "betelt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    testfault::WriteFault fault({1, c.err, true, c.op, "ntx"});
    try {
      dorvanw::datadict::createInstallTables(kDataDir);
      FAIL() << "the start must stop";
    } catch (const dorvanw::shell::StartupError& e) {
      const std::string told = e.what();
      EXPECT_NE(told.find("NTX.DBF tábla nem készült el"), std::string::npos) << told;
      EXPECT_NE(told.find(c.cause), std::string::npos) << told;
      EXPECT_NE(told.find("A program nem indult el"), std::string::npos) << told;
      EXPECT_NE(told.find(";Teendő: "), std::string::npos) << told;
      EXPECT_EQ(told.find("/.telepites-"), std::string::npos) << told;
      EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
    }
    EXPECT_FALSE(t.exists("ntx/ntx.dbf"));
  }
}

// A settled line whose amounts hold the same bytes that are no number: not "alike, so
// settled", whichever reader asks (the key function, the index's reader of record bytes),
// but the day lines' damage.
TEST(KeyFunctions, Indi6ReadsAmountsThatAreNoNumberAsDamage) {
  apptest::TempDir t;
  dorvanw::registerKeyFunctions();
  const std::string file = t.path() + "inka.dbf";
  db::DbfFile::create(file, {{"UTALT", 'C', 1, 0}, {"ZARVA", 'C', 1, 0}, {"TADAG", 'N', 10, 2}, {"STADAG", 'N', 10, 2}});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, file, "INKA", false));
  db::DBAPPEND();
  db::fieldPutByName("ZARVA", Value("*"));
  auto& area = db::Workspace::current().currentArea();
  for (const char* field : {"TADAG", "STADAG"}) area.fieldPutBytes(area.fieldPos(field), "    1?0.00");
  const auto damage = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const platform::RuntimeError& e) {
      return platform::db::isDamagedTable(e.error());
    }
    return false;
  };
  EXPECT_TRUE(damage([] { (void)dorvanw::INDI6(); }));
  EXPECT_TRUE(damage([&] { (void)db::DBCREATEINDEX(t.path() + "inka1.ntx", "INDI6()+ZARVA"); }));
  db::DBCLOSEALL();
  // The same after a sound line that shares the first or the last eight bytes with the
  // damaged one: the index's reader is asked line by line, the sound amount first.
  for (const char* damaged : {"    100.0?", "?   100.00"}) {
    SCOPED_TRACE(damaged);
    const std::string two = t.path() + "inka2.dbf";
    db::DbfFile::create(two, {{"UTALT", 'C', 1, 0}, {"ZARVA", 'C', 1, 0}, {"TADAG", 'N', 10, 2}, {"STADAG", 'N', 10, 2}});
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, two, "INKA", false));
    auto& lines = db::Workspace::current().currentArea();
    for (const char* amount : {"    100.00", damaged}) {
      db::DBAPPEND();
      db::fieldPutByName("ZARVA", Value("*"));
      for (const char* field : {"TADAG", "STADAG"}) lines.fieldPutBytes(lines.fieldPos(field), amount);
    }
    db::DBCOMMIT();
    EXPECT_TRUE(damage([&] { (void)db::DBCREATEINDEX(t.path() + "inka2.ntx", "INDI6()+ZARVA"); }));
    db::DBCLOSEALL();
  }
}

TEST(KeyFunctions, Indi6MarksLinesWithSomethingToCharge) {
  apptest::TempDir t;
  // The amounts alike in bytes, and in value only (another width).
  for (int width : {12, 10}) {
    const int decimals = width == 10 ? 2 : 3;
    const std::string file = t.path() + "inka" + std::to_string(width) + ".dbf";
    db::DbfFile::create(file, {{"UTALT", 'C', 1, 0}, {"ZARVA", 'C', 1, 0}, {"TADAG", 'N', 10, 2}, {"STADAG", 'N', width, decimals}});
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, file, "INKA", false));
    struct Case {
      const char* utalt;
      const char* zarva;
      double tadag, stadag;
      const char* want;
    } cases[] = {{"", "*", 10, 10, " "}, {"X", "*", 10, 10, "K"}, {"", " ", 10, 10, "K"}, {"", "*", 10, 9.5, "K"}};
    for (const auto& c : cases) {
      db::DBAPPEND();
      db::fieldPutByName("UTALT", Value(c.utalt));
      db::fieldPutByName("ZARVA", Value(c.zarva));
      db::fieldPutByName("TADAG", Value(c.tadag));
      db::fieldPutByName("STADAG", Value(c.stadag));
      EXPECT_EQ(dorvanw::INDI6(), c.want) << width << ": " << c.utalt << c.zarva << c.tadag << "/" << c.stadag;
    }
    if (width == 12) db::DBCLOSEAREA();
  }
  dorvanw::registerKeyFunctions();
  EXPECT_EQ(platform::evalText("INDI6()+ZARVA").textOr(), "K*");
  // The shared helpers that menu texts call come with them.
  EXPECT_EQ(platform::evalText("CSTF(1234567, 9)").textOr(), "  1 234 567");
  EXPECT_EQ(platform::evalText("TAJELL('000000017') + HONAPNEV(10)").textOr(), "október");
  db::DBCLOSEAREA();
}

}  // namespace
