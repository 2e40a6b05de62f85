// The runtime-error handler and its numbered error logs.

#include <unistd.h>

#include <deque>
#include <functional>
#include <fstream>
#include <optional>

#include "kernotest.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/db/dberror.h"
#include "platform/sys/oscause.h"
#include "platform/text/cp852.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/syssvc/errorlog.h"
#include "proclib/table/progend.h"
#include "readfault.h"
#include "toldfailure.h"
#include "writefault.h"

namespace {

namespace db = platform::db;
using platform::ErrorObject;
using platform::Value;

// Answers the boxes from a script of captions (the default button once it runs out).
struct ScriptedBoxes : kerno::MessageBoxPresenter {
  std::deque<std::string> answers;
  std::vector<kerno::MessageBoxRequest> shown;
  int show(const kerno::MessageBoxRequest& b) override {
    shown.push_back(b);
    if (answers.empty()) return b.defaultButton;
    const std::string want = answers.front();
    answers.pop_front();
    for (std::size_t i = 0; i < b.buttons.size(); ++i)
      if (b.buttons[i] == want) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no button " << want;
    return 0;
  }
};

class ErrorHandling : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    makeCatalogue({});
    kerno::setMessageBoxPresenter(scripted);
    platform::setPub("pub_error", false);
    platform::setPub("pub_Err_Log", false);
  }
  void TearDown() override {
    platform::setPub("pub_Err_Log", false);
    KernoTest::TearDown();
  }
  std::string log(const std::string& name) const {
    const std::string raw = dir.read(name);
    return platform::cp852::decode(raw);
  }
  std::shared_ptr<ScriptedBoxes> scripted = std::make_shared<ScriptedBoxes>();
  testutil::CwdGuard cwd{dir.path()};
};

ErrorObject failure(bool canRetry = false) {
  ErrorObject e;
  e.genCode = 2;
  e.subSystem = "BASE";
  e.subCode = 1132;
  e.description = "Bound error: array access";
  e.operation = "[]";
  e.args = Value::array({Value("abc"), Value(12), platform::errorValue(ErrorObject{})});
  e.canRetry = canRetry;
  e.thread = 1;
  e.callstack = "KODJAV(12)\nMAIN(40)";
  return e;
}

TEST_F(ErrorHandling, SilentDefaults) {
  ErrorObject zero;
  zero.genCode = platform::gen::ZeroDivide;
  EXPECT_EQ(kerno::STANDARDEH(zero).num(), 0);

  ErrorObject div;
  div.genCode = platform::gen::ArithmeticError;
  div.operation = "/";
  div.args = Value::array({Value(0), Value(0)});
  EXPECT_EQ(kerno::STANDARDEH(div).num(), 0);

  ErrorObject busy;
  busy.genCode = platform::gen::OpenError;
  busy.osCode = platform::os::SharingViolation;
  busy.canDefault = true;
  db::NETERR(false);
  EXPECT_FALSE(kerno::STANDARDEH(busy).logical());
  EXPECT_TRUE(db::NETERR());

  ErrorObject append;
  append.genCode = platform::gen::AppendLock;
  append.canDefault = true;
  EXPECT_FALSE(kerno::STANDARDEH(append).logical());
  EXPECT_TRUE(scripted->shown.empty());

  // Not silent: 5 / 0, and a busy open that allows no default.
  div.args = Value::array({Value(5), Value(0)});
  div.canRetry = true;
  scripted->answers = {"Mégse", "Nem"};
  EXPECT_THROW(kerno::STANDARDEH(div), platform::Break);
  busy.canDefault = false;
  busy.canRetry = true;
  scripted->answers = {"Mégse", "Nem"};
  EXPECT_THROW(kerno::STANDARDEH(busy), platform::Break);
  EXPECT_EQ(scripted->shown.size(), 4u);
}

TEST_F(ErrorHandling, InstalledForTheEvaluatorsErrors) {
  // INSTALL has put the handler in force.
  EXPECT_EQ(platform::evalText("10 / 0").num(), 0);
  EXPECT_EQ(platform::evalText("0 % 0").num(), 0);
  EXPECT_TRUE(scripted->shown.empty());
  scripted->answers = {"Újra", "Mégse", "Nem"};  // retried once, then abandoned
  EXPECT_FALSE(platform::sequence([] { platform::evalText("5 % 0"); }));
  ASSERT_EQ(scripted->shown.size(), 3u);
  EXPECT_EQ(scripted->shown[0].title, "Rendellenes befejezés");
}

// A table whose header contradicts its file stops the program with the cause in Hungarian
// and the way out: the backup, as no reindex mends it.
TEST_F(ErrorHandling, ADamagedTableIsToldInHungarianWithTheWayOut) {
  makeTable(dir.path() + "atorzs", {{"KOD", 'C', 5, 0}}, {{Value("00001")}, {Value("00002")}});
  std::string bytes = dir.read("atorzs.dbf");
  bytes[4] = 9;
  dir.write("atorzs.dbf", bytes);
  platform::setPub("pub_mentut", Value("/srv/dorvan/ment/"));
  platform::ErrorScope handler(kerno::standardErrorHandler());
  scripted->answers = {"Mégse", "Igen"};
  try {
    db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs");
    FAIL() << "the program should end";
  } catch (const kerno::ProgramEnd& end) {
    EXPECT_EQ(std::string(end.what()).rfind("Rendellenes befejezés: " + dir.path() + "atorzs.dbf: sérült tábla: a "
                                            "fejléce szerint 9 rekordja van, de a fájlban csak 2 fér el", 0),
              0u)
        << end.what();
  }
  ASSERT_FALSE(scripted->shown.empty());
  const std::string& text = scripted->shown[0].text;
  EXPECT_EQ(text.rfind(dir.path() + "atorzs.dbf: sérült tábla: a fejléce szerint 9 rekordja van, de a fájlban csak 2 "
                       "fér el (a fájl vége hiányzik).\rA program ezt a táblát nem nyitja meg",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("Teendő: tegye vissza a táblát a legutóbbi jó mentésből (a mentések mappája: /srv/dorvan/ment/)"),
            std::string::npos)
      << text;
  EXPECT_EQ(dir.read("atorzs.dbf"), bytes) << "nothing written";
}

// Damage met in a file while it is in use (a memo pointer past the memo file's end, an
// index whose pages do not make a tree) is told in Hungarian with the file and the way out:
// a reindex for an index, the backup for a memo or a table.
TEST_F(ErrorHandling, DamageMetInUseIsToldInHungarianWithTheFileAndTheWayOut) {
  const struct {
    std::string file, description, told, wayOut;
  } cases[] = {
      {"/srv/dorvan/adat/fixmem.dbt", "memo block 2000000000 out of range (the file has 5 blocks)",
       "Sérült megjegyzésfájl: /srv/dorvan/adat/fixmem.dbt", "tegye vissza a táblát a legutóbbi jó mentésből"},
      {"/srv/dorvan/adat/szlafej1.ntx",
       "damaged index: page at offset 0x400 refers to a child page at offset 0x400 out of range",
       "Sérült index: /srv/dorvan/adat/szlafej1.ntx", "Adatbázis / Újraindexelés"},
  };
  platform::setPub("pub_mentut", Value("/srv/dorvan/ment/"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    scripted->shown.clear();
    scripted->answers = {"Mégse", "Nem"};
    ErrorObject e;
    e.genCode = platform::db::dbgen::Corruption;
    e.subSystem = "DBFNTX";
    e.fileName = c.file;
    e.description = c.description;
    e.canRetry = true;
    EXPECT_THROW(kerno::STANDARDEH(e), platform::Break);
    ASSERT_FALSE(scripted->shown.empty());
    const std::string& text = scripted->shown[0].text;
    EXPECT_EQ(text.rfind(c.told, 0), 0u) << text;
    EXPECT_NE(text.find(c.wayOut), std::string::npos) << text;
  }
}

// A table whose header the disk refuses to read (an I/O error, a share that does not
// answer) is a failed read, told as one: the file, the cause, and a retry once the disk
// answers; never damage, nor the advice to put the last backup back, which would lose what
// was recorded since.
TEST_F(ErrorHandling, AHeaderReadTheDiskRefusesIsToldAsAReadErrorNotAsDamage) {
  makeTable(dir.path() + "atorzs", {{"NEV", 'C', 10, 0}}, {{Value("Kiss")}});
  platform::setPub("pub_mentut", Value("/srv/dorvan/ment/"));
  // The error handler ends the program with the clerk's words of the failure.
  std::string told;
  {
    testfault::ReadFault refused("atorzs.dbf");
    try {
      db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs", "T", true, true);
    } catch (const std::exception& e) {
      told = e.what();
    }
    EXPECT_GT(testfault::ReadFault::seen(), 0);
  }
  ASSERT_NE(told, "") << "the open fails";
  EXPECT_NE(told.find("atorzs.dbf: írási vagy olvasási hiba"), std::string::npos) << told;
  for (const char* never : {"érült", "mentés", "Visszatöltés"}) EXPECT_EQ(told.find(never), std::string::npos) << told;
  EXPECT_NE(told.find("ismét válaszol"), std::string::npos) << told;
  db::DBCLOSEALL();
  // Once the disk answers, the table opens as it was.
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs", "T", true, true));
  EXPECT_EQ(db::LASTREC(), 1);
  db::DBCLOSEALL();
}

// A memo or an index read the disk refuses is told the same way: the file, the cause and a
// retry once the disk answers; never a damaged index or memo file, nor a backup to put back.
TEST_F(ErrorHandling, AMemoOrIndexReadTheDiskRefusesIsToldAsAReadErrorNotAsDamage) {
  makeTable(dir.path() + "fixmem", {{"NEV", 'C', 10, 0}, {"SZOV", 'M', 10, 0}},
            {{Value("Kiss"), Value("levél a konyhának")}});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "fixmem", "F", true, false));
  ASSERT_TRUE(db::DBCREATEINDEX(dir.path() + "fixmem1.ntx", "NEV"));
  db::DBCLOSEALL();
  struct Case {
    const char* file;
    std::function<void()> read;
  };
  const Case cases[] = {
      {"fixmem.dbt", [] { db::FIELDGET(2); }},
      {"fixmem1.ntx", [&] { db::ORDLISTADD(dir.path() + "fixmem1.ntx"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "fixmem", "F", true, true));
    std::string told;
    {
      testfault::ReadFault refused(c.file);
      // A field's read raises the engine's error to its caller, a table command goes
      // through the handler: either way the clerk reads the one describer's words.
      try {
        c.read();
      } catch (const platform::RuntimeError& e) {
        told = kerno::failureForUser(e.error());
      } catch (const std::exception& e) {
        told = e.what();
      }
      EXPECT_GT(testfault::ReadFault::seen(), 0);
    }
    db::DBCLOSEALL();
    ASSERT_NE(told, "") << "the read fails";
    EXPECT_NE(told.find(std::string(c.file) + ": írási vagy olvasási hiba"), std::string::npos) << told;
    for (const char* never : {"érült", "mentés", "Visszatöltés", "cannot", "damaged"})
      EXPECT_EQ(told.find(never), std::string::npos) << told;
    EXPECT_NE(told.find("ismét válaszol"), std::string::npos) << told;
  }
}

// Files taken away while the program runs, as the handler meets them: an index emptied
// (its header gone, at its open or at a later read) is a damaged index named as such with
// the reindex as the way out; a memo file removed is a missing memo named by its own name,
// never the table "not found" for a full disk. In Hungarian only.
TEST_F(ErrorHandling, AnIndexEmptiedOrAMemoRemovedWhileTheProgramRunsIsToldInHungarianByItsOwnName) {
  makeTable(dir.path() + "atorzs", {{"NEV", 'C', 10, 0}}, {{Value("Kiss")}});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs", "T", true, false));
  ASSERT_TRUE(db::DBCREATEINDEX(dir.path() + "atorzs1.ntx", "NEV"));
  db::DBCLOSEALL();
  makeTable(dir.path() + "fixmem", {{"SZOV", 'M', 10, 0}}, {{Value("levél")}});
  ASSERT_EQ(::truncate((dir.path() + "atorzs1.ntx").c_str(), 0), 0);
  ASSERT_EQ(::unlink((dir.path() + "fixmem.dbt").c_str()), 0);
  struct Case {
    std::string name;
    std::function<void()> meet;
    std::string told, wayOut;
  };
  const auto handled = [](const std::function<void()>& run) {
    return [run] {
      platform::ErrorScope handler(kerno::standardErrorHandler());
      try {
        run();
      } catch (const platform::Break&) {
      }
    };
  };
  ErrorObject laterRead;  // the same index emptied after its open, met by its next read
  laterRead.genCode = platform::db::dbgen::Read;
  laterRead.subSystem = "DBFNTX";
  laterRead.fileName = dir.path() + "atorzs1.ntx";
  laterRead.description = laterRead.fileName + ": damaged index: cannot read the header";
  laterRead.canRetry = true;
  // The engine's English line stays in the log: the clerk reads the cause in Hungarian whole.
  const std::string emptied =
      "Sérült index: " + dir.path() + "atorzs1.ntx (üres, vagy rövidebb a fejlécénél: közben kiürült vagy megcsonkult).\r";
  const std::vector<Case> cases{
      {"the index at its open", handled([&] {
         db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs", "T", true, false);
         db::ORDLISTADD(dir.path() + "atorzs1.ntx");
       }),
       emptied, "Adatbázis / Újraindexelés"},
      {"the index at a read", handled([&] { kerno::STANDARDEH(laterRead); }), emptied, "Adatbázis / Újraindexelés"},
      {"the memo", handled([&] { db::DBUSEAREA(true, std::nullopt, dir.path() + "fixmem", "F", true, false); }),
       "Hiányzik a megjegyzésfájl: " + dir.path() + "fixmem.dbt (a(z) " + dir.path() + "fixmem.dbf tábla megvan",
       "tegye vissza a táblát a legutóbbi jó mentésből"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted->shown.clear();
    scripted->answers = {"Mégse", "Nem"};
    c.meet();
    db::DBCLOSEALL();
    ASSERT_FALSE(scripted->shown.empty());
    const std::string& text = scripted->shown[0].text;
    EXPECT_EQ(text.rfind(c.told, 0), 0u) << text;
    EXPECT_NE(text.find(c.wayOut), std::string::npos) << text;
    for (const char* never : {"Error", "Description", "cannot", "not found", "betelt", "damaged", "header"})
      EXPECT_EQ(text.find(never), std::string::npos) << never << ": " << text;
    EXPECT_NE(text.find("\rTeendő: "), std::string::npos) << text;
  }
  // A task that tells the same failure in its own words gets the Hungarian cause and the
  // mending it needs (the indexes rebuilt), never the engine's line.
  const auto f = kerno::fileFailureOf(laterRead);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->cause, "sérült index (üres, vagy rövidebb a fejlécénél)");
  EXPECT_EQ(f->file, dir.path() + "atorzs1.ntx");
  EXPECT_NE(f->todo.find("Adatbázis / Újraindexelés"), std::string::npos) << f->todo;
  EXPECT_EQ(kerno::failureForUser(*f).find("cannot"), std::string::npos);
}

// An index whose header another member wrote a key or FOR text into that a text read from a
// file may not be (a call with effects, a function that is not there): the open tells a
// damaged index in Hungarian, naming what its header asks for, with the reindex as the way
// out; the engine's English never reaches the clerk, and the text never runs.
TEST_F(ErrorHandling, AnIndexWhoseHeaderAsksForMoreThanATableTextMayIsToldAsADamagedIndex) {
  static int sent = 0;
  platform::registerFunction("KULDES_TESZT", 0, 9, 'U', false, [](const platform::Args&) {
    ++sent;
    return Value(true);
  });
  makeTable(dir.path() + "atorzs", {{"NEV", 'C', 10, 0}}, {{Value("Kiss")}});
  struct Case {
    std::size_t at;  // the header's key field (22) or FOR field (282)
    std::string text, told;
  };
  for (const Case& c : {Case{282, "KULDES_TESZT('/etc/passwd')", "FOR feltétel nem megengedett: a(z) KULDES_TESZT() a"},
                        Case{282, "NINCSILYEN()", "FOR feltétel nem megengedett: ismeretlen függvényt hív"},
                        Case{22, "NEV+KULDES_TESZT()", "kulcs nem megengedett: a(z) KULDES_TESZT() a"}}) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs", "T", true, false));
    ASSERT_TRUE(db::DBCREATEINDEX(dir.path() + "atorzs1.ntx", "NEV"));
    db::DBCLOSEALL();
    {
      std::fstream f(dir.path() + "atorzs1.ntx", std::ios::in | std::ios::out | std::ios::binary);
      char sig = 0;
      f.read(&sig, 1);
      f.seekp(0);
      f.put(static_cast<char>(sig | (c.at == 282 ? 0x01 : 0)));
      std::string field(256, '\0');
      field.replace(0, c.text.size(), c.text);
      f.seekp(static_cast<std::streamoff>(c.at));
      f.write(field.data(), 256);
    }
    scripted->shown.clear();
    scripted->answers = {"Mégse", "Nem"};
    {
      platform::ErrorScope handler(kerno::standardErrorHandler());
      try {
        db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs", "T", true, false);
        db::ORDLISTADD(dir.path() + "atorzs1.ntx");
      } catch (const platform::Break&) {
      }
    }
    db::DBCLOSEALL();
    ASSERT_FALSE(scripted->shown.empty());
    const std::string& text = scripted->shown[0].text;
    EXPECT_EQ(text.rfind("Sérült index: " + dir.path() + "atorzs1.ntx (a fejlécében álló " + c.told, 0), 0u) << text;
    EXPECT_NE(text.find("\rTeendő: építse újra az indexeket az Adatbázis / Újraindexelés menüponttal"), std::string::npos)
        << text;
    for (const char* never : {"Error", "EVAL", "Description", "unknown", "header"})
      EXPECT_EQ(text.find(never), std::string::npos) << never << ": " << text;
    EXPECT_EQ(sent, 0);
  }
}

TEST_F(ErrorHandling, NumberTooWideForItsField) {
  makeTable(dir.path() + "szamla", {{"OSSZEG", 'N', 6, 2}}, {{Value(1.0)}});
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "szamla", "SZAMLA", true, false));

  ErrorObject e;
  e.genCode = platform::gen::NumericOverflow;
  e.operation = "<OSSZEG>:=";
  e.args = Value::array({Value(123.456)});
  e.canSubstitute = true;
  EXPECT_DOUBLE_EQ(kerno::STANDARDEH(e).num(), 123.46);  // written rounded
  EXPECT_TRUE(status->shown.empty());

  // Too wide even rounded: through the real write, the field keeps its value, and the lost
  // value is on record in the error-log table and on the status bar.
  platform::ErrorScope handler(kerno::standardErrorHandler());
  db::FIELDPUT(1, Value(1234.5));
  EXPECT_DOUBLE_EQ(db::FIELDGET(1).num(), 1.0);
  EXPECT_TRUE(scripted->shown.empty());
  ASSERT_EQ(status->count("Túl nagy érték: OSSZEG"), 1);
  EXPECT_EQ(status->shown.back().displayTime, 500);
  EXPECT_EQ(db::ALIAS(), "SZAMLA");  // the caller's area stays selected

  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "errorlog", "EL", false, true));
  ASSERT_EQ(db::LASTREC(), 2);
  db::DBGOTO(2);
  EXPECT_EQ(platform::TRIM(db::FIELDGET(1).text()), "Túl nagy érték: SZAMLA rekord 1 mező OSSZEG érték 1234.50");
  db::DBCLOSEAREA();

  e.args = Value::array({Value(-5.0)});  // a negative value is not rescued either
  EXPECT_FALSE(kerno::STANDARDEH(e).logical());
}

TEST_F(ErrorHandling, RetryOrDeclineToQuit) {
  ErrorObject e = failure(true);
  scripted->answers = {"Újra"};
  EXPECT_TRUE(kerno::STANDARDEH(e).logical());
  const auto& box = scripted->shown.back();
  EXPECT_EQ(box.title, "Rendellenes befejezés");
  EXPECT_EQ(box.buttons, (std::vector<std::string>{"Újra", "Mégse"}));
  EXPECT_EQ(box.style, kerno::icon::Error);
  EXPECT_NE(box.text.find("Error: BASE/1132\rDescription : Bound error: array access\rOperation : []\rThread ID : 1"),
            std::string::npos);
  EXPECT_NE(box.text.find("\rKODJAV(12)\rMAIN(40)"), std::string::npos);

  scripted->answers = {"Mégse", "Nem"};
  EXPECT_THROW(kerno::STANDARDEH(e), platform::Break);
  EXPECT_EQ(scripted->shown.back().text, "Kilépés naplózással");
  EXPECT_FALSE(dir.exists("hiba0000.log"));
}

TEST_F(ErrorHandling, QuitWritesTheLogFirst) {
  ErrorObject e = failure(true);
  e.osCode = 2;
  scripted->answers = {"Mégse", "Igen"};
  try {
    kerno::STANDARDEH(e);
    FAIL() << "the program should end";
  } catch (const kerno::ProgramEnd& end) {
    EXPECT_EQ(end.code(), 1);
  }
  EXPECT_NE(scripted->shown[0].text.find("\rOperaciós rendszer hiba : 2\r"), std::string::npos);
  EXPECT_TRUE(dir.exists("hiba0000.log"));
  EXPECT_EQ(scripted->shown.back().text, "A hibaleíró napló fájl: " + dir.path() + "hiba0000.log")
      << "the file's own path, as the system writes it";

  // Without a retry only OK, which ends the program; the log of this run exists already.
  ErrorObject once = failure(false);
  scripted->shown.clear();
  EXPECT_THROW(kerno::STANDARDEH(once), kerno::ProgramEnd);
  EXPECT_EQ(scripted->shown.at(0).buttons, std::vector<std::string>{"OK"});
  EXPECT_EQ(scripted->shown.size(), 1u);
  EXPECT_FALSE(dir.exists("hiba0001.log"));
}

// A table that refuses the write (read-only, immutable) or a full disk ends the program
// with its cause in Hungarian, naming the file, not with the engine's English text.
TEST_F(ErrorHandling, AFullDiskOrARefusedFileIsToldInHungarian) {
  const struct {
    int osCode;
    const char* cause;
  } cases[] = {{platform::os::AccessDenied, "nincs jogosultság"}, {platform::os::DiskFull, "betelt a lemez"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    ErrorObject e;
    e.genCode = platform::gen::OpenError;
    e.subSystem = "DBFNTX";
    e.description = "/adat/atorzs.dbf: an exclusive open needs write access";
    e.fileName = "/adat/atorzs.dbf";
    e.osCode = c.osCode;
    scripted->shown.clear();
    try {
      kerno::STANDARDEH(e);
      FAIL() << "the program should end";
    } catch (const kerno::ProgramEnd& end) {
      const std::string text = end.what();
      EXPECT_NE(text.find("Rendellenes befejezés: /adat/atorzs.dbf: "), std::string::npos) << text;
      EXPECT_NE(text.find(c.cause), std::string::npos) << text;
      EXPECT_EQ(text.find("exclusive open"), std::string::npos) << text;
    }
    ASSERT_FALSE(scripted->shown.empty());
    EXPECT_EQ(scripted->shown[0].text.find("/adat/atorzs.dbf: " + std::string(c.cause)), 0u) << scripted->shown[0].text;
  }
}

// What stands in a table's place and what the user may not do with it are told as they are,
// each line of the box a line of its own: a folder under the table's name is no missing
// permission, a file the user may not even read needs both rights back, and no line of the
// box starts with a blank (a semicolon inside a sentence is no line break).
TEST_F(ErrorHandling, WhatStandsInATablesPlaceIsToldAsItIsLineByLine) {
  std::filesystem::create_directory(dir.path() + "atorzs.dbf");
  ErrorObject refused;
  refused.genCode = platform::gen::OpenError;
  refused.subSystem = "DBFNTX";
  refused.description = "/adat/atorzs.dbf: open failed";
  refused.fileName = "/adat/atorzs.dbf";
  refused.osCode = platform::osCodeFromErrno(EACCES);
  makeTable(dir.path() + "szlafej", {{"KOD", 'C', 5, 0}}, {{Value("00001")}, {Value("00002")}});
  std::string bytes = dir.read("szlafej.dbf");
  bytes[4] = 9;
  dir.write("szlafej.dbf", bytes);
  const struct {
    std::function<void()> act;
    std::vector<std::string> told, never;
  } cases[] = {
      {[&] { db::DBUSEAREA(true, std::nullopt, dir.path() + "atorzs", "T", true, true); },
       {"atorzs.dbf: a fájl helyén egy mappa áll", "Teendő: a mappa"},
       {"jogosultság", "írási jog"}},
      {[&] { kerno::STANDARDEH(refused); }, {"/adat/atorzs.dbf: nincs jogosultság", "olvasási és írási jog"}, {}},
      {[&] { db::DBUSEAREA(true, std::nullopt, dir.path() + "szlafej", "T", true, true); },
       {"szlafej.dbf: sérült tábla", "Teendő: tegye vissza"},
       {}},
  };
  platform::ErrorScope handler(kerno::standardErrorHandler());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told[0]);
    scripted->shown.clear();
    try {
      c.act();
    } catch (const kerno::ProgramEnd&) {
    } catch (const platform::Break&) {
    }
    db::DBCLOSEALL();
    ASSERT_FALSE(scripted->shown.empty());
    const std::string& text = scripted->shown[0].text;
    for (const std::string& t : c.told) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
    for (const std::string& t : c.never) EXPECT_EQ(text.find(t), std::string::npos) << t << "\n" << text;
    EXPECT_EQ(text.find("\r "), std::string::npos) << text;
    EXPECT_EQ(text.find("; "), std::string::npos) << text;
  }
}

// Any other failed write (a disk error) is told in the same Hungarian words, with what to
// do, not the engine's English text; a log the disk refuses is not named to the user as if
// it were there, but told as failed with its cause and the error it would have held.
TEST_F(ErrorHandling, AFailedWriteAndAFailedLogAreToldInHungarianWithTheWayOn) {
  ErrorObject e;
  e.genCode = platform::db::dbgen::Write;
  e.subSystem = "DBFNTX";
  e.description = "/adat/atorzs.dbf: write failed: Input/output error";
  e.fileName = "/adat/atorzs.dbf";
  e.osCode = platform::osCodeFromErrno(EIO);
  const std::string cause = "/adat/atorzs.dbf: " + platform::sys::failureCauseOfErrno(EIO);
  {
    testfault::WriteFault fault({1, ENOSPC, true, testfault::WriteOp::Write, ".log"});
    try {
      kerno::STANDARDEH(e);
      FAIL() << "the program should end";
    } catch (const kerno::ProgramEnd& end) {
      const std::string text = end.what();
      EXPECT_EQ(text.rfind("Rendellenes befejezés: " + cause, 0), 0u) << text;
      EXPECT_EQ(text.find("write failed"), std::string::npos) << text;
    }
  }
  ASSERT_EQ(scripted->shown.size(), 2u);
  // The file and the cause, whether the work stands, what to do; nothing of the engine's.
  EXPECT_EQ(scripted->shown[0].text,
            cause + ".\rA sikertelen írás nem került a fájlba. Ami előtte elkészült, megmaradt.\rTeendő: a lemez "
                    "hibájának elhárítása után indítsa újra a programot, és végezze el újra, ami nem készült el.");
  const std::string& logFailure = scripted->shown[1].text;
  EXPECT_EQ(logFailure.rfind("A hibaleíró naplót nem sikerült megírni: " + dir.path(), 0), 0u) << logFailure;
  EXPECT_TRUE(testfault::toldByTheDescriber(logFailure, dir.path(), ENOSPC));
  EXPECT_NE(logFailure.find(";A hiba, amelyet rögzített volna: " + e.description + ";"), std::string::npos) << logFailure;
  EXPECT_FALSE(dir.exists("hiba0000.log"));
}

TEST_F(ErrorHandling, LogNumbering) {
  for (const char* n : {"HIBA0000.LOG", "hiba0001.log", "HIBA0002.LOG", "hiba0003.log"}) dir.write(n, "x");
  EXPECT_EQ(kerno::ERRORLOG(failure(), 2, true), dir.path() + "hiba0004.log");
  std::filesystem::remove(dir.path() + "hiba0001.log");
  platform::setPub("pub_error", false);
  EXPECT_EQ(kerno::ERRORLOG(failure(), 2, true), dir.path() + "hiba0001.log");
  EXPECT_EQ(dir.read("HIBA0000.LOG"), "x");  // an existing log is never overwritten
}

TEST_F(ErrorHandling, LogContents) {
  platform::setPub("pub_tulaj", "Próba Kft.");
  const std::string name = kerno::ERRORLOG(failure(), 2, false);
  ASSERT_FALSE(name.empty());
  const std::string raw = dir.read("hiba0000.log");
  EXPECT_EQ(raw.substr(0, 2), "\r\n");
  EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
  EXPECT_NE(raw.find(platform::cp852::encodeLossy("Próba Kft.")), std::string::npos);  // the code page on disk
  const std::string text = log("hiba0000.log");
  EXPECT_NE(text.find("\r\n" + std::string(78, '-') + "\r\nPróba Kft.\r\nHibanaplo: \""), std::string::npos);
  EXPECT_NE(text.find("\r\nLib verzio          : 28\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\noError:args         :\r\n"
                      "          -> VALTYPE: C VALUE: abc\r\n"
                      "          -> VALTYPE: N VALUE: 12\r\n"
                      "          -> VALTYPE: O CLASS: Error\r\n"
                      "oError:canDefault   : .F.\r\n"
                      "oError:canRetry     : .F.\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\noError:genCode      : 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nCALLSTACK:\r\n" + std::string(78, '-') + "\r\nKODJAV(12)\r\nMAIN(40)\r\n"),
            std::string::npos);

  ErrorObject bare;
  platform::setPub("pub_error", false);
  kerno::ERRORLOG(bare, 2, true);
  EXPECT_NE(log("hiba0001.log").find("oError:args         :\r\n           -> NIL\r\n"), std::string::npos);
}

TEST_F(ErrorHandling, QuietCopyIntoTheTable) {
  platform::setPub("pub_Err_Log", true);
  ErrorObject e = failure();
  e.description = std::string(100, 'x');
  EXPECT_EQ(kerno::ERRORLOG(e, 2, true), "");
  EXPECT_FALSE(dir.exists("hiba0000.log"));
  EXPECT_TRUE(scripted->shown.empty());
  // A second error of the run writes nothing more.
  EXPECT_EQ(kerno::ERRORLOG(failure(), 2, false), "");

  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir.path() + "errorlog", "EL", false, true));
  std::vector<std::string> rows;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) rows.push_back(platform::TRIM(db::FIELDGET(1).text()));
  db::DBCLOSEAREA();
  ASSERT_GT(rows.size(), 20u);
  EXPECT_EQ(rows[0].substr(rows[0].size() - 60), std::string(60, '*'));
  EXPECT_EQ(rows[1], std::string(78, '-').substr(0, 76));  // cut by the field
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), "") == rows.end());  // empty lines skipped
}

TEST(LineSplit, WrapsAtWidth) {
  std::string text;
  for (int i = 0; i < 24; ++i) text += "abcd ";  // 120 characters of short words
  const std::string out = kerno::LINESPLIT(text, 50);
  EXPECT_EQ(std::count(out.begin(), out.end(), ';'), 2);
  EXPECT_NE(out.back(), ';');
  EXPECT_EQ(out.substr(0, 50), "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd;");
  EXPECT_EQ(kerno::LINESPLIT("", 50), "");
  EXPECT_EQ(kerno::LINESPLIT("abcdefgh ij", 4), "abcd;efgh;ij");
}

}  // namespace
