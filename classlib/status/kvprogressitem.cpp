/*
 * Shows progress as a row of squares, driven either by a timer or by a function on a worker
 * thread. Create makes the window, the thread object and the signal; after that Start chooses the
 * driver: the default function means a GUI-thread timer helped by the heartbeat hook, any other
 * block runs on the worker. Both move the value with Advance, which changes it under the mutex and
 * asks for a repaint, and Display passes painting on to the GUI thread. Stop ends either driver,
 * resets value and message and allows the next Start.
 */
#include "classlib/status/kvprogressitem.h"

#include <chrono>
#include <cmath>

#include "classlib/appsvc/guicall.h"
#include "classlib/appsvc/objhelpers.h"
#include "platform/gui/events.h"
#include "platform/gui/threads.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::MessageFn;
using platform::Object;
using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
constexpr long kTrack = -2;
constexpr const char* kMessageFont = "10.MS Sans Serif Bold";

// A quotient whose divisor is zero is 0: an item too small for a square, or a range
// narrower than the row, paints no squares instead of failing.
double safeDiv(double a, double b) { return b == 0 ? 0 : a / b; }

void fill(const std::shared_ptr<gui::PresSpace>& ps, double x1, double y1, double x2, double y2, const Value& colour) {
  ps->setAttrArea(Value::array({colour}));
  ps->box({x1, y1}, {x2, y2}, gui::gra::Fill);
}
}  // namespace

kvProgressItem::kvProgressItem(gui::WindowPtr parent, const Value& width) : kvItem(std::move(parent), width) {
  nColor = Value(2);
  options = 0;
  dwStyle = 3;
  nTextColor = 0;
  // With the default in place, a Start without a function gives the timer-driven indicator.
  uProgressFunc = DefaultProgressFunc();
}

kvProgressItem::~kvProgressItem() {
  // The worker and the busy timer end before the members they use.
  lTerminated = true;
  if (oThread) {
    // The worker may still be using the item's members, so it is asked to quit and then waited
    // for.
    oThread->quit();
    oThread->synchronize();
  }
  if (busyTimer_) busyTimer_->stop();
  // Gives back the hook that startBusy replaced; the flag tells whether there is one to give back.
  if (heartbeatSet_) platform::setHeartbeatHook(std::move(previousHeartbeat_));
}

// The block is made once and shared, because isDefault compares identity: a second block with the
// same content would not count as the default and would be run on the worker.
Value kvProgressItem::DefaultProgressFunc() {
  static const Value block = Value::block(
      [](const Args& a) {
        return AUTORUNITEMPROGRESS(std::dynamic_pointer_cast<kvProgressItem>(objectOf(a[0])));
      },
      "{|o| __AUTORUNITEMPROGRESS(o)}");
  return block;
}

bool kvProgressItem::isDefault(const Value& fn) const { return fn.identical(DefaultProgressFunc()); }

// Advances the item on the calling thread until it is stopped or its window is gone. The speed is
// read anew in each round, so a change takes effect at the next pause. Start does not evaluate
// this for the default block; it uses the timer instead.
Value AUTORUNITEMPROGRESS(const std::shared_ptr<kvProgressItem>& item) {
  if (!item) return {};
  while (!item->Terminated()) {
    if (item->Status() != 1) break;
    item->Advance();
    platform::sleepHundredths(item->Speed());
  }
  return {};
}

kvProgressItem& kvProgressItem::Create(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                                       std::optional<gui::Size> size) {
  if (Status() == 1) return *this;
  options = 0;
  kvItem::Create(std::move(parent), std::move(owner), pos, size);
  if (Status() != 1) return *this;
  oThread = std::make_unique<platform::Thread>();
  oThread->setInterval(0);
  oSignal = std::make_unique<platform::Signal>();
  // Set after the thread and the signal exist, since Start and Advance take this flag as leave to
  // work.
  created_ = true;
  Display();
  return *this;
}

void kvProgressItem::createItem(const gui::WindowPtr& bar, gui::Point pos, gui::Size size, const Value&) {
  // The bar's presentation parameters are not taken.
  Create(bar, nullptr, pos, size);
}

void kvProgressItem::destroy() {
  if (Status() == 1) {
    // The run ends while the window still exists. Clearing created_ afterwards turns late Advance
    // calls and timer ticks into no-ops.
    Stop();
    created_ = false;
  }
  kvItem::destroy();
}

// Returns false without a created window or while a run is on. A function given here stays in
// force for later calls, and a value that is not a block is replaced by the default.
bool kvProgressItem::Start(const Value& fn, const Args& more) {
  if (!created_ || lRunning) return false;
  if (!fn.isNil()) uProgressFunc = fn;
  if (uProgressFunc.isNil() || !uProgressFunc.isBlock()) uProgressFunc = DefaultProgressFunc();
  // Must be false before a driver starts: the worker loop and the timer test it, and Stop does its
  // work only when it turns it from false to true.
  lTerminated = false;
  lRunning = true;
  // Numbers the runs, so a stop that reaches the GUI thread late can tell whether its own run is
  // still on.
  ++nRun_;
  const gui::Size size = currentSize();
  {
    std::lock_guard lock(m_);
    // Lays out the row for this run. A field of 203 x 20 with nDist 2 gets squares of 10 and (203
    // - 2 - 1) / 10 = 20 of them; a range of 0 to 100 then gives a step of 5 per square. A range
    // or size changed during the run is not counted in until the next Start.
    nSquare = static_cast<int>(size.h / 2);
    nSquareCnt = static_cast<int>(std::floor(safeDiv(size.w - nDist - 1, nSquare)));
    nStepsize = std::floor(safeDiv(nMaximum - nMinimum, nSquareCnt));
  }
  if (isDefault(uProgressFunc)) {
    // The busy indicator needs no thread: a GUI-thread timer and the heartbeat drive it.
    onGuiThread<kvProgressItem>(*this, [](kvProgressItem& item) { item.startBusy(); });
    return true;
  }
  // Cleared before the worker starts: later, it could wipe out a signal the new run has already
  // given.
  signalled_ = false;
  std::weak_ptr<gui::Window> weak = weak_from_this();
  Value fnCopy = uProgressFunc;
  std::vector<Value> extra;
  // The function receives the item and five further values, however many the caller passed; a
  // sixth is dropped.
  for (std::size_t i = 0; i < 5; ++i) extra.push_back(more[i]);
  // A worker told to stop from inside its function may still be on its way out.
  if (oThread->active()) waitForWorker();
  oThread->setInterval(0);
  oThread->start(Value::block([weak, fnCopy, extra](const Args&) {
    auto w = weak.lock();
    if (!w) return Value();
    Args args{Value(ObjectPtr(w))};
    for (const auto& v : extra) args.push(v);
    fnCopy.eval(args);
    // The last hold on the item may be this one: it is let go on the GUI thread.
    gui::postToGui([w = std::move(w)]() mutable { w.reset(); });
    return Value();
  }));
  // Holds the caller until the worker signals through Advance, a Stop comes, or nMaxWait
  // hundredths have passed.
  waitForSignal(nMaxWait);
  return true;
}

void kvProgressItem::startBusy() {
  // Start may have handed this over from another thread, so the item can be stopped or destroyed
  // by the time it runs.
  if (!created_ || lTerminated) return;
  if (!busyTimer_) busyTimer_ = std::make_unique<platform::Timer>();
  std::weak_ptr<gui::Window> weak = weak_from_this();
  // The time of the last move, shared by the timer and the heartbeat callback, which both outlive
  // this call.
  auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
  busyTimer_->start(nSpeed, [weak, last] {
    auto w = weak.lock();
    if (!w) return;
    auto& item = static_cast<kvProgressItem&>(*w);
    if (item.lTerminated || !item.created_) {
      item.stopBusy();
      return;
    }
    *last = std::chrono::steady_clock::now();
    item.Advance();
  });
  // A long task holding the GUI thread keeps the indicator moving through its heartbeat.
  if (!heartbeatSet_) {
    // The hook is installed once; installing it again would save the item's own hook as the
    // previous one.
    heartbeatSet_ = true;
    previousHeartbeat_ = platform::setHeartbeatHook([weak, last] {
      auto w = weak.lock();
      if (!w) return;
      auto& item = static_cast<kvProgressItem&>(*w);
      if (item.lTerminated || !item.created_) return;
      const auto now = std::chrono::steady_clock::now();
      // Speed is in hundredths, so 25 means 250 ms. A heartbeat sooner than that after the last
      // move is skipped, otherwise timer and heartbeat together would run the indicator too fast.
      if (now - *last < std::chrono::milliseconds(10L * item.nSpeed)) return;
      *last = now;
      item.Advance();
    });
  }
}

void kvProgressItem::stopBusy() {
  if (busyTimer_) busyTimer_->stop();
  // Both a tick and Stop can come here; the flag keeps the saved hook, which is moved out, from
  // being put back twice.
  if (heartbeatSet_) {
    heartbeatSet_ = false;
    platform::setHeartbeatHook(std::move(previousHeartbeat_));
  }
}

void kvProgressItem::signalStarter() {
  // The flag is what the waiting loop tests, so it is set before the signal wakes the waiter.
  signalled_ = true;
  if (oSignal) oSignal->signal();
}

void kvProgressItem::waitForSignal(int hs) {
  // A wait of 50 hundredths becomes 500 ms; a negative one counts as zero and returns at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(10L * std::max(0, hs));
  while (!signalled_ && std::chrono::steady_clock::now() < deadline) {
    // The GUI thread keeps its events going while it waits; another thread sleeps on the
    // signal in short slices, so a signal given just before it waits is not lost.
    if (gui::isGuiThread()) gui::pollKeyboard(1);
    else oSignal->wait(1);
  }
}

void kvProgressItem::waitForWorker() {
  if (!oThread) return;
  // The worker may depend on work it has passed to the GUI thread, so that thread keeps handling
  // events instead of blocking until the worker is done.
  if (gui::isGuiThread()) {
    while (oThread->active()) gui::pollKeyboard(1);
  }
  oThread->synchronize();
}

kvProgressItem& kvProgressItem::Stop() {
  // The exchange lets one caller through; a second one returns at once, without waiting for the
  // first to finish.
  if (lTerminated.exchange(true)) return *this;
  // Stopped from a worker, the stop reaches the GUI thread later, perhaps after the next
  // Start: it stops only the run it was given for.
  onGuiThread<kvProgressItem>(*this, [run = nRun_.load()](kvProgressItem& item) {
    if (item.nRun_ == run) item.stopBusy();
  });
  if (oThread && oThread->active()) {
    // No new round of the function; a starter still waiting returns.
    oThread->quit();
    signalStarter();
    // A function that stops its own item runs on the worker, which cannot wait for its own end.
    if (!oThread->isCurrent()) waitForWorker();
  }
  {
    std::lock_guard lock(m_);
    // Zero makes HDisplay paint the bare track.
    nCurrent = 0;
    cMsg.clear();
  }
  // Cleared late, because Start refuses a new run as long as this is set.
  lRunning = false;
  Display();
  return *this;
}

kvProgressItem& kvProgressItem::Advance(const Value& step) {
  if (!created_) return *this;
  bool signal;
  {
    std::lock_guard lock(m_);
    nCurrent += step.isNumber() ? step.num() : 1;
    // True between step boundaries: with a step of 5 a value of 6 signals and 5 does not. The
    // fraction is cut, so 5.5 does not either.
    signal = nStepsize != 0 && static_cast<long long>(std::fmod(nCurrent, nStepsize)) != 0;
  }
  // Called with the mutex released, because painting locks it again.
  if (signal) signalStarter();
  Display();
  return *this;
}

std::pair<double, double> kvProgressItem::Range(const Value& min, const Value& max) {
  std::lock_guard lock(m_);
  std::pair<double, double> before{nMinimum, nMaximum};
  if (!min.isNumber() || !max.isNumber()) return before;
  if (min.num() < max.num()) {
    nMinimum = min.num();
    nMaximum = max.num();
  } else if (min.num() > max.num()) {
    nMinimum = max.num();
    nMaximum = min.num();
  }
  // Reached for equal limits too: they leave the old range but still move the value back to its
  // minimum. Limits in the wrong order are swapped, so 100 and 0 give 0 to 100.
  nCurrent = nMinimum;
  return before;
}

double kvProgressItem::Current() const {
  std::lock_guard lock(m_);
  return nCurrent;
}

double kvProgressItem::Current(const Value& value) {
  std::lock_guard lock(m_);
  const double before = nCurrent;
  // A value outside the range is ignored. An accepted one shows at the next repaint, as none is
  // asked for here.
  if (value.isNumber() && value.num() >= nMinimum && value.num() <= nMaximum) nCurrent = value.num();
  return before;
}

std::string kvProgressItem::SetMessage(const Value& text) {
  std::lock_guard lock(m_);
  std::string before = cMsg;
  // The text appears at the next repaint during a run, and Stop clears it.
  if (text.isText()) cMsg = text.text();
  return before;
}

int kvProgressItem::Speed(const Value& hs) {
  const int before = nSpeed;
  // The worker loop and the heartbeat read the new speed directly; the timer keeps the interval it
  // was started with until the next Start.
  if (hs.isNumber() && hs.num() > 0) nSpeed = static_cast<int>(hs.num());
  return before;
}

Value kvProgressItem::ProgressFunc(const Value& fn) {
  Value before = uProgressFunc;
  // Stored unchecked; Start puts the default in place of anything that is not a block.
  uProgressFunc = fn;
  return before;
}

int kvProgressItem::SquaresShown() const {
  std::lock_guard lock(m_);
  return shown_;
}

// The base class repaints through this after creation and resizing, so those paths draw the
// squares instead of a picture.
void kvProgressItem::paintFace() { Display(); }

kvProgressItem& kvProgressItem::Display() {
  if (!created_ && Status() != 1) return *this;
  if (!gui::isGuiThread()) {
    // One repaint waiting on the GUI thread is enough: it paints the latest value.
    if (displayQueued_.exchange(true)) return *this;
    onGuiThread<kvProgressItem>(*this, [](kvProgressItem& item) {
      // Cleared before painting, so a change that arrives during the paint queues a repaint of its
      // own.
      item.displayQueued_ = false;
      item.Display();
    });
    return *this;
  }
  if (Status() != 1) return *this;
  auto ps = lockPS();
  if (!ps) return *this;
  const gui::Size size = currentSize();
  if (size.w > size.h) {
    HDisplay(ps, size);
    std::string msg;
    {
      // The text is copied so that the mutex is not held while drawing.
      std::lock_guard lock(m_);
      msg = cMsg;
    }
    if (!platform::ALLTRIM(msg).empty() && lRunning) {
      ps->setFont(kMessageFont);
      const auto box = ps->queryTextBox(msg);
      const double w = box[2].x - box[0].x, h = box[0].y - box[1].y;
      // Centred as in the base class: a text 60 wide in a field of 203 gets left 71 and, mirrored,
      // right 132.
      const double left = std::floor((size.w - w) / 2), bottom = std::floor((size.h - h) / 2);
      ps->setAttrString(Value::array({nTextColor}));
      ps->stringAt({left, bottom - box[1].y}, msg);
      const double right = size.w - left, top = size.h - bottom;
      aMsgArea = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
    } else {
      aMsgArea.clear();
    }
  }
  unlockPS(ps);
  return *this;
}

// Turns the value into a number of squares and, past the end, sets the caller's value back to 1,
// so the caller must hold the mutex. With maximum 100, step 5 and 20 squares, 37 gives 7, 101
// still gives 20, and 102 starts over with one.
int kvProgressItem::squaresFor(double& current) const {
  int n;
  if (current > nMaximum + 1) {
    current = 1;
    n = 1;
  } else {
    n = static_cast<int>(std::floor(safeDiv(current, nStepsize)));
  }
  // The step is rounded down, so the row can be full before the maximum: for 0 to 110 it is still
  // 5, and 105 would need 21 squares.
  if (n > nSquareCnt) {
    current = 1;
    n = 1;
  }
  // A row that holds no square shows none.
  return nSquareCnt > 0 ? n : 0;
}

void kvProgressItem::HDisplay(const std::shared_ptr<gui::PresSpace>& ps, gui::Size size) {
  const double W = size.w, H = size.h;
  int n;
  int square, dist;
  {
    std::lock_guard lock(m_);
    // A value of zero gives -1, which asks for the bare track; SquaresShown reports that as 0.
    n = nCurrent == 0 ? -1 : squaresFor(nCurrent);
    shown_ = std::max(n, 0);
    square = nSquare;
    dist = nDist;
  }
  if (n < 0) {
    fill(ps, 2, 2, W - 2, H - 4, Value(kTrack));
    return;
  }
  double x1 = dist + 1, y1 = dist + 2;
  // With square 10 and dist 2 the first square runs from 3 to 11, the gap is column 12 and the
  // next square starts at 13, so the pitch equals nSquare.
  double x2 = x1 + square - dist, y2 = H - 2 * dist;
  for (int i = 0; i < n; ++i) {
    fill(ps, x1, y1, x2, y2, nColor);
    // Gaps are painted as well, since the field is not cleared first.
    fill(ps, x2 + 1, y1, x2 + dist - 1, y2, Value(kTrack));
    x1 = x2 + dist;
    x2 = x1 + square - dist;
  }
  // Covers the rest of the row, which removes the old squares when the value has started over.
  fill(ps, x1, 2, W - 2, H - 4, Value(kTrack));
}

void kvProgressItem::VDisplay(const std::shared_ptr<gui::PresSpace>& ps, gui::Size size) {
  const double W = size.w, H = size.h;
  double level;
  {
    std::lock_guard lock(m_);
    level = std::min(H, safeDiv(H * nCurrent, nMaximum - nMinimum));
    nSquare = static_cast<int>(std::floor(safeDiv(H, W + 1)));
  }
  fill(ps, 1, level + 1, W, H, Value(kTrack));
  double y1 = std::max(2.0, 2 + (H - nSquare * (W + 1)) / 2);
  while (y1 + W - 2 < level) {
    fill(ps, 2, y1, W, y1 + W - 2, nColor);
    y1 += W + 1;
  }
  if (y1 + W - 2 < H) fill(ps, 2, y1, W, y1 + W - 2, nColor);
}

namespace {
kvProgressItem& progress(Object& o) { return dynamic_cast<kvProgressItem&>(o); }
// Drops the first argument, the function itself, and keeps the others for the worker.
Args rest(const Args& a) {
  Args r;
  for (std::size_t i = 1; i < a.count(); ++i) r.push(a[i]);
  return r;
}
}  // namespace

const platform::ClassInfo& kvProgressItem::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvProgressItem", {&kvItem::staticClassInfo()})
          .method("Start", MessageFn([](Object& o, const Args& a) { return Value(progress(o).Start(a[0], rest(a))); }))
          .method("Run", MessageFn([](Object& o, const Args& a) { return Value(progress(o).Run(a[0], rest(a))); }))
          .method("Stop", MessageFn([](Object& o, const Args&) { return Value(progress(o).Stop().shared_from_this()); }))
          .method("Advance", MessageFn([](Object& o, const Args& a) {
                    return Value(progress(o).Advance(a[0]).shared_from_this());
                  }))
          .method("Range", MessageFn([](Object& o, const Args& a) {
                    // Without two numbers Range changes nothing, so the same call also reads the
                    // limits.
                    auto r = progress(o).Range(a[0], a[1]);
                    return Value::array({r.first, r.second});
                  }))
          .method("SetMessage", MessageFn([](Object& o, const Args& a) { return Value(progress(o).SetMessage(a[0])); }))
          .member("Current", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? progress(o).Current(a[0]) : progress(o).Current());
                  }))
          .member("Speed", MessageFn([](Object& o, const Args& a) {
                    return Value(a.count() ? progress(o).Speed(a[0]) : progress(o).Speed());
                  }))
          .member("ProgressFunc", MessageFn([](Object& o, const Args& a) { return progress(o).ProgressFunc(a[0]); }))
          .method("Terminated", MessageFn([](Object& o, const Args&) { return Value(progress(o).Terminated()); }))
          .method("Running", MessageFn([](Object& o, const Args&) { return Value(progress(o).Running()); }))
          .done();
  return info;
}

const platform::ClassInfo& KVPROGRESSITEM() { return kvProgressItem::staticClassInfo(); }

}  // namespace vexa2
