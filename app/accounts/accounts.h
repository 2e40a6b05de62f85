#pragma once
// The account lists and reminders reached from the main menu: the unpaid-invoice list and
// the reminder letters (LISKINEM).

namespace dorvanw::accounts {

// Registers LISKINEM for the menu texts.
void registerAccountProcedures();

}  // namespace dorvanw::accounts
