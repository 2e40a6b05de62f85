#pragma once
// The menu tasks of the meal groups, their menus, the fee rates, the payment modes, the
// goods and services and the group moves, reached by name from the menu table.

namespace dorvanw::groups {

// Registers TERDIJ, CSOPMOD, IGMENU, FMOD, CIKKEK and ATHELY for the menu texts.
void registerGroupProcedures();

}  // namespace dorvanw::groups
