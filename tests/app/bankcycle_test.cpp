// The direct-debit cycle through the menu tasks, in both bank formats: a charging run
// leaves the items, the hand-over writes the file, the bank's return made from that very
// file (one debit rejected) is taken over, listed and posted, and the next charging run
// treats the rejected debit by its first fate (OTP sends it again, giro leaves it to cash).
// The return is built here from the record layouts, position by position.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/charging/chargerun.h"
#include "app/common/period.h"
#include "app/bank/debitstate.h"
#include "app/bank/posting.h"
#include "app/invoices/storno.h"
#include "app/invoices/szlakep.h"
#include "appdata.h"
#include "invoicing.h"
#include "banksteps.h"
#include "formcapture.h"
#include "openwindow.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "steps.h"

namespace db = platform::db;
using apptest::Row;
using apptest::ymd;
using platform::Date;
using platform::Value;

namespace {

const std::string kSender = "ABCD1234567EFGH9";
const std::string kOwnAccount = "117730161111111100000000";
const Date kFileDate = ymd(2026, 4, 6);
const Date kDebitDate = ymd(2026, 4, 8);

std::string sp(int n) { return std::string(size_t(n), ' '); }
std::string pad(const std::string& s, long n) { return platform::PADR(platform::LEFT(s, n), n); }
std::string zero(double v, int n) { return platform::STRZERO(v, n); }
std::string text(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }

// The persons of the cycle: two paid debits and one the bank refuses.
struct Payer {
  std::string code, name, addressee, account, payerId;
  double march, april;  // what each month charges
};
const std::vector<Payer> kPayers{
    {"00001", "Kiss Anna", "S0001", "111111112222222233333333", "ANNA-PAYER-000000001AB12", 1500, 500},
    {"00002", "Nagy Béla", "S0002", "444444445555555566666666", "BELA-PAYER-000000002CD34", 1000, 500},
    {"00003", "Tóth Cili", "S0001", "777777778888888899999999", "CILI-PAYER-000000003EF56", 500, 1000}};
const Payer& refused() { return kPayers[1]; }

Row only(const std::vector<Row>& rows, const char* field, const std::string& value) {
  std::vector<Row> found;
  for (const Row& r : rows)
    if (text(r, field) == value) found.push_back(r);
  EXPECT_EQ(found.size(), 1u) << field << "=" << value;
  return found.empty() ? Row{} : found[0];
}

// The CR LF separated records of a bank file, in file order.
std::vector<std::string> recordsOf(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t from = 0; from < bytes.size();) {
    const size_t end = bytes.find("\r\n", from);
    out.push_back(bytes.substr(from, end - from));
    from = end == std::string::npos ? bytes.size() : end + 2;
  }
  return out;
}

// One fixture for both formats. The two cases are plain tests, not parameterised ones, so
// that they run in this file's turn, before the tests that start and end the whole program.
class BankCycle : public ::testing::Test {
 protected:
  explicit BankCycle(bool otp) : otp_(otp) {}
  bool otp() const { return otp_; }

  void SetUp() override {
    platform::gui::harness::ensureApplication();
    steps = apptest::Steps::make(true);
    hidden = platform::settings().set(platform::set::Deleted, Value(true));
    apptest::bankTaskSettings(otp() ? "OTP " : "GIRO");
    platform::setPub("pub_kedvkell", Value(false));
    platform::setPub("pub_szlaw", Value(false));
    platform::setPub("pub_tkod", Value("1"));
    platform::setPub("p_valtozat", Value(" "));
    platform::setPub("ctargyev", Value("2026"));
    fill();
  }
  // The kitchen's data: the company, its bank, the rates, the months and the payers.
  void fill() {
    d().company({{"CEGNEV", Value("Városi Étkeztető Intézmény")}, {"OTPKAPCS", Value("Kiss Éva")}});
    d().bankData({{"TEPFJSZ", Value(kSender)}, {"LKPFJSZ", Value(kOwnAccount)}, {"BANKNEV", Value("OTP Bank")}});
    for (const char* code : {"1", "2", "3", "4"}) d().paymentMode(code, std::string("Mód ") + code, 0);
    d().vatRate("F", 1, "27%", "27 %", 27);
    d().vatRate("8", 2, "0%", "0 %", 0);  // the charging run wants a rate for every system article
    d().feeType("1", "Teljes árú");
    d().menu("0001", "Ebéd");
    d().rate("0001", "1", 500, ymd(2000, 1, 1));
    d().workMonth(2026, 3);
    d().workMonth(2026, 4);
    d().param({{"CUTSZLA", Value(100)}, {"UTINKA", Value(ymd(2026, 2, 28))}});
    d().addressee("S0001", "Kiss Anna szülője", "1234", "Pécs", "Fő utca 1.");
    d().addressee("S0002", "Nagy Béla szülője", "7600", "Pécs", "Kert utca 2.");
    d().site("01", "Fő utca");
    d().group("001", "Alsó tagozat", "01");
    for (const Payer& p : kPayers) d().debitPayer(p.code, p.name, "001", p.addressee, p.account, p.payerId);
    d().add("otphibk", {{{"SEKUL", Value("07")}, {"SESZOV", Value("Fedezethiány")}}});
    d().add("gir_hibk", {{{"SEKUL", Value("13")}, {"SESZOV", Value("Fedezethiány")}}});
  }
  void TearDown() override {
    steps->release();
    platform::gui::harness::runUntilIdle(50);
    db::DBCLOSEALL();
    platform::settings().set(platform::set::Deleted, hidden);
  }

  // The charging menu task over the month: the period dialog takes the stored period, the
  // backup question is answered Yes.
  // Without new lines, the run takes what a storno opened again.
  void charge(int month, double Payer::*amount, bool newLines = true) {
    d().param({{"E_KEZD", Value(ymd(2026, month, 1))}, {"E_VEG", Value(ymd(2026, month, month == 3 ? 31 : 30))}});
    for (const Payer& p : kPayers)
      if (newLines)
      for (int day = 2; day < 2 + int(p.*amount / 500); ++day) d().feeLine(p.code, ymd(2026, month, day), "0001", "1", 500);
    const auto period = [] {
      return platform::gui::harness::findWindows([](const platform::gui::Window& w) {
        return w.Status() == 1 && dynamic_cast<const dorvanw::DATUM*>(&w);
      });
    };
    steps->addWhen([period] { return !period().empty(); },
                   [period] { std::dynamic_pointer_cast<dorvanw::DATUM>(period().back())->vege(); });
    steps->start();
    boxes.answer(1);
    EXPECT_EQ(dorvanw::charging::S_AUTO().numOr(-1), 0);
    EXPECT_TRUE(steps->finished());
  }


  // The hand-over menu task with the test's dates; no copy.
  std::string produce() {
    apptest::handOver(*steps, kFileDate, kDebitDate);
    const std::string name = otp() ? "U1234567.061" : "Giro0406.csb";
    return platform::sys::readFile(d().data() + name).value_or("<no file " + name + ">");
  }

  // A debit item of the payer as its record layout makes it, dated (giro) with the day.
  std::string itemRecord(int serial, const Payer& p, double amount, Date day) const {
    if (otp())
      return "88000" + zero(serial, 7) + zero(amount, 14) + "000" + "HUF " + sp(9) + p.payerId.substr(0, 20) +
             p.account + pad(p.name, 32) + sp(8) + "0" + "00" + sp(21) + p.payerId.substr(20, 4) + sp(24);
    const bool first = p.addressee == "S0001";
    return "02" + zero(serial, 6) + platform::DTOS(day) + zero(amount, 10) + p.account + pad(p.code, 24) +
           pad(p.name, 35) + pad(first ? "1234  Pécs Fő utca 1." : "7600  Pécs Kert utca 2.", 35) +
           pad(first ? "Kiss Anna szülője" : "Nagy Béla szülője", 35) + pad(p.payerId, 70);
  }
  // An item row of the item table laid end to end, as the file takes it.
  std::string itemRow(const Row& r) const {
    std::string out;
    for (const char* f : otp() ? std::vector<const char*>{"OT1", "OT2", "OT3", "OT3A", "OT4", "OT5", "OT6", "OT7", "OT8",
                                                          "OT8A", "OT11", "OT12", "OT13", "OT14", "OT15"}
                               : std::vector<const char*>{"TTIP", "TSOR", "TNAP", "TFT", "TBANK", "TAZON", "TNEV",
                                                          "TCIM", "TKOTNEV", "TMEGJ"})
      out += r.at(f).text();
    return out;
  }

  // The file as its record layouts make it from the March invoices.
  std::vector<std::string> expectedFile() const {
    const std::string file = platform::DTOS(kFileDate), debit = platform::DTOS(kDebitDate);
    std::vector<std::string> records;
    double total = 0;
    if (otp())
      records.push_back("80102" + kSender + file + "01" + sp(10) + "00000000" + debit + "00000000" + sp(50) + "EEK" +
                        sp(60));
    else
      records.push_back("01BESZED0" + kSender.substr(0, 13) + file + "0000" + kOwnAccount + debit + "EEK" +
                        pad("Városi Étkeztető Intézmény", 35) + sp(70));
    for (size_t i = 0; i < kPayers.size(); ++i) {
      total += kPayers[i].march;
      records.push_back(itemRecord(int(i + 1), kPayers[i], kPayers[i].march, kDebitDate));
    }
    if (otp())
      records.push_back("88888" + kSender.substr(0, 12) + sp(4) + file + "01" + sp(10) + "00000000" + zero(3, 7) +
                        zero(total, 14) + "000" + "0000000" + std::string(14, '0') + "000" + sp(81));
    else
      records.push_back("03" + zero(3, 6) + "0" + zero(total, 15));
    for (auto& r : records) r = platform::cp852::encodeLossy(r);
    return records;
  }

  // The bank's answer to the file: every debit paid on the debit date but the refused
  // person's. OTP: the records between the bank's marks inside a saved page; giro: a
  // "DETSTA" message of 126-character lines.
  std::string bankReturn(const std::vector<std::string>& sent) const {
    const std::string paidOn = platform::DTOS(kDebitDate);
    std::string out;
    if (otp()) {
      out = "<html><body><pre>\r\n" + pad("80102OIBA", 57) + paidOn + sp(113) + "\r\n";
      for (size_t i = 1; i + 1 < sent.size(); ++i) {
        std::string item = sent[i];
        const bool refusedItem = item.substr(62, 24) == refused().account;
        item.replace(126, 3, refusedItem ? "207" : "100");
        out += item + "\r\n";
      }
      const std::string& trailer = sent.back();
      out += pad("88888OIBA", 21) + trailer.substr(21, 8) + sp(20) + trailer.substr(49, 21) + sp(108) +
             "\r\n</pre></body></html>\r\n";
    } else {
      out = "01DETSTA9" + pad(kSender, 13) + sent[0].substr(22, 12) + "\r\n";
      for (size_t i = 1; i + 1 < sent.size(); ++i) {
        const std::string& item = sent[i];
        const bool refusedItem = item.substr(50, 5) == refused().code;
        out += "02" + item.substr(2, 6) + item.substr(16, 10) + sp(8) + (refusedItem ? "13" : "00") + paidOn +
               sp(66) + item.substr(50, 24) + "\r\n";
      }
      out += "03" + sent.back().substr(2, 22) + "\r\n";
    }
    return out;
  }

  // The return handed over through the take-over task's folder and file choice.
  void takeOver(const std::string& bytes) {
    const std::string folder = d().base() + "bankrol/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(platform::sys::writeFile(folder + "Valasz.txt", bytes));
    const long reported = apptest::takeOverReports(boxes);
    apptest::chooseReturns(*steps, folder, {"VALASZ.TXT"});
    steps->start();
    platform::evalText("otpvissza()");
    EXPECT_TRUE(steps->finished());
    EXPECT_EQ(apptest::takeOverReports(boxes), reported + 1) << ::testing::PrintToString(boxes.texts());
  }

  // The number of lines of the newest list that hold the text.
  long linesWith(const std::string& part) const {
    if (lists.lists.empty()) return 0;
    const auto& l = lists.lists.back();
    return std::count_if(l.begin(), l.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
  }

  void chargeProduceTakeOverListPostAndChargeAgain();
  void aStornoAtTheBankIsCollectedOnceAndBookedOnce();
  void debitsCollectedBeforeThePrintingWaitForIt();
  void everyOrderOfEventsCollectsOnceAndBooksOnce();

  // A new data directory for the next case of a table.
  void fresh() {
    steps->release();
    platform::gui::harness::runUntilIdle(50);
    db::DBCLOSEALL();
    data_.reset();
    data_ = std::make_unique<apptest::DataDir>();
    steps = apptest::Steps::make(true);
    fill();
  }
  // The payer's debits in a bank file, added up.
  double debitedIn(const std::string& file, const Payer& p) const {
    double sum = 0;
    for (const std::string& r : recordsOf(file)) {
      if (otp() && r.starts_with("88000") && r.substr(62, 24) == p.account) sum += platform::VAL(r.substr(12, 14)).numOr(0);
      if (!otp() && r.starts_with("02") && platform::TRIM(r.substr(50, 24)) == p.code)
        sum += platform::VAL(r.substr(16, 10)).numOr(0);
    }
    return sum;
  }

  // The storno's write phase on the person's last invoice of the year, with the tables as
  // the storno form has them (the question is the storno form's own test).
  void cancel(const std::string& person) {
    const double number = apptest::openForStorno(person, "2026");
    asked = dorvanw::bank::stornoDebitText();
    kerno::REC_LOCK();
    dorvanw::invoices::stornoWrites(person, number, "2026");
    db::DBCLOSEALL();
  }
  // The posting menu task, answered Yes.
  void post() {
    boxes.answer(1);  // "Indulhat a beépítés"
    platform::evalText("otpepit()");
  }
  // What the storno's question said of the debit at the bank ("" when it is not there).
  std::string asked;
  // The states of the payer's debit records, in the order they were made.
  std::string debitStateOf(const Payer& p) const {
    std::string states;
    for (const Row& r : d().rows("terhtet"))
      if (text(r, "TAZON") == p.code) states += text(r, "TALLAP");
    return states;
  }
  std::vector<Row> invoicesOf(const std::string& person) const {
    std::vector<Row> out;
    for (const Row& r : d().rows("szlafej"))
      if (text(r, "EKAZON") == person) out.push_back(r);
    return out;
  }

  const bool otp_;
  // The cycle's year is 2026, and so is the year its tasks start in: they charge, cancel
  // and post under the year of the day they run on. Today is between the file's date and
  // the debit day.
  const apptest::FixedClock clock_{ymd(2026, 4, 7)};
  std::unique_ptr<apptest::DataDir> data_ = std::make_unique<apptest::DataDir>();
  apptest::DataDir& d() const { return *data_; }
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  std::shared_ptr<apptest::Steps> steps;
  Value hidden;
};

void BankCycle::chargeProduceTakeOverListPostAndChargeAgain() {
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
    EXPECT_EQ(linesWith(amount + " " + (&p == &refused() ? "Fedezethiány" : "OK")), 1) << p.name;
  }

  boxes.answer(1);  // "Indulhat a beépítés"
  platform::evalText("otpepit()");
  EXPECT_TRUE(d().rows(otp() ? "otp_vit" : "gir_vit").empty());
  ASSERT_EQ(lists.lists.size(), listed + 2) << "the posting list";
  EXPECT_EQ(linesWith("Fedezethiány"), 1);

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
    EXPECT_EQ(next[4], platform::cp852::encodeLossy(itemRecord(4, refused(), refused().march, kDebitDate)));
  }
}

// March is charged, printed and its file handed to the bank; Anna's invoice is cancelled and
// charged again while its debit is at the bank. The new invoice is kept out of the next file;
// the bank's return comes before the new invoice is printed: Anna's debit is not booked on
// an invoice not printed and not lost; after the printing the next posting books it on the
// new invoice. Every debit is collected once and booked once.
void BankCycle::aStornoAtTheBankIsCollectedOnceAndBookedOnce() {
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
  EXPECT_EQ(linesWith("nincs beépítve: a sztornózott " + oldName + " helyett: a " + newName +
                      " számla még nincs kinyomtatva"),
            1);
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
void BankCycle::debitsCollectedBeforeThePrintingWaitForIt() {
  charge(3, &Payer::march);
  const std::vector<std::string> sent = recordsOf(produce());
  ASSERT_EQ(sent.size(), 5u);
  takeOver(bankReturn(sent));
  post();
  EXPECT_EQ(d().rows(otp() ? "otp_vit" : "gir_vit").size(), 2u);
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
void BankCycle::everyOrderOfEventsCollectsOnceAndBooksOnce() {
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
          if (files.size() == 1 && std::count(order.begin(), order.end(), 'S') == 1)
            EXPECT_NE(asked.find("a banknak átadott " + name + " állomány (2026.04.06) tartalmazza"), std::string::npos)
                << asked;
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
      if (num(r, "EJEL") == 3) EXPECT_EQ(num(r, "EFOSSZ"), 0) << "a cancelled invoice keeps nothing";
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

struct OtpCycle : BankCycle {
  OtpCycle() : BankCycle(true) {}
};
struct GiroCycle : BankCycle {
  GiroCycle() : BankCycle(false) {}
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
TEST_F(GiroCycle, DebitsCollectedBeforeThePrintingWaitForIt) { debitsCollectedBeforeThePrintingWaitForIt(); }

}  // namespace
