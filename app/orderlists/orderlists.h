#pragma once
// The fee and order lists reached from the main menu: the amounts payable (LIS_FIZ), the
// order summaries (LIS_OSSZ), the menu costs (LIS_REZS), and the meal tickets that the
// enrolment and ticket task URLAP prints through JEGYLIS.

namespace dorvanw::orderlists {

// Registers LIS_FIZ, LIS_OSSZ and LIS_REZS for the menu texts and gives URLAP its ticket
// printer.
void registerOrderListProcedures();

}  // namespace dorvanw::orderlists
