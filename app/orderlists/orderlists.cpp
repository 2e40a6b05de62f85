/*
 * Connects the list tasks and URLAP to the names they are called by, turning loosely typed
 * arguments into plain numbers and texts with a default for each number.
 */
#include "app/orderlists/orderlists.h"

#include "app/common/urlap.h"
#include "app/orderlists/jegylis.h"
#include "app/orderlists/lisfiz.h"
#include "app/orderlists/lisossz.h"
#include "app/orderlists/lisrezs.h"
#include "platform/core/eval.h"

namespace dorvanw::orderlists {

using platform::Args;
using platform::Value;

void registerOrderListProcedures() {
  platform::registerFunction("LIS_FIZ", 1, 1, 'U', false, [](const Args& a) {
    LIS_FIZ(static_cast<int>(a[0].numOr(1)));
    return Value();
  });
  platform::registerFunction("LIS_OSSZ", 2, 2, 'U', false, [](const Args& a) {
    LIS_OSSZ(static_cast<int>(a[0].numOr(2)), a[1].textOr());
    return Value();
  });
  // Setting an empty set hands back the printers registered so far; only the ticket printer is
  // replaced before they are put back, so the others survive.
  UrlapPrinters printers = setUrlapPrinters({});
  printers.tickets = [](int mode, const UrlapContext& ctx) { JEGYLIS(mode, ctx); };
  setUrlapPrinters(printers);
  platform::registerFunction("LIS_REZS", 0, 0, 'U', false, [](const Args&) { return LIS_REZS(); });
  platform::registerFunction("URLAP", 1, 1, 'U', false, [](const Args& a) {
    URLAP(static_cast<int>(a[0].numOr(1)));
    return Value();
  });
}

}  // namespace dorvanw::orderlists
