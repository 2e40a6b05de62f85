#include <QtGui/QMovie>
#include <QtWidgets/QLabel>

#include <thread>

#include "gui_fixture.h"
#include "platform/gui/media.h"
#include "platform/sys/testdir.h"

using namespace platform;
using namespace platform::gui;

namespace {
// A looping GIF of two 1 x 1 frames (red, then blue), 1/10 s each.
std::string twoFrameGif() {
  std::string b = "GIF89a";
  b += std::string("\x01\x00\x01\x00\x80\x00\x00", 7) + std::string("\xFF\x00\x00\x00\x00\xFF", 6);
  b += std::string("\x21\xFF\x0B", 3) + "NETSCAPE2.0" + std::string("\x03\x01\x00\x00\x00", 5);
  for (char lzw : {'\x44', '\x4C'}) {  // clear code, colour 0 or 1, end code
    b += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    b += std::string("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    b += std::string("\x02\x02", 2) + lzw + std::string("\x01\x00", 2);
  }
  return b + ";";
}
}  // namespace

// A video's animation is the GIF of the same name, played in the window until stopped; with
// no GIF nothing shows and the caller is told.
TEST_F(Gui, AnimationsPlayTheGifOfTheVideosName) {
  testutil::TempDir t;
  t.write("COPY.gif", twoFrameGif());
  t.write("remove.avi", "RIFF");
  t.write("broken.gif", "GIF89a");
  auto d = dialog();
  auto s = canvas(d);

  EXPECT_EQ(std::filesystem::path(animationFile(t / "copy.avi")).filename(), "COPY.gif");
  EXPECT_EQ(animationFile(t / "remove.avi"), "");

  EXPECT_TRUE(playAnimation(s, t / "copy.avi"));
  EXPECT_TRUE(isAnimating(s));
  auto* label = s->widget()->findChild<QLabel*>();
  ASSERT_TRUE(label && label->movie());
  EXPECT_EQ(label->movie()->frameCount(), 2);
  EXPECT_EQ(label->geometry(), s->widget()->rect());
  s->setSize({150, 80});
  harness::runUntilIdle();
  EXPECT_EQ(label->geometry(), QRect(0, 0, 150, 80));
  // Playing again replaces the animation rather than stacking a second one.
  EXPECT_TRUE(playAnimation(s, t / "copy.avi"));
  harness::runUntilIdle();
  EXPECT_EQ(s->widget()->findChildren<QLabel*>().size(), 1);

  EXPECT_FALSE(playAnimation(s, t / "remove.avi"));  // the old one is stopped as well
  EXPECT_FALSE(isAnimating(s));
  EXPECT_FALSE(playAnimation(s, t / "broken.avi"));
  EXPECT_FALSE(playAnimation(s, ""));
  EXPECT_TRUE(playAnimation(s, t / "copy.avi"));
  EXPECT_TRUE(stopAnimation(s));
  EXPECT_FALSE(stopAnimation(s));
  EXPECT_TRUE(s->widget()->findChildren<QLabel*>().empty());

  s->destroy();
  EXPECT_FALSE(playAnimation(s, t / "copy.avi"));
  EXPECT_FALSE(playAnimation(nullptr, t / "copy.avi"));
}

// Tones are beeps that follow the message-beep switch, from any thread, never an error.
TEST_F(Gui, TonesFollowTheMessageBeepSwitch) {
  EXPECT_TRUE(messageBeeps());
  EXPECT_FALSE(messageBeeps(false));
  TONE(880, 1);
  EXPECT_TRUE(messageBeeps(true));
  TONE(660, 5);
  std::thread([] { TONE(200, 1); }).join();
  harness::runUntilIdle();
}
