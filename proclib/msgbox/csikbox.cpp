#include "proclib/msgbox/csikbox.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/appwin/kvapp.h"
#include "proclib/msgbox/appwindow.h"
#include "proclib/msgbox/progressplace.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/gui/threads.h"
#include "platform/text/numbers.h"

namespace kerno {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

namespace {

constexpr long kLightGrey = 15;
constexpr long kBarBackground = -34;  // the window background
constexpr long kBarColour = -30;      // the highlight colour
constexpr int kTextCentred = 1 | 4;
constexpr int kRecessedBox = 13;

std::mutex& factoryMutex() {
  static std::mutex m;
  return m;
}
CsikboxViewFactory& factorySlot() {
  static CsikboxViewFactory f;
  return f;
}

Value withCsikLook(Value pp) {
  if (!pp.isArray()) pp = Value::array();
  pp.items().push_back(Value::array({gui::pp::Bg, kLightGrey}));
  pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

gui::WindowPtr windowOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::Window>(v.object()) : nullptr;
}

// Set by a test before it makes its windows; read where the window's loop runs (toScreen on
// the GUI thread, the phase's times on the thread of its loop).
ScreenStepClock& screenClockSlot() {
  static ScreenStepClock c;
  return c;
}
double screenStepNow() {
  if (const ScreenStepClock& c = screenClockSlot()) return c();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The whole percentage of n out of the total.
int wholePercent(double n, double total) { return total > 0 ? int(std::floor(n / total * 100)) : 0; }

}  // namespace

// Every progress window opens the same way: centred over the main window's work area (below
// its menu bar, above its status bar), inside it where it fits, whatever it was placed on
// before. Without a main window it keeps its place.
void placeProgressWindow(gui::Window& w) {
  auto app = std::dynamic_pointer_cast<vexa2::kvApp>(vexa2::GETAPP());
  if (!app || app.get() == &w || app->Status() != 1 || w.Status() != 1) return;
  auto area = app->drawingArea();
  if (!area) return;
  const gui::Point at = vexa2::GETABSOLUTEPOS(area, app->ClientPos());
  const gui::Size room = app->ClientSize(), size = w.currentSize();
  // A window larger than the area keeps its upper left corner inside it.
  const double x = std::max(at.x, at.x + std::trunc((room.w - size.w) / 2));
  const double y = std::min(at.y + room.h - size.h, at.y + std::trunc((room.h - size.h) / 2));
  // Compared and moved on the desktop: a window made for a form is a window of its own on
  // the screen, whose place in its parent's terms is no place on the screen.
  if (const gui::Point now = w.desktopPos(); x != now.x || y != now.y) w.setDesktopPos({x, y});
  w.openWherePlaced();  // centred on the main window already, on its work area
}

ScreenStepClock setScreenStepClock(ScreenStepClock clock) {
  std::swap(screenClockSlot(), clock);
  return clock;
}

CsikboxViewFactory setCsikboxViewFactory(CsikboxViewFactory f) {
  std::lock_guard lock(factoryMutex());
  std::swap(factorySlot(), f);
  return f;
}

// ---------------------------------------------------------------- the window

csikboxWindow::csikboxWindow(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size,
                             Value presParam, bool visible)
    : kvDialog(std::move(parent), std::move(owner), pos, size, withCsikLook(std::move(presParam)), visible) {
  kiiro = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{10, 35}, gui::Size{300, 25});
  kiiro->options = kTextCentred;
  kiiro->AutoAccelerator(Value(false));  // a text line, no hot letter
  keret = std::make_shared<vexa2::kvStatic>(nullptr, nullptr, gui::Point{10, 10}, gui::Size{300, 20});
  keret->type = kRecessedBox;
  // Nobody closes it but its caller.
  on.close = [](const Args&) { return Value(); };
  escClose = false;
  taskList = false;
  sysMenu = false;
  lSysMenu = false;
  titleBar = true;
  minButton = false;
  maxButton = false;
}

gui::Window& csikboxWindow::create() {
  if (Status() == 1) return *this;
  Center();
  kvDialog::create();
  if (Status() != 1) return *this;
  if (auto area = drawingArea()) {
    area->setColorBG(kLightGrey);
    kiiro->Create(area, area);
    keret->Create(area, area);
  }
  ops = std::make_shared<gui::PresSpace>(keret);
  placeProgressWindow(*this);
  Show();
  // The loop that opened it holds the thread from here on.
  gui::showNow(*this);
  return *this;
}

const platform::ClassInfo& csikboxWindow::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("csikbox", {&kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the handle

bool CsikboxLabel::put(const std::string& text) {
  const bool changed = text != caption_;
  caption_ = text;
  if (owner_->win_) owner_->win_->kiiro->setCaption(text);
  if (owner_->view_) owner_->view_->setLabel(text);
  return changed;
}

void CsikboxLabel::setCaption(const std::string& text, bool now) {
  if (put(text) && now) owner_->toScreen(true);
}

CSIKBOX::CSIKBOX(const Value& parent, const Value& owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, const Value& presParam, bool visible)
    : ido_(screenStepNow()) {
  CsikboxViewFactory f;
  {
    std::lock_guard lock(factoryMutex());
    f = factorySlot();
  }
  if (f) view_ = f();
  // Windows exist only in a GUI application, on its thread.
  if (gui::isGuiThread()) {
    gui::WindowPtr p = windowOf(parent), o = windowOf(owner);
    if (!p) p = liveAppWindow();
    if (!o) o = liveAppWindow();
    win_ = std::make_shared<csikboxWindow>(p, o, pos.value_or(gui::Point{100, 100}),
                                           size.value_or(gui::Size{330, 100}), presParam, visible);
  }
}

CSIKBOX::~CSIKBOX() {
  if (open_) bezar();
}

CSIKBOX& CSIKBOX::create() {
  open_ = true;
  if (win_) win_->create();
  if (view_) view_->open();
  return *this;
}

void CSIKBOX::showTitle(const std::string& text, bool now) {
  title_ = text;
  // A title the bar's move changes goes to the window with the bar, when it reaches the
  // screen: under a window manager each one is a redraw of the frame.
  titleDue_ = !now;
  if (win_ && now) win_->setTitle(text);
  if (view_) view_->setTitle(text);
}

void CSIKBOX::settitle(const std::string& text, bool now) {
  showTitle(text, now);
  if (now) toScreen(true);
}

CSIKBOX& CSIKBOX::indul(std::optional<double> total, const std::optional<std::string>& title, bool now) {
  if (!title) {
    showTitle("Türelem, dolgozom...");
  } else {
    std::string t = *title;
    if (!t.empty() && t.back() == '%') {
      t.pop_back();
      szaz_ = true;
      fszov_ = t;
    }
    showTitle(t);
  }
  ido_ = screenStepNow();
  if (total) vege_ = *total;
  clearBar();
  barDue_ = -1;
  epoz_ = -1;
  titlePercent_ = -1;
  stepOnly_ = !now;
  toScreen(now);
  return *this;
}

void CSIKBOX::clearBar() {
  if (!win_ || !win_->ops || win_->Status() != 1) return;
  auto& ps = *win_->ops;
  ps.setAttrArea(Value::array({kBarBackground, Value(), Value(), Value(), 0}));
  ps.box({1, 1}, {win_->keret->currentSize().w - 2, 18}, gui::gra::Fill);
  ps.setAttrArea(Value::array({kBarColour}));
}

// The bar is drawn when the window is put on the screen, not at every move: each would be
// a fill of the frame that nobody sees (and a paint of the window at the next event let
// through).
void CSIKBOX::drawDueBar() {
  if (barDue_ < 0) return;
  drawBar(barDue_);
  barDue_ = -1;
}

void CSIKBOX::drawBar(int x) {
  if (!win_ || !win_->ops || win_->Status() != 1) return;
  win_->ops->box({1, 1}, {double(x), 18}, gui::gra::Fill);
}

// The caller's loop holds the GUI thread, so what the window shows is put on the screen
// here: the title with its percentage and the bar would otherwise wait for the loop's end
// (the one event let through at a whole ten may be none of their paints).
void CSIKBOX::toScreen(bool now) {
  if (!win_ || win_->Status() != 1 || !gui::isGuiThread()) return;
  const double at = screenStepNow();
  if (!now && at - shownAt_ < kScreenStepMs) return;
  shownAt_ = at;
  drawDueBar();
  if (titleDue_) win_->setTitle(title_);
  titleDue_ = false;
  gui::showNow(*win_);
  if (view_) view_->onScreen();
}

std::string CSIKBOX::timeText(double n) const {
  // On the steady clock: a phase that passes midnight, or during which the machine's clock
  // is set, goes on counting the seconds it has run.
  const double spent = std::max(0.0, (screenStepNow() - ido_) / 1000);
  const long e = long(spent);
  const int p = wholePercent(n, vege_);
  // Nothing is known of the rest while no whole per cent is done.
  const long r = p > 0 ? long(spent * (100 - p) / p) : 0;
  return "Eltelt idő: " + platform::STR(double(e / 60), 3) + ":" + platform::STRZERO(double(e % 60), 2) +
         "   Hátralévő idő: " + platform::STR(double(r / 60), 3) + ":" + platform::STRZERO(double(r % 60), 2);
}

bool CSIKBOX::halad(double n, const std::optional<std::string>& text) {
  // A long loop keeps the status bar's busy indicator alive.
  platform::heartbeat();
  pos_ = n;
  const int x = vege_ > 0 ? int(std::min(std::floor(n / vege_ * kCsikScale), double(kCsikMaxX))) : kCsikMaxX;
  const int p = wholePercent(n, vege_);
  // At the bar's last pixel the percentage still goes on to the end's 100.
  if (x == epoz_ && !(szaz_ && x == kCsikMaxX && p != titlePercent_)) return true;
  const bool first = epoz_ < 0;
  epoz_ = x;
  std::optional<std::string> line = text;
  if (kellido) line = timeText(n);
  // Without a text the line keeps what it shows; a new one shows at once, with the bar.
  const bool newLine = line && kiiro.put(*line);
  if (szaz_ && p != titlePercent_) {
    titlePercent_ = p;
    showTitle(fszov_ + platform::STR(double(p), 3) + " %", false);
  }
  barDue_ = std::max(barDue_, x);
  toScreen(!stepOnly_ && (first || newLine || x >= kCsikMaxX));
  if (view_) view_->setBar(long(n), long(vege_), szaz_ ? p : -1);
  if (p % 10 == 0) {
    // An event pending now, not a wait for one: with nothing to handle, idling a hundredth
    // of a second at each move of a whole ten added a third of a second to every phase.
    if (gui::isGuiThread()) gui::processOnePending(0);
    if (view_) view_->pumpOneEvent();
  }
  return true;
}

void CSIKBOX::bezar() {
  if (!open_) return;
  open_ = false;
  if (win_) {
    win_->destroy();
    win_->EndDialog();
  }
  if (view_) view_->close();
  if (gui::isGuiThread()) {
    if (auto app = liveAppWindow(); app->Status() == 1 && app->hasMethod("setfocus")) app->send("setfocus");
  }
}

}  // namespace kerno
