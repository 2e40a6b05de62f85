#pragma once
// Inside the table layer: while a scope of this kind lives, an open refused because another
// workstation holds the file and an append refused by a lock take the default answer with
// NETERR() set (so the caller's waiting loop can retry). Every other error goes to the
// handler that was in force; when there was none, it too takes the default answer and is
// kept in lastError() for the caller's message.

#include <optional>

#include "platform/core/errorsys.h"

namespace kerno::detail {

class BusyAsNetErr {
 public:
  BusyAsNetErr();
  ~BusyAsNetErr();
  BusyAsNetErr(const BusyAsNetErr&) = delete;
  BusyAsNetErr& operator=(const BusyAsNetErr&) = delete;
  // The last error that was not a busy file (cleared by clear()).
  const std::optional<platform::ErrorObject>& lastError() const { return last_; }
  void clear() { last_.reset(); }

 private:
  platform::ErrorHandler previous_;
  std::optional<platform::ErrorObject> last_;
};

}  // namespace kerno::detail
