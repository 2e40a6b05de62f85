#include "platform/db/marksacross.h"

#include <utility>

#include "platform/db/workarea_internal.h"

namespace platform::db {

MarksAcrossUnits::MarksAcrossUnits() : outermost_(marksAcross == nullptr) {
  if (outermost_) marksAcross = this;
}

void MarksAcrossUnits::end() {
  if (!std::exchange(outermost_, false)) return;
  marksAcross = nullptr;
  std::lock_guard<std::mutex> lock(marksMutex);
  for (auto& [area, m] : areaMarks()) {
    if (m.owedTo != this) continue;
    m.owedTo = nullptr;
    // A clear the disk refuses leaves the byte set (settle tells nothing): a mark too many.
    if (!m.stuck) m.mark.settleOwed();
  }
}

}  // namespace platform::db
