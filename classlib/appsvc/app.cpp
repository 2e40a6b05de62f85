#include "classlib/appsvc/app.h"

#include <mutex>

#include "classlib/sysutil/inifile.h"
#include "platform/core/object.h"

namespace vexa2 {

namespace {
std::mutex g_mutex;
platform::ObjectPtr g_app;
std::shared_ptr<kvInifile> g_ini;
platform::ObjectPtr g_dic;
StatusHandler g_status;
}  // namespace

platform::ObjectPtr GETAPP(platform::ObjectPtr window) {
  std::lock_guard lock(g_mutex);
  if (window) g_app = std::move(window);
  return g_app;
}

long appWindowHandle() {
  platform::ObjectPtr app = GETAPP();
  if (!app || !app->hasMethod("getHWnd")) return 0;
  return static_cast<long>(app->send("getHWnd").numOr(0));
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

platform::ObjectPtr APPDIC(platform::ObjectPtr dictionary) {
  std::lock_guard lock(g_mutex);
  if (dictionary) g_dic = std::move(dictionary);
  return g_dic;
}

void SETSTATUSMESSAGE(const std::string& text, std::optional<long> colour, const platform::Value& third,
                      const platform::Value& fourth) {
  StatusHandler h;
  {
    std::lock_guard lock(g_mutex);
    h = g_status;
  }
  if (h) h(text, colour, third, fourth);
}

StatusHandler setStatusHandler(StatusHandler handler) {
  std::lock_guard lock(g_mutex);
  StatusHandler old = std::move(g_status);
  g_status = std::move(handler);
  return old;
}

}  // namespace vexa2
