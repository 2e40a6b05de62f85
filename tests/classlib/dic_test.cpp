/*
 * Writes small dictionary files into a temporary directory, has INITDIC parse them, and checks the
 * parsed entries and the work done through them: opening tables by symbol, building and checking
 * indexes, packing. Opening, rebuilding and rereading go back to those files, so the TempDir must
 * outlive such calls. Error boxes pass through one global presenter, which the tests replace to
 * record the text and give the answer, then put back. Work areas and settings are global too, so
 * they are closed or restored by hand.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/datadict/dic.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/errorsys.h"
#include "platform/db/dberror.h"
#include "platform/db/workspace.h"
#include "platform/sys/testdir.h"

using namespace vexa2;
using platform::Value;

namespace {
// The rows are counted: a table's ref is the 1-based row of its header, so [szemely] on row 12
// gets ref 12, and a row inserted above it breaks the ref checks. A header reads
// file;engine;mode;reorganise;symbol;alias, and a tag reads name;key;while;for;descending;unique.
// Names between percent signs are filled from the ini file that fixture() writes.
const char* kDictionary =
    "#early\r\n"
    "; tables of the application\r\n"
    "[DEFINE]\r\n"
    "DEFAULT_PATH=%ADAT%\r\n"
    "DEFAULT_DBE=DBFNTX\r\n"
    "DEFAULT_DBF_EXT=DBF\r\n"
    "MYENGINE=DBFCDX // engines may be named\r\n"
    "ADS_DEFAULT_LOCKTYPE=proprietary\r\n"
    "ADS_DEFAULT_CHARTYPE= ANSI\r\n"
    "SESSION1=\\\\srv\\data, extra\r\n"
    "ANIMATE=%ANIM%copy.avi\r\n"
    "[szemely]\r\n"
    "#szemely\r\n"
    "TAG=NEV;UPPER(NEV);;!DELETED();desc;unique\r\n"
    "TAG=KOD;{STR(A;B)};x\r\n"
    "ADS_TABLETYPE=ADT\r\n"
    "[ALAP:szamla.dbf;MYENGINE;EXCL;NOREORG;szla;Szamla]\r\n"
    "#%IDX%szamla.ntx\r\n"
    "[C:\\x\\y\\kod;;RO;;;]\r\n"
    "[SESSION1:tetel\t;;;]\r\n"
    "[session2 no colon]\r\n";

// Records each box as "title|text" and answers false, so no box waits for a user. The lambda holds
// this, so an instance must stay where it was built.
struct Boxes {
  std::vector<std::string> seen;
  BoxPresenter old = setBoxPresenter([this](BoxKind, const std::string& text, const std::string& title) {
    seen.push_back(title + "|" + text);
    return false;
  });
  // The recording lambda writes into seen, so the former presenter has to be back before the
  // members are destroyed.
  ~Boxes() { setBoxPresenter(std::move(old)); }
};

// The ini file is loaded before INITDIC runs because the dictionary's %ADAT%, %IDX% and %ANIM% and
// the ALAP: prefix are resolved from its [INITDIC] section. Its folders lack a closing separator
// and gain one in the result: %ANIM%copy.avi becomes /anim/copy.avi.
std::shared_ptr<kvDic> fixture(const testutil::TempDir& dir) {
  dir.write("app.dic", kDictionary);
  dir.write("app.ini", "[INITDIC]\r\nADAT=/data/adat\r\nIDX=/data/idx\r\nANIM=/anim\r\nALAP=/data/alap\r\n");
  auto ini = std::make_shared<kvInifile>();
  ini->Init(dir / "app.ini", nullptr, false);
  return INITDIC(dir / "app.dic", Value(ini));
}
}  // namespace

TEST(DataDictionary, ReadsTablesIndexesAndTags) {
  testutil::TempDir dir;
  auto dic = fixture(dir);
  ASSERT_TRUE(dic->OK());
  EXPECT_EQ(dic->Status(), 1);
  const auto& t = dic->Tables();
  ASSERT_EQ(t.size(), 5u);
  // The header [szemely] gives only a name, so directory, extension and engine come from [DEFINE]
  // and the symbol is the upper-cased file name behind a "#".
  EXPECT_EQ(t[0].directory, "/data/adat/");
  EXPECT_EQ(t[0].extension, ".DBF");
  EXPECT_EQ(t[0].engine, "DBFNTX");
  EXPECT_EQ(t[0].symbol, "#SZEMELY");
  EXPECT_EQ(t[0].mode.text(), "");
  EXPECT_TRUE(t[0].reorganise);
  EXPECT_FALSE(t[0].alias);
  EXPECT_EQ(t[0].ref, 12);
  // Two lookups happen in this header: ALAP is replaced by the ini file's folder, and MYENGINE by
  // the engine it names in [DEFINE]. The mode words turn into numbers, EXCL into 1 and RO into 2,
  // while an empty mode stays empty text.
  EXPECT_EQ(t[1].directory, "/data/alap/");
  EXPECT_EQ(t[1].engine, "DBFCDX");
  EXPECT_EQ(t[1].mode.num(), 1);
  EXPECT_FALSE(t[1].reorganise);
  EXPECT_EQ(t[1].symbol, "#SZLA");
  EXPECT_EQ(*t[1].alias, "Szamla");
  EXPECT_EQ(t[2].directory, "C:\\x\\y\\");  // a drive letter is no key
  EXPECT_EQ(t[2].name, "kod");
  EXPECT_EQ(t[2].mode.num(), 2);
  // The kod header has a symbol field but leaves it empty, which gives a bare "#". The tetel
  // header ends before that field, so its symbol is made from the file name instead.
  EXPECT_EQ(t[2].symbol, "#");
  EXPECT_EQ(t[3].session, "SESSION1");
  EXPECT_EQ(t[3].name, "tetel");
  EXPECT_EQ(t[3].symbol, "#TETEL");
  EXPECT_EQ(t[4].session, "");
  // Without a colon nothing is split off: the whole text is the table name and the session stays
  // empty.
  EXPECT_EQ(t[4].name, "session2 no colon");

  const auto& ix = dic->Indexes();
  ASSERT_EQ(ix.size(), 3u);
  // Indexes stand in one list in file order and point to their table through ref. "#early" comes
  // before any header, so it has no table to point to.
  EXPECT_FALSE(ix[0].ref);
  EXPECT_EQ(*ix[1].ref, 12);
  EXPECT_EQ(ix[1].directory, "/data/adat/");
  ASSERT_EQ(ix[1].tags.size(), 2u);
  // Empty fields keep their place: the double semicolon after UPPER(NEV) leaves the while part
  // empty, so !DELETED() lands in the for part.
  EXPECT_EQ(ix[1].tags[0].forCondition, "!DELETED()");
  EXPECT_TRUE(ix[1].tags[0].descending);
  EXPECT_TRUE(ix[1].tags[0].unique);
  // The braces keep the semicolon inside STR(A;B) from splitting the key, and they are not part of
  // the result.
  EXPECT_EQ(ix[1].tags[1].key, "STR(A;B)");
  EXPECT_EQ(ix[1].tags[1].whileCondition, "x");
  EXPECT_EQ(ix[2].directory, "/data/idx/");
  EXPECT_EQ(ix[2].extension, ".ntx");

  // There is one entry per table, five for five. The first combines the lock type from [DEFINE]
  // with the ADS_TABLETYPE row that follows [szemely].
  ASSERT_EQ(dic->AdsSettings().size(), 5u);
  EXPECT_EQ(dic->AdsSettings()[0].lockType, 1);
  EXPECT_EQ(dic->AdsSettings()[0].tableType, 3);
  EXPECT_EQ(dic->AdsSettings()[0].charType, 2);  // a blank after "=" is not recognised
  ASSERT_EQ(dic->Sessions().size(), 1u);
  // The value is cut at the comma; the folder part gets a closing backslash, and the rest keeps
  // its leading blank.
  EXPECT_EQ(dic->Sessions()[0].directory, "\\\\srv\\data\\");
  EXPECT_EQ(dic->Sessions()[0].rest, " extra");
  EXPECT_EQ(dic->Animate(), "/anim/copy.avi");
}

// GetDicDef picks the answer by number. For a symbol, found whatever its letter case, 1 is the
// file name, 2 the list of index paths, 4 the full table path, 8 the engine and 11 the session.
TEST(DataDictionary, Definitions) {
  testutil::TempDir dir;
  Boxes boxes;
  auto dic = fixture(dir);
  EXPECT_EQ(dic->GetDicDef("#szemely", 1).text(), "szemely.DBF");
  Value idx = dic->GetDicDef("#SZEMELY", 2);
  ASSERT_EQ(idx.items().size(), 1u);
  // The dictionary names this index without an extension, so .NTX is added; szamla.ntx below keeps
  // the one it was given.
  EXPECT_EQ(idx.items()[0].text(), "/data/adat/szemely.NTX");
  EXPECT_EQ(dic->GetDicDef("#SZLA", 2).items()[0].text(), "/data/idx/szamla.ntx");
  EXPECT_TRUE(dic->GetDicDef("#TETEL", 2).items().empty());
  EXPECT_EQ(dic->GetDicDef("#SZLA", 4).text(), "/data/alap/szamla.dbf");
  EXPECT_EQ(dic->GetDicDef("#SZLA", 8).text(), "DBFCDX");
  EXPECT_EQ(dic->GetDicDef("#TETEL", 11).text(), "SESSION1");
  // An empty symbol asks for the defaults or, with 9, for the list of tables. Number 1 has no
  // default and gives nil.
  EXPECT_EQ(dic->GetDicDef("", 3).text(), "/data/adat/");
  EXPECT_EQ(dic->GetDicDef("", 5).text(), ".DBF");
  EXPECT_EQ(dic->GetDicDef("", 8).text(), "DBFNTX");
  EXPECT_EQ(dic->GetDicDef("", 9).items().size(), 5u);
  EXPECT_TRUE(dic->GetDicDef("", 1).isNil());
  EXPECT_EQ(dic->GetDicDef("MYENGINE", 12).text(), "DBFCDX");
  // Names looked up with 12 are case sensitive, so this misses and the fourth argument comes back.
  // The false before it keeps the miss silent.
  EXPECT_EQ(dic->GetDicDef("myengine", 12, false, "x").text(), "x");
  EXPECT_TRUE(boxes.seen.empty());
  // With true as third argument a miss also shows a box, whose text names the symbol without its
  // "#".
  EXPECT_TRUE(dic->GetDicDef("#NOPE", 1, true).isNil());
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0], "Dictionary-Error|DBF not found in Dictionary;Symbolname: NOPE");

  dic->ReadDic();  // a second read appends everything again
  EXPECT_EQ(dic->Tables().size(), 10u);
}

TEST(DataDictionary, MissingFilesAndDefaultPathArgument) {
  testutil::TempDir dir;
  Boxes boxes;
  // INITDIC returns an object even when the file is missing, so a caller has to ask OK() before
  // using it; APPINITDIC reports the same failure as false.
  auto missing = INITDIC(dir / "none.dic");
  EXPECT_FALSE(missing->OK());
  EXPECT_EQ(missing->Status(), 2);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0], "Open Error|Nem találom a fájlt!;File: " + (dir / "none.dic"));
  EXPECT_FALSE(APPINITDIC(dir / "none.dic"));

  dir.write("b.dic", "[DEFINE]\r\nDEFAULT_PATH=/other/\r\n[t]\r\n");
  // The path argument is trimmed and closed with a separator, so " /given " becomes "/given/".
  auto given = INITDIC(dir / "b.dic", Value(), std::nullopt, std::string(" /given "));
  EXPECT_EQ(given->Tables()[0].directory, "/given/");  // the file's DEFAULT_PATH changes nothing
  EXPECT_TRUE(APPINITDIC(dir / "b.dic"));
  EXPECT_TRUE(APPDIC() != nullptr);
  auto plain = INITDIC(dir / "b.dic");
  EXPECT_EQ(plain->Tables()[0].directory, "/other/");
}

#include "platform/db/dbfuncs.h"
#include "platform/core/settings.h"
#include "platform/sys/files.h"

namespace {
// Session object whose registered method "connected" answers with up, which lets a test decide
// which session counts as connected.
class Session : public platform::Object {
  PLATFORM_CLASS();

 public:
  bool up = false;
};
const platform::ClassInfo& Session::staticClassInfo() {
  // The local static registers the class once, on the first call; later calls return the same
  // reference.
  static const platform::ClassInfo& info =
      platform::ClassDef("dicTestSession")
          .method("connected", [](platform::Object& o, const platform::Args&) {
            return Value(dynamic_cast<Session&>(o).up);
          })
          .done();
  return info;
}
}  // namespace

TEST(DataDictionary, OpensTablesByTheirSymbol) {
  testutil::TempDir dir;
  Boxes boxes;
  namespace db = platform::db;
  ASSERT_TRUE(db::DBCREATE(dir / "cust.dbf", Value::array({Value::array({"NAME", "C", 10, 0})})));
  // cust.dbf is listed twice under different symbols: #cust with an alias, and #withix with an
  // index that is not on disk. gone.dbf is never created.
  dir.write("app.dic", "[DEFINE]\r\nDEFAULT_PATH=" + dir.path() +
                           "\r\n[cust.dbf;;SHARED;;cust;Vevo]\r\n[gone.dbf]\r\n[cust.dbf;;;;withix]\r\n#nothere\r\n");
  auto dic = INITDIC(dir / "app.dic");
  ASSERT_TRUE(dic->OK());
  EXPECT_EQ(dic->DefaultDbe(), "");
  EXPECT_EQ(dic->OpenDbf("CUST"), 0);  // no "#": silently nothing
  EXPECT_TRUE(boxes.seen.empty());
  int area = dic->OpenGlobalDBF("#cust");
  ASSERT_GT(area, 0) << (boxes.seen.empty() ? std::string("no box") : boxes.seen.back());
  EXPECT_EQ(db::SELECT(), area);
  EXPECT_EQ(db::ALIAS(), "VEVO");  // aliases are upper case in the engine
  // OpenGlobalDBF remembers the area under its symbol. An unknown name gives 0 rather than nil,
  // and no name gives the list of remembered tables.
  EXPECT_EQ(dic->GlobalDBF("#CUST").num(), area);
  EXPECT_EQ(dic->GlobalDBF("nothing").num(), 0);
  EXPECT_EQ(dic->GlobalDBF().items().size(), 1u);
  dic->CloseGlobalDBF("");
  EXPECT_TRUE(dic->GlobalDBF().items().empty());
  // An empty list alone would not show that the table was closed, so its old area is selected and
  // asked whether it is in use.
  db::DBSELECTAREA(area);
  EXPECT_FALSE(db::USED());

  EXPECT_EQ(dic->OpenDbf("#GONE"), 0);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0], "Dictionary-Error|DBF not found!;File: " + (dir / "gone.dbf"));
  // A missing index file: the box, and the table stays open without it.
  int withIx = dic->OpenDbf("#WITHIX");
  EXPECT_GT(withIx, 0);
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1], "Open Error|Nem tudom létrehozni a fájlt!;File: " + (dir / "nothere.NTX"));
  // The table opened without its index is still the current area and would stay open past this
  // test.
  db::DBCLOSEAREA();
  EXPECT_TRUE(dic->OpenServer("#nothing").isNil());

  auto s1 = std::make_shared<Session>();
  auto s2 = std::make_shared<Session>();
  s2->up = true;
  dic->SetSession("SESSIONA", "/srv/a/", Value(s1));
  dic->SetSession("SESSIONB", "/srv/b/", Value(s2));
  dic->SetSession("lower", "/srv/c/", Value(s1));
  // The name asked for is upper-cased but the stored one is not. "sessiona" therefore finds
  // SESSIONA, while the session stored as "lower" cannot be reached by name, though it still
  // counts among the three listed.
  EXPECT_TRUE(dic->GetSession("sessiona").identical(Value(s1)));
  // No session was set under this name; s2 is returned because it is the one that answers
  // "connected" with true.
  EXPECT_TRUE(dic->GetSession("DEFAULTX").identical(Value(s2)));
  EXPECT_TRUE(dic->GetSession("lower").isNil());
  EXPECT_EQ(dic->GetSession().items().size(), 3u);
}

TEST(DataDictionary, IndexUpkeepAndPack) {
  testutil::TempDir dir;
  Boxes boxes;
  namespace db = platform::db;
  ASSERT_TRUE(db::DBCREATE(dir / "cust.dbf", Value::array({Value::array({"NAME", "C", 10, 0})})));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "cust.dbf", "C", false));
  for (const char* n : {"Cecil", "Anna", "Bela"}) {
    db::DBAPPEND();
    db::fieldPutByName("NAME", Value(n));
  }
  // Record 1 is Cecil. It is only marked as deleted here and stays in the file until Pack, which
  // leaves two records.
  db::DBGOTO(1);
  db::DBDELETE();
  db::DBCLOSEAREA();
  dir.write("app.dic", "[DEFINE]\r\nDEFAULT_PATH=" + dir.path() +
                           "\r\n[cust.dbf;DBFNTX]\r\n#custnev\r\nTAG=NEV;NAME\r\n#custrev\r\nTAG=REV;NAME;;;D\r\n"
                           "[other.dbf;DBFNTX;;NOREORG]\r\n#other\r\nTAG=X;NAME\r\n");
  auto dic = INITDIC(dir / "app.dic");
  ASSERT_TRUE(dic->OK());

  std::vector<std::string> told;
  auto tell = [&](const std::string& table, const std::string& index) { told.push_back(table + "|" + index); };
  // The callback runs once per index file with the table and index paths. The final false works
  // without the progress dialog.
  EXPECT_TRUE(dic->CreateIndex("#CUST", {}, tell, false));
  EXPECT_TRUE(platform::sys::FILE(dir / "custnev.ntx"));
  EXPECT_TRUE(platform::sys::FILE(dir / "custrev.ntx"));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0], (dir / "cust.dbf") + "|" + (dir / "custnev.NTX"));

  // Present and not empty: nothing to do. An empty first file rebuilds every later one.
  told.clear();
  EXPECT_TRUE(dic->CheckIndex("#CUST", tell));
  EXPECT_TRUE(told.empty());
  // The built file is erased first, so the empty one is the only custnev index whatever letter
  // case the build gave its extension.
  platform::sys::FERASE(dir / "custnev.ntx");
  dir.write("custnev.ntx", "");
  EXPECT_TRUE(dic->CheckIndex("#CUST", tell));
  // Two calls: custrev was intact, yet it is rebuilt along with the empty custnev before it.
  EXPECT_EQ(told.size(), 2u);

  // Under the progress dialog (the default of Pack), through the opening by symbol.
  EXPECT_TRUE(dic->Pack("#CUST"));
  ASSERT_GT(dic->OpenDbf("#CUST"), 0);
  EXPECT_EQ(db::LASTREC(), 2);
  db::DBGOTOP();
  // The field is ten characters wide and padded with blanks, hence the cut to four.
  EXPECT_EQ(db::fieldGetByName("NAME").text().substr(0, 4), "Anna");
  db::DBCLOSEAREA();

  // With the engine left to the default the order name is told, not the file.
  dir.write("plain.dic", "[DEFINE]\r\nDEFAULT_PATH=" + dir.path() + "\r\n[cust.dbf]\r\n#custnev\r\nTAG=NEV;NAME\r\n");
  told.clear();
  EXPECT_TRUE(INITDIC(dir / "plain.dic")->CreateIndex("#CUST", {}, tell, false));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], (dir / "cust.dbf") + "|NEV");

  // A table that may not be reorganised is left alone; an unknown symbol covers them all.
  told.clear();
  // other.dbf does not exist on disk, so true without a box shows that NOREORG skips the table
  // before any attempt to open it.
  EXPECT_TRUE(dic->CreateIndex("#OTHER", {}, tell, false));
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_TRUE(dic->DoInternalAction("#NOPE", {}, nullptr, 1) == false);
  EXPECT_EQ(boxes.seen.back(), "Dictionary-Error|DBF not found in Dictionary;Symbolname: NOPE");
}

TEST(DataDictionary, UnknownModeWordOpensSharedReadWrite) {
  testutil::TempDir dir;
  Boxes boxes;
  namespace db = platform::db;
  ASSERT_TRUE(db::DBCREATE(dir / "cust.dbf", Value::array({Value::array({"NAME", "C", 10, 0})})));
  dir.write("app.dic", "[DEFINE]\r\nDEFAULT_PATH=" + dir.path() + "\r\n[cust.dbf;;WEIRD]\r\n[cust.dbf;;;;plain]\r\n");
  auto dic = INITDIC(dir / "app.dic");
  ASSERT_TRUE(dic->OK());
  // Unlike EXCL or RO, an unknown word is kept as text.
  EXPECT_EQ(dic->Tables()[0].mode.textOr(), "WEIRD");
  Value old = platform::settings().set("EXCLUSIVE", Value(true));
  int area = dic->OpenDbf("#cust");
  int plain = dic->OpenDbf("#plain");  // no mode: exclusive while EXCLUSIVE is on
  // Restored before the assertions, because a failing ASSERT leaves the test at once and EXCLUSIVE
  // would stay on for later tests.
  platform::settings().set("EXCLUSIVE", old);
  ASSERT_GT(area, 0);
  EXPECT_EQ(plain, 0);  // refused: the first open is shared, this one wants it alone
  // Shared: a second shared open of the same file succeeds.
  EXPECT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "cust.dbf", "SECOND", true));
  // Closes SECOND, which its opening made current; the first area has to be selected again before
  // it can be closed.
  db::DBCLOSEAREA();
  db::DBSELECTAREA(area);
  db::DBCLOSEAREA();
  EXPECT_TRUE(boxes.seen.empty());
}

TEST(DataDictionary, FailedIndexBuildAsksWhetherToStop) {
  testutil::TempDir dir;
  namespace db = platform::db;
  ASSERT_TRUE(db::DBCREATE(dir / "a.dbf", Value::array({Value::array({"NAME", "C", 10, 0})})));
  ASSERT_TRUE(db::DBCREATE(dir / "b.dbf", Value::array({Value::array({"NAME", "C", 10, 0})})));
  dir.write("app.dic", "[DEFINE]\r\nDEFAULT_PATH=" + dir.path() +
                           "\r\n[a.dbf;DBFNTX]\r\n#abad\r\nTAG=BAD;NOSUCHFIELD\r\n[b.dbf;DBFNTX]\r\n#bgood\r\nTAG=G;NAME\r\n");
  auto dic = INITDIC(dir / "app.dic");
  ASSERT_TRUE(dic->OK());
  // Both rounds share one dictionary and differ only in the answer to the box. The table with the
  // bad key comes first, so the fate of bgood shows whether the run went on.
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "answered Yes" : "answered No");
    std::vector<std::string> asked;
    BoxPresenter old = setBoxPresenter([&](BoxKind, const std::string& text, const std::string& title) {
      asked.push_back(title + "|" + text);
      return stop;
    });
    // Left over from the "No" round, this file would make the "Yes" round look as if it had gone
    // on.
    platform::sys::FERASE(dir / "bgood.ntx");
    // Starts as true so that the "No" round proves CreateIndex writes false, rather than leaving
    // the flag untouched.
    bool cancel = true;
    // An empty symbol covers all tables of the dictionary, and the fourth argument turns the
    // progress dialog on.
    bool ok = dic->CreateIndex({}, {}, nullptr, true, &cancel);
    // Put back before the ASSERT, since the lambda refers to locals of this round.
    setBoxPresenter(std::move(old));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Open Error|Nem tudom létrehozni a fájlt!;File: " + (dir / "abad.NTX") +
                            ";Kilép a programból?");
    // No: this table's result is true and the run goes on; Yes: the dialog closes and the
    // run stops before the next table, reported as cancelled.
    EXPECT_EQ(ok, !stop);
    EXPECT_EQ(cancel, stop);
    EXPECT_EQ(platform::sys::FILE(dir / "bgood.ntx"), !stop);
  }
}

// A kept record holding a number its field cannot hold: the pack refuses the table, and the
// refusal reaches the handler in force (the program's describer) or, with none, the caller;
// never a bare false that nobody is told of.
TEST(DataDictionary, PackOfADamagedTableIsTold) {
  testutil::TempDir dir;
  namespace db = platform::db;
  ASSERT_TRUE(db::DBCREATE(dir / "cust.dbf",
                           Value::array({Value::array({"NAME", "C", 10, 0}), Value::array({"QTY", "N", 5, 0})})));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "cust.dbf", "C", false));
  for (const char* n : {"Anna", "Bela", "Cecil"}) {
    db::DBAPPEND();
    db::fieldPutByName("NAME", Value(n));
    db::fieldPutByName("QTY", Value(1));
  }
  db::DBGOTO(1);
  db::DBDELETE();
  // The lengths are read while the area is open; the raw write below needs them after it is
  // closed.
  const int headerLen = db::Workspace::current().currentArea().headerLen();
  const int recordLen = db::Workspace::current().currentArea().recordLen();
  db::DBCLOSEAREA();
  dir.write("app.dic", "[DEFINE]\r\nDEFAULT_PATH=" + dir.path() + "\r\n[cust.dbf;DBFNTX]\r\n#custnev\r\nTAG=NEV;NAME\r\n");
  auto dic = INITDIC(dir / "app.dic");
  ASSERT_TRUE(dic->OK());
  ASSERT_TRUE(dic->CreateIndex("#CUST", {}, nullptr, false));
  {
    std::fstream f(dir / "cust.dbf", std::ios::in | std::ios::out | std::ios::binary);
    // Skips the header, two records, the deletion flag and the ten characters of NAME. A record is
    // 1 + 10 + 5 = 16 bytes, so the write starts 32 + 11 = 43 bytes after the header.
    f.seekp(headerLen + recordLen * 2 + 1 + 10);  // record 3's QTY
    f.write("ab?12", 5);
  }
  // Read after the inner block, whose end closes the stream and flushes the bytes to disk.
  const std::string before = dir.read("cust.dbf");
  ASSERT_EQ(before.substr(headerLen + recordLen * 2, recordLen), " Cecil     ab?12") << before.size();

  std::vector<std::string> handled;
  {
    // The handler leaves through breakWith instead of returning a value, and Pack turns that into
    // false. It is in force only for this block, so the Pack after it meets no handler and throws.
    platform::ErrorScope told([&](platform::ErrorObject& e) -> Value {
      handled.push_back(e.description);
      platform::breakWith(Value());
    });
    EXPECT_FALSE(dic->Pack("#CUST", nullptr, false));
  }
  ASSERT_EQ(handled.size(), 1u);
  EXPECT_NE(handled[0].find(db::kDamagedTable), std::string::npos) << handled[0];

  EXPECT_THROW(dic->Pack("#CUST", nullptr, false), platform::RuntimeError);
  // Neither refused pack may change a byte, so even the deleted record is still there.
  EXPECT_EQ(dir.read("cust.dbf"), before);
  EXPECT_EQ(db::SELECT("C"), 0);
}
