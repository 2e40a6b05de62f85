#pragma once
// The code proposed for a new row of a master table whose codes are numbers with leading
// zeros (meal groups, invoice addressees).

namespace dorvanw {

// In the selected work area: the first number not used above the lowest code, counting up
// through the run of consecutive codes that starts at the lowest one (1 for an empty
// table); numbers below the lowest code are not proposed. The code field is read in index
// order 1; the area's order and record are the same afterwards.
double nextFreeCode(const char* codeField);

}  // namespace dorvanw
