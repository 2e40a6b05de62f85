#pragma once
// Rows of the program's own tables that come with the installation (data/fizmod.txt,
// data/cikk.txt): put into the table at start while it has no row at all, so a new data
// directory has its payment modes and system articles and an existing one keeps its own.

#include <string>
#include <vector>

namespace dorvanw::datadict {

// A start's look at a table it fills once: opens it shared in the lowest free work area, so
// that no start waits for another workstation that has it open. True when the table is
// empty, also under its file lock, which the caller keeps while it appends (ADD_REC with
// keepLocks) and then lets go and closes the area; false with the area closed again.
bool openEmptyToFill(const std::string& table);

// For each delivered row file of installDir whose table is empty: appends its rows through
// the table's indexes. The tables seeded.
std::vector<std::string> seedInstallRows(const std::string& installDir);

// Earlier installations delivered the payment modes 3 and 4 with each other's names
// ("Átutalás" and "Postai csekk"), while the program has always treated code 3 as the
// postal cheque. A fizmod whose rows 3 and 4 still hold exactly those two names gets them
// put right, each name with the bank days set for it; a row renamed since is left alone,
// and so is the pair. Done under a file lock of fizmod, which another workstation may hold
// open: when the lock cannot be had the next start does it. Returns the text telling the
// user about the persons already on those two codes ("" when nothing changed or no person
// pays by either).
std::string correctSwappedPaymentModes();

}  // namespace dorvanw::datadict
