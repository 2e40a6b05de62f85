/*
 * Makes the calendar's tasks callable by name, so that a menu text reaches its function through
 * platform::registerFunction; it has to run before a menu looks up one of these names.
 */
#include "app/calendar/calendartasks.h"

#include "app/calendar/allando.h"
#include "app/calendar/kodok.h"
#include "app/calendar/korrek.h"
#include "app/calendar/menukarb.h"
#include "app/calendar/unaptar.h"
#include "platform/core/eval.h"

namespace dorvanw::calendar {

using platform::Args;
using platform::Value;

void registerCalendarProcedures() {
  platform::registerFunction("UNAPT", 0, 0, 'U', false, [](const Args&) { return UNAPT(); });
  platform::registerFunction("ALLANDOK", 0, 0, 'U', false, [](const Args&) { return ALLANDOK(); });
  platform::registerFunction("KORIGAL", 0, 0, 'U', false, [](const Args&) { return KORIGAL(); });
  platform::registerFunction("MENUMOD", 0, 0, 'U', false, [](const Args&) { return MENUMOD(); });
  // An argument that is not a number becomes 0, which KODJAV answers with NIL before it opens a
  // table.
  platform::registerFunction("KODJAV", 1, 1, 'U', false,
                             [](const Args& a) { return KODJAV(static_cast<int>(a[0].numOr(0))); });
}

}  // namespace dorvanw::calendar
