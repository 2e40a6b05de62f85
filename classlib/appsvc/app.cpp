/*
 * Keeps the process-wide objects (application window, settings, dictionary, status handler) behind
 * one mutex and answers questions about the window tree. GETAPP is the hub: the bar lookups, the
 * window handle, the upward climbs and the child dialog list start from its answer or compare
 * against it. GETAPP, APPINI and APPDIC are getter and setter in one, and a null argument only
 * asks. The mutex is not recursive, so code run under it must not call back into a function here
 * that locks it.
 */
#include "classlib/appsvc/app.h"
#include "classlib/appsvc/printfile.h"

#include <mutex>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/sysutil/inifile.h"
#include "platform/core/object.h"
#include "platform/gui/controls.h"
#include "platform/gui/window.h"

namespace vexa2 {

using platform::ObjectPtr;
using platform::Value;
namespace gui = platform::gui;

namespace {
std::mutex g_mutex;
ObjectPtr g_app;
std::shared_ptr<kvInifile> g_ini;
ObjectPtr g_dic;
StatusHandler g_status;

bool isAppClass(const ObjectPtr& o) { return o && (o->isDerivedFrom("VygDialog") || o->isDerivedFrom("VygCrt")); }

// A bar of the application object while it is a library dialog in application mode.
ObjectPtr appBar(const char* name) {
  ObjectPtr app = GETAPP();
  if (!app || !app->isDerivedFrom("kvDialog") || !app->hasMethod(name)) return nullptr;
  if (app->send("AppMode").numOr(0) <= 0) return nullptr;
  Value bar = app->send(name);
  return bar.isObject() ? bar.object() : nullptr;
}

// Climbs from start (inclusive) until stop() holds; the application object and the desktop
// stop every climb.
ObjectPtr climb(ObjectPtr start, const std::function<bool(const ObjectPtr&)>& stop) {
  const ObjectPtr app = GETAPP();
  const gui::WindowPtr desktop = gui::AppDesktop();
  ObjectPtr w = std::move(start);
  while (w) {
    // stop() is asked first, but the application object and the desktop end the climb even when it
    // does not hold, so a caller that needs a certain class must test the result.
    if (stop(w) || w == app || w == desktop) return w;
    gui::WindowPtr win = asWindow(w);
    if (!win) return nullptr;
    w = win->parent();
  }
  return nullptr;
}
}  // namespace

ObjectPtr GETAPP(ObjectPtr candidate) {
  std::lock_guard lock(g_mutex);
  // The class test also drops a null candidate, so a plain GETAPP() never clears the kept object.
  if (isAppClass(candidate)) g_app = std::move(candidate);
  if (!g_app) {
    // The fallback is stored as well; a dialog registered later still replaces it, because the
    // candidate is looked at first.
    gui::WindowPtr w = gui::SetAppWindow();
    g_app = w ? ObjectPtr(w) : ObjectPtr(gui::AppDesktop());
  }
  return g_app;
}

void forgetApp() {
  std::lock_guard lock(g_mutex);
  g_app = nullptr;
}

void forgetApp(const ObjectPtr& app) {
  std::lock_guard lock(g_mutex);
  // Identity decides: an ended window that has already been replaced leaves its successor in
  // place.
  if (g_app == app) g_app = nullptr;
}

ObjectPtr APP(ObjectPtr candidate) { return GETAPP(std::move(candidate)); }
ObjectPtr APPWINDOW() { return GETAPP(); }

long appWindowHandle() {
  gui::WindowPtr w = asWindow(GETAPP());
  return w && w->Status() == 1 ? static_cast<long>(w->getHWnd()) : 0;
}

ObjectPtr APPMENU() { return appBar("Menu"); }
ObjectPtr APPTOOLBAR() { return appBar("Toolbar"); }
ObjectPtr APPSTATUSBAR() { return appBar("Statusbar"); }

void SETSTATUSMESSAGE(const std::string& text, std::optional<long> colour, const Value& time, const Value& tone) {
  if (ObjectPtr bar = APPSTATUSBAR(); bar && bar->hasMethod("SetMessageEx")) {
    bar->send("SetMessageEx", platform::Args{Value(text), colour ? Value(*colour) : Value(), time, tone});
    // A bar not on screen yet (the application window not shown) reaches nobody: the
    // handler tells the text as well.
    const auto shown = std::dynamic_pointer_cast<platform::gui::Window>(bar);
    // A bar that is not a gui::Window cannot be asked for visibility and counts as shown, so the
    // handler stays silent for it.
    if (!shown || shown->isVisible()) return;
  }
  StatusHandler h;
  {
    std::lock_guard lock(g_mutex);
    // A copy is called outside the lock, so the handler may itself set a status message or install
    // another handler.
    h = g_status;
  }
  if (h) h(text, colour, time, tone);
}

void reportPrintFile(const std::string& file) {
  if (!file.empty()) SETSTATUSMESSAGE("A nyomtatás fájlba került: " + file);
}

StatusHandler setStatusHandler(StatusHandler handler) {
  std::lock_guard lock(g_mutex);
  StatusHandler old = std::move(g_status);
  g_status = std::move(handler);
  return old;
}

std::shared_ptr<kvInifile> APPINI(std::shared_ptr<kvInifile> ini) {
  std::lock_guard lock(g_mutex);
  if (ini) {
    g_ini = std::move(ini);
  } else if (!g_ini) {
    g_ini = std::make_shared<kvInifile>();
    g_ini->Init("");
  }
  return g_ini;
}

ObjectPtr APPDIC(ObjectPtr dictionary) {
  std::lock_guard lock(g_mutex);
  if (dictionary) g_dic = std::move(dictionary);
  return g_dic;
}

ObjectPtr GETPARENT(const ObjectPtr& window) {
  gui::WindowPtr w = asWindow(window);
  if (!w) return nullptr;
  // The search begins at the parent, so unlike the climbs below it does not start with the window
  // passed in.
  ObjectPtr p = w->parent();
  while (p && p->isDerivedFrom("VygIWindow")) p = asWindow(p)->parent();
  return p;
}

ObjectPtr KVGETPARENTFORM(const ObjectPtr& window) {
  return climb(window, [](const ObjectPtr& o) {
    return o->isDerivedFrom("VygDialog") || o->isDerivedFrom("kvSdiView") || o->isDerivedFrom("kvTabPage") ||
           o->isDerivedFrom("kvSplitPanel");
  });
}

ObjectPtr GETPARENTDIALOG(const ObjectPtr& window) {
  return climb(window, [](const ObjectPtr& o) { return o->isDerivedFrom("VygDialog"); });
}

ObjectPtr GETACTIVEDIALOG() {
  return climb(gui::SetAppFocus(),
               [](const ObjectPtr& o) { return o->isDerivedFrom("VygDialog") || o->isDerivedFrom("kvSdiView"); });
}

std::vector<ObjectPtr> APPCHILDDIALOGS() {
  std::vector<ObjectPtr> out;
  auto dlg = std::dynamic_pointer_cast<gui::VygDialog>(GETAPP());
  if (!dlg || !dlg->drawingArea()) return out;
  // Only direct children are looked at; a dialog nested inside another child is not listed.
  for (const auto& child : dlg->drawingArea()->childList())
    if (child && child->isDerivedFrom("VygDialog")) out.push_back(child);
  return out;
}

}  // namespace vexa2
