/*
 * Spells a whole amount in Hungarian by cutting twelve digits into four groups of three, joining
 * table words for each group and then correcting the forms of ten and twenty in the finished text.
 */
#include "proclib/syssvc/betuszam.h"

#include <array>
#include <cmath>

#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace kerno {

namespace {

using Words = std::array<const char*, 9>;
// The three word tables are indexed by digit minus one, so a zero digit must be skipped before the
// lookup.
const Words wegyes{"EGY", "KETTŐ", "HÁROM", "NÉGY", "ÖT", "HAT", "HÉT", "NYOLC", "KILENC"};
const Words wtizes{"TIZEN", "HUSZON", "HARMINC", "NEGYVEN", "ÖTVEN", "HATVAN", "HETVEN", "NYOLCVAN", "KILENCVEN"};
const Words wszazas{"EGYSZÁZ",  "KETTŐSZÁZ", "HÁROMSZÁZ", "NÉGYSZÁZ",  "ÖTSZÁZ",
                    "HATSZÁZ", "HÉTSZÁZ",   "NYOLCSZÁZ", "KILENCSZÁZ"};
const std::array<const char*, 4> wcsop{"MILLIÁRD-", "MILLIÓ-", "EZER-", ""};

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string BETUSZAM(double n) {
  const double amount = std::trunc(std::fabs(n));
  if (amount == 0) return "nulla";
  // Written as a negation so that NaN is turned away too; larger amounts would not fit the twelve
  // digits below.
  if (!(amount < 1e12)) return {};
  const std::string digits = platform::STRZERO(amount, 12);

  std::string text;
  for (int g = 0; g < 4; ++g) {
    const char* d = digits.c_str() + 3 * g;
    // An empty group loses its group word too: 1000000 gives "EGYMILLIÓ" with no "EZER".
    if (d[0] == '0' && d[1] == '0' && d[2] == '0') continue;
    if (d[0] != '0') text += wszazas[d[0] - '1'];
    if (d[1] != '0') text += wtizes[d[1] - '1'];
    if (d[2] != '0') text += wegyes[d[2] - '1'];
    text += wcsop[g];
  }

  // Before a group word ten and twenty take their free forms.
  for (const char* group : {"EZER", "MILLIÓ", "MILLIÁRD"}) {
    // 10000 is first "TIZENEZER-" and becomes "TÍZEZER-"; 21500 stays "HUSZONEGYEZER-ÖTSZÁZ", as a
    // digit word stands between.
    text = platform::STRTRAN(text, std::string("TIZEN") + group, std::string("TÍZ") + group);
    text = platform::STRTRAN(text, std::string("HUSZON") + group, std::string("HÚSZ") + group);
  }
  // At the end they are written without the accent.
  if (endsWith(text, "TIZEN")) text.resize(text.size() - 2);
  if (endsWith(text, "HUSZON")) text.resize(text.size() - 2);
  // A hyphen is left at the end when the last group is zero, as in "EGYEZER-" for 1000.
  if (endsWith(text, "-")) text.pop_back();
  return text;
}

}  // namespace kerno
