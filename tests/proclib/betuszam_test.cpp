// Amounts in Hungarian words, as invoices and the postal cheque print them.

#include <gtest/gtest.h>

#include "proclib/syssvc/betuszam.h"

namespace {

// Holds kerno::BETUSZAM to a table of amounts and the exact words wanted for each, then to amounts
// that are negative, fractional or too large.
struct Case {
  double amount;
  const char* words;
};

TEST(Betuszam, SpellsAmounts) {
  // Ten and twenty are spelled by what follows them: 10 gives TIZ and 20 HUSZ at the end of the
  // number, but 10000 gives TÍZEZER and 20000 HÚSZEZER. A hyphen joins two groups only when
  // something follows the higher one, so 2000 is KETTŐEZER and 2001 KETTŐEZER-EGY.
  const Case cases[] = {
      {0, "nulla"},
      {1, "EGY"},
      {2, "KETTŐ"},
      {10, "TIZ"},
      {11, "TIZENEGY"},
      {20, "HUSZ"},
      {21, "HUSZONEGY"},
      {30, "HARMINC"},
      {99, "KILENCVENKILENC"},
      {100, "EGYSZÁZ"},
      {101, "EGYSZÁZEGY"},
      {110, "EGYSZÁZTIZ"},
      {120, "EGYSZÁZHUSZ"},
      {200, "KETTŐSZÁZ"},
      {999, "KILENCSZÁZKILENCVENKILENC"},
      {1000, "EGYEZER"},
      {1001, "EGYEZER-EGY"},
      {1010, "EGYEZER-TIZ"},
      {1020, "EGYEZER-HUSZ"},
      {1500, "EGYEZER-ÖTSZÁZ"},
      {2000, "KETTŐEZER"},
      {2001, "KETTŐEZER-EGY"},
      {10000, "TÍZEZER"},
      {10010, "TÍZEZER-TIZ"},
      {11000, "TIZENEGYEZER"},
      {20000, "HÚSZEZER"},
      {21000, "HUSZONEGYEZER"},
      {110000, "EGYSZÁZTÍZEZER"},
      {120000, "EGYSZÁZHÚSZEZER"},
      {123456, "EGYSZÁZHUSZONHÁROMEZER-NÉGYSZÁZÖTVENHAT"},
      {1000000, "EGYMILLIÓ"},
      {1000001, "EGYMILLIÓ-EGY"},
      {1001000, "EGYMILLIÓ-EGYEZER"},
      {10000000, "TÍZMILLIÓ"},
      {20000000, "HÚSZMILLIÓ"},
      {20020020, "HÚSZMILLIÓ-HÚSZEZER-HUSZ"},
      {1000000000, "EGYMILLIÁRD"},
      {10000000000, "TÍZMILLIÁRD"},
      {20000000000, "HÚSZMILLIÁRD"},
      {21000000000, "HUSZONEGYMILLIÁRD"},
      {999999999999, "KILENCSZÁZKILENCVENKILENCMILLIÁRD-KILENCSZÁZKILENCVENKILENCMILLIÓ-"
                     "KILENCSZÁZKILENCVENKILENCEZER-KILENCSZÁZKILENCVENKILENC"},
  };
  for (const Case& c : cases) EXPECT_EQ(kerno::BETUSZAM(c.amount), c.words) << c.amount;
}

TEST(Betuszam, OutsideTheCallersRange) {
  EXPECT_EQ(kerno::BETUSZAM(-1500), "EGYEZER-ÖTSZÁZ");  // the sign is ignored
  EXPECT_EQ(kerno::BETUSZAM(10.99), "TIZ");              // the fraction is dropped
  EXPECT_EQ(kerno::BETUSZAM(0.5), "nulla");
  // The table above ends at 999999999999, four full groups of three digits; one more needs a
  // thirteenth digit and gives an empty string.
  EXPECT_EQ(kerno::BETUSZAM(1e12), "");
}

}  // namespace
