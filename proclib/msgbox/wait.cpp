/*
 * Shows that long work is going on, through a wait window with a turning character or through the
 * status bar's progress item. TUR builds the window and resets the spinner, JELPOROG is called
 * from the working loop, and NTUR takes the window down. The call count and the current character
 * live in the public memvars pub_porge and pub_porjel, not in the window, so all wait windows
 * share them and a new TUR restarts them for any window still open. The progress item is looked up
 * afresh at each start and stop.
 */
#include "proclib/msgbox/wait.h"

#include <QtWidgets/QWidget>

#include <cmath>

#include "classlib/appsvc/app.h"
#include "classlib/status/kvstatusbar.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/memvar.h"
#include "platform/gui/threads.h"
#include "proclib/msgbox/appwindow.h"
#include "proclib/table/strumod.h"

namespace kerno {

namespace gui = platform::gui;
using platform::Value;

namespace {

Value pubOr(const char* name) { return platform::memvarGet(name).value_or(Value()); }

// The spinner's next character: "-" "\" "|" "/" and round again; an empty one goes on as
// "|" would; anything else stays.
std::string nextSpinner(const std::string& c) {
  // TUR stores "-" without showing it, so the first character a caller sees is "\".
  if (c.empty() || c == "|") return "/";
  if (c == "/") return "-";
  if (c == "-") return "\\";
  if (c == "\\") return "|";
  return c;
}

std::shared_ptr<vexa2::kvStatic> lineOf(STRUMOD& w, const Value& line) {
  if (line.isNil()) return w.static2;
  if (!line.isNumber()) return nullptr;
  switch (static_cast<int>(line.num())) {
    case 1: return w.static1;
    case 2: return w.static2;
    case 3: return w.static3;
    default: return nullptr;
  }
}

// Sends the operation to the status bar's "ProgressBar" item, when there is one.
void progressItem(const char* operation) {
  const platform::ObjectPtr bar = vexa2::APPSTATUSBAR();
  if (!bar || !vexa2::ISOBJECTEX(Value(bar))) return;
  auto statusBar = std::dynamic_pointer_cast<vexa2::kvStatusBar>(bar);
  platform::ObjectPtr item;
  if (statusBar) {
    item = statusBar->GetItem(Value("ProgressBar"));
  } else if (const Value v = bar->send("GetItem", {Value("ProgressBar")}); v.isObject()) {
    item = v.object();
  }
  if (item && vexa2::ISOBJECTEX(Value(item))) item->send(operation);
}

}  // namespace

std::shared_ptr<STRUMOD> TUR(const std::optional<std::string>& title, const std::optional<std::string>& top,
                             const std::optional<std::string>& middle, const std::optional<std::string>& bottom,
                             const platform::ObjectPtr& owner, const std::optional<std::string>& font) {
  const platform::ObjectPtr over = owner ? owner : vexa2::GETACTIVEDIALOG();
  std::optional<std::string> lineFont = font;
  if (!lineFont) {
    if (const Value v = pubOr("pub_vastag"); v.isText()) lineFont = v.text();
  }
  platform::setPub("pub_porge", 0);
  platform::setPub("pub_porjel", "-");

  const gui::WindowPtr app = liveAppWindow();
  // The window belongs to the application window even when an owner is given; the owner serves for
  // centring.
  auto w = std::make_shared<STRUMOD>(app, app);
  w->Center(over);
  w->taskList = true;
  w->titleBar = true;
  w->minButton = false;
  w->maxButton = false;
  w->setModalState(2);
  w->SetTitle(title.value_or("Türelem, dolgozom..."));
  // The lines are texts, not captions with hot letters.
  for (const auto& line : {w->static1, w->static2, w->static3}) line->AutoAccelerator(Value(false));
  // Set after the accelerators are switched off, so that a marker character in a text is not taken
  // for a hot letter.
  w->static1->setCaption(top.value_or(""));
  w->static2->setCaption(middle.value_or(""));
  w->static3->setCaption(bottom.value_or(""));
  w->create();
  if (w->Status() == 1) w->Show();
  if (lineFont)
    for (const auto& line : {w->static1, w->static2, w->static3}) line->setFontCompoundName(*lineFont);
  return w;
}

Value JELPOROG(const std::shared_ptr<STRUMOD>& window, const Value& line, const Value& value, const Value& step) {
  const double count = pubOr("pub_porge").numOr(0) + 1;
  platform::setPub("pub_porge", count);
  // Sent on every call, including those that the step skips below and those without a window.
  platform::heartbeat();
  // With step 10 the spinner moves at counts 10, 20 and so on. A step that is NIL, zero or
  // negative lets every call through, which also keeps a zero divisor out of fmod.
  if (step.isNumber() && step.num() > 0 && std::fmod(count, step.num()) != 0) return value;
  const Value current = pubOr("pub_porjel");
  const std::string next = nextSpinner(current.isText() ? current.text() : std::string());
  platform::setPub("pub_porjel", next);
  // The count and the character have already moved on by now, so calls without a window still
  // advance the shared spinner.
  if (!window) return value;
  if (auto label = lineOf(*window, line)) {
    label->setCaption(next);
    // The caller's loop holds the GUI thread: the line is painted now, not when it ends.
    if (window->Status() == 1 && label->widget()) label->widget()->repaint();
  }
  return value;
}

std::shared_ptr<STRUMOD> NTUR(const std::shared_ptr<STRUMOD>& window) {
  if (!window) return window;
  // The modal state is lifted while the window still exists, before it is destroyed. The returned
  // pointer refers to an object whose window is gone.
  window->setModalState(1);
  window->destroy();
  window->EndDialog();
  return window;
}

void PROGRESSBE() { progressItem("Start"); }
void PROGRESSKI() { progressItem("Stop"); }

}  // namespace kerno
