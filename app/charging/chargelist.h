#pragma once
// The charge list of a charging run: one block per person taken (name, period, one line per
// charged item, the total), a page per payment class and a heading per meal group, the
// summary of the person counters, and the debits the bank rejected. The program's list
// setting chooses the form: pages drawn for the preview window, or a text list for its
// print dialog.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/charging/chargerun.h"
#include "proclib/preview/mypreview.h"

namespace kerno {
class DOCUMENT;
}

namespace dorvanw::charging {

// The heading of the summary's counter columns: the payment modes' names, each ending where
// its column of 13 (the first beginning after `from` characters) ends, the label at the
// start of the last line. A name longer than its column breaks between words onto the lines
// above it; no name is cut.
std::vector<std::string> paymentModeHeading(const std::string& label, const std::array<std::string, 4>& names,
                                            std::size_t from);

class ChargeList {
 public:
  static constexpr const char* kTitle = "Terhelés véglegesítése";
  static constexpr const char* kTrialTitle = "Terhelések próbajegyzéke";
  // The run's list, or the trial list (its own title, dots and rules); the form follows
  // pub_graflist.
  explicit ChargeList(bool trial = false);
  ~ChargeList();
  ChargeList(const ChargeList&) = delete;
  ChargeList& operator=(const ChargeList&) = delete;

  // S_LISTAIR: the item line of a row into the person's lines; a row of quantity 0 gives
  // none. A non-blank suffix makes a supplement or cancellation line with its day.
  void S_LISTAIR(const ListRow& row, const std::string& suffix);
  // The person's block heading: the payment mode's name by its code, the page per payment
  // class and the heading per meal group, then the name and what follows it (the period, the
  // trial's person code, the missing-addressee note).
  void personBlock(const std::array<std::string, 4>& fmodnev, const std::string& fkod, const std::string& wfkod,
                   const std::string& ikod, const std::string& group, const std::string& name,
                   const std::string& detail);
  // The item lines of the per-menu tallies, side by side per menu, then the other rows.
  void itemLines(const ChargeRun& run, const std::vector<ListRow>& other);
  void itemLines(const std::vector<MenuRow>& tmb, const std::vector<MenuRow>& ptmb, const std::vector<MenuRow>& ltmb,
                 const std::vector<ListRow>& other, const std::vector<platform::Date>& earlierDays);
  // The whole block of a person of the run: heading, item lines, total.
  void person(const std::array<std::string, 4>& fmodnev, const PersonListing& p);
  // The total line (always with the no-charge mark when not charged, else from two item
  // lines on) and the block printed as one.
  void closeBlock(bool charged);
  // The summary lines after a blank line, when anything was listed.
  void summary(const std::vector<std::string>& lines);
  // The rejected debits' section: its heading, and a new page at its first debit when
  // anything was listed before.
  void rejectedStart(bool volt);
  // The lines of one rejected debit: name, identifier, amount, whether it is sent again,
  // its fate mark; otp tells the layout.
  void rejected(bool otp, const std::string& name, const std::string& id, double amount, bool again,
                const std::string& fate);
  void rejected(const RejectedListing& r) { rejected(r.otp, r.name, r.id, r.amount, r.again, r.fate); }
  // Shows the list (the preview window or the print dialog) when anything was listed.
  void end();

  bool graphic() const { return obi_ != nullptr; }
  int wtetsor = 0;
  Cents wvege = 0;

 private:
  void open();
  // S_LISTAIR's line from the row's parts (the menu tallies' rows are no list rows).
  void itemLine(bool care, std::string_view text, double quantity, Cents total, platform::Date day,
                std::string_view suffix);
  void printBlock();
  void beginRejectedPage();
  bool rejectedPage_ = false;
  bool trial_;
  // Graphic form: the drawing object, its fonts, its heading rows and the kind of the line
  // printed last with the extent of the name.
  std::shared_ptr<kerno::MyPreview> obi_;
  int fsormb_ = 0, fsormbi_ = 0, fsorc_ = 0, fsorcb_ = 0, fsorcs_ = 0;
  std::vector<kerno::MyPreview::HeaderRow> fejg_;
  char etip_ = 'X';
  std::array<double, 4> kezdet_{};
  bool volt_ = false;
  std::vector<std::string> fejt_;
  // The mode's name and the group fejt_'s lines 1 and 5 were last made of (while kept).
  bool headingKept_ = false;
  std::string headMode_, headIkod_, headGroup_;
  // The lines of the person's block, one after the other in a buffer that keeps its room
  // from person to person; a line is added to at the end while it is the last.
  class Lines {
   public:
    std::string& add() {
      starts_.push_back(text_.size());
      return text_;
    }
    void add(std::string_view line) { add().append(line); }
    std::string& last() { return text_; }
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](std::size_t i) const {
      const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
      return std::string_view(text_).substr(starts_[i], end - starts_[i]);
    }
    void clear() {
      text_.clear();
      starts_.clear();
    }

   private:
    std::string text_;
    std::vector<std::size_t> starts_;
  };
  Lines embersor_;
  std::unique_ptr<kerno::DOCUMENT> doc_;
  std::string xfkod_ = "0", xikod_ = "X", fate_ = "XX";
  bool elso_ = true;
  std::string xv_;
};

}  // namespace dorvanw::charging
