// Whole-directory functions: delete, copy, move, list and test trees, without changing the
// current directory, without touching what a symbolic link points to, names kept as given.

#include <filesystem>
#include <map>

#include "kernotest.h"
#include "platform/sys/files.h"
#include "proclib/syssvc/folders.h"

namespace {

namespace fs = std::filesystem;
using dbtest::TempDir;

// A small tree: top/a.txt, top/Sub/b.txt, top/Sub/Deep/c.txt, top/empty/
void makeTree(const TempDir& d, const std::string& top) {
  d.write(top + "/a.txt", "a");
  d.write(top + "/Sub/b.txt", "bb");
  d.write(top + "/Sub/Deep/c.txt", "ccc");
  d.mkdir(top + "/empty");
}

class Folders : public ::testing::Test {
 protected:
  TempDir d;
  std::string cwd = fs::current_path().string();
  void TearDown() override { EXPECT_EQ(fs::current_path().string(), cwd); }  // never moved
};

TEST_F(Folders, DeleteModes) {
  EXPECT_TRUE(kerno::DIRDEL(d / "nothing"));  // nothing to delete

  makeTree(d, "t3");
  std::vector<std::string> shown;
  EXPECT_TRUE(kerno::DIRDEL(d / "t3", 3, [&](const std::string& s) { shown.push_back(s); }));
  EXPECT_FALSE(d.exists("t3"));
  EXPECT_EQ(shown.size(), 6u);  // every entry of every level
  EXPECT_NE(std::find(shown.begin(), shown.end(), d / "t3/Sub/Deep/c.txt"), shown.end());  // case kept

  makeTree(d, "t2");
  EXPECT_TRUE(kerno::DIRDEL(d / "t2", 2));
  EXPECT_TRUE(d.exists("t2"));
  EXPECT_TRUE(fs::is_empty(d / "t2"));

  makeTree(d, "t1");
  EXPECT_TRUE(kerno::DIRDEL(d / "t1", 1));
  EXPECT_TRUE(d.exists("t1/Sub/Deep"));
  EXPECT_TRUE(d.exists("t1/empty"));
  EXPECT_FALSE(d.exists("t1/a.txt"));
  EXPECT_FALSE(d.exists("t1/Sub/Deep/c.txt"));

  d.write("plain.txt", "x");
  EXPECT_FALSE(kerno::DIRDEL(d / "plain.txt"));  // exists, but no directory to enter
  EXPECT_TRUE(d.exists("plain.txt"));
}

TEST_F(Folders, DeleteRemovesLinksNotTheirTargets) {
  makeTree(d, "keep");
  d.mkdir("t");
  fs::create_directory_symlink(d / "keep", d / "t/linkdir");
  fs::create_symlink(d / "keep/a.txt", d / "t/linkfile");
  EXPECT_TRUE(kerno::DIRDEL(d / "t"));
  EXPECT_FALSE(d.exists("t"));
  EXPECT_EQ(d.read("keep/a.txt"), "a");
  EXPECT_EQ(d.read("keep/Sub/Deep/c.txt"), "ccc");

  // A link given as the tree itself is not walked through.
  fs::create_directory_symlink(d / "keep", d / "toplink");
  EXPECT_FALSE(kerno::DIRDEL(d / "toplink"));
  EXPECT_TRUE(d.exists("keep/a.txt"));
}

TEST_F(Folders, CopyAndMove) {
  makeTree(d, "src");
  std::vector<std::string> shown;
  EXPECT_TRUE(kerno::DIRCOPY(d / "src", d / "dst", false, [&](const std::string& s) { shown.push_back(s); }));
  EXPECT_EQ(d.read("dst/Sub/Deep/c.txt"), "ccc");
  EXPECT_TRUE(d.exists("dst/empty"));
  EXPECT_EQ(d.read("src/a.txt"), "a");
  EXPECT_EQ(shown.size(), 3u);  // the top level only
  EXPECT_NE(std::find(shown.begin(), shown.end(), "a.txt"), shown.end());

  EXPECT_TRUE(kerno::DIRCOPY(d / "src", d / "moved", true));
  EXPECT_FALSE(d.exists("src"));  // emptied directories removed bottom-up
  EXPECT_EQ(d.read("moved/Sub/b.txt"), "bb");

  // A link is copied as the link: the copy does not walk out of the tree.
  makeTree(d, "outside");
  d.mkdir("withlink");
  fs::create_directory_symlink(d / "outside", d / "withlink/out");
  EXPECT_TRUE(kerno::DIRCOPY(d / "withlink", d / "linkcopy"));
  EXPECT_TRUE(fs::is_symlink(d / "linkcopy/out"));
  EXPECT_EQ(fs::read_symlink(d / "linkcopy/out").string(), d / "outside");

  EXPECT_FALSE(kerno::DIRCOPY(d / "none", d / "x"));
  EXPECT_FALSE(d.exists("x"));
}

TEST_F(Folders, ListAndEmpty) {
  makeTree(d, "t");
  d.write("t/.hidden", "h");
  const platform::Value all = kerno::DIRLIST(d / "t");
  std::vector<std::string> paths;
  for (const auto& row : all.items()) paths.push_back(row.items()[0].text());
  const std::vector<std::string> expected = {d / "t/.hidden", d / "t/Sub",         d / "t/Sub/Deep",
                                             d / "t/Sub/Deep/c.txt", d / "t/Sub/b.txt", d / "t/a.txt",
                                             d / "t/empty"};
  EXPECT_EQ(paths, expected);  // a directory before its contents, names as on disk

  // Only directories.
  const platform::Value dirs = kerno::DIRLIST(d / "t", "D");
  EXPECT_EQ(dirs.items().size(), 3u);
  for (const auto& row : dirs.items()) EXPECT_EQ(row.items()[4].text(), "D");

  d.mkdir("e/x/y");
  EXPECT_TRUE(kerno::DIREMPTY(d / "e", true));
  EXPECT_FALSE(kerno::DIREMPTY(d / "e"));
  d.write("e/x/y/f", "1");
  fs::permissions(d / "e/x/y/f", fs::perms::owner_read);
  EXPECT_FALSE(kerno::DIREMPTY(d / "e", true));  // a read-only file counts too
  d.mkdir("e2");
  EXPECT_TRUE(kerno::DIREMPTY(d / "e2"));
}

TEST_F(Folders, DirectoryRowsAndTests) {
  d.write("f.txt", "x");
  d.mkdir("dd");
  EXPECT_TRUE(kerno::MAPPA(d / "dd"));
  EXPECT_TRUE(kerno::MAPPA(d / "DD"));  // found without regard to case
  EXPECT_FALSE(kerno::MAPPA(d / "f.txt"));
  EXPECT_FALSE(kerno::MAPPA(d / "none"));
  std::map<std::string, std::string> letters;
  const platform::Value rows = kerno::MYDIRECTORY(d / "*.*", "D");
  for (const auto& row : rows.items())
    letters[row.items()[0].text()] = row.items()[4].text();
  EXPECT_EQ(letters["dd"], "D");
  EXPECT_EQ(letters["f.txt"], "");
  EXPECT_EQ(kerno::PUSH_DIR(), platform::sys::CURDRIVE() + ":\\" + platform::sys::CURDIR());
}

TEST_F(Folders, UnknownSpecialFolder) {
  std::string path = "untouched";
  EXPECT_EQ(kerno::SHGETSPECIALFOLDERPATHW(0, path, 9999, 0), 0);
  EXPECT_EQ(path, "untouched");
  EXPECT_EQ(kerno::SYSFLDR(9999), "");
}

}  // namespace
