#include "classlib/dataform/kvsdiview.h"

#include <algorithm>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/events.h"
#include "platform/gui/modal.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

bool derives(const ObjectPtr& o, std::initializer_list<const char*> names) {
  if (!o) return false;
  for (const char* n : names)
    if (o->isDerivedFrom(n)) return true;
  return false;
}

bool askBool(const ObjectPtr& o, std::string_view name, bool deflt) {
  if (!o || !(o->hasMethod(name) || o->hasMember(name))) return deflt;
  return o->send(name).logicalOr(deflt);
}

bool enabled(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->isEnabled();
  return askBool(o, "isEnabled", false);
}
bool visible(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->isVisible();
  return askBool(o, "isVisible", false);
}
bool editable(const ObjectPtr& o) { return controlEditAble(o); }

void switchWindow(const ObjectPtr& o, bool on) {
  if (auto w = asWindow(o)) on ? w->enable() : w->disable();
}

bool inGroupBox(const ObjectPtr& o) {
  auto w = asWindow(o);
  auto p = w ? w->parent() : nullptr;
  return p && p->isDerivedFrom("kvGroup");
}

bool isEditKind(const ObjectPtr& o) {
  return derives(o, {"DataRef", "VygSLE", "VygMLE", "VygListBox", "VygComboBox", "VygCheckBox", "VygSpinButton",
                     "kvGroup", "VygSettingGroup"});
}

bool wantsDefault(const ObjectPtr& o) { return o->hasMethod("SetDefault") && o->send("SetDefault").logicalOr(false); }

template <class V>
bool contains(const V& list, const ObjectPtr& o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}

bool isBrowse(const ObjectPtr& o) { return derives(o, {"VygBrowse", "kvXBrowse", "VygTreeView", "VygQuickBrowse"}); }

// The system messages of the new-record question.
constexpr int MsgNewRecord = 3, TitleNewRecord = 4;

Value withViewDefaults(Value pp) {
  if (!pp.isArray()) return Value::array({Value::array({gui::pp::Bg, -34}), Value::array({gui::pp::Font, "8.Arial"})});
  if (gui::findPresParam(pp, gui::pp::Bg).isNil()) pp.items().push_back(Value::array({gui::pp::Bg, -34}));
  if (gui::findPresParam(pp, gui::pp::Font).isNil()) pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

// Where a view lies: a dialog's drawing area, the inner window given, or the application
// window's drawing area; and the window that holds it.
struct Placement {
  gui::WindowPtr parent;
  ObjectPtr holder;
};

Placement place(const gui::WindowPtr& given) {
  if (auto* dlg = dynamic_cast<gui::VygDialog*>(given.get())) return {dlg->drawingArea(), given};
  if (dynamic_cast<gui::VygIWindow*>(given.get())) return {given, given->parent()};
  ObjectPtr app = GETAPP();
  if (auto* dlg = dynamic_cast<gui::VygDialog*>(app.get())) return {dlg->drawingArea(), app};
  return {given, app};
}

}  // namespace

// ---- the focus frame ------------------------------------------------------------------------

void DRAWFOCUSRINGS(const gui::WindowPtr& area, const ObjectPtr& control, long colour) {
  if (!asWindow(control) || !area) return;
  auto ps = area->lockPS();
  if (!ps) return;
  drawFocusRing(ps, colour, focusRingRect(control));
  area->unlockPS(ps);
}

// ---- construction, showing, layout ----------------------------------------------------------

kvSdiView::kvSdiView(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point, std::optional<gui::Size> size,
                     Value presParam, bool visibleFlag)
    : kvStatic(place(parent).parent, std::move(owner), gui::Point{0, 0},
               size ? *size : (place(parent).parent ? place(parent).parent->currentSize() : gui::Size{}),
               withViewDefaults(std::move(presParam)), visibleFlag) {
  oSdiDlg = place(parent).holder;
  lCheckSize = !size;
  kvAccelerator::Init(nullptr);
  InitNavigator();
  kvContainer::Init();
  kvEdit::Init();
  clipSiblings = true;
  setCaption("");
  EnableKelparKeys(true);
  aReadBufferCtrl = Value::array();
}

kvSdiView::~kvSdiView() {
  // A work-area client is a plain pointer in the area's list: it must not outlive the view,
  // whether or not its window was ever made.
  if (lRegistered) db::DBDEREGISTERCLIENT(this);
}

Value kvSdiView::containerSelf() { return Value(selfObject()); }

gui::Window& kvSdiView::create() { return Create(); }

kvSdiView& kvSdiView::Create(gui::WindowPtr parentArg, gui::WindowPtr owner, std::optional<gui::Size> size,
                             std::optional<bool> visibleArg) {
  if (Status() == 1) return *this;
  tabStop = false;
  setCaption("");
  if (size) lCheckSize = false;
  std::optional<gui::Point> pos;
  if (parentArg) {
    const Placement at = place(parentArg);
    if (dynamic_cast<gui::VygDialog*>(parentArg.get()) || dynamic_cast<gui::VygIWindow*>(parentArg.get())) {
      oSdiDlg = at.holder;
      pos = gui::Point{0, 0};
      size = at.parent->currentSize();
    }
    parentArg = at.parent;
  }
  kvStatic::Create(parentArg, std::move(owner), pos, size, {}, visibleArg.value_or(false));
  // The logical parent, or the window holding the drawing area the view fills.
  ObjectPtr logical = GetParent();
  if (!logical || !logical->isDerivedFrom("kvSdiApp")) logical = GetDialog();
  if (logical && logical->isDerivedFrom("kvSdiApp")) logical->send("AddView", {Value(selfObject())});
  return *this;
}

void kvSdiView::deregister() {
  if (!IsConnected()) return;
  if (oServer) {
    if (oServer->Used()) oServer->DeRegisterClient(selfObject());
  } else if (nDbSelect > 0) {
    if (auto* area = db::Workspace::current().area(nDbSelect)) area->deregisterClient(this);
  }
}

void kvSdiView::destroy() {
  if (Status() != 1) return;
  deregister();
  if (lRegistered) db::DBDEREGISTERCLIENT(this);
  lRegistered = false;
  Hide();
  // Only a holder with a view stack keeps the view.
  if (auto holder = GetDialog(); holder && holder->hasMethod("RemoveView"))
    holder->send("RemoveView", {Value(selfObject())});
  kvStatic::destroy();
  DestroyNavigator();
  kvContainer::Destroy();
}

gui::WindowPtr kvSdiView::formArea() { return std::dynamic_pointer_cast<gui::Window>(selfObject()); }

bool kvSdiView::controlShown(const ObjectPtr& control) const { return visible(control); }

void kvSdiView::collect() {
  aTmpControls.clear();
  ScatterChilds(formArea(), true, true, lAccelerator);
  aControls = aTmpControls;
  aTmpControls.clear();
}

kvSdiView& kvSdiView::ScatterChilds(const gui::WindowPtr& window, bool descend, bool registerEdit, bool accel) {
  if (!window) return *this;
  const std::vector<gui::WindowPtr> children = window->childList();
  for (const auto& child : children) {
    ObjectPtr o = child;
    if (derives(o, {"kvClientArea", "kvArea", "VygScrollBar"})) continue;
    const bool group = o->isDerivedFrom("kvGroup");
    if (!child->childList().empty() &&
        !derives(o, {"kvPushButton", "kvSearchWin", "kvXSearchWin", "kvSplitControl"}) && descend &&
        !derives(o, {"VygBrowse", "kvXBrowse"}) && !(lGroupAhead && o->isDerivedFrom("kvTabControl"))) {
      if (group && accel) AddAccelerator(Value(), o);
      if (group && lGroupAhead) aTmpControls.push_back(o);
      ScatterChilds(child, descend, registerEdit, accel);
    }
    // A split control is one control: its panels keep their own.
    if (derives(o, {"kvTabControl", "kvSearchWin", "kvXSearchWin", "kvSplitControl"})) {
      aTmpControls.push_back(o);
      continue;
    }
    if (derives(o, {"kvTabDrawArea", "kvTabPage", "kvSplitPanel"})) continue;
    if (!(group && lGroupAhead)) aTmpControls.push_back(o);
    if (accel && !o->isDerivedFrom("kvGroup")) AddAccelerator(Value(), o);
    if (!registerEdit) continue;
    if (o->isDerivedFrom("kvPushButton")) {
      if (wantsDefault(o)) DefaultButton(Value(o));
    } else if (!inGroupBox(o) && isEditKind(o)) {
      addEditEntry(o);
    }
  }
  if (registerEdit) markAppend();
  return *this;
}

kvSdiView& kvSdiView::Show() {
  if (Status() != 1) return *this;
  if (!isEnabled()) enable();
  if (lBuild) {
    kvStatic::Show();
    if (aControls.empty()) collect();
    if (!bActivate.isBlock() || bActivate.eval(Args{Value(selfObject())}).logicalOr(true)) ReadData();
    SetFocus(Value(GetFirstFocusCtrl()));
    return *this;
  }
  if (!lScatterEditCtrl) {
    collect();
    lScatterEditCtrl = true;
  }
  loadEntryFieldsOf(aControls, true);
  for (const auto& c : aControls) installHotkeyBlock(c);
  if (lCheckSize) CheckSize();
  if (lCenter) CenterView();
  Value readBuffer = Value::array();
  for (const auto& c : GetEditControls(true))
    if (!isBrowse(c) && dataLinkOf(c).isBlock()) readBuffer.items().push_back(Value(c));
  aReadBufferCtrl = readBuffer;
  if (!bActivate.isBlock() || bActivate.eval(Args{Value(selfObject())}).logicalOr(true)) ReadData();
  lBuild = true;
  if (lAccelerator && accelStatus() != 1) kvAccelerator::Create(selfObject());
  SetChangeState(Value(nChangeState), Value(true));
  for (const auto& c : aControls)
    if (derives(c, {"kvXBrowse", "kvBrowse", "kvSplitControl"}) && !askBool(c, "IsHidden", false)) c->send("Show");
  kvStatic::Show();
  if (bActivate.isBlock()) bActivate.eval(Args{Value(selfObject())});
  SetFocus(Value(GetFirstFocusCtrl()));
  return *this;
}

kvSdiView& kvSdiView::Hide() {
  if (Status() != 1) return *this;
  if (aControls.empty()) collect();
  kvStatic::Hide();
  return *this;
}

kvSdiView& kvSdiView::Refresh() {
  RegisterControl();
  for (const auto& c : aControls) {
    if (c->hasMethod("Show"))
      c->send("Show");
    else if (auto w = asWindow(c))
      w->show();
  }
  SetFocus();
  return *this;
}

gui::Point kvSdiView::GetMaxPos() const {
  gui::Point far{0, 0};
  for (const auto& c : aControls) {
    auto w = asWindow(c);
    if (!w) continue;
    const gui::Point p = w->currentPos();
    const gui::Size s = w->currentSize();
    far.x = std::max(far.x, p.x + s.w);
    far.y = std::max(far.y, p.y + s.h);
  }
  return far;
}

kvSdiView& kvSdiView::CheckSize() {
  const gui::Point far = GetMaxPos();
  gui::Size s = currentSize();
  bool grow = false;
  if (far.x > s.w) s.w = far.x + 4, grow = true;
  if (far.y > s.h) s.h = far.y + 4, grow = true;
  if (grow) setSize(s);
  return *this;
}

kvSdiView& kvSdiView::CenterView() {
  if (Status() != 1) return *this;
  auto p = parent();
  if (!p) return *this;
  const gui::Size ps = p->currentSize(), s = currentSize();
  gui::Point at = currentPos();
  if (ps.w >= s.w) at.x = double(long((ps.w - s.w) / 2));
  if (ps.h >= s.h) at.y = double(long((ps.h - s.h) / 2));
  setPos(at);
  return *this;
}

// ---- properties --------------------------------------------------------------------------

Value kvSdiView::ActivateBlock(const Args& a) {
  Value before = bActivate;
  if (a.count() == 1) bActivate = a[0].isBlock() ? a[0] : Value();
  return before;
}

bool kvSdiView::Center(const Value& on) { return platform::accessAssign(lCenter, Args{on}).logical(); }

bool kvSdiView::IsAppendMode(const Value& on) { return platform::accessAssign(lAppendMode, Args{on}).logical(); }

Value kvSdiView::ViewID(const Value& id) {
  Value before = nViewID;
  if (id.isNumber() && Status() != 1) nViewID = id;
  return before;
}

bool kvSdiView::SetReadOnly(const Value& on) {
  const bool before = lDlgReadOnly;
  if (!on.isLogical()) return before;
  lDlgReadOnly = on.logical();
  if (lBuild) {
    SetChangeState(Value(lDlgReadOnly ? 5 : 0));
    ReadData();
  }
  return before;
}

Value kvSdiView::ColorBG(const Value& color) {
  if (color.isNumber()) setColorBG(static_cast<long>(color.num()));
  return platform::gui::findPresParam(presParam(), platform::gui::pp::Bg);
}

bool kvSdiView::EnableAccelerator(const Value& on) { return platform::accessAssign(lAccelerator, Args{on}).logical(); }

Value kvSdiView::XKeyboard(const Value& block, bool clear) { return assignBlockSlot(bXKeyboard, block, clear); }

Value kvSdiView::ChangeState(const Value& block) {
  Value before = bChangeState;
  if (!block.isNil()) bChangeState = block;
  return before;
}

ObjectPtr kvSdiView::EditCtrl(const Args& a) {
  ObjectPtr before = oLastFocusCtrl.lock();
  if (a.count() > 0) oLastFocusCtrl = a[0].isObject() ? a[0].object() : nullptr;
  return before ? before : selfObject();
}

// ---- registry -------------------------------------------------------------------------------

void kvSdiView::installHotkeyBlock(const ObjectPtr& control) {
  if (!control || !control->hasMethod("InternalKeyboard")) return;
  std::weak_ptr<Object> view = selfObject();
  std::weak_ptr<Object> ctrl = control;
  control->send("InternalKeyboard", {Value::block([view, ctrl](const Args& a) {
                  auto v = std::dynamic_pointer_cast<kvSdiView>(view.lock());
                  return Value(v && v->EvalViewHotkey(int(a[0].numOr()), ctrl.lock()));
                })});
}

void kvSdiView::addEditEntry(const ObjectPtr& control) {
  for (const auto& [c, append] : aEditControls)
    if (c == control) return;
  aEditControls.emplace_back(control, false);
}

void kvSdiView::markAppend() {
  for (auto& [c, append] : aEditControls)
    if (contains(aAppendControls, c)) append = true;
}

kvSdiView& kvSdiView::RegisterControl(const ObjectPtr& control) {
  if (!control) {
    aTmpControls.clear();
    aControls.clear();
    aEditControls.clear();
    collect();
    return *this;
  }
  if (derives(control, {"kvClientArea", "kvArea", "VygScrollBar"})) return *this;
  if (!contains(aControls, control)) {
    aControls.push_back(control);
    installHotkeyBlock(control);
  }
  if (control->isDerivedFrom("kvPushButton")) {
    if (wantsDefault(control)) DefaultButton(Value(control));
  } else if (!inGroupBox(control) && isEditKind(control)) {
    addEditEntry(control);
  }
  markAppend();
  return *this;
}

kvSdiView& kvSdiView::DelChild(const ObjectPtr& control) {
  auto remove = [this](const ObjectPtr& c) {
    auto w = asWindow(c);
    if (!w || w->Status() != 1) return false;
    if (c->hasMethod("Hide"))
      c->send("Hide");
    else
      w->hide();
    delChild(w);
    return true;
  };
  if (!control) {
    for (const auto& c : aControls.empty() ? GetAllControls() : aControls) remove(c);
    aControls.clear();
    aEditControls.clear();
    aAppendControls.clear();
    return *this;
  }
  if (!remove(control)) return *this;
  std::erase(aControls, control);
  std::erase_if(aEditControls, [&](const auto& pr) { return pr.first == control; });
  std::erase(aAppendControls, control);
  return *this;
}

std::vector<ObjectPtr> kvSdiView::GetAllControls() {
  if (aControls.empty()) RegisterControl();
  return aControls;
}

kvSdiView& kvSdiView::RegisterAppendControl(const Value& controls) {
  std::vector<Value> list;
  if (controls.isObject())
    list.push_back(controls);
  else if (controls.isArray())
    list = controls.items();
  for (const auto& v : list)
    if (v.isObject() && !contains(aAppendControls, v.object())) aAppendControls.push_back(v.object());
  markAppend();
  return *this;
}

std::vector<ObjectPtr>& kvSdiView::GetAppendControls() {
  if (aEditControls.empty()) {
    collect();
    lScatterEditCtrl = true;
  }
  return aAppendControls;
}

std::vector<ObjectPtr> kvSdiView::GetEditControls(bool all) {
  if (aEditControls.empty()) {
    collect();
    lScatterEditCtrl = true;
  }
  std::vector<ObjectPtr> out;
  for (const auto& [c, append] : aEditControls)
    if (all || !append) out.push_back(c);
  return out;
}

ObjectPtr kvSdiView::DefaultButton(const Value& button) {
  ObjectPtr before = oDefaultButton.lock();
  if (button.isObject() && derives(button.object(), {"kvPushButton", "VygPushButton"}))
    oDefaultButton = button.object();
  return before;
}

// ---- focus ------------------------------------------------------------------------------------

kvSdiView& kvSdiView::SetFirstFocusCtrl(const Value& control) {
  if (control.isObject() && asWindow(control.object())) oFirstFocusCtrl = control.object();
  return *this;
}

ObjectPtr kvSdiView::GetFirstFocusCtrl() {
  auto first = oFirstFocusCtrl.lock();
  if (first && ISOBJECTEX(Value(first)) && enabled(first)) return first;
  return GetFirstEditCtrl();
}

ObjectPtr kvSdiView::GetFirstEditCtrl() {
  auto usable = [](const ObjectPtr& c) { return c && enabled(c) && visible(c) && editable(c); };
  for (const auto& [c, append] : aEditControls)
    if (usable(c) && (lAppendMode || !append)) return c;
  for (const auto& c : aControls)
    if (usable(c) && derives(c, {"DataRef", "VygPushButton", "kvPushButton", "kvSplitControl"})) return c;
  return nullptr;
}

kvSdiView& kvSdiView::SetLastFocusCtrl(const Value& control) {
  if (!control.isObject() || !ISOBJECTEX(control)) return *this;
  ObjectPtr c = control.object();
  if (inGroupBox(c)) c = asWindow(c)->parent();
  oLastFocusCtrl = c;
  if (auto logical = GetParent(); logical && logical->hasMethod("SetLastFocusCtrl"))
    logical->send("SetLastFocusCtrl", {Value(c)});
  return *this;
}

ObjectPtr kvSdiView::GetLastFocusCtrl() {
  auto last = oLastFocusCtrl.lock();
  if (last && last->Status() == 1) return last;
  // A control that went (destroyed, or released) gives way to the view, and the form
  // holding the view learns it.
  const std::weak_ptr<Object> none;
  const bool wasSet = oLastFocusCtrl.owner_before(none) || none.owner_before(oLastFocusCtrl);
  if (wasSet) SetLastFocusCtrl(Value(selfObject()));
  return selfObject();
}

kvSdiView* kvSdiView::SetFocus(const Value& control) {
  if (Status() != 1) return nullptr;
  setInputFocus();
  return SetFocusTo(control, Value(true));
}

kvSdiView* kvSdiView::SetFocusTo(const Value& control, const Value& focus) {
  if (Status() != 1) return nullptr;
  ObjectPtr self = selfObject();
  ObjectPtr c = control.isObject() ? control.object() : nullptr;
  // The view itself, or the drawing area holding its controls, is no control to focus.
  if (c == ObjectPtr(formArea())) c = self;
  if (!c || c == self) {
    if (!lBuild || control.isNumber()) c = GetFirstFocusCtrl();
    if (!c || c == self) {
      c = GetLastFocusCtrl();
      if (c == self) c = GetFirstFocusCtrl();
    }
  }
  if (c && ISOBJECTEX(Value(c))) {
    SetLastFocusCtrl(Value(c));
    if (c != self && focus.logicalOr(true))
      if (auto w = asWindow(c)) w->setInputFocus();
  }
  return this;
}

kvEdit& kvSdiView::PaintFocusFrame(const Value& control, const Value& colour) {
  if (!ENABLEFOCUSFRAME() || !control.isObject()) return *this;
  const ObjectPtr& c = control.object();
  if (c->hasMethod("EnableFocusFrame") && !c->send("EnableFocusFrame").logicalOr(true)) return *this;
  DRAWFOCUSRINGS(formArea(), c, long(colour.numOr(0)));
  return *this;
}

kvSdiView& kvSdiView::SetPointer(const std::string& module, int id, int kind) {
  setPointer(module, id, kind);
  if (auto area = formArea(); area && area.get() != static_cast<gui::Window*>(this)) area->setPointer(module, id, kind);
  for (const auto& c : GetAllControls())
    if (auto w = asWindow(c)) w->setPointer(module, id, kind);
  return *this;
}

kvSdiView& kvSdiView::postToLastFocus(int key, bool changed) {
  auto last = oLastFocusCtrl.lock();
  gui::PostAppEvent(gui::ev::Keyboard, Value(key), {}, last ? last : selfObject());
  if (changed) SetChangeState(Value(2), Value(true));
  return *this;
}

// ---- keys and events ------------------------------------------------------------------------

kvSdiView& kvSdiView::RegisterHotkey(int key, Value block) {
  registerHotkey(aHotkey, key, std::move(block));
  return *this;
}

kvSdiView& kvSdiView::UnregisterHotkey(std::optional<int> key) {
  unregisterHotkey(aHotkey, key);
  return *this;
}

kvSdiView& kvSdiView::setHotkeysActive(std::optional<int> key, bool on) {
  vexa2::setHotkeysActive(aHotkey, key, on);
  return *this;
}

bool kvSdiView::EvalViewHotkey(int key, const ObjectPtr& control) {
  const Value ctrl = objectValue(control);
  if (aHotkey[0].block.isBlock()) aHotkey[0].block.eval(Args{ctrl});
  for (const auto& h : aHotkey) {
    if (h.key != key) continue;
    if (!h.block.isBlock() || !h.active) return false;
    // The block's result is ignored: a hotkey that ran has taken the key. It runs on a copy,
    // as it may change the table.
    const Value block = h.block;
    block.eval(Args{Value(selfObject()), ctrl});
    return true;
  }
  return false;
}

kvSdiView& kvSdiView::Keyboard(int key) {
  ObjectPtr self = selfObject();
  if (EvalViewHotkey(key, self)) return *this;
  if (bInternalKeyboard.isBlock() && bInternalKeyboard.eval(Args{Value(key), Value(self)}).logicalOr(false))
    return *this;
  if (lAccelerator && kvAccelerator::Keyboard(key)) return *this;
  kvStatic::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self)});
  return *this;
}

void kvSdiView::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  if (lAccelerator && accelStatus() != 1) kvAccelerator::Create(selfObject());
  switch (code) {
    case gui::ev::Keyboard:
      // A block a caller put into the platform's keyboard slot runs after the view's keys.
      if (on.keyboard) {
        bXKeyboard = on.keyboard.block;
        on.keyboard = Value();
      }
      break;
    case gui::ev::LbDown:
      setInputFocus();
      break;
    case gui::ev::SetInputFocus:
      if (auto logical = GetParent(); logical && logical->hasMethod("SetLastFocusCtrl"))
        logical->send("SetLastFocusCtrl", {Value(selfObject())});
      SetFocusTo(Value(), Value(true));
      break;
    case EvRefocus:
      if (mp1.isObject())
        if (auto w = asWindow(mp1.object())) w->setInputFocus();
      SetValidation(Value(true));
      return;
    default:
      break;
  }
  kvStatic::handleEvent(code, mp1, mp2);
}

// ---- record data, change state, validation -----------------------------------------------

Value kvSdiView::Connect(const Value& source, const Value& autoClose) {
  const Value result = ConnectNavigator(source, autoClose);
  if (source.isNil()) return result;
  lRegistered = true;
  if (auto server = std::dynamic_pointer_cast<kvDbServer>(source.isObject() ? source.object() : nullptr)) {
    server->RegisterClient(selfObject());
  } else if (nDbSelect > 0) {
    const int previous = db::SELECT();
    db::DBSELECTAREA(nDbSelect);
    db::DBREGISTERCLIENT(this);
    db::DBSELECTAREA(previous);
  }
  return result;
}

double kvSdiView::SetChangeState(const Value& state, const Value& force, const Value& control) {
  const double before = nChangeState;
  if (lSuspendState || !state.isNumber()) return before;
  std::optional<double> next;
  if (state.num() == 1) {
    if (nChangeState == 0)
      next = 2;
    else if (nChangeState == 3)
      next = 4;
  } else {
    next = state.num();
  }
  if (lDlgReadOnly) next = 5;
  if (next && (*next != nChangeState || force.logicalOr(false))) {
    nChangeState = *next;
    if (bChangeState.isBlock()) bChangeState.eval(Args{Value(selfObject()), Value(nChangeState), control});
  }
  return before;
}

bool kvSdiView::SetValidation(const Value& on) {
  const bool before = !lSuspendValidate;
  if (on.isLogical()) lSuspendValidate = !on.logical();
  return before;
}

bool kvSdiView::ValidMode(const Value& on) { return platform::accessAssign(lValidMode, Args{on}).logical(); }

bool kvSdiView::validationOff() {
  if (auto form = GetParent(); form && form->hasMethod("SetValidation") && !form->send("SetValidation").logicalOr(true))
    return true;
  return lSuspendValidate;
}

bool kvSdiView::ValidateAll(ObjectPtr* failed, const Value& list) {
  if (validationOff()) return true;
  std::vector<ObjectPtr> controls;
  if (list.isArray()) {
    for (const auto& e : list.items()) {
      if (e.isArray() && !e.items().empty() && e.items()[0].isObject())
        controls.push_back(e.items()[0].object());
      else if (e.isObject())
        controls.push_back(e.object());
    }
  } else {
    for (const auto& [c, append] : aEditControls) controls.push_back(c);
  }
  if (controls.empty()) return true;
  const bool wasValidMode = lValidMode;
  lValidMode = true;
  const int previous = Select();
  bool ok = true;
  for (const auto& c : controls) {
    if (!c || isBrowse(c) || !enabled(c) || !controlShown(c) || !c->hasMethod("validate")) continue;
    if (!c->send("validate", {Value(true)}).logicalOr(true)) {
      if (failed) *failed = c;
      ok = false;
      break;
    }
  }
  Select(previous);
  if (!wasValidMode) lValidMode = false;
  return ok;
}

std::vector<std::pair<ObjectPtr, bool>> kvSdiView::GetChangedCtrl(const Value& allArg) {
  std::vector<std::pair<ObjectPtr, bool>> out;
  if (aEditControls.empty()) return out;
  const bool all = allArg.logicalOr(false);
  const int previous = Select();
  for (const auto& [c, append] : aEditControls) {
    if (!c) continue;
    const bool forceWrite = c->hasMethod("ForceWrite") && c->send("ForceWrite").logicalOr(false);
    const bool usable = enabled(c) && controlShown(c) && editable(c) && !askBool(c, "IsHidden", false);
    bool listed = forceWrite;
    if (usable && !listed) {
      if (all)
        listed = true;
      else if (c->hasMethod("Changed"))
        listed = c->send("Changed").logicalOr(false);
      else if (c->hasMember("changed"))
        listed = c->send("changed").logicalOr(false);
    }
    if (listed) out.emplace_back(c, append);
  }
  Select(previous);
  return out;
}

kvSdiView& kvSdiView::ReadData(const Value& refresh) {
  const bool connected = IsConnected();
  int previous = 0;
  if (connected) {
    previous = Select();
    if (refresh.logicalOr(false) && !(Eof() && lAppendMode)) {
      suspendSource();
      Skip(Value(0));
      resetSource();
    }
    SetReadBuffer();
  }
  const Value self = containerSelf();
  const auto rows = aEditControls;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ObjectPtr& c = rows[i].first;
    if (!c || derives(c, {"VygTreeView", "kvXBrowse"})) continue;
    if (c->isDerivedFrom("VygBrowse")) {
      if (c->hasMethod("RefreshAll")) c->send("RefreshAll");
    } else if (bReadBlock.isBlock()) {
      bReadBlock.eval(Args{self, Value(c), Value(double(i + 1))});
    } else if (dataLinkOf(c).isBlock() || c->hasMethod("SetData")) {
      c->send("SetData");
    }
    if (!lBuild && c->hasMethod("SetRequiredFrame")) c->send("SetRequiredFrame");
  }
  double state = 0;
  if (lDlgReadOnly) {
    for (const auto& [c, append] : aEditControls) switchWindow(c, false);
    state = 5;
  } else if (connected) {
    lAppendMode = Eof();
    for (const auto& c : aAppendControls) switchWindow(c, lAppendMode);
    if (lAppendMode) state = 3;
  }
  if (connected) Select(previous);
  if (lBuild) SetChangeState(Value(state));
  return *this;
}

std::optional<bool> kvSdiView::prepareWrite(bool validate, bool connected, int& previous) {
  if (connected) {
    previous = Select();
    suspendSource();
    if (Eof()) lAppendMode = true;
    if (!lAppendMode) {
      if (!CheckReadBuffer()) {
        // Another user changed the record: the controls show it as it is now.
        resetSource();
        Select(previous);
        ReadData();
        return false;
      }
    } else if (!Eof()) {
      NavigateDBMixin::Goto(0);
    }
  }
  if (validate) {
    ObjectPtr failed;
    if (!ValidateAll(&failed)) {
      if (connected) {
        resetSource();
        Select(previous);
      }
      if (failed) {
        // The form's event handling gives the control the focus and validation again.
        SetValidation(Value(false));
        gui::PostAppEvent(EvRefocus, Value(failed), Value(), selfObject());
      }
      return false;
    }
  }
  return std::nullopt;
}

bool kvSdiView::lockForWrite(bool connected, const Value& recycle, bool lockRecord, bool plainAppend) {
  const bool locked = LockDbContainer(true, Value(), Value(), lAppendMode);
  if (!locked || !connected) return locked;
  if (Eof() && plainAppend) return oServer ? oServer->Append() : DBRECAPPEND(false);
  if (Eof()) {
    const std::optional<bool> recycling = recycle.isLogical() ? std::optional<bool>(recycle.logical()) : std::nullopt;
    return oServer ? oServer->RecAppend(false, std::nullopt, recycling) : DBRECAPPEND(false, std::nullopt, recycling);
  }
  if (!lockRecord) return true;
  return oServer ? oServer->RecLock(std::nullopt, 10) : DBRECLOCK(std::nullopt, 10);
}

void kvSdiView::writeControls(bool all) {
  const Value self = containerSelf();
  for (const auto& [c, append] : GetChangedCtrl(Value(all || lAppendMode))) {
    if (bWriteBlock.isBlock())
      bWriteBlock.eval(Args{self, Value(c), Value(lAppendMode)});
    else if (c->hasMethod("GetData"))
      c->send("GetData");
  }
  if (bPostWriteBlock.isBlock()) bPostWriteBlock.eval(Args{self, Value(lAppendMode)});
}

void kvSdiView::unlockWritten() {
  if (oServer) {
    oServer->Unlock(oServer->Recno());
    oServer->Commit();
  } else {
    db::DBRUNLOCK(db::RECNO());
    db::DBCOMMIT();
  }
}

bool kvSdiView::WriteData(const Value& validate, const Value&, const Value&, const Value& saveAllArg) {
  const bool saveAll = saveAllArg.logicalOr(false);
  if (lValidMode && !saveAll) return false;
  if (aEditControls.empty()) return true;
  const bool connected = IsConnected();
  int previous = 0;
  if (auto early = prepareWrite(validate.isLogical() ? validate.logical() : true, connected, previous)) return *early;
  const bool result = lockForWrite(connected, Value(), true, true);
  if (result) {
    writeControls(saveAll || lSaveAll);
    if (connected) {
      resetSource();
      unlockWritten();
      SetReadBuffer();
      if (lAppendMode) {
        for (const auto& c : aAppendControls) switchWindow(c, false);
        lAppendMode = false;
      }
    }
  } else if (connected) {
    resetSource();
  }
  UnlockDbContainer(true);
  if (connected) Select(previous);
  if (result) SetChangeState(Value(0));
  SetFocus();
  return result;
}

Value kvSdiView::AppendData(const Value& ask) {
  if (!IsConnected()) return Value(false);
  if (lAppendMode) return Value(true);
  if (lDlgReadOnly) {
    for (const auto& [c, append] : aEditControls) switchWindow(c, false);
    SetChangeState(Value(5));
    return Value(true);
  }
  const std::optional<int> previous = startAppend(ask, selfObject());
  if (!previous) return Value(false);
  ReadData();
  Select(*previous);
  SetFocus(Value(1));
  SetChangeState(Value(3));
  return containerSelf();
}

std::optional<int> kvSdiView::startAppend(const Value& ask, const ObjectPtr& owner) {
  if (ask.logicalOr(false) &&
      KVCONFIRMBOX(owner, GETSYSMSG(MsgNewRecord).textOr(), GETSYSMSG(TitleNewRecord).textOr(), gui::mb::YesNo,
                   gui::mb::IconQuestion) == gui::mb::IdNo)
    return std::nullopt;
  const int previous = Select();
  const long recno = Recno();
  suspendSource();
  lAppendMode = true;
  if (bAppendBlock.isBlock()) {
    bAppendBlock.eval(Args{containerSelf()});
    SetPreviousRec(Value(recno));
  } else if (!NavigateDBMixin::Append()) {
    lAppendMode = false;
  }
  resetSource();
  return previous;
}

bool kvSdiView::DeleteData(const Value& ask, const Value& second) {
  if (!IsConnected()) return false;
  if (lDlgReadOnly) {
    for (const auto& [c, append] : aEditControls) switchWindow(c, false);
    SetChangeState(Value(5));
    return true;
  }
  const int previous = Select();
  suspendSource();
  const bool result = deleteRecord(ask, second);
  resetSource();
  Select(previous);
  SetFocus(Value(1));
  return result;
}

bool kvSdiView::deleteRecord(const Value& ask, const Value& tries) {
  // A delete block answering anything but a logical has deleted; the form stays where it is.
  if (bDeleteBlock.isBlock()) return bDeleteBlock.eval(Args{containerSelf()}).logicalOr(true);
  long next = 0;
  const bool deleted = oServer ? oServer->RecDeleteEx(next, ask.logicalOr(false), long(tries.numOr(0)))
                               : DBRECDELETEEX(next, ask.logicalOr(false), long(tries.numOr(0)));
  if (deleted) {
    NavigateDBMixin::Goto(next);
    ReadData();
  }
  return deleted;
}

bool kvSdiView::LockRecord(bool& appended) {
  const int previous = Select();
  appended = Eof();
  bool ok;
  if (appended)
    ok = oServer ? oServer->Append() : DBRECAPPEND(false);
  else
    ok = oServer ? oServer->RecLock(std::nullopt, 10) : DBRECLOCK(std::nullopt, 10);
  if (!ok) appended = false;
  Select(previous);
  return ok;
}

kvSdiView& kvSdiView::ReleaseRecord(bool commit) {
  const int previous = Select();
  if (oServer) {
    oServer->Unlock(oServer->Recno());
    if (commit) oServer->Commit();
  } else if (nDbSelect > 0) {
    db::DBRUNLOCK(db::RECNO());
    if (commit) db::DBCOMMIT();
  }
  Select(previous);
  return *this;
}

kvSdiView& kvSdiView::DropAppended(long recno) {
  if (recno <= 0) return *this;
  const int previous = Select();
  // The record is still locked by the append: deleted, committed, released, and the form
  // goes back to the new-record position it stood on.
  if (oServer) {
    oServer->Goto(recno, true);
    db::DBDELETE();
    oServer->Commit();
    oServer->Unlock(recno);
  } else if (nDbSelect > 0) {
    db::DBGOTO(recno);
    db::DBDELETE();
    db::DBCOMMIT();
    db::DBRUNLOCK(recno);
  }
  NavigateDBMixin::Goto(0);
  Select(previous);
  return *this;
}

kvSdiView& kvSdiView::UndoAll() {
  lUndo = true;
  if (lAppendMode && GetChangeState() == 3) {
    lAppendMode = false;
    NavigateDBMixin::Goto(nPreviousRec);
  }
  ReadData();
  lUndo = false;
  return *this;
}

// ---- class table ------------------------------------------------------------------------------

const platform::ClassInfo& kvSdiView::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvSdiView& { return dynamic_cast<kvSdiView&>(o); };
    auto me = [=](Object& o) { return self(o).containerSelf(); };
    auto chain = [=](auto fn) {
      return MessageFn([=](Object& o, const Args& a) {
        fn(self(o), a);
        return me(o);
      });
    };
    auto obj = [](const Value& v) { return v.isObject() ? v.object() : nullptr; };
    auto list = [](const std::vector<ObjectPtr>& v) {
      Value out = Value::array();
      for (const auto& c : v) out.items().push_back(Value(c));
      return out;
    };
    auto optKey = [](const Value& v) { return v.isNumber() ? std::optional<int>(int(v.num())) : std::nullopt; };
    platform::ClassDef def("kvSdiView", {&kvStatic::staticClassInfo(), &kvAccelerator::staticClassInfo(),
                                          &kvNavigateDB::staticClassInfo(), &kvContainer::staticClassInfo(),
                                          &kvEdit::staticClassInfo()});
    def.method("Show", chain([](kvSdiView& v, const Args&) { v.Show(); }))
        .method("Hide", chain([](kvSdiView& v, const Args&) { v.Hide(); }))
        .method("Destroy", chain([](kvSdiView& v, const Args&) { v.Destroy(); }))
        .method("Refresh", chain([](kvSdiView& v, const Args&) { v.Refresh(); }))
        .method("Keyboard", chain([](kvSdiView& v, const Args& a) { v.Keyboard(int(a[0].numOr())); }))
        .method("ReadData", chain([](kvSdiView& v, const Args& a) { v.ReadData(a[0]); }))
        .method("WriteData",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).WriteData(a[0], a[1], a[2], a[3])); }))
        .method("AppendData", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]); }))
        .method("Append", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]); }))
        .method("NewRecord", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]); }))
        .method("DeleteData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).DeleteData(a[0], a[1])); }))
        .method("UndoAll", chain([](kvSdiView& v, const Args&) { v.UndoAll(); }))
        .method("Connect", MessageFn([=](Object& o, const Args& a) { return self(o).Connect(a[0], a[1]); }))
        .method("ConnectDb", MessageFn([=](Object& o, const Args& a) { return self(o).Connect(a[0], a[1]); }))
        .method("GetChangeState", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetChangeState()); }))
        .method("SetChangeState", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).SetChangeState(a[0], a[1], a[2]));
                }))
        .method("SuspendChangeState", chain([](kvSdiView& v, const Args&) { v.SuspendChangeState(); }))
        .method("ResetChangeState", chain([](kvSdiView& v, const Args&) { v.ResetChangeState(); }))
        .method("SetValidation", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetValidation(a[0])); }))
        .method("SuspendValidation", MessageFn([=](Object& o, const Args&) { return Value(self(o).SuspendValidation()); }))
        .method("ResetValidation", MessageFn([=](Object& o, const Args&) { return Value(self(o).ResetValidation()); }))
        .member("ValidMode", MessageFn([=](Object& o, const Args& a) { return Value(self(o).ValidMode(a[0])); }))
        .member("lValidMode", MessageFn([=](Object& o, const Args&) { return Value(self(o).ValidMode()); }))
        .method("ValidateAll", MessageFn([=](Object& o, const Args& a) { return Value(self(o).ValidateAll(nullptr, a[1])); }))
        .method("SetReadOnly", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetReadOnly(a[0])); }))
        .method("EnableAccelerator",
                MessageFn([=](Object& o, const Args& a) { return Value(self(o).EnableAccelerator(a[0])); }))
        .member("ColorBG", MessageFn([=](Object& o, const Args& a) { return self(o).ColorBG(a[0]); }))
        .member("ActivateBlock", MessageFn([=](Object& o, const Args& a) { return self(o).ActivateBlock(a); }))
        .member("Center", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Center(a[0])); }))
        .member("IsAppendMode", MessageFn([=](Object& o, const Args& a) { return Value(self(o).IsAppendMode(a[0])); }))
        .method("ViewID", MessageFn([=](Object& o, const Args& a) { return self(o).ViewID(a[0]); }))
        .member("TaskList", MessageFn([](Object&, const Args&) { return Value(false); }))
        .member("Title", MessageFn([](Object&, const Args&) { return Value(""); }))
        .member("drawingArea", MessageFn([=](Object& o, const Args&) { return me(o); }))
        .member("ClientArea", MessageFn([=](Object& o, const Args&) { return me(o); }))
        .member("GetDialog", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).GetDialog()); }))
        .member("XKeyboard", MessageFn([=](Object& o, const Args& a) {
                  return self(o).XKeyboard(a[0], a.count() == 1 && a[0].isNil());
                }))
        .member("ChangeState", MessageFn([=](Object& o, const Args& a) { return self(o).ChangeState(a[0]); }))
        .member("EditCtrl", MessageFn([=](Object& o, const Args& a) { return Value(self(o).EditCtrl(a)); }))
        .member("DefaultButton", MessageFn([=](Object& o, const Args& a) { return objectValue(self(o).DefaultButton(a[0])); }))
        .method("SetCaption", MessageFn([=](Object& o, const Args&) { return me(o); }))
        .method("RegisterControl", chain([=](kvSdiView& v, const Args& a) { v.RegisterControl(obj(a[0])); }))
        .method("UnregisterControl", chain([=](kvSdiView& v, const Args& a) { v.DelChild(obj(a[0])); }))
        .method("DelChild", chain([=](kvSdiView& v, const Args& a) { v.DelChild(obj(a[0])); }))
        .method("GetAllControls", MessageFn([=](Object& o, const Args&) { return list(self(o).GetAllControls()); }))
        .method("RegisterAppendControl", chain([](kvSdiView& v, const Args& a) { v.RegisterAppendControl(a[0]); }))
        .method("GetAppendControls", MessageFn([=](Object& o, const Args&) { return list(self(o).GetAppendControls()); }))
        .method("GetEditControls",
                MessageFn([=](Object& o, const Args& a) { return list(self(o).GetEditControls(a[0].logicalOr(false))); }))
        .method("SetLastFocusCtrl", chain([](kvSdiView& v, const Args& a) { v.SetLastFocusCtrl(a[0]); }))
        .method("GetLastFocusCtrl", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).GetLastFocusCtrl()); }))
        .method("SetFirstFocusCtrl", chain([](kvSdiView& v, const Args& a) { v.SetFirstFocusCtrl(a[0]); }))
        .method("GetFirstFocusCtrl",
                MessageFn([=](Object& o, const Args&) { return objectValue(self(o).GetFirstFocusCtrl()); }))
        .method("GetFirstEditCtrl", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).GetFirstEditCtrl()); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args& a) {
                  return self(o).SetFocus(a[0]) ? me(o) : Value();
                }))
        .method("SetFocusTo", MessageFn([=](Object& o, const Args& a) {
                  return self(o).SetFocusTo(a[0], a[1]) ? me(o) : Value();
                }))
        .method("PaintFocusFrame", chain([](kvSdiView& v, const Args& a) { v.PaintFocusFrame(a[0], a[1]); }))
        .method("SetPointer", chain([](kvSdiView& v, const Args& a) {
                  v.SetPointer(a[0].textOr(), int(a[1].numOr()), int(a[2].numOr()));
                }))
        .method("CopyMarked", chain([](kvSdiView& v, const Args&) { v.CopyMarked(); }))
        .method("CutMarked", chain([](kvSdiView& v, const Args&) { v.CutMarked(); }))
        .method("PasteMarked", chain([](kvSdiView& v, const Args&) { v.PasteMarked(); }))
        .method("RegisterHotkey", chain([](kvSdiView& v, const Args& a) { v.RegisterHotkey(int(a[0].numOr()), a[1]); }))
        .method("UnregisterHotkey", chain([=](kvSdiView& v, const Args& a) { v.UnregisterHotkey(optKey(a[0])); }))
        .method("SuspendHotkey", chain([=](kvSdiView& v, const Args& a) { v.SuspendHotkey(optKey(a[0])); }))
        .method("ResetHotkey", chain([=](kvSdiView& v, const Args& a) { v.ResetHotkey(optKey(a[0])); }))
        .method("EvalViewHotkey", MessageFn([=](Object& o, const Args& a) {
                  return Value(self(o).EvalViewHotkey(int(a[0].numOr()), obj(a[1])));
                }))
        .method("Notify", MessageFn([](Object&, const Args&) { return Value(); }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVSDIVIEW() { return kvSdiView::staticClassInfo(); }

}  // namespace vexa2
