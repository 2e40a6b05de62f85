#include "platform/gui/harness.h"

#include "platform/gui/dialogs.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <ctime>
#include <deque>

#include "platform/gui/events.h"
#include "platform/gui/modal.h"

QT_BEGIN_NAMESPACE
// Qt's own entry for window-system mouse input (the one its test library uses).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace platform::gui::harness {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("QT_FONT_DPI", "96", 0);
  static int argc = 1;
  static char name[] = "dorvan-test";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->setFont(QFont(QStringLiteral("Liberation Sans"), 8));
}

namespace {
// Processor time this thread has spent, in milliseconds.
double threadCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}
}  // namespace

void runUntilIdle(int maxMs) {
  // The limit counts the work done here, not the time on the wall: a loaded machine that
  // leaves the thread waiting for a processor or a disk (or stops it for a second) never
  // cuts a run short with events still queued.
  const double start = threadCpuMs();
  for (;;) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (!NextAppEvent()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      if (!NextAppEvent()) return;
    }
    YIELDEVENTLOOP();
    if (threadCpuMs() - start > maxMs) return;
  }
}

void showAndActivate(Window& w) {
  if (!w.widget()) return;
  QWidget* top = w.widget()->window();
  top->show();
  top->raise();
  top->activateWindow();
  QApplication::setActiveWindow(top);
  QCoreApplication::processEvents();
}

void postKey(int code) {
  PostAppEvent(ev::Keyboard, Value(code), Value(), SetAppFocus());
}

void sendQtKey(int qtKey, int mods, const std::string& text) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  if (!target) return;
  const auto m = Qt::KeyboardModifiers(mods);
  const QString s = QString::fromStdString(text);
  QKeyEvent override(QEvent::ShortcutOverride, qtKey, m, s);
  QCoreApplication::sendEvent(target, &override);
  QKeyEvent press(QEvent::KeyPress, qtKey, m, s);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, m, s);
  QCoreApplication::sendEvent(target, &release);
}

namespace {

// The deepest widget under a point of the window, and the point in its coordinates.
QWidget* widgetAt(Window& w, Point pos, QPoint& local) {
  QWidget* top = w.widget();
  if (!top) return nullptr;
  const Point q = pointToQt(pos, top->height());
  const QPoint p(int(q.x), int(q.y));
  QWidget* child = top->childAt(p);
  QWidget* target = child ? child : top;
  local = target->mapFrom(top, p);
  return target;
}

// A real press gives the focus before the widget sees the press (Qt does so only for input
// that comes from the window system): the first widget up from the target that takes the
// focus by a click gets it, as a user's click would give it.
void focusOnPress(QWidget* target) {
  for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
    if (!w->isEnabled()) return;
    if (w->focusPolicy() & Qt::ClickFocus) {
      if (!w->hasFocus()) w->setFocus(Qt::MouseFocusReason);
      return;
    }
  }
}

void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
  if (type == QEvent::MouseButtonPress) focusOnPress(target);
  const QPointF lp(local);
  const QPointF gp(target->mapToGlobal(local));
  QMouseEvent e(type, lp, lp, gp, button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}

}  // namespace

void click(Window& w, Point pos, int button) {
  QPoint local;
  QWidget* target = widgetAt(w, pos, local);
  if (!target) return;
  const Qt::MouseButton b = button == 2 ? Qt::RightButton : Qt::LeftButton;
  sendMouse(target, QEvent::MouseButtonPress, local, b, b);
  sendMouse(target, QEvent::MouseButtonRelease, local, b, Qt::NoButton);
}

void doubleClick(Window& w, Point pos) {
  QPoint local;
  QWidget* target = widgetAt(w, pos, local);
  if (!target) return;
  sendMouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
  sendMouse(target, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
  sendMouse(target, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
  sendMouse(target, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

void systemClick(Window& w, Point pos, int button, unsigned long ms) {
  QWidget* top = w.widget() ? w.widget()->window() : nullptr;
  QWindow* window = top ? top->windowHandle() : nullptr;
  if (!window) return;
  const Point q = pointToQt(pos, w.widget()->height());
  const QPointF local = QPointF(w.widget()->mapTo(top, QPoint(int(q.x), int(q.y))));
  const QPointF global = QPointF(top->mapToGlobal(local.toPoint()));
  const Qt::MouseButton b = button == 2 ? Qt::RightButton : Qt::LeftButton;
  qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier,
                      int(ms));
  qt_handleMouseEvent(window, local, global, b, b, QEvent::MouseButtonPress, Qt::NoModifier, int(ms));
  // The program takes the press while the button is still down, as it does under a user's
  // finger.
  runUntilIdle();
  qt_handleMouseEvent(window, local, global, Qt::NoButton, b, QEvent::MouseButtonRelease, Qt::NoModifier,
                      int(ms + 100));
  runUntilIdle();
}

void motion(Window& w, Point pos) {
  QPoint local;
  QWidget* target = widgetAt(w, pos, local);
  if (target) sendMouse(target, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

void wheel(Window& w, Point pos, int rotation) {
  QPoint local;
  QWidget* target = widgetAt(w, pos, local);
  if (!target) return;
  const QPointF lp(local);
  QWheelEvent e(lp, QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, rotation), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(target, &e);
}

void onNextFileDialog(const std::string& titleOrClass, std::optional<std::string> answer) {
  scriptDialogText(titleOrClass, std::move(answer));
}

void onNextModal(const std::string& titleOrClass, std::function<int()> action) {
  scriptModalAnswer(titleOrClass, std::move(action));
}

std::vector<WindowPtr> findWindows(const std::function<bool(const Window&)>& match, const WindowPtr& root) {
  std::vector<WindowPtr> found;
  std::function<void(const WindowPtr&)> walk = [&](const WindowPtr& w) {
    for (const auto& c : w->childList()) {
      if (match(*c)) found.push_back(c);
      walk(c);
    }
  };
  if (root) walk(root);
  return found;
}

WindowPtr findByCaption(const std::string& caption, const WindowPtr& root) {
  auto all = findWindows([&](const Window& w) { return w.caption() == caption; }, root);
  return all.empty() ? nullptr : all.front();
}

std::vector<int> pendingCodes() {
  std::vector<int> codes;
  for (const auto& e : pendingEvents()) codes.push_back(e.code);
  return codes;
}

bool saveGrab(const Window& w, const std::string& path) {
  if (!w.widget()) return false;
  return w.widget()->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace platform::gui::harness
