#pragma once
// The charge list of a charging run, text form: one block per person taken (name, period,
// one line per charged item, the total), a page per payment class and a heading per meal
// group, the summary of the person counters, and the debits the bank rejected.

#include <memory>
#include <string>
#include <vector>

#include "app/charging/chargerun.h"

namespace kerno {
class DOCUMENT;
}

namespace dorvanw::charging {

class ChargeList {
 public:
  static constexpr const char* kTitle = "Terhelés véglegesítése";
  ChargeList();
  ~ChargeList();
  ChargeList(const ChargeList&) = delete;
  ChargeList& operator=(const ChargeList&) = delete;

  // S_LISTAIR: the item line of a row into the person's lines; a row of quantity 0 gives
  // none. A non-blank suffix makes a supplement or cancellation line with its day.
  void S_LISTAIR(const ListRow& row, const std::string& suffix);
  // The person's block heading (after the addressee and the invoice number).
  void personBlock(const ChargeRun& run, const std::string& fkod, const std::string& ikod, const std::string& group,
                   const std::string& name);
  // The person's item lines and total, printed as one block.
  void personLines(const ChargeRun& run, const std::vector<ListRow>& other);
  void summary(const ChargeRun& run);
  void rejectedStart(bool volt);
  // The lines of one rejected debit: name, identifier, amount, whether it is sent again,
  // its fate mark; otp tells the layout.
  void rejected(bool otp, const std::string& name, const std::string& id, double amount, bool again,
                const std::string& fate);
  // Shows the list (its print dialog) when anything was listed.
  void end();

  bool listed() const { return doc_ != nullptr; }
  int wtetsor = 0;
  Cents wvege = 0;

 private:
  void open();
  std::vector<std::string> fejt_;
  std::vector<std::string> embersor_;
  std::unique_ptr<kerno::DOCUMENT> doc_;
  std::string xfkod_ = "0", xikod_ = "X", fate_ = "XX";
  bool elso_ = true;
  std::string xv_;
};

}  // namespace dorvanw::charging
