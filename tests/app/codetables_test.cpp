// The program's four code tables and the meal menus with their overhead percent, driven
// through their forms and menu tasks on a small data directory.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/calendar/allando.h"
#include "app/calendar/calendartasks.h"
#include "app/calendar/jogelod.h"
#include "app/calendar/kodok.h"
#include "app/calendar/korrek.h"
#include "app/calendar/menukarb.h"
#include "app/calendar/unaptar.h"
#include "app/common/codelookup.h"
#include "app/shell/menutask.h"
#include "app/upkeep/vedo.h"
#include "appdata.h"
#include "formcapture.h"
#include "killedtask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/replacement.h"
#include "platform/core/settings.h"
#include "layoutcase.h"
#include "otherws.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::isOpen;
using apptest::Row;
using apptest::window;
using platform::Value;
using namespace dorvanw::calendar;

namespace {

std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

// Tests of a single form create it and call its methods directly; tests of a menu task start it by
// its text and act on the form from queued steps. Menu tasks block, so their steps are queued and
// started first.
class CodeTables : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("p_valtozat", Value("RORO "));
    platform::setPub("pub_bank", Value("OTP "));
    platform::setPub("pub_graflist", Value(false));
    platform::setPub("pub_csakez", Value(true));
    platform::setPub("pub_rezsi", Value(false));
    platform::setPub("pub_gulardut", Value(""));
    platform::setPub("pub_ver", Value("/v20m"));
    // The value starts true so that a task which is refused, or has ended, can be checked to leave
    // it true.
    platform::setPub("kilephet", Value(true));
    platform::setPub("pub_temput", Value(d.base()));
    dorvanw::shell::registerMenuTaskProcedures();
    registerCalendarProcedures();
    // The tables start empty, so the tests can compare their whole content with exact lists.
    for (const char* t : {"terites", "szocgond", "kiszall", "otphibk", "gir_hibk"}) d.clear(t);
  }
  // Tables are closed last, after pending events have run, since a form that is still finishing
  // may yet use them.
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
  }
  std::vector<std::string> events() { return apptest::eventRows(d.data() + "esemeny.dbf"); }
  // The rows of a code table as "code name [amount]", in record order.
  std::vector<std::string> codes(const std::string& table, const char* amount = nullptr) {
    // The rows are read back from the data directory, so records still held by the open work areas
    // are committed first.
    db::DBCOMMITALL();
    std::vector<std::string> out;
    for (const Row& r : d.rows(table)) {
      std::string line = trimmed(r.at("SEKUL")) + " " + trimmed(r.at("SESZOV"));
      // STR pads the amount to six places and LTRIM removes the padding: 500 becomes "500", and
      // the line reads "1 Teljes díj 500".
      if (amount) line += " " + platform::LTRIM(platform::STR(r.at(amount).numOr(0), 6));
      out.push_back(line);
    }
    return out;
  }
  void fill(const std::string& table, const std::vector<std::string>& codes) {
    std::vector<Row> rows;
    for (const auto& c : codes) rows.push_back({{"SEKUL", Value(c)}, {"SESZOV", Value("Név " + c)}});
    d.add(table, rows);
  }
  // The form over code table n, created but not run.
  std::shared_ptr<KODOK> open(int progi, const std::string& table) {
    // Bank codes open under the alias otphibk whatever the table's own name is; the other tables
    // keep their names as alias.
    kerno::NYIT(Value(0), table, false, progi == 3 ? std::optional<std::string>("otphibk") : std::nullopt);
    db::DBGOTOP();
    form = std::make_shared<KODOK>(progi);
    form->create();
    return form;
  }
  // Moves the form to a row as the user would: the browse's own work area, the code order for the
  // seek, then stabil() so that the form follows the new record. Order 1 stays active afterwards.
  void go(const std::string& code) {
    db::DBSELECTAREA(form->broz->DbSelect());
    db::DBSETORDER(1);
    ASSERT_TRUE(db::DBSEEK(Value(code))) << code;
    form->stabil();
  }

  // Searches the whole list of boxes, for cases where the wanted message need not be the last one
  // shown.
  bool shownBox(const std::string& text) const {
    const auto all = boxes.texts();
    return std::find(all.begin(), all.end(), text) != all.end();
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  std::shared_ptr<apptest::Steps> steps;
  std::shared_ptr<KODOK> form;
};

TEST(CalendarLayouts, EachOpensHiddenAtItsDesignedPlaceWithItsPlaceholderTitle) {
  harness::ensureApplication();
  // The order of the list matters below, where the view and the corrections are taken out by
  // position, as cases[5] and cases[3].
  const std::vector<apptest::LayoutCase> cases{{std::make_shared<_UNAPTAR>(), "unaptar", 305, 218, 803, 391},
                                               {std::make_shared<_KODOK>(), "kodok", 350, 35, 559, 494},
                                               {std::make_shared<_ALLANDO>(), "allando", 265, 106, 796, 407},
                                               {std::make_shared<_KORREK>(), "korrek", 301, 71, 760, 532},
                                               {std::make_shared<_MENUKARB>(), "menukarb", 350, 35, 705, 415},
                                               {std::make_shared<_JOGELOD>(), "jogelod", 475, 119, 546, 373}};
  apptest::expectDesignedPlaces(cases);
  // A caller's list gets the form font behind its own entries, in place.
  Value params = Value::array({Value::array({Value(15), Value("10.Arial")})});
  // The form appends to the caller's own array rather than to a copy, so the test reads the added
  // entry through params after the constructor: "10.Arial" stays first and "8.Arial" comes second.
  auto codes = std::make_shared<_KODOK>(nullptr, nullptr, std::nullopt, std::nullopt, params);
  ASSERT_GE(params.items().size(), 2u);
  EXPECT_EQ(params.items()[1].items()[1].textOr(), "8.Arial");
  // Created, every control exists; the read-only view and the corrections disable theirs.
  codes->create();
  for (const auto& w : std::vector<gui::WindowPtr>{codes->oraber, codes->Static3, codes->g_ren, codes->g_meg})
    EXPECT_EQ(w->Status(), 1);
  EXPECT_EQ(codes->Static2->caption(), "Menevezés");
  codes->destroy();
  auto view = std::static_pointer_cast<_JOGELOD>(cases[5].form);
  view->create();
  EXPECT_FALSE(view->jszamlasz->isEnabled());
  EXPECT_TRUE(view->g_kil->isEnabled());
  view->destroy();
  auto corrections = std::static_pointer_cast<_KORREK>(cases[3].form);
  corrections->create();
  EXPECT_FALSE(corrections->cmegn->isEnabled());
  EXPECT_TRUE(corrections->cikkn->isEnabled());
  corrections->destroy();
}

// The full range in proposal order: nine digits and 26 letters, 35 codes. The zero is left out
// because it belongs to a fixed row and is not proposed.
std::vector<std::string> allCodes() {
  std::vector<std::string> out;
  for (char c = '1'; c <= '9'; ++c) out.emplace_back(1, c);
  for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
  return out;
}

TEST_F(CodeTables, TheProposalIsTheLowestFreeCodeAfterTheZeroRow) {
  const std::vector<std::string> all = allCodes();
  // With 1 to 9 taken the proposal moves on to the letter A, and with all 35 taken there is
  // nothing to propose.
  const std::vector<std::string> upToNine(all.begin(), all.begin() + 9);
  const struct {
    std::vector<std::string> present;
    std::optional<std::string> proposed;
  } cases[] = {
      {{}, "1"},       {{"1", "2", "4"}, "3"}, {{"0", "1", "2"}, "3"}, {{"0", "1", "2", "3", "4", "5"}, "6"},
      {upToNine, "A"}, {all, std::nullopt},
  };
  for (const auto& c : cases) {
    d.clear("szocgond");
    fill("szocgond", c.present);
    kerno::NYIT(Value(0), "szocgond");
    // The table is put in order 2 on its last record, a state the search by code would disturb, so
    // that the two checks after the call show it being put back.
    db::DBSETORDER(2);
    db::DBGOBOTTOM();
    const long record = db::RECNO();
    EXPECT_EQ(proposeCode(), c.proposed) << ::testing::PrintToString(c.present);
    EXPECT_EQ(db::INDEXORD(), 2) << "order kept";
    EXPECT_EQ(db::RECNO(), record) << "record kept";
    // The table must be closed before the next turn clears and refills it.
    db::DBCLOSEAREA();
  }
}

TEST_F(CodeTables, AddChangeAndDeleteKeepTheFixedRows) {
  d.careRate("0", "nem gondozott", 0);
  d.careRate("1", "Teljes díj", 500);
  d.careRate("3", "Fél díj", 250);
  open(2, "szocgond");
  EXPECT_EQ(form->getTitle(), "Szociális gondozás óra/napi díj");
  EXPECT_EQ(form->cim->caption(), "Szociális gondozás óra/napi díj");
  EXPECT_EQ(form->broz->GetColumn(3)->heading(), "Óra/napi díj");
  EXPECT_EQ(form->Static2->caption(), "Menevezés");

  // A new row under the first free code, its name and amount typed.
  form->mod(true);
  // Codes 0, 1 and 3 are present, so the gap at 2 is proposed and not the 4 after the highest.
  EXPECT_EQ(form->kod->GetData().textOr(), "2");
  EXPECT_FALSE(form->kod->isEnabled()) << "generated codes are not typed";
  form->megn->SetData(Value("Kedvezményes"));
  form->oraber->SetData(Value(120));
  form->ok(true);
  EXPECT_FALSE(form->fut);
  // The list is in record order, not code order: the new row 2 stands last because it was
  // appended.
  EXPECT_EQ(codes("szocgond", "ORABER"),
            (std::vector<std::string>{"0 nem gondozott 0", "1 Teljes díj 500", "3 Fél díj 250", "2 Kedvezményes 120"}));

  // Code "0": neither changed nor deleted; code "1": its amount only, never deleted.
  go("0");
  form->mod(false);
  EXPECT_EQ(boxes.texts().back(), "Védett adat, NEM módosítható");
  EXPECT_FALSE(form->fut);
  form->torol();
  EXPECT_EQ(boxes.texts().back(), "Az 0-s kód a rendszer számára fentartva! NEM törölhető");
  go("1");
  form->mod(false);
  // Row 1 can have its amount changed but not its name, so exactly one of the two fields is open
  // for typing.
  EXPECT_FALSE(form->megn->isEnabled());
  EXPECT_TRUE(form->oraber->isEnabled());
  form->oraber->SetData(Value(550));
  form->ok(true);
  form->torol();
  EXPECT_EQ(boxes.texts().back(), "Az 1-s kód a rendszer számára fentartva! NEM törölhető");

  // Mégsem after Felvitel writes nothing; a deleted code is proposed again.
  form->mod(true);
  form->ok(false);
  go("3");
  // Deletion of an ordinary row asks first, so the yes is queued before the call. The refusals for
  // rows 0 and 1 above needed no answer.
  boxes.answer(1);
  form->torol();
  EXPECT_EQ(boxes.texts().back(), "Törölhető az elem?");
  form->mod(true);
  // The deleted row no longer counts as present, so its code 3 is the lowest free one again.
  EXPECT_EQ(form->kod->GetData().textOr(), "3");
  form->ok(false);
  EXPECT_EQ(codes("szocgond", "ORABER"),
            (std::vector<std::string>{"0 nem gondozott 0", "1 Teljes díj 550", "2 Kedvezményes 120"}));
  form->destroy();
}

// A new row starts with the name of the row under the cursor, marked whole: the first letter
// typed replaces it, on every Felvitel of the form, not only the first.
TEST_F(CodeTables, EachNewRowsNameIsReplacedByWhatIsTyped) {
  d.add("terites", {{{"SEKUL", Value("1")}, {"SESZOV", Value("Teljes díj")}}});
  open(1, "terites");
  // Real key events need a shown window with the focus, so this test displays the form and lets
  // pending events run after each action.
  form->Show();
  harness::runUntilIdle(50);
  // The second text is shorter than the first on purpose of the check: the new row starts with the
  // previous row's name, and if that were not replaced whole, "Tel" would keep or join a part of
  // "Kedvezm. 50%".
  for (const char* typed : {"Kedvezm. 50%", "Tel"}) {
    SCOPED_TRACE(typed);
    form->mod(true);
    harness::runUntilIdle(50);
    ASSERT_TRUE(form->megn->hasInputFocus());
    for (const char* k = typed; *k; ++k) {
      // Characters go in one at a time as key events, because SetData would replace the text
      // regardless of what is marked.
      harness::sendQtKey(*k, 0, std::string(1, *k));
      harness::runUntilIdle(50);
    }
    form->ok(true);
    harness::runUntilIdle(50);
  }
  EXPECT_EQ(codes("terites"), (std::vector<std::string>{"1 Teljes díj", "2 Kedvezm. 50%", "3 Tel"}));
  form->destroy();
}

TEST_F(CodeTables, AFullRangeIsRefusedAndAnEmptyTableOffersOnlyAdding) {
  open(1, "terites");
  // With no row there is nothing to list, delete or change, so those buttons are off while adding
  // still works and proposes 1.
  EXPECT_FALSE(form->g_lis->isEnabled());
  EXPECT_FALSE(form->g_del->isEnabled());
  EXPECT_FALSE(form->g_mod->isEnabled());
  EXPECT_TRUE(form->oraber->isHidden());
  form->mod(true);
  EXPECT_EQ(form->kod->GetData().textOr(), "1");
  form->ok(false);
  form->destroy();
  db::DBCLOSEALL();

  fill("terites", allCodes());
  open(1, "terites");
  form->mod(true);
  // The refusal comes when adding starts, before anything is typed, and the form drops back to
  // browsing with its fields closed.
  EXPECT_EQ(boxes.texts().back(), "Nem lehet több kódot generálni, betelt a választék! 1-9 és A-Z");
  EXPECT_FALSE(form->fut);
  EXPECT_FALSE(form->megn->isEnabled());
  EXPECT_TRUE(form->g_fel->isEnabled()) << "back in the browse state";
  go("1");
  // In this table row 1 is closed to change altogether; in the care rate table the same code lets
  // its amount be changed.
  form->mod(false);
  EXPECT_EQ(boxes.texts().back(), "Védett adat, NEM módosítható");
  form->destroy();
  EXPECT_EQ(codes("terites").size(), 35u);
}

TEST_F(CodeTables, ACodeTakenMeanwhileByAnotherWorkstationGivesTheNextFreeOne) {
  fill("terites", {"1", "2"});
  open(1, "terites");
  // The code 3 is proposed here, before the other workstation writes its own row 3. Saving
  // therefore has to look again, and it must not trust the code shown in the form.
  form->mod(true);
  EXPECT_EQ(form->kod->GetData().textOr(), "3");
  {
    // The function runs on behalf of a second workstation, under the alias OTHER, and closes its
    // table. Waiting for ready() ensures that its row is written before the form is saved.
    apptest::OtherWorkstation other([] {
      kerno::NYIT(Value(0), "terites", false, std::string("OTHER"));
      kerno::ADD_REC();
      db::fieldPutByName("SEKUL", Value("3"));
      db::fieldPutByName("SESZOV", Value("Másik gép"));
      db::DBCOMMIT();
      db::DBCLOSEAREA();
    });
    ASSERT_TRUE(other.ready());
  }
  form->megn->SetData(Value("Diák"));
  form->ok(true);
  // The user is told the changed code and the row is saved under 4 in the same call; the other's
  // row 3 stays as written.
  EXPECT_EQ(boxes.texts().back(), "A kód közben foglalt lett, az új kód: 4");
  EXPECT_EQ(trimmed(form->kod->GetData()), "4");
  EXPECT_EQ(codes("terites"), (std::vector<std::string>{"1 Név 1", "2 Név 2", "3 Másik gép", "4 Diák"}));

  // The rest of the range taken meanwhile: nothing is appended.
  form->mod(true);
  {
    apptest::OtherWorkstation other([] {
      kerno::NYIT(Value(0), "terites", false, std::string("OTHER"));
      for (const auto& c : allCodes()) {
        // Texts are compared here, and letters sort after digits, so 5 to 9 and A to Z pass: 31
        // codes. With the four rows already there that makes 35, the full range.
        if (c < "5") continue;
        kerno::ADD_REC();
        db::fieldPutByName("SEKUL", Value(c));
      }
      db::DBCOMMIT();
      db::DBCLOSEAREA();
    });
    ASSERT_TRUE(other.ready());
  }
  form->ok(true);
  EXPECT_EQ(boxes.texts().back(), "Nem lehet több kódot generálni, betelt a választék! 1-9 és A-Z");
  // Still 35 rows: the form's own row was not added, although its adding had begun while code 5
  // was free.
  EXPECT_EQ(codes("terites").size(), 35u);
  EXPECT_FALSE(form->fut);
  form->destroy();
}

TEST_F(CodeTables, BankCodesAreTypedCheckedForDuplicatesAndKeptByTheBanksKind) {
  // The public chooses the table behind kodjav(3): GIRO uses gir_hibk, and the setting changed
  // later in the test uses otphibk.
  platform::setPub("pub_bank", Value("GIRO"));
  d.add("gir_hibk", {{{"SEKUL", Value("02")}, {"SESZOV", Value("Fedezethiány")}}});
  steps->addWhen(isOpen<KODOK>, [] {
    auto f = window<KODOK>();
    EXPECT_EQ(f->getTitle(), "Banki hibakódok");
    EXPECT_EQ(db::INDEXORD(), 2) << "bank codes are shown by their text";
    f->mod(true);
    EXPECT_TRUE(f->kod->isEnabled());
    f->kod->SetData(Value("02"));
    f->ok(true);
    // After a duplicate the form stays in editing, so the code can be corrected to 05 and saved
    // without starting again.
    EXPECT_TRUE(f->fut) << "the duplicate keeps the edit open";
    f->kod->SetData(Value("05"));
    f->megn->SetData(Value("Számla megszűnt"));
    f->ok(true);
    EXPECT_FALSE(f->fut);
    f->EndDialog();
  });
  steps->start();
  // The call returns when the queued step ends the dialog; the tables and the event log are read
  // after that.
  platform::evalText("kodjav(3)");
  EXPECT_TRUE(steps->finished());
  EXPECT_TRUE(shownBox("A kód már létezik!"));
  EXPECT_EQ(codes("gir_hibk"), (std::vector<std::string>{"02 Fedezethiány", "05 Számla megszűnt"}));
  EXPECT_TRUE(codes("otphibk").empty());
  EXPECT_EQ(events(), std::vector<std::string>{"A|Banki hibakódok karbantartása"});

  platform::setPub("pub_bank", Value("OTP "));
  steps->addWhen(isOpen<KODOK>, [] {
    auto f = window<KODOK>();
    f->mod(true);
    f->kod->SetData(Value("02"));
    f->ok(true);
    // The same code 02 that was refused above is accepted here, which shows that the duplicate
    // check looks in the table of the current bank kind.
    EXPECT_FALSE(f->fut) << "OTP's own table has no code 02";
    f->EndDialog();
  });
  steps->start();
  platform::evalText("kodjav(3)");
  EXPECT_EQ(codes("otphibk").size(), 1u);
}

TEST_F(CodeTables, CareRatesAndDeliveryPricesBelongToOneEdition) {
  platform::setPub("p_valtozat", Value("QUELM"));
  // The refusal says why, and for a delivery how this edition charges one.
  const std::pair<const char*, std::string> refusals[] = {
      {"kodjav(2)", "Nem jogosult ennek a menpontnak a használatára!\r\rA szociális gondozás óra/napi díját csak a "
                    "gondozási (RORO) kiadás számlázza."},
      {"kodjav(4)", "Nem jogosult ennek a menpontnak a használatára!\r\rAz ebédszállítási árakat csak a gondozási "
                    "(RORO) kiadás számlázza.\r\rTeendő: a kiszállítás díját külön menüként számlázza: a "
                    "Törzsadatok / Menük törzs karbantartása menüpontban egy kiszállítás menü (\"Menü típusa:\" "
                    "olyan étkezés, amelyet a kiszállítottak mellette nem esznek, ne az ebéd), napi díja a "
                    "Törzsadatok / Térítési díjak menüpontban. A napokra az ebéd mellé rendelje."}};
  for (const auto& [call, text] : refusals) {
    // Clearing the recorder lets each refusal be compared with the whole list of boxes, so a
    // second message would be noticed too.
    boxes.shown().clear();
    platform::evalText(call);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{text}) << call;
  }
  // A refusal happens before logging, in contrast to kodjav(1) below, which writes its event even
  // though the form is closed without a change.
  EXPECT_TRUE(events().empty()) << "refused before the task began";
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  steps->addWhen(isOpen<KODOK>, [] { window<KODOK>()->EndDialog(); });
  steps->start();
  platform::evalText("kodjav(1)");
  EXPECT_EQ(events(), std::vector<std::string>{"A|Térítési díj fajták karbantartása"}) << "logged without a change";
}

TEST_F(CodeTables, DeliveryPricesAreListedByBothEngines) {
  d.delivery("0", "nem kér", 0);
  d.delivery("1", "Teljesárú", 90);
  // While this object lives, text lists are collected in it, so it has to exist before list() is
  // called.
  apptest::CapturedLists lists;
  open(4, "kiszall");
  EXPECT_EQ(form->Static3->caption(), "Ár");
  form->list();
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_TRUE(lists.has("Kód    Megnevezés       Ár")) << ::testing::PrintToString(lists.lists[0]);
  // One line is the code, two blanks, the name padded to 20 places and then the price, here 90.
  EXPECT_TRUE(lists.has("1  " + platform::PADR("Teljesárú", 20) + "   90"));
  EXPECT_EQ(platform::pub<std::string>("pub_ver"), "/v20m") << "the version text is back";

  platform::setPub("pub_graflist", Value(true));
  std::vector<std::string> shown;
  // The graphic list opens a preview that holds up list(), so the step that closes it and copies
  // the lines to shown is queued beforehand.
  apptest::closeListPreview(*steps, &shown);
  steps->start();
  form->list();
  const auto has = [&](const std::string& part) {
    return std::any_of(shown.begin(), shown.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("Ebéd kiszállítás árai")) << ::testing::PrintToString(shown);
  EXPECT_TRUE(has("Teljesárú"));
  EXPECT_FALSE(form->fut);
  form->destroy();
}

// ---------------------------------------------------------------- meal menus

// A row saved over another workstation's change of it asks which to keep: kept, the form
// shows the other's value and writes nothing; saved again, both stand.
TEST_F(CodeTables, ARowSavedOverAnotherWorkstationsChangeAsksWhichToKeep) {
  // A case names what the other workstation writes and the control that shows it, and what is
  // typed here. An empty typedField means that nothing is typed.
  struct Case {
    int progi;
    std::string table, caption, theirsField;
    Value theirs;
    std::function<std::shared_ptr<vexa2::kvSLE>(KODOK&)> theirsIn, typedIn;
    std::string typedField;
    Value typed;
  };
  // The first case has the other's change to a name and no typing. In the second the two sides
  // touch different fields, the amount there and the name here, so both changes must be in the row
  // at the end.
  const std::vector<Case> cases{
      {1, "terites", "Megnevezés", "SESZOV", Value("Teljes árú ebéd"), [](KODOK& f) { return f.megn; },
       [](KODOK& f) { return f.megn; }, "", Value()},
      {2, "szocgond", "Óra/napi díj", "ORABER", Value(900), [](KODOK& f) { return f.oraber; },
       [](KODOK& f) { return f.megn; }, "SESZOV", Value("Házi gondozás")},
  };
  fill("terites", {"1", "2"});
  d.add("szocgond", {{{"SEKUL", Value("2")}, {"SESZOV", Value("Gondozás")}, {"ORABER", Value(700)}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    boxes.shown().clear();
    open(c.progi, c.table);
    go("2");
    // The edit starts before the other workstation saves, so the form holds the old values. With
    // the two steps the other way round it would load the new value and there would be no
    // conflict.
    form->mod(false);
    if (!c.typedField.empty()) c.typedIn(*form)->SetData(c.typed);
    apptest::otherWorkstationSaves(c.table, "SEKUL", "2", c.theirsField, c.theirs);
    // Answer 1 keeps the other's value: the form shows it and waits for a second save, which no
    // longer asks.
    boxes.answer(1);
    form->ok(true);
    ASSERT_EQ(boxes.texts().size(), 1u);
    // Only the part before the first full stop is compared; it names the field in conflict by its
    // caption.
    EXPECT_EQ(boxes.texts()[0].substr(0, boxes.texts()[0].find('.')),
              "A rekordot közben megváltoztatta egy másik munkahely: " + c.caption);
    // A number such as 900 is compared as a value, while a text comes back padded from the control
    // and is compared trimmed.
    EXPECT_TRUE(c.theirsIn(*form)->GetData().identical(c.theirs) ||
                trimmed(c.theirsIn(*form)->GetData()) == trimmed(c.theirs));
    form->ok(true);
    EXPECT_EQ(boxes.texts().size(), 1u);
    const Row* row = nullptr;
    // The pointer row refers into this list, so the list has to stay alive for the checks below.
    const auto rows = d.rows(c.table);
    for (const Row& r : rows)
      if (trimmed(r.at("SEKUL")) == "2") row = &r;
    ASSERT_NE(row, nullptr);
    if (c.theirs.isNumber()) {
      EXPECT_EQ(row->at(c.theirsField).numOr(0), c.theirs.num());
    } else {
      EXPECT_EQ(trimmed(row->at(c.theirsField)), trimmed(c.theirs));
    }
    if (!c.typedField.empty()) {
      EXPECT_EQ(trimmed(row->at(c.typedField)), trimmed(c.typed));
    }
    form->destroy();
    db::DBCLOSEALL();
  }
}

class MealMenus : public CodeTables {
 protected:
  void SetUp() override {
    // The base set-up comes first because it opens the application and sets the publics; the menus
    // are then replaced by three known ones. The third argument has a fixed place for each meal: R
    // first, E third, V fifth.
    CodeTables::SetUp();
    d.clear("menu");
    d.menu("0001", "Ebéd", "  E  ");
    d.menu("0002", "Reggeli", "R    ");
    d.menu("0003", "Vacsora", "    V");
  }
  std::vector<std::string> overheads() {
    db::DBCOMMITALL();
    // Percentages are formatted with one decimal and the lines sorted, so the comparisons do not
    // depend on the record order that adding and packing leave.
    std::vector<std::string> out;
    for (const Row& r : d.rows("rezsimen"))
      out.push_back(trimmed(r.at("MENUK")) + " " + platform::LTRIM(platform::STR(r.at("REZSISZAZ").numOr(0), 5, 1)));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> menus() {
    db::DBCOMMITALL();
    std::vector<std::string> out;
    for (const Row& r : d.rows("menu"))
      out.push_back(trimmed(r.at("MENUK")) + " " + trimmed(r.at("NEV")) + " " + r.at("REV").textOr());
    return out;
  }
  std::shared_ptr<MENUKARB> openMenus() {
    dorvanw::NYIT_EXTRA(Value(0), "menu");
    // Overhead rows are brought into step just when overhead is in use, before the form is made,
    // so that a row exists for every menu it can show.
    if (platform::pub<bool>("pub_rezsi")) syncOverheadRows();
    db::DBGOTOP();
    menuForm = std::make_shared<MENUKARB>();
    menuForm->create();
    return menuForm;
  }
  std::shared_ptr<MENUKARB> menuForm;
};

TEST_F(MealMenus, OverheadRowsAreBroughtIntoStepWithTheMenus) {
  // Each fault appears once: 0001 is doubled, 0009 has no menu, and 0002 has a menu but no row.
  // The first of the doubled rows wins, so 12.5 stays and 7.0 goes.
  d.add("rezsimen", {{{"MENUK", Value("0001")}, {"REZSISZAZ", Value(12.5)}},
                     {{"MENUK", Value("0001")}, {"REZSISZAZ", Value(7.0)}},
                     {{"MENUK", Value("0009")}, {"REZSISZAZ", Value(3.0)}}});
  d.remove("menu", "MENUK", "0003");
  dorvanw::NYIT_EXTRA(Value(0), "menu");
  syncOverheadRows();
  db::DBCLOSEALL();
  EXPECT_EQ(overheads(), (std::vector<std::string>{"0001 12.5", "0002 0.0"}))
      << "kept, added, orphaned and doubled rows";
}

// The rows brought into step with the menus, killed at any write of rezsimen: the next start
// leaves them as they were or as brought into step, never a percentage lost.
TEST_F(MealMenus, OverheadRowsKilledAtAnyWriteAreAsTheyWereOrInStepAfterTheNextStart) {
  // The setting is program-wide, so the scope guard puts the old value back even when an ASSERT
  // leaves the test early.
  const Value hidden = platform::settings().set(platform::set::Deleted, Value(true));
  dorvanw::shell::ScopeExit back([&] { platform::settings().set(platform::set::Deleted, hidden); });
  d.add("rezsimen", {{{"MENUK", Value("0001")}, {"REZSISZAZ", Value(12.5)}},
                     {{"MENUK", Value("0001")}, {"REZSISZAZ", Value(7.0)}},
                     {{"MENUK", Value("0009")}, {"REZSISZAZ", Value(3.0)}},
                     {{"MENUK", Value("0003")}, {"REZSISZAZ", Value(4.5)}}});
  const auto table = d.rows("rezsimen");
  const auto bring = [] {
    dorvanw::NYIT_EXTRA(Value(0), "menu");
    syncOverheadRows();
    db::DBCLOSEALL();
  };
  const auto before = overheads();
  // Counting the write points runs bring once to its end, so the table is already in step
  // afterwards and can be read as the second permitted outcome.
  const int points = apptest::filePoints(d.data(), "rezsimen", bring);
  const auto inStep = overheads();
  ASSERT_EQ(inStep, (std::vector<std::string>{"0001 12.5", "0002 0.0", "0003 4.5"}));
  for (int n = 1; n <= points; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(points));
    // Each turn starts again from the same four rows; otherwise a later kill would meet a table
    // already in step and make fewer writes.
    db::DBCLOSEALL();
    d.clear("rezsimen");
    d.add("rezsimen", table);
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data(), n, bring, "rezsimen"), apptest::kKilledBeforeWrite);
    boxes.shown().clear();
    // The next start: the replacements a dead process left (the pack's), then the journal.
    dorvanw::upkeep::felbeszakadtMunkak();
    dorvanw::journal::recoverAtStart();
    const auto after = overheads();
    // A mixture is an error: after recovery the table must equal one of the two complete states.
    // Running bring again then has to finish the work from either.
    EXPECT_TRUE(after == before || after == inStep) << ::testing::PrintToString(after);
    bring();
    EXPECT_EQ(overheads(), inStep);
  }
}

TEST_F(MealMenus, OwnMenusWithOverheadAreAddedCheckedAndWrittenToBothTables) {
  platform::setPub("pub_rezsi", Value(true));
  openMenus();
  EXPECT_EQ(menuForm->broz->GetColumn(4)->heading(), "rezsi %");
  EXPECT_TRUE(menuForm->s_ala->isHidden());
  db::DBSELECTAREA("MENU");
  db::DBGOTOP();
  menuForm->mod(false);
  menuForm->rezsiszaz->SetData(Value(15.5));
  menuForm->ok(true);
  // Rows for 0002 and 0003 came from openMenus() with 0.0; saving the form changed the overhead of
  // 0001 alone.
  EXPECT_EQ(overheads(), (std::vector<std::string>{"0001 15.5", "0002 0.0", "0003 0.0"}));

  // A new menu: the checks in order, a taken code, then a good one.
  menuForm->mod(true);
  EXPECT_EQ(menuForm->rezsiszaz->GetData().numOr(0), 15.5) << "starts with the overhead shown before";
  menuForm->ok(true);
  const auto texts = boxes.texts();
  // A single save attempt reports all three missing entries in turn. The size is asserted first,
  // because stepping back three from the end needs that many boxes.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(
      std::vector<std::string>(texts.end() - 3, texts.end()),
      (std::vector<std::string>{"Nem adott meg kódot!", "Nem adott meg megnevezést!", "Nem adott meg típuskódot!"}));
  EXPECT_TRUE(menuForm->fut) << "still editing";
  menuForm->kod->SetData(Value("0002"));
  menuForm->megn->SetData(Value("Uzsonna"));
  menuForm->tu->SetData(Value(true));
  menuForm->ok(true);
  EXPECT_EQ(boxes.texts().back(), "Már létező kód!");
  // After the refusal the menu table stands on the menu that already holds the code, while the
  // typed values stay in the form for correction.
  EXPECT_EQ(trimmed(db::fieldGetByName("MENU->MENUK")), "0002") << "the menu holding the code is current";
  menuForm->kod->SetData(Value("0004"));
  menuForm->rezsiszaz->SetData(Value(9.0));
  menuForm->ok(true);
  EXPECT_FALSE(menuForm->fut);
  menuForm->destroy();
  const auto all = menus();
  // The code, the name and REV are joined by single blanks. Uzsonna is the fourth place of REV, so
  // "   U " follows the blank after the name.
  EXPECT_EQ(all.back(), "0004 Uzsonna    U ");
  EXPECT_EQ(overheads(), (std::vector<std::string>{"0001 15.5", "0002 0.0", "0003 0.0", "0004 9.0"}));
}

// The menu code is a number: a letter typed into it is refused with a word, not dropped
// without one; digits go in as typed.
TEST_F(MealMenus, ALetterTypedIntoTheMenuCodeIsToldAndDigitsAreTaken) {
  openMenus();
  // The check of typed characters sits in the keyboard path, so the window is shown and the focus
  // put on the code field before keys are posted; SetData would not pass that way.
  gui::harness::showAndActivate(*menuForm);
  menuForm->mod(true);
  gui::harness::runUntilIdle(50);
  gui::SetAppFocus(menuForm->kod);
  gui::harness::runUntilIdle(50);
  // Boxes are counted from here, so that the digit can be seen to add none and the letter exactly
  // one.
  const std::size_t before = boxes.texts().size();
  gui::harness::postKey('1');
  gui::harness::runUntilIdle(50);
  EXPECT_EQ(boxes.texts().size(), before) << "a digit is no refusal";
  gui::harness::postKey('a');
  gui::harness::runUntilIdle(50);
  ASSERT_EQ(boxes.texts().size(), before + 1);
  EXPECT_EQ(boxes.texts().back(), "A menü kódja szám: csak számjegyet írhat be!");
  EXPECT_EQ(trimmed(menuForm->kod->GetData()), "1");
  menuForm->destroy();
}

TEST_F(MealMenus, TheSiblingsMenusAreOnlyShownOrGetTheirOverheadAndTheTaskRunsAlone) {
  // With this public false the menus are the sibling's, and the form opens for viewing: no adding,
  // deleting or changing, and the row handler must not start an edit either.
  platform::setPub("pub_csakez", Value(false));
  openMenus();
  EXPECT_TRUE(menuForm->g_fel->isHidden());
  EXPECT_TRUE(menuForm->g_del->isHidden());
  EXPECT_TRUE(menuForm->g_mod->isHidden());
  EXPECT_TRUE(menuForm->rezsiszaz->isHidden());
  menuForm->broz->on.itemSelected();
  EXPECT_FALSE(menuForm->fut) << "choosing a row does nothing";
  menuForm->destroy();
  db::DBCLOSEALL();

  platform::setPub("pub_rezsi", Value(true));
  openMenus();
  // Once overhead is in use, changing is offered again, but just the percentage can be typed; the
  // name remains the sibling's.
  EXPECT_FALSE(menuForm->g_mod->isHidden());
  menuForm->mod(false);
  EXPECT_FALSE(menuForm->megn->isEnabled());
  EXPECT_TRUE(menuForm->rezsiszaz->isEnabled());
  menuForm->rezsiszaz->SetData(Value(4.5));
  menuForm->ok(true);
  menuForm->destroy();
  EXPECT_EQ(menus()[0], "0001 Ebéd   E  ") << "the menu itself is not written";
  EXPECT_EQ(overheads()[0], "0001 4.5");
  db::DBCLOSEALL();

  // The protected-task lock held by another workstation stops the task before it opens.
  platform::setPub("pub_csakez", Value(true));
  {
    // The other workstation holds the lock for as long as this object lives, so the task has to be
    // started inside the block.
    apptest::OtherWorkstation other([] { dorvanw::upkeep::VEDO(); });
    ASSERT_TRUE(other.ready());
    // No steps are queued, since the refused task opens no form and returns by itself.
    platform::evalText("menumod()");
  }
  const auto texts = boxes.texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
    // The refusal names the other workstation that holds the lock.
    return t.find("munkaállomás") != std::string::npos && t.find("védett feladaton dolgozik!") != std::string::npos;
  })) << ::testing::PrintToString(texts);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  EXPECT_EQ(db::SELECT("MENU"), 0);
}

TEST_F(MealMenus, WithoutOverheadTheTaskLeavesRezsimenAloneAndLogsItself) {
  // An overhead row without a menu is planted as a marker: bringing the tables into step would
  // remove it, so finding it at the end shows that this did not happen.
  d.add("rezsimen", {{{"MENUK", Value("0009")}, {"REZSISZAZ", Value(3.0)}}});
  platform::setPub("pub_graflist", Value(false));
  apptest::CapturedLists lists;
  steps->addWhen(isOpen<MENUKARB>, [] {
    auto f = window<MENUKARB>();
    EXPECT_EQ(f->getTitle(), "Menük törzs karbantartása");
    // Without overhead the form has no fourth column at all.
    EXPECT_EQ(f->broz->GetColumn(4), nullptr);
    f->list();
    f->torol();
    f->EndDialog();
  });
  steps->start();
  platform::evalText("menumod()");
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(overheads(), std::vector<std::string>{"0009 3.0"});
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_TRUE(lists.has("  Kód Név                          Étkezés")) << ::testing::PrintToString(lists.lists[0]);
  EXPECT_EQ(menus().size(), 3u) << "the deletion answered No";
  EXPECT_EQ(events(), std::vector<std::string>{"A|Menük törzs karbantartása"});
}

}  // namespace
