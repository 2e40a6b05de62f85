// The per-person order calendar: loading a person's grid, clicking it, saving it into day
// orders, billing lines, change copies and voucher rows, the care-hours form it opens, and
// the whole menu task on a data directory with records.
#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include "app/charging/runjournal.h"
#include "app/common/codelookup.h"
#include "app/common/period.h"
#include "app/orders/igenykar.h"
#include "app/orders/igenykarb.h"
#include "app/orders/igenysave.h"
#include "app/persons/roro.h"
#include "app/shell/lookups.h"
#include "app/shell/procedures.h"
#include "appdata.h"
#include "killedtask.h"
#include "classlib/appsvc/app.h"
#include "classlib/dataform/recordstamp.h"
#include "otherws.h"
#include "perioddays.h"
#include "ordertask.h"
#include "personpick.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
using apptest::Row;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw::orders;

namespace {

// The order calendar's refusal of a person marked invalid.
std::string refusedAsInvalid(const std::string& name) {
  return "Törölt személy!\r\r" + name +
         " érvénytelennek van jelölve, ezért a rendelései itt nem módosíthatók.\r\rTeendő: ha a napjait mégis "
         "módosítani kell (a kilépése utáni napok lemondása), a Törzsadatok / Személyek törzsadatai menüpontban "
         "(\"Módosítás\") törölje a csillagot az \"Érvénytelen (*):\" mezőből, módosítsa itt a napjait, majd tegye "
         "vissza a csillagot.";
}

std::string str(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }

// Menus of group 001: 0001 breakfast and lunch, 0002 lunch, 0003 morning snack, 0004
// afternoon snack and dinner.
class OrderCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::harness::ensureApplication();
    platform::setPub("pub_toki", Value(false));
    d.feeType("1", "Teljes árú");
    d.feeType("3", "Kedvezményes");
    d.group("001", "Napközi", "01");
    d.menu("0001", "Reggeli és ebéd", "R E  ");
    d.menu("0002", "Ebéd", "  E  ");
    d.menu("0003", "Tízórai", " T   ");
    d.menu("0004", "Uzsonna vacsora", "   UV");
    for (const char* m : {"0001", "0002", "0003", "0004"}) d.groupMenu("001", m);
    for (const auto& [m, fee] : std::vector<std::pair<std::string, double>>{
             {"0001", 500}, {"0002", 300}, {"0003", 100}, {"0004", 200}}) {
      d.rate(m, "1", fee, ymd(2000, 1, 1));
      d.rate(m, "3", fee / 2, ymd(2000, 1, 1));
    }
    d.workMonth(2024, 3);
    d.workMonth(2024, 4);
    person("00001", "KISS ANNA");
  }
  void TearDown() override {
    if (form && form->Status() == 1) form->destroy();
    db::DBCLOSEALL();
    gui::harness::runUntilIdle(50);
  }
  void person(const std::string& code, const std::string& name, const std::string& group = "001", Row extra = {}) {
    extra.emplace("TKOD", Value("1"));
    d.person(code, name, group, extra);
  }
  // Opens the tables as the task does and loads the person for the period.
  LoadResult load(const std::string& code, Date from = ymd(2024, 3, 1), Date to = ymd(2024, 3, 31)) {
    return apptest::loadOrderTask(t, code, from, to);
  }
  // Marks day (1-based in the period) of a menu row (1-based) as ordered or not.
  void set(int row, int day, char c) {
    t.tadat[size_t(row - 1)][size_t(day - 1)] = c;
    t.valtozas = true;
  }
  std::vector<Row> rows(const std::string& table, Date day, const std::string& menu = {}) {
    std::vector<Row> out;
    const char* dateField = table == "igtorzs" ? "DAT" : "DATUM";
    for (const Row& r : d.rows(table)) {
      if (r.at(dateField).date() != day) continue;
      if (!menu.empty() && str(r, "MENU_K") != menu) continue;
      out.push_back(r);
    }
    return out;
  }
  Row line(Date day, const std::string& menu) {
    auto found = rows("inka", day, menu);
    EXPECT_EQ(found.size(), 1u) << platform::DTOC(day) << " " << menu;
    return found.empty() ? Row{} : found.front();
  }
  // Every row of the tables a save writes, as text, to compare two states.
  std::string snapshot() {
    std::string out;
    for (const char* table : {"igtorzs", "inka", "storno", "utalvany"})
      for (const Row& r : d.rows(table)) {
        out += table;
        for (const auto& [f, v] : r) out += "|" + f + "=" + v.textOr(platform::STR(v.numOr(0), 10, 2));
        out += "\n";
      }
    return out;
  }
  std::shared_ptr<IGENYKARB> openForm() {
    form = std::make_shared<IGENYKARB>(t, gui::AppDesktop());
    form->create();
    gui::harness::showAndActivate(*form);
    return form;
  }
  // Clicks cell (row, day) of the grid with the left (1) or right (2) button.
  void click(int row, int day, int button = 1) {
    const int m = static_cast<int>(t.tmenuk.size());
    gui::harness::click(*form->adat, {(day - 1) * 18.0 + 9, (m - row) * 24.0 + 12}, button);
    gui::harness::runUntilIdle(100);
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  OrderTask t;
  std::shared_ptr<IGENYKARB> form;
};

TEST_F(OrderCalendar, LoadingBuildsTheGridFromTheDayOrdersAndTheFeeTypeHistoryOfItsOwnKind) {
  d.dayRecord("00001", ymd(2024, 3, 4), {"0003", "0001", "    ", "    ", "    "}, {100, 500});
  d.history("00001", "ETKEZES", "1", Date());
  d.history("00001", "ETKEZES", "3", ymd(2024, 3, 11));
  d.history("00001", "ETKEBIZ", "5", ymd(2024, 3, 1));
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  ASSERT_EQ(t.tmenuk.size(), 4u);
  EXPECT_EQ(t.tmenuk[0].name, "reggeli és ebéd");
  EXPECT_EQ(t.tmenuk[3].rev, "   UV");
  // 1 March 2024 is a Friday: the 2nd and 3rd are weekend days.
  EXPECT_EQ(t.tadat[0].substr(0, 5), ".  X.");
  EXPECT_EQ(t.tadat[2].substr(0, 5), ".  X.") << "a menu counts whatever slot it stands in";
  EXPECT_EQ(t.tadat[1].substr(0, 5), ".  ..");
  // Only fee-type rows make the history; the baseline row stands from the beginning.
  ASSERT_EQ(t.termod.size(), 2u);
  EXPECT_EQ(feeTypeOn(t, ymd(2024, 3, 8)), "1");
  EXPECT_EQ(feeTypeOn(t, ymd(2024, 3, 11)), "3");
  EXPECT_EQ(t.hatar[0], ymd(2000, 1, 1));
  EXPECT_EQ(t.hatar[1], ymd(1999, 12, 31));
  EXPECT_FALSE(t.utal_zart);
  EXPECT_TRUE(boxes.texts().empty());

  d.constant(53, "009,001");
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  EXPECT_EQ(t.tadat[1].find(kNoOrderDay), std::string::npos) << "an every-day group orders on weekends too";
  EXPECT_EQ(t.period.tnapok[1].mark, ".");
  EXPECT_EQ(t.alapnap[1].mark, "N");
  set(2, 2, kOrdered);  // lunch on a Saturday
  saveOrderDays(t);
  EXPECT_EQ(str(rows("igtorzs", ymd(2024, 3, 2)).at(0), "MENU3"), "0002");
}

TEST_F(OrderCalendar, APersonsDaysBeforeTheFirstDayOfTheirFeeTypeAreNotOfferedAndAreNamed) {
  person("00002", "ÚJ TANULÓ");
  d.history("00002", "ETKEZES", "1", ymd(2024, 3, 6));
  // An order standing before the start (written before the forms knew of it) is kept.
  d.dayRecord("00002", ymd(2024, 3, 4), {"    ", "    ", "0002", "    ", "    "}, {0, 0, 300});
  d.menuLine("00002", ymd(2024, 3, 4), "0002", 300);
  ASSERT_EQ(load("00002"), LoadResult::Ready);
  EXPECT_EQ(t.tadat[1].substr(0, 8), "     ...") << "the 1st to the 5th are no ordering days";
  EXPECT_EQ(firstOrderDay(t.termod), ymd(2024, 3, 6));
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "A térítési mód első érvényes napja 2024.03.06, előtte nem rendelhető: 2024.03.: 01 04 05 (3 nap).\r\r"
            "Rendelés áll ezeken a napokon: 2024.03.: 04. A rendelés ezen a lapon nem látszik, és a mentés nem "
            "változtat rajta.");
  set(2, 6, kOrdered);
  saveOrderDays(t);
  EXPECT_EQ(rows("igtorzs", ymd(2024, 3, 4)).size(), 1u) << "the order before the start stands as it was";
  EXPECT_EQ(rows("igtorzs", ymd(2024, 3, 6)).size(), 1u);
  // A history that stands from the beginning leaves every day open.
  EXPECT_TRUE(firstOrderDay({{"1", Date()}, {"3", ymd(2024, 3, 6)}}).isEmpty());
}

TEST_F(OrderCalendar, LoadingRefusesDeletedPersonsMenusWithoutMealLettersAndGroupsWithoutMenus) {
  person("00002", "TÖRÖLT TIBOR", "001", {{"TOROLT", Value("*")}});
  EXPECT_EQ(load("00002"), LoadResult::Deleted);
  person("00003", "CSOPORT NÉLKÜL", "777");
  EXPECT_EQ(load("00003"), LoadResult::EndTask);
  d.menu("0009", "Rossz", "R X  ");
  EXPECT_EQ(load("00001"), LoadResult::EndTask);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                               refusedAsInvalid("TÖRÖLT TIBOR"), "Nincs megadva, hogy a csoport milyen menüket használhat!",
                               " Hibás vagy nincs megadva a menühöz az étkezés fajtája! \"Rossz" + std::string(20, ' ') +
                                   "\" \"R X  \""}));
}

TEST_F(OrderCalendar, TheClosingLimitWarnsAndLocksTheVoucher) {
  struct Case {
    std::string person;
    Date lastInvoiced;
    std::string warning;
  };
  const std::vector<Case> cases{
      {"00011", ymd(2024, 3, 31), "A teljes időszak már véglegesítve."},
      {"00012", ymd(2024, 3, 1), "Már véglegesitve 2024.03.01-ig"},
      {"00013", ymd(2024, 2, 29), ""},
  };
  for (const Case& c : cases) {
    person(c.person, "HATÁR");
    d.menuLine(c.person, c.lastInvoiced, "0002", 300, "*", 300);
  }
  for (const Case& c : cases) {
    boxes.shown().clear();
    ASSERT_EQ(load(c.person), LoadResult::Ready);
    EXPECT_EQ(t.hatar[1], c.lastInvoiced);
    EXPECT_EQ(t.utal_zart, !c.warning.empty()) << c.person;
    if (c.warning.empty()) {
      EXPECT_TRUE(boxes.texts().empty());
    } else {
      ASSERT_EQ(boxes.shown().size(), 1u);
      EXPECT_EQ(boxes.shown()[0].text, c.warning);
      EXPECT_EQ(boxes.shown()[0].title, "Figyelmeztetés!");
    }
  }
}

// While a charging run over the period is broken off, the days it closed are told as its
// break and where it is finished, not as a period charged in full.
TEST_F(OrderCalendar, ABrokenOffChargingRunIsToldInsteadOfAClosedPeriod) {
  person("00011", "HATÁR");
  d.menuLine("00011", ymd(2024, 3, 31), "0002", 300, "*", 300);
  dorvanw::charging::RunJournal().start(ymd(2024, 3, 1), ymd(2024, 3, 31), "2024");
  boxes.shown().clear();
  ASSERT_EQ(load("00011"), LoadResult::Ready);
  EXPECT_TRUE(t.utal_zart);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(apptest::timesBlanked(boxes.shown()[0].text),
            "A terhelés véglegesítése (2024.03.01 - 2024.03.31) félbeszakadt; indította: " +
                dorvanw::journal::workstation() +
                ", <idő>.\r\rA már lezárt lépései megmaradtak. A futást a \"Igények és számlázás / Terhelés "
                "véglegesítése\" menüpont fejezi be.");
  EXPECT_EQ(boxes.shown()[0].title, "Figyelmeztetés!");
}

// A charged day that is no ordering day now (a holiday marked after the charging run) is not
// cancelled by a save that changes another day: its charge stays, as for every person.
TEST_F(OrderCalendar, AChargedDayMarkedAHolidaySinceIsNotCancelledByASaveOfAnotherDay) {
  person("00011", "HATÁR");
  for (const Date day : {ymd(2024, 3, 2), ymd(2024, 3, 4), ymd(2024, 3, 31)}) {
    d.dayRecord("00011", day, {"0002"}, {300});
    d.menuLine("00011", day, "0002", 300, "*", 300);
  }
  ASSERT_EQ(load("00011"), LoadResult::Ready);
  ASSERT_EQ(t.tadat[1][3], kOrdered);
  set(2, 4, kNotOrdered);  // only the 4th unticked
  saveOrderDays(t);
  db::DBCLOSEALL();
  EXPECT_EQ(num(line(ymd(2024, 3, 4), "0002"), "TADAG"), 0) << "the day the user cancelled";
  EXPECT_EQ(rows("igtorzs", ymd(2024, 3, 2)).size(), 1u);
  EXPECT_EQ(num(line(ymd(2024, 3, 2), "0002"), "TADAG"), 300) << "the holiday's charge stays";
  EXPECT_EQ(str(line(ymd(2024, 3, 2), "0002"), "UTALT"), "");
  EXPECT_EQ(d.rows("storno").size(), 1u) << "one change copy: the 4th's";
}

TEST_F(OrderCalendar, SavingOpenDaysWritesDayRowsAndOneLinePerMenuAndASecondSaveChangesNothing) {
  d.dayRecord("00001", ymd(2024, 3, 2), {"0002"}, {300});  // a Saturday: not an ordering day
  d.menuLine("00001", ymd(2024, 3, 2), "0002", 300);
  d.history("00001", "ETKEZES", "1", Date());
  d.history("00001", "ETKEZES", "3", ymd(2024, 3, 5));
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  set(1, 4, kOrdered);  // 0001 on the 4th: breakfast and lunch
  set(3, 4, kOrdered);  // 0003 on the 4th
  set(2, 5, kOrdered);  // 0002 on the 5th, at the fee type valid from the 5th
  saveOrderDays(t);

  const auto day4 = rows("igtorzs", ymd(2024, 3, 4));
  ASSERT_EQ(day4.size(), 1u);
  EXPECT_EQ(str(day4[0], "MENU1"), "0001");
  EXPECT_EQ(str(day4[0], "MENU2"), "0003");
  EXPECT_EQ(str(day4[0], "MENU3"), "0001");
  EXPECT_EQ(str(day4[0], "MENU4"), "");
  EXPECT_EQ(num(day4[0], "TFT1"), 500);
  EXPECT_EQ(num(day4[0], "TFT2"), 100);
  EXPECT_EQ(num(day4[0], "TFT3"), 500);
  EXPECT_EQ(num(day4[0], "TFT4"), 0);
  EXPECT_EQ(str(day4[0], "TMOD"), "1");
  EXPECT_EQ(str(day4[0], "IKOD"), "001");
  EXPECT_EQ(str(day4[0], "TPH"), "01");
  EXPECT_EQ(rows("inka", ymd(2024, 3, 4)).size(), 2u);
  const Row l = line(ymd(2024, 3, 4), "0001");
  EXPECT_EQ(num(l, "TADAG"), 500);
  EXPECT_EQ(str(l, "UTALT"), "");
  EXPECT_EQ(str(l, "ZARVA"), "");
  EXPECT_EQ(num(line(ymd(2024, 3, 5), "0002"), "TADAG"), 150);
  EXPECT_EQ(str(line(ymd(2024, 3, 5), "0002"), "TMOD"), "3");
  // A day the grid does not offer (a holiday marked since) is no change of this save: it
  // keeps its orders, as for every other person, and the form told of them.
  EXPECT_EQ(rows("igtorzs", ymd(2024, 3, 2)).size(), 1u);
  EXPECT_EQ(rows("inka", ymd(2024, 3, 2)).size(), 1u);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"A személynek rendelése áll olyan napon, amely a naptár szerint "
                                                    "nem étkezési nap: 2024.03.02.\r\rA rendelés ezen a lapon nem "
                                                    "látszik, és a mentés nem változtat rajta."});

  const std::string before = snapshot();
  saveOrderDays(t);
  EXPECT_EQ(snapshot(), before);

  set(2, 5, kNotOrdered);
  saveOrderDays(t);
  EXPECT_TRUE(rows("igtorzs", ymd(2024, 3, 5)).empty());
  EXPECT_TRUE(rows("inka", ymd(2024, 3, 5)).empty());
  EXPECT_TRUE(d.rows("storno").empty());
}

TEST_F(OrderCalendar, InvoicedDaysGetSupplementsFeeChangesAndCancellationsWithOneCopyEach) {
  const std::string inv = "         7/2024";
  auto invoiced = [&](Date day, std::vector<std::string> menus, std::vector<double> fees) {
    d.dayRecord("00001", day, menus, fees);
    for (size_t i = 0; i < menus.size(); ++i)
      if (!apptest::rtrim(menus[i]).empty()) d.menuLine("00001", day, menus[i], fees[i], "*", fees[i], " ", inv);
  };
  invoiced(ymd(2024, 3, 4), {"    ", "    ", "0002"}, {0, 0, 300});
  invoiced(ymd(2024, 3, 5), {"    ", "0003", "0002"}, {0, 120, 300});
  invoiced(ymd(2024, 3, 6), {"    ", "    ", "0002"}, {0, 0, 250});  // the rate rose since
  invoiced(ymd(2024, 3, 7), {"    ", "    ", "0002"}, {0, 0, 300});
  d.dayRecord("00001", ymd(2024, 3, 1), {"    ", "0003", "0002"}, {0, 100, 300});
  d.menuLine("00001", ymd(2024, 3, 1), "0002", 300, "*", 300, " ", inv);
  d.menuLine("00001", ymd(2024, 3, 1), "0003", 100, "*", 0, "P");
  d.history("00001", "ETKEZES", "1", Date());
  d.history("00001", "ETKEZES", "3", ymd(2024, 3, 4));
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  ASSERT_EQ(t.hatar[1], ymd(2024, 3, 7));

  set(2, 4, kNotOrdered);  // the only menu of an invoiced day
  set(3, 5, kNotOrdered);  // one of two menus of an invoiced day
  set(3, 7, kOrdered);     // a menu added on an invoiced day
  set(3, 1, kNotOrdered);  // a supplement not billed yet
  saveOrderDays(t);

  EXPECT_TRUE(rows("igtorzs", ymd(2024, 3, 4)).empty());
  Row l = line(ymd(2024, 3, 4), "0002");
  EXPECT_EQ(num(l, "TADAG"), 0);
  EXPECT_EQ(num(l, "STADAG"), 300);
  EXPECT_EQ(str(l, "UTALT"), "L");
  EXPECT_EQ(str(l, "TMOD"), "3") << "the fee type of the day";
  EXPECT_EQ(str(l, "OKSZLA"), inv);
  l = line(ymd(2024, 3, 5), "0003");
  EXPECT_EQ(str(l, "UTALT"), "L");
  EXPECT_EQ(str(l, "ZARVA"), "*");
  EXPECT_EQ(str(rows("igtorzs", ymd(2024, 3, 5)).at(0), "MENU3"), "0002");
  EXPECT_EQ(str(rows("igtorzs", ymd(2024, 3, 5)).at(0), "MENU2"), "");
  l = line(ymd(2024, 3, 6), "0002");
  EXPECT_EQ(str(l, "UTALT"), "V");
  EXPECT_EQ(num(l, "TADAG"), 150);
  EXPECT_EQ(num(l, "STADAG"), 250);
  l = line(ymd(2024, 3, 7), "0003");
  EXPECT_EQ(str(l, "UTALT"), "P");
  EXPECT_EQ(str(l, "ZARVA"), "*");
  EXPECT_EQ(num(l, "STADAG"), 0);
  EXPECT_TRUE(rows("inka", ymd(2024, 3, 1), "0003").empty()) << "an unbilled supplement simply goes";
  auto copies = d.rows("storno");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(num(copies[0], "STADAG"), 300);
  EXPECT_EQ(str(copies[0], "UTALT"), "L");
  EXPECT_EQ(str(copies[0], "OKSZLA"), inv);
  EXPECT_EQ(str(copies[0], "ELOZOSZLA"), "");

  const std::string before = snapshot();
  saveOrderDays(t);
  EXPECT_EQ(snapshot(), before) << "one copy however often the day is saved";

  // Ordered again: at the invoiced fee the line is plain again, at another fee it is modified.
  d.rate("0002", "3", 300, ymd(2024, 3, 1));
  set(2, 4, kOrdered);
  set(3, 5, kOrdered);
  saveOrderDays(t);
  l = line(ymd(2024, 3, 4), "0002");
  EXPECT_EQ(str(l, "UTALT"), "");
  EXPECT_EQ(num(l, "TADAG"), 300);
  l = line(ymd(2024, 3, 5), "0003");
  EXPECT_EQ(str(l, "UTALT"), "M");
  EXPECT_EQ(num(l, "TADAG"), 50);
  EXPECT_TRUE(d.rows("storno").empty());
}

TEST_F(OrderCalendar, ALineStoredAsFinalisedIsCancelledThoughThePersonHasNoBoundary) {
  // The person's first line was reopened (a storno), so no day counts as finalised; the
  // later line is still on an invoice.
  const std::string inv = "         7/2024";
  d.dayRecord("00001", ymd(2024, 3, 1), {"    ", "    ", "0002"}, {0, 0, 300});
  d.menuLine("00001", ymd(2024, 3, 1), "0002", 300);
  d.dayRecord("00001", ymd(2024, 3, 4), {"    ", "    ", "0002"}, {0, 0, 300});
  d.menuLine("00001", ymd(2024, 3, 4), "0002", 300, "*", 300, " ", inv);
  d.dayRecord("00001", ymd(2024, 3, 5), {"    ", "    ", "0002"}, {0, 0, 250});
  d.menuLine("00001", ymd(2024, 3, 5), "0002", 250, "*", 250, " ", inv);
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  ASSERT_EQ(t.hatar[1], ymd(1999, 12, 31));
  set(2, 4, kNotOrdered);
  EXPECT_TRUE(saveOrderDays(t));
  Row l = line(ymd(2024, 3, 4), "0002");
  EXPECT_EQ(str(l, "UTALT"), "L");
  EXPECT_EQ(num(l, "TADAG"), 0);
  EXPECT_EQ(str(l, "ZARVA"), "*");
  ASSERT_EQ(d.rows("storno").size(), 1u);
  l = line(ymd(2024, 3, 5), "0002");
  EXPECT_EQ(str(l, "UTALT"), "V") << "a new fee on a billed line is a change after invoicing";
  EXPECT_EQ(str(l, "ZARVA"), "*");
  EXPECT_EQ(num(l, "TADAG"), 300);
}

// Another workstation changes the person's data (by `change`, on its own opening of the
// tables) while the calendar is open.
void otherWorkstation(const std::function<void()>& change) {
  apptest::OtherWorkstation other([&] {
    change();
    db::DBCOMMITALL();
    db::DBUNLOCKALL();
    db::DBCLOSEALL();
  });
  ASSERT_TRUE(other.ready());
}

TEST_F(OrderCalendar, ASaveAfterAnotherWorkstationFinalisedDeletedOrInvalidatedThePersonIsRefused) {
  // As a charging run finalises the person's open lines.
  auto finalise = [](const std::string& code) {
    kerno::NYIT(Value(0), "inka", false, std::string("OTHER"));
    db::DBSETORDER(1);
    for (db::DBSEEK(Value(code)); !db::DBEOF() && db::fieldGetByName("IG_KOD").textOr() == code; db::DBSKIP(1)) {
      kerno::REC_LOCK();
      db::fieldPutByName("STADAG", db::fieldGetByName("TADAG"));
      db::fieldPutByName("ZARVA", Value("*"));
    }
  };
  auto onPerson = [](const char* field, const Value& v) {
    return [field, v](const std::string& code) {
      kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
      db::DBSETORDER(3);
      db::DBSEEK(Value(code));
      kerno::REC_LOCK();
      if (field) db::fieldPutByName(field, v);
      else db::DBDELETE();
    };
  };
  struct Case {
    std::string code;
    std::function<void(const std::string&)> change;
    std::string told;
  };
  const std::vector<Case> cases{
      {"00011", finalise, boundaryMovedText()},
      {"00012", onPerson(nullptr, Value()), vexa2::kvRecordStamp::DeletedText()},
      {"00013", onPerson("TOROLT", Value("*")), personInvalidatedText()},
  };
  for (const Case& c : cases) {
    person(c.code, "MÁSHOL");
    d.dayRecord(c.code, ymd(2024, 3, 4), {"    ", "    ", "0002"}, {0, 0, 300});
    d.menuLine(c.code, ymd(2024, 3, 4), "0002", 300);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(load(c.code), LoadResult::Ready);
    openForm();
    boxes.shown().clear();
    set(2, 4, kNotOrdered);  // would delete the line the other workstation billed meanwhile
    set(2, 5, kOrdered);
    form->utalvany->SetData(Value(100));
    otherWorkstation([&] { c.change(c.code); });
    const std::string before = snapshot();
    EXPECT_TRUE(form->vege());
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.told});
    EXPECT_EQ(snapshot(), before) << "nothing written";
    EXPECT_TRUE(d.rows("utalvany").empty());
  }
}

TEST_F(OrderCalendar, MenusTheGridDoesNotShowKeepTheirSlotsAndLines) {
  d.group("002", "Nagy csoport");
  for (int i = 1; i <= 13; ++i) {
    const std::string code = platform::STRZERO(i, 4);
    if (i > 4) d.menu(code, "Menü " + code, i == 13 ? "    V" : "  E  ");
    d.groupMenu("002", code);
  }
  d.rate("0013", "1", 700, ymd(2000, 1, 1));
  person("00005", "NAGY NÁNDOR", "002");
  d.dayRecord("00005", ymd(2024, 3, 4), {"    ", "    ", "    ", "    ", "0013"}, {0, 0, 0, 0, 700});
  d.menuLine("00005", ymd(2024, 3, 4), "0013", 700);
  ASSERT_EQ(load("00005"), LoadResult::Ready);
  ASSERT_EQ(t.tmenuk.size(), 12u);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "A kiválasztott ember olyan csort tagja melyhez több mint 12 féle menü lett megadva.\rItt csak az első 12 "
            "menüt tudjuk fizikai okok miatt megjeleniteni!");
  set(3, 4, kOrdered);
  saveOrderDays(t);
  const auto day = rows("igtorzs", ymd(2024, 3, 4));
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(str(day[0], "MENU2"), "0003");
  EXPECT_EQ(str(day[0], "MENU5"), "0013");
  EXPECT_EQ(num(day[0], "TFT5"), 700);
  EXPECT_EQ(num(line(ymd(2024, 3, 4), "0013"), "TADAG"), 700);
  EXPECT_EQ(str(line(ymd(2024, 3, 4), "0013"), "UTALT"), "");
}

TEST_F(OrderCalendar, TheVoucherIsCheckedAgainstThePeriodsFeesAndStoredForTheFirstMonth) {
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  set(2, 4, kOrdered);
  set(2, 5, kOrdered);  // 600 in all
  openForm();
  form->utalvany->SetData(Value(0));
  t.valtozas = true;
  // A form outside a modal run is destroyed when it ends: a fresh one per step.
  EXPECT_TRUE(form->vege());
  EXPECT_TRUE(d.rows("utalvany").empty()) << "0 adds no row";
  openForm();
  form->utalvany->SetData(Value(601));
  EXPECT_FALSE(form->vege());
  EXPECT_EQ(boxes.texts().back(), "Az utalvánnyal fizetendő nem lehet több mint az étkezésért fizetendő (   600)");
  EXPECT_TRUE(d.rows("utalvany").empty());
  EXPECT_EQ(form->Status(), 1) << "the form stays open";
  form->utalvany->SetData(Value(600));
  EXPECT_TRUE(form->vege());
  auto v = d.rows("utalvany");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(str(v[0], "AZON"), "00001");
  EXPECT_EQ(str(v[0], "EVHO"), "202403");
  EXPECT_EQ(num(v[0], "UTALVANY"), 600);
  db::DBSELECTAREA("UTALVANY");
  saveVoucher(t, 0);
  EXPECT_EQ(num(d.rows("utalvany").at(0), "UTALVANY"), 0) << "an existing row takes 0";

  // A finalised voucher row locks the field and is not checked.
  d.voucher("00001", "202404", 9999, "*");
  ASSERT_EQ(load("00001", ymd(2024, 4, 1), ymd(2024, 4, 30)), LoadResult::Ready);
  openForm();
  EXPECT_TRUE(t.utal_zart);
  EXPECT_FALSE(form->utalvany->isEnabled());
  EXPECT_TRUE(form->vege());
  EXPECT_EQ(num(d.rows("utalvany").at(1), "UTALVANY"), 9999);
}

TEST_F(OrderCalendar, ClicksOrderUnorderAndRefuseTwoMenusForOneMeal) {
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  openForm();
  click(2, 4);
  EXPECT_EQ(t.tadat[1][3], kOrdered);
  EXPECT_EQ(form->adat->getCell(2, 4), "X");
  EXPECT_EQ(form->osszeg->getCell(2, 1), " 1");
  EXPECT_TRUE(t.valtozas);
  click(1, 4);  // breakfast and lunch: a second lunch
  EXPECT_EQ(t.tadat[0][3], kNotOrdered);
  EXPECT_EQ(boxes.texts().back(), " Egynél több az ebéd! ");
  click(2, 4);
  EXPECT_EQ(t.tadat[1][3], kNotOrdered);
  EXPECT_EQ(form->osszeg->getCell(2, 1), " ");
  click(2, 2);  // a weekend day
  EXPECT_EQ(t.tadat[1][1], kNoOrderDay);

  // Six meals: 0001 (R E), 0003 (T), 0004 (U V), then 0002 (E).
  for (int row : {1, 3, 4}) click(row, 5);
  EXPECT_EQ(t.tossz, (std::vector<int>{1, 0, 1, 1}));
  click(2, 5);
  EXPECT_EQ(boxes.texts().back(), " Egy napra max. 5 étkezést lehet megadni! ");
  EXPECT_EQ(t.tadat[1][4], kNotOrdered);
}

TEST_F(OrderCalendar, RightClicksFillAndClearToThePeriodsEndOrRefuseNamingTheDay) {
  ASSERT_EQ(load("00001", ymd(2024, 3, 5), ymd(2024, 3, 31)), LoadResult::Ready);
  openForm();
  click(2, 3, 2);  // lunch from the 7th on
  const std::string& lunch = t.tadat[1];
  EXPECT_EQ(lunch.substr(0, 2), "..");
  EXPECT_EQ(lunch.find('.', 2), std::string::npos);
  EXPECT_EQ(lunch[4], kNoOrderDay) << "weekends stay";
  EXPECT_EQ(t.tossz[1], 17);
  EXPECT_EQ(form->osszeg->getCell(2, 1), "17");
  click(2, 10, 2);  // cleared from the 14th on
  EXPECT_EQ(t.tossz[1], 5);
  EXPECT_EQ(lunch.substr(9).find(kOrdered), std::string::npos);
  // Breakfast and lunch from the first day: refused on the 3rd day of the period (the 7th).
  click(1, 1, 2);
  EXPECT_EQ(boxes.texts().back(), " Egynél több az ebéd! ( 3)");
  EXPECT_EQ(t.tadat[0].find(kOrdered), std::string::npos);
  EXPECT_EQ(t.tossz[0], 0);
  EXPECT_EQ(form->osszeg->getCell(1, 1), " ");
}

// A click of either button on a day that takes no order changes nothing and says why on the
// status line: no cooking day in the calendar, or a day before the person's fee type stands.
TEST_F(OrderCalendar, AClickOnADayThatTakesNoOrderSaysWhy) {
  std::vector<std::string> told;
  const vexa2::StatusHandler previous = vexa2::setStatusHandler(
      [&told](const std::string& text, std::optional<long>, const Value&, const Value&) { told.push_back(text); });
  person("00002", "ÚJ TANULÓ");
  d.history("00002", "ETKEZES", "1", ymd(2024, 3, 6));
  ASSERT_EQ(load("00002"), LoadResult::Ready);
  openForm();
  const std::string before = snapshot();
  const std::vector<std::string> grid = t.tadat;
  told.clear();
  click(2, 9, 2);  // Saturday the 9th
  click(2, 10);    // Sunday the 10th
  click(2, 4, 2);  // the 4th, before the fee type's first day
  EXPECT_EQ(told, (std::vector<std::string>{
                      "2024.03.09 szombat a naptár szerint nem étkezési nap: erre a napra nem rendelhető.",
                      "2024.03.10 vasárnap a naptár szerint nem étkezési nap: erre a napra nem rendelhető.",
                      "2024.03.04: a térítési mód első érvényes napja 2024.03.06, előtte nem rendelhető."}));
  EXPECT_EQ(t.tadat, grid);
  EXPECT_FALSE(t.valtozas);
  EXPECT_EQ(snapshot(), before);
  vexa2::setStatusHandler(previous);
}

// Clicks as the window system gives them, each button held while the program takes its
// press: a right click after a left click on the same row or another one, soon after it or
// a moment later, fills its row from its day; two right clicks close together on one cell
// are Qt's double click, and the second of them clears what the first filled.
TEST_F(OrderCalendar, EveryRightClickFillsItsRowAfterALeftClick) {
  struct Case {
    const char* what;
    int leftRow, leftDay, rightRow, rightDay;
    unsigned long gap;  // milliseconds of the event clock between the two presses
  };
  const Case cases[] = {
      {"the next day of the same row, a moment later", 3, 4, 3, 5, 1500},
      {"the next day of the same row, at once", 3, 4, 3, 5, 150},
      {"another row", 3, 4, 4, 6, 1200},
      {"a day before the one clicked", 4, 12, 4, 7, 2000},
  };
  unsigned long clock = 1000000;  // the window system's clock, milliseconds
  auto at = [&](int row, int day) {
    const int m = static_cast<int>(t.tmenuk.size());
    return gui::Point{(day - 1) * 18.0 + 9, (m - row) * 24.0 + 12};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(load("00001"), LoadResult::Ready);
    openForm();
    clock += 10000;
    gui::harness::systemClick(*form->adat, at(c.leftRow, c.leftDay), 1, clock);
    EXPECT_EQ(t.tadat[size_t(c.leftRow - 1)][size_t(c.leftDay - 1)], kOrdered);
    gui::harness::systemClick(*form->adat, at(c.rightRow, c.rightDay), 2, clock + c.gap);
    const std::string& line = t.tadat[size_t(c.rightRow - 1)];
    EXPECT_EQ(line.substr(size_t(c.rightDay - 1)).find(kNotOrdered), std::string::npos) << line;
    EXPECT_EQ(form->osszeg->getCell(c.rightRow, 1), platform::STR(t.tossz[size_t(c.rightRow - 1)], 2));
    form->destroy();
  }
  // A double click of the right button: the second click clears the row again.
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  openForm();
  clock += 10000;
  gui::harness::systemClick(*form->adat, at(3, 5), 2, clock);
  EXPECT_EQ(t.tossz[2], 19);
  gui::harness::systemClick(*form->adat, at(3, 5), 2, clock + 200);
  EXPECT_EQ(t.tossz[2], 0);
}

// A right click anywhere inside a cell fills that cell's row from that cell's day, edges
// included, as a left click marks that very cell: the first pixel column of Monday the 4th
// is not Sunday's, and the lowest pixel row of the last menu is not below the grid.
TEST_F(OrderCalendar, ARightClickOnACellsEdgeFillsFromThatCell) {
  struct Case {
    const char* what;
    gui::Point pos;  // in the grid, from its lower-left corner
    int row, day;
  };
  const Case cases[] = {
      {"Monday's first pixel column", {3 * 18, 2 * 24 + 12}, 2, 4},
      {"Monday's last pixel column", {4 * 18 - 1, 2 * 24 + 12}, 2, 4},
      {"the lunch row's lowest pixel row", {3 * 18 + 9, 2 * 24}, 2, 4},
      {"the lunch row's highest pixel row", {3 * 18 + 9, 3 * 24 - 1}, 2, 4},
      {"the last menu's lowest pixel row", {3 * 18 + 9, 0}, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(load("00001"), LoadResult::Ready);
    openForm();
    gui::harness::click(*form->adat, c.pos, 2);
    gui::harness::runUntilIdle(100);
    const std::string& line = t.tadat[size_t(c.row - 1)];
    EXPECT_EQ(line.substr(0, size_t(c.day - 1)).find(kOrdered), std::string::npos);
    EXPECT_EQ(line[size_t(c.day - 1)], kOrdered);
    EXPECT_EQ(t.tossz[size_t(c.row - 1)], 20) << "the weekdays from the 4th to the 31st";
    form->destroy();
  }
}

// The right-click hint is shown whole, left of the Rendben button.
TEST_F(OrderCalendar, TheRightClickHintStandsWholeBesideTheButtons) {
  ASSERT_EQ(load("00001"), LoadResult::Ready);
  openForm();
  QWidget* hint = form->Static3->widget();
  EXPECT_GE(hint->width(), QFontMetrics(hint->font()).horizontalAdvance(QString::fromStdString(form->Static3->caption())));
  EXPECT_LE(hint->geometry().right(), form->g_ren->widget()->geometry().left());
}

TEST_F(OrderCalendar, PictureOfACaredForPersonOverAMonthChangeWithHeadingLettersCareTotalsAndTheLine) {
  person("00006", "GONDOZOTT GÉZA", "001", {{"GONDOZAS", Value(true)}});
  d.careRow("00006", ymd(2024, 2, 1), "1", 10.5, 3000);
  d.careRow("00006", ymd(2024, 3, 1), "1", 2, 600);
  d.careRow("00006", ymd(2024, 1, 1), "1", 40, 9000, "*");
  platform::setPub("pub_toki", Value(true));
  ASSERT_EQ(load("00006", ymd(2024, 3, 20), ymd(2024, 4, 19)), LoadResult::Ready);
  openForm();
  EXPECT_EQ(form->fej->getCell(1, 1), "20");
  EXPECT_EQ(form->fej->getCell(2, 1), "S");
  EXPECT_EQ(form->menu2->getCell(4, 1), "(      U V)");
  EXPECT_EQ(form->s_ev->caption(), "2024.március");
  EXPECT_EQ(form->vonind, 13);
  EXPECT_EQ(form->xpoz, 425);
  EXPECT_TRUE(form->oPs);
  EXPECT_EQ(form->gora->GetData().numOr(0), 12.5);
  EXPECT_EQ(form->gft->GetData().numOr(0), 3600);
  EXPECT_TRUE(form->g_okarb->isVisible());
  click(2, 2, 2);
  click(3, 13);
  click(4, 17);
  apptest::shot(*form, "order_calendar_month_change");
  form->destroy();

  platform::setPub("pub_toki", Value(false));
  ASSERT_EQ(load("00001", ymd(2024, 3, 20), ymd(2024, 4, 19)), LoadResult::Ready);
  openForm();
  EXPECT_FALSE(form->oPs) << "no line without pub_toki";
  EXPECT_FALSE(form->g_okarb->isVisible());
}

// The calendar open in the running task.
std::shared_ptr<IGENYKARB> calendar() {
  auto found = gui::harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const IGENYKARB*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<IGENYKARB>(found.back());
}
std::shared_ptr<dorvanw::persons::RORO> careForm() {
  auto found = gui::harness::findWindows([](const gui::Window& w) {
    return w.Status() == 1 && dynamic_cast<const dorvanw::persons::RORO*>(&w) != nullptr;
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<dorvanw::persons::RORO>(found.back());
}

TEST_F(OrderCalendar, TheMenuRowRunsPeriodPersonsCalendarCareHoursAndSave) {
  d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 3, 31))}});
  d.careRate("0", "nem gondozott", 0);
  d.careRate("1", "Teljes", 300);
  person("00006", "GONDOZOTT GÉZA", "001", {{"GONDOZAS", Value(true)}});
  person("00007", "TÖRÖLT TAMÁS", "001", {{"TOROLT", Value("*")}});
  db::DBCLOSEALL();
  double shownHours = -1;
  int offered = 0;
  // The person chooser empties the program's queue when it shows: the steps come from timers.
  auto steps = apptest::Steps::make(true);
  auto period = [] {
    return gui::harness::findWindows(
        [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const dorvanw::DATUM*>(&w); });
  };
  steps->addWhen([period] { return !period().empty(); },
                 [period] { std::dynamic_pointer_cast<dorvanw::DATUM>(period().back())->vege(); });
  apptest::pickPerson(*steps, "00007", &offered);
  apptest::pickPerson(*steps, "00006", &offered);
  steps->addWhen([] { return calendar() != nullptr; }, [] {
    auto f = calendar();
    gui::harness::click(*f->adat, {3 * 18.0 + 9, 2 * 24.0 + 12});  // lunch on the 4th
    gui::harness::click(*f->g_okarb, {5, 5});
  });
  steps->addWhen([] { return careForm() != nullptr; }, [] {
    auto c = careForm();
    c->mod(true);
    c->ora->SetData(Value(2.5));
    EXPECT_TRUE(c->kis_ok(true));
    c->vissza();
  });
  steps->addWhen([] { return calendar() != nullptr && careForm() == nullptr; }, [&shownHours] {
    auto f = calendar();
    shownHours = f->gora->GetData().numOr(0);
    f->vege();
  });
  apptest::pickPerson(*steps, "", &offered);
  dorvanw::shell::registerProgramProcedures();
  // No main menu here: nothing for the task's end to enable (earlier tests may leave entries).
  platform::setPub("pub_menutomb", Value::array());
  steps->start();
  platform::evalText("igenykar()");
  steps->release();

  EXPECT_EQ(offered, 3);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{refusedAsInvalid("TÖRÖLT TAMÁS")});
  EXPECT_EQ(shownHours, 2.5) << "the care totals came back to the calendar";
  const auto day = rows("igtorzs", ymd(2024, 3, 4));
  ASSERT_EQ(day.size(), 1u);
  EXPECT_EQ(str(day[0], "KOD"), "00006");
  EXPECT_EQ(str(day[0], "MENU3"), "0002");
  EXPECT_EQ(num(line(ymd(2024, 3, 4), "0002"), "TADAG"), 300);
  const auto care = d.rows("roro");
  ASSERT_EQ(care.size(), 1u);
  EXPECT_EQ(num(care[0], "HBIZOTT"), 750);
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "00006|Igények modósítása GONDOZOTT GÉZA");
  EXPECT_EQ(db::SELECT("ATORZS"), 0) << "every table closed";
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is released";
}

// ---------------------------------------------------------------- care hours

class CareHours : public OrderCalendar {
 protected:
  void SetUp() override {
    OrderCalendar::SetUp();
    d.careRate("0", "nem gondozott", 0);
    d.careRate("1", "Teljes", 330);
    d.careRate("2", "Fél", 100);
    d.careRate("3", "Éjszakai", 2000);
    person("00006", "GONDOZOTT GÉZA", "001", {{"GONDOZAS", Value(true)}});
    d.careRow("00006", ymd(2024, 2, 1), "1", 10, 3300);
  }
  // The care-hours form over the person's open rows, as GONDKARB shows it.
  std::shared_ptr<dorvanw::persons::RORO> openCare() {
    EXPECT_EQ(load("00006"), LoadResult::Ready);
    dorvanw::shell::MYSELECT("roro");
    db::DBSETFILTER(Value::block([](const platform::Args&) {
      return Value(db::fieldGetByName("IG_KOD").textOr() == "00006" &&
                   platform::TRIM(db::fieldGetByName("ZARVA").textOr()).empty());
    }));
    db::DBGOTOP();
    care = std::make_shared<dorvanw::persons::RORO>("00006", ymd(2024, 3, 1), gui::AppDesktop());
    care->create();
    gui::harness::showAndActivate(*care);
    return care;
  }
  void TearDown() override {
    if (care && care->Status() == 1) care->destroy();
    OrderCalendar::TearDown();
  }
  std::shared_ptr<dorvanw::persons::RORO> care;
};

TEST_F(CareHours, PricingTakesTheRowsRateTheFullRateOfCodeOneAndTheDiscount) {
  const std::vector<dorvanw::persons::CareRate> rates{{"0", "0", 0}, {"1", "1", 330}, {"2", "2", 200}, {"4", "4", 50}};
  struct Case {
    double hours;
    std::string code;
    int discount;
    double halap, hsima, hbizott;
  };
  for (const Case& c : std::vector<Case>{{12.5, "1", 3, 4125, 4125, 2062},
                                         {12.5, "2", 1, 4125, 2500, 2500},
                                         {3, "4", 5, 990, 150, 0},
                                         {-2, "1", 2, -660, -660, -495}}) {
    const auto a = dorvanw::persons::careAmounts(rates, c.hours, c.code, c.discount);
    EXPECT_TRUE(a.known);
    EXPECT_EQ(a.halap, c.halap) << c.hours << c.code;
    EXPECT_EQ(a.hsima, c.hsima) << c.hours << c.code;
    EXPECT_EQ(a.hbizott, c.hbizott) << c.hours << c.code;
  }
  EXPECT_FALSE(dorvanw::persons::careAmounts(rates, 1, "3", 1).known) << "codes are found, not counted";
}

TEST_F(CareHours, EntriesAreCheckedWrittenAndTotalledAndAnInvoicedRowIsNotChanged) {
  openCare();
  EXPECT_EQ(care->o_ft->GetData().numOr(0), 3300);
  struct Case {
    int month;
    double hours;
    std::string code;
    std::string message;
  };
  care->mod(true);
  EXPECT_EQ(care->ho->GetData().numOr(0), 3);
  EXPECT_TRUE(care->gk_ren->isVisible());
  EXPECT_FALSE(care->g_fel->isVisible());
  EXPECT_FALSE(care->aft->isEnabled());
  for (const Case& c : std::vector<Case>{{13, 1, "1", "Hibás hónap"},
                                         {0, 1, "1", "Hibás hónap"},
                                         {3, 1000, "1", "Túl nagy óraszám!"},
                                         {3, 5, "7", "Ismeretlen gondozási kód!"},
                                         {3, 999, "3", "Túl nagy összeg!"}}) {
    care->ho->SetData(Value(c.month));
    care->ora->SetData(Value(c.hours));
    care->gon_ora->SetData(Value(c.code));
    EXPECT_FALSE(care->kis_ok(true)) << c.message;
    EXPECT_EQ(boxes.texts().back(), c.message);
  }
  care->ho->SetData(Value(3));
  care->ora->SetData(Value(-2));
  care->gon_ora->SetData(Value("1"));
  boxes.answer(2);  // no
  EXPECT_FALSE(care->kis_ok(true));
  EXPECT_EQ(boxes.texts().back(), "Biztos negatív óra számot akart adni?");
  EXPECT_EQ(d.rows("roro").size(), 1u) << "nothing written by a refused step";

  care->ora->SetData(Value(4));
  care->gon_ora->SetData(Value("0"));
  EXPECT_TRUE(care->kis_ok(true));
  EXPECT_EQ(boxes.texts().back(), "Ha 0-s Nem gondozott a beállitás felesleges Órát megadni.\rJavasoljuk törölje a téttelt.");
  auto all = d.rows("roro");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].at("DATUM").date(), ymd(2024, 3, 1));
  EXPECT_EQ(num(all[1], "HAVIORA"), 4);
  EXPECT_EQ(num(all[1], "HALAP"), 1320);
  EXPECT_EQ(num(all[1], "HSIMA"), 0);
  EXPECT_EQ(care->o_ora->GetData().numOr(0), 14);

  // A row another workstation changed meanwhile is asked about: kept, the form shows its
  // hours and writes nothing; saved again, what is typed then is written unasked.
  db::DBSELECTAREA("RORO");
  db::DBGOTOP();
  care->mod(false);
  care->ora->SetData(Value(12));
  apptest::otherWorkstationChanges("roro", [] { db::DBGOTO(1); }, [] { db::fieldPutByName("HAVIORA", Value(11)); });
  boxes.answer(1);
  const std::size_t asked = boxes.texts().size();
  EXPECT_FALSE(care->kis_ok(true));
  ASSERT_EQ(boxes.texts().size(), asked + 1);
  EXPECT_EQ(boxes.texts().back().substr(0, boxes.texts().back().find('\r')),
            "A rekordot közben megváltoztatta egy másik munkahely: óra.");
  EXPECT_EQ(care->ora->GetData().numOr(0), 11);
  EXPECT_EQ(num(d.rows("roro").at(0), "HAVIORA"), 11);
  care->ora->SetData(Value(10));
  EXPECT_TRUE(care->kis_ok(true));
  EXPECT_EQ(boxes.texts().size(), asked + 1);
  EXPECT_EQ(num(d.rows("roro").at(0), "HAVIORA"), 10);

  // A change of a row that a charging run invoiced meanwhile is not written.
  db::DBSELECTAREA("RORO");
  db::DBGOTOP();
  care->mod(false);
  care->ora->SetData(Value(20));
  const long rec = db::RECNO();
  kerno::NYIT(Value(0), "roro", false, std::string("RUN"));
  db::DBGOTO(rec);
  db::RLOCK();
  db::fieldPutByName("ZARVA", Value("*"));
  db::DBCOMMIT();
  db::DBCLOSEAREA();
  EXPECT_FALSE(care->kis_ok(true));
  EXPECT_EQ(boxes.texts().back(), "A tétel közben számlázásra került!");
  EXPECT_EQ(num(d.rows("roro").at(0), "HAVIORA"), 10);
  EXPECT_FALSE(care->gk_ren->isVisible()) << "back to the list";
  EXPECT_EQ(care->o_ora->GetData().numOr(0), 4) << "the invoiced row left the open totals";
  care->vissza();
}

TEST_F(CareHours, DeletingAsksAndTheTotalsGoBackToTheCalendar) {
  openCare();
  boxes.answer(2);
  care->del();
  EXPECT_EQ(d.rows("roro").size(), 1u);
  boxes.answer(1);
  care->del();
  EXPECT_EQ(boxes.texts().back(), "Törölhető az elem?");
  EXPECT_TRUE(d.rows("roro").empty());
  EXPECT_FALSE(care->g_mod->isEnabled());
  EXPECT_EQ(care->o_ft->GetData().numOr(0), 0);
}

}  // namespace

