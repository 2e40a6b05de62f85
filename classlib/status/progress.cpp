#include "classlib/status/progress.h"

#include <chrono>
#include <cmath>

#include "classlib/appsvc/guicall.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "platform/gui/drawing.h"
#include "platform/gui/presparam.h"
#include "platform/gui/threads.h"
#include "platform/sys/files.h"

namespace vexa2 {

namespace gui = platform::gui;
using platform::Value;

namespace {
constexpr long kErase = -2;
// The layout's window and controls: position, size.
constexpr gui::Point kDialogPos{496, 516};
constexpr gui::Size kDialogSize{404, 210};

std::shared_ptr<gui::VygStatic> makeStatic(const gui::WindowPtr& parent, gui::Point pos, gui::Size size,
                                           const std::string& caption, int options, int type = 1) {
  auto s = std::make_shared<gui::VygStatic>(parent, gui::WindowPtr(), pos, size);
  s->clipSiblings = true;
  s->options = options;
  s->type = type;
  s->setCaption(caption);
  return s;
}
}  // namespace

// ---- the layout ------------------------------------------------------------------------

const platform::ClassInfo& _kvProgress::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("_kvProgress", {&kvDialog::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& _KVPROGRESS() { return _kvProgress::staticClassInfo(); }

_kvProgress::_kvProgress(gui::WindowPtr owner)
    : kvDialog(gui::AppDesktop(), std::move(owner), kDialogPos, kDialogSize,
               Value::array({Value::array({Value(gui::pp::Bg), Value(-34)}),
                             Value::array({Value(gui::pp::Font), Value("8.Arial")})}),
               false) {
  taskList = true;
  setCaption("Neues Formular");
}

_kvProgress::~_kvProgress() = default;

gui::Window& _kvProgress::create() {
  if (Status() == 1) return *this;
  kvDialog::create();
  if (Status() != 1) return *this;
  gui::WindowPtr area = drawingArea();
  area->setColorBG(-34);
  oAVI = makeStatic(area, {8, 116}, {380, 60}, "", 0);
  txtMsg1 = makeStatic(area, {8, 96}, {380, 20}, caption1_, 4);
  txtMsg2 = makeStatic(area, {8, 72}, {380, 20}, caption2_, 4);
  oSliderFrame = makeStatic(area, {8, 48}, {380, 20}, "", 0, 13);
  pbCancel = std::make_shared<gui::VygPushButton>(area, gui::WindowPtr(), gui::Point{148, 8}, gui::Size{100, 28});
  pbCancel->clipSiblings = true;
  pbCancel->setCaption("Cancel");
  for (const auto& w : {oAVI, txtMsg1, txtMsg2, oSliderFrame}) w->create();
  oSlider = makeStatic(oSliderFrame, {2, 2}, {376, 16}, "", 4);
  oSlider->create();
  pbCancel->create();
  return *this;
}

// ---- the dialog ------------------------------------------------------------------------

const platform::ClassInfo& kvProgress::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvProgress", {&_kvProgress::staticClassInfo()})
          .factory([] { return std::make_shared<kvProgress>(); })
          .done();
  return info;
}

const platform::ClassInfo& KVPROGRESS() { return kvProgress::staticClassInfo(); }

// The dialog is a window of its own on the desktop, owned by the application window.
kvProgress::kvProgress(platform::ObjectPtr parent)
    : _kvProgress(asWindow(parent)), parent_(std::move(parent)) {
  setCaption("Dolgozom...");
  caption1_.clear();
  caption2_.clear();
  escClose = false;
  if (gui::isGuiThread()) oldFocus_ = gui::SetAppFocus();
}

kvProgress::~kvProgress() {
  // The timer and the heartbeat hook go before the window does.
  if (oAutoTimer) oAutoTimer->stop();
  if (heartbeatSet_) platform::setHeartbeatHook(std::move(previousHeartbeat_));
}

std::shared_ptr<kvProgress> kvProgress::self() {
  return std::static_pointer_cast<kvProgress>(shared_from_this());
}

void kvProgress::onGui(std::function<void(kvProgress&)> fn) {
  if (!created()) fn(*this);
  else onGuiThread(*this, std::move(fn));
}

void kvProgress::changed() {
  if (onChange) onChange(*this);
}

kvProgress& kvProgress::Create() {
  // Windows live on the GUI thread of a GUI application and are held by shared pointers;
  // anywhere else the dialog runs without one.
  if (!gui::isGuiThread() || weak_from_this().expired() || created()) return *this;
  sysMenu = lAllowCancel;
  if (!parent_) {
    // No parent given: the application window, when there is one.
    if (auto app = gui::SetAppWindow()) {
      parent_ = app;
      setOwner(app);
    }
  }
  // Centred over the parent, or over the screen.
  gui::Point at{(gui::AppDesktop()->currentSize().w - kDialogSize.w) / 2,
                (gui::AppDesktop()->currentSize().h - kDialogSize.h) / 2};
  if (auto owner = asWindow(parent_); owner && owner->Status() == 1 && owner->isTopLevelWindow()) {
    gui::Point p = owner->currentPos();
    gui::Size s = owner->currentSize();
    at = {p.x + (s.w - kDialogSize.w) / 2, p.y + (s.h - kDialogSize.h) / 2};
  }
  setPos(at, false);
  _kvProgress::create();
  if (!created()) return *this;
  if (nRunType == 2) setModalState(2);
  pbCancel->setCaption([] {
    Value v = GETSYSMSG(29);
    return v.isArray() && !v.items().empty() ? v.items()[0].textOr() : v.textOr("&Cancel");
  }());
  std::weak_ptr<gui::Window> weak = weak_from_this();
  pbCancel->on.activate = platform::BlockFn([weak](const platform::Args&) {
    if (auto w = weak.lock()) static_cast<kvProgress&>(*w).Close(Value(false));
    return Value();
  });
  pbCancel->disable();
  gui::Size bar = oSlider->currentSize();
  nSWidth = static_cast<int>(bar.h - nDist - 1);
  nSquareMax = nSWidth > 0 ? static_cast<int>(bar.w / nSWidth) : 0;
  return *this;
}

Value kvProgress::Run(Task task) {
  // The task may let go of the last hold on this dialog (the report engine does), and Run
  // still reads Result after it: the dialog stays until Run returns. A dialog not held by a
  // shared pointer has no such hold and is its caller's to keep.
  std::shared_ptr<gui::Window> keep = weak_from_this().lock();
  if (lRunning) {
    if (lNewTask) {
      if (created()) {
        gui::PostAppEvent(StartEvent, Value(1), {}, shared_from_this());
        Show();
      } else {
        lNewTask = false;
        if (bProgressFunc) bProgressFunc(*this);
      }
    }
    return Value(false);
  }
  if (nRunType == 3) lAsThread = true;
  if (task) bProgressFunc = std::move(task);
  lTerminated = false;
  lRunning = true;
  {
    std::lock_guard<std::mutex> g(m_);
    nStepsize = nMaximum > nMinimum ? nSquareMax / (nMaximum - nMinimum) : 0;
  }
  if (!created()) {
    // No window: the task runs here and now.
    if (bProgressFunc && nRunType != 2) bProgressFunc(*this);
    return Result;
  }
  if (lAllowCancel) pbCancel->enable();
  else pbCancel->disable();
  openAnimation();
  if (lAllowCancel) {
    setInputFocus();
    pbCancel->setInputFocus();
  }
  Draw();
  gui::PostAppEvent(StartEvent, Value(1), {}, shared_from_this());
  Show();
  if (lStartAuto && created()) gui::PostAppEvent(StartEvent, Value(2), {}, shared_from_this());
  return Result;
}

void kvProgress::Show() {
  if (!lNewTask) {
    show();
    // Once the window is visible the animation plays (again).
    if (hAnimate) _PLAYANIMATE(hAnimate);
  }
  lNewTask = false;
  if (nRunType != 1) return;
  // Without a function the caller drives the dialog: it is modal but Run returns.
  modalLoop_ = static_cast<bool>(bProgressFunc);
  setModalState(2);
  if (!modalLoop_) return;
  auto keep = self();  // the loop may close and destroy the window under it
  endLoop_ = false;
  while (!WantToClose() && !endLoop_) {
    Value mp1, mp2;
    platform::ObjectPtr target;
    int code = gui::AppEvent(mp1, mp2, target);
    if (code == NextTaskEvent) break;
    gui::dispatchEvent(code, mp1, mp2, target);
  }
  if (created()) setModalState(1);
  if (oldFocus_ && oldFocus_->Status() == 1) gui::SetAppFocus(oldFocus_);
  gui::YIELDEVENTLOOP();
}

void kvProgress::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code == gui::ev::Paint && (lRunning || lStop)) {
    Draw();
  } else if (code == NextTaskEvent) {
    // Taken by an event poll inside the task rather than by the loop itself.
    endLoop_ = true;
    return;
  } else if (code == gui::ev::Close) {
    // Without Cancel the running task's window is not closed by the user.
    if (lAllowCancel) Close(Value(false));
    return;
  } else if (code == StartEvent) {
    if (mp1.isNumber() && mp1.num() == 2) {
      AutoRun();
      return;
    }
    if (!bProgressFunc || nRunType == 2) return;
    gui::YIELDEVENTLOOP({StartEvent});
    if (lAsThread) {
      oThread = std::make_unique<platform::Thread>();
      std::weak_ptr<gui::Window> weak = weak_from_this();
      Task fn = bProgressFunc;
      oThread->start(Value::block([weak, fn](const platform::Args&) {
        if (auto w = weak.lock()) {
          fn(static_cast<kvProgress&>(*w));
          // The last hold on the dialog may be this one: it is let go on the GUI thread.
          gui::postToGui([w = std::move(w)]() mutable { w.reset(); });
        }
        return Value();
      }));
    } else {
      auto keep = self();
      bProgressFunc(*this);
      if (!lNewTask) Close();
    }
    return;
  }
  _kvProgress::handleEvent(code, mp1, mp2);
}

kvProgress& kvProgress::AutoRun(std::optional<int> speed) {
  if (!lRunning) {
    lStartAuto = true;
    Run();
    return *this;
  }
  {
    std::lock_guard<std::mutex> g(m_);
    nStepsize = 1;
  }
  if (speed) Speed(*speed);
  lAutoStop = false;
  onGui([](kvProgress& d) {
    if (!d.created()) return;
    if (!d.oAutoTimer) d.oAutoTimer = std::make_unique<platform::Timer>();
    std::weak_ptr<gui::Window> weak = d.weak_from_this();
    auto step = [weak] {
      if (auto w = weak.lock()) {
        auto& p = static_cast<kvProgress&>(*w);
        if (!AUTORUNPROGRESS(p) && p.oAutoTimer) p.oAutoTimer->stop();
      }
    };
    d.oAutoTimer->start(d.nSpeed, step);
    // A long task on the GUI thread keeps the bar moving through its heartbeat, one step
    // per interval as the timer would.
    if (!d.heartbeatSet_) {
      d.heartbeatSet_ = true;
      auto last = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
      d.previousHeartbeat_ = platform::setHeartbeatHook([weak, last] {
        auto w = weak.lock();
        if (!w) return;
        auto& p = static_cast<kvProgress&>(*w);
        auto now = std::chrono::steady_clock::now();
        if (now - *last < std::chrono::milliseconds(10L * p.nSpeed)) return;
        *last = now;
        AUTORUNPROGRESS(p);
      });
    }
  });
  return *this;
}

bool AUTORUNPROGRESS(kvProgress& dialog) {
  if (dialog.AutoStop() || dialog.Terminated() || dialog.Status() != 1) return false;
  if (!dialog.IsPause()) dialog.Advance();
  return true;
}

void kvProgress::stopAuto() {
  lAutoStop = true;
  if (oAutoTimer) oAutoTimer->stop();
  if (heartbeatSet_) {
    heartbeatSet_ = false;
    platform::setHeartbeatHook(std::move(previousHeartbeat_));
  }
}

std::pair<double, double> kvProgress::Range(double min, double max) {
  std::pair<double, double> old;
  {
    std::lock_guard<std::mutex> g(m_);
    old = {nMinimum, nMaximum};
    if (min < max) {
      nMinimum = min;
      nMaximum = max;
    } else if (min > max) {
      nMinimum = max;
      nMaximum = min;
    }
    nCurrent = nMinimum;
    if (lRunning && nMaximum > nMinimum) nStepsize = nSquareMax / (nMaximum - nMinimum);
  }
  changed();
  return old;
}

double kvProgress::Current() const {
  std::lock_guard<std::mutex> g(m_);
  return nCurrent;
}

double kvProgress::Current(double value) {
  std::lock_guard<std::mutex> g(m_);
  double old = nCurrent;
  if (value >= nMinimum && value <= nMaximum) nCurrent = value;
  return old;
}

kvProgress& kvProgress::Advance(double steps) {
  if (!created()) {
    // Without a window the value is kept for whoever reads it.
    std::lock_guard<std::mutex> g(m_);
    nCurrent += steps;
  } else {
    bool redraw;
    {
      std::lock_guard<std::mutex> g(m_);
      double before = std::floor(nCurrent * nStepsize);
      nCurrent += steps;
      redraw = std::floor(nCurrent * nStepsize) != before;
    }
    if (redraw) onGui([](kvProgress& d) { d.Draw(); });
  }
  changed();
  return *this;
}

int kvProgress::SquaresShown() const {
  std::lock_guard<std::mutex> g(m_);
  return shown_;
}

void kvProgress::Draw() {
  if (!created() || !oSlider || oSlider->Status() != 1) return;
  auto ps = oSlider->lockPS();
  if (!ps) return;
  gui::Size size = oSlider->currentSize();
  double w = size.w, h = size.h;
  auto fill = [&](double x1, double x2, long colour) {
    ps->setAttrArea(Value::array({Value(colour), Value(), Value(), Value(), Value()}));
    ps->box({x1, 0}, {x2, h}, gui::gra::Fill);
  };
  int n;
  {
    std::lock_guard<std::mutex> g(m_);
    if (nCurrent == 0) {
      n = 0;
    } else {
      // A full bar starts again from one square (the auto-run wraps this way).
      if (nCurrent > nMaximum + 1) {
        nCurrent = 1;
        n = 1;
      } else {
        n = static_cast<int>(std::floor(nCurrent * nStepsize));
      }
      if (n > nSquareMax) {
        nCurrent = 1;
        n = 1;
      }
    }
  }
  {
    std::lock_guard<std::mutex> g(m_);
    shown_ = n;
  }
  double x = 0;
  for (int i = 0; i < n; ++i) {
    double right = x + nSWidth - nDist;
    fill(x, right, nColor);
    fill(right + 1, right + nDist - 1, kErase);
    x = right + nDist;
  }
  fill(x, w, kErase);
  oSlider->unlockPS(ps);
}

kvProgress& kvProgress::SetMessage(int line, const std::string& text) {
  if (line != 2) line = 1;
  {
    std::lock_guard<std::mutex> g(m_);
    (line == 2 ? message2_ : message1_) = text;
  }
  onGui([line, text](kvProgress& d) {
    auto& control = line == 2 ? d.txtMsg2 : d.txtMsg1;
    if (d.created() && control) control->setCaption(text);
    else (line == 2 ? d.caption2_ : d.caption1_) = text;
  });
  changed();
  return *this;
}

const std::string& kvProgress::Message(int line) const { return line == 2 ? message2_ : message1_; }

kvProgress& kvProgress::Pause() {
  lPause = true;
  onGui([](kvProgress& d) {
    if (d.hAnimate) _STOPANIMATE(d.hAnimate);
  });
  return *this;
}

void kvProgress::openAnimation() {
  // Nothing to open without a file or a window to play it in.
  if (cAnimate.empty() || !created() || !oAVI || oAVI->Status() != 1) return;
  hAnimate = _CREATEANIMATE(oAVI->getHWnd());
  _OPENANIMATE(hAnimate, cAnimate);
  _PLAYANIMATE(hAnimate);
}

void kvProgress::closeAnimation() {
  if (!hAnimate) return;
  _STOPANIMATE(hAnimate);
  _CLOSEANIMATE(hAnimate);
  hAnimate = 0;
}

void kvProgress::dropClosed() {
  // A worker still running is asked to stop; it is not waited for.
  if (lAsThread && oThread) oThread->quit();
  onGui([](kvProgress& d) {
    d.hide();
    d.destroy();
  });
}

kvProgress& kvProgress::Continue() {
  if (lPause) {
    lPause = false;
    onGui([](kvProgress& d) {
      if (d.hAnimate) _PLAYANIMATE(d.hAnimate);
    });
    return *this;
  }
  if (!lStop) return *this;
  lPause = false;
  lStop = false;
  if (lTerminated) {
    dropClosed();
  } else {
    onGui([](kvProgress& d) { d.openAnimation(); });
  }
  return *this;
}

kvProgress& kvProgress::Stop() {
  onGui([](kvProgress& d) {
    d.stopAuto();
    d.closeAnimation();
  });
  if (lTerminated) {
    dropClosed();
    return *this;
  }
  {
    std::lock_guard<std::mutex> g(m_);
    nCurrent = 0;
  }
  lStop = true;
  lAutoStop = false;
  onGui([](kvProgress& d) { d.Draw(); });
  return *this;
}

kvProgress& kvProgress::Close(Value result) {
  if (lTerminated.exchange(true)) return *this;
  if (!result.isNil()) Result = std::move(result);
  lAutoStop = true;
  onGui([](kvProgress& d) { d.closeOnGui(); });
  return *this;
}

void kvProgress::closeOnGui() {
  stopAuto();
  closeAnimation();
  hide();
  // Ends the modal loop and takes the window down.
  WantToClose(true);
  destroy();
}

void kvProgress::destroy() {
  if (!created()) return;
  // A window taken down from elsewhere ends its modal loop as well.
  endLoop_ = true;
  stopAuto();
  if (nRunType != 3) setModalState(1);
  closeAnimation();
  hide();
  _kvProgress::destroy();
  // Without its own loop (run type 2, or run type 1 driven by the caller) the dialog hands
  // the focus back here.
  if ((nRunType == 2 || (nRunType == 1 && !modalLoop_)) && oldFocus_ && oldFocus_->Status() == 1) {
    gui::SetAppFocus(oldFocus_);
    gui::YIELDEVENTLOOP();
  }
}

bool kvProgress::Terminated() {
  if (lAllowCancel && created() && gui::isGuiThread()) gui::pollKeyboard(0);
  return lTerminated;
}

kvProgress& kvProgress::NextTask() {
  lNewTask = true;
  if (created()) gui::PostAppEvent(NextTaskEvent, {}, {}, shared_from_this());
  return *this;
}

void kvProgress::Cancel() {
  if (lAllowCancel) Close(Value(false));
}

int kvProgress::Speed(int hs) {
  int old = nSpeed;
  if (hs > 0) nSpeed = hs;
  return old;
}

std::string kvProgress::AnimateFile(const std::string& file) {
  std::string old = cAnimate;
  if (!file.empty() && platform::sys::FILE(file)) {
    cAnimate = file;
    if (lRunning && !lStop && !hAnimate) onGui([](kvProgress& d) { d.openAnimation(); });
  }
  return old;
}

bool kvProgress::EnableCancel(bool enable) { return lAllowCancel.exchange(enable); }

bool kvProgress::AutoStop(bool stop) { return lAutoStop.exchange(stop); }

int kvProgress::RunType(int type) {
  int old = nRunType;
  if (type >= 1 && type <= 3 && Status() == 0) nRunType = type;
  return old;
}

}  // namespace vexa2
