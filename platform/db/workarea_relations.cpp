/*
 * Stores the relations from a parent area to its children, moves the children to match the
 * parent's record, and passes event codes to an area's clients. setRelation ends in afterMove, as
 * the area's own moves do.
 */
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

void Relations::moveChildren(Workspace* ws, WorkArea& parent) const {
  for (const auto& r : list_) {
    WorkArea* child = ws ? ws->area(r.child) : nullptr;
    if (!child || child == &parent) continue;
    // With no parent record there is no key, so the child goes to its phantom.
    if (parent.eof()) {
      child->goTo(0);
      child->setFound(false);
      continue;
    }
    // With an order the child seeks this key; without one, key 12 means record 12.
    Value k = parent.evalHere(r.keyBlock);
    if (child->order() > 0) child->seek(k, false);
    else child->goTo(static_cast<long>(k.numOr(0)));
  }
}

// ------------------------------------------------------------------------ clients

void AreaClients::tellEach(int code) {
  // Notify may change list_: the copy keeps the loop valid, and clients removed meanwhile are
  // skipped.
  const std::vector<NotifyClient*> copy = list_;
  for (auto* c : copy)
    if (std::find(list_.begin(), list_.end(), c) != list_.end()) c->Notify(kDbNotifyEvent, code);
}

}  // namespace platform::db
