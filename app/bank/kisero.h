#pragma once
// The cover sheet that goes with every direct-debit file to the bank: sender, organisation,
// contact, the file's name and date, and the number and total of the debits.

#include <memory>
#include <string>

#include "platform/time/date.h"
#include "proclib/preview/gralist.h"

namespace dorvanw::bank {

// KISERO(file name, file date, count, total): prints "Kisérő lap" through the graphic list
// engine, or as a text list when graphic lists are off.
// A graphic list of the bank tasks, with the standard page header and footer, and its
// normal and emphasised fonts; no list when it could not start.
struct BankList {
  std::shared_ptr<kerno::MyPreview> list;
  int normal = 0, bold = 0;
};
BankList startBankList(kerno::GralistArgs args);

void KISERO(const std::string& fileName, platform::Date fileDate, double count, double total);

}  // namespace dorvanw::bank
