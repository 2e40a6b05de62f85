/*
 * Tests memory variables: privates that live as long as their PrivateFrame and are visible to
 * called functions on the same thread, publics shared by all threads, and saving and restoring
 * both plain and object values through a file. Publics outlast a test, so they are released by
 * name at the end, while privates vanish with their frame.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/core/object.h"

using namespace platform;

namespace {

// A callee that reads and writes a private of its caller by name.
void callee(std::string* seen) {
  *seen = memvar<std::string>("MSZSZ");
  // Assigns to the caller's private, since that is the nearest variable of this name, and creates
  // nothing new.
  memvarSet("mszsz", Value("written by callee"));
}

void caller(std::string* seenInCallee, std::string* afterCallee) {
  // The frame ends when caller returns, which is why the name is unknown afterwards.
  PrivateFrame f;
  f.declare("mszsz", Value("from caller"));
  callee(seenInCallee);
  *afterCallee = memvar<std::string>("mszsz");
}

}  // namespace

TEST(Memvars, PrivateIsSeenByCalleeAndGoneAfterReturn) {
  std::string seen, after;
  caller(&seen, &after);
  EXPECT_EQ(seen, "from caller");
  EXPECT_EQ(after, "written by callee");
  EXPECT_FALSE(memvarExists("mszsz"));
  EXPECT_THROW(memvar<std::string>("mszsz"), RuntimeError);
}

TEST(Memvars, ShadowingAndAssignmentToUnknownNames) {
  PrivateFrame outer;
  outer.declare("elsolap", Value(1));
  {
    PrivateFrame inner;
    inner.declare("ELSOLAP");  // declared again: NIL until assigned, hides the outer one
    EXPECT_TRUE(memvarGet("elsolap")->isNil());
    memvarSet("elsolap", Value(2));
    // An unknown name is created in the innermost open frame, so it disappears together with it.
    memvarSet("fresh", Value("created in the innermost frame"));
    EXPECT_EQ(memvar<double>("elsolap"), 2);
  }
  EXPECT_EQ(memvar<double>("elsolap"), 1);
  EXPECT_FALSE(memvarExists("fresh"));
}

TEST(Memvars, PublicsAreSharedAndHoldFalseWhenDeclaredWithoutValue) {
  publicDeclare("pub_ut");
  EXPECT_FALSE(pub<bool>("pub_ut"));
  setPub("pub_ut", Value("/data/"));
  publicDeclare("pub_ut");  // declaring again keeps the value
  EXPECT_EQ(pub<std::string>("PUB_UT"), "/data/");
  // The public holds text by now; reading it as a number raises an error rather than converting.
  EXPECT_THROW(pub<double>("pub_ut"), TypeMismatch);

  std::string fromThread;
  // The join comes before the string is read, so the thread has finished writing it.
  std::thread([&] { fromThread = pub<std::string>("pub_ut"); }).join();
  EXPECT_EQ(fromThread, "/data/");

  {  // a private of the same name hides the public; memvarSet without a frame makes publics
    PrivateFrame f;
    f.declare("pub_ut", Value(5));
    EXPECT_EQ(memvar<int>("pub_ut"), 5);
    EXPECT_EQ(pub<std::string>("pub_ut"), "/data/");
  }
  // No frame is open at this point, so the assignment creates a public.
  memvarSet("auto_fris", Value(true));
  EXPECT_TRUE(pub<bool>("auto_fris"));
  publicRelease("auto_fris");
  publicRelease("pub_ut");
  EXPECT_FALSE(memvarExists("pub_ut"));
  EXPECT_FALSE(memvarExists("auto_fris"));
}

TEST(Memvars, PrivatesArePerThread) {
  PrivateFrame f;
  f.declare("akt_tol", Value(1));
  bool visibleInOtherThread = true;
  // Starts as true above, so the test passes only if the thread really wrote false.
  std::thread([&] { visibleInOtherThread = memvarExists("akt_tol"); }).join();
  EXPECT_FALSE(visibleInOtherThread);
}

namespace {
class Global : public Object {
  PLATFORM_CLASS();

 public:
  std::string name;
  double amount = 0;
};
}  // namespace

// The local static defines the class once, on first use. The member accessors both read and
// assign, and the factory makes an empty object to fill.
const ClassInfo& Global::staticClassInfo() {
  static const ClassInfo& info =
      ClassDef("testGlobal")
          .member<Global>("name", [](Global& g, const Args& a) { return accessAssign(g.name, a); })
          .member<Global>("amount", [](Global& g, const Args& a) { return accessAssign(g.amount, a); })
          .factory([] { return std::make_shared<Global>(); })
          .done();
  return info;
}

TEST(Memvars, SaveAndRestoreTypedValues) {
  // The process id keeps parallel runs from sharing a directory.
  auto dir = std::filesystem::temp_directory_path() / ("memvar_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "vars.mem").string();

  auto g = std::make_shared<Global>();
  g->name = "kvGlobal \"quoted\"\n";
  g->amount = 12.5;
  Value nested = Value::array({Value("árvíztűrő"), Value::number(1234.5, 10, 2),
                               Value(Date::fromYmd(2024, 2, 29)), Value(Date()),
                               Value::array({Value(), Value(false)})});
  {
    PrivateFrame f;
    f.declare("nested", nested);
    f.declare("oGlobal", Value(g));
    f.declare("memo", Value::memo("line1\r\nline2\t\x01"));
    f.declare("blk", Value::block([](const Args&) { return Value(); }));
    // "absent" is declared nowhere and is skipped, while the block is written but comes back as
    // NIL.
    memvarSave(path, {"nested", "oGlobal", "memo", "blk", "absent"});
    // Written again, the file keeps the mode it had.
    ::chmod(path.c_str(), 0600);
    memvarSave(path, {"nested", "oGlobal", "memo", "blk", "absent"});
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves only the permission bits of the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  {
    PrivateFrame f;
    auto names = memvarRestore(path);
    EXPECT_EQ(names, (std::vector<std::string>{"nested", "oGlobal", "memo", "blk"}));
    Value n = memvar<Value>("nested");
    ASSERT_EQ(n.items().size(), 5u);
    EXPECT_EQ(n.items()[0].text(), "árvíztűrő");
    EXPECT_EQ(n.items()[1].num(), 1234.5);
    // Width and decimals are saved along with the number, not just 1234.5.
    EXPECT_EQ(n.items()[1].numWidth(), 10);
    EXPECT_EQ(n.items()[1].numDecimals(), 2);
    EXPECT_EQ(n.items()[2].date(), Date::fromYmd(2024, 2, 29));
    EXPECT_TRUE(n.items()[3].date().isEmpty());
    EXPECT_TRUE(n.items()[4].items()[0].isNil());
    EXPECT_FALSE(n.items()[4].items()[1].logical());
    Value o = memvar<Value>("oGlobal");
    ASSERT_TRUE(o.isObject());
    EXPECT_EQ(o.object()->send("NAME").text(), g->name);
    EXPECT_EQ(o.object()->send("amount").num(), 12.5);
    EXPECT_TRUE(memvar<Value>("memo").isMemo());
    EXPECT_EQ(memvar<std::string>("memo"), "line1\r\nline2\t\x01");
    EXPECT_TRUE(memvar<Value>("blk").isNil());
  }
  EXPECT_FALSE(memvarExists("nested"));

  // A self-containing array is refused and the previous file stays intact.
  {
    PrivateFrame f;
    Value loop = Value::array({1});
    // Copies of an array value share their items, so this makes the array contain itself.
    loop.items().push_back(loop);
    f.declare("loop", loop);
    EXPECT_THROW(memvarSave(path, {"loop"}), RuntimeError);
    loop.items().clear();  // break the cycle so the array can be freed
  }
  // A damaged file assigns nothing.
  std::ofstream(path) << R"({"memvars":1,"vars":[{"name":"a","value":{"C":"x"}},{"name":"b","value":{"N":)";
  {
    PrivateFrame f;
    // The first variable in the file is complete and only the second is cut off, so the whole file
    // must be read before anything is assigned.
    EXPECT_THROW(memvarRestore(path), RuntimeError);
    EXPECT_FALSE(memvarExists("a"));
  }
  EXPECT_THROW(memvarRestore((dir / "missing.mem").string()), RuntimeError);
  std::filesystem::remove_all(dir);
}
