// Date, period and hour-minute functions; the checks of a keyed year and period.

#include "kernotest.h"
#include "proclib/syssvc/dates.h"

namespace {

using platform::Date;

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

TEST(SyssvcDates, WeekdayMondayFirst) {
  EXPECT_EQ(kerno::MYDOW(ymd(2024, 4, 1)), 1);  // Monday
  EXPECT_EQ(kerno::MYDOW(ymd(2024, 4, 6)), 6);  // Saturday
  EXPECT_EQ(kerno::MYDOW(ymd(2024, 4, 7)), 7);  // Sunday
  EXPECT_EQ(kerno::MYDOW(Date()), 0);
}

TEST(SyssvcDates, EasterAndWhitMonday) {
  struct {
    int year;
    Date easter, whit;
  } cases[] = {
      {1996, ymd(1996, 4, 8), ymd(1996, 5, 27)},
      {2024, ymd(2024, 4, 1), ymd(2024, 5, 20)},
      {2038, ymd(2038, 4, 26), ymd(2038, 6, 14)},  // the latest Easter
      {2008, ymd(2008, 3, 24), ymd(2008, 5, 12)},  // an early one
  };
  for (const auto& c : cases) {
    auto r = kerno::HUSVET(c.year);
    EXPECT_EQ(r[0], c.easter) << c.year;
    EXPECT_EQ(r[1], c.whit) << c.year;
  }
}

TEST(SyssvcDates, Periods) {
  EXPECT_EQ(kerno::ETIDO("199601"), "199512");
  EXPECT_EQ(kerno::ETIDO("200006"), "200005");
  EXPECT_EQ(kerno::KTIDO("199512"), "199601");
  EXPECT_EQ(kerno::KTIDO("199909"), "199910");
  EXPECT_EQ(kerno::D2TIDO(ymd(2003, 7, 19)), "200307");
  EXPECT_EQ(kerno::TIDO2D("200307"), ymd(2003, 7, 1));
  EXPECT_EQ(kerno::TIDO2D("200307", 19), ymd(2003, 7, 19));
  EXPECT_TRUE(kerno::TIDO2D("200306", 31).isEmpty());
  EXPECT_EQ(kerno::HOVEGE(ymd(2024, 2, 10)), ymd(2024, 2, 29));
  EXPECT_EQ(kerno::HOELEJE(ymd(2024, 2, 10)), ymd(2024, 2, 1));
}

TEST(SyssvcDates, HourMinuteTexts) {
  EXPECT_EQ(kerno::OP2P("1:30"), 90);
  EXPECT_EQ(kerno::OP2P("12:05"), 725);
  EXPECT_EQ(kerno::OP2P(" 745"), 45);  // no ":": only the last two characters
  EXPECT_EQ(kerno::P2OP(125), " 2:05");
  EXPECT_EQ(kerno::P2OP(-125), "-2:05");
  EXPECT_EQ(kerno::P2OP(0), " 0:00");
  EXPECT_EQ(kerno::P2OP(6000, "999:99"), "100:00");
  EXPECT_EQ(kerno::P2OP(6000), "100:00");  // wider than the picture: nothing cut
  EXPECT_EQ(kerno::TIZO2P(1.5), 90);
  EXPECT_EQ(kerno::TIZO2P(-1.5), -90);
  EXPECT_EQ(kerno::TIZO2OP(1.5), " 1:30");
  EXPECT_EQ(kerno::TIZO2OP(2.25), " 2:15");
  EXPECT_EQ(kerno::TIZO2OP(1.999), " 2:00");  // 59.94 minutes carry into the hours
}

class SyssvcChecks : public kernotest::KernoTest {
 protected:
  // The message each value gets ("" when accepted).
  std::string yearMessage(const std::string& v, bool emptyOk) {
    boxes->shown.clear();
    const bool ok = kerno::TEVBEELL(platform::Value(v), emptyOk);
    EXPECT_EQ(ok, boxes->shown.empty()) << v;
    return boxes->shown.empty() ? "" : boxes->shown.back().text;
  }
  std::string periodMessage(const std::string& v) {
    boxes->shown.clear();
    const bool ok = kerno::TDATBEELL(platform::Value(v));
    EXPECT_EQ(ok, boxes->shown.empty()) << v;
    EXPECT_LE(boxes->shown.size(), 1u);
    return boxes->shown.empty() ? "" : boxes->shown.back().text;
  }
};

TEST_F(SyssvcChecks, TargetYear) {
  EXPECT_EQ(yearMessage("    ", true), "");
  EXPECT_EQ(yearMessage("    ", false), "Az évet végig ki kell tölteni!");
  EXPECT_EQ(yearMessage("196 ", false), "Az évet végig ki kell tölteni!");
  EXPECT_EQ(yearMessage("19a6", false), "Az év oda nem illő karaktert tartalmaz!");
  EXPECT_EQ(yearMessage("1996", false), "");
}

TEST_F(SyssvcChecks, TargetPeriod) {
  EXPECT_EQ(periodMessage("2024  "), "A hónap oda nem illő karaktert tartalmaz!");
  EXPECT_EQ(periodMessage("20x401"), "Az év oda nem illő karaktert tartalmaz!");
  EXPECT_EQ(periodMessage("199512"), "Hibás dátum!");
  EXPECT_EQ(periodMessage("199600"), "Hibás dátum!");  // sorts before 199601
  EXPECT_EQ(periodMessage("200000"), "Hibás hónap!");
  EXPECT_EQ(periodMessage("199613"), "Hibás hónap!");
  EXPECT_EQ(periodMessage("199601"), "");
  EXPECT_EQ(periodMessage("199612"), "");
  // The box is HIBAUZ's: its own default title.
  periodMessage("200000");
  EXPECT_EQ(boxes->shown.back().routine, "HIBAUZ");
}

}  // namespace
