#pragma once
// The cover sheet that goes with every direct-debit file to the bank: sender, organisation,
// contact, the file's name and date, and the number and total of the debits.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/time/date.h"
#include "proclib/preview/gralist.h"

namespace kerno {
class DOCUMENT;
}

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

// A text list of the bank tasks, 77 wide, with the heading lines: fill adds the lines, then
// the print dialog shows it. The version mark stays off its pages and comes back after.
void showBankTextList(const std::string& title, const std::vector<std::string>& heading,
                      const std::function<void(kerno::DOCUMENT&)>& fill);

void KISERO(const std::string& fileName, platform::Date fileDate, double count, double total);

}  // namespace dorvanw::bank
