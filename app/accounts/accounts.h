#pragma once
// The account lists and reminders reached from the main menu: the issued-invoice list
// (LISSZLA), the unpaid-invoice list and the reminder letters (LISKINEM).

namespace dorvanw::accounts {

// Registers LISSZLA, LISKINEM and LISFOLY for the menu texts.
void registerAccountProcedures();

}  // namespace dorvanw::accounts
