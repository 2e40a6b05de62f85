// Qt's input events on the program's windows become queued events here.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <set>

#include "platform/gui/events.h"
#include "platform/gui/ownership.h"
#include "platform/gui/keys.h"
#include "platform/gui/native.h"
#include "platform/gui/threads.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

// The event being replayed, the widget it is replayed to and its type. An event a widget
// leaves unaccepted goes on to the widget's parents: a key event itself, a mouse or wheel
// event as a copy made for each parent. Either is the same input, never new input of the
// parents' windows (which would also take a press for the parent's, so that the release
// of the window pressed made no click).
struct Replay {
  const QEvent* event = nullptr;
  QPointer<QWidget> receiver;
  QEvent::Type type = QEvent::None;
};
Replay g_replay;

bool partOfReplay(QObject* o, const QEvent* e) {
  if (!g_replay.event) return false;
  if (e == g_replay.event) return true;
  return e->type() == g_replay.type && o->isWidgetType() && g_replay.receiver &&
         static_cast<QWidget*>(o)->isAncestorOf(g_replay.receiver);
}

int keyFlags(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? key::ShiftFlag : 0) + (m & Qt::AltModifier ? key::AltFlag : 0) +
         (m & Qt::ControlModifier ? key::CtrlFlag : 0);
}

// Set while dropTypeAhead delivers the input Qt held back: it goes nowhere.
bool g_dropInput = false;

// The refusal of refuseInputFor: from when until when (hundredths on the clock it was set
// on), and the keys that were held down as it began. The keys down now are followed by their
// presses and releases (a held key's repeats come as presses marked so).
struct Refusal {
  bool onVirtual = false;
  long long from = 0, until = 0;
  std::set<int> heldOver;
};
Refusal g_refusal;
std::set<int> g_keysDown;

long long inputClock() {
  if (virtualTime()) return virtualNow();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

// Follows which keys are down, from every key event the window system delivers (also those
// that go nowhere).
void noteKey(const QEvent* e) {
  const QEvent::Type t = e->type();
  if (t != QEvent::KeyPress && t != QEvent::KeyRelease) return;
  const auto* ke = static_cast<const QKeyEvent*>(e);
  if (ke->isAutoRepeat()) return;
  if (t == QEvent::KeyPress) g_keysDown.insert(ke->key());
  else g_keysDown.erase(ke->key());
}

// Whether the user's input event goes nowhere: pressed while a refusal runs, or a key held
// over from its beginning (until it is let go).
bool refused(QEvent* e) {
  const QEvent::Type t = e->type();
  if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
    auto* ke = static_cast<QKeyEvent*>(e);
    const int k = ke->key();
    if (g_refusal.heldOver.count(k)) {
      if (t == QEvent::KeyRelease && !ke->isAutoRepeat()) g_refusal.heldOver.erase(k);
      return true;
    }
  }
  if (g_refusal.onVirtual != virtualTime()) return false;
  const long long now = inputClock();
  return now >= g_refusal.from && now < g_refusal.until;
}

bool isUserInput(QEvent::Type t) {
  switch (t) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

// The keys waiting in the queue that were typed into another widget of the focus widget's
// window go to the focus widget (a window opened since, a box, is not given them).
void keysTypedAheadTo(QWidget* focus) {
  Window* w = Window::fromWidget(focus);
  auto target = w ? w->weak_from_this().lock() : nullptr;
  if (!target) return;
  forEachPending([&](QueuedEvent& q) {
    if (q.code != ev::Keyboard || !q.native || !q.native->event || q.native->event->type() != QEvent::KeyPress) return;
    auto* typedInto = qobject_cast<QWidget*>(q.native->receiver.data());
    if (!typedInto || typedInto == focus || typedInto->window() != focus->window()) return;
    q.target = target;
    q.native->receiver = focus;
  });
}

class InputTranslation : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* o, QEvent* e) override {
    if (!partOfReplay(o, e)) noteKey(e);
    if (g_dropInput && isUserInput(e->type())) {
      e->accept();
      return true;
    }
    if (partOfReplay(o, e)) return false;
    // Refused where the window system hands it over, at the window, before Qt acts on it
    // for the widget under it: a press gives that widget the focus before any filter of the
    // widget's own event is asked, and a refused click must change nothing, the focus included.
    if (isUserInput(e->type()) && (o->isWidgetType() || o->isWindowType()) && refused(e)) {
      e->accept();
      return true;
    }
    if (!o->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(o);
    switch (e->type()) {
      case QEvent::ShortcutOverride: {
        // Keys reach the queue before Qt's shortcuts can take them.
        if (!Window::fromWidget(widget)) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!translateKey(ke->key(), int(ke->modifiers()), ke->text().toStdString())) return false;
        e->accept();
        return true;
      }
      case QEvent::KeyPress: {
        Window* w = Window::fromWidget(widget);
        if (!w) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        const int code = translateKey(ke->key(), int(ke->modifiers()), ke->text().toStdString());
        if (!code) return false;
        queue(ev::Keyboard, code, {}, w, widget, e);
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return mouse(widget, static_cast<QMouseEvent*>(e));
      case QEvent::Wheel: {
        Window* w = Window::fromWidget(widget);
        if (!w || !w->widget()) return false;
        auto* we = static_cast<QWheelEvent*>(e);
        const QPoint p = widget->mapTo(w->widget(), we->position().toPoint());
        queue(ev::Wheel, posValue(w, p), Value::array({keyFlags(we->modifiers()), we->angleDelta().y()}), w,
              widget, e);
        return true;
      }
      case QEvent::Close: {
        // A sub-window's close box asks on behalf of the dialog inside it.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(widget); sub && sub->widget()) {
          Window* d = Window::fromWidget(sub->widget());
          if (!d || d->widget() != sub->widget()) return false;
          e->ignore();
          queue(ev::Close, {}, {}, d, nullptr, nullptr);
          return true;
        }
        Window* w = Window::fromWidget(widget);
        if (!w || w->widget() != widget || !w->isTopLevelWindow()) return false;
        // The close box and the window manager only ask: the program decides.
        e->ignore();
        queue(ev::Close, {}, {}, w, nullptr, nullptr);
        return true;
      }
      case QEvent::FocusIn:
      case QEvent::FocusOut: {
        Window* w = Window::fromWidget(widget);
        // The program moved the focus (a Tab, Enter or Down it carried out): the keys typed
        // ahead into the field it left belong to the one it gave the focus, as they would had
        // they come one by one, and that field takes the focus before them. A click moves it
        // where the user clicked, after what was typed before.
        const bool byProgram = static_cast<QFocusEvent*>(e)->reason() == Qt::OtherFocusReason;
        if (byProgram && e->type() == QEvent::FocusIn) keysTypedAheadTo(widget);
        if (w) queue(e->type() == QEvent::FocusIn ? ev::SetInputFocus : ev::KillInputFocus, {}, {}, w, nullptr, nullptr,
                     byProgram);
        return false;
      }
      case QEvent::WindowActivate:
      case QEvent::WindowDeactivate: {
        // A window that a modal one disabled, brought up by a click or the window manager:
        // the modal window comes back on top of it and takes the input, as on the original.
        if (e->type() == QEvent::WindowActivate && widget->isWindow() && !widget->isEnabled()) {
          if (QWidget* modal = innermostModalTop(); modal && modal != widget) {
            QTimer::singleShot(0, modal, [m = QPointer<QWidget>(modal)] {
              if (m && m->isVisible()) {
                m->raise();
                m->activateWindow();
              }
            });
          }
        }
        Window* w = Window::fromWidget(widget);
        if (w && w->widget() == widget && w->isTopLevelWindow())
          queue(e->type() == QEvent::WindowActivate ? ev::SetDisplayFocus : ev::KillDisplayFocus, {}, {}, w,
                nullptr, nullptr);
        return false;
      }
      case QEvent::Enter:
      case QEvent::Leave: {
        Window* w = Window::fromWidget(widget);
        if (w && w->widget() == widget) queue(e->type() == QEvent::Enter ? ev::Enter : ev::Leave, {}, {}, w, nullptr, nullptr);
        return false;
      }
      case QEvent::Resize: {
        Window* w = Window::fromWidget(widget);
        if (w && (w->widget() == widget || w->childHost() == widget)) {
          auto* re = static_cast<QResizeEvent*>(e);
          runGuarded([&] {
            w->widgetResized(re->oldSize().width(), re->oldSize().height(), re->size().width(),
                             re->size().height());
          });
        }
        return false;
      }
      default:
        return false;
    }
  }

 private:
  static Value posValue(Window* w, QPoint p) {
    const Point q = pointFromQt(p.x(), p.y(), w->widget()->height());
    return Value::array({q.x, q.y});
  }

  // aheadOfInput: a focus change, handled before the input typed ahead of it.
  static void queue(int code, Value mp1, Value mp2, Window* w, QWidget* receiver, QEvent* original,
                    bool aheadOfInput = false) {
    // A window not held by a shared pointer cannot be a target; its input stays Qt's.
    auto target = w->weak_from_this().lock();
    if (!target) return;
    QueuedEvent q{code, std::move(mp1), std::move(mp2), std::move(target), nullptr};
    if (original) {
      auto n = std::make_shared<NativeEvent>();
      n->receiver = receiver;
      n->event.reset(original->clone());
      q.native = std::move(n);
    }
    if (aheadOfInput) enqueueAheadOfInput(std::move(q));
    else enqueue(std::move(q));
  }

  bool mouse(QWidget* widget, QMouseEvent* me) {
    Window* w = Window::fromWidget(widget);
    if (!w || !w->widget()) return false;
    const QPoint p = widget->mapTo(w->widget(), me->position().toPoint());
    const Value pos = posValue(w, p);
    const bool left = me->button() == Qt::LeftButton;
    const bool right = me->button() == Qt::RightButton;
    switch (me->type()) {
      case QEvent::MouseButtonPress:
        if (!left && !right) return false;
        pressed_[left ? 0 : 1] = w;
        queue(left ? ev::LbDown : ev::RbDown, pos, {}, w, widget, me);
        return true;
      case QEvent::MouseButtonDblClick:
        if (!left && !right) return false;
        pressed_[left ? 0 : 1] = w;
        queue(left ? ev::LbDblClick : ev::RbDown, pos, {}, w, widget, me);
        return true;
      case QEvent::MouseButtonRelease: {
        if (!left && !right) return false;
        const int i = left ? 0 : 1;
        queue(left ? ev::LbUp : ev::RbUp, pos, {}, w, widget, me);
        // A click is a press and a release on the same window.
        if (pressed_[i] == w) queue(left ? ev::LbClick : ev::RbClick, pos, {}, w, nullptr, nullptr);
        pressed_[i] = nullptr;
        return true;
      }
      case QEvent::MouseMove:
        queue(ev::Motion, pos, {}, w, widget, me);
        return true;
      default:
        return false;
    }
  }

  Window* pressed_[2] = {nullptr, nullptr};
};

}  // namespace

bool replayNative(const NativeEvent& n) {
  if (!n.receiver || !n.event) return false;
  std::unique_ptr<QEvent> copy(n.event->clone());
  const Replay saved = g_replay;
  g_replay = {copy.get(), qobject_cast<QWidget*>(n.receiver.data()), copy->type()};
  QCoreApplication::sendEvent(n.receiver, copy.get());
  g_replay = saved;
  return copy->isAccepted();
}

void dropTypeAhead() {
  assertGuiThread();
  g_dropInput = true;
  struct Reset {
    ~Reset() { g_dropInput = false; }
  } reset;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  REMOVEEVENT(inputEventCodes());
}

void refuseInputFor(int hs) {
  assertGuiThread();
  g_refusal.onVirtual = virtualTime();
  g_refusal.from = inputClock();
  g_refusal.until = g_refusal.from + std::max(0, hs);
  g_refusal.heldOver = g_keysDown;
}

void installInputTranslation() {
  static InputTranslation* filter = nullptr;
  auto* app = QCoreApplication::instance();
  if (!app || (filter && filter->parent() == app)) return;
  filter = new InputTranslation(app);
  app->installEventFilter(filter);
}

}  // namespace platform::gui
