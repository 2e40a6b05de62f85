#pragma once
// The folder dialog of the bank files: where a copy of a bank file goes and where a return
// file is taken over from. The bank's medium is usually the same folder month after month,
// so the dialog starts in the folder chosen last on this workstation (kept in the program's
// INI file), or in the data directory while none was chosen or that folder is gone.

#include <string>

namespace dorvanw::bank {

// The folder dialog under the title; the folder chosen (remembered for the next time), or
// empty when cancelled.
std::string chooseBankFolder(const std::string& title);

}  // namespace dorvanw::bank
