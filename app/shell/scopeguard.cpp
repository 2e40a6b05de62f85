#include "app/shell/scopeguard.h"

#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"

namespace dorvanw::shell {

SelectedAreaGuard::SelectedAreaGuard() : area_(platform::db::SELECT()) {}
SelectedAreaGuard::~SelectedAreaGuard() { platform::db::DBSELECTAREA(area_); }

PublicSwap::PublicSwap(std::string name, platform::Value value)
    : name_(std::move(name)), old_(platform::memvarGet(name_).value_or(platform::Value())) {
  platform::setPub(name_, std::move(value));
}
PublicSwap::~PublicSwap() { platform::setPub(name_, old_); }

}  // namespace dorvanw::shell
