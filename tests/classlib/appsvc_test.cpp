#include <gtest/gtest.h>

#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"

using namespace vexa2;
using Lines = std::vector<std::string>;

TEST(AppSvc, AStrExtract) {
  EXPECT_EQ(ASTREXTRACT("a;;b;", ";"), (Lines{"a", "", "b"}));
  EXPECT_EQ(ASTREXTRACT("", ";"), Lines{});
  EXPECT_EQ(ASTREXTRACT(" a ; b ", ";", 3), (Lines{"a", "b"}));
  EXPECT_EQ(ASTREXTRACT(" a ; b ", ";", 0), (Lines{" a ", " b "}));
  EXPECT_EQ(ASTREXTRACT(" a ; b ", ";", 7), (Lines{" a ", " b "}));
  EXPECT_EQ(ASTREXTRACT("x§y", "§"), (Lines{"x", "y"}));
}

TEST(AppSvc, SplitPath) {
  struct Case {
    const char* path;
    PathParts want;
  } cases[] = {
      {"C:\\DATA\\ABC.INI", {"C:", "\\DATA\\", "ABC", ".INI"}},
      {"/srv/dorvan/adat/menu.dbf", {"", "/srv/dorvan/adat/", "menu", ".dbf"}},
      {"abc.tar.gz", {"", "", "abc.tar", ".gz"}},
      {"noext", {"", "", "noext", ""}},
      {"\\\\server\\share\\x.txt", {"\\\\server", "\\share\\", "x", ".txt"}},
      {"\\\\server\\share\\dir", {"\\\\server", "\\share\\dir", "", ""}},
      {"//server/share/a.b", {"//server", "/share/", "a", ".b"}},
  };
  for (const auto& c : cases) {
    PathParts p = SPLITPATH(c.path);
    EXPECT_EQ(p.drive, c.want.drive) << c.path;
    EXPECT_EQ(p.directory, c.want.directory) << c.path;
    EXPECT_EQ(p.name, c.want.name) << c.path;
    EXPECT_EQ(p.extension, c.want.extension) << c.path;
  }
}

TEST(AppSvc, SystemMessages) {
  EXPECT_EQ(GETSYSMSG(13), "Hiba");
  EXPECT_EQ(GETSYSMSG(13, lang::English), "Error");
  EXPECT_EQ(GETSYSMSG(99999), "");
}
