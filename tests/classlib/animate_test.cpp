// Animation files through the media device's text commands: the command texts, the one
// "movie" alias, kvAnimate's own handle, and the progress dialog's animation window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "classlib/statics/kvanimate.h"
#include "classlib/status/progress.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/media.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;
namespace fs = std::filesystem;

namespace {
// A one-pixel GIF of two frames that loops for ever.
const char kGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
    "!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    "!\xf9\x04\x00\x0a\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00"
    "!\xf9\x04\x00\x0a\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;";

class Animate : public Gui {
 protected:
  void SetUp() override {
    Gui::SetUp();
    dir = fs::temp_directory_path() / ("dorvan_anim_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    clip = write("clip.avi", "RIFF....AVI ");
    write("clip.gif", std::string(kGif, sizeof kGif - 1));
    bare = write("bare.avi", "RIFF....AVI ");
  }
  void TearDown() override {
    MMSENDSTRING(Value("close movie"));
    Gui::TearDown();
    fs::remove_all(dir);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
  fs::path dir;
  std::string clip, bare;
};
}  // namespace

TEST_F(Animate, CommandTextsAndErrors) {
  EXPECT_EQ(openAnimateCommand(1234, " c:\\a.avi "), "open \"c:\\a.avi\" parent       1234 style child alias movie");
  // A handle longer than ten places is written whole, never cut.
  EXPECT_EQ(openAnimateCommand(123456789012345, "a.avi"), "open \"a.avi\" parent 123456789012345 style child alias movie");
  EXPECT_EQ(MMSENDSTRING(Value(5)), -1);
  Value answer("unchanged");
  EXPECT_EQ(MMSENDSTRING(Value("play movie repeat"), &answer), gui::mci::InvalidDeviceName);  // nothing open
  EXPECT_EQ(answer.text(), "");
  EXPECT_EQ(GETERRORSTRING(Value(99999)), "Unknown error code");
  EXPECT_NE(GETERRORSTRING(Value(gui::mci::FileNotFound)), "Unknown error code");
  EXPECT_EQ(_SEEKANIMATE(1234, Value(10)), 0);
  EXPECT_EQ(_CREATEANIMATE(77), 77u);
}

TEST_F(Animate, OneMovieAtATime) {
  auto d = dialog();
  auto a = std::make_shared<kvAnimate>(d->drawingArea(), nullptr, gui::Point{10, 10}, gui::Size{120, 60});
  EXPECT_FALSE(a->Play().logicalOr(true));  // no handle before Create
  a->Create();
  ASSERT_NE(a->Handle(), 0u);
  EXPECT_FALSE(a->Open((dir / "missing.avi").string()).logicalOr(true));
  EXPECT_TRUE(gui::mciOpenAliases().empty());

  EXPECT_EQ(a->Open(clip).numOr(-1), 0);
  EXPECT_EQ(gui::mciOpenAliases(), (std::vector<std::string>{"movie"}));
  EXPECT_EQ(a->Play().numOr(-1), 0);
  EXPECT_TRUE(gui::isAnimating(a));

  // A second open while one is open is refused by the device, the first plays on.
  auto b = std::make_shared<kvAnimate>(d->drawingArea(), nullptr, gui::Point{140, 10}, gui::Size{120, 60});
  b->Create();
  EXPECT_EQ(b->Open(clip).numOr(-1), 0);
  EXPECT_TRUE(gui::isAnimating(a));
  EXPECT_FALSE(gui::isAnimating(b));
  b->Close();  // closes the one that is open
  EXPECT_FALSE(gui::isAnimating(a));
  EXPECT_TRUE(gui::mciOpenAliases().empty());

  // A video file without its picture stand-in opens but cannot play.
  _OPENANIMATE(a->Handle(), bare);
  EXPECT_EQ(MMSENDSTRING(Value("play movie repeat")), gui::mci::CannotPlay);
  a->destroy();  // closes the animation
  EXPECT_TRUE(gui::mciOpenAliases().empty());
}

TEST_F(Animate, ProgressDialogPlaysItsFile) {
  auto p = std::make_shared<kvProgress>();
  p->RunType(2);
  EXPECT_EQ(p->AnimateFile(clip), "");
  p->SetMessage(1, "Türelem, dolgozom");
  p->Create();
  p->Run();
  EXPECT_TRUE(gui::isAnimating(p->oAVI));
  p->Pause();
  EXPECT_FALSE(gui::isAnimating(p->oAVI));
  p->Continue();
  EXPECT_TRUE(gui::isAnimating(p->oAVI));
  p->Stop();
  EXPECT_TRUE(gui::mciOpenAliases().empty());
  p->Continue();  // opened anew
  EXPECT_TRUE(gui::isAnimating(p->oAVI));
  p->Close();
  EXPECT_TRUE(gui::mciOpenAliases().empty());
  EXPECT_NE(p->Status(), 1);
}
