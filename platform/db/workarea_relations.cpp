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

}  // namespace platform::db
