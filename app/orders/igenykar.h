#pragma once
// IGENYKAR, the main-menu task of the per-person order calendar: a period once, then person
// after person the calendar of the person's orders until the chooser is left.

#include "app/orders/igenytask.h"

namespace dorvanw::orders {

// What loading a chosen person ends with.
enum class LoadResult { Ready, Deleted, EndTask };

// Loads the person current in atorzs into the task: group, fee-type history, closing limit,
// the group's menus and the order grid, with the task's messages. The period, alapnap and
// f_fonap must be set. Deleted: the person is marked deleted (the chooser comes again);
// EndTask: a menu with wrong meal letters or a group without menus.
LoadResult loadPerson(OrderTask& t);

// Reads the menu table (from its first record, or from where it stands) up to the first menu
// with empty or wrong meal letters, which it reports; false then.
bool menusHaveLetters(bool fromTop = true);

// The menu procedure; returns nothing.
void IGENYKAR();

// Registers the order tasks for the menu texts (IGENYKAR, CSOPIGKAR, CSOPIGUJ, IGENY_LIS,
// IGTAKARIT).
void registerOrderProcedures();

}  // namespace dorvanw::orders
