#include "classlib/split/kvsplitpanel.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvscrollbar.h"
#include "classlib/split/kvsplitcontrol.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "platform/gui/events.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// The scroll bar's width and the room kept beyond the farthest control in scroll mode.
constexpr double kBar = 15, kScrollRoom = 10;

bool altKey(int key) {
  return (key >= 327745 && key <= 327770) || (key >= 327728 && key <= 327737) || (key >= 327792 && key <= 327803);
}
}  // namespace

kvSplitPanel::kvSplitPanel(gui::WindowPtr parentWindow, gui::WindowPtr owner, gui::Point pos,
                           std::optional<gui::Size> size, Value presParam, bool visible)
    : kvTabPage(nullptr, std::move(owner), {}, size, std::move(presParam), visible) {
  // The panel lies where the form puts it, in its split control (or another window); it
  // moves there when it is created.
  oHolder = parentWindow;
  kvParent::Init(objectValue(parentWindow), Value());
  setPos(pos, false);
  nXDiff = nYDiff = 0;
  oDrawingArea->setPos({0, 0}, false);
  lActive = true;
  if (auto split = std::dynamic_pointer_cast<kvSplitControl>(parentWindow)) {
    oSplitCtrl = split;
    lPaintedPanel = true;
  }
}

kvSplitPanel::~kvSplitPanel() = default;

ObjectPtr kvSplitPanel::SplitControl(const Value& control) {
  ObjectPtr before = oSplitCtrl.lock();
  auto o = objectOf(control);
  if (o && o->isDerivedFrom("kvSplitControl"))
    if (auto split = std::dynamic_pointer_cast<kvSplitControl>(o)) oSplitCtrl = split;
  return before;
}

kvSplitPanel& kvSplitPanel::Create() {
  if (Status() == 1) return *this;
  auto split = SplitControl();
  if (split && split->Status() != 1) split->Create();
  tabStop = false;
  setCaption("");
  if (auto holder = oHolder.lock(); holder && parent() != holder) setParent(holder);
  kvStatic::Create();
  if (Status() != 1) return *this;
  if (lAccelerator) kvAccelerator::Create(selfObject());
  oDrawingArea->Create(std::dynamic_pointer_cast<gui::Window>(selfObject()), nullptr, gui::Point{0, 0},
                       aDesignSize, {}, true);
  lFirstResize = true;
  aOrgPos = currentPos();
  if (!aOrgSize) aOrgSize = currentSize();
  if (split && split->Build()) SetChildParent();
  return *this;
}

kvSplitPanel& kvSplitPanel::SetChildParent() {
  const std::vector<gui::WindowPtr> children = childList();
  for (const auto& child : children) {
    if (!child || child == oDrawingArea || child == oHScroll || child == oVScroll) continue;
    child->setParent(oDrawingArea);
    if (child->hasMethod("AssignParent")) child->send("AssignParent", Args{Value(ObjectPtr(oDrawingArea))});
  }
  return *this;
}

kvSplitPanel& kvSplitPanel::Show() {
  const bool building = Status() == 1 && !lBuild;
  kvTabPage::Show();
  if (building) CenterPanel();
  return *this;
}

kvSplitPanel& kvSplitPanel::SetSize(gui::Size& size) {
  setSize(size);
  if (aOrgSize) {
    size.w = std::max(size.w, aOrgSize->w);
    size.h = std::max(size.h, aOrgSize->h);
  }
  if (oDrawingArea) oDrawingArea->setSize(size);
  return *this;
}

kvSplitPanel& kvSplitPanel::CenterPanel() {
  if (Status() != 1 || !lPaintedPanel || !oDrawingArea) return *this;
  const gui::Size s = currentSize();
  gui::Size r = aOrgSize.value_or(s);
  gui::WindowPtr group;
  if (lCenterGroup) {
    for (const auto& c : oDrawingArea->childList())
      if (c && c->isDerivedFrom("kvGroup")) {
        group = c;
        break;
      }
    if (group)
      r = group->currentSize();
    else
      lCenterGroup = false;
  }
  const double dx = s.w >= r.w ? std::trunc((s.w - r.w) / 2) : 0;
  const double dy = s.h >= r.h ? std::trunc((s.h - r.h) / 2) : 0;
  if (dx <= 0 && dy <= 0) return *this;
  auto move = [&](const gui::WindowPtr& w) { w->setPos({w->currentPos().x + dx, w->currentPos().y + dy}); };
  if (group) {
    move(group);
  } else {
    const std::vector<gui::WindowPtr> children = oDrawingArea->childList();
    for (const auto& c : children)
      if (c) move(c);
  }
  return *this;
}

kvSplitPanel& kvSplitPanel::ResizeChilds(gui::Size oldSize, gui::Size newSize) {
  if (!oDrawingArea) return *this;
  double right = 0, top = 0;
  const Value before = Value::array({Value(oldSize.w), Value(oldSize.h)});
  const Value after = Value::array({Value(newSize.w), Value(newSize.h)});
  const std::vector<gui::WindowPtr> children = oDrawingArea->childList();
  for (const auto& c : children) {
    if (!c || !c->hasMethod("kvDoResize")) continue;
    c->send("kvDoResize", Args{before, after});
    right = std::max(right, c->currentPos().x + c->currentSize().w);
    top = std::max(top, c->currentPos().y + c->currentSize().h);
  }
  YIELDEVENTLOOP();
  const gui::Size s = currentSize();
  const double dx = right > s.w ? right - s.w : 0, dy = top > s.h ? top - s.h : 0;
  gui::PostAppEvent(EvOverflow, Value(dx > 0 || dy > 0), Value::array({Value(dx), Value(dy)}), selfObject());
  return *this;
}

void kvSplitPanel::bringIntoView(const ObjectPtr& control) {
  gui::Point c;
  gui::Size z;
  if (!viewTarget(control, c, z)) return;
  // Room kept free at the bottom, the right (the bar and a little more) and the top edge.
  constexpr double bottom = 25, right = kBar + kScrollRoom, top = 10;
  const gui::Size panel = currentSize();
  gui::Point at = oDrawingArea->currentPos();
  bool movedY = false, movedX = false;
  if (at.y + c.y < bottom) {
    at.y = std::min(bottom - c.y, bottom);
    moveDrawingArea(at, false);
    movedY = true;
  }
  if (at.x + c.x < 0) {
    at.x = std::min(-c.x, 0.0);
    moveDrawingArea(at, true);
    movedX = true;
  }
  // The right and top edges give way to the left and bottom ones: a control wider than the
  // room keeps its left edge in view.
  if (!movedX && at.x + c.x + z.w > panel.w - right) {
    const double n = at.x + c.x + z.w - (panel.w - right);
    at.x = at.x + c.x - n < 0 ? std::min(-c.x, 0.0) : at.x - n;
    moveDrawingArea(at, true);
  }
  if (!movedY && at.y + c.y + z.h > panel.h - top) {
    at.y -= at.y + c.y + z.h - (panel.h - top);
    moveDrawingArea(at, false);
  }
}

kvSplitPanel& kvSplitPanel::Hide() {
  if (Status() != 1) return *this;
  if (aControls.empty()) collect();
  kvStatic::Hide();
  for (const auto& c : aControls)
    if (c->hasMethod("Hide")) c->send("Hide", Args{Value(true)});
  return *this;
}

kvSplitPanel& kvSplitPanel::Keyboard(int key) {
  ObjectPtr self = selfObject();
  if (EvalViewHotkey(key, self)) return *this;
  if (bInternalKeyboard.isBlock() && bInternalKeyboard.eval(Args{Value(key), Value(self)}).logicalOr(false))
    return *this;
  if (key == CONTEXTMENUKEY() && popDialogMenu()) return *this;
  // The accelerator also hands Tab, Shift+Tab and Ctrl+Tab over to the other panel.
  if (lAccelerator && kvAccelerator::Keyboard(key)) return *this;
  if (altKey(key)) {
    if (auto split = SplitControl()) split->Keyboard(key);
    return *this;
  }
  kvStatic::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self)});
  return *this;
}

bool kvSplitPanel::popDialogMenu() {
  auto split = SplitControl();
  if (!split) return false;
  auto dialog = std::dynamic_pointer_cast<kvDialog>(split->GetParent());
  if (!dialog || !dialog->HasContextMenu() || !dialog->Menu()) return false;
  // A browse with the focus keeps its own context menu.
  auto focus = gui::SetAppFocus();
  if (!focus || focus->isDerivedFrom("VygBrowse") || focus->isDerivedFrom("kvXBrowse")) return false;
  const gui::Point at = focus->currentPos();
  dialog->Menu()->send("popup", {Value(ObjectPtr(focus)), Value::array({at.x, at.y})});
  return true;
}

void kvSplitPanel::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  if (lAccelerator && accelStatus() != 1) kvAccelerator::Create(selfObject());
  auto split = SplitControl();
  switch (code) {
    case gui::ev::Paint:
      // The split control repaints its middle bar after the panel.
      if (split) gui::PostAppEvent(code, mp1, mp2, split);
      break;
    case gui::ev::SetInputFocus:
      if (split) split->ActivePanel(Value(selfObject()));
      break;
    case gui::ev::Resize:
      if (EnableResize() && mp1.isArray() && mp2.isArray() && mp1.items().size() >= 2 && mp2.items().size() >= 2)
        ResizeChilds({mp1.items()[0].numOr(0), mp1.items()[1].numOr(0)}, {mp2.items()[0].numOr(0), mp2.items()[1].numOr(0)});
      break;
    case EvScrollMode:
    case EvOverflow:
      if (!mp1.logicalOr(false)) {
        leaveScrollMode();
        return;
      }
      enterScrollMode(mp2);
      break;
    default:
      break;
  }
  kvSdiView::handleEvent(code, mp1, mp2);
}

void kvSplitPanel::enterScrollMode(const Value& overflow) {
  if (!oDrawingArea) return;
  double dx = 0, dy = 0;
  if (overflow.isArray() && overflow.items().size() >= 2) {
    dx = overflow.items()[0].numOr(0);
    dy = overflow.items()[1].numOr(0);
  } else {
    // The first show tells only that the controls do not fit: measure how far.
    const gui::Point far = GetMaxPos();
    const gui::Size size = currentSize();
    dx = std::max(0.0, far.x - size.w);
    dy = std::max(0.0, far.y - size.h);
  }
  makeScrollBars(dx + kBar + kScrollRoom, dy + kBar + kScrollRoom);
  oDrawingArea->setPos({0, 0}, true);
  lScrollMode = true;
}

void kvSplitPanel::leaveScrollMode() {
  if (dropScrollBars() && oDrawingArea) oDrawingArea->setPos({0, 0}, true);
}

// ---- class table --------------------------------------------------------------------------------

const platform::ClassInfo& kvSplitPanel::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvSplitPanel& { return dynamic_cast<kvSplitPanel&>(o); };
    auto me = [=](Object& o) { return self(o).containerSelf(); };
    auto chain = [=](auto fn) {
      return MessageFn([=](Object& o, const Args& a) {
        fn(self(o), a);
        return me(o);
      });
    };
    // Listed under the view, not the tab page: forms and the accelerator tell a panel from a
    // page by these names.
    return platform::ClassDef("kvSplitPanel", {&kvSdiView::staticClassInfo()})
        .method("Create", chain([](kvSplitPanel& p, const Args&) { p.Create(); }))
        .method("Show", chain([](kvSplitPanel& p, const Args&) { p.Show(); }))
        .method("Hide", chain([](kvSplitPanel& p, const Args&) { p.Hide(); }))
        .method("Keyboard", chain([](kvSplitPanel& p, const Args& a) { p.Keyboard(int(a[0].numOr())); }))
        .method("SetChildParent", chain([](kvSplitPanel& p, const Args&) { p.SetChildParent(); }))
        .method("ReadData", chain([](kvSplitPanel& p, const Args& a) { p.ReadData(a[0], a[1], a[2]); }))
        .method("AppendData", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]); }))
        .method("Append", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]); }))
        .method("DeleteData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).DeleteData(a[0], a[1])); }))
        .method("SetChangeState", chain([](kvSplitPanel& p, const Args& a) { p.SetChangeState(a[0], a[1], a[2]); }))
        .method("GetChangeState", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetChangeState()); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args& a) { return self(o).SetFocus(a[0]) ? me(o) : Value(); }))
        .method("SetLastFocusCtrl", chain([](kvSplitPanel& p, const Args& a) { p.SetLastFocusCtrl(a[0]); }))
        .method("Scroll", MessageFn([=](Object& o, const Args& a) {
                  self(o).Scroll(a[0], objectOf(a[1]), int(a[2].numOr(0)));
                  return Value();
                }))
        // A field that loses the focus clears its form's edit control; a panel keeps it as
        // its last focus control, which the other panel's keys and Ctrl+arrows return to.
        .member("EditCtrl", MessageFn([=](Object& o, const Args& a) {
                  auto& p = self(o);
                  if (a.count() > 0 && a[0].isObject()) return Value(p.EditCtrl(a));
                  return Value(p.EditCtrl());
                }))
        .member("SplitControl", MessageFn([=](Object& o, const Args& a) { return objectValue(self(o).SplitControl(a[0])); }))
        .member("drawingArea", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).drawingArea()); }))
        .member("IsScrollMode", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsScrollMode()); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVSPLITPANEL() { return kvSplitPanel::staticClassInfo(); }

}  // namespace vexa2
