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
// text and the file name, for giro the stored debit date (and in file the name of the file
// it came in, for the posting's boxes). The bank's confirmation list
// prints the giro rows the same way under its own title, a blank row after the date.
struct PostingListHead {
  bool otp = true;
  std::string date, file;
  std::string title = kPostingTitle;
  bool blankAfterDate = false;
  // The graphic list runs the status-bar progress from before its list is started (the
  // confirmation list), else from after (the posting list, whose list is prepared before
  // the posting and only drawn after it).
  bool progressBeforeList = false;
};

// The heading of the return waiting in the return table (the first row in record order
// carries the file's data); call before the posting empties it.
PostingListHead postingListHead();

// Shows the list of the rows (preview or print dialog). A giro row whose remark begins
// with "OK" counts as accepted.
void printPostingList(const PostingListHead& head, const PostingRows& rows);

}  // namespace dorvanw::bank
