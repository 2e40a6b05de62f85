#include "classlib/tabpage/kvtabpage.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/tabctrl/kvtabcontrol.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "platform/gui/events.h"

#include <QWidget>

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr int kCtrlTab = 589833, kCtrlLeft = 589861, kCtrlRight = 589863;

gui::WindowPtr parentOf(const gui::WindowPtr& tabControl) { return tabControl ? tabControl->parent() : nullptr; }
}  // namespace

kvTabPage::kvTabPage(gui::WindowPtr tabControl, gui::WindowPtr owner, gui::Point, std::optional<gui::Size> size,
                     Value presParam, bool visible)
    : kvSdiView(parentOf(tabControl), std::move(owner), gui::Point{0, 0},
                size ? size : (tabControl ? std::optional<gui::Size>(tabControl->currentSize()) : std::nullopt),
                std::move(presParam), visible) {
  oTabCtrl = tabControl;
  lCheckSize = false;
  // The drawing area is made here and joins the page when the page is created.
  oDrawingArea = std::make_shared<kvTabDrawArea>(nullptr, nullptr, gui::Point{3, 3}, currentSize(), this->presParam());
  oDrawingArea->clipSiblings = true;
}

kvTabPage::~kvTabPage() = default;

gui::WindowPtr kvTabPage::formArea() { return oDrawingArea; }

bool kvTabPage::controlShown(const ObjectPtr& control) const {
  auto w = asWindow(control);
  if (!w || !w->widget() || !oDrawingArea->widget()) return false;
  return w->widget()->isVisibleTo(oDrawingArea->widget());
}

gui::Window& kvTabPage::create() {
  if (Status() == 1) return *this;
  gui::Point pos = currentPos();
  gui::Size size = currentSize();
  if (auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl())) {
    pos = tc->PagePos();
    size = tc->PageSize();
    // The control may have moved to another parent since the page was made.
    if (tc->parent() && tc->parent() != parent()) setParent(tc->parent());
  }
  kvStatic::Create(nullptr, nullptr, pos, size, {}, false);
  if (Status() != 1) return *this;
  oDrawingArea->Create(std::dynamic_pointer_cast<gui::Window>(selfObject()), nullptr, gui::Point{3, 3}, size, {}, true);
  if (!cCaption.empty()) nHotkey = GETALTHOTKEY(Value(cCaption));
  if (!lActive) kvStatic::Hide(true);
  return *this;
}

void kvTabPage::destroy() {
  if (Status() != 1) return;
  kvSdiView::Hide();
  oDrawingArea->destroy();
  kvSdiView::destroy();
}

kvTabPage& kvTabPage::Show() {
  if (Status() != 1 || !lActive) return *this;
  if (built()) {
    kvSdiView::Show();
    return *this;
  }
  // The first build hands out the focus: no rider may start an activation meanwhile.
  auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl());
  if (tc) tc->SuspendEvents();
  kvSdiView::Show();
  oDrawingArea->show();
  if (tc) tc->ResetEvents();
  return *this;
}

kvTabPage& kvTabPage::Hide() {
  kvSdiView::Hide();
  return *this;
}

kvTabPage& kvTabPage::Keyboard(int key) {
  ObjectPtr self = selfObject();
  if (EvalViewHotkey(key, self)) return *this;
  if (bInternalKeyboard.isBlock() && bInternalKeyboard.eval(Args{Value(key), Value(self)}).logicalOr(false))
    return *this;
  auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl());
  if (tc && (key == kCtrlTab || key == kCtrlLeft || key == kCtrlRight)) {
    tc->Keyboard(key);
    return *this;
  }
  if (lAccelerator && kvAccelerator::Keyboard(key)) return *this;
  if (tc && kvTabControl::IsAltKey(key)) {
    tc->Keyboard(key);
    return *this;
  }
  kvStatic::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self)});
  return *this;
}

void kvTabPage::handleEvent(int code, const Value& mp1, const Value& mp2) { kvSdiView::handleEvent(code, mp1, mp2); }

kvTabPage* kvTabPage::SetFocus(const Value& control) {
  if (Status() != 1) return nullptr;
  if (lActive && control.isObject() && control.object() != selfObject()) SetFocusTo(control, Value(true));
  return this;
}

double kvTabPage::PageID(const Value& id) {
  const double before = nPageID;
  if (id.isNumber() && Status() != 1) nPageID = id.num();
  return before;
}

double kvTabPage::Hotkey(const Value& key) { return platform::accessAssign(nHotkey, Args{key}).num(); }

kvTabPage& kvTabPage::SetCaption(const Value& text) {
  if (!text.isText()) return *this;
  cCaption = text.text();
  nHotkey = GETALTHOTKEY(text);
  return *this;
}

std::string kvTabPage::SetCaptionFont(const Value& font) {
  std::string before = cCaptionFont;
  if (font.isText() && !font.text().empty()) cCaptionFont = font.text();
  return before;
}

Value kvTabPage::SetBitmap(const Value& bitmap) {
  Value before = uBitmap;
  if (bitmap.isNumber() || bitmap.isText()) {
    uBitmap = bitmap;
    uIcon = Value(0.0);
  }
  return before;
}

Value kvTabPage::SetIcon(const Value& icon) {
  Value before = uIcon;
  if (icon.isNumber()) {
    uIcon = icon;
    uBitmap = Value(0.0);
  }
  return before;
}

double kvTabPage::FixWidth(const Value& width) {
  const double before = nFixWidth;
  if (width.isNumber() && width.num() >= 0) nFixWidth = width.num();
  return before;
}

Value kvTabPage::SetRiderColor(const Value& pair) {
  if (pair.isArray() && pair.items().size() == 2)
    for (std::size_t i = 0; i < 2; ++i)
      if (pair.items()[i].numOr(0) != 0) aRiderColor.items()[i] = pair.items()[i];
  return aRiderColor;
}

ObjectPtr kvTabPage::PageRider(const Value& rider) {
  ObjectPtr before = oPageRider.lock();
  if (rider.isObject()) oPageRider = rider.object();
  return before;
}

kvTabPage& kvTabPage::Activate() {
  if (auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl())) tc->Activate(Value(selfObject()));
  return *this;
}

bool kvTabPage::SetActive(const Value& on) { return platform::accessAssign(lActive, Args{on}).logical(); }

Value kvTabPage::Disable(const Value& throughControl) {
  auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl());
  if (throughControl.logicalOr(true) && tc) return Value(tc->Disable(Value(selfObject())));
  return Value(disable());
}

Value kvTabPage::Enable(const Value& throughControl) {
  auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl());
  if (throughControl.logicalOr(true) && tc) return Value(tc->Enable(Value(selfObject())));
  return Value(enable());
}

bool kvTabPage::DynamicPage(const Value& on) { return platform::accessAssign(lDynamic, Args{on}).logical(); }

bool kvTabPage::CenterGroup(const Value& on) { return platform::accessAssign(lCenterGroup, Args{on}).logical(); }

std::shared_ptr<kvTabPage> CREATEDYNAMICPAGE(const gui::WindowPtr& tabControl) {
  auto page = std::make_shared<kvTabPage>(tabControl);
  page->DynamicPage(Value(true));
  return page;
}

const platform::ClassInfo& kvTabPage::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvTabPage& { return dynamic_cast<kvTabPage&>(o); };
    auto me = [=](Object& o) { return self(o).containerSelf(); };
    return platform::ClassDef("kvTabPage", {&kvSdiView::staticClassInfo()})
        .method("Show", MessageFn([=](Object& o, const Args&) { return self(o).Show(), me(o); }))
        .method("Hide", MessageFn([=](Object& o, const Args&) { return self(o).Hide(), me(o); }))
        .method("Keyboard", MessageFn([=](Object& o, const Args& a) { return self(o).Keyboard(int(a[0].numOr())), me(o); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args& a) { return self(o).SetFocus(a[0]) ? me(o) : Value(); }))
        .member("drawingArea", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).drawingArea()); }))
        .member("ClientArea", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).drawingArea()); }))
        .member("PageID", MessageFn([=](Object& o, const Args& a) { return Value(self(o).PageID(a[0])); }))
        .member("Hotkey", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Hotkey(a[0])); }))
        .method("SetCaption", MessageFn([=](Object& o, const Args& a) { return self(o).SetCaption(a[0]), me(o); }))
        .method("GetCaption", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetCaption()); }))
        .method("Activate", MessageFn([=](Object& o, const Args&) { return self(o).Activate(), me(o); }))
        .method("SetActive", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetActive(a[0])); }))
        .method("Disable", MessageFn([=](Object& o, const Args& a) { return self(o).Disable(a[0]); }))
        .method("Enable", MessageFn([=](Object& o, const Args& a) { return self(o).Enable(a[0]); }))
        .member("DynamicPage", MessageFn([=](Object& o, const Args& a) { return Value(self(o).DynamicPage(a[0])); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& kvTabEditPage::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvTabEditPage", {&kvTabPage::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& KVTABPAGE() { return kvTabPage::staticClassInfo(); }
const platform::ClassInfo& KVTABEDITPAGE() { return kvTabEditPage::staticClassInfo(); }

}  // namespace vexa2
