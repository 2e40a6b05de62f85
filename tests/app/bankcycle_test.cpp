// The direct-debit cycle through the menu tasks, in both bank formats: a charging run
// leaves the items, the hand-over writes the file, the bank's return made from that very
// file (one debit rejected) is taken over, listed and posted, and the next charging run
// treats the rejected debit by its first fate (OTP sends it again, giro leaves it to cash).
// The return is built here from the record layouts, position by position.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/bank/atadotp.h"
#include "app/bank/debitfile.h"
#include "app/bank/elutkarb.h"
#include "app/bank/returnfile.h"
#include "app/payments/posting.h"
#include "bankcyclefixture.h"

namespace {

using namespace bankcycle;

// The cycle's cases, each run in both formats.
class BankCycleCase : public BankCycle {
 protected:
  using BankCycle::BankCycle;
  void chargeProduceTakeOverListPostAndChargeAgain();
  void aStornoAtTheBankIsCollectedOnceAndBookedOnce();
  void debitsCollectedBeforeThePrintingWaitForIt();
  void everyOrderOfEventsCollectsOnceAndBooksOnce();
  void twoFilesOfOneDayAreEachAnsweredAndBookedOnce();
  void aDeskPaymentWhileTheDebitIsAtTheBankIsAskedAndItsOverpaymentTold();
  void aRefusedDebitIsListedAsWhatReallyBecomesOfIt();
  void aStrangersReturnOfTheSameDayIsRefusedBeforeAndAfterOurs();
  void eachFileOfADayKeepsItsOwnCopyAndIsAnsweredByItsOwnIdentification();
  void aDebitCollectedInPartIsBookedOnItsInvoiceAndTheRestIsOwedAndSentAgain();
  void aDeskPaymentOnAReplacementWhoseForerunnersDebitIsAtTheBankIsAsked();
  void aFormatChangeWithAFileAtTheBankIsAskedAndItsReturnToldAsTheOtherFormats();
  void aReturnOfASharedIdentificationTakenOverAgainIsRefusedNamingItself();
  void aFileWhoseCopyIsGoneIsHeldAgainstItsRecords();
  void aValueNoFieldCanHoldInAnItemKeptBackIsToldBeforeThePostingWritesAnything();
  // Two files handed over on the test's day, of March's and of April's invoices: their records.
  std::pair<std::vector<std::string>, std::vector<std::string>> twoFilesOfTheDay() {
    charge(3, &Payer::march);
    apptest::issuePreparedInvoices();
    std::vector<std::string> first = recordsOf(produce());
    charge(4, &Payer::march);
    apptest::issuePreparedInvoices();
    return {std::move(first), recordsOf(produce())};
  }
  // The desk's payment of the person's invoice.
  void payAtDesk(const Payer& p, const Row& invoice, double amount) {
    dorvanw::payments::Payment pay{num(invoice, "ESZLASZ"), text(invoice, "EPER"), p.code, p.addressee,
                                   p.name, platform::DATE(), amount};
    for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
    ASSERT_NE(dorvanw::payments::postPayment(pay), 0);
    db::DBCLOSEALL();
  }
  // The fate menu's rows as it opens, then closed.
  std::vector<std::string> fateRows(const std::string& picture = {}) {
    std::vector<std::string> rows;
    steps->addWhen(apptest::isOpen<dorvanw::bank::OTP_UJRA>, [&rows, picture] {
      auto form = apptest::window<dorvanw::bank::OTP_UJRA>();
      if (!picture.empty()) apptest::shot(*form, picture);
      // (The grid's rows on the screen, those that show a debit.)
      for (int row = 1; row <= form->broz->rowCount(); ++row) {
        if (platform::ALLTRIM(form->broz->cellText(row, 1)).empty()) break;
        std::string cells;
        for (int col = 1; col <= 5; ++col) cells += platform::ALLTRIM(form->broz->cellText(row, col)) + "|";
        rows.push_back(cells);
      }
      form->g_meg->Activate().eval();
    });
    steps->start();
    platform::evalText("elut_karb()");
    steps->release();
    platform::gui::harness::runUntilIdle(50);
    steps = apptest::Steps::make(true);
    return rows;
  }
};

// The refused March debit of Béla. Marked to go again but paid at the desk meanwhile, it is
// neither sent nor announced as sent: the run's list says it was paid. Left to cash by a
// charging run, the fate menu still has it, for what the invoice still owes, until it is
// paid; marked there to go again, the next run sends that.
void BankCycleCase::aRefusedDebitIsListedAsWhatReallyBecomesOfIt() {
  const char* table = otp() ? "elutasit" : "elutgiro";
  const auto mark = [&](bool again) {
    kerno::NYIT(Value(0), table);
    kerno::REC_LOCK();
    db::fieldPutByName(otp() ? "OT11" : "HIBAK", otp() ? Value(again ? 0 : 1) : Value(again ? "00" : "AA"));
    db::DBCOMMIT();
    db::DBCLOSEALL();
  };
  const auto debitsOf = [&](double amount) {
    const auto items = d().rows(otp() ? "otp_tet" : "gir_tet");
    return std::count_if(items.begin(), items.end(), [&](const Row& r) {
      return platform::VAL(text(r, otp() ? "OT3" : "TFT")).numOr(0) == amount &&
             (otp() ? text(r, "OT7") == refused().account : text(r, "TAZON") == refused().code);
    });
  };
  const auto refusedMarch = [&] {
    charge(3, &Payer::march);
    apptest::issuePreparedInvoices();
    takeOver(bankReturn(recordsOf(produce())));
    post();
    return only(d().rows("szlafej"), "EKAZON", refused().code);
  };
  {
    SCOPED_TRACE("marked to go again, paid at the desk");
    const Row march = refusedMarch();
    mark(true);
    payAtDesk(refused(), march, refused().march);
    charge(4, &Payer::april);
    EXPECT_EQ(linesWith("Elutasitott terhelés újra küldése a banknak"), 0);
    EXPECT_EQ(linesWith("Elutasitott terhelés: időközben kifizetve, nem küldöm újra a banknak"), 1);
    EXPECT_EQ(debitsOf(refused().march), 0);
  }
  fresh();
  {
    SCOPED_TRACE("left to cash, paid in part");
    const Row march = refusedMarch();
    mark(false);
    charge(4, &Payer::april);
    EXPECT_EQ(linesWith("Elutasitott terhelés befizetése készpénzzel"), 1);
    EXPECT_TRUE(d().rows(table).empty());
    apptest::issuePreparedInvoices();
    payAtDesk(refused(), march, 300);
    const auto rows = fateRows(otp() ? "OtpFateOfADebitLeftToCash" : "GiroFateOfADebitLeftToCash");
    ASSERT_EQ(rows.size(), 1u) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(rows[0], "Nagy Béla|" + (otp() ? platform::LEFT(refused().payerId, 20) : refused().code) + "|700|" +
                           dorvanw::bank::kLeftToCashBefore + "|" + dorvanw::bank::kPayInCash + "|");
    mark(true);
    d().workMonth(2026, 5);
    charge(5, &Payer::april);
    EXPECT_EQ(linesWith("Elutasitott terhelés újra küldése a banknak"), 1);
    EXPECT_EQ(debitsOf(700), 1);
    EXPECT_TRUE(fateRows().empty()) << "sent again, it is not left to cash";
    EXPECT_EQ(boxes.texts().back(), "Nincs elutasított tététel!");
  }
}

// Two files made on one day, of the same items (March's and April's fixed fees): the second
// numbers its items on from the first and, in the OTP format, takes the day's next number in
// its name; the hand-over names the first, still unanswered. Both returns are taken over
// (the OTP ones under one name, the giro ones under one identification) and every collected
// debit is booked once; a return taken over once more is refused, naming it and its day.
void BankCycleCase::twoFilesOfOneDayAreEachAnsweredAndBookedOnce() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> first = recordsOf(produce());
  ASSERT_EQ(first.size(), 5u);
  charge(4, &Payer::march);
  apptest::issuePreparedInvoices();
  const size_t told = boxes.texts().size();
  apptest::handOver(*steps, kFileDate, kDebitDate);
  const std::string name = otp() ? "U1234567.062" : "Giro0406.csb";
  const std::vector<std::string> second = recordsOf(platform::sys::readFile(d().data() + name).value_or(""));
  ASSERT_EQ(second.size(), 5u) << name;
  EXPECT_NE(second, first);
  for (size_t i = 1; i + 1 < second.size(); ++i)
    EXPECT_EQ(platform::VAL(second[i].substr(otp() ? 5 : 2, otp() ? 7 : 6)).numOr(0), double(i + 3)) << "numbered on";
  bool namedFirst = false;
  for (size_t k = told; k < boxes.texts().size(); ++k)
    namedFirst = namedFirst || boxes.texts()[k].find(std::string("már átadott ") + (otp() ? "OTP-s" : "GIRO") +
                                                     " állomány, amelyre még nem jött visszaigazolás: " +
                                                     // (The giro file took the first's name: it was kept under one of its own.)
                                                     (otp() ? "U1234567.061 (3 terhelés)"
                                                            : "Giro0406.csb (3 terhelés, most Giro0406_20260406.csb néven)")) !=
                                   std::string::npos;
  EXPECT_TRUE(namedFirst) << ::testing::PrintToString(boxes.texts());

  takeOver(bankReturn(first), "R1.TXT");
  post();
  takeOver(bankReturn(second), "R1.TXT");
  post();
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  // Each invoice but the refused payer's two is paid once, by its own debit.
  for (const Row& i : d().rows("szlafej")) {
    const bool refusedOne = text(i, "EKAZON") == refused().code;
    EXPECT_EQ(num(i, "EFOSSZ"), refusedOne ? 0 : num(i, "ESZOSSZ")) << num(i, "ESZLASZ");
  }
  EXPECT_EQ(d().rows("befizet").size(), 4u);
  for (const Payer& p : kPayers) EXPECT_EQ(debitStateOf(p), &p == &refused() ? "EE" : "BB") << p.name;

  // The second return once more: refused, naming the return taken over and its day.
  const std::string folder = d().base() + "bankrol/";
  ASSERT_TRUE(platform::sys::writeFile(folder + "MASIK.TXT", bankReturn(second)));
  const std::string again = otp() ? dorvanw::bank::takeOverOtp(folder + "MASIK.TXT", "MASIK.TXT", kFileDate)
                                  : dorvanw::bank::takeOverGiro(folder + "MASIK.TXT");
  EXPECT_NE(again.find("már fel lett dolgozva"), std::string::npos) << again;
  EXPECT_NE(again.find("R1.TXT ("), std::string::npos) << again;
}

// A payment at the desk of an invoice whose debit is at the bank is asked first, naming the
// file and its day (No: nothing is paid); taken, the posting of the collected debit tells
// the invoice paid above its total and where the overpayment stands.
void BankCycleCase::aDeskPaymentWhileTheDebitIsAtTheBankIsAskedAndItsOverpaymentTold() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> sent = recordsOf(produce());
  const Payer& anna = kPayers[0];
  const Row invoice = only(d().rows("szlafej"), "EKAZON", anna.code);
  const std::string question =
      dorvanw::bank::paymentWhileAtBankQuestion({num(invoice, "ESZLASZ"), text(invoice, "EPER")}, 200);
  EXPECT_NE(question.find(std::string("a banknál van: 1500 Ft a(z) ") + (otp() ? "U1234567.061" : "Giro0406.csb") +
                          " állományban (2026.04.06)"),
            std::string::npos)
      << question;
  dorvanw::payments::Payment pay{num(invoice, "ESZLASZ"), text(invoice, "EPER"), anna.code, anna.addressee,
                                 anna.name, platform::DATE(), 200};
  for (const char* t : {"befizet", "szlafej", "atorzs"}) kerno::NYIT(Value(0), t);
  ASSERT_NE(dorvanw::payments::postPayment(pay), 0);
  db::DBCLOSEALL();
  takeOver(bankReturn(sent));
  post();
  // Told whole, within what the preview shows side by side.
  EXPECT_NE(listedText().find("túlfizetés: a számlára a terhelés mellett már befizettek (200 Ft); a többlet (200 Ft)"),
            std::string::npos)
      << ::testing::PrintToString(lists.lists.back());
  EXPECT_LE(widestLine(), 84u) << ::testing::PrintToString(lists.lists.back());
}

void BankCycleCase::chargeProduceTakeOverListPostAndChargeAgain() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const auto march = d().rows("szlafej");
  ASSERT_EQ(march.size(), 3u);

  // The file holds the run's items byte for byte, and the tables are emptied for the next set.
  const std::string file = produce();
  const std::vector<std::string> sent = expectedFile();
  EXPECT_EQ(recordsOf(file), sent);
  EXPECT_TRUE(d().rows(otp() ? "otp_tet" : "gir_tet").empty());

  takeOver(bankReturn(sent));
  ASSERT_EQ(d().rows(otp() ? "otp_vit" : "gir_vit").size(), 3u);
  ASSERT_EQ(d().rows("vnyilv").size(), 1u);

  // The confirmation list: each debit with the bank's answer, the refused one with its reason.
  const size_t listed = lists.lists.size();
  platform::evalText("otplis()");
  ASSERT_EQ(lists.lists.size(), listed + 1);
  for (const Payer& p : kPayers) {
    const std::string amount = platform::STR(p.march, otp() ? 14 : 10);
    if (&p == &refused() && !otp()) {
      // The giro line would pass what the preview shows side by side: the reason stands below.
      EXPECT_EQ(linesWith(amount + "<C->"), 1) << p.name;
      EXPECT_EQ(linesWith("<C+>      Fedezethiány<C->"), 1) << p.name;
    } else {
      EXPECT_EQ(linesWith(amount + " " + (&p == &refused() ? "Fedezethiány" : "OK")), 1) << p.name;
    }
  }

  boxes.answer(1);  // "Indulhat a beépítés"
  platform::evalText("otpepit()");
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  ASSERT_EQ(lists.lists.size(), listed + 2) << "the posting list";
  EXPECT_EQ(linesWith("Fedezethiány"), 1);
  // The row after the refused one says what becomes of it, and nothing more: no person, no amount.
  EXPECT_EQ(linesWith("sorsa: "), 1);
  EXPECT_EQ(linesWith("()"), 0) << ::testing::PrintToString(lists.lists.back());
  EXPECT_EQ(linesWith("0 sorsa"), 0) << ::testing::PrintToString(lists.lists.back());
  EXPECT_LE(widestLine(), 84u) << ::testing::PrintToString(lists.lists.back());

  // Paid debits: invoice paid, the person's paid sum and count, one bank payment each.
  const auto invoices = d().rows("szlafej");
  const auto persons = d().rows("atorzs");
  const auto payments = d().rows("befizet");
  ASSERT_EQ(payments.size(), 2u);
  for (const Payer& p : kPayers) {
    SCOPED_TRACE(p.name);
    const Row invoice = only(invoices, "EKAZON", p.code);
    const Row person = only(persons, "KOD", p.code);
    EXPECT_EQ(num(invoice, "ESZOSSZ"), p.march);
    EXPECT_EQ(num(person, "PASZKI"), p.march);
    if (&p == &refused()) {
      EXPECT_EQ(num(invoice, "EJEL"), 2);
      EXPECT_EQ(num(invoice, "EFOSSZ"), 0);
      EXPECT_EQ(num(person, "PASZBE"), 0);
      EXPECT_EQ(num(person, "PADBBE"), 0);
      continue;
    }
    EXPECT_EQ(num(invoice, "EJEL"), 5);
    EXPECT_EQ(num(invoice, "EFOSSZ"), p.march);
    EXPECT_EQ(invoice.at("EUTDAT").date(), kDebitDate);
    EXPECT_EQ(num(person, "PASZBE"), p.march);
    EXPECT_EQ(num(person, "PADBBE"), 1);
    const Row payment = only(payments, "BPART", p.code);
    EXPECT_EQ(num(payment, "BSZLASZ"), num(invoice, "ESZLASZ"));
    EXPECT_EQ(text(payment, "BEPER"), "2026");
    EXPECT_EQ(payment.at("BDATUM").date(), kDebitDate);
    EXPECT_EQ(num(payment, "BOSSZ"), p.march);
    EXPECT_EQ(text(payment, "BTIPUS"), "1");
    EXPECT_EQ(text(payment, "BSKOD"), p.addressee);
    EXPECT_EQ(text(payment, "NEV"), p.name);
  }

  // The refused debit waits with its reason and its first fate.
  const auto rejected = d().rows(otp() ? "elutasit" : "elutgiro");
  ASSERT_EQ(rejected.size(), 1u);
  if (otp()) {
    EXPECT_EQ(num(rejected[0], "OT3"), refused().march);
    EXPECT_EQ(text(rejected[0], "OT6") + text(rejected[0], "OT14"), refused().payerId);
    EXPECT_EQ(text(rejected[0], "OT7"), refused().account);
    EXPECT_EQ(text(rejected[0], "OT8"), refused().name);
    EXPECT_EQ(text(rejected[0], "OT13"), "Fedezethiány");
    EXPECT_EQ(num(rejected[0], "OT11"), 0) << "sent again";
  } else {
    EXPECT_EQ(text(rejected[0], "TAZON"), refused().code);
    EXPECT_EQ(platform::VAL(text(rejected[0], "TFT")).numOr(0), refused().march);
    EXPECT_EQ(text(rejected[0], "TMAS4"), "Fedezethiány");
    EXPECT_EQ(text(rejected[0], "HIBAK"), "13") << "paid in cash";
  }

  // The next month: the run's own items, then the refused debit by its fate.
  charge(4, &Payer::april);
  const auto items = d().rows(otp() ? "otp_tet" : "gir_tet");
  EXPECT_TRUE(d().rows(otp() ? "elutasit" : "elutgiro").empty());
  ASSERT_EQ(items.size(), otp() ? 4u : 3u);
  // Each item's serial in the table is its debit record's number (March made 1-3); the file
  // numbers them again.
  const int made = int(kPayers.size());
  for (size_t i = 0; i < kPayers.size(); ++i)
    EXPECT_EQ(itemRow(items[i]), itemRecord(made + int(i + 1), kPayers[i], kPayers[i].april, platform::DATE()));
  // The refused March debit: sent again in OTP (a new item), owed in giro (paid in cash).
  EXPECT_EQ(debitStateOf(refused()), otp() ? "UVV" : "EV");
  if (otp()) {
    EXPECT_EQ(itemRow(items[3]), itemRecord(2 * made + 1, refused(), refused().march, {}))
        << "the refused debit as it went out";
    EXPECT_EQ(linesWith("Elutasitott terhelés újra küldése a banknak"), 1);
  } else {
    EXPECT_EQ(linesWith("Elutasitott terhelés befizetése készpénzzel"), 1);
    EXPECT_EQ(linesWith(" Fizetendő: " + platform::STR(refused().march, 10)), 1);
  }
  EXPECT_EQ(num(only(d().rows("atorzs"), "KOD", refused().code), "PASZKI"), refused().march + refused().april);

  // The next file carries them all to the bank, the debit sent again last.
  const auto next = recordsOf(produce());
  ASSERT_EQ(next.size(), items.size() + 2);
  if (otp()) {
    // Made on the first file's day, the file numbers its items on from the first's three.
    EXPECT_EQ(next[4], platform::cp852::encodeLossy(itemRecord(3 + 4, refused(), refused().march, kDebitDate)));
  }
}

// March is charged, printed and its file handed to the bank; Anna's invoice is cancelled and
// charged again while its debit is at the bank. The new invoice is kept out of the next file;
// the bank's return comes before the new invoice is printed: Anna's debit is not booked on
// an invoice not printed and not lost; after the printing the next posting books it on the
// new invoice. Every debit is collected once and booked once.
void BankCycleCase::aStornoAtTheBankIsCollectedOnceAndBookedOnce() {
  const Payer& anna = kPayers[0];
  const Payer& cili = kPayers[2];
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::string file = produce();
  const std::vector<std::string> sent = recordsOf(file);
  ASSERT_EQ(sent.size(), 5u) << file;

  cancel(anna.code);
  // The month charged again: only Anna's lines are open again.
  charge(3, &Payer::march, false);
  ASSERT_EQ(d().rows(otp() ? "otp_tet" : "gir_tet").size(), 1u) << "the run's item for the new invoice";
  ASSERT_EQ(invoicesOf(anna.code).size(), 3u);
  const Row replacement = invoicesOf(anna.code).back();
  ASSERT_EQ(num(replacement, "EJEL"), 1);
  const std::string newName = platform::ALLTRIM(platform::STR(num(replacement, "ESZLASZ"), 10)) + "/2026";
  const std::string oldName = platform::ALLTRIM(platform::STR(num(invoicesOf(anna.code)[0], "ESZLASZ"), 10)) + "/2026";

  // The next file would debit Anna a second time for March: her debit at the bank pays it.
  const std::string name = otp() ? "U1234567.061" : "Giro0406.csb";
  std::filesystem::remove(d().data() + name);
  apptest::handOver(*steps, kFileDate, kDebitDate);
  EXPECT_FALSE(std::filesystem::exists(d().data() + name));
  ASSERT_FALSE(boxes.texts().empty());
  EXPECT_EQ(boxes.texts().back(), "Nincs a banknak átadandó terhelés!\r\r" + anna.code + " " + anna.name + ": a " +
                                      newName + " számla (1500 Ft) terhelését a sztornózott " + oldName +
                                      " számla banknál lévő terhelése (1500 Ft) fizeti, ezért nem került az "
                                      "állományba.");

  // The return of the first file before the new invoice is printed.
  takeOver(bankReturn(sent));
  post();
  const auto waiting = d().rows(otp() ? "otp_vit" : "gir_vit");
  ASSERT_EQ(waiting.size(), 1u) << "Anna's collected debit waits";
  // (A remark longer than the preview shows side by side stands on lines of its own.)
  EXPECT_NE(listedText().find("nincs beépítve: a sztornózott " + oldName + " helyett: a " + newName +
                              " számla még nincs kinyomtatva"),
            std::string::npos)
      << ::testing::PrintToString(lists.lists.back());
  EXPECT_EQ(linesWith("nem találom"), 0);
  ASSERT_FALSE(boxes.texts().empty());
  EXPECT_NE(boxes.texts().back().find("1 beszedett terhelést nem építettem be"), std::string::npos)
      << boxes.texts().back();
  EXPECT_EQ(d().rows("befizet").size(), 1u) << "Cili's";

  apptest::issuePreparedInvoices();
  post();
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  EXPECT_EQ(linesWith("OK, a sztornózott " + oldName + " helyett a " + newName + " számlára"), 1);
  const auto payments = d().rows("befizet");
  ASSERT_EQ(payments.size(), 2u);
  for (const Payer* p : {&anna, &cili}) {
    SCOPED_TRACE(p->name);
    const Row payment = only(payments, "BPART", p->code);
    const Row paid = invoicesOf(p->code).back();
    EXPECT_EQ(num(payment, "BOSSZ"), p->march);
    EXPECT_EQ(num(payment, "BSZLASZ"), num(paid, "ESZLASZ"));
    EXPECT_EQ(num(paid, "EJEL"), 5);
    EXPECT_EQ(num(paid, "EFOSSZ"), p->march);
    const Row person = only(d().rows("atorzs"), "KOD", p->code);
    EXPECT_EQ(num(person, "PASZBE"), p->march) << "booked once";
    EXPECT_EQ(num(person, "PASZKI"), p->march) << "invoiced once, net of the storno";
  }
  EXPECT_EQ(num(invoicesOf(anna.code)[0], "EFOSSZ"), 0) << "the cancelled invoice keeps nothing";
}

// The file written before the invoices are printed, its return taken over and posted before
// too: the collected debits are not dropped but wait, and the list says why; the posting
// after the printing books them.
void BankCycleCase::debitsCollectedBeforeThePrintingWaitForIt() {
  charge(3, &Payer::march);
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_EQ(sent.size(), 5u);
  takeOver(bankReturn(sent));
  post();
  EXPECT_EQ(d().rows(otp() ? "otp_vit" : "gir_vit").size(), 2u);
  // What waits keeps the return's file and date, for the next posting's list.
  if (otp())
    for (const Row& r : d().rows("otp_vit")) {
      EXPECT_EQ(text(r, "OVINEV"), "VALASZ.TXT");
      EXPECT_EQ(r.at("ODAT").date(), kFileDate);
    }
  EXPECT_TRUE(d().rows("befizet").empty());
  EXPECT_EQ(linesWith("nincs beépítve: a számla még nincs kinyomtatva ("), 2);
  EXPECT_EQ(linesWith("nem találom"), 0);
  EXPECT_EQ(d().rows(otp() ? "elutasit" : "elutgiro").size(), 1u) << "the refusal is copied once";
  // The refused debit is no longer at the bank: a storno of its invoice need not wait for it.
  EXPECT_EQ(debitStateOf(refused()), "E");
  EXPECT_EQ(debitStateOf(kPayers[0]), "A") << "still waiting to be booked";

  apptest::issuePreparedInvoices();
  post();
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  EXPECT_EQ(d().rows(otp() ? "elutasit" : "elutgiro").size(), 1u);
  const auto payments = d().rows("befizet");
  ASSERT_EQ(payments.size(), 2u);
  for (const Payer& p : kPayers) {
    if (&p == &refused()) continue;
    EXPECT_EQ(num(only(payments, "BPART", p.code), "BOSSZ"), p.march) << p.name;
    EXPECT_EQ(num(only(d().rows("atorzs"), "KOD", p.code), "PASZBE"), p.march) << p.name;
  }
}

// Anna's March invoice, printed, is cancelled and charged again; the hand-overs, the printing
// and the bank's return of the first file come in every order a kitchen may take them
// (F file, S storno, C charging again, P printing, R return taken over and posted), once with
// the replacement cancelled and charged again in turn. Whatever the order, Anna is debited
// once for March, the money is booked once, on the invoice that replaced the cancelled ones,
// and nothing waits in the return table. The steps left out of
// an order come after it: the printing, a posting of what waits, the second file.
void BankCycleCase::everyOrderOfEventsCollectsOnceAndBooksOnce() {
  const Payer& anna = kPayers[0];
  const std::string name = otp() ? "U1234567.061" : "Giro0406.csb";
  for (const std::string order : {"SCFPR", "FSCFPR", "FSCFRP", "FSCPFR", "FSCPRF", "FSCRPF", "FSCRFP", "FSRCFP",
                                  "FSRCPF", "FSCPRSCF"}) {
    SCOPED_TRACE(order);
    fresh();
    charge(3, &Payer::march);
    apptest::issuePreparedInvoices();
    std::vector<std::string> files;
    bool printed = true;
    const auto step = [&](char e) {
      switch (e) {
        case 'F':
          apptest::handOver(*steps, kFileDate, kDebitDate);
          if (std::filesystem::exists(d().data() + name)) {
            files.push_back(platform::sys::readFile(d().data() + name).value_or(""));
            std::filesystem::remove(d().data() + name);
          } else {
            files.emplace_back();
          }
          break;
        case 'S':
          cancel(anna.code);
          // The first storno after the file names the file that took the debit.
          if (files.size() == 1 && std::count(order.begin(), order.end(), 'S') == 1) {
            EXPECT_NE(asked.find("a banknak átadott " + name + " állomány (2026.04.06) tartalmazza"), std::string::npos)
                << asked;
          }
          break;
        case 'C':
          charge(3, &Payer::march, false);
          printed = false;
          break;
        case 'P':
          apptest::issuePreparedInvoices();
          printed = true;
          break;
        case 'R':
          ASSERT_FALSE(files.empty());
          takeOver(bankReturn(recordsOf(files.front())));
          post();
          break;
      }
    };
    for (const char e : order) step(e);
    if (!printed) step('P');
    if (!d().rows(otp() ? "otp_vit" : "gir_vit").empty()) post();
    if (files.size() < 2) step('F');

    double debited = 0;
    for (const std::string& f : files) debited += debitedIn(f, anna);
    EXPECT_EQ(debited, anna.march) << "debited once";
    EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
    const auto invoices = invoicesOf(anna.code);
    const auto stornos = std::count(order.begin(), order.end(), 'S');
    ASSERT_EQ(invoices.size(), size_t(1 + 2 * stornos));
    const Row& replacement = invoices.back();
    for (const Row& r : invoices)
      if (num(r, "EJEL") == 3) { EXPECT_EQ(num(r, "EFOSSZ"), 0) << "a cancelled invoice keeps nothing"; }
    EXPECT_EQ(num(replacement, "EJEL"), 5);
    EXPECT_EQ(num(replacement, "EFOSSZ"), anna.march);
    double booked = 0;
    for (const Row& b : d().rows("befizet"))
      if (text(b, "BPART") == anna.code) {
        booked += num(b, "BOSSZ");
        EXPECT_EQ(num(b, "BSZLASZ"), num(replacement, "ESZLASZ"));
      }
    EXPECT_EQ(booked, anna.march) << "booked once";
    const Row person = only(d().rows("atorzs"), "KOD", anna.code);
    EXPECT_EQ(num(person, "PASZBE"), anna.march);
    EXPECT_EQ(num(person, "PADBBE"), 1);
    EXPECT_EQ(num(person, "PASZKI"), anna.march);
  }
}

// Another site of the institution keeps its own data folder, shares the bank's download
// folder and hands over on the same day: its return is held against our file item by item
// (serial, payer, amount) and refused, naming what does not match, before anything is written, whether it comes before our own return or
// after it; our own return is taken over and booked whole.
void BankCycleCase::aStrangersReturnOfTheSameDayIsRefusedBeforeAndAfterOurs() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_EQ(sent.size(), 5u);
  struct Stranger {
    const char* what;
    std::string bytes, names;
  };
  std::vector<Stranger> strangers{
      {"another kitchen's amount and payer", bankReturn(withStranger(withAmount(sent, 1, 9000), 3)), "1. tétele"},
      {"another kitchen's payer", bankReturn(withStranger(sent, 2)), "2. tétele"},
      {"one of our items of another amount", bankReturn(withAmount(sent, 3, 700)), "3. tétele"}};
  const auto refusedAll = [&](const char* when) {
    for (const Stranger& s : strangers) {
      SCOPED_TRACE(std::string(when) + ": " + s.what);
      const size_t registered = d().rows("vnyilv").size();
      const std::string told = tryTakeOver(s.bytes, "MASIK.TXT");
      EXPECT_NE(told.find(dorvanw::bank::kNoHandedFileText), std::string::npos) << told;
      EXPECT_NE(told.find(s.names), std::string::npos) << told;
      EXPECT_NE(told.find(otp() ? "U1234567.061" : "Giro0406.csb"), std::string::npos) << told;
      EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
      EXPECT_EQ(d().rows("vnyilv").size(), registered);
    }
  };
  refusedAll("before ours");
  takeOver(bankReturn(sent), "R1.TXT");
  post();
  EXPECT_EQ(d().rows("befizet").size(), 2u);
  for (const Payer& p : kPayers) EXPECT_EQ(debitStateOf(p), &p == &refused() ? "E" : "B") << p.name;
  refusedAll("after ours");
  EXPECT_EQ(d().rows("befizet").size(), 2u);
}

// Two files handed over on one day: each keeps its own copy (the copy task can make either
// again), a giro file carries its own suffix in its identification, and each return is
// taken over by it even when the bank numbers its answer's items from 1.
void BankCycleCase::eachFileOfADayKeepsItsOwnCopyAndIsAnsweredByItsOwnIdentification() {
  const auto [first, second] = twoFilesOfTheDay();
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 5u);
  if (!otp()) {
    EXPECT_EQ(first[0].substr(22, 12), "202604060000");
    EXPECT_EQ(second[0].substr(22, 12), "202604060001");
  }
  for (const auto& [ofDay, records] : {std::pair{1, &first}, std::pair{2, &second}}) {
    const std::string store = std::string(otp() ? "otpm0406" : "giro0406") + (ofDay > 1 ? "_2" : "") + ".dbf";
    const std::vector<std::string> rows = dorvanw::bank::readCopyStore(d().data() + store).value();
    ASSERT_EQ(rows.size(), records->size()) << store;
    for (size_t k = 0; k < rows.size(); ++k)
      EXPECT_EQ(platform::TRIM(rows[k]), platform::TRIM(platform::cp852::decode((*records)[k]))) << store << " " << k;
    EXPECT_EQ(dorvanw::bank::handedOverOf(rows, store, otp()).name,
              otp() ? "U1234567.06" + std::to_string(ofDay) : std::string("Giro0406.csb"));
  }
  // The bank numbers each answer's items from 1.
  const auto fromOne = [&](std::vector<std::string> records) {
    for (size_t k = 1; k + 1 < records.size(); ++k)
      records[k].replace(otp() ? 5 : 2, otp() ? 7 : 6, zero(double(k), otp() ? 7 : 6));
    return records;
  };
  takeOver(bankReturn(fromOne(second)), "R2.TXT");
  post();
  // Numbered from 1, the OTP answers of two files of the same items are one content: the
  // first taken answers the first file, the second is a copy of it unless the clerk says it
  // is the other file's answer (a giro answer's identification names its file).
  if (otp()) boxes.answer(1);
  takeOver(bankReturn(fromOne(first)), "R1.TXT");
  post();
  for (const Row& i : d().rows("szlafej")) {
    const bool refusedOne = text(i, "EKAZON") == refused().code;
    EXPECT_EQ(num(i, "EFOSSZ"), refusedOne ? 0 : num(i, "ESZOSSZ")) << num(i, "ESZLASZ");
  }
  EXPECT_EQ(d().rows("befizet").size(), 4u);
}

// Giro files of one day from before each took its own suffix share the day's "0000"
// identification, and so do their returns: a return taken over once more is refused naming
// the return that answered the same file, not the day's first.
void BankCycleCase::aReturnOfASharedIdentificationTakenOverAgainIsRefusedNamingItself() {
  auto [first, second] = twoFilesOfTheDay();
  ASSERT_EQ(second.size(), 5u);
  // As the older hand-over wrote it: the day's identification without a suffix.
  second[0].replace(22, 12, "202604060000");
  const std::string store = d().data() + "giro0406_2.dbf";
  std::vector<std::string> rows = dorvanw::bank::readCopyStore(store).value();
  ASSERT_EQ(rows.size(), 5u);
  rows[0].replace(22, 12, "202604060000");
  ASSERT_TRUE(dorvanw::bank::writeCopyStore(store, false, rows));
  takeOver(bankReturn(first), "R1.TXT");
  post();
  takeOver(bankReturn(second), "R2.TXT");
  post();
  EXPECT_EQ(d().rows("befizet").size(), 4u);
  const std::string again = tryTakeOver(bankReturn(second), "MASIK.TXT");
  EXPECT_NE(again.find("már fel lett dolgozva"), std::string::npos) << again;
  EXPECT_NE(again.find("A korábban átvett visszaigazolás: R2.TXT ("), std::string::npos) << again;
  EXPECT_EQ(d().rows("befizet").size(), 4u);
}

// A file whose copy is gone (a data folder cleaned up by hand) is known by its debit records:
// another's return of the day is refused naming the item that is not ours, our own is taken
// over and booked.
void BankCycleCase::aFileWhoseCopyIsGoneIsHeldAgainstItsRecords() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_TRUE(std::filesystem::remove(d().data() + (otp() ? "otpm0406.dbf" : "giro0406.dbf")));
  const std::string told = tryTakeOver(bankReturn(withStranger(sent, 2)), "MASIK.TXT");
  EXPECT_NE(told.find(dorvanw::bank::kNoHandedFileText), std::string::npos) << told;
  EXPECT_NE(told.find("2. tétele"), std::string::npos) << told;
  takeOver(bankReturn(sent), "R1.TXT");
  post();
  EXPECT_EQ(d().rows("befizet").size(), 2u);
}

// The bank collects 1000 of Anna's debit of 1500: it has answered the debit, which is at the
// bank no more; the 1000 is booked on her invoice, the list names the debit and its invoice,
// the 500 left is owed (the desk asks nothing) and the next charging run sends it again.
void BankCycleCase::aDebitCollectedInPartIsBookedOnItsInvoiceAndTheRestIsOwedAndSentAgain() {
  const Payer& anna = kPayers[0];
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> sent = recordsOf(produce());
  const Row invoice = only(d().rows("szlafej"), "EKAZON", anna.code);
  const std::string name = platform::ALLTRIM(platform::STR(num(invoice, "ESZLASZ"), 10)) + "/2026";
  takeOver(bankReturn(withAmount(sent, 1, 1000)));
  post();
  const Row paid = only(d().rows("szlafej"), "EKAZON", anna.code);
  EXPECT_EQ(num(paid, "EFOSSZ"), 1000);
  EXPECT_EQ(num(paid, "EJEL"), 2) << "still owes 500";
  EXPECT_EQ(num(only(d().rows("befizet"), "BPART", anna.code), "BOSSZ"), 1000);
  EXPECT_EQ(num(only(d().rows("atorzs"), "KOD", anna.code), "PASZBE"), 1000);
  EXPECT_EQ(debitStateOf(anna), "BE") << "collected in part, the rest refused";
  EXPECT_EQ(linesWith("részben beszedve: a(z) " + name + " számla 1500 Ft-os terheléséből 1000 Ft"), 1)
      << ::testing::PrintToString(lists.lists.back());
  EXPECT_EQ(linesWith("nem találom"), 0);
  for (const std::string& t : boxes.texts()) EXPECT_EQ(t.find("nem tudtam számlához kötni"), std::string::npos) << t;
  EXPECT_EQ(dorvanw::bank::paymentWhileAtBankQuestion({num(paid, "ESZLASZ"), "2026"}, 500), "");
  // The rest waits with the refused debits, marked to go again.
  const auto rejected = d().rows(otp() ? "elutasit" : "elutgiro");
  ASSERT_EQ(rejected.size(), 2u);
  const Row& rest = rejected[otp() ? (text(rejected[0], "OT7") == anna.account ? 0 : 1)
                                   : (text(rejected[0], "TAZON") == anna.code ? 0 : 1)];
  EXPECT_EQ(otp() ? num(rest, "OT3") : platform::VAL(text(rest, "TFT")).numOr(0), 500);
  if (otp()) EXPECT_EQ(num(rest, "OT11"), 0);
  else EXPECT_EQ(text(rest, "HIBAK"), "00");
  charge(4, &Payer::april);
  double toBank = 0;
  for (const Row& r : d().rows(otp() ? "otp_tet" : "gir_tet"))
    if (otp() ? text(r, "OT7") == anna.account : text(r, "TAZON") == anna.code)
      toBank += platform::VAL(text(r, otp() ? "OT3" : "TFT")).numOr(0);
  EXPECT_EQ(toBank, anna.april + 500) << "April, and the rest of March again";
}

// Anna's invoice is cancelled while its debit is at the bank and charged again: the debit
// pays the replacement, so the desk asks before it takes a payment of the replacement.
void BankCycleCase::aDeskPaymentOnAReplacementWhoseForerunnersDebitIsAtTheBankIsAsked() {
  const Payer& anna = kPayers[0];
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  produce();
  cancel(anna.code);
  charge(3, &Payer::march, false);
  apptest::issuePreparedInvoices();
  const Row replacement = invoicesOf(anna.code).back();
  ASSERT_EQ(num(replacement, "EJEL"), 2);
  const std::string question =
      dorvanw::bank::paymentWhileAtBankQuestion({num(replacement, "ESZLASZ"), text(replacement, "EPER")}, 1500);
  EXPECT_NE(question.find(std::string("a banknál van: 1500 Ft a(z) ") + (otp() ? "U1234567.061" : "Giro0406.csb")),
            std::string::npos)
      << question;
}

// A file of the format set is at the bank: changing the format asks first, naming it; its
// return taken over in the other format is refused saying which format it is.
void BankCycleCase::aFormatChangeWithAFileAtTheBankIsAskedAndItsReturnToldAsTheOtherFormats() {
  charge(3, &Payer::march);
  apptest::issuePreparedInvoices();
  const std::vector<std::string> sent = recordsOf(produce());
  const std::string asked = dorvanw::bank::formatChangeQuestion(!otp());
  EXPECT_NE(asked.find(std::string("A banknál van ") + (otp() ? "az OTP-s formátumú U1234567.061" : "a GIRO formátumú Giro0406.csb") +
                       " állomány, amelyre még nem jött visszaigazolás"),
            std::string::npos)
      << asked;
  platform::setPub("pub_bank", Value(otp() ? "GIRO" : "OTP "));
  const std::string folder = d().base() + "bankrol/";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(platform::sys::writeFile(folder + "R1.TXT", bankReturn(sent)));
  const std::string told = otp() ? dorvanw::bank::takeOverGiro(folder + "R1.TXT")
                                 : dorvanw::bank::takeOverOtp(folder + "R1.TXT", "R1.TXT", kFileDate);
  db::DBCLOSEALL();
  EXPECT_NE(told.find(std::string("A fájl ") + (otp() ? "OTP-s" : "GIRO") + " formátumú visszaigazolás"), std::string::npos)
      << told;
  EXPECT_TRUE(d().rows("otp_vit").empty());
  EXPECT_TRUE(d().rows("gir_vit").empty());
}

struct OtpCycle : BankCycleCase {
  OtpCycle() : BankCycleCase(true) {}
};
struct GiroCycle : BankCycleCase {
  GiroCycle() : BankCycleCase(false) {}
};

TEST_F(OtpCycle, ChargeProduceTakeOverListPostAndChargeAgain) { chargeProduceTakeOverListPostAndChargeAgain(); }
TEST_F(GiroCycle, ChargeProduceTakeOverListPostAndChargeAgain) { chargeProduceTakeOverListPostAndChargeAgain(); }
TEST_F(OtpCycle, AStornoAtTheBankIsCollectedOnceAndBookedOnce) { aStornoAtTheBankIsCollectedOnceAndBookedOnce(); }
TEST_F(GiroCycle, AStornoAtTheBankIsCollectedOnceAndBookedOnce) { aStornoAtTheBankIsCollectedOnceAndBookedOnce(); }
// Charged for the giro file, then the format set to OTP: the file task names the debits
// waiting for giro instead of saying none is left; back on giro it writes them.
TEST_F(GiroCycle, DebitsWaitingForTheOtherFormatAreNamed) {
  charge(3, &Payer::march);
  platform::setPub("pub_bank", Value("OTP "));
  apptest::handOver(*steps, kFileDate, kDebitDate);
  ASSERT_FALSE(boxes.texts().empty());
  EXPECT_EQ(boxes.texts().back(),
            "Nincs a banknak átadandó OTP-s terhelés, de 3 terhelés (3000 Ft) a másik, GIRO formátumú állományra vár: "
            "az elszámolás akkor készítette, amikor a Cég adatok \"Beszedéshez a használt file tipusa\" GIRO volt."
            "\r\rAz állomány abban a formátumban készül, amelyet a bank vár: állítsa vissza a GIRO formátumot, és "
            "indítsa újra ezt a menüpontot.\r\rTeendő: Karbantartás / Cég adatok menüpont");
  EXPECT_EQ(d().rows("gir_tet").size(), 3u) << "nothing dropped";
  platform::setPub("pub_bank", Value("GIRO"));
  EXPECT_EQ(recordsOf(produce()).size(), 5u);
}

TEST_F(OtpCycle, EveryOrderOfEventsCollectsOnceAndBooksOnce) { everyOrderOfEventsCollectsOnceAndBooksOnce(); }
TEST_F(GiroCycle, EveryOrderOfEventsCollectsOnceAndBooksOnce) { everyOrderOfEventsCollectsOnceAndBooksOnce(); }
TEST_F(OtpCycle, DebitsCollectedBeforeThePrintingWaitForIt) { debitsCollectedBeforeThePrintingWaitForIt(); }
TEST_F(OtpCycle, TwoFilesOfOneDayAreEachAnsweredAndBookedOnce) { twoFilesOfOneDayAreEachAnsweredAndBookedOnce(); }
TEST_F(GiroCycle, TwoFilesOfOneDayAreEachAnsweredAndBookedOnce) { twoFilesOfOneDayAreEachAnsweredAndBookedOnce(); }
TEST_F(OtpCycle, ADeskPaymentWhileTheDebitIsAtTheBankIsAskedAndItsOverpaymentTold) {
  aDeskPaymentWhileTheDebitIsAtTheBankIsAskedAndItsOverpaymentTold();
}
TEST_F(GiroCycle, ADeskPaymentWhileTheDebitIsAtTheBankIsAskedAndItsOverpaymentTold) {
  aDeskPaymentWhileTheDebitIsAtTheBankIsAskedAndItsOverpaymentTold();
}
TEST_F(GiroCycle, DebitsCollectedBeforeThePrintingWaitForIt) { debitsCollectedBeforeThePrintingWaitForIt(); }
TEST_F(OtpCycle, ARefusedDebitIsListedAsWhatReallyBecomesOfIt) { aRefusedDebitIsListedAsWhatReallyBecomesOfIt(); }
TEST_F(GiroCycle, ARefusedDebitIsListedAsWhatReallyBecomesOfIt) { aRefusedDebitIsListedAsWhatReallyBecomesOfIt(); }

}  // namespace
TEST_F(OtpCycle, AStrangersReturnOfTheSameDayIsRefusedBeforeAndAfterOurs) {
  aStrangersReturnOfTheSameDayIsRefusedBeforeAndAfterOurs();
}
TEST_F(GiroCycle, AStrangersReturnOfTheSameDayIsRefusedBeforeAndAfterOurs) {
  aStrangersReturnOfTheSameDayIsRefusedBeforeAndAfterOurs();
}
TEST_F(OtpCycle, EachFileOfADayKeepsItsOwnCopyAndIsAnsweredByItsOwnIdentification) {
  eachFileOfADayKeepsItsOwnCopyAndIsAnsweredByItsOwnIdentification();
}
TEST_F(GiroCycle, EachFileOfADayKeepsItsOwnCopyAndIsAnsweredByItsOwnIdentification) {
  eachFileOfADayKeepsItsOwnCopyAndIsAnsweredByItsOwnIdentification();
}
TEST_F(OtpCycle, ADebitCollectedInPartIsBookedOnItsInvoiceAndTheRestIsOwedAndSentAgain) {
  aDebitCollectedInPartIsBookedOnItsInvoiceAndTheRestIsOwedAndSentAgain();
}
TEST_F(GiroCycle, ADebitCollectedInPartIsBookedOnItsInvoiceAndTheRestIsOwedAndSentAgain) {
  aDebitCollectedInPartIsBookedOnItsInvoiceAndTheRestIsOwedAndSentAgain();
}
TEST_F(OtpCycle, ADeskPaymentOnAReplacementWhoseForerunnersDebitIsAtTheBankIsAsked) {
  aDeskPaymentOnAReplacementWhoseForerunnersDebitIsAtTheBankIsAsked();
}
TEST_F(GiroCycle, ADeskPaymentOnAReplacementWhoseForerunnersDebitIsAtTheBankIsAsked) {
  aDeskPaymentOnAReplacementWhoseForerunnersDebitIsAtTheBankIsAsked();
}
TEST_F(OtpCycle, AFormatChangeWithAFileAtTheBankIsAskedAndItsReturnToldAsTheOtherFormats) {
  aFormatChangeWithAFileAtTheBankIsAskedAndItsReturnToldAsTheOtherFormats();
}
TEST_F(GiroCycle, AFormatChangeWithAFileAtTheBankIsAskedAndItsReturnToldAsTheOtherFormats) {
  aFormatChangeWithAFileAtTheBankIsAskedAndItsReturnToldAsTheOtherFormats();
}
TEST_F(GiroCycle, AReturnOfASharedIdentificationTakenOverAgainIsRefusedNamingItself) {
  aReturnOfASharedIdentificationTakenOverAgainIsRefusedNamingItself();
}
TEST_F(OtpCycle, AFileWhoseCopyIsGoneIsHeldAgainstItsRecords) { aFileWhoseCopyIsGoneIsHeldAgainstItsRecords(); }
TEST_F(GiroCycle, AFileWhoseCopyIsGoneIsHeldAgainstItsRecords) { aFileWhoseCopyIsGoneIsHeldAgainstItsRecords(); }

// The posting keeps back the items whose invoice is not printed yet and packs the return table
// at its end, writing every byte of them back: a number no field can hold in one of them (in
// a field the posting itself never reads) is the table's damage, told before the posting's
// first write, and every file stays as it was. Told so to every caller: the menu task, and
// the posting called outside one, with a failure to fill (no box then) or without (its box).
void BankCycleCase::aValueNoFieldCanHoldInAnItemKeptBackIsToldBeforeThePostingWritesAnything() {
  charge(3, &Payer::march);
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_EQ(sent.size(), 5u);
  takeOver(bankReturn(sent));
  if (otp()) d().fieldBytes("otp_vit", 1, "OFT", "     12ab?3400");
  else d().fieldBytes("gir_vit", 1, "TERHKOD", "  12ab?340");
  const auto files = d().files();
  for (const std::string how : {"menu", "failure", "box"}) {
    SCOPED_TRACE(how);
    boxes.shown().clear();
    std::string told;
    if (how == "menu") {
      post();
      ASSERT_FALSE(boxes.texts().empty());
      told = boxes.texts().back();
    } else if (how == "failure") {
      EXPECT_TRUE(dorvanw::bank::postConfirmedDebits(&told).empty());
      EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
    } else {
      EXPECT_TRUE(dorvanw::bank::postConfirmedDebits().empty());
      ASSERT_EQ(boxes.texts().size(), 1u);
      told = boxes.texts().back();
    }
    db::DBCLOSEALL();
    EXPECT_NE(told.find(otp() ? "otp_vit" : "gir_vit"), std::string::npos) << told;
    EXPECT_NE(told.find("sérült"), std::string::npos) << told;
    EXPECT_NE(told.find("Teendő: "), std::string::npos) << told;
    EXPECT_EQ(told.find("beépítés"), std::string::npos) << "nothing posted to tell of: " << told;
    // (The journal of the take-over, a unit done, is let go at the posting's start.)
    const auto now = d().files();
    for (const auto& [file, bytes] : files)
      if (file != "terheles.jnl") {
        EXPECT_TRUE(now.count(file) && now.at(file) == bytes) << file << " written: " << told;
      }
    for (const auto& [file, bytes] : now) EXPECT_TRUE(files.count(file)) << file << " made: " << told;
    EXPECT_EQ(now.at("terheles.jnl").find("UNIT\tbank"), std::string::npos) << now.at("terheles.jnl");
  }
}
TEST_F(OtpCycle, AValueNoFieldCanHoldInAnItemKeptBackIsToldBeforeThePostingWritesAnything) {
  aValueNoFieldCanHoldInAnItemKeptBackIsToldBeforeThePostingWritesAnything();
}
TEST_F(GiroCycle, AValueNoFieldCanHoldInAnItemKeptBackIsToldBeforeThePostingWritesAnything) {
  aValueNoFieldCanHoldInAnItemKeptBackIsToldBeforeThePostingWritesAnything();
}
