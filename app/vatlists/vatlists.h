#pragma once
// The VAT and payment lists reached from the main menu (LIS_AFA).

namespace dorvanw::vatlists {

// Registers LIS_AFA for the menu texts.
void registerVatListProcedures();

}  // namespace dorvanw::vatlists
