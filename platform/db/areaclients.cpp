/*
 * Tells clients from a snapshot, so one added during the round waits for the next code.
 */
#include "platform/db/areaclients.h"

#include "platform/db/workarea.h"

namespace platform::db {

void AreaClients::tellEach(int code) {
  const std::vector<NotifyClient*> copy = list_;
  for (auto* c : copy)
    if (std::find(list_.begin(), list_.end(), c) != list_.end()) c->Notify(kDbNotifyEvent, code);
}

}  // namespace platform::db
