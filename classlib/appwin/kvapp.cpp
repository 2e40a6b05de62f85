#include "classlib/appwin/kvapp.h"

#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/status/eventdispatch.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/sysutil/winapi.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/controls.h"

namespace vexa2 {

namespace gui = platform::gui;
using platform::Value;

const platform::ClassInfo& kvApp::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvApp", {&kvDialog::staticClassInfo()})
          .method("GetNewChildPos", platform::MessageFn([](platform::Object& o, const platform::Args& a) {
                    const gui::Point p = dynamic_cast<kvApp&>(o).GetNewChildPos(objectOf(a[0]));
                    return platform::Value::array({p.x, p.y});
                  }))
          .method("Show", platform::MessageFn([](platform::Object& o, const platform::Args&) {
                    auto& app = dynamic_cast<kvApp&>(o);
                    app.Show();
                    return platform::Value(platform::ObjectPtr(app.shared_from_this()));
                  }))
          .done();
  return info;
}

kvApp& kvApp::Init() {
  SETINSERTMODE();
  GETAPP(shared_from_this());
  return *this;
}

platform::gui::Window& kvApp::create() {
  kvDialog::create();
  if (Status() == 1) oDispatch = STARTDISPATCH();
  nYWinCaption = double(APIGETSYSTEMMETRICS(4)) + 3;
  return *this;
}

// ---------------------------------------------------------------------------------------
// Child windows

std::vector<gui::WindowPtr> kvApp::GetChildList() const {
  std::vector<gui::WindowPtr> out;
  auto area = drawingArea();
  if (!area) return out;
  for (const auto& w : area->childList())
    if (std::dynamic_pointer_cast<gui::VygDialog>(w)) out.push_back(w);
  return out;
}

std::vector<gui::WindowPtr> kvApp::visibleChildren() const {
  auto list = GetChildList();
  std::erase_if(list, [](const gui::WindowPtr& w) { return w->Status() != 1 || !w->isVisible(); });
  return list;
}

std::uintptr_t kvApp::topChild() const {
  auto area = drawingArea();
  return area ? std::uintptr_t(APIGETTOPWINDOW(long(area->getHWnd()))) : 0;
}

gui::Point kvApp::GetNewChildPos(const platform::ObjectPtr& dialog) {
  auto w = asWindow(dialog);
  if (!w) return {0, 0};
  auto area = drawingArea();
  const gui::Size as = area ? area->currentSize() : currentSize();
  const gui::Point start{2, as.h - 2};
  if (aDefChildPos == gui::Point{0, 0}) aDefChildPos = start;
  const double h = w->currentSize().h;
  gui::Point pos{aDefChildPos.x, aDefChildPos.y - h};
  if (APPCHILDDIALOGS().empty() || aDefChildPos.y < 50 || pos.x + 50 > as.w) {
    aDefChildPos = start;
    pos = {aDefChildPos.x, aDefChildPos.y - h};
  }
  aDefChildPos.x += nYWinCaption;
  aDefChildPos.y -= nYWinCaption;
  return pos;
}

gui::WindowPtr kvApp::GetActiveWindow() const {
  const std::uintptr_t top = topChild();
  if (!top) return nullptr;
  for (const auto& w : GetChildList())
    if (w->getHWnd() == top) return w;
  return nullptr;
}

namespace {
// A library dialog ends through its own query; anything else just goes.
void closeWindow(const gui::WindowPtr& w) {
  if (auto d = std::dynamic_pointer_cast<kvDialog>(w)) {
    d->EndDialog();
    return;
  }
  w->hide();
  w->destroy();
}

void setFrame(const gui::WindowPtr& w, int state) {
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(w)) d->setFrameState(state);
}
}  // namespace

kvApp& kvApp::CloseChild(const platform::ObjectPtr& window) {
  if (auto w = asWindow(window)) closeWindow(w);
  if (auto active = GetActiveWindow()) closeWindow(active);
  return *this;
}

kvApp& kvApp::CloseAllChild() {
  for (const auto& w : GetChildList())
    if (w->Status() == 1) closeWindow(w);
  return *this;
}

kvApp& kvApp::Cascade() {
  const std::uintptr_t top = topChild();
  aDefChildPos = {0, 0};
  const auto list = visibleChildren();
  for (const auto& w : list) w->hide();
  for (const auto& w : list) setFrame(w, 3);
  gui::WindowPtr onTop;
  for (const auto& w : list) {
    if (top && w->getHWnd() == top) {
      onTop = w;
      continue;
    }
    w->setPos(GetNewChildPos(w));
    w->toFront();
  }
  if (onTop) {
    onTop->setPos(GetNewChildPos(onTop));
    onTop->toFront();
  }
  for (const auto& w : list) w->show();
  return *this;
}

kvApp& kvApp::tile(bool vertical) {
  const std::uintptr_t top = topChild();
  const auto list = visibleChildren();
  if (list.size() < 2) {
    for (const auto& w : list) setFrame(w, 3);
    return *this;
  }
  auto area = drawingArea();
  const gui::Size as = area ? area->currentSize() : currentSize();
  const double extent = vertical ? as.w : as.h;
  const double minimum = vertical ? 50 : 100;
  std::size_t n = list.size();
  double strip = std::trunc(extent / double(n));
  if (strip < minimum) {
    strip = minimum;
    n = std::size_t(std::trunc(extent / minimum));
  }
  for (const auto& w : list) w->hide();
  for (const auto& w : list) setFrame(w, 3);
  std::size_t k = 0;
  auto place = [&](const gui::WindowPtr& w) {
    if (vertical) {
      w->setPos({double(k) * strip, 0}, false);
      w->setSize({strip, as.h});
    } else {
      w->setPos({0, as.h - double(k + 1) * strip}, false);
      w->setSize({as.w, strip});
    }
    ++k;
  };
  for (const auto& w : list)
    if (top && w->getHWnd() == top) place(w);
  for (std::size_t i = 0; i < n && i < list.size(); ++i)
    if (!(top && list[i]->getHWnd() == top)) place(list[i]);
  for (const auto& w : list) w->show();
  return *this;
}

kvApp& kvApp::MinimizeChild(const platform::ObjectPtr& window) {
  if (auto w = asWindow(window)) {
    setFrame(w, 1);
    return *this;
  }
  const auto list = visibleChildren();
  for (const auto& w : list) w->hide();
  for (const auto& w : list) setFrame(w, 1);
  for (const auto& w : list) w->show();
  return *this;
}

kvApp& kvApp::NormalizeChild(const platform::ObjectPtr& window) {
  if (auto w = asWindow(window)) {
    setFrame(w, 3);
    w->show();
    return *this;
  }
  for (const auto& w : visibleChildren()) setFrame(w, 3);
  return *this;
}

kvApp& kvApp::Show() {
  if (Status() != 1) return *this;
  kvDialog::Show();
  if (lLaidOut) return *this;
  lLaidOut = true;
  // The menu bar first: it takes its height from the top of the window.
  if (auto menu = Menu(); menu && menu->Status() != 1 && menu->hasMethod("Create")) {
    menu->send("Create");
    layoutFrame();
  }
  if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(Statusbar()); bar && bar->Status() != 1) {
    bar->Create();
    bar->Show();
  }
  if (!hSplashBmp.isNil() && !(hSplashBmp.isNumber() && hSplashBmp.num() == 0) &&
      !(hSplashBmp.isText() && hSplashBmp.text().empty()))
    ShowSplash();
  platform::gui::SetAppWindow(std::static_pointer_cast<platform::gui::Window>(shared_from_this()));
  SetFocus();
  return *this;
}

// ---------------------------------------------------------------------------------------
// Splash

kvApp& kvApp::SetSplash(const platform::Value& bitmap, const platform::Value& seconds, const platform::Value& frame,
                        const platform::Value& dll) {
  hSplashBmp = bitmap;
  cSplashDLL = dll;
  nSplashTime = seconds.isNumber() ? seconds.num() * 100 : 0;
  lSplashFrame = frame.isLogical() ? frame.logical() : true;
  return *this;
}

kvApp& kvApp::ShowSplash() {
  if (auto old = asWindow(oSplash)) {
    old->hide();
    old->destroy();
    oSplash = nullptr;
  }
  // A bitmap file as splash is not offered yet: only resource pictures show.
  if (hSplashBmp.isNumber()) return ShowResSplash();
  return *this;
}

void kvApp::placeSplash(const gui::WindowPtr& splash, const gui::WindowPtr& inner) {
  oSplash = splash;
  auto area = drawingArea();
  const gui::Size as = area->currentSize(), ss = splash->currentSize();
  splash->setPos({std::trunc((as.w - ss.w) / 2), std::trunc((as.h - ss.h) / 2)});
  splash->show();
  if (inner) inner->show();
  if (nSplashTime > 0) {
    // The splash goes one interval after it was shown, on the GUI thread.
    oSplashTimer = std::make_shared<platform::Timer>();
    std::weak_ptr<gui::Window> weak = shared_from_this();
    oSplashTimer->start(int(nSplashTime), [weak] {
      if (auto app = std::dynamic_pointer_cast<kvApp>(weak.lock())) app->DoSplashDestroy();
    }, true);
  }
}

kvApp& kvApp::ShowResSplash() {
  auto area = drawingArea();
  if (!area || hSplashBmp.num() <= 0) return *this;
  const int id = int(hSplashBmp.num());
  gui::VygBitmap probe;
  if (!probe.load(cSplashDLL.textOr(), id)) return *this;
  const gui::Size size{double(probe.xSize()), double(probe.ySize())};
  auto bitmapStatic = [&](const gui::WindowPtr& parent, gui::Point pos) {
    auto s = std::make_shared<gui::VygStatic>(parent, nullptr, pos, size, Value(), false);
    s->type = 5;
    s->clipSiblings = true;
    s->setCaption(id);
    s->create();
    return s;
  };
  if (!lSplashFrame) {
    placeSplash(bitmapStatic(area, {0, 0}), nullptr);
    return *this;
  }
  auto frame = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{size.w + 4, size.h + 4},
                                                Value(), false);
  frame->type = 12;
  frame->clipSiblings = true;
  frame->create();
  auto inner = bitmapStatic(frame, {2, 2});
  frame->cargo = Value(platform::ObjectPtr(inner));
  placeSplash(frame, inner);
  return *this;
}

kvApp& kvApp::DoSplashDestroy() {
  if (auto s = asWindow(oSplash); s && s->Status() == 1) {
    s->hide();
    s->destroy();
  }
  oSplash = nullptr;
  if (oSplashTimer) oSplashTimer->stop();
  return *this;
}

void kvApp::destroy() {
  DoSplashDestroy();
  // The tooltip dispatcher ends with the application window, before its windows go.
  if (oDispatch) oDispatch->StopExecute(true);
  kvDialog::destroy();
}

std::shared_ptr<kvApp> newApp(platform::gui::Point pos, platform::gui::Size size, int appMode) {
  auto app = std::make_shared<kvApp>(platform::gui::AppDesktop(), nullptr, pos, size, platform::Value(), true,
                                     appMode);
  app->Init();
  return app;
}

}  // namespace vexa2
