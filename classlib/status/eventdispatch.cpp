/*
 * Shows and hides tooltips by polling the last GUI event from a timer instead of hooking into the
 * windows. Each pass works out which control the event belongs to and compares it with the
 * controls remembered from earlier passes, held as weak references so that they can go away at any
 * time. Resting on one control long enough shows its tip; moving on, a click or key, or the end of
 * the display time hides it. STARTDISPATCH creates the single dispatcher and has its timer started
 * on the GUI thread.
 */
#include "classlib/status/eventdispatch.h"

#include <chrono>

#include "classlib/appsvc/objhelpers.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/gui/threads.h"

namespace vexa2 {

using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr int kPassHs = 10;

// The window's tooltip: the Tooltip method's text, or the TooltipText member's.
std::string tipText(const ObjectPtr& w, bool member) {
  if (!w) return {};
  if (member) {
    if (!w->hasMember("TooltipText")) return {};
    Value v = w->send("TooltipText");
    return v.isText() ? v.text() : std::string();
  }
  if (!w->hasMethod("Tooltip")) return {};
  Value v = w->send("Tooltip");
  return v.isText() ? v.text() : std::string();
}

ObjectPtr parentOf(const ObjectPtr& o) {
  auto w = asWindow(o);
  return w ? ObjectPtr(w->parent()) : nullptr;
}
}  // namespace

kvEventDispatch::kvEventDispatch() : cFont_("8.Arial") {}

kvEventDispatch::~kvEventDispatch() {
  // The timer's callback uses this object, so it must not fire any more once the object goes away.
  if (timer_) timer_->stop();
}

std::string kvEventDispatch::font() const {
  std::lock_guard lock(m_);
  return cFont_;
}

void kvEventDispatch::setFont(std::string f) {
  std::lock_guard lock(m_);
  cFont_ = std::move(f);
}

// Seconds on both paths: a virtual time of 250 gives 2.5. The steady clock keeps changes of the
// system time out of the delays.
double kvEventDispatch::now() const {
  if (platform::virtualTime()) return platform::virtualNow() / 100.0;
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void kvEventDispatch::Execute() {
  // started_ is never cleared here, so a second call does nothing, even after a stop. A call made
  // while the stop flag is set leaves it clear and can be repeated later.
  if (started_ || lStopExecute) return;
  started_ = true;
  timer_ = std::make_unique<platform::Timer>();
  timer_->start(kPassHs, [this] { Pass(); });
}

bool kvEventDispatch::StopExecute(std::optional<bool> stop) {
  if (stop) lStopExecute = *stop;
  if (lStopExecute && timer_) {
    // The timer and the tip window are handled on the GUI thread; a call from another thread posts
    // the work there and returns without waiting.
    auto end = [this] {
      if (timer_) timer_->stop();
      hideTip();
    };
    if (gui::isGuiThread()) end();
    else gui::postToGui(end);
  }
  return lStopExecute;
}

void kvEventDispatch::Pass() {
  if (lStopExecute) {
    if (timer_) timer_->stop();
    return;
  }
  const gui::QueuedEvent e = gui::lastEvent();
  ObjectPtr target = e.target;
  // The inner window is resolved first, because its parent may itself be a static that the next
  // step maps to its control.
  if (isA(target, "VygIWindow")) target = parentOf(target);
  // The inner static of a control stands for the control (a click on it as well as a
  // motion, so the click keeps that control quiet).
  if (isA(target, "VygStatic")) {
    if (ObjectPtr p = parentOf(target); p && p->hasMethod("Tooltip")) target = p;
  }
  // The tip window's own events are none of the user's input.
  if (!target || (oTip && target == oTip)) return;
  // A control whose tip was ended by a click or key stays quiet until a motion over some other
  // target clears the block.
  if (auto blocked = oBlockedVYG.lock(); blocked && blocked == target) return;

  if (e.code == gui::ev::Motion) {
    oBlockedVYG.reset();
    if (!lTooltip) {
      if (oLastTipVYG.lock()) {
        hideTip();
        oLastTipVYG.reset();
        startTime_ = shownTime_ = 0;
      }
      return;
    }
    ObjectPtr lastTip = oLastTipVYG.lock();
    // Moving onto a child of the window whose tip is showing keeps the tip as it is.
    if (lastTip && parentOf(target) == lastTip) return;
    ObjectPtr lastMotion = oLastMotionVYG.lock();
    // The Tooltip method is tried before the TooltipText member. The first pass over a new target
    // fails the test for both and only remembers it below, so waiting starts with the second pass.
    for (bool member : {false, true}) {
      if (!lastMotion || target != lastMotion || tipText(target, member).empty()) continue;
      if (target != lastTip) {
        const double sensitivity = nTipSensitivity;
        // With a sensitivity of 0.5 and the clock started at 10.0, the tip appears on the first
        // pass later than 10.5. A sensitivity of 0 needs no clock and shows it right away.
        if (startTime_ == 0 && sensitivity > 0) {
          startTime_ = now();
        } else if (sensitivity == 0 || now() - startTime_ > sensitivity) {
          aLastMotionPos = e.mp1.isArray() && e.mp1.items().size() >= 2
                               ? gui::Point{e.mp1.items()[0].numOr(), e.mp1.items()[1].numOr()}
                               : gui::Point{};
          showTip(member);
          shownTime_ = now();
        }
      } else {
        const double duration = nTipDuration;
        // A duration of 0 leaves the tip up until some event ends it. After the time is over
        // oLastTipVYG stays set, so the tip does not come back while the pointer rests on the same
        // control.
        if (duration > 0 && shownTime_ > 0 && now() - shownTime_ > duration) {
          hideTip();
          shownTime_ = 0;
        }
        startTime_ = 0;
      }
      return;
    }
    oLastMotionVYG = target;
    oLastTipVYG.reset();
    startTime_ = shownTime_ = 0;
    hideTip();
    return;
  }
  // Paint events and codes from User upwards do not end a tip.
  if (e.code != gui::ev::Paint && lTooltip && e.code < gui::ev::User) {
    if (target == oLastTipVYG.lock()) oBlockedVYG = target;
    oLastMotionVYG.reset();
    startTime_ = shownTime_ = 0;
    hideTip();
  }
}

void kvEventDispatch::showTip(bool textMember) {
  if (lTipIsShown) return;
  auto window = asWindow(oLastMotionVYG.lock());
  if (!window) return;
  DisplayToolTip(window, textMember);
  lTipIsShown = true;
  oLastTipVYG = window;
  oBlockedVYG.reset();
}

// The pointer to the destroyed window is kept on purpose: Pass needs it to recognise events of
// that window that are still to be seen.
void kvEventDispatch::hideTip() {
  if (!lTipIsShown) return;
  if (oTip && oTip->Status() == 1) oTip->destroy();
  lTipIsShown = false;
}

void kvEventDispatch::DisplayToolTip(const gui::WindowPtr& window, bool textMember) {
  gui::Point pos = CALCABSOLUTEPOSITION(aLastMotionPos, window);
  // The y axis points up, so this puts the tip to the right of and below the pointer. A pointer at
  // {100, 10} gives {120, 0}, because the -10 is raised to the desktop's lower edge.
  pos.x += 20;
  pos.y -= 20;
  if (pos.y < 0) pos.y = 0;
  // A tooltip that is no text gives nothing to show.
  const std::string text = tipText(window, textMember);
  if (text.empty()) return;
  // The tip window is made anew for each tip (a destroyed window is not created again).
  oTip = std::make_shared<gui::VygStatic>(gui::AppDesktop(), nullptr, pos, gui::Size{5, 5},
                                          Value::array({Value::array({gui::pp::Font, font()})}), true);
  oTip->type = 8;
  oTip->create();
  PaintTheTip(pos, text);
}

void kvEventDispatch::PaintTheTip(gui::Point pos, const std::string& text) {
  if (!oTip || oTip->Status() != 1) return;
  std::vector<std::string> lines;
  // Lines are split at carriage returns only, and a trailing one adds an empty last line. At least
  // one line always results, which the cut to a single line below relies on.
  for (std::size_t at = 0;;) {
    const std::size_t cr = text.find('\r', at);
    lines.push_back(text.substr(at, cr == std::string::npos ? std::string::npos : cr - at));
    if (cr == std::string::npos) break;
    at = cr + 1;
  }
  if (nMode == 1) lines.resize(1);
  oTip->setFontCompoundName(font());
  // The text is measured first and drawn with a second lock, after the window has taken its final
  // size.
  auto ps = oTip->lockPS();
  if (!ps) return;
  double widest = 0, lineHeight = 0;
  for (const auto& line : lines) {
    const auto box = ps->queryTextBox(line);
    if (box[2].x - box[0].x > widest) {
      widest = box[2].x - box[0].x;
      lineHeight = box[0].y - box[1].y;
    }
  }
  // Text without any width left the height at 0, so a sample letter supplies it.
  if (lineHeight == 0) lineHeight = ps->queryTextBox("X")[0].y - ps->queryTextBox("X")[1].y;
  oTip->unlockPS(ps);
  const double n = static_cast<double>(lines.size());
  // Two lines with a widest of 100 and a height of 14 give 108 by 32. The first line is then drawn
  // at height 18 and the second at 4, counted from the bottom.
  const gui::Size size{widest + 8, lineHeight * n + 4};
  const double desktopW = gui::AppDesktop()->currentSize().w;
  if (pos.x + size.w > desktopW) {
    // A tip 108 wide at x 950 on a desktop 1000 wide is shifted left to 892.
    pos.x = desktopW - size.w;
    oTip->setPos(pos, false);
  }
  oTip->setSize(size, false);
  ps = oTip->lockPS();
  if (!ps) return;
  ps->setAttrArea(Value::array({nTipBgColor.load()}));
  ps->setAttrLine(Value::array({-56}));
  ps->box({0, 0}, {size.w - 1, size.h - 1}, gui::gra::FillOutline);
  ps->setAttrString(Value::array({-56}));
  for (std::size_t i = 0; i < lines.size(); ++i)
    ps->stringAt({3, (n - double(i + 1)) * lineHeight + 4}, lines[i]);
  oTip->unlockPS(ps);
}

gui::Point CALCABSOLUTEPOSITION(gui::Point pos, const gui::WindowPtr& window) {
  gui::Point r = pos;
  if (!window) return r;
  const gui::Point wp = window->currentPos();
  // A negative y counts from the top of the desktop: -5 with a desktop height of 800 and a window
  // height of 100 gives 695. The parents' positions are not added in this case.
  if (r.y < 0) {
    r.y = gui::AppDesktop()->currentSize().h + r.y - window->currentSize().h;
    r.x -= 10;
    return r;
  }
  // A tool bar button's tip hangs below the window holding the button.
  if (window->isDerivedFrom("kvTbButton")) r.y = -3;
  else if (window->isDerivedFrom("kvTbButtonBMP")) r.y = -6;
  else r.y += wp.y;
  r.x += wp.x;
  // Adds up the offsets of all windows below the desktop. The point {5, 5} in a window at {10,
  // 20}, whose parent stands at {100, 200}, becomes {115, 225}.
  for (gui::WindowPtr p = window->parent(); p && p != gui::AppDesktop(); p = p->parent()) {
    const gui::Point pp = p->currentPos();
    r.x += pp.x;
    r.y += pp.y;
  }
  return r;
}

const platform::ClassInfo& kvEventDispatch::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvEventDispatch")
          .method("StopExecute", platform::MessageFn([](platform::Object& o, const platform::Args& a) {
                    return Value(dynamic_cast<kvEventDispatch&>(o).StopExecute(optLogical(a[0])));
                  }))
          .done();
  return info;
}

std::shared_ptr<kvEventDispatch> STARTDISPATCH() {
  static const std::shared_ptr<kvEventDispatch> dispatcher = [] {
    auto d = std::make_shared<kvEventDispatch>();
    // The start may wait in the GUI queue; a weak reference lets it do nothing if the dispatcher
    // is gone by then.
    std::weak_ptr<kvEventDispatch> weak = d;
    auto start = [weak] {
      if (auto dd = weak.lock()) {
        APPTOOLTIP();
        dd->Execute();
      }
    };
    if (gui::isGuiThread()) start();
    else gui::postToGui(start);
    return d;
  }();
  return dispatcher;
}

namespace {
gui::WindowPtr& appTooltip() {
  static gui::WindowPtr tip;
  return tip;
}
}  // namespace

gui::WindowPtr APPTOOLTIP() {
  gui::WindowPtr& tip = appTooltip();
  // The window is created only on the GUI thread. Other threads get nullptr until that has
  // happened.
  if (!tip && gui::isGuiThread()) {
    auto s = std::make_shared<gui::VygStatic>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{5, 5},
                                              Value::array({Value::array({gui::pp::Bg, -57}),
                                                            Value::array({gui::pp::Fg, -56})}),
                                              false);
    s->type = 8;
    s->create();
    tip = s;
  }
  return tip;
}

void RELEASEAPPTOOLTIP() {
  // The shared pointer is emptied before the window is destroyed, so nobody can fetch the dying
  // window; the next APPTOOLTIP call makes a new one.
  if (gui::WindowPtr tip = std::move(appTooltip())) tip->destroy();
  appTooltip() = nullptr;
}

}  // namespace vexa2
