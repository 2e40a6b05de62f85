/*
 * Keeps a tree of windows in step with Qt widgets. A window holds its own position, size, caption,
 * colours and state, and create() pushes them onto a new widget; later setters store the value
 * first and touch the widget only if there is one. Positions count upwards from the lower edge of
 * the screen or parent, so a change of height there moves the children's widgets. handleEvent()
 * lets the widget have the native Qt event first and then calls the program's handler in `on`. The
 * free functions at the end share the application window and a stack of modal windows, from which
 * owningTopLevel() picks the window a new one stays above.
 */
#include "platform/gui/window.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <utility>
#include <unordered_map>

#include "platform/gui/controls.h"
#include "platform/gui/drawable.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/native.h"
#include "platform/gui/ownership.h"
#include "platform/gui/presparam.h"
#include "platform/gui/qtconv.h"
#include "platform/gui/resources.h"

namespace platform::gui {
namespace {

// Maps widgets to their windows by raw pointer, owning neither side. fromWidget() reads it, so an
// entry has to go before its widget or window does; forgetWidget() sees to that.
std::unordered_map<const QWidget*, Window*>& registry() {
  static std::unordered_map<const QWidget*, Window*> r;
  return r;
}

// One link per window to its widget's destroyed signal. The slot captures a raw Window pointer, so
// the link must be cut before the window is gone.
std::unordered_map<const Window*, QMetaObject::Connection>& connections() {
  static std::unordered_map<const Window*, QMetaObject::Connection> c;
  return c;
}

// Gives an empty key press for a null event or one of another type, so the result needs no
// separate test.
QtKeyPress nativeKeyOf(const QEvent* e) {
  QtKeyPress k;
  if (e && e->type() == QEvent::KeyPress) {
    auto* ke = static_cast<const QKeyEvent*>(e);
    k.key = ke->key();
    k.modifiers = int(ke->modifiers());
    k.text = ke->text().toStdString();
  }
  return k;
}

}  // namespace

namespace {
// The reference cast throws std::bad_cast when the object is no Window; it does not yield null.
Window& self(Object& o) { return dynamic_cast<Window&>(o); }
// Anything but an array of at least two items gives a default Point; items after the second are
// ignored.
Point pointArg(const Value& v) {
  if (!v.isArray() || v.items().size() < 2) return {};
  return {v.items()[0].numOr(), v.items()[1].numOr()};
}
Value pointValue(Point p) { return Value::array({p.x, p.y}); }
Value windowValue(const WindowPtr& w) { return w ? Value(ObjectPtr(w)) : Value(); }
// Null for a value that is no object and for an object of another class. setParent() and
// setOwner() take null as "leave it as it is".
WindowPtr windowArg(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<Window>(v.object()) : nullptr;
}
}  // namespace

// What the class library sends by name to any window.
const ClassInfo& Window::staticClassInfo() {
  // Built on the first call and shared from then on. The entries are thin adapters: they unpack
  // the loosely typed arguments, call the C++ method and wrap its result.
  static const ClassInfo& info =
      ClassDef("VygWindow")
          .member("Cargo", [](Object& o, const Args& a) { return accessAssign(o.cargo, a); })
          .member("tabStop", [](Object& o, const Args& a) { return accessAssign(self(o).tabStop, a); })
          .member("group", [](Object& o, const Args& a) { return accessAssign(self(o).group, a); })
          .member("helpLink", [](Object& o, const Args& a) { return accessAssign(self(o).helpLink, a); })
          .member("caption",
                  [](Object& o, const Args& a) {
                    // Read before any assignment, so the caller gets the old caption back. An
                    // argument that is not text changes nothing.
                    std::string c = self(o).caption();
                    const Value previous(c);
                    if (a.count() && a[0].isText()) self(o).setCaption(a[0].text());
                    return a.count() ? previous : Value(c);
                  })
          .method("Status", [](Object& o, const Args&) { return Value(o.Status()); })
          .method("create", [](Object& o, const Args&) { return Value(self(o).create().shared_from_this()); })
          .method("destroy", [](Object& o, const Args&) { self(o).destroy(); return Value(); })
          .method("configure", [](Object& o, const Args&) { self(o).configure(); return Value(); })
          .method("setCaption", [](Object& o, const Args& a) {
            self(o).setCaption(a[0].textOr());
            return Value(true);
          })
          .method("show", [](Object& o, const Args&) { return Value(self(o).show()); })
          .method("hide", [](Object& o, const Args&) { return Value(self(o).hide()); })
          .method("isVisible", [](Object& o, const Args&) { return Value(self(o).isVisible()); })
          .method("enable", [](Object& o, const Args&) { return Value(self(o).enable()); })
          .method("disable", [](Object& o, const Args&) { return Value(self(o).disable()); })
          .method("isEnabled", [](Object& o, const Args&) { return Value(self(o).isEnabled()); })
          .method("toFront", [](Object& o, const Args&) { return Value(self(o).toFront()); })
          .method("toBack", [](Object& o, const Args&) { return Value(self(o).toBack()); })
          .method("hasInputFocus", [](Object& o, const Args&) { return Value(self(o).hasInputFocus()); })
          .method("setPos", [](Object& o, const Args& a) { return Value(self(o).setPos(pointArg(a[0]))); })
          .method("setSize", [](Object& o, const Args& a) {
            // The size arrives as a two-item array too: x carries the width and y the height.
            const Point p = pointArg(a[0]);
            return Value(self(o).setSize({p.x, p.y}));
          })
          .method("currentPos", [](Object& o, const Args&) { return pointValue(self(o).currentPos()); })
          .method("currentSize", [](Object& o, const Args&) {
            const Size s = self(o).currentSize();
            return pointValue({s.w, s.h});
          })
          .method("childList", [](Object& o, const Args&) {
            Value list = Value::array();
            for (const auto& c : self(o).childList()) list.items().push_back(windowValue(c));
            return list;
          })
          .method("setParent", [](Object& o, const Args& a) {
            // Without an argument this is a plain query. With one it returns the parent from
            // before the change.
            return windowValue(a.count() ? self(o).setParent(windowArg(a[0])) : self(o).parent());
          })
          .method("setOwner", [](Object& o, const Args& a) {
            return windowValue(a.count() ? self(o).setOwner(windowArg(a[0])) : self(o).owner());
          })
          .method("setColorFG", [](Object& o, const Args& a) { return Value(self(o).setColorFG(long(a[0].numOr()))); })
          .method("setColorBG", [](Object& o, const Args& a) { return Value(self(o).setColorBG(long(a[0].numOr()))); })
          .method("setFontCompoundName", [](Object& o, const Args& a) {
            const std::string previous = self(o).fontCompoundName();
            if (a[0].isText()) self(o).setFontCompoundName(a[0].text());
            return Value(previous);
          })
          .method("invalidateRect", [](Object& o, const Args& a) {
            const Value& r = a[0];
            // Fewer than four items, or no array at all, repaints the whole window.
            if (r.isArray() && r.items().size() >= 4) {
              std::array<int, 4> box{};
              for (int i = 0; i < 4; ++i) box[i] = roundPixel(r.items()[i].numOr());
              self(o).invalidateRect(box);
            } else {
              self(o).invalidateRect();
            }
            return Value(true);
          })
          .method("SetEventMask", [](Object& o, const Args& a) {
            return Value(self(o).SetEventMask(int(a[0].numOr()), a[1].logicalOr(true)));
          })
          .method("winDevice", [](Object& o, const Args&) { return Value(ObjectPtr(self(o).winDevice())); })
          .method("getHWnd", [](Object& o, const Args&) { return Value(double(self(o).getHWnd())); })
          .method("handleEvent", [](Object& o, const Args& a) {
            self(o).handleEvent(int(a[0].numOr()), a[1], a[2]);
            return Value();
          })
          .method("keyboard", [](Object& o, const Args& a) {
            self(o).keyboard(int(a[0].numOr()));
            return Value();
          })
          .done();
  return info;
}

// Makes no widget and does not yet enter the parent's child list; both happen in create(). Without
// an owner the parent takes that role.
Window::Window(WindowPtr parent, WindowPtr owner, Point pos, Size size, Value presParam, bool visible)
    : pos_(pos), size_(size), pp_(std::move(presParam)), visible_(visible), parent_(parent),
      owner_(owner ? owner : parent) {}

Window::~Window() {
  // Children may be held elsewhere and live on, so their link to this window is cleared.
  for (auto& c : children_) c->parent_.reset();
  if (widget_) {
    QWidget* w = widget_;
    // Cuts the destroyed signal first, or deleting the widget would call back into this
    // half-destroyed window. It also clears widget_, hence the local copy.
    forgetWidget();
    // Windows that outlive the application object (statics at exit) leave their widgets alone.
    if (QCoreApplication::instance()) delete w;
  }
}

void Window::registerWidget(QWidget* w) {
  registry()[w] = this;
}

void Window::forgetWidget() {
  // Scans the whole map, because registerWidget() can enter several widgets for one window and
  // widget_ alone would not find them all.
  for (auto it = registry().begin(); it != registry().end();) {
    it = it->second == this ? registry().erase(it) : std::next(it);
  }
  if (auto it = connections().find(this); it != connections().end()) {
    QObject::disconnect(it->second);
    connections().erase(it);
  }
  widget_ = nullptr;
}

// Climbs from a widget to the nearest registered one. The climb ends at the first Qt window, after
// testing it, so a click in a pop-up is not credited to the window beneath.
Window* Window::fromWidget(const QWidget* w) {
  auto& r = registry();
  for (; w; w = w->parentWidget()) {
    if (auto it = r.find(w); it != r.end()) return it->second;
    if (w->isWindow()) break;
  }
  return nullptr;
}

bool Window::isTopLevelWindow() const {
  auto p = parent();
  return !p || dynamic_cast<Desktop*>(p.get());
}

Window* Window::topLevel() {
  Window* w = this;
  while (!w->isTopLevelWindow()) {
    auto p = w->parent();
    if (!p) break;
    w = p.get();
  }
  return w;
}

// The height against which y is turned over between the program's upward count and Qt's downward
// one: the screen's for a top-level window, the parent's child area otherwise, and 0 when there is
// no such area yet.
int Window::referenceHeight() const {
  if (isTopLevelWindow()) return roundPixel(AppDesktop()->currentSize().h);
  auto p = parent();
  QWidget* host = p ? p->childHost() : nullptr;
  return host ? host->height() : 0;
}

QWidget* Window::makeWidget(QWidget* host) {
  auto* w = new Drawable<QWidget>(host);
  if (!host) w->setWindowFlag(Qt::Window);
  return w;
}

// Does nothing when already created or when a parent other than the desktop is not, so a caller
// has to look at Status() to know. A destroyed window can be created again and gets a new widget
// from the stored values.
Window& Window::create() {
  if (status_ == 1) return *this;
  assertGuiThread();
  auto p = parent();
  QWidget* host = nullptr;
  if (p && !dynamic_cast<Desktop*>(p.get())) {
    if (p->Status() != 1) return *this;
    host = p->childHost();
  }
  installInputTranslation();
  widget_ = makeWidget(host);
  // A window that takes no input stays out of the registry, so fromWidget() passes over it to the
  // window it sits in.
  if (takesInput()) registerWidget(widget_);
  // Qt deletes a widget along with its host. This drops the pointer then, but status_ stays 1,
  // which is why other methods test widget_ and not just the status.
  connections()[this] = QObject::connect(widget_, &QObject::destroyed, [this] { forgetWidget(); });
  status_ = 1;
  attachToParent();
  applyCaptionToWidget();
  applyPresParam();
  applyGeometry();
  widget_->setEnabled(enabled_);
  if (!tooltip_.empty()) widget_->setToolTip(QString::fromStdString(tooltip_));
  afterCreate();
  // The window to stay above and the first position are settled before the widget is shown.
  // shownOnce_ is shared with show(), so the placing happens once in the window's life, even if it
  // is created again.
  if (visible_) {
    attachToOwnerTop(*this);
    if (!shownOnce_) {
      shownOnce_ = true;
      placeForFirstShow();
    }
  }
  widget_->setVisible(visible_);
  return *this;
}

void Window::destroy() {
  if (status_ != 1) {
    // A window that was not created keeps status 0, and one already destroyed keeps 2, so a
    // repeated call is harmless.
    status_ = status_ == 0 ? 0 : 2;
    return;
  }
  auto self = weak_from_this().lock();  // the parent may hold the last reference
  // Walks a copy, since each created child takes itself out of children_ while it is destroyed.
  for (auto children = children_; auto& c : children) c->destroy();
  if (widget_) {
    QWidget* w = widget_;
    forgetWidget();
    // The deletion waits for the event loop, as destroy() may be running inside one of this
    // widget's own events. Hiding takes it off the screen at once.
    w->hide();
    w->deleteLater();
  }
  status_ = 2;
  detachFromParent();
}

void Window::configure() {
  if (status_ != 1) return;
  applyCaptionToWidget();
  applyPresParam();
  applyGeometry();
}

// Adding twice has no effect. The window must already be owned by a shared pointer, or
// shared_from_this() throws.
void Window::attachToParent() {
  auto p = parent();
  if (!p) return;
  auto self = shared_from_this();
  if (std::find(p->children_.begin(), p->children_.end(), self) == p->children_.end())
    p->children_.push_back(self);
}

void Window::detachFromParent() {
  auto p = parent();
  if (!p) return;
  std::erase_if(p->children_, [this](const WindowPtr& c) { return c.get() == this; });
}

// destroy() detaches a created child by itself; the erase also covers one that was not created and
// so returned early.
void Window::delChild(const WindowPtr& child) {
  if (child) child->destroy();
  std::erase(children_, child);
}

WindowPtr Window::setParent(const WindowPtr& newParent) {
  WindowPtr previous = parent();
  if (!newParent || newParent == previous) return previous;
  // The old parent's list may hold the last reference, so this keeps the window alive between
  // leaving one list and joining the other.
  auto self = shared_from_this();
  // Must come before parent_ changes, because it finds the list to leave through parent().
  detachFromParent();
  parent_ = newParent;
  if (status_ == 1) {
    attachToParent();
    if (widget_) {
      QWidget* host = dynamic_cast<Desktop*>(newParent.get()) ? nullptr : newParent->childHost();
      // Qt hides a widget when it is given a new parent, so visibility is set again below. The
      // stored position keeps its numbers but now counts from the new parent, hence the new
      // geometry.
      widget_->setParent(host, host ? Qt::WindowFlags() : Qt::Window);
      applyGeometry();
      widget_->setVisible(visible_);
    }
  }
  return previous;
}

// Only records the owner; a window already on screen keeps its place until attachToOwnerTop() runs
// for it again. Null leaves the owner unchanged.
WindowPtr Window::setOwner(const WindowPtr& newOwner) {
  WindowPtr previous = owner();
  if (newOwner) owner_ = newOwner;
  return previous;
}

// The desktop and the window itself do not count. As the owner defaults to the parent, a plain
// window on the desktop has none here.
bool hasOwnerWindow(const Window& w) {
  auto o = w.owner();
  return o && o.get() != &w && !dynamic_cast<Desktop*>(o.get());
}

// Names the window that this one is to stay above on the screen. It applies only to a top-level
// window with a real owner; a held choice that is no longer visible is made anew.
void attachToOwnerTop(Window& w) {
  QWidget* widget = w.widget();
  if (!widget || !widget->isWindow() || !w.isTopLevelWindow() || !hasOwnerWindow(w)) return;
  widget->winId();  // the native window, which carries the hint
  QWindow* own = widget->windowHandle();
  if (!own) return;
  // Chosen once for a showing: a modal window chooses when it takes the program over, before
  // the window the user worked in is disabled, and keeps that choice when it shows.
  if (const QWindow* held = own->transientParent(); held && held->isVisible()) return;
  QWidget* host = owningTopLevel(widget, w.owner());
  // Null clears a choice left from an earlier showing.
  own->setTransientParent(host && host->windowHandle() ? host->windowHandle() : nullptr);
}

// For a top-level window pos_ and size_ describe the outer frame, while Qt's setGeometry() takes
// the area inside it, so the frame is taken off first. The clamp to 0 covers a window smaller than
// its own frame.
void Window::applyGeometry() {
  if (!widget_) return;
  QtRect r;
  if (isTopLevelWindow())
    r = clientFromOuter(pos_, size_, referenceHeight(), frameKind(), hasTitleBar());
  else
    r = toQt(pos_, size_, referenceHeight());
  widget_->setGeometry(r.x, r.y, std::max(0, r.w), std::max(0, r.h));
}

bool Window::setPos(Point pos, bool) {
  // Rounded and stored even without a widget; create() applies it later.
  pos_ = {double(roundPixel(pos.x)), double(roundPixel(pos.y))};
  applyGeometry();
  return true;
}

bool Window::setSize(Size size, bool) {
  size_ = {double(roundPixel(size.w)), double(roundPixel(size.h))};
  applyGeometry();
  return true;
}

bool Window::setPosAndSize(Point pos, Size size, bool paint) {
  // Stored without being applied, so that setSize() moves and resizes the widget in a single step.
  pos_ = {double(roundPixel(pos.x)), double(roundPixel(pos.y))};
  return setSize(size, paint);
}

Point Window::currentPos() const {
  if (!widget_) return {double(roundPixel(pos_.x)), double(roundPixel(pos_.y))};
  // Reads the widget rather than pos_, since the user or the window manager may have moved it.
  // Before creation the stored position answers.
  const QRect g = widget_->geometry();
  const QtRect r{g.x(), g.y(), g.width(), g.height()};
  if (isTopLevelWindow()) {
    Point p;
    Size s;
    outerFromClient(r, referenceHeight(), frameKind(), hasTitleBar(), p, s);
    return p;
  }
  return posFromQt(r, referenceHeight());
}

// True for a window of its own on the screen whose parent is not the desktop, such as a dialog
// owned by a dialog. Its stored position is in the parent's terms, so desktopPos() has to convert
// it.
bool Window::floatsOverParent() const { return widget_ && widget_->isWindow() && !isTopLevelWindow(); }

// A floating window's widget stands on the screen where toQt puts it in its parent's terms;
// on the desktop its outer place follows from that rectangle as a top-level window's does.
Point Window::desktopPos() const {
  if (!floatsOverParent()) return currentPos();
  const QRect g = widget_->geometry();
  Point p;
  Size s;
  outerFromClient({g.x(), g.y(), g.width(), g.height()}, roundPixel(AppDesktop()->currentSize().h), frameKind(),
                  hasTitleBar(), p, s);
  return p;
}

void Window::setDesktopPos(Point pos) {
  if (!floatsOverParent()) {
    setPos(pos, false);
    return;
  }
  const Point now = desktopPos();
  // With the window at 10,20 in its parent and 300,400 on the desktop, a wish for 350,380 stores
  // 60,0: 10 + 350 - 300 and 20 + 380 - 400.
  const Point own = currentPos();
  // Moved by the difference in its parent's terms (y up in both).
  setPos({own.x + pos.x - now.x, own.y + pos.y - now.y}, false);
}

Size Window::currentSize() const {
  if (!widget_) return {double(roundPixel(size_.w)), double(roundPixel(size_.h))};
  const QRect g = widget_->geometry();
  const QtRect r{g.x(), g.y(), g.width(), g.height()};
  if (isTopLevelWindow()) {
    Point p;
    Size s;
    outerFromClient(r, referenceHeight(), frameKind(), hasTitleBar(), p, s);
    return s;
  }
  return sizeFromQt(r);
}

void Window::widgetResized(int oldW, int oldH, int newW, int newH) {
  // The children and the block follow the size the window's widget has now. Qt's event may
  // say less: its first carries no old size, and for a window maximised as it first shows it
  // carries the size from before the maximise, so a layout made for the first size would
  // stay in a larger window.
  const std::pair<int, int> now = widget_ ? std::pair{widget_->width(), widget_->height()} : std::pair{newW, newH};
  // Prefers the size last reported, then Qt's old size if it is valid, and else the present one. A
  // first event with old size -1,-1 therefore reports no resize to the program.
  const std::pair<int, int> before =
      resizeTold_ ? *resizeTold_ : (oldW >= 0 && oldH >= 0 ? std::pair{oldW, oldH} : now);
  // Stored before the children and the handler run, so a resize they cause is compared with this
  // size.
  resizeTold_ = now;
  // Only the height matters here, as children are placed from the lower edge. Going from 400x300
  // to 500x300 calls the resize handler but leaves the children where they are.
  if (oldH != newH || before.second != now.second) {
    for (auto& c : children_)
      if (c->Status() == 1) c->applyGeometry();
  }
  if (before != now)
    on.resize(Value::array({before.first, before.second}), Value::array({now.first, now.second}), shared_from_this());
}

bool Window::show() {
  // Remembers the wish, so show() before create() takes effect when the widget is made.
  visible_ = true;
  if (widget_) {
    if (!widget_->isVisible()) attachToOwnerTop(*this);
    if (!shownOnce_) {
      shownOnce_ = true;
      placeForFirstShow();
    }
    widget_->show();
  }
  return true;
}

bool Window::hide() {
  visible_ = false;
  if (widget_) widget_->hide();
  return true;
}

// The state on the screen, not the wish in visible_: false without a widget and also while a
// window around it is hidden.
bool Window::isVisible() const { return widget_ ? widget_->isVisible() : false; }

bool Window::enable() {
  enabled_ = true;
  if (widget_) widget_->setEnabled(true);
  return true;
}

bool Window::disable() {
  enabled_ = false;
  if (widget_) widget_->setEnabled(false);
  return true;
}

// Qt also reports false while a parent widget is disabled; without a widget the stored flag
// answers.
bool Window::isEnabled() const { return widget_ ? widget_->isEnabled() : enabled_; }

bool Window::toFront() {
  if (!widget_) return false;
  widget_->raise();
  if (isTopLevelWindow()) widget_->activateWindow();
  return true;
}

bool Window::toBack() {
  if (!widget_) return false;
  widget_->lower();
  return true;
}

void Window::invalidateRect() {
  if (widget_) widget_->update();
}

void Window::invalidateRect(const std::array<int, 4>& rect) {
  if (!widget_) return;
  // The box is in this window's own coordinates, so it is turned over with the widget's own height
  // and not with referenceHeight().
  const QtRect r = pixelBoxToQt(rect[0], rect[1], rect[2], rect[3], widget_->height());
  widget_->update(QRect(r.x, r.y, r.w, r.h));
}

bool Window::SetEventMask(int mask, bool on) {
  // Mask 3 alone is known: it switches nativeKeys_, which decides whether defaultKeyProcessing()
  // hands ordinary keys to the widget.
  if (mask != 3) return false;
  nativeKeys_ = on;
  return true;
}

bool Window::hasInputFocus() const {
  const QWidget* f = QApplication::focusWidget();
  // The innermost registered window counts, so a dialog reports false while one of its registered
  // controls has the focus.
  return f && fromWidget(f) == this;
}

bool Window::setInputFocus() {
  if (!widget_) return false;
  widget_->setFocus(Qt::OtherFocusReason);
  return true;
}

bool Window::captureMouse(bool on) {
  if (!widget_) return false;
  // Releases only its own capture, so that switching off here does not end one held by another
  // widget.
  if (on) widget_->grabMouse();
  else if (QWidget::mouseGrabber() == widget_) widget_->releaseMouse();
  return true;
}

bool Window::setPointer(const std::string& module, int id, int kind) {
  if (!widget_) return false;
  // Ids other than 0, 1 and 3 still get the arrow but report false: id 5 shows an arrow and
  // returns false.
  if (kind == 2) {
    widget_->setCursor(id == 3 ? Qt::WaitCursor : Qt::ArrowCursor);
    return id == 0 || id == 1 || id == 3;
  }
  QCursor c;
  if (kind == 1 && resourcePointer(id, c, module)) {
    widget_->setCursor(c);
    return true;
  }
  widget_->setCursor(Qt::ArrowCursor);
  return false;
}

// Turns the first tilde into Qt's hot-key mark: "~Open" gives "&Open", and "~A~B" gives "&A~B". A
// caption that already has an ampersand comes back untouched, tildes included.
std::string qtMnemonicText(const std::string& caption) {
  std::string s;
  if (caption.find('&') != std::string::npos) return caption;
  bool marked = false;
  for (char c : caption) {
    if (c == '~' && !marked) {
      s += '&';
      marked = true;
    } else {
      s += c;
    }
  }
  return s;
}

void Window::setCaption(const std::string& text) {
  caption_ = text;
  applyCaptionToWidget();
}

void Window::applyCaptionToWidget() {
  // A dialog owned by another one is a window of its own on the screen as well: its title
  // goes to its frame too, not only that of a window of the desktop.
  if (widget_ && (isTopLevelWindow() || widget_->isWindow())) widget_->setWindowTitle(QString::fromStdString(caption_));
}

void Window::setTooltip(const std::string& text) {
  tooltip_ = text;
  if (widget_) widget_->setToolTip(QString::fromStdString(text));
}

void Window::setPresParam(int code, Value value) {
  // The qualifier is needed: inside the class the plain name finds this member and not the free
  // function.
  gui::setPresParam(pp_, code, std::move(value));
  applyPresParam();
}

bool Window::setColorFG(long color) {
  setPresParam(pp::Fg, Value(color));
  return true;
}

bool Window::setColorBG(long color) {
  setPresParam(pp::Bg, Value(color));
  return true;
}

bool Window::setFontCompoundName(const std::string& name) {
  setPresParam(pp::Font, Value(name));
  return true;
}

std::string Window::fontCompoundName() const { return findPresParam(pp_, pp::Font).textOr(); }

void Window::applyPresParam() {
  if (!widget_) return;
  // Starts from the widget's present palette, so roles without a stored colour stay as they are.
  QPalette pal = widget_->palette();
  bool changed = false;
  auto colour = [&](int code, std::initializer_list<QPalette::ColorRole> roles,
                    QPalette::ColorGroup group = QPalette::All) {
    const Value v = findPresParam(pp_, code);
    if (!v.isNumber()) return false;  // a value of the wrong type is ignored
    const QColor c = qtColor(long(v.num()));
    if (!c.isValid()) return false;
    for (auto r : roles) pal.setColor(group, r, c);
    changed = true;
    return true;
  };
  colour(pp::Fg, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText});
  // A plain child widget does not paint its own background, so the colour would not show without
  // this.
  if (colour(pp::Bg, {QPalette::Window, QPalette::Base, QPalette::Button}))
    widget_->setAutoFillBackground(true);
  colour(pp::HiliteFg, {QPalette::HighlightedText});
  colour(pp::HiliteBg, {QPalette::Highlight});
  // Has to follow the normal foreground, which sets all colour groups, the disabled one among
  // them, and would overwrite this.
  colour(pp::DisabledFg, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, QPalette::Disabled);
  if (changed) widget_->setPalette(pal);
  const Value font = findPresParam(pp_, pp::Font);
  if (font.isText() && !font.text().empty()) widget_->setFont(qtFont(font.text()));
}

// Hands the native event now being handled to its widget, if it is of a listed type and meant for
// this window. The result tells whether it was replayed; whether the widget took it goes to
// accepted, which is otherwise left untouched.
bool Window::replayCurrent(std::initializer_list<int> types, bool* accepted) {
  const NativeEvent* n = currentNative();
  if (!n || !n->event || !n->receiver) return false;
  if (std::find(types.begin(), types.end(), int(n->event->type())) == types.end()) return false;
  // Only an event aimed at this window (or a widget inside it) is replayed here.
  auto* rw = qobject_cast<QWidget*>(n->receiver.data());
  if (!rw || fromWidget(rw) != this) return false;
  const bool taken = replayNative(*n);
  if (accepted) *accepted = taken;
  return true;
}

bool Window::closeOrMenuKey(int key) {
  if (key == key::AltF4) {
    // Posted to the top-level window rather than handled on the spot, so the window is not closed
    // in the middle of key processing.
    PostAppEvent(ev::Close, {}, {}, topLevel()->shared_from_this());
    return true;
  }
  // Alt + a hot letter pulls down the menu of the window's dialog.
  return key > key::Virtual + key::AltFlag && key < key::Virtual + key::AltFlag + 256 && topLevel()->openMenuByKey(key);
}

// Returns whether the key was used. The real key event is replayed when there is a fitting one;
// otherwise an equal key press is built from the code.
bool Window::defaultKeyProcessing(int key) {
  if (!widget_) return false;
  if (closeOrMenuKey(key)) return true;
  // Tab order belongs to the program: Qt's own focus chain is not used.
  if (key == key::Tab || key == key::ShiftTab || !nativeKeys_) return false;
  const NativeEvent* n = currentNative();
  bool accepted = false;
  if (n && n->event && n->event->type() == QEvent::KeyPress) {
    const QtKeyPress k = nativeKeyOf(n->event.get());
    // The program may pass on a different key from the one pressed, so the native event is used
    // only if it translates to the same code.
    if (translateKey(k.key, k.modifiers, k.text) == key && replayCurrent({QEvent::KeyPress}, &accepted))
      return accepted;
  }
  QtKeyPress k;
  if (!qtKeyForCode(key, k)) return false;
  // A compound control keeps its focus in an inner widget, which should get the key. If that
  // belongs to another window, the control's own widget takes it.
  QWidget* target = widget_->focusWidget();
  if (!target || fromWidget(target) != this) target = widget_;
  NativeEvent synth;
  synth.receiver = target;
  synth.event = std::make_unique<QKeyEvent>(QEvent::KeyPress, k.key, Qt::KeyboardModifiers(k.modifiers),
                                            QString::fromStdString(k.text));
  return replayNative(synth);
}

void Window::keyboard(int key) {
  const bool used = defaultKeyProcessing(key);
  // The program's handler runs whether or not the control used the key. Climbing to the parent
  // repeats both steps there.
  on.keyboard(Value(key), Value(), shared_from_this());
  // A key the control has no use for (Tab, Alt + a letter, Enter in an entry field) goes on
  // to the window it sits in, up to its dialog, whose keys move the focus.
  if (used || isTopLevelWindow() || isDerivedFrom("VygDialog")) return;
  if (auto up = parent(); up && up->Status() == 1) up->keyboard(key);
}

void Window::handleEvent(int code, const Value& mp1, const Value& mp2) {
  // Keeps the window alive while a handler runs, even if the handler drops every other reference
  // to it.
  auto self = shared_from_this();
  switch (code) {
    case ev::Keyboard:
      keyboard(int(mp1.numOr()));
      break;
    case ev::LbDown:
      // Replaying before the handler lets it see the control as the press left it. The click codes
      // have no replay, since Qt has no click event apart from press, release and double click.
      replayCurrent({QEvent::MouseButtonPress});
      on.lbDown(mp1, mp2, self);
      break;
    case ev::LbUp:
      replayCurrent({QEvent::MouseButtonRelease});
      on.lbUp(mp1, mp2, self);
      break;
    case ev::LbClick:
      on.lbClick(mp1, mp2, self);
      break;
    case ev::LbDblClick:
      replayCurrent({QEvent::MouseButtonDblClick});
      on.lbDblClick(mp1, mp2, self);
      break;
    case ev::RbDown:
      // Qt sends the second press of a quick pair as a double click, which reaches the program as
      // another right press, so both types are accepted.
      replayCurrent({QEvent::MouseButtonPress, QEvent::MouseButtonDblClick});
      on.rbDown(mp1, mp2, self);
      break;
    case ev::RbUp:
      replayCurrent({QEvent::MouseButtonRelease});
      on.rbUp(mp1, mp2, self);
      break;
    case ev::RbClick:
      on.rbClick(mp1, mp2, self);
      break;
    case ev::Motion:
      replayCurrent({QEvent::MouseMove});
      on.motion(mp1, mp2, self);
      break;
    case ev::Wheel:
      replayCurrent({QEvent::Wheel});
      on.wheel(mp1, mp2, self);
      break;
    case ev::Enter: on.enter(mp1, mp2, self); break;
    case ev::Leave: on.leave(mp1, mp2, self); break;
    case ev::SetInputFocus: on.setInputFocus(mp1, mp2, self); break;
    case ev::KillInputFocus: on.killInputFocus(mp1, mp2, self); break;
    case ev::SetDisplayFocus: on.setDisplayFocus(mp1, mp2, self); break;
    case ev::KillDisplayFocus: on.killDisplayFocus(mp1, mp2, self); break;
    case ev::Close: on.close(mp1, mp2, self); break;
    case ev::Activate: on.activate(mp1, mp2, self); break;
    case ev::Selected: on.selected(mp1, mp2, self); break;
    case ev::ItemMarked: on.itemMarked(mp1, mp2, self); break;
    case ev::ItemSelected: on.itemSelected(mp1, mp2, self); break;
    case ev::Scroll: on.scroll(mp1, mp2, self); break;
    case ev::SpinUp: on.up(mp1, mp2, self); break;
    case ev::SpinDown: on.down(mp1, mp2, self); break;
    default: break;  // unknown codes pass through unchanged
  }
}

// The desktop.

const ClassInfo& Desktop::staticClassInfo() {
  static const ClassInfo& info = ClassDef("VygDesktop", {&Window::staticClassInfo()}).done();
  return info;
}

// Read from the primary screen on each call. 1024 by 768 stands in when there is no GUI
// application or no screen.
Size Desktop::currentSize() const {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = app->primaryScreen()) return {double(s->geometry().width()), double(s->geometry().height())};
  }
  return {1024, 768};
}

ScreenArea availableScreenArea() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = app->primaryScreen()) {
      const QRect a = s->availableGeometry();
      const QtRect r{a.x(), a.y(), a.width(), a.height()};
      // Turned over with the full screen height, not the available one: a 40 pixel task bar along
      // the bottom puts the area's lower edge at 40.
      return {posFromQt(r, s->geometry().height()), sizeFromQt(r)};
    }
  }
  return {{0, 0}, AppDesktop()->currentSize()};
}

// A width estimate: a title measuring 200 pixels counts as 250, and with a bar 24 high and a frame
// 3 wide the result is 250 + 144 + 6 = 400. It is 0 without a QApplication, which font measuring
// needs.
int titleBarWidth(const std::string& title) {
  if (title.empty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  // The window manager's own font is not ours to know: the desktop's sans-serif face in bold,
  // a point above the usual title size (and never smaller than the program's font), is at
  // least as wide as the usual title fonts. The program's own font may be a narrower face.
  QFont font(QStringLiteral("Sans"));
  // A font set in pixels reports a point size of -1, so the lower limit of 9 covers that as well.
  font.setPointSize(std::max(9, QApplication::font().pointSize()));
  font.setBold(true);
  // Measured under a window manager, its title font ran a quarter wider than this measure.
  const int text = QFontMetrics(font).horizontalAdvance(QString::fromStdString(title)) * 5 / 4;
  // The icon and up to three buttons (minimise, maximise, close), with padding at the ends.
  return text + 6 * std::max(captionHeight(Frame::Fixed, true), QFontMetrics(font).height()) +
         2 * frameWidth(Frame::Fixed);
}

// How many pixels the window is too narrow for its title: 80 for a title needing 400 in a window
// of 320, and 0 when it fits.
double titleShortfall(const VygDialog& d, double outerWidth) {
  if (!d.titleBar || d.border == 3 || d.border == 11) return 0;  // no title bar
  return std::max(0.0, double(titleBarWidth(d.getTitle())) - outerWidth);
}

Point keepOnScreen(Point pos, Size size) {
  const ScreenArea area = availableScreenArea();
  // Right and bottom edges first, so that an oversized window ends at the left and top.
  pos.x = std::max(area.pos.x, std::min(pos.x, area.pos.x + area.size.w - size.w));
  // The order of min and max is the reverse of x because y counts upwards, so a window too tall
  // keeps its top edge on screen. In an area from 40 to 1080, a height of 1200 gives y = -120 and
  // a top at 1080.
  pos.y = std::min(area.pos.y + area.size.h - size.h, std::max(pos.y, area.pos.y));
  return pos;
}

WindowPtr AppDesktop() {
  static WindowPtr desktop = [] {
    auto d = std::make_shared<Desktop>();
    return d;
  }();
  return desktop;
}

// Focus and the application window.

WindowPtr SetAppFocus() {
  const QWidget* f = QApplication::focusWidget();
  Window* w = f ? Window::fromWidget(f) : nullptr;
  return w ? w->shared_from_this() : nullptr;
}

WindowPtr SetAppFocus(const WindowPtr& w) {
  // Read first, as the calls below change the focus. Null is returned when the focus is in no
  // window of the registry.
  WindowPtr previous = SetAppFocus();
  if (w) {
    // A window given the focus back after another one closed comes to the top with it.
    if (QWidget* top = w->widget() ? w->widget()->window() : nullptr) {
      // Pop-ups and the window already active are not raised again.
      if (top != QApplication::activeWindow() && top->isWindow() && top->windowType() != Qt::Popup) top->raise();
      top->activateWindow();
    }
    w->setInputFocus();
  }
  return previous;
}

namespace {
WindowPtr& appWindow() {
  static WindowPtr w;
  return w;
}
// The stand-ins made so far: children of the desktop, which keeps them after a window
// announced itself in their place.
std::vector<std::weak_ptr<Window>>& standIns() {
  static std::vector<std::weak_ptr<Window>> made;
  return made;
}
}  // namespace

WindowPtr SetAppWindow() {
  if (!appWindow()) {
    // Before the program announces its main window a hidden stand-in answers.
    auto fallback = std::make_shared<Window>(AppDesktop(), nullptr, Point{0, 0}, Size{1, 1}, Value(), false);
    if (QCoreApplication::instance()) fallback->create();
    appWindow() = fallback;
    std::erase_if(standIns(), [](const std::weak_ptr<Window>& w) { return w.expired(); });
    standIns().push_back(fallback);
  }
  return appWindow();
}

WindowPtr SetAppWindow(const WindowPtr& w) {
  WindowPtr previous = appWindow();
  if (w) appWindow() = w;
  return previous;
}

void WithdrawAppWindow(const WindowPtr& w) {
  // Does nothing if another window has taken the place meanwhile.
  if (w && appWindow() == w) appWindow() = nullptr;
}

void ReleaseAppWindow() {
  // Moved out first, so code that runs during destroy() does not meet the dying window as the
  // application window.
  if (WindowPtr w = std::move(appWindow())) w->destroy();
  appWindow() = nullptr;
  for (const auto& made : std::exchange(standIns(), {}))
    if (WindowPtr w = made.lock()) w->destroy();
}

namespace {
// Innermost last. The guarded pointers turn null when Qt deletes a widget, so a forgotten entry
// cannot dangle.
std::vector<QPointer<QWidget>>& modalTops() {
  static std::vector<QPointer<QWidget>> tops;
  return tops;
}

// Whether t is a window that another top-level window may be kept above: on screen, no
// pop-up, not self, and not a window that is itself kept above self (no cycle).
bool canHold(const QWidget* t, const QWidget* self) {
  if (!t || !t->isWindow() || t == self || !t->isVisible()) return false;
  switch (t->windowType()) {
    case Qt::Popup: case Qt::ToolTip: case Qt::SplashScreen: case Qt::Desktop: return false;
    default: break;
  }
  const QWindow* mine = self ? self->windowHandle() : nullptr;
  // Follows the chain of windows that t is kept above. If a preview already stays above a dialog,
  // the dialog finds itself in the preview's chain and the preview is refused.
  for (const QWindow* h = t->windowHandle(); h && mine; h = h->transientParent())
    if (h == mine) return false;
  return t->windowHandle() != nullptr;
}
}  // namespace

void pushModalTop(QWidget* top) {
  if (!top) return;
  // Taken out first, so a window pushed again stands in the list once and becomes the innermost.
  popModalTop(top);
  modalTops().emplace_back(top);
}

void popModalTop(QWidget* top) {
  std::erase_if(modalTops(), [top](const QPointer<QWidget>& p) { return !p || p == top; });
}

// Hidden entries are passed over without being removed, so they count again once they are shown.
QWidget* innermostModalTop() {
  auto& tops = modalTops();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (canHold(*it, nullptr)) return *it;
  return nullptr;
}

// Tries the active window, then the modal ones from the innermost outwards, then the given owner,
// then the application window. Null means that none of them can hold this window.
QWidget* owningTopLevel(const QWidget* self, const WindowPtr& owner) {
  const QWidget* me = self ? self->window() : nullptr;
  // The window the user works in opened it: a modal dialog, or a window opened from it
  // (a list preview over its chooser), never one the modal state has disabled.
  if (QWidget* active = QApplication::activeWindow(); canHold(active, me) && active->isEnabled()) return active;
  auto& tops = modalTops();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it)
    if (canHold(*it, me)) return *it;
  if (QWidget* ownerTop = owner && owner->widget() && !dynamic_cast<Desktop*>(owner.get()) ? owner->widget()->window() : nullptr;
      canHold(ownerTop, me))
    return ownerTop;
  const WindowPtr& app = appWindow();
  QWidget* appTop = app && app->widget() ? app->widget()->window() : nullptr;
  return canHold(appTop, me) ? appTop : nullptr;
}

}  // namespace platform::gui
