// Orders of a whole meal group: the save of one menu for every member, the portion-count
// grid's checks, the spreading of counts over the members, a person's order history and the
// clean-up of old order data, on data directories with records.
#include <gtest/gtest.h>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>

#include "app/orders/csoport.h"
#include "app/orders/igcsmeg.h"
#include "app/orders/igenykar.h"
#include "app/orders/igenylis.h"
#include "app/orders/igtakarit.h"
#include "app/common/counters.h"
#include "proclib/table/reclock.h"
#include "app/common/codelookup.h"
#include "app/shell/lookups.h"
#include "app/common/period.h"
#include "app/shell/procedures.h"
#include "appdata.h"
#include "grouptables.h"
#include "perioddays.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "platform/core/eval.h"
#include "proclib/table/nyit.h"
#include "personpick.h"
#include "steps.h"
#include "killedtask.h"
#include "slice.h"
#include "app/shell/scopeguard.h"
#include "platform/core/settings.h"

#include <filesystem>
#include <fstream>

namespace db = platform::db;
namespace gui = platform::gui;
using apptest::Row;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw::orders;

namespace {

// Table fields come back padded to their width, so the right padding is trimmed here. A blank
// field therefore compares equal to "" and a short code can be compared without its filler.
std::string str(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
// A value that is not a number reads as 0, so an expected 0 also passes on a field that holds no
// number. Tests that must tell the two apart need another check.
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }

// Group 001 with menus 0001 breakfast and lunch, 0002 lunch, 0003 breakfast, priced 500,
// 300 and 100 for fee type 1 and half for fee type 3; March and April 2024 in the calendar.
class GroupOrders : public ::testing::Test {
 protected:
  // The application must exist before a test creates a form or font. The rest is the data shared
  // by the tests, written to the test's own directory before any table is opened. Only group 001
  // gets menus here: a test that orders for group 002 has to add its own.
  void SetUp() override {
    gui::harness::ensureApplication();
    d.feeType("1", "Teljes árú");
    d.feeType("3", "Kedvezményes");
    d.group("001", "Napközi", "01");
    d.group("002", "Óvoda", "02");
    // The meal text has one position per meal slot: "R E  " fills slots 1 and 3, which is why a
    // day row of this menu carries its code in MENU1 and MENU3 and leaves MENU2 blank.
    d.menu("0001", "Reggeli és ebéd", "R E  ");
    d.menu("0002", "Ebéd", "  E  ");
    d.menu("0003", "Reggeli", "R    ");
    for (const char* m : {"0001", "0002", "0003"}) d.groupMenu("001", m);
    for (const auto& [m, fee] : std::vector<std::pair<std::string, double>>{{"0001", 500}, {"0002", 300}, {"0003", 100}}) {
      // The rates start in 2000, so they hold on every day the tests use. Type 3 pays half, for
      // example 250 instead of 500 for menu 0001, which lets a fee alone show which type was
      // applied.
      d.rate(m, "1", fee, ymd(2000, 1, 1));
      d.rate(m, "3", fee / 2, ymd(2000, 1, 1));
    }
    // Just these two months get a calendar. March covers most periods, April the ones that run
    // past its end; a test that needs another month adds it or checks what its absence does.
    d.workMonth(2024, 3);
    d.workMonth(2024, 4);
  }
  void TearDown() override {
    // The tables are closed while the data directory still exists: the fixture's members, d among
    // them, are destroyed only after TearDown. The short event run then lets windows finish
    // closing before the next test.
    db::DBCLOSEALL();
    gui::harness::runUntilIdle(20);
  }
  void member(const std::string& code, const std::string& name, const std::string& group = "001", Row extra = {}) {
    // emplace does not replace an existing key, so fee type 1 is just the default and a caller
    // that passes its own TKOD in extra keeps it.
    extra.emplace("TKOD", Value("1"));
    d.person(code, name, group, extra);
  }
  // Opens the tables as the group tasks do, for a period.
  void open(Date from, Date to) {
    // Everything is closed and the task built anew, so records added since the last call are found
    // and nothing carries over from an earlier run. Any field of t that a test sets itself, such
    // as t.db, has to be set after this call or it is lost.
    db::DBCLOSEALL();
    t = GroupTask();
    t.period.kezd = from;
    t.period.veg = to;
    // The period's day list and alapnap start out equal, with weekend days marked "N". A run that
    // changes the marks can then be checked against alapnap.
    t.period.tnapok = t.alapnap = apptest::weekdayPeriod(from, to);
    t.qfej = kGroupTitle;
    kerno::NYIT(Value(0), "fixmem");
    t.f_fonap = db::DBSEEK(Value(" 53")) ? platform::TRIM(db::fieldGetByName("AERT").textOr()) : std::string();
    apptest::openGroupOrderTables();
  }
  // The two kinds of table name their key fields differently: igtorzs has KOD and DAT, the others
  // IG_KOD and DATUM. An empty day means the person's rows of all days, which is what the
  // row-count checks rely on.
  std::vector<Row> rows(const std::string& table, const std::string& person, Date day = {}) {
    std::vector<Row> out;
    const bool orders = table == "igtorzs";
    for (const Row& r : d.rows(table)) {
      if (str(r, orders ? "KOD" : "IG_KOD") != person) continue;
      if (!day.isEmpty() && r.at(orders ? "DAT" : "DATUM").date() != day) continue;
      out.push_back(r);
    }
    return out;
  }
  // The spreading with the group table on the group, as the task leaves it.
  void spread(std::vector<CountRow>& counts, const std::string& group) {
    // spreadCounts is called with IGENYLO selected and standing on the group's record, so a direct
    // call needs the same two steps first. The function returns void because ASSERT_TRUE leaves
    // with a plain return; that ends this helper, not the test that called it. The counts are
    // changed in place for the caller.
    db::DBSELECTAREA("IGENYLO");
    ASSERT_TRUE(db::DBSEEK(Value(group)));
    spreadCounts(counts, group, t);
  }
  // Every row of the order tables as text, to compare two states.
  std::string snapshot() {
    // Table name, field names and values all go into the text, so a difference in record order or
    // number of records shows up as well as a changed value. Numbers get a fixed width and two
    // decimals to make equal amounts give equal text.
    std::string out;
    for (const char* table : {"igtorzs", "inka"})
      for (const Row& r : d.rows(table)) {
        out += table;
        for (const auto& [f, v] : r) out += "|" + f + "=" + v.textOr(platform::STR(v.numOr(0), 10, 2));
        out += "\n";
      }
    return out;
  }

  // Each test gets a new fixture object and with it a new directory, an empty list of message
  // boxes and a new task, so tests cannot see each other's records.
  apptest::DataDir d;
  apptest::Boxes boxes;
  GroupTask t;
};

// ---------------------------------------------------------------- whole-group save

TEST_F(GroupOrders, TheWholeGroupSaveOrdersEveryFreeMemberAndListsTheOthers) {
  member("00001", "ANNA");
  member("00002", "BÉLA");
  // Cili would be refused on two grounds, deleted and cared for. The remark expected below is the
  // one for the deleted person, so this row also fixes which ground is reported.
  member("00003", "CILI", "001", {{"TOROLT", Value("*")}, {"GONDOZAS", Value(true)}});
  member("00004", "DÉNES");
  member("00009", "MÁSIK CSOPORT", "002");
  // Béla has one order, on a weekend day: he is left alone.
  d.dayRecord("00002", ymd(2024, 3, 2), {"0002"}, {300});
  // Dénes changes fee type inside the period; his current TKOD stays on the day rows.
  d.history("00004", "ETKEZES", "3", ymd(2024, 3, 6));
  // Type 1 holds from the 1st and type 3 from the 6th. The later entry is added first, so the
  // right answer cannot come from simply taking the records as they were written.
  d.history("00004", "ETKEZES", "1", ymd(2024, 3, 1));
  d.history("00004", "ETKEBIZ", "3", ymd(2024, 3, 20));
  // 1 March 2024 is a Friday. The ten days hold two weekends, the 2nd and 3rd and the 9th and
  // 10th, which leaves the 1st and the 4th to the 8th: six portions for a member with nothing in
  // the way.
  open(ymd(2024, 3, 1), ymd(2024, 3, 10));
  t.db = 3;
  const GroupSaveResult r = saveWholeGroup(t, "001", "0001");
  ASSERT_EQ(r.rows.size(), 4u);
  EXPECT_EQ(r.rows[0].person, platform::PADR("00001 ANNA", 30));
  EXPECT_EQ(r.rows[0].portions, 6) << "the weekdays 1, 4 to 8";
  EXPECT_EQ(r.rows[0].remark, "OK");
  EXPECT_EQ(r.rows[1].remark, kAlreadyOrdered);
  EXPECT_EQ(r.rows[2].remark, "Törölt személy");
  EXPECT_EQ(r.rows[3].remark, "OK");
  // Every listed member falls on one side: Anna and Dénes are done, Béla and Cili failed, together
  // the four rows. The member of group 002 appears in neither number.
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.failed, 2);
  // Béla's count is still the single row he came with. One order anywhere in the period, even on a
  // day the save would skip, keeps the whole period from being written for him.
  EXPECT_EQ(rows("igtorzs", "00002").size(), 1u);
  EXPECT_TRUE(rows("igtorzs", "00003").empty());
  EXPECT_TRUE(rows("igtorzs", "00009").empty());

  // A menu of two slots: its fee in both TFT fields, one billing line with it once.
  const Row day = rows("igtorzs", "00001", ymd(2024, 3, 4)).at(0);
  EXPECT_EQ(str(day, "MENU1"), "0001");
  EXPECT_EQ(str(day, "MENU2"), "");
  EXPECT_EQ(str(day, "MENU3"), "0001");
  EXPECT_EQ(num(day, "TFT1"), 500);
  EXPECT_EQ(num(day, "TFT3"), 500);
  EXPECT_EQ(num(day, "TFT2"), 0);
  EXPECT_EQ(str(day, "IKOD"), "001");
  EXPECT_EQ(str(day, "TPH"), "01");
  // The fee stands in both slots of the day row, but the bill is made from the inka lines. One
  // line of 500 shows that the fee is not charged once per slot, which would come to 1000.
  const auto lines = rows("inka", "00001", ymd(2024, 3, 4));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(num(lines[0], "TADAG"), 500);
  EXPECT_EQ(str(lines[0], "ZARVA"), "");
  EXPECT_TRUE(rows("igtorzs", "00001", ymd(2024, 3, 2)).empty()) << "no order on a weekend";

  // Only the ETKEZES rows decide the fee type of the day.
  const Row before = rows("inka", "00004", ymd(2024, 3, 5)).at(0);
  const Row after = rows("inka", "00004", ymd(2024, 3, 6)).at(0);
  EXPECT_EQ(str(before, "TMOD"), "1");
  EXPECT_EQ(num(before, "TADAG"), 500);
  EXPECT_EQ(str(after, "TMOD"), "3");
  EXPECT_EQ(num(after, "TADAG"), 250);
  EXPECT_EQ(str(rows("igtorzs", "00004", ymd(2024, 3, 6)).at(0), "TMOD"), "1");

  // Four members with Béla's refusal on two lines fill entries 0 to 4, and the totals stand in the
  // last entry, 6. A change in where a remark wraps moves all later indexes.
  const auto list = groupListLines(r);
  // The refusal is shown whole within the list's 77 characters, going on under itself.
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list[0], platform::PADR("00001 ANNA", 30) + "      6  <C+>OK<C->");
  EXPECT_EQ(list[1], platform::PADR("00002 BÉLA", 30) + "      0  <C+>**HIBA** volt már erre az időszakra<C->");
  EXPECT_EQ(list[2], std::string(38, ' ') + "<C+>igény megadva!<C->");
  // The bold markers take no room on paper, so they are removed before measuring. The loop also
  // covers the lines that are not compared word for word above.
  for (const std::string& line : list) EXPECT_LE(platform::LEN(platform::STRTRAN(platform::STRTRAN(line, "<C+>"), "<C->")), 77u) << line;
  EXPECT_EQ(list[6], "Feldolgozva        jó:      2    hibás:      2");
  const auto head = groupListHeader(t, "001", "0001");
  EXPECT_EQ(platform::ALLTRIM(head[2]), "Csoport: 001 Napközi");
  EXPECT_EQ(platform::ALLTRIM(head[3]), "2024. március 01. - 2024. március 10.");
  EXPECT_EQ(head[4], "Menü: 0001  Reggeli és ebéd (R E)");
}

TEST_F(GroupOrders, AMemberJoiningLaterIsOrderedFromTheFirstDayOfTheirFeeTypeOnlyAndTheListNamesTheDaysLeftOut) {
  member("00001", "ANNA");
  member("00002", "ÚJ TANULÓ");
  member("00003", "KÉSŐBB JÖN");
  // The two late starters cover both cases: one whose first valid day falls inside the period and
  // is partly ordered, and one whose first day comes after its end and who gets nothing.
  d.history("00002", "ETKEZES", "1", ymd(2024, 3, 6));
  d.history("00003", "ETKEZES", "1", ymd(2024, 4, 1));
  open(ymd(2024, 3, 1), ymd(2024, 3, 10));
  t.db = 3;
  const GroupSaveResult r = saveWholeGroup(t, "001", "0002");
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0].portions, 6);
  EXPECT_EQ(r.rows[0].remark, "OK");
  // The group order is by name: the one starting in April comes second.
  EXPECT_EQ(r.rows[2].portions, 3) << "the 6th to the 8th";
  EXPECT_EQ(r.rows[2].remark,
            "OK, A térítési mód első érvényes napja 2024.03.06, előtte nem rendelhető: 2024.03.: 01 04 05 (3 nap)");
  // With no day left to order, the remark has no leading "OK" and the member counts as failed. A
  // member with at least one day ordered, like the one starting on the 6th, counts as done despite
  // the days left out.
  EXPECT_EQ(r.rows[1].portions, 0);
  EXPECT_EQ(r.rows[1].remark,
            "A térítési mód első érvényes napja 2024.04.01, előtte nem rendelhető: 2024.03.: 01 04 05 06 07 08 (6 nap)");
  EXPECT_EQ(r.done, 2);
  EXPECT_EQ(r.failed, 1);
  EXPECT_TRUE(rows("igtorzs", "00002", ymd(2024, 3, 5)).empty());
  EXPECT_EQ(rows("igtorzs", "00002", ymd(2024, 3, 6)).size(), 1u);
  EXPECT_TRUE(rows("igtorzs", "00003").empty());
  EXPECT_TRUE(rows("inka", "00003").empty());
  for (const std::string& line : groupListLines(r))
    EXPECT_LE(platform::LEN(platform::STRTRAN(platform::STRTRAN(line, "<C+>"), "<C->")), 77u) << line;

  // The portion counts give a day before a member's start to the next member, and name the
  // member's days left out and a portion no member could take.
  open(ymd(2024, 3, 4), ymd(2024, 3, 5));
  db::DBSELECTAREA("IGTORZS");
  t.db = 3;
  // The save above already gave Anna lunch on both days, so the counts found here are not empty.
  // The two cells of menu 0002 are overwritten below, and the dot for the 5th asks for no portion
  // on that day.
  auto counts = groupCountRows("001", t);
  ASSERT_EQ(counts.size(), 3u);
  counts[1].cells[0] = "  2";  // two lunches on the 4th: only Anna has started
  counts[1].cells[1] = ".";
  db::DBSELECTAREA("IGENYLO");
  ASSERT_TRUE(db::DBSEEK(Value("001")));
  const auto notes = spreadCounts(counts, "001", t);
  // Two members have days before their start and one portion finds no taker, which makes three
  // notes. Of the two lunches on the 4th Anna takes one and the other is reported, not given to a
  // member whose fee type has not begun.
  ASSERT_EQ(notes.size(), 3u);
  // The 5th is named too although no portion was asked for on it: the days left out follow from
  // the member's start date and not from the counts.
  EXPECT_EQ(notes[1], "00002 ÚJ TANULÓ: A térítési mód első érvényes napja 2024.03.06, előtte nem rendelhető: "
                      "2024.03.: 04 05 (2 nap)");
  EXPECT_EQ(notes[2], "2024.03.04 0002 Ebéd: 1 adag nem került senkihez");
  EXPECT_EQ(rows("igtorzs", "00001", ymd(2024, 3, 4)).size(), 1u);
  EXPECT_TRUE(rows("igtorzs", "00002", ymd(2024, 3, 4)).empty());
  EXPECT_TRUE(rows("igtorzs", "00003", ymd(2024, 3, 4)).empty());
}

// The counts spread over the group killed at any write of the data folder: the next start
// leaves the group's orders as they were or as spread (never some members' days new and the
// others' old), and the repeat spreads them once.
TEST_F(GroupOrders, ASpreadKilledAtAnyWriteIsUndoneWholeAndTheRepeatSpreadsOnce) {
  // set() hands back the former value, and the scope guard restores it on every way out, including
  // the early return of a failed ASSERT and the return in the loop. Without that the setting would
  // leak into later tests of the same process.
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  dorvanw::shell::ScopeExit back([&] { platform::settings().set(platform::set::Deleted, hidden); });
  member("00001", "ANNA");
  member("00002", "BÉLA");
  // Béla's order of the first day, which the spread takes away, and Anna's, which it changes.
  d.dayRecord("00002", ymd(2024, 3, 4), {"0002"}, {300});
  d.dayRecord("00001", ymd(2024, 3, 5), {"0003"}, {100});
  // This same step is used to count the writes, to be killed and to be repeated, so its outcome
  // must not depend on the orders it finds. That is why every cell is overwritten before the
  // spread.
  const auto spreadTwoDays = [this] {
    open(ymd(2024, 3, 4), ymd(2024, 3, 5));
    db::DBSELECTAREA("IGTORZS");
    t.db = 2;
    auto counts = groupCountRows("001", t);
    for (CountRow& r : counts) r.cells = {".", "."};
    // Row 1 is menu 0002. One lunch on the 4th goes to Anna as the first member, so Béla loses
    // his; two on the 5th give both a lunch, and Anna's breakfast menu 0003 is replaced.
    counts[1].cells = {"  1", "  2"};
    spread(counts, "001");
    db::DBCLOSEALL();
  };
  // The tables are closed before the files are copied, so the byte copies and the snapshot
  // describe the same finished state.
  db::DBCLOSEALL();
  const auto files = d.files();
  const std::string before = snapshot();
  // The spread runs through to its end here while its file writes are counted, so the snapshot
  // taken next is the finished state that later rounds are compared with.
  const int points = apptest::filePoints(d.data(), "", spreadTwoDays);
  const std::string whole = snapshot();
  // If the spread changed nothing, the before and after states would be equal and the check in the
  // loop would pass without proving anything. The least number of points guards in the same way
  // against a loop with hardly any rounds.
  ASSERT_NE(whole, before);
  ASSERT_GT(points, 5);
  // Files that the spread created are removed as well as the old ones rewritten. A journal left
  // from one round would otherwise be picked up by the recovery of the next and undo the wrong
  // thing.
  const auto putBack = [&] {
    db::DBCLOSEALL();
    for (const auto& [name, bytes] : d.files())
      if (!files.count(name)) std::filesystem::remove(d.data() + name);
    for (const auto& [name, bytes] : files) std::ofstream(d.data() + name, std::ios::binary | std::ios::trunc) << bytes;
  };
  apptest::Slice slice;
  // Point n stops the run before its nth write, so round 1 stops with nothing written and the last
  // round with one write still to come.
  for (int n = 1; n <= points; ++n) {
    if (!slice.mine()) continue;
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(points));
    putBack();
    // The result proves that the run really stopped at the chosen write. Had it finished normally,
    // the state would equal the complete one and the round would pass without testing a break.
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data(), n, spreadTwoDays), apptest::kKilledBeforeWrite);
    boxes.shown().clear();
    // Recovery has to come before anything reads or opens the tables, as it does at a program
    // start. The snapshot taken after it is what a user would find.
    dorvanw::journal::recoverAtStart();
    db::DBCLOSEALL();
    const std::string after = snapshot();
    EXPECT_TRUE(after == before || after == whole) << after;
    // When recovery leaves the old state, the spread is run again and must reach exactly the
    // complete one, with no doubled rows from the broken attempt. When the complete state is
    // already there, nothing is left to repeat.
    if (after != whole) {
      spreadTwoDays();
      EXPECT_EQ(snapshot(), whole) << "the repeat spreads once";
    }
    // The loop stops at the first bad point, as later ones would mostly repeat the same failure
    // with long snapshots.
    if (HasFailure()) return;
  }
}

TEST_F(GroupOrders, AnEveryDayGroupOrdersWeekendsAndACaredForMemberRefusesTheSave) {
  member("00001", "ANNA");
  // Group 001 stands second in the list on purpose, so a comparison with just the start of the
  // text would miss it. The period is Friday to Sunday, and three portions mean that Saturday and
  // Sunday were ordered too.
  d.constant(53, "009,001");
  open(ymd(2024, 3, 1), ymd(2024, 3, 3));
  t.db = 1;
  EXPECT_FALSE(groupHasCaredMember("001"));
  EXPECT_EQ(saveWholeGroup(t, "001", "0002").rows.at(0).portions, 3);
  // Entry 1 is Saturday. Its mark must still be "N" after the save, since the same task may go on
  // to another group that does not order at weekends.
  EXPECT_EQ(t.alapnap[1].mark, "N") << "the every-day change is the run's own";

  member("00002", "BÉLA", "001", {{"GONDOZAS", Value(true)}});
  // The tables are opened again because the new member was added after the last opening. The check
  // both returns true and shows the message, so the caller need not show one.
  open(ymd(2024, 3, 1), ymd(2024, 3, 3));
  EXPECT_TRUE(groupHasCaredMember("001"));
  EXPECT_EQ(boxes.texts().back(),
            "Nem lehet csoprtosan igényt megadni, mivel a csoportban van gondozást igénylő!");
}

// ---------------------------------------------------------------- portion-count grid

TEST_F(GroupOrders, TheGridRefusesNegativeCountsAndMealsAboveTheHeadcount) {
  // Cell indexes follow this list: 0 is Friday the 1st, 1 and 2 the weekend marked "N", 3 Monday
  // the 4th and 4 Tuesday the 5th.
  const auto period = apptest::weekdayPeriod(ymd(2024, 3, 1), ymd(2024, 3, 5));  // Fri, Sat, Sun, Mon, Tue
  auto row = [&](const std::string& code, const std::string& rev) {
    CountRow r{code, code, rev, 0, {}};
    for (const auto& d : period) r.cells.push_back(d.mark);
    return r;
  };
  // Rows 0 and 1 share the lunch, so the limit has to be checked on the sum over the rows. Row 2
  // has no meal at all and adds to no sum.
  std::vector<CountRow> rows{row("0001", "R E  "), row("0002", "  E  "), row("0009", "     ")};

  // The arguments after the rows are row, day, new value, reach (1 for this day, 2 for this day to
  // the end), headcount and period. An empty answer means the value was taken; a text is the
  // refusal to show, and the rows are then unchanged.
  EXPECT_EQ(setCount(rows, 0, 0, -1, 1, 3, period), "Nem lehet negatív az érték!");
  EXPECT_EQ(setCount(rows, 0, 0, 2, 1, 3, period), "");
  EXPECT_EQ(rows[0].cells[0], "  2");
  EXPECT_EQ(rows[0].total, 2);
  EXPECT_EQ(setCount(rows, 1, 0, 1, 1, 3, period), "") << "equal to the headcount is allowed";
  // Menu 0001 already brings 2 lunches on this day, so 2 more make 4 against a headcount of 3.
  // With 1 the sum was exactly 3 and passed.
  EXPECT_EQ(setCount(rows, 1, 0, 2, 1, 3, period), "Több az ebéd mint a létszám! ");
  EXPECT_EQ(rows[1].cells[0], "  1") << "the old value back";
  EXPECT_EQ(setCount(rows, 2, 0, 99, 1, 3, period), "") << "a menu of no meal never exceeds";
  EXPECT_EQ(setCount(rows, 1, 0, 0, 1, 3, period), "");
  EXPECT_EQ(rows[1].cells[0], ".") << "0 is written as a dot";

  // The rest of the period: "N" cells untouched; every failing day listed once with its
  // first meal; one refusal puts the whole row back.
  EXPECT_EQ(setCount(rows, 1, 0, 1, 2, 3, period), "");
  EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"  1", "N", "N", "  1", "  1"}));
  EXPECT_EQ(rows[1].total, 3);
  const auto kept = rows[0];
  // Four breakfasts exceed the headcount of 3 on each of the three ordering days. Lunch is
  // exceeded too, 4 and 1 making 5, but one message per day is enough and breakfast comes first.
  // The weekend days give no message.
  EXPECT_EQ(setCount(rows, 0, 0, 4, 2, 3, period),
            "Több a reggeli mint a létszám! 2024.03.01\rTöbb a reggeli mint a létszám! 2024.03.04\r"
            "Több a reggeli mint a létszám! 2024.03.05\r");
  EXPECT_EQ(rows[0].cells, kept.cells);
  EXPECT_EQ(rows[0].total, kept.total);
  // Starting at index 3, the change reaches Monday and Tuesday only. Friday's 2 stays and is all
  // that remains in the row's total.
  EXPECT_EQ(setCount(rows, 0, 3, 0, 2, 3, period), "");
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"  2", "N", "N", ".", "."}));
  EXPECT_EQ(rows[0].total, 2);
  // On Friday menu 0001 gives 2 breakfasts and 2 lunches and menu 0002 one more lunch, hence 2 and
  // 3. The 99 of the menu without meals appears nowhere.
  EXPECT_EQ(mealTotals(rows, 0), (std::array<int, 5>{2, 0, 3, 0, 0}));
}

// ---------------------------------------------------------------- spreading

TEST_F(GroupOrders, SpreadingGivesMembersMenusInRowOrderAndASecondRunStoresTheSame) {
  // The worked example on Monday 4 March: A (R) 1, B (E) 1, C (RE) 2 over four members.
  d.menu("000A", "A", "R    ");
  d.menu("000B", "B", "  E  ");
  d.menu("000C", "C", "R E  ");
  for (const char* m : {"000A", "000B", "000C"}) {
    d.groupMenu("002", m);
    d.rate(m, "1", 100, ymd(2000, 1, 1));
  }
  // The names carry the codes, so order by name and order by code are the same, and the expected
  // results do not depend on which one the spreading uses.
  for (const char* p : {"00001", "00002", "00003", "00004"}) member(p, std::string("TAG ") + p, "002");
  member("00005", "TÖRÖLT", "002", {{"TOROLT", Value("*")}});
  // Member 4 had three menus on the day, member 1 one line of another menu.
  d.groupDayRecord("00004", "002", ymd(2024, 3, 4), {"000A", "    ", "000B"}, {100, 0, 100});
  // Menu 0002 is not among the group's menus. Its line has no row in the grid, yet it must go when
  // the member's day is written anew.
  for (const char* m : {"000A", "000B", "0002"}) d.menuLine("00004", ymd(2024, 3, 4), m, 100);
  d.groupDayRecord("00005", "002", ymd(2024, 3, 4), {"000A"}, {100});
  d.menuLine("00001", ymd(2024, 3, 5), "0002", 300);
  open(ymd(2024, 3, 4), ymd(2024, 3, 5));
  t.db = 4;

  // The grid has one row for each of the group's three menus, in code order, so indexes 0, 1 and 2
  // are A, B and C throughout this test.
  auto counts = groupCountRows("002", t);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0].cells[0], "  2") << "member 4 and the deleted member's orders";
  EXPECT_EQ(counts[1].cells[0], "  1");
  EXPECT_EQ(counts[2].cells[1], ".");
  counts[0].cells[0] = "  1";
  counts[1].cells[0] = "  1";
  counts[2].cells[0] = "  2";
  // Member 1 takes A for breakfast and, with lunch still free, B as well. Both are then used up,
  // so member 2 takes C, which fills both meals, and member 3 takes the second C. Nothing is left
  // for member 4, whose old orders are removed.
  spread(counts, "002");
  // A cell that was used up reads "  0", while one that never had a portion keeps its dot. Code
  // that looks for empty cells after a spread has to accept both.
  EXPECT_EQ(counts[2].cells[0], "  0") << "counts are used up in place";

  // A missing day row gives "-", which differs from a row with blank menus, "/". The checks can
  // therefore tell a deleted order from an emptied one.
  auto menus = [&](const std::string& p) {
    const auto r = rows("igtorzs", p, ymd(2024, 3, 4));
    return r.empty() ? std::string("-") : str(r[0], "MENU1") + "/" + str(r[0], "MENU3");
  };
  EXPECT_EQ(menus("00001"), "000A/000B");
  EXPECT_EQ(menus("00002"), "000C/000C");
  EXPECT_EQ(menus("00003"), "000C/000C");
  EXPECT_EQ(menus("00004"), "-") << "no portion left for member 4";
  EXPECT_TRUE(rows("inka", "00004", ymd(2024, 3, 4)).empty());
  EXPECT_EQ(menus("00005"), "000A/") << "a deleted member keeps his rows";
  EXPECT_TRUE(rows("inka", "00001", ymd(2024, 3, 5)).empty()) << "a day without portions is cleared";
  const auto lines = rows("inka", "00002", ymd(2024, 3, 4));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(str(lines[0], "MENU_K"), "000C");
  EXPECT_EQ(str(lines[0], "TMOD"), "1");
  EXPECT_EQ(str(rows("igtorzs", "00002", ymd(2024, 3, 4)).at(0), "TMOD"), "1");
  // Two different menus on one day mean two billing lines, while member 2's single menu over two
  // meals gave one.
  EXPECT_EQ(rows("inka", "00001", ymd(2024, 3, 4)).size(), 2u);

  // A second run on the counts it finds stores the same orders (less the deleted member's
  // portion, which the starting counts take in).
  const std::string first = snapshot();
  open(ymd(2024, 3, 4), ymd(2024, 3, 5));
  t.db = 4;
  counts = groupCountRows("002", t);
  // Member 1's new A and the deleted member's untouched one make 2 again. Spreading both would
  // hand the second to member 2 and change the result, hence the correction below.
  EXPECT_EQ(counts[0].cells[0], "  2");
  counts[0].cells[0] = "  1";  // the deleted member's portion is no member's
  spread(counts, "002");
  EXPECT_EQ(snapshot(), first);
}

TEST_F(GroupOrders, SpreadingReusesBlanksAndDeletesLinesAndFinalisedLinesRefuseTheGroup) {
  member("00001", "ANNA");
  member("00002", "BÉLA", "001", {{"TOROLT", Value("*")}});
  // Anna's day starts with two menus in the day row and three billing lines, one of them for a
  // menu outside the group. All of it has to be reduced to the one menu asked for.
  d.groupDayRecord("00001", "001", ymd(2024, 3, 4), {"0003", "    ", "0002"}, {100, 0, 300});
  d.menuLine("00001", ymd(2024, 3, 4), "0003", 100);
  d.menuLine("00001", ymd(2024, 3, 4), "0002", 300);
  d.menuLine("00001", ymd(2024, 3, 4), "0009", 1);
  d.menuLine("00002", ymd(2024, 3, 4), "0002", 300, "*");
  open(ymd(2024, 3, 4), ymd(2024, 3, 4));
  t.db = 1;
  EXPECT_FALSE(groupHasFinalisedLines("001", t)) << "a deleted member's finalised line does not count";
  auto counts = groupCountRows("001", t);
  EXPECT_EQ(counts[1].cells[0], "  1");
  EXPECT_EQ(counts[2].cells[0], "  1");
  counts[1].cells[0] = ".";
  counts[2].cells[0] = ".";
  counts[0].cells[0] = "  1";
  // There are four lines at this point, Anna's three and Béla's finalised one. After the spread
  // two are left, one for each of them, so the deleted member's line is shown to survive.
  const auto before = d.rows("inka").size();
  spread(counts, "001");
  const auto lines = rows("inka", "00001", ymd(2024, 3, 4));
  ASSERT_EQ(lines.size(), 1u) << "one line reused, two blanked ones deleted";
  EXPECT_EQ(str(lines[0], "MENU_K"), "0001");
  EXPECT_EQ(num(lines[0], "TADAG"), 500);
  EXPECT_EQ(d.rows("inka").size(), before - 2);

  d.menuLine("00001", ymd(2024, 3, 5), "0002", 300, "*");
  // The new line on the 5th belongs to a member who is not deleted and lies inside the 4th to the
  // 8th, so this time the group is refused.
  open(ymd(2024, 3, 4), ymd(2024, 3, 8));
  EXPECT_TRUE(groupHasFinalisedLines("001", t));
  open(ymd(2024, 3, 6), ymd(2024, 3, 8));
  EXPECT_FALSE(groupHasFinalisedLines("001", t)) << "a finalised line outside the period";
}

// ---------------------------------------------------------------- history

TEST_F(GroupOrders, TheHistoryHasOneRowPerMonthAndMenuWithTheCalendarsMarks) {
  // The marks are chosen for the test and do not follow the real weekdays of February 2024: the
  // 6th and 27th get S, the 7th V and the 28th F. The history must print what the calendar table
  // says and not work the weekday out itself.
  d.month(2024, 2, ".....SV.....SV.....SV.....SF.");
  d.menuLine("00001", ymd(2024, 2, 2), "0001", 500);
  d.menuLine("00001", ymd(2024, 2, 6), "0001", 500);
  d.menuLine("00001", ymd(2024, 2, 6), "0002", 300);
  d.menuLine("00001", ymd(2024, 2, 8), "0002", 0, " ", 0, "L");
  d.menuLine("00001", ymd(2024, 3, 2), "0002", 300);  // a Saturday
  d.menuLine("00001", ymd(2023, 12, 4), "0002", 300);  // no calendar month
  db::DBCLOSEALL();
  kerno::NYIT(Value(0), "bnap", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "inka", std::nullopt, std::nullopt, true);
  const auto h = orderHistory("00001");
  // The four rows are December with 0002, February with 0001, February with 0002 and March with
  // 0002: sorted by month, then by menu.
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0].month, "202312");
  EXPECT_EQ(h[0].days.substr(0, 5), "...X.");
  EXPECT_EQ(h[1].month, "202402");
  EXPECT_EQ(h[1].menu, "0001");
  EXPECT_EQ(h[1].days.substr(0, 7), ".X...SV");
  // The orders of the 2nd and the 6th both count, although the 6th shows S in place of X. The
  // number of portions can therefore exceed the number of X marks in the row.
  EXPECT_EQ(h[1].portions, 2);
  EXPECT_EQ(h[1].days.substr(26, 5), "SF.QQ") << "days 30 and 31 of February";
  // The month is printed only on its first row; the second menu of the same month leaves it blank.
  // Code reading these rows has to carry the month over from the row above.
  EXPECT_EQ(h[2].month, "      ");
  EXPECT_EQ(h[2].days.substr(5, 3), "SV.") << "the cancelled line of the 8th marks nothing";
  EXPECT_EQ(h[2].portions, 1);
  EXPECT_EQ(h[3].days.substr(0, 3), ".SV") << "a Saturday order shows the calendar's letter";
  EXPECT_EQ(h[3].portions, 1);
  // Only December lacks a calendar, and the message comes once. Its row is still listed, with
  // plain dots around the order.
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Balhé a naptárban!"});
}

// ---------------------------------------------------------------- clean-up

TEST_F(GroupOrders, TheCleanUpRemovesWhatLiesBeforeTheLimitAndRebuildsBalancesPerPerson) {
  // Both members have 00001 as SKOD. A sum made by that field would mix Béla's 400 into Anna's
  // balance, which the figures at the end rule out.
  member("00001", "ANNA", "001", {{"SKOD", Value("00001")}});
  member("00002", "BÉLA", "001", {{"SKOD", Value("00001")}});
  d.dayRecord("00001", ymd(2024, 2, 28), {"0002"}, {300});
  d.dayRecord("00001", ymd(2024, 3, 1), {"0002"}, {300});
  d.dayRecord("00002", ymd(2024, 3, 20), {"0002"}, {300});
  d.menuLine("00001", ymd(2024, 2, 28), "0002", 300, "*");
  d.menuLine("00001", ymd(2024, 2, 29), "0002", 300);
  d.menuLine("00001", ymd(2024, 3, 1), "0002", 300);
  d.add("storno", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(ymd(2024, 2, 1))}, {"MENU_K", Value("0002")}}});
  d.add("ment_ink", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(ymd(2024, 3, 2))}}});
  d.voucher("00001", "202402", 100);
  d.voucher("00001", "202403", 100);
  // The three events cover the cases at the limit of 15 March: an older one is removed, one
  // without a date stays, and one dated on the limit itself stays too.
  d.add("esemeny", {{{"EDATUM", Value(ymd(2024, 1, 1))}, {"ESZOV", Value("régi")}},
                    {{"ESZOV", Value("dátum nélküli")}},
                    {{"EDATUM", Value(ymd(2024, 3, 15))}, {"ESZOV", Value("új")}}});
  d.invoice("00001", 1000, 2);
  d.invoice("00001", 700, 3);
  d.invoice("00002", 400, 2);
  d.payment("00001", 600);

  db::DBCLOSEALL();
  kerno::NYIT(Value(0), "igtorzs", true);
  db::DBSETORDER(2);
  // Of the orders on 28 February, 1 March and 20 March, the last two remain: an order on the limit
  // day itself is kept.
  EXPECT_EQ(ordersKept(ymd(2024, 3, 1)), 2);
  EXPECT_EQ(ordersKept(Date()), 3) << "an empty date keeps every order";
  std::vector<int> steps;
  // The callback gets the number of each stage as the work goes on, and the comparison below fixes
  // both that there are seven and that they come in order.
  cleanOrders(ymd(2024, 3, 15), [&](int n) { steps.push_back(n); });
  db::DBCLOSEALL();
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(d.rows("igtorzs").size(), 1u);
  EXPECT_TRUE(d.rows("inka").empty()) << "invoiced or not";
  EXPECT_TRUE(d.rows("storno").empty());
  EXPECT_TRUE(d.rows("ment_ink").empty());
  const auto vouchers = d.rows("utalvany");
  ASSERT_EQ(vouchers.size(), 1u);
  // Vouchers carry a month and no day, so a limit in the middle of March cannot split it: February
  // goes and the whole of March remains.
  EXPECT_EQ(str(vouchers[0], "EVHO"), "202403") << "the limit's own month stays";
  std::vector<std::string> events;
  for (const Row& r : d.rows("esemeny")) events.push_back(str(r, "ESZOV"));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "dátum nélküli");
  EXPECT_EQ(events[1], "új");
  EXPECT_EQ(events[2], "Takarítás a már elszámolt igények közül") << "the task's own entry survives";
  // Per person, cancelled originals left out: the shared addressee does not add up.
  const auto persons = d.rows("atorzs");
  // Anna's invoices are 1000 and a cancelled 700. The balance takes 1000 and a count of 1, not
  // 1700, and not the 1400 that adding Béla's 400 would give.
  EXPECT_EQ(num(persons[0], "PASZKI"), 1000);
  EXPECT_EQ(num(persons[0], "PADBKI"), 1);
  EXPECT_EQ(num(persons[0], "PASZBE"), 600);
  EXPECT_EQ(num(persons[0], "PADBBE"), 1);
  EXPECT_EQ(num(persons[1], "PASZKI"), 400);
  EXPECT_EQ(num(persons[1], "PASZBE"), 0);
}

// ---------------------------------------------------------------- forms and menu rows

// A label's caption without the shortcut marker the running dialog gives its labels.
std::string shown(const std::shared_ptr<vexa2::kvStatic>& label) {
  // Only a marker in first place is removed, so an & inside a name stays. The empty check has to
  // come first because c[0] is read next.
  std::string c = label->caption();
  if (!c.empty() && c[0] == '&') c.erase(0, 1);
  return c;
}

// Finds the open windows, those with Status 1, whose real type is Form and returns the last one
// found. A closed form that still exists is passed over. nullptr means there is none yet, which
// lets a scripted step use the call as its waiting condition.
template <class Form>
std::shared_ptr<Form> openWindow() {
  auto found = gui::harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const Form*>(&w) != nullptr; });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<Form>(found.back());
}

TEST_F(GroupOrders, PictureOfThePortionGridOverAPeriodWithWeekendDays) {
  for (const char* p : {"00001", "00002", "00003"}) member(p, std::string("TAG ") + p);
  d.groupDayRecord("00001", "001", ymd(2024, 3, 4), {"0001", "    ", "0001"}, {500, 0, 500});
  d.groupDayRecord("00002", "001", ymd(2024, 3, 4), {"    ", "    ", "0002"}, {0, 0, 300});
  open(ymd(2024, 3, 1), ymd(2024, 3, 12));
  db::DBSELECTAREA("ATORZS");
  t.fodb = dorvanw::FODB("001");
  t.db = 3;
  auto counts = groupCountRows("001", t);
  db::DBSELECTAREA("IGENYLO");
  ASSERT_TRUE(db::DBSEEK(Value("001")));
  // The form works on the counts passed in, not on a copy, so the checks below read its edits
  // straight from this vector. The vector must therefore outlive the form.
  auto form = std::make_shared<IGCSUJ2>(counts, t, gui::AppDesktop());
  form->create();
  gui::harness::showAndActivate(*form);
  EXPECT_EQ(form->s_csop->caption(), "Napközi");
  EXPECT_EQ(form->s_fo->caption(), t.fodb);
  EXPECT_EQ(form->sjav->caption(), "Reggeli és ebéd(R E  )");
  EXPECT_FALSE(form->jav->isEnabled());

  // The day columns start at 4, so column 7 is cell 3, Monday the 4th, and row 1 is counts[0].
  form->mozog(1, 7);  // 0001 on Monday the 4th
  EXPECT_EQ(form->s_nap->caption(), "2024.03.04  " + dorvanw::shell::MAGYARNAP(ymd(2024, 3, 4)));
  EXPECT_EQ(form->jav->GetData().numOr(0), 1);
  EXPECT_EQ(form->rr->GetData().numOr(0), 1);
  EXPECT_EQ(form->ee->GetData().numOr(0), 2);
  form->javit();
  EXPECT_TRUE(form->jav->isEnabled());
  EXPECT_FALSE(form->g_ren->isEnabled());
  form->keyboard(27);
  EXPECT_EQ(form->Status(), 1) << "Esc does nothing";

  // Lunch over the headcount: refused, the cell as it was, still editing.
  form->jav->SetData(Value(3));
  form->kisOK(1);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts().back(), "Több az ebéd mint a létszám! ");
  EXPECT_EQ(counts[0].cells[3], "  1");
  EXPECT_TRUE(form->jav->isEnabled());
  form->jav->SetData(Value(3));
  form->kisOK(2);
  ASSERT_EQ(boxes.texts().size(), 2u);
  // The first 39 characters are the message with its date. On the 4th the other menu takes a
  // lunch, so that day alone is enough to refuse the whole row.
  EXPECT_EQ(platform::LEFT(boxes.texts().back(), 39), "Több az ebéd mint a létszám! 2024.03.04");
  EXPECT_EQ(counts[0].cells[3], "  1");
  form->jav->SetData(Value(1));
  form->kisOK(2);
  EXPECT_EQ(counts[0].cells[4], "  1");
  EXPECT_EQ(counts[0].cells[1], "N") << "weekend cells untouched";
  EXPECT_EQ(counts[0].cells[9], "N");
  // From the 4th to the 12th the ordering days are the 4th to the 8th, the 11th and the 12th:
  // seven portions of one each. The 1st lies before the starting cell and adds nothing.
  EXPECT_EQ(counts[0].total, 7);
  EXPECT_TRUE(form->g_ren->isEnabled()) << "back to browsing";
  // Column 5 is Saturday the 2nd, so this fill starts on a weekend cell. The Sunday after it must
  // still be "N" when the rest of the row is filled.
  form->mozog(2, 5);
  form->javit();
  form->jav->SetData(Value(1));
  form->kisOK(2);
  EXPECT_EQ(counts[1].cells[2], "N");
  form->mozog(1, 7);
  apptest::shot(*form, "portion_count_grid");
  form->destroy();
}

TEST_F(GroupOrders, TheWholeGroupMenuRowSavesListsAndLogs) {
  d.param({{"E_KEZD", Value(ymd(2024, 3, 4))}, {"E_VEG", Value(ymd(2024, 3, 8))}});
  d.group("003", "Üres csoport", "03");
  member("00001", "ANNA");
  member("00002", "BÉLA");
  db::DBCLOSEALL();
  std::vector<GroupList> printed;
  // The replacement printer writes to a local vector by reference, so the former one has to be put
  // back before the test ends. It is kept for that purpose.
  auto previous = setGroupListPrinter([&](const GroupList& l) { printed.push_back(l); });
  std::vector<std::string> seen;
  std::shared_ptr<IGCSMEG> first;
  // The menu row runs its windows until they are closed, so the steps that operate them must be
  // set up before it is called. Each step waits for its window to open.
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return openWindow<dorvanw::DATUM>() != nullptr; },
                 [] { openWindow<dorvanw::DATUM>()->vege(); });
  // The form is remembered in first so that the next step can tell the newly opened form from this
  // one. Holding the pointer also keeps its address from being used again by the new form.
  steps->addWhen([] { return openWindow<IGCSMEG>() != nullptr; }, [&] {
    auto f = first = openWindow<IGCSMEG>();
    // The period heading shows whole, even that of the longest month name.
    const QFontMetrics bold(f->s_ido->widget()->font());
    for (const std::string& heading :
         {shown(f->s_ido), dorvanw::periodHeading(ymd(2026, 9, 1), ymd(2026, 9, 30))})
      EXPECT_LE(bold.horizontalAdvance(QString::fromStdString(heading)), f->s_ido->widget()->width()) << heading;
    EXPECT_EQ(shown(f->s_csop), "Napközi");
    EXPECT_EQ(shown(f->s_fo), " (   2 fő)");
    EXPECT_FALSE(f->s_figyusz->isVisible());
    EXPECT_TRUE(f->ellenor("1"));
    EXPECT_TRUE(f->s_figyusz->isVisible()) << "several menus";
    EXPECT_EQ(f->menu->GetData().textOr(), "0001");
    // No menu 0009 exists, so the form refuses and must stay open for a correction. The messages
    // so far are copied right after, before the empty group adds its own.
    f->menu->SetData(Value("0009"));
    EXPECT_FALSE(f->vege());
    seen = boxes.texts();
    EXPECT_EQ(f->Status(), 1) << "the form stays open";
    f->csop->SetData(Value("003"));
    EXPECT_FALSE(f->vege());
    f->csop->SetData(Value("001"));
    f->menu->SetData(Value("0002"));
    EXPECT_TRUE(f->vege());
  });
  steps->addWhen([&] { return openWindow<IGCSMEG>() != nullptr && openWindow<IGCSMEG>() != first; }, [] {
    auto f = openWindow<IGCSMEG>();
    EXPECT_EQ(f->csop->GetData().textOr(), "001") << "the next form starts on the group saved";
    f->g_meg->Activate().eval();
  });
  // The menu rows are called by name through evalText, so their procedures have to be registered
  // first.
  dorvanw::shell::registerProgramProcedures();
  platform::setPub("pub_menutomb", Value::array());
  steps->start();
  platform::evalText("csopigkar()");
  steps->release();
  setGroupListPrinter(previous);

  EXPECT_EQ(seen, (std::vector<std::string>{"Hibás menü kód!"}));
  const auto texts = boxes.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "A kiválsztott csoport üres!"), texts.end());
  EXPECT_EQ(texts.back(), kFillQuestion);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].title, kGroupTitle);
  EXPECT_EQ(printed[0].menuLine, "Menü: 0002  Ebéd (E)");
  EXPECT_EQ(printed[0].result.done, 2);
  // The period runs from 4 March to 3 April: 20 weekdays in March and 3 in April. The end date of
  // 8 March in the parameters is not what the date window hands on.
  EXPECT_EQ(printed[0].result.rows.at(1).portions, 23) << "the weekdays of a month from the 4th";
  EXPECT_EQ(rows("igtorzs", "00002").size(), 23u);
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Igények csoportos megadása (001)");
  EXPECT_EQ(db::SELECT("ATORZS"), 0) << "every table closed";
}

// A group number typed over the offered one is the group the clerk means: "2" and "02" are
// group 002 as "002" is. Its headcount and name follow each key, and leaving the field takes
// the group, on both group forms.
TEST_F(GroupOrders, AGroupNumberTypedOverTheOfferedOneIsTakenAsTypedWithItsHeadcountAtOnce) {
  d.param({{"E_KEZD", Value(ymd(2024, 3, 4))}, {"E_VEG", Value(ymd(2024, 3, 8))}});
  // The shared data gives group 002 no menus. It has two members and group 001 one, so the
  // headcount on the form shows which group is meant.
  d.groupMenu("002", "0002");
  member("00001", "ANNA");
  member("00002", "BÉLA", "002");
  member("00003", "CILI", "002");
  db::DBCLOSEALL();
  dorvanw::shell::registerProgramProcedures();
  platform::setPub("pub_menutomb", Value::array());
  // Pending events are worked off after every key, so the field reacts to each character as it
  // would to a person typing. Sent in one go, the keys could not show that the display follows
  // each one.
  auto type = [](const std::shared_ptr<vexa2::kvSLE>& field, const std::string& keys) {
    field->setInputFocus();
    gui::harness::runUntilIdle();
    for (char c : keys) {
      gui::harness::sendQtKey(c, 0, std::string(1, c));
      gui::harness::runUntilIdle();
    }
  };
  // The form type is left open because both group forms have the same fields, so one set of checks
  // serves both. A failed ASSERT leaves just this lambda.
  auto check = [&](auto f, const std::string& keys) {
    SCOPED_TRACE(keys);
    ASSERT_EQ(shown(f->s_fo), " (   1 fő)") << "the first group offered";
    type(f->csop, keys);
    EXPECT_EQ(shown(f->s_fo), " (   2 fő)") << "counted as typed, before the field is left";
    EXPECT_EQ(shown(f->s_csop), "Óvoda");
    apptest::shot(*f, "group_typed_" + f->getTitle().substr(0, 3));
    // Tab takes the focus from the field, which is when the typed text is turned into the full
    // code: "2" and "02" both become "002". Up to here only the labels had followed.
    gui::harness::sendQtKey(Qt::Key_Tab);
    gui::harness::runUntilIdle();
    EXPECT_EQ(f->csop->GetData().textOr(), "002");
    EXPECT_EQ(shown(f->s_fo), " (   2 fő)");
    EXPECT_FALSE(f->csop->hasInputFocus()) << "the group is taken: the field lets the focus go";
    EXPECT_TRUE(boxes.texts().empty());
    // The form is left without saving. This ends the menu row, so the next spelling starts again
    // from the first group offered.
    f->g_meg->Activate().eval();
  };
  for (const std::string keys : {"2", "02", "002"}) {
    auto steps = apptest::Steps::make(true);
    steps->addWhen([] { return openWindow<dorvanw::DATUM>() != nullptr; },
                   [] { openWindow<dorvanw::DATUM>()->vege(); });
    steps->addWhen([] { return openWindow<IGCSMEG>() != nullptr; }, [&] { check(openWindow<IGCSMEG>(), keys); });
    steps->start();
    platform::evalText("csopigkar()");
    steps->release();
  }
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return openWindow<dorvanw::DATUM>() != nullptr; },
                 [] { openWindow<dorvanw::DATUM>()->vege(); });
  steps->addWhen([] { return openWindow<IGCSUJ1>() != nullptr; }, [&] { check(openWindow<IGCSUJ1>(), "2"); });
  steps->start();
  platform::evalText("csopiguj()");
  steps->release();
}

TEST_F(GroupOrders, TheCountMenuRowRefusesFinalisedGroupsAndSpreadsTheGridsCounts) {
  d.param({{"E_KEZD", Value(ymd(2024, 3, 1))}, {"E_VEG", Value(ymd(2024, 3, 31))}});
  member("00001", "ANNA");
  member("00002", "BÉLA");
  d.menuLine("00002", ymd(2024, 3, 4), "0002", 300, "*");
  db::DBCLOSEALL();
  bool refused = false;
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return openWindow<dorvanw::DATUM>() != nullptr; },
                 [] { openWindow<dorvanw::DATUM>()->vege(); });
  steps->addWhen([] { return openWindow<IGCSUJ1>() != nullptr; }, [&] {
    auto f = openWindow<IGCSUJ1>();
    EXPECT_EQ(shown(f->s_fo), " (   2 fő)");
    // Béla's finalised line is in the period, so the form refuses. The answer is kept and checked
    // after the run, once the texts have been collected too.
    refused = !f->vege();
    // Béla's finalised line gone, the grid gets two lunches on every ordering day.
    db::DBSELECTAREA("INKA");
    db::DBGOTOP();
    // The line is the only record of inka, so the top of the table is the one to delete. The table
    // is already open in the program, so the deletion goes through it, with the record locked
    // first and released afterwards.
    kerno::REC_LOCK();
    db::DBDELETE();
    db::DBUNLOCK();
    // A function takes the place of the grid window and returns true as if the counts had been
    // accepted. Row 1 is menu 0002; the "N" cells are left alone, as the real grid would leave
    // them.
    f->grid = [](std::vector<CountRow>& rows) {
      for (size_t i = 0; i < rows[1].cells.size(); ++i)
        if (rows[1].cells[i] != "N") rows[1].cells[i] = "  2";
      return true;
    };
    EXPECT_TRUE(f->vege());
    EXPECT_EQ(f->tmenuk.at(1).cells.size(), 31u);
    // Both lunches of Monday the 4th went to the two members, so the cell is down to "  0". The
    // form's own rows are the ones used up.
    EXPECT_EQ(f->tmenuk.at(1).cells.at(3), "  0") << "every portion placed";
    EXPECT_EQ(f->Status(), 1) << "the form stays for the next group";
    f->g_meg->Activate().eval();
  });
  dorvanw::shell::registerProgramProcedures();
  platform::setPub("pub_menutomb", Value::array());
  steps->start();
  platform::evalText("csopiguj()");
  steps->release();

  EXPECT_TRUE(refused);
  const auto texts = boxes.texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "A csoportban már van véglegesített igény is!!!");
  EXPECT_EQ(texts.back(), "A Napközi csoport elkészült!");
  // March 2024 has 21 weekdays: the 1st and four full weeks from the 4th to the 29th.
  EXPECT_EQ(rows("igtorzs", "00001").size(), 21u) << "the weekdays of March";
  EXPECT_EQ(rows("inka", "00002").size(), 21u);
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Igények csoportos megadása (001)");
}

TEST_F(GroupOrders, TheHistoryAndCleanUpMenuRowsRunToTheirEnd) {
  member("00001", "ANNA");
  member("00002", "BÉLA");
  d.menuLine("00001", ymd(2024, 3, 4), "0002", 300);
  d.dayRecord("00001", ymd(2023, 3, 4), {"0002"}, {300});
  d.dayRecord("00001", ymd(2024, 3, 4), {"0002"}, {300});
  db::DBCLOSEALL();
  std::vector<std::string> shownRows;
  auto steps = apptest::Steps::make(true);
  // Béla has no lines, so choosing him brings the message and the choice again; Anna then opens
  // the history, and the empty choice further down ends the row. The steps must stand in this
  // order.
  apptest::pickPerson(*steps, "00002");
  apptest::pickPerson(*steps, "00001");
  steps->addWhen([] { return openWindow<IGENYLIS>() != nullptr; }, [&] {
    auto f = openWindow<IGENYLIS>();
    EXPECT_EQ(shown(f->s_nev), "ANNA");
    // Month and menu are joined into one text, so "202403" and "0002" are expected as
    // "2024030002".
    for (const auto& r : f->tmb.items()) shownRows.push_back(r.items()[0].textOr() + r.items()[1].textOr());
    f->broz->recno(1);
    EXPECT_EQ(f->szinek(5).items()[1].numOr(-1), 8) << "Saturday 2 March";
    f->g_meg->Activate().eval();
  });
  apptest::pickPerson(*steps, "");
  steps->addWhen([] { return openWindow<IGTOROL>() != nullptr; }, [&] {
    auto f = openWindow<IGTOROL>();
    EXPECT_EQ(shown(f->Static1), "Jelenleg a rendszer 2 db. igénylést tart nyilván,");
    EXPECT_EQ(shown(f->Static2), "ebből a legrégebbi: 2023.03.04");
    f->datum->SetData(Value(ymd(2024, 1, 1)));
    // The answer to the question is set before rend() asks it, as the call waits for one. Answer 1
    // lets the deletion go ahead.
    boxes.answer(1);
    f->rend();
  });
  dorvanw::shell::registerProgramProcedures();
  platform::setPub("pub_menutomb", Value::array());
  steps->start();
  platform::evalText("igeny_lis()");
  platform::evalText("igtakarit()");
  steps->release();

  EXPECT_EQ(shownRows, std::vector<std::string>{"2024030002"});
  const auto texts = boxes.texts();
  EXPECT_EQ(texts.at(0), "Nincs rögzitett igénye!");
  // Of the orders of 4 March 2023 and 4 March 2024 only the second lies on or after the limit of 1
  // January 2024, so the question names one record, and one is found afterwards.
  EXPECT_EQ(texts.back(), "Ezzel a feltétellel 1 db. rekord marad! \r\rIndulhat a törlés?");
  EXPECT_EQ(d.rows("igtorzs").size(), 1u);
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Takarítás a már elszámolt igények közül");
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is released";
}

}  // namespace
