#include "classlib/appsvc/eventloop.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "classlib/appsvc/app.h"
#include "classlib/dialog/apphelp.h"
#include "platform/core/object.h"
#include "platform/gui/events.h"
#include "platform/gui/keys.h"
#include "platform/gui/window.h"

namespace vexa2 {

using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
// The event the loop drops while the last help key met a real help object.
constexpr int kHelpDropped = 1048608;
constexpr int kCtrlF1 = 589936;

std::mutex g_mutex;
// Replaced whole, never edited in place.
std::shared_ptr<const std::vector<int>> g_exec = std::make_shared<const std::vector<int>>();

bool listed(const std::vector<int>& codes, int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

Value helpLinkOf(const ObjectPtr& subject) {
  if (!subject) return {};
  if (auto w = std::dynamic_pointer_cast<gui::Window>(subject)) return w->helpLink;
  if (subject->hasMember("helpLink")) return subject->send("helpLink");
  return {};
}

// True when the help of the subject was shown (the key then goes no further).
bool showHelp(const ObjectPtr& help, const ObjectPtr& subject) {
  const Value link = helpLinkOf(subject);
  if (!link.isObject()) return false;
  const ObjectPtr& l = link.object();
  const Value id = l->hasMember("helpID") || l->hasMethod("helpID") ? l->send("helpID") : Value();
  help->send("ShowHelp", platform::Args{id});
  return true;
}

}  // namespace

bool takeHelpKey(int code, const Value& mp1, const ObjectPtr& target, bool& helpFlag,
                 platform::ObjectPtr (*formOf)(const platform::ObjectPtr&)) {
  if (code == gui::ev::Keyboard && mp1.isNumber() && (mp1.num() == gui::key::F1 || mp1.num() == kCtrlF1)) {
    const ObjectPtr help = APPHELP();
    if (help->isDerivedFrom("kvDummyHelp")) {
      helpFlag = false;
      return false;
    }
    helpFlag = true;
    const ObjectPtr subject = mp1.num() == gui::key::F1 ? formOf(target) : target;
    return showHelp(help, subject);
  }
  return code == kHelpDropped && helpFlag;
}

bool appWantsToClose() {
  ObjectPtr app = GETAPP();
  return app && app->hasMethod("WantToClose") && app->send("WantToClose").logicalOr(false);
}

std::vector<int> SETAPPEXECEVENT(const std::optional<std::vector<int>>& codes) {
  std::lock_guard lock(g_mutex);
  std::vector<int> before = *g_exec;
  if (codes) g_exec = std::make_shared<const std::vector<int>>(*codes);
  return before;
}

void APPEXEC(const std::optional<std::vector<int>>& execCodes) {
  if (execCodes) SETAPPEXECEVENT(execCodes);
  const ObjectPtr first = GETAPP();
  const bool byFlag = first && first->hasMethod("WantToClose");
  bool helpFlag = true;
  int lastCode = 0;
  for (;;) {
    if (byFlag ? appWantsToClose() : lastCode == gui::ev::Close) return;
    Value mp1, mp2;
    ObjectPtr target;
    // A wait with a time limit, so that a flag set outside a dispatched event (a timer, a
    // queued call) still ends the loop; the limit costs nothing while events come.
    const int code = gui::AppEvent(mp1, mp2, target, 50);
    if (!code) continue;
    lastCode = code;
    std::shared_ptr<const std::vector<int>> exec;
    {
      std::lock_guard lock(g_mutex);
      exec = g_exec;
    }
    if (listed(*exec, code) && mp1.isBlock()) {
      mp1.eval(platform::Args{mp2, target ? Value(target) : Value()});
      continue;
    }
    if (takeHelpKey(code, mp1, target, helpFlag, KVGETPARENTFORM)) continue;
    gui::dispatchEvent(code, mp1, mp2, target);
  }
}

void YIELDEVENTLOOP(const std::optional<std::vector<int>>& dropCodes) {
  const std::vector<int> none;
  const std::vector<int>& drop = dropCodes ? *dropCodes : none;
  // Lets Qt deliver waiting input and paint first, then drains the queue one by one.
  gui::YIELDEVENTLOOP(drop);
  while (gui::NextAppEvent()) {
    Value mp1, mp2;
    ObjectPtr target;
    const int code = gui::AppEvent(mp1, mp2, target, 1);
    if (!code) break;
    if (listed(drop, code)) continue;
    gui::dispatchEvent(code, mp1, mp2, target);
  }
}

void REMOVEEVENT(const std::optional<std::vector<int>>& codes) {
  if (codes) gui::REMOVEEVENT(*codes);
}

void CLEARKEYBUFFER() { REMOVEEVENT(std::vector<int>{gui::ev::Keyboard}); }

}  // namespace vexa2
