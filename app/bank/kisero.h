#pragma once
// The cover sheet that goes with every direct-debit file to the bank: sender, organisation,
// contact, the file's name and date, and the number and total of the debits.

#include <string>

#include "platform/time/date.h"

namespace dorvanw::bank {

// KISERO(file name, file date, count, total): prints "Kisérő lap" through the graphic list
// engine, or as a text list when graphic lists are off.
void KISERO(const std::string& fileName, platform::Date fileDate, double count, double total);

}  // namespace dorvanw::bank
