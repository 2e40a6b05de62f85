#pragma once
// The list of a posting of confirmed debits: every handled item with its remark, for OTP
// plain in posting order, for giro by site and meal group with each site's totals. Graphic
// or text as pub_graflist says.

#include <string>
#include <vector>

#include "app/bank/posting.h"

namespace dorvanw::bank {

inline constexpr const char* kPostingTitle = "Visszaigazolt terhelések beépítése";

// What the list's heading shows of the taken-over return: for OTP the file date as date
// text and the file name, for giro the stored debit date.
struct PostingListHead {
  bool otp = true;
  std::string date, file;
};

// The heading of the return waiting in the return table (the first row in record order
// carries the file's data); call before the posting empties it.
PostingListHead postingListHead();

// Shows the list of the rows (preview or print dialog).
void printPostingList(const PostingListHead& head, const std::vector<PostingRow>& rows);

}  // namespace dorvanw::bank
