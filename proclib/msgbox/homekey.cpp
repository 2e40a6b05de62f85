#include "proclib/msgbox/homekey.h"

#include <memory>

#include "classlib/xbrowse/xbrowse.h"
#include "platform/gui/keys.h"

namespace kerno {

namespace key = platform::gui::key;

platform::Value HOMEKEY(const platform::Value& keyCode, const platform::ObjectPtr& browse,
                        const platform::Value& array) {
  // The grid shows the array row for row, so its first and last rows are the array's.
  (void)array;
  auto* grid = dynamic_cast<vexa2::xgrid::kvXBrowse*>(browse.get());
  if (!grid) return {};
  const int k = keyCode.isNumber() ? static_cast<int>(keyCode.num()) : 0;
  if (k == key::ctrl(key::PgUp)) {
    grid->goTop();
    grid->RefreshAll();
  } else if (k == key::ctrl(key::PgDn)) {
    grid->goBottom();
    grid->RefreshAll();
  }
  if (k != key::Backspace) grid->ResetSearch();
  return {};
}

}  // namespace kerno
