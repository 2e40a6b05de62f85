/*
 * Walks the relations in the order they were set, evaluating a key only while the parent is not
 * past its end.
 */
#include "platform/db/relations.h"

#include "platform/db/workarea.h"
#include "platform/db/workspace.h"

namespace platform::db {

void Relations::moveChildren(Workspace* ws, WorkArea& parent) const {
  for (const auto& r : list_) {
    WorkArea* child = ws ? ws->area(r.child) : nullptr;
    if (!child || child == &parent) continue;
    if (parent.eof()) {
      child->goTo(0);
      child->setFound(false);
      continue;
    }
    Value k = parent.evalHere(r.keyBlock);
    // With no order, a key that holds no number becomes goTo(0), as for a parent past its end.
    if (child->order() > 0) child->seek(k, false);
    else child->goTo(static_cast<long>(k.numOr(0)));
  }
}

}  // namespace platform::db
