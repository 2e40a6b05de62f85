#pragma once
// The hand-over of the direct-debits to the bank: the items of the charging run become the
// bank file of the organisation's format with its copy store and cover sheet; the item
// tables and the rejected-debit tables are emptied for the next run.

#include <string>

namespace dorvanw::bank {

// ATAD_OTP(): the menu task "Banknak átadandó adathordozó előállítása".
void ATAD_OTP();

// The items the charging run left for the other bank format than otp says (how many, their
// total, why they wait there); "" when none wait.
std::string otherFormatWaitingText(bool otp);

// The question before the organisation's bank file format is changed (toOtp: to the OTP
// format) while items of the other format wait: how many, and what the change does to
// them; "" when none wait.
std::string formatChangeQuestion(bool toOtp);

// Offers copies of a finished bank file on another folder until the user declines or one
// is made; the copy store stays behind.
void offerCopy(const std::string& path);

}  // namespace dorvanw::bank
