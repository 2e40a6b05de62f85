#include <gtest/gtest.h>

#include "classlib/appsvc/msgbox.h"
#include "classlib/sysutil/file.h"
#include "classlib/sysutil/textfile.h"
#include "platform/sys/files.h"
#include "platform/sys/testdir.h"

using namespace vexa2;

namespace {
// Collects the boxes shown during a test instead of printing them.
struct BoxCatcher {
  std::vector<std::string> texts;
  BoxPresenter old;
  BoxCatcher() {
    old = setBoxPresenter([this](BoxKind, const std::string& text, const std::string& title) {
      texts.push_back(title + "|" + text);
      return false;
    });
  }
  ~BoxCatcher() { setBoxPresenter(std::move(old)); }
};

std::vector<std::string> readAll(kvFile& f) {
  std::vector<std::string> out;
  while (!f.Eof()) out.push_back(f.ReadLine());
  return out;
}
}  // namespace

TEST(BaseFile, NamePartsAndProperties) {
  testutil::TempDir dir;
  dir.write("ABC.INI", "12345");
  kvBaseFile f;
  f.Init(dir / "ABC.INI");
  EXPECT_EQ(f.Path(), dir.path());
  EXPECT_EQ(f.Name(), "ABC");
  EXPECT_EQ(f.Extension(), ".INI");
  EXPECT_EQ(f.FileName(), "ABC.INI");
  EXPECT_EQ(f.Size(), 5);
  EXPECT_FALSE(f.WriteDate().isEmpty());
  // The entry is read once: a later change is seen only after a new name.
  dir.write("ABC.INI", "1234567");
  EXPECT_EQ(f.Size(), 5);

  kvBaseFile w;
  w.Init("C:\\DATA\\ABC.INI");
  EXPECT_EQ(w.Drive(), "C:");
  EXPECT_EQ(w.Path(), "\\DATA\\");
  EXPECT_EQ(w.Name(), "ABC");
  EXPECT_EQ(w.Size(), 0);  // no such file
  EXPECT_TRUE(w.WriteDate().isEmpty());
  w.Init("C:ABC.INI");
  EXPECT_EQ(w.Name(), "C:ABC");
  EXPECT_EQ(w.Drive(), "");

  kvBaseFile n;
  n.Init("A.TXT");
  EXPECT_EQ(n.File("B.TXT"), "A.TXT");
  EXPECT_EQ(n.File(), "B.TXT");
  EXPECT_EQ(n.File("   "), "B.TXT");
  EXPECT_EQ(n.File(""), "B.TXT");
  EXPECT_EQ(n.File(), "B.TXT");
  EXPECT_EQ(n.Extension(), ".TXT");
  kvBaseFile none;
  none.Init();
  EXPECT_EQ(none.Size(), 0);
}

TEST(KvFile, ReadsLinesForwardWithEveryLineEnd) {
  testutil::TempDir dir;
  struct Case {
    std::string bytes, eol;
    std::vector<std::string> lines;
  } cases[] = {
      {"ab\r\ncd\r\n", "", {"ab", "cd"}},
      {"ab\r\ncd", "", {"ab", "cd"}},
      {"ab\ncd\n", "", {"ab", "cd"}},
      {"ab\n\ncd", "", {"ab", "", "cd"}},
      {"ab\rcd\r", "\r", {"ab", "cd"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    dir.write("t.txt", c.bytes);
    kvFile f;
    f.Init();
    if (!c.eol.empty()) f.EolSign(c.eol);
    f.Open(dir / "t.txt");
    ASSERT_EQ(f.Error(), 0);
    EXPECT_EQ(readAll(f), c.lines) << c.bytes;
    f.Close();
  }
  dir.write("t.txt", "ab\r\ncd\r\n");
  kvFile f;
  f.Init();
  f.Open(dir / "t.txt");
  std::vector<long> recnos{f.Recno()};
  while (!f.Eof()) {
    f.ReadLine();
    recnos.push_back(f.Recno());
  }
  EXPECT_EQ(recnos, (std::vector<long>{0, 4, 8}));
  f.Close();
}

TEST(KvFile, LinesAcrossTheBlockBoundary) {
  testutil::TempDir dir;
  // Lines that straddle the 512-byte block with each kind of line end: every line must
  // come back whole, wherever the block ends.
  for (std::string eol : {"\r\n", "\n", "\r"}) {
    std::string bytes;
    std::vector<std::string> want;
    for (int i = 0; i < 60; ++i) {
      want.push_back(std::string(static_cast<std::size_t>(i % 17 + 1), static_cast<char>('a' + i % 26)));
      bytes += want.back() + eol;
    }
    ASSERT_GT(bytes.size(), 512u);
    dir.write("b.txt", bytes);
    kvFile f;
    f.Init();
    if (eol == "\r") f.EolSign("\r");
    f.Open(dir / "b.txt");
    EXPECT_EQ(readAll(f), want);
    // And backwards from the end: the same lines in reverse.
    std::vector<std::string> back;
    f.GoBottom();
    back.push_back(f.CurrentLine());
    while (f.Skip(-1) == -1 && !f.Bof()) back.push_back(f.CurrentLine());
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, want);
    EXPECT_EQ(f.LineCount(), 60);
    f.Close();
  }
  // A line longer than a block reads as pieces of a block.
  dir.write("long.txt", std::string(600, 'x') + "\n");
  kvFile f;
  f.Init();
  f.Open(dir / "long.txt");
  auto lines = readAll(f);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 512u);
  EXPECT_EQ(lines[1].size(), 88u);
  f.Close();
}

TEST(KvFile, MovesAndBoundaryStates) {
  testutil::TempDir dir;
  dir.write("m.txt", "one\ntwo\nthree\n");
  kvFile f;
  f.Init();
  f.Open(dir / "m.txt");
  EXPECT_EQ(f.Skip(-1), -1);
  EXPECT_TRUE(f.Bof());
  EXPECT_EQ(f.CurrentLine(), "one");
  EXPECT_EQ(f.Skip(1), 2);
  EXPECT_EQ(f.CurrentLine(), "two");
  f.GoBottom();
  EXPECT_EQ(f.CurrentLine(), "three");
  EXPECT_EQ(f.Recno(), 8);
  EXPECT_EQ(f.Skip(5), 1);
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.Skip(1), 0);
  EXPECT_EQ(f.Skip(-1), -2);
  EXPECT_EQ(f.CurrentLine(), "two");
  f.Goto(10);
  f.Skip(0);
  EXPECT_EQ(f.CurrentLine(), "three");
  f.GoTop();
  EXPECT_EQ(f.CurrentLine(), "one");
  EXPECT_EQ(f.LineCount(), 3);
  f.Close();
  dir.write("n.txt", "a\nb\nc");
  f.Init();
  f.Open(dir / "n.txt");
  EXPECT_EQ(f.LineCount(), 2);
  f.GoBottom();
  EXPECT_EQ(f.CurrentLine(), "c");
  f.Close();

  kvFile e;
  e.Init();
  dir.write("e.txt", "");
  e.Open(dir / "e.txt");
  EXPECT_TRUE(e.Eof());
  EXPECT_TRUE(e.Bof());
  EXPECT_EQ(e.CurrentLine(), "");
  e.Close();

  kvFile missing;
  missing.Init();
  missing.Open(dir / "nothere.txt");
  EXPECT_NE(missing.Error(), 0);
  EXPECT_TRUE(missing.Eof());
  EXPECT_EQ(missing.ReadLine(), "");
  missing.Handle(0);
  missing.Handle(-5);
  EXPECT_LT(missing.Handle(), 0);
}

TEST(KvFile, CreatesAndWritesExactBytes) {
  testutil::TempDir dir;
  kvFile f;
  f.Init();
  f.Create(dir / "w.txt");
  ASSERT_EQ(f.Error(), 0);
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.Write("abc"), 3);
  EXPECT_EQ(f.Write("defg", 2), 2);
  f.Close();
  EXPECT_EQ(dir.read("w.txt"), "abcde");
  kvFile bad;
  bad.Init();
  bad.Create(dir / "no/such/dir/w.txt");
  EXPECT_NE(bad.Error(), 0);
}

TEST(TextFile, ReadEx) {
  testutil::TempDir dir;
  BoxCatcher boxes;
  dir.write("a.ini", "a=1\r\nb=2 \t\r\n  c\r\n\r\nd");
  bool ok = false;
  EXPECT_EQ(AFILEREADEX(dir / "a.ini", std::nullopt, 1, &ok),
            (std::vector<std::string>{"a=1", "b=2", "  c", "", "d"}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(AFILEREADEX(dir / "a.ini", std::nullopt, 2)[2], "c");
  EXPECT_EQ(AFILEREADEX(dir / "a.ini", std::nullopt, 0)[1], "b=2 ");
  dir.write("empty.ini", "");
  EXPECT_TRUE(AFILEREADEX(dir / "empty.ini", std::nullopt, 1, &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(AFILEREADEX(dir / "none.ini", std::nullopt, 1, &ok).empty());
  EXPECT_FALSE(ok);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Hiba|Nem találom a fájlt! <" + (dir / "none.ini") + ">");
}

TEST(TextFile, ReadByNameOrHandle) {
  testutil::TempDir dir;
  BoxCatcher boxes;
  dir.write("r.txt", "ab  \r\ncd\r\n");
  bool ok = false;
  EXPECT_EQ(AFILEREAD(dir / "r.txt", -1, &ok), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_TRUE(ok);
  EXPECT_TRUE(AFILEREAD("", -1, &ok).empty());
  EXPECT_TRUE(ok);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_TRUE(AFILEREAD(dir / "missing.txt", -1, &ok).empty());
  EXPECT_FALSE(ok);
  EXPECT_EQ(boxes.texts.size(), 1u);

  int h = platform::sys::FOPEN(dir / "r.txt");
  ASSERT_GE(h, 0);
  platform::sys::FSEEK(h, 7, 0);  // inside the second line
  EXPECT_EQ(AFILEREAD("", h), (std::vector<std::string>{"cd"}));
  EXPECT_TRUE(platform::sys::FCLOSE(h));  // the caller's handle stays open
}

TEST(TextFile, Write) {
  testutil::TempDir dir;
  BoxCatcher boxes;
  EXPECT_EQ(AFILEWRITE(dir / "w.txt", {"a", "b\n"}, false), 5);
  EXPECT_EQ(dir.read("w.txt"), "a\r\nb\n");
  EXPECT_EQ(AFILEWRITE(dir / "w.txt", {}), 0);
  EXPECT_TRUE(dir.exists("w.txt"));
  EXPECT_EQ(dir.read("w.txt"), "");
  EXPECT_EQ(AFILEWRITE(dir / "w.txt", {"1", "2", "3"}, true, 2, 9), 2);
  EXPECT_EQ(dir.read("w.txt"), "23");
  dir.write("w.txt", "old");
  EXPECT_EQ(AFILEWRITE(dir / "w.txt", {"1", "2", "3"}, true, 3, 2), 0);
  EXPECT_EQ(dir.read("w.txt"), "");
  EXPECT_EQ(AFILEWRITE("", {"x"}), -1);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(AFILEWRITE(dir / "no/dir/w.txt", {"x"}), -1);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("Nem tudom létrehozni a fájlt!"), std::string::npos);

  int h = platform::sys::FCREATE(dir / "h.txt");
  ASSERT_GE(h, 0);
  EXPECT_EQ(AFILEWRITE("", {"x", "y"}, false, std::nullopt, std::nullopt, h), 6);
  platform::sys::FCLOSE(h);
  EXPECT_EQ(dir.read("h.txt"), "x\r\ny\r\n");
}
