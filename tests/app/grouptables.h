#pragma once
// The tables the group order tasks work with, opened as their menu items open them: the day
// orders and billing lines to write, the fees, groups, menus and group menus to read, and
// the persons in group order, selected at the top.

#include "app/common/codelookup.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "proclib/table/nyit.h"

namespace apptest {

inline void openGroupOrderTables() {
  using platform::Value;
  kerno::NYIT(Value(0), "igtorzs");
  kerno::NYIT(Value(0), "inka");
  kerno::NYIT(Value(0), "TERITFT", std::nullopt, std::nullopt, true);
  dorvanw::NYIT_EXTRA(Value(0), "igenylo", false, std::nullopt, true);
  dorvanw::NYIT_EXTRA(Value(0), "MENU", false, std::nullopt, true);
  kerno::NYIT(Value(0), "igmenu", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  platform::db::DBSETORDER(2);
  platform::db::DBGOTOP();
}

}  // namespace apptest
