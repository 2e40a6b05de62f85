#pragma once
// The billing journal (journalfile.h) as a copy of the data and its restore see it.

#include <string>

namespace dorvanw::journal {

// Keeps the billing tasks of every workstation still while a copy of the data is taken:
// while it is held no unit opens and no broken one is undone (those wait), and it is had
// only once no living process has a unit open, so the tables and the journal copied under
// it hold every unit either whole or, for a process that died, as the journal tells.
class BillingHold {
 public:
  BillingHold() = default;
  ~BillingHold() { release(); }
  BillingHold(const BillingHold&) = delete;
  BillingHold& operator=(const BillingHold&) = delete;
  // Waits up to `waitMs` for the units of living processes to close; false when one
  // stayed open (nothing is held then). The journal is made, empty, when missing.
  bool take(int waitMs);
  void release();
  // The journal's bytes as they stand under the hold.
  std::string contents() const;

 private:
  int fd_ = -1;
};

// What is wrong with a journal file that is to be put in place of the journal ("" when
// nothing): every whole line must be one the billing tasks write, naming tables by plain
// names, and the file text without NUL bytes. A journal that cannot be opened or read is
// no answer: kerno::FileFailedError with the file and the cause.
std::string journalFault(const std::string& file);

}  // namespace dorvanw::journal
