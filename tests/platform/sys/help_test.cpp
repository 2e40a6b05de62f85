#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sys/help.h"
#include "testdir.h"

using namespace platform::sys::help;

namespace {
struct HelpReset {
  ~HelpReset() {
    setChmViewer("");
    setTopicViewer(nullptr);
  }
};
}  // namespace

// The program's ".chm" names find the HTML topics beside them, whatever their case.
TEST(Help, TopicFilesBesideTheCompiledName) {
  testutil::TempDir d;
  d.write("sugo/szamla.htm", "<p>Számla</p>");
  d.write("sugo/Proc_Indexel.HTML", "<p>x</p>");
  d.write("sugo/cnev.chm", "ITSF");
  struct Case {
    std::string name;
    std::string expected;  // file name found, "" none
  } cases[] = {
      {d / "sugo/szamla.chm", "szamla.htm"},
      {d / "SUGO/SZAMLA.CHM", "szamla.htm"},
      {d / "sugo/proc_indexel.chm", "Proc_Indexel.HTML"},
      {d / "sugo/szamla.htm", "szamla.htm"},
      {d / "sugo/cnev.chm", ""},  // only the compiled file
      {d / "sugo/dolgjav.chm", ""},
      {d / "sugo/", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string f = topicFile(c.name);
    EXPECT_EQ(f.empty() ? "" : std::filesystem::path(f).filename().string(), c.expected) << c.name;
    EXPECT_EQ(helpExists(c.name), !c.expected.empty()) << c.name;
  }
}

TEST(Help, ShowGoesToTheWindowOrTheViewer) {
  HelpReset reset;
  testutil::TempDir d;
  d.write("szamla.htm", "<p>Számla</p>");
  d.write("cnev.chm", "ITSF");
  EXPECT_FALSE(helpShow(d / "szamla.chm")) << "no help window installed";

  std::string shown;
  setTopicViewer([&](const std::string& f) {
    shown = f;
    return true;
  });
  EXPECT_TRUE(helpShow(d / "szamla.chm"));
  EXPECT_EQ(shown, d / "szamla.htm");
  EXPECT_FALSE(helpShow(d / "nincs.chm"));

  // A compiled file needs a viewer that is really there.
  EXPECT_FALSE(helpExists(d / "cnev.chm"));
  setChmViewer("no-such-chm-viewer");
  EXPECT_FALSE(helpExists(d / "cnev.chm"));
  EXPECT_FALSE(helpShow(d / "cnev.chm"));
  setChmViewer("true");
  EXPECT_TRUE(helpExists(d / "cnev.chm"));
  EXPECT_TRUE(helpShow(d / "cnev.chm"));

  // Topics that cannot be read: nothing is shown and the caller hears so.
  d.mkdir("mappa.htm");
  std::filesystem::create_symlink(d / "nincs-ilyen.htm", d / "torott.htm");
  shown.clear();
  for (const char* name : {"mappa.chm", "torott.chm"}) {
    EXPECT_FALSE(helpExists(d / name)) << name;
    EXPECT_FALSE(helpShow(d / name)) << name;
  }
  EXPECT_EQ(shown, "");
  // A window that cannot show the topic is a failure too, not a success.
  setTopicViewer([](const std::string&) { return false; });
  EXPECT_FALSE(helpShow(d / "szamla.chm"));
}

// Links inside a topic stay inside the help folder.
TEST(Help, LinksStayInTheHelpFolder) {
  testutil::TempDir d;
  d.write("sugo/szamla.htm", "x");
  d.write("sugo/reszek/afa.htm", "x");
  d.write("titok.txt", "x");
  const std::string topic = d / "sugo/szamla.htm";
  EXPECT_EQ(linkTarget(topic, "reszek/afa.htm#also"), std::filesystem::canonical(d / "sugo/reszek/afa.htm").string());
  EXPECT_EQ(linkTarget(topic, "szamla.htm"), std::filesystem::canonical(topic).string());
  for (const char* bad : {"../titok.txt", "reszek/../../titok.txt", "/etc/passwd", "file:///etc/passwd",
                          "http://example.org/", "nincs.htm", "#csak-horgony", ""})
    EXPECT_EQ(linkTarget(topic, bad), "") << bad;
}
