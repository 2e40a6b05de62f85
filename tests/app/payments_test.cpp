// Payments: the status rules, the entry form's checks, the posting of a new, changed and
// moved payment and its deletion with their effect on the invoice and the person, and every
// write unit of them undone when its process is killed half way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/invoices/invoicedoc.h"
#include "app/payments/befi12.h"
#include "app/payments/befi21.h"
#include "app/payments/befi_lis.h"
#include "app/payments/befi22.h"
#include "app/payments/fo_egyen.h"
#include "app/payments/posting.h"
#include "app/shell/procedures.h"
#include "appdata.h"
#include "classlib/sysutil/inifile.h"
#include "formcapture.h"
#include "app/journal/undonenotes.h"
#include "killedtask.h"
#include "openwindow.h"
#include "otherws.h"
#include "personpick.h"
#include "sessionend.h"
#include "steps.h"
#include "platform/sys/path.h"
#include "platform/sys/writefault.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/ofdlock.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/text/strings.h"
#include "platform/text/numbers.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = platform::gui::harness;
using apptest::Row;
using platform::Value;
using namespace dorvanw::payments;
namespace st = dorvanw::invoices::status;

namespace {

// Today as the program sees it, read where it is compared (the run's clock stands on one day).
platform::Date today() { return platform::DATE(); }
// The year as four characters of text, the form in which the invoices and payments hold it in EPER
// and BEPER and in which the entry form's year field takes it.
std::string thisYear() { return platform::STR(platform::YEAR(today()), 4); }

// A field that holds no number reads as 0, so a comparison with 0 does not tell an empty field
// from a stored zero. A field name that the row lacks throws from at() instead of passing as 0.
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }
// Character fields come back filled with blanks to their width, so the trailing ones are cut
// before a comparison with plain text.
std::string str(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
// An empty or non-date field gives the empty Date, which the tests recognise with isEmpty(), for
// instance on an invoice whose last payment was taken away.
platform::Date date(const Row& r, const char* f) { return r.at(f).isDate() ? r.at(f).date() : platform::Date(); }

// The two status functions are compared on the same rows: one decides from the paid amount after a
// posting, the other after a change or deletion has taken money off, where the invoice's total
// counts as well.
TEST(PaymentRules, StatusesTypeNamesAndOpenInvoiceLines) {
  struct Case {
    int ejel;
    double paid, total;
    int posting, removal;
  };
  // In the first row 3000 of 10000 is paid: a posting makes the invoice Paid, while a removal that
  // leaves the same 3000 makes it Issued, since the total is not reached. The negative correcting
  // invoice, -100 paid of -100, counts as paid after a posting but goes back to Correcting after a
  // removal. The last four rows have statuses that neither function changes, whatever was paid.
  for (const Case& c : std::vector<Case>{{st::Issued, 3000, 10000, st::Paid, st::Issued},
                                         {st::Paid, 10000, 10000, st::Paid, st::Paid},
                                         {st::Paid, 0, 10000, st::Issued, st::Issued},
                                         {st::Correcting, 500, 500, st::CorrectingPaid, st::CorrectingPaid},
                                         {st::CorrectingPaid, 0, 500, st::Correcting, st::Correcting},
                                         {st::CorrectingPaid, -100, -100, st::CorrectingPaid, st::Correcting},
                                         {st::Prepared, 100, 100, st::Prepared, st::Prepared},
                                         {st::Cancelled, 0, 100, st::Cancelled, st::Cancelled},
                                         {st::Corrected, 100, 100, st::Corrected, st::Corrected},
                                         {st::Storno, 0, -100, st::Storno, st::Storno}}) {
    SCOPED_TRACE(std::to_string(c.ejel) + " paid " + std::to_string(c.paid));
    EXPECT_EQ(statusAfterPosting(c.ejel, c.paid), c.posting);
    EXPECT_EQ(statusAfterRemoval(c.ejel, c.paid, c.total), c.removal);
  }
  // An empty type counts as a transfer, like "1". The trailing blank belongs to the name and shows
  // in the payments list, so it must not be trimmed here.
  EXPECT_EQ(typeName(""), "Utalás ");
  EXPECT_EQ(typeName("1"), "Utalás ");
  EXPECT_EQ(typeName("2"), "Étk.utalv");
  EXPECT_EQ(typeName("3"), "Befizet");
  EXPECT_EQ(typeName("4"), "");
  // Type 4 has a name only when the second argument asks for it; without the argument it gives an
  // empty text, as an unknown type does.
  EXPECT_EQ(typeName("4", true), "Visszakap");
  EXPECT_EQ(typeName("9", true), "");
  EXPECT_EQ(typeColumn("7"), "");
  const platform::Date d = apptest::ymd(2026, 3, 5);
  // The columns are fixed: the year, a slash, the number right-aligned in 10 places, the amount in
  // 9, then " Ft", two blanks and the date. The status takes 12 places, either blanks or two
  // blanks and the ten letters of "Helyesbitő", so that the lines stay equally long.
  EXPECT_EQ(openInvoiceLine("2026", 201, 7000, d, st::Paid),
            "2026/       201    7 000 Ft  " + platform::DTOC(d) + std::string(12, ' '));
  EXPECT_EQ(openInvoiceLine("2026", 7, -1500, d, st::Correcting),
            "2026/         7   -1 500 Ft  " + platform::DTOC(d) + "  Helyesbitő");
}

// The fixture for the entry form, the grid of chosen invoices, the balances and the write units.
// Each test starts from three persons and seven invoices of this year and then compares what
// stands in the tables. The expected sums of person 00001 start from the 500 paid and the count of
// 1 given to it in SetUp, not from zero.
class Payments : public ::testing::Test {
 protected:
  // The public variables and the program's procedures have to be there before a form is made or a
  // task is called by its text, as the menu test does with "fizet()".
  void SetUp() override {
    gui::harness::ensureApplication();
    platform::setPub("ctargyev", Value(thisYear()));
    platform::setPub("pub_dolg", Value(0));
    platform::setPub("kilephet", Value(true));
    platform::setPub("pub_menutomb", Value::array());
    dorvanw::shell::registerProgramProcedures();
    d.addressee("S0001", "Kiss Anna", "7100", "Szekszárd", "Fő utca 1.");
    d.addressee("S0002", "Nagy Béla", "7100", "Szekszárd", "Kert utca 2.");
    // Persons 00001 and 00003 share the addressee S0001 while 00002 has its own. That is what
    // separates invoice 207, another person's but payable by 00001, from invoice 206, which is
    // refused to 00001.
    d.person("00001", "Kiss Anna", "001", {{"SKOD", Value("S0001")}, {"PASZBE", Value(500)}, {"PADBBE", Value(1)}});
    d.person("00002", "Nagy Béla", "001", {{"SKOD", Value("S0002")}});
    d.person("00003", "Kiss Péter", "001", {{"SKOD", Value("S0001")}});
    const Row issued{{"ETDAT", Value(today().plusDays(-10))}, {"ESZDAT", Value(today().plusDays(-10))}};
    // One invoice for each outcome the checks know: 201 and 202 are open, 203 is a correcting one,
    // 204 is not issued yet, 205 is cancelled, 206 belongs to another addressee and 207 to another
    // person of the same addressee.
    d.invoiceHead(201, thisYear(), "00001", "S0001", "1", 10000, st::Issued, issued);
    d.invoiceHead(202, thisYear(), "00001", "S0001", "1", 5000, st::Issued, issued);
    d.invoiceHead(203, thisYear(), "00001", "S0001", "1", 2000, st::Correcting, issued);
    d.invoiceHead(204, thisYear(), "00001", "S0001", "1", 800, st::Prepared, issued);
    d.invoiceHead(205, thisYear(), "00001", "S0001", "1", 900, st::Cancelled, issued);
    d.invoiceHead(206, thisYear(), "00002", "S0002", "1", 700, st::Issued, issued);
    d.invoiceHead(207, thisYear(), "00003", "S0001", "1", 600, st::Issued, issued);
  }
  void TearDown() override {
    // Events still waiting for the windows are run while the tables are open; the tables are
    // closed after that.
    gui::harness::runUntilIdle(50);
    db::DBCLOSEALL();
  }

  // The tables as the payment maintenance leaves them for the entry form.
  void open(const std::string& person) {
    // The person's code and addressee are left in memory variables, and the tables in the orders
    // the code under test seeks by: atorzs by code and szlafej by year and number. The payments
    // table is opened last and so stays the selected one. The callers rely on this when they move
    // with DBGOTOP straight afterwards to choose the payment to change.
    platform::memvarSet("mszsz", Value(person));
    kerno::NYIT(Value(0), "atorzs");
    db::DBSETORDER(3);
    db::DBSEEK(Value(person));
    platform::memvarSet("mskod", db::fieldGetByName("SKOD"));
    kerno::NYIT(Value(0), "szlafej");
    db::DBSETORDER(5);
    kerno::NYIT(Value(0), "befizet");
  }
  // The payment posted in a child killed at its first step or before its end.
  void killedPayment(const Payment& p, bool firstStep) {
    // The payment runs in a forked child, so that its death leaves the tables and the journal on
    // disk as a broken workstation would, while the test lives on to look at them.
    const pid_t child = ::fork();
    if (child == 0) {
      open(p.person);
      // The hook is called at each step of the journal unit. With firstStep it ends the child at
      // the first call, otherwise at the step of kind "done", when the records are written but the
      // unit is not closed. _exit runs no destructors, so nothing gets the chance to tidy up the
      // unit.
      dorvanw::journal::JournalUnit::onWrite() = [firstStep] {
        if (firstStep || dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(100);
      };
      // Reached without a kill, the end of the payment leads to exit code 0, which the parent
      // takes as a failure: the test would otherwise go on with a finished payment and nothing to
      // undo.
      postPayment(p);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed ASSERT leaves this helper only, not the test that called it; the test runs on and
    // its later checks may fail as a consequence.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 100);
  }
  // Mode 1 is a new payment and mode 3 changes the one on which the payments table stands, so
  // open() has to come first, and for a change the record has to be selected too. The form is
  // created but not shown; a test that looks at the focus shows it itself.
  std::shared_ptr<BEFI22> form(int mode) {
    auto f = std::make_shared<BEFI22>(mode, gui::AppDesktop(), nullptr);
    f->create();
    return f;
  }
  // Types the payment into a new or open form and presses "~Rendben".
  bool enter(BEFI22& f, double number, double amount, platform::Date day = today(), const std::string& year = thisYear()) {
    // The year is put in after the number and is the one that counts: Rendben looks for the number
    // in the year shown. The result is that of vege(): true when the payment was written, false
    // when a check refused it and the form is still open.
    f.szamla->SetData(Value(number));
    f.eper->SetData(Value(year));
    f.ft->SetData(Value(amount));
    f.datum->SetData(Value(day));
    return f.vege();
  }
  // Returns the first row with the number, whatever its year. Where a test adds the same number
  // for last year, this still gives the invoice from SetUp, and the other one has to be found by
  // its EPER.
  Row invoice(double number) {
    for (const Row& r : d.rows("szlafej"))
      if (num(r, "ESZLASZ") == number) return r;
    // The failure does not stop the test. It names the missing number, because the empty row
    // returned here would only make the caller's next field access throw.
    ADD_FAILURE() << "no invoice " << number;
    return {};
  }
  Row person(const std::string& code) {
    for (const Row& r : d.rows("atorzs"))
      if (str(r, "KOD") == code) return r;
    ADD_FAILURE() << "no person " << code;
    return {};
  }
  // Deleted records stay in the table file with their mark, so they are left out here; a row
  // without the mark's entry counts as a live one.
  std::vector<Row> payments() {
    std::vector<Row> out;
    for (const Row& r : d.rows("befizet"))
      if (!r.count("_DELETED") || !r.at("_DELETED").logicalOr(false)) out.push_back(r);
    return out;
  }
  // Reopens the tables so that the next form sees the written rows.
  void reopen(const std::string& who) {
    // Closing first gives up the areas and positions of the step before. Afterwards the payments
    // table is selected again but not moved to a chosen record, which is why the tests that change
    // a payment call DBGOTOP next.
    db::DBCLOSEALL();
    open(who);
  }

  apptest::DataDir d;
  // Collects the texts of the message boxes. A question gets its default answer unless the test
  // has queued one with answer() beforehand.
  apptest::Boxes boxes;
};

// Each case has its own new form, runs the complete check once directly to see the boxes and the
// field it names, then once more through Rendben to see that the form stays open with its values
// and the focus in place.
TEST_F(Payments, TheEntryChecksRefuseEachBadInputAndLeaveTheFocusOnTheLastFailingField) {
  open("00001");
  struct Case {
    const char* what;
    double number;
    double amount;
    platform::Date day;
    std::vector<std::string> boxes;
    const char* field;  // of the last failing check
  };
  // Above the debt the clerk is asked (No, the default, keeps the refusal).
  const std::string tooMuch = dorvanw::payments::aboveDebtQuestion(10000, 10001);
  // The year is the one the form offers, so the numbers are looked for among this year's invoices.
  // An unknown number gives two boxes, which differ only in the exclamation mark, while number 0
  // gives the second alone. In "several" the checks do not stop at the first error: the number,
  // the amount and the date are all reported, and the date, failing last, gets the focus.
  const std::vector<Case> cases{
      {"number 0", 0, 100, today(), {"Nem létező bizonylatszám!"}, "szamla"},
      {"unknown", 999, 100, today(), {"Nem létező bizonylatszám", "Nem létező bizonylatszám!"}, "szamla"},
      {"other addressee", 206, 100, today(), {"Ez a bizonylat nem ehez a személyhez tartozik!"}, "szamla"},
      {"cancelled",
       205,
       100,
       today(),
       {"Helyesbített, helyesbítő, sztornó vagy sztornozott bizonylatra nem lehet befizetést rögzíteni!"},
       "szamla"},
      {"prepared", 204, 100, today(), {"A számla még nincs kiállítva!"}, "szamla"},
      {"amount 0", 201, 0, today(), {"Nem adott meg összeget!"}, "ft"},
      {"above the open amount", 201, 10001, today(), {tooMuch}, "ft"},
      {"empty date", 201, 100, platform::Date(), {"A befizetés dátuma nem lehet üres!"}, "datum"},
      {"future date", 201, 100, today().plusDays(1), {"A befizetés dátuma nem lehet nagyobb mint a nadi dátum!"},
       "datum"},
      {"several", 999, 0, platform::Date(),
       {"Nem létező bizonylatszám", "Nem létező bizonylatszám!", "Nem adott meg összeget!",
        "A befizetés dátuma nem lehet üres!"},
       "datum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto f = form(1);
    // Cleared once the form stands, so that the comparison below sees the boxes of the check and
    // none from an earlier case.
    boxes.shown().clear();
    f->szamla->SetData(Value(c.number));
    f->ft->SetData(Value(c.amount));
    f->datum->SetData(Value(c.day));
    std::shared_ptr<vexa2::kvSLE> field;
    // Mode "0" runs the checks of the whole form with message boxes and gives back the last
    // failing field through the pointer.
    EXPECT_FALSE(f->ellenor("0", &field));
    EXPECT_EQ(boxes.texts(), c.boxes);
    // The cases name their field by text because the field objects exist only once the form of the
    // case is made.
    const std::map<std::string, std::shared_ptr<vexa2::kvSLE>> fields{
        {"szamla", f->szamla}, {"ft", f->ft}, {"datum", f->datum}};
    EXPECT_EQ(field, fields.at(c.field));
    // Only a shown window can hold the focus, so the form is shown and its events run before
    // Rendben is pressed.
    f->show();
    gui::harness::runUntilIdle(20);
    EXPECT_FALSE(f->vege()) << "the form stays open";
    gui::harness::runUntilIdle(20);
    // Called without an argument, SetAppFocus changes nothing and returns the window that has the
    // focus.
    EXPECT_EQ(gui::SetAppFocus(), fields.at(c.field)) << "the focus on the last failing field";
    // The fallback of -1 keeps a field that lost its number from passing as the 0 typed in the
    // "amount 0" case.
    EXPECT_EQ(f->ft->GetData().numOr(-1), c.amount) << "the typed values stay";
    f->destroy();
  }
  // The field modes check their own field only, on the status line.
  auto f = form(1);
  // Here "1" stands for the number, "2" for the amount and "3" for the date. Number 206 and amount
  // 0 fail, while the date passes because a new form offers today. None of the three may open a
  // box, which the empty list further down proves.
  boxes.shown().clear();
  f->szamla->SetData(Value(206));
  f->ft->SetData(Value(0));
  EXPECT_FALSE(f->ellenor("1"));
  EXPECT_FALSE(f->ellenor("2"));
  EXPECT_TRUE(f->ellenor("3"));
  f->szamla->SetData(Value(207));  // the addressee's invoice of another person
  EXPECT_TRUE(f->ellenor("1"));
  EXPECT_TRUE(boxes.texts().empty());
  db::DBCLOSEALL();
  // After all these refusals no payment may exist and both sums have to be those of SetUp.
  EXPECT_TRUE(payments().empty());
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 0);
  EXPECT_EQ(num(person("00001"), "PASZBE"), 500);
}

// Money paid twice (a debit the bank collected twice, a second transfer of a paid invoice):
// the desk asks, and taken, the extra stands on the invoice as the person's credit; paid
// back, it is a negative transfer on the invoice, the refund. Declined, nothing is written.
TEST_F(Payments, MoneyPaidTwiceIsTakenAsTheCreditOrItsRefundIsRecorded) {
  // The three entries build on one another on invoice 202 of 5000: 6000 declined, 6000 taken, 1000
  // paid back. Its paid amount goes 0, 6000, 5000 and the person's sum 500, 6500, 5500.
  open("00001");
  const auto enterAs = [&](double number, double amount, bool transfer) {
    auto f = form(1);
    f->r1->SetData(Value(transfer));
    // A successful Rendben closes the form, a refused one leaves it open, so it is destroyed here
    // only in the second case. The tables are opened afresh for the next entry either way.
    const bool done = enter(*f, number, amount);
    if (!done) f->destroy();
    reopen("00001");
    return done;
  };
  // Declined: the refusal stands.
  EXPECT_FALSE(enterAs(202, 6000, true));
  // The question names the debt and the amount typed: 6000 against 5000 leaves the extra of 1000
  // that the next line looks for.
  EXPECT_EQ(boxes.texts().back(), dorvanw::payments::aboveDebtQuestion(5000, 6000));
  EXPECT_NE(boxes.texts().back().find("a többlet (1000 Ft) túlfizetésként rögzíthető"), std::string::npos);
  EXPECT_EQ(num(invoice(202), "EFOSSZ"), 0);
  // Taken: the whole amount on the invoice, the person in credit by the extra.
  boxes.answer(1);
  EXPECT_TRUE(enterAs(202, 6000, true));
  // The invoice takes the whole 6000 although its total is 5000; the extra is not cut off or kept
  // elsewhere.
  EXPECT_EQ(num(invoice(202), "EFOSSZ"), 6000);
  EXPECT_EQ(num(invoice(202), "EJEL"), st::Paid);
  EXPECT_EQ(num(person("00001"), "PASZBE"), 500 + 6000);
  // Paid back: a negative transfer on the same invoice, asked nothing.
  const size_t asked = boxes.texts().size();
  EXPECT_TRUE(enterAs(202, -1000, true));
  // The number of boxes has not grown, so the negative amount went through without the question
  // that an amount above the debt brings.
  EXPECT_EQ(boxes.texts().size(), asked);
  EXPECT_EQ(num(invoice(202), "EFOSSZ"), 5000);
  EXPECT_EQ(num(person("00001"), "PASZBE"), 500 + 5000);
  const auto paid = payments();
  ASSERT_EQ(paid.size(), 2u);
  // The refund is a payment record of its own with a negative amount; the record of the 6000 is
  // left as it was.
  EXPECT_EQ(num(paid[1], "BOSSZ"), -1000);
  EXPECT_EQ(str(paid[1], "BTIPUS"), "1");
}

// In January the year field offers the new year and comes after the number: a December
// number typed first is found in the year before, which the year field then shows.
TEST_F(Payments, AnInvoiceNumberOfTheYearBeforeIsFoundInTheFieldsOrderAndTheYearShownWinsATie) {
  const std::string before = platform::STR(platform::YEAR(today()) - 1, 4);
  const Row issued{{"ETDAT", Value(today().plusDays(-20))}, {"ESZDAT", Value(today().plusDays(-20))}};
  // These five numbers cover the ways in which a number can meet the two years: present only last
  // year, the person's in both, and belonging to different addressees in the two years. Together
  // with 999, which is in neither year, they decide the table of cases below.
  d.invoiceHead(301, before, "00001", "S0001", "1", 4000, st::Issued, issued);
  d.invoiceHead(201, before, "00001", "S0001", "1", 3000, st::Issued, issued);  // the person's in both years
  d.invoiceHead(206, before, "00001", "S0001", "1", 2500, st::Issued, issued);  // this year another's
  d.invoiceHead(207, before, "00002", "S0002", "1", 1500, st::Issued, issued);  // this year the addressee's
  d.invoiceHead(302, before, "00002", "S0002", "1", 1200, st::Issued, issued);  // only another's
  open("00001");
  struct Case {
    double number;
    std::string year;  // the year field after the number was left
    bool passes;
  };
  // The year moves back only when this year has no invoice the person could pay and last year has
  // one of that number. Number 206 moves, since this year's belongs to another addressee; 207
  // stays, since this year's belongs to the same addressee. Number 302 moves too but still fails,
  // being another addressee's there. With 999, found nowhere, the year stays.
  for (const Case& c : {Case{301, before, true}, Case{201, thisYear(), true}, Case{206, before, true},
                        Case{207, thisYear(), true}, Case{302, before, false}, Case{999, thisYear(), false}}) {
    SCOPED_TRACE(c.number);
    auto f = form(1);
    f->szamla->SetData(Value(c.number));
    // The check comes before the year is read, because it is the check that changes the year
    // field.
    EXPECT_EQ(f->ellenor("1"), c.passes);
    EXPECT_EQ(f->eper->GetData().textOr(), c.year);
    f->destroy();
  }
  // Back from the year before: a number of this year only takes this year again.
  {
    auto f = form(1);
    f->eper->SetData(Value(before));
    f->szamla->SetData(Value(202));
    EXPECT_TRUE(f->ellenor("1"));
    EXPECT_EQ(f->eper->GetData().textOr(), thisYear());
    f->destroy();
  }
  // Entered in the fields' order: the number left by its own check (the year field now
  // shows the year before, which the user may still change), the amount, Rendben.
  auto f = form(1);
  f->show();
  gui::harness::runUntilIdle(20);
  f->szamla->SetData(Value(301));
  // Validate runs the check tied to the number field itself, as leaving the field does, so that
  // the year changes without a direct call of ellenor().
  EXPECT_TRUE(f->szamla->Validate(Value(true)));
  EXPECT_EQ(f->eper->GetData().textOr(), before);
  // A year typed afterwards stays: Rendben checks the number in it.
  f->eper->SetData(Value(thisYear()));
  f->ft->SetData(Value(4000));
  boxes.shown().clear();
  // Invoice 301 exists only last year. Rendben does not search the other year again: it refuses
  // the number in the year shown and leaves that year alone.
  EXPECT_FALSE(f->vege());
  EXPECT_EQ(f->eper->GetData().textOr(), thisYear());
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nem létező bizonylatszám", "Nem létező bizonylatszám!"}));
  f->eper->SetData(Value(before));
  f->ft->SetData(Value(4000));
  boxes.shown().clear();
  EXPECT_TRUE(f->vege());
  EXPECT_TRUE(boxes.texts().empty());
  db::DBCLOSEALL();
  const auto rows = payments();
  ASSERT_EQ(rows.size(), 1u);
  // The payment carries the year of its invoice, not the year of its own date, so that together
  // with the number it leads back to last year's invoice.
  EXPECT_EQ(str(rows[0], "BEPER"), before);
  EXPECT_EQ(num(rows[0], "BSZLASZ"), 301);
  for (const Row& r : d.rows("szlafej"))
    if (num(r, "ESZLASZ") == 301) EXPECT_EQ(num(r, "EFOSSZ"), 4000);
}

// One payment is followed through its life, each step starting from what the one before wrote.
// Person 00001's sum goes 500, 3500, 10500, 2500, 1300, then 5300 after two more payments and a
// deletion.
TEST_F(Payments, ANewPaymentAChangeAMoveAndADeletionKeepInvoicesAndPersonInStep) {
  open("00001");
  {
    // What a new form offers: no amount, today, this year and the type of r3. The notice s_figy is
    // hidden here and appears when a recorded payment is changed.
    auto f = form(1);
    EXPECT_EQ(f->ft->GetData().numOr(-1), 0);
    EXPECT_EQ(f->datum->GetData().date(), today());
    EXPECT_EQ(f->eper->GetData().textOr(), thisYear());
    EXPECT_TRUE(f->r3->GetData());
    EXPECT_TRUE(f->s_figy->isHidden());
    // The open invoices: the issued and the correcting ones, not the prepared or cancelled.
    ASSERT_EQ(f->tmb.size(), 3u);
    // The 29 characters are the part of the line before the date: 4 for the year, 1 for the slash,
    // 10 for the number, 9 for the amount, 3 for " Ft" and 2 blanks.
    EXPECT_EQ(f->tmb[0].substr(0, 29), thisYear() + "/       201   10 000 Ft  ");
    EXPECT_NE(f->tmb[2].find("Helyesbitő"), std::string::npos);
    f->r3->SetData(Value(false));
    f->r2->SetData(Value(true));
    EXPECT_TRUE(enter(*f, 201, 3000, today().plusDays(-1)));
  }
  db::DBCLOSEALL();
  auto rows = payments();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(str(rows[0], "BPART"), "00001");
  EXPECT_EQ(str(rows[0], "BSKOD"), "S0001");
  EXPECT_EQ(str(rows[0], "BEPER"), thisYear());
  EXPECT_EQ(num(rows[0], "BSZLASZ"), 201);
  EXPECT_EQ(num(rows[0], "BOSSZ"), 3000);
  EXPECT_EQ(str(rows[0], "NEV"), "Kiss Anna");
  EXPECT_EQ(str(rows[0], "BTIPUS"), "2");
  // The posting reaches three tables: the payment record, the invoice with its paid amount, last
  // date and status, and the person's sum and count. For the person that is 500 + 3000 = 3500 and
  // a count of 2. An invoice paid in part has the same status as one paid in full.
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 3000);
  EXPECT_EQ(date(invoice(201), "EUTDAT"), today().plusDays(-1));
  EXPECT_EQ(num(invoice(201), "EJEL"), st::Paid);
  EXPECT_EQ(num(person("00001"), "PASZBE"), 3500);
  EXPECT_EQ(num(person("00001"), "PADBBE"), 2);

  // A change on the same invoice counts the old amount toward the limit.
  reopen("00001");
  // The form for a change reads the payment on which the table stands. There is one record so far,
  // so the first is the right one.
  db::DBGOTOP();
  {
    auto f = form(3);
    EXPECT_FALSE(f->s_figy->isHidden());
    EXPECT_TRUE(f->r2->GetData());
    boxes.shown().clear();
    // The recorded 3000 is given back before the limit is worked out: 10000 - 3000 + 3000 = 10000
    // may be typed, so 10001 brings the question, whose default answer refuses it, and 10000
    // passes without one.
    EXPECT_FALSE(enter(*f, 201, 10001));
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(enter(*f, 201, 10000));
  }
  db::DBCLOSEALL();
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 10000);
  EXPECT_EQ(date(invoice(201), "EUTDAT"), today());
  EXPECT_EQ(num(invoice(201), "EJEL"), st::Paid);
  // A change posts the difference: 3500 - 3000 + 10000 = 10500. The count of payments stays 2,
  // because no payment was added.
  EXPECT_EQ(num(person("00001"), "PASZBE"), 10500);
  EXPECT_EQ(num(person("00001"), "PADBBE"), 2);

  // Moved to the correcting invoice: the old one has nothing paid again.
  reopen("00001");
  db::DBGOTOP();
  {
    auto f = form(3);
    EXPECT_TRUE(enter(*f, 203, 2000));
  }
  db::DBCLOSEALL();
  // With nothing left paid on it, invoice 201 loses its last payment date as well and goes back to
  // Issued, while the person's sum follows the move: 10500 - 10000 + 2000 = 2500.
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 0);
  EXPECT_TRUE(date(invoice(201), "EUTDAT").isEmpty());
  EXPECT_EQ(num(invoice(201), "EJEL"), st::Issued);
  EXPECT_EQ(num(invoice(203), "EFOSSZ"), 2000);
  EXPECT_EQ(num(invoice(203), "EJEL"), st::CorrectingPaid);
  EXPECT_EQ(num(person("00001"), "PASZBE"), 2500);
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(num(payments()[0], "BSZLASZ"), 203);

  // Moved to the same number of last year: the correcting invoice has nothing paid (9).
  const std::string lastYear = platform::STR(platform::YEAR(today()) - 1, 4);
  d.invoiceHead(201, lastYear, "00001", "S0001", "1", 800, st::Issued);
  reopen("00001");
  db::DBGOTOP();
  {
    auto f = form(3);
    boxes.shown().clear();
    // The payment now stands on invoice 203, so its 2000 may not raise the limit here. If it did,
    // the 800 of last year's invoice would let 2800 through and this entry would pass.
    EXPECT_FALSE(enter(*f, 201, 2000, today(), lastYear)) << "the old amount counts on its own invoice only";
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_TRUE(enter(*f, 201, 800, today(), lastYear));
  }
  db::DBCLOSEALL();
  EXPECT_EQ(num(invoice(203), "EFOSSZ"), 0);
  EXPECT_EQ(num(invoice(203), "EJEL"), st::Correcting);
  // The same number of this year must stay untouched: the posting has to find the invoice by year
  // and number together. The loop below looks at last year's row by its EPER.
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 0) << "this year's invoice of the number";
  for (const Row& r : d.rows("szlafej"))
    if (str(r, "EPER") == lastYear) {
      EXPECT_EQ(num(r, "EFOSSZ"), 800);
      EXPECT_EQ(num(r, "EJEL"), st::Paid);
    }
  // 2500 - 2000 + 800 = 1300.
  EXPECT_EQ(num(person("00001"), "PASZBE"), 1300);
  ASSERT_EQ(payments().size(), 1u);
  EXPECT_EQ(str(payments()[0], "BEPER"), lastYear);

  // Two payments on invoice 202, one deleted: part paid gives 2 again, the date stays.
  reopen("00001");
  {
    auto f = form(1);
    EXPECT_TRUE(enter(*f, 202, 1000, today().plusDays(-3)));
  }
  reopen("00001");
  {
    auto f = form(1);
    EXPECT_TRUE(enter(*f, 202, 4000, today().plusDays(-2)));
  }
  db::DBCLOSEALL();
  EXPECT_EQ(num(invoice(202), "EJEL"), st::Paid);
  reopen("00001");
  db::DBSETORDER(1);
  // The key in this order is the person's code followed by the number right-aligned in 10 places.
  // Two payments have this key, and the seek stops at the first, the one of 1000.
  ASSERT_TRUE(db::DBSEEK(Value("00001" + platform::STR(202, 10))));
  deletePayment(db::RECNO());
  db::DBCLOSEALL();
  // 1000 + 4000 - 1000 leaves 4000 of 5000, so the invoice is no longer fully paid and falls back
  // to Issued. Its last payment date is kept as long as something is still paid on it, unlike at
  // the move above, which left nothing.
  EXPECT_EQ(num(invoice(202), "EFOSSZ"), 4000);
  EXPECT_EQ(date(invoice(202), "EUTDAT"), today().plusDays(-2));
  EXPECT_EQ(num(invoice(202), "EJEL"), st::Issued);
  EXPECT_EQ(num(person("00001"), "PASZBE"), 1300 + 4000);
  // The count went from 2 to 4 with the two new payments and back to 3 with the deletion. The two
  // records left are the moved one and the one of 4000.
  EXPECT_EQ(num(person("00001"), "PADBBE"), 3);
  EXPECT_EQ(payments().size(), 2u);
}

// Enter on a payment type confirms it and moves on: the choice stays what the user made it.
TEST_F(Payments, EnterOnAPaymentTypeMovesOnWithoutChangingIt) {
  open("00001");
  auto f = form(1);
  // The key below goes through the application's own event handling, so the form has to be shown
  // and active, not merely created.
  f->Show();
  harness::showAndActivate(*f);
  f->r3->SetFocus();
  harness::runUntilIdle();
  // Without the focus on r3 the key would reach another field and the rest of the test would prove
  // nothing, hence the ASSERT.
  ASSERT_EQ(gui::SetAppFocus(), f->r3);
  harness::postKey(gui::key::Enter);
  harness::runUntilIdle();
  EXPECT_TRUE(f->r3->GetData()) << "Befizetés stays chosen";
  EXPECT_FALSE(f->r1->GetData());
  EXPECT_FALSE(f->r2->GetData());
  auto focus = gui::SetAppFocus();
  // It is not enough that r3 lost the focus: landing on one of the other two types would let the
  // next key change the choice.
  EXPECT_TRUE(focus && focus != f->r3 && focus != f->r1 && focus != f->r2)
      << "the focus went on past the types: " << (focus ? focus->className() : std::string("none"))
      << (focus == f->r3 ? " r3" : "");
  f->destroy();
}

TEST_F(Payments, TheEntryFormChangingAPaymentShowsThePersonTheBannerAndTheOpenInvoices) {
  // Type "1" is not the one a new form chooses, so the buttons checked below show that the form
  // read the type from the record.
  d.payment("00001", 1200, 202, thisYear(), today().plusDays(-2), "1", "S0001");
  open("00001");
  db::DBGOTOP();
  auto f = form(3);
  EXPECT_EQ(f->getTitle(), "Befizetés összege");
  EXPECT_EQ(f->s_kod->caption(), "00001");
  EXPECT_EQ(f->partner->caption(), "Kiss Anna");
  EXPECT_EQ(f->szamla->GetData().numOr(0), 202);
  EXPECT_TRUE(f->r1->GetData());
  EXPECT_FALSE(f->r3->GetData());
  // The list box counts its items from 1 and the form's own array from 0; both have to show the
  // same line.
  EXPECT_EQ(f->listbox->GetItem(Value(1)).textOr(), f->tmb[0]);
  f->show();
  gui::harness::runUntilIdle(50);
  apptest::shot(*f, "PaymentEntryPicture");
  f->destroy();
}

TEST_F(Payments, ADeletionOnACancelledInvoiceLowersThePaidAmountAndKeepsItsStatus) {
  d.add("befizet", {{{"BPART", Value("00001")}, {"BSKOD", Value("S0001")}, {"BEPER", Value(thisYear())},
                     {"BSZLASZ", Value(205)}, {"BOSSZ", Value(900)}, {"BDATUM", Value(today())}}});
  // The cancelled invoice from SetUp has nothing paid, so it is replaced by one that carries the
  // 900 of the payment just added.
  d.remove("szlafej", "ESZLASZ", "205");
  d.invoiceHead(205, thisYear(), "00001", "S0001", "1", 900, st::Cancelled,
                {{"EFOSSZ", Value(900)}, {"EUTDAT", Value(today())}});
  open("00001");
  db::DBGOTOP();
  deletePayment(db::RECNO());
  db::DBCLOSEALL();
  EXPECT_EQ(num(invoice(205), "EFOSSZ"), 0);
  EXPECT_TRUE(date(invoice(205), "EUTDAT").isEmpty());
  EXPECT_EQ(num(invoice(205), "EJEL"), st::Cancelled);
  // The payment was put straight into its table without being added to the person, whose sum is
  // still the 500 of SetUp. The deletion takes off the full 900 and leaves -400; the sum is not
  // held at zero.
  EXPECT_EQ(num(person("00001"), "PASZBE"), -400);
  EXPECT_EQ(num(person("00001"), "PADBBE"), 0);
}

TEST_F(Payments, AnInvoiceShowsItsInvoiceDateOnBothPaymentScreensAsOnItsPrint) {
  // Charged before midnight, issued after it: the completion date stays the run's day, the
  // invoice date is the day of issue, which the print shows as "Számla dátuma".
  const platform::Date run = today().plusDays(-2), issued = today().plusDays(-1);
  // The invoices of SetUp have the same day in ETDAT and ESZDAT and could not show which of them a
  // screen reads. Here the two differ by a day.
  d.invoiceHead(210, thisYear(), "00003", "S0001", "1", 900, st::Issued,
                {{"ETDAT", Value(run)}, {"ESZDAT", Value(issued)}, {"EFIHAT", Value(issued)}});
  open("00003");
  std::vector<std::string> lines = openInvoiceLines("00003");
  ASSERT_EQ(lines.size(), 2u);
  // Person 00003 has invoice 207 from SetUp as well, which comes first, so the new one is the
  // second line and the second row.
  EXPECT_EQ(lines[1], openInvoiceLine(thisYear(), 210, 900, issued, st::Issued));
  const Value rows = openInvoiceRows("00003");
  ASSERT_EQ(rows.items().size(), 2u);
  // The date is in the second column of a row; the arrays are counted from 0 here.
  EXPECT_EQ(rows.items()[1].items()[1].date(), issued);
}

TEST_F(Payments, ChosenInvoicesArePaidInFullRowByRowWithTheirFootings) {
  // Invoice 202 is replaced by one with 1000 of its 5000 paid, 208 is fully paid and has to stay
  // out of the grid, and 209 is a correcting invoice with a negative total.
  d.remove("szlafej", "ESZLASZ", "202");
  d.invoiceHead(202, thisYear(), "00001", "S0001", "1", 5000, st::Paid,
                {{"EFOSSZ", Value(1000)}, {"ESZDAT", Value(today().plusDays(-10))}});
  d.invoiceHead(208, thisYear(), "00001", "S0001", "1", 400, st::Paid, {{"EFOSSZ", Value(400)}});
  d.invoiceHead(209, thisYear(), "00001", "S0001", "1", -300, st::Correcting);
  open("00001");
  platform::PrivateFrame frame;
  frame.declare("bek_dat", Value(today().plusDays(-4)));
  Value rows = openInvoiceRows("00001");
  // Issued, part paid and correcting invoices; not the prepared, cancelled or fully paid.
  ASSERT_EQ(rows.items().size(), 4u);
  // Rows are counted from 0 and columns from 1, as the grid counts its columns. The grid works on
  // these same row arrays, so a cell read after a payment shows what the grid has changed.
  const auto cell = [&](int row, int c) { return rows.items()[row].items()[c - 1]; };
  EXPECT_EQ(cell(0, 1).textOr(), thisYear() + "/       201");
  // Column 5 is what is still open: 5000 - 1000 = 4000 on invoice 202, and the whole -300 on
  // invoice 209.
  EXPECT_EQ(cell(1, 5).numOr(0), 4000);
  EXPECT_EQ(cell(2, 8).textOr(), "Helyesbitő");
  EXPECT_EQ(cell(3, 5).numOr(0), -300);
  // Where there is no status text the cell holds ten blanks, as wide as "Helyesbitő".
  EXPECT_EQ(cell(0, 8).textOr(), std::string(10, ' '));

  auto grid = std::make_shared<BEFI12>(rows, "00001", "S0001", "Kiss Anna", gui::AppDesktop(), nullptr);
  grid->create();
  const auto footings = [&] {
    std::vector<std::string> out;
    for (int c = 3; c <= 6; ++c) out.push_back(grid->broz->getcolumn(c)->footing());
    return out;
  };
  // Totals 10000 + 5000 + 2000 - 300 = 16700, paid earlier 1000, still open 15700, paid in this
  // grid 0. A payment moves its amount from the third footing to the fourth and leaves the first
  // two alone.
  EXPECT_EQ(footings(), (std::vector<std::string>{"     16 700", "      1 000", "     15 700", "          0"}));
  // Pays a row on the date typed into the amount and date form.
  const auto pay = [&](int row, platform::Date day, bool confirm) {
    // The grid counts its rows from 1, so pay(2) pays the row that cell() reads as 1.
    grid->broz->recno(row);
    // vege() opens the amount and date form and does not return until that form is closed. What
    // the user would do in it is therefore laid down beforehand as a step that runs once the form
    // is open.
    auto steps = apptest::Steps::make(true);
    steps->addWhen([] { return apptest::isOpen<BEFI13>(); },
                   [day, confirm] {
                     auto f = apptest::window<BEFI13>();
                     // The amount cannot be typed here: a chosen invoice is paid with its whole
                     // open amount, and the date is the one thing left to enter.
                     EXPECT_FALSE(f->ft->isEnabled());
                     if (confirm) {
                       f->datum->SetData(Value(day));
                       f->vege();
                     } else {
                       f->EndDialog(Value(false));
                     }
                   });
    steps->start();
    const bool paid = grid->vege();
    steps->release();
    return paid;
  };
  EXPECT_FALSE(pay(2, today().plusDays(-1), false)) << "cancelled";
  EXPECT_TRUE(pay(2, today().plusDays(-1), true));
  EXPECT_EQ(cell(1, 5).numOr(-1), 0);
  EXPECT_EQ(cell(1, 6).numOr(0), 4000);
  EXPECT_EQ(cell(1, 7).date(), today().plusDays(-1));
  EXPECT_EQ(footings(), (std::vector<std::string>{"     16 700", "      1 000", "     11 700", "      4 000"}));
  // No step is set up for this call, so there would be nobody to close the amount form: the grid
  // has to refuse a row with nothing open before it opens that form.
  EXPECT_FALSE(grid->vege()) << "a paid row is not paid again";
  EXPECT_TRUE(pay(3, today().plusDays(5), true)) << "any date is taken";
  EXPECT_TRUE(pay(4, today(), true));
  // An invoice gone meanwhile: the row stays open and nothing is written.
  db::DBSELECTAREA("SZLAFEJ");
  // Order 5 has the year and number as its key. The invoice is deleted under its own lock and
  // committed before the lock is given up, so that the payment meets a finished deletion.
  db::DBSETORDER(5);
  ASSERT_TRUE(db::DBSEEK(Value(invoiceKey(thisYear(), 201))));
  db::DBRLOCK(db::RECNO());
  db::DBDELETE();
  db::DBCOMMIT();
  db::DBUNLOCK();
  boxes.shown().clear();
  // The form is confirmed, yet the posting finds no invoice. The grid has to report failure and
  // keep the row's 10000 open instead of marking it paid.
  EXPECT_FALSE(pay(1, today(), true));
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nem létező bizonylatszám!"});
  EXPECT_EQ(cell(0, 5).numOr(0), 10000);
  // The grid is let go before the tables it works with are closed.
  grid.reset();
  db::DBCLOSEALL();

  EXPECT_EQ(num(invoice(202), "EFOSSZ"), 5000);
  EXPECT_EQ(num(invoice(202), "EJEL"), st::Paid);
  EXPECT_EQ(date(invoice(202), "EUTDAT"), today().plusDays(-1));
  EXPECT_EQ(num(invoice(203), "EJEL"), st::CorrectingPaid);
  EXPECT_EQ(date(invoice(203), "EUTDAT"), today().plusDays(5));
  EXPECT_EQ(num(invoice(209), "EFOSSZ"), -300);
  EXPECT_EQ(num(invoice(209), "EJEL"), st::CorrectingPaid);
  // The 4000, the 2000 and the -300 are added to the 500 of SetUp, which gives 6200; three
  // payments bring the count from 1 to 4. The refused payment of invoice 201 appears in neither.
  EXPECT_EQ(num(person("00001"), "PASZBE"), 500 + 4000 + 2000 - 300);
  EXPECT_EQ(num(person("00001"), "PADBBE"), 4);
  const auto rowsPaid = payments();
  ASSERT_EQ(rowsPaid.size(), 3u);
  EXPECT_EQ(str(rowsPaid[0], "BTIPUS"), "3");
  EXPECT_EQ(str(rowsPaid[0], "NEV"), "Kiss Anna");
  EXPECT_EQ(str(rowsPaid[0], "BSKOD"), "S0001");
  EXPECT_EQ(num(rowsPaid[0], "BSZLASZ"), 202);
  EXPECT_EQ(num(rowsPaid[2], "BOSSZ"), -300);
}

TEST_F(Payments, TheBalancesShowTotalsCountsAndTheSideInItsColour) {
  struct Case {
    double invoiced, paid, shown;
    const char* side;
    int colour;
  };
  // The difference is shown without a sign. Its direction is told by the word and the colour: more
  // invoiced than paid is "tartozik" in colour 1, the reverse "követel" in colour 3, and an even
  // balance has no word and the colour 1.
  for (const Case& c : std::vector<Case>{{12500, 10000, 2500, "tartozik", 1},
                                         {10000, 12500, 2500, "követel", 3},
                                         {700, 700, 0, "", 1},
                                         {0, 0, 0, "", 1}}) {
    const Balance b = balanceOf(c.invoiced, c.paid);
    EXPECT_EQ(b.shown, c.shown);
    EXPECT_EQ(b.side, c.side);
    EXPECT_EQ(b.colour, c.colour);
  }
  // The name sorts before the other persons, so this record is the first in the order by name. It
  // also carries the mark of a deleted person, which the screen must not filter out.
  d.person("00004", "Aba Ödön", "001",
           {{"PASZKI", Value(10000)}, {"PADBKI", Value(3)}, {"PASZBE", Value(12500)}, {"PADBBE", Value(12)},
            {"TOROLT", Value("*")}});
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  db::DBSETORDER(1);
  db::DBGOTOP();
  EXPECT_EQ(apptest::rtrim(db::fieldGetByName("KOD").textOr()), "00004") << "deleted persons are listed too";
  auto f = std::make_shared<FO_EGYEN>(gui::AppDesktop(), nullptr);
  f->create();
  EXPECT_EQ(f->elsz->GetData().numOr(0), 10000);
  EXPECT_EQ(f->bef->GetData().numOr(0), 12500);
  EXPECT_EQ(f->egyen->GetData().numOr(0), 2500);
  EXPECT_EQ(f->s_tk->caption(), "követel");
  // The counts stand right-aligned in four places, as "   3" and "  12".
  EXPECT_EQ(f->s_elsz->caption(), "   3");
  EXPECT_EQ(f->s_bef->caption(), "  12");
  f->show();
  gui::harness::runUntilIdle(50);
  apptest::shot(*f, "BalancesPicture");
  db::DBSKIP();  // Kiss Anna: nothing invoiced, 500 paid
  // The form does not follow the table on its own here: after the skip, stabil() fills it from the
  // new record. The fallbacks of -1 below keep an empty field from passing as the 0 invoiced.
  f->stabil();
  EXPECT_EQ(f->elsz->GetData().numOr(-1), 0);
  EXPECT_EQ(f->egyen->GetData().numOr(-1), 500);
  EXPECT_EQ(f->s_tk->caption(), "követel");
  f->destroy();
}

TEST_F(Payments, TheMenuRowsRecordDeletePayInFullShowBalancesAndList) {
  // The tasks are run by their menu text and return only when their windows are closed. The steps
  // are therefore queued before each call and do the user's part as the expected window appears,
  // in the order in which they were added.
  auto steps = apptest::Steps::make(true);
  using apptest::isOpen;
  using apptest::window;
  // fizet(): a new payment for a chosen person, then its deletion.
  steps->addWhen(isOpen<BEFI21>, [] {
    auto f = window<BEFI21>();
    EXPECT_EQ(f->getTitle(), "Befizetések karbantartása");
    EXPECT_FALSE(f->g_del->isEnabled()) << "no payment yet";
    f->vege(1);
  });
  apptest::pickPerson(*steps, "00001");
  steps->addWhen(isOpen<BEFI22>, [this] { EXPECT_TRUE(enter(*window<BEFI22>(), 201, 3000)); });
  // The maintenance window stays open behind the entry form, so its presence alone says nothing.
  // The step waits until the entry form has gone, which means that the payment has been dealt
  // with.
  steps->addWhen([] { return isOpen<BEFI21>() && !isOpen<BEFI22>(); }, [this] {
    auto f = window<BEFI21>();
    apptest::shot(*f, "befi21");
    EXPECT_TRUE(f->g_del->isEnabled());
    EXPECT_TRUE(f->g_mod->isEnabled());
    // The answer is queued before the deletion is asked for, because its question has to find it;
    // with the default answer the payment would stay.
    boxes.answer(1);
    f->vege(2);
    EXPECT_FALSE(f->g_del->isEnabled()) << "the only payment was deleted";
    f->vege(0);
  });
  steps->start();
  platform::evalText("fizet()");
  // The task could also have ended early with steps left over; this shows that the last of them
  // was reached.
  EXPECT_TRUE(steps->finished());
  steps->release();
  EXPECT_TRUE(payments().empty());
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 0);
  EXPECT_EQ(num(invoice(201), "EJEL"), st::Issued);
  // The entry and its deletion cancel out, so the person is back at the 500 and the count of 1
  // from SetUp.
  EXPECT_EQ(num(person("00001"), "PASZBE"), 500);
  EXPECT_EQ(num(person("00001"), "PADBBE"), 1);

  // befizet(): a person without open invoices is told so; another pays one in full.
  d.person("00007", "Üres Ede", "001", {{"SKOD", Value("S0001")}});
  steps = apptest::Steps::make(true);
  boxes.shown().clear();
  // Person 00007 has no invoices: the task tells so and asks for a person again, which the second
  // pick answers. The empty pick queued last is what ends the task.
  apptest::pickPerson(*steps, "00007");
  apptest::pickPerson(*steps, "00002");
  steps->addWhen(isOpen<BEFI12>, [] {
    auto grid = window<BEFI12>();
    EXPECT_EQ(grid->getTitle(), "Nagy Béla Fizetetlen bizonylatai");
    grid->broz->recno(1);
    grid->vege();
  });
  // This step runs while the grid's vege() from the step before is still waiting for the amount
  // form, which is confirmed here with the date it offers.
  steps->addWhen(isOpen<BEFI13>, [] { window<BEFI13>()->vege(); });
  // With the amount form gone the payment is done, and the grid can be closed without another.
  steps->addWhen([] { return isOpen<BEFI12>() && !isOpen<BEFI13>(); },
                 [] { window<BEFI12>()->EndDialog(Value(false)); });
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("befizet()");
  EXPECT_TRUE(steps->finished());
  steps->release();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Ennek a személynek nincs kifizetetlen bizonylata !"});
  EXPECT_EQ(num(invoice(206), "EFOSSZ"), 700);
  EXPECT_EQ(num(invoice(206), "EJEL"), st::Paid);
  EXPECT_EQ(date(invoice(206), "EUTDAT"), today());
  EXPECT_EQ(num(person("00002"), "PADBBE"), 1);

  // egyenleg(): shown and logged.
  steps = apptest::Steps::make(true);
  steps->addWhen(isOpen<FO_EGYEN>, [] { window<FO_EGYEN>()->g_meg->Activate().eval(); });
  steps->start();
  platform::evalText("egyenleg()");
  EXPECT_TRUE(steps->finished());
  steps->release();
  // The list is compared whole: up to this point the balances are the one event logged, and the
  // recording and paying tasks before it have left none.
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"), std::vector<std::string>{"A|Személyek egyenlege"});

  // lisbef(): a text list, then the form again with its defaults, left.
  platform::setPub("pub_graflist", Value(false));
  // In place before the task starts, so that the list printed during the call is caught.
  apptest::CapturedLists captured;
  steps = apptest::Steps::make(true);
  // The first form is held weakly: once freed, the next one may be made at its address.
  auto first = std::make_shared<std::weak_ptr<BEFI_LIS>>();
  steps->addWhen(isOpen<BEFI_LIS>, [first] {
    auto form = window<BEFI_LIS>();
    *first = form;
    form->partner->SetData(Value("00002"));
    form->vege(true);
  });
  // The next form, whatever windows of the first one are still about.
  const auto next = [first] {
    // The first form, if it still exists, is held for the length of the search. Its address then
    // cannot be taken over by a new form, and the comparison of addresses below means what it
    // says.
    const auto before = first->lock();
    auto found = gui::harness::findWindows([&before](const gui::Window& w) {
      return w.Status() == 1 && dynamic_cast<const BEFI_LIS*>(&w) != nullptr && &w != before.get();
    });
    return found.empty() ? nullptr : std::dynamic_pointer_cast<BEFI_LIS>(found.back());
  };
  steps->addWhen([next] { return next() != nullptr; }, [next] {
    // The five blanks are an empty person code: the 00002 typed into the first form is not carried
    // over.
    EXPECT_EQ(next()->partner->GetData().textOr(), "     ") << "a new form with the defaults";
    next()->vege(false);
  });
  steps->start();
  platform::evalText("lisbef()");
  EXPECT_TRUE(steps->finished());
  steps->release();
  platform::setPub("pub_graflist", Value());
  ASSERT_EQ(captured.lists.size(), 1u);
  EXPECT_TRUE(captured.has("   <B+>Nagy Béla<B-> (00002)"));
  EXPECT_EQ(db::SELECT("BEFIZET"), 0) << "the tables are closed";
}

// ---------------------------------------------------------------- interrupted writes

std::map<std::string, std::vector<std::string>> tables(const apptest::DataDir& d) {
  // Each row becomes one text with its fields, and each table a list of these texts. Comparing two
  // such pictures shows a change in a field the test does not name, and also a record that was
  // appended and left behind.
  std::map<std::string, std::vector<std::string>> out;
  for (const char* t : {"szlafej", "atorzs", "befizet"}) {
    for (const auto& r : d.rows(t)) {
      std::string row;
      for (const auto& [f, v] : r)
        row += f + "=" + (v.isDate() ? platform::DTOS(v.date()) : v.isNumber() ? platform::STR(v.num(), 15, 2)
                                                                                 : v.textOr()) + ";";
      out[t].push_back(row);
    }
  }
  return out;
}

TEST_F(Payments, APostingAChangeAndADeletionKilledAfterAnyWriteAreUndone) {
  // Gives the change and the deletion a payment to work on: record 1, 500 on invoice 201. The
  // invoice is replaced so that its paid amount agrees with it.
  d.add("befizet", {{{"BPART", Value("00001")}, {"BSKOD", Value("S0001")}, {"BEPER", Value(thisYear())},
                     {"BSZLASZ", Value(201)}, {"BOSSZ", Value(500)}, {"BDATUM", Value(today())}}});
  d.remove("szlafej", "ESZLASZ", "201");
  d.invoiceHead(201, thisYear(), "00001", "S0001", "1", 10000, st::Paid, {{"EFOSSZ", Value(500)}});
  Payment p{202, thisYear(), "00001", "S0001", "Kiss Anna", today(), 1200, type::Cash, {}};
  // The four ways of writing a payment. The change moves the 500 of invoice 201 to 1200 on invoice
  // 202, so that it touches both invoices.
  const std::vector<std::pair<const char*, std::function<void()>>> operations{
      {"new", [&] { postPayment(p); }},
      {"change", [&] {
         const Previous before{1, 201, thisYear(), 500};
         postPayment(p, &before);
       }},
      {"delete", [] { deletePayment(1); }},
      {"full", [&] {
         // The rest of invoice 202, as the chosen-invoice grid shows it.
         Payment rest = p;
         rest.amount = 5000;
         payInFull(rest);
       }},
  };
  for (const auto& [what, operation] : operations) {
    SCOPED_TRACE(what);
    const auto before = tables(d);
    int total = 0;
    // The number of steps is not known in advance. If a unit has 6, the children for n = 1 to 6
    // die at their n-th step with code 100. The one for n = 7 meets the closing step as its sixth
    // and leaves with 56, from which total becomes 6, and the loop ends.
    for (int n = 1; total == 0 || n <= total; ++n) {
      SCOPED_TRACE("killed at write " + std::to_string(n));
      const pid_t child = ::fork();
      if (child == 0) {
        open("00001");
        int steps = 0;
        dorvanw::journal::JournalUnit::onWrite() = [&] {
          ++steps;
          // Code 100 says "killed at the step asked for", and 50 plus the count says "the unit
          // ended before step n". The two ranges stay apart only while a unit has fewer than 50
          // steps.
          if (steps == n || dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(steps == n ? 100 : 50 + steps);
        };
        operation();
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      if (WEXITSTATUS(status) > 50 && WEXITSTATUS(status) < 100) total = WEXITSTATUS(status) - 50;
      // Stops the test if no child reports the closing step after 40 tries, so that the loop
      // cannot run without end.
      if (WEXITSTATUS(status) == 100 && total == 0 && n > 40) FAIL() << "no end";
      // The parent takes the part of the next task: it finds the unit without its end and puts the
      // old values back. True means that there was something to undo.
      EXPECT_TRUE(dorvanw::journal::undoBrokenUnits());
      db::DBCLOSEALL();
      EXPECT_EQ(tables(d), before);
      // The next round starts from the tables as this one left them. After a failed undo its
      // results would only repeat the damage, so the test stops here.
      if (::testing::Test::HasFailure()) return;
    }
    // A unit with fewer steps would mean that the hook missed writes and that the kills above
    // tested less than they seem to.
    EXPECT_GE(total, 4);
  }
}

// The session's end while a payment waits for another workstation (the person's record
// locked there, stopped in its own payment; the billing journal's append guard held there),
// before the wait's box and while it is on the screen: the payment gives up as "Kilépés"
// does, within a second's rounds, "KILÉPÉS" logged, and what it had written is undone whole
// by the next task.
TEST_F(Payments, TheSessionsEndWhileAPaymentWaitsForAnotherWorkstationEndsItAndTheNextTaskUndoesIt) {
  const Payment p{202, thisYear(), "00001", "S0001", "Kiss Anna", today(), 1200, type::Cash, {}};
  const std::string journal = dorvanw::journal::journalFile();
  {
    // An empty unit is opened and closed so that the journal file exists: the second case opens it
    // without creating it.
    dorvanw::journal::JournalUnit made;  // the journal there
    made.begin("befizet");
    made.done();
  }
  struct Case {
    const char* what;
    std::function<void()> hold;  // in the other process
    bool inHand;                 // the payment had written before it waited
  };
  const std::vector<Case> cases = {
      {"the person's record", [] {
         // The person's record is the late obstacle: by then the payment has changed other
         // records, so there is something to undo. The append guard is the early one, met before
         // anything is written. The throw ends the other process before it is ready, which fails
         // the test at once instead of letting it run without a lock.
         kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
         db::DBSETORDER(3);
         if (!db::DBSEEK(Value("00001")) || !db::DBRLOCK(db::RECNO())) throw std::runtime_error("not held");
       }, true},
      {"the journal's append guard", [journal] {
         const int fd = ::open(journal.c_str(), O_RDWR);
         if (fd < 0 || !db::ofdTryLock(fd, dorvanw::journal::kAppendGuard, 1, true)) throw std::runtime_error("not held");
       }, false},
  };
  for (const Case& c : cases) {
    for (const auto at : {apptest::SessionEndsAt::WaitsFirstRounds, apptest::SessionEndsAt::TheWaitBox}) {
      SCOPED_TRACE(std::string(c.what) + (at == apptest::SessionEndsAt::TheWaitBox ? ", at the box" : ", before the box"));
      db::DBCLOSEALL();
      const auto before = tables(d);
      // The event log grows over the four runs, so the new entry is looked for after the ones
      // already there.
      const std::size_t logged = d.rows("esemeny").size();
      // Kept in an optional so that the other workstation can be ended in the middle of the round,
      // at a chosen point.
      std::optional<apptest::OtherWorkstation> other;
      other.emplace(c.hold);
      ASSERT_TRUE(other->ready());
      EXPECT_EQ(apptest::sessionEndsInAWait(at, [&] {
                  open(p.person);
                  // Set as it is while a task is running, since SetUp leaves it true. It is set
                  // inside the call, just before the payment.
                  platform::setPub("kilephet", Value(false));  // a task runs
                  postPayment(p);
                }),
                1);
      // The other workstation has to let go of its lock before the undo below, which itself needs
      // the person's record and the journal.
      other.reset();
      const auto events = apptest::eventRows(d.data() + "esemeny.dbf");
      ASSERT_EQ(events.size(), logged + 1);
      EXPECT_EQ(events.back(), "A|KILÉPÉS");
      // The answer has to agree with the case: there is a unit to undo where the payment had
      // written before it waited, and none where it was stopped at the journal's guard.
      EXPECT_EQ(dorvanw::journal::undoBrokenUnits(), c.inHand);
      db::DBCLOSEALL();
      EXPECT_EQ(tables(d), before) << "nothing of the payment stays";
      boxes.shown().clear();
    }
  }
}

// A payment killed before its closing line, undone at this workstation's next task or by
// another workstation: what the clerk reads names what to enter again, the person, the
// invoice and the amount, not only the task; also when it was killed at its first step,
// before any of its records was written.
TEST_F(Payments, AnUndonePaymentIsToldByItsPersonInvoiceAndAmount) {
  const Payment p{202, thisYear(), "00001", "S0001", "Kiss Anna", today(), 1200, type::Cash, {}};
  // The amount after the invoice is its total of 5000 and the last one is the payment's own 1200;
  // what is already paid on the invoice is not mentioned.
  const std::string what = "Kiss Anna (00001), 202. számla (5 000 Ft), befizetés 1 200 Ft";
  auto killedAt = [&](bool firstStep) { killedPayment(p, firstStep); };
  for (const bool firstStep : {true, false}) {
    SCOPED_TRACE(firstStep ? "killed at its first step" : "killed before its end");
    killedAt(firstStep);
    apptest::expectTheNextStartUndoes(boxes, "Befizetések rögzítése", what);
  }

  killedAt(false);
  // The working directory is changed to a folder of its own, so that the undo is done as from
  // another workstation, and remembered to come back to.
  const auto here = std::filesystem::current_path();
  std::filesystem::create_directories(d.base() + "ws2");
  std::filesystem::current_path(d.base() + "ws2");
  const bool undone = dorvanw::journal::undoBrokenUnits();
  db::DBCLOSEALL();
  // The directory is put back before the result is judged. An ASSERT that failed earlier would
  // leave the whole test process in the other folder.
  std::filesystem::current_path(here);
  ASSERT_TRUE(undone);
  const std::string told = dorvanw::journal::undoneElsewhereText();
  // Asked again from the first folder, workstation() gives the one that started the payment, which
  // the message has to name, and not the one that undid it.
  EXPECT_NE(told.find("Befizetések rögzítése, indította: " + dorvanw::journal::workstation()), std::string::npos) << told;
  EXPECT_NE(told.find("; ismételni: " + what + "\r\r"), std::string::npos) << told;
}

// The person renamed on another workstation by a save not finished when the payment began
// (the new name on the record while the payment read it), and that rename given up since:
// the payment undone names the person as the record stands once the undo is done, not by
// the name its opening line read then, which never stood.
TEST_F(Payments, AnUndonePaymentNamesItsPersonByTheNameThatStandsAfterTheUndo) {
  const Payment p{202, thisYear(), "00001", "S0001", "Kiss Anna", today(), 1200, type::Cash, {}};
  // The order is the point: the passing name is on the record while the payment runs and dies, and
  // the old name comes back before the undo. The helper writes without undoing dead units first,
  // so the broken payment is still there for the next start to find.
  apptest::otherWorkstationSaves("atorzs", "KOD", "00001", "NEV", Value("Kiss Anna Uj"));
  killedPayment(p, false);
  apptest::otherWorkstationSaves("atorzs", "KOD", "00001", "NEV", Value("Kiss Anna"));
  apptest::expectTheNextStartUndoes(boxes, "Befizetések rögzítése",
                                    "Kiss Anna (00001), 202. számla (5 000 Ft), befizetés 1 200 Ft");
}

// Killed at any write into the data, a payment is told by what the clerk typed: the record
// appended before its amount reached it names no "befizetés 0 Ft".
TEST_F(Payments, AnUndonePaymentKilledAtAnyWriteNamesOnlyTheAmountTyped) {
  const Payment p{202, thisYear(), "00001", "S0001", "Kiss Anna", today(), 1200, type::Cash, {}};
  const std::string what = "Kiss Anna (00001), 202. számla (5 000 Ft), befizetés 1 200 Ft";
  // The loop has no upper limit of its own. It ends when n is larger than the number of writes and
  // the child finishes the payment with code 0.
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    const pid_t child = ::fork();
    if (child == 0) {
      open("00001");
      // The hook below captures nothing, so its counter and the folder it watches are kept in
      // statics; they belong to the child, which sets them after its tables are open.
      static int left;
      static std::string under;
      left = n;
      under = d.data();
      // Every write into the tables (the journal's own kills are the test above).
      platform::sys::writeFaultHook = [](platform::sys::WriteOp, const std::string& path) {
        // Only table files under the test's data folder are counted. Writes to the journal and to
        // indexes pass without using up the count.
        if (path.rfind(under, 0) == 0 && platform::path::extension(path) == ".dbf" && --left == 0) ::_exit(100);
        return platform::sys::InjectedFault{};
      };
      postPayment(p);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;  // the unit has fewer writes
    ASSERT_EQ(WEXITSTATUS(status), 100);
    // The next start: a unit broken off (not one killed before its opening line or after
    // its closing one) is undone and told by what was typed.
    db::DBCLOSEALL();
    boxes.shown().clear();
    // The message tells what was undone at the program's start. There is at most one box, and none
    // when the kill fell outside an open unit.
    dorvanw::journal::recoverAtStart();
    db::DBCLOSEALL();
    ASSERT_LE(boxes.texts().size(), 1u);
    for (const std::string& told : boxes.texts())
      EXPECT_EQ(apptest::timesBlanked(told), apptest::undoneMessage("Befizetések rögzítése", what));
  }
}

// A payment whose unit's last journal sync (the one after its closing line) fails: the
// clerk is told it failed, and the next start takes back what stands of it and says so,
// the disk failing once or staying broken. The clerk's repeat books it once: befizet holds
// the 1,200 Ft once, the invoice 1,200 paid, the person's PASZBE 1,700.
TEST_F(Payments, APaymentWhoseLastJournalSyncFailsIsUndoneAtTheNextStartAndItsRepeatBooksItOnce) {
  // The payment is first made once without a fault, to count its journal syncs and to keep the
  // tables as they should look. Each faulty run then starts again from the saved files and is
  // compared with both pictures.
  const Payment p{202, thisYear(), "00001", "S0001", "Kiss Anna", today(), 1200, type::Cash, {}};
  const auto files = d.files();
  const auto before = tables(d);
  int syncs = 0;
  open("00001");
  {
    // Counts the syncs of the journal without disturbing them. The count has to be taken inside
    // this block, while the counter is in force.
    testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Sync, "terheles.jnl"));
    postPayment(p);
    syncs = testfault::WriteFault::seen();
  }
  db::DBCLOSEALL();
  const auto once = tables(d);
  // With a single sync the last one would also be the first, and the failure would fall before the
  // data was written.
  ASSERT_GT(syncs, 1);
  for (const bool stays : {false, true}) {
    SCOPED_TRACE(stays ? "the disk stays broken" : "one failed sync");
    d.putBack(files);
    open("00001");
    {
      // The fault strikes at the last sync by its number. With stays it also hits the ones after
      // it, so a further attempt to sync within the payment fails too.
      testfault::WriteFault fault({syncs, EIO, stays, testfault::WriteOp::Sync, "terheles.jnl"});
      EXPECT_THROW(postPayment(p), platform::RuntimeError) << "told as failed";
      // At least one, not exactly one, because a disk that stays broken may be tried again. The
      // fault ends with this block, so the next start finds a working disk.
      EXPECT_GE(testfault::WriteFault::failed(), 1);
    }
    apptest::expectTheNextStartUndoes(boxes, "Befizetések rögzítése", "Kiss Anna (00001), 202. számla (5 000 Ft), befizetés 1 200 Ft");
    EXPECT_EQ(tables(d), before) << "nothing of the payment is left";
    open("00001");
    postPayment(p);
    db::DBCLOSEALL();
    // The repeat must give exactly the tables of the faultless payment, with no second record and
    // no trace of the undone one.
    EXPECT_EQ(tables(d), once);
    ASSERT_EQ(payments().size(), 1u);
    EXPECT_EQ(num(invoice(202), "EFOSSZ"), 1200);
    EXPECT_EQ(num(person("00001"), "PASZBE"), 1700);
  }
}

}  // namespace

// ---------------------------------------------------------------- the payments list

namespace {

// The tables stay open here while another process changes them, as when a clerk has a form on the
// screen. The posting therefore has to read the records again once it holds their locks and
// compare them with what the caller saw.
TEST_F(Payments, APaymentDecidedOnAnInvoiceOrPaymentAnotherWorkstationChangedIsRefusedUnderTheLock) {
  d.add("befizet", {{{"BPART", Value("00001")}, {"BSKOD", Value("S0001")}, {"BEPER", Value(thisYear())},
                     {"BSZLASZ", Value(201)}, {"BOSSZ", Value(500)}, {"BDATUM", Value(today())}}});
  d.remove("szlafej", "ESZLASZ", "201");
  d.invoiceHead(201, thisYear(), "00001", "S0001", "1", 10000, st::Paid, {{"EFOSSZ", Value(500)}});
  open("00001");
  const auto before = tables(d);
  // recheck asks the posting to judge the invoice again under its lock; the tests of plain
  // postings leave it off.
  auto entered = [](double number, double amount) {
    Payment p{number, thisYear(), "00001", "S0001", "Kiss Anna", today(), amount, type::Cash, {}};
    p.recheck = true;
    return p;
  };
  std::string why;
  // Cancelled by a storno after the entry's checks.
  apptest::otherWorkstationChanges("szlafej", 5, invoiceKey(thisYear(), 202), [] { db::fieldPutByName("EJEL", Value(st::Cancelled)); });
  // A refusal returns 0 and gives its reason through the last argument. No record number is 0, so
  // the result cannot be taken for a posted payment.
  EXPECT_EQ(postPayment(entered(202, 5000), nullptr, nullptr, &why), 0);
  EXPECT_EQ(why, "A számlát közben sztornózták vagy helyesbítették egy másik munkahelyen, a befizetést nem rögzítettem!");
  // Paid in part meanwhile: an entry beyond the rest, and the payment of the whole rest seen.
  apptest::otherWorkstationChanges("szlafej", 5, invoiceKey(thisYear(), 201), [] { db::fieldPutByName("EFOSSZ", Value(9500)); });
  const std::string openNow =
      "A számla tartozása közben megváltozott egy másik munkahelyen (tartozás most: 500 Ft), a befizetést nem rögzítettem!";
  why.clear();
  // After the other workstation's change 10000 - 9500 = 500 is open, so 600 is too much.
  EXPECT_EQ(postPayment(entered(201, 600), nullptr, nullptr, &why), 0);
  EXPECT_EQ(why, openNow);
  why.clear();
  // The grid had shown 10000 - 500 = 9500 as the open amount. Paying in full has to find that the
  // rest is no longer this one and must neither post the 9500 nor quietly reduce it to 500.
  EXPECT_FALSE(payInFull(entered(201, 9500), &why));
  EXPECT_EQ(why, openNow);
  // The recorded payment changed meanwhile: neither its change nor its deletion goes through.
  apptest::otherWorkstationChanges("befizet", 0, "", [] { db::fieldPutByName("BOSSZ", Value(700)); });
  // The payment as the clerk saw it: record 1 on invoice 201 with 500. The record now holds 700,
  // and that difference is enough to refuse both the change and the deletion.
  const Previous seen{1, 201, thisYear(), 500};
  const std::string changed =
      "A befizetést közben módosították vagy törölték egy másik munkahelyen, a változtatást nem rögzítettem!";
  why.clear();
  EXPECT_EQ(postPayment(entered(201, 400), &seen, nullptr, &why), 0);
  EXPECT_EQ(why, changed);
  why.clear();
  EXPECT_FALSE(deletePayment(1, &seen, &why));
  EXPECT_EQ(why, changed);
  db::DBCLOSEALL();
  // Only the other workstation's writes are there.
  auto after = tables(d);
  // No record was appended by the refused calls; the values below are those of SetUp, of the start
  // of this test or of the other workstation.
  EXPECT_EQ(after["befizet"].size(), before.at("befizet").size());
  EXPECT_EQ(num(invoice(202), "EJEL"), st::Cancelled);
  EXPECT_EQ(num(invoice(202), "EFOSSZ"), 0);
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 9500);
  EXPECT_EQ(num(person("00001"), "PASZBE"), 500);
  EXPECT_EQ(num(payments()[0], "BOSSZ"), 700);

  // Unchanged since: the same calls post.
  open("00001");
  const Previous now{1, 201, thisYear(), 700};
  // The same kind of call with the current 700 goes through and leaves 9500 - 700 + 600 = 9400
  // paid. The open 600 is then exactly what the next call pays, which makes 10000.
  EXPECT_GT(postPayment(entered(201, 600), &now, nullptr, &why), 0) << "700 back, 600 on: 500 + 700 open";
  EXPECT_TRUE(payInFull(entered(201, 600), &why));
  db::DBCLOSEALL();
  EXPECT_EQ(num(invoice(201), "EFOSSZ"), 10000);
}

// Adds the data and helpers for the payments list: sites, groups and seven payments over three
// past days and tomorrow. The list of everyone comes to 3000 + 1500 + 700 - 400 + 200 = 5000.
class PaymentsList : public Payments {
 protected:
  void SetUp() override {
    // The common data has to exist first, because three of its persons are removed below and made
    // anew in different meal groups.
    Payments::SetUp();
    platform::setPub("pub_graflist", Value(false));
    d.site("01", "Fő telep");
    d.site("02", "Kis telep");
    d.group("001", "Első", "01");
    d.group("002", "Második", "01");
    d.group("003", "Harmadik", "02");
    d.remove("atorzs", "KOD", "00001");
    d.remove("atorzs", "KOD", "00002");
    d.remove("atorzs", "KOD", "00003");
    d.person("00001", "Kiss Anna", "001");
    d.person("00002", "Nagy Béla", "002");
    d.person("00003", "Kiss Péter", "003");
    d.person("00005", "Vas Dani", "009");  // a meal group that is missing
    d.person("00006", "Törölt Tamás", "001", {{"TOROLT", Value("*")}});
    // The numbers are chosen for the totals: person 00001 has two payments in the range and so a
    // subtotal, while the others have one. The 999 of the deleted person and tomorrow's 50 are
    // there to be missed: either of them would spoil the 5000.
    d.payment("00001", 3000, 201, thisYear(), d1, "3");
    d.payment("00001", 1500, 202, thisYear(), d2, "1");
    d.payment("00002", 700, 203, thisYear(), d1, "2");
    d.payment("00003", -400, 204, thisYear(), d3, "3");
    d.payment("00005", 200, 205, thisYear(), d2, "3");
    d.payment("00006", 999, 206, thisYear(), d1, "3");
    d.payment("00001", 50, 207, thisYear(), today().plusDays(1), "3");
  }
  void TearDown() override {
    platform::setPub("pub_graflist", Value());
    Payments::TearDown();
  }
  // One list from the filter form as the task opens it; the form set up by the caller.
  std::vector<std::string> list(const std::function<void(BEFI_LIS&)>& set) {
    // Catches the list's lines instead of letting them be shown. It has to exist before the form
    // prints.
    apptest::CapturedLists captured;
    platform::PrivateFrame frame;
    // The title and the day are memory variables that the task sets before it opens the form. They
    // live in the frame and go with it at the end of the function.
    frame.declare("qfej", Value("Befizetések listája"));
    frame.declare("akt_dig", Value(today()));
    // The person table is opened last and put in the order by code, so it is the selected area
    // when the form is created.
    kerno::NYIT(Value(0), "igenylo", std::nullopt, std::nullopt, true);
    kerno::NYIT(Value(0), "telep", std::nullopt, std::nullopt, true);
    kerno::NYIT(Value(0), "befizet", std::nullopt, std::nullopt, true);
    kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
    db::DBSETORDER(3);
    auto form = std::make_shared<BEFI_LIS>(gui::AppDesktop(), nullptr);
    form->create();
    set(*form);
    form->vege(true);
    form->destroy();
    gui::harness::runUntilIdle();
    // Only a weak reference is kept. The form itself goes when this function returns, and a test
    // can then see whether something still holds its field.
    lookupField = form->partner;
    db::DBCLOSEALL();
    // An empty result means that no list was printed, as when the selection is empty; the cases
    // tell it apart by the message box.
    return captured.lists.empty() ? std::vector<std::string>{} : captured.lists.back();
  }
  // The lines that contain one of the texts.
  static std::vector<std::string> only(const std::vector<std::string>& lines, std::vector<std::string> texts) {
    std::vector<std::string> out;
    for (const auto& l : lines)
      if (std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return l.find(t) != std::string::npos; }))
        out.push_back(l);
    return out;
  }
  // Right-aligned in 14 places, the width of the amount column: "3 000" gets 9 blanks before it.
  // The text must not be longer than 14, since the difference is unsigned.
  static std::string amount(const std::string& digits) { return std::string(14 - digits.size(), ' ') + digits; }

  // Members with initial values, so the dates are ready before SetUp uses them in the payments.
  const platform::Date d1 = today().plusDays(-3), d2 = today().plusDays(-2), d3 = today().plusDays(-1);
  // A lookup field of the last form, held weakly.
  std::weak_ptr<vexa2::kvSLE> lookupField;
};

TEST_F(PaymentsList, TheDefaultsListEveryoneByNameWithPersonSubtotalsAndTheTotalAtTheirColumns) {
  EXPECT_EQ(typeSet(true, true, true), "1,2,3");
  // The comma of the missing type is left at the end of the text, and with no type chosen the text
  // is empty.
  EXPECT_EQ(typeSet(true, false, true), "1,3,");
  EXPECT_EQ(typeSet(false, false, false), "");
  const auto lines = list([](BEFI_LIS&) {});
  const std::string y = "/" + thisYear();
  // The persons come by name, with Kiss Péter before Nagy Béla though his code is higher. A person
  // with a single payment gets no subtotal. The -400 is recorded with type 3 like cash but, being
  // negative, is listed as "Visszakap". Vas Dani is listed although his meal group is missing.
  const std::vector<std::string> want{
      "   <B+>Kiss Anna<B-> (00001)",
      "   " + platform::DTOC(d1) + "    201" + y + "   " + amount("3 000") + "  Befizet",
      "   " + platform::DTOC(d2) + "    202" + y + "   " + amount("1 500") + "  Utalás ",
      "          Személy összesen: " + amount("4 500"),
      "   <B+>Kiss Péter<B-> (00003)",
      "   " + platform::DTOC(d3) + "    204" + y + "   " + amount("-400") + "  Visszakap",
      "   <B+>Nagy Béla<B-> (00002)",
      "   " + platform::DTOC(d1) + "    203" + y + "   " + amount("700") + "  Étk.utalv",
      "   <B+>Vas Dani<B-> (00005)",
      "   " + platform::DTOC(d2) + "    205" + y + "   " + amount("200") + "  Befizet",
      "          Lista összesen:   " + amount("5 000"),
  };
  EXPECT_EQ(only(lines, {"(0000", y, "összesen"}), want);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "   Dátum         Számlaszám      Összeg"), lines.end());
  // The text starts at 37: 3 blanks, 10 for the date, 7 for the number, 5 for the year, 3 blanks
  // and the 9 blanks that fill the amount. It ends at 42, the same place as 28 characters of
  // subtotal label and 14 of amount.
  EXPECT_EQ(want[1].find("3 000"), 28u - 1 + 10) << "the amounts end where the subtotals end";
  EXPECT_TRUE(lookupField.expired()) << "destroyed and let go, the form's lookup fields go with it";
}

TEST_F(PaymentsList, FiltersByPersonTypeDateAndRangeAndAnEmptySelectionIsReported) {
  struct Case {
    const char* what;
    std::function<void(BEFI_LIS&)> set;
    std::vector<std::string> persons;  // the block headings, in order
  };
  // A person code has to be complete, and a deleted person is not listed even when asked for by
  // code. Both date limits belong to the range, but an empty last date selects nothing instead of
  // leaving the range open. In the last case the persons still come by name, so the one of group
  // 003 precedes the one of group 002.
  const std::vector<Case> cases{
      {"one person", [](BEFI_LIS& f) { f.partner->SetData(Value("00002")); }, {"Nagy Béla"}},
      {"deleted person by code", [](BEFI_LIS& f) { f.partner->SetData(Value("00006")); }, {}},
      {"partial code", [](BEFI_LIS& f) { f.partner->SetData(Value("0000 ")); }, {}},
      {"cash only", [](BEFI_LIS& f) {
         f.c1->SetData(Value(false));
         f.c2->SetData(Value(false));
       }, {"Kiss Anna", "Kiss Péter", "Vas Dani"}},
      {"no type", [](BEFI_LIS& f) {
         for (const auto& c : {f.c1, f.c2, f.c3}) c->SetData(Value(false));
       }, {}},
      {"dates on the limits", [this](BEFI_LIS& f) {
         f.tol->SetData(Value(d2));
         f.ig->SetData(Value(d2));
       }, {"Kiss Anna", "Vas Dani"}},
      {"empty last date", [](BEFI_LIS& f) { f.ig->SetData(Value(platform::Date())); }, {}},
      {"site 02", [](BEFI_LIS& f) {
         f.teleptol->SetData(Value("02"));
         f.telepig->SetData(Value("02"));
       }, {"Kiss Péter"}},
      {"groups 002 to 003", [](BEFI_LIS& f) {
         f.csoptol->SetData(Value("002"));
         f.csopig->SetData(Value("003"));
       }, {"Kiss Péter", "Nagy Béla"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown().clear();
    const auto lines = list(c.set);
    std::vector<std::string> persons;
    // A person's heading begins with 3 blanks and the mark for bold, 7 characters in all; the name
    // lies between that and the closing mark.
    for (const auto& l : lines)
      if (l.rfind("   <B+>", 0) == 0) persons.push_back(l.substr(7, l.find("<B->") - 7));
    EXPECT_EQ(persons, c.persons);
    // An empty selection is told in a box, and a list that has persons opens none.
    EXPECT_EQ(boxes.texts(), c.persons.empty() ? std::vector<std::string>{"Nincs listázandó tétel!"}
                                               : std::vector<std::string>{});
  }
}

TEST_F(PaymentsList, TheGroupedAndDateOrdersBreakByDateGroupAndSite) {
  // Chooses one of the orders 2 to 4 in place of the default r1 and keeps the heading and total
  // lines, so that their sequence can be compared as a whole.
  const auto subtotals = [&](int order) {
    const auto lines = list([order](BEFI_LIS& f) {
      f.r1->SetData(Value(false));
      (order == 2 ? f.r2 : order == 3 ? f.r3 : f.r4)->SetData(Value(true));
    });
    return only(lines, {"összesen", "Dátum: ", "Első (", "Második (", "Harmadik ("});
  };
  // In this order the labels begin after 10 blanks; in the orders that show dates, built by the
  // next helper, they begin after 39.
  const auto n = [&](const std::string& label, const std::string& digits) {
    return std::string(10, ' ') + label + amount(digits);
  };
  const auto dd = [&](const std::string& label, const std::string& digits) {
    return std::string(39, ' ') + label + amount(digits);
  };
  // A group line shows twice: in the page header set again and in the list.
  const auto heading = [](platform::Date d) { return "   Dátum: <B+>" + platform::DTOC(d) + "<B->"; };
  auto groupLine = [](const std::string& g, const std::string& code, const std::string& s, const std::string& tph) {
    // The group's name, the gap and the site with its code fill 50 places; the group's code in
    // brackets comes on top of them. For "Első" and "Fő telep (01)" that is 4 + 13, so 33 blanks
    // lie between. The length is taken with LEN and not with size(), as the names have accented
    // letters.
    return g + " (" + code + ")" + std::string(50 - platform::LEN(g + s + " (" + tph + ")"), ' ') + s + " (" + tph + ")";
  };
  // The person whose group is missing comes first, with totals but without a heading line. Site 01
  // then has 4500 + 700 = 5200 and site 02 has -400, which with the 200 makes 5000. A group gets
  // its total even with one payment in it, while a person's total needs at least two.
  EXPECT_EQ(subtotals(2), (std::vector<std::string>{
                              n("Csoport összesen: ", "200"), n("Telep  összesen:  ", "200"),
                              groupLine("Első", "001", "Fő telep", "01"), groupLine("Első", "001", "Fő telep", "01"), n("Személy összesen: ", "4 500"),
                              n("Csoport összesen: ", "4 500"), groupLine("Második", "002", "Fő telep", "01"), groupLine("Második", "002", "Fő telep", "01"),
                              n("Csoport összesen: ", "700"), n("Telep  összesen:  ", "5 200"),
                              groupLine("Harmadik", "003", "Kis telep", "02"), groupLine("Harmadik", "003", "Kis telep", "02"), n("Csoport összesen: ", "-400"),
                              n("Telep  összesen:  ", "-400"), n("Lista összesen:   ", "5 000")}));
  // The first day has 3000 + 700 = 3700 and the second 1500 + 200 = 1700. The third has a single
  // payment of -400 and no total of its own, yet it counts in the 5000.
  EXPECT_EQ(subtotals(3), (std::vector<std::string>{heading(d1), dd(platform::DTOC(d1) + " összesen:", "3 700"),
                                                    heading(d2), dd(platform::DTOC(d2) + " összesen:", "1 700"),
                                                    heading(d3), dd("Lista összesen:     ", "5 000")}));
  // Within a group the rows are broken by date under their headings but have no totals by day; the
  // totals are those of group, site and list, with the same amounts as in the second order.
  EXPECT_EQ(subtotals(4), (std::vector<std::string>{
                              heading(d2), dd("Csoport összesen:   ", "200"), dd("Telep  összesen:    ", "200"),
                              groupLine("Első", "001", "Fő telep", "01"), groupLine("Első", "001", "Fő telep", "01"), heading(d1), heading(d2),
                              dd("Csoport összesen:   ", "4 500"), groupLine("Második", "002", "Fő telep", "01"), groupLine("Második", "002", "Fő telep", "01"),
                              heading(d1), dd("Csoport összesen:   ", "700"), dd("Telep  összesen:    ", "5 200"),
                              groupLine("Harmadik", "003", "Kis telep", "02"), groupLine("Harmadik", "003", "Kis telep", "02"), heading(d3),
                              dd("Csoport összesen:   ", "-400"), dd("Telep  összesen:    ", "-400"),
                              dd("Lista összesen:     ", "5 000")}));
  // A date row: the name padded to 30, the amount in column 60.
  const auto lines = list([](BEFI_LIS& f) {
    f.r1->SetData(Value(false));
    f.r3->SetData(Value(true));
  });
  const std::string row = "      Kiss Anna (00001)" + std::string(21, ' ') + "    201/" + thisYear() + "   " +
                          amount("3 000") + "  Befizet";
  EXPECT_NE(std::find(lines.begin(), lines.end(), row), lines.end());
  // The amount ends at 73, which is where the totals of this order end too: 39 blanks, a label of
  // 20 and an amount of 14.
  EXPECT_EQ(row.find("3 000") + 5, 59u + 14);
}

TEST_F(PaymentsList, TheGraphicListPrintsBlocksSubtotalsAndTheTotal) {
  platform::setPub("pub_graflist", Value(true));
  platform::setPub("pub_prev", Value(true));
  platform::setPub("pub_pshow", Value(false));
  platform::print::setPdfFolder(d.base() + "pdf/");
  {
    // The settings file names the PDF printer as the default one. It is written in a block of its
    // own so that the stream is closed, and its contents on the disk, before READINI reads it
    // below.
    std::ofstream ini(platform::pub<std::string>("inifi"), std::ios::binary);
    ini << "[Printer]\r\nDefaultPrinter=" << platform::print::kPdfPrinterName << "\r\n";
  }
  platform::setPub("oIni", Value(platform::ObjectPtr(vexa2::READINI(platform::pub<std::string>("inifi")))));
  list([](BEFI_LIS&) {});
  // Set back to NIL as soon as the list is printed, so that the later tests of the process do not
  // find this printer and these settings.
  for (const char* name : {"oIni", "pub_pshow", "pub_prev"}) platform::setPub(name, Value());
  platform::print::setPdfFolder("");
  std::string pdf;
  for (const auto& e : std::filesystem::directory_iterator(d.base() + "pdf/"))
    if (e.path().extension() == ".pdf") pdf = e.path().string();
  // Without a file there is nothing to convert; the ASSERT keeps the shell command below from
  // running with an empty name.
  ASSERT_FALSE(pdf.empty());
  // The check needs the pdftotext program on the machine; where it is missing, the command's exit
  // code fails the test here and not in the comparisons below.
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + pdf + ".txt'").c_str()), 0);
  std::ifstream in(pdf + ".txt");
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // The layout is not compared, only that the heading, a name, its subtotal, the refund's type, an
  // invoice number and the total can be read as text in the PDF.
  for (const std::string& s : {std::string("Befizetések listája"), std::string("Kiss Anna"), std::string("(00001)"),
                               std::string("Személy összesen:"), std::string("4 500"), std::string("Visszakap"),
                               std::string("Lista összesen:"), std::string("5 000"), "201/" + thisYear()})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  // The person marked deleted has a payment in the range, but stays out of the printed list as out
  // of the text one.
  EXPECT_EQ(text.find("Törölt"), std::string::npos);
}

}  // namespace
