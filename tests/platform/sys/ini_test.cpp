#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "testdir.h"

using testutil::TempDir;

namespace {

TEST(IniFile, WriteBackKeepsOrderCommentsAndStrayLines) {
  TempDir t;
  t.write("s.ini",
          "; made by hand\n"
          "[Data]\n"
          "dbf=adat/\n"
          "; the index folder\n"
          "ntx=adat/\n"
          "stray line\n"
          "\n"
          "lista=lista/\n"
          "\n\n"
          "[Mail]\n"
          "Route=outbox\n");
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t / "s.ini"));
  EXPECT_EQ(ini.keys("DATA"), (std::vector<std::string>{"dbf", "ntx", "lista"}));
  ini.set("data", "NTX", "index/");
  ini.set("Data", "ment", "ment/");
  ini.set("Mail", "Host", "smtp.example.org");
  ASSERT_TRUE(ini.save());
  const std::string once = t.read("s.ini");
  EXPECT_EQ(once,
            "; made by hand\r\n"
            "[Data]\r\n"
            "dbf=adat/\r\n"
            "; the index folder\r\n"
            "ntx=index/\r\n"
            "stray line\r\n"
            "\r\n"
            "lista=lista/\r\n"
            "ment=ment/\r\n"
            "\r\n"
            "[Mail]\r\n"
            "Route=outbox\r\n"
            "Host=smtp.example.org\r\n"
            "\r\n");
  // Read and written again, nothing moves.
  ASSERT_TRUE(ini.load(t / "s.ini"));
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(t.read("s.ini"), once);

  // Removing keeps the lookups of the lines after the removed one right.
  EXPECT_TRUE(ini.removeKey("Data", "dbf"));
  EXPECT_FALSE(ini.removeKey("Data", "dbf"));
  EXPECT_EQ(ini.value("Data", "lista"), "lista/");
  EXPECT_EQ(ini.value("Data", "ntx"), "index/");
  EXPECT_TRUE(ini.removeSection("data"));
  EXPECT_EQ(ini.value("Mail", "host"), "smtp.example.org");
  EXPECT_FALSE(ini.hasSection("Data"));
}

// A section or key given twice is read as before (one section, the last value) and
// reported with the line of the second one; a sound file reports nothing.
TEST(IniFile, RepeatedSectionsAndKeysAreReported) {
  TempDir t;
  t.write("s.ini", "[Data]\r\ndbf=adat/\r\n\r\n[Mail]\r\nRoute=x\r\n[ DATA ]\r\nDBF = masik/\r\nntx=a\r\nNtx=b\r\n");
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t / "s.ini"));
  EXPECT_EQ(ini.value("Data", "dbf"), "masik/");
  ASSERT_EQ(ini.repeats().size(), 3u);
  const auto& r = ini.repeats();
  EXPECT_EQ(r[0].section, "DATA");
  EXPECT_EQ(r[0].key, "");
  EXPECT_EQ(r[0].line, 6u);
  EXPECT_EQ(r[1].key, "DBF");
  EXPECT_EQ(r[1].line, 7u);
  EXPECT_EQ(r[2].section, "Data");
  EXPECT_EQ(r[2].key, "Ntx");
  EXPECT_EQ(r[2].line, 9u);
  t.write("s.ini", "; [Data]\r\n[Data]\r\ndbf=adat/\r\n[Mail]\r\ndbf=x\r\n");
  ASSERT_TRUE(ini.load(t / "s.ini"));
  EXPECT_TRUE(ini.repeats().empty());
}

// Every reader and writer of settings files reads a header one way: what follows "]" and
// the blanks around the name do not make another section.
TEST(IniFile, OneReadingOfASectionHeader) {
  const struct {
    const char* line;
    std::optional<std::string> name;
  } cases[] = {
      {"[Data]", "Data"},           {" [ Level ] ; megjegyzés", "Level"}, {"\t[Window]x=1", "Window"},
      {"[unclosed", "unclosed"},    {"[]", ""},                           {"x[Data]", std::nullopt},
      {"; [Data]", std::nullopt},   {"", std::nullopt},                   {"dbf=[adat]", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::sys::sectionHeaderName(c.line), c.name) << c.line;
}

// Each line is decoded on its own: a comment with one byte of another code page leaves the
// UTF-8 paths of the file as written; a file of the old system reads as CP852; a line that
// mixes both is reported with its line and written back byte for byte.
TEST(IniFile, LinesAreDecodedOneByOne) {
  TempDir t;
  platform::sys::IniFile ini;
  t.write("s.ini", "[Data]\r\n; megjegyz\xF5s\r\ndbf=adat \xC5\x91 \xC5\xB1 \xC3\xA9/\r\nlista=lista/\r\n");
  ASSERT_TRUE(ini.load(t / "s.ini"));
  EXPECT_EQ(ini.value("Data", "dbf"), "adat ő ű é/");
  EXPECT_TRUE(ini.unreadable().empty());
  t.write("s.ini", "[Data]\r\ndbf=adat \x8B \xFB \x82/\r\n");
  ASSERT_TRUE(ini.load(t / "s.ini"));
  EXPECT_EQ(ini.value("Data", "dbf"), "adat ő ű é/");
  EXPECT_TRUE(ini.unreadable().empty());

  const std::string mixed = "dbf=adat \xC5\x91 \xF5/";
  t.write("s.ini", "[Data]\r\nntx=adat/\r\n" + mixed + "\r\n");
  ASSERT_TRUE(ini.load(t / "s.ini"));
  ASSERT_EQ(ini.unreadable().size(), 1u);
  EXPECT_EQ(ini.unreadable()[0].section, "Data");
  EXPECT_EQ(ini.unreadable()[0].key, "dbf");
  EXPECT_EQ(ini.unreadable()[0].line, 3u);
  ini.set("Data", "ntx", "index/");
  ASSERT_TRUE(ini.save());
  EXPECT_NE(t.read("s.ini").find(mixed + "\r\n"), std::string::npos);
}

// Lookups go through maps: a file of 25,000 keys and 20,000 other lines loads and answers
// every key without matching a name against others (16,000 keys took 11 s when each key
// read was matched against those before it).
TEST(IniFile, ManyKeysLoadWithoutMatchingNames) {
  TempDir t;
  std::string text = "[Data]\r\ndbf=adat/\r\n[Big]\r\n";
  for (int i = 0; i < 25000; ++i) {
    text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    if (i % 5 < 4) text += (i % 2 ? "; comment " : "stray ") + std::to_string(i) + "\r\n";
  }
  t.write("big.ini", text);
  const auto before = platform::path::nameMatches();
  platform::sys::IniFile ini;
  ASSERT_TRUE(ini.load(t / "big.ini"));
  int found = 0;
  for (int i = 0; i < 25000; ++i) found += ini.value("big", "KEY" + std::to_string(i)) == std::to_string(i);
  ini.set("Big", "Key24999", "x");
  ini.set("Big", "Key25000", "y");
  const auto matches = platform::path::nameMatches() - before;
  EXPECT_EQ(found, 25000);
  EXPECT_EQ(ini.value("Data", "dbf"), "adat/");
  EXPECT_EQ(ini.keys("Big").size(), 25001u);
  EXPECT_LE(matches, 100u) << "names matched";
}

}  // namespace
