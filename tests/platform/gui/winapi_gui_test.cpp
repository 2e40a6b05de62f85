#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include "gui_fixture.h"
#include "platform/core/error.h"
#include "platform/gui/winapi_gui.h"
#include "platform/sys/dll.h"

using namespace platform;
using namespace platform::gui;

namespace {
// By reference: the stand-in may answer through the arguments.
Value callRef(const char* module, const char* fn, std::vector<Value>& args) {
  return sys::DllCall(Value(module), sys::DLL_STDCALL, fn, args);
}
Value call(const char* module, const char* fn, std::vector<Value> args = {}) { return callRef(module, fn, args); }
double handle(const Window& w) { return double(w.getHWnd()); }
}  // namespace

TEST_F(Gui, SystemMetricsAndColoursThroughTheDllTable) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct Case { int index; int want; };
  for (const Case& c : std::vector<Case>{{0, screen.width()}, {1, screen.height()}, {4, 19}, {7, 3}, {8, 3},
                                          {32, 4}, {33, 4}, {5, 1}, {9999, 0}, {-1, 0}}) {
    EXPECT_EQ(call("user32.dll", "GetSystemMetrics", {Value(c.index)}).num(), c.want) << c.index;
  }
  // The full-screen client height leaves room for a caption.
  EXPECT_EQ(GetSystemMetrics(17), QGuiApplication::primaryScreen()->availableGeometry().height() - 19);

  // System colours come back in Windows' form, without the runtime's RGB flag.
  const QColor hl = QApplication::palette().color(QPalette::Highlight);
  EXPECT_EQ(call("USER32", "GetSysColor", {Value(13)}).num(), hl.red() + 256.0 * hl.green() + 65536.0 * hl.blue());
  EXPECT_EQ(GetSysColor(12345), 0);
}

TEST_F(Gui, WindowFunctionsWorkOnOurHandles) {
  auto d = dialog({300, 200});
  auto s = child<VygStatic>(d->drawingArea(), {10, 10}, {100, 20}, "Szöveg");
  s->create();
  harness::runUntilIdle();

  EXPECT_EQ(call("USER32", "IsWindow", {handle(*s)}).num(), 1);
  EXPECT_EQ(call("USER32", "IsWindow", {Value(12345)}).num(), 0);
  EXPECT_EQ(call("USER32", "GetParent", {handle(*s)}).num(), handle(*d->drawingArea()));

  // ShowWindow answers the previous visibility.
  EXPECT_EQ(call("USER32", "ShowWindow", {handle(*s), Value(0)}).num(), 1);
  EXPECT_FALSE(s->isVisible());
  EXPECT_EQ(call("USER32", "ShowWindow", {handle(*s), Value(5)}).num(), 0);
  EXPECT_TRUE(s->isVisible());

  // The outer rectangle of a top-level window, y downwards from the screen's top.
  std::vector<Value> args{handle(*d), Value::array({0, 0, 0, 0})};
  EXPECT_EQ(callRef("USER32", "GetWindowRect", args).num(), 1);
  const int sh = QGuiApplication::primaryScreen()->geometry().height();
  const auto& r = args[1].items();
  EXPECT_EQ(r[0].num(), 50);
  EXPECT_EQ(r[1].num(), sh - 50 - 200);
  EXPECT_EQ(r[2].num() - r[0].num(), 300);
  EXPECT_EQ(r[3].num() - r[1].num(), 200);
  // A handle nobody has: refused, the buffer untouched.
  std::vector<Value> bad{Value(12345), Value("unchanged")};
  EXPECT_EQ(callRef("USER32", "GetWindowRect", bad).num(), 0);
  EXPECT_EQ(bad[1].text(), "unchanged");
  EXPECT_EQ(call("USER32", "BringWindowToTop", {Value(12345)}).num(), 0);

  // Text metrics of a window's font: 20 numbers, element 10 the horizontal resolution.
  s->setFontCompoundName("10.Arial");
  std::vector<Value> tm{call("USER32", "GetDC", {handle(*s)}), Value()};
  ASSERT_NE(tm[0].num(), 0);
  EXPECT_EQ(callRef("GDI32", "GetTextMetricsA", tm).num(), 1);
  ASSERT_EQ(tm[1].items().size(), 20u);
  const auto& m = tm[1].items();
  EXPECT_EQ(m[9].num(), 96);
  EXPECT_EQ(m[0].num(), m[1].num() + m[2].num());  // height = ascent + descent
  EXPECT_GT(m[5].num(), 0);
  EXPECT_GE(m[6].num(), m[5].num());
  EXPECT_EQ(m[7].num(), 400);
  std::vector<Value> none{Value(12345), Value()};
  EXPECT_EQ(callRef("GDI32", "GetTextMetricsA", none).num(), 0);
  EXPECT_EQ(call("USER32", "GetDC", {Value(12345)}).num(), 0);
}
