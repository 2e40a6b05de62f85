/*
 * Makes four account list procedures callable by name through the platform's function registry,
 * each wrapped in a lambda that runs it and returns an empty Value.
 */
#include "app/accounts/accounts.h"

#include "app/accounts/lisered.h"
#include "app/accounts/lisfoly.h"
#include "app/accounts/liskinem.h"
#include "app/accounts/lisszla.h"
#include "platform/core/eval.h"

namespace dorvanw::accounts {

using platform::Args;
using platform::Value;

void registerAccountProcedures() {
  platform::registerFunction("LISKINEM", 0, 1, 'U', false, [](const Args& a) {
    // The count is tested before a[0] is read; a missing or non-logical argument gives false.
    LISKINEM(a.count() > 0 && a[0].logicalOr(false));
    return Value();
  });
  platform::registerFunction("LISERED", 0, 0, 'U', false, [](const Args&) {
    LISERED();
    return Value();
  });
  platform::registerFunction("LISSZLA", 0, 0, 'U', false, [](const Args&) {
    LISSZLA();
    return Value();
  });
  platform::registerFunction("LISFOLY", 0, 0, 'U', false, [](const Args&) {
    LISFOLY();
    return Value();
  });
}

}  // namespace dorvanw::accounts
