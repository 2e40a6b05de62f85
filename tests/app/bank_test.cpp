// The bank direct debit: the organisation's bank data, the date dialog, and the files handed
// to the bank. The expected files are built here field by field from the record layouts, so
// that a fault in the program's record building cannot hide in its own expectation.
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/wait.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "app/journal/journalfile.h"
#include "app/bank/atadotp.h"
#include "app/bank/debitfile.h"
#include "app/bank/elutkarb.h"
#include "app/bank/otpcnev.h"
#include "app/bank/otplis.h"
#include "app/bank/otpmas.h"
#include "app/bank/otpnek.h"
#include "app/bank/debitstate.h"
#include "app/bank/posting.h"
#include "app/bank/postinglist.h"
#include "app/bank/returnfile.h"
#include "app/journal/billinghold.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "appdata.h"
#include "slice.h"
#include "banksteps.h"
#include "copydamages.h"
#include "formcapture.h"
#include "killedtask.h"
#include "fuzz/return_fuzz.h"
#include "openwindow.h"
#include "otherws.h"
#include "toldfailure.h"
#include "platform/db/inflight.h"
#include "writefault.h"
#include "readfault.h"
#include "toldwords.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/readcount.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/modal.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/pastcount.h"
#include "returnlines.h"
#include "steps.h"

namespace db = platform::db;
namespace harness = platform::gui::harness;
using apptest::chooseReturns;
using apptest::takeOverReports;
using apptest::giroReturnLine;
using apptest::isOpen;
using apptest::otpReturnHeader;
using apptest::otpReturnItem;
using apptest::otpReturnTrailer;
using apptest::Row;
using apptest::window;
using platform::Date;
using platform::Value;
using namespace dorvanw::bank;

namespace {

const Date kFile = Date::fromYmd(2026, 5, 15);
const Date kDebit = Date::fromYmd(2026, 5, 19);
const Date kRun = Date::fromYmd(2026, 5, 2);
const std::string kSender = "ABCD1234567EFGH9";
const std::string kAccount = "117730161111111100000000";

// A label's text as the user reads it (without the mark of a keyboard shortcut).
std::string shown(const platform::gui::Window& w) {
  std::string text = w.caption();
  std::erase(text, '&');
  return text;
}
std::string pad(const std::string& s, long n) { return platform::PADR(platform::LEFT(s, n), n); }
std::string sp(int n) { return std::string(n, ' '); }
std::string zero(double v, int n) { return platform::STRZERO(v, n); }
// The names a folder holds, as on disk.
std::set<std::string> folderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}
// The bytes of a bank file: CP852, every record followed by CR LF.
std::string fileOf(const std::vector<std::string>& records) {
  std::string bytes;
  for (const auto& r : records) bytes += platform::cp852::encodeLossy(r) + "\r\n";
  return bytes;
}

// An OTP item as the charging run leaves it in otp_tet.
Row otpItem(int serial, double amount, const std::string& payer, const std::string& account, const std::string& name) {
  return {{"OT1", Value("88000")},          {"OT2", Value(zero(serial, 7))},       {"OT3", Value(zero(amount, 14))},
          {"OT3A", Value("000")},           {"OT4", Value("HUF")},                 {"OT6", Value(platform::LEFT(payer, 20))},
          {"OT7", Value(account)},          {"OT8", Value(name)},                  {"OT11", Value("0")},
          {"OT12", Value("00")},            {"OT14", Value(platform::SUBSTR(payer, 21, 4))}};
}
// The same item as the OTP file must hold it, from the item table's field table.
std::string otpRecord(int serial, double amount, const std::string& payer, const std::string& account,
                      const std::string& name) {
  return "88000" + zero(serial, 7) + zero(amount, 14) + "000" + "HUF " + sp(9) + pad(platform::LEFT(payer, 20), 20) +
         pad(account, 24) + pad(name, 32) + sp(8) + "0" + "00" + sp(21) + pad(platform::SUBSTR(payer, 21, 4), 4) +
         sp(24);
}
// The OTP file's header and trailer from their field tables; dates as yyyymmdd.
std::string otpHeader(const std::string& file, const std::string& debit) {
  return "80102" + kSender + file + "01" + sp(10) + "00000000" + debit + "00000000" + sp(50) + "EEK" + sp(60);
}
std::string otpTrailer(const std::string& file, int count, double total) {
  return "88888" + kSender.substr(0, 12) + sp(4) + file + "01" + sp(10) + "00000000" + zero(count, 7) +
         zero(total, 14) + "000" + "0000000" + std::string(14, '0') + "000" + sp(81);
}
const std::string kCompany = "Nagyon Hosszú Nevű Önkormányzati Étkeztető Intézmény";
std::string giroHeader(const std::string& file, const std::string& debit) {
  return "01" + std::string("BESZED") + "0" + kSender.substr(0, 13) + file + "0000" + kAccount + debit + "EEK" +
         pad(kCompany, 35) + sp(70);
}
std::string giroTrailer(int count, double total) { return "03" + zero(count, 6) + "0" + zero(total, 15); }
Row giroItem(int serial, double amount, const std::string& code, const std::string& name, const std::string& address,
             const std::string& addressee, const std::string& payer) {
  return {{"TTIP", Value("02")},       {"TSOR", Value(zero(serial, 6))}, {"TNAP", Value(platform::DTOS(kRun))},
          {"TFT", Value(zero(amount, 10))}, {"TBANK", Value(kAccount)},   {"TAZON", Value(code)},
          {"TNEV", Value(name)},        {"TCIM", Value(address)},          {"TKOTNEV", Value(addressee)},
          {"TMEGJ", Value(payer)}};
}
std::string giroRecord(int serial, double amount, const std::string& code, const std::string& name,
                       const std::string& address, const std::string& addressee, const std::string& payer) {
  return "02" + zero(serial, 6) + platform::DTOS(kDebit) + zero(amount, 10) + pad(kAccount, 24) + pad(code, 24) +
         pad(name, 35) + pad(address, 35) + pad(addressee, 35) + pad(payer, 70);
}

class Bank : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    steps = apptest::Steps::make(true);
    hidden = platform::settings().set(platform::set::Deleted, Value(true));
    apptest::bankTaskSettings("OTP ");
    d.company({{"CEGNEV", Value(kCompany)},
               {"OTPKAPCS", Value("Kiss Éva")},
               {"TELEFON", Value("06-1-555-1234")}});
    d.bankData({{"TEPFJSZ", Value(kSender)}, {"LKPFJSZ", Value(kAccount)}, {"BANKNEV", Value("OTP Bank")}});
  }
  void TearDown() override {
    steps->release();
    harness::runUntilIdle(50);
    db::DBCLOSEALL();
    platform::settings().set(platform::set::Deleted, hidden);
  }
  // The boxes shown, one text: a table's or a copy's damage told (named by what names it)
  // with the restore, and the program going on.
  std::string damageTold(const std::string& names) {
    std::string texts;
    for (const std::string& t : boxes.texts()) texts += t + "\n";
    EXPECT_NE(texts.find(names), std::string::npos) << texts;
    EXPECT_NE(texts.find("sérült"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Visszatöltés"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Rendellenes"), std::string::npos) << texts;
    return texts;
  }
  // Runs the hand-over: the date dialog gets the test's dates, the copy question No.
  void produce(Date file = kFile, Date debit = kDebit) { apptest::handOver(*steps, file, debit); }
  // A person paying by debit, a sister with an invoice of the same addressee and total, a
  // reject code, and a return of four items: debited, rejected, without invoice, unknown code.
  void postingData() {
    platform::setPub("ctargyev", Value("2026"));
    const std::string account = "111111112222222233333333";
    const std::string payer = "PAYERID0000000000001AB12";
    d.person("00001", "Kovács Ödön", "A1",
             {{"INKASZ", Value(account)}, {"INKAKOD", Value(payer)}, {"SKOD", Value("S0001")}, {"PASZBE", Value(100)}});
    d.person("00002", "Kovács Anna", "A1", {{"SKOD", Value("S0001")}});
    // The sister's invoice of the same addressee and total comes first: it is not the one paid.
    d.invoiceHead(7, "2026", "00002", "S0001", "2", 12500, 2);
    d.invoiceHead(8, "2026", "00001", "S0001", "2", 12500, 2);
    d.add("otphibk", {{{"SEKUL", Value("07")}, {"SESZOV", Value("Fedezethiány")}}});
    const auto item = [&](double amount, int result, int reason, const std::string& name) {
      return Row{{"OT1", Value("88000")}, {"OT3", Value(amount)}, {"OT6", Value(platform::LEFT(payer, 20))},
                 {"OT7", Value(account)},  {"OT8", Value(name)},   {"OT8A", Value("20260520")},
                 {"OT11", Value(result)},  {"OT12", Value(reason)}, {"OT14", Value("AB12")}};
    };
    Row first = item(12500, 1, 0, "A");
    first.insert({{"ODAT", Value(kFile)}, {"OVINEV", Value("VISSZAIG.TXT")}});
    d.add("otp_vit", {first, item(3300, 2, 7, "B"), item(999, 1, 0, "C"), item(50, 3, 99, "D")});
  }
  // Every row of the tables as text, field by field.
  std::vector<std::string> rowsAsText(const std::vector<std::string>& tables) {
    std::vector<std::string> all;
    for (const auto& t : tables)
      for (const Row& r : d.rows(t)) {
        std::string line = t + ":";
        for (const auto& [f, v] : r)
          line += f + "=" + (v.isNumber() ? platform::STR(v.numOr(0), 14, 2)
                                          : v.isDate() ? platform::DTOS(v.date()) : v.textOr()) + "|";
        all.push_back(line);
      }
    return all;
  }
  std::string read(const std::string& name) { return platform::sys::readFile(d.data() + name).value_or("<none>"); }
  std::vector<std::string> storeRows(const std::string& name) {
    std::vector<std::string> rows;
    for (const Row& r : d.rows(name)) rows.push_back(r.at("ADATOK").textOr());
    return rows;
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  std::shared_ptr<apptest::Steps> steps;
  Value hidden;
};

// ---------------------------------------------------------------- OTP file

TEST_F(Bank, TheOtpFileHoldsHeaderItemsAndTrailerByteForByteAndEmptiesTheTablesForTheNextRun) {
  const std::string payer1 = "PAYER-ID-0000000001AB12";
  const std::string payer2 = "SECONDPAYER000000000XYZW";
  d.add("otp_tet", {otpItem(1, 12500, payer1, "111111112222222233333333", "Kovács Ödön"),
                    otpItem(2, 999, payer2, "444444445555555566666666", "Storno Sára"),
                    otpItem(3, 0, payer2, "444444445555555566666666", "Nulla Nándor"),
                    otpItem(4, 3300.0, payer2, "777777778888888899999999", "Űrhajós Éva")});
  d.deleteRow("otp_tet", 2);  // the storno'd invoice's item
  d.add("elutasit", {{{"OT8", Value("Régi Elutasított")}}});
  d.add("elutgiro", {{{"TNEV", Value("Régi Giro")}}});
  produce();

  const std::vector<std::string> records{
      otpHeader("20260515", "20260519"),
      otpRecord(1, 12500, payer1, "111111112222222233333333", "Kovács Ödön"),
      otpRecord(2, 0, payer2, "444444445555555566666666", "Nulla Nándor"),
      otpRecord(3, 3300, payer2, "777777778888888899999999", "Űrhajós Éva"),
      otpTrailer("20260515", 2, 15800)};
  for (const auto& r : records) ASSERT_EQ(platform::LEN(r), 178) << r;
  const std::string name = "U1234567.151";
  const std::string bytes = read(name);
  EXPECT_EQ(bytes, fileOf(records));
  EXPECT_EQ(bytes.size(), 5u * 180u);
  EXPECT_EQ(storeRows("otpm0515"), records);

  // The items went; the refused debits wait for the charging run, which sends them again or
  // leaves them to cash.
  EXPECT_TRUE(d.rows("otp_tet").empty());
  for (const char* table : {"elutasit", "elutgiro"}) EXPECT_EQ(d.rows(table).size(), 1u) << table;
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Banki adathordozó 2026.05.15");
  const auto texts = boxes.texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], "Az elkészült állomány a \r\r" + d.data() + name + "\r\rnéven található ");
  EXPECT_EQ(texts.back(), "Kér egy másik egységre másolatot a banki állományból?");

  // The cover sheet as a text list, the version text kept out of it and restored.
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& sheet = lists.lists[0];
  auto has = [&](const std::string& line) { return std::find(sheet.begin(), sheet.end(), line) != sheet.end(); };
  EXPECT_TRUE(has(sp(10) + "Adatküldő azonosítója: " + kSender));
  EXPECT_TRUE(has(sp(10) + "       Átadó cég neve: Próba Intézmény"));
  EXPECT_TRUE(has(sp(10) + "  Kapcsolattartó neve: Kiss Éva" + sp(22)));
  EXPECT_TRUE(has(sp(10) + "            File neve: " + name));
  EXPECT_TRUE(has(sp(10) + "    Előállítási dátum: 2026.05.15"));
  EXPECT_TRUE(has(sp(10) + "Terhelések darabszáma: " + platform::PADL("2", 14)));
  EXPECT_TRUE(has(sp(10) + "Terhelések   összesen: " + platform::PADL("15800", 14)));
  EXPECT_EQ(platform::pub<std::string>("pub_ver"), "/v20m");

  // Written again from its store: the same name and the same bytes.
  std::filesystem::remove(d.data() + name);
  const auto copy = rewriteFromStore(d.data() + "otpm0515.dbf", true);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, name);
  EXPECT_EQ(read(name), fileOf(records));
  EXPECT_EQ(copy->fileDate, kFile);
  EXPECT_EQ(copy->count, 2);
  EXPECT_EQ(copy->total, 15800);
}

// ---------------------------------------------------------------- giro file

TEST_F(Bank, TheGiroFileIsRenumberedDatedWithTheDebitDateAndHasItsThreeLineLengths) {
  platform::setPub("pub_bank", Value("GIRO"));
  const std::string longAddress = "1234  Kisváros Nagyon Hosszú Utca 123. fsz. 4.";
  d.add("gir_tet", {giroItem(1, 4200, "00001", "Kovács Ödön", platform::LEFT(longAddress, 35), "Kovács Szülő",
                             "PAYERID1"),
                    giroItem(2, 100, "00002", "Törölt Tamás", "", "", "X"),
                    giroItem(3, 0, "00003", "Nulla Nándor", "", "", "Y"),
                    giroItem(4, 800, "00004", "Őz Örs", "1111  Pécs Fő u. 1", "Őz Szülő", "PAYERID4")});
  d.deleteRow("gir_tet", 2);
  produce();

  const std::vector<std::string> records{
      giroHeader("20260515", "20260519"),
      giroRecord(1, 4200, "00001", "Kovács Ödön", platform::LEFT(longAddress, 35), "Kovács Szülő", "PAYERID1"),
      giroRecord(2, 0, "00003", "Nulla Nándor", "", "", "Y"),
      giroRecord(3, 800, "00004", "Őz Örs", "1111  Pécs Fő u. 1", "Őz Szülő", "PAYERID4"),
      giroTrailer(2, 5000)};
  EXPECT_EQ(platform::LEN(records[0]), 174);
  EXPECT_EQ(platform::LEN(records[1]), 249);
  EXPECT_EQ(platform::LEN(records[4]), 24);
  const std::string bytes = read("Giro0515.csb");
  EXPECT_EQ(bytes, fileOf(records));
  EXPECT_EQ(bytes.size(), 174u + 2 + 3 * (249u + 2) + 24 + 2);
  const auto rows = storeRows("giro0515");
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], pad(records[i], 249)) << i;

  // Written again with new dates: the header's file and debit dates and every item's date.
  const Date newFile = Date::fromYmd(2026, 6, 1);
  const Date newDebit = Date::fromYmd(2026, 6, 3);
  const auto copy = rewriteFromStore(d.data() + "giro0515.dbf", false, newFile, newDebit);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "Giro0601.csb");
  std::vector<std::string> again = records;
  again[0].replace(22, 8, "20260601").replace(58, 8, "20260603");
  for (size_t i = 1; i <= 3; ++i) again[i] = platform::LEFT(again[i], 8) + "20260603" + platform::SUBSTR(again[i], 17);
  EXPECT_EQ(read("Giro0601.csb"), fileOf(again));
  EXPECT_EQ(copy->count, 2);
  EXPECT_EQ(copy->total, 5000);
}

// A giro item whose amount, kept as digits in a text field, holds anything else is the item
// table's damage: the hand-over makes no file from the digits the garbage begins with, and
// the clerk is told the table and the restore.
TEST_F(Bank, AGiroItemWhoseAmountIsNoNumberIsToldAndNoFileMade) {
  platform::setPub("pub_bank", Value("GIRO"));
  for (const std::string bytes : {"00004?2000", "0000042OO0", "    4200 x"}) {
    SCOPED_TRACE(bytes);
    d.clear("gir_tet");
    Row item = giroItem(1, 4200, "00001", "Kovács Ödön", "", "", "PAYERID1");
    item["TFT"] = Value(bytes);
    d.add("gir_tet", {item});
    const std::string table = platform::sys::readFile(d.data() + "gir_tet.dbf").value_or("");
    boxes.shown().clear();
    // As the menu runs it: a task stopped by damage tells it with the restore (its steps go
    // with it).
    steps = apptest::Steps::make(true);
    apptest::runAsMenuTask(boxes, [this] { produce(); });
    steps->release();
    db::DBCLOSEALL();
    damageTold("gir_tet.dbf");
    EXPECT_FALSE(std::filesystem::exists(d.data() + "Giro0515.csb"));
    EXPECT_TRUE(platform::sys::readFile(d.data() + "gir_tet.dbf").value_or("") == table);
    EXPECT_FALSE(std::filesystem::exists(d.data() + "giro0515.dbf")) << "no copy kept of it";
  }
}

// The same of a refused giro item: the browse of the refused items' fates shows no amount
// from its garbage; the table's damage is told with the restore before the browse opens, and
// nothing is written.
TEST_F(Bank, ARefusedGiroItemWhoseAmountIsNoNumberIsToldAndNotShown) {
  platform::setPub("pub_bank", Value("GIRO"));
  for (const std::string bytes : {"00004?2000", "0000042OO0", "    4200 x"}) {
    SCOPED_TRACE(bytes);
    d.clear("elutgiro");
    d.add("elutgiro", {{{"TNEV", Value("Kovács Ödön")}, {"TAZON", Value("00001")}, {"TFT", Value(bytes)},
                        {"TMAS4", Value("Fedezethiány")}, {"HIBAK", Value("07")}}});
    const std::string table = platform::sys::readFile(d.data() + "elutgiro.dbf").value_or("");
    boxes.shown().clear();
    steps = apptest::Steps::make(true);
    std::string shown;
    steps->addWhen(isOpen<OTP_UJRA>, [&shown] {
      auto form = window<OTP_UJRA>();
      shown = platform::ALLTRIM(form->broz->cellText(1, 3));
      form->EndDialog();
    });
    apptest::runAsMenuTask(boxes, [this] {
      steps->start();
      platform::evalText("elut_karb()");
    });
    steps->release();
    db::DBCLOSEALL();
    EXPECT_EQ(shown, "") << "the browse opened";
    damageTold("elutgiro.dbf");
    EXPECT_TRUE(platform::sys::readFile(d.data() + "elutgiro.dbf").value_or("") == table);
  }
}

// A copy whose trailer's count or total is no number is a damaged copy: no file is written
// from it (its cover sheet would give the bank the digits they begin with), and the clerk is
// told which copy and why.
TEST_F(Bank, ACopyWhoseTrailerNumbersAreNoneWritesNoFile) {
  const std::string payer = "PAYER-ID-0000000001AB12";
  const std::vector<std::string> otp{otpHeader("20260515", "20260519"),
                                     otpRecord(1, 12500, payer, "111111112222222233333333", "Kovács Ödön"),
                                     otpTrailer("20260515", 1, 12500)};
  const std::vector<std::string> giro{giroHeader("20260515", "20260519"),
                                      giroRecord(1, 4200, "00001", "Kovács Ödön", "", "", "PAYERID1"),
                                      giroTrailer(1, 4200)};
  struct Case {
    bool otp;
    size_t at, width;  // the place damaged in the trailer, counted from 0
    std::string bytes;
  };
  const std::vector<Case> cases{{true, 49, 7, "000001X"}, {true, 56, 14, "0000000012500?"}, {true, 56, 14, "00000 00012500"},
                                {false, 2, 6, "00001A"},  {false, 9, 15, "00000000000420O"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<std::string> rows = c.otp ? otp : giro;
    rows.back().replace(c.at, c.width, c.bytes);
    const auto before = d.files();
    std::string failure;
    const auto file = rewriteFromRows(rows, c.otp ? "otpm0515.dbf" : "giro0515.dbf", c.otp, Date::fromYmd(2026, 6, 1),
                                      Date::fromYmd(2026, 6, 3), &failure);
    EXPECT_FALSE(file);
    EXPECT_NE(failure.find(d.data() + (c.otp ? "otpm0515.dbf" : "giro0515.dbf")), std::string::npos) << failure;
    EXPECT_NE(failure.find("nem szám"), std::string::npos) << failure;
    EXPECT_NE(failure.find("Teendő:"), std::string::npos) << failure;
    EXPECT_TRUE(d.files() == before);
  }
  // The sound copies are written, with their trailers' numbers.
  for (bool isOtp : {true, false}) {
    const auto file = rewriteFromRows(isOtp ? otp : giro, isOtp ? "otpm0515.dbf" : "giro0515.dbf", isOtp,
                                      Date::fromYmd(2026, 6, 1), Date::fromYmd(2026, 6, 3));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->count, 1);
    EXPECT_EQ(file->total, isOtp ? 12500 : 4200);
  }
}

// A copy that cannot be opened or read, or that holds no bank file's rows (the hand-over
// always writes its header and trailer, and places it whole), is a damaged copy, told so with
// the restore: never taken for an empty copy that a file is then written from, or over.
TEST_F(Bank, ACopyThatCannotBeReadOrHoldsNoFileIsToldAndNothingWritten) {
  struct Case {
    const char* what;
    bool otp;
    std::optional<std::vector<std::string>> rows;  // nullopt: bytes that are no table
  };
  const std::vector<Case> cases{{"no table", true, std::nullopt},
                                {"no rows", true, std::vector<std::string>{}},
                                {"header only", true, std::vector<std::string>{otpHeader("20260515", "20260519")}},
                                {"no table", false, std::nullopt},
                                {"no rows", false, std::vector<std::string>{}},
                                {"header only", false, std::vector<std::string>{giroHeader("20260515", "20260519")}}};
  const auto told = [&](const std::string& text, const std::string& store) {
    EXPECT_NE(text.find(d.data() + store), std::string::npos) << text;
    EXPECT_NE(text.find("sérült"), std::string::npos) << text;
    EXPECT_NE(text.find("Teendő:"), std::string::npos) << text;
    EXPECT_NE(text.find("Visszatöltés"), std::string::npos) << text;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.otp ? " otp" : " giro"));
    const std::string store = c.otp ? "otpm0515.dbf" : "giro0515.dbf";
    std::filesystem::remove(d.data() + store);
    if (c.rows) ASSERT_TRUE(writeCopyStore(d.data() + store, c.otp, *c.rows));
    else ASSERT_TRUE(platform::sys::writeFile(d.data() + store, std::string(600, 'x')));
    const auto before = d.files();
    std::string failure;
    EXPECT_FALSE(rewriteFromStore(d.data() + store, c.otp, Date::fromYmd(2026, 6, 1), Date::fromYmd(2026, 6, 3),
                                  &failure));
    told(failure, store);
    EXPECT_TRUE(d.files() == before);
    if (!c.otp) continue;
    // The same through the copy the clerk asks for.
    boxes.shown().clear();
    steps = apptest::Steps::make(true);
    apptest::chooseFile(*steps, "OTPM0515.DBF");
    steps->addWhen([&] { return !boxes.texts().empty(); }, [&] {
      if (isOpen<OTP_MAS>()) window<OTP_MAS>()->g_meg->Activate().eval();
    });
    apptest::runAsMenuTask(boxes, [this] {
      steps->start();
      platform::evalText("otpmasolat()");
    });
    steps->release();
    db::DBCLOSEALL();
    told(damageTold(d.data() + store), store);
    EXPECT_TRUE(d.files() == before);
  }
}

// A copy whose rows its format does not close (a row of another kind where the header, an
// item or the trailer stands, the trailer gone, its count or total not the items') is damage,
// told with the restore: never a file written again from it, never a debit read from it.
TEST_F(Bank, ACopyItsFormatDoesNotCloseIsToldAndNothingWritten) {
  for (const bool otp : {true, false}) {
    const std::vector<std::string> whole =
        otp ? std::vector<std::string>{otpHeader("20260515", "20260519"),
                                       otpRecord(1, 12500, "P1", "111111112222222233333333", "Kovács Ödön"),
                                       otpRecord(2, 0, "P2", "444444445555555566666666", "Nulla Nándor"),
                                       otpRecord(3, 3300, "P3", "777777778888888899999999", "Űrhajós Éva"),
                                       otpTrailer("20260515", 2, 15800)}
            : std::vector<std::string>{giroHeader("20260515", "20260519"),
                                       giroRecord(1, 4200, "00001", "Kovács Ödön", "Pécs", "Kovács Ödön", "P1"),
                                       giroRecord(2, 0, "00003", "Nulla Nándor", "", "", "Y"),
                                       giroRecord(3, 800, "00004", "Őz Örs", "Pécs", "Őz Szülő", "P4"),
                                       giroTrailer(2, 5000)};
    const std::string store = otp ? "otpm0515.dbf" : "giro0515.dbf";
    platform::setPub("pub_bank", Value(otp ? "OTP " : "GIRO"));
    const Date newFile = Date::fromYmd(2026, 6, 1), newDebit = Date::fromYmd(2026, 6, 3);
    {
      // Whole (its item of 0 Ft uncounted), it is read.
      SCOPED_TRACE(otp ? "whole, OTP" : "whole, giro");
      ASSERT_TRUE(writeCopyStore(d.data() + store, otp, whole));
      const auto file = rewriteFromStore(d.data() + store, otp, newFile, newDebit);
      ASSERT_TRUE(file);
      std::filesystem::remove(file->path);
    }
    for (const apptest::CopyDamage& damage : apptest::copyDamages()) {
      SCOPED_TRACE(std::string(damage.what) + (otp ? ", OTP" : ", giro"));
      std::vector<std::string> rows = whole;
      damage.apply(rows, otp);
      ASSERT_TRUE(writeCopyStore(d.data() + store, otp, rows));
      const auto before = d.files();
      const auto told = [&](const std::string& text) {
        EXPECT_NE(text.find(d.data() + store), std::string::npos) << text;
        EXPECT_NE(text.find("sérült"), std::string::npos) << text;
        EXPECT_NE(text.find("Teendő:"), std::string::npos) << text;
        EXPECT_NE(text.find("Visszatöltés"), std::string::npos) << text;
      };
      std::string failure;
      EXPECT_FALSE(rewriteFromStore(d.data() + store, otp, newFile, newDebit, &failure));
      told(failure);
      EXPECT_TRUE(d.files() == before);
      // The copy the clerk asks for: told before any date is asked.
      boxes.shown().clear();
      steps = apptest::Steps::make(true);
      apptest::chooseFile(*steps, platform::UPPER(store));
      // (A file written from it would ask for its dates, or its folder: none is given.)
      steps->addWhen([&] { return !boxes.texts().empty() || apptest::folderDialogShown() || isOpen<OTP_NEK>(); }, [&] {
        if (isOpen<OTP_NEK>())
          window<OTP_NEK>()->rend(false);
        else if (apptest::folderDialogShown())
          platform::gui::PostAppEvent(platform::gui::ev::Activate, Value(), Value(),
                                      window<vexa2::dlgSelectDir>()->pbCancel);
        else if (isOpen<OTP_MAS>())
          window<OTP_MAS>()->g_meg->Activate().eval();
      });
      steps->addWhen([] { return isOpen<OTP_MAS>() && !isOpen<OTP_NEK>(); },
                     [] { window<OTP_MAS>()->g_meg->Activate().eval(); });
      apptest::runAsMenuTask(boxes, [this] {
        steps->start();
        platform::evalText("otpmasolat()");
      });
      steps->release();
      db::DBCLOSEALL();
      told(damageTold(d.data() + store));
      EXPECT_TRUE(d.files() == before);
      // The reading of older data, the newest copy its only one.
      d.clear("terhtet");
      d.param({{"TERHKONV", Value(false)}});
      const auto unread = d.files();
      failure.clear();
      EXPECT_FALSE(dorvanw::bank::convertOldDebits(&failure));
      db::DBCLOSEALL();
      told(failure);
      EXPECT_TRUE(d.rows("terhtet").empty()) << failure;
      EXPECT_TRUE(d.files() == unread) << failure;
    }
    std::filesystem::remove(d.data() + store);
  }
  platform::setPub("pub_bank", Value("OTP "));
}

// ---------------------------------------------------------------- refusals

TEST_F(Bank, ARefusedOrCancelledProductionWritesNoFileAndKeepsTheItems) {
  // Nothing to send.
  produce();
  EXPECT_EQ(boxes.texts().back(), "Nem futott még az elszámolás véglegesítése!\r\rTeendő: Igények és számlázás / "
                                  "Terhelés véglegesítése menüpont");

  // Every item 0 forint.
  d.add("otp_tet", {otpItem(1, 0, "P", "111111112222222233333333", "Nulla Nándor")});
  produce();
  EXPECT_EQ(boxes.texts().back(), "Minden tétel O Ft vagy nincs tétel!");

  // A sender id whose file-name part holds a "/".
  d.add("otp_tet", {otpItem(2, 700, "P", "111111112222222233333333", "Hét Száz")});
  d.bankData({{"TEPFJSZ", Value("ABCD12/4567EFGH9")}});
  produce();
  EXPECT_EQ(boxes.texts().back(), std::string(kSenderNotInName) + "\r\rTeendő: Befizetések és bank / Banki utalás alapadatai menüpont");

  // The file's place taken by a folder: the file cannot take its name, which is said with
  // the file, the folder and the cause; the items stay, no file or store is left.
  d.bankData({{"TEPFJSZ", Value(kSender)}});
  std::filesystem::create_directory(d.data() + "U1234567.151");
  produce();
  EXPECT_EQ(boxes.texts().back(),
            "A banki állomány előállítása megszakadt: " + d.data() + "U1234567.151: a fájl helyén egy mappa áll (a "
                "program ezen a néven fájlt vár).;Az állomány nem készült el, a tételek a helyükön maradtak: a "
                "megkezdett lépéseket visszavontam.;Teendő: a mappa áthelyezése (vagy átnevezése) után, hogy a fájl a "
                "helyére kerülhessen, indítsa újra a \"Banknak átadandó adathordozó előállítása\" menüpontot.");
  EXPECT_EQ(folderNames(d.data()).count("U1234567.151.uj"), 0u);
  EXPECT_TRUE(platform::sys::DIRECTORY(d.data() + "otpm*.dbf").items().empty());

  // The date dialog cancelled.
  steps->addWhen(isOpen<OTP_NEK>, [] { window<OTP_NEK>()->rend(false); });
  steps->start();
  platform::evalText("atad_otp()");
  EXPECT_EQ(d.rows("otp_tet").size(), 2u);
  EXPECT_TRUE(platform::sys::DIRECTORY(d.data() + "otpm*.dbf").items().empty());
  EXPECT_EQ(db::SELECT("VEDO"), 0) << "the protected-task lock is given back";
}

// The reading of older data into the debit records stopped by a failed write (a record cut
// short by a full disk, a sync of the item table failing once): nothing of it stays, the user
// reads why, and the next try with room reads them whole.
TEST_F(Bank, OlderDebitsReadIntoTheirRecordsAreUndoneWholeWhenAWriteFails) {
  const std::vector<Row> items{otpItem(1, 12500, "PAYER-ID-0000000001AB12", "111111112222222233333333", "Kovács Ödön"),
                               otpItem(2, 3300, "PAYER-ID-0000000001AB12", "777777778888888899999999", "Űrhajós Éva")};
  for (const testfault::WriteFault::Plan& plan :
       {testfault::WriteFault::Plan{1, ENOSPC, false, testfault::WriteOp::Write, "terhtet.dbf", testfault::FaultAnswer::Part},
        testfault::WriteFault::Plan{1, EIO, false, testfault::WriteOp::Sync, "otp_tet.dbf"}}) {
    SCOPED_TRACE(plan.pathPart);
    d.clear("otp_tet");
    d.clear("terhtet");
    d.add("otp_tet", items);
    d.param({{"TERHKONV", Value(false)}});
    std::string failure;
    {
      testfault::WriteFault fault(plan, d.data());
      EXPECT_FALSE(dorvanw::bank::convertOldDebits(&failure));
      ASSERT_GT(testfault::WriteFault::failed(), 0);
    }
    db::DBCLOSEALL();
    EXPECT_EQ(failure.rfind("A csoportos beszedések nyilvántartásának elkészítése megszakadt: " + d.data(), 0), 0u)
        << failure;
    EXPECT_TRUE(testfault::toldByTheDescriber(failure, d.data(), plan.err));
    EXPECT_TRUE(d.rows("terhtet").empty());
    EXPECT_FALSE(d.rows("paramet")[0].at("TERHKONV").logicalOr(true)) << "to be read again";
    ASSERT_EQ(d.rows("otp_tet").size(), 2u);
    EXPECT_EQ(d.rows("otp_tet")[1].at("OT2").textOr(), "0000002") << "the serials as they were";

    EXPECT_TRUE(dorvanw::bank::convertOldDebits());
    db::DBCLOSEALL();
    EXPECT_EQ(d.rows("terhtet").size(), 2u);
    EXPECT_TRUE(d.rows("paramet")[0].at("TERHKONV").logicalOr(false));
  }
}

// The reading of older data finds the newest copy kept of a file handed over with an item
// whose amount is no number (a byte of another program): the copy is told damaged with the
// restore, and nothing is read into the records, never the digits the amount begins with.
TEST_F(Bank, OlderDebitsReadFromACopyWithAnItemNoNumberAreToldAndNothingRead) {
  for (const bool otp : {true, false}) {
    SCOPED_TRACE(otp ? "OTP" : "giro");
    const std::string store = otp ? "otpm0515.dbf" : "giro0515.dbf";
    std::string item = otp ? otpRecord(1, 12500, "P1", "111111112222222233333333", "Kovács Ödön")
                           : giroRecord(1, 12500, "00001", "Kovács Ödön", "Pécs", "Kovács Ödön", "P1");
    item.replace(otp ? 20 : 21, 1, "?");
    ASSERT_TRUE(writeCopyStore(d.data() + store, otp,
                               {otp ? otpHeader("20260515", "20260519") : giroHeader("20260515", "20260519"), item,
                                otp ? otpTrailer("20260515", 1, 12500) : giroTrailer(1, 12500)}));
    d.clear("terhtet");
    d.param({{"TERHKONV", Value(false)}});
    std::string failure;
    EXPECT_FALSE(dorvanw::bank::convertOldDebits(&failure));
    db::DBCLOSEALL();
    EXPECT_NE(failure.find(d.data() + store), std::string::npos) << failure;
    EXPECT_NE(failure.find("sérült"), std::string::npos) << failure;
    EXPECT_NE(failure.find("Teendő: "), std::string::npos) << failure;
    EXPECT_NE(failure.find("Visszatöltés"), std::string::npos) << failure;
    EXPECT_TRUE(d.rows("terhtet").empty());
    EXPECT_FALSE(d.rows("paramet")[0].at("TERHKONV").logicalOr(true)) << "to be read again";
    std::filesystem::remove(d.data() + store);
  }
}

// The reading of many waiting items writes each one's serial back into its table: those writes
// wait for a batch, and the journal is synced once a batch, not once an item.
TEST_F(Bank, OlderDebitsReadSyncTheJournalOnceABatch) {
  d.clear("otp_tet");
  d.clear("terhtet");
  std::vector<Row> items;
  for (int i = 1; i <= 60; ++i)
    items.push_back(otpItem(i, 1000 + i, "PAYER-ID-0000000001AB12", "111111112222222233333333", "Kovács Ödön"));
  d.add("otp_tet", items);
  d.param({{"TERHKONV", Value(false)}});
  static int journalSyncs;
  journalSyncs = 0;
  platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
    if (op == testfault::WriteOp::Sync && path.ends_with("terheles.jnl")) ++journalSyncs;
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
  ASSERT_TRUE(dorvanw::bank::convertOldDebits());
  db::DBCLOSEALL();
  ASSERT_EQ(d.rows("terhtet").size(), 60u);
  EXPECT_EQ(d.rows("otp_tet")[59].at("OT2").textOr(), "0000060");
  EXPECT_LE(journalSyncs, 8);
}

// The reading of older data into the debit records killed before its end, undone by the
// next start: the clerk reads it by its own name (it runs inside whatever billing task
// came first, never from a menu item of its own) and that the next billing task reads them
// again by itself, with nothing for the clerk to repeat.
TEST_F(Bank, AnUndoneReadingOfOlderDebitsIsToldByItsOwnName) {
  d.add("otp_tet", {otpItem(1, 12500, "PAYER-ID-0000000001AB12", "111111112222222233333333", "Kovács Ödön")});
  d.param({{"TERHKONV", Value(false)}});
  ASSERT_EQ(apptest::runKilledBeforeWrite(3, [] { dorvanw::bank::convertOldDebits(); }), apptest::kKilledBeforeWrite);
  ASSERT_TRUE(dorvanw::journal::undoBrokenUnits());
  db::DBCLOSEALL();
  const std::string told = dorvanw::journal::undoneText();
  EXPECT_NE(told.find("A csoportos beszedések nyilvántartásának egyszeri elkészítése"), std::string::npos) << told;
  EXPECT_NE(told.find("a következő számlázási feladat magától elkészíti"), std::string::npos) << told;
  EXPECT_EQ(told.find("Visszaigazolt terhelések beépítése"), std::string::npos) << told;
  EXPECT_EQ(told.find("kérem ismételje meg"), std::string::npos) << told;
}

// A hand-over that fails after its file was written (the item table's sync reported failed,
// a write of the debit records cut short by a full disk) announces nothing and leaves no file
// under its name or the store's; the items and the rejected debits stay, and the repeat
// makes the one file with each item once.
TEST_F(Bank, AHandOverFailingAfterItsFileWasWrittenAnnouncesNothingAndTheRepeatMakesTheFileOnce) {
  const std::string payer = "PAYER-ID-0000000001AB12";
  const std::vector<Row> items{otpItem(1, 12500, payer, "111111112222222233333333", "Kovács Ödön"),
                               otpItem(2, 3300, payer, "777777778888888899999999", "Űrhajós Éva")};
  const std::string announced = "Az elkészült állomány a \r\r" + d.data() + "U1234567.151\r\rnéven található ";
  for (const auto& [part, plan] :
       std::vector<std::pair<const char*, testfault::WriteFault::Plan>>{
           {"otp_tet", {1, EIO, false, testfault::WriteOp::Sync, "otp_tet.dbf"}},
           {"terhtet", {1, ENOSPC, false, testfault::WriteOp::Write, "terhtet.dbf", testfault::FaultAnswer::Part}}}) {
    SCOPED_TRACE(part);
    d.clear("otp_tet");
    d.clear("elutasit");
    d.clear("elutgiro");
    d.clear("esemeny");
    d.add("otp_tet", items);
    d.add("elutasit", {{{"OT8", Value("Régi Elutasított")}}});
    d.add("elutgiro", {{{"TNEV", Value("Régi Giro")}}});
    // The items get their debit records before the hand-over, which marks them at the bank.
    d.clear("terhtet");
    d.param({{"TERHKONV", Value(false)}});
    ASSERT_TRUE(dorvanw::bank::convertOldDebits());
    db::DBCLOSEALL();
    for (const auto& f : folderNames(d.data()))
      if (f.rfind("U1234567", 0) == 0 || f.rfind("otpm", 0) == 0) std::filesystem::remove(d.data() + f);
    boxes.shown().clear();
    {
      testfault::WriteFault fault(plan, d.data());
      produce();
      ASSERT_GT(testfault::WriteFault::failed(), 0);
    }
    const auto told = boxes.texts();
    EXPECT_EQ(std::count(told.begin(), told.end(), announced), 0);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().rfind("A banki állomány előállítása megszakadt: ", 0), 0u) << told.back();
    EXPECT_EQ(read("U1234567.151"), "<none>");
    EXPECT_TRUE(platform::sys::DIRECTORY(d.data() + "otpm*.dbf").items().empty());
    EXPECT_EQ(d.rows("otp_tet").size(), 2u);
    EXPECT_EQ(d.rows("elutasit").size(), 1u);
    EXPECT_EQ(d.rows("elutgiro").size(), 1u);
    for (const std::string& e : apptest::eventRows(d.data() + "esemeny.dbf"))
      EXPECT_EQ(e.find("Banki adathordozó"), std::string::npos) << "no event of a file not made";

    boxes.shown().clear();
    produce();
    EXPECT_EQ(boxes.texts().at(boxes.texts().size() - 2), announced);
    const std::string file = read("U1234567.151");
    EXPECT_EQ(file.size(), 4u * 180u) << "header, two items, trailer";
    EXPECT_TRUE(d.rows("otp_tet").empty());
    EXPECT_EQ(d.rows("elutasit").size(), 1u) << "the refusals wait for the charging run";
    EXPECT_EQ(d.rows("elutgiro").size(), 1u);
  }
}

// ---------------------------------------------------------------- date dialog

// December 2026 as the calendar holds it: the 25th a holiday (a Friday), weekends rest days.
const std::string kDecember2026 = "....SV.....SV.....SV....FSV....";
const std::string kDebitRule =
    "A terhelés dátuma=  az előállítás +2 munkanap, feltéve hogy az nem esik szombatra, vasárnapra vagy ünnepnapra.";

TEST_F(Bank, TheDateDialogRefusesMissingOrReversedDatesAndShowsTheWeekday) {
  platform::PrivateFrame frame;
  frame.declare("terhel");
  const apptest::FixedClock clock(kFile);
  auto dlg = std::make_shared<OTP_NEK>();
  dlg->create(true);
  EXPECT_EQ(dlg->getTitle(), "Adathordozó készítés");
  EXPECT_EQ(dlg->keszit->GetData().date(), kFile);
  struct Case {
    Value file, debit;
    std::string message;
  };
  const std::vector<Case> cases{{Value(Date()), Value(kDebit), "A dátumokat kötelező megadni!"},
                                {Value(kFile), Value(Date()), "A dátumokat kötelező megadni!"},
                                {Value(kDebit), Value(kFile), "A terhels dátumának nagyobbnak kell lenni!"}};
  for (const auto& c : cases) {
    dlg->keszit->SetData(c.file);
    dlg->terhel->SetData(c.debit);
    dlg->rend(true);
    EXPECT_EQ(boxes.texts().back(), c.message);
  }
  EXPECT_EQ(platform::memvar<Date>("terhel"), kFile) << "written on every press";
  dlg->keszit->SetData(Value(kDebit));
  dlg->terhel->SetData(Value(kDebit));
  dlg->napir();
  EXPECT_EQ(dlg->s_nap->caption(), "Kedd     ");
  dlg->Destroy();
}

// The debit date offered is two working days after today by the calendar, whatever weekday
// today plus two is; a debit date typed on a day without work is refused with the note's
// rule.
TEST_F(Bank, TheDebitDateIsTwoWorkingDaysOnAndNeverADayWithoutWork) {
  platform::PrivateFrame frame;
  frame.declare("terhel");
  struct Offer {
    Date today;
    bool calendar;
    Date offered;
  };
  const std::vector<Offer> offers{
      {Date::fromYmd(2026, 12, 18), true, Date::fromYmd(2026, 12, 22)},   // a Friday: not Sunday the 20th
      {Date::fromYmd(2026, 12, 23), true, Date::fromYmd(2026, 12, 28)},   // past the holiday and the weekend
      {Date::fromYmd(2026, 12, 18), false, Date::fromYmd(2026, 12, 22)},  // a month the calendar lacks: Monday to Friday
  };
  for (const auto& o : offers) {
    SCOPED_TRACE(platform::DTOS(o.today) + (o.calendar ? " in the calendar" : " without the calendar"));
    d.clear("bnap");
    if (o.calendar) d.month(2026, 12, kDecember2026);
    const apptest::FixedClock clock(o.today);
    auto dlg = std::make_shared<OTP_NEK>();
    dlg->create(true);
    EXPECT_EQ(dlg->keszit->GetData().date(), o.today);
    EXPECT_EQ(dlg->terhel->GetData().date(), o.offered);
    dlg->Destroy();
  }

  d.month(2026, 12, kDecember2026);
  const apptest::FixedClock clock(Date::fromYmd(2026, 12, 18));
  auto dlg = std::make_shared<OTP_NEK>();
  dlg->create(true);
  for (const Date refused : {Date::fromYmd(2026, 12, 20), Date::fromYmd(2026, 12, 25)}) {
    const size_t shown = boxes.texts().size();
    dlg->terhel->SetData(Value(refused));
    dlg->rend(true);
    ASSERT_EQ(boxes.texts().size(), shown + 1) << platform::DTOS(refused);
    EXPECT_EQ(boxes.texts().back(), kDebitRule);
  }
  const size_t shown = boxes.texts().size();
  dlg->terhel->SetData(Value(Date::fromYmd(2026, 12, 24)));
  dlg->rend(true);
  EXPECT_EQ(boxes.texts().size(), shown) << "a working day is taken";
  EXPECT_EQ(platform::memvar<Date>("terhel"), Date::fromYmd(2026, 12, 24));
  dlg->Destroy();
}

// ---------------------------------------------------------------- bank basic data

TEST_F(Bank, TheBankDataFormAppendsItsRecordOnceAndWritesTheFourFields) {
  d.clear("otp_cnev");
  platform::setPub("pub_bank", Value("GIRO"));
  steps->addWhen(isOpen<CNEVOTP>, [] {
    auto f = window<CNEVOTP>();
    EXPECT_EQ(f->getTitle(), "Banki utalás alapadatai");
    EXPECT_FALSE(f->sorsz->isVisible());
    EXPECT_EQ(shown(*f->Static2), "Technikai azonosító:");
    f->tepfjsz->SetData(Value("GIRO000012345678"));
    f->banknev->SetData(Value("Bank Zrt."));
    f->lkpfjsz->SetData(Value(kAccount));
    f->rend();
  });
  steps->start();
  platform::evalText("otpcnev()");
  // Cancelling leaves the record and the log alone.
  platform::setPub("pub_bank", Value("OTP "));
  steps->addWhen(isOpen<CNEVOTP>, [] {
    auto f = window<CNEVOTP>();
    EXPECT_TRUE(f->sorsz->isVisible());
    EXPECT_EQ(shown(*f->Static2), "Technikai elszám. számla:");
    f->banknev->SetData(Value("Más"));
    platform::gui::PostAppEvent(platform::gui::ev::Activate, Value(), Value(), f->g_meg);
  });
  steps->start();
  platform::evalText("otpcnev()");
  EXPECT_TRUE(steps->finished());
  const auto rows = d.rows("otp_cnev");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("SORSZ").numOr(-1), 0);
  EXPECT_EQ(platform::TRIM(rows[0].at("TEPFJSZ").textOr()), "GIRO000012345678");
  EXPECT_EQ(platform::TRIM(rows[0].at("BANKNEV").textOr()), "Bank Zrt.");
  EXPECT_EQ(rows[0].at("LKPFJSZ").textOr(), kAccount);
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf"),
            std::vector<std::string>{"A|OTP-s alapadatok karbantartása"});
}

// ---------------------------------------------------------------- bank returns

// A return the disk will not read (a failed read at the check, or at the second reading
// inside the take-over's unit) is told as a failed read naming the file, never as a file
// that is no return or a damaged one, and nothing of it is taken over.
TEST_F(Bank, AReturnTheDiskWillNotReadIsToldAsAFailedReadWithNothingTakenOver) {
  const std::string otp = platform::cp852::encodeLossy(
      otpReturnHeader("20260520") + "\r\n" +
      otpReturnItem(1, 12500, "PAYERID0000000000001AB12", "111111112222222233333333", "Kovács Ödön", '1', "00") +
      "\r\n" + otpReturnTrailer(1, 12500) + "\r\n");
  const std::string giro = "01DETSTA9" + sp(13) + "202605150001" + sp(92) + "\r\n" +
                           giroReturnLine(1, 500, "00", "20260519", "00001") + "\r\n03000001000000000000500\r\n";
  const std::string file = d.base() + "olvhiba.txt";
  using dorvanw::journal::JournalUnit;
  for (const bool inTheUnit : {false, true}) {
    for (const bool isOtp : {true, false}) {
      SCOPED_TRACE(std::string(isOtp ? "OTP" : "giro") + (inTheUnit ? ", at the second reading" : ", at the check"));
      platform::setPub("pub_bank", Value(isOtp ? "OTP " : "GIRO"));
      ASSERT_TRUE(platform::sys::writeFile(file, isOtp ? otp : giro));
      std::optional<testfault::ReadFault> fault;
      if (inTheUnit) JournalUnit::onWrite() = [&] { if (!fault) fault.emplace("olvhiba.txt"); };
      else fault.emplace("olvhiba.txt");
      const std::string told = isOtp ? takeOverOtp(file, "olvhiba.txt", Date::fromYmd(2026, 5, 21)) : takeOverGiro(file);
      JournalUnit::onWrite() = nullptr;
      EXPECT_GT(testfault::ReadFault::seen(), 0);
      fault.reset();
      EXPECT_EQ(told.rfind("A visszaállomány nem olvasható: " + file + ": ", 0), 0u) << told;
      EXPECT_NE(told.find("A visszaigazolás nem került átvételre. Az adatokon nem változott semmi.;Teendő: "),
                std::string::npos)
          << told;
      EXPECT_EQ(told.find("Ez nem"), std::string::npos) << told;
      EXPECT_EQ(told.find("Hibás"), std::string::npos) << told;
      EXPECT_EQ(told.find("Kérjen a banktól"), std::string::npos) << told;
      EXPECT_EQ(apptest::notForTheClerkIn(told), "") << told;
      EXPECT_TRUE(d.rows(isOtp ? "otp_vit" : "gir_vit").empty());
      EXPECT_TRUE(d.rows("vnyilv").empty());
    }
  }
  // Read whole once the disk answers, the same file is taken over.
  platform::setPub("pub_bank", Value("GIRO"));
  EXPECT_EQ(takeOverGiro(file), "");
}

TEST_F(Bank, AnOtpReturnIsTakenOverOnceFromBetweenItsMarksWithItsFirstRowCarryingTheFile) {
  const std::string payer = "PAYERID0000000000001AB12";
  // The second item's name carries a browser blank, counted as one byte: the line is five
  // characters longer than the record it makes.
  const std::string second =
      otpReturnItem(2, 3300, payer, "777777778888888899999999", "É&nbsp;Űr", '2', "07", 37);
  // Saved as a web page: text before the start mark and after the end mark's line.
  const std::string bytes = platform::cp852::encodeLossy(
      "<html><body><pre>\r\n" + otpReturnHeader("20260520") + "\r\n" +
      otpReturnItem(1, 12500, payer, "111111112222222233333333", "Kovács Ödön", '1', "00") + "\r\n" + second +
      "\r\n" + otpReturnTrailer(2, 15800) + "\r\n</pre></body></html>\r\n");
  const std::string file = d.base() + "visszaig.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, bytes));
  const Date listed = Date::fromYmd(2026, 5, 21);
  EXPECT_EQ(takeOverOtp(file, "visszaig.txt", listed), "");
  const auto rows = d.rows("otp_vit");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("OT2").numOr(0), 1);
  EXPECT_EQ(rows[0].at("OT3").numOr(0), 12500);
  EXPECT_EQ(rows[0].at("OT11").numOr(0), 1);
  EXPECT_EQ(platform::TRIM(rows[0].at("OT8").textOr()), "Kovács Ödön");
  EXPECT_EQ(rows[0].at("OT8A").textOr(), "20260520");
  EXPECT_EQ(rows[0].at("OT14").textOr(), "AB12") << "the payer id's tail comes back";
  EXPECT_EQ(rows[0].at("ODAT").date(), kFile);
  EXPECT_EQ(rows[0].at("ODB").numOr(0), 2);
  EXPECT_EQ(rows[0].at("OFT").numOr(0), 15800);
  EXPECT_EQ(platform::TRIM(rows[0].at("OVINEV").textOr()), "VISSZAIG.TXT");
  EXPECT_TRUE(rows[1].at("ODAT").date().isEmpty());
  EXPECT_EQ(platform::TRIM(rows[1].at("OT8").textOr()), "Éá" + std::string("Űr")) << "\"&nbsp;\" is the byte 0xA0";
  EXPECT_EQ(rows[1].at("OT11").numOr(0), 2);
  EXPECT_EQ(rows[1].at("OT12").numOr(0), 7);
  EXPECT_EQ(d.rows("vnyilv").size(), 1u);

  // While it is unposted nothing else is taken over; once posted, the same file is refused,
  // and so is its content under another date; the same name with another date and another
  // return in it is a new file.
  EXPECT_EQ(takeOverOtp(file, "visszaig.txt", listed), kUnposted);
  d.clear("otp_vit");
  EXPECT_EQ(takeOverOtp(file, "VISSZAIG.TXT", listed), takenBeforeText("VISSZAIG.TXT", listed)) << "named, with its day";
  EXPECT_EQ(takeOverOtp(file, "visszaig.txt", listed.plusDays(1)), takenBeforeAs("VISSZAIG.TXT", listed));
  ASSERT_TRUE(platform::sys::writeFile(
      file, platform::cp852::encodeLossy(otpReturnHeader("20260620") + "\r\n" +
                                         otpReturnItem(1, 12500, payer, "111111112222222233333333", "Kovács Ödön", '1',
                                                       "00") +
                                         "\r\n" + otpReturnTrailer(1, 12500) + "\r\n")));
  EXPECT_EQ(takeOverOtp(file, "visszaig.txt", listed.plusDays(1)), "");
  EXPECT_EQ(d.rows("vnyilv").size(), 2u);
}

TEST_F(Bank, AMalformedOrTruncatedReturnIsRefusedWithItsMessageAndTakesNothingOver) {
  const std::string item = otpReturnItem(1, 500, "P", "111111112222222233333333", "Név", '1', "00");
  std::string badAmount = item;
  badAmount[20] = 'x';
  const std::string whole = otpReturnHeader("20260520") + "\r\n" + item + "\r\n" + otpReturnTrailer(1, 500) + "\r\n";
  struct Case {
    std::string text, message;
  };
  const std::vector<Case> otp{
      {"", kNoStart},
      {otpReturnHeader("20260520") + "\r\n" + item + "\r\n", kNoEnd},
      {whole.substr(0, 250), kNoEnd},
      {otpReturnTrailer(1, 500) + "\r\n" + otpReturnHeader("20260520") + "\r\n", kNotOtpReturn},
      {otpReturnHeader("20260520") + "\r\n" + otpReturnTrailer(0, 0) + "\r\n", kNotOtpReturn},
      {otpReturnHeader("20260231") + "\r\n" + item + "\r\n" + otpReturnTrailer(1, 500), kNotOtpReturn},
      {otpReturnHeader("20260520") + "\r\n" + badAmount + "\r\n" + otpReturnTrailer(1, 500), badReturnLine(2)},
      {otpReturnHeader("20260520") + "\r\n" + item.substr(0, 100) + "\r\n" + otpReturnTrailer(1, 500),
       badReturnLine(2)},
      // The trailer states another count than the file holds, or was cut off before its total.
      {otpReturnHeader("20260520") + "\r\n" + item + "\r\n" + otpReturnTrailer(2, 500) + "\r\n", returnCountDiffers(2, 1)},
      {otpReturnHeader("20260520") + "\r\n" + item + "\r\n" +
           otpReturnItem(2, 500, "P", "111111112222222233333333", "Név", '1', "00") + "\r\n" +
           otpReturnTrailer(1, 1000) + "\r\n",
       returnCountDiffers(1, 2)},
      {otpReturnHeader("20260520") + "\r\n" + item + "\r\n" + otpReturnTrailer(1, 500).substr(0, 60), badReturnLine(3)}};
  const std::string file = d.base() + "ret.txt";
  // A damaged return is told with the file it came in; what is no return is told as such.
  const auto named = [](const std::string& message) {
    for (const char* plain : {kNoStart, kNoEnd, kNotOtpReturn, kNotGiroReturn})
      if (message == plain) return message;
    return message + "\r\rA visszaállomány: RET.TXT. Kérjen a banktól egy ép visszaigazolást, és azt vegye át.";
  };
  for (const auto& c : otp) {
    ASSERT_TRUE(platform::sys::writeFile(file, platform::cp852::encodeLossy(c.text)));
    EXPECT_EQ(takeOverOtp(file, "ret.txt", kFile), named(c.message)) << c.text.substr(0, 40);
  }
  EXPECT_TRUE(d.rows("otp_vit").empty());
  EXPECT_TRUE(d.rows("vnyilv").empty());

  const std::string header = "01DETSTA9" + sp(13) + "202605150001" + sp(92);
  const std::string good = giroReturnLine(1, 500, "00", "20260519", "00001");
  const std::vector<Case> giro{
      {"", kNotGiroReturn},
      {"01DETSTA0" + sp(13) + "202605150001\n" + good + "\n03\n", kNotGiroReturn},
      {header + "\n" + good + "\n", kNotGiroReturn},
      // Two items of one serial number: told so, with the line it repeats.
      {header + "\n" + good + "\n" + giroReturnLine(1, 300, "00", "20260519", "00002") + "\n03\n", repeatedItemLine(3, 2)},
      {header + "\n" + giroReturnLine(1, 500, "00", "20260230", "00001") + "\n03\n", badReturnLine(2)},
      {header + "\n" + good.substr(0, 20) + "\n03\n", badReturnLine(2)},
      // The closing line states another count, or the file was cut off in the middle of its
      // last line (an item whose code would find nobody, or the closing line).
      {header + "\n" + good + "\n03000002000000000000500\n", returnCountDiffers(2, 1)},
      {header + "\n" + good + "\n" + giroReturnLine(2, 700, "00", "20260519", "00002").substr(0, 110), badReturnLine(3)},
      {header + "\n" + good + "\n0300000", badReturnLine(3)}};
  platform::setPub("pub_bank", Value("GIRO"));
  for (const auto& c : giro) {
    ASSERT_TRUE(platform::sys::writeFile(file, c.text));
    EXPECT_EQ(takeOverGiro(file), named(c.message)) << c.text.substr(0, 40);
  }
  EXPECT_TRUE(d.rows("gir_vit").empty());
  EXPECT_TRUE(d.rows("vnyilv").empty());
  // Whole, with a DOS end-of-file byte after its last line end, the file is taken.
  ASSERT_TRUE(platform::sys::writeFile(file, header + "\r\n" + good + "\r\n03000001000000000000500\r\n\x1A"));
  EXPECT_EQ(takeOverGiro(file), "");
  EXPECT_EQ(d.rows("gir_vit").size(), 1u);
}

// A return whose take-over would keep only part of it, so that the whole file would later
// be refused as taken over, and a damaged one, are refused before anything is written: the
// data directory stays byte for byte as it was. The whole return is then taken over whole.
TEST_F(Bank, AReturnThatWouldLoseItemsOrIsDamagedIsRefusedLeavingTheDataAsTheyWere) {
  d.group("A1", "Alsó tagozat", "03");
  d.person("00001", "Kovács Ödön", "A1");
  struct Case {
    std::string text, message;
  };
  const std::string acc = "111111112222222233333333";
  const std::string item1 = otpReturnItem(1, 500, "P1", acc, "Egy", '1', "00");
  const std::string item2 = otpReturnItem(2, 700, "P2", acc, "Kettő", '2', "07");
  const std::string header = otpReturnHeader("20260520") + "\r\n";
  const std::string one = header + item1 + "\r\n" + otpReturnTrailer(1, 500) + "\r\n";
  const std::string other = otpReturnHeader("20260521") + "\r\n" + item2 + "\r\n" + otpReturnTrailer(1, 700) + "\r\n";
  std::string badCount = otpReturnTrailer(1, 500), pointCount = badCount;
  badCount.replace(49, 7, "01ABCDE");
  pointCount.replace(49, 7, "00001.0");
  const std::vector<Case> otp{
      // More after the trailer: an item, or a second return.
      {one + item2 + "\r\n", kAfterTrailer},
      {one + other, kAfterTrailer},
      {"<pre>\r\n" + one + "</pre>\r\n" + other, kAfterTrailer},
      // Items cut short (before the payer id's tail, after the result), a count not all digits.
      {header + item1.substr(0, 150) + "\r\n" + otpReturnTrailer(1, 500) + "\r\n", badReturnLine(2)},
      {header + item1.substr(0, 128) + "\r\n" + otpReturnTrailer(1, 500) + "\r\n", badReturnLine(2)},
      {header + item1 + "\r\n" + badCount + "\r\n", badReturnLine(3)},
      {header + item1 + "\r\n" + pointCount + "\r\n", badReturnLine(3)},
      // An item twice (a line doubled, another lost): told so, with the line it repeats.
      {header + item1 + "\r\n" + item1 + "\r\n" + otpReturnTrailer(2, 1000) + "\r\n", repeatedItemLine(3, 2)}};
  const std::string giroHead = "01DETSTA9" + sp(13) + "202605150001" + sp(92) + "\r\n";
  const std::string g1 = giroReturnLine(1, 500, "00", "20260519", "00001") + "\r\n";
  const std::string g2 = giroReturnLine(2, 700, "00", "20260519", "00002") + "\r\n";
  const std::string closing = "03000002000000000001200\r\n";
  const std::vector<Case> giro{
      // Without its closing line, whole or cut at a line end.
      {giroHead + g1 + g2, kNoClosingLine},
      {giroHead + g1, kNotGiroReturn},
      {giroHead + g1 + g2 + "\r\n  \r\n", kNoClosingLine},
      // Lines that are no part of a return, items after the closing line, two closing lines.
      {giroHead + g1 + "szemét\r\n" + g2 + closing, badReturnLine(3)},
      {giroHead + g1 + std::string(126, '\0') + "\r\n" + g2 + closing, badReturnLine(3)},
      {giroHead + g1 + "05 other kind\r\n" + g2 + closing, badReturnLine(3)},
      {giroHead + g1 + "03000001000000000000500\r\n" + g2, badReturnLine(3)},
      {giroHead + g1 + "03000001000000000000500\r\n" + g2 + closing, badReturnLine(3)},
      {giroHead + g1 + g2 + closing + closing, badReturnLine(4)},
      {giroHead + g1 + g2 + "03ABCDEF\r\n", badReturnLine(4)},
      // A number place holding what is no number: taken as its leading digits, it would be
      // another item's serial, or a total the clerk is never asked about.
      {giroHead + "02000O01" + g1.substr(8) + g2 + closing, badReturnLine(2)},
      {giroHead + g1 + g2 + "030000020000000000012O0\r\n", badReturnLine(4)},
      {giroHead + g1 + g2 + "03000002000000000001200X\r\n", badReturnLine(4)},
      {giroHead + g1 + g2 + "03000002000000 000001200\r\n", badReturnLine(4)},
      {giroHead + g1 + g1 + closing, repeatedItemLine(3, 2)}};
  const std::string file = d.base() + "ret.txt";
  const auto before = d.files();
  for (bool isOtp : {true, false}) {
    platform::setPub("pub_bank", Value(isOtp ? "OTP " : "GIRO"));
    for (const auto& c : isOtp ? otp : giro) {
      ASSERT_TRUE(platform::sys::writeFile(file, platform::cp852::encodeLossy(c.text)));
      EXPECT_EQ(isOtp ? takeOverOtp(file, "ret.txt", kFile) : takeOverGiro(file),
                c.message == kNotGiroReturn ? c.message : returnRefusedText(c.message, "RET.TXT"))
          << c.text;
    }
  }
  EXPECT_TRUE(d.files() == before) << "every file of the data directory as it was";

  // The whole returns are then taken over, every item.
  ASSERT_TRUE(platform::sys::writeFile(file, giroHead + g1 + g2 + closing));
  EXPECT_EQ(takeOverGiro(file), "");
  EXPECT_EQ(d.rows("gir_vit").size(), 2u);
  d.clear("gir_vit");  // as the posting leaves it: no return is taken over while one waits
  platform::setPub("pub_bank", Value("OTP "));
  ASSERT_TRUE(platform::sys::writeFile(file, platform::cp852::encodeLossy(one)));
  EXPECT_EQ(takeOverOtp(file, "ret.txt", kFile), "");
  EXPECT_EQ(d.rows("otp_vit").size(), 1u);
}

// The register knows a return by its content as well: the same OTP return under another
// file name, or the same giro items under another identification, is refused and the name
// it was taken over under is told; a return of other content under that name is new.
TEST_F(Bank, TheSameReturnUnderAnotherNameIsKnownByItsContent) {
  d.group("A1", "Alsó tagozat", "03");
  d.person("00001", "Kovács Ödön", "A1");
  const std::string acc = "111111112222222233333333";
  const auto otpReturn = [&](const std::string& date) {
    return platform::cp852::encodeLossy(otpReturnHeader(date) + "\r\n" +
                                        otpReturnItem(1, 500, "P1", acc, "Egy", '1', "00") + "\r\n" +
                                        otpReturnItem(2, 700, "P2", acc, "Kettő", '2', "07") + "\r\n" +
                                        otpReturnTrailer(2, 1200) + "\r\n");
  };
  const std::string first = d.base() + "visszaig.txt", second = d.base() + "masolat.htm";
  ASSERT_TRUE(platform::sys::writeFile(first, otpReturn("20260520")));
  ASSERT_TRUE(platform::sys::writeFile(second, "<html><pre>\r\n" + otpReturn("20260520") + "</pre></html>"));
  EXPECT_EQ(takeOverOtp(first, "visszaig.txt", kFile), "");
  d.clear("otp_vit");  // as the posting leaves it
  auto before = d.files();
  EXPECT_EQ(takeOverOtp(second, "masolat.htm", kFile.plusDays(3)), takenBeforeAs("VISSZAIG.TXT", kFile));
  EXPECT_TRUE(d.files() == before);
  // The next month's return, the same items under a new date, is another return.
  ASSERT_TRUE(platform::sys::writeFile(second, otpReturn("20260620")));
  EXPECT_EQ(takeOverOtp(second, "masolat.htm", kFile.plusDays(3)), "");
  EXPECT_EQ(d.rows("otp_vit").size(), 2u);
  d.clear("otp_vit");  // as the posting leaves it: no return is taken over while one waits

  platform::setPub("pub_bank", Value("GIRO"));
  const auto giroReturn = [&](const std::string& key, const std::string& date) {
    return "01DETSTA9" + sp(13) + key + sp(92) + "\r\n" + giroReturnLine(1, 500, "00", date, "00001") + "\r\n" +
           giroReturnLine(2, 700, "13", date, "00002") + "\r\n03000002000000000001200\r\n";
  };
  ASSERT_TRUE(platform::sys::writeFile(first, giroReturn("202605150001", "20260519")));
  EXPECT_EQ(takeOverGiro(first), "");
  d.clear("gir_vit");
  ASSERT_TRUE(platform::sys::writeFile(second, giroReturn("202605160001", "20260519")));
  before = d.files();
  // Named by the file it came in.
  EXPECT_EQ(takeOverGiro(second), takenBeforeAs("VISSZAIG.TXT", platform::DATE()));
  EXPECT_TRUE(d.files() == before);
  ASSERT_TRUE(platform::sys::writeFile(second, giroReturn("202606150001", "20260619")));
  EXPECT_EQ(takeOverGiro(second), "");
  EXPECT_EQ(d.rows("gir_vit").size(), 2u);
  EXPECT_EQ(d.rows("vnyilv").size(), 4u);
  EXPECT_EQ(takenBeforeAs("202605150001 ", Date::fromYmd(2026, 5, 21)),
            "Ez a visszaigazolás már fel lett dolgozva, más néven: 202605150001 (2026.05.21)!");
}

// An item whose serial number, or a number the item table keeps beside its amount (the
// reason code, the blank field), is no number: the bank's file is refused whole at that
// line, as one whose amount is none, instead of taking over its leading digits (the serial
// of another item, whose invoice the posting would then settle).
TEST(BankReturn, AnItemsNumberThatIsNoneRefusesTheReturnAtItsLine) {
  const std::string item = otpReturnItem(1, 500, "P", "111111112222222233333333", "Nev", '2', "07");
  const auto reads = [](const std::string& i) {
    std::string error;
    const auto r = readOtpReturn(otpReturnHeader("20260520") + "\r\n" + i + "\r\n" + otpReturnTrailer(1, 500) + "\r\n", &error);
    return r ? std::string("taken") : error;
  };
  ASSERT_EQ(reads(item), "taken");
  const struct {
    std::size_t at;
    const char* bytes;
  } cases[] = {{6, "00x0001"}, {6, "0000 01"}, {34, "12345678x"}, {128, "0?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string bad = item;
    bad.replace(c.at - 1, std::string(c.bytes).size(), c.bytes);
    EXPECT_EQ(reads(bad), badReturnLine(2));
  }
}

// A saved page full of "&nbsp;" (a million of them behind the header's 178 characters) is
// read whole. The return benchmark times it: one pass, not one replacement at a time (which
// would not end within the test's time-out).
TEST(BankReturn, AReturnFullOfNbspIsReadWhole) {
  std::string filler;
  filler.reserve(6'000'000);
  for (int i = 0; i < 1'000'000; ++i) filler += "&nbsp;";
  const std::string bytes = otpReturnHeader("20260520") + filler + "\r\n" +
                            otpReturnItem(1, 500, "P", "111111112222222233333333", "Nev", '1', "00") + "\r\n" +
                            otpReturnTrailer(1, 500) + "\r\n";
  std::string error;
  const auto r = readOtpReturn(bytes, &error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->headerDate, "20260520");
  EXPECT_EQ(r->itemCount, 1);
}

// The reader goes through a return a block of 64 KiB at a time: a line end, a CR before it
// and an "&nbsp;" split between two blocks are read as in one piece, and so is a line that
// runs over several blocks (only its first 178 characters counted).
TEST(BankReturn, ALineSplitBetweenTwoBlocksReadsAsOne) {
  const std::string item = otpReturnItem(1, 500, "P", "111111112222222233333333", "Nev", '1', "00");
  // The payer's name begins with a blank the page wrote as "&nbsp;": one byte of the record.
  std::string named = item;
  named.replace(87, 1, "&nbsp;");
  constexpr std::size_t kBlock = 1 << 16;
  struct Case {
    const char* what;
    std::size_t at;  // the item's byte that begins the second block
  };
  const Case cases[] = {{"between CR and LF", named.size() + 1},
                        {"inside the \"&nbsp;\"", 90},
                        {"right after the \"&\"", 88},
                        {"at the item's first byte", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The header line is padded so that the item begins where the case needs it.
    std::string bytes = otpReturnHeader("20260520");
    bytes += std::string(kBlock - c.at - bytes.size() - 2, ' ') + "\r\n";
    bytes += named + "\r\n" + otpReturnTrailer(1, 500) + "\r\n";
    ASSERT_EQ(bytes.substr(kBlock - c.at, 5), "88000");
    std::string error;
    const auto r = readOtpReturn(bytes, &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->itemCount, 1);
    EXPECT_EQ(r->itemsTotal, 500);
    std::vector<std::string> items;
    ASSERT_TRUE(readOtpItems(bytes, *r, [&](const std::string& i) { items.push_back(i); }));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], item.substr(0, 87) + "\xA0" + item.substr(88));
  }
}

// The rows of a posting list of many blocks come back as they went in, by number in any
// order and in order, also after the rows have moved to another list.
TEST(BankReturn, APostingListOfManyBlocksReadsBackEveryRow) {
  const std::size_t n = 3 * PostingRows::kBlock + 17;
  const auto row = [](std::size_t i) {
    return PostingRow{std::to_string(i), "Név " + std::to_string(i), "acc\t" + std::to_string(i), double(i) / 4,
                      i % 3 ? "OK" : std::string(300, 'x'), "s" + std::to_string(i % 7), "",
                      i % 5 ? "00" : "R" + std::to_string(i % 11)};
  };
  PostingRows rows;
  for (std::size_t i = 0; i < n; ++i) rows.push_back(row(i));
  ASSERT_EQ(rows.size(), n);
  const auto same = [&](const PostingRow& r, std::size_t i) {
    const PostingRow w = row(i);
    return r.code == w.code && r.name == w.name && r.account == w.account && r.amount == w.amount &&
           r.remark == w.remark && r.site == w.site && r.group == w.group && r.result == w.result;
  };
  for (std::size_t i : {n - 1, std::size_t(0), PostingRows::kBlock, n - 18, std::size_t(5), 2 * PostingRows::kBlock - 1})
    EXPECT_TRUE(same(rows[i], i)) << i;
  const PostingRows moved = std::move(rows);
  std::size_t i = 0;
  for (const PostingRow& r : moved) EXPECT_TRUE(same(r, i++)) << i - 1;
  EXPECT_EQ(i, n);
  EXPECT_TRUE(same(moved.back(), n - 1));
}

// The fuzz targets' check of the whole take-over, run here on the sound seeds and on
// spoilt copies of them (bytes changed, lines cut, dropped, doubled, the file truncated):
// each is taken over whole once, or refused with the reader's message keeping nothing.
TEST(BankReturn, SpoiltReturnsAreTakenOverWholeOnceOrRefusedKeepingNothing) {
  apptest::FastOpens fast;
  apptest::DataDir d;
  returnfuzz::failureHook() = [](const char* what) { throw std::runtime_error(what); };
  dorvanw::shell::ScopeExit back([] { returnfuzz::failureHook() = nullptr; });
  std::mt19937 random(20260515);
  const auto below = [&](size_t n) { return n ? size_t(random() % n) : size_t(0); };
  const auto lineAt = [](const std::string& s, size_t at) {
    const size_t from = s.rfind('\n', at);
    const size_t begin = from == std::string::npos ? 0 : from + 1;
    const size_t end = s.find('\n', at);
    return std::pair{begin, end == std::string::npos ? s.size() : end + 1};
  };
  const auto spoil = [&](std::string s) {
    for (size_t k = 0, n = 1 + below(3); k < n && !s.empty(); ++k) {
      const size_t at = below(s.size());
      const auto [begin, end] = lineAt(s, at);
      switch (below(6)) {
        case 0: s[at] = char(random()); break;
        case 1: s[at] = char('0' + below(10)); break;
        case 2: s.resize(at); break;
        case 3: s.erase(begin, end - begin); break;
        case 4: s.insert(begin, s.substr(begin, end - begin)); break;
        default: s.erase(at, below(40)); break;
      }
    }
    return s;
  };
  for (bool otp : {true, false}) {
    int taken = 0;
    for (int items : {1, 3, 7}) {
      const std::string seed = otp ? returnfuzz::otpSeed(items) : returnfuzz::giroSeed(items);
      for (int i = 0; i < 40; ++i) {
        const std::string bytes = i == 0 ? seed : spoil(seed);
        try {
          taken += returnfuzz::takeOverChecked(otp, bytes, i % 2 == 1);
        } catch (const std::runtime_error& e) {
          ADD_FAILURE() << (otp ? "OTP" : "giro") << " input " << i << " of seed " << items << ": " << e.what()
                        << "\n" << bytes;
          return;
        }
      }
    }
    // Both ends are reached: spoilt returns taken over (a changed name or amount) and refused.
    EXPECT_GT(taken, 3) << (otp ? "OTP" : "giro");
    EXPECT_LT(taken, 3 * 40 - 10) << (otp ? "OTP" : "giro");
  }
}

TEST_F(Bank, AGiroReturnTakesOverItsItemLinesWithThePersonsOnceByItsIdentification) {
  platform::setPub("pub_bank", Value("GIRO"));
  d.group("A1", "Alsó tagozat", "03");
  d.person("00001", "Kovács Ödön", "A1");
  const std::string header = "01DETSTA9" + sp(13) + "202605150001" + sp(92);
  const std::string text = header + "\r\n" + giroReturnLine(1, 4200, "00", "20260519", "00001") + "   \r\n" +
                           giroReturnLine(2, 800, "12", "20260519", "00077") + "EXTRA-BEYOND-126\n" +
                           "03000002000000000005000\r\n";
  const std::string file = d.base() + "Giro0515.ret";
  ASSERT_TRUE(platform::sys::writeFile(file, text));
  EXPECT_EQ(takeOverGiro(file), "");
  const auto rows = d.rows("gir_vit");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("TSOR").textOr(), "000001");
  EXPECT_EQ(rows[0].at("TFT").textOr(), "0000004200");
  EXPECT_EQ(rows[0].at("HIBAK").textOr(), "00");
  EXPECT_EQ(rows[0].at("TNAP").textOr(), "20260519");
  EXPECT_EQ(platform::TRIM(rows[0].at("TAZON").textOr()), "00001");
  EXPECT_EQ(platform::TRIM(rows[0].at("TNEV").textOr()), "Kovács Ödön");
  EXPECT_EQ(platform::TRIM(rows[0].at("IKOD").textOr()), "A1");
  EXPECT_EQ(rows[0].at("TELEPH").textOr(), "03");
  EXPECT_EQ(platform::TRIM(rows[1].at("TNEV").textOr()), "hiba");
  EXPECT_EQ(platform::TRIM(rows[1].at("TAZON").textOr()), "00077") << "cut at 126";
  EXPECT_EQ(platform::TRIM(rows[1].at("IKOD").textOr()), "");
  const auto reg = d.rows("vnyilv");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(platform::TRIM(reg[0].at("NEV").textOr()), "202605150001");

  d.clear("gir_vit");
  const std::string other = d.base() + "masik.txt";
  ASSERT_TRUE(platform::sys::writeFile(other, text));
  EXPECT_EQ(takeOverGiro(other), takenBeforeText("GIRO0515.RET", platform::DATE()))
      << "another name, the same identification: the return taken over named, with its day";
}

// A return naming persons by the hundred reads the person table once, where seeking each
// item's person read the file for every item; one naming a few of many persons seeks them.
// Both name each person, meal group and site as the seek does, and "hiba" for a code nobody
// has, a shorter code finding the first person it begins.
TEST_F(Bank, AGiroReturnOfManyItemsReadsThePersonsOnceAndNamesThemAsTheSeekDoes) {
  platform::setPub("pub_bank", Value("GIRO"));
  constexpr int kPersons = 400;
  {
    apptest::DataDir::Bulk bulk(d);
    d.group("A1", "Alsó tagozat", "03");
    d.group("B2", "Felső tagozat", "04");
    for (int i = 1; i <= kPersons; ++i)
      d.person(platform::STRZERO(i, 5), "Név " + std::to_string(i) + " Ödön", i % 2 ? "A1" : "B2");
  }
  const auto take = [&](const std::string& id, const std::vector<std::string>& codes) {
    std::string text = "01DETSTA9" + sp(13) + id + sp(92) + "\r\n";
    int serial = 0;
    for (const std::string& c : codes) text += giroReturnLine(++serial, 1000, "00", "20260519", c) + "\r\n";
    text += "03" + platform::STRZERO(serial, 6) + platform::STRZERO(1000.0 * serial, 16) + "\r\n";
    const std::string file = d.base() + "ret" + id + ".txt";
    EXPECT_TRUE(platform::sys::writeFile(file, text));
    d.clear("gir_vit");
    const std::uint64_t before = platform::db::recordReadCalls();
    EXPECT_EQ(takeOverGiro(file), "");
    const std::uint64_t reads = platform::db::recordReadCalls() - before;
    std::map<std::string, std::string> named;
    for (const Row& r : d.rows("gir_vit"))
      named[platform::TRIM(r.at("TAZON").textOr())] = platform::TRIM(r.at("TNEV").textOr()) + "|" +
                                                     platform::TRIM(r.at("IKOD").textOr()) + "|" + r.at("TELEPH").textOr();
    return std::pair{named, reads};
  };
  const std::map<std::string, std::string> expected = {
      {"00005", "Név 5 Ödön|A1|03"}, {"00200", "Név 200 Ödön|B2|04"}, {"00400", "Név 400 Ödön|B2|04"},
      {"99999", "hiba||  "}, {"0039", "Név 390 Ödön|B2|04"}};
  const std::vector<std::string> few = {"00005", "00200", "99999", "00400", "0039"};
  const auto [seeking, seekReads] = take("202605150001", few);
  EXPECT_EQ(seeking, expected) << "a few items of many persons, each sought";
  std::vector<std::string> many = {"99999", "0039"};
  for (int i = 1; i <= kPersons; ++i) many.push_back(platform::STRZERO(i, 5));
  const auto [read, reads] = take("202605150002", many);
  for (const auto& [code, person] : expected) EXPECT_EQ(read.at(code), person) << code;
  EXPECT_EQ(read.at("00001"), "Név 1 Ödön|A1|03");
  // The take-over's other reads (its register, the hand-overs) are the same for both.
  EXPECT_LT(reads, seekReads + kPersons / 10) << "the persons read in long runs, not one by one";
}

// A clerk's action that looks at one person's direct debits (the desk's payment, the storno,
// the person's credit paying what is owed) reads that person's records, not the whole debit
// record book, which grows with every debit of every person; and it finds what it found by
// reading the whole: the records as they stand, those appended since (by another
// workstation too), and those of a book put back from another file.
TEST_F(Bank, AClerksActionReadsOnlyItsPersonsDebitRecordsAndFindsWhatTheWholeBookHolds) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kBook = 3000;
  const auto record = [](const std::string& person, const char* state, double amount, double own, double pays,
                         const std::string& file = {}) {
    return Row{{"TAZON", Value(person)}, {"TFORMA", Value("O")},     {"TOSSZ", Value(amount)},
               {"TSZLASZ", Value(own)},  {"TEPER", Value("2026")},   {"TFSZLA", Value(pays)},
               {"TFEPER", Value(pays == 0 ? "" : "2026")}, {"TALLAP", Value(state)}, {"TFILE", Value(file)},
               {"TFDAT", Value(file.empty() ? Date() : kFile)}};
  };
  const auto others = [&] {
    std::vector<Row> book;
    for (int i = 1; i <= kBook; ++i) book.push_back(record(platform::STRZERO(10000 + i, 5), "B", 500, 5000 + i, 5000 + i));
    return book;
  };
  std::filesystem::copy_file(d.data() + "terhtet.dbf", d.base() + "terhtet.empty");
  {
    apptest::DataDir::Bulk bulk(d);
    d.person("00001", "Kovács Ödön", "A1", {{"SKOD", Value("S0001")}});
    d.invoiceHead(6, "2026", "00001", "S0001", "2", 800, 3, {{"EFOSSZ", Value(800)}});
    d.invoiceHead(8, "2026", "00001", "S0001", "2", 12500, 2);
    d.invoiceHead(9, "2026", "00001", "S0001", "1", 1000, 2);
    d.add("terhtet", others());
    d.add("terhtet", {record("00001", "A", 12500, 8, 8, "U1.061"), record("00001", "K", 800, 6, 6)});
    d.add("befizet", {{{"BPART", Value("00001")}, {"BSZLASZ", Value(6)}, {"BEPER", Value("2026")},
                       {"BTIPUS", Value("1")}, {"BOSSZ", Value(800)}, {"BDATUM", Value(kRun)},
                       {"NEV", Value("Kovács Ödön")}}});
  }
  const auto counted = [](const auto& action) {
    const std::uint64_t before = db::recordsRead();
    auto answer = action();
    db::DBCLOSEALL();
    return std::pair{answer, db::recordsRead() - before};
  };
  const auto atDesk = [] { return paymentWhileAtBankQuestion({8, "2026"}, 200); };
  const auto storno = [] {
    kerno::NYIT(Value(0), "szlafej");
    db::DBSETORDER(5);
    db::DBSEEK(Value("2026" + platform::STR(8, 10)));
    return stornoDebitText();
  };
  const auto creditPays = [] {
    for (const char* t : {"szlafej", "befizet", "atorzs"}) kerno::NYIT(Value(0), t);
    dorvanw::journal::JournalUnit unit;
    unit.begin("befizet", "Kovács Ödön (00001)");
    auto lines = creditsPayOwed(unit, "00001");
    unit.done();
    return lines;
  };
  // (The first look of the program's run lists the book once.)
  (void)counted(atDesk);
  const auto [asked, askedReads] = counted(atDesk);
  EXPECT_NE(asked.find("a banknál van: 12500 Ft a(z) U1.061 állományban (2026.05.15)"), std::string::npos) << asked;
  EXPECT_LT(askedReads, kBook / 20u) << "records read by the desk's question";
  const auto [told, toldReads] = counted(storno);
  EXPECT_NE(told.find("már a banknál van: a banknak átadott U1.061 állomány (2026.05.15)"), std::string::npos) << told;
  EXPECT_LT(toldReads, kBook / 20u) << "records read by the storno's question";

  // Appended since the last look, by another workstation: found.
  d.add("terhtet", {record("00001", "A", 300, 8, 8, "U2.061")});
  const auto [again, againReads] = counted(atDesk);
  EXPECT_NE(again.find("12500 Ft a(z) U1.061 állományban (2026.05.15), 300 Ft a(z) U2.061"), std::string::npos)
      << again;
  EXPECT_LT(againReads, kBook / 20u);

  const auto [paid, paidReads] = counted(creditPays);
  EXPECT_EQ(paid, (std::vector<std::string>{"a 9/2026 számla tartozására: 800 Ft"}));
  EXPECT_LT(paidReads, kBook / 20u) << "records read by the credit's paying";
  const auto book = d.rows("terhtet");
  ASSERT_EQ(book.size(), kBook + 3u);
  EXPECT_EQ(book[kBook + 1].at("TFSZLA").numOr(0), 9) << "the credit pays the invoice it paid";

  // The book put back from another file (a restore), holding the person's records where the
  // list had them and one more before them: that one is found too.
  namespace fs = std::filesystem;
  const std::string file = d.data() + "terhtet.dbf";
  fs::rename(file, d.base() + "terhtet.old");
  fs::copy_file(d.base() + "terhtet.empty", file);
  {
    apptest::DataDir::Bulk bulk(d);
    std::vector<Row> put = others();
    put.front() = record("00001", "A", 700, 8, 8, "U3.061");
    put.push_back(record("00001", "A", 12500, 8, 8, "U1.061"));
    put.push_back(record("00001", "B", 800, 6, 9));
    put.push_back(record("00001", "A", 300, 8, 8, "U2.061"));
    d.add("terhtet", put);
  }
  const std::string replaced = counted(atDesk).first;
  EXPECT_NE(replaced.find("a banknál van: 700 Ft a(z) U3.061 állományban (2026.05.15), 12500 Ft a(z) U1.061"),
            std::string::npos)
      << replaced;

  // The storno's writes: the debits at the bank are set free to pay the replacement.
  const auto stornoWrites = [] {
    kerno::NYIT(Value(0), "szlafej");
    db::DBSETORDER(5);
    db::DBSEEK(Value("2026" + platform::STR(8, 10)));
    dorvanw::journal::JournalUnit unit;
    unit.begin("sztorno", "Kovács Ödön (00001)");
    stornoDebitWrites(unit, {8, "2026"});
    unit.done();
    return 0;
  };
  EXPECT_LT(counted(stornoWrites).second, kBook / 20u) << "records read by the storno's writes";
  int free = 0;
  for (const Row& r : d.rows("terhtet"))
    free += r.at("TALLAP").textOr() == "A" && r.at("TFSZLA").numOr(0) == 0 && r.at("TSZLASZ").numOr(0) == 8;
  EXPECT_EQ(free, 3);
}

// Another workstation's append is counted before its fields are written: a look between the
// two sees a record of nobody. Once it names its person, that person's actions find it, though
// later records (another person's) were listed meanwhile.
TEST_F(Bank, ADebitRecordSeenBeforeItsFieldsWereWrittenIsFoundOnceItNamesItsPerson) {
  platform::setPub("ctargyev", Value("2026"));
  const auto record = [](const std::string& person, double amount, const std::string& file) {
    return Row{{"TAZON", Value(person)}, {"TFORMA", Value("O")},   {"TOSSZ", Value(amount)},
               {"TSZLASZ", Value(8)},    {"TEPER", Value("2026")}, {"TFSZLA", Value(8)},
               {"TFEPER", Value("2026")}, {"TALLAP", Value("A")},  {"TFILE", Value(file)},
               {"TFDAT", Value(kFile)}};
  };
  {
    apptest::DataDir::Bulk bulk(d);
    d.person("00001", "Kovács Ödön", "A1", {{"SKOD", Value("S0001")}});
    d.invoiceHead(8, "2026", "00001", "S0001", "2", 12500, 2);
    d.add("terhtet", {record("00002", 400, "U9.061"), record("00001", 12500, "U1.061")});
  }
  const auto atDesk = [] {
    std::string asked = paymentWhileAtBankQuestion({8, "2026"}, 200);
    db::DBCLOSEALL();
    return asked;
  };
  EXPECT_NE(atDesk().find("12500 Ft a(z) U1.061"), std::string::npos);
  d.add("terhtet", {{{"TFORMA", Value("O")}}});  // counted, its person not written yet
  d.add("terhtet", {record("00002", 500, "U8.061")});
  EXPECT_EQ(atDesk().find("300 Ft"), std::string::npos);
  {
    kerno::NYIT(Value(0), "terhtet");
    db::DBGOTO(3);
    ASSERT_TRUE(db::DBRLOCK(3));
    for (const auto& [field, value] : record("00001", 300, "U2.061")) db::fieldPutByName(field, value);
    db::DBCOMMIT();
    db::DBCLOSEALL();
  }
  const std::string asked = atDesk();
  EXPECT_NE(asked.find("12500 Ft a(z) U1.061 állományban (2026.05.15), 300 Ft a(z) U2.061"), std::string::npos)
      << asked;
}

// The take-over writes a return's rows as bytes it builds itself, field place by field
// place: they must be the very bytes the field puts of each item (as written here, and as
// the take-over once made them) leave in the table, whatever the return holds in a field's
// place: every byte of the code page, the blank of a saved page, numbers with blanks,
// signs, points or letters in them.
TEST_F(Bank, ATakenOverRowHoldsTheBytesThePutsOfItsFieldsWrite) {
  const auto text = [](std::string_view b) { return Value(platform::cp852::decode(b)); };
  const auto number = [](std::string_view b) { return Value(platform::VAL(std::string(b)).numOr(0)); };
  // Each record of the table, its deletion flag first.
  const auto records = [&](const std::string& table) {
    std::vector<std::string> out;
    db::DBSELECTAREA(0);
    db::DBUSEAREA(false, std::nullopt, d.data() + table + ".dbf", "RECORDS", true, true);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      const auto& a = db::Workspace::current().currentArea();
      out.push_back((a.deleted() ? "*" : " ") + std::string(a.fieldsBytes()));
    }
    db::DBCLOSEAREA();
    return out;
  };
  // The same items put field by field into the emptied table.
  const auto putEach = [&](const std::string& table, const std::vector<std::string>& items,
                           const std::function<void(const std::string&, bool)>& puts) {
    d.clear(table);
    db::DBSELECTAREA(0);
    db::DBUSEAREA(false, std::nullopt, d.data() + table + ".dbf", "PUTS", false, false);
    for (size_t i = 0; i < items.size(); ++i) {
      db::DBAPPEND();
      puts(items[i], i == 0);
    }
    db::DBCLOSEAREA();
    return records(table);
  };
  // Field bytes of item i from every byte but the line ends (and a giro file's end byte).
  const auto bytes = [](int i, size_t width, int shift) {
    std::string b;
    for (size_t k = 0; k < width; ++k) {
      char c = static_cast<char>((i * 41 + shift + static_cast<int>(k)) % 256);
      if (c == '\n' || c == '\r' || c == '\x1A') c = '\x0B';
      b += c;
    }
    return b;
  };
  // The numbers as the bank may pad them (an item whose number is none is refused whole
  // before anything is taken over).
  const std::vector<std::string> serials = {"0000001", "0001234", "0000012", "0012500", "1234000", "0000003", "0000000", "9999999"};
  const std::vector<std::string> fives = {"000000000", "012345678", "       12", "         ", "99999999 ", "123456789", "        0", " 5       "};
  const std::vector<std::string> twos = {"07", " 7", "01", "1 ", "9 ", "  ", "99", "00"};
  {
    SCOPED_TRACE("OTP");
    std::vector<std::string> items;
    std::string file = platform::cp852::encodeLossy(otpReturnHeader("20260520")) + "\r\n";
    for (int i = 0; i < 8; ++i) {
      std::string item = platform::cp852::encodeLossy(otpReturnItem(i, 100 + i, "P", "1", "N", '1', "00"));
      item.replace(0, 5, i % 2 ? "88000" : bytes(i, 5, 0));
      item.replace(5, 7, serials[static_cast<size_t>(i)]);
      item.replace(26, 3, bytes(i, 3, 7));
      item.replace(29, 4, bytes(i, 4, 11));
      item.replace(33, 9, fives[static_cast<size_t>(i)]);
      item.replace(42, 20, bytes(i, 20, 19));
      item.replace(62, 24, bytes(i, 24, 83));
      item.replace(86, 32, bytes(i, 32, 150));
      item.replace(127, 2, twos[static_cast<size_t>(i)]);
      item.replace(150, 4, bytes(i, 4, 211));
      items.push_back(item);
      // A saved page's blank, one byte of the record: five more in the line.
      if (i == 3) item.replace(90, 1, "&nbsp;");
      file += item + "\r\n";
      items.back()[90] = i == 3 ? '\xA0' : items.back()[90];
    }
    file += platform::cp852::encodeLossy(otpReturnTrailer(8, 100 * 8 + 28)) + "\r\n";
    ASSERT_TRUE(platform::sys::writeFile(d.base() + "ret.txt", file));
    ASSERT_EQ(takeOverOtp(d.base() + "ret.txt", "ret.txt", kFile), "");
    const auto taken = records("otp_vit");
    const auto field = [](const std::string& item, size_t from, size_t width) { return std::string_view(item).substr(from - 1, width); };
    const std::string trailer = otpReturnTrailer(8, 828);
    EXPECT_EQ(taken, putEach("otp_vit", items, [&](const std::string& item, bool first) {
      db::fieldPutByName("OT1", text(field(item, 1, 5)));
      db::fieldPutByName("OT2", number(field(item, 6, 7)));
      db::fieldPutByName("OT3", number(field(item, 13, 14)));
      db::fieldPutByName("OT3A", text(field(item, 27, 3)));
      db::fieldPutByName("OT4", text(field(item, 30, 4)));
      db::fieldPutByName("OT5", number(field(item, 34, 9)));
      db::fieldPutByName("OT6", text(field(item, 43, 20)));
      db::fieldPutByName("OT7", text(field(item, 63, 24)));
      db::fieldPutByName("OT8", text(field(item, 87, 32)));
      db::fieldPutByName("OT8A", Value("20260520"));
      db::fieldPutByName("OT11", number(field(item, 127, 1)));
      db::fieldPutByName("OT12", number(field(item, 128, 2)));
      db::fieldPutByName("OT14", text(field(item, 151, 4)));
      if (!first) return;
      db::fieldPutByName("ODAT", Value(Date::fromYmd(2026, 5, 15)));
      db::fieldPutByName("ODB", Value(8));
      db::fieldPutByName("OFT", Value(828));
      db::fieldPutByName("OVINEV", Value("RET.TXT"));
    }));
    ASSERT_EQ(taken.size(), 8u);
    d.clear("otp_vit");
  }
  {
    SCOPED_TRACE("giro");
    platform::setPub("pub_bank", Value("GIRO"));
    d.group("A1", "Alsó tagozat", "03");
    d.person("00001", "Kovács Ödön Ű", "A1");
    std::vector<std::string> items;
    std::string file = "01DETSTA9" + sp(13) + "202605150001" + sp(92) + "\r\n";
    for (int i = 0; i < 8; ++i) {
      std::string item = giroReturnLine(i, 10 + i, "00", "20260519", i % 3 ? "00001" : "X");
      item.replace(2, 6, serials[static_cast<size_t>(i)].substr(1));
      item.replace(8, 10, i % 2 ? "  0004200 " : "0000000010");
      if (i % 3 == 0) item.replace(102, 24, bytes(i, 24, 128));
      items.push_back(item);
      file += item + "\r\n";
    }
    file += "03000008000000000000108\r\n";
    ASSERT_TRUE(platform::sys::writeFile(d.base() + "ret.txt", file));
    boxes.answer(1);  // the total differs: taken over all the same
    ASSERT_EQ(takeOverGiro(d.base() + "ret.txt"), "");
    const auto taken = records("gir_vit");
    size_t i = 0;
    EXPECT_EQ(taken, putEach("gir_vit", items, [&](const std::string& item, bool) {
      const bool found = i++ % 3 != 0;
      const auto field = [&](size_t from, size_t width) { return std::string_view(item).substr(from - 1, width); };
      db::fieldPutByName("TTIP", Value("02"));
      db::fieldPutByName("TSOR", text(field(3, 6)));
      db::fieldPutByName("TFT", text(field(9, 10)));
      db::fieldPutByName("HIBAK", text(field(27, 2)));
      db::fieldPutByName("TNAP", text(field(29, 8)));
      db::fieldPutByName("TAZON", text(field(103, 24)));
      db::fieldPutByName("TNEV", Value(found ? "Kovács Ödön Ű" : "hiba"));
      db::fieldPutByName("IKOD", Value(found ? "A1" : ""));
      db::fieldPutByName("TELEPH", Value(found ? "03" : ""));
    }));
    ASSERT_EQ(taken.size(), 8u);
  }
}

// A bank's closing line may run on past its count and total, beyond the 126 characters a
// giro line holds: the total is the number its place holds, asked about only where it
// differs, and the return is taken over. A wrong count, or a total place that holds more
// than a number, still refuses it.
TEST_F(Bank, AGiroClosingLineLongerThanItsPlacesIsTakenWithTheTotalItsPlaceHolds) {
  platform::setPub("pub_bank", Value("GIRO"));
  const std::string header = "01DETSTA9" + sp(13) + "202605150001" + sp(92);
  const std::string item = giroReturnLine(1, 4200, "00", "20260519", "00001");
  struct Case {
    std::string closing, message;
    std::optional<double> total;
  };
  const std::vector<Case> cases{
      // Sixteen digits of total, then the bank's further fields and text past 126.
      {"030000010000000000004200X" + sp(100) + "VEGE", "", 4200},
      // A place of total that begins with digits but holds more is no total.
      {"03000001000000000004200X" + sp(100) + "VEGE", badReturnLine(3), std::nullopt},
      {"03000001000000000004200 TERHELT: 1 ELUTASITVA: 0" + sp(90) + "VEGE", "", 4200},
      // No number where the total stands: none stated.
      {"03000001" + sp(20) + "OSSZESEN 4200 FT" + sp(90) + "VEGE", "", std::nullopt},
      {"03000002000000000004200" + sp(110) + "VEGE", returnCountDiffers(2, 1), std::nullopt}};
  const std::string file = d.base() + "ret.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.closing);
    ASSERT_GT(c.closing.size(), 126u);
    const std::string text = header + "\r\n" + item + "\r\n" + c.closing + "\r\n";
    std::string error;
    const auto r = readGiroReturn(text, &error);
    EXPECT_EQ(error, c.message);
    if (r) {
      EXPECT_EQ(r->statedTotal, c.total);
    }
    ASSERT_TRUE(platform::sys::writeFile(file, text));
    EXPECT_EQ(takeOverGiro(file), c.message.empty() ? c.message : returnRefusedText(c.message, "RET.TXT"));
    EXPECT_EQ(d.rows("gir_vit").size(), c.message.empty() ? 1u : 0u);
    d.clear("gir_vit");
    d.clear("vnyilv");
  }
}

// The take-over reads the return as a stream, twice (to check it, then to write it): what it
// holds in memory meanwhile does not grow with the return. Of a return of 20,000 items
// (3.6 MB as a file) it keeps the items' serial numbers, some 300 KB.
TEST_F(Bank, ATakeOverHoldsLittleOfTheReturnInMemoryWhateverItsLength) {
  const int items = 20000;
  const std::string file = d.base() + "ret.txt";
  apptest::Slice slice;
  for (bool isOtp : {true, false}) {
    if (!slice.mine()) continue;
    SCOPED_TRACE(isOtp ? "OTP" : "giro");
    for (const char* t : {"otp_vit", "gir_vit"}) d.clear(t);  // as the posting leaves them
    platform::setPub("pub_bank", Value(isOtp ? "OTP " : "GIRO"));
    {
      std::string text = isOtp ? otpReturnHeader("20260520") + "\r\n" : "01DETSTA9" + sp(13) + "202605150001\r\n";
      for (int i = 1; i <= items; ++i)
        text += (isOtp ? otpReturnItem(i, 100, "P", "111111112222222233333333", "Nev", '1', "00")
                       : giroReturnLine(i, 100, "00", "20260519", "00001")) +
                "\r\n";
      text += isOtp ? otpReturnTrailer(items, 100.0 * items) : "03" + zero(items, 6) + zero(100.0 * items, 16);
      ASSERT_TRUE(platform::sys::writeFile(file, text + "\r\n"));
    }
    const size_t start = ::mallinfo2().uordblks;
    size_t most = start;
    dorvanw::journal::JournalUnit::onWrite() = [&] { most = std::max(most, ::mallinfo2().uordblks); };
    const std::string refused = isOtp ? takeOverOtp(file, "ret.txt", kFile) : takeOverGiro(file);
    dorvanw::journal::JournalUnit::onWrite() = nullptr;
    ASSERT_EQ(refused, "");
    EXPECT_EQ(d.rows(isOtp ? "otp_vit" : "gir_vit").size(), size_t(items));
    EXPECT_LT(most - start, size_t(2) << 20) << "bytes held while the items were written";
  }
}

// A return changed in its place between the check and the writing (another program writing
// the file) is not taken over half as it was checked: what was written is undone, the user
// told, and the file as it now stands can be taken over.
TEST_F(Bank, AReturnChangedWhileItIsTakenOverIsUndoneWhole) {
  const std::string acc = "111111112222222233333333";
  std::string otp = otpReturnHeader("20260520") + "\r\n";
  std::string giro = "01DETSTA9" + sp(13) + "202605150001" + sp(92) + "\r\n";
  for (int i = 1; i <= 3; ++i) {
    otp += otpReturnItem(i, 100, "P" + std::to_string(i), acc, "Név", '1', "00") + "\r\n";
    giro += giroReturnLine(i, 100, "00", "20260519", "0000" + std::to_string(i)) + "\r\n";
  }
  otp += otpReturnTrailer(3, 300) + "\r\n";
  giro += "03000003000000000000300\r\n";
  const std::string file = d.base() + "ret.txt";
  for (bool isOtp : {true, false}) {
    SCOPED_TRACE(isOtp ? "OTP" : "giro");
    platform::setPub("pub_bank", Value(isOtp ? "OTP " : "GIRO"));
    const std::string bytes = platform::cp852::encodeLossy(isOtp ? otp : giro);
    ASSERT_TRUE(platform::sys::writeFile(file, bytes));
    const std::string table = isOtp ? "otp_vit" : "gir_vit";
    const auto takeOver = [&] { return isOtp ? takeOverOtp(file, "ret.txt", kFile) : takeOverGiro(file); };
    // At the take-over's first write the last item's amount becomes another, in the file.
    bool changed = false;
    dorvanw::journal::JournalUnit::onWrite() = [&] {
      if (changed) return;
      changed = true;
      std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(bytes.rfind(isOtp ? "88000" : "02000003") + (isOtp ? 23 : 15)));
      f.put('7');
    };
    EXPECT_EQ(takeOver(), kReturnChanged);
    dorvanw::journal::JournalUnit::onWrite() = nullptr;
    EXPECT_TRUE(changed);
    EXPECT_TRUE(d.rows(table).empty());
    EXPECT_TRUE(d.rows("vnyilv").empty());
    EXPECT_FALSE(dorvanw::journal::brokenUnits()) << "the unit undone, not left for the next task";
    apptest::Boxes boxes;
    boxes.answer(1);  // the total now differs: taken over all the same
    EXPECT_EQ(takeOver(), "");
    const auto rows = d.rows(table);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(isOtp ? rows[2].at("OT3").numOr(0) : platform::VAL(rows[2].at("TFT").textOr()).numOr(0), 700);
    d.clear(table);
    d.clear("vnyilv");
  }
}

// The end mark inside a payer's name ends nothing: the file ends at the trailer's line, and
// every item is taken over.
TEST_F(Bank, AnEndMarkInsideAPayersNameDoesNotEndTheOtpReturn) {
  const std::string acc = "111111112222222233333333";
  const std::string text = otpReturnHeader("20260520") + "\r\n" +
                           otpReturnItem(1, 500, "P1", acc, "Egy", '1', "00") + "\r\n" +
                           otpReturnItem(2, 700, "P2", acc, "Kft 88888OIBA", '1', "00") + "\r\n" +
                           otpReturnItem(3, 900, "P3", acc, "Három", '2', "07") + "\r\n" + otpReturnTrailer(3, 2100) +
                           "\r\n";
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, platform::cp852::encodeLossy(text)));
  EXPECT_EQ(takeOverOtp(file, "ret.txt", kFile), "");
  const auto rows = d.rows("otp_vit");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].at("OT3").numOr(0), 900);
  EXPECT_EQ(rows[0].at("ODB").numOr(0), 3);
}

// A total that differs while the count agrees is shown, both sums, and taken over only on
// the user's yes; No, the default, keeps nothing.
TEST_F(Bank, AReturnWhoseTotalDiffersIsTakenOverOnlyOnTheUsersYes) {
  apptest::Boxes boxes;
  const std::string acc = "111111112222222233333333";
  const std::string otp = otpReturnHeader("20260520") + "\r\n" + otpReturnItem(1, 500, "P1", acc, "Egy", '1', "00") +
                          "\r\n" + otpReturnItem(2, 700, "P2", acc, "Két", '1', "00") + "\r\n" +
                          otpReturnTrailer(2, 1300) + "\r\n";
  const std::string giro = "01DETSTA9" + sp(13) + "202605150001" + sp(92) + "\r\n" +
                           giroReturnLine(1, 500, "00", "20260519", "00001") + "\r\n" +
                           giroReturnLine(2, 700, "00", "20260519", "00002") + "\r\n03000002000000000001300\r\n";
  const std::string file = d.base() + "ret.txt";
  for (bool isOtp : {true, false}) {
    SCOPED_TRACE(isOtp ? "OTP" : "giro");
    platform::setPub("pub_bank", Value(isOtp ? "OTP " : "GIRO"));
    ASSERT_TRUE(platform::sys::writeFile(file, platform::cp852::encodeLossy(isOtp ? otp : giro)));
    const auto takeOver = [&] { return isOtp ? takeOverOtp(file, "ret.txt", kFile) : takeOverGiro(file); };
    const std::string table = isOtp ? "otp_vit" : "gir_vit";
    EXPECT_EQ(takeOver(), kTotalDeclined);
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_EQ(boxes.shown().back().routine, "DONTES");
    EXPECT_EQ(boxes.texts().back(), returnTotalDiffers(1300, 1200));
    EXPECT_EQ(boxes.shown().back().defaultButton, 2) << "No";
    EXPECT_TRUE(d.rows(table).empty());
    EXPECT_TRUE(d.rows("vnyilv").empty());
    boxes.answer(1);
    EXPECT_EQ(takeOver(), "");
    EXPECT_EQ(d.rows(table).size(), 2u);
    EXPECT_EQ(d.rows("vnyilv").size(), 1u);
    d.clear("vnyilv");
    d.clear(table);  // as the posting leaves it
  }
  EXPECT_EQ(returnTotalDiffers(1300, 1200),
            "A visszaállomány zárósora szerint az összeg 1300, a tételek összege 1200! Mégis átveszi?");
}

// A take-over killed before any of its journalled writes (the register row, an item, the
// event, the closing line) is undone by the next take-over, which says so and then takes
// the same file over whole; after that the file is taken over once only.
TEST_F(Bank, ATakeOverKilledBeforeAnyWriteIsUndoneAndTheFileThenTakenOverWholeOnce) {
  apptest::Boxes boxes;
  d.group("A1", "Alsó tagozat", "03");
  d.person("00001", "Kovács Ödön", "A1");
  const std::string acc = "111111112222222233333333";
  std::string otp = otpReturnHeader("20260520") + "\r\n";
  std::string giro = "01DETSTA9" + sp(13) + "202605150001" + sp(92) + "\r\n";
  for (int i = 1; i <= 3; ++i) {
    otp += otpReturnItem(i, 100 * i, "P" + std::to_string(i), acc, "Név " + std::to_string(i), '1', "00") + "\r\n";
    giro += giroReturnLine(i, 100 * i, "00", "20260519", "0000" + std::to_string(i)) + "\r\n";
  }
  otp += otpReturnTrailer(3, 600) + "\r\n";
  giro += "03000003000000000000600\r\n";
  const std::string file = d.base() + "ret.txt";
  for (bool isOtp : {true, false}) {
    SCOPED_TRACE(isOtp ? "OTP" : "giro");
    platform::setPub("pub_bank", Value(isOtp ? "OTP " : "GIRO"));
    ASSERT_TRUE(platform::sys::writeFile(file, platform::cp852::encodeLossy(isOtp ? otp : giro)));
    const std::string table = isOtp ? "otp_vit" : "gir_vit";
    const auto takeOver = [&] { return isOtp ? takeOverOtp(file, "ret.txt", kFile) : takeOverGiro(file); };
    // The rows the take-over leaves, and its events, as text.
    const auto state = [&] {
      std::vector<std::string> all = apptest::eventRows(d.data() + "esemeny.dbf");
      for (const std::string& t : {table, std::string("vnyilv")})
        for (const Row& r : d.rows(t)) {
          std::string line = t + ":";
          for (const auto& [f, v] : r)
            line += f + "=" + (v.isNumber() ? platform::STR(v.numOr(0), 14) : v.isDate() ? platform::DTOS(v.date()) : v.textOr()) + "|";
          all.push_back(line);
        }
      return all;
    };
    const auto reset = [&] {
      for (const char* t : {"vnyilv", "esemeny"}) d.clear(t);
      d.clear(table);
    };
    reset();
    int total = 0;
    dorvanw::journal::JournalUnit::onWrite() = [&] { ++total; };
    ASSERT_EQ(takeOver(), "");
    dorvanw::journal::JournalUnit::onWrite() = nullptr;
    const auto whole = state();
    ASSERT_GE(total, 6) << "register row and event: each appended in two steps; the items in one batch; the end";
    for (int n = 1; n <= total; ++n) {
      SCOPED_TRACE("killed before write " + std::to_string(n));
      reset();
      ASSERT_EQ(apptest::runKilledBeforeWrite(n, [&] { takeOver(); }), apptest::kKilledBeforeWrite);
      const size_t shown = boxes.texts().size();
      EXPECT_EQ(takeOver(), "");
      ASSERT_GT(boxes.texts().size(), shown);
      EXPECT_EQ(apptest::timesBlanked(boxes.texts()[shown]), apptest::undoneMessage("Banki visszaigazolás átvétele"));
      // The event log keeps the undo before the take-over done again.
      auto noted = whole;
      noted.insert(noted.begin(), "A|Visszavonva: Banki visszaigazolás átvéte");
      EXPECT_EQ(state(), noted);
      EXPECT_EQ(takeOver(), kUnposted);
      d.clear(table);
      EXPECT_EQ(takeOver().substr(0, std::string(kTakenBefore).size()), kTakenBefore);
    }
  }

  // Through the menu: the take-over task undoes the broken one before it looks for an
  // unposted return, says so, and takes the chosen file over whole.
  platform::setPub("pub_bank", Value("OTP "));
  const std::string folder = d.base() + "bankrol/";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(platform::sys::writeFile(folder + "ret.txt", platform::cp852::encodeLossy(otp)));
  for (const char* t : {"vnyilv", "otp_vit"}) d.clear(t);
  ASSERT_EQ(apptest::runKilledBeforeWrite(4, [&] { takeOverOtp(folder + "ret.txt", "ret.txt", kFile); }),
            apptest::kKilledBeforeWrite);
  const size_t shown = boxes.texts().size();
  chooseReturns(*steps, folder, {"RET.TXT"});
  steps->start();
  platform::evalText("otpvissza()");
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(takeOverReports(boxes), 1);
  ASSERT_GT(boxes.texts().size(), shown);
  EXPECT_EQ(apptest::timesBlanked(boxes.texts()[shown]), apptest::undoneMessage("Banki visszaigazolás átvétele"));
  EXPECT_EQ(d.rows("otp_vit").size(), 3u);
  EXPECT_EQ(d.rows("vnyilv").size(), 1u);
}

// The return's file chooser names the files as they are on disk, where names that differ
// in case alone are two files.
TEST_F(Bank, TheReturnsFileChooserShowsTheNamesAsTheyAreOnDisk) {
  platform::setPub("pub_bank", Value("OTP "));
  const std::string folder = d.base() + "bankrol/";
  std::filesystem::create_directories(folder);
  const std::set<std::string> names{"DorvanWmar.ini", "Visszaig0520.txt", "ret.TXT"};
  for (const std::string& n : names) std::ofstream(folder + n) << "x";  // the bank's, named as it names them
  std::set<std::string> offered;
  chooseFolder(*steps, folder);
  steps->addWhen(isOpen<OTP_MAS>, [&] {
    auto list = window<OTP_MAS>();
    for (const Value& r : list->broz->adata.items()) offered.insert(r.items()[0].textOr());
    apptest::shot(*list, "return_file_chooser");
    list->g_meg->Activate().eval();
  });
  steps->start();
  platform::evalText("otpvissza()");
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(offered, names);
}

// ---------------------------------------------------------------- posting

TEST_F(Bank, TheReturnTakeOverTaskTakesTheChosenOtpFileOverAndIsRefusedUntilThePosting) {
  const std::string folder = d.base() + "bankrol/";
  std::filesystem::create_directories(folder);
  const std::string item = otpReturnItem(1, 12500, "P", "111111112222222233333333", "Kovács Ödön", '1', "00");
  const std::string bytes = platform::cp852::encodeLossy(otpReturnHeader("20260520") + "\r\n" + item + "\r\n" +
                                                         otpReturnItem(2, 3300, "P", "1", "Űr", '2', "07") + "\r\n" +
                                                         otpReturnTrailer(2, 15800) + "\r\n");
  ASSERT_TRUE(platform::sys::writeFile(folder + "Visszaig.txt", bytes));
  const platform::Date fileDay = platform::Date::fromYmd(2026, 5, 20);
  apptest::setFileTime(folder + "Visszaig.txt", fileDay, 9 * 3600);
  ASSERT_TRUE(platform::sys::writeFile(folder + "level.txt", "nem visszaigazolás"));
  apptest::Boxes boxes;

  // A file that is no return: its refusal ends the list and nothing is taken over.
  chooseReturns(*steps, folder, {"LEVEL.TXT"});
  steps->start();
  platform::evalText("otpvissza()");
  EXPECT_TRUE(steps->finished());
  EXPECT_FALSE(isOpen<OTP_MAS>());
  EXPECT_EQ(boxes.texts().back(), kNoStart);
  EXPECT_EQ(takeOverReports(boxes), 0);
  EXPECT_TRUE(d.rows("otp_vit").empty());
  EXPECT_TRUE(d.rows("vnyilv").empty());

  chooseReturns(*steps, folder, {"VISSZAIG.TXT"});
  steps->start();
  platform::evalText("otpvissza()");
  EXPECT_TRUE(steps->finished());
  EXPECT_FALSE(isOpen<OTP_MAS>());
  // The report, with "Rendben" as every other box.
  EXPECT_EQ(takeOverReports(boxes), 1);
  const auto rows = d.rows("otp_vit");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(platform::TRIM(rows[0].at("OVINEV").textOr()), "VISSZAIG.TXT");
  const auto reg = d.rows("vnyilv");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].at("IDO").date(), fileDay) << "the file's own date";
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Banki visszaigazolás átvétele");
  EXPECT_TRUE(platform::sys::readFile(folder + "Visszaig.txt") == bytes) << "the chosen file is only read";

  // Unposted, the next run says what waits and asks for no folder.
  const size_t shown = boxes.texts().size();
  platform::evalText("otpvissza()");
  ASSERT_EQ(boxes.texts().size(), shown + 1);
  EXPECT_EQ(boxes.texts().back(), std::string(kUnposted) +
                                      "\r\rdátum: 2026.05.15\rterhelések darabszáma: 2\rösszege: 15800");
  EXPECT_EQ(boxes.shown().back().title, "Banki visszaigazolás átvétele");
  EXPECT_EQ(d.rows("vnyilv").size(), 1u);
}

TEST_F(Bank, ARefusedGiroReturnKeepsTheFileListOpenForAnotherChoice) {
  platform::setPub("pub_bank", Value("GIRO"));
  d.group("A1", "Alsó tagozat", "03");
  d.person("00001", "Kovács Ödön", "A1");
  const std::string folder = d.base() + "bankrol/";
  std::filesystem::create_directories(folder);
  const std::string header = "01DETSTA9" + sp(13) + "202605150001" + sp(92);
  ASSERT_TRUE(platform::sys::writeFile(folder + "ret0515.txt", header + "\r\n" +
                                                                 giroReturnLine(1, 4200, "00", "20260519", "00001") +
                                                                 "\r\n03000001000000000004200\r\n"));
  ASSERT_TRUE(platform::sys::writeFile(folder + "a.txt", "nem visszaigazolás"));
  apptest::Boxes boxes;
  chooseReturns(*steps, folder, {"A.TXT", "RET0515.TXT"});
  steps->start();
  platform::evalText("otpvissza()");
  EXPECT_TRUE(steps->finished());
  EXPECT_FALSE(isOpen<OTP_MAS>());
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{kNotGiroReturn, kTakenOver}));
  EXPECT_EQ(takeOverReports(boxes), 1);
  ASSERT_EQ(d.rows("gir_vit").size(), 1u);
  EXPECT_EQ(d.rows("vnyilv").size(), 1u);

  platform::evalText("otpvissza()");
  EXPECT_EQ(boxes.texts().back(), std::string(kUnposted) + "\r\rdátum: 20260519");
}

// Collected money for a payer who is none of ours is told by whom the bank's item names:
// its name, account and payer id (a giro item: the code), with the return it came in.
TEST_F(Bank, CollectedMoneyOfAPayerNotOursIsToldByTheBanksNameAccountAndTheReturn) {
  postingData();
  d.add("otp_vit", {Row{{"OT1", Value("88000")}, {"OT3", Value(700)}, {"OT6", Value("IDEGEN-FIZETO-000001")},
                        {"OT7", Value("999999998888888877777777")}, {"OT8", Value("Idegen Ede")},
                        {"OT8A", Value("20260520")}, {"OT11", Value(1)}, {"OT12", Value(0)}}});
  const std::string told = unmatchedText(postConfirmedDebits(), "VISSZAIG.TXT");
  EXPECT_NE(told.find("\rIdegen Ede, számla: 99999999-88888888-77777777 IDEGEN-FIZETO-000001: 700 Ft"),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("\r: "), std::string::npos) << "nobody left unnamed: " << told;
  EXPECT_NE(told.find("VISSZAIG.TXT"), std::string::npos) << told;

  platform::setPub("pub_bank", Value("GIRO"));
  d.add("gir_vit", {Row{{"TTIP", Value("02")}, {"TSOR", Value("000001")}, {"TFT", Value("0000000400")},
                        {"HIBAK", Value("00")}, {"TNAP", Value("20260519")}, {"TAZON", Value("X0077")},
                        {"TNEV", Value("hiba")}}});
  const std::string giro = unmatchedText(postConfirmedDebits(), "GIRO0519.TXT");
  EXPECT_NE(giro.find("\razonosító: X0077: 400 Ft"), std::string::npos) << giro;
}

TEST_F(Bank, PostingBooksDebitedItemsOnThePersonsOwnInvoiceAndKeepsRejectedOnesWithTheirReason) {
  postingData();
  const auto rows = postConfirmedDebits();
  ASSERT_EQ(rows.size(), 8u);
  std::vector<std::string> remarks;
  for (const auto& r : rows) remarks.push_back(r.remark);
  // Collected money no invoice takes is collected all the same: listed as nothing booked,
  // with the key sought on the next row and, on a further one, that it is kept for the
  // clerk, and told. After each refused item, what becomes of it and where that is changed.
  const std::string fate = rejectedFateText(true);
  EXPECT_EQ(remarks, (std::vector<std::string>{"OK", "Fedezethiány", fate, kNotFound, " ", kUnmatched, "elutasítva", fate}));
  EXPECT_EQ(fate, "sorsa: a következő állomány újra küldi; módosítható: Befizetések és bank / Elutasított tételek "
                  "további sorsa menüpont");
  EXPECT_EQ(rows[4].name, platform::TRIM(d.rows("atorzs")[0].at("SKOD").textOr()) + "2026") << "the key sought";
  EXPECT_EQ(rows[4].amount, 0);
  EXPECT_TRUE(continuationRow(rows[4]) && continuationRow(rows[5]) && continuationRow(rows[2]));
  EXPECT_FALSE(continuationRow(rows[3]));
  const auto kept = d.rows("terhtet");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].at("TALLAP").textOr(), "N");
  EXPECT_EQ(kept[0].at("TOSSZ").numOr(0), 999);
  EXPECT_EQ(platform::TRIM(kept[0].at("TFILE").textOr()), "VISSZAIG.TXT");
  const std::string told = unmatchedText(rows, "VISSZAIG.TXT");
  EXPECT_NE(told.find("Kovács Ödön, számla: 11111111-22222222-33333333: 999 Ft"), std::string::npos) << told;
  EXPECT_NE(told.find("a bank beszedte (a(z) VISSZAIG.TXT visszaigazolás szerint)"), std::string::npos) << told;
  EXPECT_NE(told.find("(Befizetések és bank / Befizetések karbantartása menüpont)"), std::string::npos) << told;

  const auto invoices = d.rows("szlafej");
  EXPECT_EQ(invoices[0].at("EJEL").numOr(0), 2);
  EXPECT_EQ(invoices[1].at("EJEL").numOr(0), 5);
  EXPECT_EQ(invoices[1].at("EFOSSZ").numOr(0), 12500);
  EXPECT_EQ(invoices[1].at("EUTDAT").date(), Date::fromYmd(2026, 5, 20));
  const auto payments = d.rows("befizet");
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].at("BSZLASZ").numOr(0), 8);
  EXPECT_EQ(payments[0].at("BTIPUS").textOr(), "1");
  EXPECT_EQ(payments[0].at("BOSSZ").numOr(0), 12500);
  EXPECT_EQ(platform::TRIM(payments[0].at("BPART").textOr()), "00001");
  EXPECT_EQ(d.rows("atorzs")[0].at("PASZBE").numOr(0), 12600);
  EXPECT_EQ(d.rows("atorzs")[0].at("PADBBE").numOr(0), 1);
  const auto rejected = d.rows("elutasit");
  ASSERT_EQ(rejected.size(), 2u);
  EXPECT_EQ(platform::TRIM(rejected[0].at("OT13").textOr()), "Fedezethiány");
  EXPECT_EQ(platform::TRIM(rejected[0].at("OT8").textOr()), "Kovács Ödön");
  EXPECT_EQ(rejected[0].at("OT11").numOr(-1), 0) << "sent again unless marked otherwise";
  EXPECT_EQ(rejected[0].at("OT14").textOr(), "AB12");
  EXPECT_TRUE(d.rows("otp_vit").empty());
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Banki terhelések beépítése");
}

// Another workstation pays or cancels the invoice the posting has just chosen for an item
// (while it holds a person, so that the posting locks record by record): locked and read
// again, the invoice is taken as it is now. The bank's money is booked all the same: on the
// invoice paid meanwhile, as an overpayment the person's balance shows; an invoice
// cancelled meanwhile takes nothing, and the item waits in the return table for the next
// posting, which books it where the cancelled invoice's debit goes.
TEST_F(Bank, AnInvoicePaidOrCancelledElsewhereAfterThePostingChoseItIsTakenAsItIsNow) {
  struct Case {
    int status;
    double paid;
    const char* remark;
    double paidAfter, balance;
    size_t payments, waiting;
  };
  for (const Case& c : {Case{5, 12500,
                             "OK, túlfizetés: a számlát közben kifizették (12500 Ft); a többlet (12500 Ft) a számlán, a "
                             "személy egyenlegén áll",
                             25000, 12600, 1, 0},
                        Case{3, 0, "nincs beépítve: közben sztornózták", 0, 100, 0, 1}}) {
    SCOPED_TRACE(c.remark);
    for (const char* t : {"szlafej", "befizet", "atorzs", "elutasit", "otp_vit", "otphibk", "terhtet"}) d.clear(t);
    postingData();
    apptest::OtherWorkstation holder([] {
      kerno::NYIT(Value(0), "atorzs", false, std::string("OTHER"));
      db::DBGOTO(2);
      db::DBRLOCK(2);
    });
    ASSERT_TRUE(holder.ready());
    int chosen = 0;
    onInvoiceChosen() = [&] {
      if (++chosen > 1) return;
      apptest::OtherWorkstation other([&] {
        kerno::NYIT(Value(0), "szlafej", false, std::string("OTHER"));
        for (db::DBGOTOP(); !db::DBEOF() && db::fieldGetByName("ESZLASZ").numOr(0) != 8; db::DBSKIP(1)) {
        }
        kerno::REC_LOCK();
        db::fieldPutByName("EJEL", Value(c.status));
        db::fieldPutByName("EFOSSZ", Value(c.paid));
        db::DBCOMMIT();
        db::DBUNLOCK();
        db::DBCLOSEAREA();
      });
      EXPECT_TRUE(other.ready());
    };
    dorvanw::shell::ScopeExit noHook([] { onInvoiceChosen() = nullptr; });
    const auto rows = postConfirmedDebits();
    ASSERT_EQ(chosen, 1);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].remark, c.remark);
    EXPECT_EQ(platform::TRIM(rows[0].name), "Kovács Ödön");
    const auto invoices = d.rows("szlafej");
    EXPECT_EQ(invoices[1].at("EJEL").numOr(0), c.status) << "as the other workstation left it";
    EXPECT_EQ(invoices[1].at("EFOSSZ").numOr(0), c.paidAfter);
    EXPECT_EQ(invoices[0].at("EJEL").numOr(0), 2) << "the sister's invoice is not paid instead";
    EXPECT_EQ(d.rows("befizet").size(), c.payments);
    EXPECT_EQ(d.rows("atorzs")[0].at("PASZBE").numOr(0), c.balance);
    EXPECT_EQ(d.rows("otp_vit").size(), c.waiting);
  }
}

// The hand-over asks the bank only for what an invoice still owes: the debit adds to what
// was paid before, and the invoice is paid once its total is.
TEST_F(Bank, ADebitAddsToAnEarlierPartAndAZeroDebitSettlesAZeroInvoice) {
  platform::setPub("ctargyev", Value("2026"));
  const std::string account = "111111112222222233333333";
  const std::string payer = "PAYERID0000000000001AB12";
  d.person("00001", "Kovács Ödön", "A1",
           {{"INKASZ", Value(account)}, {"INKAKOD", Value(payer)}, {"SKOD", Value("S0001")}});
  d.invoiceHead(8, "2026", "00001", "S0001", "2", 10000, 2, {{"EFOSSZ", Value(3000)}});
  d.invoiceHead(9, "2026", "00001", "S0001", "2", 0, 2);
  const auto item = [&](double amount) {
    return Row{{"OT1", Value("88000")}, {"OT3", Value(amount)}, {"OT6", Value(platform::LEFT(payer, 20))},
               {"OT7", Value(account)},  {"OT8A", Value("20260520")}, {"OT11", Value(1)}};
  };
  d.add("otp_vit", {item(7000), item(0)});
  postConfirmedDebits();
  const auto invoices = d.rows("szlafej");
  EXPECT_EQ(invoices[0].at("EFOSSZ").numOr(0), 10000) << "the part and the debit";
  EXPECT_EQ(invoices[0].at("EJEL").numOr(0), 5);
  EXPECT_EQ(invoices[1].at("EJEL").numOr(0), 5) << "a zero invoice is covered by a zero debit";
  EXPECT_EQ(d.rows("befizet").size(), 2u);
  EXPECT_EQ(d.rows("atorzs")[0].at("PASZBE").numOr(0), 7000);
  EXPECT_EQ(d.rows("atorzs")[0].at("PADBBE").numOr(0), 2);
}

// The posting's start undoes a broken unit of another task (a payment entry killed before
// its end): it tells it as every start does (the task, what to enter again), not as a
// posting of its own that broke off, and posts on with its own tables.
TEST_F(Bank, APostingThatUndoesAnotherTasksBrokenUnitTellsItAsTheStartDoesAndPostsOn) {
  platform::setPub("ctargyev", Value("2026"));
  const std::string account = "111111112222222233333333";
  const std::string payer = "PAYERID0000000000001AB12";
  d.person("00001", "Kovács Ödön", "A1",
           {{"INKASZ", Value(account)}, {"INKAKOD", Value(payer)}, {"SKOD", Value("S0001")}});
  d.invoiceHead(8, "2026", "00001", "S0001", "2", 7000, 2);
  d.add("otp_vit", {Row{{"OT1", Value("88000")}, {"OT3", Value(7000)}, {"OT6", Value(platform::LEFT(payer, 20))},
                        {"OT7", Value(account)}, {"OT8A", Value("20260520")}, {"OT11", Value(1)}}});
  const pid_t child = ::fork();
  if (child == 0) {
    dorvanw::journal::JournalUnit unit;
    unit.begin("befizet", "Kovács Ödön (00001)");
    kerno::NYIT(Value(0), "atorzs");
    db::DBGOTOP();
    unit.changeRecord([] { db::fieldPutByName("NEV", Value("Kovács Ödön Béla")); });
    ::_exit(0);  // killed before its end: its line is let go with the process
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  boxes.shown().clear();
  postConfirmedDebits();
  const auto texts = boxes.texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kPostingResumed)), 0);
  EXPECT_NE(texts[0].find("Egy félbeszakadt művelet lépéseit visszavontam:"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("Befizetések rögzítése"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("ismételni: Kovács Ödön (00001)"), std::string::npos) << texts[0];
  db::DBCLOSEALL();
  EXPECT_EQ(platform::TRIM(d.rows("atorzs")[0].at("NEV").textOr()), "Kovács Ödön");
  EXPECT_EQ(d.rows("szlafej")[0].at("EFOSSZ").numOr(0), 7000) << "the posting went on";
}

TEST_F(Bank, APostingKilledAfterAnyWriteIsUndoneAndFinishedByTheNextRun) {
  postingData();
  const std::vector<std::string> tables{"szlafej", "befizet", "atorzs", "elutasit", "otp_vit"};
  const auto snapshot = [&] { return rowsAsText(tables); };
  std::vector<std::vector<Row>> before;
  for (const auto& t : tables) before.push_back(d.rows(t));
  const auto restore = [&] {
    for (size_t i = 0; i < tables.size(); ++i) {
      d.clear(tables[i]);
      d.add(tables[i], before[i]);
    }
  };
  postConfirmedDebits();
  const auto whole = snapshot();
  for (int n = 1;; ++n) {
    restore();
    const pid_t child = ::fork();
    if (child == 0) {
      int writes = 0;
      dorvanw::journal::JournalUnit::onWrite() = [&] {
        if (++writes == n) ::_exit(9);
      };
      postConfirmedDebits();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) break;
    const size_t shown = boxes.texts().size();
    postConfirmedDebits();
    EXPECT_EQ(snapshot(), whole) << "killed after write " << n;
    ASSERT_GT(boxes.texts().size(), shown) << n;
    EXPECT_EQ(boxes.texts().back(), kPostingResumed);
    ASSERT_LT(n, 200);
  }
}

// A write or sync that fails (a full disk that stays full or fails once, an I/O error) at
// any point of a posting, the journal's or a table's, an index's or a memo's of the data
// directory, stops it there: the open batch is undone at once (or by the retry, where the
// undo could not close it either), the user reads what failed and what stays, and the retry
// with room ends as a posting never broken: every invoice paid once, every payment
// recorded, nothing left in the return table, every index entry as its record.
TEST_F(Bank, APostingStoppedByAFailedJournalWriteIsUndoneAndARetryWithRoomEndsAsOneWithRoom) {
  postingData();
  // Older data are read into the debit records once, before the posting counted here.
  dorvanw::bank::convertOldDebits();
  const std::vector<std::string> tables{"szlafej", "befizet", "atorzs", "elutasit", "otp_vit", "terhtet"};
  std::vector<std::vector<Row>> before;
  for (const auto& t : tables) before.push_back(d.rows(t));
  const auto restore = [&] {
    for (size_t i = 0; i < tables.size(); ++i) {
      d.clear(tables[i]);
      d.add(tables[i], before[i]);
    }
  };
  const auto indexFaults = [&] {
    std::string out;
    for (const char* t : {"szlafej", "befizet", "atorzs", "elutasit"}) out += d.indexFaults(t);
    return out;
  };
  // Counted where the journal stands, as every retry below finds it: the run that makes it
  // has the calls of its making besides.
  postConfirmedDebits();
  restore();
  const int points = apptest::journalPoints([] { postConfirmedDebits(); });
  const auto whole = rowsAsText(tables);
  ASSERT_EQ(indexFaults(), "");
  std::map<std::string, int> filePoints;
  for (const char* part : {".dbf", ".ntx", ".dbt"}) {
    restore();
    filePoints[part] = apptest::filePoints(d.data(), part, [] { postConfirmedDebits(); });
  }
  // A batch's lines go out together: its unit's opening, the lines before its writes
  // (written and synced), and its end.
  ASSERT_GT(points, 3);
  ASSERT_GT(filePoints[".dbf"], 10);
  ASSERT_GT(filePoints[".ntx"], 10);
  const auto stoppedAndRetried = [&](const testfault::WriteFault::Plan& plan) {
    SCOPED_TRACE(apptest::describe(plan));
    const bool journal = plan.pathPart == "terheles.jnl";
    restore();
    std::string failure;
    {
      testfault::WriteFault fault(plan, d.data());
      const auto rows = postConfirmedDebits(&failure);
      ASSERT_GT(testfault::WriteFault::failed(), 0);
      EXPECT_EQ(rows.empty(), !failure.empty());
    }
    db::DBCLOSEALL();
    // A close of a synced file, or a leftover's removal, loses nothing: it may go untold.
    if (!journal && !testfault::WriteFault::failedOnlyClosesOrRemovals()) {
      EXPECT_NE(failure, "") << "a failed write of a table is told";
    }
    if (!failure.empty()) {
      EXPECT_EQ(failure.rfind("A beépítés megszakadt: ", 0), 0u) << failure;
      if (plan.err == ENOSPC || !journal) { EXPECT_TRUE(testfault::toldByTheDescriber(failure, d.data(), plan.err)); }
      postConfirmedDebits();
    }
    EXPECT_EQ(rowsAsText(tables), whole);
    EXPECT_EQ(indexFaults(), "");
  };
  apptest::Slice slice;
  for (int n = 1; n <= points; ++n)
    if (slice.mine()) stoppedAndRetried(apptest::faultAtJournalWrite(n));
  for (const auto& [part, count] : filePoints)
    for (int n = 1; n <= count; ++n)
      for (bool fullDisk : {true, false})
        if (slice.mine()) stoppedAndRetried(apptest::faultAtFileWrite(n, part, fullDisk));
  // What the user reads when the first batch finds no room, or a read-only medium.
  for (int err : {ENOSPC, EROFS}) {
    SCOPED_TRACE(err);
    restore();
    std::string failure;
    {
      testfault::WriteFault fault({1, err, true, std::nullopt, "terheles.jnl"});
      postConfirmedDebits(&failure);
    }
    EXPECT_EQ(failure.rfind("A beépítés megszakadt: a program munkanaplója (az adatmappában): ", 0), 0u) << failure;
    EXPECT_TRUE(testfault::toldByTheDescriber(failure, d.data(), err));
    EXPECT_NE(failure.find(";Semmit nem építettem be: a megkezdett lépéseket visszavontam.;Teendő: "), std::string::npos)
        << failure;
    EXPECT_TRUE(failure.ends_with(" indítsa újra a \"Visszaigazolt terhelések beépítése\" menüpontot.")) << failure;
  }
}

// The same for the take-over of a return: stopped by a failed write of the journal, a table,
// an index or a memo at any point, it keeps nothing (the file is not taken for one taken
// over), and taken over again with room it ends as one never broken.
TEST_F(Bank, ATakeOverStoppedByAFailedJournalWriteKeepsNothingAndIsTakenOverWholeWithRoom) {
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, apptest::otpReturnOfTwoStrayItems()));
  const platform::Date day = Date::fromYmd(2026, 5, 20);
  // The rows the take-over leaves, and its events (an undo's own note apart).
  const auto state = [&] {
    std::vector<std::string> all = rowsAsText({"otp_vit", "vnyilv"});
    for (const Row& r : d.rows("esemeny"))
      if (platform::TRIM(r.at("ESZOV").textOr()).rfind("Visszavonva: ", 0) != 0) all.push_back(platform::TRIM(r.at("ESZOV").textOr()));
    return all;
  };
  const auto reset = [&] {
    for (const char* t : {"vnyilv", "esemeny", "otp_vit"}) d.clear(t);
  };
  const auto indexFaults = [&] {
    std::string out;
    for (const char* t : {"otp_vit", "vnyilv", "esemeny"}) out += d.indexFaults(t);
    return out;
  };
  reset();
  // The journal as a data directory's first billing task made it: the scan's runs, in this
  // folder, find it and make it no more.
  {
    // With its first line, the header: every run of the scan then makes the same writes.
    const int fd = dorvanw::journal::openJournal(true);
    ASSERT_GE(fd, 0);
    dorvanw::journal::headerIfEmpty(fd, dorvanw::journal::journalFile());
    ::close(fd);
  }
  std::string taken;
  const int points = apptest::journalPoints([&] { taken = takeOverOtp(file, "ret.txt", day); });
  ASSERT_EQ(taken, "");
  const auto whole = state();
  ASSERT_GT(points, 5);
  std::map<std::string, int> filePoints;
  for (const char* part : {".dbf", ".ntx", ".dbt"}) {
    reset();
    filePoints[part] = apptest::filePoints(d.data(), part, [&] { takeOverOtp(file, "ret.txt", day); });
  }
  ASSERT_GT(filePoints[".dbf"], 5);
  ASSERT_GT(filePoints[".ntx"], 5);
  const auto stoppedAndRetried = [&](const testfault::WriteFault::Plan& plan) {
    SCOPED_TRACE(apptest::describe(plan));
    const bool journal = plan.pathPart == "terheles.jnl";
    reset();
    std::string refused;
    {
      testfault::WriteFault fault(plan, d.data());
      refused = takeOverOtp(file, "ret.txt", day);
      ASSERT_GT(testfault::WriteFault::failed(), 0);
    }
    db::DBCLOSEALL();
    if (!journal && !testfault::WriteFault::failedOnlyClosesOrRemovals()) {
      EXPECT_NE(refused, "") << "a failed write of a table is told";
    }
    if (refused.rfind(kTakenOverUnsure, 0) == 0) {
      // The closing line's sync failed and its withdrawal found no room: the take-over
      // stands, and the user is told it may not be on the disk.
      EXPECT_TRUE(plan.stays) << refused;
      EXPECT_TRUE(testfault::toldByTheDescriber(refused, d.data(), plan.err));
      EXPECT_EQ(takeOverOtp(file, "ret.txt", day), kUnposted);
    } else if (!refused.empty()) {
      EXPECT_EQ(refused.rfind("A visszaigazolás átvétele megszakadt: ", 0), 0u) << refused;
      if (plan.err == ENOSPC || !journal) { EXPECT_TRUE(testfault::toldByTheDescriber(refused, d.data(), plan.err)); }
      if (!plan.stays) {
        EXPECT_EQ(d.rows("vnyilv").size(), 0u) << "nothing taken over";
      }
      EXPECT_EQ(takeOverOtp(file, "ret.txt", day), "") << "the file is taken over again";
    }
    db::DBCLOSEALL();
    EXPECT_EQ(state(), whole);
    EXPECT_EQ(indexFaults(), "");
  };
  apptest::Slice slice;
  for (int n = 1; n <= points; ++n)
    if (slice.mine()) stoppedAndRetried(apptest::faultAtJournalWrite(n));
  for (const auto& [part, count] : filePoints)
    for (int n = 1; n <= count; ++n)
      for (bool fullDisk : {true, false})
        if (slice.mine()) stoppedAndRetried(apptest::faultAtFileWrite(n, part, fullDisk));
  for (int err : {ENOSPC, EROFS}) {
    SCOPED_TRACE(err);
    reset();
    std::string refused;
    {
      testfault::WriteFault fault({1, err, true, std::nullopt, "terheles.jnl"});
      refused = takeOverOtp(file, "ret.txt", day);
    }
    EXPECT_EQ(refused.rfind("A visszaigazolás átvétele megszakadt: a program munkanaplója (az adatmappában): ", 0), 0u) << refused;
    EXPECT_TRUE(testfault::toldByTheDescriber(refused, d.data(), err));
    EXPECT_NE(refused.find(";Semmit nem vettem át: a megkezdett lépéseket visszavontam.;Teendő: "), std::string::npos)
        << refused;
    EXPECT_TRUE(refused.ends_with(" vegye át újra a fájlt.")) << refused;
  }
}

// A take-over's rows go to the return table three at a time while it lives, so that a
// return of ten items makes four batches.
struct SmallTakeOverBatches {
  std::size_t was = dorvanw::bank::takeOverBatchBytes();
  SmallTakeOverBatches() { dorvanw::bank::takeOverBatchBytes() = 800; }  // three rows of otp_vit
  ~SmallTakeOverBatches() { dorvanw::bank::takeOverBatchBytes() = was; }
};

// An OTP return of ten items.
std::string tenItemReturn() {
  std::string text = otpReturnHeader("20260520") + "\r\n";
  for (int i = 1; i <= 10; ++i)
    text += otpReturnItem(i, 100 * i, "P" + std::to_string(i), "111111112222222233333333", "Név " + std::to_string(i), '1',
                          "00") +
            "\r\n";
  return platform::cp852::encodeLossy(text + otpReturnTrailer(10, 5500) + "\r\n");
}

// A take-over of many batches killed, and another workstation appending its own records to
// the return table before the undo: killed before its second batch, the first stands past
// the table's count (no record of it), and the others' records go where the take-over's
// would have; killed before its closing line, all ten are counted and the others' follow
// them. The undo takes back only the records the take-over appended, known by the hash its
// journal holds of them, never the others' records.
TEST_F(Bank, TheUndoOfATakeOverTakesBackOnlyTheRecordsItAppendedNotOthersAfterThem) {
  const SmallTakeOverBatches batches;
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, tenItemReturn()));
  struct Case {
    const char* step;
    int seen;
    std::size_t counted;  // the take-over's rows in the table when it was killed
  } cases[] = {{"appends", 2, 0}, {"done", 1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("killed at ") + c.step);
    for (const char* t : {"vnyilv", "esemeny", "otp_vit"}) d.clear(t);
    const pid_t child = ::fork();
    if (child == 0) {
      int seen = 0;
      dorvanw::journal::JournalUnit::onWrite() = [&] {
        if (dorvanw::journal::JournalUnit::writeKind() == c.step && ++seen == c.seen) ::_exit(9);
      };
      takeOverOtp(file, "ret.txt", kFile);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    ASSERT_EQ(d.rows("otp_vit").size(), c.counted);
    const auto other = [](const char* payer) {
      return Row{{"OT1", Value("88000")}, {"OT3", Value(700)}, {"OT6", Value(payer)}, {"OT8A", Value("20260520")},
                 {"OT11", Value(1)}};
    };
    d.add("otp_vit", {other("MAS-EGY"), other("MAS-KETTO")});
    ASSERT_TRUE(dorvanw::journal::undoBrokenUnits());
    db::DBCLOSEALL();
    std::vector<std::string> standing;
    kerno::NYIT(Value(0), "otp_vit");
    for (long r = 1; r <= db::LASTREC(); ++r) {
      db::DBGOTO(r);
      if (!db::DELETED()) standing.push_back(platform::TRIM(db::fieldGetByName("OT6").textOr()));
    }
    db::DBCLOSEALL();
    EXPECT_EQ(standing, (std::vector<std::string>{"MAS-EGY", "MAS-KETTO"}));
  }
}

// The undo of a take-over killed at its end cuts the return table back; where the sync of
// that cut fails (an I/O error of the disk), the cut may never reach it, though a later
// sync of the file would answer as if it had: the unit stays in the journal and the clerk
// reads that it is not undone, and no later undo of that process closes it. The next start
// (a process of its own) takes it back whole.
TEST_F(Bank, AnUndoWhoseSyncFailsLeavesTheUnitForTheNextStartAndSaysSo) {
  const SmallTakeOverBatches batches;
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, tenItemReturn()));
  for (const char* t : {"vnyilv", "esemeny", "otp_vit"}) d.clear(t);
  const pid_t child = ::fork();
  if (child == 0) {
    dorvanw::journal::JournalUnit::onWrite() = [&] {
      if (dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(9);
    };
    takeOverOtp(file, "ret.txt", kFile);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  ASSERT_EQ(d.rows("otp_vit").size(), 10u);
  // The start whose undo meets the failed sync, in a process of its own.
  const pid_t start = ::fork();
  if (start == 0) {
    int code = 0;
    {
      testfault::WriteFault fault({1, EIO, false, testfault::WriteOp::Sync, "otp_vit.dbf"}, d.data());
      dorvanw::journal::recoverBrokenUnits();
      if (testfault::WriteFault::failed() != 1) code |= 1;
    }
    db::DBCLOSEALL();
    const auto texts = boxes.texts();
    const std::string told = texts.empty() ? std::string() : texts.back();
    if (told.find("nem tudtam visszavonni") == std::string::npos || told.find("visszavontam") != std::string::npos ||
        (told.find("OTP_VIT.DBF") == std::string::npos && told.find("otp_vit.dbf") == std::string::npos))
      code |= 2;
    if (!apptest::notForTheClerkIn(told).empty()) code |= 4;
    if (!dorvanw::journal::brokenUnits()) code |= 8;
    // A later undo of this process does not trust what the failed sync covered.
    if (dorvanw::journal::undoBrokenUnits() || !dorvanw::journal::unitsHeldUp() || !dorvanw::journal::brokenUnits())
      code |= 16;
    if (code != 0) std::fprintf(stderr, "told: %s\n", told.c_str());
    ::_exit(code);
  }
  ::waitpid(start, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the sync failed; 2: told not undone, naming the table; 4: Hungarian; 8: "
                                       "the unit stays; 16: a later undo there leaves it too";
  EXPECT_TRUE(dorvanw::journal::brokenUnits()) << "the unit stays for the next start";
  EXPECT_TRUE(dorvanw::journal::undoBrokenUnits());
  db::DBCLOSEALL();
  EXPECT_TRUE(d.rows("otp_vit").empty());
  EXPECT_FALSE(dorvanw::journal::brokenUnits());
}

// A take-over of many batches syncs its journal as often as one of a single batch: the
// batches wait past the return table's count, and one line for all of them reaches the
// disk before the count takes them in.
TEST_F(Bank, ATakeOverOfManyBatchesSyncsItsJournalOnceForThemAll) {
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, tenItemReturn()));
  static int journalSyncs;
  platform::sys::writeFaultHook = [](testfault::WriteOp op, const std::string& path) {
    if (op == testfault::WriteOp::Sync && path.ends_with("terheles.jnl")) ++journalSyncs;
    return platform::sys::InjectedFault{};
  };
  dorvanw::shell::ScopeExit unhook([] { platform::sys::writeFaultHook = nullptr; });
  const auto syncs = [&] {
    for (const char* t : {"vnyilv", "esemeny", "otp_vit"}) d.clear(t);
    journalSyncs = 0;
    EXPECT_EQ(takeOverOtp(file, "ret.txt", kFile), "");
    EXPECT_EQ(d.rows("otp_vit").size(), 10u);
    return journalSyncs;
  };
  const int one = syncs();
  int batches = 0;
  dorvanw::journal::JournalUnit::onWrite() = [&] { batches += dorvanw::journal::JournalUnit::writeKind() == "appends"; };
  dorvanw::shell::ScopeExit quiet([] { dorvanw::journal::JournalUnit::onWrite() = nullptr; });
  const SmallTakeOverBatches small;
  EXPECT_EQ(syncs(), one);
  EXPECT_EQ(batches, 4);
  EXPECT_EQ(dorvanw::journal::journalFault(dorvanw::journal::journalFile()), "");
}

// Rows of tables and of the event log, the take-over's line to stand exactly when its rows
// do: the undo's own line (it tells what it did) and the hour of a line (the clock's as the
// run made it) are left out.
std::vector<std::string> withItsEventLine(std::vector<std::string> rows) {
  std::erase_if(rows, [](const std::string& r) { return r.find("|ESZOV=Visszavonva: ") != std::string::npos; });
  for (std::string& r : rows)
    if (const std::size_t at = r.find("|EORA="); r.rfind("esemeny:", 0) == 0 && at != std::string::npos)
      r.erase(at, r.find('|', at + 1) - at);
  return rows;
}

// A take-over of many batches killed before any write, sync or creation of a file of the
// data folder leaves, once the next task has undone it, the whole return or nothing of it;
// stopped by a failed or torn write of a table it keeps nothing and says so. Either way the
// file is then taken over whole, once.
TEST_F(Bank, ATakeOverOfManyBatchesKilledOrStoppedAtAnyFileWriteLeavesTheWholeReturnOrNothing) {
  const SmallTakeOverBatches batches;
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, tenItemReturn()));
  const auto takeOver = [&] { return takeOverOtp(file, "ret.txt", kFile); };
  const auto state = [&] { return withItsEventLine(rowsAsText({"otp_vit", "vnyilv", "esemeny"})); };
  const auto reset = [&] {
    for (const char* t : {"vnyilv", "esemeny", "otp_vit"}) d.clear(t);
  };
  reset();
  int batchesSeen = 0;
  dorvanw::journal::JournalUnit::onWrite() = [&] { batchesSeen += dorvanw::journal::JournalUnit::writeKind() == "appends"; };
  ASSERT_EQ(takeOver(), "");
  dorvanw::journal::JournalUnit::onWrite() = nullptr;
  EXPECT_EQ(batchesSeen, 4);
  // A backup taken now carries this journal, which its restore checks line by line.
  EXPECT_EQ(dorvanw::journal::journalFault(dorvanw::journal::journalFile()), "");
  const auto whole = state();
  ASSERT_EQ(whole.size(), 12u);
  // Counted where the first take-over left the files it makes once (the journal, say).
  reset();
  const int points = apptest::filePoints(d.data(), "", [&] { takeOver(); });
  reset();
  const int tablePoints = apptest::filePoints(d.data(), ".dbf", [&] { takeOver(); });
  apptest::Slice slice;
  for (int n = 1; n <= points; ++n) {
    if (!slice.mine()) continue;
    SCOPED_TRACE("killed before file write " + std::to_string(n));
    reset();
    // The last points may be the files' closes, which the child's end makes.
    const int killed = apptest::runKilledBeforeFileWrite(d.data(), n, [&] { takeOver(); });
    ASSERT_TRUE(killed == apptest::kKilledBeforeWrite || (killed == 0 && n > points - 3)) << killed;
    dorvanw::journal::undoBrokenUnits();
    db::DBCLOSEALL();
    const auto left = state();
    EXPECT_TRUE(left.empty() || left == whole) << left.size() << " rows";
    EXPECT_EQ(takeOver(), left.empty() ? "" : kUnposted);
    EXPECT_EQ(state(), whole);
  }
  for (int n = 1; n <= tablePoints; ++n)
    for (const bool fullDisk : {true, false}) {
      if (!slice.mine()) continue;
      const auto plan = apptest::faultAtFileWrite(n, ".dbf", fullDisk);
      SCOPED_TRACE(apptest::describe(plan));
      reset();
      std::string refused;
      bool onlyCloses = false;
      {
        testfault::WriteFault fault(plan, d.data());
        refused = takeOver();
        onlyCloses = testfault::WriteFault::failedOnlyClosesOrRemovals();
      }
      db::DBCLOSEALL();
      if (refused.empty()) {
        // A close that tells a late failure after the unit's end turns nothing into one.
        EXPECT_TRUE(onlyCloses) << "a failed write of a table is told";
        EXPECT_EQ(state(), whole);
        continue;
      }
      EXPECT_EQ(refused.rfind("A visszaigazolás átvétele megszakadt: ", 0), 0u) << refused;
      if (!plan.stays) { EXPECT_TRUE(state().empty()); }
      EXPECT_EQ(takeOver(), "");
      db::DBCLOSEALL();
      EXPECT_EQ(state(), whole);
    }
}

// A power cut at any moment of a take-over of many batches leaves, after the next start,
// the whole return or nothing of it, and the whole one once the take-over said it was done;
// a take-over of the same file then never doubles it. The worst cases: every table written
// back by the kernel (the journal holding only what was synced), the same with the append
// marks holding only what was synced (a disk that writes back in an order of its own: the
// records past a table's count kept, what explains them lost), or only the syncs on the
// disk.
TEST_F(Bank, APowerCutAtAnySyncOfATakeOverLeavesTheWholeReturnOrNothing) {
  const SmallTakeOverBatches batches;
  const std::string file = d.base() + "ret.txt";
  ASSERT_TRUE(platform::sys::writeFile(file, tenItemReturn()));
  const auto takeOver = [&] { return takeOverOtp(file, "ret.txt", kFile); };
  const auto state = [&] { return withItsEventLine(rowsAsText({"otp_vit", "vnyilv", "esemeny"})); };
  int syncs = 0;
  {
    testfault::PowerCut cut(d.data());
    ASSERT_EQ(takeOver(), "");
    syncs = testfault::PowerCut::syncs();
  }
  db::DBCLOSEALL();
  const auto whole = state();
  ASSERT_EQ(whole.size(), 12u);
  ASSERT_GT(syncs, 3);
  apptest::Slice slice;
  enum class Back { Tables, TablesNotMarks, None };
  const auto writtenBack = [](Back back, const std::string& f) {
    const bool mark = f.size() > 4 && f.compare(f.size() - 4, 4, ".ntm") == 0;
    return back != Back::None && f != "terheles.jnl" && !(back == Back::TablesNotMarks && mark);
  };
  for (const Back back : {Back::Tables, Back::TablesNotMarks, Back::None})
    for (int at = 1; at <= syncs + 1; ++at) {
      if (!slice.mine()) continue;
      SCOPED_TRACE(std::string(back == Back::Tables           ? "tables written back, "
                               : back == Back::TablesNotMarks ? "tables written back, not the marks, "
                                                              : "only the syncs, ") +
                   "cut before sync " + std::to_string(at) +
                   (at <= syncs ? " of " + testfault::PowerCut::synced(at) : std::string()));
      testfault::PowerCut::rebuild(at, d.data(), [&](const std::string& f) { return writtenBack(back, f); });
      dorvanw::journal::recoverAtStart();
      db::DBCLOSEALL();
      const auto left = state();
      db::DBCLOSEALL();
      // What the start's check would tell as a damaged header.
      for (const char* table : {"otp_vit.dbf", "vnyilv.dbf"}) EXPECT_EQ(kerno::szamonTuliRekordok(d.data() + table), "");
      if (at > syncs) {
        EXPECT_EQ(left, whole) << "told done";
      } else {
        EXPECT_TRUE(left.empty() || left == whole) << left.size() << " rows";
      }
      EXPECT_EQ(takeOver(), left.empty() ? "" : kUnposted);
      db::DBCLOSEALL();
      EXPECT_EQ(state(), whole);
    }
}

// Batches of the posting of 200 items while it lives, so that a few hundred items make
// several of them.
struct ShortBatches {
  int was = dorvanw::bank::postingBatchItems();
  ShortBatches() { dorvanw::bank::postingBatchItems() = 200; }
  ~ShortBatches() { dorvanw::bank::postingBatchItems() = was; }
};

// n direct-debit payers, each with an invoice of 2026 (number i, 100 + i forints), and the
// OTP return items that collect those invoices.
std::vector<Row> debitPayers(apptest::DataDir& d, int n) {
  std::vector<Row> items;
  for (int i = 1; i <= n; ++i) {
    const std::string code = platform::STRZERO(i, 5);
    const std::string account = "11773016" + platform::STRZERO(i, 16);
    const std::string payer = "PAYER" + platform::STRZERO(i, 15) + "AB12";
    d.person(code, "Név " + code, "A1", {{"INKASZ", Value(account)}, {"INKAKOD", Value(payer)}, {"SKOD", Value(code)}});
    d.invoiceHead(i, "2026", code, code, "2", 100 + i, 2);
    items.push_back({{"OT1", Value("88000")}, {"OT3", Value(100 + i)}, {"OT6", Value(platform::LEFT(payer, 20))},
                     {"OT7", Value(account)},  {"OT8A", Value("20260520")}, {"OT11", Value(1)}});
  }
  return items;
}

// A long return is posted in batches that hold the tables, each batch one unit: a posting
// killed in its second batch keeps the first batch's items posted, loses nothing of the
// second once undone, and the next run ends where an unbroken one does.
TEST_F(Bank, APostingKilledInALaterBatchKeepsTheWholeBatchesAndIsFinishedByTheNextRun) {
  platform::setPub("ctargyev", Value("2026"));
  const ShortBatches batches;
  constexpr int kItems = 260;
  std::vector<Row> items;
  {
    apptest::DataDir::Bulk bulk(d);
    items = debitPayers(d, kItems);
  }
  const std::vector<std::string> tables{"szlafej", "befizet", "atorzs", "otp_vit"};
  std::vector<std::vector<Row>> before;
  for (const auto& t : tables) before.push_back(d.rows(t));
  const auto restore = [&] {
    for (size_t i = 0; i < tables.size(); ++i) {
      d.clear(tables[i]);
      d.add(tables[i], i == 3 ? items : before[i]);
    }
  };
  const auto snapshot = [&] { return rowsAsText(tables); };
  restore();
  int writes = 0;
  dorvanw::journal::JournalUnit::onWrite() = [&] { ++writes; };
  postConfirmedDebits();
  dorvanw::journal::JournalUnit::onWrite() = nullptr;
  const auto whole = snapshot();
  ASSERT_EQ(d.rows("befizet").size(), size_t(kItems));
  // Killed at the last item's first write: every item before it was written by now.
  restore();
  ASSERT_EQ(apptest::runKilledBeforeWrite(writes - 10, [] { postConfirmedDebits(); }), apptest::kKilledBeforeWrite);
  ASSERT_TRUE(dorvanw::journal::undoBrokenUnits());
  const size_t kept = d.rows("befizet").size();
  EXPECT_GT(kept, 0u) << "the first batch stays posted";
  EXPECT_LT(kept, size_t(kItems - 1)) << "the broken batch is undone whole";
  EXPECT_EQ(d.rows("otp_vit").size(), kItems - kept) << "each item posted or waiting, none lost";
  const size_t shown = boxes.texts().size();
  postConfirmedDebits();
  EXPECT_EQ(boxes.texts().size(), shown) << "nothing left to undo";
  EXPECT_EQ(snapshot(), whole);
}

// A posting of several batches, each a unit with its synced commit, waits for each table's
// in-flight mark once, not once a batch: the marks stay set on the disk from one batch to the
// next and are settled at its end (on a file server each sync is a round trip).
TEST_F(Bank, APostingOfManyBatchesWaitsForEachTablesMarkOnce) {
  platform::setPub("ctargyev", Value("2026"));
  const ShortBatches batches;
  constexpr int kItems = 650;
  {
    apptest::DataDir::Bulk bulk(d);
    const auto items = debitPayers(d, kItems);
    d.clear("otp_vit");
    d.add("otp_vit", items);
  }
  std::map<std::string, int> syncs;
  {
    const testfault::MarkSyncs count;
    postConfirmedDebits();
    syncs = testfault::MarkSyncs::counted();
  }
  ASSERT_EQ(d.rows("befizet").size(), size_t(kItems));
  for (const char* mark : {"atorzs.ntm", "szlafej.ntm", "befizet.ntm"}) EXPECT_EQ(syncs[mark], 1) << mark;
  for (const auto& [mark, n] : syncs) EXPECT_LE(n, 1) << mark;
  for (const char* t : {"atorzs", "szlafej", "befizet"})
    EXPECT_FALSE(platform::db::inFlightLeft(d.data() + t + ".dbf")) << t << ": settled at the end";
}

// A posting run whole: its journalled writes.
int postingWrites() {
  int writes = 0;
  dorvanw::journal::JournalUnit::onWrite() = [&] { ++writes; };
  postConfirmedDebits();
  dorvanw::journal::JournalUnit::onWrite() = nullptr;
  return writes;
}

// A batch of many items broken off before its closing line (a disk that filled, a kill) is
// undone in the time of its lines: each item's step, and each total it moved, is judged by
// its own lines and its record's, not by every line of the batch once for each item (a
// batch of 20,000 items took minutes so, while the posting stood still on the full disk).
TEST_F(Bank, TheUndoOfABrokenBatchOfManyItemsJudgesEachItemByItsOwnLines) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kItems = 1500;
  const int was = dorvanw::bank::postingBatchItems();
  dorvanw::bank::postingBatchItems() = kItems;
  dorvanw::shell::ScopeExit back([was] { dorvanw::bank::postingBatchItems() = was; });
  {
    apptest::DataDir::Bulk bulk(d);
    const auto items = debitPayers(d, kItems);
    d.clear("otp_vit");
    d.add("otp_vit", items);
  }
  const auto start = d.files();
  const int writes = postingWrites();
  ASSERT_EQ(d.rows("befizet").size(), size_t(kItems));
  d.putBack(start);
  // Killed at the batch's last journalled write: every item's lines are in the journal.
  ASSERT_EQ(apptest::runKilledBeforeWrite(writes, [] { postConfirmedDebits(); }), apptest::kKilledBeforeWrite);
  const std::string journal = platform::sys::readFile(d.data() + "terheles.jnl").value_or("");
  const auto lines = static_cast<std::uint64_t>(std::count(journal.begin(), journal.end(), '\n'));
  ASSERT_GT(lines, std::uint64_t(kItems));
  const std::uint64_t judged = dorvanw::journal::stepLinesJudged();
  ASSERT_TRUE(dorvanw::journal::undoBrokenUnits());
  db::DBCLOSEALL();
  EXPECT_LE(dorvanw::journal::stepLinesJudged() - judged, 4 * lines) << lines << " lines";
  EXPECT_EQ(d.rows("befizet").size(), 0u) << "the batch is undone whole";
  EXPECT_EQ(d.rows("otp_vit").size(), size_t(kItems));
}

// The undo of a batch broken off before its closing line waits for the disk as often for a
// batch of many items as for one of few: what it takes back of each table (the payments the
// batch appended, cut off at once) reaches the disk in one round for the table, not in a
// sync for every record (a batch of 20,000 items was 20,000 syncs). The same holds of its
// writes of the tables (what it puts back goes out together, never a write a record), of its
// reads of them (the records it judges read in runs, never one read a record) and of its
// reads of the journal (the unit's lines and what other units read of its sums in one
// reading, never a reading of the whole journal for each question asked of it); and so while
// another workstation has the tables open, where every record put back was its own write.
TEST_F(Bank, TheUndoOfABrokenBatchWaitsForTheDiskWritesAndReadsAsOftenForManyItemsAsForFew) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kMany = 480, kFew = 30;
  const int was = dorvanw::bank::postingBatchItems();
  dorvanw::bank::postingBatchItems() = kMany;
  dorvanw::shell::ScopeExit back([was] { dorvanw::bank::postingBatchItems() = was; });
  std::vector<Row> items;
  {
    apptest::DataDir::Bulk bulk(d);
    items = debitPayers(d, kMany);
  }
  struct Counts {
    int syncs = 0, tableWrites = 0, tableReads = 0, journalReads = 0;
  };
  static Counts counted;
  const auto undoCounts = [&](int n, bool shared) {
    d.clear("otp_vit");
    d.add("otp_vit", std::vector<Row>(items.begin(), items.begin() + n));
    const auto start = d.files();
    const int writes = postingWrites();
    EXPECT_EQ(d.rows("befizet").size(), size_t(n));
    d.putBack(start);
    // Killed at the batch's last journalled write: every item's lines are in the journal.
    EXPECT_EQ(apptest::runKilledBeforeWrite(writes, [] { postConfirmedDebits(); }), apptest::kKilledBeforeWrite);
    {
      std::optional<apptest::OtherWorkstation> other;
      if (shared)
        other.emplace([] {
          for (const char* t : {"atorzs", "szlafej", "befizet", "otp_vit"}) kerno::NYIT(Value(0), t);
        });
      counted = {};
      platform::sys::writeFaultHook = [](platform::sys::WriteOp op, const std::string& path) {
        if (op == platform::sys::WriteOp::Sync) ++counted.syncs;
        if (op == platform::sys::WriteOp::Write && platform::LOWER(path).ends_with(".dbf")) ++counted.tableWrites;
        return platform::sys::InjectedFault{};
      };
      platform::sys::readFaultHook = [](const std::string& path) {
        if (path.ends_with("terheles.jnl")) ++counted.journalReads;
        if (platform::LOWER(path).ends_with(".dbf")) ++counted.tableReads;
        return platform::sys::InjectedFault{};
      };
      EXPECT_TRUE(dorvanw::journal::undoBrokenUnits());
      db::DBCLOSEALL();
      platform::sys::writeFaultHook = nullptr;
      platform::sys::readFaultHook = nullptr;
    }
    EXPECT_EQ(d.rows("befizet").size(), 0u) << n << " items: the batch is undone whole";
    EXPECT_EQ(d.rows("otp_vit").size(), size_t(n));
    d.putBack(start);
    return counted;
  };
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "the tables open on another workstation" : "the tables open here alone");
    const Counts few = undoCounts(kFew, shared), many = undoCounts(kMany, shared);
    EXPECT_EQ(many.syncs, few.syncs) << few.syncs << " syncs for " << kFew << " items";
    EXPECT_LE(many.tableWrites, few.tableWrites + 10) << few.tableWrites << " writes of the tables for " << kFew << " items";
    // The records judged last first are read back from the tables' ends in runs, as those
    // judged in their order are: not a read for every item or few (the runs start small at
    // each pass over a table, and grow as it goes on).
    EXPECT_LE(many.tableReads, few.tableReads + (kMany - kFew) / 10)
        << many.tableReads << " reads of the tables for " << kMany << " items against " << few.tableReads << " for "
        << kFew;
    // The journal read whole three times (its units, the unit's lines with what other units
    // read of its sums, the look before it is emptied), each in a read and the one that meets
    // the file's end; and the two looks of the closing line's due mark where it stands (its
    // bytes and the header's) as the undo's event line is done.
    EXPECT_LE(many.journalReads, 8) << "reads of the journal";
  }
}

// A batch of the posting is one unit of many steps, an item each: killed before its closing
// line, a payment of one of its items another workstation wrote since keeps that item's step
// whole (the payment, the totals it moved, the item off the return), the batch's other items
// are undone, the start says which record stayed, and the finishing run books the others once
// and that one never again.
TEST_F(Bank, AnItemOfAKilledBatchThatAnotherWorkstationWroteStaysWholeAndTheRestIsPostedOnce) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kItems = 3;
  {
    apptest::DataDir::Bulk bulk(d);
    d.add("otp_vit", debitPayers(d, kItems));
  }
  const auto start = d.files();
  const int writes = postingWrites();
  ASSERT_EQ(d.rows("befizet").size(), size_t(kItems));
  db::DBCLOSEALL();
  for (const auto& [name, bytes] : start) ASSERT_TRUE(platform::sys::writeFile(d.data() + name, bytes));
  // Killed at its last step: every item of the batch written, the batch not closed.
  ASSERT_EQ(apptest::runKilledBeforeWrite(writes, [] { postConfirmedDebits(); }), apptest::kKilledBeforeWrite);
  ASSERT_EQ(d.rows("befizet").size(), size_t(kItems));
  apptest::otherWorkstationChanges(
      "befizet", [] { db::DBGOTO(2); }, [] { db::fieldPutByName("BBANK", Value("QQ")); });
  boxes.shown().clear();
  ASSERT_TRUE(dorvanw::journal::recoverBrokenUnits());
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_NE(boxes.texts()[0].find("nem vontam vissza, mert a megszakadás után egy másik munkahelyen megváltozott: "
                                  "a(z) BEFIZET tábla 2. rekordja"),
            std::string::npos)
      << boxes.texts()[0];
  EXPECT_EQ(d.rows("befizet").size(), 1u) << "the other items' payments undone";
  EXPECT_EQ(d.rows("otp_vit").size(), size_t(kItems - 1)) << "and back on the return, the kept one off it";
  postConfirmedDebits();
  const auto payments = d.rows("befizet");
  ASSERT_EQ(payments.size(), size_t(kItems)) << "each item booked once";
  std::map<std::string, double> paid;
  for (const Row& p : payments) paid[platform::TRIM(p.at("BPART").textOr())] += p.at("BOSSZ").numOr(0);
  EXPECT_EQ(std::count_if(payments.begin(), payments.end(), [](const Row& p) { return platform::TRIM(p.at("BBANK").textOr()) == "QQ"; }), 1)
      << "the other's write stands";
  for (const Row& r : d.rows("atorzs"))
    EXPECT_EQ(r.at("PASZBE").numOr(0), paid[platform::TRIM(r.at("KOD").textOr())]) << r.at("KOD").textOr();
  for (const Row& r : d.rows("szlafej"))
    EXPECT_EQ(r.at("EFOSSZ").numOr(0), r.at("ESZOSSZ").numOr(0)) << r.at("ESZLASZ").numOr(0) << ". invoice paid once";
}

// The journal is synced once per batch, not once per item: a take-over of thousands of items
// (its records written out in a few runs) and a posting of a few batches wait for the disk a
// handful of times.
TEST_F(Bank, TheJournalIsSyncedOncePerBatchNotOncePerItem) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kItems = 450;
  const std::string file = d.base() + "ret.txt";
  {
    std::string text = otpReturnHeader("20260520") + "\r\n";
    for (int i = 1; i <= 2000; ++i) text += otpReturnItem(i, 100, "P", "111111112222222233333333", "Nev", '1', "00") + "\r\n";
    ASSERT_TRUE(platform::sys::writeFile(file, text + otpReturnTrailer(2000, 100.0 * 2000) + "\r\n"));
  }
  const auto syncs = [](const std::function<void()>& task) {
    testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Sync, "terheles.jnl"));
    task();
    return testfault::WriteFault::seen();
  };
  EXPECT_LE(syncs([&] { ASSERT_EQ(takeOverOtp(file, "ret.txt", kFile), ""); }), 10) << "a take-over of 2,000 items";
  ASSERT_EQ(d.rows("otp_vit").size(), 2000u);
  d.clear("otp_vit");
  std::vector<Row> items;
  {
    apptest::DataDir::Bulk bulk(d);
    items = debitPayers(d, kItems);
    d.add("otp_vit", items);
  }
  const ShortBatches batches;
  // A batch syncs its lines before its writes and its closing line after them (it is told as
  // standing only once that line is on the disk): a few syncs a batch, none an item, and one
  // for the posting's event line, which its last batch writes.
  EXPECT_LE(syncs([] { postConfirmedDebits(); }), 11) << "a posting of three batches";
  EXPECT_EQ(d.rows("befizet").size(), size_t(kItems));
  EXPECT_EQ(d.rows("otp_vit").size(), 0u);
}

// A return of thousands of items is posted in batches of many thousand: its files are
// synced once each, together, at a batch's end (and the journal before the tables write
// what they kept back), not once for every two hundred items.
// The posting's event line joins its last batch's writes: kept back with them, the log's
// record reaches the file whole after the sync of the journal that the batch's payments
// wait for, where its intention and then its filled record each waited for a sync of their
// own (and the log's close for its own sync).
TEST_F(Bank, ThePostingsEventRecordWaitsForNoJournalSyncOfItsOwn) {
  postingData();
  std::pair<int, int> log, payments;
  {
    const testfault::CallOrder order;
    ASSERT_EQ(postConfirmedDebits().size(), 8u);
    log = order.syncsBeforeWrites("esemeny.dbf", "terheles.jnl");
    payments = order.syncsBeforeWrites("befizet.dbf", "terheles.jnl");
  }
  ASSERT_FALSE(d.rows("esemeny").empty());
  EXPECT_EQ(platform::TRIM(d.rows("esemeny").back().at("ESZOV").textOr()), "Banki terhelések beépítése");
  ASSERT_GE(payments.second, 1);
  EXPECT_EQ(log.first, log.second) << "the record's writes wait for no sync between them";
  EXPECT_EQ(log.second, payments.second);
}

TEST_F(Bank, APostingOfThousandsOfItemsSyncsItsFilesAFewTimes) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kItems = 2500;
  {
    apptest::DataDir::Bulk bulk(d);
    d.add("otp_vit", debitPayers(d, kItems));
  }
  testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Sync));
  postConfirmedDebits();
  EXPECT_LE(testfault::WriteFault::seen(), 30) << "syncs of every file";
  EXPECT_EQ(d.rows("befizet").size(), size_t(kItems));
  EXPECT_EQ(d.rows("otp_vit").size(), 0u);
}

// What the posting journals of an item is what its undo needs: the fields its change made
// of the invoice (old and new) and a hash of the record as it left it, the payment known
// by its number and a hash of its bytes, the item's deletion from the return table by its
// flag: a few hundred bytes, where the whole records, before and after, took about a
// kilobyte. The return table's deletions reach it in runs, not in one write each.
TEST_F(Bank, APostingJournalsAFewHundredBytesAnItemAndTakesItsItemsOffInRuns) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kItems = 2500;
  {
    apptest::DataDir::Bulk bulk(d);
    d.add("otp_vit", debitPayers(d, kItems));
  }
  const std::uint64_t before = dorvanw::journal::ownBytes();
  testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Write, "otp_vit.dbf"));
  postConfirmedDebits();
  EXPECT_LE((dorvanw::journal::ownBytes() - before) / kItems, 400u) << "journal bytes an item";
  EXPECT_LE(testfault::WriteFault::seen(), 20) << "writes of the return table";
  EXPECT_EQ(d.rows("befizet").size(), size_t(kItems));
  EXPECT_EQ(d.rows("otp_vit").size(), 0u);
}

// An addressee who pays for thousands of persons (a municipality, a care home) is posted
// reading no more records than for persons who are each their own addressee: every item
// reaches its person's invoice directly, not by a walk through all the invoices of the
// addressee (which read some 360 times as many here). Each item pays its person's own
// invoice either way.
TEST_F(Bank, PostingForOneAddresseeOfThousandsReadsNoMoreThanForAnAddresseeEach) {
  platform::setPub("ctargyev", Value("2026"));
  constexpr int kItems = 3000;
  const auto post = [&](int first, bool oneAddressee) {
    std::vector<Row> items;
    {
      apptest::DataDir::Bulk bulk(d);
      for (int i = first; i < first + kItems; ++i) {
        const std::string code = platform::STRZERO(i, 5);
        const std::string addressee = oneAddressee ? "S0001" : code;
        const std::string account = "11773016" + platform::STRZERO(i, 16);
        const std::string payer = "PAYER" + platform::STRZERO(i, 15);
        d.person(code, "Név " + code, "A1",
                 {{"INKASZ", Value(account)}, {"INKAKOD", Value(payer)}, {"SKOD", Value(addressee)}});
        // All of the same total: only the person tells the addressee's invoices apart.
        d.invoiceHead(i, "2026", code, addressee, "2", 1000, 2);
        items.push_back({{"OT1", Value("88000")}, {"OT3", Value(1000)}, {"OT6", Value(payer)}, {"OT7", Value(account)},
                         {"OT8A", Value("20260520")}, {"OT11", Value(1)}});
      }
    }
    d.add("otp_vit", items);
    const std::uint64_t before = platform::db::recordsRead();
    const auto rows = postConfirmedDebits();
    const std::uint64_t read = platform::db::recordsRead() - before;
    EXPECT_EQ(rows.size(), size_t(kItems));
    for (const Row& p : d.rows("befizet"))
      if (p.at("BSZLASZ").numOr(0) >= first) {
        EXPECT_EQ(platform::STRZERO(p.at("BSZLASZ").numOr(0), 5), p.at("BPART").textOr()) << "the person's own invoice";
      }
    return read;
  };
  const std::uint64_t each = post(1, false);
  const std::uint64_t one = post(1 + kItems, true);
  EXPECT_EQ(d.rows("befizet").size(), size_t(2 * kItems));
  EXPECT_LE(one, 2 * each) << "records read for one addressee, against " << each << " for an addressee each";
}

// The reads of the refusal-code table's files, counted where the program reads its files.
int g_refusalCodeReads = 0;
platform::sys::InjectedFault countRefusalCodeReads(const std::string& path) {
  if (path.find("otphibk") != std::string::npos) ++g_refusalCodeReads;
  return {};
}

// Each refused item names its reason by the bank's code; the codes' texts are read once a
// posting, however many items the bank refused, and each item gets its own code's text.
TEST_F(Bank, APostingReadsTheRefusalCodesOnceHoweverManyItemsTheBankRefused) {
  platform::setPub("ctargyev", Value("2026"));
  d.add("otphibk", {{{"SEKUL", Value("07")}, {"SESZOV", Value("Fedezethiány")}},
                    {{"SEKUL", Value("03")}, {"SESZOV", Value("Megszűnt számla")}}});
  const std::string kReasons[] = {"Fedezethiány", "Megszűnt számla", "elutasítva"};
  const auto post = [&](int first, int items) {
    std::vector<Row> returned;
    {
      apptest::DataDir::Bulk bulk(d);
      for (int i = first; i < first + items; ++i) {
        const std::string code = platform::STRZERO(i, 5);
        const std::string account = "11773016" + platform::STRZERO(i, 16);
        const std::string payer = "PAYER" + platform::STRZERO(i, 15);
        d.person(code, "Név " + code, "A1", {{"INKASZ", Value(account)}, {"INKAKOD", Value(payer)}, {"SKOD", Value(code)}});
        d.invoiceHead(i, "2026", code, code, "2", 1000, 2);
        // Refused for want of cover, for a closed account, or for a code the table lacks.
        returned.push_back({{"OT1", Value("88000")}, {"OT3", Value(1000)}, {"OT6", Value(payer)}, {"OT7", Value(account)},
                            {"OT8A", Value("20260520")}, {"OT11", Value(2)}, {"OT12", Value(i % 3 == 0 ? 7 : i % 3 == 1 ? 3 : 99)}});
      }
    }
    d.add("otp_vit", returned);
    g_refusalCodeReads = 0;
    platform::sys::readFaultHook = &countRefusalCodeReads;
    const auto rows = postConfirmedDebits();
    platform::sys::readFaultHook = nullptr;
    std::vector<std::string> reasons;
    for (const auto& r : rows)
      if (!continuationRow(r)) reasons.push_back(r.remark);
    EXPECT_EQ(reasons.size(), std::size_t(items));
    for (int i = first; i < first + items && i - first < static_cast<int>(reasons.size()); ++i)
      EXPECT_EQ(reasons[static_cast<std::size_t>(i - first)], kReasons[i % 3 == 0 ? 0 : i % 3 == 1 ? 1 : 2]) << i;
    return g_refusalCodeReads;
  };
  const int few = post(1, 3);
  const int many = post(4, 60);
  EXPECT_EQ(many, few) << "reads of the refusal codes for 60 refused items, against " << few << " for 3";
}

TEST_F(Bank, ThePostingTaskWritesNothingWithoutAReturnOrWithoutTheUsersYes) {
  // The posting seeks the invoices of the year the task starts in: the return's.
  const apptest::FixedClock clock(Date::fromYmd(2026, 5, 20));
  platform::evalText("otpepit()");
  EXPECT_EQ(boxes.texts().back(), "Nem volt visszaigazolás átvétele!");
  postingData();
  boxes.answer(2);  // "Indulhat a beépítés": no
  platform::evalText("otpepit()");
  EXPECT_EQ(boxes.texts().back(), "Indulhat a beépítés");
  EXPECT_EQ(d.rows("otp_vit").size(), 4u);
  EXPECT_TRUE(d.rows("befizet").empty());
  EXPECT_TRUE(lists.lists.empty());
  boxes.answer(1);
  platform::evalText("otpepit()");
  EXPECT_TRUE(d.rows("otp_vit").empty());
  EXPECT_EQ(d.rows("befizet").size(), 1u);
  EXPECT_EQ(db::SELECT("VEDO"), 0);

  // The list of what was posted: the heading from the return's file, two lines per item.
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& lines = lists.lists[0];
  const std::string account = "11111111-22222222-33333333";
  for (const std::string& line :
       {platform::PADC("Visszaigazolt terhelések beépítése", 77), platform::PADC(platform::DTOC(kFile), 77),
        platform::PADC("VISSZAIG.TXT", 77), std::string("Azonosító Név"),
        std::string(10, ' ') + "Számlaszám" + std::string(24, ' ') + "Összeg Megjegyzés",
        "00001     <B+>" + pad("Kovács Ödön", 30) + "<B->",
        std::string(10, ' ') + account + platform::STR(12500, 14) + " OK",
        std::string(10, ' ') + account + platform::STR(3300, 14) + " Fedezethiány"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  EXPECT_EQ(platform::pub<std::string>("pub_ver"), "/v20m");
}

// The rows come in the order of the return (the bank's file order); the list goes by site
// and meal group as the bank's confirmation list, the collected items first in each group,
// the refused by their code, each by name: an item collected after a refused one of its group
// stands under "Elfogadott utalások" all the same, and a site met again is one block.
TEST_F(Bank, TheGiroPostingListGoesBySiteAndMealGroupWithEachSitesTotals) {
  platform::setPub("pub_bank", Value("GIRO"));
  d.site("01", "Fő utca");
  d.group("A1", "Alsó tagozat", "01");
  d.group("B2", "Felső tagozat", "01");
  const std::string acc = "11111111-22222222-33333333";
  const auto row = [&](const std::string& code, double amount, const std::string& remark, const std::string& site,
                       const std::string& group, const std::string& result) {
    return PostingRow{code, pad("Név " + code, 30), acc, amount, remark, site, group, result};
  };
  // A group with collected, refused, then collected items; a row of no site; then the
  // first site again.
  const std::vector<PostingRow> rows{row("00001", 100, "OK", "01", "A1", "00"),
                                     row("00002", 200, "Fedezethiány", "01", "A1", "13"),
                                     row("00006", 40, "OK", "01", "A1", "00"),
                                     row("00003", 50, "Fedezethiány", "01", "B2", "13"),
                                     row("00004", 70, "elutasítva", "01", "B2", "07"),
                                     PostingRow{" ", "S00012026", " ", 0, " ", " ", " ", "00"},
                                     row("00005", 30, "OK", "01", "A1", "00")};
  printPostingList({false, "20260519", ""}, rows);
  ASSERT_EQ(lists.lists.size(), 1u);
  auto lines = lists.lists[0];
  const auto body = std::find(lines.begin(), lines.end(), "<B+>Telephely:  ( )<B->");
  ASSERT_NE(body, lines.end());
  // A row that goes on with the one before (the key sought) has no person code and no amount.
  const auto item = [&](const PostingRow& r) {
    if (continuationRow(r)) return "   <C+>" + r.name + "   " + r.account + std::string(10, ' ');
    return "   <C+>" + r.name + " (" + platform::TRIM(r.code) + ") " + r.account + platform::STR(r.amount, 10);
  };
  const auto line = [&](const PostingRow& r) { return item(r) + " " + r.remark + "<C->"; };
  // A refusal's reason would pass the 84 characters the preview shows side by side.
  const auto reason = [](const PostingRow& r) { return "   <C+>      " + r.remark + "<C->"; };
  const std::vector<std::string> expected{
      "<B+>Telephely:  ( )<B->", " ", "Étkezőcsoport:  ( )", "   Elfogadott utalások", line(rows[5]), " ",
      "**** Telephely összesen   elfogadva:    0        0", "                         elutasítva:    0        0",
      " ", "<B+>Telephely: Fő utca (01)<B->", " ", "Étkezőcsoport: Alsó tagozat (A1)", "   Elfogadott utalások",
      line(rows[0]), line(rows[6]), line(rows[2]), "   Elutasítva", item(rows[1]) + "<C->", reason(rows[1]), " ",
      "Étkezőcsoport: Felső tagozat (B2)", "   Elutasítva", item(rows[4]) + "<C->", reason(rows[4]),
      item(rows[3]) + "<C->", reason(rows[3]), " ",
      "**** Telephely összesen   elfogadva:    3      170", "                         elutasítva:    3      320"};
  ASSERT_GE(size_t(lines.end() - body), expected.size());
  EXPECT_EQ(std::vector<std::string>(body, body + long(expected.size())), expected);
  EXPECT_NE(std::find(lines.begin(), lines.end(), platform::PADC("20260519", 77)), lines.end());

  // The graphic list draws the same blocks.
  platform::setPub("pub_graflist", Value(true));
  std::vector<std::string> shown;
  apptest::closeListPreview(*steps, &shown);
  steps->start();
  printPostingList({false, "20260519", ""}, rows);
  const auto drawn = [&](const std::string& part) {
    return std::count_if(shown.begin(), shown.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_EQ(drawn("Telephely: Fő utca (01)"), 1) << ::testing::PrintToString(shown);
  EXPECT_EQ(drawn("Elfogadott utalások"), 2);
  EXPECT_EQ(drawn("Elutasítva"), 2);
  EXPECT_EQ(drawn("**** Telephely összesen"), 2);
  EXPECT_EQ(drawn("(00004)"), 1);
}

TEST_F(Bank, TheConfirmationListShowsEveryItemByNameWithTheBanksAnswerAndChangesNothing) {
  platform::evalText("otplis()");
  EXPECT_EQ(boxes.texts().back(), kNothingTakenOver);
  EXPECT_TRUE(lists.lists.empty());

  const std::string account = "111111112222222233333333", payer = "PAYERID0000000000001";
  d.person("00001", "Kovács Ödön", "A1", {{"INKASZ", Value(account)}, {"INKAKOD", Value(payer + "AB12")}});
  d.add("otphibk", {{{"SEKUL", Value("03")}, {"SESZOV", Value("Fedezethiány")}}});
  const auto item = [&](const std::string& name, const std::string& acc, double amount, int result, int reason) {
    return Row{{"OT3", Value(amount)}, {"OT6", Value(payer)}, {"OT7", Value(acc)}, {"OT8", Value(name)},
               {"OT11", Value(result)}, {"OT12", Value(reason)}};
  };
  Row first = item("Zsolt", account, 12500, 1, 0);
  first.insert({{"ODAT", Value(kFile)}, {"OVINEV", Value("VISSZAIG.TXT")}});
  d.add("otp_vit", {first, item("Anna", "999999998888888877777777", 3300, 2, 3), item("Béla", account, 50, 2, 99)});
  const auto before = d.rows("otp_vit");
  platform::evalText("otplis()");
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& lines = lists.lists[0];
  const auto start = std::find(lines.begin(), lines.end(), "Külső azonosító          Név");
  ASSERT_NE(start, lines.end());
  EXPECT_EQ(*(start - 2), platform::PADC("VISSZAIG.TXT", 77));
  EXPECT_EQ(*(start - 3), platform::PADC(platform::DTOC(kFile), 77));
  const std::string ours = "11111111-22222222-33333333";
  const std::vector<std::string> items{
      payer + "     <B+>Nem található a TÖRZS-ben<B->",
      std::string(8, ' ') + "99999999-88888888-77777777 " + platform::STR(3300, 14) + " Fedezethiány", " ",
      payer + "     <B+>" + pad("Kovács Ödön", 30) + "<B->",
      std::string(8, ' ') + ours + " " + platform::STR(50, 14) + " elutasítva", " ",
      payer + "     <B+>" + pad("Kovács Ödön", 30) + "<B->",
      std::string(8, ' ') + ours + " " + platform::STR(12500, 14) + " OK", " "};
  const auto body = std::find(lines.begin(), lines.end(), items[0]);
  ASSERT_GE(lines.end() - body, long(items.size())) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(body, body + long(items.size())), items);
  EXPECT_EQ(platform::pub<std::string>("pub_ver"), "/v20m");
  const auto after = d.rows("otp_vit");
  ASSERT_EQ(after.size(), before.size()) << "the list reads only";
  EXPECT_EQ(db::SELECT("OTP_VIT"), 0);
}

TEST_F(Bank, TheGiroConfirmationListGroupsBySiteMealGroupAndResult) {
  platform::setPub("pub_bank", Value("GIRO"));
  d.site("01", "Fő utca");
  d.group("A1", "Alsó tagozat", "01");
  d.person("00001", "Kovács Ödön", "A1", {{"INKASZ", Value("111111112222222233333333")}});
  d.add("gir_hibk", {{{"SEKUL", Value("12")}, {"SESZOV", Value("Megszűnt számla")}}});
  // Each with its serial, as the take-over writes every item's.
  int serial = 0;
  const auto item = [&serial](const std::string& code, const std::string& name, const std::string& amount,
                              const std::string& result, const std::string& site, const std::string& group) {
    return Row{{"TTIP", Value("02")},     {"TSOR", Value(zero(++serial, 6))}, {"TAZON", Value(code)},
               {"TNEV", Value(name)},     {"TFT", Value(amount)},            {"HIBAK", Value(result)},
               {"TNAP", Value("20260519")}, {"TELEPH", Value(site)},         {"IKOD", Value(group)}};
  };
  d.add("gir_vit", {item("00001", "Kovács Ödön", "0000000300", "12", "01", "A1"),
                    item("00077", "hiba", "0000000020", "77", "  ", "   "),
                    item("00001", "Kovács Ödön", "0000004200", "00", "01", "A1")});
  platform::evalText("otplis()");
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& lines = lists.lists[0];
  EXPECT_NE(std::find(lines.begin(), lines.end(), platform::PADC(kConfirmationTitle, 77)), lines.end());
  const std::string acc = "11111111-22222222-33333333";
  const auto shown = [](const std::string& name, const std::string& code, const std::string& account, double amount) {
    return "   <C+>" + pad(name, 30) + " (" + code + ") " + account + platform::STR(amount, 10);
  };
  const auto line = [&](const std::string& name, const std::string& code, const std::string& account, double amount,
                        const std::string& remark) { return shown(name, code, account, amount) + " " + remark + "<C->"; };
  const std::vector<std::string> expected{
      "<B+>Telephely:  (  )<B->", " ", "Étkezőcsoport:  (   )", "   Elutasítva",
      // A code the table does not know is still told as a refusal, with the bank's code.
      shown("hiba", "00077", "        -        -        ", 20) + "<C->", "   <C+>      elutasítva (77)<C->", " ",
      "**** Telephely összesen   elfogadva:    0        0", "                         elutasítva:    1       20", " ",
      "<B+>Telephely: Fő utca (01)<B->", " ", "Étkezőcsoport: Alsó tagozat (A1 )", "   Elfogadott utalások",
      line("Kovács Ödön", "00001", acc, 4200, "OK"), "   Elutasítva",
      shown("Kovács Ödön", "00001", acc, 300) + "<C->", "   <C+>      Megszűnt számla<C->", " ",
      "**** Telephely összesen   elfogadva:    1     4200", "                         elutasítva:    1      300"};
  const auto body = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_GE(lines.end() - body, long(expected.size())) << ::testing::PrintToString(lines);
  EXPECT_EQ(std::vector<std::string>(body, body + long(expected.size())), expected);
  EXPECT_EQ(d.rows("gir_vit").size(), 3u);
}

// A giro item the bank collected for less than its debit asked is listed so, with the debit's
// amount, as the posting will book it; one collected whole stays "OK".
TEST_F(Bank, TheGiroConfirmationListShowsAPartialCollectionWithWhatItsDebitAsked) {
  platform::setPub("pub_bank", Value("GIRO"));
  d.site("01", "Fő utca");
  d.group("A1", "Alsó tagozat", "01");
  d.person("00001", "Kovács Ödön", "A1", {{"INKASZ", Value("111111112222222233333333")}});
  d.person("00002", "Kovács Anna", "A1", {{"INKASZ", Value("111111112222222233333334")}});
  const auto debit = [](const std::string& person, double amount, long serial, double invoice) {
    return Row{{"TAZON", Value(person)}, {"TFORMA", Value("G")}, {"TOSSZ", Value(amount)},
               {"TSZLASZ", Value(invoice)}, {"TEPER", Value("2026")}, {"TFSZLA", Value(invoice)},
               {"TFEPER", Value("2026")}, {"TALLAP", Value("A")}, {"TFILE", Value("Giro0515.csb")},
               {"TFDAT", Value(kFile)}, {"TFSOR", Value(serial)}};
  };
  d.add("terhtet", {debit("00001", 12810, 1, 8), debit("00002", 4200, 2, 9)});
  d.add("vnyilv", {{{"NEV", Value(platform::DTOS(kFile) + "0000")}, {"IDO", Value(kFile)}}});
  const auto item = [](const std::string& code, const std::string& name, const std::string& amount,
                       const std::string& serial) {
    return Row{{"TTIP", Value("02")}, {"TAZON", Value(code)}, {"TNEV", Value(name)}, {"TFT", Value(amount)},
               {"HIBAK", Value("00")}, {"TNAP", Value("20260519")}, {"TELEPH", Value("01")}, {"IKOD", Value("A1")},
               {"TSOR", Value(serial)}};
  };
  d.add("gir_vit", {item("00001", "Kovács Ödön", "0000008000", "000001"),
                    item("00002", "Kovács Anna", "0000004200", "000002")});
  platform::evalText("otplis()");
  ASSERT_EQ(lists.lists.size(), 1u);
  const auto& lines = lists.lists[0];
  const auto has = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has("részben beszedve, a(z) 12810 Ft-os terhelésből")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has(platform::STR(4200, 10) + " OK<C->")) << ::testing::PrintToString(lines);
  EXPECT_EQ(d.rows("gir_vit").size(), 2u) << "the list reads only";
  EXPECT_EQ(d.rows("terhtet")[0].at("TALLAP").textOr(), "A");
}

// The giro return's list on screen: the preview shows a line's first 84 characters side by
// side, and a refusal's reason stands whole within them, on a line of its own below its item.
TEST_F(Bank, TheGiroReturnListShowsARefusalsReasonWholeWithinWhatThePreviewShows) {
  platform::setPub("pub_bank", Value("GIRO"));
  d.person("00001", "Kovácsné Szentgyörgyi Annamária", "A1", {{"INKASZ", Value("111111112222222233333333")}});
  d.add("gir_hibk", {{{"SEKUL", Value("13")}, {"SESZOV", Value("Fedezethiány")}}});
  d.add("gir_vit", {Row{{"TTIP", Value("02")}, {"TAZON", Value("00001")}, {"TNEV", Value("Kovácsné Szentgyörgyi Annamária")},
                        {"TFT", Value("0000006560")}, {"HIBAK", Value("13")}, {"TNAP", Value("20260519")},
                        {"TELEPH", Value("01")}, {"IKOD", Value("A1")}}});
  platform::evalText("otplis()");
  ASSERT_EQ(lists.lists.size(), 1u);
  bool whole = false;
  for (std::string l : lists.lists[0]) {
    for (const char* tag : {"<C+>", "<C->", "<B+>", "<B->"})
      for (std::size_t at; (at = l.find(tag)) != std::string::npos;) l.erase(at, 4);
    EXPECT_LE(platform::LEN(l), 84u) << l;
    if (platform::LEN(l) <= 84 && l.find("Fedezethiány") != std::string::npos) whole = true;
  }
  EXPECT_TRUE(whole) << ::testing::PrintToString(lists.lists[0]);
}

}  // namespace

// ---------------------------------------------------------------- rejected debits}  // namespace

// ---------------------------------------------------------------- rejected debits

TEST_F(Bank, TheRejectedDebitGridFlipsEachItemsFateByButtonOrSelectionInBothFormats) {
  struct Case {
    const char* bank;
    const char* table;
    std::vector<Row> rows;
    const char* mark;
    // The shown first row, and the first item's mark after each of three flips.
    std::vector<std::string> firstRow;
    std::vector<std::string> marks;
  };
  // A mark as text: OT11 a number, HIBAK two characters.
  const auto text = [](const Value& m) { return m.isNumber() ? std::to_string(int(m.num())) : m.textOr(); };
  const std::vector<Case> cases{
      {"OTP ",
       "elutasit",
       {{{"OT8", Value("Kovács Ödön")}, {"OT6", Value("PAYER1")}, {"OT3", Value(3300)},
         {"OT13", Value("Fedezethiány")}, {"OT11", Value(0)}},
        {{"OT8", Value("Nagy Béla")}, {"OT6", Value("PAYER2")}, {"OT3", Value(700)}, {"OT13", Value("elutasítva")},
         {"OT11", Value(1)}}},
       "OT11",
       {"Kovács Ödön", "PAYER1", "3300", "Fedezethiány", kSendAgain},
       {"1", "0", "1"}},
      {"GIRO",
       "elutgiro",
       {{{"TNEV", Value("Kovács Ödön")}, {"TAZON", Value("00001")}, {"TFT", Value("0000004200")},
         {"TMAS4", Value("Fedezethiány")}, {"HIBAK", Value("07")}},
        {{"TNEV", Value("Nagy Béla")}, {"TAZON", Value("00002")}, {"TFT", Value("0000000700")},
         {"TMAS4", Value("elutasítva")}, {"HIBAK", Value("00")}}},
       "HIBAK",
       {"Kovács Ödön", "00001", "4200", "Fedezethiány", kPayInCash},
       {"00", "AA", "00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bank);
    platform::setPub("pub_bank", Value(c.bank));
    d.clear(c.table);
    d.add(c.table, c.rows);
    const auto mark = [&](size_t row) { return text(d.rows(c.table)[row].at(c.mark)); };
    const auto fate = [](const std::string& m) {
      return m == "0" || m == "00" ? std::string(kSendAgain) : std::string(kPayInCash);
    };
    const size_t events = apptest::eventRows(d.data() + "esemeny.dbf").size();
    std::vector<std::string> seen;
    steps->addWhen(isOpen<OTP_UJRA>, [&] {
      auto form = window<OTP_UJRA>();
      EXPECT_EQ(form->getTitle(), "Elutasított tételek további sorsa");
      ASSERT_EQ(form->broz->colCount(), 5);
      std::vector<std::string> headings, first;
      for (int col = 1; col <= 5; ++col) {
        headings.push_back(form->broz->GetColumn(col)->heading());
        first.push_back(platform::ALLTRIM(form->broz->cellText(1, col)));
      }
      EXPECT_EQ(headings, (std::vector<std::string>{"Név", "Azonosító", "Ft", "Megjegyzés", "jelzés"}));
      EXPECT_EQ(first, c.firstRow);
      EXPECT_EQ(platform::ALLTRIM(form->broz->cellText(2, 5)), fate(mark(1)));
      // The button, then selecting the row, then the button again: the same flip each time,
      // the grid shows it and keeps the focus.
      for (int flip = 0; flip < 3; ++flip) {
        if (flip == 1)
          form->broz->on.itemSelected();
        else
          form->g_ren->Activate().eval();
        seen.push_back(mark(0));
        EXPECT_EQ(platform::ALLTRIM(form->broz->cellText(1, 5)), fate(seen.back())) << flip;
        EXPECT_EQ(platform::gui::SetAppFocus(), form->broz) << flip;
      }
      if (std::string(c.bank) == "GIRO") apptest::shot(*form, "RejectedDebitGridPicture");
      form->g_meg->Activate().eval();
    });
    steps->start();
    platform::evalText("elut_karb()");
    EXPECT_TRUE(steps->finished());
    EXPECT_FALSE(isOpen<OTP_UJRA>());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen, c.marks);
    EXPECT_EQ(mark(1), text(c.rows[1].at(c.mark))) << "the other item keeps its mark";
    const auto logged = apptest::eventRows(d.data() + "esemeny.dbf");
    ASSERT_EQ(logged.size(), events + 1);
    EXPECT_EQ(logged.back(), "A|Elutasított tételek további sorsa");
  }

  // Opened and closed by its window without a flip: the marks stay, the opening is logged.
  steps->addWhen(isOpen<OTP_UJRA>, [] { window<OTP_UJRA>()->EndDialog(); });
  steps->start();
  platform::evalText("elut_karb()");
  EXPECT_EQ(d.rows("elutgiro")[0].at("HIBAK").textOr(), "00");
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").size(), 3u);

  // Nothing rejected: the message, no form, no event, the menu given back.
  d.clear("elutgiro");
  platform::evalText("elut_karb()");
  EXPECT_EQ(boxes.texts().back(), "Nincs elutasított tététel!");
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").size(), 3u);
  EXPECT_EQ(db::SELECT("ELUTASIT"), 0);
}

// ---------------------------------------------------------------- copies from the stores

TEST_F(Bank, AnOtpCopyIsTheStoredFileByteForByteUnderItsNameWithItsCoverSheetAndEvent) {
  const std::vector<std::string> records{otpHeader("20260515", "20260519"),
                                         otpRecord(1, 12500, "P1", "111111112222222233333333", "Kovács Ödön"),
                                         otpRecord(2, 3300, "P2", "444444445555555566666666", "Űrhajós Éva"),
                                         otpTrailer("20260515", 2, 15800)};
  ASSERT_TRUE(writeCopyStore(d.data() + "otpm0515.dbf", true, records));
  ASSERT_TRUE(writeCopyStore(d.data() + "otpm0102.dbf", true,
                             {otpHeader("20260102", "20260105"),
                              otpRecord(1, 12500, "P1", "111111112222222233333333", "Kovács Ödön"),
                              otpTrailer("20260102", 1, 12500)}));
  ASSERT_TRUE(writeCopyStore(d.data() + "giro0601.dbf", false, {giroHeader("20260601", "20260603")}));
  const std::string target = d.base() + "lemez/";
  std::filesystem::create_directories(target);
  // An older version's copy on the carrier, its name in lower case.
  ASSERT_TRUE(platform::sys::writeFile(target + "u1234567.151", "régi"));
  std::vector<std::string> offered;
  steps->addWhen(isOpen<OTP_MAS>, [&] {
    auto list = window<OTP_MAS>();
    EXPECT_EQ(list->getTitle(), "Másolat készítés a Banki átadólemzről");
    EXPECT_EQ(list->pbHelp->mutat, "o_mas");
    EXPECT_EQ(platform::gui::SetAppFocus(), list->g_ren) << "the focus starts on Választ, the default action";
    for (const Value& r : list->broz->adata.items()) offered.push_back(r.items()[0].textOr());
  });
  apptest::chooseFile(*steps, "OTPM0515.DBF");
  apptest::chooseFolder(*steps, target);
  steps->start();
  platform::evalText("otpmasolat()");
  EXPECT_TRUE(steps->finished());
  EXPECT_FALSE(isOpen<OTP_MAS>());
  EXPECT_EQ(offered, (std::vector<std::string>{"otpm0102.dbf", "otpm0515.dbf"})) << "the format's stores by name";

  const std::string name = "U1234567.151";
  EXPECT_EQ(read(name), fileOf(records));
  EXPECT_EQ(platform::sys::readFile(target + name).value_or("<none>"), fileOf(records));
  EXPECT_EQ(folderNames(target), std::set<std::string>{name}) << "the older copy replaced, under the shown name";
  EXPECT_TRUE(folderNames(d.data()).count(name));
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_TRUE(lists.has(sp(10) + "            File neve: " + name));
  EXPECT_TRUE(lists.has(sp(10) + "    Előállítási dátum: 2026.05.15"));
  EXPECT_TRUE(lists.has(sp(10) + "Terhelések darabszáma: " + platform::PADL("2", 14)));
  EXPECT_TRUE(lists.has(sp(10) + "Terhelések   összesen: " + platform::PADL("15800", 14)));
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Banki adathordozó(másolat) 2026.05.15");

  // The data directory itself as the target: refused, the list ends, the file stays written.
  std::filesystem::remove(d.data() + name);
  apptest::chooseFile(*steps, "OTPM0515.DBF");
  apptest::chooseFolder(*steps, d.data());
  steps->start();
  platform::evalText("otpmasolat()");
  EXPECT_TRUE(steps->finished());
  EXPECT_FALSE(isOpen<OTP_MAS>());
  EXPECT_EQ(boxes.texts().back(), "Önmagára nem másolható!");
  EXPECT_EQ(read(name), fileOf(records));
  EXPECT_EQ(lists.lists.size(), 1u) << "no cover sheet";
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").size(), 1u);

  // No folder chosen.
  apptest::chooseFile(*steps, "OTPM0515.DBF");
  apptest::chooseFolder(*steps, "");
  steps->start();
  platform::evalText("otpmasolat()");
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(boxes.texts().back(), "Nem választott érvényes útvonalat!!!");
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").size(), 1u);
}

TEST_F(Bank, TheBankFolderDialogStartsInTheDataDirectoryThenWhereTheLastBankFileWent) {
  ASSERT_TRUE(writeCopyStore(d.data() + "otpm0515.dbf", true,
                             {otpHeader("20260515", "20260517"),
                              otpRecord(1, 12500, "P1", "111111112222222233333333", "Kovács Ödön"),
                              otpTrailer("20260515", 1, 12500)}));
  const std::string target = d.base() + "lemez/";
  std::filesystem::create_directories(target);
  std::vector<std::string> starts;
  auto noteStart = [&] {
    steps->addWhen(apptest::folderDialogShown,
                   [&] { starts.push_back(apptest::window<vexa2::dlgSelectDir>()->cDefPath); });
  };
  // A copy onto the carrier: the dialog starts in the data directory, nothing chosen before.
  apptest::chooseFile(*steps, "OTPM0515.DBF");
  noteStart();
  apptest::chooseFolder(*steps, target);
  steps->start();
  platform::evalText("otpmasolat()");
  EXPECT_TRUE(steps->finished());
  // The return file is looked for where the bank file went; cancelled, it is remembered still.
  noteStart();
  apptest::chooseFolder(*steps, "");
  steps->start();
  platform::evalText("otpvissza()");
  EXPECT_TRUE(steps->finished());
  apptest::chooseFile(*steps, "OTPM0515.DBF");
  noteStart();
  apptest::chooseFolder(*steps, "");
  steps->start();
  platform::evalText("otpmasolat()");
  EXPECT_TRUE(steps->finished());
  // The carrier gone: the data directory again.
  std::filesystem::remove_all(target);
  noteStart();
  apptest::chooseFolder(*steps, "");
  steps->start();
  platform::evalText("otpvissza()");
  EXPECT_TRUE(steps->finished());
  const std::string data = platform::pub<std::string>("pub_ut");
  EXPECT_EQ(starts, (std::vector<std::string>{data, target, target, data}));
}

TEST_F(Bank, AGiroCopyGetsNewDatesAndTheNewDaysNameAndACancelledDateKeepsTheListOpen) {
  platform::setPub("pub_bank", Value("GIRO"));
  const auto item = [](int serial, double amount, const std::string& debit, const std::string& name) {
    return "02" + zero(serial, 6) + debit + zero(amount, 10) + pad(kAccount, 24) + pad(zero(serial, 5), 24) +
           pad(name, 35) + sp(35) + sp(35) + pad("PAYER", 70);
  };
  const std::vector<std::string> stored{giroHeader("20260515", "20260519"), item(1, 4200, "20260519", "Kovács Ödön"),
                                        item(2, 800, "20260519", "Őz Örs"), giroTrailer(2, 5000)};
  ASSERT_TRUE(writeCopyStore(d.data() + "giro0515.dbf", false, stored));
  const std::string first = fileOf(stored);
  ASSERT_TRUE(platform::sys::writeFile(d.data() + "Giro0515.csb", first));
  const std::string target = d.base() + "lemez/";
  std::filesystem::create_directories(target);

  // The date dialog cancelled: nothing written, the list stays for another choice.
  bool openAfterCancel = false;
  apptest::chooseFile(*steps, "GIRO0515.DBF");
  steps->addWhen(isOpen<OTP_NEK>, [] { window<OTP_NEK>()->rend(false); });
  steps->addWhen([] { return !isOpen<OTP_NEK>(); }, [&] { openAfterCancel = isOpen<OTP_MAS>(); });
  apptest::chooseFile(*steps, "GIRO0515.DBF");
  // Today a Friday: the debit date offered is Tuesday.
  const apptest::FixedClock clock(Date::fromYmd(2026, 12, 18));
  steps->addWhen(isOpen<OTP_NEK>, [] {
    auto dlg = window<OTP_NEK>();
    EXPECT_EQ(dlg->terhel->GetData().date(), Date::fromYmd(2026, 12, 22));
    EXPECT_FALSE(dlg->pbHelp->isVisible());
    dlg->keszit->SetData(Value(Date::fromYmd(2026, 6, 1)));
    dlg->terhel->SetData(Value(Date::fromYmd(2026, 6, 3)));
    dlg->rend(true);
  });
  apptest::chooseFolder(*steps, target);
  steps->start();
  platform::evalText("otpmasolat()");
  EXPECT_TRUE(steps->finished());
  EXPECT_TRUE(openAfterCancel);
  EXPECT_FALSE(isOpen<OTP_MAS>());

  const std::vector<std::string> again{giroHeader("20260601", "20260603"), item(1, 4200, "20260603", "Kovács Ödön"),
                                       item(2, 800, "20260603", "Őz Örs"), giroTrailer(2, 5000)};
  EXPECT_EQ(read("Giro0601.csb"), fileOf(again));
  EXPECT_EQ(platform::sys::readFile(target + "Giro0601.csb").value_or("<none>"), fileOf(again));
  EXPECT_EQ(read("Giro0515.csb"), first) << "the first production's file stays";
  EXPECT_EQ(folderNames(target), std::set<std::string>{"Giro0601.csb"});
  EXPECT_EQ(storeRows("giro0515").size(), 4u) << "the store is only read";
  ASSERT_EQ(lists.lists.size(), 1u);
  EXPECT_TRUE(lists.has(sp(10) + "            File neve: Giro0601.csb"));
  EXPECT_TRUE(lists.has(sp(10) + "    Előállítási dátum: 2026.06.01"));
  EXPECT_EQ(apptest::eventRows(d.data() + "esemeny.dbf").back(), "A|Banki adathordozó(másolat) 2026.06.01");
}

TEST_F(Bank, ACopyStoreHeldByAnotherWorkstationIsReportedBusyWithTheListLeftOpen) {
  const std::string store = d.data() + "otpm0515.dbf";
  ASSERT_TRUE(writeCopyStore(store, true,
                             {otpHeader("20260515", "20260519"),
                              otpRecord(1, 12500, "P1", "111111112222222233333333", "Kovács Ödön"),
                              otpTrailer("20260515", 1, 12500)}));
  apptest::OtherWorkstation other([&] { db::DBUSEAREA(true, std::nullopt, store, "MASIK", false); });
  ASSERT_TRUE(other.ready());
  bool stillOpen = false;
  apptest::chooseFile(*steps, "OTPM0515.DBF");
  steps->addWhen([&] { return !boxes.texts().empty(); }, [&] {
    stillOpen = isOpen<OTP_MAS>();
    window<OTP_MAS>()->g_meg->Activate().eval();
  });
  steps->start();
  platform::evalText("otpmasolat()");
  EXPECT_TRUE(steps->finished());
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{kStoreBusy});
  EXPECT_FALSE(std::filesystem::exists(d.data() + "U1234567.151"));
  EXPECT_TRUE(apptest::eventRows(d.data() + "esemeny.dbf").empty());

  // No store of the format at all.
  platform::setPub("pub_bank", Value("GIRO"));
  platform::evalText("otpmasolat()");
  EXPECT_EQ(boxes.texts().back(), "Nincs még Banki átadó lemez, amiről másolat készülhetne!");
}

namespace {
// The format change question tells a return of the current format taken over and not yet
// posted (it cannot be posted, nor another taken over, while the other format is set), and
// the refusals name the format with its article ("az OTP-s", "a GIRO").
TEST_F(Bank, TheFormatChangeQuestionTellsAnUnpostedReturnOfTheCurrentFormat) {
  EXPECT_EQ(formatChangeQuestion(false), "") << "nothing waits";
  d.add("otp_vit", {Row{{"OT1", Value("88000")}, {"OT3", Value(700)}, {"OT11", Value(1)}}});
  const std::string asked = formatChangeQuestion(false);
  EXPECT_EQ(asked,
            "Egy átvett OTP-s formátumú visszaigazolás még nincs beépítve (Visszaigazolt terhelések beépítése "
            "menüpont). Ha most GIRO formátumra állítja, amíg vissza nem állítja az OTP-s formátumot, az nem "
            "építhető be, és más visszaigazolás sem vehető át.\r\rÁtállítja a formátumot?");
  EXPECT_NE(otherFormatUnposted(false).find("állítsa vissza az OTP-s formátumot"), std::string::npos)
      << otherFormatUnposted(false);
  d.clear("otp_vit");
  d.add("gir_vit", {Row{{"TTIP", Value("02")}, {"TFT", Value("0000000400")}, {"HIBAK", Value("00")}}});
  EXPECT_NE(otherFormatUnposted(true).find("állítsa vissza a GIRO formátumot"), std::string::npos);
  EXPECT_NE(formatChangeQuestion(true).find("Egy átvett GIRO formátumú visszaigazolás"), std::string::npos);
}
}  // namespace


// A long posting on a disk that fills up part way, in either format: at points spread over
// it a write is met half way by the full disk, and from then on every write that needs room
// is refused (one onto bytes a file already has goes through, as on a real file system),
// the posting's own scratch list included. Each run is a process of its own: it ends as the
// program ends, never by an abort. The closed batches stand, and the clerk reads how many
// items they hold, which is what the next start (with room made again) finds booked, each
// once, the rest waiting in the return; the repeat books the rest, ending as a posting never
// broken.
TEST_F(Bank, ALongPostingOnAFillingDiskTellsTheItemsThatStandAndTheRepeatBooksTheRest) {
  platform::setPub("ctargyev", Value("2026"));
  const ShortBatches batches;
  constexpr int kItems = 900;
  std::vector<Row> otpItems, giroItems;
  {
    apptest::DataDir::Bulk bulk(d);
    otpItems = debitPayers(d, kItems);
  }
  for (int i = 1; i <= kItems; ++i)
    giroItems.push_back({{"TTIP", Value("02")}, {"TSOR", Value(platform::STRZERO(i, 6))},
                         {"TAZON", Value(platform::STRZERO(i, 5))}, {"TFT", Value(platform::STRZERO(100 + i, 10))},
                         {"HIBAK", Value("00")}, {"TNAP", Value("20260519")}});
  const std::vector<std::string> kept{"szlafej", "befizet", "atorzs"};
  std::vector<std::vector<Row>> before;
  for (const auto& t : kept) before.push_back(d.rows(t));
  apptest::Slice slice;
  for (const bool otp : {true, false}) {
    SCOPED_TRACE(otp ? "OTP" : "giro");
    apptest::bankTaskSettings(otp ? "OTP " : "GIRO");
    const std::string returned = otp ? "otp_vit" : "gir_vit";
    const std::vector<std::string> tables{"szlafej", "befizet", "atorzs", returned};
    const auto restore = [&] {
      db::DBCLOSEALL();
      std::filesystem::remove(d.data() + "terheles.jnl");
      for (size_t i = 0; i < kept.size(); ++i) {
        d.clear(kept[i]);
        d.add(kept[i], before[i]);
      }
      d.clear(returned);
      d.add(returned, otp ? otpItems : giroItems);
    };
    restore();
    dorvanw::bank::convertOldDebits();
    int points = 0;
    {
      testfault::WriteFault count(testfault::WriteFault::countOnly());
      postConfirmedDebits();
      points = testfault::WriteFault::seen();
    }
    ASSERT_EQ(d.rows("befizet").size(), size_t(kItems));
    const auto whole = rowsAsText(tables);
    constexpr int kPoints = 10;
    for (int k = 1; k <= kPoints; ++k) {
      if (!slice.mine()) continue;
      const int at = points * k / (kPoints + 1);
      SCOPED_TRACE("the disk full from write " + std::to_string(at) + " of " + std::to_string(points));
      restore();
      const pid_t child = ::fork();
      if (child == 0) {
        std::string failure;
        {
          testfault::WriteFault fault({at, ENOSPC, true, std::nullopt, "", testfault::FaultAnswer::Part, true});
          postConfirmedDebits(&failure);
        }
        std::ofstream(d.base() + "told.txt", std::ios::binary | std::ios::trunc) << failure;
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "the posting's process ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
      const std::string told = platform::sys::readFile(d.base() + "told.txt").value_or("");
      // What the clerk read stands: the items of the closed batches, none of the broken one.
      std::size_t stands = kItems;
      if (!told.empty()) {
        EXPECT_EQ(told.rfind("A beépítés megszakadt: ", 0), 0u) << told;
        const std::string said = "Az eddig beépített ";
        const std::size_t number = told.find(said);
        stands = number == std::string::npos ? 0 : std::stoul(told.substr(number + said.size()));
      }
      db::DBCLOSEALL();
      boxes.shown().clear();
      dorvanw::journal::recoverAtStart();
      EXPECT_EQ(d.rows("befizet").size(), stands) << told;
      EXPECT_EQ(d.rows(returned).size(), kItems - stands) << "the rest waits in the return";
      if (stands < kItems) {
        EXPECT_NE(told.find(stands > 0 ? "menüpontot: az a hátralévő tételeket építi be"
                                       : "indítsa újra a \"Visszaigazolt terhelések beépítése\" menüpontot"),
                  std::string::npos)
            << told;
        postConfirmedDebits();
      }
      EXPECT_EQ(rowsAsText(tables), whole) << told;
      if (HasFailure()) return;
    }
  }
}

