/*
 * Lays out the strip of items along the bottom of a dialog and drives the text of its message
 * area. Create measures the height, makes the window and hands over to Resize, which walks the
 * item stack from right to left and creates the item windows that are still missing; an item added
 * later therefore appears only after another layout. SetMessage writes to the message item. A
 * timed text also starts the kvStatusThread timer, whose Execute calls SetMessage without
 * arguments to bring cStaticMsg back. The bar owns that timer object, which in turn holds only a
 * weak pointer to the bar.
 */
#include "classlib/status/kvstatusbar.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/guicall.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/status/kvitem.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"
#include "platform/gui/threads.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr const char* kBarFont = "10.Arial";
// Ten characters as tall as the font gets: accented capitals and descenders.
constexpr const char* kHeightSample = "ÄÜWQqg&g~g";
constexpr double kGap = 5;

// Null when the window is no status item. AddItem refuses such a window, which is why Resize and
// GetItem use the result without a test.
kvStatusItem* statusItem(const gui::WindowPtr& w) { return dynamic_cast<kvStatusItem*>(w.get()); }

// The parent a bar is made for: the application object when none is given.
ObjectPtr barParent(ObjectPtr parent) { return parent ? parent : GETAPP(); }

// Null for a parent that is no kvDialog; the constructor turns that into usable_ = false, and
// Create then does nothing.
gui::WindowPtr dialogWindow(const ObjectPtr& parent) {
  return isA(parent, "kvDialog") ? asWindow(parent) : nullptr;
}

// The width of the area the bar lies along: the dialog's drawing area.
double areaWidth(const gui::WindowPtr& dialog) {
  if (auto d = std::dynamic_pointer_cast<gui::VygDialog>(dialog); d && d->drawingArea())
    return d->drawingArea()->currentSize().w;
  return dialog ? dialog->currentSize().w : 0;
}
}  // namespace

// Measuring needs a created window (Status 1), so each caller brings its own fallback: 28 in the
// constructor, the present height in Create. With corners at y 12 and y -4 the result is 12 + 4 +
// 4 = 20.
std::optional<double> statusBarTextHeight(const gui::WindowPtr& parent) {
  if (!parent || parent->Status() != 1) return std::nullopt;
  auto ps = parent->lockPS();
  if (!ps) return std::nullopt;
  ps->setFont(kBarFont);
  const auto box = ps->queryTextBox(kHeightSample);
  // Pairs with the lockPS above; a return added between the two would leave the presentation space
  // locked.
  parent->unlockPS(ps);
  return box[0].y - box[1].y + 4;
}

// --- kvStatusThread ---

kvStatusThread::kvStatusThread(const std::shared_ptr<kvStatusBar>& bar, int sleepHs) : wSleep(sleepHs), oSBar(bar) {}

// The timer's callback captures this, so it must be stopped before the object goes.
kvStatusThread::~kvStatusThread() { Stop(); }

kvStatusThread& kvStatusThread::SetSleep(int sleepHs) {
  // Read by Start only: a wait already running keeps its old length.
  wSleep = sleepHs;
  return *this;
}

kvStatusThread& kvStatusThread::Start() {
  if (!timer_) timer_ = std::make_unique<platform::Timer>();
  // False exactly while a restore is pending; Stop and Execute set it back to true.
  lTerminated = false;
  timer_->start(wSleep, [this] { Execute(); }, true);
  return *this;
}

void kvStatusThread::Stop() {
  if (timer_) timer_->stop();
  lTerminated = true;
}

void kvStatusThread::Execute() {
  lTerminated = true;
  // A bar that is gone is skipped. Without a text SetMessage shows the static message and starts
  // no new wait, so the chain ends here.
  if (auto bar = oSBar.lock()) bar->SetMessage();
}

// --- kvStatusBar ---

kvStatusBar::kvStatusBar(ObjectPtr parent)
    : kvStatic(dialogWindow(barParent(parent)), nullptr, {0, 0}, {0, 28},
               Value::array({Value::array({gui::pp::Bg, -34}), Value::array({gui::pp::Font, kBarFont})}), false) {
  // Worked out a second time because the base class was given only a temporary result; parent may
  // be moved from now that the base is built.
  const gui::WindowPtr dlg = dialogWindow(barParent(std::move(parent)));
  usable_ = dlg != nullptr;
  if (usable_) {
    const double h = statusBarTextHeight(dlg).value_or(28);
    setSize({dlg->currentSize().w, h}, false);
  }
  kvTooltip::Init();
  kvContainer::Init();
  nHeight = currentSize().h;
}

kvStatusBar::~kvStatusBar() {
  if (oThread) oThread->Stop();
}

gui::WindowPtr kvStatusBar::dialog() const { return parent(); }

kvStatusBar& kvStatusBar::Create() {
  if (!usable_) return *this;
  const gui::WindowPtr dlg = dialog();
  if (!dlg) return *this;
  if (Status() != 1) {
    // Measured again: the constructor falls back to 28 when the dialog has no window yet, and by
    // now it may have one.
    const double h = statusBarTextHeight(dlg).value_or(currentSize().h);
    const double w = areaWidth(dlg);
    kvStatic::Create(dlg, nullptr, gui::Point{0, 0}, gui::Size{w, h});
    if (Status() != 1) return *this;
    kvContainer::Create();
    // The separator below is placed by this height: y counts upwards, so in a bar of height 20 the
    // line sits at y 19.
    nHeight = currentSize().h;
    auto owner = std::dynamic_pointer_cast<kvDialog>(dlg);
    const int mode = owner ? owner->AppMode() : 0;
    if (mode > 0) {
      // Has to come before Repaint, which creates the window of the new message item.
      BuildStatusMsg();
    } else if (ObjectPtr(dlg) != GETAPP()) {
      // An ordinary dialog gets a recessed line along the bar's top edge.
      oLine = std::make_shared<kvStatic>(shared_from_this(), nullptr, gui::Point{0, nHeight - 1}, gui::Size{w, 2});
      oLine->type = 17;
      oLine->Create();
    }
  }
  // These two steps also run when the bar exists already, so a repeated Create lays it out again
  // and replaces the static message.
  Repaint();
  SetMessage(Value(""), Value(0));
  return *this;
}

void kvStatusBar::destroy() {
  if (oThread) oThread->Stop();
  kvStatic::destroy();
}

void kvStatusBar::widgetResized(int oldW, int oldH, int newW, int newH) {
  kvStatic::widgetResized(oldW, oldH, newW, newH);
  if (oldW != newW || oldH != newH) Resize();
}

// Gives each item its place from the right end leftwards; the first item gets what is left.
// Example: W 400, H 20, grip on, declared widths 100 and 50 behind the message item. X starts at
// 400 - 18 = 382, the last item goes to 382 - 55 = 327, the middle one to 327 - 105 = 222, and the
// message item runs from 2 with a width of 222 - 5 = 217.
kvStatusBar& kvStatusBar::Resize() {
  if (Status() != 1) return *this;
  const gui::Size size = currentSize();
  const double W = size.w, H = size.h;
  // Hidden first and shown again at the end only if lGrap is on and the frame state allows it;
  // this is how a grip switched off disappears.
  if (oGrap) oGrap->hide();
  const Value pp = Value::array({Value::array({gui::pp::Bg, -34})});
  const int n = static_cast<int>(aItemStack.size());
  const double IH = H - 2;
  double X = lGrap ? W - IH : W - kGap;
  const double y = 0;
  bool stop = false;
  for (int i = n; i >= 1; --i) {
    const gui::WindowPtr& w = aItemStack[i - 1];
    kvStatusItem* item = statusItem(w);
    if (stop) {
      w->hide();
      continue;
    }
    double width = item->Width();
    if (i == 1) {
      width = X - kGap;
      X = 2;
      if (width <= 0) {
        w->hide();
        break;
      }
      // The item is stretched here. Should it later stand at another place in the stack, the mark
      // makes the branch below give it its declared width again.
      item->lResize = true;
    } else {
      // Once an item does not fit, it and everything to its left are hidden, the message item
      // included, even if a narrower one would still fit.
      if (X - (width + kGap) <= 2) {
        stop = true;
        w->hide();
        continue;
      }
      X -= width + kGap;
    }
    // A placeholder keeps its room free and has no window.
    if (item->Style() == kItemPlaceholder) continue;
    if (i == n) width -= 2;
    // First layout of this item: its window is made at the final place and size, so the moves
    // below are not needed.
    if (w->Status() != 1) {
      item->createItem(shared_from_this(), {X, y}, {width, IH}, pp);
      continue;
    }
    w->setPos({X, y});
    if (i == 1) {
      w->setSize({width, w->currentSize().h});
    } else if (item->lResize) {
      item->lResize = false;
      w->setSize({width, w->currentSize().h});
    }
    w->show();
  }
  auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(dialog());
  if (!dlg || dlg->getFrameState() != 1) {
    if (lGrap) {
      if (!oGrap) {
        oGrap = std::make_shared<kvGrapItem>(shared_from_this());
        oGrap->Create(shared_from_this());
      } else {
        oGrap->setGrapPos();
      }
      oGrap->show();
    }
    if (oLine && oLine->Status() == 1) oLine->setSize({W, 2});
  }
  return *this;
}

kvStatusBar& kvStatusBar::Show() {
  show();
  for (const auto& w : aItemStack)
    if (w->Status() == 1) w->show();
  return *this;
}

kvStatusBar& kvStatusBar::SetMessage(const Value& message, const Value& time, const Value& tone, const Value& keepColor) {
  if (!gui::isGuiThread()) {
    // The lambda copies the four values, so the queued call does not depend on the caller's
    // arguments still existing.
    onGuiThread<kvStatusBar>(*this, [=](kvStatusBar& b) { b.SetMessage(message, time, tone, keepColor); });
    return *this;
  }
  // Without a message item the text is dropped and not remembered, not even as the static message.
  if (!oMsgItem) return *this;
  const bool beep = tone.logicalOr(false);
  const Value keep(keepColor.logicalOr(false));
  const double hs = time.isNumber() ? time.num() : 1000;
  if (!message.isText()) {
    oMsgItem->SetCaption(Value(cStaticMsg), keep);
    cCurrentMsg = cStaticMsg;
    return *this;
  }
  // The blank becomes part of the stored text. The restore above passes cStaticMsg on as it is, so
  // no second blank is added.
  const std::string text = " " + message.text();
  oMsgItem->SetCaption(Value(text), keep);
  cCurrentMsg = text;
  if (beep) KVTONE(880);
  if (hs > 0) {
    auto self = std::static_pointer_cast<kvStatusBar>(shared_from_this());
    if (!oThread) oThread = std::make_unique<kvStatusThread>(self, static_cast<int>(hs));
    else oThread->SetSleep(static_cast<int>(hs));
    // Comes after SetSleep, since Start reads the wait. A text for 300 hundredths given during a
    // wait of 500 starts a fresh wait of 300.
    oThread->Start();
  } else if (hs == 0) {
    // Also changes what a restore still pending from an earlier timed message will show, because
    // Execute reads cStaticMsg when it fires.
    cStaticMsg = text;
    cCurrentMsg = text;
    oMsgItem->SetCaption(Value(text));
  }
  return *this;
}

kvStatusBar& kvStatusBar::SetMessageEx(const Value& message, const Value& colour, const Value& time, const Value& tone) {
  if (!gui::isGuiThread()) {
    onGuiThread<kvStatusBar>(*this, [=](kvStatusBar& b) { b.SetMessageEx(message, colour, time, tone); });
    return *this;
  }
  std::optional<long> previous;
  // The colour must be stored before SetMessage, which applies it along with the text. With an
  // item colour of -17 and a colour of 3 the stored colour goes to 3, the text is shown, and -17
  // is stored again without touching the label. The optional tells a previous colour of 0 from no
  // change at all.
  if (colour.isNumber() && oMsgItem) previous = SetTextColor(colour);
  SetMessage(message, time, tone);
  if (previous) SetTextColor(Value(*previous));
  return *this;
}

long kvStatusBar::SetTextColor(const Value& colour) { return oMsgItem ? oMsgItem->SetTextColor(colour) : 0; }

double kvStatusBar::MessageWidth(const Value& width) {
  if (!oMsgItem) return 0;
  const gui::Size s = oMsgItem->currentSize();
  // Lasts only until the next Resize when the message item is first in the stack, as its width is
  // then computed anew.
  if (width.isNumber()) oMsgItem->setSize({width.num(), s.h});
  return s.w;
}

// Only records the item and links it to the bar; its window is made by the next Resize or Repaint.
kvStatusBar& kvStatusBar::AddItem(const ObjectPtr& item) {
  if (!isA(item, "kvItem") && !isA(item, "kvTextItem")) return *this;
  auto w = asWindow(item);
  auto* si = statusItem(w);
  if (!si) return *this;
  aItemStack.push_back(w);
  si->setStatusbar(std::static_pointer_cast<kvStatusBar>(shared_from_this()));
  return *this;
}

kvStatusBar& kvStatusBar::AddMessageItem(const ObjectPtr& item) {
  auto text = std::dynamic_pointer_cast<kvTextItem>(item);
  if (!text) return *this;
  text->type = 1;
  auto old = std::find(aItemStack.begin(), aItemStack.end(), gui::WindowPtr(oMsgItem));
  if (oMsgItem && old != aItemStack.end()) {
    if (oMsgItem->Status() == 1) {
      oMsgItem->hide();
      oMsgItem->destroy();
    }
    // The iterator is used before push_back, which may invalidate it. The bar is linked by hand
    // here because this path does not go through AddItem.
    aItemStack.erase(old);
    aItemStack.push_back(text);
    text->setStatusbar(std::static_pointer_cast<kvStatusBar>(shared_from_this()));
  } else {
    AddItem(text);
  }
  oMsgItem = text;
  nMsgWidth = text->Width();
  return *this;
}

kvStatusBar& kvStatusBar::BuildStatusMsg() {
  if (oMsgItem) return *this;
  auto item = std::make_shared<kvTextItem>(shared_from_this(), Value(200));
  // Name, style and colour are set while the item has no window; the style in particular is read
  // only when the item is created.
  item->SymName(Value("StatusMsg"));
  item->Style(Value(3));
  item->Color(Value(-17));
  item->setStatusbar(std::static_pointer_cast<kvStatusBar>(shared_from_this()));
  // Placed in front even if other items were added earlier, because Resize stretches the first
  // item. The declared width of 200 plays no part while it stands there.
  aItemStack.insert(aItemStack.begin(), item);
  oMsgItem = item;
  return *this;
}

ObjectPtr kvStatusBar::GetItem(const Value& name) const {
  if (!name.isText() || name.text().empty()) return nullptr;
  // Brought into the form in which SymName stores names, so " StatusMsg " finds "STATUSMSG".
  const std::string key = itemSymName(name.text());
  for (const auto& w : aItemStack)
    if (statusItem(w)->SymName() == key) return w;
  return nullptr;
}

// Sends a method to the items of a control group, whose second element is the array of item names.
// Names without an item and items without the method are passed over; the result is true once at
// least one item was sent the message.
bool kvStatusBar::SendCtrlGroup(const Value& id, const Value& method, const Value& a1, const Value& a2, const Value& a3) {
  if (!id.isNumber() || !method.isText() || method.text().empty()) return false;
  const Value group = findGroup(id);
  if (!group.isArray() || group.items().size() < 2 || !group.items()[1].isArray()) return false;
  bool sent = false;
  for (const auto& name : group.items()[1].items()) {
    ObjectPtr item = GetItem(name);
    if (!item || !item->hasMethod(method.text())) continue;
    item->send(method.text(), Args{a1, a2, a3});
    sent = true;
  }
  return sent;
}

bool kvStatusBar::ShowGrap(const Value& on) {
  const bool before = lGrap;
  if (on.isLogical()) lGrap = on.logical();
  return before;
}

namespace {
// Casts to a reference, so an object of another class raises std::bad_cast instead of yielding
// null.
kvStatusBar& bar(Object& o) { return dynamic_cast<kvStatusBar&>(o); }
Value selfValue(kvStatusBar& b) { return Value(b.shared_from_this()); }
}  // namespace

const platform::ClassInfo& kvStatusBar::staticClassInfo() {
  // Built on the first call and kept in a function-local static, so the class is defined once
  // however often this is asked for.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvStatusBar", {&kvStatic::staticClassInfo(), &kvTooltip::staticClassInfo(),
                                         &kvContainer::staticClassInfo()})
          .method("Create", MessageFn([](Object& o, const Args&) { return selfValue(bar(o).Create()); }))
          .method("Resize", MessageFn([](Object& o, const Args&) { return selfValue(bar(o).Resize()); }))
          .method("Repaint", MessageFn([](Object& o, const Args&) { return selfValue(bar(o).Repaint()); }))
          .method("Show", MessageFn([](Object& o, const Args&) { return selfValue(bar(o).Show()); }))
          .method("SetMessage", MessageFn([](Object& o, const Args& a) {
                    return selfValue(bar(o).SetMessage(a[0], a[1], a[2], a[3]));
                  }))
          .method("SetMessageEx", MessageFn([](Object& o, const Args& a) {
                    return selfValue(bar(o).SetMessageEx(a[0], a[1], a[2], a[3]));
                  }))
          .method("SetTextColor", MessageFn([](Object& o, const Args& a) { return Value(bar(o).SetTextColor(a[0])); }))
          .method("MessageWidth", MessageFn([](Object& o, const Args& a) { return Value(bar(o).MessageWidth(a[0])); }))
          .method("AddItem", MessageFn([](Object& o, const Args& a) { return selfValue(bar(o).AddItem(objectOf(a[0]))); }))
          .method("AddMessageItem", MessageFn([](Object& o, const Args& a) {
                    return selfValue(bar(o).AddMessageItem(objectOf(a[0])));
                  }))
          .method("BuildStatusMsg", MessageFn([](Object& o, const Args&) { return selfValue(bar(o).BuildStatusMsg()); }))
          .method("GetItem", MessageFn([](Object& o, const Args& a) { return objectValue(bar(o).GetItem(a[0])); }))
          .method("SendCtrlGroup", MessageFn([](Object& o, const Args& a) {
                    return Value(bar(o).SendCtrlGroup(a[0], a[1], a[2], a[3], a[4]));
                  }))
          .method("Height", MessageFn([](Object& o, const Args&) { return Value(bar(o).Height()); }))
          .member("ShowGrap", MessageFn([](Object& o, const Args& a) {
                    // The argument count tells a read from an assignment.
                    return Value(a.count() ? bar(o).ShowGrap(a[0]) : bar(o).ShowGrap());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVSTATUSBAR() { return kvStatusBar::staticClassInfo(); }

}  // namespace vexa2
