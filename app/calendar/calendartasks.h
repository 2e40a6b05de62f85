#pragma once
// The menu tasks of the calendar, the system constants, the program's code tables, the
// monthly corrections and the meal menus, reached by name from the menu table.

namespace dorvanw::calendar {

// Registers UNAPT, ALLANDOK, KODJAV, KORIGAL and MENUMOD for the menu texts.
void registerCalendarProcedures();

}  // namespace dorvanw::calendar
