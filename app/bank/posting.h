#pragma once
// The posting of a taken-over bank return: every debited item becomes a payment of type "1"
// on the person's unpaid invoice of the same total in the current year and in the person's
// totals; every rejected item waits with its reason in the rejected-debit table for the
// next charging run. Each item's writes are one unit of the billing journal ending with the
// item marked deleted, so a posting cut short is undone item-wise and finished by the next.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/dates.h"

namespace dorvanw::bank {

// One row of the posting list: person code, name, account, amount, remark, site, group,
// and the bank's result code ("00" collected), which the giro list is ordered by.
struct PostingRow {
  std::string code, name, account;
  double amount = 0;
  std::string remark, site, group, result;
};

// The rows of a posting list in posting order. A long return's rows go to a scratch file a
// block of a few thousand at a time (one block stays in memory, and the one read last), so
// that what a posting holds does not grow with the return; they are read back by number
// or in order. A scratch file that cannot be written keeps the rows in memory instead.
class PostingRows {
 public:
  PostingRows() = default;
  // Rows made by hand (a list of a table's rows).
  PostingRows(std::vector<PostingRow> rows);  // NOLINT(google-explicit-constructor)
  PostingRows(std::initializer_list<PostingRow> rows) : PostingRows(std::vector<PostingRow>(rows)) {}
  ~PostingRows();
  PostingRows(PostingRows&& other) noexcept;
  PostingRows& operator=(PostingRows&& other) noexcept;
  PostingRows(const PostingRows&) = delete;
  PostingRows& operator=(const PostingRows&) = delete;

  void push_back(const PostingRow& row) {
    push(row.code, row.name, row.account, row.amount, row.remark, row.site, row.group, row.result);
  }
  // A row of these fields, as push_back of a row of them.
  void push(std::string_view code, std::string_view name, std::string_view account, double amount,
            std::string_view remark, std::string_view site, std::string_view group, std::string_view result);
  std::size_t size() const { return spooled_ + tailRows_ + rows_.size(); }
  bool empty() const { return size() == 0; }
  // Row i; the reference holds until the next row is asked for.
  const PostingRow& operator[](std::size_t i) const;
  const PostingRow& back() const { return (*this)[size() - 1]; }

  class iterator {
   public:
    iterator(const PostingRows* rows, std::size_t i) : rows_(rows), i_(i) {}
    const PostingRow& operator*() const { return (*rows_)[i_]; }
    const PostingRow* operator->() const { return &**this; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const PostingRows* rows_;
    std::size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

  // Rows a block of the scratch file holds.
  static constexpr std::size_t kBlock = 4096;

 private:
  // The rows after the spooled ones go to the scratch file as one block; false when they cannot.
  bool spool();
  // The rows of a block's bytes, appended to out; false where the bytes end inside a row.
  static bool readBlock(std::string_view bytes, std::vector<PostingRow>& out);
  int fd_ = -1;               // the scratch file, -1 before the first block
  bool spoolFailed_ = false;  // rows stay in memory from then on (rows_)
  std::size_t spooled_ = 0;   // the rows in the scratch file, whole blocks
  std::vector<std::uint64_t> blockAt_;  // each block's offset there, and the file's end
  // The rows after them: as the block's bytes they will be written as (kept from block to
  // block, so that the heap does not gather half a megabyte's chunks each time), or, once a
  // write failed, as rows.
  std::string tail_;
  std::size_t tailRows_ = 0;
  std::vector<PostingRow> rows_;
  mutable std::vector<PostingRow> read_;  // the block read last
  mutable std::size_t readBlock_ = SIZE_MAX;
};

// The remark of an executed item kept in the return table for a later posting, before why.
inline constexpr const char* kKeptBack = "nincs beépítve: ";
// A collected item that no debit or invoice of ours takes: its row's remark, then a row
// with the key sought (the addressee code and the year), then a row that says the money
// was collected and is kept in the debit records for the clerk to settle (kUnmatched).
inline constexpr const char* kNotFound = "nem találom v. már beépítve";
inline constexpr const char* kUnmatched = "beszedve, a terhelések nyilvántartásában megtartva: rendezendő";
// The row after a refused item's: what the fate mark the posting gave it does (OTP: sent
// again by the next file; giro: left to be paid in cash) and where it is changed.
std::string rejectedFateText(bool otp);
// Whether a row only goes on with the row before it (a key sought, what the program adds):
// no person, no amount.
bool continuationRow(const PostingRow& r);
// Whether a row is of an item the bank collected.
bool collectedRow(const PostingRow& r);
// What the user reads after such items of the return (its file's name): which payers, how
// much, and what to do ("" when none).
std::string unmatchedText(const PostingRows& rows, const std::string& returnName);
// What the user reads after a posting that kept items back ("" when none was).
std::string keptBackText(const PostingRows& rows);

// The return waiting in the return table: its name, when it was taken over, and the date of
// the file it answers.
struct ReturnHead {
  std::string name;
  platform::Date date;
  platform::Date fileDate;
};
ReturnHead takenOverHead(bool otp);

inline constexpr const char* kPostingResumed = "A legutóbbi beépítés félbeszakadt, most befejezem.";

// Posts the items of the return table of the organisation's format and empties it; the
// caller holds the protected-task lock and has asked the user. Undoes the open unit of a
// posting cut short first (telling the user). Returns the list rows in posting order.
// An invoice that another workstation paid or cancelled after the posting read it is not
// paid again: its item's row says so ("közben kifizették", "közben sztornózták").
// A write that fails (a full disk, say) stops the posting: its open batch is undone at
// once, what earlier batches posted stays, and no rows come back; the message (what
// failed, what stays, what to do) goes to *failure, or is shown without one.
PostingRows postConfirmedDebits(std::string* failure = nullptr);

// The most items one batch of the posting takes (one unit, its files synced once at its
// end); tests make short batches.
int& postingBatchItems();

// Called when the posting has chosen an item's invoice, before it locks it and reads it
// again; tests change the invoice from another workstation there.
std::function<void()>& onInvoiceChosen();

// OTPEPIT(): the posting as a menu task, under the protected-task lock, after the user's
// yes; nothing is written for an empty return table or a no.
void OTPEPIT();

}  // namespace dorvanw::bank
