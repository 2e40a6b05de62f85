// Date, period and hour-minute functions; the checks of a keyed year and period.

#include "kernotest.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/dates.h"

namespace {

using platform::Date;

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Days count from 1 for Monday to 7 for Sunday. An empty date gives 0, which is no weekday, so a
// caller can tell it apart.
TEST(SyssvcDates, WeekdayMondayFirst) {
  EXPECT_EQ(kerno::MYDOW(ymd(2024, 4, 1)), 1);  // Monday
  EXPECT_EQ(kerno::MYDOW(ymd(2024, 4, 6)), 6);  // Saturday
  EXPECT_EQ(kerno::MYDOW(ymd(2024, 4, 7)), 7);  // Sunday
  EXPECT_EQ(kerno::MYDOW(Date()), 0);
}

// HUSVET gives two Mondays, not Easter Sunday: the first is Easter Monday, the second falls 49
// days later. For 2024 that is 1 April and 20 May.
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

// A period is a six-character text, year then month, so stepping back from January or on from
// December has to change the year as well: "199601" goes back to "199512".
TEST(SyssvcDates, Periods) {
  EXPECT_EQ(kerno::ETIDO("199601"), "199512");
  EXPECT_EQ(kerno::ETIDO("200006"), "200005");
  EXPECT_EQ(kerno::KTIDO("199512"), "199601");
  EXPECT_EQ(kerno::KTIDO("199909"), "199910");
  EXPECT_EQ(kerno::D2TIDO(ymd(2003, 7, 19)), "200307");
  EXPECT_EQ(kerno::TIDO2D("200307"), ymd(2003, 7, 1));
  EXPECT_EQ(kerno::TIDO2D("200307", 19), ymd(2003, 7, 19));
  // June has 30 days: a day the month lacks gives an empty date, it does not run over into 1 July.
  EXPECT_TRUE(kerno::TIDO2D("200306", 31).isEmpty());
  EXPECT_EQ(kerno::HOVEGE(ymd(2024, 2, 10)), ymd(2024, 2, 29));
  EXPECT_EQ(kerno::HOELEJE(ymd(2024, 2, 10)), ymd(2024, 2, 1));
}

TEST(SyssvcDates, HourMinuteTexts) {
  EXPECT_EQ(kerno::OP2P("1:30"), 90);
  EXPECT_EQ(kerno::OP2P("12:05"), 725);
  EXPECT_EQ(kerno::OP2P(" 745"), 45);  // no ":": only the last two characters
  EXPECT_EQ(kerno::P2OP(125), " 2:05");
  // The minus sign takes the place of the leading blank, so 125 and -125 minutes give texts of the
  // same width.
  EXPECT_EQ(kerno::P2OP(-125), "-2:05");
  EXPECT_EQ(kerno::P2OP(0), " 0:00");
  EXPECT_EQ(kerno::P2OP(6000, "999:99"), "100:00");
  EXPECT_EQ(kerno::P2OP(6000), "100:00");  // wider than the picture: nothing cut
  // Decimal hours become minutes: 1.5 * 60 = 90, and the sign is kept.
  EXPECT_EQ(kerno::TIZO2P(1.5), 90);
  EXPECT_EQ(kerno::TIZO2P(-1.5), -90);
  EXPECT_EQ(kerno::TIZO2OP(1.5), " 1:30");
  EXPECT_EQ(kerno::TIZO2OP(2.25), " 2:15");
  EXPECT_EQ(kerno::TIZO2OP(1.999), " 2:00");  // 59.94 minutes carry into the hours
}

// Both helpers tie the result to the boxes: a value is accepted exactly when no message was shown.
// The list is emptied before each check, so a message left by an earlier value can't count for
// this one.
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
  // Blanks in the month count as wrong characters here, while the year check has a message of its
  // own for a year not filled in.
  EXPECT_EQ(periodMessage("2024  "), "A hónap oda nem illő karaktert tartalmaz!");
  EXPECT_EQ(periodMessage("20x401"), "Az év oda nem illő karaktert tartalmaz!");
  EXPECT_EQ(periodMessage("199512"), "Hibás dátum!");
  EXPECT_EQ(periodMessage("199600"), "Hibás dátum!");  // sorts before 199601
  // Late enough to pass the lower limit of 199601, so it is the month 00 that gets refused.
  EXPECT_EQ(periodMessage("200000"), "Hibás hónap!");
  EXPECT_EQ(periodMessage("199613"), "Hibás hónap!");
  EXPECT_EQ(periodMessage("199601"), "");
  EXPECT_EQ(periodMessage("199612"), "");
  // The box is HIBAUZ's: its own default title.
  periodMessage("200000");
  EXPECT_EQ(boxes->shown.back().routine, "HIBAUZ");
}

}  // namespace

namespace {

// Puts a scripted answer in place of the input dialog, so the input functions run through without
// a user and the request they made can be looked at afterwards.
class SyssvcInput : public kernotest::KernoTest {
 protected:
  // The installed function holds a pointer to this fixture, so it has to go before the fixture
  // does.
  void TearDown() override {
    kerno::setValueInput(nullptr);
    KernoTest::TearDown();
  }
  // The dialog answers `typed` when the request's check accepts it, else cancels.
  void answer(platform::Value typed) {
    kerno::setValueInput([this, typed](const kerno::ValueInputRequest& r) {
      last = r;
      // A request without a check accepts anything. Otherwise the check runs on the typed value,
      // and a refusal leaves its message in the boxes; the nil value returned then stands for a
      // cancel.
      const bool ok = r.valid.isNil() || r.valid.eval(platform::Args{typed}).logical();
      return ok ? typed : platform::Value();
    });
  }
  kerno::ValueInputRequest last;
};

TEST_F(SyssvcInput, TargetYearAndPeriod) {
  const std::string year = platform::STRZERO(platform::DATE().year(), 4);
  answer(platform::Value("1996"));
  EXPECT_EQ(kerno::TEVBE(), "1996");
  EXPECT_EQ(last.text, "Tárgyév bekérése:");
  EXPECT_EQ(last.label, "Tárgyév:");
  EXPECT_EQ(last.value.text(), year);
  EXPECT_EQ(last.picture, "9999");
  EXPECT_EQ(last.length, 4);
  EXPECT_FALSE(last.ownErrorMessage);

  answer(platform::Value("    "));
  EXPECT_EQ(kerno::TEVBE(std::nullopt, true), "    ");  // empty allowed
  EXPECT_TRUE(boxes->shown.empty());
  // A cancel gives four blanks, the same as an accepted empty year above, so only the message
  // count below tells the two apart.
  EXPECT_EQ(kerno::TEVBE(), "    ");  // refused, then cancelled
  EXPECT_EQ(boxes->shown.size(), 1u);

  answer(platform::Value("199612"));
  EXPECT_EQ(kerno::TDATBE(), "199612");
  // The month is left blank for the user, the year is filled in. The dot in the picture is not
  // part of the value, hence the length of 6.
  EXPECT_EQ(last.value.text(), year + "  ");
  EXPECT_EQ(last.picture, "@R 9999.99");
  EXPECT_EQ(last.length, 6);
  answer(platform::Value("199512"));
  // On a cancel the result is six blanks, not the starting value passed in.
  EXPECT_EQ(kerno::TDATBE("199601", "Időszak", "Hó:"), "      ");
  EXPECT_EQ(last.text, "Időszak");
  EXPECT_EQ(boxes->shown.back().text, "Hibás dátum!");
}

TEST_F(SyssvcInput, OneDate) {
  const auto day = platform::Date::fromYmd(2003, 7, 19);
  answer(platform::Value(day));
  EXPECT_EQ(kerno::DATUMBE(), day);
  EXPECT_EQ(last.text, "Dátum bekérés");
  EXPECT_EQ(last.label, "Kérem a dátumot:");
  EXPECT_EQ(last.value.date(), platform::DATE());
  EXPECT_EQ(last.picture, "@D");
  EXPECT_EQ(last.length, 10);
  // Without a dialog every input is cancelled.
  kerno::setValueInput(nullptr);
  EXPECT_TRUE(kerno::DATUMBE().isEmpty());
  EXPECT_EQ(kerno::TEVBE(), "    ");
}

}  // namespace
