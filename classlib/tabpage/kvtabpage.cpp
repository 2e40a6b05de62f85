/*
 * Runs the content side of a tab control: a page window that lies beside the control on the same
 * parent and carries an inner drawing area, which may be larger than the page. Create makes the
 * windows; the first Show collects the controls, gives them their hotkey blocks and loads the
 * record, while later shows re-read and set the focus. Show has no effect until Create has
 * succeeded and the page is marked active. When controls reach past the page, a posted event
 * switches scroll bars on, and focus changes then move the drawing area. Reading, appending and
 * deleting put back the work area selected before, and lSuspendState keeps loading from counting
 * as an edit. The edit page wraps these steps in its edit mode and can disable the sibling pages
 * meanwhile.
 */
#include "classlib/tabpage/kvtabpage.h"

#include <algorithm>

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvscrollbar.h"
#include "classlib/sysutil/convert.h"
#include "classlib/tabctrl/kvtabcontrol.h"
#include "classlib/tabctrl/kvtabdrawarea.h"
#include "platform/core/errorsys.h"
#include "platform/gui/events.h"
#include "platform/gui/modal.h"

#include <QWidget>

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr int kCtrlTab = 589833, kCtrlLeft = 589861, kCtrlRight = 589863;
// The width of a scroll bar, and the margins that keep a focused control in view.
constexpr double kBar = 15, kMarginBottom = 25, kMarginRight = 25, kMarginTop = 10;

// The page becomes a sibling of its tab control, not a child, so its parent is the control's
// parent. A null control gives a null parent.
gui::WindowPtr parentOf(const gui::WindowPtr& tabControl) { return tabControl ? tabControl->parent() : nullptr; }

// An object that is no window is passed over without effect.
void switchWindow(const ObjectPtr& c, bool on) {
  if (auto w = asWindow(c)) on ? w->enable() : w->disable();
}

// The name may be a method or a member. A null object, an unknown name or an answer that is not
// logical counts as false.
bool askBool(const ObjectPtr& o, std::string_view name) {
  return o && (o->hasMethod(name) || o->hasMember(name)) && o->send(name).logicalOr(false);
}

// The control's own Show or Hide message goes first, so a composite control can do more than
// switch its window; a plain window is the fallback.
void showControl(const ObjectPtr& c, bool on) {
  if (c->hasMethod(on ? "Show" : "Hide"))
    c->send(on ? "Show" : "Hide");
  else if (auto w = asWindow(c))
    on ? w->show() : w->hide();
}
}  // namespace

// ---- construction and creation ------------------------------------------------------------------

kvTabPage::kvTabPage(gui::WindowPtr tabControl, gui::WindowPtr owner, gui::Point, std::optional<gui::Size> size,
                     Value presParam, bool visible)
    : kvSdiView(parentOf(tabControl), std::move(owner), gui::Point{0, 0},
                size ? size : (tabControl ? std::optional<gui::Size>(tabControl->currentSize()) : std::nullopt),
                std::move(presParam), visible) {
  // The position argument is ignored: the page starts at 0,0 and takes its real place from the tab
  // control's PagePos and PageSize in Create. With no size given it borrows the control's current
  // size.
  oTabCtrl = tabControl;
  lCheckSize = false;
  lGroupAhead = true;
  nChangeState = -1;
  // The size asked for at construction stays the drawing area's size, even when Create fits the
  // page window to PageSize. Centring and scrolling both work on the difference between the two.
  aDesignSize = currentSize();
  // The drawing area is made here and joins the page when the page is created.
  oDrawingArea =
      std::make_shared<kvTabDrawArea>(nullptr, nullptr, gui::Point{nXDiff, nYDiff}, aDesignSize, this->presParam());
  oDrawingArea->clipSiblings = true;
}

kvTabPage::~kvTabPage() = default;

gui::WindowPtr kvTabPage::formArea() { return oDrawingArea; }

// Visibility is judged relative to the drawing area, so a control on a page that is not on screen
// still counts as shown unless it, or a container between them, was hidden itself.
bool kvTabPage::controlShown(const ObjectPtr& control) const {
  auto w = asWindow(control);
  if (!w || !w->widget() || !oDrawingArea || !oDrawingArea->widget()) return false;
  return w->widget()->isVisibleTo(oDrawingArea->widget());
}

gui::Window& kvTabPage::create() { return Create(); }

// A second call on a created page changes nothing. An argument that is not derived from
// kvTabControl is ignored and the control given at construction stays in use.
kvTabPage& kvTabPage::Create(gui::WindowPtr tabControl, gui::WindowPtr owner, std::optional<bool> visibleArg) {
  if (Status() == 1) return *this;
  if (tabControl && tabControl->isDerivedFrom("kvTabControl")) oTabCtrl = tabControl;
  tabStop = false;
  // The text moves to cCaption, where the rider's side reads it, and the window's own caption is
  // emptied.
  if (const std::string text = caption(); !text.empty()) {
    cCaption = text;
    setCaption("");
  }
  // The page's own caption decides its key, not a mark the rider gave itself.
  if (!cCaption.empty()) nHotkey = GETALTHOTKEY(Value(cCaption));
  // Without a tab control there is no place or size to take, so no window is made and Status stays
  // as it was.
  auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl());
  if (!tc) return *this;
  // Taken before the window gets PageSize, which would otherwise overwrite the size the page had.
  aOrgSize = currentSize();
  // The control may have moved to another parent since the page was made.
  if (tc->parent() && tc->parent() != parent()) setParent(tc->parent());
  kvStatic::Create(nullptr, std::move(owner), tc->PagePos(), tc->PageSize(), {}, visibleArg.value_or(false));
  if (Status() != 1) return *this;
  const bool areaVisible = visibleArg.value_or(false) || lActive;
  // The area needs the page's window as its parent, so it can be created only after the page
  // itself has reached status 1.
  oDrawingArea->Create(std::dynamic_pointer_cast<gui::Window>(selfObject()), nullptr, gui::Point{nXDiff, nYDiff},
                       aDesignSize, {}, areaVisible);
  // An inactive page ends up hidden whatever visibleArg says; it appears through Show once it has
  // been made active.
  if (!lActive) kvStatic::Hide(true);
  return *this;
}

void kvTabPage::destroy() {
  if (Status() != 1) return;
  kvSdiView::Hide();
  for (auto* bar : {&oHScroll, &oVScroll}) bar->reset();
  lScrollMode = false;
  if (oDrawingArea) {
    // The area is a child window of the page, so it is taken down while the page still exists.
    oDrawingArea->hide();
    oDrawingArea->destroy();
  }
  kvSdiView::destroy();
}

// ---- showing ------------------------------------------------------------------------------------

kvTabPage& kvTabPage::Show() {
  // SetActive has to come before Show: an inactive page returns here with nothing collected,
  // loaded or focused.
  if (Status() != 1 || !lActive) return *this;
  if (!isEnabled()) enable();
  // Reading is the default. With no bActivate block, or with an answer that is not logical, the
  // result is true; an explicit false turns it off.
  auto readFlag = [this] {
    if (!bActivate.isBlock()) return true;
    return bActivate.eval(Args{Value(selfObject())}).logicalOr(true);
  };
  // The accelerator is created at show time because by then the page's window exists. The status
  // test keeps repeated shows from creating it twice.
  auto lazyAccelerator = [this] {
    if (lAccelerator && accelStatus() != 1) kvAccelerator::Create(selfObject());
  };
  // On later shows the hotkey blocks, the centring and the read buffer list from the first pass
  // are kept. Here a false from bActivate skips the reading altogether.
  if (lBuild) {
    lazyAccelerator();
    kvStatic::Show();
    if (aControls.empty()) collect();
    if (readFlag()) ReadData();
    SetFocus(Value(GetFirstFocusCtrl()));
    return *this;
  }
  // The first show builds the page: no rider may start an activation meanwhile.
  auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl());
  if (tc) tc->SuspendEvents();
  // The flag limits this collection to one run, even if the controls had been gathered by other
  // means before.
  if (!lScatterEditCtrl) {
    collect();
    lScatterEditCtrl = true;
  }
  // The edit page fills its entry fields in its own read-only pass.
  if (!isDerivedFrom("kvTabEditPage")) loadEntryFieldsOf(aControls, false);
  // The page takes over the control's internal keyboard block, which the hotkey blocks installed
  // below fall back on.
  if (tc) {
    const Value block = tc->InternalKeyboard();
    InternalKeyboard(block, block.isNil());
  }
  for (const auto& c : aControls) installHotkeyBlock(c);
  lazyAccelerator();
  if (lCenter) CenterPage();
  // Clearing the flag makes this a one-time step. The loop stops at the first kvGroup, so further
  // groups keep their places, and a dynamic page is left out.
  if (lCenterGroup && !lDynamic) {
    lCenterGroup = false;
    for (const auto& c : aControls)
      if (c->isDerivedFrom("kvGroup")) {
        c->send("Center");
        break;
      }
  }
  // The read buffer: the values that tell a record changed by another user.
  Value readBuffer = Value::array();
  // Trees and browses are left out, and so is a control without a data link block.
  for (const auto& c : GetEditControls(true))
    if (!c->isDerivedFrom("VygTreeView") && !c->isDerivedFrom("VygBrowse") && !c->isDerivedFrom("kvXBrowse") &&
        dataLinkOf(c).isBlock())
      readBuffer.items().push_back(Value(c));
  // The list has to be in place before the ReadData below, which calls SetReadBuffer on a
  // connected page.
  aReadBufferCtrl = readBuffer;
  const bool read = readFlag();
  // Set before ReadData on purpose: ReadData reports a change state only when lBuild is true, so
  // the first load would otherwise leave the state unreported.
  lBuild = true;
  // The first show loads the controls in either case; the bActivate answer merely decides whether
  // the current record is fetched again beforehand.
  ReadData(Value(), Value(read), Value());
  if (lEnableScroll && oDrawingArea) {
    // Scroll mode is asked for when the farthest control passes the page in one direction or the
    // other. On a page 400 wide, a control reaching to 450 is enough. The request is posted, so it
    // is handled by handleEvent and not in the middle of this build.
    const gui::Point far = GetMaxPos();
    const gui::Size size = currentSize();
    if (far.x > size.w || far.y > size.h) gui::PostAppEvent(EvScrollMode, Value(true), Value(0), selfObject());
  }
  // The hidden controls are noted before the page and area are shown and are hidden again
  // afterwards, so that showing the page does not reveal what the program had hidden.
  std::vector<ObjectPtr> hidden;
  for (const auto& c : aControls)
    if (askBool(c, "IsHidden")) hidden.push_back(c);
  for (const auto& c : aControls)
    if (c->isDerivedFrom("kvXBrowse") || c->isDerivedFrom("kvBrowse") || c->isDerivedFrom("kvSplitControl"))
      if (std::find(hidden.begin(), hidden.end(), c) == hidden.end()) showControl(c, true);
  kvStatic::Show();
  if (oDrawingArea) oDrawingArea->show();
  for (const auto& c : hidden) showControl(c, false);
  SetFocus(Value(GetFirstFocusCtrl()));
  // Lets waiting events run while the riders are still suspended; ResetEvents comes after it, so
  // an activation cannot cut into the first build.
  YIELDEVENTLOOP();
  if (tc) tc->ResetEvents();
  return *this;
}

kvTabPage& kvTabPage::Hide() {
  kvSdiView::Hide();
  return *this;
}

// Centres each direction on its own and leaves a direction alone where the area is larger than the
// page. A page 401 wide with an area 300 wide gives x = 50, the half pixel being cut off.
kvTabPage& kvTabPage::CenterPage() {
  if (Status() != 1 || !oDrawingArea) return *this;
  const gui::Size page = currentSize(), area = oDrawingArea->currentSize();
  gui::Point at = oDrawingArea->currentPos();
  if (page.w >= area.w) at.x = double(long((page.w - area.w) / 2));
  if (page.h >= area.h) at.y = double(long((page.h - area.h) / 2));
  oDrawingArea->setPos(at, true);
  return *this;
}

// ---- scrolling ------------------------------------------------------------------------------------

void kvTabPage::scrollMode(bool on) {
  if (!oDrawingArea) return;
  if (!on) {
    // With no bars there was no scroll mode, so the area keeps its place, which CenterPage may
    // have set.
    if (!dropScrollBars()) return;
    // Outside scroll mode the drawing area lies at its first place.
    oDrawingArea->setPos({nXDiff, nYDiff}, true);
    return;
  }
  // The ranges are the overhang plus the width of a bar, since the bars cover part of the page. An
  // area 500 high on a page 400 high gives ry = 115, and the area starts at y = -115, the place
  // that belongs to a thumb at 0.
  const gui::Size d = oDrawingArea->currentSize(), s = currentSize();
  const double ry = d.h - s.h + kBar;
  makeScrollBars(d.w - s.w + kBar, ry);
  oDrawingArea->setPos({nXDiff, -ry}, true);
  lScrollMode = true;
}

// The two bars are made and dropped as a pair. The return value tells the caller whether there was
// anything to take down.
bool kvTabPage::dropScrollBars() {
  if (!oHScroll || !oVScroll) return false;
  oHScroll->Hide();
  oVScroll->Hide();
  oHScroll->destroy();
  oVScroll->destroy();
  oHScroll.reset();
  oVScroll.reset();
  lScrollMode = false;
  return true;
}

// Bars that already exist are moved, resized and given the new range instead of being made again,
// so this may run repeatedly while scroll mode is on.
void kvTabPage::makeScrollBars(double rx, double ry) {
  const gui::Size s = currentSize();
  std::weak_ptr<Object> weak = selfObject();
  auto bar = [&](std::shared_ptr<kvScrollBar>& slot, int type, gui::Point pos, gui::Size size, double range) {
    if (!slot) {
      slot = std::make_shared<kvScrollBar>(std::dynamic_pointer_cast<gui::Window>(selfObject()), nullptr, pos, size,
                                           Value(), false);
      slot->type = type;
      // The callback is stored in the bar, and the bar is held by the page. Weak pointers keep
      // that from becoming a cycle that would hold both alive.
      std::weak_ptr<kvScrollBar> weakBar = slot;
      slot->on.scroll = [weak, weakBar, type](const Args& a) {
        if (auto self = std::dynamic_pointer_cast<kvTabPage>(weak.lock())) self->Scroll(a[0], weakBar.lock(), type);
        return Value();
      };
      // A bar takes its range once its window exists.
      slot->create();
      slot->setRange(0, int(range));
    } else {
      slot->Hide();
      slot->setPos(pos, false);
      slot->setSize(size, true);
      slot->setRange(0, int(range));
    }
  };
  bar(oVScroll, 2, {s.w - kBar, kBar}, {kBar, s.h - kBar}, ry);
  // One page step is a quarter of the range: a range of 115 gives steps of 28.75, which Scroll
  // cuts to whole numbers when it sets the thumb.
  nScrollPageY = ry / 4;
  // The thumb goes to 0 after the range is set; scrollMode places the drawing area to match.
  oVScroll->setData(0);
  bar(oHScroll, 1, {0, 0}, {s.w - kBar, kBar}, rx);
  oHScroll->setData(0);
  nScrollPageX = rx / 4;
  oHScroll->Show();
  oVScroll->Show();
}

// The info array holds the thumb position and the kind of movement, in that order. Direction 2 is
// the vertical bar and other values are treated as horizontal. A foreign object or a short array
// is ignored.
void kvTabPage::Scroll(const Value& info, const ObjectPtr& barObj, int direction) {
  auto bar = std::dynamic_pointer_cast<gui::VygScrollBar>(barObj);
  if (!bar || !info.isArray() || info.items().size() < 2 || !oDrawingArea) return;
  const double pos = info.items()[0].numOr(0);
  const double page = direction == 2 ? nScrollPageY : nScrollPageX;
  switch (int(info.items()[1].numOr(0))) {
    // The line and page cases move the thumb alone; the drawing area follows in the Ended case.
    case gui::VygScrollBar::LineBack: bar->setData(int(pos - nScrollStep)); break;
    case gui::VygScrollBar::LineForward: bar->setData(int(pos + nScrollStep)); break;
    case gui::VygScrollBar::PageBack: bar->setData(int(pos - page)); break;
    case gui::VygScrollBar::PageForward: bar->setData(int(pos + page)); break;
    case gui::VygScrollBar::Ended: {
      gui::Point at = oDrawingArea->currentPos();
      // The vertical offset is the thumb position minus the end of the range: with a range of 115,
      // thumb 0 gives y = -115 and thumb 115 gives y = 0. The horizontal offset is the negated
      // position, so 40 gives x = -40.
      if (direction == 2)
        at.y = pos - bar->range().second;
      else
        at.x = -pos;
      oDrawingArea->setPos(at, true);
      oDrawingArea->show();
      break;
    }
    default:
      break;
  }
}

// Moves the area and sets the matching thumb with the reverse of the sums in Scroll: y = -85 with
// a range of 115 puts the vertical thumb on 30. The caller must have made sure that the drawing
// area exists.
void kvTabPage::moveDrawingArea(gui::Point at, bool horizontal) {
  oDrawingArea->setPos(at, true);
  if (horizontal && oHScroll) oHScroll->setData(int(-at.x));
  if (!horizontal && oVScroll) oVScroll->setData(int(oVScroll->range().second + at.y));
}

// The results are valid only when true is returned. For a group its current item is measured, so
// that scrolling follows the item and not the whole group.
bool kvTabPage::viewTarget(const ObjectPtr& control, gui::Point& pos, gui::Size& size) const {
  ObjectPtr measured = control;
  if (measured && measured->isDerivedFrom("kvGroup") && measured->hasMethod("GetCurrentItem"))
    if (auto item = objectOf(measured->send("GetCurrentItem")); item && asWindow(item)) measured = item;
  auto w = asWindow(measured);
  if (!w || !oDrawingArea) return false;
  // The control's place on the drawing area (through the containers it sits in).
  pos = w->currentPos();
  for (auto p = w->parent(); p && p != oDrawingArea; p = p->parent()) {
    // A window without a parent, met before the drawing area, means the control lies outside this
    // page's area, and no offset can be given.
    if (!p->parent()) return false;
    // Places are relative to the direct container, so they add up: a control at 10,20 inside a
    // group at 100,50 lies at 110,70 on the drawing area.
    pos.x += p->currentPos().x;
    pos.y += p->currentPos().y;
  }
  size = w->currentSize();
  return true;
}

// Shifts the area just far enough to bring the control inside the margins; y counts upward from
// the lower edge. Because the right and upper edges are tested last, they win when the control is
// too large to fit.
void kvTabPage::bringIntoView(const ObjectPtr& control) {
  gui::Point c;
  gui::Size z;
  if (!viewTarget(control, c, z)) return;
  const gui::Size page = currentSize();
  gui::Point at = oDrawingArea->currentPos();
  // The four edges in turn, each on the place the one before left.
  if (at.y + c.y < kMarginBottom) {
    // With the area at y = -115 and the control at 100, its lower edge lies at -15, so the area
    // moves to -75 and the edge lands on 25. The cap stops a control with a negative y from
    // lifting the area above the margin.
    at.y = std::min(kMarginBottom - c.y, kMarginBottom);
    moveDrawingArea(at, false);
  }
  if (at.x + c.x < 0) {
    at.x = std::min(-c.x, 0.0);
    moveDrawingArea(at, true);
  }
  if (at.x + c.x + z.w > page.w - kMarginRight) {
    // On a page 400 wide the limit is 375. A control at 350 that is 50 wide ends at 400, so the
    // area moves 25 to the left.
    at.x -= at.x + c.x + z.w - (page.w - kMarginRight);
    moveDrawingArea(at, true);
  }
  if (at.y + c.y + z.h > page.h - kMarginTop) {
    at.y -= at.y + c.y + z.h - (page.h - kMarginTop);
    moveDrawingArea(at, false);
  }
}

// ---- keys, events and focus -----------------------------------------------------------------------

void kvTabPage::installHotkeyBlock(const ObjectPtr& control) {
  // A control that does not know InternalKeyboard gets no block and is skipped.
  if (!control || !control->hasMethod("InternalKeyboard")) return;
  // The page holds the control and the control holds the block, so the block refers to both
  // weakly. If the page is gone, the key is reported as not handled.
  std::weak_ptr<Object> page = selfObject();
  std::weak_ptr<Object> ctrl = control;
  // The page's hotkeys first, then the internal block the page took from its tab control.
  control->send("InternalKeyboard", {Value::block([page, ctrl](const Args& a) {
                  auto p = std::dynamic_pointer_cast<kvTabPage>(page.lock());
                  if (!p) return Value(false);
                  if (p->EvalViewHotkey(int(a[0].numOr()), ctrl.lock())) return Value(true);
                  // Read when the key arrives, not when the block is installed, so a later change
                  // of the page's block takes effect without installing anything again.
                  const Value block = p->bInternalKeyboard;
                  return Value(block.isBlock() && block.eval(a).logicalOr(false));
                })});
}

// The order decides who gets a key: view hotkeys, the internal block, page switching, the
// accelerator, the riders' Alt keys, and last the base class with bXKeyboard. Each earlier taker
// ends the search.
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
  // Placed after the accelerator, so a key that the page's own controls answer to wins over a
  // rider with the same Alt key.
  if (tc && kvTabControl::IsAltKey(key)) {
    tc->Keyboard(key);
    return *this;
  }
  kvStatic::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(self)});
  return *this;
}

void kvTabPage::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Posted events can arrive when the page is not created or already destroyed; they are dropped
  // here.
  if (Status() != 1) return;
  if (code == gui::ev::Paint) {
    // The tab control repaints its page frame and active rider after the page.
    if (auto tc = TabControl()) gui::PostAppEvent(code, mp1, mp2, tc);
  } else if (code == EvScrollMode) {
    if (lAccelerator && accelStatus() != 1) kvAccelerator::Create(selfObject());
    scrollMode(mp1.logicalOr(false));
    // A request to leave scroll mode ends here, while a request to enter it goes on to the base
    // class as well.
    if (!mp1.logicalOr(false)) return;
  }
  kvSdiView::handleEvent(code, mp1, mp2);
}

// Null means the page is not created. Otherwise the page is returned even if the focus did not
// move, as happens when it is inactive, when no control is given or when the page itself is named.
kvTabPage* kvTabPage::SetFocus(const Value& control) {
  if (Status() != 1) return nullptr;
  if (lActive && control.isObject() && control.object() != selfObject()) SetFocusTo(control, Value(true));
  return this;
}

kvTabPage& kvTabPage::SetLastFocusCtrl(const Value& control) {
  kvSdiView::SetLastFocusCtrl(control);
  // The base class records the control first, and the recorded one is then brought into view.
  // Outside scroll mode the area is not moved.
  if (lScrollMode && control.isObject() && ISOBJECTEX(control)) bringIntoView(oLastFocusCtrl.lock());
  return *this;
}

// ---- the record ------------------------------------------------------------------------------------

kvTabPage& kvTabPage::ReadData(const Value& refresh) { return ReadData(Value(), refresh, Value()); }

// Loads the listed controls, or the page's edit controls when no array is given. Without a
// connection the record steps are left out, but the controls are still loaded.
kvTabPage& kvTabPage::ReadData(const Value& controls, const Value& refresh, const Value& enterAppend) {
  const bool connected = IsConnected();
  int previous = 0;
  if (connected) {
    previous = Select();
    // Skipping by 0 stays on the record and fetches it again. At end of file or in append mode
    // there is no such record, so the step is left out. It comes before SetReadBuffer so that the
    // buffer sees the fresh values.
    if (refresh.logicalOr(false) && !Eof() && !lAppendMode) {
      suspendSource();
      Skip(Value(0));
      resetSource();
    }
    SetReadBuffer();
  }
  // Loading a control is no edit of the record.
  const bool suspended = lSuspendState;
  lSuspendState = true;
  const Value self = containerSelf();
  const bool explicitList = controls.isArray();
  std::vector<ObjectPtr> list;
  if (explicitList) {
    for (const auto& e : controls.items()) list.push_back(objectOf(e));
  } else {
    for (const auto& [c, append] : aEditControls) list.push_back(c);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const ObjectPtr& c = list[i];
    if (!c || c->isDerivedFrom("VygTreeView")) continue;
    // An XBrowse named in an explicit list does not take this branch and goes through the tests
    // that follow.
    if (!explicitList && c->isDerivedFrom("kvXBrowse")) {
      if (c->hasMethod("Setdata")) c->send("Setdata");
      if (c->hasMethod("RefreshAll")) c->send("RefreshAll");
    } else if (c->isDerivedFrom("VygBrowse")) {
      if (c->hasMethod("RefreshAll")) c->send("RefreshAll");
    } else if (bReadBlock.isBlock()) {
      // The page's read block replaces the control's own SetData. It receives the 1-based place in
      // the list, and skipped entries count too: the third entry gets 3 even if the second was a
      // tree.
      bReadBlock.eval(Args{self, Value(c), Value(double(i + 1))});
    } else if (c->hasMethod("SetData")) {
      c->send("SetData");
    }
  }
  // Restored before SetChangeState below, which would otherwise return without reporting.
  lSuspendState = suspended;
  double state = 0;
  // The edit page derives its state from read-only mode first and from end of file second, and
  // leaves lAppendMode and the append controls untouched here.
  if (isDerivedFrom("kvTabEditPage")) {
    state = lDlgReadOnly ? 5 : (connected && Eof() ? 3 : 0);
  } else if (connected) {
    // Append mode needs end of file. Passing false for enterAppend keeps a page from entering it
    // but does not throw out a page that is already in it; with no argument, reaching end of file
    // enters it.
    lAppendMode = Eof() && (enterAppend.logicalOr(true) || lAppendMode);
    for (const auto& c : aAppendControls) switchWindow(c, lAppendMode);
    if (lAppendMode) state = 3;
  }
  if (lBuild) SetChangeState(Value(state));
  if (connected) Select(previous);
  return *this;
}

// Returns true at once when the page is already appending, so a second call adds no further
// record. An empty result from startAppend means the append did not take place.
Value kvTabPage::AppendData(const Value& ask) {
  if (!IsConnected()) return Value(false);
  if (lAppendMode) return Value(true);
  const std::optional<int> previous = startAppend(ask, oDrawingArea);
  if (!previous) return Value(false);
  // The edit page completes the append in its edit mode.
  if (isDerivedFrom("kvTabEditPage")) {
    Select(*previous);
    return Value(true);
  }
  ReadData();
  Select(*previous);
  // Set outright, because ReadData reports state 3 only at end of file and only after the first
  // show.
  SetChangeState(Value(3));
  return Value(true);
}

// The source is resumed and the earlier work area selected again whether or not the record was
// deleted.
bool kvTabPage::DeleteData(const Value& ask, const Value& option) {
  if (!IsConnected()) return false;
  const int previous = Select();
  suspendSource();
  const bool deleted = deleteRecord(ask, option);
  resetSource();
  Select(previous);
  return deleted;
}

// While loading is under way the call changes nothing and returns the present state.
double kvTabPage::SetChangeState(const Value& state, const Value& force, const Value& control) {
  if (lSuspendState) return nChangeState;
  if (!bChangeState.isBlock()) {
    // A page without a block reports into the form that holds its tab control.
    if (auto form = GetParent(); form && form->hasMethod("SetChangeState"))
      form->send("SetChangeState", {state, force, control});
    return nChangeState;
  }
  return kvSdiView::SetChangeState(state, force, control);
}

// Mirrors SetChangeState: a page with its own block answers for itself, and otherwise the holding
// form is asked. With no such form the answer is 0.
double kvTabPage::GetChangeState() const {
  if (bChangeState.isBlock()) return nChangeState;
  auto form = const_cast<kvTabPage*>(this)->GetParent();
  if (form && form->hasMethod("GetChangeState")) return form->send("GetChangeState").numOr(0);
  return 0;
}

bool kvTabPage::SaveAllCtrl(const Value& on) { return platform::accessAssign(lSaveAll, Args{on}).logical(); }

// ---- what the rider shows --------------------------------------------------------------------------

double kvTabPage::PageID(const Value& id) {
  // Returns the value held before the call, so calling without an argument is a plain read. The ID
  // is fixed once the page has been created.
  const double before = nPageID;
  if (id.isNumber() && Status() != 1) nPageID = id.num();
  return before;
}

double kvTabPage::Hotkey(const Value& key) { return platform::accessAssign(nHotkey, Args{key}).num(); }

// Changes the text and the hotkey together. Title changes the text alone; Create works out the key
// anew from whatever text is there.
kvTabPage& kvTabPage::SetCaption(const Value& text) {
  if (!text.isText()) return *this;
  cCaption = text.text();
  nHotkey = GETALTHOTKEY(text);
  return *this;
}

std::string kvTabPage::Title(const Value& text) {
  std::string before = cCaption;
  if (text.isText()) cCaption = text.text();
  return before;
}

// An empty name is ignored, so a font once set cannot be cleared this way.
std::string kvTabPage::SetCaptionFont(const Value& font) {
  std::string before = cCaptionFont;
  if (font.isText() && !font.text().empty()) cCaptionFont = font.text();
  return before;
}

// Takes a new value only before the page is created; SetBitmap works at other times too.
Value kvTabPage::Bitmap(const Value& bitmap) {
  if (Status() != 0) return uBitmap;
  return SetBitmap(bitmap);
}

Value kvTabPage::SetBitmap(const Value& bitmap) {
  Value before = uBitmap;
  if (bitmap.isNumber() || bitmap.isText()) {
    uBitmap = bitmap;
    // Picture and icon exclude each other here: setting the bitmap zeroes the icon, and SetIcon
    // does the reverse.
    uIcon = Value(0.0);
  }
  return before;
}

Value kvTabPage::Icon(const Value& icon) {
  Value before = uIcon;
  if (icon.isNumber() && Status() == 0) uIcon = icon;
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
  // Negative widths are ignored, while 0 is accepted.
  if (width.isNumber() && width.num() >= 0) nFixWidth = width.num();
  return before;
}

// The two colours are replaced one by one, and a 0 or a non-number keeps the old entry: {0, 5}
// changes just the second. An array of another length is ignored.
Value kvTabPage::SetRiderColor(const Value& pair) {
  if (pair.isArray() && pair.items().size() == 2)
    for (std::size_t i = 0; i < 2; ++i)
      if (pair.items()[i].numOr(0) != 0) aRiderColor.items()[i] = pair.items()[i];
  return aRiderColor;
}

ObjectPtr kvTabPage::PageRider(const Value& rider) {
  // The rider holds the page by a shared pointer, so the page refers back weakly; a rider that is
  // gone reads as null.
  ObjectPtr before = oPageRider.lock();
  if (rider.isObject()) oPageRider = rider.object();
  return before;
}

bool kvTabPage::EnableAutoScroll(const Value& on) {
  const bool before = lEnableScroll;
  // Has to be chosen before creation; on a created page the call just reads the switch.
  if (on.isLogical() && Status() != 1) lEnableScroll = on.logical();
  return before;
}

bool kvTabPage::EnableKelparKeys(const Value& on) {
  const bool before = lKelparKeys;
  if (on.isLogical()) {
    lKelparKeys = on.logical();
    // The accelerator's navigation keys follow the page's switch.
    kvAccelerator::EnableKelparKeys(lKelparKeys);
  }
  return before;
}

// ---- activation ------------------------------------------------------------------------------------

kvTabPage& kvTabPage::Activate() {
  if (auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl())) tc->Activate(Value(selfObject()));
  return *this;
}

bool kvTabPage::SetActive(const Value& on) { return platform::accessAssign(lActive, Args{on}).logical(); }

// By default the tab control does the work, so that it can treat the rider along with the page.
// False, or a missing control, switches the page's own window alone.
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

// Makes a placeholder page. Its rider builds the real page on the first show.
std::shared_ptr<kvTabPage> CREATEDYNAMICPAGE(const gui::WindowPtr& tabControl) {
  auto page = std::make_shared<kvTabPage>(tabControl);
  page->DynamicPage(Value(true));
  return page;
}

// =====================================================================================
// kvTabEditPage

kvTabEditPage::kvTabEditPage(gui::WindowPtr tabControl, gui::WindowPtr owner, gui::Point pos,
                             std::optional<gui::Size> size, Value presParam, bool visible)
    : kvTabPage(std::move(tabControl), std::move(owner), pos, size, std::move(presParam), visible) {}

kvTabEditPage::~kvTabEditPage() = default;

// firstShowPass comes before the base class loads and shows the page, and runPendingMode comes
// last, when the controls are filled and the focus is set.
kvTabEditPage& kvTabEditPage::Show() {
  firstShowPass();
  kvTabPage::Show();
  runPendingMode();
  return *this;
}

void kvTabEditPage::destroy() {
  if (Status() != 1) return;
  // The edit side is wound up while the page's window and drawing area still exist.
  editGoes();
  kvTabPage::destroy();
}

// editEscape sees the key first; a true answer means it used the key, and the page's normal order
// of takers is not run.
kvTabEditPage& kvTabEditPage::Keyboard(int key) {
  if (!editEscape(key)) kvTabPage::Keyboard(key);
  return *this;
}

// Events the edit mode recognises end here. The rest, scroll mode and painting among them, take
// the page's usual path.
void kvTabEditPage::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() == 1 && editEvent(code, mp1)) return;
  kvTabPage::handleEvent(code, mp1, mp2);
}

// The argument is dropped, so an edit page does not fetch the current record again as part of a
// read.
kvTabEditPage& kvTabEditPage::ReadData(const Value&) {
  kvTabPage::ReadData(Value(), Value(), Value(false));
  return *this;
}

// A control list or refresh flag passed in has no effect: the whole page is read.
kvTabEditPage& kvTabEditPage::ReadData(const Value&, const Value&, const Value&) { return ReadData(); }

// Appends without asking. For an edit page the base class stops after starting the append and
// leaves reading and state to the edit mode.
bool kvTabEditPage::editBaseAppend() { return kvTabPage::AppendData(Value(false)).logicalOr(false); }

bool kvTabEditPage::editKeepsEnabled(const gui::WindowPtr& window) {
  // The window that holds the page's tab control stays usable.
  auto holder = parent();
  // The page is a sibling of its tab control, so its parent is the holder; the window one level
  // above it is kept enabled too.
  return window == holder || (holder && window == holder->parent());
}

void kvTabEditPage::editBackgroundExtra(bool on) {
  auto tc = std::dynamic_pointer_cast<kvTabControl>(TabControl());
  if (on) {
    // Only pages enabled at this moment are disabled and remembered, so a page the program had
    // disabled earlier stays disabled when the edit ends.
    aEditDisablePage.clear();
    if (!tc) return;
    for (const auto& page : tc->pages()) {
      if (!page || page.get() == this || !page->isEnabled()) continue;
      page->Disable();
      aEditDisablePage.push_back(page);
    }
    return;
  }
  for (const auto& page : aEditDisablePage)
    if (auto p = std::dynamic_pointer_cast<kvTabPage>(page)) p->Enable();
  aEditDisablePage.clear();
}

void kvTabEditPage::editKeysRestartCount() {
  // Every key a control of the page offers to the page's hotkeys restarts the count.
  std::weak_ptr<Object> page = selfObject();
  aHotkey[0].block = Value::block([page](const Args&) {
    if (auto p = std::dynamic_pointer_cast<kvTabEditPage>(page.lock())) p->TimeDispatch();
    return Value();
  });
  aHotkey[0].active = true;
}

// =====================================================================================
// Class tables

const platform::ClassInfo& kvTabPage::staticClassInfo() {
  using platform::MessageFn;
  // Built once, on the first call. The base class table is requested inside, so it is complete
  // before this one refers to it.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    // The reference cast throws if a message is delivered to an object that is not a page.
    auto self = [](Object& o) -> kvTabPage& { return dynamic_cast<kvTabPage&>(o); };
    auto me = [=](Object& o) { return self(o).containerSelf(); };
    // Wraps calls without a result of their own so that they answer with the page's container
    // object, which lets callers chain messages.
    auto chain = [=](auto fn) {
      return MessageFn([=](Object& o, const Args& a) {
        fn(self(o), a);
        return me(o);
      });
    };
    return platform::ClassDef("kvTabPage", {&kvSdiView::staticClassInfo()})
        .method("Create", chain([](kvTabPage& p, const Args& a) { p.Create(asWindow(objectOf(a[0])), asWindow(objectOf(a[1]))); }))
        .method("Show", chain([](kvTabPage& p, const Args&) { p.Show(); }))
        .method("Hide", chain([](kvTabPage& p, const Args&) { p.Hide(); }))
        .method("Keyboard", chain([](kvTabPage& p, const Args& a) { p.Keyboard(int(a[0].numOr())); }))
        .method("ReadData", chain([](kvTabPage& p, const Args& a) { p.ReadData(a[0], a[1], a[2]); }))
        .method("AppendData", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]); }))
        .method("Append", MessageFn([=](Object& o, const Args& a) { return self(o).AppendData(a[0]); }))
        .method("DeleteData", MessageFn([=](Object& o, const Args& a) { return Value(self(o).DeleteData(a[0], a[1])); }))
        .method("SetChangeState", chain([](kvTabPage& p, const Args& a) { p.SetChangeState(a[0], a[1], a[2]); }))
        .method("GetChangeState", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetChangeState()); }))
        .method("SaveAllCtrl", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SaveAllCtrl(a[0])); }))
        .method("SetFocus", MessageFn([=](Object& o, const Args& a) { return self(o).SetFocus(a[0]) ? me(o) : Value(); }))
        .method("SetLastFocusCtrl", chain([](kvTabPage& p, const Args& a) { p.SetLastFocusCtrl(a[0]); }))
        .method("Scroll", MessageFn([=](Object& o, const Args& a) {
                  self(o).Scroll(a[0], objectOf(a[1]), int(a[2].numOr(0)));
                  return Value();
                }))
        .member("drawingArea", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).drawingArea()); }))
        .member("ClientArea", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).drawingArea()); }))
        .member("TabControl", MessageFn([=](Object& o, const Args&) { return objectValue(self(o).TabControl()); }))
        .member("IsScrollMode", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsScrollMode()); }))
        .member("IsActive", MessageFn([=](Object& o, const Args&) { return Value(self(o).IsActive()); }))
        .member("PageID", MessageFn([=](Object& o, const Args& a) { return Value(self(o).PageID(a[0])); }))
        .member("Hotkey", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Hotkey(a[0])); }))
        .member("Title", MessageFn([=](Object& o, const Args& a) { return Value(self(o).Title(a[0])); }))
        .member("Bitmap", MessageFn([=](Object& o, const Args& a) { return self(o).Bitmap(a[0]); }))
        .member("Icon", MessageFn([=](Object& o, const Args& a) { return self(o).Icon(a[0]); }))
        .member("FixWidth", MessageFn([=](Object& o, const Args& a) { return Value(self(o).FixWidth(a[0])); }))
        .member("PageRider", MessageFn([=](Object& o, const Args& a) { return objectValue(self(o).PageRider(a[0])); }))
        .member("EnableAutoScroll", MessageFn([=](Object& o, const Args& a) { return Value(self(o).EnableAutoScroll(a[0])); }))
        .member("DynamicPage", MessageFn([=](Object& o, const Args& a) { return Value(self(o).DynamicPage(a[0])); }))
        .member("PageInitBlock", MessageFn([=](Object& o, const Args& a) { return self(o).PageInitBlock(a[0]); }))
        .member("PageConfigBlock", MessageFn([=](Object& o, const Args& a) { return self(o).PageConfigBlock(a[0]); }))
        .member("PageCreateBlock", MessageFn([=](Object& o, const Args& a) { return self(o).PageCreateBlock(a[0]); }))
        .member("CenterGroup", MessageFn([=](Object& o, const Args& a) { return Value(self(o).CenterGroup(a[0])); }))
        .method("SetCaption", chain([](kvTabPage& p, const Args& a) { p.SetCaption(a[0]); }))
        .method("GetCaption", MessageFn([=](Object& o, const Args&) { return Value(self(o).GetCaption()); }))
        .method("SetCaptionFont", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetCaptionFont(a[0])); }))
        .method("SetBitmap", MessageFn([=](Object& o, const Args& a) { return self(o).SetBitmap(a[0]); }))
        .method("SetIcon", MessageFn([=](Object& o, const Args& a) { return self(o).SetIcon(a[0]); }))
        .method("SetRiderColor", MessageFn([=](Object& o, const Args& a) { return self(o).SetRiderColor(a[0]); }))
        .method("EnableKelparKeys", MessageFn([=](Object& o, const Args& a) { return Value(self(o).EnableKelparKeys(a[0])); }))
        .method("Activate", chain([](kvTabPage& p, const Args&) { p.Activate(); }))
        .method("SetActive", MessageFn([=](Object& o, const Args& a) { return Value(self(o).SetActive(a[0])); }))
        .method("Disable", MessageFn([=](Object& o, const Args& a) { return self(o).Disable(a[0]); }))
        .method("Enable", MessageFn([=](Object& o, const Args& a) { return self(o).Enable(a[0]); }))
        .done();
  }();
  return info;
}

const platform::ClassInfo& kvTabEditPage::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto self = [](Object& o) -> kvTabEditPage& { return dynamic_cast<kvTabEditPage&>(o); };
    // Kept in a named variable because editModeMessages has to add its entries before done()
    // closes the definition.
    platform::ClassDef def("kvTabEditPage", {&kvTabPage::staticClassInfo()});
    def.method("Show", MessageFn([=](Object& o, const Args&) { return self(o).Show().containerSelf(); }))
        .method("Keyboard",
                MessageFn([=](Object& o, const Args& a) { return self(o).Keyboard(int(a[0].numOr())).containerSelf(); }))
        .method("ReadData", MessageFn([=](Object& o, const Args&) { return self(o).ReadData().containerSelf(); }));
    editModeMessages<kvTabEditPage>(def);
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVTABPAGE() { return kvTabPage::staticClassInfo(); }
const platform::ClassInfo& KVTABEDITPAGE() { return kvTabEditPage::staticClassInfo(); }

}  // namespace vexa2
