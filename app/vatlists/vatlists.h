#pragma once
// The VAT and payment lists reached from the main menu (LIS_AFA) and the monthly VAT statement by invoices (LIS_AFA2).

namespace dorvanw::vatlists {

// Registers LIS_AFA and LIS_AFA2 for the menu texts.
void registerVatListProcedures();

}  // namespace dorvanw::vatlists
