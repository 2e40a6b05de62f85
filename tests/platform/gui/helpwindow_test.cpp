#include <QtGui/QImage>
#include <QtGui/QTextDocument>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QWidget>

#include "gui_fixture.h"
#include "platform/gui/helpwindow.h"
#include "platform/sys/help.h"
#include "platform/sys/testdir.h"

using namespace platform;
using namespace platform::gui;

namespace {
std::string shownName() { return std::filesystem::path(helpCurrentFile()).filename().string(); }
}  // namespace

// Topics open in the help window; links lead from page to page inside the help folder
// (down into sub-folders and back) and nowhere else.
TEST_F(Gui, HelpWindowFollowsLinksInsideTheHelpFolderOnly) {
  testutil::TempDir d;
  d.write("kint.htm", "<p>outside</p>");
  d.write("sugo/szamla.htm",
          "<html><head><title>Számla súgó</title></head><body><p>Számlák</p>"
          "<a href='cnev.htm#also'>cnev</a> <a href='../kint.htm'>x</a> <a href='resz/egy.htm'>r</a></body></html>");
  d.write("sugo/cnev.htm", "<p>Cégnév</p><a name='also'>lent</a>");
  d.write("sugo/resz/egy.htm", "<a href='../szamla.htm'>vissza</a><a href='../../kint.htm'>ki</a>");
  d.write("sugo/regi.htm", std::string("<p>T\x94rl\x82s</p>"));  // CP852 bytes of a tool of old

  ASSERT_TRUE(sys::help::helpShow(d / "sugo/SZAMLA.chm"));
  ASSERT_TRUE(helpWindow());
  EXPECT_TRUE(helpWindow()->isVisible());
  EXPECT_EQ(helpWindow()->windowTitle().toStdString(), "Számla súgó");
  EXPECT_NE(helpBrowser()->toPlainText().toStdString().find("Számlák"), std::string::npos);

  struct Step {
    std::string href;
    bool followed;
    std::string shown;
  } steps[] = {
      {"cnev.htm#also", true, "cnev.htm"},  {"../kint.htm", false, "cnev.htm"},
      {"/etc/passwd", false, "cnev.htm"},   {"file:///etc/passwd", false, "cnev.htm"},
      {"http://example.com/", false, "cnev.htm"}, {"nincs.htm", false, "cnev.htm"},
      {"resz/egy.htm", true, "egy.htm"},    {"../../kint.htm", false, "egy.htm"},
      {"../szamla.htm", true, "szamla.htm"}, {"#top", true, "szamla.htm"},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(followHelpLink(s.href), s.followed) << s.href;
    EXPECT_EQ(shownName(), s.shown) << s.href;
  }
  // Pictures come from the help folder only.
  QImage pic(4, 4, QImage::Format_RGB32);
  pic.fill(Qt::red);
  pic.save(QString::fromStdString(d / "sugo/kep.png"));
  pic.save(QString::fromStdString(d / "kint.png"));
  EXPECT_FALSE(helpBrowser()->document()->resource(QTextDocument::ImageResource, QUrl("kep.png")).isNull());
  EXPECT_TRUE(helpBrowser()->document()->resource(QTextDocument::ImageResource, QUrl("../kint.png")).isNull());
  // A click on a link goes the same way.
  emit helpBrowser()->anchorClicked(QUrl(QStringLiteral("../kint.htm")));
  EXPECT_EQ(shownName(), "szamla.htm");
  emit helpBrowser()->anchorClicked(QUrl(QStringLiteral("cnev.htm")));
  EXPECT_EQ(shownName(), "cnev.htm");

  // Files of the old tool are CP852.
  ASSERT_TRUE(showHelpTopic(d / "sugo/regi.htm"));
  EXPECT_NE(helpBrowser()->toPlainText().toStdString().find("Törlés"), std::string::npos);

  // A missing or unreadable topic: nothing shown, the window keeps its page, the caller is told.
  EXPECT_FALSE(sys::help::helpShow(d / "sugo/dolgjav.chm"));
  EXPECT_FALSE(showHelpTopic(d / "sugo/nincs.htm"));
  d.write("sugo/zart.htm", "<p>x</p>");
  std::filesystem::permissions(d / "sugo/zart.htm", std::filesystem::perms::none);
  if (::access((d / "sugo/zart.htm").c_str(), R_OK) != 0) {
    EXPECT_FALSE(sys::help::helpExists(d / "sugo/zart.chm"));
    EXPECT_FALSE(showHelpTopic(d / "sugo/zart.htm"));
  }
  EXPECT_EQ(shownName(), "regi.htm");
  helpWindow()->close();
}

// The help object shows topics by id beside its file and the file's own topic as contents;
// a label shows its id through it. Ids that name a path are not topics.
TEST_F(Gui, HelpObjectShowsTopicsBesideItsFile) {
  testutil::TempDir d;
  d.write("sugo/szamla.htm", "<p>Számlák</p>");
  d.write("sugo/cnev.htm", "<p>Cégnév</p>");
  d.write("kint.htm", "<p>outside</p>");
  auto help = std::make_shared<VygHelp>(d / "sugo/SZAMLA.chm", "Súgó");
  EXPECT_FALSE(help->showHelp("cnev"));  // not created yet
  help->create();
  EXPECT_EQ(help->Status(), 1);
  EXPECT_TRUE(help->showHelp("CNEV"));
  EXPECT_EQ(shownName(), "cnev.htm");
  EXPECT_TRUE(help->showHelpContents());
  EXPECT_EQ(shownName(), "szamla.htm");
  for (const char* id : {"../kint", "/etc/passwd", "a\\b", "", "nincs"}) EXPECT_FALSE(help->showHelp(id)) << id;
  EXPECT_FALSE(help->showHelpIndex());
  EXPECT_EQ(shownName(), "szamla.htm");

  VygHelpLabel label("cnev", help);
  EXPECT_TRUE(label.isDerivedFrom("VygHelpLabel"));
  EXPECT_TRUE(label.ShowHelpLink());
  EXPECT_EQ(shownName(), "cnev.htm");
  EXPECT_FALSE(VygHelpLabel("cnev", nullptr).ShowHelpLink());
  help->destroy();
  EXPECT_FALSE(label.ShowHelpLink());
  helpWindow()->close();
}
