/*
 * Binds the names LIS_AFA and LIS_AFA2 to their C++ procedures; both wrappers return an empty
 * Value, and LIS_AFA's optional number falls back to 1.
 */
#include "app/vatlists/vatlists.h"

#include "app/vatlists/lisafa.h"
#include "app/vatlists/lisafa2.h"
#include "platform/core/eval.h"

namespace dorvanw::vatlists {

using platform::Args;
using platform::Value;

void registerVatListProcedures() {
  platform::registerFunction("LIS_AFA", 0, 1, 'U', false, [](const Args& a) {
    LIS_AFA(static_cast<int>(a[0].numOr(1)));
    return Value();
  });
  platform::registerFunction("LIS_AFA2", 0, 0, 'U', false, [](const Args&) {
    LIS_AFA2();
    return Value();
  });
}

}  // namespace dorvanw::vatlists
