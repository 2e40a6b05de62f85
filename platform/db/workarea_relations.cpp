#include "platform/db/workarea_internal.h"

namespace platform::db {

// ------------------------------------------------------------------------ relations

void WorkArea::setRelation(int childArea, const Value& keyBlock, const std::string& keyText, bool additive) {
  if (!dbf_) return;
  if (!additive) relations_.clear();
  Relation r;
  r.child = childArea;
  r.keyBlock = keyBlock.isBlock() ? keyBlock : toBlock(compile(keyText));
  r.keyText = keyText;
  relations_.push_back(std::move(r));
  afterMove();
}

void WorkArea::clearRelations() { relations_.clear(); }

int WorkArea::relationChild(int n) const {
  if (n < 1 || n > static_cast<int>(relations_.size())) return 0;
  return relations_[static_cast<std::size_t>(n - 1)].child;
}

std::string WorkArea::relationText(int n) const {
  if (n < 1 || n > static_cast<int>(relations_.size())) return {};
  return relations_[static_cast<std::size_t>(n - 1)].keyText;
}

void WorkArea::dropRelationsTo(int childArea) {
  relations_.erase(std::remove_if(relations_.begin(), relations_.end(),
                                  [&](const Relation& r) { return r.child == childArea; }),
                   relations_.end());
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
