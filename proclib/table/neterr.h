#pragma once
// Inside the table layer: while a scope of this kind lives, an open refused because another
// workstation holds the file and an append refused by a lock take the default answer with
// NETERR() set (so the caller's waiting loop can retry). With damageAsDefault, a table the
// engine refuses for what its file holds takes the default answer as well, without NETERR():
// the handler would offer a retry that can never succeed. Every other error goes to the
// handler that was in force; when there was none, it too takes the default answer. What
// took the default without NETERR() is kept in lastError() for the caller's message.

#include <optional>

#include "platform/core/errorsys.h"

namespace kerno::detail {

// A table file the engine refuses for its contents (a record count beyond the end of the
// file, broken field descriptors, ...): opening it again finds the same.
bool damagedTable(const platform::ErrorObject& e);

class BusyAsNetErr {
 public:
  explicit BusyAsNetErr(bool damageAsDefault = false);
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
