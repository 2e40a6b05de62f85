/*
 * Passes the load request to the platform function and returns its answer.
 */
#include "classlib/dbserver/loadvqebase.h"

#include "platform/sys/winapi.h"

namespace vexa2 {
bool LOADVQEBASE() { return platform::sys::win::LOADVQEBASE(); }
}  // namespace vexa2
