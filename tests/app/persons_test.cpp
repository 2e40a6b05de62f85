// The person form: its earlier-data lines, its checks and each of its save modes on a small
// data directory of persons, fee rates, day records and billing lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/journal/undo.h"
#include "app/persons/dolgjav.h"
#include "app/persons/e_torzs.h"
#include "app/persons/felre.h"
#include "app/shell/startup.h"
#include "appdata.h"
#include "classlib/appsvc/app.h"
#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "classlib/appwin/kvmenu.h"
#include "killedtask.h"
#include "otherws.h"
#include "proclib/table/pastcount.h"
#include "personpick.h"
#include "programtest.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
using apptest::Row;
using apptest::ymd;
using platform::Date;
using platform::Value;
using namespace dorvanw::persons;

namespace {

// Character fields come back padded to their width, so stored values are compared trimmed. The
// fallback of textOr() also lets a value that is no text be passed without a check first.
std::string trimmed(const Value& v) { return platform::TRIM(v.textOr()); }

// Gives each test its own data directory with fee types, rates and two persons, and one task and
// form that its helpers share. The usual path is to add rows through d, call open(), type with
// SetData(), queue the answers in boxes, call vege() or ellenor(), and then read the files back
// through rows(). Rows that the task's choice lists should show must be there before openTask()
// runs.
class PersonForm : public ::testing::Test {
 protected:
  // The publics are set here because the program code under test reads its settings from them. The
  // edition "RORO " is the one in which the care rows show, and a test that wants another sets
  // p_valtozat again before opening a form.
  void SetUp() override {
    gui::harness::ensureApplication();
    platform::setPub("hlp_Key", Value(false));
    platform::setPub("pub_dolg", Value(0));
    platform::setPub("pub_tkod", Value("1"));
    platform::setPub("p_valtozat", Value("RORO "));
    // The handler captures this fixture, so TearDown() must put the previous one back; otherwise a
    // later status text would reach a destroyed object. Empty texts are not collected.
    previousStatus = vexa2::setStatusHandler(
        [this](const std::string& text, std::optional<long>, const Value&, const Value&) {
          if (!text.empty()) status.push_back(text);
        });
    d.feeType("1", "Teljes árú");
    d.feeType("3", "Kedvezményes");
    d.paymentMode("1", "Készpénz", 0);
    d.paymentMode("2", "Inkasszó", 5);
    d.group("001", "Napközi");
    d.addressee("00001", "Kiss Szülő");
    d.delivery("0", "nem kér kiszállítást", 0);
    d.delivery("1", "Teljesárú", 90);
    d.delivery("2", "Fél árú", 45);
    // The recalculation tests count on these four rates: moving a day from fee type 1 to 3 takes
    // M1 from 400 to 200 and M2 from 100 to 60.
    d.rate("M1", "1", 400, ymd(2000, 1, 1));
    d.rate("M1", "3", 200, ymd(2000, 1, 1));
    d.rate("M2", "1", 100, ymd(2000, 1, 1));
    d.rate("M2", "3", 60, ymd(2000, 1, 1));
    // The gap between the two codes is useful: a new person is expected at 00008, which shows that
    // the next code is the highest plus one and not the first free one, 00002.
    person("00001", "KISS ANNA");
    person("00007", "NAGY BÉLA");
  }
  // A test may end with its form still open (a refused save) or without having opened one, so both
  // are checked. The form is destroyed before the event loop runs a last time, which lets pending
  // window events finish inside this test.
  void TearDown() override {
    if (form && form->Status() == 1) form->destroy();
    vexa2::setStatusHandler(previousStatus);
    gui::harness::runUntilIdle(50);
  }
  // The defaults describe a person whose codes all exist in SetUp(). A field in extra replaces the
  // default of the same name, so {"KISZALL", " "} stores a person without a delivery code. The
  // group is 001 in each case.
  void person(const std::string& code, const std::string& name, Row extra = {}) {
    Row r{{"FKOD", Value("1")}, {"TKOD", Value("1")},    {"SKOD", Value("00001")},
          {"KISZALL", Value("1")}, {"BIZKE", Value(1)}, {"BIZEBED", Value(1)}};
    for (const auto& [k, v] : extra) r[k] = v;
    d.person(code, name, "001", r);
  }
  // The tables as the person task has them open.
  void openTask() {
    // The task's tables are opened before the two choice lists below are built. The lists are
    // filled once here and are not refreshed when a table changes later.
    for (const char* t : {"igenylo", "ment_ink", "atorzs", "inka", "igtorzs", "archivt", "szamla", "fizmod", "terites"})
      kerno::NYIT(Value(0), t);
    task.bizktmb = discountChoices();
    task.ebedtmb = deliveryChoices();
  }
  // The form of a mode on a person (the chooser leaves atorzs on the person).
  std::shared_ptr<DOLGJAV> open(int mode, const std::string& code = "00001") {
    // SELECT() gives 0 for an alias that is not open, so a second open() in the same test keeps
    // the tables, the task and its choice lists. A test that changes the edition or the delivery
    // prices therefore assigns a new PersonTask and closes the tables first, which brings
    // openTask() back into play.
    if (!db::SELECT("ATORZS")) openTask();
    db::DBSELECTAREA("ATORZS");
    // Order 3 is the one keyed by the person's code. DBSETORDER() returns the order that was
    // active, and setting it back leaves the record pointer on the person found.
    const int order = db::DBSETORDER(3);
    db::DBSEEK(Value(code));
    db::DBSETORDER(order);
    task.mszsz = code;
    // The mode has to be in place before create(): what tests read straight after open() depends
    // on it, such as the next code when adding or the hidden g_ren button when deleting.
    form = std::make_shared<DOLGJAV>(task, gui::AppDesktop(), nullptr);
    form->mod = mode;
    form->create();
    return form;
  }
  // What a new person needs beside its name: a group, fee and delivery types, an addressee.
  void fillNewPerson(const char* name) {
    // SetData() fills the fields without moving the focus, so nothing is checked until the save.
    // Payment mode 1 is used because mode 2 would also ask for an account number.
    form->nev->SetData(Value(name));
    form->ikod->SetData(Value("001"));
    form->fkod->SetData(Value("1"));
    form->tkod->SetData(Value("1"));
    form->skod->SetData(Value("00001"));
  }
  // Status 1 is an open window. A save that is refused leaves the form open, so this tells a
  // finished vege() from a refused one.
  bool ended() const { return form->Status() != 1; }
  std::vector<Row> rows(const std::string& table) {
    // The rows are read from the files and not through the open work areas, so pending changes are
    // written out first.
    db::DBCOMMITALL();
    return d.rows(table);
  }
  // A row reads as code, bar, text, for example "00008|Személy törzs új ember ...".
  std::vector<std::string> events() { return apptest::eventRows(d.data() + "esemeny.dbf"); }
  // The result points into the vector passed in and is null when no row matches. With a temporary,
  // as in find(rows("atorzs"), ...)->at(...), it holds only to the end of that expression; a test
  // that keeps the pointer must keep the vector in a variable too.
  const Row* find(const std::vector<Row>& rows, const std::string& field, const std::string& value) {
    for (const Row& r : rows)
      if (trimmed(r.at(field)) == value) return &r;
    return nullptr;
  }

  // Members are destroyed in reverse order, so the form goes before the task it was made with, and
  // the data directory goes last.
  apptest::DataDir d;
  apptest::Boxes boxes;
  PersonTask task;
  std::shared_ptr<DOLGJAV> form;
  std::vector<std::string> status;
  vexa2::StatusHandler previousStatus;
};

// A logical that is neither (a byte another program put there) would show in the form as
// "no" and a save would write it back so: the person's table is damage, told with the way
// back, and nothing of it is written.
TEST_F(PersonForm, ALogicalTheFieldCannotHoldIsToldAsDamageAndNothingIsWritten) {
  // Record 1 is person 00001, the first one SetUp() adds. The byte is put there before a table is
  // opened, so the program meets it on its first read.
  d.fieldBytes("atorzs", 1, "GONDOZAS", "x");
  // Taken after the bad byte is in place: the later comparison thus also proves that this byte is
  // left as it was, not turned into a "no".
  const std::string before = d.files().at("atorzs.dbf");
  std::string told;
  try {
    // If open() does not throw, told stays empty and both searches below fail.
    open(ModeModify);
  } catch (const platform::RuntimeError& e) {
    told = kerno::failureForUser(e.error());
  }
  EXPECT_NE(told.find("atorzs.dbf: sérült tábla: a(z) GONDOZAS mezőjének egyik rekordjában \"x\" áll"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
  // Closing the tables writes out whatever is still buffered, so an unwanted change would show in
  // the comparison.
  db::DBCLOSEALL();
  EXPECT_TRUE(d.files().at("atorzs.dbf") == before) << "nothing of it written";
}

// ---------------------------------------------------------------- earlier data

TEST_F(PersonForm, EarlierDataChainsThePeriodsNewestFirst) {
  // An empty date stands for "from the beginning". The rows of the other two kinds are there to
  // show that FELRE() keeps the kinds apart.
  d.history("00001", kFeeType, "1", Date());
  d.history("00001", kFeeType, "3", ymd(2011, 9, 1));
  d.history("00001", kDelivery, "7", ymd(2012, 1, 1));
  d.history("00001", kMealDiscount, "3", ymd(2012, 2, 1));
  openTask();
  // FELRE() is handed a kind, a heading and the task, whose mszsz is not set in this test. The
  // person it reports on is the one ATORZS stands on, so the seek has to come first.
  db::DBSELECTAREA("ATORZS");
  db::DBSETORDER(3);
  db::DBSEEK(Value("00001"));
  db::DBSELECTAREA("ARCHIVT");

  // Lines run from the newest period to the oldest under the heading. A period ends the day before
  // the next one starts: type 3 starts on 2011.09.01, so type 1 ends on 2011.08.31, and the newest
  // period has a blank end.
  const EarlierData fee = FELRE(kFeeType, "Étkezés térítési mód korábbi adatok", task);
  EXPECT_TRUE(fee.latest == ymd(2011, 9, 1));
  EXPECT_EQ(fee.lines, (std::vector<std::string>{"Étkezés térítési mód korábbi adatok",
                                                 "2011.09.01 -     .  .   (3)Kedvezményes",
                                                 "    .  .   - 2011.08.31 (1)Teljes árú"}));
  // Delivery code 7 is not among the delivery types of SetUp(), so the period is still listed,
  // with "hiba!" in place of a name.
  EXPECT_EQ(FELRE(kDelivery, "x", task).lines.back(), "2012.01.01 -     .  .   (7)hiba!");
  EXPECT_EQ(FELRE(kMealDiscount, "x", task).lines.back(), "2012.02.01 -     .  .   (3) 50% kedv.");
  // Without history the heading stands alone and the latest date is empty, which is how a form
  // with no earlier change starts.
  const EarlierData none = FELRE(kDeliveryDiscount, "Nincs", task);
  EXPECT_TRUE(none.latest.isEmpty());
  EXPECT_EQ(none.lines, std::vector<std::string>{"Nincs"});
}

// The delivery choices come in code order, each price in five characters.
TEST_F(PersonForm, DeliveryChoicesInCodeOrderWithFiveCharacterPrices) {
  // Code 9 is added before code 5, so a list in the order of storage would fail the test. Both are
  // added before openTask(), which builds the list.
  d.delivery("9", "Hétvégi", 12500);
  d.delivery("5", "Különleges", 120);
  openTask();
  std::vector<std::string> texts, codes;
  for (const auto& c : task.ebedtmb) {
    texts.push_back(c.text);
    codes.push_back(c.code);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"0", "1", "2", "5", "9"}));
  // The price is padded on the left to five characters: 90 gets three blanks, 120 gets two, and
  // 12500 fills the width.
  EXPECT_EQ(texts[1], "1 - Teljesárú            (   90)");
  EXPECT_EQ(texts[3], "5 - Különleges           (  120)");
  EXPECT_EQ(texts[4], "9 - Hétvégi              (12500)");
}

// The date fields are loaded from the history, the codes from the person's record. The two differ
// here on purpose: the newest history row says type 3 while the record holds type 1, and the
// caption follows the record. The discount date is empty because there is no history of that kind.
TEST_F(PersonForm, ModifyShowsTheLatestDatesAndTheListOfTheFieldEntered) {
  d.history("00001", kFeeType, "1", Date());
  d.history("00001", kFeeType, "3", ymd(2011, 9, 1));
  open(ModeModify);
  EXPECT_EQ(form->getTitle(), "Személyi adatok javítása");
  EXPECT_TRUE(form->erv_tol->GetData().date() == ymd(2011, 9, 1));
  EXPECT_TRUE(form->biztol->GetData().date().isEmpty());
  EXPECT_EQ(form->s_tkod->caption(), "Teljes árú");
  EXPECT_EQ(form->s_skod->caption(), "Kiss Szülő");
  EXPECT_FALSE(form->elozmeny->isVisible());
  // The heading and two periods.
  EXPECT_EQ(task.kor_etk.size(), 3u);
  form->Show();
  // The list appears in answer to a focus event, so the window must be active and the event loop
  // must run before visibility is checked.
  gui::harness::showAndActivate(*form);
  form->SetFocus(Value(form->erv_tol));
  gui::harness::runUntilIdle(200);
  EXPECT_TRUE(form->elozmeny->isVisible()) << "entering the date field shows its history";
  // Items count from 1 and the first is the heading, so item 2 is the newest period.
  EXPECT_EQ(trimmed(form->elozmeny->GetItem(Value(2))), "2011.09.01 -     .  .   (3)Kedvezményes");
  apptest::shot(*form, "person_form_modify_history");
  form->SetFocus(Value(form->nev));
  gui::harness::runUntilIdle(200);
  EXPECT_FALSE(form->elozmeny->isVisible()) << "leaving it hides the list";
}

// The rows of the care edition show by the edition code alone: a new installation's empty
// code (five blanks in the parameter record, one blank or none in a memvar set by hand) is
// the standard edition as every other code. Shown or hidden, a save keeps what they hold.
TEST_F(PersonForm, TheCareRowsShowOnlyInTheCareEditionAndASaveKeepsThemInEveryEdition) {
  const struct {
    const char* edition;
    bool shown;
  } cases[] = {{"RORO ", true}, {"RORO", true}, {"QUELM", false}, {"     ", false}, {" ", false}, {"", false}};
  // These values differ from the defaults of person(), so a save that wrote defaults for the
  // hidden rows would be noticed.
  person("00005", "GONDOZOTT GIZI",
         {{"BIZKE", Value(3)}, {"BIZEBED", Value(2)}, {"KISZALL", Value("2")}, {"GONDOZAS", Value(true)},
          {"SKISZALL", Value(true)}});
  // Turns a logical, a number or a text into a string, so the five fields can be compared in one
  // loop whatever their type.
  auto stored = [](const Value& v) {
    if (v.isLogical()) return std::string(v.logical() ? ".T." : ".F.");
    return v.isNumber() ? std::to_string(v.num()) : v.textOr();
  };
  const Row before = *find(rows("atorzs"), "KOD", "00005");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("edition '") + c.edition + "'");
    platform::setPub("p_valtozat", Value(c.edition));
    // The edition has just changed, so the task is replaced and the tables are closed; open() then
    // goes through openTask() again and nothing built under the former edition is carried over.
    task = PersonTask{};
    db::DBCLOSEALL();
    boxes.shown().clear();
    open(ModeModify, "00005");
    form->Show();
    gui::harness::runUntilIdle(100);
    for (const auto& w : std::vector<std::shared_ptr<gui::Window>>{form->bizke, form->bizebed, form->ebedki,
                                                                   form->gondozas, form->simakiszall})
      EXPECT_EQ(w->isVisible(), c.shown);
    EXPECT_TRUE(form->tkod->isVisible());
    EXPECT_TRUE(form->erv_tol->isVisible());
    EXPECT_EQ(form->ebedki->GetData().textOr(), "2") << "values are loaded all the same";
    form->nev->SetData(Value(platform::PADR(std::string("GONDOZOTT GIZI ") + c.edition, 30)));
    form->vege(true);
    ASSERT_TRUE(ended()) << ::testing::PrintToString(boxes.texts());
    const Row after = *find(rows("atorzs"), "KOD", "00005");
    for (const char* f : {"BIZKE", "BIZEBED", "KISZALL", "GONDOZAS", "SKISZALL"})
      EXPECT_EQ(stored(after.at(f)), stored(before.at(f))) << f;
    // The save compares values and not visibility: loading a hidden field and writing it back must
    // not count as a change that needs a history row.
    EXPECT_TRUE(rows("archivt").empty()) << "nothing of them changed, no history";
  }
}

// ---------------------------------------------------------------- checks

struct CheckCase {
  const char* name;
  int mode;
  // May be empty; the loop tests it before the call, and the form is then checked as it was
  // opened.
  std::function<void(PersonForm&, DOLGJAV&)> edit;
  // The argument of ellenor(): "1" is the check on leaving a field, "0" the check at saving. The
  // same wrong code is told in the status bar in the first case and in a box in the second.
  std::string letter;
  bool passes;
  std::vector<std::string> told;  // box texts in order, or "status:" + a status-bar text
  // Answers to the questions, in the order they come: 1 goes on, 2 declines. Left empty where the
  // check is expected to ask nothing.
  std::vector<int> answers = {};
};

TEST_F(PersonForm, ChecksRefuseOrPassAsTheRulesSay) {
  // A finalised line on 2024.03.15 closes the person's period up to that day.
  d.menuLine("00001", ymd(2024, 3, 15), "M1", 400, "*", 400);
  // With these two rows the form loads 2024.01.01 as the fee type's date. That is the date the
  // cases below keep, clear or replace.
  d.history("00001", kFeeType, "1", Date());
  d.history("00001", kFeeType, "1", ymd(2024, 1, 1));
  person("00009", "URES SZALLITAS", {{"KISZALL", Value(" ")}});
  // A wrong code names the menu item where such codes are made.
  const std::string noGroup = "Nem adott meg vagy hibás kód!\r\rTeendő: Törzsadatok / Étkezőcsoportok karbantartása menüpont";
  const std::string noPayment = "Nem adott meg vagy hibás kód!\r\rTeendő: Törzsadatok / Fizetési módok menüpont";
  const std::string noAddressee = "Nem adott meg vagy hibás kód!\r\rTeendő: Törzsadatok / Számla címzettek menüpont";
  // Makes the edit of one code field from a pointer to the form's member, so a case can name field
  // and value in one expression.
  auto set = [](std::shared_ptr<vexa2::kvSLE> DOLGJAV::*f, Value v) {
    return [f, v](PersonForm&, DOLGJAV& form) { (form.*f)->SetData(v); };
  };
  // Fee type and date are set together, since the check looks at the pair: a new type needs a new
  // date, and a new date alone is ignored with a notice.
  auto fee = [](const std::string& code, Date from) {
    return [code, from](PersonForm&, DOLGJAV& form) {
      form.tkod->SetData(Value(code));
      form.erv_tol->SetData(Value(from));
    };
  };
  // The closing day itself counts as closed. A fee type change from 2024.03.16 passes silently,
  // while one from 2024.03.15 asks twice and passes only if both answers are 1; answers 1 and 2
  // refuse it. A case that adds a box to the program must list its text here, because the texts
  // are compared as a whole.
  const std::vector<CheckCase> cases = {
      {"unknown group on leaving", ModeModify, set(&DOLGJAV::ikod, Value("999")), "1", false, {"status:" + noGroup}},
      {"unknown payment mode at saving", ModeModify, set(&DOLGJAV::fkod, Value("8")), "0", false, {noPayment}},
      {"unknown invoice addressee at saving", ModeModify, set(&DOLGJAV::skod, Value("99999")), "0", false,
       {noAddressee}},
      {"every code known", ModeAdd,
       [](PersonForm&, DOLGJAV& f) {
         f.ikod->SetData(Value("001"));
         f.fkod->SetData(Value("1"));
         f.tkod->SetData(Value("1"));
         f.skod->SetData(Value("00001"));
       },
       "0", true, {}},
      {"an empty code is no code", ModeAdd, nullptr, "0", false, {noGroup}},
      {"date changed, fee type not", ModeModify, set(&DOLGJAV::erv_tol, Value(ymd(2024, 5, 1))), "0", true,
       {"Nem változott a téritési mód!\rMarad az eredeti dátum!"}},
      {"fee type changed, date as loaded", ModeModify, set(&DOLGJAV::tkod, Value("3")), "0", false,
       {"Változtatta a téritési módot!\rAdja meg az új érvényességi dátumot!"}},
      {"fee type changed, date cleared", ModeModify, fee("3", Date()), "0", false,
       {"Az új dátum csak nagyobb lehet!"}},
      {"fee type changed after the closed period", ModeModify, fee("3", ymd(2024, 3, 16)), "0", true, {}},
      {"fee type changed on the closing day, confirmed twice", ModeModify, fee("3", ymd(2024, 3, 15)), "0", true,
       {"Változtatta a téritési módot!\rA megadott dátum már lezárt időszakot is érint!\rÁtszámolásra kerülnek a "
        "zárt, véglegesitett adatok!\r\rFolytathatom?",
        "Biztos? "},
       {1, 1}},
      {"fee type changed on the closing day, second answer no", ModeModify, fee("3", ymd(2024, 3, 15)), "0", false,
       {"Változtatta a téritési módot!\rA megadott dátum már lezárt időszakot is érint!\rÁtszámolásra kerülnek a "
        "zárt, véglegesitett adatok!\r\rFolytathatom?",
        "Biztos? "},
       {1, 2}},
      {"delivery changed inside the closed period", ModeModify,
       [](PersonForm&, DOLGJAV& f) {
         // Unlike the fee type, a delivery change that reaches into the closed period is refused
         // outright, with no question to confirm.
         f.ebedki->SetData(Value("2"));
         f.ebed_tol->SetData(Value(ymd(2024, 3, 1)));
       },
       "0", false, {"Változtatta a ebédszállítás összegét!\rA megadott dátum már lezárt időszakot is érint!"}},
      {"refusals stop the later checks", ModeModify,
       [](PersonForm&, DOLGJAV& f) {
         // Both changes lack a new date, but the user is told of the fee type alone, as the checks
         // end at the first refusal.
         f.tkod->SetData(Value("3"));
         f.ebedki->SetData(Value("2"));
       },
       "0", false, {"Változtatta a téritési módot!\rAdja meg az új érvényességi dátumot!"}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.shown().clear();
    status.clear();
    // Answers are queued before the check runs, because a box takes its answer as it is shown.
    for (int a : c.answers) boxes.answer(a);
    open(c.mode);
    if (c.edit) c.edit(*this, *form);
    platform::ObjectPtr failed;
    EXPECT_EQ(form->ellenor(c.letter, &failed), c.passes);
    std::vector<std::string> told;
    for (const auto& b : boxes.shown()) told.push_back(b.text);
    // Other texts may reach the status bar while a form is opened, so just the expected refusal is
    // picked out, and it is placed after the boxes.
    for (const auto& s : status)
      if (s == noGroup) told.push_back("status:" + s);
    EXPECT_EQ(told, c.told);
    EXPECT_FALSE(task.fut) << "the guard is down again";
    // The form is closed after each case, so the next open() starts from the stored record again
    // and not from the values typed here.
    form->destroy();
  }

  // A person stored without a delivery code has chosen no delivery, the choice "0": only a
  // real change asks for a date.
  boxes.shown().clear();
  // The stored code is blank and the form shows "0". Comparing the two as they stand would look
  // like a change and ask for a date, so the check has to treat them as equal.
  open(ModeModify, "00009");
  EXPECT_EQ(form->ebedki->GetData().textOr(), "0");
  EXPECT_TRUE(form->ellenor("0"));
  EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
  form->ebedki->SetData(Value("2"));
  EXPECT_FALSE(form->ellenor("0"));
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "Változtatta a ebédszállítás összegét!\rAdja meg az új érvényességi dátumot!");
  EXPECT_EQ(boxes.shown()[0].title, "FIGYELEM");
}

TEST_F(PersonForm, ChecksPassUntestedWhileALookupOrAnotherCheckRuns) {
  open(ModeModify);
  // The group code is wrong from here to the end, so the answers below differ through the two
  // guards alone. The last call, with both guards down, proves that the code is really refused.
  form->ikod->SetData(Value("999"));
  platform::setPub("hlp_Key", Value(true));
  EXPECT_TRUE(form->ellenor("1"));
  platform::setPub("hlp_Key", Value(false));
  task.fut = true;
  EXPECT_TRUE(form->ellenor("1"));
  task.fut = false;
  EXPECT_FALSE(form->ellenor("1"));
  // The refusal came from a check on leaving a field, which uses the status bar and no box.
  EXPECT_TRUE(boxes.shown().empty());
}

// ---------------------------------------------------------------- saving

TEST_F(PersonForm, AddStoresTheNextCodeWithCareFlagAndLogs) {
  // The code is offered as soon as the form opens, before anything is typed, and the payer
  // identifier starts out equal to it.
  open(ModeAdd);
  EXPECT_EQ(trimmed(form->kod->GetData()), "00008") << "the highest code plus one";
  EXPECT_EQ(trimmed(form->inkakod->GetData()), "00008");
  form->nev->SetData(Value("KOVACS ERZSEBET"));
  form->ikod->SetData(Value("001"));
  form->fkod->SetData(Value("1"));
  form->tkod->SetData(Value("1"));
  form->skod->SetData(Value("00001"));
  form->gondozas->SetData(Value(true));
  form->vege(true);
  EXPECT_TRUE(ended());
  const auto persons = rows("atorzs");
  const Row* p = find(persons, "KOD", "00008");
  ASSERT_TRUE(p);
  EXPECT_EQ(trimmed(p->at("NEV")), "KOVACS ERZSEBET");
  EXPECT_EQ(trimmed(p->at("INKAKOD")), "00008");
  EXPECT_TRUE(p->at("GONDOZAS").logicalOr(false)) << "adding stores the care flag";
  // Neither the delivery code nor the discount was typed: a new person is stored with "0", no
  // delivery, and with discount 1.
  EXPECT_EQ(trimmed(p->at("KISZALL")), "0");
  EXPECT_EQ(p->at("BIZKE").numOr(0), 1);
  EXPECT_EQ(events().back(), "00008|Személy törzs új ember KOVACS ERZSEBET");
  EXPECT_TRUE(boxes.shown().empty());
  EXPECT_TRUE(rows("archivt").empty()) << "a fee type without a day stands from the beginning";
}

// A new person's fee type given with its valid-from day stands from that day: the day is
// kept as the person's first history row, where the order forms start the person.
TEST_F(PersonForm, ANewPersonsFeeTypeWithItsDayIsKeptAsTheFirstHistoryRow) {
  // The same save as for a person without a date, with one field more. The date alone decides
  // whether a history row is written.
  open(ModeAdd);
  form->nev->SetData(Value("UJ TANULO"));
  form->ikod->SetData(Value("001"));
  form->fkod->SetData(Value("1"));
  form->tkod->SetData(Value("1"));
  form->skod->SetData(Value("00001"));
  form->erv_tol->SetData(Value(ymd(2027, 9, 1)));
  form->vege(true);
  ASSERT_TRUE(ended());
  const auto history = rows("archivt");
  // One row and no baseline before it: a new person has no earlier fee type to record, unlike an
  // existing person whose type changes for the first time.
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(trimmed(history[0].at("KOD")), "00008");
  EXPECT_EQ(trimmed(history[0].at("TIPUS")), "ETKEZES");
  EXPECT_EQ(trimmed(history[0].at("TMOD")), "1");
  EXPECT_EQ(history[0].at("ERV_TOL").date(), ymd(2027, 9, 1));
}

// A new person killed at any write of its save (the record, its count, its index entries,
// the event log's line, the in-flight marks): the next open of the person table and of the
// event log finds no record past the count, the person is there whole or not at all, and
// the next new person is offered a code that no record holds.
TEST_F(PersonForm, ANewPersonKilledAtAnyWriteIsWholeOrGoneAndItsCodeIsFreeAgain) {
  // The directory is about to be copied and replaced under the program, so no table may be open.
  // The same holds at the end of each round below.
  db::DBCLOSEALL();
  namespace fs = std::filesystem;
  // The untouched copy lies beside the data directory and not in it, so wiping the data leaves it
  // alone.
  const fs::path data = d.data(), kept = d.base() + "kept";
  fs::copy(data, kept, fs::copy_options::recursive);
  auto add = [&] {
    open(ModeAdd);
    fillNewPerson("KOVACS ERZSEBET");
    form->vege(true);
  };
  int killed = 0;
  // Each round lets the save get one write further than the round before. The loop ends when the
  // save runs through without being killed (rc 0), or at the first failure, so the number of
  // writes need not be known here.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed before write " + std::to_string(n));
    fs::remove_all(data);
    // Starting from the same files each time keeps write n the same write from round to round;
    // leftovers of an earlier kill would shift the count.
    fs::copy(kept, data, fs::copy_options::recursive);
    const int rc = apptest::runKilledBeforeFileWrite(d.data(), n, add);
    ASSERT_TRUE(rc == 0 || rc == apptest::kKilledBeforeWrite) << rc;
    // The next start: the add is one unit, which it undoes where the kill broke it off.
    dorvanw::journal::recoverAtStart();
    db::DBCLOSEALL();
    for (const char* table : {"atorzs.dbf", "esemeny.dbf"}) EXPECT_EQ(kerno::szamonTuliRekordok(d.data() + table), "");
    std::set<std::string> codes;
    int added = 0;
    for (const Row& r : rows("atorzs")) {
      codes.insert(trimmed(r.at("KOD")));
      if (trimmed(r.at("KOD")) == "00008") {
        ++added;
        EXPECT_EQ(trimmed(r.at("NEV")), "KOVACS ERZSEBET");
      }
    }
    // A kill may leave the person stored or gone, but not twice. The round without a kill must
    // leave exactly one.
    EXPECT_LE(added, 1);
    if (rc == 0) { EXPECT_EQ(added, 1); }
    // The code offered must fit what was found: 00008 if the person is gone, 00009 if it was
    // stored whole. A code taken from a stale index entry would fail here.
    open(ModeAdd);
    EXPECT_FALSE(codes.count(trimmed(form->kod->GetData()))) << trimmed(form->kod->GetData());
    form->destroy();
    db::DBCLOSEALL();
    if (rc == 0 || HasFailure()) break;
    ++killed;
  }
  // Guards the test itself: if the writes were no longer counted, the first round would return 0
  // and the loop would prove nothing.
  EXPECT_GE(killed, 4) << "the record, its count, its index entries, the event log";
}

TEST_F(PersonForm, AnEmptyTableStartsAtOneAndNoCodeIsLeftPast99999) {
  // The next code is the highest plus one, so one person at 99999 uses up the range although
  // thousands of lower codes are free. The save is refused with a message and adds no row.
  person("99999", "UTOLSO");
  open(ModeAdd);
  fillNewPerson("SENKI");
  const std::size_t before = rows("atorzs").size();
  form->vege(true);
  EXPECT_FALSE(ended()) << "the form stays open";
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs több szabad azonosító!"});
  EXPECT_EQ(rows("atorzs").size(), before);
}

TEST_F(PersonForm, GroupAddNamesAndNumbersTheMembersAndLogsOnce) {
  open(ModeGroupAdd);
  EXPECT_TRUE(form->let->isVisible() || !form->kod->isVisible());
  EXPECT_EQ(form->s_nev->caption(), "Közös név:");
  // Three members under one name: a running number from 1 is put after the name, and the codes go
  // on from the highest, giving 00008 to 00010.
  form->let->SetData(Value(3));
  form->nev->SetData(Value("Tanuló"));
  form->ikod->SetData(Value("001"));
  form->fkod->SetData(Value("1"));
  form->tkod->SetData(Value("1"));
  form->skod->SetData(Value("00001"));
  form->vege(true);
  EXPECT_TRUE(ended());
  const auto persons = rows("atorzs");
  for (const auto& [code, name] : std::vector<std::pair<std::string, std::string>>{
           {"00008", "Tanuló1"}, {"00009", "Tanuló2"}, {"00010", "Tanuló3"}}) {
    const Row* p = find(persons, "KOD", code);
    ASSERT_TRUE(p) << code;
    EXPECT_EQ(trimmed(p->at("NEV")), name);
  }
  // One log line stands for the whole group, with "A" where a single person's code would be.
  EXPECT_EQ(events().back(), "A|Csoprtos személy felvitel");

  // Nobody for a count of 0, yet the entry is logged; payment mode 2 needs an account.
  open(ModeGroupAdd);
  // The count is left at its initial value. Two log lines are expected afterwards, one from the
  // group above and one from this entry.
  form->ikod->SetData(Value("001"));
  form->fkod->SetData(Value("1"));
  form->tkod->SetData(Value("1"));
  form->skod->SetData(Value("00001"));
  form->vege(true);
  EXPECT_EQ(rows("atorzs").size(), persons.size());
  EXPECT_EQ(events().size(), 2u);
  open(ModeGroupAdd);
  // Payment mode 2 without an account number: the save is refused before the first member is
  // stored, so the table does not end up with part of a group.
  form->let->SetData(Value(2));
  form->ikod->SetData(Value("001"));
  form->fkod->SetData(Value("2"));
  form->tkod->SetData(Value("1"));
  form->skod->SetData(Value("00001"));
  form->vege(true);
  EXPECT_FALSE(ended());
  EXPECT_EQ(boxes.texts().back(), "A számlaszámot kötelező kitölteni!");
  EXPECT_EQ(rows("atorzs").size(), persons.size());
}

TEST_F(PersonForm, DeleteInvalidatesAPersonWithOrdersAndRemovesOneWithout) {
  // One day record is enough for the person to count as having orders, and that decides between
  // marking and removing.
  d.dayRecord("00001", ymd(2024, 3, 4), {"M1"}, {400});
  open(ModeDelete);
  EXPECT_FALSE(form->g_ren->isVisible());
  // A single answer is queued for two boxes: the first asks, the second just tells that the person
  // will be marked instead of removed.
  boxes.answer(1);
  form->kerdes();
  EXPECT_TRUE(ended());
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Ezt a személyt kivánja törölni?",
                                                     "Mivel a dolgozónak van RENDELÉS adata ezért csak érvénytelenitem! (*) "}));
  // The record stays, with "*" in TOROLT, so its orders still have a person to refer to. This path
  // writes no log line, as the next check shows.
  EXPECT_EQ(trimmed(find(rows("atorzs"), "KOD", "00001")->at("TOROLT")), "*");
  EXPECT_TRUE(events().empty());

  boxes.shown().clear();
  open(ModeDelete, "00007");
  boxes.answer(2);
  form->kerdes();
  EXPECT_TRUE(ended()) << "No ends the form unchanged";
  EXPECT_TRUE(find(rows("atorzs"), "KOD", "00007"));
  // Shown modally, the question comes as soon as the name field takes the focus.
  db::DBSELECTAREA("ATORZS");
  // The form is put together by hand here because open() has no step for SetModal(), which is
  // called before create().
  db::DBSETORDER(3);
  db::DBSEEK(Value("00007"));
  task.mszsz = "00007";
  form = std::make_shared<DOLGJAV>(task, gui::AppDesktop(), nullptr);
  form->mod = ModeDelete;
  form->SetModal();
  form->create();
  // Queued before ShowModal(), which does not return until the form has ended; there is no later
  // point at which to answer.
  boxes.answer(1);
  form->ShowModal();
  // The boxes were cleared before the first attempt on this person, so the two texts are the
  // question answered with No and the one just answered with Yes.
  EXPECT_EQ(boxes.texts().size(), 2u) << "asked once";
  db::DBCOMMITALL();
  // A second work area under its own alias looks the code up afresh, without moving the task's own
  // position in ATORZS.
  kerno::NYIT(Value(0), "atorzs", false, std::string("CHECK"));
  db::DBSETORDER(3);
  EXPECT_FALSE(db::DBSEEK(Value("00007"))) << "deleted";
  db::DBCLOSEAREA();
  EXPECT_EQ(events(), std::vector<std::string>{"00007|Személy törlés NAGY BÉLA"});
  EXPECT_GT(platform::pub<Value>("pub_dolg").numOr(0), 0) << "the chooser opens on a person";
}

// A name change reaches no key of the invoice headers' indexes (numbers, dates and codes):
// the end of the task leaves their files as they are, and takes no exclusive hold of the
// table, so another workstation's payment browse holds nobody up.
TEST_F(PersonForm, NameChangesLeaveTheInvoiceHeadersIndexesAloneWhoeverHasThemOpen) {
  namespace fs = std::filesystem;
  struct File {
    fs::path path;
    // Kept as found at the start, for the comparison after both runs.
    struct stat st;  // inode and last change as found
  };
  std::vector<File> files;
  for (const auto& e : fs::directory_iterator(d.data())) {
    // File names are compared in upper case, so the test does not depend on how the index files
    // are spelled on disk.
    const std::string name = platform::UPPER(e.path().filename().string());
    struct stat st {};
    if (name.rfind("SZLAFEJ", 0) == 0 && name.find(".NTX") != std::string::npos && ::stat(e.path().c_str(), &st) == 0)
      files.push_back({e.path(), st});
  }
  // Without a lower bound the comparison loop could run over nothing and pass.
  ASSERT_GE(files.size(), 5u);
  EXPECT_TRUE(rebuildNameIndexes());
  {
    // The other side keeps the table open in shared mode. An attempt to open it exclusively would
    // fail now, giving false or a message, and the test accepts neither.
    apptest::OtherWorkstation browsing([] { kerno::NYIT(Value(0), "szlafej", false); });
    ASSERT_TRUE(browsing.ready());
    EXPECT_TRUE(rebuildNameIndexes());
  }
  for (const File& f : files) {
    struct stat st {};
    ASSERT_EQ(::stat(f.path.c_str(), &st), 0) << f.path;
    // The inode shows a file that was replaced by a new one, and the change time down to the
    // nanosecond shows one written in place. Seconds alone could miss a rewrite that follows
    // quickly.
    EXPECT_TRUE(st.st_ino == f.st.st_ino && st.st_mtim.tv_sec == f.st.st_mtim.tv_sec &&
                st.st_mtim.tv_nsec == f.st.st_mtim.tv_nsec)
        << f.path << " was written";
  }
  EXPECT_TRUE(boxes.texts().empty()) << ::testing::PrintToString(boxes.texts());
}

TEST_F(PersonForm, FirstFeeTypeChangeWritesHistoryAndRecalculatesFromItsDate) {
  // History of another kind. It must not pass for the fee type's own, so the first fee type change
  // still writes its baseline.
  d.history("00001", kMealDiscount, "1", Date());
  // One day lies before the new date of 2024.04.01 and two after it. Of the four billing lines,
  // one is finalised before the date, two are finalised after it (one already marked P), and the
  // last is still open.
  d.dayRecord("00001", ymd(2024, 3, 4), {"M1", "M2"}, {400, 100});
  d.dayRecord("00001", ymd(2024, 4, 2), {"M1", "M2"}, {400, 100});
  d.dayRecord("00001", ymd(2024, 4, 3), {"M1"}, {400});
  d.menuLine("00001", ymd(2024, 3, 4), "M1", 400, "*", 400, " ", "2024/0001");
  d.menuLine("00001", ymd(2024, 4, 2), "M1", 400, "*", 400, " ", "2024/0002");
  d.menuLine("00001", ymd(2024, 4, 2), "M2", 100, "*", 100, "P", "2024/0002");
  d.menuLine("00001", ymd(2024, 4, 3), "M1", 400);
  d.payment("00001", 1000);
  d.payment("00001", 500);
  open(ModeModify);
  form->nev->SetData(Value("KISS ANNA MARIA"));
  form->tkod->SetData(Value("3"));
  // The latest finalised line is of 2024.04.02, so a change from 2024.04.01 reaches into the
  // closed period and needs both confirmations.
  form->erv_tol->SetData(Value(ymd(2024, 4, 1)));
  boxes.answer(1);
  boxes.answer(1);  // the date lies in the closed period: confirmed twice
  form->vege(true);
  ASSERT_TRUE(ended()) << ::testing::PrintToString(boxes.texts());
  EXPECT_TRUE(task.nevvalt);

  const auto history = rows("archivt");
  // The discount row from above, the baseline holding the old type from the beginning, and the new
  // type with its date. The baseline keeps the days before the change explained.
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(trimmed(history[1].at("TMOD")), "1") << "the baseline with the old value";
  EXPECT_TRUE(history[1].at("ERV_TOL").date().isEmpty());
  EXPECT_EQ(trimmed(history[2].at("TMOD")), "3");
  EXPECT_TRUE(history[2].at("ERV_TOL").date() == ymd(2024, 4, 1));

  const auto days = rows("igtorzs");
  EXPECT_EQ(days[0].at("TFT1").numOr(0), 400) << "before the new date nothing changes";
  EXPECT_EQ(trimmed(days[0].at("TMOD")), "1");
  // The new fees come from the rates of type 3: M1 goes from 400 to 200 and M2 from 100 to 60.
  EXPECT_EQ(days[1].at("TFT1").numOr(0), 200);
  EXPECT_EQ(days[1].at("TFT2").numOr(0), 60);
  EXPECT_EQ(trimmed(days[1].at("TMOD")), "3");
  EXPECT_EQ(days[2].at("TFT1").numOr(0), 200);

  const auto lines = rows("inka");
  EXPECT_EQ(lines[0].at("TADAG").numOr(0), 400);
  EXPECT_EQ(lines[1].at("TADAG").numOr(0), 200);
  EXPECT_EQ(trimmed(lines[1].at("UTALT")), "M") << "changed after invoicing";
  EXPECT_EQ(trimmed(lines[2].at("UTALT")), "P") << "a P line keeps its mark";
  EXPECT_EQ(trimmed(lines[3].at("UTALT")), "") << "an open line gets no mark";
  EXPECT_EQ(lines[3].at("TADAG").numOr(0), 200);
  EXPECT_EQ(trimmed(lines[3].at("TMOD")), "3");

  const auto copies = rows("ment_ink");
  // The copies hold the two lines of 2024.04.02. The line of March lies before the new date, and
  // the line of 2024.04.03 was not finalised, so neither has an old state worth keeping.
  ASSERT_EQ(copies.size(), 2u) << "one copy per finalised line in the range";
  EXPECT_EQ(trimmed(copies[0].at("MENU_K")), "M1");
  EXPECT_EQ(copies[0].at("TADAG").numOr(0), 400) << "the old fee type's fee";
  EXPECT_EQ(copies[0].at("STADAG").numOr(0), 400);
  EXPECT_EQ(copies[0].at("ALAPFT").numOr(0), 400);
  EXPECT_EQ(copies[0].at("KEDV").numOr(-1), 0);
  EXPECT_EQ(copies[0].at("KEDV2").numOr(-1), 0);
  EXPECT_EQ(trimmed(copies[0].at("SZLASZ")), "2024/0002");
  EXPECT_EQ(trimmed(copies[1].at("MENU_K")), "M2");

  const auto payments = rows("befizet");
  EXPECT_EQ(trimmed(payments[0].at("NEV")), "KISS ANNA MARIA") << "the first payment gets the new name";
  EXPECT_EQ(trimmed(payments[1].at("NEV")), "");
  EXPECT_EQ(events().back(), "00001|Személy törzs mód. KISS ANNA MARIA");

  // A second change before the next charging run keeps the first copy.
  task.kor_etk.clear();
  open(ModeModify);
  // Back to type 1 from 2024.04.02, which is still inside the closed period, so two answers are
  // queued again.
  form->tkod->SetData(Value("1"));
  form->erv_tol->SetData(Value(ymd(2024, 4, 2)));
  boxes.answer(1);
  boxes.answer(1);
  form->vege(true);
  ASSERT_TRUE(ended());
  // Still the two copies of the first change. They hold the state before both changes, 400 for M1;
  // a copy made now would record the 200 in between.
  EXPECT_EQ(rows("ment_ink").size(), 2u);
  // The three rows from before and the new one. A baseline belongs to the first change of a kind
  // alone.
  EXPECT_EQ(rows("archivt").size(), 4u) << "no second baseline";
  EXPECT_EQ(rows("inka")[1].at("TADAG").numOr(0), 400);
}

TEST_F(PersonForm, ADeliveryChangeWritesItsHistoryAndRecalculatesNothing) {
  // A fee of 123 matches no rate, so recalculating the day would turn it into 400 and be seen.
  d.dayRecord("00001", ymd(2024, 3, 4), {"M1"}, {123});
  open(ModeModify);
  form->ebedki->SetData(Value("2"));
  form->ebed_tol->SetData(Value(ymd(2024, 5, 1)));
  form->vege(true);
  ASSERT_TRUE(ended()) << ::testing::PrintToString(boxes.texts());
  const auto history = rows("archivt");
  // The same pattern as for a fee type: first the old value as the baseline, then the new one.
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(trimmed(history[0].at("TIPUS")), "EBEDSZA");
  EXPECT_EQ(trimmed(history[0].at("TMOD")), "1");
  EXPECT_EQ(trimmed(history[1].at("TMOD")), "2");
  EXPECT_EQ(rows("igtorzs")[0].at("TFT1").numOr(0), 123);
  EXPECT_EQ(trimmed(find(rows("atorzs"), "KOD", "00001")->at("KISZALL")), "2");
}

TEST_F(PersonForm, APersonWithoutDeliveryCodeIsSavedUnchanged) {
  person("00009", "URES SZALLITAS", {{"KISZALL", Value(" ")}});
  // With the delivery prices as delivered and with none at all (an edition without delivery).
  for (bool prices : {true, false}) {
    SCOPED_TRACE(prices ? "delivery prices" : "no delivery prices");
    // Emptied before the task is replaced, so the next open() builds its delivery choices from a
    // table without rows.
    if (!prices) d.clear("kiszall");
    task = PersonTask{};
    db::DBCLOSEALL();
    boxes.shown().clear();
    open(ModeModify, "00009");
    form->vege(true);
    ASSERT_TRUE(ended()) << ::testing::PrintToString(boxes.texts());
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_TRUE(rows("archivt").empty()) << "nothing changed, no history";
    // The form shows a blank code as "0", but that reading must not reach the record: with nothing
    // changed, the blank is kept.
    EXPECT_EQ(trimmed(find(rows("atorzs"), "KOD", "00009")->at("KISZALL")), "") << "the stored code stays";
  }
}

TEST_F(PersonForm, ACodeTakenMeanwhileByAnotherWorkstationIsToldAndReplaced) {
  open(ModeAdd);
  ASSERT_EQ(trimmed(form->kod->GetData()), "00008");
  form->nev->SetData(Value("MASODIK"));
  form->ikod->SetData(Value("001"));
  form->fkod->SetData(Value("1"));
  form->tkod->SetData(Value("1"));
  form->skod->SetData(Value("00001"));

  // Through the pipe the child reports that it holds the lock and has added its record. Without it
  // the save below could run first and get 00008.
  int toParent[2];
  ASSERT_EQ(::pipe(toParent), 0);
  // The fork comes after the form has been offered 00008, so the code is lost between opening and
  // saving, which is the case under test.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The other workstation adds 00008 under the table lock and keeps it a while.
    db::DBSELECTAREA(0);
    // The child has inherited the open ATORZS, so it opens the table again in a free work area
    // under its own alias.
    kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
    const bool locked = kerno::FIL_LOCK(1);
    kerno::ADD_REC();
    db::fieldPutByName("KOD", Value("00008"));
    db::fieldPutByName("NEV", Value("ELSO"));
    (void)!::write(toParent[1], locked ? "1" : "0", 1);
    ::usleep(300000);
    // Released after about a third of a second, so that the parent's save starts while the table
    // is still locked and has to wait.
    db::DBUNLOCK();
    db::DBCLOSEAREA();
    ::_exit(0);
  }
  char c = 0;
  // Blocks until the child has written its byte; "1" says that it really got the lock.
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  form->vege(true);  // waits for the other's lock, then takes the next code
  int statusCode = 0;
  ::waitpid(pid, &statusCode, 0);
  // The code offered at opening is a proposal. The save looks again once it has the table, finds
  // 00008 taken, stores 00009 and tells the user, without asking for the data again.
  ASSERT_TRUE(ended());
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Az azonosító közben foglalt lett, az új azonosító: 00009"});
  const auto persons = rows("atorzs");
  ASSERT_TRUE(find(persons, "NEV", "ELSO"));
  const Row* mine = find(persons, "NEV", "MASODIK");
  ASSERT_TRUE(mine);
  EXPECT_EQ(trimmed(mine->at("KOD")), "00009");
  EXPECT_EQ(trimmed(mine->at("INKAKOD")), "00009") << "the payer identifier follows the code";
  EXPECT_EQ(events().back(), "00009|Személy törzs új ember MASODIK");
}

TEST_F(PersonForm, ASaveOverAnotherWorkstationsChangeAsksAndKeepsTheirsOrOverwrites) {
  const std::string question =
      "A rekordot közben megváltoztatta egy másik munkahely: Neve.\r\rMegtartja a másik munkahely változtatását (a "
      "változott adatokat újra beolvasom, a többi beírt adat megmarad, és újra menthet), vagy felülírja a most látott "
      "adatokkal?";
  // Kept: the form shows the other's name beside what was typed here, and writes nothing.
  open(ModeModify);
  // The two sides change different fields, the payer identifier here and the name there, so the
  // result can show which value came from whom.
  form->inkakod->SetData(Value("K-123"));
  apptest::otherWorkstationChanges("atorzs", 3, "00001", [] { db::fieldPutByName("NEV", Value("KOVÁCS ANNA")); });
  boxes.answer(1);
  form->vege(true);
  ASSERT_EQ(boxes.texts(), std::vector<std::string>{question});
  EXPECT_EQ(boxes.shown().back().buttons,
            (std::vector<std::string>{"A másik munkahely változtatását &megtartom", "&Felülírom"}));
  EXPECT_FALSE(ended());
  // Keeping takes over the other's value for the changed field alone; what was typed in the other
  // field stays in the form, and the record is still without it.
  EXPECT_EQ(trimmed(form->nev->GetData()), "KOVÁCS ANNA");
  EXPECT_EQ(trimmed(form->inkakod->GetData()), "K-123");
  const auto afterKeep = rows("atorzs");
  EXPECT_EQ(trimmed(find(afterKeep, "KOD", "00001")->at("INKAKOD")), "");
  // Saved again: both changes stand, and nothing is asked.
  form->vege(true);
  EXPECT_TRUE(ended());
  EXPECT_EQ(boxes.texts().size(), 1u);
  const auto afterSave = rows("atorzs");
  const Row* kept = find(afterSave, "KOD", "00001");
  EXPECT_EQ(trimmed(kept->at("NEV")), "KOVÁCS ANNA");
  EXPECT_EQ(trimmed(kept->at("INKAKOD")), "K-123");

  // Overwritten by choice; a change of fields the form does not show is no question.
  boxes.shown().clear();
  open(ModeModify, "00007");
  form->nev->SetData(Value("NAGY BÉLA ÁDÁM"));
  apptest::otherWorkstationChanges("atorzs", 3, "00007", [] {
    db::fieldPutByName("NEV", Value("NAGY B"));
    // Changed along with the name, yet the question is the same text as before and lists the name
    // alone.
    db::fieldPutByName("PASZBE", Value(500));
  });
  boxes.answer(2);
  form->vege(true);
  EXPECT_TRUE(ended());
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{question});
  const auto afterOverwrite = rows("atorzs");
  const Row* over = find(afterOverwrite, "KOD", "00007");
  // Overwriting concerns the fields of the form. The total written by the other side must survive
  // it, so the save may not put back the whole record as it was loaded.
  EXPECT_EQ(trimmed(over->at("NEV")), "NAGY BÉLA ÁDÁM");
  EXPECT_EQ(over->at("PASZBE").numOr(0), 500) << "the totals are not the form's";

  boxes.shown().clear();
  open(ModeModify, "00007");
  // A change of the total alone: the save goes through without a question.
  apptest::otherWorkstationChanges("atorzs", 3, "00007", [] { db::fieldPutByName("PASZBE", Value(900)); });
  form->vege(true);
  EXPECT_TRUE(ended());
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(PersonForm, APersonDeletedMeanwhileIsNeitherWrittenNorDeletedAgain) {
  const std::string told = "A rekordot közben törölte egy másik munkahely, a változtatást nem mentettem!";
  person("00009", "KISS ÉVA");
  person("00010", "KISS ÉVA");
  // The same message is expected from a modification and from a deletion, and both end the form,
  // since there is no record left to go on with.
  for (const auto& [mode, code] : {std::pair<int, const char*>{ModeModify, "00009"}, {ModeDelete, "00010"}}) {
    SCOPED_TRACE(mode);
    boxes.shown().clear();
    open(mode, code);
    if (mode == ModeModify) form->nev->SetData(Value("KISS ÉVA MÁRIA"));
    apptest::otherWorkstationChanges("atorzs", 3, code, [] { db::DBDELETE(); });
    // In the delete mode this goes past kerdes(), so no question is asked and the notice is the
    // single box.
    form->vege(true);
    EXPECT_TRUE(ended());
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{told});
    EXPECT_TRUE(events().empty());
    db::DBCOMMITALL();
    // records() is used because the row sought is a deleted one: it carries the deletion mark
    // under "*".
    const auto all = d.records("atorzs");
    const Row* gone = find(all, "KOD", code);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->at("*").logicalOr(false));
    // The name is as stored, not as typed, and TOROLT is blank, so neither the modification nor
    // the marking of a person touched the deleted record.
    EXPECT_EQ(trimmed(gone->at("NEV")), "KISS ÉVA");
    EXPECT_EQ(trimmed(gone->at("TOROLT")), "");
  }
}

// The menu row of person maintenance, chosen in the running program.
class PersonMenu : public apptest::ProgramTest {};

TEST_F(PersonMenu, TheMainMenuRowOpensTheChooserAndGivesTheMenuBack) {
  dorvanw::shell::startUp(t.path());
  apptest::addRecord("atorzs", {{"KOD", Value("00001")}, {"NEV", Value("KISS ANNA")}});
  auto m = std::dynamic_pointer_cast<vexa2::kvMenu>(vexa2::APPMENU());
  ASSERT_TRUE(m);
  double row = 0;
  // The menu row is looked up by its item code "11", the fourth entry, and its number, the first
  // entry, is what Activate() takes. Should the row be absent, row stays 0.
  for (const Value& e : platform::pub<Value>("pub_menutomb").items())
    if (e.items()[3].textOr() == "11") row = e.items()[0].num();
  auto steps = apptest::Steps::make(true);
  bool seen = false;
  // Runs while Activate() is still busy with the chooser, so it has to be added and started
  // beforehand. Leaving the chooser inside it is what lets Activate() return.
  steps->add([&] {
    auto dlg = apptest::personChooser();
    ASSERT_TRUE(dlg);
    seen = true;
    EXPECT_FALSE(platform::pub<bool>("kilephet")) << "the task holds the menu";
    EXPECT_TRUE(dlg->g_fel->isVisible()) << "maintenance mode";
    EXPECT_EQ(trimmed(db::fieldGetByName("ATORZS->NEV")), "KISS ANNA");
    dlg->vege(ActionLeave);
  });
  steps->start();
  EXPECT_TRUE(m->Activate(Value(row)));
  steps->release();
  // The checks inside the step count only if it ran; this makes a chooser that did not open a
  // failure.
  EXPECT_TRUE(seen);
  EXPECT_TRUE(platform::pub<bool>("kilephet"));
  // The task closes its person table on the way out, and the menu is free again.
  EXPECT_EQ(db::SELECT("ATORZS"), 0);
  EXPECT_TRUE(boxes->shown.empty());
}

}  // namespace
