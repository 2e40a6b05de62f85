/*
 * Tests how database engines are named, set up, listed and removed, mostly with a recording driver
 * in place of the built-in one. Engines are named with USEDBE, then KVDBESYS reports whether the
 * whole set-up succeeded. Engine state, driver, box presenter and date format outlive a test, so
 * each test resets or restores them.
 */
#include <gtest/gtest.h>

#include "classlib/appsvc/dbesys.h"
#include "classlib/appsvc/language.h"
#include "classlib/appsvc/msgbox.h"
#include "platform/time/dates.h"

using namespace vexa2;
using Names = std::vector<std::string>;

namespace {
// A driver that loads and builds everything and records what it was asked.
struct Recording {
  Names calls;
  // Names listed here fail in both load and build. The lambdas read the list when called, so a
  // test may fill it after construction.
  Names refuse;
  DbeDriver old;
  std::vector<std::string> boxes;
  BoxPresenter oldBoxes;
  Recording() {
    resetDbeState();
    DbeDriver d;
    // The lambdas capture this, so an installed Recording must stay at its address. A call is
    // recorded even when refused; "+" marks a true flag.
    d.load = [this](const std::string& n, bool c) {
      calls.push_back("load " + n + (c ? "+" : ""));
      return std::find(refuse.begin(), refuse.end(), n) == refuse.end();
    };
    d.build = [this](const std::string& n, const std::string&, const std::string&) {
      calls.push_back("build " + n);
      return std::find(refuse.begin(), refuse.end(), n) == refuse.end();
    };
    d.setDefault = [this](const std::string& n) { calls.push_back("default " + n); };
    old = setDbeDriver(d);
    oldBoxes = setBoxPresenter([this](BoxKind, const std::string& t, const std::string&) {
      boxes.push_back(t);
      return false;
    });
  }
  ~Recording() {
    // Without this the global driver would keep lambdas pointing at a destroyed object.
    setDbeDriver(old);
    setBoxPresenter(oldBoxes);
    resetDbeState();
    platform::setDateFormat("yyyy.mm.dd");
  }
};
}  // namespace

TEST(DbeSys, NamedEnginesAreSetUpOnceWithTheirDefault) {
  Recording r;
  EXPECT_EQ(DEFAULTDBE(), "DBFNTX");
  EXPECT_EQ(DEFAULTDBE("NOSUCH"), "DBFNTX");
  EXPECT_FALSE(USEDBE("NOSUCH"));
  ADDDBE("X");  // nothing before the start-up
  EXPECT_TRUE(USEDBE("dbfcdx"));
  EXPECT_TRUE(USEDBE("DBFNTX", true));
  EXPECT_TRUE(KVDBESYS());
  // Both engines need DBFDBE, yet it is loaded once.
  EXPECT_EQ(r.calls, (Names{"load DBFDBE+", "load CDXDBE+", "build DBFCDX", "default DBFCDX", "load NTXDBE+",
                            "build DBFNTX", "default DBFNTX", "default DBFNTX"}));
  EXPECT_EQ(GETDBELIST(), (Names{"DBFCDX", "DBFNTX"}));
  EXPECT_EQ(DEFAULTDBE(), "DBFNTX");
  // Already listed in upper case, so no second entry appears.
  ADDDBE("dbfntx");
  ADDDBE("sdfdbe");
  EXPECT_EQ(GETDBELIST(), (Names{"DBFCDX", "DBFNTX", "SDFDBE"}));
  // DBFNTX was number 2 of three; after the removal it is number 1, and number 2 is SDFDBE.
  REMOVEDBE("DBFCDX");  // the default number stays: the next engine becomes the default
  EXPECT_EQ(DEFAULTDBE(), "SDFDBE");
  EXPECT_TRUE(r.boxes.empty());
}

TEST(DbeSys, DefaultKeepsItsEngineAndFailuresAreReported) {
  {
    Recording r;
    USEDBE("FOXCDX", true);
    USEDBE("DBFNTX");
    EXPECT_TRUE(KVDBESYS());
    EXPECT_EQ(DEFAULTDBE(), "FOXCDX");
  }
  {
    Recording r;
    // One name fails at load, the other at build, giving the two different messages below.
    r.refuse = {"CDXDBE", "FOXNTX"};
    USEDBE("DBFCDX");
    USEDBE("FOXNTX");
    EXPECT_FALSE(KVDBESYS());
    EXPECT_EQ(r.boxes, (Names{"Database engine not loaded!;DBE: CDXDBE", "Database engine could not be created!;DBE: FOXNTX"}));
    EXPECT_TRUE(GETDBELIST().empty());
  }
  {
    // Nothing named: nothing set up, no default switched; Hungarian dates read day first.
    Recording r;
    SETLANGUAGE(platform::Value("HUNGARIAN"));
    EXPECT_TRUE(KVDBESYS());
    EXPECT_TRUE(GETDBELIST().empty());
    EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(platform::dateFormat(), "dd.mm.yyyy");
  }
  // The built-in driver gives what this runtime has.
  resetDbeState();
  BoxPresenter old = setBoxPresenter([](BoxKind, const std::string&, const std::string&) { return false; });
  USEDBE("DBFNTX");
  USEDBE("FOXCDX");
  // One failed engine makes the result false, but DBFNTX stays listed.
  EXPECT_FALSE(KVDBESYS());
  EXPECT_EQ(GETDBELIST(), (Names{"DBFNTX"}));
  setBoxPresenter(old);
  resetDbeState();
  platform::setDateFormat("yyyy.mm.dd");
  EXPECT_EQ(KVVERSION(), "2.3.0");
}
