#include "platform/gui/winapi_gui.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

#include <cmath>
#include <functional>

#include "platform/gui/geometry.h"
#include "platform/gui/window.h"
#include "platform/sys/dll.h"

namespace platform::gui {
namespace {

bool haveGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

QRect screenRect(bool available) {
  if (haveGui()) {
    if (QScreen* s = QGuiApplication::primaryScreen()) return available ? s->availableGeometry() : s->geometry();
  }
  return {0, 0, 1024, 768};
}

Window* findWindow(Window& w, std::uintptr_t h) {
  if (w.getHWnd() == h) return &w;
  for (const auto& c : w.childList())
    if (Window* f = findWindow(*c, h)) return f;
  return nullptr;
}

// A living window by its handle; nullptr for 0 or a handle no window has.
Window* windowOf(std::uintptr_t h) {
  if (!h) return nullptr;
  return findWindow(*AppDesktop(), h);
}

std::uintptr_t handleArg(const std::vector<Value>& a, size_t i) {
  return i < a.size() && a[i].kind() == Kind::Number ? std::uintptr_t(a[i].num()) : 0;
}

long colorref(const QColor& c) { return c.red() + 256L * c.green() + 65536L * c.blue(); }

}  // namespace

int GetSystemMetrics(int index) {
  const FrameMetrics& m = frameMetrics();
  const QRect screen = screenRect(false);
  const QRect work = screenRect(true);
  const auto style = [](QStyle::PixelMetric pm, int def) {
    return haveGui() ? QApplication::style()->pixelMetric(pm) : def;
  };
  switch (index) {
    case 0: return screen.width();                             // SM_CXSCREEN
    case 1: return screen.height();                            // SM_CYSCREEN
    case 2: return style(QStyle::PM_ScrollBarExtent, 16);       // SM_CXVSCROLL
    case 3: return style(QStyle::PM_ScrollBarExtent, 16);       // SM_CYHSCROLL
    case 4: return m.caption;                                  // SM_CYCAPTION
    case 5: case 6: return 1;                                  // SM_CXBORDER, SM_CYBORDER
    case 7: case 8: return m.fixedFrame;                       // SM_CXFIXEDFRAME, SM_CYFIXEDFRAME
    case 9: case 10: return style(QStyle::PM_ScrollBarExtent, 16);  // thumb sizes
    case 11: case 12: return 32;                               // SM_CXICON, SM_CYICON
    case 13: case 14: return 32;                               // SM_CXCURSOR, SM_CYCURSOR
    case 15: return m.caption;                                 // SM_CYMENU
    case 16: return work.width();                              // SM_CXFULLSCREEN
    case 17: return work.height() - m.caption;                 // SM_CYFULLSCREEN
    case 20: case 21: return style(QStyle::PM_ScrollBarExtent, 16);  // arrow sizes
    case 32: case 33: return m.sizingFrame;                    // SM_CXFRAME, SM_CYFRAME
    case 36: return haveGui() ? QApplication::startDragDistance() : 4;  // double-click area
    case 37: return haveGui() ? QApplication::startDragDistance() : 4;
    case 43: return 3;                                         // SM_CMOUSEBUTTONS
    case 49: case 50: return 16;                               // SM_CXSMICON, SM_CYSMICON
    case 61: return work.width();                              // SM_CXMAXIMIZED
    case 62: return work.height();
    case 80: return haveGui() ? int(QGuiApplication::screens().size()) : 1;  // SM_CMONITORS
    default: return 0;
  }
}

long GetSysColor(int index) {
  const QPalette pal = haveGui() ? QApplication::palette() : QPalette();
  switch (index) {
    case 0: return colorref(pal.color(QPalette::Button));            // scroll bar
    case 1: return colorref(pal.color(QPalette::Dark));              // desktop
    case 2: case 27: return colorref(pal.color(QPalette::Highlight));  // active caption
    case 3: case 28: return colorref(pal.color(QPalette::Mid));      // inactive caption
    case 4: return colorref(pal.color(QPalette::Window));            // menu
    case 5: return colorref(pal.color(QPalette::Base));              // window
    case 6: return colorref(pal.color(QPalette::Shadow));            // window frame
    case 7: return colorref(pal.color(QPalette::WindowText));        // menu text
    case 8: return colorref(pal.color(QPalette::Text));              // window text
    case 9: return colorref(pal.color(QPalette::HighlightedText));   // caption text
    case 10: case 11: return colorref(pal.color(QPalette::Window));  // borders
    case 12: return colorref(pal.color(QPalette::Dark));             // MDI background
    case 13: return colorref(pal.color(QPalette::Highlight));
    case 14: return colorref(pal.color(QPalette::HighlightedText));
    case 15: return colorref(pal.color(QPalette::Button));           // button face
    case 16: return colorref(pal.color(QPalette::Dark));             // button shadow
    case 17: return colorref(pal.color(QPalette::Disabled, QPalette::Text));  // grey text
    case 18: return colorref(pal.color(QPalette::ButtonText));
    case 19: return colorref(pal.color(QPalette::Inactive, QPalette::WindowText));
    case 20: return colorref(pal.color(QPalette::Light));            // button highlight
    case 21: return colorref(pal.color(QPalette::Shadow));           // 3-D dark shadow
    case 22: return colorref(pal.color(QPalette::Midlight));         // 3-D light
    case 23: return colorref(pal.color(QPalette::ToolTipText));
    case 24: return colorref(pal.color(QPalette::ToolTipBase));
    case 26: return colorref(pal.color(QPalette::Link));             // hot-tracked item
    case 29: return colorref(pal.color(QPalette::Highlight));        // menu highlight
    case 30: return colorref(pal.color(QPalette::Window));           // menu bar
    default: return 0;
  }
}

std::vector<long> GetTextMetrics(std::uintptr_t hwnd) {
  QFont font = haveGui() ? QApplication::font() : QFont();
  int dpiX = 96, dpiY = 96;
  if (Window* w = windowOf(hwnd); w && w->widget()) {
    font = w->widget()->font();
    dpiX = w->widget()->logicalDpiX();
    dpiY = w->widget()->logicalDpiY();
  } else if (haveGui()) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      dpiX = int(s->logicalDotsPerInchX());
      dpiY = int(s->logicalDotsPerInchY());
    }
  }
  const QFontMetrics fm(font);
  const long weight = font.bold() ? 700 : 400;
  const long pitch = (font.fixedPitch() ? 0 : 1) | 6;  // variable pitch flag, TrueType, vector
  // Internal leading: what the line height has above the em square.
  const long em = font.pointSizeF() > 0 ? std::lround(font.pointSizeF() * dpiY / 72.0) : font.pixelSize();
  return {fm.height(), fm.ascent(), fm.descent(), std::max(0L, fm.height() - em), std::max(0, fm.leading()), fm.averageCharWidth(), fm.maxWidth(), weight, 0, dpiX, dpiY,
          32, 255, 31, 32, font.italic() ? 1 : 0, font.underline() ? 1 : 0, font.strikeOut() ? 1 : 0, pitch,
          238 /* Central European */};
}

void registerWindowStandIns() {
  using sys::registerDllFunction;
  const auto num = [](const std::vector<Value>& a, size_t i) {
    return i < a.size() && a[i].kind() == Kind::Number ? int(a[i].num()) : 0;
  };
  registerDllFunction("USER32", "GetSystemMetrics", [num](std::vector<Value>& a) { return Value(GetSystemMetrics(num(a, 0))); });
  registerDllFunction("USER32", "GetSysColor", [num](std::vector<Value>& a) { return Value(double(GetSysColor(num(a, 0)))); });
  // A device context is the window's handle here; 0 (the screen) gets a token of its own.
  registerDllFunction("USER32", "GetDC", [](std::vector<Value>& a) {
    const std::uintptr_t h = handleArg(a, 0);
    return Value(double(h ? (windowOf(h) ? h : 0) : 1));
  });
  registerDllFunction("USER32", "ReleaseDC", [](std::vector<Value>&) { return Value(1); });
  // The record comes back as an array of the 20 numbers in the argument by reference.
  registerDllFunction("GDI32", "GetTextMetricsA", [](std::vector<Value>& a) {
    const std::uintptr_t dc = handleArg(a, 0);
    if (!dc || (dc != 1 && !windowOf(dc))) return Value(0);
    const std::vector<long> tm = GetTextMetrics(dc == 1 ? 0 : dc);
    Value arr = Value::array();
    for (long v : tm) arr.items().push_back(Value(double(v)));
    if (a.size() < 2) a.resize(2);
    a[1] = arr;
    return Value(1);
  });
  registerDllFunction("USER32", "GetDesktopWindow", [](std::vector<Value>&) { return Value(double(AppDesktop()->getHWnd())); });
  registerDllFunction("USER32", "GetActiveWindow", [](std::vector<Value>&) {
    QWidget* a = haveGui() ? QApplication::activeWindow() : nullptr;
    Window* w = a ? Window::fromWidget(a) : nullptr;
    return Value(double(w ? w->topLevel()->getHWnd() : 0));
  });
  registerDllFunction("USER32", "GetForegroundWindow", [](std::vector<Value>&) {
    QWidget* a = haveGui() ? QApplication::activeWindow() : nullptr;
    Window* w = a ? Window::fromWidget(a) : nullptr;
    return Value(double(w ? w->topLevel()->getHWnd() : 0));
  });
  registerDllFunction("USER32", "IsWindow", [](std::vector<Value>& a) { return Value(windowOf(handleArg(a, 0)) ? 1 : 0); });
  registerDllFunction("USER32", "IsWindowVisible", [](std::vector<Value>& a) {
    Window* w = windowOf(handleArg(a, 0));
    return Value(w && w->isVisible() ? 1 : 0);
  });
  registerDllFunction("USER32", "BringWindowToTop", [](std::vector<Value>& a) {
    Window* w = windowOf(handleArg(a, 0));
    return Value(w && w->widget() && w->toFront() ? 1 : 0);
  });
  // The window manager may refuse to hand the focus over; the call says whether the window
  // is ours and was asked, as Windows does.
  registerDllFunction("USER32", "SetForegroundWindow", [](std::vector<Value>& a) {
    Window* w = windowOf(handleArg(a, 0));
    if (!w || !w->widget()) return Value(0);
    QWidget* top = w->widget()->window();
    top->raise();
    top->activateWindow();
    return Value(1);
  });
  // The previous visibility, as Windows answers: 0 hide, 5/1 show, others show too.
  registerDllFunction("USER32", "ShowWindow", [num](std::vector<Value>& a) {
    Window* w = windowOf(handleArg(a, 0));
    if (!w) return Value(0);
    const bool was = w->isVisible();
    num(a, 1) == 0 ? w->hide() : w->show();
    return Value(was ? 1 : 0);
  });
  registerDllFunction("USER32", "EnableWindow", [num](std::vector<Value>& a) {
    Window* w = windowOf(handleArg(a, 0));
    if (!w) return Value(0);
    const bool wasDisabled = !w->isEnabled();
    num(a, 1) ? w->enable() : w->disable();
    return Value(wasDisabled ? 1 : 0);
  });
  // {left, top, right, bottom} on the screen, y downwards as Windows counts; false (0) for a
  // handle no window has, leaving the buffer alone.
  registerDllFunction("USER32", "GetWindowRect", [](std::vector<Value>& a) {
    Window* w = windowOf(handleArg(a, 0));
    if (!w || !w->widget()) return Value(0);
    QWidget* wid = w->widget();
    QRect r = wid->isWindow() ? wid->frameGeometry() : QRect(wid->mapToGlobal(QPoint(0, 0)), wid->size());
    if (w->isTopLevelWindow()) {
      // The outer size the program gave includes the nominal frame.
      const Size s = w->currentSize();
      const Point p = w->currentPos();
      const int sh = roundPixel(AppDesktop()->currentSize().h);
      r = QRect(roundPixel(p.x), sh - roundPixel(p.y) - roundPixel(s.h), roundPixel(s.w), roundPixel(s.h));
    }
    if (a.size() < 2) a.resize(2);
    a[1] = Value::array({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    return Value(1);
  });
  registerDllFunction("USER32", "GetParent", [](std::vector<Value>& a) {
    Window* w = windowOf(handleArg(a, 0));
    auto p = w ? w->parent() : nullptr;
    return Value(double(p && p != AppDesktop() ? p->getHWnd() : 0));
  });
}

namespace {
// The stand-ins exist as soon as the layer is loaded, before any window.
const bool registered = (registerWindowStandIns(), true);
}  // namespace

}  // namespace platform::gui
