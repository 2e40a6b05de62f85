#include "classlib/appwin/dynwinmenu.h"

namespace vexa2 {

namespace {
// The GUI thread's alone, as every menu.
platform::ObjectPtr g_winMenu;
}  // namespace

platform::ObjectPtr CREATEDYNAMICWINMENU(const platform::Value& menu) {
  if (menu.isObject() && !g_winMenu)
    g_winMenu = menu.object();
  else if (menu.isText())
    g_winMenu.reset();
  return g_winMenu;
}

}  // namespace vexa2
