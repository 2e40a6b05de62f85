/*
 * Ties the names of the menu tasks to their functions, so that a menu text can start a task by its
 * name. The lambdas only pass the call on.
 */
#include "app/groups/groups.h"

#include "app/groups/cikkkep.h"
#include "app/groups/csopath.h"
#include "app/groups/csopmenu.h"
#include "app/groups/etkcsop.h"
#include "app/groups/fmodkep.h"
#include "app/groups/teritdij.h"
#include "platform/core/eval.h"

namespace dorvanw::groups {

using platform::Args;
using platform::Value;

void registerGroupProcedures() {
  platform::registerFunction("TERDIJ", 0, 0, 'U', false, [](const Args&) { return TERDIJ(); });
  platform::registerFunction("CSOPMOD", 0, 0, 'U', false, [](const Args&) { return CSOPMOD(); });
  platform::registerFunction("IGMENU", 0, 0, 'U', false, [](const Args&) { return IGMENU(); });
  platform::registerFunction("FMOD", 0, 0, 'U', false, [](const Args&) { return FMOD(); });
  platform::registerFunction("CIKKEK", 0, 0, 'U', false, [](const Args&) { return CIKKEK(); });
  // The one task with an argument: a value that is no number arrives as 0, and a fraction is cut
  // off, 2.7 giving 2.
  platform::registerFunction("ATHELY", 1, 1, 'U', false,
                             [](const Args& a) { return ATHELY(static_cast<int>(a[0].numOr(0))); });
}

}  // namespace dorvanw::groups
