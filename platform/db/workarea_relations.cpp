#include "platform/db/workarea_internal.h"

namespace platform::db {

// ------------------------------------------------------------------------ relations

void WorkArea::setRelation(int childArea, const Value& keyBlock, const std::string& keyText, bool additive) {
  if (!dbf_) return;
  relations_.set({childArea, keyBlock.isBlock() ? keyBlock : toBlock(compile(keyText)), keyText}, additive);
  afterMove();
}

void WorkArea::clearRelations() { relations_.clear(); }

int WorkArea::relationChild(int n) const {
  return relations_.child(n);
}

std::string WorkArea::relationText(int n) const {
  return relations_.text(n);
}

void WorkArea::dropRelationsTo(int childArea) {
  relations_.dropTo(childArea);
}

void WorkArea::tellClients(int code) {
  std::vector<NotifyClient*> copy = clients_;
  for (auto* c : copy)
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c->Notify(kDbNotifyEvent, code);
}

void WorkArea::registerClient(NotifyClient* c) {
  if (c && std::find(clients_.begin(), clients_.end(), c) == clients_.end()) clients_.push_back(c);
}

void WorkArea::deregisterClient(NotifyClient* c) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

}  // namespace platform::db
