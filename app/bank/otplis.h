#pragma once
// The bank's confirmation of the last direct-debit file as a list: every taken-over item with
// the bank's answer (accepted, or the reason of the rejection), before it is posted. It
// reads and prints only.

namespace dorvanw::bank {

inline constexpr const char* kConfirmationTitle = "Lista az Banki visszaigazolásról";
inline constexpr const char* kNothingTakenOver = "A vissaigazolás nincs átvéve vagy már be van építve";

// OTPLIS(): the list of the return waiting in the return table of the organisation's format.
void OTPLIS();

}  // namespace dorvanw::bank
