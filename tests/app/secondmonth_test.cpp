// The second month through the menu tasks, as a user meets it after the first month was
// charged: a meal of the charged month cancelled in the per-person calendar and refunded by
// a printed correcting invoice; a storno, the month charged again and its direct-debit file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/charging/chargerun.h"
#include "app/common/period.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/storno.h"
#include "app/invoices/szlakep.h"
#include "app/invoices/vissza.h"
#include "app/orders/igenykarb.h"
#include "app/orders/igenysave.h"
#include "app/shell/procedures.h"
#include "appdata.h"
#include "invoicing.h"
#include "banksteps.h"
#include "classlib/sysutil/inifile.h"
#include "formcapture.h"
#include "openwindow.h"
#include "pdftext.h"
#include "personpick.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "steps.h"
#include "valueinput.h"

#include <fstream>

namespace db = platform::db;
namespace gui = platform::gui;
using apptest::Row;
using apptest::ymd;
using platform::Date;
using platform::Value;

namespace {

std::string text(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }

// The day the user works on: the charged month, March, is behind it.
const Date kToday = ymd(2026, 4, 20);

// Anna pays in cash, Béla by direct debit; both eat lunch (500) on the first five working
// days of March.
class SecondMonth : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::harness::ensureApplication();
    steps = apptest::Steps::make(true);
    hidden = platform::settings().set(platform::set::Deleted, Value(true));
    apptest::bankTaskSettings("OTP ");
    for (const auto& [name, v] : std::vector<std::pair<const char*, Value>>{{"pub_kedvkell", Value(false)},
                                                                          {"pub_szlaw", Value(false)},
                                                                          {"pub_tkod", Value("1")},
                                                                          {"pub_toki", Value(false)},
                                                                          {"pub_gulardut", Value("")},
                                                                          {"p_valtozat", Value(" ")},
                                                                          {"ctargyev", Value("2026")},
                                                                          {"pub_startev", Value("2024")},
                                                                          {"pub_fejl", Value(false)},
                                                                          {"pub_prev", Value(true)},
                                                                          {"pub_pshow", Value(false)},
                                                                          {"kezd", Value(kToday)},
                                                                          {"veg", Value(kToday)},
                                                                          {"pub_menutomb", Value::array()}})
      platform::setPub(name, v);
    apptest::printToPdf(d.base());
    dorvanw::shell::registerProgramProcedures();
    dorvanw::invoices::invoiceListWatch() = [this](const std::string& title, const std::string& output) {
      printed.push_back({platform::TRIM(title), apptest::squeezed(apptest::pdfText(output))});
    };

    d.company("Városi Étkeztető Intézmény", "7100", "Szekszárd", "Béla tér 1.", "15411111-2-13", "OTP Bank",
              "11773016-11111111");
    d.bankData({{"TEPFJSZ", Value(std::string("ABCD1234567EFGH9"))},
                {"LKPFJSZ", Value(std::string("117730161111111100000000"))}});
    for (const char* code : {"1", "2", "3", "4"}) d.paymentMode(code, std::string("Mód ") + code, 0);
    d.vatRate("F", 1, "27%", "27 %", 27);
    d.vatRate("8", 2, "0%", "0 %", 0);
    d.feeType("1", "Teljes árú");
    d.menu("0001", "Ebéd");
    d.rate("0001", "1", 500, ymd(2000, 1, 1));
    for (int m = 3; m <= 5; ++m) d.workMonth(2026, m);
    d.param({{"CUTSZLA", Value(100)}, {"UTINKA", Value(ymd(2026, 2, 28))}});
    d.addressee("S0001", "Kiss Anna", "7100", "Szekszárd", "Fő utca 1.");
    d.addressee("S0002", "Nagy Béla szülője", "7100", "Szekszárd", "Kert utca 2.");
    d.group("001", "Alsó tagozat");
    d.groupMenu("001", "0001");
    d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"TKOD", Value("1")}});
    d.debitPayer("00002", "Nagy Béla", "001", "S0002", "444444445555555566666666", "BELA-PAYER-000000002CD34");
    for (const char* p : {"00001", "00002"})
      for (const Date day : march)
        d.dayRecord(p, day, {"    ", "    ", "0001"}, {0, 0, 500}), d.feeLine(p, day, "0001", "1", 500);
  }
  void TearDown() override {
    steps->release();
    gui::harness::runUntilIdle(50);
    db::DBCLOSEALL();
    platform::settings().set(platform::set::Deleted, hidden);
    dorvanw::invoices::invoiceListWatch() = nullptr;
    for (const char* name : {"oIni", "pub_pshow", "pub_prev"}) platform::setPub(name, Value());
    platform::print::setPdfFolder("");
  }

  // Steps that end the period dialog with the period it offers, or with the month typed
  // into its month form.
  void acceptPeriod(std::optional<Date> month = std::nullopt) {
    const auto period = [] {
      return gui::harness::findWindows(
          [](const gui::Window& w) { return w.Status() == 1 && dynamic_cast<const dorvanw::DATUM*>(&w); });
    };
    steps->addWhen([period] { return !period().empty(); }, [period, month] {
      auto dlg = std::dynamic_pointer_cast<dorvanw::DATUM>(period().back());
      if (month) {
        dlg->ev->SetData(Value(platform::YEAR(*month)));
        dlg->ho->SetData(Value(platform::MONTH(*month)));
      }
      dlg->vege();
    });
  }
  // The charging menu task over March; the backup question is answered Yes.
  void chargeMarch() {
    d.param({{"E_KEZD", Value(ymd(2026, 3, 1))}, {"E_VEG", Value(ymd(2026, 3, 31))}});
    acceptPeriod();
    steps->start();
    boxes.answer(1);
    EXPECT_EQ(dorvanw::charging::S_AUTO().numOr(-1), 0);
    EXPECT_TRUE(steps->finished());
  }
  // The storno menu task on each person's last invoice, one copy printed; the question's
  // button for each person (1: "Indulhat a sztórnó" of the plain question).
  void cancelLastInvoices(const std::vector<std::string>& persons, const std::vector<int>& answers = {}) {
    steps = apptest::Steps::make(true);
    apptest::Inputs copies;
    for (size_t i = 0; i < persons.size(); ++i) {
      const int answer = i < answers.size() ? answers[i] : 1;
      copies.answer({Value(1), Value(0)});
      apptest::pickPerson(*steps, persons[i]);
      steps->addWhen(apptest::isOpen<dorvanw::invoices::STORNO>, [this, answer] {
        boxes.answer(answer);
        auto form = apptest::window<dorvanw::invoices::STORNO>();
        form->melo();
        if (form->Status() == 1 && apptest::isOpen<dorvanw::invoices::STORNO>()) form->EndDialog(Value(false));
      });
    }
    apptest::pickPerson(*steps, "");
    steps->start();
    platform::evalText("sztorno()");
    steps->release();
  }
  void handedOverBeforeTheMarksWereKept(bool refused, bool spoiltCopies = false);
  std::vector<Row> rowsOf(const std::string& table, const std::string& person) {
    std::vector<Row> out;
    for (const Row& r : d.rows(table))
      if (text(r, table == "szlafej" ? "EKAZON" : "IG_KOD") == person) out.push_back(r);
    return out;
  }

  const std::vector<Date> march{ymd(2026, 3, 2), ymd(2026, 3, 3), ymd(2026, 3, 4), ymd(2026, 3, 5), ymd(2026, 3, 6)};
  apptest::FixedClock clock{kToday};
  apptest::DataDir d;
  apptest::Boxes boxes;
  apptest::CapturedLists lists;
  std::shared_ptr<apptest::Steps> steps;
  Value hidden;
  struct Printed {
    std::string title, text;
  };
  std::vector<Printed> printed;
};

std::shared_ptr<dorvanw::orders::IGENYKARB> calendar() {
  auto found = gui::harness::findWindows([](const gui::Window& w) {
    return w.Status() == 1 && dynamic_cast<const dorvanw::orders::IGENYKARB*>(&w) != nullptr;
  });
  return found.empty() ? nullptr : std::dynamic_pointer_cast<dorvanw::orders::IGENYKARB>(found.back());
}

TEST_F(SecondMonth, AMealOfTheChargedMonthCancelledInTheCalendarIsRefundedByAPrintedCorrectingInvoice) {
  chargeMarch();
  apptest::issuePreparedInvoices();
  ASSERT_EQ(rowsOf("szlafej", "00001").size(), 1u);
  const double charged = num(rowsOf("szlafej", "00001")[0], "ESZLASZ");

  // Igények személyenként over March, typed in: in April the orders offer April. The
  // warning, then Tuesday the 3rd unticked and saved.
  acceptPeriod(ymd(2026, 3, 1));
  apptest::pickPerson(*steps, "00001");
  steps->addWhen([] { return calendar() != nullptr; }, [] {
    auto f = calendar();
    EXPECT_TRUE(f->javit(1, 3));  // the grid has a column for every day of March
    f->vege();
  });
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("igenykar()");
  steps->release();
  // The warning, and after the save where the change is settled.
  const auto warned = boxes.texts();
  ASSERT_GE(warned.size(), 2u);
  EXPECT_EQ(warned[warned.size() - 2], "Már véglegesitve 2026.03.06-ig");
  EXPECT_EQ(warned.back(), dorvanw::orders::invoicedChangeText());

  // The change is kept where the correcting invoice looks for it: the line cancelled after
  // invoicing, its invoiced fee kept, one change copy.
  const auto lines = rowsOf("inka", "00001");
  const auto cancelled = std::find_if(lines.begin(), lines.end(), [](const Row& r) { return r.at("DATUM").date() == ymd(2026, 3, 3); });
  ASSERT_NE(cancelled, lines.end());
  EXPECT_EQ(text(*cancelled, "UTALT"), "L");
  EXPECT_EQ(num(*cancelled, "TADAG"), 0);
  EXPECT_EQ(num(*cancelled, "STADAG"), 500);
  EXPECT_EQ(rowsOf("storno", "00001").size(), 1u);

  // Helyesbítő számla: the person, the list of the cancelled day, one copy printed.
  steps = apptest::Steps::make(true);
  apptest::Inputs copies({Value(1), Value(0)});
  double listed = 0;
  apptest::pickPerson(*steps, "00001");
  steps->addWhen(apptest::isOpen<dorvanw::invoices::VISSZA>, [&listed] {
    auto f = apptest::window<dorvanw::invoices::VISSZA>();
    listed = double(f->tmb.items().size());
    f->ok();
  });
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("visszafiz()");
  steps->release();
  EXPECT_EQ(listed, 1);

  const auto invoices = rowsOf("szlafej", "00001");
  ASSERT_EQ(invoices.size(), 2u);
  const Row& correcting = invoices[1];
  EXPECT_EQ(num(correcting, "EJEL"), 9);
  EXPECT_EQ(num(correcting, "ESZOSSZ"), -500);
  EXPECT_EQ(text(correcting, "ESZOVEG1"), platform::STR(charged, 10) + "/2026  számla helyesbítése");
  ASSERT_EQ(printed.size(), 1u);
  const std::string& pdf = printed[0].text;
  EXPECT_NE(pdf.find("HELYESBÍTŐ"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("(azaz, MÍNUSZ ÖTSZÁZ forint )"), std::string::npos) << pdf;
  for (const Row& r : rowsOf("inka", "00001"))
    if (r.at("DATUM").date() == ymd(2026, 3, 3)) {
      EXPECT_TRUE(r.at("VIFI").logicalOr(false)) << "settled once";
    }
}

// Béla's March debit is at the bank when his invoice is cancelled: the storno says so and
// lets him wait for the return; cancelled all the same, the month charged again is not sent
// to the bank a second time, as the debit at the bank pays the new invoice.
TEST_F(SecondMonth, AStornoAfterTheFileWentToTheBankAsksAndTheMonthChargedAgainIsNotDebitedTwice) {
  chargeMarch();
  apptest::issuePreparedInvoices();
  apptest::handOver(*steps, ymd(2026, 4, 6), ymd(2026, 4, 8));
  ASSERT_TRUE(std::filesystem::exists(d.data() + "U1234567.061")) << ::testing::PrintToString(boxes.texts());
  std::filesystem::remove(d.data() + "U1234567.061");

  // Számla sztornó of Béla's March invoice: "Várok a visszaigazolásra" cancels nothing.
  cancelLastInvoices({"00002"}, {1});
  EXPECT_EQ(rowsOf("szlafej", "00002").size(), 1u);
  const auto asked = std::find_if(boxes.shown().rbegin(), boxes.shown().rend(), [](const kerno::MessageBoxRequest& b) {
    return b.text.find("már a banknál van") != std::string::npos;
  });
  ASSERT_NE(asked, boxes.shown().rend()) << ::testing::PrintToString(boxes.texts());
  EXPECT_EQ(asked->buttons, (std::vector<std::string>{"~Várok a visszaigazolásra", "~Indulhat a sztórnó"}));
  EXPECT_EQ(asked->defaultButton, 1);
  EXPECT_EQ(asked->text.substr(0, asked->text.find("\r\r")), " NEM volt még befizetés!");
  EXPECT_NE(asked->text.find("A számla terhelése (2500 Ft) már a banknál van: a banknak átadott U1234567.061 "
                             "állomány (2026.04.06) tartalmazza"),
            std::string::npos)
      << asked->text;

  // Anna's (cash) and Béla's invoices cancelled.
  cancelLastInvoices({"00001", "00002"}, {1, 2});
  for (const char* person : {"00001", "00002"}) {
    const auto invoices = rowsOf("szlafej", person);
    ASSERT_EQ(invoices.size(), 2u) << person;
    EXPECT_EQ(num(invoices[0], "EJEL"), 3) << person;
  }

  // Terhelés véglegesítése of March again, the invoices printed: the run leaves Béla's
  // debit, the hand-over keeps it from the bank.
  steps = apptest::Steps::make(true);
  chargeMarch();
  apptest::issuePreparedInvoices();
  ASSERT_EQ(d.rows("otp_tet").size(), 1u) << "Béla's new debit";
  const double cancelled = num(rowsOf("szlafej", "00002")[0], "ESZLASZ");
  const double again = num(rowsOf("szlafej", "00002").back(), "ESZLASZ");
  steps = apptest::Steps::make(true);
  apptest::handOver(*steps, ymd(2026, 4, 21), ymd(2026, 4, 23));
  EXPECT_FALSE(std::filesystem::exists(d.data() + "U1234567.211")) << "no second debit of March";
  ASSERT_FALSE(boxes.texts().empty());
  EXPECT_EQ(boxes.texts().back(), "Nincs a banknak átadandó terhelés!\r\r00002 Nagy Béla: a " +
                                      platform::ALLTRIM(platform::STR(again, 10)) +
                                      "/2026 számla (2500 Ft) terhelését a sztornózott " +
                                      platform::ALLTRIM(platform::STR(cancelled, 10)) +
                                      "/2026 számla banknál lévő terhelése (2500 Ft) fizeti, ezért nem került az "
                                      "állományba.");
}

// Data of an earlier version: the hand-over wrote its file and the file's copy, but no mark on
// the invoice. The storno still knows Béla's debit is at the bank, by the copy of the file,
// unless the bank has refused it since; cancelled, the month charged again is not debited twice.
void SecondMonth::handedOverBeforeTheMarksWereKept(bool refused, bool spoiltCopies) {
  chargeMarch();
  apptest::issuePreparedInvoices();
  apptest::handOver(*steps, ymd(2026, 4, 6), ymd(2026, 4, 8));
  ASSERT_TRUE(std::filesystem::exists(d.data() + "otpm0406.dbf"));
  std::filesystem::remove(d.data() + "U1234567.061");
  {
    kerno::NYIT(Value(0), "szlafej", true);
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) db::fieldPutByName("EFELAD", Value(" "));
    db::DBCLOSEAREA();
  }
  // Nor any debit record: the next task reads them from the copy, once.
  d.clear("terhtet");
  d.param({{"TERHKONV", Value(false)}});
  // Files that only look like the hand-over's copies: one of garbage, one cut in its header.
  if (spoiltCopies) {
    std::ofstream(d.data() + "giro0101.dbf", std::ios::binary) << std::string(700, '\x7f');
    std::ofstream(d.data() + "otpm0301.dbf", std::ios::binary) << std::string("\x03\x7e\x01\x01\x05", 5);
  }
  if (refused)
    d.add("elutasit", {{{"OT3", Value(2500)},
                        {"OT6", Value("BELA-PAYER-000000002")},
                        {"OT7", Value("444444445555555566666666")},
                        {"OT11", Value(0)}}});

  // Files under the copies' names that cannot be read are damaged copies, never no copy: the
  // storno tells one with the restore and reads nothing; once they are put right (here taken
  // away), the copy is read.
  if (spoiltCopies) {
    boxes.shown().clear();
    cancelLastInvoices({"00002"}, {1});
    EXPECT_EQ(std::filesystem::file_size(d.data() + "giro0101.dbf"), 700u) << "only read";
    EXPECT_EQ(std::filesystem::file_size(d.data() + "otpm0301.dbf"), 5u) << "only read";
    std::string texts;
    for (const std::string& t : boxes.texts()) texts += t + "\n";
    EXPECT_TRUE(texts.find(d.data() + "giro0101.dbf") != std::string::npos ||
                texts.find(d.data() + "otpm0301.dbf") != std::string::npos)
        << texts;
    EXPECT_NE(texts.find("sérült"), std::string::npos) << texts;
    EXPECT_NE(texts.find("Visszatöltés"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Indulhat a sztórnó"), std::string::npos) << texts;
    EXPECT_EQ(rowsOf("szlafej", "00002").size(), 1u);
    EXPECT_TRUE(d.rows("terhtet").empty());
    std::filesystem::remove(d.data() + "giro0101.dbf");
    std::filesystem::remove(d.data() + "otpm0301.dbf");
  }
  cancelLastInvoices({"00002"}, {refused ? 2 : 1});
  const auto asked = std::find_if(boxes.shown().rbegin(), boxes.shown().rend(), [](const kerno::MessageBoxRequest& b) {
    return b.text.find("Indulhat a sztórnó") != std::string::npos;
  });
  ASSERT_NE(asked, boxes.shown().rend());
  if (refused) {
    EXPECT_EQ(asked->text.find("már a banknál van"), std::string::npos) << asked->text;
    EXPECT_EQ(rowsOf("szlafej", "00002").size(), 1u);
    return;
  }
  EXPECT_NE(asked->text.find("A számla terhelése (2500 Ft) már a banknál van: a banknak átadott U1234567.061 "
                             "állomány (2026.04.06) tartalmazza"),
            std::string::npos)
      << asked->text;
  EXPECT_EQ(rowsOf("szlafej", "00002").size(), 1u) << "waiting cancels nothing";

  cancelLastInvoices({"00002"}, {2});
  ASSERT_EQ(rowsOf("szlafej", "00002").size(), 2u);
  // Read from the copy, Béla's debit is at the bank, free to pay the invoice charged again.
  const auto records = d.rows("terhtet");
  ASSERT_EQ(std::count_if(records.begin(), records.end(), [](const Row& r) { return text(r, "TAZON") == "00002"; }), 1);
  for (const Row& r : records)
    if (text(r, "TAZON") == "00002") {
      EXPECT_EQ(text(r, "TALLAP"), "A");
      EXPECT_EQ(num(r, "TFSZLA"), 0);
      EXPECT_EQ(text(r, "TFILE"), "U1234567.061");
    }
  steps = apptest::Steps::make(true);
  chargeMarch();
  apptest::issuePreparedInvoices();
  ASSERT_EQ(d.rows("otp_tet").size(), 1u);
  steps = apptest::Steps::make(true);
  apptest::handOver(*steps, ymd(2026, 4, 21), ymd(2026, 4, 23));
  EXPECT_FALSE(std::filesystem::exists(d.data() + "U1234567.211")) << "no second debit of March";
}

TEST_F(SecondMonth, AnInvoiceHandedOverBeforeTheMarksWereKeptIsKnownAtTheBankByTheFilesCopy) {
  handedOverBeforeTheMarksWereKept(false);
}
TEST_F(SecondMonth, SpoiltFilesUnderTheHandOversCopyNamesAreToldAndHideNoDebit) {
  handedOverBeforeTheMarksWereKept(false, true);
}
TEST_F(SecondMonth, AnInvoiceHandedOverBeforeTheMarksWereKeptAndRefusedSinceIsNotAtTheBank) {
  handedOverBeforeTheMarksWereKept(true);
}

TEST_F(SecondMonth, AStornoAndANewChargeOfACashPayerLeaveNothingForTheBankAndTheRefusalSaysWhy) {
  chargeMarch();
  apptest::issuePreparedInvoices();
  apptest::handOver(*steps, ymd(2026, 4, 6), ymd(2026, 4, 8));
  ASSERT_TRUE(d.rows("otp_tet").empty());

  cancelLastInvoices({"00001"});
  steps = apptest::Steps::make(true);
  chargeMarch();
  apptest::issuePreparedInvoices();
  EXPECT_EQ(rowsOf("szlafej", "00001").size(), 3u) << "the invoice, its storno and the new one";

  steps = apptest::Steps::make(true);
  apptest::handOver(*steps, ymd(2026, 4, 21), ymd(2026, 4, 23));
  EXPECT_FALSE(std::filesystem::exists(d.data() + "U1234567.211"));
  EXPECT_EQ(boxes.texts().back(),
            "Nincs a banknak átadandó terhelés!\r\rA 2026.03.31-ig tartó elszámolás csoportos beszedéses tételt nem "
            "hagyott: a terhelt személyek más módon fizetnek, nincs bankszámlaszámuk, vagy tételeiket egy korábbi "
            "állomány már átadta.\r\rTeendő: Törzsadatok / Személyek törzsadatai menüpont (fizetési mód, "
            "bankszámlaszám); egy korábbi állomány újra: Befizetések és bank / Másolat készítés a Banki átadólemzről "
            "menüpont");
}

}  // namespace
