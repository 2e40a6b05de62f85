#pragma once
// The working state of one run of person maintenance, which the chooser, the person form,
// its checks and its saving share: the person worked on, the choice lists of the discount
// and delivery combo boxes, the stored valid-from dates of the four dated settings and
// their earlier-data lines.

#include <string>
#include <utility>
#include <vector>

#include "platform/time/date.h"

namespace dorvanw::persons {

// One choice of a combo box: the text shown and the value stored.
struct DiscountChoice {
  std::string text;
  int value = 0;
};
struct DeliveryChoice {
  std::string text;
  std::string code;
};

struct PersonTask {
  std::string mszsz;     // code of the person worked on
  bool nevvalt = false;  // a modify changed a name: the invoice headers are reindexed at the end
  bool fut = false;      // a check runs: nested checks pass
  std::vector<DiscountChoice> bizktmb;
  std::vector<DeliveryChoice> ebedtmb;
  // Latest stored valid-from dates of fee type, committee discount, delivery, delivery discount.
  platform::Date xerv_tol, xbiztol, xe_tol, xeb_tol;
  // Their earlier-data lines (caption first).
  std::vector<std::string> kor_etk, kor_etk_biz, kor_ebe, kor_ebe_biz;
};

// The five committee-discount choices.
std::vector<DiscountChoice> discountChoices();
// One delivery choice per row of kiszall in record order (the table is opened for the read
// when no area holds it, and closed again then): SEKUL - SESZOV (STR(AR, 4)).
std::vector<DeliveryChoice> deliveryChoices();

// The largest person code (5 digits): 99999.
inline constexpr int kLastPersonCode = 99999;

}  // namespace dorvanw::persons
