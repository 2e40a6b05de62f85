// The help buttons: the topic's help file, and the developer's edit-and-compile step with
// the configured editor and help compiler.

#include <sys/stat.h>

#include "classlib/dialog/apphelp.h"
#include "platform/core/memvar.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/helpwindow.h"
#include "platform/sys/testdir.h"
#include "proclib/msgbox/helpgomb.h"

namespace {

namespace gui = platform::gui;
using platform::Value;

class HelpButton : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    platform::setPub("pub_helput", dir.path());
    platform::setPub("pub_fejl", false);
    kerno::setHelpCompiler("");
  }
  void TearDown() override {
    kerno::setHelpCompiler("");
    platform::setPub("pub_fejl", false);
    Gui::TearDown();
  }
  // A program that appends its argument to a log file (and a line to the file it is given).
  std::string program(const std::string& name, bool writesArgument) {
    dir.write(name, "#!/bin/sh\necho \"$1\" >> \"" + dir.path() + name + ".log\"\n" +
                        (writesArgument ? "echo edited >> \"$1\"\n" : ""));
    ::chmod((dir / name).c_str(), 0755);
    return dir / name;
  }
  std::shared_ptr<kerno::JIXHELP> button(const std::string& topic) {
    auto d = dialog();
    auto b = std::make_shared<kerno::JIXHELP>(d->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{24, 24});
    b->mutat = topic;
    b->create();
    return b;
  }
  testutil::TempDir dir;
};

TEST_F(HelpButton, ProjectFileLines) {
  EXPECT_EQ(kerno::helpProjectText("kozosmentes"),
            "\r\n\r\n[OPTIONS]\r\nCompatibility=1.1 or later\r\nCompiled file=kozosmentes.chm\r\n"
            "Display compile progress=No\r\nLanguage=0x40e Magyar\r\n\r\n[FILES]\r\nkozosmentes.htm");
}

TEST_F(HelpButton, PressShowsTheTopicsHelp) {
  dir.write("kozosmentes.htm", "<html><body>Közös mentesség</body></html>");
  auto b = button("kozosmentes");
  EXPECT_EQ(b->bitmapCaption(), 2038);
  EXPECT_FALSE(b->tabStop);
  EXPECT_FALSE(b->on.rbClick);  // not in developer mode
  gui::PostAppEvent(gui::ev::Activate, {}, {}, b);
  gui::harness::runUntilIdle();
  EXPECT_EQ(gui::helpCurrentFile(), dir / "kozosmentes.htm");
  if (auto w = gui::helpWindow()) w->close();
}

TEST_F(HelpButton, DeveloperEditsAndCompilesTheTopic) {
  platform::setPub("pub_fejl", true);
  platform::setPub("pub_MsWord", program("editor", true));
  // Without a help compiler the right click offers nothing.
  EXPECT_FALSE(button("kozos_opc2")->on.rbClick);

  kerno::setHelpCompiler(program("compiler", false));
  dir.write("helpalap.htm", "<html>sablon</html>\n");
  auto b = button("kozos_opc2");
  ASSERT_TRUE(b->on.rbClick);
  gui::PostAppEvent(gui::ev::RbClick, Value::array({5, 5}), {}, b);
  gui::harness::runUntilIdle();
  EXPECT_EQ(dir.read("kozos_opc2.htm"), "<html>sablon</html>\nedited\n");  // the template, then the edit
  EXPECT_EQ(dir.read("editor.log"), dir / "kozos_opc2.htm\n");
  EXPECT_EQ(dir.read("helpalap.hhp"), kerno::helpProjectText("kozos_opc2"));
  EXPECT_EQ(dir.read("compiler.log"), dir / "helpalap.hhp\n");

  // An existing page is edited as it is.
  b->chm_keszit();
  EXPECT_EQ(dir.read("kozos_opc2.htm"), "<html>sablon</html>\nedited\nedited\n");
}

TEST_F(HelpButton, SecondButtonAsksTheApplicationHelp) {
  auto d = dialog();
  auto b = std::make_shared<kerno::HELPGOMB>(d->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{24, 24});
  b->mutat = "kozosmentes";
  b->create();
  EXPECT_EQ(b->bitmapCaption(), 2038);
  // No help installed: the library's help that shows nothing.
  gui::PostAppEvent(gui::ev::Activate, {}, {}, b);
  EXPECT_NO_THROW(gui::harness::runUntilIdle());
}

}  // namespace
