// The master data of ordering: the fee-rate task with its repricing of open fees, the meal
// groups, the menus allowed per group and the payment modes, each driven through its form
// on a small data directory.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/common/codeproposal.h"
#include "app/groups/csopmenu.h"
#include "app/groups/etkcsop.h"
#include "app/groups/fmodkep.h"
#include "app/groups/teritdij.h"
#include "appdata.h"
#include "layoutcase.h"
#include "otherws.h"
#include "proclib/table/reclock.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "app/common/codelookup.h"
#include "proclib/table/nyit.h"
#include "steps.h"
#include "formcapture.h"
#include "killedtask.h"
#include "app/shell/scopeguard.h"
#include "platform/core/settings.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::Row;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw::groups;
using apptest::CapturedLists;
using apptest::window;

namespace {

// Fixed-width character fields carry trailing blanks, so names and codes go through this before
// they are compared with plain literals.
std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

// The controls stand in the drawing area in the given order (the order of keyboard focus).
void expectCreationOrder(vexa2::kvDialog& form, const std::vector<gui::WindowPtr>& controls) {
  // Positions in the drawing area's child list must strictly rise from one listed control to the
  // next; controls that are not listed may stand between them. A listed control that is absent
  // ends this helper through ASSERT_NE, but the calling test goes on, because a fatal assertion
  // returns from the function it stands in and no further.
  const auto& children = form.drawingArea()->childList();
  long last = -1;
  for (const auto& c : controls) {
    const auto at = std::find(children.begin(), children.end(), c);
    ASSERT_NE(at, children.end());
    EXPECT_GT(at - children.begin(), last);
    last = at - children.begin();
  }
}

// Shared ground for the form tests. Forms that run as a dialog are driven by steps queued before
// the task is called; simpler ones are created directly and their methods called. The data
// directory, the recorder of message boxes and the steps are members, so each test starts with its
// own.
class MasterData : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    // These public variables belong to the process, not to the fixture, and some tests change them
    // (pub_csakez to false, p_valtozat to OSTRA). Setting them here for each test keeps one test's
    // choice from reaching the next.
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("p_valtozat", Value("QUELM"));
    platform::setPub("pub_csakez", Value(true));
    platform::setPub("pub_graflist", Value(false));
  }
  void TearDown() override {
    // The steps are released and the event loop drained while the data directory and the box
    // recorder still exist; the members are destroyed after TearDown.
    steps->release();
    harness::runUntilIdle(50);
  }
  std::vector<std::string> events() { return apptest::eventRows(d.data() + "esemeny.dbf"); }
  std::vector<Row> rows(const std::string& table) {
    // Pending writes of the open work areas are flushed first, so the rows read back include what
    // a form has just stored.
    db::DBCOMMITALL();
    return d.rows(table);
  }
  // Compares the whole row, mark and text together, so a row with the same text under another mark
  // does not count.
  bool hasEvent(const std::string& row) {
    const auto e = events();
    return std::find(e.begin(), e.end(), row) != e.end();
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
};

// ---------------------------------------------------------------- fee rates

class FeeRates : public MasterData {
 protected:
  void SetUp() override {
    MasterData::SetUp();
    // The closing date is the leap day, so the earliest day for a new rate is 2024-03-01; the
    // form's caption and its refusal of 2024-02-29 both rest on this.
    d.param({{"TVZAR", Value(ymd(2024, 2, 29))}});
    // By name "Ebéd A" comes before "Reggeli", which makes M1 the menu that chooseFirstMenu picks.
    // The rates, the billing lines and the day row below all refer to M1.
    d.menu("M1", "Ebéd A", "  E  ");
    d.menu("M2", "Reggeli", "R    ");
    d.feeType("1", "Teljes árú");
    d.feeType("3", "Kedvezményes");
    // Two rates for the same menu and fee type: 400 from 2024 is the one in force and 350 from
    // 2023 is its history. Fee type 3 has a rate of its own, which must come through each test
    // unchanged.
    d.rate("M1", "1", 400, ymd(2024, 1, 1));
    d.rate("M1", "1", 350, ymd(2023, 1, 1));
    d.rate("M1", "3", 200, ymd(2024, 1, 1));
    d.rate("XX", "1", 999, ymd(2024, 1, 1));  // a menu that no longer exists
    d.person("00001", "KISS ANNA", "001", {{"TKOD", Value("1")}});
    // Three lines around the new rate's day used in the tests, 2024-03-05: an open one before it,
    // a finalised one and an open one after it. Only the last may be repriced.
    line(ymd(2024, 3, 4), " ");
    line(ymd(2024, 2, 20), "*");
    line(ymd(2024, 3, 6), " ");
    // The third slot of the day row holds M1 at 400, which the tests read back as TFT3.
    d.dayRecord("00001", ymd(2024, 3, 4), {" ", " ", "M1"}, {0, 0, 400});
  }
  // A billing line of menu M1 for the full fee type, priced 400.
  void line(Date day, const std::string& zarva) {
    // The mark decides STADAG: "*" gives a finalised line with 400 there as well, a blank gives an
    // open line with 0.
    d.add("inka", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(day)}, {"MENU_K", Value("M1")},
                    {"TMOD", Value("1")}, {"TADAG", Value(400.0)}, {"STADAG", Value(zarva == "*" ? 400.0 : 0.0)},
                    {"ZARVA", Value(zarva)}}});
  }
  // The rows of inka by day as "day fee mark".
  std::vector<std::string> lines() {
    // The amount is four wide and the mark comes last, so an open line ends in two blanks:
    // "20240304  400  ". With the day first as yyyymmdd, sorting the texts puts the lines in day
    // order.
    std::vector<std::string> out;
    for (const Row& r : rows("inka"))
      out.push_back(platform::DTOS(r.at("DATUM").date()) + " " + platform::STR(r.at("TADAG").numOr(0), 4) + " " +
                    r.at("ZARVA").textOr());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Sorting compares menu, then fee type, then the four-wide amount, and the day last. Expected
  // lists therefore stand in order of amount: 350, 400, 450.
  std::vector<std::string> rates() {
    std::vector<std::string> out;
    for (const Row& r : rows("teritft"))
      out.push_back(trimmed(r.at("MKOD")) + "/" + trimmed(r.at("ARTIPUS")) + " " +
                    platform::STR(r.at("FT").numOr(0), 4) + " " + platform::DTOS(r.at("DDAT").date()));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Chooses the first menu (by name) and its first fee type.
  static std::shared_ptr<TERITDIJ> chooseFirstMenu() {
    // Must run inside a step, while TERDIJ has its form open. Without a form it records a failure
    // and returns null, so a caller has to check the result before using it.
    auto form = window<TERITDIJ>();
    EXPECT_TRUE(form);
    if (!form) return nullptr;
    // DBGOTOP moves whichever work area is current, so MENU is selected first. m_stabil then lets
    // the form follow the moved record, m_valaszt goes on to the fee types, and t_stabil loads the
    // rate and history of the first one.
    db::DBSELECTAREA("MENU");
    db::DBGOTOP();
    form->m_stabil();
    form->m_valaszt();
    form->t_stabil();
    return form;
  }
};

// The steps are queued first and carried out while TERDIJ keeps its form open; the last one ends
// the dialog so that TERDIJ can return. The billing lines are compared only after that, since the
// repricing belongs to the closing of the form.
TEST_F(FeeRates, ARateFromALaterDayRepricesTheOpenLinesAndTheirDayRowsWhenTheFormCloses) {
  steps->add([&] {
    auto form = chooseFirstMenu();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getTitle(), "A menükhöz tartozó térítési díjak megadása");
    EXPECT_EQ(form->s_menu1->caption(), "Ebéd A");
    // The menu's five marks "  E  " are shown with a blank between neighbours, which makes nine
    // characters with the E in the middle.
    EXPECT_EQ(form->s_menu2->caption(), "    E    ");
    EXPECT_EQ(platform::STRTRAN(form->hatard->caption(), "&", ""), "2024.03.01") << "the day after the closing date";
    EXPECT_EQ(trimmed(db::fieldGetByName("WORK->MKEDV")), "1");
    // The rate in force, 400, stands in the work table, while the history below it lists only the
    // earlier 350. That is why the history has one row although M1 has two rates for this fee
    // type.
    EXPECT_EQ(db::fieldGetByName("WORK->MFT").numOr(0), 400);
    ASSERT_EQ(form->etmb.items().size(), 1u);
    EXPECT_EQ(form->etmb.items()[0].items()[0].textOr(), "    350.00") << "the earlier rate";
    EXPECT_EQ(rates(), (std::vector<std::string>{"M1/1  350 20230101", "M1/1  400 20240101", "M1/3  200 20240101"}))
        << "the rate of the vanished menu is gone before the form opens";
    form->javit();
    EXPECT_TRUE(form->ft->isVisible());
    EXPECT_FALSE(form->g_mod->isVisible());
  });
  // Refused: an amount the rate field cannot hold, a day before the earliest allowed one.
  steps->add([&] {
    // Each try has a single thing wrong. 12000 comes with the allowed day 2024-03-01, so only the
    // amount can be refused; 450 comes with 2024-02-29, so only the day can. The two messages are
    // looked up once the task has ended.
    auto form = window<TERITDIJ>();
    form->ft->SetData(Value(12000.0));
    form->tol->SetData(Value(ymd(2024, 3, 1)));
    form->ok(true);
    form->ft->SetData(Value(450.0));
    form->tol->SetData(Value(ymd(2024, 2, 29)));
    form->ok(true);
    EXPECT_TRUE(form->ft->isVisible()) << "the form stays in editing";
    EXPECT_EQ(rates().size(), 3u) << "nothing stored";
  });
  steps->add([&] {
    // The amount field still holds 450 from the refused try, so only the day is replaced.
    // 2024-03-05 falls between the open lines of 4 and 6 March, which shows where the repricing
    // begins.
    auto form = window<TERITDIJ>();
    form->tol->SetData(Value(ymd(2024, 3, 5)));
    form->ok(true);
    EXPECT_FALSE(form->ft->isVisible()) << ::testing::PrintToString(boxes.texts()) << form->tol->GetData().textOr()
                                        << "|" << form->ft->GetData().textOr();
    EXPECT_TRUE(form->g_mod->isVisible());
    // Reloads the history after the save: 450 is now in force, so 400 joins 350 and the list grows
    // to two rows.
    form->t_stabil();
    ASSERT_EQ(form->etmb.items().size(), 2u);
    EXPECT_EQ(form->etmb.items()[0].items()[0].textOr(), "    400.00") << "the former rate heads the history";
    form->EndDialog();
  });
  steps->start();
  TERDIJ();
  const auto texts = boxes.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Túl nagy összeg!"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "A dátum nem lehet kisebb, mint a felette kiirt legkorábbi érték"),
            texts.end());
  // A rate from a later day is added as a new row and the 400 row stays, because the days before
  // 2024-03-05 still need it.
  EXPECT_EQ(rates(), (std::vector<std::string>{"M1/1  350 20230101", "M1/1  400 20240101", "M1/1  450 20240305",
                                               "M1/3  200 20240101"}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"20240220  400 *", "20240304  400  ", "20240306  450  "}))
      << "only open lines on or after the new rate's day change; the finalised one stays";
  EXPECT_TRUE(hasEvent("A|Térítési díj Ft-ok módosítása"));
}

TEST_F(FeeRates, TheSameAmountStoresNothingAndACorrectionReplacesTheRateInForce) {
  // The fixture's own day row is for 4 March, before the new rate's day. This one on 6 March gives
  // the repricing a day row to change, with 400 in the slot of M1.
  d.dayRecord("00001", ymd(2024, 3, 6), {" ", " ", "M1"}, {0, 0, 400});
  steps->add([&] {
    auto form = chooseFirstMenu();
    ASSERT_TRUE(form);
    // javit offers the amount in force, so changing just the day leaves 400 against 400. The
    // different day alone is not enough to store a rate.
    form->javit();
    form->tol->SetData(Value(ymd(2024, 6, 1)));
    form->ok(true);  // 400 again: nothing
    EXPECT_EQ(rates().size(), 3u);
    form->EndDialog();
  });
  steps->start();
  TERDIJ();
  EXPECT_FALSE(hasEvent("A|Térítési díj Ft-ok módosítása")) << "no change, no repricing";

  // Each opening of the form gets a newly made set of steps.
  steps = apptest::Steps::make(true);
  steps->add([&] {
    auto form = chooseFirstMenu();
    form->javit();
    form->ft->SetData(Value(450.0));
    form->tol->SetData(Value(ymd(2024, 3, 5)));
    form->ok(true);
    form->t_stabil();
    EXPECT_EQ(form->etmb.items().size(), 2u);
    // Editing again offers the rate stored a moment ago, with its day 2024-03-05. Only the amount
    // is changed to 470, so the save meets a rate of the same day and replaces it instead of
    // adding one.
    form->javit();
    EXPECT_EQ(form->tol->GetData().date(), ymd(2024, 3, 5)) << "the rate in force offered";
    form->ft->SetData(Value(470.0));
    form->ok(true);
    form->t_stabil();
    EXPECT_EQ(form->etmb.items().size(), 2u) << "a correction does not grow the history";
    form->EndDialog();
  });
  steps->start();
  TERDIJ();
  // 470 stands where 450 was stored, and no 450 row is left. The rate of 400 from January keeps
  // its place as history.
  EXPECT_EQ(rates(), (std::vector<std::string>{"M1/1  350 20230101", "M1/1  400 20240101", "M1/1  470 20240305",
                                               "M1/3  200 20240101"}));
  EXPECT_EQ(lines(), (std::vector<std::string>{"20240220  400 *", "20240304  400  ", "20240306  470  "}));
  for (const Row& day : rows("igtorzs")) {
    // The day row of 6 March follows its line to 470; the one of 4 March lies before the rate's
    // day and keeps 400.
    const double expected = day.at("DAT").date() == ymd(2024, 3, 6) ? 470 : 400;
    EXPECT_EQ(day.at("TFT3").numOr(0), expected) << "the day row's slot of the menu follows its line";
  }
}

// The form is closed from editing without ok, so the 450 is there for the picture alone. The count
// of steps done confirms that the queued step was reached.
TEST_F(FeeRates, PictureOfTheFormWhileEditingARate) {
  steps->add([&] {
    auto form = chooseFirstMenu();
    ASSERT_TRUE(form);
    form->javit();
    form->ft->SetData(Value(450.0));
    form->tol->SetData(Value(ymd(2024, 3, 5)));
    harness::runUntilIdle(100);
    apptest::shot(*form, "fee_rates_editing");
    form->EndDialog();
  });
  steps->start();
  TERDIJ();
  EXPECT_EQ(steps->done(), 1);
}

TEST_F(FeeRates, LayoutGeometryAndTabOrder) {
  Value params = Value::array({Value::array({Value(2), Value(1)})});
  auto made = std::make_shared<_TERITDIJ>(nullptr, nullptr, std::nullopt, std::nullopt, params);
  _TERITDIJ& form = *made;
  // Titles, captions, places and sizes are compared on the form as constructed, before create().
  // The order of the controls is read after it, from the children of the drawing area.
  EXPECT_EQ(form.getTitle(), "teritdij");
  EXPECT_EQ(form.currentPos().x, 289);
  EXPECT_EQ(form.currentSize().w, 800);
  EXPECT_EQ(form.currentSize().h, 412);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.s_menu1->caption(), "menu neve");
  EXPECT_EQ(form.s_terit->caption(), "térités neve");
  EXPECT_EQ(form.hatard->caption(), "");
  EXPECT_EQ(form.ft->currentPos().x, 304);
  EXPECT_EQ(form.tol->currentPos().y, 24);
  EXPECT_EQ(form.g_val->currentSize().h, 32);
  form.create();
  expectCreationOrder(form, {form.mbroz, form.g_val, form.tbroz, form.g_mod, form.g_visz, form.ft, form.tol,
                             form.g_ren, form.g_meg, form.ebroz, form.g_kil, form.pbHelp});
  form.destroy();
}

TEST(GroupLayouts, EachOpensHiddenAtItsDesignedPlaceWithItsPlaceholderTitle) {
  harness::ensureApplication();
  // The positions in this list matter: cases[1] and cases[2] are cast below to _ETKCSOP and
  // _FMODKEP without a check at run time, so reordering the entries means changing those indexes
  // too.
  const std::vector<apptest::LayoutCase> cases{{std::make_shared<_CSOPMENU>(), "csopmenu", 354, 70, 680, 422},
                                {std::make_shared<_ETKCSOP>(), "etkcsop", 350, 35, 705, 467},
                                {std::make_shared<_FMODKEP>(), "fmodkep", 409, 206, 475, 242},
                                {std::make_shared<_TERITDIJ>(), "teritdij", 289, 92, 800, 412}};
  apptest::expectDesignedPlaces(cases);
  auto groups = std::static_pointer_cast<_ETKCSOP>(cases[1].form);
  groups->create();
  expectCreationOrder(*groups, {groups->broz, groups->kod, groups->megn, groups->telep, groups->g_ren, groups->g_meg,
                                groups->g_lis, groups->g_fel, groups->g_del, groups->g_mod, groups->g_kil,
                                groups->pbHelp});
  EXPECT_EQ(groups->Static12->caption(), "F1");
  groups->destroy();
  auto modes = std::static_pointer_cast<_FMODKEP>(cases[2].form);
  EXPECT_EQ(modes->g_fmegn->bufferLength, 10);
  EXPECT_EQ(modes->p_igen->caption(), "&Rendben");
}

// ---------------------------------------------------------------- meal groups

TEST(GroupCodes, TheProposalIsTheFirstGapAboveTheLowestCode) {
  struct Case {
    std::vector<std::string> codes;
    double proposal;
  };
  // Counting starts at the lowest code in use, not at 1: 001, 002, 004 gives 3, while 005, 006
  // gives 7 although 1 to 4 are free. Without a gap the code after the highest is proposed, and an
  // empty table gives 1.
  for (const Case& c : {Case{{}, 1}, Case{{"001", "002", "004"}, 3}, Case{{"005", "006"}, 7},
                        Case{{"001", "002", "003"}, 4}}) {
    // A new data directory for each case keeps the codes of one out of the next. The tables are
    // closed at the end of the round, before the directory object goes away.
    apptest::DataDir d;
    for (const auto& code : c.codes) d.group(code, "G" + code);
    // nextFreeCode receives just a field name, so the table it searches has to be opened
    // beforehand.
    kerno::NYIT(Value(0), "igenylo");
    EXPECT_EQ(dorvanw::nextFreeCode("KOD"), c.proposal) << c.codes.size();
    db::DBCLOSEALL();
  }
}

class MealGroups : public MasterData {
 protected:
  // Code 003 is left out to give the add a gap to propose, and site 07 of group 002 is not in the
  // site table, which gives the case of an unknown site.
  void SetUp() override {
    MasterData::SetUp();
    d.site("01", "Fő utca", "1111", "Budapest", "Fő utca 1.");
    d.group("001", "Napközi", "01");
    d.group("002", "Óvoda", "07");
    d.group("004", "Idősek", "01");
  }
  // Opens the tables the form works on and creates the form without running it as a dialog, so
  // tests can call its methods one after another. Each test destroys the form itself.
  std::shared_ptr<ETKCSOP> open() {
    dorvanw::NYIT_EXTRA(Value(0), "telep", std::nullopt, std::nullopt, true);
    dorvanw::NYIT_EXTRA(Value(0), "igenylo");
    form = std::make_shared<ETKCSOP>();
    form->create();
    return form;
  }
  // The rows are left in the order of the table, not sorted by code: a newly added 003 comes after
  // 004, which is why back() finds it and front() finds group 001.
  std::vector<std::string> groups() {
    std::vector<std::string> out;
    for (const Row& r : rows("igenylo"))
      out.push_back(trimmed(r.at("KOD")) + " " + trimmed(r.at("NEV")) + " " + trimmed(r.at("TELEP")));
    return out;
  }
  std::shared_ptr<ETKCSOP> form;
};

TEST_F(MealGroups, AddProposesTheFirstGapRenameKeepsTheCodeAndDeleteFreesIt) {
  open();
  EXPECT_EQ(form->getTitle(), "Étketőcsoportok karbantartása");
  EXPECT_EQ(trimmed(form->s_telep1->caption()), "Fő utca");
  EXPECT_EQ(form->s_telep2->caption(), "1111 Budapest Fő utca 1.");
  // mod(true) begins an add and mod(false) a change of the current group; ok(true) stores and
  // ok(false) drops what was typed.
  form->mod(true);
  EXPECT_EQ(form->kod->GetData().textOr(), "003");
  EXPECT_FALSE(form->kod->isEnabled()) << "a code is never typed";
  EXPECT_EQ(trimmed(form->megn->GetData()), "Napközi") << "the fields keep the current group";
  form->megn->SetData(Value("Menza"));
  form->telep->SetData(Value("01"));
  form->ok(true);
  EXPECT_FALSE(form->fut);
  EXPECT_EQ(groups().back(), "003 Menza 01");

  // Another group (code 002) with an unknown site: an empty name, an address of two blanks.
  db::DBSELECTAREA("IGENYLO");
  // Moving the record does not by itself refresh the form; stabil then shows the group now
  // current.
  db::DBSEEK(Value("002"));
  form->stabil();
  EXPECT_EQ(form->s_telep1->caption(), "");
  EXPECT_EQ(form->s_telep2->caption(), "  ");
  form->mod(false);
  form->megn->SetData(Value("Óvoda B"));
  form->ok(false);
  EXPECT_EQ(trimmed(form->megn->GetData()), "Óvoda") << "Mégsem shows the stored name again";

  db::DBSELECTAREA("IGENYLO");
  db::DBSEEK(Value("002"));
  // The answer is laid ready before torol is called, because the question is asked and answered
  // within that call.
  boxes.answer(1);
  form->torol();
  EXPECT_EQ(boxes.texts().back(), "Törölhető az elem?");
  // With 002 deleted, 001, 003 and 004 remain, so the first gap is 2.
  form->mod(true);
  EXPECT_EQ(form->kod->GetData().textOr(), "002") << "a deleted group's code is free again";
  form->ok(false);
  form->destroy();
}

// Another workstation renames group 001 on its own opening of igenylo.
void otherWorkstationRenamesTheFirstGroup(const char* name) {
  // The second opening goes under the alias OTHER, apart from the form's IGENYLO. The record is
  // locked before the write, then committed, and unlocked last, so the change is stored by the
  // time the lock is given up.
  apptest::OtherWorkstation other([name] {
    dorvanw::NYIT_EXTRA(Value(0), "igenylo", false, std::string("OTHER"));
    db::DBSEEK(Value("001"));
    kerno::REC_LOCK();
    db::fieldPutByName("NEV", Value(name));
    db::DBCOMMIT();
    db::DBUNLOCK();
    db::DBCLOSEAREA();
  });
  // Ends just this helper on failure; the test that called it goes on to its own checks.
  ASSERT_TRUE(other.ready());
}

TEST_F(MealGroups, AGroupChangedMeanwhileByAnotherWorkstationIsNeitherOverwrittenUnaskedNorDeleted) {
  open();
  form->mod(false);
  // The two workstations change different fields, the site here and the name there, so the message
  // can be expected to name Megnevezés alone.
  form->telep->SetData(Value("07"));
  otherWorkstationRenamesTheFirstGroup("Napközi A");
  boxes.answer(1);  // keep theirs
  form->ok(true);
  EXPECT_NE(boxes.texts().back().find("megváltoztatta egy másik munkahely: Megnevezés."), std::string::npos);
  EXPECT_TRUE(form->fut) << "still editing";
  EXPECT_EQ(trimmed(form->megn->GetData()), "Napközi A");
  EXPECT_EQ(groups().front(), "001 Napközi A 01");
  // The first ok stored nothing and brought in the other's name. This second one finds no newer
  // change and stores, and the row then holds their name with the site 07 chosen here.
  form->ok(true);
  EXPECT_FALSE(form->fut);
  EXPECT_EQ(groups().front(), "001 Napközi A 07");

  // The group changes again after the form last read it. The deletion is confirmed with 1 and
  // still refused, so the last box is the refusal and not the question.
  otherWorkstationRenamesTheFirstGroup("Napközi B");
  boxes.answer(1);  // "Törölhető az elem?"
  form->torol();
  EXPECT_EQ(boxes.texts().back(), "A csoportot közben megváltoztatta egy másik munkahely, nem töröltem!\r\rKérem nézze meg újra!");
  EXPECT_EQ(groups().front(), "001 Napközi B 07");
  form->destroy();
}

TEST_F(MealGroups, NoCodeBeyondThreeDigitsIsProposed) {
  // Leaves 999 as the only code. Since the proposal counts up from the lowest code, the next would
  // be 1000, which does not fit three digits, and the free codes below 999 are not offered.
  for (const char* code : {"001", "002", "004"}) d.remove("igenylo", "KOD", code);
  d.group("999", "Utolsó");
  open();
  form->mod(true);
  EXPECT_EQ(boxes.texts().back(), "Nincs szabad csoportkód!");
  EXPECT_FALSE(form->fut);
  EXPECT_FALSE(form->megn->isEnabled()) << "the add is refused";
  form->destroy();
  // The refused add leaves no blank row behind in the table.
  EXPECT_EQ(rows("igenylo").size(), 1u);
}

TEST_F(MealGroups, TheSiblingProgramsGroupsAreOnlyBrowsedAndListed) {
  platform::setPub("pub_csakez", Value(false));
  // Has to exist before list() is called in order to capture what it produces.
  CapturedLists lists;
  open();
  // This test asks which buttons can be seen, so the form has to be shown and its events handled
  // first; tests that just call its methods leave it hidden.
  form->Show();
  harness::runUntilIdle(50);
  EXPECT_FALSE(form->g_fel->isVisible());
  EXPECT_FALSE(form->g_del->isVisible());
  EXPECT_FALSE(form->g_mod->isVisible());
  EXPECT_TRUE(form->g_lis->isVisible());
  form->list();
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_TRUE(lists.has("   001 " + platform::PADR("Napközi", 30) + " Fő utca"))
      << "code one right of its heading: " << ::testing::PrintToString(lists.lists[0]);
  EXPECT_TRUE(lists.has("  Kód Név                            Telephely"));
  form->destroy();
}

TEST_F(MasterData, WithoutGroupsOrMenusTheRefusalNamesWhereTheyAreMade) {
  // A refused task opens no form, so no steps are needed here. With both tables empty the missing
  // groups are named first; once a group exists, the missing menus are.
  IGMENU();
  EXPECT_EQ(boxes.texts().back(),
            "Nincs még felvive étkezőcsoport!\r\rTeendő: Törzsadatok / Étkezőcsoportok karbantartása menüpont");
  d.group("001", "Napközi");
  IGMENU();
  EXPECT_EQ(boxes.texts().back(), "Nincs még felvive menü!\r\rTeendő: Törzsadatok / Menük törzs karbantartása menüpont");
  TERDIJ();
  EXPECT_EQ(boxes.texts().back(), "Nincs még felvive menü!\r\rTeendő: Törzsadatok / Menük törzs karbantartása menüpont");
  // Where GULARD keeps the menus, they come by the take-over.
  platform::setPub("pub_csakez", Value(false));
  TERDIJ();
  EXPECT_EQ(boxes.texts().back(),
            "Nincs még felvive menü!\r\rTeendő: Adatbázis / Átvétel menüpont\r(GULARD nélkül: Karbantartás / Cég "
            "adatok menüpont, a \"Van GulardW rendszer\" jelölés nélkül)");
}

// ---------------------------------------------------------------- menus per group

class GroupMenus : public MasterData {
 protected:
  void SetUp() override {
    MasterData::SetUp();
    d.group("001", "Napközi");
    d.group("002", "Óvoda");
    // Codes 01 to 13, one menu more than the twelve a group may have outside OSTRA. The form's
    // rows follow the codes, so row index 2 is menu 03.
    for (int i = 1; i <= 13; ++i) d.menu(platform::STRZERO(i, 2), "Menü " + std::to_string(i));
    d.groupMenu("001", "01");
    d.groupMenu("001", "ZZ");  // a menu that no longer exists
    d.groupMenu("009", "01");  // a group that no longer exists
  }
  // Sorted, but duplicates are kept, so an assignment stored twice makes a comparison fail.
  std::vector<std::string> assignments() {
    std::vector<std::string> out;
    for (const Row& r : rows("igmenu")) out.push_back(trimmed(r.at("IKOD")) + "/" + trimmed(r.at("MENUKOD")));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Runs the task: marks the first n menus of group 001 and presses Rendben.
  void markAndSave(int n) {
    // Queues its step on the current set of steps and then runs the task, so a test assigns a
    // fresh set before calling again.
    steps->add([this, n] {
      auto form = window<CSOPMENU>();
      ASSERT_TRUE(form);
      db::DBSELECTAREA("IGENYLO");
      db::DBGOTOP();
      form->stabil();
      // The third column holds the mark, "Igen" or a single blank. All thirteen rows are written,
      // so marks loaded from the table do not add to the n wanted.
      for (int i = 0; i < 13; ++i) form->etmb.items()[static_cast<std::size_t>(i)].items()[2] = Value(i < n ? "Igen" : " ");
      form->ok(true);
      // Counted after ok and before the form closes, to tell whether a refused save left the marks
      // on screen. It is set back first because one test calls this several times.
      marksAfter = 0;
      for (const Value& r : form->etmb.items())
        if (r.items()[2].textOr() == "Igen") ++marksAfter;
      form->EndDialog();
    });
    steps->start();
    IGMENU();
  }
  int marksAfter = 0;
};

TEST_F(GroupMenus, OrphansGoAtTheStartAndTwelveMenusAreTheMostOutsideOstra) {
  steps->add([this] {
    auto form = window<CSOPMENU>();
    ASSERT_TRUE(form);
    db::DBSELECTAREA("IGENYLO");
    db::DBGOTOP();
    form->stabil();
    ASSERT_EQ(form->etmb.items().size(), 13u);
    EXPECT_EQ(form->etmb.items()[0].items()[2].textOr(), "Igen");
    EXPECT_EQ(form->etmb.items()[1].items()[2].textOr(), " ");
    form->EndDialog();
  });
  steps->start();
  IGMENU();
  // Opening the task removed both orphans, 001/ZZ and 009/01, although nothing was saved in the
  // form.
  EXPECT_EQ(assignments(), std::vector<std::string>{"001/01"});

  steps = apptest::Steps::make(true);
  markAndSave(12);
  EXPECT_EQ(assignments().size(), 12u) << "twelve are stored without a word";

  steps = apptest::Steps::make(true);
  // Thirteen marks are refused as a whole: the twelve assignments of the save before stay, and no
  // part of the new choice is stored.
  markAndSave(13);
  EXPECT_EQ(boxes.texts().back(), "Egy csoporthoz max. 12 menü rendelhető!");
  EXPECT_EQ(marksAfter, 13) << "the marks stay on screen";
  EXPECT_EQ(assignments().size(), 12u);

  platform::setPub("p_valtozat", Value("OSTRA"));
  steps = apptest::Steps::make(true);
  markAndSave(13);
  // The title is compared because under OSTRA this box is a warning and the save goes on, unlike
  // the refusal above.
  EXPECT_EQ(boxes.shown().back().title, "Figyelem !");
  EXPECT_EQ(assignments().size(), 13u) << "OSTRA stores more than twelve after the warning";

  steps = apptest::Steps::make(true);
  markAndSave(0);
  EXPECT_TRUE(assignments().empty()) << "no mark removes every assignment of the group";
}

// A save of a group's menus killed at any write of its table: the next start leaves the
// group's menus as they were or as saved, never none or half of them, and the repeat saves
// them once.
TEST_F(GroupMenus, ASaveKilledAtAnyWriteLeavesTheGroupsMenusAsTheyWereOrAsSaved) {
  // Rows marked as deleted are hidden while the test reads the table. The former setting is put
  // back by the scope guard, even when an ASSERT leaves the test early.
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  dorvanw::shell::ScopeExit back([&] { platform::settings().set(platform::set::Deleted, hidden); });
  // The form's save as Rendben makes it, the form not shown (a child process paints no window).
  const auto saveFirst = [](int n) {
    // n is captured by value because the returned function is called after saveFirst has ended.
    // That function opens its tables, saves and closes everything, so it can run here as well as
    // in the child process.
    return [n] {
      dorvanw::NYIT_EXTRA(Value(0), "igenylo");
      dorvanw::NYIT_EXTRA(Value(0), "MENU");
      kerno::NYIT(Value(0), "igmenu", true);
      auto form = std::make_shared<CSOPMENU>();
      form->create();
      db::DBSELECTAREA("IGENYLO");
      db::DBGOTOP();
      form->stabil();
      for (int i = 0; i < 13; ++i) form->etmb.items()[static_cast<std::size_t>(i)].items()[2] = Value(i < n ? "Igen" : " ");
      form->ok(true);
      form->destroy();
      db::DBCLOSEALL();
    };
  };
  // Makes the starting state by an ordinary save of three marks. The counts below look only at
  // rows starting with 001/, because the orphan clean-up of IGMENU does not run here and 009/01
  // may still be in the table.
  saveFirst(3)();
  const auto before = assignments();
  ASSERT_EQ(std::count_if(before.begin(), before.end(), [](const std::string& a) { return a.starts_with("001/"); }), 3);
  const auto table = rows("igmenu");
  const auto save = saveFirst(5);
  // Counting the write points carries the save out in full, so the assignments read next are the
  // finished state with five menus.
  const int points = apptest::filePoints(d.data(), "igmenu", save);
  const auto whole = assignments();
  ASSERT_EQ(std::count_if(whole.begin(), whole.end(), [](const std::string& a) { return a.starts_with("001/"); }), 5);
  // Makes sure the loop has several points within the save to stop at.
  ASSERT_GT(points, 4);
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(points));
    // Every round starts from the same rows: the tables are closed, igmenu is emptied and the
    // saved rows are put back, so nothing from the previous kill remains.
    db::DBCLOSEALL();
    d.clear("igmenu");
    d.add("igmenu", table);
    // The result must show that the child was stopped at the write; a save that ran to its end
    // would test nothing.
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data(), n, save, "igmenu"), apptest::kKilledBeforeWrite);
    boxes.shown().clear();
    // Stands for the next start of the program and has to run before the table is judged, since a
    // killed save may be half written until then.
    dorvanw::journal::recoverAtStart();
    const auto after = assignments();
    EXPECT_TRUE(after == before || after == whole) << ::testing::PrintToString(after);
    // When recovery has already brought the finished state, there is nothing to repeat. Otherwise
    // the save is done again and must give exactly the same rows, so leftovers or duplicates of
    // the killed attempt would show.
    if (after != whole) {
      EXPECT_EQ(after, before);
      save();
      EXPECT_EQ(assignments(), whole) << "the repeat saves them once";
    }
  }
}

// The form opens on its group list (choosing, not marking), and moving to another group in
// that list shows the other group's menus.
TEST_F(GroupMenus, TheFormOpensOnItsGroupListAndMovingInItShowsTheNextGroupsMenus) {
  steps->add([this] {
    auto form = window<CSOPMENU>();
    ASSERT_TRUE(form);
    gui::harness::runUntilIdle(100);
    EXPECT_TRUE(form->broz->hasInputFocus()) << "the group list has the focus";
    EXPECT_FALSE(form->broz2->hasInputFocus());
    EXPECT_TRUE(form->g_val->isVisible());
    EXPECT_TRUE(form->g_kil->isVisible());
    EXPECT_FALSE(form->g_jel->isVisible()) << "not marking yet";
    EXPECT_FALSE(form->g_ren->isVisible());
    ASSERT_EQ(form->etmb.items().size(), 13u);
    EXPECT_EQ(form->etmb.items()[0].items()[2].textOr(), "Igen") << "group 001's menus";
    // The key goes to the control with the focus, the group list. Unlike the other tests this one
    // does not call stabil, so it shows that the list itself brings up the menus of the next
    // group.
    gui::harness::postKey(gui::key::Down);
    gui::harness::runUntilIdle(100);
    EXPECT_EQ(form->etmb.items()[0].items()[2].textOr(), " ") << "group 002's menus";
    EXPECT_TRUE(form->g_val->isVisible());
    form->EndDialog();
  });
  steps->start();
  IGMENU();
}

// Marks changed and not saved are not dropped without a word when another group is chosen:
// the form asks, No drops them, Yes stores them for the group they were made on; a save
// refused for too many marks keeps them on their group.
TEST_F(GroupMenus, ChoosingAnotherGroupWithChangedMarksAsksWhetherToSaveThem) {
  const std::string question = "Volt változás!\r\rMentsem a változásokat?";
  steps->add([&] {
    auto form = window<CSOPMENU>();
    ASSERT_TRUE(form);
    // Moves the record as the group list would and lets the form notice it through stabil, which
    // is where the question about changed marks comes from.
    const auto choose = [&](bool first) {
      db::DBSELECTAREA("IGENYLO");
      db::DBGOTOP();
      if (!first) db::DBSKIP(1);
      form->stabil();
    };
    const auto mark = [&](std::size_t row, const char* m) { form->etmb.items()[row].items()[2] = Value(m); };
    const auto shown = [&](std::size_t row) { return form->etmb.items()[row].items()[2].textOr(); };
    choose(true);
    const std::size_t asked = boxes.texts().size();
    choose(false);
    EXPECT_EQ(boxes.texts().size(), asked) << "nothing changed, nothing asked";
    // A mark changed on the shown group, group 001 chosen, the question answered.
    const auto markThenFirstGroup = [&](std::size_t row, int answer) {
      mark(row, "Igen");
      boxes.answer(answer);
      choose(true);
      EXPECT_EQ(boxes.texts().back(), question);
      EXPECT_EQ(shown(0), "Igen") << "group 001 shown as stored";
      EXPECT_EQ(shown(row), " ");
    };
    // Row 1 is menu 02 and is dropped, so 002/02 must be absent at the end; row 2 is menu 03 and
    // is stored as 002/03.
    markThenFirstGroup(1, 2);  // No: dropped
    choose(false);
    markThenFirstGroup(2, 1);  // Yes: stored for 002
    // Too many marks for group 002: the save is refused and the marks stay on it.
    choose(false);
    // Thirteen marks are one too many. Yes is answered, the save is refused, and the form goes
    // back to the record of group 002 so that the marks on screen still belong to the group shown.
    for (std::size_t i = 0; i < 13; ++i) mark(i, "Igen");
    boxes.answer(1);
    choose(true);
    EXPECT_EQ(boxes.texts().back(), "Egy csoporthoz max. 12 menü rendelhető!");
    EXPECT_EQ(trimmed(db::fieldGetByName("IGENYLO->KOD")), "002");
    const std::size_t refused = boxes.texts().size();
    // Settling on the group already shown must not ask again, or the return to 002 would bring the
    // question up once more.
    form->stabil();  // the group browse settling on 002 again
    EXPECT_EQ(boxes.texts().size(), refused);
    EXPECT_EQ(shown(12), "Igen") << "the marks are kept";
    // Drops the thirteen marks, so the final list holds the stored 001/01 and the 002/03 saved
    // with Yes.
    form->ok(false);
    form->EndDialog();
  });
  steps->start();
  IGMENU();
  EXPECT_EQ(assignments(), (std::vector<std::string>{"001/01", "002/03"}));
}

// ---------------------------------------------------------------- payment modes

TEST_F(MasterData, PaymentModesChangeOnlyTheirBankDaysAndListInTheBrowsesOrder) {
  CapturedLists lists;
  kerno::NYIT(Value(0), "fizmod");
  auto form = std::make_shared<FMODKEP>();
  form->create();
  EXPECT_EQ(form->getTitle(), "Fizetési mód karbantartás");
  EXPECT_EQ(trimmed(form->g_fmegn->GetData()), "Készpénz") << "the installed modes";
  db::DBSELECTAREA("FIZMOD");
  db::DBSEEK(Value("2"));
  // Shows mode 2 after the seek; fmodkarb then opens the bank days for editing and leaves the code
  // locked.
  form->statir();
  form->fmodkarb();
  EXPECT_TRUE(form->g_finap->isEnabled());
  EXPECT_FALSE(form->g_fkod->isEnabled());
  // The limit from both sides: -1 is refused and the form stays in editing, 0 is accepted.
  form->g_finap->SetData(Value(-1));
  form->rendben(true);
  EXPECT_EQ(boxes.texts().back(), "Banki napok nem lehet negatív!");
  EXPECT_TRUE(form->g_finap->isEnabled()) << "still changing";
  form->g_finap->SetData(Value(0));
  form->rendben(true);
  EXPECT_FALSE(form->g_finap->isEnabled());
  for (const Row& r : rows("fizmod")) {
    if (trimmed(r.at("SEKUL")) == "2") {
      // The default of -1 makes a missing value fail here instead of passing as the expected 0.
      EXPECT_EQ(r.at("BANKNAP").numOr(-1), 0);
    }
  }

  db::DBSELECTAREA("FIZMOD");
  // The seek by name relies on this second order, and the list heading confirms that the list
  // follows it. The record number is kept because making the list must not move the current mode.
  db::DBSETORDER(2);
  db::DBSEEK(Value("Készpénz"));
  const long before = db::RECNO();
  form->fmodlist();
  EXPECT_EQ(db::RECNO(), before) << "the list keeps the mode that was current";
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_TRUE(lists.has(platform::PADC("Fizetési mód lista - megnevezés sorrendben", 78)));
  EXPECT_TRUE(lists.has(" Készpénz            1        0"));
  form->destroy();
}

}  // namespace
