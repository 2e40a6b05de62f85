// The bank-day calendar (its year generation, the year grid, its save and its list), the
// system constants and the legal-predecessor view, driven through their forms.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <algorithm>

#include "app/calendar/allando.h"
#include "app/calendar/calendartasks.h"
#include "app/calendar/jogelod.h"
#include "app/calendar/unaptar.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "appdata.h"
#include "formcapture.h"
#include "killedtask.h"
#include "otherws.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/adatbe.h"
#include "proclib/table/nyit.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::isOpen;
using apptest::Row;
using apptest::window;
using apptest::ymd;
using platform::Value;
using namespace dorvanw::calendar;

namespace {

std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

class CalendarTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("pub_graflist", Value(true));
    platform::setPub("pub_fejl", Value(false));
    platform::setPub("kilephet", Value(true));
    platform::setPub("pub_temput", Value(d.base()));
    dorvanw::shell::registerMenuTaskProcedures();
    registerCalendarProcedures();
  }
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
  }
  std::vector<std::string> events() { return apptest::eventRows(d.data() + "esemeny.dbf"); }
  // The months of a year in table order.
  std::vector<Row> months(int year) {
    db::DBCOMMITALL();
    std::vector<Row> out;
    for (const Row& r : d.rows("bnap"))
      if (r.at("EVHO").textOr().rfind(std::to_string(year), 0) == 0) out.push_back(r);
    return out;
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// ---------------------------------------------------------------- year generation

TEST(PublicHolidays, EasterAndTheHolidaysThatMoveWithIt) {
  // Easter Sunday across the range of its dates (22 March to 25 April).
  const std::pair<int, platform::Date> easter[] = {
      {2000, ymd(2000, 4, 23)}, {2008, ymd(2008, 3, 23)}, {2016, ymd(2016, 3, 27)}, {2022, ymd(2022, 4, 17)},
      {2024, ymd(2024, 3, 31)}, {2025, ymd(2025, 4, 20)}, {2038, ymd(2038, 4, 25)}, {2285, ymd(2285, 3, 22)}};
  for (const auto& [year, sunday] : easter) EXPECT_EQ(easterSunday(year), sunday) << year;
  // Good Friday, Easter Monday and Whit Monday; Good Friday only from 2017.
  const auto holidays = publicHolidays(2025);
  EXPECT_EQ(holidays.size(), 11u);
  for (const platform::Date day : {ymd(2025, 4, 18), ymd(2025, 4, 21), ymd(2025, 6, 9), ymd(2025, 3, 15)})
    EXPECT_NE(std::find(holidays.begin(), holidays.end(), day), holidays.end()) << platform::DTOS(day);
  const auto before = publicHolidays(2016);
  EXPECT_EQ(before.size(), 10u);
  EXPECT_EQ(std::find(before.begin(), before.end(), ymd(2016, 3, 25)), before.end()) << "no Good Friday in 2016";
}

TEST_F(CalendarTasks, GeneratedYearsCarryWeekendsPublicHolidaysAndTheirCounts) {
  kerno::NYIT(Value(0), "bnap");
  evgen("2024");
  evgen("2022");
  evgen("2016");
  db::DBCLOSEALL();

  // 2024: Good Friday 29 March, Easter Monday 1 April, Whit Monday 20 May.
  const auto y2024 = months(2024);
  ASSERT_EQ(y2024.size(), 12u);
  const int expected[12][3] = {{31, 22, 1}, {29, 21, 0}, {31, 19, 2}, {30, 21, 1}, {31, 21, 2}, {30, 20, 0},
                               {31, 23, 0}, {31, 21, 1}, {30, 21, 0}, {31, 22, 1}, {30, 20, 1}, {31, 20, 2}};
  double days = 0, working = 0, holidays = 0;
  for (int m = 0; m < 12; ++m) {
    const Row& r = y2024[m];
    EXPECT_EQ(r.at("EVHO").textOr(), "2024" + platform::STRZERO(m + 1, 2));
    EXPECT_EQ(r.at("OHNAP").numOr(0), expected[m][0]) << m + 1;
    EXPECT_EQ(r.at("MHNAP").numOr(0), expected[m][1]) << m + 1;
    EXPECT_EQ(r.at("UHNAP").numOr(0), expected[m][2]) << m + 1;
    days += r.at("OHNAP").numOr(0);
    working += r.at("MHNAP").numOr(0);
    holidays += r.at("UHNAP").numOr(0);
  }
  EXPECT_EQ(days, 366);
  EXPECT_EQ(working, 251);
  EXPECT_EQ(holidays, 11);
  EXPECT_EQ(y2024[0].at("STNAP").textOr(), "F....SV.....SV.....SV.....SV...");
  EXPECT_EQ(y2024[1].at("STNAP").textOr(), "..SV.....SV.....SV.....SV....  ");
  EXPECT_EQ(y2024[2].at("STNAP").textOr(), ".SV.....SV....FSV.....SV....FSV");
  EXPECT_EQ(y2024[3].at("STNAP").textOr(), "F....SV.....SV.....SV.....SV.. ");
  EXPECT_EQ(y2024[4].at("STNAP").textOr(), "F..SV.....SV.....SVF....SV.....");
  EXPECT_EQ(y2024[11].at("STNAP").textOr(), "V.....SV.....SV.....SV..FF.SV..");

  // 2022: New Year on a Saturday and Christmas Day on a Sunday are not counted; Good
  // Friday 15 April, Easter Monday 18 April and Whit Monday 6 June are.
  const auto y2022 = months(2022);
  ASSERT_EQ(y2022.size(), 12u);
  EXPECT_EQ(y2022[0].at("STNAP").textOr()[0], 'S');
  EXPECT_EQ(y2022[0].at("UHNAP").numOr(-1), 0);
  EXPECT_EQ(y2022[3].at("STNAP").textOr(), ".SV.....SV....FSVF....SV.....S ");
  EXPECT_EQ(y2022[5].at("STNAP").textOr(), "...SVF....SV.....SV.....SV.... ");
  EXPECT_EQ(y2022[11].at("STNAP").textOr().substr(24, 2), "VF");
  EXPECT_EQ(y2022[11].at("UHNAP").numOr(-1), 1);
  double holidays2022 = 0;
  for (const Row& r : y2022) holidays2022 += r.at("UHNAP").numOr(0);
  EXPECT_EQ(holidays2022, 6);

  // 2016, before Good Friday became a holiday: 25 March is worked, 28 March is not.
  const auto y2016 = months(2016);
  ASSERT_EQ(y2016.size(), 12u);
  EXPECT_EQ(y2016[2].at("STNAP").textOr(), "....SV.....SV.F...SV.....SVF...");

  // Every month of the three years keeps the table's rules.
  for (const auto* year : {&y2024, &y2022, &y2016}) {
    for (const Row& r : *year) {
      const std::string letters = r.at("STNAP").textOr();
      const int y = std::stoi(r.at("EVHO").textOr().substr(0, 4));
      const int month = std::stoi(r.at("EVHO").textOr().substr(4, 2));
      const auto holidayDates = publicHolidays(y);
      ASSERT_EQ(letters.size(), 31u);
      const auto count = [&](char c) { return static_cast<double>(std::count(letters.begin(), letters.end(), c)); };
      EXPECT_EQ(r.at("MHNAP").numOr(0) + r.at("UHNAP").numOr(0) + count('S') + count('V'), r.at("OHNAP").numOr(0));
      EXPECT_EQ(31 - count(' '), r.at("OHNAP").numOr(0));
      EXPECT_EQ(count('.'), r.at("MHNAP").numOr(0));
      EXPECT_EQ(count('F'), r.at("UHNAP").numOr(0));
      if (month == 4 || month == 6 || month == 9 || month == 11) {
        EXPECT_EQ(letters[30], ' ');
      }
      for (int day = 1; day <= 31; ++day)
        if (letters[day - 1] == 'F') {
          EXPECT_NE(std::find(holidayDates.begin(), holidayDates.end(), ymd(y, month, day)), holidayDates.end())
              << y << "." << month << "." << day;
        }
    }
  }
}

// ---------------------------------------------------------------- the year grid

class YearGrid : public CalendarTasks {
 protected:
  // The form over bnap on the given year, generated when the table lacks it (the question
  // answered Yes).
  std::shared_ptr<UNAPTAR> open(int year) {
    kerno::NYIT(Value(0), "bnap");
    form = std::make_shared<UNAPTAR>();
    form->create();
    form->spin->SetData(Value(year));
    form->ujev();
    return form;
  }
  // The form on screen over bnap (opened first unless it is), its year field in the focus.
  void onScreen() {
    if (db::SELECT("BNAP") == 0) kerno::NYIT(Value(0), "bnap");
    form = std::make_shared<UNAPTAR>();
    form->create();
    harness::showAndActivate(*form);
    form->spin->setInputFocus();
    harness::runUntilIdle();
  }
  std::string cell(int row, int col) { return form->ossz->getCell(row, col); }
  std::shared_ptr<UNAPTAR> form;
};

TEST_F(YearGrid, MarkingCyclesADayWithTheTotalsInStepAndLeavingSavesTheYearOnce) {
  const int thisYear = platform::DATE().year();
  open(2024);
  EXPECT_EQ(boxes.texts().back(), "Ez az év (2024) még nem szerepel a naptárban generáljam?");
  EXPECT_EQ(form->getTitle(), "Naptár karbantartás");
  EXPECT_EQ(form->ev, "2024");
  EXPECT_EQ(form->s_nnap->caption(), "366");
  EXPECT_EQ(form->honev->getCell(3, 1), "március");
  EXPECT_EQ(form->fej->getCell(1, 5), " 5");
  EXPECT_EQ(cell(3, 1), " 2");
  EXPECT_EQ(cell(3, 2), " 19");
  EXPECT_EQ(cell(13, 2), "251");
  EXPECT_FALSE(form->valt);

  // Past the month's end: nothing changes.
  EXPECT_FALSE(form->javit(2, 31));
  EXPECT_EQ(form->s_nap->caption(), "");
  EXPECT_FALSE(form->valt);

  // A working day of March: holiday, Saturday, Sunday, working day again.
  const struct {
    char letter;
    const char* holidays;
    const char* working;
    const char* yearWorking;
  } cycle[] = {
      {'F', " 3", " 18", "250"}, {'S', " 2", " 18", "250"}, {'V', " 2", " 18", "250"}, {'.', " 2", " 19", "251"}};
  for (const auto& step : cycle) {
    EXPECT_TRUE(form->javit(3, 4));
    EXPECT_EQ(form->tmb[2][3], step.letter);
    EXPECT_EQ(form->tabla->getCell(3, 4), std::string(1, step.letter));
    EXPECT_EQ(cell(3, 1), step.holidays) << step.letter;
    EXPECT_EQ(cell(3, 2), step.working) << step.letter;
    EXPECT_EQ(cell(13, 2), step.yearWorking) << step.letter;
  }
  EXPECT_EQ(form->s_nap->caption().rfind("2024. március  4. ", 0), 0u) << form->s_nap->caption();
  EXPECT_EQ(form->s_nnap->caption(), "366") << "calendar days never change";
  EXPECT_TRUE(form->valt);

  // One holiday kept, saved on leaving with Yes.
  form->javit(3, 4);
  boxes.answer(1);
  form->kilep();
  EXPECT_EQ(boxes.texts().back(), "Volt változás!\r\rMentsem a változásokat?");
  const auto y2024 = months(2024);
  EXPECT_EQ(y2024[2].at("STNAP").textOr().substr(0, 5), ".SVF.");
  EXPECT_EQ(y2024[2].at("UHNAP").numOr(0), 3);
  EXPECT_EQ(y2024[2].at("MHNAP").numOr(0), 18);
  EXPECT_EQ(y2024[2].at("OHNAP").numOr(0), 31);
  EXPECT_EQ(events(), std::vector<std::string>{"|Naptár karbantartás"});
  EXPECT_EQ(months(thisYear).size(), 12u) << "the current year was generated when the form opened";
  form->destroy();
}

TEST_F(YearGrid, AMissingYearRefusedShowsTheCurrentYearAndABrokenYearClosesTheForm) {
  const int thisYear = platform::DATE().year();
  open(thisYear);
  boxes.answer(2);
  form->spin->SetData(Value(2023));
  form->ujev();
  EXPECT_EQ(form->ev, std::to_string(thisYear));
  EXPECT_EQ(form->spin->GetData().numOr(0), thisYear);
  EXPECT_TRUE(months(2023).empty());
  form->destroy();
  db::DBCLOSEALL();

  // Eleven months of 2021: the load stops at the gap.
  for (int m = 1; m <= 11; ++m) d.month(2021, m, "...");
  open(2021);
  EXPECT_EQ(boxes.texts().back(), "Hibás a Naptár file!");
  EXPECT_NE(form->Status(), 1) << "the form closed";
  form->destroy();
}

// In December the kitchens order January: the year field's Up key reaches next year, which
// the form offers to generate once (the step waiting behind the question loads no year of
// its own), and goes no further; a year refused shows this year again.
TEST_F(YearGrid, InDecemberTheYearFieldStepsToNextYearWhichIsOfferedForGeneration) {
  apptest::FixedClock december(ymd(2026, 12, 15));
  boxes.dispatchWhileShown();
  onScreen();  // 2026 generated: the question's default answer
  const std::size_t asked = boxes.texts().size();
  harness::sendQtKey(Qt::Key_Up);
  harness::runUntilIdle();
  EXPECT_EQ(form->ev, "2027");
  ASSERT_EQ(boxes.texts().size(), asked + 1) << "asked once";
  EXPECT_EQ(boxes.texts().back(), "Ez az év (2027) még nem szerepel a naptárban generáljam?");
  ASSERT_EQ(months(2027).size(), 12u);
  // Good Friday 26 March, Easter Monday 29 March, Whit Monday 17 May.
  for (const auto& [month, day] : {std::pair{3, 26}, std::pair{3, 29}, std::pair{5, 17}})
    EXPECT_EQ(form->tabla->getCell(month, day), "F") << month << "." << day;
  harness::sendQtKey(Qt::Key_Up);
  harness::runUntilIdle();
  EXPECT_EQ(form->spin->GetData().numOr(0), 2027) << "no year after the next";
  EXPECT_EQ(form->ev, "2027");
  // Down twice to 2025, which the table lacks: refused, this year is shown again.
  harness::sendQtKey(Qt::Key_Down);
  harness::runUntilIdle();
  EXPECT_EQ(form->ev, "2026");
  boxes.answer(2);
  harness::sendQtKey(Qt::Key_Down);
  harness::runUntilIdle();
  EXPECT_EQ(form->ev, "2026");
  EXPECT_EQ(form->spin->GetData().numOr(0), 2026);
  EXPECT_TRUE(months(2025).empty());
  form->destroy();
}

// Days marked and then the year changed (as the year's end goes: December's closures, then
// Up to make next year): the marks are saved or given up as the user says before the other
// year is shown, or the year stays; what the question at leaving offers to save is there.
TEST_F(YearGrid, MarksMadeBeforeAChangeOfYearAreSavedGivenUpOrKeptAsAsked) {
  apptest::FixedClock december(ymd(2027, 12, 10));
  boxes.dispatchWhileShown();
  onScreen();  // 2027 generated: the question's default answer
  auto key = [&](int k) {
    harness::sendQtKey(k);
    harness::runUntilIdle();
  };
  const auto december2027 = [&] { return months(2027).at(11); };
  ASSERT_EQ(december2027().at("MHNAP").numOr(0), 23);

  // Christmas Eve and New Year's Eve closed, then Up: asked, saved, next year generated.
  form->javit(12, 24);
  form->javit(12, 31);
  boxes.shown().clear();
  boxes.answer(1);  // save
  boxes.answer(1);  // generate 2028
  key(Qt::Key_Up);
  ASSERT_EQ(boxes.texts().size(), 2u) << ::testing::PrintToString(boxes.texts());
  EXPECT_EQ(boxes.texts()[0],
            "Volt változás a 2027. év naptárában!\r\rMentsem a változásokat, mielőtt a 2028. évre lépek?\r\r"
            "(Nem: a jelölések elvesznek. Mégsem: a 2027. év marad a képen.)");
  EXPECT_EQ(boxes.texts()[1], "Ez az év (2028) még nem szerepel a naptárban generáljam?");
  EXPECT_EQ(form->ev, "2028");
  EXPECT_EQ(december2027().at("STNAP").textOr().substr(23, 8), "FSV....F");
  EXPECT_EQ(december2027().at("MHNAP").numOr(0), 21) << "the cooking days the orders and the charging read";
  EXPECT_EQ(december2027().at("UHNAP").numOr(0), 2);
  EXPECT_FALSE(form->valt);
  key(Qt::Key_Down);
  EXPECT_EQ(form->ev, "2027");
  EXPECT_EQ(form->tabla->getCell(12, 24), "F");
  EXPECT_EQ(boxes.texts().size(), 2u) << "nothing pending, nothing asked";

  // A day of 2028 marked, Down: "Mégsem" stays on 2028 with the mark, and leaving saves it.
  key(Qt::Key_Up);
  form->javit(2, 1);
  boxes.answer(3);
  key(Qt::Key_Down);
  EXPECT_EQ(form->ev, "2028");
  EXPECT_EQ(form->spin->GetData().numOr(0), 2028);
  EXPECT_EQ(form->tabla->getCell(2, 1), "F");
  EXPECT_TRUE(form->valt);
  boxes.shown().clear();
  boxes.answer(1);
  form->kilep();
  ASSERT_EQ(boxes.texts(), std::vector<std::string>{"Volt változás!\r\rMentsem a változásokat?"});
  EXPECT_EQ(months(2028).at(1).at("STNAP").textOr()[0], 'F') << "the question saved what it offered";
  EXPECT_NE(form->Status(), 1) << "left";
  form->destroy();

  // "Nem" gives the marks up: the other year is shown and leaving asks nothing.
  onScreen();
  form->javit(3, 1);
  boxes.shown().clear();
  boxes.answer(2);
  key(Qt::Key_Up);
  EXPECT_EQ(form->ev, "2028");
  EXPECT_FALSE(form->valt);
  form->kilep();
  EXPECT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
  EXPECT_EQ(months(2027).at(2).at("STNAP").textOr()[0], '.');
  form->destroy();
}

TEST_F(YearGrid, MoreThanNineHolidaysStoreNineWithTheLettersAsSet) {
  open(2024);
  for (int day = 1; day <= 31; ++day)
    if (form->tmb[0][day - 1] == '.') form->javit(1, day);
  EXPECT_EQ(form->otmb[0][0], 22 + 1);
  form->ok();
  const auto january = months(2024)[0];
  EXPECT_EQ(january.at("UHNAP").numOr(0), 9);
  EXPECT_EQ(january.at("MHNAP").numOr(-1), 0);
  const std::string letters = january.at("STNAP").textOr();
  EXPECT_EQ(std::count(letters.begin(), letters.end(), 'F'), 23);
  EXPECT_FALSE(form->valt);
  form->destroy();
}

TEST_F(YearGrid, TheListPrintsTheStoredYearWithItsTotals) {
  open(2024);
  form->javit(3, 4);
  std::vector<std::string> shown;
  apptest::closeListPreview(*steps, &shown);
  steps->start();
  boxes.answer(2);  // not saved: the list and the grid show the stored year
  form->list();
  EXPECT_TRUE(anyContains(shown, "ÖSSZES MUNKANAP:  251     FIZETETT ÜNNEP: 11    ÖSSZES NAPTÁRI NAP:  366"))
      << ::testing::PrintToString(shown);
  EXPECT_TRUE(anyContains(shown, "2024.évi   N A P T Á R"));
  EXPECT_TRUE(anyContains(shown, "március"));
  EXPECT_EQ(form->tmb[2][3], '.') << "the grid shows the stored letters again";
  EXPECT_EQ(cell(13, 2), "251") << "the totals are counted afresh";
  EXPECT_FALSE(form->valt) << "given up: leaving has nothing to save";

  // Saved first: the list shows the new totals.
  form->javit(3, 4);
  apptest::closeListPreview(*steps, &shown);
  steps->start();
  boxes.answer(1);
  form->list();
  EXPECT_TRUE(anyContains(shown, "ÖSSZES MUNKANAP:  250     FIZETETT ÜNNEP: 12"));
  EXPECT_FALSE(form->valt);
  EXPECT_EQ(months(2024)[2].at("STNAP").textOr()[3], 'F');
  EXPECT_TRUE(events().empty()) << "the list's save writes no event";
  form->destroy();
}

// Another workstation marks a day while the form is open: a month it did not touch is not
// written over; a month both changed asks, and kept, it shows the other's letters, the other
// months are saved and the form stays open; overwritten, this form's letters stand.
TEST_F(YearGrid, OnlyTheMonthsChangedAreSavedAndAMonthChangedMeanwhileAsks) {
  open(2026);  // generated: the question's default answer
  boxes.shown().clear();
  auto otherSets = [](const std::string& month, int day, char letter) {
    apptest::otherWorkstationChanges(
        "bnap",
        [&] {
          for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
            if (db::fieldGetByName("EVHO").textOr() == month) break;
        },
        [&] {
          std::string letters = db::fieldGetByName("STNAP").textOr();
          letters[day - 1] = letter;
          db::fieldPutByName("STNAP", Value(letters));
        });
  };
  auto stored = [&](int month, int day) { return months(2026)[month - 1].at("STNAP").textOr()[day - 1]; };

  // June is the other's alone, December this form's alone.
  form->javit(12, 31);
  otherSets("202606", 1, 'F');
  form->ok();
  EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
  EXPECT_EQ(stored(6, 1), 'F') << "a month not changed here is not written";
  EXPECT_EQ(stored(12, 31), 'F');

  // Both change December, this form March too: asked about December only.
  form->javit(12, 30);
  form->javit(3, 4);
  otherSets("202612", 24, 'F');
  boxes.answer(1);  // save
  boxes.answer(1);  // keep the other's change
  form->kilep();
  ASSERT_EQ(boxes.texts().size(), 2u);
  EXPECT_EQ(boxes.texts()[0], "Volt változás!\r\rMentsem a változásokat?");
  EXPECT_EQ(boxes.texts()[1].substr(0, boxes.texts()[1].find('\r')),
            "A rekordot közben megváltoztatta egy másik munkahely: 2026. december.");
  EXPECT_EQ(stored(12, 24), 'F');
  EXPECT_EQ(stored(12, 30), '.') << "kept: nothing written over December";
  EXPECT_EQ(stored(3, 4), 'F') << "the other months are saved";
  EXPECT_EQ(form->Status(), 1) << "the form stays open to look again";
  EXPECT_EQ(form->tmb[11][23], 'F') << "the other's letters are shown";
  EXPECT_EQ(form->tmb[11][29], '.');
  EXPECT_EQ(form->otmb[11][0], 3) << "with their counts";
  EXPECT_FALSE(form->valt);

  // Marked again and saved over a second change of the other's: overwritten on request.
  form->javit(12, 30);
  otherSets("202612", 23, 'F');
  boxes.answer(2);
  form->ok();
  EXPECT_EQ(boxes.texts().size(), 3u);
  EXPECT_EQ(stored(12, 30), 'F');
  EXPECT_EQ(stored(12, 23), '.') << "overwritten with the letters seen here";
  EXPECT_EQ(stored(12, 24), 'F');
  form->destroy();
}

TEST_F(YearGrid, TheMenuTaskRunsTheFormWithoutARightCheckAndGivesTheMenuBack) {
  platform::setPub("pub_userjog", Value("9"));
  steps->addWhen(isOpen<UNAPTAR>, [] { window<UNAPTAR>()->kilep(); });
  steps->start();
  platform::evalText("unapt()");
  EXPECT_TRUE(steps->finished());
  EXPECT_TRUE(events().empty()) << "nothing changed, nothing logged";
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_EQ(db::SELECT("BNAP"), 0);
}

// A generation of the year killed on another workstation half way (some months written):
// the next open of the calendar undoes it, tells so, and offers the year again, which is
// then generated whole; never "Hibás a Naptár file!" on every open.
TEST_F(YearGrid, AGenerationKilledHalfWayIsUndoneByTheNextOpenAndTheYearOfferedAgain) {
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  dorvanw::shell::ScopeExit back([&] { platform::settings().set(platform::set::Deleted, hidden); });
  apptest::FixedClock january(ymd(2027, 1, 2));
  for (const int at : {3, 9}) {
    SCOPED_TRACE(at);
    db::DBCLOSEALL();
    d.clear("bnap");
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data(), at,
                                                [] {
                                                  kerno::NYIT(Value(0), "bnap");
                                                  evgen("2027");
                                                },
                                                "bnap.dbf"),
              apptest::kKilledBeforeWrite);
    boxes.shown().clear();
    steps->addWhen(isOpen<UNAPTAR>, [] { window<UNAPTAR>()->kilep(); });
    steps->start();
    platform::evalText("unapt()");
    ASSERT_TRUE(steps->finished());
    ASSERT_EQ(boxes.texts().size(), 2u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(apptest::timesBlanked(boxes.texts()[0]), apptest::undoneMessage("Naptár karbantartás", "2027. év naptára"));
    EXPECT_EQ(boxes.texts()[1], "Ez az év (2027) még nem szerepel a naptárban generáljam?");
    const auto year = months(2027);
    ASSERT_EQ(year.size(), 12u);
    for (int m = 0; m < 12; ++m) EXPECT_EQ(year[m].at("EVHO").textOr(), "2027" + platform::STRZERO(m + 1, 2));
  }
}

TEST_F(YearGrid, PictureOf2024WithAHolidayMarked) {
  open(2024);
  form->javit(3, 4);
  form->show();
  harness::runUntilIdle(100);
  apptest::shot(*form, "calendar_2024_holiday_marked");
  form->destroy();
}

// ---------------------------------------------------------------- system constants

class Constants : public CalendarTasks {
 protected:
  void SetUp() override {
    CalendarTasks::SetUp();
    d.constantRow(901, "Szöveg", "ABC", "C", 1, 0, "", "Egy betű");
    d.constantRow(902, "Összeg", "   12.50", "N", 8, 2, "VAL(xert) < 5000 .AND. ujadat >= 0");
    d.constantRow(903, "Dátum", "2024.01.31", "D", 10);
    d.constantRow(904, "Rossz", "1", "C", 1, 0, "NINCSILYEN(xert)");
  }
  std::shared_ptr<ALLANDO> open() {
    kerno::NYIT(Value(0), "fixmem");
    form = std::make_shared<ALLANDO>();
    form->create();
    return form;
  }
  void go(int number) {
    db::DBSELECTAREA("FIXMEM");
    ASSERT_TRUE(db::DBSEEK(Value(platform::STR(number, 3))));
  }
  std::string stored(int number) {
    db::DBCOMMITALL();
    for (const Row& r : d.rows("fixmem"))
      if (r.at("ASORSZ").numOr(0) == number) return apptest::rtrim(r.at("AERT").textOr());
    return "?";
  }
  // Answers the value dialog with the value (NIL cancels); the dialog's picture and first
  // value go to offered.
  void answer(const Value& v, std::pair<std::string, Value>* offered = nullptr) {
    steps->addWhen(isOpen<kerno::ABE>, [v, offered] {
      auto abe = window<kerno::ABE>();
      if (offered) *offered = {abe->options().picture, abe->options().value};
      if (v.isNil())
        abe->bezar(Value());
      else
        abe->bezar(v);
    });
  }
  std::shared_ptr<ALLANDO> form;
};

TEST(ConstantValues, ShownByTypeAndStoredInTheirTextForm) {
  EXPECT_EQ(ertek("   12.50", "N", 8, 2), "     12.50");
  EXPECT_EQ(ertek("ABC ", "C", 1, 0), "ABC");
  EXPECT_EQ(ertek(" 2024.01.31", "D", 10, 0), "2024.01.31");
  EXPECT_EQ(ertek("x", "L", 1, 0), "");
  EXPECT_EQ(storedConstant(Value(1234.5), "N", 8, 2), " 1234.50");
  EXPECT_EQ(storedConstant(Value("Q"), "C", 1, 0), "Q");
  EXPECT_EQ(storedConstant(Value(ymd(2024, 2, 29)), "D", 10, 0), "2024.02.29");
}

TEST_F(Constants, ValuesAreCheckedByTheirOwnExpressionAndEachSavedValueLogsItsChange) {
  open();
  EXPECT_EQ(form->getTitle(), "Rendszerállandók karbantartás");
  EXPECT_FALSE(form->g_m->isVisible() && !form->g_m->isHidden()) << "developer buttons hidden";
  EXPECT_TRUE(form->g_m->isHidden());
  go(901);
  form->br->stableBlock.eval(platform::Args{});
  EXPECT_EQ(form->helpmemo->GetData(), "Egy betű");

  // A text cut to its length, asked in capitals.
  std::pair<std::string, Value> offered;
  go(901);
  answer(Value("Q"), &offered);
  steps->start();
  form->modosit();
  EXPECT_EQ(offered.first, "@K !");
  EXPECT_EQ(offered.second.textOr(), "A");
  EXPECT_EQ(stored(901), "Q");

  // A number the check accepts, one it refuses (xert), a cancel.
  go(902);
  answer(Value(1234.5), &offered);
  answer(Value(9999.0));
  answer(Value());
  steps->start();
  form->modosit();
  EXPECT_EQ(offered.first, "@KR 99 999.99") << "grouped digits";
  EXPECT_EQ(offered.second.numOr(0), 12.5);
  EXPECT_EQ(stored(902), " 1234.50");
  go(902);
  form->modosit();
  EXPECT_EQ(boxes.texts().back(), "Hibás adat");
  EXPECT_EQ(stored(902), " 1234.50") << "a refused value is not stored";
  go(902);
  form->modosit();
  EXPECT_EQ(stored(902), " 1234.50");

  go(903);
  answer(Value(ymd(2025, 12, 1)));
  steps->start();
  form->modosit();
  EXPECT_EQ(stored(903), "2025.12.01");

  // A check text the evaluator does not know: reported by the error handler, not stored.
  std::vector<std::string> errors;
  {
    platform::ErrorScope scope([&](platform::ErrorObject& e) {
      errors.push_back(e.description);
      return Value();
    });
    go(904);
    answer(Value("Z"));
    steps->start();
    form->modosit();
  }
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(stored(904), "1");

  // Each value saved logged its change with it, in its unit; leaving adds nothing.
  const std::vector<std::string> logged(3, "|Rendszerállandók módosítás");
  EXPECT_EQ(events(), logged);
  form->vege();
  EXPECT_EQ(events(), logged);
  form->destroy();
}

TEST_F(Constants, LeavingWithoutAModifyLogsNothingAndLowRightsCannotModify) {
  steps->addWhen(isOpen<ALLANDO>, [] {
    auto f = window<ALLANDO>();
    EXPECT_EQ(trimmed(db::fieldGetByName("FIXMEM->AMEGN")), trimmed(Value(f->br->GetColumn(2)->cellText())));
    f->QueryClose();
  });
  steps->start();
  platform::evalText("allandok()");
  EXPECT_TRUE(steps->finished());
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(db::SELECT("FIXMEM"), 0);
  EXPECT_TRUE(platform::pub<bool>("kilephet"));

  platform::setPub("pub_userjog", Value("5"));
  platform::setPub("pub_fejl", Value(true));
  open();
  EXPECT_FALSE(form->g_mod->isEnabled());
  EXPECT_FALSE(form->g_m->isHidden()) << "developer mode shows the help-text buttons";
  form->destroy();
  platform::setPub("pub_userjog", Value("1"));
}

// ---------------------------------------------------------------- legal predecessors

TEST_F(CalendarTasks, ThePredecessorViewShowsTheCurrentRowReadOnly) {
  d.predecessor(ymd(2001, 1, 1), ymd(2010, 12, 31), "Régi Kft.", "12345678123", "111122223333444455556666", "Pécs");
  d.predecessor(ymd(2011, 1, 1), ymd(2015, 6, 30), "Közép Bt.", "87654321987");
  kerno::NYIT(Value(0), "cnevelod");
  db::DBGOTOP();
  auto view = std::make_shared<JOGELOD>();
  view->create();
  EXPECT_EQ(view->getTitle(), "Jogelőd adatai");
  EXPECT_FALSE(view->broz->lEnableSearch);
  EXPECT_FALSE(view->broz->lEnableOrder);
  view->stabil();
  EXPECT_EQ(trimmed(view->jcegnev->GetData()), "Régi Kft.");
  EXPECT_EQ(trimmed(view->jvaros->GetData()), "Pécs");
  EXPECT_EQ(view->jadoszam->GetData().textOr(), "12345678123");
  EXPECT_EQ(view->jadoszam->editBuffer(), "12345678-1-23") << "shown in groups, stored without hyphens";
  EXPECT_EQ(view->jszamlasz->editBuffer(), "11112222-33334444-55556666");
  for (const auto& f : {view->jtol, view->jig, view->jcegnev, view->jirsz, view->jvaros, view->jcegcim, view->jadoszam,
                        view->jbanknev, view->jszamlasz})
    EXPECT_FALSE(f->isEnabled());
  db::DBSELECTAREA("CNEVELOD");
  db::DBSKIP();
  view->stabil();
  EXPECT_EQ(trimmed(view->jcegnev->GetData()), "Közép Bt.");
  EXPECT_EQ(view->jig->GetData().date(), ymd(2015, 6, 30));
  view->destroy();
}

}  // namespace
