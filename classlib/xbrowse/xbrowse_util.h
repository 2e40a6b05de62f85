#pragma once
// What the grid's files ask of a bound server.

#include <memory>

#include "classlib/dbserver/baseserver.h"
#include "platform/core/object.h"

namespace vexa2::xgrid {

// The kind number a server answers to msg ("dbType" or "Type"); 0 for no server.
inline int serverType(const platform::Value& s, const char* msg = "dbType") {
  if (!s.isObject()) return 0;
  if (auto base = std::dynamic_pointer_cast<kvBaseServer>(s.object())) return base->dbType();
  return s.object()->hasMethod(msg) ? int(s.object()->send(msg).numOr()) : 0;
}

// A re-entry flag, raised for one call and lowered however the call ends.
struct FlagScope {
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
  bool& flag;
};

}  // namespace vexa2::xgrid
