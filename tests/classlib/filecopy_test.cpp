#include <gtest/gtest.h>

#include "classlib/appsvc/app.h"
#include "classlib/status/progress.h"
#include "classlib/sysutil/filecopy.h"
#include "platform/sys/testdir.h"

using namespace vexa2;

namespace {
struct StatusCatcher {
  std::vector<std::string> texts;
  StatusHandler old;
  StatusCatcher() {
    old = setStatusHandler([this](const std::string& t, std::optional<long>, const platform::Value&,
                                  const platform::Value&) { texts.push_back(t); });
  }
  ~StatusCatcher() { setStatusHandler(std::move(old)); }
};

void tables(const testutil::TempDir& dir, std::initializer_list<const char*> names) {
  for (const char* n : names) dir.write(std::string("adat/") + n, n);
}
}  // namespace

TEST(FileCopy, DeleteByMaskWithoutRegardToCase) {
  testutil::TempDir dir;
  tables(dir, {"a.dbf", "B.DBF", "c.ntx"});
  dir.mkdir("adat/sub.dbf");
  StatusCatcher status;
  EXPECT_EQ(DELETEFILE(dir / "ADAT/*.dbf", show::StatusBar), true);
  EXPECT_FALSE(dir.exists("adat/a.dbf"));
  EXPECT_FALSE(dir.exists("adat/B.DBF"));
  EXPECT_TRUE(dir.exists("adat/c.ntx"));
  EXPECT_TRUE(dir.exists("adat/sub.dbf"));  // directories are never touched
  EXPECT_EQ(status.texts, (std::vector<std::string>{"Lösche Datei B.DBF...", "Lösche Datei a.dbf...", ""}));
  status.texts.clear();
  EXPECT_EQ(DELETEFILE(dir / "adat/C.NTX", show::StatusBar), true);
  EXPECT_EQ(status.texts.front(), "Delete File c.ntx...");
  EXPECT_FALSE(dir.exists("adat/c.ntx"));
  EXPECT_EQ(DELETEFILE(dir / "adat/*.xyz"), true);
  EXPECT_EQ(DELETEFILE(dir / "adat/*.xyz", 7), std::nullopt);
  EXPECT_EQ(COPYFILE(dir / "adat/*.xyz", dir.path(), 7), std::nullopt);
}

TEST(FileCopy, CopyTargets) {
  testutil::TempDir dir;
  tables(dir, {"a.dbf", "b.dbf", "x.y.dbf", "noext"});
  // A last component without a dot is a directory, created when missing.
  EXPECT_EQ(COPYFILE(dir / "adat/*.dbf", dir / "save"), true);
  EXPECT_EQ(dir.read("save/a.dbf"), "a.dbf");
  EXPECT_TRUE(dir.exists("save/x.y.dbf"));
  EXPECT_EQ(COPYFILE(dir / "adat/*.dbf", dir / "no/save"), false);  // one level only
  EXPECT_EQ(COPYFILE(dir / "adat/*", dir / "old/*.OLD"), true);
  EXPECT_TRUE(dir.exists("old/a.old"));
  EXPECT_TRUE(dir.exists("old/x.y.old"));
  EXPECT_TRUE(dir.exists("old/noext.old"));  // new files get lower-case names
  EXPECT_EQ(COPYFILE(dir / "adat/A.DBF", dir / "one/first.dbf"), true);
  EXPECT_EQ(dir.read("one/first.dbf"), "a.dbf");
  EXPECT_EQ(COPYFILE(dir / "adat/*.dbf", dir / "two/first.dbf"), false);
  EXPECT_FALSE(dir.exists("two/first.dbf"));
  EXPECT_EQ(COPYFILE(dir / "adat/*.dbf", "first.dbf"), false);
  EXPECT_EQ(COPYFILE(dir / "adat/*.dbf", ""), false);
  // Onto itself: refused, the file intact.
  EXPECT_EQ(COPYFILE(dir / "adat/a.dbf", dir / "adat/a.dbf"), false);
  EXPECT_EQ(dir.read("adat/a.dbf"), "a.dbf");
}

TEST(FileCopy, MoveLeavesNoSource) {
  testutil::TempDir dir;
  tables(dir, {"a.dbf", "b.dbf"});
  StatusCatcher status;
  EXPECT_EQ(MOVEFILE(dir / "adat/*.dbf", dir / "moved/", show::StatusBar), true);
  EXPECT_FALSE(dir.exists("adat/a.dbf"));
  EXPECT_EQ(dir.read("moved/b.dbf"), "b.dbf");
  EXPECT_EQ(status.texts.front(), "Move File a.dbf");
}

TEST(FileCopy, ProgressCountsAndCancel) {
  testutil::TempDir dir;
  for (int i = 0; i < 10; ++i) dir.write("adat/f" + std::to_string(i) + ".dbf", "x");
  // Cancel pressed while the fourth file is copied: it is finished, the rest is not tried.
  kvProgress* seen = nullptr;
  std::vector<std::string> counters;
  auto hook = [&](kvProgress& d) {
    seen = &d;
    if (d.Message(2) != (counters.empty() ? "" : counters.back())) counters.push_back(d.Message(2));
    if (d.Message(2) == "4/10") d.Cancel();
  };
  kvProgress d;
  d.EnableCancel(true);
  d.onChange = hook;
  d.cargo = platform::Value::array({platform::Value(dir / "adat/*.dbf"), platform::Value(dir / "save/"),
                                    platform::Value(show::Progress), platform::Value(false)});
  platform::Value r = d.Run([](kvProgress& p) { KVCOPYFILE(&p); });
  EXPECT_EQ(r.logicalOr(true), false);
  EXPECT_TRUE(seen != nullptr);
  EXPECT_EQ(counters.back(), "4/10");
  int copied = 0;
  for (int i = 0; i < 10; ++i) copied += dir.exists("save/f" + std::to_string(i) + ".dbf");
  EXPECT_EQ(copied, 4);
  EXPECT_EQ(COPYFILE(dir / "adat/*.dbf", dir / "all/", show::Progress), true);
  EXPECT_TRUE(dir.exists("all/f9.dbf"));
  EXPECT_EQ(DELETEFILE(dir / "all/*.dbf", show::Progress), true);
  EXPECT_FALSE(dir.exists("all/f0.dbf"));
}

TEST(FileCopy, IsDirAndSlashPath) {
  testutil::TempDir dir;
  dir.write("file.txt", "x");
  EXPECT_TRUE(ISDIR(""));
  EXPECT_TRUE(ISDIR(dir.path()));
  EXPECT_EQ(ISDIR(dir.path()), ISDIR(dir.path().substr(0, dir.path().size() - 1)));
  EXPECT_TRUE(ISDIR(dir / "FILE.TXT"));
  EXPECT_FALSE(ISDIR(dir / "none"));
  EXPECT_EQ(SLASHPATH("/x/adat"), "/x/adat/");
  EXPECT_EQ(SLASHPATH("/x/adat/"), "/x/adat/");
  EXPECT_EQ(SLASHPATH("D:\\ADAT"), "D:\\ADAT\\");
  EXPECT_EQ(SLASHPATH(""), "/");
}
