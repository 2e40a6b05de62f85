#pragma once
// Billing helpers that index keys call by name, so they must be registered with the
// evaluator before any index of the billing tables is built or opened.

#include <string>

namespace platform::db {
class WorkArea;
}

namespace dorvanw {

// INDI6(): for the current billing line, " " when it is finished (UTALT empty, ZARVA
// "*", TADAG equal to STADAG), "K" otherwise (something still to charge).
std::string INDI6();
// The same of the current record of a, without the text: true for "K".
bool lineOpen(const platform::db::WorkArea& a);

// Registers the functions the installed index keys use (INDI6), and with them the shared
// helpers that menu call texts, enabling expressions and grid blocks call by name
// (JIXSEEK, CSTF, NUMMASK, HONAPNEV, MAGYARNAP, SZINT, ADOAZJEL, TAJELL, INDI5,
// REV_HIBA), so that all are there from the first step of the start. Safe to call again.
void registerKeyFunctions();

}  // namespace dorvanw
