/*
 * Exercises the data servers from the abstract base up to servers opened through a dictionary.
 * Tests that need a table build a small one in a temporary folder, open it through a server, and
 * compare the server's answers with the work area beneath it. The current work area and the server
 * stack are shared by the whole process, so tests select areas explicitly and close what they
 * open. The status values trace a server's life: 0 after a bare Init, 2 after a failed open, 20
 * while open and 21 once closed.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/msgbox.h"
#include "classlib/datadict/dic.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dbserver/srvstack.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/testdir.h"

using namespace vexa2;
using platform::Value;
namespace db = platform::db;

namespace {
// cust.dbf with three people and cust.ntx on NAME, in the folder (ending in "/").
void makeCustomers(const std::string& folder) {
  ASSERT_TRUE(db::DBCREATE(folder + "cust.dbf", Value::array({Value::array({"NAME", "C", 10, 0}),
                                                            Value::array({"AGE", "N", 3, 0})})));
  // The last argument opens the table unshared, so the appends and field writes below need no
  // locks.
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, folder + "cust.dbf", "", false));
  // Bela is record 1, Anna 2 and Cecil 3, while the index gives Anna, Bela, Cecil. Tests rely on
  // this difference to tell index order from record order.
  for (auto [name, age] : {std::pair{"Bela", 40}, {"Anna", 30}, {"Cecil", 20}}) {
    db::DBAPPEND();
    db::fieldPutByName("NAME", Value(name));
    db::fieldPutByName("AGE", Value(age));
  }
  ASSERT_TRUE(db::DBCREATEINDEX(folder + "cust.ntx", "NAME"));
  db::DBCLOSEAREA();
}
void makeCustomers(const testutil::TempDir& dir) { makeCustomers(dir.path()); }

// Gives null both for a value that is no object and for an object of another class, so one check
// on the result covers either failure.
std::shared_ptr<kvDbServer> asServer(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<kvDbServer>(v.object()) : nullptr;
}

// Compares object identity, not alias, so another server on the same table would not count.
bool onStack(const std::shared_ptr<kvBaseServer>& s) {
  Value all = GETALLSERVER();
  for (const Value& v : all.items())
    if (v.object() == s) return true;
  return false;
}

// The abstract server with the three operations every concrete server must give.
class PlainServer : public kvBaseServer {
  PLATFORM_CLASS();

 public:
  bool IsLocked() override { return true; }
  int dbType() const override { return 9; }
  int dbSelect() const override { return 0; }
  // Fills in the structure directly, so field handling can be tested without a table.
  void setStruct(Value s) { aStruct = std::move(s); }
};
// The static reference makes the registration run once, at the first call; later calls return the
// same class info.
const platform::ClassInfo& PlainServer::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("dsTestPlain", {&kvBaseServer::staticClassInfo()}).done();
  return info;
}
}  // namespace

TEST(DataServer, AbstractServerAnswersWithDefaultsAndVirtualFields) {
  auto s = std::make_shared<PlainServer>();
  s->Init(Value(""));
  EXPECT_FALSE(onStack(s));  // an empty alias stays off the stack
  EXPECT_EQ(s->XStatus(), 0);
  struct Case {
    const char* message;
    Value expected;
  };
  for (const Case& c : {Case{"EOF", Value(false)}, {"bof", Value(false)}, {"RLock", Value(true)}, {"Recno", Value(0)},
                        {"GetFilter", Value("")}, {"OrdName", Value("")}, {"dbUsed", Value(true)}})
    EXPECT_TRUE(s->send(c.message).identical(c.expected)) << c.message;
  EXPECT_EQ(s->send("Skip", {Value(5)}).object(), s);

  // Names that are no field become virtual fields, stored under their upper-case form.
  EXPECT_TRUE(s->set("Total", Value(12)).isNil());
  EXPECT_EQ(s->get("TOTAL").num(), 12);
  EXPECT_EQ(s->set("total", Value()).num(), 12);  // NIL assigned counts as a read
  EXPECT_EQ(s->get("toTal").num(), 12);
  EXPECT_TRUE(s->get("unknown").isNil());
  // A block stored as a virtual field is evaluated on reading: get yields "computed", not the
  // block.
  s->set("Lazy", Value::block([](const platform::Args&) { return Value("computed"); }));
  EXPECT_EQ(s->get("lazy").text(), "computed");
  Value seen;
  // The block receives an assigned value as its first argument and none on a plain read. Its own
  // result is what set returns, so assigning 7 gives "block" while seen holds 7.
  s->AddVFieldBlock(Value("Both"), Value::block([&](const platform::Args& a) {
    seen = a.count() ? a[0] : Value();
    return Value("block");
  }));
  EXPECT_EQ(s->set("BOTH", Value(7)).text(), "block");
  EXPECT_EQ(seen.num(), 7);
  // With no block to give, for an unknown name or a name that is not text, the answer is the
  // server itself rather than NIL.
  EXPECT_EQ(s->GetVFieldBlock(Value("nothing")).object(), s);
  EXPECT_EQ(s->GetVFieldBlock(Value(3)).object(), s);

  s->Close();
  EXPECT_TRUE(s->Cargo.isNil());
}

TEST(DataServer, FieldListIsBuiltAtTheFirstDynamicAccess) {
  auto s = std::make_shared<PlainServer>();
  s->Init(Value("plain"));
  EXPECT_TRUE(onStack(s));
  s->get("x");  // before the structure: every name stays virtual for good
  s->setStruct(Value::array({Value::array({"NAME", "C", 10, 0})}));
  EXPECT_TRUE(s->get("NAME").isNil());
  // Both levels are altered, the outer list and the name inside the first entry. A shallow copy
  // would pass the size check yet let NAME turn into OTHER in the server.
  Value copy = s->DbStruct();
  copy.items().push_back(Value(1));
  copy.items()[0].items()[0] = Value("OTHER");
  EXPECT_EQ(s->DbStruct().items().size(), 1u);
  EXPECT_EQ(s->DbStruct().items()[0].items()[0].text(), "NAME");
  s->Close();
  EXPECT_FALSE(onStack(s));
}

TEST(DataServer, OpensTableByFileNameWithItsIndexAndClosesIt) {
  testutil::TempDir dir;
  makeCustomers(dir);
  int before = db::SELECT();
  Value v = OPENDBSERVER(Value(dir / "cust"));  // ".DBF" is added
  auto s = asServer(v);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->XStatus(), 20);
  EXPECT_EQ(s->Status(), 20);
  EXPECT_EQ(db::SELECT(), s->dbSelect());
  EXPECT_EQ(s->ClassName(), "SRV_CUST");
  EXPECT_TRUE(onStack(s));
  EXPECT_EQ(s->IndexCount(), 1);  // cust.ntx came with it
  EXPECT_EQ(s->OrdKey(), "NAME");
  // Positions count from 1, blanks and case are ignored, and 0 means no such field.
  EXPECT_EQ(s->Fieldpos("  age "), 2);
  EXPECT_EQ(s->Fieldpos("nope"), 0);
  EXPECT_EQ(s->LastRec(), 3);

  // Fields by name on the current record, in any spelling.
  s->GoTop();
  // NAME is ten wide and padded with blanks, so only the first four characters are compared.
  EXPECT_EQ(s->get("name").text().substr(0, 4), "Anna");
  EXPECT_EQ(s->get("Age").num(), 30);
  EXPECT_TRUE(s->Fieldget(Value("nope")).isNil());
  EXPECT_EQ(s->Fieldput(Value("nope"), Value(5)).num(), 5);
  // The record is locked before AGE is written. Reading it back by position 2 shows the value
  // reached the table column and not a virtual field of that name.
  ASSERT_TRUE(s->RLock());
  EXPECT_TRUE(s->IsLocked());
  s->set("AGE", Value(31));
  EXPECT_EQ(s->send("Fieldget", {Value(2)}).num(), 31);
  s->Unlock();
  EXPECT_FALSE(s->IsLocked());
  // FLOCK works on the current area, so the server's area is selected first; the call returns the
  // previous one for going back.
  int was = db::DBSELECTAREA(s->dbSelect());
  ASSERT_TRUE(db::FLOCK());
  db::DBSELECTAREA(was);
  EXPECT_TRUE(s->IsLocked());  // a file lock covers every record
  s->Unlock();
  EXPECT_FALSE(s->IsLocked());

  // Every bracketed step leaves the current area as it was.
  db::DBSELECTAREA(before == s->dbSelect() ? 0 : before);
  int other = db::SELECT();
  EXPECT_EQ(s->Recno(), 2);
  EXPECT_EQ(db::SELECT(), other);
  EXPECT_EQ(s->Select(), other);
  EXPECT_EQ(db::SELECT(), s->dbSelect());  // Select leaves the server's area current

  // Kept before closing, so the area can be selected afterwards and seen to be empty.
  int area = s->dbSelect();
  s->Close();
  EXPECT_EQ(s->XStatus(), 21);
  EXPECT_FALSE(onStack(s));
  EXPECT_FALSE(s->Used());
  EXPECT_EQ(s->ClassName(), "SRV_");
  db::DBSELECTAREA(area);
  EXPECT_FALSE(db::USED());
  s->Close();  // nothing more happens
  EXPECT_EQ(s->XStatus(), 21);
}

TEST(DataServer, OpenServerRefusesWhatItCannotOpen) {
  testutil::TempDir dir;
  makeCustomers(dir);
  db::DBSELECTAREA(0);
  int current = db::SELECT();
  // Cleared first, so the true value found below can only come from the failed open.
  db::NETERR(false);
  EXPECT_TRUE(OPENDBSERVER(Value(dir / "missing")).isNil());
  EXPECT_TRUE(db::NETERR());
  EXPECT_EQ(db::SELECT(), current);
  EXPECT_TRUE(OPENDBSERVER(Value(0)).isNil());
  EXPECT_TRUE(OPENDBSERVER(Value()).isNil());

  // On an open area: the server takes it over, and closing the server closes the area.
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "cust.dbf", "Vevo"));
  int area = db::SELECT();
  // Moves off the opened area; otherwise the later check that it is current would prove nothing.
  db::DBSELECTAREA(0);
  auto s = asServer(OPENDBSERVER(Value(area)));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->dbSelect(), area);
  EXPECT_EQ(db::SELECT(), area);
  EXPECT_EQ(s->Alias().text(), "VEVO");
  EXPECT_EQ(s->IndexCount(), 0);
  s->send("Close");
  db::DBSELECTAREA(area);
  EXPECT_FALSE(db::USED());
}

TEST(DataServer, UseOpensOnceAndOnlyOnce) {
  testutil::TempDir dir;
  makeCustomers(dir);
  auto s = std::make_shared<kvDbServer>();
  s->Init();
  EXPECT_EQ(s->XStatus(), 0);
  db::NETERR(false);
  // A failed open does not use up the server: the next Use on the same object succeeds. Once
  // closed, however, it refuses to open again.
  EXPECT_FALSE(s->Use(Value(dir / "missing")).logical());
  EXPECT_EQ(s->XStatus(), 2);
  EXPECT_TRUE(db::NETERR());
  EXPECT_TRUE(s->Use(Value(dir / "cust"), Value(false)).logical());
  EXPECT_EQ(s->XStatus(), 20);
  EXPECT_EQ(s->IndexCount(), 0);  // the index flag was false
  EXPECT_TRUE(onStack(s));
  EXPECT_FALSE(s->Use(Value(dir / "cust")).logical());  // already open: the first table stays
  EXPECT_EQ(s->send("Use").object(), s);                // no argument: closes
  EXPECT_EQ(s->XStatus(), 21);
  EXPECT_FALSE(s->Use(Value(dir / "cust")).logical());
  EXPECT_EQ(s->XStatus(), 21);

  auto failed = std::make_shared<kvDbServer>();
  failed->Init(Value(dir / "missing"));
  EXPECT_EQ(failed->XStatus(), 2);
  failed->Close();
  EXPECT_EQ(failed->XStatus(), 21);
}

TEST(DataServer, ATableNamedWithoutExtensionInAFolderWithADotIsFound) {
  testutil::TempDir dir;
  // The dot in ".local" is the point: looking for an extension in the whole path would find it and
  // leave ".dbf" off "cust".
  dir.mkdir("home/.local/share");
  const std::string folder = dir / "home/.local/share/";
  makeCustomers(folder);
  auto used = std::make_shared<kvDbServer>();
  used->Init();
  EXPECT_TRUE(used->Use(Value(folder + "cust")).logical());
  EXPECT_EQ(used->XStatus(), 20);
  used->Close();
  auto opened = asServer(OPENDBSERVER(Value(folder + "cust")));
  ASSERT_TRUE(opened);
  opened->Close();
  // A dot in the name itself is its extension: nothing is added.
  auto other = std::make_shared<kvDbServer>();
  other->Init();
  EXPECT_FALSE(other->Use(Value(folder + "cust.x")).logical());
  EXPECT_FALSE(asServer(OPENDBSERVER(Value(folder + "cust.x"))));
}

TEST(DataServer, MovesThroughTheControllingOrder) {
  testutil::TempDir dir;
  makeCustomers(dir);
  auto s = asServer(OPENDBSERVER(Value(dir / "cust.dbf")));
  ASSERT_TRUE(s);
  std::vector<std::string> names;
  // The loop ends one past the last record, which is why Recno is 4 with three records.
  for (s->GoTop(); !s->Eof(); s->Skip()) names.push_back(s->get("NAME").text().substr(0, 4));
  EXPECT_EQ(names, (std::vector<std::string>{"Anna", "Bela", "Ceci"}));
  EXPECT_EQ(s->Recno(), 4);  // the phantom record
  s->Skip(-1);               // back from the end onto the last record
  EXPECT_EQ(s->Recno(), 3);
  EXPECT_FALSE(s->Eof());
  s->GoTop();
  s->Skip(-1);
  EXPECT_TRUE(s->Bof());
  s->GoBottom();
  EXPECT_EQ(s->Recno(), 3);
  s->Goto(1);
  EXPECT_EQ(s->get("NAME").text().substr(0, 4), "Bela");

  // A seek that does not move delivers where it ended and comes back.
  long ended = 0;
  // Starts on record 1 and finds Cecil at 3. The position returns to 1, yet Found still reports
  // the seek's success.
  EXPECT_TRUE(s->Seek(Value("Cecil"), std::nullopt, false, &ended));
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(s->Recno(), 1);
  EXPECT_TRUE(s->Found());
  // Without the third argument the seek does move, so a miss leaves the server at the end of the
  // table.
  EXPECT_FALSE(s->Seek(Value("Zoe"), false));
  EXPECT_TRUE(s->Eof());

  // Orders by number and by the index file's name in any case; the previous one back.
  EXPECT_EQ(s->SetOrder(Value(0)).text(), "CUST");
  EXPECT_EQ(s->IndexOrd(), 0);
  s->GoBottom();  // natural order
  EXPECT_EQ(s->Recno(), 3);
  EXPECT_EQ(s->SetOrder(Value("cust")).num(), 0);
  EXPECT_EQ(s->IndexOrd(), 1);
  s->Close();
}

TEST(DataServer, ScopeErrorOnAServerWithoutWorkArea) {
  auto s = std::make_shared<kvDbServer>();
  s->Init();
  std::vector<std::string> errors;
  // Collects each error as subsystem/code/description/operation and answers false, so the calls
  // carry on and the test can inspect what was raised.
  platform::ErrorScope handler([&](platform::ErrorObject& e) {
    errors.push_back(e.subSystem + "/" + std::to_string(e.genCode) + "/" + e.description + "/" + e.operation);
    return Value(false);
  });
  s->GoTop();
  EXPECT_FALSE(s->Eof());
  // Must stop the test on a mismatch, since the next line reads the first element.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "SCOPE/3/Scope on workarea 0/wupSetScope");
  EXPECT_FALSE(s->Used());
  EXPECT_EQ(s->Recno(), 0);  // a server without an area acts on none
}

TEST(DataServer, DictionaryOpensServersAndClosesGlobalOnes) {
  testutil::TempDir dir;
  makeCustomers(dir);
  // The table entry has no folder; DEFAULT_PATH points the dictionary at the temporary one.
  dir.write("app.dic", "[DEFINE]\r\nDEFAULT_PATH=" + dir.path() + "\r\n[cust.dbf;;;;cust]\r\n#cust\r\n");
  auto dic = INITDIC(dir / "app.dic");
  ASSERT_TRUE(dic->OK());
  auto s = asServer(dic->OpenGlobalServer("#cust"));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->IndexCount(), 1);
  // The lookup ignores case and returns the same object that was opened, not a second server.
  EXPECT_EQ(dic->GlobalServer("#CUST").object(), s);
  int area = s->dbSelect();
  // Closes the server itself even though s still holds a reference to it, so its status and its
  // area can be checked afterwards.
  dic->CloseGlobalserver();
  EXPECT_EQ(s->XStatus(), 21);
  db::DBSELECTAREA(area);
  EXPECT_FALSE(db::USED());
  EXPECT_TRUE(dic->OpenServer("#none").isNil());
}
