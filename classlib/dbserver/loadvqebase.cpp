#include "classlib/dbserver/loadvqebase.h"

namespace vexa2 {
bool LOADVQEBASE() { return true; }
}  // namespace vexa2
