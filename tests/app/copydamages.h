#pragma once
// The ways the rows of a whole copy of a bank file (its header, two items or more, its
// trailer) are made into a copy that its format does not close, past its row count: a row of
// another kind where the header, an item or the trailer stands, the trailer gone, its item
// count or total not the items', or no item above 0 Ft (of which the hand-over makes no file).

#include <functional>
#include <string>
#include <vector>

namespace apptest {

struct CopyDamage {
  const char* what;
  std::function<void(std::vector<std::string>& rows, bool otp)> apply;
};

inline std::vector<CopyDamage> copyDamages() {
  // The kind a row begins with replaced by another format kind's.
  const auto kind = [](std::string& row, bool otp, const char* otpKind, const char* giroKind) {
    row.replace(0, otp ? 5 : 2, otp ? otpKind : giroKind);
  };
  // One digit of a number place of the trailer changed (its last, from 0).
  const auto digit = [](std::string& row, std::size_t at) { row[at] = row[at] == '9' ? '8' : char(row[at] + 1); };
  // The trailer's count and total 0 (the hand-over makes no file of no item above 0 Ft).
  const auto none = [](std::vector<std::string>& rows, bool otp) {
    rows.back().replace(otp ? 49 : 2, otp ? 7 : 6, std::string(otp ? 7 : 6, '0'));
    rows.back().replace(otp ? 56 : 9, otp ? 14 : 15, std::string(otp ? 14 : 15, '0'));
  };
  return {
      {"the header of the trailer's kind", [=](auto& rows, bool otp) { kind(rows.front(), otp, "88888", "03"); }},
      {"an item of the header's kind", [=](auto& rows, bool otp) { kind(rows[1], otp, "80102", "01"); }},
      {"the trailer gone", [](auto& rows, bool) { rows.pop_back(); }},
      {"the trailer of the header's kind", [=](auto& rows, bool otp) { kind(rows.back(), otp, "80102", "01"); }},
      {"the trailer's count not the items'", [=](auto& rows, bool otp) { digit(rows.back(), otp ? 55 : 7); }},
      {"the trailer's total not the items'", [=](auto& rows, bool otp) { digit(rows.back(), otp ? 69 : 23); }},
      {"no item, the trailer 0 of 0 Ft", [=](auto& rows, bool otp) {
         rows.erase(rows.begin() + 1, rows.end() - 1);
         none(rows, otp);
       }},
      {"every item 0 Ft, the trailer 0 of 0 Ft", [=](auto& rows, bool otp) {
         for (std::size_t k = 1; k + 1 < rows.size(); ++k)
           rows[k].replace(otp ? 12 : 16, otp ? 14 : 10, std::string(otp ? 14 : 10, '0'));
         none(rows, otp);
       }},
  };
}

}  // namespace apptest
