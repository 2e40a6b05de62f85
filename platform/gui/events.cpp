/*
 * Keeps one event queue for the whole process and the loops that drain it. The enqueue functions
 * add entries and wake Qt's dispatcher; AppEvent alternates between taking an entry and letting Qt
 * process its own events, whose handlers may add more. An event with a bound block is used up by
 * that block, and the others go to a loop that passes them to dispatchEvent. Exceptions caught in
 * guarded callbacks wait in a single slot until a loop rethrows them. The queue is locked and the
 * wake and session flags are atomic; the block table, last event and busy state have no lock and
 * belong to the GUI thread.
 */
#include "platform/gui/events.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <deque>
#include <map>
#include <mutex>

#include "platform/core/object.h"
#include "platform/gui/keys.h"
#include "platform/gui/native.h"
#include "platform/gui/window.h"

namespace platform::gui {
namespace {

// The mutex is not recursive: code that holds it must not call a function that takes it again.
struct Queue {
  std::mutex mutex;
  std::deque<QueuedEvent> events;
};

Queue& queue() {
  static Queue q;
  return q;
}

// Event codes and key codes share this table, so equal numbers mean the same entry.
std::map<int, Value>& appEvents() {
  static std::map<int, Value> table;
  return table;
}

// The last event taken, for what asks after it was handled (the tooltips, the hover frames
// of a toolbar). Its window only by a weak reference: a window closed and let go after its
// last event is freed then, not when the next event comes.
struct LastEvent {
  int code = 0;
  Value mp1;
  Value mp2;
  std::weak_ptr<Object> target;
  std::shared_ptr<NativeEvent> native;
};

LastEvent& last() {
  static LastEvent e;
  return e;
}

// A value that holds an object is kept as nil for the same reason.
Value unowned(const Value& v) { return v.isObject() ? Value() : v; }

std::exception_ptr& keptError() {
  static std::exception_ptr e;
  return e;
}

// Not owned; CurrentNative sets it for the length of one dispatch.
const NativeEvent* g_current = nullptr;

std::atomic<bool>& wakeRequested() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Qt does not know this queue, so without the wake-up a GUI thread waiting in processEvents would
// sleep on beside a new entry. With no application the entry simply stays queued.
void wakeGui() {
  if (auto* app = QCoreApplication::instance()) {
    if (auto* d = QAbstractEventDispatcher::instance(app->thread())) d->wakeUp();
  }
}

// Moves the entry out under the lock, so blocks and handlers run with the queue unlocked and may
// post.
bool take(QueuedEvent& out) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  if (q.events.empty()) return false;
  out = std::move(q.events.front());
  q.events.pop_front();
  return true;
}

bool isKey(int code) { return code == ev::Keyboard; }

// The block bound to this event, if any.
Value boundBlock(const QueuedEvent& e) {
  auto& t = appEvents();
  // The key's own block wins over one for all keys: with blocks on 27 and on ev::Keyboard, key 27
  // runs only the first.
  if (isKey(e.code) && e.mp1.isNumber()) {
    if (auto it = t.find(int(e.mp1.num())); it != t.end()) return it->second;
  }
  if (auto it = t.find(e.code); it != t.end()) return it->second;
  return {};
}

// Takes the next event, running bound blocks; false when the queue is empty.
bool takeForProgram(QueuedEvent& out) {
  while (take(out)) {
    const Value block = boundBlock(out);
    if (block.isBlock()) {
      // The event is already off the queue, so if the block throws, it is not delivered again.
      // Such events do not become the last event either.
      block.eval(Args{out.mp1, out.mp2, out.target ? Value(out.target) : Value()});
      continue;
    }
    last() = LastEvent{out.code, unowned(out.mp1), unowned(out.mp2), out.target, out.native};
    return true;
  }
  return false;
}

// A handler may run a loop of its own, so the outer event is put back afterwards, also when the
// handler throws.
struct CurrentNative {
  explicit CurrentNative(const NativeEvent* n) : saved(g_current) { g_current = n; }
  ~CurrentNative() { g_current = saved; }
  const NativeEvent* saved;
};

void dispatchQueued(const QueuedEvent& e) {
  CurrentNative scope(e.native.get());
  dispatchEvent(e.code, e.mp1, e.mp2, e.target);
}

}  // namespace

// Outside dispatchEvent (a program loop that calls handleEvent itself) the event being
// handled is the last one taken.
const NativeEvent* currentNative() { return g_current ? g_current : last().native.get(); }

bool isGuiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void assertGuiThread() { assert(isGuiThread() && "only the GUI thread touches widgets"); }

// The first error is kept; later ones are dropped until it has been rethrown.
void keepCallbackError(std::exception_ptr e) {
  if (!keptError()) keptError() = e;
}

void rethrowCallbackError() {
  if (auto e = keptError()) {
    // Emptied before the throw, or the next loop would raise the same error again.
    keptError() = nullptr;
    std::rethrow_exception(e);
  }
}

void runGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    keepCallbackError(std::current_exception());
  }
}

void enqueue(QueuedEvent e) {
  auto& q = queue();
  {
    std::lock_guard lock(q.mutex);
    q.events.push_back(std::move(e));
  }
  wakeGui();
}

bool PostAppEvent(int code, Value mp1, Value mp2, ObjectPtr target) {
  enqueue(QueuedEvent{code, std::move(mp1), std::move(mp2), std::move(target), nullptr});
  return true;
}

namespace {

bool isInput(int code) {
  const std::vector<int>& codes = inputEventCodes();
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

const std::vector<int>& inputEventCodes() {
  static const std::vector<int> codes{ev::Keyboard, ev::LbDown, ev::LbUp,    ev::LbClick, ev::LbDblClick,
                                      ev::RbDown,   ev::RbUp,   ev::RbClick, ev::Wheel};
  return codes;
}

// Goes before the first input event, not to the front: {Motion, Keyboard, Resize} becomes {Motion,
// new, Keyboard, Resize}. With no input waiting, it is a plain append.
void enqueueAheadOfInput(QueuedEvent e) {
  auto& q = queue();
  {
    std::lock_guard lock(q.mutex);
    const auto at = std::find_if(q.events.begin(), q.events.end(), [](const QueuedEvent& p) { return isInput(p.code); });
    q.events.insert(at, std::move(e));
  }
  wakeGui();
}

// visit runs with the queue locked: it may change the entry in place but must not post, read or
// remove events, which would lock the mutex a second time.
void forEachPending(const std::function<void(QueuedEvent&)>& visit) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  for (QueuedEvent& e : q.events) visit(e);
}

bool PostAppEventAheadOfInput(int code, Value mp1, Value mp2, ObjectPtr target) {
  enqueueAheadOfInput(QueuedEvent{code, std::move(mp1), std::move(mp2), std::move(target), nullptr});
  return true;
}

void dropKeysButCharacters() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  std::erase_if(q.events, [](const QueuedEvent& e) {
    // Key codes 32 to 255 stay: 65 is kept, 9 and 300 go, and so does a key event whose mp1 is no
    // number.
    return e.code == ev::Keyboard && !(e.mp1.isNumber() && e.mp1.num() >= 32 && e.mp1.num() < 256);
  });
}

namespace {

bool g_taskRunning = false;
bool g_busyShown = false;

// Qt stacks override cursors, so each one set needs exactly one restore; the flag turns repeated
// calls into no-ops.
void showBusy(bool on) {
  if (on == g_busyShown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (on)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
  g_busyShown = on;
}

}  // namespace

void setTaskBusy(bool running) {
  g_taskRunning = running;
  showBusy(running);
}

// g_taskRunning stays set while a wait hides the cursor, which is how this knows to bring it back.
void resumeTaskBusy() {
  if (g_taskRunning) showBusy(true);
}

bool busyCursorShown() { return g_busyShown; }

void wakeAppEvent() {
  // Set before the wake-up, so the woken AppEvent finds it. It stays until one AppEvent takes it;
  // several requests before that give a single return.
  wakeRequested().store(true);
  wakeGui();
}

namespace {
std::atomic<bool> g_sessionEnding{false};
}  // namespace

void setSessionEnding(bool ending) {
  g_sessionEnding = ending;
  if (ending) wakeAppEvent();
}

bool sessionEnding() { return g_sessionEnding; }

namespace {
std::function<void()> g_displayLost;
QtMessageHandler g_qtMessages = nullptr;

void watchQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) && g_displayLost &&
      isDisplayLostMessage(message.toStdString())) {
    const std::function<void()> lost = std::move(g_displayLost);
    // Emptied explicitly, since a moved-from std::function has no defined content. A further such
    // message while lost runs then does not start it again.
    g_displayLost = nullptr;
    if (g_qtMessages) g_qtMessages(type, context, message);
    lost();
    return;
  }
  if (g_qtMessages) g_qtMessages(type, context, message);
}
}  // namespace

bool isDisplayLostMessage(const std::string& message) {
  return message.rfind("The X11 connection broke", 0) == 0 || message.rfind("The Wayland connection broke", 0) == 0;
}

void onDisplayLost(std::function<void()> lost) {
  static bool installed = false;
  g_displayLost = std::move(lost);
  // Later calls only replace the callback. Installing twice would make watchQtMessages its own
  // predecessor, and it would call itself without end.
  if (installed) return;
  installed = true;
  g_qtMessages = qInstallMessageHandler(watchQtMessages);
}

// Once the flag is set, or off the GUI thread, this just reads it. Otherwise paint, timer and
// queued handlers may run inside the call, so the calling loop must be in a state that allows
// that.
bool sessionEndingNow() {
  if (!g_sessionEnding && isGuiThread() && QCoreApplication::instance())
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return g_sessionEnding;
}

int AppEvent(Value& mp1, Value& mp2, ObjectPtr& target, int timeoutHs) {
  assertGuiThread();
  // Hundredths become milliseconds: 25 gives 250. For 0 or less, -1 makes a deadline that does not
  // expire.
  QDeadlineTimer deadline(timeoutHs > 0 ? qint64(timeoutHs) * 10 : -1);
  // A timer event ends the wait for Qt's events when the time-out passes.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  for (;;) {
    rethrowCallbackError();
    // Tested before the queue, so a wake request returns 0 even with events pending; they stay for
    // the next call.
    if (wakeRequested().exchange(false)) {
      mp1 = mp2 = Value();
      target.reset();
      return 0;
    }
    QueuedEvent e;
    if (takeForProgram(e)) {
      mp1 = e.mp1;
      mp2 = e.mp2;
      target = e.target;
      return e.code;
    }
    if (timeoutHs > 0) {
      // Reached only after the queue was found empty, so a waiting event is returned even when
      // time is up. Unlike the wake-up return, this one leaves mp1, mp2 and target as they were.
      if (deadline.hasExpired()) return 0;
      // A timer may fire a little early: re-arm it for what is left.
      if (!wake.isActive()) wake.start(std::max<int>(1, int(deadline.remainingTime())));
    }
    // Waiting for input is no work: the pointer shows its own shape meanwhile. A short poll
    // inside a long task (a progress window lets one event through) keeps the wait cursor.
    if (timeoutHs == 0 || timeoutHs >= 10) showBusy(false);
    // May return after a paint or a timer that queued nothing, hence the loop.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

int AppEvent(int timeoutHs) {
  Value a, b;
  ObjectPtr t;
  return AppEvent(a, b, t, timeoutHs);
}

// Counts an event with a bound block too, although AppEvent would run the block and not return
// that event.
int NextAppEvent() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  return q.events.empty() ? 0 : q.events.front().code;
}

int NextAppEvent(Value& mp1, Value& mp2, ObjectPtr& target) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  if (q.events.empty()) return 0;
  const auto& e = q.events.front();
  mp1 = e.mp1;
  mp2 = e.mp2;
  target = e.target;
  return e.code;
}

void REMOVEEVENT(const std::vector<int>& codes) {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  if (codes.empty()) {
    q.events.clear();
    return;
  }
  std::erase_if(q.events, [&](const QueuedEvent& e) {
    return std::find(codes.begin(), codes.end(), e.code) != codes.end();
  });
}

void CLEARKEYBUFFER() { REMOVEEVENT({ev::Keyboard}); }

void YIELDEVENTLOOP(const std::vector<int>& skipCodes) {
  assertGuiThread();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  rethrowCallbackError();
  std::size_t n;
  {
    auto& q = queue();
    std::lock_guard lock(q.mutex);
    n = q.events.size();
  }
  // Only what is pending now: events posted while these are handled wait for the next read.
  for (std::size_t i = 0; i < n; ++i) {
    QueuedEvent e;
    // One call can use up several entries when blocks are bound, so the queue may run out before n
    // rounds.
    if (!takeForProgram(e)) break;
    // Already taken, so skipping drops it, though it still becomes the last event. A bound block
    // has run before this test, even for a skipped code.
    if (std::find(skipCodes.begin(), skipCodes.end(), e.code) != skipCodes.end()) continue;
    dispatchQueued(e);
  }
  rethrowCallbackError();
}

int processOnePending(int maxWaitHs) {
  assertGuiThread();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // Must return here, since a time-out of 0 passed to AppEvent would wait without limit; std::max
  // below prevents the same for negative values.
  if (maxWaitHs <= 0 && !NextAppEvent()) return 0;
  Value mp1, mp2;
  ObjectPtr target;
  // If the pending event has a bound block, AppEvent runs it and looks for another; the time-out
  // of 1 ends that wait after about 10 ms.
  const int code = NextAppEvent() ? AppEvent(mp1, mp2, target, 1)
                                  : AppEvent(mp1, mp2, target, std::max(1, maxWaitHs));
  if (code) {
    CurrentNative scope(last().native.get());
    dispatchEvent(code, mp1, mp2, target);
  }
  return code;
}

void pollKeyboard(int hs) {
  assertGuiThread();
  QDeadlineTimer deadline(qint64(std::max(0, hs)) * 10);
  // The test comes last, so an hs of 0 or less still gives one full round.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, std::max<int>(1, int(deadline.remainingTime())));
    YIELDEVENTLOOP();
  } while (!deadline.hasExpired());
}

void showNow(Window& w) {
  assertGuiThread();
  QWidget* top = w.widget() ? w.widget()->window() : nullptr;
  if (!top || !top->isVisible()) return;
  // Under a window manager a shown window is exposed only once the manager has framed and
  // mapped it; until then nothing drawn reaches the screen.
  if (QWindow* handle = top->windowHandle(); handle && !handle->isExposed()) {
    QDeadlineTimer deadline(1000);
    QTimer wake;
    wake.setSingleShot(true);
    while (!handle->isExposed() && !deadline.hasExpired()) {
      // WaitForMoreEvents could sleep past the deadline if nothing happened; the timer wakes it
      // within about 20 ms to test both conditions again.
      if (!wake.isActive()) wake.start(std::max<int>(1, int(std::min<qint64>(20, deadline.remainingTime()))));
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
  }
  top->repaint();
  // The title and the pixels are requests to the display server: sent now, not when the
  // loop next waits for events.
  QGuiApplication::sync();
}

// fn runs later, even when posted from the GUI thread, so whatever it refers to must still exist
// then. Without an application it is dropped.
void postToGui(std::function<void()> fn) {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(app, [fn = std::move(fn)] { runGuarded(fn); }, Qt::QueuedConnection);
}

void runOnGuiAndWait(const std::function<void()>& fn) {
  auto* app = QCoreApplication::instance();
  // A blocking queued call from the GUI thread to itself would deadlock, so fn is run directly.
  if (!app || isGuiThread()) {
    fn();
    return;
  }
  // The lambda may refer to this local because the calling thread stays blocked until it has run.
  std::exception_ptr error;
  QMetaObject::invokeMethod(
      app,
      [&] {
        try {
          fn();
        } catch (...) {
          error = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (error) std::rethrow_exception(error);
}

void dispatchEvent(int code, const Value& mp1, const Value& mp2, const ObjectPtr& target) {
  if (!target) return;
  if (auto* w = dynamic_cast<Window*>(target.get())) {
    // The status is tested at delivery, as it may have changed while the event was queued; the
    // event is then dropped.
    if (w->Status() == 1) w->handleEvent(code, mp1, mp2);
    return;
  }
  if (target->hasMethod("handleEvent")) target->send("handleEvent", Args{Value(code), mp1, mp2});
}

Value SetAppEvent(int code) {
  auto& t = appEvents();
  auto it = t.find(code);
  return it == t.end() ? Value() : it->second;
}

// Any value that is not a block unbinds the code, not just nil.
Value SetAppEvent(int code, Value block) {
  Value previous = SetAppEvent(code);
  if (block.isBlock())
    appEvents()[code] = std::move(block);
  else
    appEvents().erase(code);
  return previous;
}

// The target is null if the object has been freed since, and parameters that held objects come
// back as nil.
QueuedEvent lastEvent() {
  const LastEvent& l = last();
  return QueuedEvent{l.code, l.mp1, l.mp2, l.target.lock(), nullptr};
}

void APPEXEC(const std::function<bool()>& wantToClose) {
  while (!wantToClose()) {
    Value mp1, mp2;
    ObjectPtr target;
    // While idle, wantToClose is asked about every tenth of a second. 10 is also the shortest
    // time-out at which AppEvent takes the wait cursor away.
    const int code = AppEvent(mp1, mp2, target, 10);
    if (!code) continue;
    CurrentNative scope(last().native.get());
    dispatchEvent(code, mp1, mp2, target);
  }
}

int APPTYPE() { return 3; }

std::vector<QueuedEvent> pendingEvents() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  return {q.events.begin(), q.events.end()};
}

}  // namespace platform::gui
