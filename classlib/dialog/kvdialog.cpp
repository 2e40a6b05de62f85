/*
 * Builds and runs the library's dialog window: its frame and bars, its controls, keys, focus,
 * validation, change state, scrolling and closing. create() makes the platform window and then the
 * menu, status bar and tool bar; the first Show() scans the drawing area for controls, loads the
 * entry fields, moves the controls onto a client area and sets lBuild, after which a further
 * Show() just shows and focuses. Closing runs through wantToClose_: ShowModal's loop ends on it
 * and then destroys the dialog, EndDialog destroys a dialog of mode 0 that is not in a modal loop,
 * and an application window keeps standing with the flag set. Keys go through dialogKeys first,
 * where hotkeys come before tab, close, menu and accelerator keys. References to other dialogs and
 * to focus controls are mostly weak, so they are locked and tested before each use. The class
 * table at the end offers the same methods to callers by name.
 */
#include "classlib/dialog/kvdialog.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/settings.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/winhelpers.h"
#include "classlib/sysutil/winapi.h"
#include "classlib/sysutil/winhelp.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/appwin/dynwinmenu.h"
#include "classlib/appwin/kvcontextmenu.h"
#include "classlib/appwin/kvmenu.h"
#include "classlib/statics/kvclientarea.h"
#include "classlib/statics/kvtoolbar.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/errorsys.h"
#include "platform/gui/drawing.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/menu.h"
#include "platform/gui/modal.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// Set while the quit question is on the screen, so that a second close request does not
// open a second question.
std::atomic<bool> g_asking{false};

constexpr int kCtrlTab = 589833, kCtrlLeft = 589861, kCtrlRight = 589863;
// A scroll bar's thickness, the margin beyond the farthest control and a bar's extra range.
constexpr double kScrollBar = 15;

// Fills in what the caller left out and lets given entries win: an array holding just a font gains
// the background entry and keeps its font. Anything that is no array is replaced by both defaults.
Value withDialogDefaults(Value pp) {
  if (!pp.isArray()) return Value::array({Value::array({gui::pp::Bg, -34}), Value::array({gui::pp::Font, "8.Arial"})});
  if (gui::findPresParam(pp, gui::pp::Bg).isNil()) pp.items().push_back(Value::array({gui::pp::Bg, -34}));
  if (gui::findPresParam(pp, gui::pp::Font).isNil()) pp.items().push_back(Value::array({gui::pp::Font, "8.Arial"}));
  return pp;
}

// One matching class name is enough. Null answers false, so callers can pass the result of a
// lookup or a lock without testing it first.
bool derives(const ObjectPtr& o, std::initializer_list<const char*> names) {
  if (!o) return false;
  for (const char* n : names)
    if (o->isDerivedFrom(n)) return true;
  return false;
}

// Controls that carry a bound value.
bool dataLinked(const ObjectPtr& o) {
  return derives(o, {"DataRef", "VygSLE", "VygMLE", "VygListBox", "VygComboBox", "VygCheckBox", "VygSpinButton",
                     "VygTreeView", "kvGroup", "kvImage", "kvXBrowse"});
}

// Both class names are tested because a plain platform button may be the default button too; the
// scan for controls that want to be the default looks at kvPushButton alone.
bool isPushButton(const ObjectPtr& o) { return derives(o, {"kvPushButton", "VygPushButton"}); }

// Null when the object is no window as well as when the window has no parent; inGroupBox and
// SetLastFocusCtrl test for it.
ObjectPtr windowParent(const ObjectPtr& o) {
  auto w = asWindow(o);
  return w ? ObjectPtr(w->parent()) : nullptr;
}

// Looks at the direct parent alone: a control lying one level deeper inside a group box does not
// count as its member.
bool inGroupBox(const ObjectPtr& o) {
  auto p = windowParent(o);
  return p && p->isDerivedFrom("kvGroup");
}

// The object is asked only when it has a method or member of that name. The default stands in for
// a null object, a missing name and an answer that is not logical.
bool askBool(const ObjectPtr& o, std::string_view name, bool deflt) {
  if (!o || !(o->hasMethod(name) || o->hasMember(name))) return deflt;
  return o->send(name).logicalOr(deflt);
}

// Windows are asked directly, other objects by name. An object without these names counts as
// disabled and hidden, so validation and the search for a first control pass over it.
bool enabledAndVisible(const ObjectPtr& o) {
  if (auto w = asWindow(o)) return w->isEnabled() && w->isVisible();
  return askBool(o, "isEnabled", false) && askBool(o, "isVisible", false);
}

// The object must not be null; the callers reach this after a class test on the same object.
bool wantsDefault(const ObjectPtr& o) { return o->hasMethod("SetDefault") && o->send("SetDefault").logicalOr(false); }

template <class V>
bool contains(const V& list, const ObjectPtr& o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}
}  // namespace

// A size of 0 by 0 becomes 600 by 480, while a size with one side zero is taken as given. A mode
// outside 1 to 3 becomes 0, the ordinary dialog. No shared pointer owns the object yet, so nothing
// here may call shared_from_this(); that is why the close block captures the bare this.
kvDialog::kvDialog(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   bool visible, int appMode)
    : kvBaseDialog(std::move(parent), std::move(owner), pos, size.w == 0 && size.h == 0 ? gui::Size{600, 480} : size,
                   withDialogDefaults(std::move(presParam)), visible),
      appMode_(appMode >= 1 && appMode <= 3 ? appMode : 0) {
  kvAccelerator::Init();
  kvEdit::Init();
  kvContainer::Init();
  // The window's close request ends the dialog like a button without a result would.
  on.close = [this](const Args&) {
    EndDialog();
    return Value();
  };
  oClientArea = drawingArea();
  aOriginPos = pos;
  aOriginSize = currentSize();
  // Called without an argument to read the present focus. It has to be read before this dialog
  // takes the focus, since ShowModal hands the focus back to this window at its end.
  oOldFocus = ObjectPtr(gui::SetAppFocus());
  // The dialog active while this one is being made is the one ShowModal disables and later enables
  // again. It is kept weakly, so it may be gone by then.
  oPrevDlg = GETACTIVEDIALOG();
  if (auto prev = std::dynamic_pointer_cast<gui::VygDialog>(oPrevDlg.lock())) nPrevFrameState = prev->getFrameState();
  // Scrolling starts switched on for ordinary dialogs alone. EnableAutoScroll can change that
  // until the window is created, and create() switches it off again for modes 2 and 3 and for
  // child resizing.
  lEnableScroll = appMode_ == 0;
  if (auto area = drawingArea()) aClientSize = area->currentSize();
  if (appMode_ == 3) lAccelerator = false;
}

// Makes the platform window and its bars in a fixed order: position and size are settled first,
// then the window, the menu, the status bar, the measurements and the tool bar. A second call on a
// created dialog does nothing. Controls are not touched here; that is the work of Show().
gui::Window& kvDialog::create() {
  if (Status() == 1) return *this;
  ObjectPtr app = GETAPP();
  gui::Size size = currentSize();
  // A caller that placed the window between its making and this (centred it on the screen
  // or on its owner) opens it there, on the desktop's terms; the designed position holds
  // only for a window nobody moved.
  const gui::Point placed = currentPos();
  // Compares the place now with the one given to the constructor. A dialog designed at {10, 20}
  // and standing at {300, 200} counts as moved: {300, 200} becomes its origin, and the offsets for
  // caption and application window are not added further down.
  const bool movedBefore = Status() == 0 && (placed.x != aOriginPos.x || placed.y != aOriginPos.y);
  if (movedBefore) aOriginPos = placed;
  // A centred dialog has its reference in centreOn_ and is placed by Center() at the end, so its
  // present place is not fixed here.
  if (movedBefore && centreOn_.expired()) openWherePlaced();
  if (app && app.get() != this && app->isDerivedFrom("kvApp")) {
    // An application of mode 3 hands out the places of its child dialogs. An answer with at least
    // two entries replaces the origin, even one the caller had moved; any other answer leaves the
    // origin alone.
    if (lAutoPos && app->send("AppMode").numOr(0) == 3 && app->hasMethod("GetNewChildPos")) {
      const Value p = app->send("GetNewChildPos", {Value(shared_from_this())});
      if (p.isArray() && p.items().size() >= 2) aOriginPos = {p.items()[0].numOr(0), p.items()[1].numOr(0)};
    }
    // An icon set on the dialog itself wins; the application's is taken when none is set.
    if (auto* appDlg = dynamic_cast<gui::VygDialog*>(app.get()); appDlg && icon == 0) icon = appDlg->icon;
  }
  if (appMode_ > 1) lEnableScroll = false;
  gui::WindowPtr parentWin = parent();
  gui::WindowPtr ownerWin = owner();
  if (appMode_ == 1) parentWin = gui::AppDesktop();
  // Center() can place the window only after it exists. Creating it hidden keeps the user from
  // seeing it jump from the designed place to the centre.
  if (lCenter) visible_ = false;
  // The menu is made with the window, and the tool bar with the menu. (A menu that exists
  // before its dialog can only be a stand-in; its bar is made all the same.)
  auto bar = std::dynamic_pointer_cast<kvToolBar>(toolbar_);
  // These three flags are read before the window is made, because the steps below change the
  // Status they depend on. They also tie the tool bar to the menu: without a menu the bar is not
  // created here.
  const bool withMenu = (appMode_ == 0 || appMode_ == 1) && menu_;
  const bool makeMenu = withMenu && menu_->Status() == 0;
  const bool makeBar = withMenu && bar && bar->Status() == 0;
  if (titleBar) {
    // With a metric of 23 a designed height of 480 becomes 484. aOriginSize takes the corrected
    // value, and CorrSize() takes the same difference off again.
    size.h += double(APIGETSYSTEMMETRICS(4)) - 19;
    aOriginSize = size;
  }
  gui::Point pos = aOriginPos;
  double barHeight = 0;
  // A modeless dialog is made inside a parent: its own, else the one from GetParent(), else the
  // drawing area of the application dialog. Any other modal state takes the branch below, where
  // the window is made on the desktop.
  if (nModalState == 1) {
    if (!parentWin) parentWin = asWindow(GetParent());
    if (!parentWin && app && app.get() != this && app != ObjectPtr(gui::AppDesktop())) {
      if (auto appDlg = std::dynamic_pointer_cast<gui::VygDialog>(app)) parentWin = appDlg->drawingArea();
    }
    // Asked before the window exists, because pos and size go straight from here into Create.
    if (makeBar) bar->CalcDlgSize(pos, size, barHeight);
    kvBaseDialog::Create(parentWin, ownerWin, pos, size);
  } else {
    if (!parentWin) parentWin = asWindow(GetParent());
    if (!ownerWin) ownerWin = asWindow(GetOwner());
    // The designed position counts from the application window's corner, below its caption.
    gui::Point appPos;
    if (auto appWin = asWindow(app); appWin && app.get() != this) appPos = appWin->currentPos();
    // Example: designed at {10, 20}, application window at {100, 50}, metric 23. x becomes 110 and
    // y becomes 20 + 26 + 50 = 96. A window that was moved beforehand already stands in desktop
    // coordinates and must not be shifted again.
    if (!movedBefore) {
      aOriginPos.y += double(APIGETSYSTEMMETRICS(4)) + 3;
      aOriginPos.x += appPos.x;
      aOriginPos.y += appPos.y;
    }
    pos = aOriginPos;
    taskList = true;
    sysMenu = lSysMenu;
    minButton = false;
    maxButton = false;
    if (makeBar) bar->CalcDlgSize(pos, size, barHeight);
    if (lChildResize) border = 2;
    // A modal dialog is always a top-level window owned by the application object.
    kvBaseDialog::Create(gui::AppDesktop(), asWindow(app), pos, size);
    // The first resize comes from making the window and not from the user; resized() sees this
    // flag and skips the child resize once.
    lFirstResize = true;
    // The platform window was made on the desktop with the application as owner, so the parent and
    // owner the caller meant are handed to kvParent separately.
    kvParent::Create(objectValue(parentWin), objectValue(ownerWin));
  }
  kvContainer::Create();
  // When the window could not be made, the dialog is left without bars and measurements; callers
  // tell this by its Status.
  if (Status() != 1) return *this;
  if (lChildResize) lEnableScroll = false;
  if (!oClientArea) oClientArea = drawingArea();
  // The menu bar first: it takes its height from the top of the drawing area, which the
  // bars below are placed in.
  if (makeMenu && menu_->hasMethod("Create")) menu_->send("Create");
  if (auto menuBar = std::dynamic_pointer_cast<gui::MenuBase>(menu_); menuBar && withMenu && menuBar->Status() == 1) {
    // A menu filled before its window existed builds its items now.
    menuBar->configure();
    layoutFrame();
  }
  if (lSBar && !statusbar_) statusbar_ = newStatusbar();
  // Comes before the measurements below, since fitting the status bar makes the window higher.
  if (appMode_ <= 1) fitStatusbar();
  {
    // Keeps the frame's share of the window as two margins per axis. A window of 400 by 300 whose
    // drawing area lies at {4, 4} with 392 by 270 gives aXDiff {4, 4} and aYDiff {4, 26}.
    const gui::Size win = currentSize();
    auto area = drawingArea();
    const gui::Size ds = area ? area->currentSize() : gui::Size{};
    const gui::Point dp = area ? area->currentPos() : gui::Point{};
    aClientSize = ClientArea() ? ClientArea()->currentSize() : ds;
    aYDiff = {dp.y, win.h - (ds.h + dp.y)};
    aXDiff = {dp.x, win.w - (ds.w + dp.x)};
  }
  if (makeBar) {
    bar->Create();
    bar->Show();
  }
  if (appMode_ == 3) lAccelerator = false;
  // The window has its final size by now, status bar included, which both ways of placing it need.
  if (lCenter)
    Center(oCenterParent.lock());
  else
    keepInsideParent();
  // A dialog application's window stands on the desktop: inside the screen's free area.
  if (appMode_ == 1 && isTopLevelWindow()) setPos(gui::keepOnScreen(currentPos(), currentSize()));
  return *this;
}

// Pulls the window back when it reaches beyond the right or top edge of its parent; y counts
// upwards. In a parent 800 wide, a dialog of 400 at x = 500 moves to 400. A dialog wider than the
// parent gets a negative x, 900 in 800 giving -100, so its right edge stays inside and its left
// part does not.
void kvDialog::keepInsideParent() {
  auto p = parent();
  if (!p) return;
  gui::Point pos = currentPos();
  const gui::Size size = currentSize();
  const gui::Size room = p->currentSize();
  if (pos.x + size.w > room.w) pos.x = room.w - size.w;
  if (pos.y + size.h > room.h) pos.y = room.h - size.h;
  setPos(pos, true);
}

void kvDialog::fitStatusbar() {
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(statusbar_);
  // A bar that is already created has had its height added; doing it again would let the window
  // grow a second time.
  if (!bar || bar->Status() == 1) return;
  // The window's size is read before the bar is made and the bar's height is added to it: 480 with
  // a bar of 24 gives a window of 504.
  const gui::Size win = currentSize();
  bar->Create();
  if (bar->Status() != 1) return;
  // The bar takes the bottom strip of the drawing area (the layer keeps a dialog's children
  // there); the window grows by it so that the controls keep their room above it.
  setSize({win.w, win.h + bar->Height()});
  bar->Show();
}

// The bar is given shared_from_this(), so this cannot run from the constructor. The object alone
// is made here; its window follows in fitStatusbar().
ObjectPtr kvDialog::newStatusbar() {
  auto bar = std::make_shared<kvStatusBar>(shared_from_this());
  if (border == 1) bar->ShowGrap(Value(false));
  return bar;
}

bool kvDialog::holdsBar(const gui::Window& bar) const {
  // A bar made on the dialog lives in its drawing area.
  auto p = bar.parent();
  return p.get() == this || p == drawingArea();
}

// Zero for a missing bar, one not created yet and one living in another window, so the layout code
// can subtract it without asking.
double kvDialog::statusbarHeight() const {
  auto bar = std::dynamic_pointer_cast<kvStatusBar>(statusbar_);
  return bar && bar->Status() == 1 && holdsBar(*bar) ? bar->Height() : 0;
}

ObjectPtr kvDialog::CreateToolbar() {
  toolbar_ = std::make_shared<kvToolBar>(std::static_pointer_cast<gui::Window>(shared_from_this()), menu_);
  return toolbar_;
}

// The bar's own Height answer is preferred; its window height serves when there is no such method
// or no number comes back. Zero until the bar is created.
double kvDialog::toolbarHeight() const {
  auto bar = asWindow(toolbar_);
  if (!bar || bar->Status() != 1) return 0;
  return toolbar_->hasMethod("Height") ? toolbar_->send("Height").numOr(bar->currentSize().h) : bar->currentSize().h;
}

// What the bars leave to the controls: a drawing area of 600 by 400 with a tool bar of 30 and a
// status bar of 24 gives 600 by 346. The height stops at 0 when the window is lower than its bars.
gui::Size kvDialog::controlArea() const {
  auto area = drawingArea();
  if (!area) return {};
  gui::Size size = area->currentSize();
  size.h = std::max(0.0, size.h - toolbarHeight() - statusbarHeight());
  return size;
}

// y counts from the bottom, so in an area 400 high a bar of 30 is put at y = 370.
void kvDialog::placeToolbar() {
  // The bar lives inside the drawing area, where the layer puts a dialog's children: its
  // place above the controls is the area's top strip.
  auto bar = asWindow(toolbar_);
  auto area = drawingArea();
  const double height = toolbarHeight();
  if (!bar || height <= 0 || !area) return;
  const gui::Size size = area->currentSize();
  bar->setPosAndSize(gui::Point{0, size.h - height}, gui::Size{size.w, height});
}

// Takes down the children, the registrations at parent and window list, the scroll bars and the
// status bar while the window still exists, and the window after them. The Status test makes a
// repeated call harmless, which is needed because both EndDialog and the end of ShowModal come
// here.
void kvDialog::destroy() {
  if (Status() != 1) return;
  // Child dialogs go first, the last registered first; each leaves this list itself.
  const std::vector<ObjectPtr> children = aChildDlg;
  // Runs over a copy, since a child calls UnregisterChildDialog on this dialog while it is being
  // destroyed and so changes aChildDlg during the loop.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!*it) continue;
    if ((*it)->hasMethod("Hide")) (*it)->send("Hide");
    if ((*it)->hasMethod("Destroy")) (*it)->send("Destroy");
  }
  aChildDlg.clear();
  // The lifetime parent holds its children strongly; without this step it would keep the destroyed
  // dialog in its list and destroy it again at its own end.
  if (auto parentDlg = std::dynamic_pointer_cast<kvDialog>(oLifetimeParent.lock()))
    parentDlg->UnregisterChildDialog(shared_from_this());
  if (auto list = oDynWinMenu.lock(); list && list->hasMethod("DelItem")) list->send("DelItem", {Value(shared_from_this())});
  if (appMode_ == 1 && oDlgApp) {
    if (oDlgApp->hasMethod("Destroy")) oDlgApp->send("Destroy");
    oDlgApp.reset();
  }
  // Lets a modal loop still running for this dialog end when destroy() was called from one of its
  // event handlers.
  wantToClose_ = true;
  if (oHScroll) oHScroll->destroy();
  if (oVScroll) oVScroll->destroy();
  oHScroll.reset();
  oVScroll.reset();
  // The status bar's message restore stops before the window goes.
  if (auto bar = asWindow(statusbar_); bar && bar->Status() == 1) bar->destroy();
  hide();
  kvBaseDialog::destroy();
  kvContainer::Destroy();
  kvAccelerator::Destroy();
  oDynWinMenu.reset();
}

// ---------------------------------------------------------------------------------------
// Modal run, closing, child dialogs

kvDialog& kvDialog::SetModal() {
  // Call it before create(), which reads nModalState to choose between a child window and a
  // top-level one. The platform's own modal state is not touched until ShowModal.
  nModalState = 2;
  border = 1;
  return *this;
}

kvDialog& kvDialog::setModalState(int state) {
  // The dialog keeps its own copy of the state beside the platform's, and both must change
  // together: create(), EndDialog and Show() decide by the copy.
  nModalState = state;
  gui::VygDialog::setModalState(state);
  if (nModalState == 2) {
    taskList = true;
    sysMenu = lSysMenu;
    minButton = false;
    maxButton = false;
  }
  return *this;
}

// Runs the dialog until wantToClose_ is set and answers its result. The previous dialog is
// disabled for that time, and the dialog is destroyed before the end block runs, so that block
// gets an object whose window is gone. The caller creates the dialog beforehand, because Show()
// does nothing without a window.
Value kvDialog::ShowModal(const Value& startBlock, const Value& endBlock) {
  auto self = shared_from_this();
  auto prev = std::dynamic_pointer_cast<gui::VygDialog>(oPrevDlg.lock());
  if (prev && prev.get() == this) prev.reset();
  // lEnablePrevDlg remembers that it was this dialog which did the disabling. A previous dialog
  // that was already disabled, by another modal dialog perhaps, is therefore not enabled too early
  // at the end.
  if (nModalState != 1 && prev && prev->Status() == 1 && prev->isEnabled()) {
    prev->disable();
    lEnablePrevDlg = true;
  }
  Show();
  // Runs when the controls are shown and before the loop starts. lModal is still false here, so
  // ending an ordinary dialog from this block destroys it at once, and the loop below is not
  // entered because wantToClose_ is set.
  if (startBlock.isBlock()) startBlock.eval(Args{Value(self)});
  DIALOGTOTOP(Value(self));
  gui::YIELDEVENTLOOP();
  lModal = true;
  setModalState(nModalState);
  // Help requests that follow a help key are dropped unless the help shows nothing.
  bool help = true;
  int unanswered = 0;  // the session's end: the rounds this form waited for nobody
  while (!wantToClose_) {
    Value mp1, mp2;
    ObjectPtr target;
    int code = 0;
    // At the session's end the loop looks whether anything is still coming: what is, is
    // handled first (the work an Esc started, the boxes it asks).
    const bool ending = gui::sessionEnding();
    // True just while the loop sits in AppEvent. EndDialog reads it to decide whether a wake is
    // needed, so it has to be cleared on the exception path as well.
    waitingForEvent_ = true;
    try {
      code = gui::AppEvent(mp1, mp2, target, ending ? 1 : 0);
    } catch (...) {
      waitingForEvent_ = false;
      throw;
    }
    waitingForEvent_ = false;
    // Code 0 means that nothing was waiting. Rounds are counted on such empty turns alone, so what
    // the previous round posted is handled before the next step is tried.
    if (code == 0 && ending) {
      leaveUnanswered(unanswered++);
      continue;
    }
    // A help key used up here does not reach the dialog; everything else goes through the normal
    // dispatch.
    if (takeHelpKey(code, mp1, target, help, GETPARENTDIALOG)) continue;
    if (code != 0) gui::dispatchEvent(code, mp1, mp2, target);
  }
  setModalState(1);
  // Kept in a local before the dialog is destroyed, so neither destroy() nor the end block can
  // change the answer.
  const Value result = uDlgResult;
  destroy();
  if (endBlock.isBlock()) endBlock.eval(Args{Value(self)});
  // The previous dialog is enabled before it gets the focus, since a disabled window could not
  // take it. A modal state other than 1 is set again after enabling.
  if (prev && prev->Status() == 1) {
    if (lEnablePrevDlg) {
      prev->enable();
      if (auto prevDlg = std::dynamic_pointer_cast<kvDialog>(prev)) {
        if (prevDlg->getModalState() != 1) prevDlg->setModalState(prevDlg->getModalState());
      } else if (prev->getModalState() != 1) {
        prev->setModalState(prev->getModalState());
      }
    }
    gui::SetAppFocus(prev);
    gui::YIELDEVENTLOOP();
  }
  // Comes after the previous dialog got the focus, so the control that had it before this dialog
  // was made has the last word. A window destroyed in the meantime is passed over.
  if (auto old = asWindow(oOldFocus.lock()); old && old->Status() == 1) gui::SetAppFocus(old);
  gui::YIELDEVENTLOOP();
  // The task that opened the dialog works on.
  gui::resumeTaskBusy();
  return result;
}

// The session ends (a log-out or a shutdown) while the form waits for input: nobody will
// answer it, and the task that opened it must come to its end for the program to end. The
// form is left as the clerk's Esc leaves it, pressed where the focus is (an edit given up
// first, then the form closed; a question it asks answers as its Esc); a form that Esc does
// not end is closed as its close box would; one that refuses even that ends without a
// result, as a cancel, after which nothing of it is saved.
void kvDialog::leaveUnanswered(int round) {
  // Rounds 0, 1 and 2 post an Esc, round 3 posts a close request, and from round 4 on the flag is
  // set directly, which ends the loop without a result being stored here.
  constexpr int kEscPresses = 3;
  auto self = shared_from_this();
  if (round < kEscPresses) {
    gui::WindowPtr focus = gui::SetAppFocus();
    // Climbs from the focus to this dialog. The Esc goes to the focused control when it lies
    // inside, otherwise to the dialog, so that a focus in some other window does not swallow it.
    gui::WindowPtr w = focus;
    while (w && w.get() != this) w = w->parent();
    gui::PostAppEvent(gui::ev::Keyboard, Value(gui::key::Esc), {}, w ? focus : gui::WindowPtr(self));
  } else if (round == kEscPresses) {
    gui::PostAppEvent(gui::ev::Close, {}, {}, self);
  } else {
    wantToClose_ = true;
  }
}

// Ends the dialog if the query block agrees; anything but a true answer keeps it open, and a
// dialog already marked for closing is not asked again. In a modal run the flag ends ShowModal's
// loop, which then destroys the window. Otherwise a dialog of mode 0 is destroyed right here, and
// an application window just carries the flag.
kvDialog& kvDialog::EndDialog(const Value& result) {
  if (queryClose_.isBlock() && !wantToClose_) {
    if (!queryClose_.eval(Args{Value(shared_from_this())}).logicalOr(false)) return *this;
  }
  // A nil result leaves alone what Result() stored earlier, so a plain EndDialog() can close a
  // dialog whose answer is already set.
  if (nModalState == 2 && !result.isNil()) uDlgResult = result;
  wantToClose_ = true;
  // A modal loop waiting for input (the end came from a timer, say) is woken. One handling
  // an event sees the end by itself: a wake left for it would cut short whatever waits next.
  if (lModal && waitingForEvent_) gui::wakeAppEvent();
  if (!lModal && appMode_ == 0) destroy();
  return *this;
}

// Closes only if there is a query block and it agrees; without a block nothing happens. The flag
// is set before EndDialog so that the block is not asked twice.
kvDialog& kvDialog::QueryClose() {
  if (Status() != 1) return *this;
  if (queryClose_.isBlock() && queryClose_.eval(Args{Value(shared_from_this())}).logicalOr(false)) {
    wantToClose_ = true;
    EndDialog();
  }
  return *this;
}

kvDialog& kvDialog::RegisterChildDialog(const ObjectPtr& child) {
  // This test also ends the mutual call with LifetimeParent: the child is entered first, then told
  // its parent, the child registers itself once more, and that second call stops here. Entering it
  // after the send would let the two call each other without end.
  if (!child || contains(aChildDlg, child)) return *this;
  aChildDlg.push_back(child);
  child->send("LifetimeParent", {Value(shared_from_this())});
  // A dialog that belongs to this one leaves the window list; it goes with its parent.
  if (auto list = oDynWinMenu.lock(); list && list->hasMethod("DelItem")) list->send("DelItem", {Value(child)});
  return *this;
}

kvDialog& kvDialog::UnregisterChildDialog(const ObjectPtr& child) {
  std::erase(aChildDlg, child);
  return *this;
}

ObjectPtr kvDialog::LifetimeParent(const ObjectPtr& parentDlg) {
  // Without an argument this just reads. The parent is held weakly while the parent holds its
  // children strongly, so the pair does not keep itself alive.
  if (parentDlg) {
    oLifetimeParent = parentDlg;
    parentDlg->send("RegisterChildDialog", {Value(shared_from_this())});
  }
  if (auto p = oLifetimeParent.lock()) return p;
  return GetParent();
}

// The separate set flag lets a caller store nil on purpose. The class table passes true as soon as
// an argument is given, so Result(NIL) clears the result and Result() reads it.
Value kvDialog::Result(const Value& value, bool set) {
  Value before = uDlgResult;
  if (set) uDlgResult = value;
  return before;
}

double kvDialog::dbSelect(const Value& area) {
  const double before = nSelect;
  if (area.isNumber()) nSelect = area.num();
  return before;
}

bool kvDialog::IsAppendMode(const Value& on) {
  const bool before = lAppendMode;
  if (on.isLogical()) lAppendMode = on.logical();
  return before;
}

void kvDialog::accelAdd(const ObjectPtr& control) { AddAccelerator(Value(), control); }
void kvDialog::accelReset() { kvAccelerator::Reset(); }
void kvDialog::accelConfigure() { kvAccelerator::Configure(); }
void kvDialog::accelCreate() {
  // Creates the accelerators from status 0 alone, which lets Show() and every event handled call
  // this without building them again.
  if (accelStatus() == 0) kvAccelerator::Create();
}
bool kvDialog::accelKeyboard(int key) { return kvAccelerator::Keyboard(key); }

// Takes 1 to 3; other values just read the mode, so there is no way back to 0 from here. Switching
// to an application mode also gives up automatic scrolling.
int kvDialog::AppMode(const Value& mode) {
  const int before = appMode_;
  if (mode.isNumber() && mode.num() >= 1 && mode.num() <= 3) {
    appMode_ = int(mode.num());
    lEnableScroll = false;
    taskList = true;
    if (appMode_ == 1) border = 4;
  }
  return before;
}

void kvDialog::setBars(ObjectPtr menu, ObjectPtr toolbar, ObjectPtr statusbar) {
  menu_ = std::move(menu);
  toolbar_ = std::move(toolbar);
  statusbar_ = std::move(statusbar);
}

// Uses the same slot as the menu bar, so setting one replaces the other. Before the first Show()
// the menu is merely stored and Show() installs it; later it is installed at once.
kvDialog& kvDialog::useContextMenu(ObjectPtr menu) {
  menu_ = std::move(menu);
  lContext = menu_ != nullptr;
  if (lBuild) installContextMenu();
  return *this;
}

ObjectPtr kvDialog::CreateContextMenu(const Value& title) {
  auto menu = std::make_shared<kvContextMenu>(std::static_pointer_cast<gui::Window>(shared_from_this()));
  menu->Title(Args{title.isText() ? title : Value("")});
  useContextMenu(menu);
  return menu;
}

void kvDialog::installContextMenu() {
  auto holder = ClientArea();
  if (!lContext || !menu_ || !holder) return;
  // The menu asked at this moment opens at the click position.
  std::weak_ptr<Object> weakMenu = menu_;
  // Weak on both sides: the block is stored in the holder itself, and a strong pointer would make
  // the holder keep itself alive.
  std::weak_ptr<gui::Window> weakHolder = holder;
  holder->on.rbDown = [weakMenu, weakHolder](const Args& a) {
    auto menu = weakMenu.lock();
    auto where = weakHolder.lock();
    if (menu && where && menu->hasMethod("popup")) menu->send("popup", {Value(ObjectPtr(where)), a[0]});
    return Value();
  };
}

bool kvDialog::WantToClose(std::optional<bool> set) {
  const bool before = wantToClose_;
  if (set) wantToClose_ = *set;
  return before;
}

// The block receives the dialog and must answer true to let it close. A value that is no block
// leaves the present one in place, nil included.
Value kvDialog::SetQueryClose(Value callback) {
  Value before = queryClose_;
  if (callback.isBlock()) queryClose_ = std::move(callback);
  return before;
}

bool kvDialog::EnableESCkey(std::optional<bool> on) {
  const bool before = escClose;
  if (on) escClose = *on;
  return before;
}

// Asks the user whether the application may close. Ordinary dialogs answer false, and so does any
// request arriving while the question is open; once closing is settled the answer is true without
// asking again.
bool kvDialog::AppQueryClose() {
  if (appMode_ == 0 || g_asking) return false;
  if (wantToClose_) return true;
  g_asking = true;
  const int answer = KVCONFIRMBOX(shared_from_this(), sysMsgText(msg::AppClose), sysMsgText(msg::TitleClose),
                                  gui::mb::YesNo, gui::mb::IconQuestion);
  g_asking = false;
  if (answer != gui::mb::IdYes) return false;
  wantToClose_ = true;
  return true;
}

// Closes without a question, in contrast to AppQueryClose. An ordinary dialog is left alone and
// answers false.
bool kvDialog::AppClose() {
  if (appMode_ == 0) return false;
  wantToClose_ = true;
  destroy();
  return true;
}

kvDialog& kvDialog::DialogApp(const ObjectPtr& app) {
  if (!app) return *this;
  // The application object is now held by its dialog, and destroy() sends it Destroy along with
  // the window.
  oDlgApp = app;
  appMode_ = 1;
  return *this;
}

kvDialog& kvDialog::ToTop() {
  DIALOGTOTOP(Value(shared_from_this()));
  return *this;
}

gui::Size kvDialog::CorrSize() const {
  gui::Size size = currentSize();
  // With a metric of 23 a window height of 484 is reported as 480, the height before create()
  // corrected it for the title bar.
  size.h -= double(APIGETSYSTEMMETRICS(4)) - 19;
  return size;
}

ObjectPtr kvDialog::EditCtrl(const ObjectPtr& control, bool set) {
  ObjectPtr before = oLastFocusCtrl.lock();
  if (set) oLastFocusCtrl = control;
  return before;
}

namespace {
bool switchedOn(const ObjectPtr& c) {
  auto w = asWindow(c);
  if (!w) return askBool(c, "isEnabled", false);
  // A group box is only as enabled as its items.
  if (c->isDerivedFrom("kvGroup") && !w->childList().empty()) {
    // One enabled item makes the whole group count as switched on: with one of three items
    // enabled, a request to enable passes over the group and a request to disable reaches it.
    for (const auto& item : w->childList())
      if (item->isEnabled()) return true;
    return false;
  }
  return w->isEnabled();
}

void switchControl(const ObjectPtr& c, bool on) {
  // The library's controls repaint their frames in their own Enable and Disable.
  const char* name = on ? "Enable" : "Disable";
  if (c->hasMethod(name))
    c->send(name);
  else if (auto w = asWindow(c))
    on ? w->enable() : w->disable();
  // Enabling a group box is carried on to its items that are still disabled. Disabling goes no
  // further than the group's own method.
  if (!on || !c->isDerivedFrom("kvGroup")) return;
  if (auto w = asWindow(c))
    for (const auto& item : w->childList())
      if (!item->isEnabled()) item->enable();
}
}  // namespace

int kvDialog::switchEditControls(bool all, bool on) {
  for (const auto& c : all ? GetAllControls() : GetEditControls()) {
    // Controls already in the wanted state are left out, so their Enable or Disable does not run
    // for nothing.
    if (!c || switchedOn(c) == on) continue;
    switchControl(c, on);
  }
  return 0;
}

kvDialog& kvDialog::SetPointer(const std::string& module, int id, int kind) {
  setPointer(module, id, kind);
  if (auto client = ClientArea()) client->setPointer(module, id, kind);
  for (const auto& c : aControls)
    if (auto w = asWindow(c)) w->setPointer(module, id, kind);
  return *this;
}

// ---------------------------------------------------------------------------------------
// First show, registration, tab order

gui::WindowPtr kvDialog::ClientArea() const { return oClientArea ? oClientArea : drawingArea(); }

// Gives the control a block that offers its keys to the dialog's hotkeys. Dialog and control are
// both held weakly, since the control stores the block and lies inside the dialog. Once the dialog
// is gone the block answers false and the key stays with the control.
void kvDialog::installHotkeyBlock(const ObjectPtr& control) {
  if (!control || !control->hasMethod("InternalKeyboard")) return;
  std::weak_ptr<Object> dialog = shared_from_this();
  std::weak_ptr<Object> ctrl = control;
  control->send("InternalKeyboard", {Value::block([dialog, ctrl](const Args& a) {
                  auto d = std::dynamic_pointer_cast<kvDialog>(dialog.lock());
                  if (!d) return Value(false);
                  return Value(d->EvalDlgHotkey(int(a[0].numOr()), ctrl.lock()));
                })});
}

// Keeps the list free of duplicates and in the order of registration, which is the order
// ValidateAll and GetFirstEditCtrl follow. The append flag starts as false and is set by
// markAppend().
void kvDialog::addEditPair(const ObjectPtr& control) {
  for (const auto& [c, append] : aEditControls)
    if (c == control) return;
  aEditControls.emplace_back(control, false);
}

// Runs after additions to either list, because a control may be named as an append control before
// or after it enters the edit list. It sets flags and does not clear them.
void kvDialog::markAppend() {
  for (auto& [c, append] : aEditControls)
    if (contains(aAppendControls, c)) append = true;
}

// Walks the window tree and gathers controls into aTmpControls, adding edit pairs and accelerators
// on the way if asked. The contents of a container are entered before the container itself. The
// temporary list is shared by all levels of the recursion, so start from fullScan(), which empties
// it and takes it over.
kvDialog& kvDialog::ScatterChilds(const gui::WindowPtr& parent, bool recurse, bool editList, bool accel) {
  if (!parent) return *this;
  // A copy, so that a change to the parent's child list during the walk cannot upset the loop.
  const std::vector<gui::WindowPtr> children = parent->childList();
  for (const auto& child : children) {
    ObjectPtr o = child;
    if (!ISOBJECTEX(Value(o))) continue;
    // The application window's splash and background frame are never controls.
    if (o == oSplash || derives(o, {"kvClientArea", "kvArea", "VygScrollBar", "kvAppFrame"})) continue;
    // Parts of the status bar and tool bar are told by their parent; they belong to the bars and
    // must not turn up among the dialog's controls.
    if (o->hasMethod("GetParent")) {
      const Value p = o->send("GetParent");
      if (p.isObject() && derives(p.object(), {"kvStatusBar", "kvToolBar"})) continue;
    }
    if (derives(o, {"kvStatusBar", "kvToolBar"})) continue;
    // The classes named here are not entered: their inner windows stay their own affair, and the
    // control is handled as a whole below.
    if (!child->childList().empty() && recurse &&
        !derives(o, {"VygBrowse", "kvXBrowse", "kvTabControl", "kvTabPage", "kvSplitControl", "kvSplitPanel",
                     "kvSearchWin", "kvXSearchWin", "kvPushButton"})) {
      // The group's accelerator is added before those of its members, ahead of the recursion; the
      // later line leaves groups out so that they are not added twice.
      if (o->isDerivedFrom("kvGroup") && accel) accelAdd(o);
      ScatterChilds(child, recurse, editList, accel);
    }
    // Listed as controls, because keys and Show() must reach them, but without an accelerator or
    // an edit pair.
    if (derives(o, {"kvTabControl", "kvSearchWin", "kvXSearchWin", "kvSplitControl"})) {
      aTmpControls.push_back(o);
      continue;
    }
    if (derives(o, {"kvTabDrawArea", "kvTabPage", "kvSplitPanel"})) continue;
    if (accel && !o->isDerivedFrom("kvGroup")) accelAdd(o);
    aTmpControls.push_back(o);
    if (!editList) continue;
    // A push button does not enter the edit list; one that asks for it becomes the default button,
    // and with several the last one scanned wins.
    if (o->isDerivedFrom("kvPushButton")) {
      if (wantsDefault(o)) DefaultButton(Value(o));
    } else if (inGroupBox(o)) {
      // The members of a group box are no edit controls; the group is.
    } else if (dataLinked(o) || derives(o, {"kvGroup", "VygSettingGroup"})) {
      addEditPair(o);
    }
  }
  if (editList) markAppend();
  return *this;
}

// Replaces aControls as a whole but merely adds to aEditControls, so a caller wanting a fresh edit
// list empties it first, as Show() and RegisterControl() do.
void kvDialog::fullScan(const gui::WindowPtr& from) {
  aTmpControls.clear();
  ScatterChilds(from, true, true, lAccelerator);
  aControls = aTmpControls;
  aTmpControls.clear();
}

// The first call completes the dialog: scan, field loading, key blocks, client area, show, window
// list, focus. Later calls, and all calls on an application window, take the short way of showing
// and focusing. Nothing happens before create().
kvDialog& kvDialog::Show() {
  if (Status() != 1) return *this;
  if (lBuild || isDerivedFrom("kvApp")) {
    // The application window creates and shows its tool bar with itself.
    if (auto bar = std::dynamic_pointer_cast<kvToolBar>(toolbar_); bar && isDerivedFrom("kvApp") && bar->Status() != 1) {
      bar->Create();
      bar->Show();
    }
    if (lAccelerator) accelCreate();
    if (appMode_ == 2 && (!lScatterEditCtrl || aControls.empty())) {
      fullScan(drawingArea());
      lScatterEditCtrl = true;
    }
    show();
    SetFocus(Value(GetFirstFocusCtrl()));
    return *this;
  }
  // A list built earlier, by GetEditControls() for instance, is kept; the flag tells that the scan
  // has been done.
  if (!lScatterEditCtrl) {
    aEditControls.clear();
    fullScan(drawingArea());
    lScatterEditCtrl = true;
  }
  if (!isDerivedFrom("kvDataEditDialog")) loadEntryFields();
  // A modeless ordinary dialog offers its keys to the application window's hotkeys too.
  if (appMode_ == 0 && getModalState() != 2) {
    auto app = GETAPP();
    if (app && app.get() != this && app->hasMethod("EvalDlgHotkey")) {
      // The block is stored in this dialog and must not keep the application alive; with the
      // application gone it answers false and the key goes on its way.
      std::weak_ptr<Object> weakApp = app;
      InternalKeyboard(Value::block([weakApp](const Args& a) {
        auto owner = weakApp.lock();
        if (!owner) return Value(false);
        return owner->send("EvalDlgHotkey", {a[0], a[1]});
      }));
    }
  }
  for (const auto& c : aControls) installHotkeyBlock(c);
  auto area = drawingArea();
  if (area && (lEnableScroll || appMode_ == 0)) {
    gui::Size size = controlArea();
    bool scroll = false;
    // Either the client area grows to hold all controls and may scroll, or it keeps the size of
    // the control strip and the mouse events on the drawing area go to HandleMove with mode 1 for
    // down, 0 for up and 2 for motion.
    if (lEnableScroll) {
      lFirstResize = true;
      scroll = growToControls(size);
    } else {
      std::weak_ptr<Object> weak = shared_from_this();
      auto move = [weak](int mode) {
        return [weak, mode](const Args& a) {
          if (auto self = std::dynamic_pointer_cast<kvDialog>(weak.lock())) self->HandleMove(a[0], mode);
          return Value();
        };
      };
      area->on.lbDown = move(1);
      area->on.lbUp = move(0);
      area->on.motion = move(2);
    }
    // DoResize later compares the control strip with this size to see whether the window has
    // become larger than at the first show.
    aClientSize = size;
    auto client = std::make_shared<kvClientArea>(area, nullptr, gui::Point{0, statusbarHeight()}, size);
    client->clipSiblings = true;
    client->create();
    // It is the background of the controls: what stays on the drawing area beside it (the
    // pages of a tab control) lies above it, or the client area would take their clicks.
    client->toBack();
    oClientArea = client;
    // Moves just the direct children of the drawing area; deeper controls travel with their
    // parent. Since the client area starts above the status bar, the controls move up by the bar's
    // height.
    for (const auto& c : aControls) {
      auto w = asWindow(c);
      if (w && w->parent() == area) w->setParent(client);
    }
    // Posted instead of called, so the scroll bars are made from the event loop, when the window
    // is already shown.
    if (scroll) gui::PostAppEvent(EvScrollMode, true, 0, shared_from_this());
  }
  show();
  if (nPrevFrameState == 2 && appMode_ == 0 && nModalState == 1)
    if (auto app = asWindow(GETAPP()); app && app.get() != this) app->invalidateRect();
  for (const auto& c : aControls)
    if (derives(c, {"kvXBrowse", "kvBrowse", "kvSplitControl"}) && !askBool(c, "IsHidden", false)) c->send("Show");
  installContextMenu();
  // A dialog with a lifetime parent enters the window list only with the value 2; without one any
  // positive value will do. Modal dialogs stay out in both cases.
  const bool hasLifetimeParent = !oLifetimeParent.expired();
  if (((hasLifetimeParent && nAdd2WinMenu == 2) || (!hasLifetimeParent && nAdd2WinMenu > 0)) && nModalState == 1)
    CreateDynamicWinMenu();
  if (lAccelerator) accelCreate();
  // Each direct child of the client area keeps its distances to the dialog's outer edges.
  if (auto holder = ClientArea()) {
    const gui::Size dlg = currentSize();
    for (const auto& child : holder->childList()) {
      auto* p = dynamic_cast<kvParent*>(child.get());
      if (!p) continue;
      const gui::Point pos = child->currentPos();
      const gui::Size sz = child->currentSize();
      // Order is left, bottom, right, top. A child at {10, 20} of 100 by 50 in a dialog of 400 by
      // 300 gets {10, 20, 290, 230}. These must be taken at the first show, before the user
      // changes the window's size.
      p->OrgDistance(Value::array({pos.x, pos.y, dlg.w - (pos.x + sz.w), dlg.h - (pos.y + sz.h)}));
    }
  }
  // A data dialog finishes the first show itself (reads its record, sets the focus).
  if (isDerivedFrom("kvDataDialog")) return *this;
  // Set when everything above is in place. Until then DoResize() returns at once, so resizes
  // during the build do not lay out a half-made window.
  lBuild = true;
  SetFocus(Value(GetFirstFocusCtrl()));
  // Forced, so the change block runs once for the starting state although the number stays the
  // same.
  SetChangeState(nChangeState, true);
  return *this;
}

// Runs a step whose failure may be dropped. The error scope turns a runtime error into a C++
// exception, which leaves the step and ends in the empty catch instead of going to the error
// handling installed outside.
void ignoringErrors(const std::function<void()>& step) {
  try {
    platform::ErrorScope abandon([](platform::ErrorObject& e) -> Value { throw platform::RuntimeError(e); });
    step();
  } catch (const std::exception&) {
  }
}

// Loads each kvSLE field from its data. A disabled field is enabled for the loading and disabled
// afterwards; that happens outside the guarded step, so a failed load does not leave it enabled.
// The flag decides whether configure runs before or after setData.
void loadEntryFieldsOf(const std::vector<ObjectPtr>& controls, bool configureFirst) {
  for (const auto& c : controls) {
    auto w = asWindow(c);
    if (!w || !c->isDerivedFrom("kvSLE")) continue;
    const bool disabled = !w->isEnabled();
    if (disabled) w->enable();
    // A field whose load fails keeps what it reached; the others still load.
    ignoringErrors([&] {
      if (configureFirst) w->configure();
      c->send("setData", {Value(), Value(false)});
      if (!configureFirst) w->configure();
    });
    if (disabled) w->disable();
  }
}

void kvDialog::loadEntryFields() { loadEntryFieldsOf(aControls, true); }

kvDialog& kvDialog::RegisterControl(const ObjectPtr& control) {
  // Without a control everything is scanned anew from the client area. The accelerators are reset
  // first because the scan adds them again. aAppendControls is kept, and the scan marks the new
  // edit pairs from it.
  if (!control) {
    aTmpControls.clear();
    aControls.clear();
    aEditControls.clear();
    if (lAccelerator) accelReset();
    fullScan(ClientArea());
    return *this;
  }
  if (derives(control, {"kvClientArea", "kvArea", "VygScrollBar"})) return *this;
  // Registering a control a second time is allowed: it gets no second entry and no second key
  // block, while the default button and the edit pair are still looked at.
  if (!contains(aControls, control)) {
    aControls.push_back(control);
    installHotkeyBlock(control);
  }
  if (control->isDerivedFrom("kvPushButton")) {
    if (wantsDefault(control)) DefaultButton(Value(control));
  } else if (!inGroupBox(control) && (dataLinked(control) || derives(control, {"kvGroup", "VygSettingGroup"}))) {
    addEditPair(control);
  }
  markAppend();
  if (lAccelerator) accelConfigure();
  return *this;
}

kvDialog& kvDialog::DelChild(const ObjectPtr& control) {
  // Answers false for anything that is no live window, and the caller then leaves its lists as
  // they are. The control is hidden before its parent gives it up.
  auto remove = [this](const ObjectPtr& c) {
    auto w = asWindow(c);
    if (!w || w->Status() != 1) return false;
    if (c->hasMethod("Hide"))
      c->send("Hide");
    else
      w->hide();
    if (auto p = w->parent()) p->delChild(w->shared_from_this());
    return true;
  };
  if (!control) {
    // The conditional yields a copy of the list in both cases, so what the removal sets off cannot
    // disturb the loop.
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

// Takes one control or an array of them; entries that are no objects are skipped. Append controls
// are left out of GetEditControls() unless all are asked for, and get the first focus as edit
// controls in append mode alone.
kvDialog& kvDialog::RegisterAppendControl(const Value& controls) {
  std::vector<Value> list;
  if (controls.isObject())
    list.push_back(controls);
  else if (controls.isArray())
    list = controls.items();
  for (const auto& v : list) {
    if (!v.isObject()) continue;
    if (!contains(aAppendControls, v.object())) aAppendControls.push_back(v.object());
  }
  markAppend();
  return *this;
}

std::vector<ObjectPtr> kvDialog::GetAllControls() {
  if (aControls.empty()) RegisterControl();
  return aControls;
}

// Scans when the edit list is still empty, so it can be used before the first Show(). The answer
// is a copy; changing it does not change the dialog's list.
std::vector<ObjectPtr> kvDialog::GetEditControls(bool all) {
  if (aEditControls.empty()) {
    fullScan(ClientArea());
    lScatterEditCtrl = true;
  }
  std::vector<ObjectPtr> out;
  for (const auto& [c, append] : aEditControls)
    if (all || !append) out.push_back(c);
  return out;
}

// Hands out the live list itself, in contrast to GetEditControls(), so a caller's change to it
// takes effect.
std::vector<ObjectPtr>& kvDialog::GetAppendControls() {
  if (aEditControls.empty()) {
    fullScan(ClientArea());
    lScatterEditCtrl = true;
  }
  return aAppendControls;
}

// Anything but a push button just reads the present default, so the default cannot be cleared this
// way. It is held weakly and reads as null once the button is gone.
ObjectPtr kvDialog::DefaultButton(const Value& button) {
  ObjectPtr before = oDefaultButton.lock();
  if (button.isObject() && isPushButton(button.object())) oDefaultButton = button.object();
  return before;
}

kvDialog& kvDialog::SetFirstFocusCtrl(const Value& control) {
  if (control.isObject() && asWindow(control.object())) oFirstFocusCtrl = control.object();
  return *this;
}

ObjectPtr kvDialog::GetFirstFocusCtrl() {
  // The chosen control counts while it exists and is enabled; otherwise the first usable edit
  // control takes its place.
  auto first = oFirstFocusCtrl.lock();
  if (first && ISOBJECTEX(Value(first)) && askBool(first, "isEnabled", false)) return first;
  return GetFirstEditCtrl();
}

// Goes through the edit controls first, passing over append controls unless append mode is on, and
// then through all controls for a data control, button or split control. It needs to be enabled
// and visible, and an editAble that is missing or not logical counts as true. Null when nothing
// fits.
ObjectPtr kvDialog::GetFirstEditCtrl() {
  auto qualifies = [](const ObjectPtr& c) {
    if (!c || !enabledAndVisible(c)) return false;
    return !c->hasMember("editAble") || c->send("editAble").logicalOr(true);
  };
  for (const auto& [c, append] : aEditControls)
    if (qualifies(c) && (lAppendMode || !append)) return c;
  for (const auto& c : aControls)
    if (qualifies(c) && (dataLinked(c) || derives(c, {"VygPushButton", "kvPushButton", "kvSplitControl"}))) return c;
  return nullptr;
}

kvDialog& kvDialog::SetLastFocusCtrl(const Value& control) {
  if (!control.isObject() || !ISOBJECTEX(control)) return *this;
  ObjectPtr c = control.object();
  // For a member of a group box the group is remembered, since the group and not the member is the
  // edit control.
  if (auto p = windowParent(c); p && p->isDerivedFrom("kvGroup")) c = p;
  // The dialog itself is kept as "no control" (it would otherwise hold itself).
  if (c.get() == this)
    oLastFocusCtrl.reset();
  else
    oLastFocusCtrl = c;
  return *this;
}

ObjectPtr kvDialog::GetLastFocusCtrl() {
  auto last = oLastFocusCtrl.lock();
  // A control that is gone is forgotten and the dialog itself is the answer, so the result is not
  // null. SetFocusTo tests for the dialog to find out that no control was remembered.
  if (!last || last->Status() != 1) {
    oLastFocusCtrl.reset();
    return shared_from_this();
  }
  return last;
}

// ---------------------------------------------------------------------------------------
// Hotkeys

kvDialog& kvDialog::RegisterHotkey(int key, Value block) {
  registerHotkey(aHotkey, key, std::move(block));
  return *this;
}

kvDialog& kvDialog::UnregisterHotkey(std::optional<int> key) {
  unregisterHotkey(aHotkey, key);
  return *this;
}

kvDialog& kvDialog::setHotkeysActive(std::optional<int> key, bool on) {
  // The qualifier is needed: inside the class the method of the same name hides the free function.
  vexa2::setHotkeysActive(aHotkey, key, on);
  return *this;
}

kvDialog& kvDialog::SuspendHotkey(std::optional<int> key) { return setHotkeysActive(key, false); }
kvDialog& kvDialog::ResetHotkey(std::optional<int> key) { return setHotkeysActive(key, true); }

kvDialog& kvDialog::SetTimerHotkey(const ObjectPtr& dispatcher) {
  if (!dispatcher || !dispatcher->hasMethod("TimeDispatch")) return *this;
  std::weak_ptr<Object> weak = dispatcher;
  // Entry 0 is the activity entry, whose block EvalDlgHotkey runs at every key it sees; the
  // dispatcher thus gets its turn as the user types. It is held weakly and may go before the
  // dialog does.
  aHotkey[0].block = Value::block([weak](const Args&) {
    if (auto d = weak.lock()) d->send("TimeDispatch");
    return Value();
  });
  aHotkey[0].active = true;
  return *this;
}

// Runs the activity block, then offers the key to the internal keyboard block, then looks it up in
// the table. True means the key is used up. The internal block is skipped when this dialog is the
// application, whose own EvalDlgHotkey that block may lead to.
bool kvDialog::EvalDlgHotkey(int key, const ObjectPtr& from) {
  const Value object = objectValue(from);
  if (aHotkey[0].block.isBlock()) aHotkey[0].block.eval(Args{object});
  if (bInternalKeyboard.isBlock() && GETAPP().get() != this) {
    if (bInternalKeyboard.eval(Args{Value(key)}).logicalOr(false)) return true;
  }
  for (const auto& h : aHotkey) {
    if (h.key != key) continue;
    // A key is registered once at most, so the first match decides. A suspended key is not used up
    // and goes on to the other handlers.
    if (!h.block.isBlock() || !h.active) return false;
    // The block may change the table; it runs on a copy of the entry.
    const Value block = h.block;
    block.eval(Args{Value(shared_from_this()), object});
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Keys, events and focus

Value kvDialog::XKeyboard(const Value& block, bool clear) { return assignBlockSlot(bXKeyboard, block, clear); }

// Tries the takers of a key in order and stops at the first that uses it: hotkeys, internal block,
// tab control, closing, context menu, accelerators. A hotkey registered for Esc therefore wins
// over closing the dialog.
bool kvDialog::dialogKeys(int key) {
  auto self = shared_from_this();
  if (EvalDlgHotkey(key, self)) return true;
  if (bInternalKeyboard.isBlock() && bInternalKeyboard.eval(Args{Value(key), Value(self)}).logicalOr(false))
    return true;
  if (key == kCtrlTab || key == kCtrlRight || key == kCtrlLeft) {
    // The first tab control in the list gets the key. Without one the key is still offered to the
    // accelerators at the end.
    for (const auto& c : aControls)
      if (c && c->isDerivedFrom("kvTabControl")) {
        gui::PostAppEvent(gui::ev::Keyboard, key, {}, c);
        return true;
      }
  } else if ((key == gui::key::CtrlF4 || (key == gui::key::Esc && escClose)) && appMode_ == 0) {
    // A control that sets closeEnabled to false holds back one closing key: that key is used up
    // without a close request, and the next one closes again.
    if (closeEnabled) gui::PostAppEvent(gui::ev::Close, {}, {}, self);
    closeEnabled = true;
    return true;
  } else if (key == CONTEXTMENUKEY() && menu_ && menu_->hasMethod("POPUP")) {
    auto focus = gui::SetAppFocus();
    // With the focus in a browser the key is left alone here, so the browser can deal with it
    // itself.
    if (!derives(focus, {"VygBrowse", "kvXBrowse"})) {
      menu_->send("popup", {focus ? Value(ObjectPtr(focus)) : Value(), Value::array({0, 0})});
      return true;
    }
  }
  return lAccelerator && accelKeyboard(key);
}

kvDialog& kvDialog::Keyboard(int key) {
  // A key the dialog used does not reach the base class or the bXKeyboard block.
  if (dialogKeys(key)) return *this;
  kvBaseDialog::keyboard(key);
  if (bXKeyboard.isBlock()) bXKeyboard.eval(Args{Value(key), Value(), Value(shared_from_this())});
  return *this;
}

void kvDialog::keyboard(int key) { Keyboard(key); }

// Takes the dialog's events ahead of the base class. The cases that return are finished here;
// those that break go on to kvBaseDialog as well. Events for a dialog not created, or already
// destroyed, are dropped.
void kvDialog::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (Status() != 1) return;
  if (lAccelerator) accelCreate();
  // The dialog gets the display focus back: the control remembered when it was lost is given the
  // input focus again, and without one the first focus control is remembered.
  if (code == gui::ev::SetDisplayFocus && lHasFocus) {
    auto last = oLastFocus.lock();
    if (last && last != ObjectPtr(gui::SetAppFocus())) {
      if (auto w = asWindow(last)) w->setInputFocus();
    }
    if (!last) oLastFocus = GetFirstFocusCtrl();
  } else if (code == gui::ev::KillDisplayFocus) {
    ObjectPtr focus = gui::SetAppFocus();
    // Just edit controls are remembered, append controls included, so a click on a button does not
    // change where the focus returns to.
    if (focus && contains(GetEditControls(true), focus)) oLastFocus = focus;
  }
  switch (code) {
    case EvForceFocus:
      if (mp1.isObject()) {
        if (auto w = asWindow(mp1.object())) w->setInputFocus();
      }
      // Lets the focus events set off by the change run while validation is still off;
      // ForceFocusTo switched it off, and the next line switches it on again.
      gui::YIELDEVENTLOOP();
      SetValidation(true);
      return;
    case gui::ev::Keyboard:
      // A block a form put into the platform's keyboard slot runs after the dialog's keys.
      if (on.keyboard) {
        bXKeyboard = on.keyboard.block;
        on.keyboard = Value();
      }
      break;
    case gui::ev::Close:
      // The query block is asked once. With the flag set, EndDialog, run later by the close
      // callback, does not ask a second time.
      if (!wantToClose_) {
        if (queryClose_.isBlock() && !queryClose_.eval(Args{Value(shared_from_this())}).logicalOr(false)) return;
        wantToClose_ = true;
      }
      // An application window stays: the event loop ends on the flag.
      if (appMode_ != 0) return;
      break;
    case EvRefocus:
      if (mp1.isObject()) {
        if (auto w = asWindow(mp1.object())) w->setInputFocus();
      }
      SetValidation(true);
      return;
    case gui::ev::KillInputFocus:
    case gui::ev::KillDisplayFocus: {
      ObjectPtr focus = gui::SetAppFocus();
      // The focus may just have moved between two controls of this dialog; the flag falls only
      // when the new focus belongs to another form.
      if (KVGETPARENTFORM(focus).get() != this) lHasFocus = false;
      break;
    }
    case gui::ev::SetInputFocus:
    case gui::ev::SetDisplayFocus:
      lHasFocus = true;
      // The window list marks the active dialog.
      if (auto list = oDynWinMenu.lock(); list && ISOBJECTEX(Value(list)) && appMode_ == 0) {
        const int n = int(list->send("GetItemNumber", {Value(shared_from_this())}).numOr(0));
        // The item is checked when it is listed and not checked already, which spares the menu a
        // change at each focus event.
        if (n > 0 && !(list->hasMethod("isItemChecked") && list->send("isItemChecked", {Value(n)}).logicalOr(false)))
          list->send("checkItem", {Value(n), Value(true)});
      }
      break;
    case EvScrollMode:
      scrollMode(mp1.logicalOr(false));
      return;
    case gui::ev::Resize:
      resized();
      break;
    default:
      break;
  }
  kvBaseDialog::handleEvent(code, mp1, mp2);
}

// The farthest right and upper edges among the visible controls; hidden ones ask for no room. A
// control at {500, 100} of 150 by 200 gives {650, 300}.
gui::Point kvDialog::GetMaxPos() const {
  gui::Point max;
  for (const auto& c : aControls) {
    auto w = asWindow(c);
    if (!w || !w->isVisible()) continue;
    max.x = std::max(max.x, w->currentPos().x + w->currentSize().w);
    max.y = std::max(max.y, w->currentPos().y + w->currentSize().h);
  }
  return max;
}

// With controls reaching {650, 300}, a size of 600 by 400 becomes 665 by 400 and the answer is
// true. A side that already holds the controls is left as it is.
bool kvDialog::growToControls(gui::Size& size) const {
  // A side the controls reach beyond gets room for them plus 15.
  const gui::Point max = GetMaxPos();
  bool grown = false;
  if (max.x > size.w) size.w = max.x + 15, grown = true;
  if (max.y > size.h) size.h = max.y + 15, grown = true;
  return grown;
}

// Lays out the bars and the client area for the present window size and decides whether scroll
// bars are needed. Does nothing until the first Show() has finished, nor for frame state 1 or for
// state 3 with a drawing area of no height.
kvDialog& kvDialog::DoResize() {
  auto area = drawingArea();
  if (!lBuild || !area) return *this;
  const int frame = getFrameState();
  if (frame == 1 || (frame == 3 && area->currentSize().h <= 0)) return *this;
  // The tool bar lies along the top of the drawing area, as wide as it; the rest of the
  // area is the controls'.
  placeToolbar();
  const gui::Size areaSize = controlArea();
  gui::Size client = areaSize;
  const bool grown = growToControls(client);
  auto holder = ClientArea();
  // In scroll mode the place of the client area is where the user has scrolled to, so it is not
  // put back.
  if (holder && holder != area && !lScrollMode) holder->setPos({holder->currentPos().x, statusbarHeight()}, false);
  if (holder && holder != area) {
    holder->setSize(grown ? client : areaSize);
    client = holder->currentSize();
  }
  // Example: first size 600 by 400, strip now 700 by 350, controls reaching {580, 380}. The client
  // area grows to 700 by 395, and as 350 is less than 395 the event asks for scroll bars. A strip
  // that holds the client area asks for them to be removed.
  if (lEnableScroll && holder && holder != area) {
    bool changed = false;
    if (areaSize.w > aClientSize.w) client.w = areaSize.w, changed = true;
    if (areaSize.h > aClientSize.h) client.h = areaSize.h, changed = true;
    if (changed) holder->setSize(client);
    client = holder->currentSize();
    const bool overflow = areaSize.w < client.w || areaSize.h < client.h;
    gui::PostAppEvent(EvScrollMode, overflow, {}, shared_from_this());
  }
  if (auto status = asWindow(statusbar_); status && status->Status() == 1 && holdsBar(*status))
    status->setPosAndSize({0, 0}, {area->currentSize().w, status->currentSize().h}, true);
  // The layer itself runs the resize callback on every size change.
  return *this;
}

void kvDialog::resized() {
  DoResize();
  // The first resize after a scrolling client area was made is the layer's own.
  if (!lFirstResize && lChildResize) ResizeChilds();
  lFirstResize = false;
}

void kvDialog::widgetResized(int oldW, int oldH, int newW, int newH) {
  kvBaseDialog::widgetResized(oldW, oldH, newW, newH);
  // A negative old size means there was none before, and an unchanged one needs no layout; both
  // are passed over. The work runs guarded because the call comes from the windowing layer.
  if (oldW >= 0 && oldH >= 0 && (oldW != newW || oldH != newH) && Status() == 1) gui::runGuarded([this] { resized(); });
}

// Gives the dialog the input focus first and the control after it, so the control ends up with it.
// Null is the answer when the window does not exist.
kvDialog* kvDialog::SetFocus(const Value& control) {
  if (Status() != 1) return nullptr;
  setInputFocus();
  return SetFocusTo(control, true);
}

// A given object is taken as it is. Without one, the first focus control is used before the dialog
// is built or when a number is passed, and otherwise the last one, falling back to the first if
// none is remembered. The choice is remembered even if focus is false and nothing moves yet.
kvDialog* kvDialog::SetFocusTo(const Value& control, bool focus) {
  if (Status() != 1) return nullptr;
  ObjectPtr c = control.isObject() ? control.object() : nullptr;
  if (!c) {
    if (!lBuild || control.isNumber()) c = GetFirstFocusCtrl();
    if (!c) {
      c = GetLastFocusCtrl();
      if (c.get() == this) c = GetFirstFocusCtrl();
    }
  }
  if (c && ISOBJECTEX(Value(c))) {
    SetLastFocusCtrl(Value(c));
    if (c.get() != this && focus) {
      if (auto w = asWindow(c)) w->setInputFocus();
    }
  }
  return this;
}

kvDialog& kvDialog::ForceFocusTo(const ObjectPtr& control) {
  // Validation stays off until the posted event is handled, so the control being left cannot hold
  // the focus back; handleEvent switches it on again.
  SetValidation(false);
  gui::PostAppEvent(EvForceFocus, objectValue(control), {}, shared_from_this());
  return *this;
}

ObjectPtr kvDialog::GetCurrentCtrl() const { return kvAccelerator::GetCurrentCtrl(); }

kvDialog& kvDialog::postToLastFocus(int key) {
  auto last = oLastFocusCtrl.lock();
  // The key goes to the last control even though the focus may be on a menu or tool bar now;
  // without one the dialog gets it.
  gui::PostAppEvent(gui::ev::Keyboard, key, {}, last ? last : shared_from_this());
  return *this;
}

bool kvDialog::EnableAccelerator(std::optional<bool> on) {
  // Mode 3 has no accelerators, and the request to switch them on is refused here as well as in
  // the constructor and create().
  if (appMode_ == 3) {
    lAccelerator = false;
    return false;
  }
  return kvAccelerator::EnableAccelerator(on);
}

// ---------------------------------------------------------------------------------------
// Validation, change state, focus frame

bool kvDialog::SetValidation(std::optional<bool> on) {
  // The member is stored the other way round: true there means suspended, while argument and
  // answer here mean switched on.
  const bool before = !lSuspendValidate;
  if (on) lSuspendValidate = !*on;
  return before;
}

bool kvDialog::ValidMode(std::optional<bool> on) {
  const bool before = lValidMode;
  if (on) lValidMode = *on;
  return before;
}

// Validates the given controls, or all edit controls, and stops at the first that fails, which is
// handed back through failed. Controls that are disabled, hidden, browsers or without a validate
// method are passed over, and an answer that is not logical counts as passed. An empty list is
// valid.
bool kvDialog::ValidateAll(ObjectPtr* failed, const Value& pairs) {
  std::vector<ObjectPtr> list;
  if (pairs.isArray()) {
    for (const auto& p : pairs.items()) {
      // Both forms are accepted: a pair such as {control, flag}, as GetChangedCtrl gives, and the
      // bare control.
      if (p.isArray() && !p.items().empty() && p.items()[0].isObject())
        list.push_back(p.items()[0].object());
      else if (p.isObject())
        list.push_back(p.object());
    }
  } else {
    for (const auto& [c, append] : aEditControls) list.push_back(c);
  }
  if (list.empty()) return true;
  const bool wasValidMode = ValidMode(true);
  bool ok = true;
  for (const auto& c : list) {
    if (!c || derives(c, {"VygBrowse", "VygQuickBrowse", "VygTreeView", "kvXBrowse"})) continue;
    if (!enabledAndVisible(c) || !c->hasMethod("validate")) continue;
    ok = c->send("validate", {Value(true)}).logicalOr(true);
    if (!ok) {
      if (failed) *failed = c;
      break;
    }
  }
  // Put back only if it was off before, so a caller that had already switched it on keeps it.
  if (!wasValidMode) ValidMode(false);
  return ok;
}

// State 1 is a request and not a state to store: it turns 0 into 2 and 3 into 4 and leaves the
// others alone. Other numbers are taken over as given. The block runs when the state changes or
// the call is forced, and it finds the new state already stored. The answer is the state before
// the call.
double kvDialog::SetChangeState(const Value& state, const Value& force, const Value& control) {
  const double before = nChangeState;
  if (lSuspendState || !state.isNumber()) return before;
  const bool forced = force.logicalOr(false);
  std::optional<double> next;
  if (state.num() == 1) {
    if (nChangeState == 0)
      next = 2;
    else if (nChangeState == 3)
      next = 4;
  } else {
    next = state.num();
  }
  if (next && (*next != nChangeState || forced)) {
    nChangeState = *next;
    if (bChangeState.isBlock()) bChangeState.eval(Args{Value(shared_from_this()), Value(nChangeState), control});
  }
  // Comes last and overrides the rest: a read-only dialog is in state 5 after any call that gets
  // this far, whatever was asked for.
  if (lDlgReadOnly) nChangeState = 5;
  return before;
}

Value kvDialog::ChangeState(const Value& block) {
  Value before = bChangeState;
  if (!block.isNil()) bChangeState = block;
  return before;
}

// Lists controls as pairs with their append flag. One that answers ForceWrite is listed even when
// it is disabled or hidden. The others must be enabled, visible and editable, and must report a
// change unless all are wanted.
std::vector<std::pair<ObjectPtr, bool>> kvDialog::GetChangedCtrl(bool all) {
  std::vector<std::pair<ObjectPtr, bool>> out;
  for (const auto& [c, append] : aEditControls) {
    if (!c) continue;
    const bool forceWrite = c->hasMethod("ForceWrite") && c->send("ForceWrite").logicalOr(false);
    const bool eligible = enabledAndVisible(c) && (!c->hasMember("editAble") || c->send("editAble").logicalOr(true)) &&
                          !(c->hasMethod("IsHidden") && c->send("IsHidden").logicalOr(false));
    bool listed = forceWrite;
    if (eligible && !listed) {
      if (all)
        listed = true;
      else if (c->hasMethod("Changed"))
        listed = c->send("Changed").logicalOr(false);
      else if (c->hasMember("changed"))
        listed = c->send("changed").logicalOr(false);
    }
    if (listed) out.emplace_back(c, append);
  }
  return out;
}

kvDialog& kvDialog::PaintFocusFrame(const Value& control, const Value& colour) {
  // All reasons not to draw are dealt with before the drawing context is taken, so that from
  // lockPS on the way leads straight to unlockPS.
  if (!ENABLEFOCUSFRAME() || !control.isObject()) return *this;
  ObjectPtr c = control.object();
  if (c->hasMethod("EnableFocusFrame") && !c->send("EnableFocusFrame").logicalOr(true)) return *this;
  auto area = ClientArea();
  if (!asWindow(c) || !area) return *this;
  auto ps = area->lockPS();
  if (!ps) return *this;
  drawFocusRing(ps, long(colour.numOr(0)), focusRingRect(c));
  area->unlockPS(ps);
  return *this;
}

kvDialog& kvDialog::HandleMove(const Value& pos, int mode) {
  // Mode 2 follows the mouse and mode 0 ends the move. Mode 1, the button going down, has no
  // action here.
  if (mode == 2) motion(*this, pos);
  if (mode == 0)
    if (auto area = drawingArea()) release(*this, *area, pos);
  return *this;
}

kvDialog& kvDialog::ResizeChilds() {
  auto holder = ClientArea();
  // When the client area is empty the children are still on the drawing area, and those are
  // resized instead. Children that are no kvParent are left alone.
  if (holder && holder->childList().empty()) holder = drawingArea();
  if (!holder) return *this;
  const std::vector<gui::WindowPtr> children = holder->childList();
  for (const auto& child : children)
    if (auto* p = dynamic_cast<kvParent*>(child.get())) p->kvDoResize();
  return *this;
}

void kvDialog::scrollMode(bool on) {
  auto area = drawingArea();
  auto holder = ClientArea();
  if (!area || !holder) return;
  // Leaving scroll mode removes both bars and puts the client area back above the status bar. With
  // no bars there is nothing to undo, so DoResize may post this event after every resize.
  if (!on) {
    if (!oHScroll || !oVScroll) return;
    oHScroll->hide();
    oVScroll->hide();
    oHScroll->destroy();
    oVScroll->destroy();
    oHScroll.reset();
    oVScroll.reset();
    holder->setPos({0, statusbarHeight()});
    lScrollMode = false;
    return;
  }
  // The controls' strip of the drawing area: above the status bar, below the tool bar.
  const gui::Size d = controlArea(), c = holder->currentSize();
  const double base = statusbarHeight();
  // With a strip of 600 by 400 and a client area of 665 by 500 the ranges are 80 and 115. The
  // extra 15 lets the edge scroll clear of the other bar: moved by 80, the right side ends at 585,
  // just beside the vertical bar.
  const double hRange = c.w - d.w + kScrollBar, vRange = c.h - d.h + kScrollBar;
  std::weak_ptr<Object> weak = shared_from_this();
  auto bar = [&](std::shared_ptr<gui::VygScrollBar>& slot, int type, gui::Point pos, gui::Size size, double range) {
    // The first call makes the bar; later ones move and resize the same bar, so a resize does not
    // create new windows.
    if (!slot) {
      slot = std::make_shared<gui::VygScrollBar>(area, nullptr, pos, size, Value(), false);
      slot->type = type;
      // The block is stored in the bar itself, so a strong pointer to the bar would keep it alive
      // for good.
      std::weak_ptr<gui::VygScrollBar> weakBar = slot;
      slot->on.scroll = [weak, weakBar, type](const Args& a) {
        if (auto self = std::dynamic_pointer_cast<kvDialog>(weak.lock())) self->Scroll(a[0], weakBar.lock(), type);
        return Value();
      };
      slot->create();
    } else {
      slot->hide();
      slot->setPos(pos, false);
      slot->setSize(size, true);
    }
    slot->setRange(0, int(range));
  };
  bar(oVScroll, 2, {d.w - kScrollBar, base + kScrollBar}, {kScrollBar, d.h - kScrollBar}, vRange);
  nScrollPageY = vRange / 4;
  // The vertical slider starts at the end of its range because y counts upwards: that end stands
  // for the client area's unscrolled place, as Scroll() computes it.
  oVScroll->setData(int(vRange));
  bar(oHScroll, 1, {0, base}, {d.w - kScrollBar, kScrollBar}, hRange);
  oHScroll->setData(0);
  nScrollPageX = hRange / 4;
  holder->setPos({0, base}, true);
  lScrollMode = true;
  oHScroll->show();
  oVScroll->show();
}

// Line and page steps move the slider alone; the client area follows with the Ended command. Data
// must hold the position and the command, and anything shorter is ignored, as is a bar that no
// longer exists.
void kvDialog::Scroll(const Value& data, const ObjectPtr& barObj, int type) {
  auto bar = std::dynamic_pointer_cast<gui::VygScrollBar>(barObj);
  if (!bar || !data.isArray() || data.items().size() < 2) return;
  double pos = data.items()[0].numOr(0);
  const int command = int(data.items()[1].numOr(0));
  const double step = type == 1 ? nScrollStepX : nScrollStepY;
  const double page = type == 2 ? nScrollPageY : nScrollPageX;
  switch (command) {
    case gui::VygScrollBar::LineBack: pos -= step; break;
    case gui::VygScrollBar::LineForward: pos += step; break;
    case gui::VygScrollBar::PageBack: pos -= page; break;
    case gui::VygScrollBar::PageForward: pos += page; break;
    case gui::VygScrollBar::Ended: {
      auto holder = ClientArea();
      if (!holder) return;
      gui::Point at = holder->currentPos();
      // With a range up to 115 and a status bar of 24, position 115 puts the client area at y = 24
      // and position 0 at -91, which brings its upper part into view. The horizontal direction is
      // simply the negative position.
      if (type == 2)
        at.y = statusbarHeight() + pos - bar->range().second;
      else
        at.x = -pos;
      holder->setPos(at, true);
      return;
    }
    default: return;
  }
  bar->setData(int(pos));
}

// Before creation this just remembers the wish and the reference, and create() calls it again with
// them once the size is known. On a created window it places it at once.
kvDialog& kvDialog::Center(const ObjectPtr& reference) {
  lCenter = true;
  oCenterParent = reference;
  openCentredOn(asWindow(reference ? reference : ObjectPtr(parent())));
  if (Status() != 1) return *this;
  const gui::Size size = currentSize();
  ObjectPtr ref = reference ? reference : ObjectPtr(parent());
  gui::Point p;
  gui::Size room;
  auto refWin = asWindow(ref);
  // A dialog, the desktop or a VygIWindow is centred on as a whole. For any other reference the
  // application takes over, with its drawing area as the room, so its title and bars do not count.
  if (refWin && (ref->isDerivedFrom("VygDialog") || ref == ObjectPtr(gui::AppDesktop()) || ref->isDerivedFrom("VygIWindow"))) {
    p = refWin->currentPos();
    room = refWin->currentSize();
  } else {
    ref = GETAPP();
    refWin = asWindow(ref);
    auto appDlg = std::dynamic_pointer_cast<gui::VygDialog>(ref);
    if (refWin) p = refWin->currentPos();
    if (appDlg && appDlg->drawingArea()) {
      p.y += appDlg->drawingArea()->currentPos().y;
      room = appDlg->drawingArea()->currentSize();
    } else if (refWin) {
      room = refWin->currentSize();
    }
  }
  gui::Point at;
  // 400 by 300 in a room of 800 by 600 gives {200, 150}. A window too wide starts at x = 0; one
  // too high, 700 in 600, gets y = -100, so its upper edge with the title stays in view and its
  // lower part hangs out.
  at.x = size.w <= room.w ? std::floor((room.w - size.w) / 2) : 0;
  at.y = size.h <= room.h ? std::floor((room.h - size.h) / 2) : room.h - size.h;
  // A child window counts from its parent's corner and is done. A top-level window needs the
  // reference's place added and the result turned into desktop coordinates.
  if (nModalState != 1 || GetParent() == ObjectPtr(gui::AppDesktop())) {
    // The reference's own place counts, and the whole is taken to desktop coordinates.
    at.x += p.x;
    at.y += p.y;
    if (refWin) at = GETABSOLUTEPOS(ref, at);
  }
  setPos(at, true);
  return *this;
}

kvDialog& kvDialog::SetAppChildPos() {
  ObjectPtr app = GETAPP();
  if (!app || app.get() == this || !app->isDerivedFrom("kvApp") || app->send("AppMode").numOr(0) != 3 ||
      !app->hasMethod("GetNewChildPos"))
    return *this;
  const Value p = app->send("GetNewChildPos", {Value(shared_from_this())});
  if (!p.isArray() || p.items().size() < 2) return *this;
  aOriginPos = {p.items()[0].numOr(0), p.items()[1].numOr(0)};
  setPos(aOriginPos, false);
  return *this;
}

// Like the switches for status bar, automatic scrolling and child resizing, this can be changed
// until the window is created; create() reads it, and afterwards the call just answers the present
// setting.
bool kvDialog::EnableAutoPos(std::optional<bool> on) {
  const bool before = lAutoPos;
  if (on && Status() != 1) lAutoPos = *on;
  return before;
}

// ---------------------------------------------------------------------------------------
// Menus, tool bar, status bar, window list

ObjectPtr kvDialog::CreateMenu(const Value& definition) {
  if (definition.isArray())
    menu_ = std::make_shared<kvMenu>(shared_from_this(), definition);
  else
    menu_ = MenuBar();
  return menu_;
}

ObjectPtr kvDialog::CreateStatusbar() {
  // Just the object is made here; its window comes with create(), where lSBar and fitStatusbar()
  // take it up.
  statusbar_ = newStatusbar();
  lSBar = true;
  return statusbar_;
}

bool kvDialog::EnableStatusbar(std::optional<bool> on) {
  const bool before = lSBar;
  if (on && Status() != 1) lSBar = *on;
  return before;
}

kvDialog& kvDialog::Add2WinMenu(const Value& flag) {
  // Only an explicit false gives 0. Calling it without an argument gives 2, which also lists
  // dialogs that have a lifetime parent.
  nAdd2WinMenu = flag.isLogical() && !flag.logical() ? 0 : 2;
  return *this;
}

// The item number is asked for after adding, since the menu assigns it and checkItem works by
// number. The list is kept weakly and reads as null when it is gone.
kvDialog& kvDialog::CreateDynamicWinMenu() {
  ObjectPtr list = CREATEDYNAMICWINMENU();
  oDynWinMenu = list;
  if (!list) return *this;
  const Value self(shared_from_this());
  list->send("addItem", {self});
  const Value n = list->send("GetItemNumber", {self});
  list->send("checkItem", {n, Value(true)});
  return *this;
}

kvDialog& kvDialog::setWinMenuEntry(bool enabled) {
  auto list = oDynWinMenu.lock();
  if (appMode_ != 0 || !list || !ISOBJECTEX(Value(list))) return *this;
  const Value n = list->send("GetItemNumber", {Value(shared_from_this())});
  // Number 0 means the dialog is not in the list, and then there is nothing to switch.
  if (n.numOr(0) > 0) list->send(enabled ? "enableItem" : "disableItem", {n});
  return *this;
}

kvDialog& kvDialog::Refresh(const Value& show) {
  // Called without a control, so all lists are rebuilt from the windows that exist now; controls
  // added or removed since the last scan are taken into account.
  RegisterControl();
  if (show.logicalOr(true)) {
    for (const auto& c : aControls) {
      if (!c) continue;
      if (c->hasMethod("Show"))
        c->send("Show");
      else if (auto w = asWindow(c))
        w->show();
    }
  }
  SetFocus();
  return *this;
}

kvDialog& kvDialog::SetStatusMessage(const Value& text, const Value& colour, const Value& time, const Value& tone) {
  if (auto bar = std::dynamic_pointer_cast<kvStatusBar>(statusbar_)) bar->SetMessageEx(text, colour, time, tone);
  return *this;
}

bool kvDialog::EnableAutoScroll(std::optional<bool> on) {
  const bool before = lEnableScroll;
  if (on && Status() != 1) lEnableScroll = *on;
  return before;
}

bool kvDialog::EnableChildResize(std::optional<bool> on) {
  const bool before = lChildResize;
  if (on && Status() != 1) {
    lChildResize = *on;
    // Child resizing and scrolling exclude each other: either the controls follow the window's
    // size or the client area scrolls under it. create() enforces the same once more.
    if (*on) EnableAutoScroll(false);
  }
  return before;
}

// ---------------------------------------------------------------------------------------

const platform::ClassInfo& kvDialog::staticClassInfo() {
  using platform::MessageFn;
  // The cast is to a reference, so a message sent to an object that is no kvDialog ends in an
  // exception and not in a null pointer.
  auto dlg = [](Object& o) -> kvDialog& { return dynamic_cast<kvDialog&>(o); };
  auto bar = [dlg](ObjectPtr (kvDialog::*get)() const) {
    return MessageFn([dlg, get](Object& o, const Args&) { return objectValue((dlg(o).*get)()); });
  };
  // An operation that answers the dialog itself.
  auto chain = [](auto fn) {
    // The operation's own return value is dropped and the dialog is answered, so callers can chain
    // messages.
    return MessageFn([fn](Object& o, const Args& a) {
      auto& d = dynamic_cast<kvDialog&>(o);
      fn(d, a);
      return Value(d.shared_from_this());
    });
  };
  auto list = [](const std::vector<ObjectPtr>& l) {
    Value a = Value::array();
    for (const auto& c : l) a.items().push_back(objectValue(c));
    return a;
  };
  // Built at the first call and kept; later calls get the same table. Optional arguments are
  // settled in the entries: a wrong type is mostly turned into "not given", and where nil is a
  // value of its own the argument count decides.
  static const platform::ClassInfo& info =
      platform::ClassDef(
          "kvDialog", {&kvBaseDialog::staticClassInfo(), &kvAccelerator::staticClassInfo(), &kvEdit::staticClassInfo(),
                       &kvContainer::staticClassInfo()})
          .method("AppMode", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(a.count() ? dlg(o).AppMode(a[0]) : dlg(o).AppMode());
                  }))
          .method("Menu", bar(&kvDialog::Menu))
          .method("Toolbar", bar(&kvDialog::Toolbar))
          .method("CreateToolbar", MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).CreateToolbar()); }))
          .method("Statusbar", bar(&kvDialog::Statusbar))
          .method("WantToClose", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).WantToClose(optLogical(a[0])));
                  }))
          .method("SetQueryClose", MessageFn([dlg](Object& o, const Args& a) { return dlg(o).SetQueryClose(a[0]); }))
          .method("AppQueryClose", MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).AppQueryClose()); }))
          .method("CreateContextMenu",
                  MessageFn([dlg](Object& o, const Args& a) { return Value(dlg(o).CreateContextMenu(a[0])); }))
          .method("HasContextMenu", MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).HasContextMenu()); }))
          .method("EnableESCkey", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EnableESCkey(optLogical(a[0])));
                  }))
          .method("Show", chain([](kvDialog& d, const Args&) { d.Show(); }))
          .method("Destroy", chain([](kvDialog& d, const Args&) { d.destroy(); }))
          .method("AppClose", MessageFn([dlg](Object& o, const Args&) {
                    auto& d = dlg(o);
                    // True when the application window was closed, else the dialog itself, so a
                    // caller must test for the logical and not for a non-nil value.
                    return d.AppClose() ? Value(true) : Value(d.shared_from_this());
                  }))
          .method("DialogApp", chain([](kvDialog& d, const Args& a) {
                    if (a[0].isObject()) d.DialogApp(a[0].object());
                  }))
          .method("ToTop", chain([](kvDialog& d, const Args&) { d.ToTop(); }))
          .method("CorrSize", MessageFn([dlg](Object& o, const Args&) {
                    const gui::Size s = dlg(o).CorrSize();
                    return Value::array({s.w, s.h});
                  }))
          .method("EditCtrl", MessageFn([dlg](Object& o, const Args& a) {
                    return objectValue(dlg(o).EditCtrl(a[0].isObject() ? a[0].object() : nullptr, a.count() > 0));
                  }))
          .method("DisableEditControls", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).DisableEditControls(a[0].logicalOr(false)));
                  }))
          .method("EnableEditControls", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EnableEditControls(a[0].logicalOr(false)));
                  }))
          .method("SetPointer", chain([](kvDialog& d, const Args& a) {
                    d.SetPointer(a[0].textOr(), int(a[1].numOr(0)), int(a[2].numOr(1)));
                  }))
          .method("SetModal", chain([](kvDialog& d, const Args&) { d.SetModal(); }))
          .method("setModalState", chain([](kvDialog& d, const Args& a) {
                    if (a[0].isNumber()) d.setModalState(int(a[0].num()));
                  }))
          .method("getModalState", MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).getModalState()); }))
          .method("ShowModal", MessageFn([dlg](Object& o, const Args& a) { return dlg(o).ShowModal(a[0], a[1]); }))
          .method("EndDialog", chain([](kvDialog& d, const Args& a) { d.EndDialog(a[0]); }))
          .method("QueryClose", chain([](kvDialog& d, const Args&) { d.QueryClose(); }))
          .method("RegisterChildDialog", chain([](kvDialog& d, const Args& a) {
                    if (a[0].isObject()) d.RegisterChildDialog(a[0].object());
                  }))
          .method("UnregisterChildDialog", chain([](kvDialog& d, const Args& a) {
                    if (a[0].isObject()) d.UnregisterChildDialog(a[0].object());
                  }))
          .method("LifetimeParent", MessageFn([dlg](Object& o, const Args& a) {
                    return objectValue(dlg(o).LifetimeParent(a[0].isObject() ? a[0].object() : nullptr));
                  }))
          .method("GetChildDialogs",
                  MessageFn([dlg, list](Object& o, const Args&) { return list(dlg(o).GetChildDialogs()); }))
          .method("Result", MessageFn([dlg](Object& o, const Args& a) { return dlg(o).Result(a[0], a.count() > 0); }))
          .method("dbSelect", MessageFn([dlg](Object& o, const Args& a) { return Value(dlg(o).dbSelect(a[0])); }))
          .method("IsAppendMode", MessageFn([dlg](Object& o, const Args& a) { return Value(dlg(o).IsAppendMode(a[0])); }))
          .method("Center", chain([](kvDialog& d, const Args& a) { d.Center(a[0].isObject() ? a[0].object() : nullptr); }))
          .method("SetAppChildPos", chain([](kvDialog& d, const Args&) { d.SetAppChildPos(); }))
          .method("Scroll", MessageFn([dlg](Object& o, const Args& a) {
                    // Without a type the bar counts as the vertical one, type 2.
                    dlg(o).Scroll(a[0], a[1].isObject() ? a[1].object() : nullptr, int(a[2].numOr(2)));
                    return Value();
                  }))
          .method("EnableAutoPos", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EnableAutoPos(optLogical(a[0])));
                  }))
          .method("IsScrollMode", MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).IsScrollMode()); }))
          .method("CreateMenu", MessageFn([dlg](Object& o, const Args& a) { return objectValue(dlg(o).CreateMenu(a[0])); }))
          .method("CreateStatusbar", MessageFn([dlg](Object& o, const Args&) { return objectValue(dlg(o).CreateStatusbar()); }))
          .method("EnableStatusbar", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EnableStatusbar(optLogical(a[0])));
                  }))
          .method("Add2WinMenu", chain([](kvDialog& d, const Args& a) { d.Add2WinMenu(a[0]); }))
          .method("EnableWinMenuEntry", chain([](kvDialog& d, const Args&) { d.EnableWinMenuEntry(); }))
          .method("DisableWinMenuEntry", chain([](kvDialog& d, const Args&) { d.DisableWinMenuEntry(); }))
          .method("DynamicWinMenu", bar(&kvDialog::DynamicWinMenu))
          .method("Splash", bar(&kvDialog::Splash))
          .method("Refresh", chain([](kvDialog& d, const Args& a) { d.Refresh(a[0]); }))
          .method("SetStatusMessage",
                  chain([](kvDialog& d, const Args& a) { d.SetStatusMessage(a[0], a[1], a[2], a[3]); }))
          .method("ClientArea", MessageFn([dlg](Object& o, const Args&) { return objectValue(dlg(o).ClientArea()); }))
          .method("RegisterControl", chain([](kvDialog& d, const Args& a) {
                    d.RegisterControl(a[0].isObject() ? a[0].object() : nullptr);
                  }))
          .method("UnregisterControl", chain([](kvDialog& d, const Args& a) {
                    if (a[0].isObject()) d.UnregisterControl(a[0].object());
                  }))
          .method("DelChild",
                  chain([](kvDialog& d, const Args& a) { d.DelChild(a[0].isObject() ? a[0].object() : nullptr); }))
          .method("RegisterAppendControl", chain([](kvDialog& d, const Args& a) { d.RegisterAppendControl(a[0]); }))
          .method("GetAllControls",
                  MessageFn([dlg, list](Object& o, const Args&) { return list(dlg(o).GetAllControls()); }))
          .method("GetEditControls", MessageFn([dlg, list](Object& o, const Args& a) {
                    return list(dlg(o).GetEditControls(a[0].logicalOr(false)));
                  }))
          .method("GetAppendControls",
                  MessageFn([dlg, list](Object& o, const Args&) { return list(dlg(o).GetAppendControls()); }))
          .method("DefaultButton",
                  MessageFn([dlg](Object& o, const Args& a) { return objectValue(dlg(o).DefaultButton(a[0])); }))
          .method("SetFirstFocusCtrl", chain([](kvDialog& d, const Args& a) { d.SetFirstFocusCtrl(a[0]); }))
          .method("GetFirstFocusCtrl",
                  MessageFn([dlg](Object& o, const Args&) { return objectValue(dlg(o).GetFirstFocusCtrl()); }))
          .method("GetFirstEditCtrl",
                  MessageFn([dlg](Object& o, const Args&) { return objectValue(dlg(o).GetFirstEditCtrl()); }))
          .method("SetLastFocusCtrl", chain([](kvDialog& d, const Args& a) { d.SetLastFocusCtrl(a[0]); }))
          .method("GetLastFocusCtrl",
                  MessageFn([dlg](Object& o, const Args&) { return objectValue(dlg(o).GetLastFocusCtrl()); }))
          .method("RegisterHotkey", chain([](kvDialog& d, const Args& a) {
                    if (a[0].isNumber()) d.RegisterHotkey(int(a[0].num()), a[1]);
                  }))
          .method("UnregisterHotkey", chain([](kvDialog& d, const Args& a) { d.UnregisterHotkey(optNumber<int>(a[0])); }))
          .method("SuspendHotkey", chain([](kvDialog& d, const Args& a) { d.SuspendHotkey(optNumber<int>(a[0])); }))
          .method("ResetHotkey", chain([](kvDialog& d, const Args& a) { d.ResetHotkey(optNumber<int>(a[0])); }))
          .method("SetTimerHotkey", chain([](kvDialog& d, const Args& a) {
                    d.SetTimerHotkey(a[0].isObject() ? a[0].object() : nullptr);
                  }))
          .method("EvalDlgHotkey", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EvalDlgHotkey(int(a[0].numOr()), a[1].isObject() ? a[1].object() : nullptr));
                  }))
          .method("XKeyboard",
                  MessageFn([dlg](Object& o, const Args& a) { return dlg(o).XKeyboard(a[0], a.count() == 1); }))
          .method("SetFocus", MessageFn([dlg](Object& o, const Args& a) {
                    auto* d = dlg(o).SetFocus(a[0]);
                    return d ? Value(d->shared_from_this()) : Value();
                  }))
          .method("SetFocusTo", MessageFn([dlg](Object& o, const Args& a) {
                    auto* d = dlg(o).SetFocusTo(a[0], a[1].logicalOr(false));
                    return d ? Value(d->shared_from_this()) : Value();
                  }))
          .method("ForceFocusTo",
                  chain([](kvDialog& d, const Args& a) { d.ForceFocusTo(a[0].isObject() ? a[0].object() : nullptr); }))
          .method("HasFocus", MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).HasFocus()); }))
          .method("GetCurrentCtrl",
                  MessageFn([dlg](Object& o, const Args&) { return objectValue(dlg(o).GetCurrentCtrl()); }))
          .method("EnableAccelerator", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EnableAccelerator(optLogical(a[0])));
                  }))
          .method("CopyMarked", chain([](kvDialog& d, const Args&) { d.CopyMarked(); }))
          .method("CutMarked", chain([](kvDialog& d, const Args&) { d.CutMarked(); }))
          .method("PasteMarked", chain([](kvDialog& d, const Args&) { d.PasteMarked(); }))
          .method("SetValidation", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).SetValidation(optLogical(a[0])));
                  }))
          .method("SuspendValidation",
                  MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).SuspendValidation()); }))
          .method("ResetValidation",
                  MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).ResetValidation()); }))
          .method("ValidMode", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).ValidMode(optLogical(a[0])));
                  }))
          .method("ValidateAll",
                  MessageFn([dlg](Object& o, const Args& a) { return Value(dlg(o).ValidateAll(nullptr, a[1])); }))
          .method("SetChangeState",
                  MessageFn([dlg](Object& o, const Args& a) { return Value(dlg(o).SetChangeState(a[0], a[1], a[2])); }))
          .method("GetChangeState", MessageFn([dlg](Object& o, const Args&) { return Value(dlg(o).GetChangeState()); }))
          .method("ChangeState", MessageFn([dlg](Object& o, const Args& a) { return dlg(o).ChangeState(a[0]); }))
          .method("SuspendChangeState", chain([](kvDialog& d, const Args&) { d.SuspendChangeState(); }))
          .method("ResetChangeState", chain([](kvDialog& d, const Args&) { d.ResetChangeState(); }))
          .method("GetChangedCtrl", MessageFn([dlg](Object& o, const Args& a) {
                    // Builds an array of {control, append flag} pairs, a form that ValidateAll
                    // accepts as its list.
                    Value out = Value::array();
                    for (const auto& [c, append] : dlg(o).GetChangedCtrl(a[0].logicalOr(false)))
                      out.items().push_back(Value::array({Value(c), Value(append)}));
                    return out;
                  }))
          .method("PaintFocusFrame", chain([](kvDialog& d, const Args& a) { d.PaintFocusFrame(a[0], a[1]); }))
          .method("HandleMove", chain([](kvDialog& d, const Args& a) { d.HandleMove(a[0], int(a[1].numOr(1))); }))
          .method("ResizeChilds", chain([](kvDialog& d, const Args&) { d.ResizeChilds(); }))
          .method("EnableAutoScroll", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EnableAutoScroll(optLogical(a[0])));
                  }))
          .method("EnableChildResize", MessageFn([dlg](Object& o, const Args& a) {
                    return Value(dlg(o).EnableChildResize(optLogical(a[0])));
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVDIALOG() { return kvDialog::staticClassInfo(); }

}  // namespace vexa2
