#pragma once
// The direct-debit cycle through the menu tasks, shared by the cycle's own cases and the
// random sequences of its events: the kitchen's data, the charging, printing, hand-over,
// storno, take-over and posting tasks driven as a user drives them, and the bank's return
// built from the file's own records, position by position.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "app/charging/chargerun.h"
#include "app/common/period.h"
#include "app/bank/debitstate.h"
#include "app/bank/posting.h"
#include "app/bank/returnfile.h"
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


namespace bankcycle {

namespace db = platform::db;
using apptest::Row;
using apptest::ymd;
using platform::Date;
using platform::Value;


inline const std::string kSender = "ABCD1234567EFGH9";
inline const std::string kOwnAccount = "117730161111111100000000";
inline const Date kFileDate = ymd(2026, 4, 6);
inline const Date kDebitDate = ymd(2026, 4, 8);

inline std::string sp(int n) { return std::string(size_t(n), ' '); }
inline std::string pad(const std::string& s, long n) { return platform::PADR(platform::LEFT(s, n), n); }
inline std::string zero(double v, int n) { return platform::STRZERO(v, n); }
inline std::string text(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
inline double num(const Row& r, const char* f) { return r.at(f).numOr(0); }

// The persons of the cycle: two paid debits and one the bank refuses.
struct Payer {
  std::string code, name, addressee, account, payerId;
  double march, april;  // what each month charges
};
inline const std::vector<Payer> kPayers{
    {"00001", "Kiss Anna", "S0001", "111111112222222233333333", "ANNA-PAYER-000000001AB12", 1500, 500},
    {"00002", "Nagy Béla", "S0002", "444444445555555566666666", "BELA-PAYER-000000002CD34", 1000, 500},
    {"00003", "Tóth Cili", "S0001", "777777778888888899999999", "CILI-PAYER-000000003EF56", 500, 1000}};
inline const Payer& refused() { return kPayers[1]; }

inline Row only(const std::vector<Row>& rows, const char* field, const std::string& value) {
  std::vector<Row> found;
  for (const Row& r : rows)
    if (text(r, field) == value) found.push_back(r);
  EXPECT_EQ(found.size(), 1u) << field << "=" << value;
  return found.empty() ? Row{} : found[0];
}

// The CR LF separated records of a bank file, in file order.
inline std::vector<std::string> recordsOf(const std::string& bytes) {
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
  void fill(const std::vector<Payer>& payers = kPayers) {
    apptest::DataDir::Bulk tables(d());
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
    for (const Payer& p : payers) d().debitPayer(p.code, p.name, "001", p.addressee, p.account, p.payerId);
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
    std::map<std::string, double> fees;
    if (newLines)
      for (const Payer& p : kPayers) fees[p.code] = p.*amount;
    charge(2026, month, fees);
  }
  // The charging menu task over the year's month, each person's fees (500 a day) as new lines.
  void charge(int year, int month, const std::map<std::string, double>& fees) {
    d().param({{"E_KEZD", Value(ymd(year, month, 1))}, {"E_VEG", Value(lastDay(year, month))}});
    {
      apptest::DataDir::Bulk lines(d());
      for (const auto& [person, fee] : fees)
        for (int day = 2; day < 2 + int(fee / 500); ++day) d().feeLine(person, ymd(year, month, day), "0001", "1", 500);
    }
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
    // A further OTP file of the day takes the day's next number.
    std::string name = otp() ? "U1234567.061" : "Giro0406.csb";
    for (char n = '9'; otp() && n > '1'; --n)
      if (platform::sys::FILE(d().data() + "U1234567.06" + n)) {
        name = std::string("U1234567.06") + n;
        break;
      }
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
    return bankReturn(sent, kDebitDate, [this](const std::string& item) {
      return otp() ? item.substr(62, 24) == refused().account : item.substr(50, 5) == refused().code;
    });
  }
  // The bank's answer to the file, each item paid on the day unless refusedItem says it
  // is refused (OTP reason 07, giro 13).
  std::string bankReturn(const std::vector<std::string>& sent, Date day,
                         const std::function<bool(const std::string& item)>& refusedItem) const {
    const std::string paidOn = platform::DTOS(day);
    std::string out;
    if (otp()) {
      out = "<html><body><pre>\r\n" + pad("80102OIBA", 57) + paidOn + sp(113) + "\r\n";
      for (size_t i = 1; i + 1 < sent.size(); ++i) {
        std::string item = sent[i];
        item.replace(126, 3, refusedItem(sent[i]) ? "207" : "100");
        out += item + "\r\n";
      }
      const std::string& trailer = sent.back();
      out += pad("88888OIBA", 21) + trailer.substr(21, 8) + sp(20) + trailer.substr(49, 21) + sp(108) +
             "\r\n</pre></body></html>\r\n";
    } else {
      out = "01DETSTA9" + pad(kSender, 13) + sent[0].substr(22, 12) + "\r\n";
      for (size_t i = 1; i + 1 < sent.size(); ++i) {
        const std::string& item = sent[i];
        out += "02" + item.substr(2, 6) + item.substr(16, 10) + sp(8) + (refusedItem(item) ? "13" : "00") + paidOn +
               sp(66) + item.substr(50, 24) + "\r\n";
      }
      out += "03" + sent.back().substr(2, 22) + "\r\n";
    }
    return out;
  }

  // The file's records with item k (from 1) for another amount, its trailer's total with it.
  std::vector<std::string> withAmount(std::vector<std::string> records, size_t k, double amount) const {
    std::string& item = records[k];
    const size_t at = otp() ? 12 : 16, width = otp() ? 14 : 10;
    const double was = platform::VAL(item.substr(at, width)).numOr(0);
    item.replace(at, width, zero(amount, int(width)));
    std::string& trailer = records.back();
    const size_t tAt = otp() ? 56 : 9, tWidth = otp() ? 14 : 15;
    trailer.replace(tAt, tWidth, zero(platform::VAL(trailer.substr(tAt, tWidth)).numOr(0) - was + amount, int(tWidth)));
    return records;
  }
  // The file's records with item k's payer another's: an account (OTP) or person code not ours.
  std::vector<std::string> withStranger(std::vector<std::string> records, size_t k) const {
    if (otp()) records[k].replace(62, 24, "999999990000000011111111");
    else records[k].replace(50, 24, pad("00099", 24));
    return records;
  }
  // The return file, in the bank's folder, taken over without the task's dialogs: "" when
  // taken over, else the refusal. An OTP file is listed with its day (the day it was fetched).
  std::string tryTakeOver(const std::string& bytes, const std::string& name, Date listed = kFileDate) {
    const std::string folder = d().base() + "bankrol/";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(platform::sys::writeFile(folder + name, bytes));
    const std::string told = otp() ? dorvanw::bank::takeOverOtp(folder + name, name, listed)
                                   : dorvanw::bank::takeOverGiro(folder + name);
    db::DBCLOSEALL();
    return told;
  }
  // The return handed over through the take-over task's folder and file choice.
  // The program keeps the names of the returns it took over: each return has a name of its own.
  void takeOver(const std::string& bytes, const std::string& name = "Valasz.txt") {
    const std::string folder = d().base() + "bankrol/";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(platform::sys::writeFile(folder + name, bytes));
    const long reported = apptest::takeOverReports(boxes);
    apptest::chooseReturns(*steps, folder, {platform::UPPER(name)});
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


  // The newest list's lines as the preview shows them: without the print codes.
  std::vector<std::string> shownLines() const {
    std::vector<std::string> out;
    if (lists.lists.empty()) return out;
    for (std::string l : lists.lists.back()) {
      for (const char* code : {"<C+>", "<C->", "<B+>", "<B->"})
        for (size_t at; (at = l.find(code)) != std::string::npos;) l.erase(at, 4);
      out.push_back(l);
    }
    return out;
  }
  // The newest list's text, its lines joined (a remark broken over lines reads whole).
  std::string listedText() const {
    std::string out;
    for (const std::string& l : shownLines())
      if (const std::string t = platform::ALLTRIM(l); !t.empty()) out += (out.empty() ? "" : " ") + t;
    return out;
  }
  size_t widestLine() const {
    size_t most = 0;
    for (const std::string& l : shownLines()) most = std::max(most, size_t(platform::LEN(platform::TRIM(l))));
    return most;
  }

  // A new data directory for the next case of a table, with the kitchen's data or empty.
  void fresh(bool withData = true) {
    steps->release();
    platform::gui::harness::runUntilIdle(50);
    db::DBCLOSEALL();
    data_.reset();
    data_ = std::make_unique<apptest::DataDir>();
    steps = apptest::Steps::make(true);
    if (withData) fill();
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
  void cancel(const std::string& person, const std::string& year = "2026") {
    const double number = apptest::openForStorno(person, year);
    asked = dorvanw::bank::stornoDebitText();
    kerno::REC_LOCK();
    dorvanw::invoices::stornoWrites(person, number, year);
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

  bool otp_;  // the format the records are laid in
  // The cycle's year is 2026, and so is the year its tasks start in: they charge, cancel
  // and post under the year of the day they run on. Today is between the file's date and
  // the debit day.
  std::optional<apptest::FixedClock> clock_{std::in_place, ymd(2026, 4, 7)};
  // The clock moved to the day.
  void setToday(Date day) {
    clock_.reset();
    clock_.emplace(day);
  }
  static Date lastDay(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return ymd(year, month, days[month - 1] + (month == 2 && leap ? 1 : 0));
  }
  std::unique_ptr<apptest::DataDir> data_ = std::make_unique<apptest::DataDir>();
  apptest::DataDir& d() const { return *data_; }
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  std::shared_ptr<apptest::Steps> steps;
  Value hidden;
};

}  // namespace bankcycle
