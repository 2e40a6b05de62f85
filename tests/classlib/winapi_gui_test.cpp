#include <gtest/gtest.h>
#include <unistd.h>

#include "classlib/sysutil/strhelpers.h"
#include "classlib/sysutil/winapi.h"
#include "classlib/sysutil/winhelp.h"
#include "platform/gui/gui_fixture.h"
#include "platform/gui/winapi_gui.h"

using namespace vexa2;
using platform::Value;
namespace gui = platform::gui;

namespace {
class WinApiGui : public Gui {};
}  // namespace

TEST_F(WinApiGui, WindowCallsActOnOurOwnWindows) {
  auto d = dialog({300, 200});
  const long h = static_cast<long>(d->getHWnd());
  const Value w(std::static_pointer_cast<platform::Object>(d));

  RectArray r = APIGETWINDOWRECT(w);
  EXPECT_EQ(r[0], 50);
  EXPECT_EQ(r[2], 300);
  EXPECT_EQ(r[3], 200);
  EXPECT_EQ(APIGETSYSTEMMETRICS(0), gui::GetSystemMetrics(0));
  EXPECT_GT(APIGETSYSTEMMETRICS(1), 0);

  std::array<long, 20> tm = APIGETTEXTMETRICS(h);
  EXPECT_GT(tm[0], 0);      // height
  EXPECT_EQ(tm[9], 96);     // horizontal resolution
  EXPECT_EQ(APIGETTEXTMETRICS(987654)[0], 0);  // no such window: the zeros of failed calls
  EXPECT_EQ(APIGETDC(987654), 0);

  // Threads and processes: every window of ours belongs to this process's GUI thread.
  EXPECT_EQ(GETFOREGROUNDWINDOW(), h);
  long pid = 0;
  EXPECT_NE(GETWINDOWTHREADPROCESSID(h, &pid), 0);
  EXPECT_EQ(pid, static_cast<long>(::getpid()));
  EXPECT_EQ(GETWINDOWTHREADPROCESSID(987654, &pid), 0);
  EXPECT_EQ(pid, 0);
  EXPECT_TRUE(FINDAPPLICATION(Value(static_cast<double>(h))));

  // ShowWindow answers the visibility before the call.
  EXPECT_TRUE(APISHOWWINDOW(h, 0));
  EXPECT_FALSE(d->isVisible());
  EXPECT_FALSE(APISHOWWINDOW(h, 5));
  EXPECT_TRUE(d->isVisible());

  // A second dialog takes the foreground; DIALOGTOTOP gives it back to the first.
  auto other = dialog({200, 100});
  EXPECT_EQ(GETFOREGROUNDWINDOW(), static_cast<long>(other->getHWnd()));
  DIALOGTOTOP(w);
  gui::harness::runUntilIdle();
  EXPECT_EQ(GETFOREGROUNDWINDOW(), h);
}
