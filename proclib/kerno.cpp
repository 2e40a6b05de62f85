/*
 * Hands out the library's version as one fixed text constant.
 */
#include "proclib/kerno.h"

#include "classlib/vexa2.h"

namespace kerno {
const char* libraryVersion() { return "28"; }
}  // namespace kerno
