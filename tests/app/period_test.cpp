// The period dialog and the day table of the period, driven as a user drives them.
#include <gtest/gtest.h>

#include <QtCore/Qt>

#include "app/common/calendar.h"
#include "app/common/period.h"
#include "appdata.h"
#include "classlib/appsvc/app.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw;

namespace {

// Fixture for the tests of FOZOSNAP, which shows the dialog and returns once it is closed. A test
// therefore writes the stored period with `d.param`, queues what the user does as steps, calls
// `steps->start()`, and only then calls FOZOSNAP, so the steps act on the open dialog. What
// follows the call checks the returned PeriodContext and the period left in storage. Steps capture
// the test's locals by reference, so they have to be finished before those locals go.
class PeriodDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make();
    // A program-wide variable, not a member of the fixture. It is set here and again in TearDown,
    // since some tests switch it to true and the next one would otherwise inherit that.
    platform::setPub("pub_toki", Value(false));
    // The handler captures `this`, so the previous one is kept and put back in TearDown, before
    // the fixture is destroyed. Empty texts are not recorded, which makes `status.back()` the last
    // message with words in it.
    previousStatus = vexa2::setStatusHandler(
        [this](const std::string& text, std::optional<long>, const Value&, const Value&) {
          if (!text.empty()) status.push_back(text);
        });
  }
  void TearDown() override {
    steps->release();
    vexa2::setStatusHandler(previousStatus);
    platform::setPub("pub_toki", Value(false));
    // Events still waiting are run here, while the fixture's members exist; those are destroyed
    // only after TearDown.
    harness::runUntilIdle();
  }
  // Finds the dialog by its type among the windows and takes the last match, or null when there is
  // none. It is looked up afresh in each step because the dialog is created inside FOZOSNAP, after
  // the steps were queued.
  static std::shared_ptr<DATUM> dialog() {
    auto found = harness::findWindows([](const gui::Window& w) { return dynamic_cast<const DATUM*>(&w) != nullptr; });
    return found.empty() ? nullptr : std::dynamic_pointer_cast<DATUM>(found.back());
  }
  // A label's text without the shortcut mark the dialog's accelerator gives it.
  static std::string shown(const gui::Window& label) {
    // Only a leading mark is removed. The padding stays, so expected weekday names carry trailing
    // blanks up to nine characters: "Péntek" has three, "Vasárnap" one.
    std::string text = label.caption();
    if (!text.empty() && text[0] == '&') text.erase(0, 1);
    return text;
  }
  // A field holding something other than a date gives an empty Date, so a comparison with a real
  // date fails instead of reading a date that is not there.
  static Date date(const std::shared_ptr<vexa2::kvSLE>& f) {
    const Value v = f->GetData();
    return v.isDate() ? v.date() : Date();
  }
  // OK as a user gives it: the focus moves to the button (the field left is validated),
  // then Enter presses it.
  void ok() {
    // Two steps, so that the events of the focus change are handled before the key is sent. With
    // no argument SetAppFocus returns the focused window; if validation kept the focus off the
    // button, the second step sends nothing, and Enter does not land in a field.
    steps->add([] {
      if (auto dlg = dialog()) gui::SetAppFocus(dlg->g_ren);
    });
    steps->add([] {
      if (auto dlg = dialog(); dlg && gui::SetAppFocus() == dlg->g_ren) harness::sendQtKey(Qt::Key_Return, 0, "\r");
    });
  }
  // A refusal can come in a message box or on the status bar, depending on where the check was
  // started, so both are searched. The text must match in full.
  bool told(const std::string& text) const {
    for (const auto& t : boxes.texts())
      if (t == text) return true;
    for (const auto& t : status)
      if (t == text) return true;
    return false;
  }
  static void esc() { harness::sendQtKey(Qt::Key_Escape, 0, "\x1b"); }
  void stored(Date from, Date to) {
    Date a, b;
    // Reads the period back from storage, so a test can tell what was saved from what FOZOSNAP
    // returned in its context. The two may differ from what the dialog showed.
    DATOLV(a, b);
    EXPECT_TRUE(a == from && b == to) << platform::DTOS(a) << "-" << platform::DTOS(b);
  }

  // Declared first and so destroyed last: the data directory outlasts the other members.
  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
  std::vector<std::string> status;
  vexa2::StatusHandler previousStatus;
};

TEST_F(PeriodDialog, FreeSpanOf31DaysIsTakenWithItsDayTable) {
  d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 3, 31))}});
  // One character for each day of the month, index 0 being the 1st, so index 14 is the 15th.
  std::string march = "..SV.....SV.....SV.....SV.....S";
  march[14] = ' ';  // the 15th is not in the calendar
  d.month(2024, 3, march);
  // The day table is filled only when the calendar is open. A test that leaves this call out gets
  // an empty `tnapok` even though its period is accepted.
  kerno::NYIT(Value(0), "bnap");
  steps->add([&] {
    auto dlg = dialog();
    // A failed ASSERT inside a step leaves only that lambda, not the test, so the code after
    // FOZOSNAP still runs.
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "Időszak");
    EXPECT_TRUE(date(dlg->tol) == ymd(2024, 3, 1));
    EXPECT_TRUE(date(dlg->ig) == ymd(2024, 3, 31));
    EXPECT_EQ(shown(*dlg->s_tol), "Péntek   ");
    EXPECT_EQ(shown(*dlg->s_ig), "Vasárnap ");
    // Mode 3 asks for a start and an end date, so the year field is hidden and `tol` is shown;
    // mode 2 has it the other way round.
    EXPECT_FALSE(dlg->ev->isVisible());
    EXPECT_TRUE(dlg->tol->isVisible());
    EXPECT_EQ(dlg->helpTopic, "urlap");
    apptest::shot(*dlg, "period_dialog_mode3");
  });
  ok();
  steps->start();
  PeriodContext p;
  // ASSERT rather than EXPECT, since the lines below index into the table that a successful call
  // fills.
  ASSERT_TRUE(FOZOSNAP(3, p, std::string("urlap")));
  EXPECT_TRUE(steps->finished());
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_EQ(p.qfej3, "2024. március 01. - 2024. március 31.");
  // 31 days less the blank one. Entries 0 to 13 are the 1st to the 14th, and from there on each
  // index is one day nearer to its date: entry 14 is the 16th.
  ASSERT_EQ(p.tnapok.size(), 30u);
  EXPECT_EQ(p.tnapok[0], (PeriodDay{".", "P", ymd(2024, 3, 1)}));
  EXPECT_EQ(p.tnapok[2], (PeriodDay{"N", "V", ymd(2024, 3, 3)}));
  EXPECT_TRUE(p.tnapok[14].date == ymd(2024, 3, 16)) << "the 15th is left out";
  EXPECT_EQ(p.tnapok[14].mark, ".");
  stored(ymd(2024, 3, 1), ymd(2024, 3, 31));
}

TEST_F(PeriodDialog, WrongEndsAreRefusedUntilCancelledAndNothingIsStored) {
  // Both ends count, so 1 March to 1 April is 32 days, one over the limit; the 31 days of the test
  // above are accepted.
  d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 4, 1))}});
  ok();
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg) << "the dialog stays open";
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Az intervalum nemlehet 31 napnál több!");
    EXPECT_EQ(boxes.shown()[0].title, "Adatbeviteli hiba!");
    EXPECT_EQ(gui::SetAppFocus(), dlg->ig) << "the end field has the focus";
    apptest::shot(*dlg, "period_dialog_error");
    // From the field itself the message goes to the status bar.
    dlg->ig->SetData(Value(ymd(2024, 2, 28)));
    // The check is called directly here, without OK. It returns false and reports on the status
    // bar, and the count of boxes stays at the one from the first OK.
    EXPECT_FALSE(dlg->ellenor("2"));
    EXPECT_EQ(status.back(), "A vége dátum kisebb a kezdetnél!");
    EXPECT_EQ(boxes.shown().size(), 1u);
    // Cleared so that `told` in the next step can be satisfied only by a message that the second
    // OK brings, not by the one just read.
    status.clear();
  });
  ok();
  steps->add([&] {
    ASSERT_TRUE(dialog()) << "still open";
    EXPECT_TRUE(told("A vége dátum kisebb a kezdetnél!"));
    // A refused OK leaves the dialog open, so without this FOZOSNAP would not return. Cancelling
    // makes it return false and leaves the stored period alone, even this one that is too long.
    esc();
  });
  steps->start();
  PeriodContext p;
  EXPECT_FALSE(FOZOSNAP(3, p));
  EXPECT_TRUE(steps->finished());
  stored(ymd(2024, 3, 1), ymd(2024, 4, 1));
}

TEST_F(PeriodDialog, AMonthStartsOnItsFirstDayAndAnImpossibleMonthIsRefused) {
  d.param({{"E_KEZD", Value(ymd(2024, 3, 15))}, {"E_VEG", Value(ymd(2024, 3, 20))}});
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    // With `pub_toki` false the month form takes only the year and month from the stored 15 to 20
    // March: the day is fixed at 1 and the end becomes 31 March.
    EXPECT_EQ(dlg->ev->GetData().numOr(0), 2024);
    EXPECT_EQ(dlg->ho->GetData().numOr(0), 3);
    EXPECT_EQ(dlg->nap->GetData().numOr(0), 1);
    EXPECT_FALSE(dlg->nap->isEnabled());
    EXPECT_FALSE(dlg->ig->isEnabled());
    EXPECT_FALSE(dlg->tol->isVisible());
    EXPECT_TRUE(date(dlg->ig) == ymd(2024, 3, 31));
    EXPECT_EQ(gui::SetAppFocus(), dlg->ho);
    apptest::shot(*dlg, "period_dialog_mode2");
    dlg->ho->SetData(Value(13));
  });
  ok();
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg) << "an impossible month keeps the dialog open";
    EXPECT_TRUE(told("Hibás dátum!"));
    // The same open dialog is corrected and accepted. February 2024 is in a leap year, so the
    // period stored is 1 to 29 February.
    dlg->ho->SetData(Value(2));
  });
  ok();
  steps->start();
  PeriodContext p;
  EXPECT_TRUE(FOZOSNAP(2, p));
  EXPECT_TRUE(p.tnapok.empty()) << "no calendar open: no day table";
  EXPECT_TRUE(p.kezd == ymd(2024, 2, 1) && p.veg == ymd(2024, 2, 29));
  stored(ymd(2024, 2, 1), ymd(2024, 2, 29));
}

// A year changed alone moves the end date and its weekday name at once, as a month does.
TEST_F(PeriodDialog, AChangedYearMovesTheEndDateAndTheWeekdayNames) {
  d.param({{"E_KEZD", Value(ymd(2024, 2, 1))}, {"E_VEG", Value(ymd(2024, 2, 29))}});
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(date(dlg->ig) == ymd(2024, 2, 29));
    // The focus enters the year field in one step and leaves it in the next, where the value is
    // changed. The results are read in a third step, after the events of that focus change have
    // been handled.
    gui::SetAppFocus(dlg->ev);
  });
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    dlg->ev->SetData(Value(2025));
    gui::SetAppFocus(dlg->ho);
  });
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    // 2024 is a leap year and 2025 is not, so the same month now ends on the 28th; an end date
    // left unrefreshed would still say 29 February 2024.
    EXPECT_TRUE(date(dlg->ig) == ymd(2025, 2, 28)) << platform::DTOS(date(dlg->ig));
    EXPECT_EQ(shown(*dlg->s_tol), "Szombat  ");
    EXPECT_EQ(shown(*dlg->s_ig), "Péntek   ");
  });
  ok();
  steps->start();
  PeriodContext p;
  EXPECT_TRUE(FOZOSNAP(2, p));
  EXPECT_TRUE(p.kezd == ymd(2025, 2, 1) && p.veg == ymd(2025, 2, 28));
}

// A year typed fast after Shift+Tab into the year field (the keys waiting together before
// the program has moved the focus) is taken whole, as one typed slowly.
TEST_F(PeriodDialog, AYearTypedFastAfterTheTabIntoItIsTakenWhole) {
  d.param({{"E_KEZD", Value(ymd(2024, 2, 1))}, {"E_VEG", Value(ymd(2024, 2, 29))}});
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    gui::SetAppFocus(dlg->ho);
  });
  steps->add([&] {
    // All five keys are sent within one step, so the program gets no turn between them; splitting
    // them over steps would test slow typing instead. The key code is counted from Key_0: for "2"
    // it is Key_0 + 2.
    harness::sendQtKey(Qt::Key_Backtab, Qt::ShiftModifier, "");
    for (const char* k : {"2", "0", "2", "5"}) harness::sendQtKey(Qt::Key_0 + (k[0] - '0'), 0, k);
  });
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    gui::SetAppFocus(dlg->ho);
  });
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    // On failure both edit buffers are printed, which shows whether digits went into the month
    // field instead of the year.
    EXPECT_EQ(dlg->ev->GetData().numOr(0), 2025) << dlg->ev->editBuffer() << " / month " << dlg->ho->editBuffer();
  });
  ok();
  steps->start();
  PeriodContext p;
  EXPECT_TRUE(FOZOSNAP(2, p));
  EXPECT_TRUE(p.kezd == ymd(2025, 2, 1)) << platform::DTOS(p.kezd);
}

TEST_F(PeriodDialog, ANewDataDirectoryOffersTheCurrentMonth) {
  d.param({{"E_KEZD", Value(Date())}, {"E_VEG", Value(Date())}});
  // The expected month is worked out from today's date: its first day, then a month on and a day
  // back. For any day in February 2024 that gives 1 February and, from 1 March less a day, 29
  // February.
  const Date first = platform::BOM(platform::DATE());
  const Date last = platform::ADDMONTH(first, 1).plusDays(-1);
  for (int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    steps->add([&] {
      auto dlg = dialog();
      ASSERT_TRUE(dlg);
      if (mode == 2) {
        EXPECT_EQ(dlg->ev->GetData().numOr(0), platform::YEAR(first));
        EXPECT_EQ(dlg->ho->GetData().numOr(0), platform::MONTH(first));
        EXPECT_EQ(dlg->nap->GetData().numOr(0), 1);
      } else {
        EXPECT_TRUE(date(dlg->tol) == first);
      }
      EXPECT_TRUE(date(dlg->ig) == last);
      esc();
    });
    steps->start();
    PeriodContext p;
    EXPECT_FALSE(FOZOSNAP(mode, p));
    EXPECT_TRUE(steps->finished());
  }
  // Both dialogs were cancelled, so the offered month was not written and the stored dates are
  // still empty.
  stored(Date(), Date());
}

// What the dialog offers: in the month form the year and month, in the others the start;
// the end in both.
void expectOffered(const std::shared_ptr<DATUM>& dlg, int mode, Date from, Date to) {
  // The month form has no visible start date, so only year and month are compared there; the start
  // day is not checked.
  if (mode == 2) {
    EXPECT_EQ(dlg->ev->GetData().numOr(0), platform::YEAR(from));
    EXPECT_EQ(dlg->ho->GetData().numOr(0), platform::MONTH(from));
  } else {
    const Value start = dlg->tol->GetData();
    EXPECT_TRUE(start.isDate() && start.date() == from) << platform::DTOS(start.isDate() ? start.date() : Date());
  }
  const Value end = dlg->ig->GetData();
  EXPECT_TRUE(end.isDate() && end.date() == to) << platform::DTOS(end.isDate() ? end.date() : Date());
}

// The year's end as a kitchen goes through it: next year's calendar made and December
// charged in December; on 5 January the group order offers January of the new year, not
// the December the charging run stored, while the charging run and its trial list still
// offer December, which is charged (or charged again) early in January.
TEST_F(PeriodDialog, AtTheTurnOfTheYearTheOrdersOfferJanuaryAndTheChargingDecember) {
  apptest::FixedClock december(ymd(2026, 12, 10));
  // Both months are put in the calendar while the clock still stands in December, so the later
  // order finds January's days there.
  d.workMonth(2026, 12);
  d.workMonth(2027, 1);
  d.param({{"E_KEZD", Value(ymd(2026, 12, 1))}, {"E_VEG", Value(ymd(2026, 12, 31))}});
  ok();
  steps->start();
  PeriodContext charged;
  ASSERT_TRUE(FOZOSNAP(2, charged, std::string("veglegesit"), PeriodUse::Charging));
  stored(ymd(2026, 12, 1), ymd(2026, 12, 31));

  platform::setClock(ymd(2027, 1, 5), 9 * 3600);
  // Each of the three dialogs is cancelled, so each starts from the same stored December. What
  // differs between them is the help key and the PeriodUse, and only the latter decides the
  // expected offer.
  for (const auto& [helpKey, use] : {std::pair{"veglegesit", PeriodUse::Charging}, std::pair{"projegyz", PeriodUse::Charging},
                                     std::pair{"datum", PeriodUse::Ordering}}) {
    SCOPED_TRACE(helpKey);
    const bool charging = use == PeriodUse::Charging;
    steps->add([&] {
      auto dlg = dialog();
      ASSERT_TRUE(dlg);
      expectOffered(dlg, 2, charging ? ymd(2026, 12, 1) : ymd(2027, 1, 1), charging ? ymd(2026, 12, 31) : ymd(2027, 1, 31));
      esc();
    });
    steps->start();
    PeriodContext p;
    EXPECT_FALSE(FOZOSNAP(2, p, std::string(helpKey), use));
    EXPECT_TRUE(steps->finished());
  }
  // Offering January does not store it; that happens only with the accepted order below.
  stored(ymd(2026, 12, 1), ymd(2026, 12, 31));

  // The group order over the month offered: January's days from next year's calendar.
  kerno::NYIT(Value(0), "bnap");
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    expectOffered(dlg, 1, ymd(2027, 1, 1), ymd(2027, 1, 31));
  });
  ok();
  steps->start();
  PeriodContext group;
  // No PeriodUse is given, and the offer is the one expected for Ordering: January, although
  // December is still stored.
  ASSERT_TRUE(FOZOSNAP(1, group));
  EXPECT_EQ(group.qfej3, "2027. január 01. - 2027. január 31.");
  EXPECT_EQ(group.tnapok.size(), 31u);
  stored(ymd(2027, 1, 1), ymd(2027, 1, 31));
}

// The same rule at a month's turn inside the year, on 20 April: only a stored period that
// ended in March gives way to April, and only in the orders; one further back or one ahead
// is offered as stored.
TEST_F(PeriodDialog, AtAMonthsTurnOnlyTheMonthJustEndedGivesWayToTheNewOneInTheOrders) {
  apptest::FixedClock clock(ymd(2026, 4, 20));
  struct Case {
    Date storedFrom, storedTo;
    PeriodUse use;
    int mode;
    Date offeredFrom, offeredTo;
  };
  // Two rows mark the edges of the rule. The stored 2 to 6 March gives way to the whole of April,
  // not to the same days of it. The stored 20 March to 19 April began in March but ended in April,
  // so it is offered unchanged although it ended the day before.
  const Case cases[] = {
      {ymd(2026, 3, 1), ymd(2026, 3, 31), PeriodUse::Ordering, 1, ymd(2026, 4, 1), ymd(2026, 4, 30)},
      {ymd(2026, 3, 1), ymd(2026, 3, 31), PeriodUse::Ordering, 2, ymd(2026, 4, 1), ymd(2026, 4, 30)},
      {ymd(2026, 3, 2), ymd(2026, 3, 6), PeriodUse::Ordering, 3, ymd(2026, 4, 1), ymd(2026, 4, 30)},
      {ymd(2026, 3, 1), ymd(2026, 3, 31), PeriodUse::Charging, 2, ymd(2026, 3, 1), ymd(2026, 3, 31)},
      {ymd(2026, 2, 1), ymd(2026, 2, 28), PeriodUse::Ordering, 2, ymd(2026, 2, 1), ymd(2026, 2, 28)},
      {ymd(2026, 4, 1), ymd(2026, 4, 30), PeriodUse::Ordering, 2, ymd(2026, 4, 1), ymd(2026, 4, 30)},
      {ymd(2026, 5, 1), ymd(2026, 5, 31), PeriodUse::Ordering, 1, ymd(2026, 5, 1), ymd(2026, 5, 31)},
      {ymd(2026, 3, 20), ymd(2026, 4, 19), PeriodUse::Ordering, 3, ymd(2026, 3, 20), ymd(2026, 4, 19)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::DTOS(c.storedFrom) + " mode " + std::to_string(c.mode) +
                 (c.use == PeriodUse::Charging ? " charging" : " ordering"));
    // Written anew for each case, so no case depends on the one before it.
    d.param({{"E_KEZD", Value(c.storedFrom)}, {"E_VEG", Value(c.storedTo)}});
    steps->add([&] {
      auto dlg = dialog();
      ASSERT_TRUE(dlg);
      expectOffered(dlg, c.mode, c.offeredFrom, c.offeredTo);
      esc();
    });
    steps->start();
    PeriodContext p;
    EXPECT_FALSE(FOZOSNAP(c.mode, p, std::nullopt, c.use));
    EXPECT_TRUE(steps->finished());
    stored(c.storedFrom, c.storedTo);
  }
}

TEST_F(PeriodDialog, WithStartDaysAMonthRunsFromTheDayChosen) {
  platform::setPub("pub_toki", Value(true));
  d.param({{"E_KEZD", Value(ymd(2024, 3, 15))}, {"E_VEG", Value(ymd(2024, 3, 20))}});
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->nap->isEnabled());
    EXPECT_EQ(dlg->nap->GetData().numOr(0), 15);
    // The stored end, 20 March, plays no part in the offer: the end is a month on from the 15th,
    // less a day, so 14 April.
    EXPECT_TRUE(date(dlg->ig) == ymd(2024, 4, 14));
  });
  ok();
  steps->start();
  PeriodContext p;
  EXPECT_TRUE(FOZOSNAP(2, p));
  EXPECT_TRUE(p.kezd == ymd(2024, 3, 15) && p.veg == ymd(2024, 4, 14));
}

TEST_F(PeriodDialog, GroupOrderingPeriodRunsAMonthFromItsStart) {
  d.param({{"E_KEZD", Value(ymd(2024, 1, 31))}, {"E_VEG", Value(ymd(2024, 1, 31))}});
  steps->add([&] {
    auto dlg = dialog();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->helpTopic, "datum1");
    dlg->ig->SetData(Value(ymd(2024, 2, 5)));
  });
  ok();
  steps->start();
  PeriodContext p;
  EXPECT_TRUE(FOZOSNAP(1, p));
  // The end typed in, 5 February, is not the one returned. A month on from 31 January is taken as
  // 29 February, the last day there is, and a day less gives the 28th.
  EXPECT_TRUE(p.veg == ymd(2024, 2, 28)) << platform::DTOS(p.veg);

  // With start days the dialog's end holds for the day table, the stored end is a month on.
  platform::setPub("pub_toki", Value(true));
  d.workMonth(2024, 3);
  d.param({{"E_KEZD", Value(ymd(2024, 3, 10))}, {"E_VEG", Value(ymd(2024, 3, 20))}});
  kerno::NYIT(Value(0), "bnap");
  ok();
  steps->start();
  PeriodContext q;
  EXPECT_TRUE(FOZOSNAP(1, q));
  // The 10th to the 20th with both ends counted, 11 days. The heading follows these same dates,
  // while `veg` is 10 April less a day. April is not put in the calendar here, yet the call
  // succeeds, because the day table stops at 20 March.
  EXPECT_EQ(q.tnapok.size(), 11u);
  EXPECT_EQ(q.qfej3, "2024. március 10. - 2024. március 20.");
  EXPECT_TRUE(q.veg == ymd(2024, 4, 9));
  stored(ymd(2024, 3, 10), ymd(2024, 4, 9));
}

TEST_F(PeriodDialog, AMonthMissingFromTheCalendarStoresNothing) {
  d.param({{"E_KEZD", Value(ymd(2024, 3, 25))}, {"E_VEG", Value(ymd(2024, 4, 5))}});
  // Only March is made, while the period runs into April. The table gets 25 to 31 March, seven
  // days, before the first missing one stops it; the caller gets false with those days still in
  // `tnapok`, so a filled table alone does not mean success.
  d.workMonth(2024, 3);
  kerno::NYIT(Value(0), "bnap");
  ok();
  steps->start();
  PeriodContext p;
  EXPECT_FALSE(FOZOSNAP(3, p));
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Hiányos a naptár file!\r\rTeendő: Karbantartás / Naptár menüpont"});
  EXPECT_EQ(p.tnapok.size(), 7u) << "the days before the missing month";
  stored(ymd(2024, 3, 25), ymd(2024, 4, 5));
}

}  // namespace
