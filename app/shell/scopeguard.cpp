/*
 * Remembers the selected work area on construction and selects it again on destruction.
 */
#include "app/shell/scopeguard.h"

#include "platform/db/dbfuncs.h"

namespace dorvanw::shell {

SelectedAreaGuard::SelectedAreaGuard() : area_(platform::db::SELECT()) {}
SelectedAreaGuard::~SelectedAreaGuard() { platform::db::DBSELECTAREA(area_); }

}  // namespace dorvanw::shell
