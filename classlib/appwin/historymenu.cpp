#include "classlib/appwin/historymenu.h"

#include <mutex>

namespace vexa2 {

namespace {
std::mutex g_mutex;
platform::ObjectPtr g_menu;
}  // namespace

platform::ObjectPtr GETHISTORYMENU() {
  std::lock_guard lock(g_mutex);
  return g_menu;
}

platform::ObjectPtr setHistoryMenu(platform::ObjectPtr menu) {
  std::lock_guard lock(g_mutex);
  std::swap(g_menu, menu);
  return menu;
}

}  // namespace vexa2
