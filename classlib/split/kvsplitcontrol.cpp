#include "classlib/split/kvsplitcontrol.h"

#include <algorithm>
#include <cmath>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/split/kvsplitpanel.h"
#include "classlib/sysutil/convert.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {
constexpr int kCtrlLeft = 589861, kCtrlRight = 589863;
// The bar's colours: the moving line, the light and dark edges, the face that erases.
constexpr long kMoveLineColour = -51, kBarShadow = -52, kBarFace = -53, kBarLight = -55;
// The margin round the panels, the gap between them, and how near the outer edges a drag
// may come.
constexpr double kMargin = 5, kGap = 20, kDragLimit = 30;

std::shared_ptr<kvSplitPanel> asPanel(const Value& v) {
  auto o = objectOf(v);
  return o && o->isDerivedFrom("kvSplitPanel") ? std::dynamic_pointer_cast<kvSplitPanel>(o) : nullptr;
}

// The moving line is a solid bar of its colour once it moves.
void FILLMOVELINE(const gui::WindowPtr& w) {
  auto ps = w ? w->lockPS() : nullptr;
  if (!ps) return;
  ps->setAttrArea(Value::array({Value(kMoveLineColour), Value(), Value(), Value(), Value()}));
  const gui::Size s = w->currentSize();
  gui::GraBox(ps, {0, 0}, {s.w, s.h}, gui::gra::Fill);
  w->unlockPS(ps);
}
}  // namespace

// ---- construction, layout, showing ----------------------------------------------------------------

kvSplitControl::kvSplitControl(gui::WindowPtr parentWindow, std::shared_ptr<kvSplitPanel> left,
                               std::shared_ptr<kvSplitPanel> right, Value presParam)
    : kvStatic(std::move(parentWindow), nullptr, {}, {},
               presParam.isArray() ? presParam
                                   : Value::array({Value::array({Value(gui::pp::Bg), Value(-34)}),
                                                   Value::array({Value(gui::pp::Font), Value("8.Helvetica")})}),
               true) {
  kvContainer::Init();
  tabStop = false;
  type = 12;
  aPanel = {left, right};
  oActivePanel = left;
}

kvSplitControl::~kvSplitControl() = default;

kvSplitControl& kvSplitControl::Create() {
  if (lSplitCreate) return *this;
  if (Status() != 1) {
    clipSiblings = true;
    clipChildren = true;
    kvStatic::Create();
    return *this;
  }
  lSplitCreate = true;
  auto left = panel(0), right = panel(1);
  if (!left || !right) return *this;
  if (EnableResize()) {
    left->EnableResize(Value(true));
    right->EnableResize(Value(true));
  }
  const gui::Point pl = left->currentPos(), pr = right->currentPos();
  const gui::Size sl = left->currentSize(), sr = right->currentSize();
  const double b = std::min(pl.y, pr.y);
  const double yl = pl.y - b, yr = pr.y - b, xr = sl.w + kGap;
  const double w = xr + sr.w, h = std::max(yl + sl.h, yr + sr.h);
  setPosAndSize({pl.x - kMargin, b - kMargin}, {w + kMargin, h + 2 * kMargin});
  right->setPos({xr, yr + kMargin});
  left->setPos({kMargin, yl + kMargin});
  aLOrgDist = {kMargin, (h + 2 * kMargin) - (yl + sl.h)};
  aROrgDist = {(w + kMargin) - (xr + sr.w), (h + 2 * kMargin) - (yr + sr.h)};
  if (!oActivePanel.lock()) oActivePanel = left;
  left->SetChildParent();
  right->SetChildParent();
  lBuild = true;
  return *this;
}

void kvSplitControl::destroy() {
  for (const auto& p : aPanel)
    if (p) {
      p->Hide();
      p->destroy();
    }
  aPanel.clear();
  kvStatic::destroy();
}

kvSplitControl& kvSplitControl::Show() {
  lHidden = false;
  kvStatic::Show();
  for (const auto& p : aPanel)
    if (p) p->Show();
  return *this;
}

kvSplitControl& kvSplitControl::Hide(const Value& temporary) {
  kvStatic::Hide(temporary.logicalOr(false));
  return *this;
}

bool kvSplitControl::PanelResize(const Value& on) { return platform::accessAssign(lSizePanel, Args{on}).logical(); }

std::shared_ptr<kvSplitPanel> kvSplitControl::SetLeftPanel(const Value& p) { return exchange(0, p); }
std::shared_ptr<kvSplitPanel> kvSplitControl::SetRightPanel(const Value& p) { return exchange(1, p); }

std::shared_ptr<kvSplitPanel> kvSplitControl::exchange(int i, const Value& p) {
  if (aPanel.size() < 2) return nullptr;
  auto old = place(i);
  if (!lNormPointer) setSizingPointer(false);
  auto fresh = asPanel(p);
  if (!fresh) return old;
  const bool exists = Status() == 1;
  gui::Point pos;
  gui::Size size;
  if (exists && old) {
    pos = old->currentPos();
    size = old->currentSize();
  }
  if (old) old->Hide();
  place(i) = fresh;
  if (EnableResize()) fresh->EnableResize(Value(true));
  if (exists && old) {
    fresh->setPosAndSize(pos, size);
    fresh->Show();
  }
  return old;
}

// ---- the active panel and keys --------------------------------------------------------------------

ObjectPtr kvSplitControl::ActivePanel(const Value& p) {
  ObjectPtr before = oActivePanel.lock();
  if (auto fresh = asPanel(p)) oActivePanel = fresh;
  return before;
}

kvSplitControl& kvSplitControl::ChangeActivePanel(const Value& mode) {
  if (aPanel.size() < 2) return *this;
  auto target = oActivePanel.lock() == panel(0) ? panel(1) : panel(0);
  if (!mode.isNumber() || !target) return *this;
  const ObjectPtr stop = mode.num() == 1 ? target->GetFirstTabstop() : target->GetLastTabstop();
  if (stop) target->SetLastFocusCtrl(Value(stop));
  target->setInputFocus();
  return *this;
}

kvSplitControl& kvSplitControl::Keyboard(int key) {
  ObjectPtr self = shared_from_this();
  if (bInternalKeyboard.isBlock() && bInternalKeyboard.eval(Args{Value(key), Value(self)}).logicalOr(false))
    return *this;
  if (key == kCtrlRight || key == kCtrlLeft) {
    if (auto p = panel(key == kCtrlRight ? 1 : 0)) p->setInputFocus();
    return *this;
  }
  kvStatic::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self)});
  return *this;
}

Value kvSplitControl::InternalKeyboard(const Value& block, bool assign) {
  const Value before = bInternalKeyboard;
  if (block.isBlock() || (assign && block.isNil())) {
    bInternalKeyboard = block;
    for (const auto& p : aPanel)
      if (p) p->InternalKeyboard(block, block.isNil());
  }
  return before;
}

Value kvSplitControl::XKeyboard(const Value& block, bool assign) {
  const Value before = bXKeyboard;
  if (block.isBlock() || (assign && block.isNil())) bXKeyboard = block;
  return before;
}

// ---- the middle bar -----------------------------------------------------------------------------

bool kvSplitControl::onBar(double x, double y) const {
  return aMoveArea[0] <= x && x <= aMoveArea[2] && aMoveArea[1] <= y && y <= aMoveArea[3];
}

bool kvSplitControl::withinLimits(double x) const {
  auto left = panel(0), right = panel(1);
  if (!left || !right) return false;
  return x > left->currentPos().x + kDragLimit &&
         x < right->currentPos().x + right->currentSize().w - kDragLimit;
}

void kvSplitControl::setSizingPointer(bool sizing) {
  if (sizing)
    setPointer("", 2502, 1);
  else
    setPointer("", 1, 2);
  lNormPointer = !sizing;
}

void kvSplitControl::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  auto point = [&](double& x, double& y) {
    if (!mp1.isArray() || mp1.items().size() < 2) return false;
    x = mp1.items()[0].numOr(0);
    y = mp1.items()[1].numOr(0);
    return true;
  };
  double x = 0, y = 0;
  switch (code) {
    case gui::ev::Keyboard:
      if (on.keyboard) {
        bXKeyboard = on.keyboard.block;
        on.keyboard = Value();
      }
      break;
    case gui::ev::Resize:
      if (EnableResize() && mp1.isArray() && mp2.isArray() && mp1.items().size() >= 2 && mp2.items().size() >= 2)
        DoResize({mp1.items()[0].numOr(0), mp1.items()[1].numOr(0)}, {mp2.items()[0].numOr(0), mp2.items()[1].numOr(0)});
      break;
    case gui::ev::Paint:
      PaintMiddleFrame(Value(true));
      break;
    case gui::ev::Motion:
      if (!lSizePanel || !point(x, y)) break;
      if (onBar(x, y))
        setSizingPointer(true);
      else if (!lMove && !lNormPointer)
        setSizingPointer(false);
      if (lMove && withinLimits(x)) ShowMoveLine(x);
      break;
    case gui::ev::LbDown:
      if (!lSizePanel || !point(x, y) || !onBar(x, y) || !withinLimits(x) || lMove) break;
      lMove = true;
      if (lNormPointer) setSizingPointer(true);
      ShowMoveLine(x);
      captureMouse(true);
      break;
    case gui::ev::LbUp: {
      if (!lMove) break;
      lMove = false;
      setSizingPointer(false);
      const double lineX = oMoveLine ? oMoveLine->currentPos().x : currentPos().x + aMoveArea[4];
      captureMouse(false);
      if (oMoveLine) {
        oMoveLine->hide();
        oMoveLine->destroy();
        oMoveLine.reset();
      }
      PaintMiddleFrame(Value(false));
      SizePanel(lineX - currentPos().x);
      break;
    }
    case gui::ev::SetInputFocus:
    case gui::ev::SetDisplayFocus:
      if (auto p = oActivePanel.lock(); p && p->Status() == 1) p->setInputFocus();
      break;
    default:
      break;
  }
  kvStatic::handleEvent(code, mp1, mp2);
}

kvSplitControl& kvSplitControl::PaintMiddleFrame(const Value& drawArg) {
  if (Status() != 1) return *this;
  const bool draw = drawArg.logicalOr(true);
  auto left = panel(0);
  if (draw && !left) return *this;
  auto ps = lockPS();
  if (!ps) return *this;
  if (!draw) {
    for (const auto& l : aMoveRect) DRAWLINE(ps, kBarFace, {l[0], l[1]}, {l[0], l[2]});
  } else {
    const double nx = left->currentPos().x + left->currentSize().w + kMargin, nh = currentSize().h - 3;
    aMoveRect = {{nx, 2, nh}, {nx + 3, 1, nh}, {nx + 4, 1, nh}};
    const long colours[] = {kBarLight, kBarShadow, kBarShadow};
    for (std::size_t i = 0; i < aMoveRect.size(); ++i)
      DRAWLINE(ps, colours[i], {aMoveRect[i][0], aMoveRect[i][1]}, {aMoveRect[i][0], aMoveRect[i][2]});
    aMoveArea = {nx - 2, 2, nx + 6, nh, nx};
  }
  unlockPS(ps);
  return *this;
}

kvSplitControl& kvSplitControl::GetMoveLine() {
  const gui::Point c = currentPos();
  const double ch = currentSize().h;
  aMoveLine = {c.x + 1, c.y + 2, c.x + 3, c.y + ch - 3};
  return *this;
}

kvSplitControl& kvSplitControl::ShowMoveLine(double x) {
  if (!oMoveLine) {
    GetMoveLine();
    auto holder = asWindow(GetParent());
    if (!holder) holder = parent();
    if (!holder) return *this;
    oMoveLine = std::make_shared<kvStatic>(holder, nullptr, gui::Point{aMoveLine[0] + x, aMoveLine[1]},
                                           gui::Size{aMoveLine[2] - aMoveLine[0], aMoveLine[3] - aMoveLine[1]},
                                           Value::array({Value::array({Value(gui::pp::Fg), Value(kMoveLineColour)})}),
                                           true);
    oMoveLine->type = 1;
    oMoveLine->create();
    oMoveLine->show();
    oMoveLine->toFront();
    return *this;
  }
  oMoveLine->setPos({aMoveLine[0] + x, aMoveLine[1]});
  FILLMOVELINE(oMoveLine);
  return *this;
}

kvSplitControl& kvSplitControl::SizePanel(double barX, const Value& heightChange) {
  auto left = panel(0), right = panel(1);
  if (!left || !right) return *this;
  const gui::Point pl = left->currentPos(), pr = right->currentPos();
  gui::Size sl = left->currentSize(), sr = right->currentSize();
  const double cw = currentSize().w;
  // No panel is made narrower than nothing, whatever bar position is asked.
  sl.w = std::max(0.0, barX - kMargin - pl.x);
  const double rx = pl.x + sl.w + kGap - kMargin;
  sr.w = std::max(0.0, cw - aROrgDist[0] - rx);
  if (heightChange.isNumber()) {
    sl.h += heightChange.num();
    sr.h += heightChange.num();
  }
  left->SetSize(sl);
  right->SetSize(sr);
  right->setPos({rx, pr.y});
  return *this;
}

kvSplitControl& kvSplitControl::DoResize(gui::Size oldSize, gui::Size newSize) {
  double p = aMoveArea[4];
  if (oldSize.w == 0 && oldSize.h == 0) return *this;
  if (newSize.h == 0 || oldSize.h == 0) return *this;
  // Without an old width there is no proportion to keep; before the bar was ever drawn it
  // stands where the left panel ends.
  if (p == 0)
    if (auto left = panel(0)) p = left->currentPos().x + left->currentSize().w + kMargin;
  if (oldSize.w > 0) p = std::trunc((100 * p / oldSize.w) * newSize.w / 100);
  if (oldSize.h != newSize.h)
    SizePanel(p, Value(newSize.h - oldSize.h));
  else
    SizePanel(p);
  return *this;
}

// ---- data over both panels ----------------------------------------------------------------------

bool kvSplitControl::WriteData(const Value& validateArg, const Value&, const Value&, const Value& postWrite) {
  const bool validate = validateArg.isLogical() ? validateArg.logical() : true;
  const int previous = db::SELECT();
  struct Entry {
    std::shared_ptr<kvSplitPanel> panel;
    std::vector<ObjectPtr> list;
    bool suspended = false, appended = false;
    long appendedRec = 0;
  };
  std::vector<Entry> panels;
  std::size_t total = 0;
  for (const auto& p : aPanel) {
    if (!p) continue;
    Entry e{p, {}};
    for (const auto& [c, append] : p->GetChangedCtrl()) e.list.push_back(c);
    total += e.list.size();
    panels.push_back(std::move(e));
  }
  if (total == 0) return true;
  auto resume = [&] {
    for (auto& e : panels)
      if (e.suspended) {
        e.panel->ResetNotifications();
        e.suspended = false;
      }
    db::DBSELECTAREA(previous);
  };
  // A record another user changed since it was read is read again: the user's values go.
  for (auto& e : panels) {
    if (e.list.empty() || !e.panel->IsConnected()) continue;
    const int before = e.panel->Select();
    e.panel->SuspendNotifications();
    e.suspended = true;
    e.panel->IsAppendMode(Value(e.panel->Eof()));
    const bool stale = !e.panel->IsAppendMode() && !e.panel->CheckReadBuffer();
    e.panel->Select(before);
    if (stale) {
      e.panel->ReadData();
      resume();
      return false;
    }
  }
  if (validate)
    for (auto& e : panels) {
      if (e.list.empty()) continue;
      Value list = Value::array();
      for (const auto& c : e.list) list.items().push_back(Value(c));
      ObjectPtr failed;
      if (e.panel->ValidateAll(&failed, list)) continue;
      if (failed) e.panel->SetFocus(Value(failed));
      resume();
      return false;
    }
  bool ok = true;
  for (auto& e : panels) {
    if (e.list.empty()) {
      e.panel->IsAppendMode(Value(false));
      continue;
    }
    ok = e.panel->LockDbContainer(true, Value(), Value(), e.panel->IsAppendMode());
    if (ok && e.panel->IsConnected()) {
      bool appended = false;
      ok = e.panel->LockRecord(appended);
      e.panel->IsAppendMode(Value(appended));
      if (appended) {
        e.appended = true;
        e.appendedRec = e.panel->Recno();
      }
    }
    if (!ok) break;
  }
  ObjectPtr self = shared_from_this();
  if (ok) {
    for (auto& e : panels) {
      for (const auto& c : e.list) {
        const int before = e.panel->Select();
        const Value block = e.panel->WriteBlock();
        if (block.isBlock())
          block.eval(Args{Value(self), Value(c), Value(e.panel->IsAppendMode())});
        else if (c->hasMethod("GetData"))
          c->send("GetData");
        e.panel->Select(before);
      }
      if (postWrite.isBlock()) postWrite.eval(Args{Value(ObjectPtr(e.panel)), Value(e.panel->IsAppendMode())});
    }
    for (auto& e : panels) {
      if (e.suspended) {
        e.panel->ResetNotifications();
        e.suspended = false;
        e.panel->ReleaseRecord(true);
        if (e.panel->IsAppendMode()) {
          for (const auto& c : e.panel->GetAppendControls())
            if (auto w = asWindow(c)) w->disable();
          e.panel->IsAppendMode(Value(false));
        }
      }
      e.panel->ReadData();
    }
  } else {
    for (auto& e : panels) {
      if (!e.suspended) continue;
      // A record appended for this write goes again: the write as a whole did not happen.
      if (e.appended)
        e.panel->DropAppended(e.appendedRec);
      else
        e.panel->ReleaseRecord(false);
    }
  }
  resume();
  for (auto& e : panels) {
    if (e.list.empty()) continue;
    e.panel->UnlockDbContainer(true);
    if (ok) e.panel->SetChangeState(Value(0));
  }
  db::DBSELECTAREA(previous);
  return ok;
}

kvSplitControl& kvSplitControl::AppendData(const Value& p) {
  if (auto o = objectOf(p); o && o->hasMethod("AppendData")) o->send("AppendData");
  return *this;
}

kvSplitControl& kvSplitControl::UndoAll() {
  for (const auto& p : aPanel)
    if (p) p->UndoAll();
  return *this;
}

kvSplitControl& kvSplitControl::SetLastFocusCtrl(const Value& control) {
  if (!control.isObject() || !ISOBJECTEX(control)) return *this;
  ObjectPtr c = control.object();
  if (auto w = asWindow(c); w && w->parent() && ObjectPtr(w->parent())->isDerivedFrom("kvGroup")) c = w->parent();
  if (auto holder = GetParent(); holder && holder->hasMethod("SetLastFocusCtrl"))
    holder->send("SetLastFocusCtrl", Args{Value(c)});
  else
    oLastFocusCtrl = c;
  return *this;
}

Value kvSplitControl::GetLastFocusCtrl() {
  if (auto holder = GetParent(); holder && holder->hasMethod("GetLastFocusCtrl")) return holder->send("GetLastFocusCtrl");
  auto last = oLastFocusCtrl.lock();
  if (last && last->Status() != 1) {
    SetLastFocusCtrl(Value(shared_from_this()));
    return Value(shared_from_this());
  }
  return objectValue(last);
}

Value kvSplitControl::SetChangeState(const Args& a) {
  if (auto holder = GetParent(); holder && holder->hasMethod("SetChangeState")) return holder->send("SetChangeState", a);
  return Value(0.0);
}

Value kvSplitControl::GetChangeState() {
  if (auto holder = GetParent(); holder && holder->hasMethod("GetChangeState")) return holder->send("GetChangeState");
  return Value(0.0);
}

// ---- class table --------------------------------------------------------------------------------

const platform::ClassInfo& kvSplitControl::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvSplitControl& { return dynamic_cast<kvSplitControl&>(o); };
    auto me = [=](Object& o) { return Value(self(o).shared_from_this()); };
    auto chain = [=](auto fn) {
      return MessageFn([=](Object& o, const Args& a) {
        fn(self(o), a);
        return me(o);
      });
    };
    return platform::ClassDef("kvSplitControl", {&kvStatic::staticClassInfo(), &kvContainer::staticClassInfo()})
        .method("Create", chain([](kvSplitControl& c, const Args&) { c.Create(); }))
        .method("Destroy", chain([](kvSplitControl& c, const Args&) { c.destroy(); }))
        .method("Show", chain([](kvSplitControl& c, const Args&) { c.Show(); }))
        .method("Hide", chain([](kvSplitControl& c, const Args& a) { c.Hide(a[0]); }))
        .method("IsHidden", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsHidden()); }))
        .method("Keyboard", chain([](kvSplitControl& c, const Args& a) { c.Keyboard(int(a[0].numOr())); }))
        .method("DoResize", chain([](kvSplitControl& c, const Args& a) {
                  auto size = [](const Value& v) {
                    return v.isArray() && v.items().size() >= 2 ? gui::Size{v.items()[0].numOr(0), v.items()[1].numOr(0)}
                                                                 : gui::Size{};
                  };
                  c.DoResize(size(a[0]), size(a[1]));
                }))
        .method("PaintMiddleFrame", chain([](kvSplitControl& c, const Args& a) { c.PaintMiddleFrame(a[0]); }))
        .method("ShowMoveLine", chain([](kvSplitControl& c, const Args& a) { c.ShowMoveLine(a[0].numOr(0)); }))
        .method("SizePanel", chain([](kvSplitControl& c, const Args& a) {
                  if (a[0].isNumber()) c.SizePanel(a[0].num(), a[1]);
                }))
        .method("SetLastFocusCtrl", chain([](kvSplitControl& c, const Args& a) { c.SetLastFocusCtrl(a[0]); }))
        .method("GetLastFocusCtrl", MessageFn([=](Object& o, const Args&) { return self(o).GetLastFocusCtrl(); }))
        .method("WriteData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).WriteData(a[0], a[1], a[2], a[3])); }))
        .method("AppendData", chain([](kvSplitControl& c, const Args& a) { c.AppendData(a[0]); }))
        .method("UndoAll", chain([](kvSplitControl& c, const Args&) { c.UndoAll(); }))
        .method("ChangeActivePanel", chain([](kvSplitControl& c, const Args& a) { c.ChangeActivePanel(a[0]); }))
        .method("SetLeftPanel", MessageFn([=](Object& o, const Args& a) { return objectValue(self(o).SetLeftPanel(a[0])); }))
        .method("SetRightPanel", MessageFn([=](Object& o, const Args& a) { return objectValue(self(o).SetRightPanel(a[0])); }))
        .method("Repaint", chain([](kvSplitControl& c, const Args&) { c.Repaint(); }))
        .method("SetChangeState", MessageFn([=](Object& o, const Args& a) { return self(o).SetChangeState(a); }))
        .method("GetChangeState", MessageFn([=](Object& o, const Args&) { return self(o).GetChangeState(); }))
        .member("ActivePanel", MessageFn([=](Object& o, const Args& a) { return objectValue(self(o).ActivePanel(a[0])); }))
        .member("PanelResize", MessageFn([=](Object& o, const Args& a) { return Value(self(o).PanelResize(a[0])); }))
        .member("XKeyboard", MessageFn([=](Object& o, const Args& a) { return self(o).XKeyboard(a[0], a.count() > 0); }))
        .member("InternalKeyboard",
                MessageFn([=](Object& o, const Args& a) { return self(o).InternalKeyboard(a[0], a.count() > 0); }))
        .member("Build", MessageFn([=](Object& o, const Args&) { return Value(self(o).Build()); }))
        .factory([] { return std::make_shared<kvSplitControl>(nullptr, nullptr, nullptr); })
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVSPLITCONTROL() { return kvSplitControl::staticClassInfo(); }

}  // namespace vexa2
