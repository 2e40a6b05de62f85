/*
 * Answers a string literal, so callers never free the result.
 */
#include "classlib/vexa2.h"

namespace vexa2 {
const char* libraryVersion() { return "2"; }
}  // namespace vexa2
