/*
 * Runs the tab a user clicks: it turns activation into a chain of posted events, swaps the visible
 * page and draws the tab's outline. A click or Activate posts SetInputFocus, that posts
 * EvActivate, and EvActivate calls ShowPage and then ActivatePage, which posts the focus to the
 * page. ShowPage first lets Check4DynamicPage replace a placeholder page by the real one, then
 * updates the active rider held by the tab control. That control is found through the parent
 * window, and its suspend flag keeps focus events arriving during the switch from starting another
 * one.
 */
#include "classlib/tabctrl/kvtabrider.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/buttons/kvpbinnerstatic.h"
#include "classlib/sysutil/convert.h"
#include "classlib/tabctrl/kvtabcontrol.h"
#include "classlib/tabpage/kvtabpage.h"
#include "platform/core/arrays.h"
#include "platform/gui/events.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;
namespace ev = platform::gui::ev;

namespace {
// An array is passed through whole, so a caller giving one must include colour and font itself;
// anything else is replaced by the default pair.
Value riderPresParam(Value pp) {
  if (!pp.isArray()) return Value::array({Value::array({gui::pp::Bg, -34}), Value::array({gui::pp::Font, "8.Helv"})});
  return pp;
}
constexpr long LightEdge = -55, Face = -53, Shadow = -52, DarkEdge = -51;
}  // namespace

kvTabRider::kvTabRider(gui::WindowPtr tabControl, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam)
    : kvPushButton(TabRiderTag{}, tabControl, std::move(owner), pos, size, riderPresParam(std::move(presParam)), true) {
  // The side is fixed here for the growth in ShowPage; PaintFrame asks the control again at each
  // painting. With a parent of another class the default of lTopPos stays.
  if (auto tc = std::dynamic_pointer_cast<kvTabControl>(tabControl)) lTopPos = tc->RiderPosition() == 4;
  nXRand = 3;
  nYRand = 2;
  lFixWidth = false;
}

gui::Window& kvTabRider::create() {
  tabStop = false;
  clipSiblings = false;
  return kvPushButton::Create();
}

// Null when the parent is not a kvTabControl, so callers test the result.
std::shared_ptr<kvTabControl> kvTabRider::TabControl() const {
  return std::dynamic_pointer_cast<kvTabControl>(parent());
}

// The event is handled after the current one returns; shared_from_this requires the rider to be
// owned by a shared_ptr already.
void kvTabRider::postToSelf(int code, const Value& mp1) { gui::PostAppEvent(code, mp1, Value(), shared_from_this()); }

// Events are ignored until Status() is 1. Cases that break go on to the push button, those that
// return do not.
void kvTabRider::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  switch (code) {
    case ev::Activate:
      postToSelf(ev::SetInputFocus);
      return;
    case ev::LbDown:
      postToSelf(ev::SetInputFocus);
      break;
    case ev::Paint:
      // The push button paints face, picture and caption; the outline goes over them.
      kvPushButton::handleEvent(code, mp1, mp2);
      // The return after this keeps the push button from painting a second time over the outline.
      PaintFrame();
      return;
    case ev::SetInputFocus:
      // The flag is tested when the focus event is delivered, not when it was posted.
      if (auto tc = TabControl(); tc && !tc->SuspendMode()) postToSelf(EvActivate);
      break;
    case EvRepaint:
      invalidateRect();
      break;
    case EvFocusLost:
      // Clears the active state on both sides, rider and page; hiding the page is left to the
      // ShowPage of the next rider.
      lActive = false;
      if (oPage) oPage->SetActive(Value(false));
      break;
    case EvActivate:
      if (auto tc = TabControl()) {
        // The suspension spans the whole switch, so a focus event delivered to a rider meanwhile
        // posts no EvActivate. ResetEvents must follow on every path that suspends.
        tc->SuspendEvents();
        lActive = true;
        tc->SetLastFocusCtrl(Value(shared_from_this()));
        ShowPage();
        ActivatePage();
        tc->ResetEvents();
      }
      break;
    case EvRefocus:
      postToSelf(ev::SetInputFocus);
      break;
    default:
      break;
  }
  kvPushButton::handleEvent(code, mp1, mp2);
}

// Returns the page connected before. A value that is not a kvTabPage leaves the connection as it
// is, so this cannot be used to disconnect.
std::shared_ptr<kvTabPage> kvTabRider::ConnectPage(const Value& page) {
  auto before = oPage;
  if (auto p = std::dynamic_pointer_cast<kvTabPage>(page.isObject() ? page.object() : nullptr)) oPage = p;
  return before;
}

bool kvTabRider::SetFixWidth(const Value& fix) { return platform::accessAssign(lFixWidth, Args{fix}).logical(); }

// Without an argument this only reads, as PaintFrame uses it. Rows and columns count from 1.
double kvTabRider::RowPos(const Value& row) { return platform::accessAssign(nRow, Args{row}).num(); }

double kvTabRider::ColPos(const Value& col) { return platform::accessAssign(nCol, Args{col}).num(); }

kvTabRider& kvTabRider::Activate() {
  postToSelf(ev::Activate);
  return *this;
}

bool kvTabRider::SetActive(const Value& on) { return platform::accessAssign(lActive, Args{on}).logical(); }

// Null before Status() is 1, which the class table turns into NIL; otherwise the focus is merely
// requested through the queue.
kvTabRider* kvTabRider::SetFocus() {
  if (Status() != 1) return nullptr;
  postToSelf(ev::SetInputFocus);
  return this;
}

// The first colour is the text of a closed rider, the second that of the open one. Zero keeps the
// present entry: {0, 5} changes the second alone. The first is applied at once, the second when
// ShowPage next opens the rider. Returns the pair after the change.
Value kvTabRider::SetRiderColor(const Value& pair) {
  if (pair.isArray() && pair.items().size() == 2) {
    if (pair.items()[0].numOr(0) != 0) {
      aRiderColor.items()[0] = pair.items()[0];
      SetTextColor(pair.items()[0]);
    }
    if (pair.items()[1].numOr(0) != 0) aRiderColor.items()[1] = pair.items()[1];
  }
  return aRiderColor;
}

// Centres picture and caption as one group, keeping the gap between them. With width 100, a
// picture at 4 of width 16 and a text at 24 of width 40, the gap is 4 and the total 60, so the
// picture moves to 20 and the text to 40.
kvTabRider& kvTabRider::CenterChilds() {
  double total = 0, gap = 0, right = 0;
  if (oBmpArea) {
    total += aBmpSize.w;
    right = aBmpPos.x + aBmpSize.w;
  }
  if (oTxtArea) {
    if (right > 0) {
      // Has to be measured before either child moves, since both positions are overwritten below.
      gap = aTxtPos.x - right;
      total += gap;
    }
    total += aTxtSize.w;
  }
  // Cut to a whole pixel; a group wider than the rider gives a negative start and overhangs on
  // both sides.
  double x = double(long((currentSize().w - total) / 2));
  if (oBmpArea) {
    aBmpPos.x = x;
    oBmpArea->setPos(aBmpPos);
    x += aBmpSize.w + gap;
  }
  if (oTxtArea) {
    aTxtPos.x = x;
    oTxtArea->setPos(aTxtPos);
  }
  return *this;
}

// Coordinates start at the bottom left, so for riders above the page y = 0 is the edge touching
// it, and for riders below it is the outer edge. The two branches mirror each other accordingly.
kvTabRider& kvTabRider::PaintFrame() {
  if (Status() != 1) return *this;
  auto ps = lockPS();
  if (!ps) return *this;
  const gui::Size s = currentSize();
  const double W = s.w, H = s.h;
  // The first rider of each row after the first has its left edge moved in by 3 pixels.
  const double X = (RowPos() > 1 && ColPos() == 1) ? 3 : 0;
  auto tc = TabControl();
  const bool above = !tc || tc->RiderPosition() == 4;
  // An open rider gets a face-coloured line on the page side, so it merges with what adjoins it; a
  // closed one gets an edge line there. Riders in rows after the first count as open even when
  // inactive.
  const bool open = lActive || nRow > 1;
  auto line = [&](long colour, gui::Point a, gui::Point b) { DRAWLINE(ps, colour, a, b); };
  if (above) {
    line(LightEdge, {X, 0}, {X, H - 3});
    line(LightEdge, {X, H - 3}, {X + 1, H - 2});
    line(LightEdge, {X + 2, H - 1}, {W - 3, H - 1});
    if (lActive) line(Face, {X + 2, H - 2}, {W - 3, H - 2});
    line(Shadow, {W - 2, 0}, {W - 2, H - 3});
    line(DarkEdge, {W - 1, H - 3}, {W - 2, H - 2});
    line(DarkEdge, {W - 1, 0}, {W - 1, H - 3});
    if (open)
      line(Face, {2, 0}, {W - 3, 0});
    else
      line(LightEdge, {0, 0}, {W - 1, 0});
  } else {
    line(LightEdge, {X, H + 2}, {X, 2});
    line(LightEdge, {X, 2}, {X + 1, 1});
    line(LightEdge, {X + 2, 0}, {W - 3, 0});
    line(DarkEdge, {W - 2, 1}, {W - 2, 1});
    line(Shadow, {W - 2, 2}, {W - 2, H});
    line(Shadow, {W - 1, H - 2}, {W - 1, H});
    line(DarkEdge, {W - 1, 2}, {W - 1, H - 2});
    if (open) {
      line(Face, {2, H - 1}, {W - 3, H - 1});
      line(Face, {2, H - 2}, {W - 3, H - 2});
    } else {
      line(Shadow, {0, H - 1}, {W - 1, H - 1});
      line(DarkEdge, {0, H - 2}, {W - 1, H - 2});
    }
  }
  // Pairs with the successful lockPS above; a return added between the two would leave the
  // presentation space locked.
  unlockPS(ps);
  return *this;
}

kvTabRider& kvTabRider::ShowPage() {
  // A dynamic page whose init block gave no page leaves the placeholder: nothing is shown.
  if (!Check4DynamicPage() || !oPage) return *this;
  auto tc = TabControl();
  if (!tc) return *this;
  // Page and rider are taken before this rider is made the active one, because the comparison,
  // recolouring and hiding below need the old ones.
  auto previousPage = tc->GetActivePage();
  auto previous = tc->SetActiveRider();
  // Reactivating the open rider just shows its page again. Going on would enlarge the rider once
  // more, from 82 by 22 to 84 by 24, and run the PageActivate block without a change of page.
  if (previous.get() == this) {
    lActive = true;
    oPage->Show();
    return *this;
  }
  tc->SetActiveRider(Value(shared_from_this()));
  lActive = true;
  if (previous) {
    previous->invalidateRect();
    previous->SetTextColor(previous->SetRiderColor().items()[0]);
  }
  gui::Size s = currentSize();
  // A rider above the page keeps its position and grows up and to the right.
  if (lTopPos) setSize({s.w + 2, s.h + 2}, false);
  SetTextColor(aRiderColor.items()[1]);
  if (previousPage && ISOBJECTEX(Value(ObjectPtr(previousPage)))) previousPage->Hide();
  oPage->SetActive(Value(true));
  oPage->Show();
  if (nRow > 1) tc->SetActiveRow(Value(nRow));
  if (!lTopPos) {
    // Read after SetActiveRow, which may have moved the rider. Lowering y by 2 while adding 2 to
    // the height keeps the page-side edge in place: y 30 with height 20 becomes y 28 with height
    // 22, the top staying at 50.
    gui::Point p = currentPos();
    p.y -= 2;
    setPos(p, false);
    setSize({s.w + 2, s.h + 2}, false);
  }
  postToSelf(EvRepaint, Value(0));
  const Value block = tc->PageActivate();
  // Runs last, with the new page already shown; the previous page is NIL on the first activation.
  if (block.isBlock())
    block.eval(Args{Value(ObjectPtr(tc)), previousPage ? Value(ObjectPtr(previousPage)) : Value(), Value(ObjectPtr(oPage))});
  return *this;
}

kvTabRider& kvTabRider::ActivatePage() {
  lActive = true;
  if (oPage) gui::PostAppEvent(ev::SetInputFocus, Value(), Value(), oPage);
  return *this;
}

// Replaces a placeholder by the page its init block builds. True also means there was nothing to
// replace, even with no page connected, so ShowPage tests oPage separately; false means the block
// gave no page.
bool kvTabRider::Check4DynamicPage() {
  auto holder = oPage;
  if (!holder || !holder->DynamicPage() || !holder->PageInitBlock().isBlock()) return true;
  auto tc = TabControl();
  const Value init = holder->PageInitBlock();
  const Value tcv = tc ? Value(ObjectPtr(tc)) : Value();
  // The result is tested before the placeholder leaves the page list: without a page the
  // placeholder stays where it is.
  auto built = std::dynamic_pointer_cast<kvTabPage>([&]() -> ObjectPtr {
    const Value q = init.eval(Args{tcv});
    return q.isObject() ? q.object() : nullptr;
  }());
  if (!built) return false;
  // This number is the place SetPage fills again below; a placeholder removed from 3 is replaced
  // at 3, keeping the page order. 0 means nothing is put back.
  const long slot = tc ? tc->RemovePage(Value(ObjectPtr(holder))) : 0;
  // Caption and picture are defaults that the built page may override; the settings after them are
  // taken from the placeholder regardless.
  if (built->GetCaption().empty()) built->SetCaption(Value(holder->GetCaption()));
  if (built->SetBitmap().numOr(0) == 0 && !built->SetBitmap().isText()) built->SetBitmap(holder->SetBitmap());
  built->PageID(Value(holder->PageID()));
  built->ActivateBlock(Args{holder->ActivateBlock()});
  built->FixWidth(Value(holder->FixWidth()));
  built->CenterGroup(Value(holder->CenterGroup()));
  built->Center(Value(holder->Center()));
  built->Hotkey(Value(holder->Hotkey()));
  if (holder->bInternalKeyboard.isBlock()) built->InternalKeyboard(holder->bInternalKeyboard);
  built->SetCaptionFont(Value(holder->SetCaptionFont()));
  built->SetContainer(holder->GetContainer());
  if (!built->IsConnected() && holder->IsConnected()) {
    built->Connect(holder->binding(), Value(holder->DbAutoClose()));
    // Switched off after its value has gone to the new page, so that the placeholder, destroyed
    // below, no longer carries the duty to close a binding now in use elsewhere.
    holder->DbAutoClose(Value(false));
  }
  built->SetFirstFocusCtrl(objectValue(holder->GetFirstFocusCtrl()));
  built->EnableAccelerator(Value(holder->EnableAccelerator(Value())));
  // An array is cloned, so the new page does not share it with the placeholder; other values are
  // handed over as they are.
  if (!holder->cargo.isNil()) built->cargo = holder->cargo.isArray() ? platform::ACLONE(holder->cargo) : holder->cargo;
  const Value config = holder->PageConfigBlock();
  if (config.isBlock()) config.eval(Args{tcv, Value(ObjectPtr(built))});
  const Value createBlock = holder->PageCreateBlock();
  // The same block runs twice: with 1 before the window is created and with 2 after it. It was
  // read into a local because the placeholder is destroyed in between.
  if (createBlock.isBlock()) createBlock.eval(Args{tcv, Value(ObjectPtr(built)), Value(1)});
  holder->Destroy();
  // No page is connected from here until ConnectPage, so code running during create() must cope
  // with an empty oPage.
  oPage.reset();
  built->create();
  if (createBlock.isBlock()) createBlock.eval(Args{tcv, Value(ObjectPtr(built)), Value(2)});
  // Restores the three links in turn: rider to page, the control's page list, and page to rider.
  ConnectPage(Value(ObjectPtr(built)));
  if (tc && slot > 0) tc->SetPage(Value(double(slot)), Value(ObjectPtr(built)));
  built->PageRider(Value(shared_from_this()));
  return true;
}

const platform::ClassInfo& kvTabRider::staticClassInfo() {
  using platform::MessageFn;
  // Methods without a result of their own return the rider, so calls by name can be chained.
  // TabPage ignores its arguments and is therefore read-only from there.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvTabRider& { return dynamic_cast<kvTabRider&>(o); };
    auto me = [=](Object& o) { return Value(self(o).shared_from_this()); };
    return platform::ClassDef("kvTabRider", {&kvPushButton::staticClassInfo()})
        .method("Activate", MessageFn([=](Object& o, const Args&) { return self(o).Activate(), me(o); }))
        .method("SetActive", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetActive(a[0])); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args&) { return self(o).SetFocus() ? me(o) : Value(); }))
        .method("PaintFrame", MessageFn([=](Object& o, const Args&) { return self(o).PaintFrame(), me(o); }))
        .method("ShowPage", MessageFn([=](Object& o, const Args&) { return self(o).ShowPage(), me(o); }))
        .method("RowPos", MessageFn([=](Object& o, const Args& a) { return Value(self(o).RowPos(a[0])); }))
        .method("ColPos", MessageFn([=](Object& o, const Args& a) { return Value(self(o).ColPos(a[0])); }))
        .method("SetRiderColor", MessageFn([=](Object& o, const Args& a) { return self(o).SetRiderColor(a[0]); }))
        .member("TabPage", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).TabPage()); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& KVTABRIDER() { return kvTabRider::staticClassInfo(); }

}  // namespace vexa2
