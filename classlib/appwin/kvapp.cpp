/*
 * Runs an application's main window with its bars, background frame, splash and child dialogs.
 * newApp() works out the placement, constructs the object and calls Init(); create() then makes
 * the window and the first Show() lays it out. Later size changes arrive through handleEvent() or
 * widgetResized() and meet in DoResize(). The layout counts y upwards from the lower edge and
 * takes its measures from ClientPos() and ClientSize(). Cascade and tile work on the visible
 * children, with aDefChildPos as the shared memory of where the next dialog goes.
 */
#include "classlib/appwin/kvapp.h"

#include <QtWidgets/QFrame>

#include <cmath>
#include <filesystem>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/status/eventdispatch.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/sysutil/winapi.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "classlib/sysutil/strhelpers.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

const platform::ClassInfo& kvApp::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvApp", {&kvDialog::staticClassInfo()})
          .method("GetNewChildPos", platform::MessageFn([](platform::Object& o, const platform::Args& a) {
                    // The call is more than a query: each one moves the stored corner on for the
                    // next dialog.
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

// ---------------------------------------------------------------------------------------
// Background frame

const platform::ClassInfo& kvAppFrame::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvAppFrame", {&kvBaseDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVAPPFRAME() { return kvAppFrame::staticClassInfo(); }

kvAppFrame::kvAppFrame() : kvBaseDialog() {
  border = 11;
  titleBar = false;
  sysMenu = minButton = maxButton = false;
}

// Without a parent it is an ordinary base dialog. With one it lies just above the status bar,
// using the given client size or else the size of the parent's drawing area.
kvAppFrame& kvAppFrame::Create(const gui::WindowPtr& parent, const gui::Size* size) {
  if (!parent) {
    kvBaseDialog::Create();
  } else {
    auto dlg = std::dynamic_pointer_cast<kvDialog>(parent);
    gui::Size s = size ? *size : gui::Size{};
    if (!size) {
      if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(parent); d && d->drawingArea())
        s = d->drawingArea()->currentSize();
    }
    // The border takes 2 on each side, so a client area of 796 x 542 needs a frame of 800 x 546.
    // ClientSize() takes off the same 4.
    s.w += 4;
    s.h += 4;
    auto bar = dlg ? asWindow(dlg->Statusbar()) : nullptr;
    const double barHeight = bar ? bar->currentSize().h : 0;
    kvBaseDialog::Create(parent, nullptr, gui::Point{0, barHeight}, s);
  }
  // Behind its siblings and without input.
  toBack();
  disable();
  return *this;
}

// Inside a host a bare QFrame is enough; the host is its Qt parent and deletes it. The line width
// of 2 is the margin the layout reckons with.
QWidget* kvAppFrame::makeWidget(QWidget* host) {
  if (!host) return kvBaseDialog::makeWidget(host);
  auto* f = new QFrame(host);
  f->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  f->setLineWidth(2);
  return f;
}

// ---------------------------------------------------------------------------------------
// Building

void kvApp::placement(const Value& posOrSize, const Value& sizeArg, gui::Point& pos, gui::Size& size) {
  // A text or number in posOrSize sets the size and overrides sizeArg; an array there is the
  // position, with the size from sizeArg or else 0.6 of the desktop.
  const gui::Size desk = gui::AppDesktop()->currentSize();
  bool haveSize = false;
  if (sizeArg.isArray() && sizeArg.items().size() >= 2) {
    size = {sizeArg.items()[0].numOr(0), sizeArg.items()[1].numOr(0)};
    haveSize = true;
  }
  if (posOrSize.isText()) {
    std::string wanted = platform::UPPER(posOrSize.text());
    if (wanted.empty()) wanted = "800X600";
    // With an X the text is width and height: "1024x768" gives 1024 by 768. Without one it is a
    // share of the desktop: "0.8" on 1920 x 1080 gives 1536 x 864, as the number 0.8 does.
    if (wanted.find('X') != std::string::npos) {
      size = {platform::VAL(STREXTRACT(wanted, "X", 1)).numOr(0), platform::VAL(STREXTRACT(wanted, "X", 2)).numOr(0)};
    } else {
      const double f = platform::VAL(wanted).numOr(0);
      size = {desk.w * f, desk.h * f};
    }
    haveSize = true;
  } else if (posOrSize.isNumber()) {
    size = {desk.w * posOrSize.num(), desk.h * posOrSize.num()};
    haveSize = true;
  }
  if (!haveSize) size = {desk.w * 0.6, desk.h * 0.6};
  if (posOrSize.isArray() && posOrSize.items().size() >= 2)
    pos = {posOrSize.items()[0].numOr(0), posOrSize.items()[1].numOr(0)};
  else
    pos = {0.1 * size.w, 0.1 * size.h};
}

// Separate from the constructor because shared_from_this() works only once a shared_ptr owns the
// object. destroy() takes the registration back through forgetApp().
kvApp& kvApp::Init() {
  taskList = true;
  EnableAutoPos(false);
  SETINSERTMODE();
  GETAPP(shared_from_this());
  return *this;
}

platform::gui::Window& kvApp::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  // If the window could not be made, neither the dispatcher nor the resize event is started.
  if (Status() != 1) return *this;
  if (auto area = drawingArea()) area->setColorBG(-13);
  oDispatch = STARTDISPATCH();
  // This is the step by which GetNewChildPos() moves each new dialog to the right and down.
  nYWinCaption = double(APIGETSYSTEMMETRICS(4)) + 3;
  // The window's own resize at its making reaches the event loop after the first showing
  // and only marks the window built; every later resize lays it out.
  const gui::Size size = currentSize();
  const Value sizeValue = Value::array({size.w, size.h});
  gui::PostAppEvent(gui::ev::Resize, sizeValue, sizeValue, shared_from_this());
  return *this;
}

// ---------------------------------------------------------------------------------------
// Child windows

std::vector<gui::WindowPtr> kvApp::GetChildList() const {
  // The result is a copy of shared pointers, so callers may close windows while they walk through
  // it. The background frame is left out, which keeps closing, cascading and tiling away from it.
  std::vector<gui::WindowPtr> out;
  auto area = drawingArea();
  if (!area) return out;
  for (const auto& w : area->childList())
    if (std::dynamic_pointer_cast<gui::VygDialog>(w) && w != oFrame) out.push_back(w);
  return out;
}

std::vector<gui::WindowPtr> kvApp::visibleChildren() const {
  auto list = GetChildList();
  std::erase_if(list, [](const gui::WindowPtr& w) { return w->Status() != 1 || !w->isVisible(); });
  return list;
}

std::uintptr_t kvApp::topChild() const {
  auto area = drawingArea();
  // 0 stands for no top window, and the callers test for it before comparing handles.
  return area ? std::uintptr_t(APIGETTOPWINDOW(long(area->getHWnd()))) : 0;
}

// aDefChildPos is the upper left corner for the next dialog, and {0, 0} means start afresh. In an
// area 600 high, a dialog 200 high is placed at {2, 398}; with a step of 22 the next corner is
// {24, 576}.
gui::Point kvApp::GetNewChildPos(const platform::ObjectPtr& dialog) {
  auto w = asWindow(dialog);
  if (!w) return {0, 0};
  auto area = drawingArea();
  const gui::Size as = area ? area->currentSize() : currentSize();
  const gui::Point start{2, as.h - 2};
  if (aDefChildPos == gui::Point{0, 0}) aDefChildPos = start;
  const double h = w->currentSize().h;
  gui::Point pos{aDefChildPos.x, aDefChildPos.y - h};
  // Starts over at the upper left when no child dialog is open, when the corner has sunk below 50,
  // or when less than 50 is left to the right of it.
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

// State 1 minimises and 3 restores; a window that is no dialog is left alone.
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
  // The top window has to be read before the windows are hidden, as hiding changes their stacking.
  const std::uintptr_t top = topChild();
  aDefChildPos = {0, 0};
  const auto list = visibleChildren();
  for (const auto& w : list) w->hide();
  // Restoring comes before placing, because GetNewChildPos() reads each window's height.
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
  // The window that was on top is placed last and so ends in front again, at the lowest step of
  // the cascade.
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
  // A single window is only restored, not stretched over the area.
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
  // Strips never get narrower than the minimum. Eight windows in a height of 600 would get 75
  // each, so the strip becomes 100 and n drops to 6.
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
      // Strip 0 is the uppermost: in a height of 600 with strips of 200 the windows stand at y
      // 400, 200 and 0.
      w->setPos({0, as.h - double(k + 1) * strip}, false);
      w->setSize({as.w, strip});
    }
    ++k;
  };
  // The top window gets the first strip; the others follow in list order and skip it.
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
  // The list is taken before the hiding, since visibleChildren() would find nothing afterwards.
  const auto list = visibleChildren();
  for (const auto& w : list) w->hide();
  for (const auto& w : list) setFrame(w, 1);
  for (const auto& w : list) w->show();
  return *this;
}

// A window that is named is also shown if it was hidden; without one only the visible children are
// restored.
kvApp& kvApp::NormalizeChild(const platform::ObjectPtr& window) {
  if (auto w = asWindow(window)) {
    setFrame(w, 3);
    w->show();
    return *this;
  }
  for (const auto& w : visibleChildren()) setFrame(w, 3);
  return *this;
}

// A bar that has not been created counts as 0, so the layout can be worked out before the bars
// exist.
double kvApp::statusHeight() const {
  auto bar = asWindow(Statusbar());
  return bar && bar->Status() == 1 ? bar->currentSize().h : 0;
}

double kvApp::toolHeight() const {
  auto bar = asWindow(Toolbar());
  if (!bar || bar->Status() != 1) return 0;
  // A bar's own Height has precedence over its window size, which steps in when there is no such
  // method or its answer is no number.
  return Toolbar()->hasMethod("Height") ? Toolbar()->send("Height").numOr(bar->currentSize().h) : bar->currentSize().h;
}

gui::Point kvApp::ClientPos() const { return {2, statusHeight() + 2}; }

gui::Size kvApp::ClientSize() const {
  auto area = drawingArea();
  if (!area) return {};
  const gui::Size s = area->currentSize();
  // In an area of 800 x 600 with a status bar of 24 and a tool bar of 30 this gives 796 x 542; the
  // 4 is the frame's border on both sides.
  return {s.w - 4, s.h - statusHeight() - toolHeight() - 4};
}

kvApp& kvApp::Show() {
  if (Status() != 1) return *this;
  // The layout is done once; every later call only shows the window.
  if (lLaidOut) {
    kvDialog::Show();
    return *this;
  }
  // Set before the dialog class is called, so a Show() arriving in the meantime does not begin a
  // second layout.
  lLaidOut = true;
  // The dialog class shows the window and makes and shows the tool bar with it.
  kvDialog::Show();
  if (auto menu = Menu(); menu && menu->Status() != 1 && menu->hasMethod("Create")) {
    menu->send("Create");
    layoutFrame();
    // What the frame, the caption and the menu bar take of the window's height.
    nMnuHeight = currentSize().h - drawingArea()->currentSize().h;
  }
  // The status bar has to exist before ClientSize() is read, or its height would count as 0 and
  // the client area would reach under it.
  if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(Statusbar()); bar && bar->Status() != 1) bar->Create();
  const gui::Size client = ClientSize();
  OriginalDrawPos(Value::array({ClientPos().x, ClientPos().y}));
  OriginalDrawSize(Value::array({client.w, client.h}));
  OriginalWinPos(Value::array({currentPos().x, currentPos().y}));
  OriginalWinSize(Value::array({currentSize().w, currentSize().h}));
  if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(Statusbar()); bar && bar->Status() == 1) {
    bar->Show();
    // The frame reads the status bar's height: only a window with one gets it.
    oFrame = std::make_shared<kvAppFrame>();
    oFrame->Create(std::static_pointer_cast<gui::Window>(shared_from_this()), &client);
  }
  // Nil, the number 0 and an empty text each mean that there is no splash.
  if (!hSplashBmp.isNil() && !(hSplashBmp.isNumber() && hSplashBmp.num() == 0) &&
      !(hSplashBmp.isText() && hSplashBmp.text().empty()))
    ShowSplash();
  platform::gui::SetAppWindow(std::static_pointer_cast<platform::gui::Window>(shared_from_this()));
  SetFocus();
  return *this;
}

// The two sizes are not read; the layout always follows the drawing area as it is now.
kvApp& kvApp::DoResize(gui::Size, gui::Size) {
  if (!lBuild) {
    lBuild = true;
    return *this;
  }
  auto area = drawingArea();
  if (!area) return *this;
  const int frameState = getFrameState();
  // A minimised window, or a restored one whose area has no height yet, offers nothing to lay out,
  // so the children keep their last measures.
  if (frameState == 1 || (frameState == 3 && area->currentSize().h <= 0)) return *this;
  const gui::Size areaSize = area->currentSize();
  // The frame stays hidden while the bars move and is placed last, because its position and size
  // depend on their heights.
  if (oFrame) oFrame->hide();
  if (auto bar = asWindow(Toolbar()); bar && bar->Status() == 1) {
    const double h = toolHeight();
    // The tool bar hangs from the upper edge: with an area 600 high and a bar of 30 it stands at y
    // 570.
    bar->setPosAndSize({0, areaSize.h - h}, {areaSize.w, h});
  }
  if (auto bar = asWindow(Statusbar()); bar && bar->Status() == 1) {
    bar->setSize({areaSize.w, bar->currentSize().h}, true);
    if (Statusbar()->hasMethod("Configure")) Statusbar()->send("Configure");
  }
  if (oFrame) {
    const gui::Size client = ClientSize();
    oFrame->setPosAndSize({0, statusHeight()}, {client.w + 4, client.h + 4});
    oFrame->show();
  }
  // The old cascade corner belongs to the old size; the next dialog starts at the new upper left
  // corner.
  aDefChildPos = {0, 0};
  centreSplash();
  // The layer runs the window's resize callback on every size change itself.
  return *this;
}

void kvApp::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  if (code == gui::ev::Resize) {
    // The application window lays itself out; the dialog class's child resizing never runs.
    auto size = [](const Value& v) {
      // A value that is no pair of numbers becomes 0 x 0, which does no harm because DoResize()
      // ignores it.
      return v.isArray() && v.items().size() >= 2 ? gui::Size{v.items()[0].numOr(0), v.items()[1].numOr(0)}
                                                  : gui::Size{};
    };
    DoResize(size(mp1), size(mp2));
    return;
  }
  if (code == gui::ev::Paint && asWindow(oSplash) && asWindow(oSplash)->Status() == 1) DoSplashPaint();
  kvDialog::handleEvent(code, mp1, mp2);
}

void kvApp::widgetResized(int oldW, int oldH, int newW, int newH) {
  // The platform dialog's own layout only: the application window lays out the rest.
  kvBaseDialog::widgetResized(oldW, oldH, newW, newH);
  // Qt reports a first resize with an old size of -1, -1. That one is passed over, as is a call
  // without a change or before the window is created.
  if (oldW >= 0 && oldH >= 0 && (oldW != newW || oldH != newH) && Status() == 1)
    gui::runGuarded([this, oldW, oldH, newW, newH] {
      DoResize({double(oldW), double(oldH)}, {double(newW), double(newH)});
    });
}

// ---------------------------------------------------------------------------------------
// Splash

kvApp& kvApp::SetSplash(const platform::Value& bitmap, const platform::Value& seconds, const platform::Value& frame,
                        const platform::Value& dll) {
  // Only stores the settings; the splash appears with ShowSplash(). 3 seconds are kept as 300, the
  // unit handed to the timer, and anything but a number gives 0, which means no timer and a splash
  // that stays until it is destroyed.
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
  if (hSplashBmp.isNil() || (hSplashBmp.isText() && hSplashBmp.text().empty())) return *this;
  // A number is looked up as a bitmap resource, a text as the path of a bitmap file.
  return hSplashBmp.isNumber() ? ShowResSplash() : ShowDynSplash();
}

void kvApp::centreSplash() {
  auto splash = asWindow(oSplash);
  if (!splash || splash->Status() != 1) return;
  const gui::Point cp = ClientPos();
  const gui::Size cs = ClientSize(), ss = splash->currentSize();
  // Truncation keeps the coordinates whole. A splash of 404 x 304 in a client area of 796 x 542 at
  // {2, 26} stands at {198, 145}.
  splash->setPos({cp.x + std::trunc((cs.w - ss.w) / 2), cp.y + std::trunc((cs.h - ss.h) / 2)});
}

void kvApp::placeSplash(const gui::WindowPtr& splash, const gui::WindowPtr& inner) {
  // centreSplash() works on oSplash, so it has to be set first.
  oSplash = splash;
  centreSplash();
  splash->show();
  if (inner) inner->show();
  if (nSplashTime > 0) {
    // The splash goes one interval after it was shown, on the GUI thread: the timer's first
    // run is its start, the second closes whatever splash is current then.
    auto timer = std::make_shared<platform::Timer>();
    // The list keeps the timer alive after this method returns and lets destroy() stop it.
    aSplashTimers.push_back(timer);
    // The callback holds weak pointers, so a waiting timer keeps neither the application window
    // nor itself alive.
    std::weak_ptr<gui::Window> weak = shared_from_this();
    std::weak_ptr<platform::Timer> weakTimer = timer;
    SplashHandler(1);
    timer->start(int(nSplashTime), [weak, weakTimer] {
      auto app = std::dynamic_pointer_cast<kvApp>(weak.lock());
      if (!app) return;
      app->SplashHandler(2);
      if (auto t = weakTimer.lock()) std::erase(app->aSplashTimers, t);
    }, true);
  }
}

kvApp& kvApp::SplashHandler(int runs) {
  if (runs >= 2) DoSplashDestroy();
  return *this;
}

kvApp& kvApp::ShowResSplash() {
  auto area = drawingArea();
  if (!area || hSplashBmp.num() <= 0) return *this;
  const int id = int(hSplashBmp.num());
  // Loaded to learn the size and to find out whether the bitmap exists; the control itself gets
  // the number.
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
  // The cargo lets DoSplashDestroy() find the inner control. As it is no bitmap, DoSplashPaint()
  // leaves this kind of splash alone.
  frame->cargo = Value(platform::ObjectPtr(inner));
  placeSplash(frame, inner);
  return *this;
}

kvApp& kvApp::ShowDynSplash() {
  auto area = drawingArea();
  if (!area || !hSplashBmp.isText() || hSplashBmp.text().empty()) return *this;
  const std::string path = hSplashBmp.text();
  // With an error code the file test answers false for a path it cannot examine instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return *this;
  auto bitmap = std::make_shared<gui::VygBitmap>();
  if (!bitmap->loadFile(path)) return *this;
  double w = bitmap->xSize(), h = bitmap->ySize();
  // A bitmap of 400 x 300 gets a control of 408 x 308 with the frame and 404 x 304 without it.
  if (lSplashFrame) w += 4, h += 4;
  auto splash = std::make_shared<gui::VygStatic>(area, nullptr, gui::Point{0, 0}, gui::Size{w + 4, h + 4}, Value(),
                                                 false);
  splash->type = 12;
  splash->clipSiblings = true;
  // The application holds the splash and the splash holds this block, so a shared pointer here
  // would close a circle and neither would be freed.
  std::weak_ptr<gui::Window> weak = shared_from_this();
  splash->on.paint = [weak](const Args&) {
    if (auto app = std::dynamic_pointer_cast<kvApp>(weak.lock())) app->DoSplashPaint();
    return Value();
  };
  // Stored before create(), so that the first paint already finds the bitmap.
  splash->cargo = Value(platform::ObjectPtr(bitmap));
  splash->create();
  placeSplash(splash, nullptr);
  return *this;
}

kvApp& kvApp::DoSplashPaint() {
  auto splash = asWindow(oSplash);
  if (!splash || splash->Status() != 1 || !splash->cargo.isObject()) return *this;
  auto bitmap = std::dynamic_pointer_cast<gui::VygBitmap>(splash->cargo.object());
  if (!bitmap || bitmap->isEmpty()) return *this;
  const gui::Size s = splash->currentSize();
  // The target follows the control's present size, and the whole bitmap is scaled into it; the
  // frame leaves a margin of 2.
  const std::array<double, 4> target =
      lSplashFrame ? std::array<double, 4>{2, 2, s.w - 4, s.h - 4} : std::array<double, 4>{0, 0, s.w, s.h};
  auto ps = splash->lockPS();
  if (!ps) return *this;
  ps->bitmap(*bitmap, target, std::array<double, 4>{0, 0, double(bitmap->xSize()), double(bitmap->ySize())});
  splash->unlockPS(ps);
  return *this;
}

// Can be called again without effect, since oSplash is empty afterwards. The inner control of a
// framed resource splash goes before its frame.
kvApp& kvApp::DoSplashDestroy() {
  if (auto s = asWindow(oSplash); s && s->Status() == 1) {
    s->hide();
    if (auto inner = asWindow(s->cargo.isObject() ? s->cargo.object() : nullptr); inner && inner->Status() == 1)
      inner->destroy();
    s->destroy();
  }
  oSplash = nullptr;
  return *this;
}

void kvApp::destroy() {
  if (Status() != 1) return;
  // The children are destroyed outright, without the EndDialog() that closeWindow() uses, so none
  // of them is asked.
  for (const auto& w : GetChildList())
    if (w->Status() == 1 && w != oFrame) w->destroy();
  // The tooltip dispatcher ends with the application window; nothing waits for it.
  if (oDispatch) oDispatch->StopExecute(true);
  DoSplashDestroy();
  // Stopped before the window goes, so that no waiting callback runs against it.
  for (const auto& t : aSplashTimers) t->stop();
  aSplashTimers.clear();
  kvDialog::destroy();
  oFrame.reset();
  // An ended application window is no longer the one dialogs centre over and status
  // messages go to: the next application object, or the stand-in, takes its place.
  const auto self = std::static_pointer_cast<gui::Window>(shared_from_this());
  // self holds the object through both calls while other references to it are dropped.
  gui::WithdrawAppWindow(self);
  forgetApp(self);
}

// The window is only constructed and registered here; the caller still has to call create() and
// then Show(). An appMode that is no number counts as 0.
std::shared_ptr<kvApp> newApp(const Value& posOrSize, const Value& size, const Value& presParam, const Value& appMode) {
  gui::Point pos;
  gui::Size sz;
  kvApp::placement(posOrSize, size, pos, sz);
  const int mode = appMode.isNumber() ? int(appMode.num()) : 0;
  auto app = std::make_shared<kvApp>(gui::AppDesktop(), nullptr, pos, sz, presParam, false, mode);
  app->Init();
  return app;
}

std::shared_ptr<kvApp> INITMDIAPP(const Value& posOrSize, const Value& size, const Value& presParam) {
  return newApp(posOrSize, size, presParam, Value(3));
}

const platform::ClassInfo& KVAPP() { return kvApp::staticClassInfo(); }

// Takes position and size as given, without placement() and its defaults.
std::shared_ptr<kvApp> newApp(platform::gui::Point pos, platform::gui::Size size, int appMode) {
  auto app = std::make_shared<kvApp>(platform::gui::AppDesktop(), nullptr, pos, size, platform::Value(), true,
                                     appMode);
  app->Init();
  return app;
}

}  // namespace vexa2
