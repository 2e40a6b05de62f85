// Invoice operations: the prepared invoices issued and printed from the invoice making
// screen (one, a range, a sample), the storno of a person's last invoice with what it
// reopens, the refund of changed meals by a correcting invoice, copies of issued invoices,
// and every write unit of them undone when its process is killed half way.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include <QtCore/QThreadPool>

#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/common/calendar.h"
#include "app/common/counters.h"
#include "app/common/menuhint.h"
#include "app/invoices/invoicedoc.h"
#include "app/invoices/storno.h"
#include "app/invoices/szlakep.h"
#include "app/invoices/szmodkep.h"
#include "app/invoices/vissza.h"
#include "app/shell/lookups.h"
#include "app/shell/mainwin.h"
#include "platform/core/errorsys.h"
#include "app/shell/procedures.h"
#include "app/payments/posting.h"
#include "appdata.h"
#include "slice.h"
#include "killedtask.h"
#include "toldwords.h"
#include "invoicing.h"
#include "classlib/sysutil/inifile.h"
#include "openwindow.h"
#include "otherws.h"
#include "app/upkeep/vedo.h"
#include "personpick.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/db/readcount.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "classlib/appwin/kvsdiapp.h"
#include "previewcapture.h"
#include "platform/print/printer.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/table/nyit.h"
#include "steps.h"
#include "valueinput.h"
#include "writefault.h"

namespace db = platform::db;
namespace gui = platform::gui;
using apptest::Row;
using platform::Value;
using namespace dorvanw::invoices;

namespace {

// Today as the program sees it, read where it is compared (the run's clock stands on one day).
platform::Date today() { return platform::DATE(); }
std::string thisYear() { return platform::STR(platform::YEAR(today()), 4); }

std::string str(const Row& r, const char* f) { return apptest::rtrim(r.at(f).textOr()); }
double num(const Row& r, const char* f) { return r.at(f).numOr(0); }
platform::Date day(int offset) { return today().plusDays(offset); }
platform::Date date(const Row& r, const char* f) { return r.at(f).isDate() ? r.at(f).date() : platform::Date(); }

// The row of a table whose field holds the number; fails the test when there is none.
Row rowOf(const apptest::DataDir& d, const std::string& table, const char* field, double value) {
  for (const Row& r : d.rows(table))
    if (num(r, field) == value) return r;
  ADD_FAILURE() << table << " has no " << field << " " << value;
  return {};
}
std::vector<Row> itemsOf(const apptest::DataDir& d, double number) {
  std::vector<Row> out;
  for (const Row& r : d.rows("szlatet"))
    if (num(r, "TSORSZ") == number) out.push_back(r);
  return out;
}
std::vector<std::string> events(const apptest::DataDir& d) {
  std::vector<std::string> out;
  for (const Row& r : d.rows("esemeny")) out.push_back(str(r, "ESZOV"));
  return out;
}

std::string pdfText(const std::string& pdf) {
  if (pdf.empty()) return {};
  const std::string out = pdf + ".txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0) return {};
  std::ifstream in(out);
  std::string s((std::istreambuf_iterator<char>(in)), {}), squeezed;
  for (char c : s)
    if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
  return squeezed;
}
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The n-th working day counted from today (today included when it works), as the calendar
// of workMonth has it.
platform::Date workingDay(int n) {
  platform::Date day = today();
  for (int seen = 0;; day = day.plusDays(1)) {
    const int dow = platform::DOW(day);
    if (dow != 1 && dow != 7 && ++seen == n) return day;
  }
}

// Every list an invoice task printed: its title and the text of its PDF.
// Steps that answer the range dialog of the print with from..to, started.
std::shared_ptr<apptest::Steps> rangeAnswered(double from, double to) {
  auto driver = apptest::Steps::make(true);
  driver->addWhen([] { return apptest::isOpen<SZUKELO>(); }, [from, to] {
    auto r = apptest::window<SZUKELO>();
    r->g_elotol->SetData(Value(from));
    r->g_eloig->SetData(Value(to));
    r->vege(true);
  });
  driver->start();
  return driver;
}

struct PrintedLists {
  PrintedLists() {
    invoiceListWatch() = [this](const std::string& title, const std::string& output) {
      lists.push_back({platform::TRIM(title), pdfText(output)});
    };
  }
  ~PrintedLists() { invoiceListWatch() = nullptr; }
  struct List {
    std::string title, text;
  };
  std::vector<List> lists;
};

class Invoices : public ::testing::Test {
 protected:
  void SetUp() override {
    gui::harness::ensureApplication();
    for (const auto& [name, v] :
         std::vector<std::pair<const char*, Value>>{{"ctargyev", Value(thisYear())},
                                                    {"pub_startev", Value(platform::STR(platform::YEAR(today()) - 2, 4))},
                                                    {"pub_kedvkell", Value(false)},
                                                    {"pub_szlaw", Value(false)},
                                                    {"pub_tkod", Value("1")},
                                                    {"pub_bank", Value("OTP ")},
                                                    {"pub_fejl", Value(false)},
                                                    {"pub_prev", Value(true)},
                                                    {"pub_pshow", Value(false)},
                                                    {"kezd", Value(today())},
                                                    {"veg", Value(today())},
                                                    {"kilephet", Value(true)},
                                                    {"pub_menutomb", Value::array()}})
      platform::setPub(name, v);
    apptest::printToPdf(d.base());
    dorvanw::shell::registerProgramProcedures();
    d.paymentMode("1", "Készpénz", 0);
    d.paymentMode("2", "Csoportos beszedés", 3);
    d.paymentMode("3", "Csekk", 2);
    d.paymentMode("4", "Átutalás", 0);
    d.vatRate("F", 1, "27%", "27 %", 27);
    for (int m = 0; m < 3; ++m) {
      const int month = (platform::MONTH(today()) + m - 1) % 12 + 1;
      d.workMonth(platform::YEAR(today()) + (platform::MONTH(today()) + m - 1) / 12, month);
    }
    d.addressee("S0001", "Kiss Anna", "7100", "Szekszárd", "Fő utca 1.");
    d.addressee("S0002", "Nagy Béla szülője", "7100", "Szekszárd", "Kert utca 2.");
    d.company("Minta Konyha", "7100", "Szekszárd", "Béla tér 1.", "15411111-2-13", "OTP Bank", "11746000-12345678");
    d.feeType("1", "Teljes árú");
    d.menu("0001", "Ebéd");
    d.rate("0001", "1", 500, apptest::ymd(2000, 1, 1));
    d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("1")}, {"SKOD", Value("S0001")}, {"PASZKI", Value(1500)},
                                           {"PADBKI", Value(1)}, {"PASZBE", Value(200)}, {"PADBBE", Value(1)}});
    d.person("00002", "Nagy Béla", "001",
             {{"FKOD", Value("2")}, {"SKOD", Value("S0002")}, {"INKAKOD", Value("ABCDEFGHIJKLMNOPQRSTUVWX")},
              {"PASZKI", Value(800)}, {"PADBKI", Value(1)}});
    d.person("00003", "Vas Dani", "001", {{"FKOD", Value("3")}, {"SKOD", Value("S0001")}, {"PASZKI", Value(500)},
                                          {"PADBKI", Value(1)}});
    d.param({{"CUTSZLA", Value(103)}});
    const Row charged{{"ESZDAT", Value(day(-5))}, {"ETDAT", Value(day(-5))}, {"EFIHAT", Value(day(-5))},
                      {"ENETTO", Value(1181.1)}, {"ETETEL", Value(2)}};
    d.invoiceHead(101, thisYear(), "00001", "S0001", "1", 1500, status::Prepared, charged);
    d.invoiceLine(101, thisYear(), 1, 2, 393.7, 1000);
    d.invoiceLine(101, thisYear(), 2, 1, 393.7, 500);
    d.invoiceHead(102, thisYear(), "00002", "S0002", "2", 800, status::Prepared, {{"ETETEL", Value(1)}});
    d.invoiceLine(102, thisYear(), 1, 2, 314.96, 800);
    d.invoiceHead(103, thisYear(), "00003", "S0001", "3", 500, status::Prepared, {{"ETETEL", Value(1)}});
    d.invoiceLine(103, thisYear(), 1, 1, 393.7, 500);
  }
  void TearDown() override {
    steps->release();
    gui::harness::runUntilIdle(50);
    db::DBCLOSEALL();
    // The print settings of the run as the other tests expect them.
    for (const char* name : {"oIni", "pub_pshow", "pub_prev"}) platform::setPub(name, Value());
    platform::print::setPdfFolder("");
  }
  // The invoice making task's tables, as KISZAM opens them, and its rows.
  Value openMaking(MakingTask& task) {
    kerno::NYIT(Value(0), "szamla", false, std::string("part"));
    kerno::NYIT(Value(0), "szlafej");
    Value rows = preparedInvoices(task, true);
    kerno::NYIT(Value(0), "bnap");
    kerno::NYIT(Value(0), "szlatet");
    db::DBSETORDER(2);
    openPrintTables();
    db::DBSELECTAREA("SZLAFEJ");
    return rows;
  }
  // Nagy Béla's cancelled invoice 95, paid by a collected debit: its record stands on it
  // as his credit, with the payment it made.
  void cancelledInvoicesCredit() {
    d.invoiceHead(95, thisYear(), "00002", "S0002", "2", 800, status::Cancelled, {{"EFOSSZ", Value(800)}});
    d.add("terhtet", {{{"TAZON", Value("00002")}, {"TFORMA", Value("O")}, {"TOSSZ", Value(800)},
                       {"TSZLASZ", Value(95)}, {"TEPER", Value(thisYear())}, {"TFSZLA", Value(95)},
                       {"TFEPER", Value(thisYear())}, {"TALLAP", Value("K")}}});
    d.add("befizet", {{{"BPART", Value("00002")}, {"BSZLASZ", Value(95)}, {"BEPER", Value(thisYear())},
                       {"BTIPUS", Value("1")}, {"BOSSZ", Value(800)}, {"BDATUM", Value(day(-3))},
                       {"NEV", Value("Nagy Béla")}}});
  }
  std::shared_ptr<SZLAKEP> screen(MakingTask& task) {
    auto s = std::make_shared<SZLAKEP>(task, openMaking(task), gui::AppDesktop(), nullptr);
    s->create();
    return s;
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  PrintedLists printed;
  std::shared_ptr<apptest::Steps> steps = apptest::Steps::make(true);
};

// ---------------------------------------------------------------- the invoice model

TEST(InvoiceModel, CaptionsLayoutsReferencesColoursKindsAndYears) {
  EXPECT_EQ(copyCaption(2, 3, 0), std::string(78 - 12, ' ') + "2./3 példány");
  EXPECT_EQ(copyCaption(1, 1, 4), std::string(78 - 21, ' ') + "Készült 4 példányban.");
  EXPECT_EQ(copyCaption(10, 12, 0).size(), 78u + 2) << "78 characters, two of them two bytes";
  for (const auto& [in, out] : std::vector<std::pair<std::string, std::string>>{
           {"W", "N"}, {"X", "N"}, {"Q", "N"}, {"M", "N"}, {"N", "N"}, {"T", "L"}, {"U", "L"}, {"A", "L"}, {"", "L"}})
    EXPECT_EQ(plainLayout(in), out) << in;
  EXPECT_EQ(invoiceRef(124, "2026"), "       124/2026");
  struct Case {
    int status;
    std::optional<long> fill;
    int kind;
  };
  for (const Case& c : std::vector<Case>{{2, std::nullopt, 1}, {4, std::nullopt, 1}, {5, std::nullopt, 1},
                                         {3, 4, 4}, {8, 3, 8}, {9, 0, 3}, {6, 0, 3}}) {
    EXPECT_EQ(statusFill(c.status), c.fill) << c.status;
    EXPECT_EQ(copyKind(c.status), c.kind) << c.status;
  }
  EXPECT_EQ(copyYears("2026", "2024"), (std::vector<std::string>{"2026", "2025", "2024"}));
  EXPECT_TRUE(copyYears("2026", "2027").empty());
  EXPECT_EQ(stornoRemark(0, 0), "");
  EXPECT_EQ(stornoRemark(500, 500), " Ez a számla már ki van egyenlítve!");
  EXPECT_EQ(stornoRemark(500, 200), " Erre a számlára volt befizetés!");
  EXPECT_EQ(stornoRemark(500, 0), " NEM volt még befizetés!");
}

// ---------------------------------------------------------------- the making screen

TEST_F(Invoices, EachPayerGroupListsItsPreparedInvoicesAndTheOthersForceThePlainLayout) {
  d.invoiceHead(104, thisYear(), "00001", "S0001", "7", 100, status::Prepared);  // a mode of neither group
  d.invoiceHead(105, thisYear(), "00001", "S0001", "4", 100, status::Prepared);
  d.invoiceHead(99, thisYear(), "00001", "S0001", "1", 100, status::Issued);
  struct Case {
    std::string group, layout, layoutAfter;
    std::vector<double> serials;
  };
  for (const Case& c : std::vector<Case>{{"N", "W", "N", {101, 102, 105}},
                                         {"N", "T", "L", {101, 102, 105}},
                                         {"C", "W", "W", {103}},
                                         {"C", "T", "T", {103}}}) {
    MakingTask task;
    task.progi = c.group;
    task.settings.pub_szkep = c.layout;
    kerno::NYIT(Value(0), "szamla", false, std::string("part"));
    kerno::NYIT(Value(0), "szlafej");
    const Value rows = preparedInvoices(task, true);
    std::vector<double> serials;
    for (const Value& r : rows.items()) serials.push_back(r.items()[0].numOr(0));
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(serials, c.serials) << c.group;
    EXPECT_EQ(task.settings.pub_szkep, c.layoutAfter) << c.group << c.layout;
    if (c.group == "N") {
      EXPECT_EQ(rows.items()[0].items()[3].textOr(), "Kiss Anna") << "the addressee's name";
    }
    db::DBCLOSEALL();
  }
  d.remove("szlafej", "EFM", "1");
  d.remove("szlafej", "EFM", "2");
  d.remove("szlafej", "EFM", "4");
  MakingTask task;
  task.settings.pub_szkep = "W";
  kerno::NYIT(Value(0), "szamla", false, std::string("part"));
  kerno::NYIT(Value(0), "szlafej");
  EXPECT_TRUE(preparedInvoices(task, true).items().empty());
  EXPECT_EQ(task.settings.pub_szkep, "W") << "no invoice of the group: the letter stays";
}

TEST_F(Invoices, TheMenuRowsIssueOneInvoiceAndARangeDatedByPaymentModeInTheCopiesChosen) {
  d.remove("szlafej", "ESORSZ", "102");
  d.invoiceHead(102, thisYear(), "00002", "S0002", "2", 800, status::Prepared, {{"ELOJEL", Value("1")}});  // an advance
  apptest::Inputs inputs({Value(3), Value(1), Value(4)});
  std::string title;
  steps->addWhen([] { return apptest::isOpen<SZLAKEP>(); }, [&title] {
    auto s = apptest::window<SZLAKEP>();
    title = s->getTitle();
    apptest::shot(*s, "szlakep");
    ASSERT_EQ(s->tmbfej.items().size(), 2u);
    s->b_fej->recno(1);
    s->nyomtat();  // 101, three copies
    s->nyomtat2();
  });
  steps->addWhen([] { return apptest::isOpen<SZUKELO>(); }, [] {
    auto r = apptest::window<SZUKELO>();
    EXPECT_EQ(r->g_elotol->GetData().numOr(-1), 0);
    r->g_elotol->SetData(Value(100));
    r->g_eloig->SetData(Value(110));
    r->vege(true);  // 102 of the listed ones, one copy stating four
  });
  steps->start();
  platform::evalText("kiszam('S','N')");
  steps->release();

  EXPECT_EQ(title, "Számla készítés,nyomtatás");
  EXPECT_FALSE(apptest::isOpen<SZLAKEP>()) << "the last listed invoice issued ends the screen";
  const Row cash = rowOf(d, "szlafej", "ESORSZ", 101);
  EXPECT_EQ(num(cash, "EJEL"), status::Issued);
  EXPECT_EQ(date(cash, "ESZDAT"), today());
  EXPECT_EQ(date(cash, "ETDAT"), day(-5)) << "the completion date stays";
  EXPECT_EQ(date(cash, "EFIHAT"), today()) << "cash is due at once";
  EXPECT_EQ(date(cash, "EUTDAT"), today());
  EXPECT_EQ(num(cash, "PLD_SZ"), 3);
  EXPECT_EQ(num(cash, "MAS_SZ"), 0);
  const Row bank = rowOf(d, "szlafej", "ESORSZ", 102);
  EXPECT_EQ(num(bank, "EJEL"), status::Issued);
  EXPECT_EQ(date(bank, "EFIHAT"), workingDay(3));
  EXPECT_EQ(date(bank, "EUTDAT"), workingDay(3));
  EXPECT_EQ(num(bank, "PLD_SZ"), 1);
  EXPECT_EQ(num(bank, "MAS_SZ"), 4);
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 103), "EJEL"), status::Prepared) << "the cheque payers' invoice";
  for (double n : {101.0, 102.0})
    for (const Row& item : itemsOf(d, n)) EXPECT_EQ(num(item, "TJEL"), item::Printed) << n;
  EXPECT_EQ(num(itemsOf(d, 103)[0], "TJEL"), item::Made);
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 103) << "issuing keeps the numbers";
  EXPECT_EQ(num(rowOf(d, "atorzs", "PADBKI", 1), "PASZKI"), 1500) << "no balance moves";
  for (double n : {101.0, 102.0}) EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", n), "STJEL"), printMark::Made) << n;
  EXPECT_TRUE(owedPrints().empty()) << "printed as issued: nothing owed";
  EXPECT_EQ(events(d), (std::vector<std::string>{"Számla nyomtatás (       101)", "Számla nyomtatás (       102)"}));

  ASSERT_EQ(printed.lists.size(), 2u);
  EXPECT_EQ(printed.lists[0].title, "Számla 101");
  for (const char* c : {"1./3 példány", "2./3 példány", "3./3 példány"})
    EXPECT_EQ(count(printed.lists[0].text, c), 1) << c;
  EXPECT_EQ(count(printed.lists[0].text, "SZÁMLA"), 3) << "three copies of one page";
  EXPECT_EQ(printed.lists[1].title, "Számla 102");
  EXPECT_NE(printed.lists[1].text.find("Készült 4 példányban."), std::string::npos);
  EXPECT_NE(printed.lists[1].text.find("ELŐLEG"), std::string::npos) << "an advance invoice prints as one";
  EXPECT_EQ(printed.lists[0].text.find("ELŐLEG"), std::string::npos);
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is released";
}

// With nothing of its own to print, each menu row says so and, where the other payer
// group's invoices wait, names the row that prints them.
TEST_F(Invoices, EitherRowWithNothingToPrintNamesTheOtherWhereItsInvoicesWait) {
  const std::string cheques = "Igények és számlázás / Számlák / Csekkes számlák nyomtatása";
  const std::string others = "Igények és számlázás / Számlák / Számlák nyomtatása";
  d.remove("szlafej", "ESORSZ", "102");
  d.remove("szlafej", "ESORSZ", "101");
  platform::evalText("kiszam('S','N')");
  platform::evalText("kiszam('E','N')");
  d.remove("szlafej", "ESORSZ", "103");
  d.invoiceHead(105, thisYear(), "00001", "S0001", "4", 100, status::Prepared);
  d.invoiceHead(106, thisYear(), "00001", "S0001", "1", 100, status::Prepared);
  platform::evalText("kiszam('S','C')");
  d.remove("szlafej", "EJEL", "1");
  platform::evalText("kiszam('S','N')");
  EXPECT_EQ(boxes.texts(),
            (std::vector<std::string>{
                "Nincs mit számlázni!\r\r1 postai csekkes számla vár nyomtatásra.\r\rTeendő: " + cheques + " menüpont",
                "Nincs mit számlázni!\r\r1 postai csekkes számla vár nyomtatásra.\r\rTeendő: " + cheques + " menüpont",
                "Nincs mit számlázni!\r\r2 nem csekkes számla vár nyomtatásra.\r\rTeendő: " + others + " menüpont",
                "Nincs mit számlázni!"}));
  EXPECT_TRUE(platform::pub<bool>("kilephet")) << "the menu is released";
}

TEST_F(Invoices, ChequeLayoutsPutTheFurtherCopiesIntoASecondListInLayoutN) {
  MakingTask task;
  task.progi = "C";
  auto s = screen(task);
  task.settings.pub_szkep = "W";
  apptest::Inputs inputs({Value(2)});
  s->b_fej->recno(1);
  s->nyomtat();
  ASSERT_EQ(printed.lists.size(), 2u);
  EXPECT_EQ(printed.lists[0].title, "Számla 103");
  EXPECT_EQ(printed.lists[1].title, "Számla");
  EXPECT_NE(printed.lists[0].text.find("1./2 példány"), std::string::npos);
  EXPECT_NE(printed.lists[1].text.find("2./2 példány"), std::string::npos);
  EXPECT_EQ(task.settings.pub_szkep, "W") << "the letter is the task's again";
  const Row cheque = rowOf(d, "szlafej", "ESORSZ", 103);
  EXPECT_EQ(date(cheque, "EFIHAT"), workingDay(2));
  EXPECT_EQ(date(cheque, "EUTDAT"), platform::Date()) << "postal cheques have no transfer date";
}

TEST_F(Invoices, SampleEscapeMissingItemsReversedRangesAndAMissingCalendarLeaveInvoicesPrepared) {
  d.invoiceHead(104, thisYear(), "00001", "S0001", "1", 100, status::Prepared);  // without items
  for (const auto& [serial, person, mode] : std::vector<std::tuple<double, std::string, std::string>>{
           {106, "00001", "1"}, {107, "00002", "2"}, {108, "00001", "1"}}) {
    d.invoiceHead(serial, thisYear(), person, person == "00001" ? "S0001" : "S0002", mode, 300, status::Prepared);
    d.invoiceLine(serial, thisYear(), 1, 1, 236.22, 300);
  }
  MakingTask task;
  auto s = screen(task);
  ASSERT_EQ(s->tmbfej.items().size(), 6u);
  auto rowOfSerial = [&s](double serial) {
    for (std::size_t n = 0; n < s->tmbfej.items().size(); ++n)
      if (s->tmbfej.items()[n].items()[0].numOr(0) == serial) return int(n + 1);
    return 0;
  };
  s->b_fej->recno(rowOfSerial(101));
  s->minta();
  ASSERT_EQ(printed.lists.size(), 1u);
  EXPECT_EQ(printed.lists[0].title, "Számla MINTA");
  EXPECT_NE(printed.lists[0].text.find("MINTA"), std::string::npos) << "the sample title";
  {
    apptest::Inputs escape;
    s->nyomtat();
  }
  s->b_fej->recno(rowOfSerial(104));
  s->nyomtat();
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Nincs tétele a számlának!"});
  for (const double serial : {101.0, 102.0, 104.0})
    EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", serial), "EJEL"), status::Prepared) << serial;
  EXPECT_TRUE(events(d).empty()) << "a sample and an escape write nothing";
  EXPECT_EQ(s->tmbfej.items().size(), 6u);

  // A reversed range issues nothing. A range goes on past an invoice without items with the
  // copies chosen for its first; a calendar without the month of a due date stops it there.
  apptest::Inputs inputs({Value(1), Value(2), Value(1), Value(2)});
  for (const auto& [from, to] : std::vector<std::pair<double, double>>{{110, 100}, {100, 106}, {107, 108}}) {
    if (from == 107) d.remove("bnap", "EVHO", platform::LEFT(platform::DTOS(today()), 6));
    auto driver = rangeAnswered(from, to);
    s->nyomtat2();
    driver->release();
  }
  for (const double serial : {101.0, 102.0, 106.0})
    EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", serial), "EJEL"), status::Issued) << serial;
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 106), "MAS_SZ"), 2) << "the copies chosen for the range";
  for (const double serial : {104.0, 107.0, 108.0})
    EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", serial), "EJEL"), status::Prepared) << serial;
  for (const Row& item : itemsOf(d, 107)) EXPECT_EQ(num(item, "TJEL"), item::Made);
  EXPECT_EQ(boxes.texts().back(), "Nincs a Naptárban ilyen dátum!");
  EXPECT_EQ(events(d), (std::vector<std::string>{"Számla nyomtatás (       101)", "Számla nyomtatás (       102)",
                                                 "Számla nyomtatás (       106)"}));
  ASSERT_EQ(printed.lists.size(), 2u) << "one list for the whole range";
  EXPECT_EQ(printed.lists[1].title, "Számla 101");
  EXPECT_EQ(count(printed.lists[1].text, "Készült 2 példányban."), 3);
  EXPECT_EQ(s->tmbfej.items().size(), 3u) << "rebuilt from the table";

  MakingTask view;
  view.keszit = "E";
  db::DBCLOSEALL();
  auto e = screen(view);
  EXPECT_EQ(e->getTitle(), "Számla előkészítés");
  e->nyomtat();
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 104), "EJEL"), status::Prepared) << "view only";
}

TEST_F(Invoices, TheRangeDialogHandsBackWhatWasTypedOnOkOnly) {
  double from = 0, to = 0;
  auto r = std::make_shared<SZUKELO>(from, to, gui::AppDesktop(), nullptr);
  r->create();
  EXPECT_EQ(r->getTitle(), "Nyomtatás tól-ig");
  r->g_elotol->SetData(Value(9));
  r->g_eloig->SetData(Value(3));
  r->vege(false);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 0);
  auto again = std::make_shared<SZUKELO>(from, to, gui::AppDesktop(), nullptr);
  again->create();
  again->g_elotol->SetData(Value(9999999999.0));
  again->g_eloig->SetData(Value(3));
  again->vege(true);
  EXPECT_EQ(from, 9999999999.0) << "ten digits, reversed bounds accepted";
  EXPECT_EQ(to, 3);
}

// ---------------------------------------------------------------- storno

class Storno : public Invoices {
 protected:
  void SetUp() override {
    Invoices::SetUp();
    d.remove("szlafej", "ESORSZ", "101");
    d.invoiceHead(101, thisYear(), "00001", "S0001", "1", 1500, status::Paid,
                  {{"EFOSSZ", Value(200)}, {"ENETTO", Value(1181.1)}, {"ETETEL", Value(2)}, {"PLD_SZ", Value(2)}});
    // The others' invoices are issued: no warning about prepared ones.
    for (const char* n : {"102", "103"}) d.remove("szlafej", "ESORSZ", n);
    d.invoiceHead(102, thisYear(), "00002", "S0002", "2", 800, status::Issued);
    d.invoiceHead(103, thisYear(), "00003", "S0001", "3", 500, status::Issued);
    d.add("utalvany", {{{"AZON", Value("00001")}, {"EVHO", Value(platform::LEFT(platform::DTOS(today()), 6))},
                        {"UTALVANY", Value(300)}, {"ZARVA", Value("*")}, {"OKSZLA", Value(ref)}},
                       {{"AZON", Value("00001")}, {"EVHO", Value("200001")}, {"UTALVANY", Value(100)},
                        {"ZARVA", Value("*")}, {"OKSZLA", Value(invoiceRef(90, thisYear()))}}});
    d.add("roro", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(today())}, {"HAVIORA", Value(2)}, {"ZARVA", Value("*")},
                    {"OKSZLA", Value(ref)}}});
    d.menuLine("00001", day(-3), "0001", 500, "*", 500, " ", ref);
    d.menuLine("00001", day(-2), "0001", 0, "*", 500, "L", ref);
    d.menuLine("00001", day(-1), "0001", 300, "*", 300, " ", ref);
    d.menuLine("00002", day(-1), "0001", 300, "*", 300, " ", ref);  // another person's
    d.add("ment_ink", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(day(-1))}, {"MENU_K", Value("0001")},
                        {"STADAG", Value(250)}, {"LEKEZELT", Value(ref)}},
                       {{"IG_KOD", Value("00001")}, {"DATUM", Value(day(-9))}, {"MENU_K", Value("0001")},
                        {"STADAG", Value(250)}, {"LEKEZELT", Value(ref)}}});  // its line is gone
    d.add("storno", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(day(-20))}, {"MENU_K", Value("0001")},
                      {"TADAG", Value(500)}, {"STADAG", Value(500)}, {"ZARVA", Value("*")}, {"OKSZLA", Value(ref)},
                      {"ELOZOSZLA", Value(invoiceRef(90, thisYear()))}},
                     {{"IG_KOD", Value("00001")}, {"DATUM", Value(day(-21))}, {"MENU_K", Value("0001")},
                      {"OKSZLA", Value(std::string(15, ' '))}},
                     {{"IG_KOD", Value("00001")}, {"DATUM", Value(day(-22))}, {"MENU_K", Value("0001")},
                      {"OKSZLA", Value(invoiceRef(95, thisYear()))}}});
  }
  const std::string ref = invoiceRef(101, thisYear());
  // In the storno form next opened: the storno of the invoice of that number is asked for,
  // and the form closed.
  void meloOn(double serial) {
    steps->addWhen([] { return apptest::isOpen<STORNO>(); }, [serial] {
      auto f = apptest::window<STORNO>();
      db::DBSELECTAREA("SZLAFEJ");
      for (db::DBGOTOP(); !db::DBEOF() && db::fieldGetByName("ESZLASZ").numOr(0) != serial; db::DBSKIP()) {
      }
      f->melo();
      f->EndDialog(Value(false));
    });
  }
  // The storno menu row with the steps added so far, ended by an empty person choice.
  void runStorno() {
    apptest::pickPerson(*steps, "");
    steps->start();
    platform::evalText("sztorno()");
    steps->release();
  }
  // The write phase on the person's last invoice, with the tables as the storno form has them.
  double cancel(const std::string& person, double number) {
    EXPECT_EQ(apptest::openForStorno(person, thisYear()), number);
    kerno::REC_LOCK();
    const double storno = stornoWrites(person, number, thisYear());
    db::DBCLOSEALL();
    return storno;
  }
};

TEST_F(Storno, TheMenuRowCancelsTheLastInvoiceReopensWhatItClosedAndPrintsTheStorno) {
  apptest::Inputs inputs({Value(2)});
  boxes.answer(1);  // "Indulhat a sztórnó": yes
  apptest::pickPerson(*steps, "00001");
  std::string question;
  steps->addWhen([] { return apptest::isOpen<STORNO>(); }, [this, &question] {
    auto f = apptest::window<STORNO>();
    EXPECT_EQ(f->getTitle(), "Számla sztornó");
    apptest::shot(*f, "storno");
    f->melo();
    question = boxes.texts().empty() ? "" : boxes.texts().back();
  });
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("sztorno()");
  steps->release();

  EXPECT_EQ(question, " Erre a számlára volt befizetés!\r\rIndulhat a sztórnó");
  const Row cancelled = rowOf(d, "szlafej", "ESORSZ", 101);
  EXPECT_EQ(num(cancelled, "EJEL"), status::Cancelled);
  EXPECT_EQ(str(cancelled, "ESZOVEG1"), "       104/" + thisYear() + "   számlával sztornozva");
  EXPECT_EQ(num(cancelled, "EFOSSZ"), 200) << "payments stay on the cancelled invoice";
  const Row storno = rowOf(d, "szlafej", "ESORSZ", 104);
  EXPECT_EQ(num(storno, "ESZLASZ"), 104);
  EXPECT_EQ(num(storno, "EJEL"), status::Storno);
  EXPECT_EQ(num(storno, "ESZOSSZ"), -1500);
  EXPECT_EQ(num(storno, "EBRUTTO"), -1500);
  EXPECT_EQ(num(storno, "ENETTO"), 1181.1) << "the net stays positive";
  EXPECT_EQ(num(storno, "EFOSSZ"), 0);
  EXPECT_EQ(num(storno, "PLD_SZ"), 2);
  for (const char* f : {"ETDAT", "ESZDAT", "EFIHAT", "EUTDAT"}) EXPECT_EQ(date(storno, f), today()) << f;
  EXPECT_EQ(str(storno, "ESZOVEG1"), "       101/" + thisYear() + "   számla sztornója");
  for (const Row& item : itemsOf(d, 101)) EXPECT_EQ(num(item, "TJEL"), item::Cancelled);
  const auto negated = itemsOf(d, 104);
  ASSERT_EQ(negated.size(), 2u);
  EXPECT_EQ(num(negated[0], "TETSORSZ"), 1);
  EXPECT_EQ(num(negated[0], "TMENNY"), 2);
  EXPECT_EQ(num(negated[0], "TELAD"), -393.7);
  EXPECT_EQ(num(negated[0], "BELAD"), -1000);
  EXPECT_EQ(num(negated[1], "TJEL"), item::Storno);
  const Row person = rowOf(d, "atorzs", "PASZBE", 200);
  EXPECT_EQ(num(person, "PASZKI"), 0);
  EXPECT_EQ(num(person, "PADBKI"), 2);
  EXPECT_EQ(num(person, "PADBBE"), 1);
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 104);

  // What the invoice closed is open again.
  EXPECT_EQ(str(d.rows("utalvany")[0], "ZARVA"), "");
  EXPECT_EQ(str(d.rows("utalvany")[0], "OKSZLA"), "");
  EXPECT_EQ(str(d.rows("utalvany")[1], "ZARVA"), "*") << "another invoice's voucher";
  EXPECT_EQ(str(d.rows("roro")[0], "OKSZLA"), "");
  std::map<platform::Date, Row> lines;
  for (const Row& r : d.rows("inka"))
    if (str(r, "IG_KOD") == "00001") lines[date(r, "DATUM")] = r;
  ASSERT_EQ(lines.size(), 3u) << "the cancelled day went, the storno line came back";
  EXPECT_EQ(num(lines[day(-3)], "STADAG"), 0);
  EXPECT_EQ(str(lines[day(-3)], "ZARVA"), "");
  EXPECT_EQ(num(lines[day(-1)], "STADAG"), 250) << "the fee invoiced before the change";
  EXPECT_EQ(str(lines[day(-1)], "OKSZLA"), "");
  EXPECT_EQ(str(lines[day(-20)], "OKSZLA"), invoiceRef(90, thisYear())) << "as the earlier invoice had it";
  EXPECT_EQ(str(lines[day(-20)], "ZARVA"), "*");
  for (const Row& r : d.rows("inka"))
    if (str(r, "IG_KOD") == "00002") {
      EXPECT_EQ(str(r, "OKSZLA"), ref) << "another person's line stays";
    }
  EXPECT_EQ(d.rows("ment_ink").size(), 1u) << "the saved line without its order line stays";
  ASSERT_EQ(d.rows("storno").size(), 1u);
  EXPECT_EQ(str(d.rows("storno")[0], "OKSZLA"), invoiceRef(95, thisYear())) << "another invoice's line stays";

  EXPECT_EQ(events(d), std::vector<std::string>{"Sztornó számla nyomtatás (       104)"});
  ASSERT_EQ(printed.lists.size(), 1u);
  EXPECT_EQ(printed.lists[0].title, "Számla 104");
  EXPECT_NE(printed.lists[0].text.find("SZTORNÓ"), std::string::npos);
  EXPECT_NE(printed.lists[0].text.find("(azaz, MÍNUSZ EGYEZER-ÖTSZÁZ forint )"), std::string::npos)
      << "the words carry the sign of -1500";
  EXPECT_NE(printed.lists[0].text.find("1./2 példány"), std::string::npos);
  EXPECT_NE(printed.lists[0].text.find("2./2 példány"), std::string::npos);
}

TEST_F(Storno, RefusalsWriteNothingAndTakeNoNumber) {
  d.person("00009", "Törölt Tamás", "001", {{"TOROLT", Value("*")}});
  d.person("00008", "Üres Ödön", "001");
  // Charged in December, cancelled in January: last year's invoice is not in the form.
  const std::string before = platform::STR(platform::YEAR(today()) - 1, 4);
  d.person("00006", "Decemberi Dénes", "001");
  d.invoiceHead(90, before, "00006", "S0001", "1", 700, status::Issued);
  d.invoiceHead(91, before, "00006", "S0001", "1", 300, status::Issued);
  d.invoiceHead(110, thisYear(), "00003", "S0001", "1", 100, status::Storno);
  d.person("00007", "Más Mária", "001");
  d.invoiceHead(120, thisYear(), "00007", "S0001", "1", 100, status::Prepared);  // the warning at the start
  apptest::Inputs inputs({Value(1), Value(1), Value(1), Value(1)});
  apptest::pickPerson(*steps, "00009");
  apptest::pickPerson(*steps, "00008");
  apptest::pickPerson(*steps, "00006");
  apptest::pickPerson(*steps, "00003");
  meloOn(103);  // not the last
  apptest::pickPerson(*steps, "00003");
  meloOn(110);  // a storno invoice
  apptest::pickPerson(*steps, "00002");
  steps->addWhen([] { return apptest::isOpen<STORNO>(); }, [this] {
    // A later invoice of the person arrives after the form read the list: the test on the
    // locked invoice refuses it.
    d.invoiceHead(111, thisYear(), "00002", "S0002", "2", 100, status::Issued);
    boxes.answer(1);  // "Indulhat a sztórnó": yes
    apptest::window<STORNO>()->melo();
    apptest::window<STORNO>()->EndDialog(Value(false));
  });
  runStorno();
  const auto shown = boxes.texts();
  const std::vector<std::string> refusals{
      "Törölt személy!\r\rTörölt Tamás érvénytelennek van jelölve, ezért sztornó számla nem készül neki.\r\rTeendő: "
      "ha a számláját mégis sztornózni kell, a Törzsadatok / Személyek törzsadatai menüpontban (\"Módosítás\") "
      "törölje a csillagot az \"Érvénytelen (*):\" mezőből, készítse el itt a sztornó számlát, majd tegye vissza a "
      "csillagot.",
      "Nincs megfelelő tétel!\r\rÜres Ödön személynek még nincs számlája, nincs mit sztornózni.",
      "Nincs megfelelő tétel!\r\rSztornózni csak a személy ebben az évben (" + thisYear() +
          ") kiállított utolsó számláját lehet. Decemberi Dénes utolsó számlája, a(z) 91/" + before +
          ", egy korábbi évé.\r\rTeendő: a korábbi év számláját helyesbítő számla javítja: a hibás napokat az "
          "Igények és számlázás / Igények személyenként menüpontban módosítsa, majd Igények és számlázás / "
          "Helyesbítő számla menüpont",
      "Ez nem az utólsó szálája ennek az embernek!", "A jelölt számlák nem szornozhatóak!!!"};
  for (const auto& r : refusals) EXPECT_NE(std::find(shown.begin(), shown.end(), r), shown.end()) << r;
  EXPECT_EQ(shown.back(), "Ez nem az utólsó szálája ennek az embernek!");
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "A rendszerben még található már véglegesített tételekről számla,\rami még nem került "
                      "kinyomtatásra!\r\rKérem ezek mihamarabbi lekezelését!\r\r1 nem csekkes számla vár "
                      "nyomtatásra (120/" + thisYear() + ").\r\rTeendő: Igények és számlázás / Számlák / Számlák "
                      "nyomtatása menüpont"),
            shown.end());
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 103);
  for (const Row& r : d.rows("szlafej")) EXPECT_NE(num(r, "EJEL"), status::Cancelled) << num(r, "ESORSZ");
  EXPECT_TRUE(events(d).empty());
}

// A storno made whose end the user did not see (killed before its print) is met by the
// storno task: it first offers the storno invoice's print; the repeat is refused with the
// storno invoice it already has, not as the person's last invoice, and says whether its
// print is still owed.
TEST_F(Storno, TheRepeatOfAStornoMadeAlreadyNamesItsStornoInvoice) {
  EXPECT_EQ(cancel("00001", 101), 104);
  const std::string done = "A(z) 101/" + thisYear() + " számla sztornója már elkészült: a(z) 104/" + thisYear() +
                           " sztornó számla a rendszerben van, a sztornót nem kell megismételni.\r\r";
  struct Case {
    int offer;  // the answer to the offer: 2 later, 1 print
    std::string refusal;
    std::size_t printedLists;
  };
  for (const Case& c : {Case{2, done + "A sztornó számla még nem nyomtatódott ki: a program következő indításakor és a "
                                      "Igények és számlázás / Sztornó számla menüpont indításakor felajánlja a "
                                      "nyomtatását.", 0},
                        Case{1, done + "Ha a sztornó számla nem nyomtatódott ki, a(z) Igények és számlázás / Számla "
                                      "másolat menüpontban nyomtathatja ki.", 1}}) {
    SCOPED_TRACE(c.offer);
    boxes.shown().clear();
    steps = apptest::Steps::make(true);
    boxes.answer(c.offer);
    apptest::Inputs inputs({Value(1)});
    apptest::pickPerson(*steps, "00001");
    meloOn(101);
    runStorno();
    ASSERT_GE(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.shown().front().title, "Nyomtatás kötelező!");
    EXPECT_EQ(boxes.texts().back(), c.refusal);
    EXPECT_EQ(printed.lists.size(), c.printedLists);
    EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 104) << "no second storno";
  }
}

// A payment posted on another workstation while the storno question is read stops the storno
// before its copies are asked about; one posted while the copies are asked about stops it on
// the locked invoice.
TEST_F(Storno, APaymentPostedWhileTheQuestionIsReadStopsTheStorno) {
  const auto otherPays = [](double amount) {
    apptest::OtherWorkstation other([amount] {
      db::DBCLOSEALL();
      for (const char* t : {"szlafej", "befizet", "atorzs"}) kerno::NYIT(Value(0), t);
      dorvanw::payments::Payment p{102, thisYear(), "00002", "S0002", "Nagy Béla", today(), amount};
      dorvanw::payments::postPayment(p);
      db::DBCLOSEALL();
    });
    ASSERT_TRUE(other.ready());
  };
  struct Case {
    const char* name;
    bool duringCopies;  // paid while the copies are asked about, else while the storno question is read
    double amount;
    std::size_t copiesAsked;
  };
  for (const Case c : {Case{"copies question", true, 300, 1}, Case{"storno question", false, 500, 0}}) {
    SCOPED_TRACE(c.name);
    boxes.shown().clear();
    steps = apptest::Steps::make(true);
    std::size_t asked = 0;
    const kerno::ValueInput previous = kerno::setValueInput([&](const kerno::ValueInputRequest&) {
      if (c.duringCopies && asked == 0) otherPays(c.amount);
      ++asked;
      return Value(2);
    });
    boxes.answer(1);  // "Indulhat a sztórnó": yes
    boxes.whenShown([&](const kerno::MessageBoxRequest& box) {
      if (!c.duringCopies && box.text.find("Indulhat") != std::string::npos) otherPays(c.amount);
    });
    apptest::pickPerson(*steps, "00002");
    steps->addWhen([] { return apptest::isOpen<STORNO>(); }, [] {
      apptest::window<STORNO>()->melo();
      if (apptest::isOpen<STORNO>()) apptest::window<STORNO>()->EndDialog(Value(false));
    });
    apptest::pickPerson(*steps, "");
    steps->start();
    platform::evalText("sztorno()");
    steps->release();
    kerno::setValueInput(previous);
    boxes.whenShown([](const kerno::MessageBoxRequest&) {});
    EXPECT_EQ(asked, c.copiesAsked);
    ASSERT_FALSE(boxes.texts().empty());
    const double paidNow = c.duringCopies ? 300 : 800;
    EXPECT_EQ(boxes.texts().back(), "A számla befizetése közben megváltozott egy másik munkahelyen (befizetve most: " +
                                        std::to_string(static_cast<int>(paidNow)) +
                                        " Ft), a sztornót nem indítottam el!\r\rKérem nézze meg újra a számlát, és "
                                        "döntsön újra!");
    const Row paid = rowOf(d, "szlafej", "ESORSZ", 102);
    EXPECT_NE(num(paid, "EJEL"), status::Cancelled);
    EXPECT_EQ(num(paid, "EFOSSZ"), paidNow);
    EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 103) << "no storno number taken";
    EXPECT_EQ(d.rows("szlafej").size(), 3u);
    EXPECT_TRUE(printed.lists.empty());
  }
}

// The storno takes out of the item table the item whose debit record pays the cancelled
// invoice, in the table of the format it was made for, whatever format the setting names
// now; another invoice's item of the same payer and total stays.
TEST_F(Storno, TheWaitingItemOfTheCancelledInvoiceLeavesItsTableWhicheverFormatTheSettingNames) {
  d.remove("szlafej", "ESORSZ", "102");
  d.invoiceHead(101, thisYear(), "00002", "S0002", "2", 800, status::Issued);
  d.invoiceHead(102, thisYear(), "00002", "S0002", "2", 800, status::Issued);
  const auto record = [&](bool otp, double amount, double invoice) {
    return Row{{"TAZON", Value("00002")}, {"TFORMA", Value(otp ? "O" : "G")}, {"TOSSZ", Value(amount)},
               {"TSZLASZ", Value(invoice)}, {"TEPER", Value(thisYear())}, {"TFSZLA", Value(invoice)},
               {"TFEPER", Value(thisYear())}, {"TALLAP", Value("V")}};
  };
  d.add("terhtet", {record(true, 800, 101), record(true, 800, 102), record(false, 900, 105)});
  const std::string payer = "ABCDEFGHIJKLMNOPQRST";
  d.add("otp_tet", {{{"OT2", Value("0000001")}, {"OT6", Value(payer)}, {"OT3", Value("00000000000800")},
                     {"OT8", Value("a 101-é")}},
                    {{"OT2", Value("0000002")}, {"OT6", Value(payer)}, {"OT3", Value("00000000000800")},
                     {"OT8", Value("a 102-é")}}});
  d.add("gir_tet", {{{"TSOR", Value("000003")}, {"TAZON", Value("00002")}, {"TFT", Value("0000000900")},
                     {"TNEV", Value("a 105-é")}}});
  EXPECT_EQ(cancel("00002", 102), 104);
  ASSERT_EQ(d.rows("otp_tet").size(), 1u);
  EXPECT_EQ(str(d.rows("otp_tet")[0], "OT8"), "a 101-é");
  // The setting names OTP; the giro item of 105 goes all the same.
  d.invoiceHead(105, thisYear(), "00002", "S0002", "2", 900, status::Issued);
  d.param({{"CUTSZLA", Value(105)}});
  EXPECT_EQ(cancel("00002", 105), 106);
  EXPECT_TRUE(d.rows("gir_tet").empty());
  std::string states;
  for (const Row& r : d.rows("terhtet")) states += str(r, "TALLAP");
  EXPECT_EQ(states, "VTT");

  d.invoiceHead(108, thisYear(), "00003", "S0001", "1", 500, status::Issued);
  d.add("gir_tet", {{{"TAZON", Value("00003")}, {"TFT", Value("0000000500")}}});
  d.param({{"CUTSZLA", Value(108)}});
  cancel("00003", 108);
  EXPECT_EQ(d.rows("gir_tet").size(), 1u) << "a cash invoice leaves the bank items alone";
}

// ---------------------------------------------------------------- refund

class Refund : public Invoices {
 protected:
  void SetUp() override {
    Invoices::SetUp();
    d.constant(60, "S0002");
    d.constant(70, "I");
    ref = invoiceRef(101, thisYear());
    // A cancelled day invoiced at 483 and a fee change from 500 to 250: -733.
    d.menuLine("00001", day(-3), "0001", 0, "*", 483, "L", ref);
    d.menuLine("00001", day(-2), "0001", 250, "*", 500, "M", ref);
  }
  std::string ref;
};

using apptest::kissAnnasRefund;

TEST_F(Refund, TheMenuRowSettlesChangedMealsByARoundedCorrectingInvoice) {
  apptest::Inputs inputs({Value(1), Value(2)});
  double shownTotal = 0;
  apptest::pickPerson(*steps, "00001");
  steps->addWhen([] { return apptest::isOpen<VISSZA>(); }, [&shownTotal] {
    auto f = apptest::window<VISSZA>();
    EXPECT_EQ(f->getTitle(), "Lemondásból adodó visszafizetés");
    EXPECT_EQ(f->tmb.items().size(), 2u);
    shownTotal = f->ft->GetData().numOr(0);
    f->ok();
  });
  apptest::pickPerson(*steps, "00002");  // nothing to settle
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("visszafiz()");
  steps->release();

  EXPECT_EQ(std::abs(shownTotal), 733) << "the field's picture has no place for the sign";
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{
                              "Nincs lekezelendő lemondás\r\rA személynek nincs elszámolt, utólag lemondott vagy "
                              "módosított napja. Lemondás: Igények és számlázás / Igények személyenként menüpont, az "
                              "elszámolt időszakban a nap jelölésének törlése, majd Rendben."});
  const Row head = rowOf(d, "szlafej", "ESORSZ", 104);
  EXPECT_EQ(num(head, "EJEL"), status::Correcting);
  EXPECT_EQ(str(head, "EFM"), "1") << "as the corrected invoice 101: cash";
  EXPECT_EQ(num(head, "ESZOSSZ"), -735) << "-733 rounded to -735";
  EXPECT_EQ(num(head, "EBRUTTO"), -735);
  EXPECT_EQ(num(head, "STJEL"), 1);
  EXPECT_EQ(num(head, "ETETEL"), 2);
  EXPECT_EQ(str(head, "EPART"), "S0001");
  EXPECT_EQ(str(head, "ESZOVEG1"), ref + "  számla helyesbítése");
  const auto lines = itemsOf(d, 104);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(str(lines[0], "TCIKKSZ"), "0010");
  EXPECT_EQ(num(lines[0], "TELAD"), -2);
  EXPECT_EQ(num(lines[0], "BELAD"), -2);
  EXPECT_EQ(num(lines[0], "TMENNY"), 0);
  EXPECT_EQ(str(lines[1], "TNEV1"),
            "Étkezési térítési díj- " + dorvanw::shell::HONAPNEV(platform::MONTH(today())) + " (Kiss Anna)");
  EXPECT_EQ(num(lines[1], "BELAD"), -733);
  EXPECT_EQ(num(lines[1], "TELAD"), -577) << "733 / 1.27 = 577.17";
  EXPECT_EQ(num(lines[1], "TJEL"), item::Correcting);
  EXPECT_EQ(num(lines[1], "TAFASOR"), 1);
  for (const Row& r : d.rows("inka")) {
    EXPECT_EQ(num(r, "TADAG"), 0);
    EXPECT_EQ(num(r, "STADAG"), 0);
    EXPECT_TRUE(r.at("VIFI").logicalOr(false));
    EXPECT_EQ(str(r, "OKSZLA"), ref) << "the billing invoice stays named";
  }
  const Row person = rowOf(d, "atorzs", "PASZBE", 200);
  EXPECT_EQ(num(person, "PASZKI"), 1500 - 735);
  EXPECT_EQ(num(person, "PADBKI"), 2);
  EXPECT_EQ(events(d), std::vector<std::string>{"Helyesbitő számla nyomtatás (       104)"});
  ASSERT_EQ(printed.lists.size(), 1u);
  EXPECT_NE(printed.lists[0].text.find("HELYESBÍTŐ"), std::string::npos);
  EXPECT_NE(printed.lists[0].text.find("Készült 2 példányban."), std::string::npos);
}

TEST_F(Refund, DiscountLinesPerMenuAndPriceAndTheSupplementGroup) {
  d.add("ment_ink", {{{"IG_KOD", Value("00001")}, {"DATUM", Value(day(-2))}, {"MENU_K", Value("0001")},
                      {"ALAPFT", Value(600)}, {"STADAG", Value(300)}, {"TADAG", Value(200)},
                      {"SZLASZ", Value(invoiceRef(77, thisYear()))}}});
  double check = 0;
  RefundTask task = kissAnnasRefund(check);
  task.skod = "S0002";  // left out of rounding
  task.f_kiskod = "S0002";
  task.kedvkell = true;
  EXPECT_EQ(check, -733);
  ASSERT_EQ(task.lines.size(), 2u);
  EXPECT_EQ(task.lines[0].walapar, 500);
  EXPECT_EQ(refundWrites(task), 104);
  db::DBCLOSEALL();
  // The menu group: "L" gives -483, "M" after a consumed saved line gives 250; a portion
  // each way, so the group is worth 0 portions against -233: a full-price line of 0 and a
  // discount line of -233. The supplement group: one re-settled day of full fee 600, 300.
  std::vector<std::string> got;
  for (const Row& r : itemsOf(d, 104))
    got.push_back(str(r, "TCIKKSZ") + " " + platform::ALLTRIM(platform::STR(num(r, "TMENNY"), 5)) + " " +
                  platform::ALLTRIM(platform::STR(num(r, "BELAD"), 10)) + " " + str(r, "TNEV1"));
  // Each discount line names the line it goes with.
  const std::string month = "- " + dorvanw::shell::HONAPNEV(platform::MONTH(today()));
  const std::string correction = "- korrekció (" + invoiceRef(77, thisYear()) + ")";
  EXPECT_EQ(got, (std::vector<std::string>{"0001 1 0 Étkezési térítési díj" + month + " (Kiss Anna)",
                                           "0002 0 -233 Étkezési térítési díj kedvezménye" + month,
                                           "0001 1 -600 Étkezési térítési díj" + correction,
                                           "0002 0 300 Étkezési térítési díj kedvezménye" + correction}));
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 104), "ESZOSSZ"), -733) << "no rounding for a listed addressee";
  EXPECT_TRUE(d.rows("ment_ink").empty()) << "the saved line is consumed";
}

// A person who died after her days were cancelled, then marked invalid: her refund is not
// made while she is marked; the refusal says why, what she is owed and the way to make it.
TEST_F(Refund, APersonMarkedInvalidIsRefusedWithTheCauseHerRefundAndTheWayToMakeIt) {
  d.person("00005", "Elhunyt Erzsébet", "001", {{"TOROLT", Value("*")}, {"SKOD", Value("S0001")}});
  d.menuLine("00005", day(-3), "0001", 0, "*", 500, "L", ref);
  d.person("00006", "Kilépett Kálmán", "001", {{"TOROLT", Value("*")}});
  apptest::pickPerson(*steps, "00005");
  apptest::pickPerson(*steps, "00006");
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("visszafiz()");
  steps->release();
  const std::string todo =
      "\r\rTeendő: a Törzsadatok / Személyek törzsadatai menüpontban (\"Módosítás\") törölje a csillagot az "
      "\"Érvénytelen (*):\" mezőből, készítse el itt a helyesbítő számlát, majd tegye vissza a csillagot.";
  EXPECT_EQ(boxes.texts(),
            (std::vector<std::string>{
                "Törölt személy!\r\rElhunyt Erzsébet érvénytelennek van jelölve, ezért helyesbítő számla nem készül "
                "neki. Elszámolt, utólag lemondott vagy módosított napjai után 500 Ft visszatérítés jár." + todo,
                "Törölt személy!\r\rKilépett Kálmán érvénytelennek van jelölve, ezért helyesbítő számla nem készül "
                "neki. Elszámolt, utólag lemondott vagy módosított napja nincs."}));
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 103) << "no number taken";
  EXPECT_EQ(d.rows("szlafej").size(), 3u);
}

// A correction of a lunch and a snack names each line's menu, as the invoice does.
TEST_F(Refund, TheLinesOfTwoMenusNameTheirMenu) {
  d.menu("0002", "Tízórai");
  d.rate("0002", "1", 200, apptest::ymd(2000, 1, 1));
  d.menuLine("00001", day(-3), "0002", 0, "*", 200, "L", ref);
  double check = 0;
  RefundTask task = kissAnnasRefund(check);
  task.kedvkell = true;
  ASSERT_EQ(task.lines.size(), 3u);
  EXPECT_EQ(refundWrites(task), 104);
  db::DBCLOSEALL();
  std::vector<std::string> got;
  for (const Row& r : itemsOf(d, 104))
    if (str(r, "TCIKKSZ") != "0010") got.push_back(str(r, "TNEV1"));  // not the rounding
  const std::string month = "- " + dorvanw::shell::HONAPNEV(platform::MONTH(today()));
  EXPECT_EQ(got, (std::vector<std::string>{"Étkezési térítési díj" + month + " (Ebéd-menü Kiss Anna)",
                                           "Étkezési térítési díj kedvezménye" + month + " (Ebéd-menü)",
                                           "Étkezési térítési díj" + month + " (Tízórai-menü Kiss Anna)"}))
      << ::testing::PrintToString(got);
}

// A correcting invoice is settled as the invoice it corrects (the one its text names): it
// carries that invoice's payment mode, not a mode of its own; where that invoice is not in
// the table, the person's mode.
TEST_F(Refund, TheCorrectingInvoiceCarriesThePaymentModeOfTheInvoiceItCorrects) {
  d.remove("szlafej", "ESORSZ", "101");
  d.invoiceHead(101, thisYear(), "00001", "S0001", "3", 1500, status::Issued);
  const struct {
    std::string named, mode;
  } cases[] = {{ref, "3"}, {invoiceRef(99, thisYear()), "1"}};
  double number = 103;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    // Each case refunds Kiss Anna's days anew, invoiced by the invoice it names: a refund of
    // days already refunded is refused.
    db::DBCLOSEALL();
    d.clear("inka");
    d.menuLine("00001", day(-3), "0001", 0, "*", 483, "L", c.named);
    d.menuLine("00001", day(-2), "0001", 250, "*", 500, "M", c.named);
    double check = 0;
    RefundTask task = kissAnnasRefund(check);
    ASSERT_FALSE(task.lines.empty());
    d.param({{"CUTSZLA", Value(number)}});
    EXPECT_EQ(refundWrites(task), ++number);
    db::DBCLOSEALL();
    EXPECT_EQ(str(rowOf(d, "szlafej", "ESORSZ", number), "EFM"), c.mode);
    for (const char* t : {"menu", "terites", "inka", "atorzs"}) kerno::NYIT(Value(0), t);
  }
}

TEST_F(Refund, ANothingToPayTotalWithoutZeroLinesLeavesTheHeaderAlone) {
  d.menuLine("00001", day(-1), "0001", 733, "*", 0, "P", ref);  // a portion added: +733 nets to 0
  double check = 0;
  RefundTask task = kissAnnasRefund(check);
  task.szlaw = true;
  ASSERT_EQ(task.lines.size(), 3u);
  EXPECT_EQ(check, 0);
  EXPECT_EQ(refundWrites(task), 104);
  db::DBCLOSEALL();
  const Row head = rowOf(d, "szlafej", "ESORSZ", 104);
  EXPECT_EQ(num(head, "ESZOSSZ"), 0) << "no rounding of 0";
  EXPECT_EQ(num(head, "ETETEL"), 0);
  EXPECT_TRUE(itemsOf(d, 104).empty());
}

TEST_F(Refund, EscapeAtTheCopiesAndLinesAfterTheStartDateWriteNothing) {
  apptest::Inputs escape;
  apptest::pickPerson(*steps, "00001");
  steps->addWhen([] { return apptest::isOpen<VISSZA>(); }, [] {
    apptest::window<VISSZA>()->ok();
    EXPECT_TRUE(apptest::isOpen<VISSZA>()) << "the dialog stays open";
    apptest::window<VISSZA>()->EndDialog(Value(false));
  });
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("visszafiz()");
  steps->release();
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 103);
  EXPECT_EQ(d.rows("szlafej").size(), 3u);
  for (const Row& r : d.rows("inka")) EXPECT_NE(num(r, "STADAG"), 0);

  platform::setPub("veg", Value(day(-10)));
  auto again = apptest::Steps::make(true);
  apptest::pickPerson(*again, "00001");
  apptest::pickPerson(*again, "");
  again->start();
  platform::evalText("visszafiz()");
  again->release();
  EXPECT_EQ(boxes.texts().back(), "Nincs lekezelendő lemondás\r\rA " + platform::DTOC(day(-10)) +
                                      " utáni napok lemondása (733 Ft) a nap elmúltával számolható el itt; addig a "
                                      "következő elszámolás (Igények és számlázás / Terhelés véglegesítése menüpont) "
                                      "számlája írja jóvá.")
      << "only lines up to the start date count; the later ones wait for their day or the next charging run";

  // Changes that do not net to a refund are billed by the next charging run.
  d.menuLine("00001", day(-1), "0001", 1000, "*", 0, "P", ref);
  auto third = apptest::Steps::make(true);
  apptest::pickPerson(*third, "00001");
  apptest::pickPerson(*third, "");
  third->start();
  platform::evalText("visszafiz()");
  third->release();
  EXPECT_EQ(boxes.texts().back(), "Nincs lekezelendő lemondás\r\rAz elszámolt napok változása nem visszafizetés: a "
                                  "következő elszámolás (Igények és számlázás / Terhelés véglegesítése menüpont) "
                                  "számlázza.");
}

// ---------------------------------------------------------------- copies

TEST_F(Invoices, CopiesOfEveryIssuedStatusPrintWithTheirTitlesAndWriteOnlyTheEventLog) {
  d.remove("szlafej", "ESORSZ", "101");
  d.remove("szlafej", "ESORSZ", "102");
  d.invoiceHead(101, thisYear(), "00001", "S0001", "1", 1500, status::Issued, {{"PLD_SZ", Value(2)}});
  d.invoiceHead(102, thisYear(), "00002", "S0002", "2", 800, status::Cancelled);
  d.invoiceHead(104, thisYear(), "00002", "S0002", "2", -800, status::Storno);
  d.invoiceLine(104, thisYear(), 1, 2, -314.96, -800, item::Storno);
  d.invoiceHead(105, thisYear(), "00001", "S0001", "4", -735, status::Correcting);
  d.invoiceLine(105, thisYear(), 1, 1, -577, -733, item::Correcting);
  const std::string lastYear = platform::STR(platform::YEAR(today()) - 1, 4);
  d.invoiceHead(90, lastYear, "00001", "S0001", "1", 300, status::Issued);
  std::vector<std::string> years;
  std::vector<double> listed, listedLastYear;
  auto serials = [] {
    std::vector<double> out;
    db::DBSELECTAREA("SZLAFEJ");
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP()) out.push_back(db::fieldGetByName("ESORSZ").numOr(0));
    return out;
  };
  steps->addWhen([] { return apptest::isOpen<SZMODKEP>(); }, [&] {
    auto f = apptest::window<SZMODKEP>();
    EXPECT_EQ(f->getTitle(), "Számla másolat");
    for (int i = 1; i <= 3; ++i) years.push_back(f->tev->GetItem(Value(i)));
    listed = serials();
    for (double serial : listed) {
      db::DBSELECTAREA("SZLAFEJ");
      for (db::DBGOTOP(); db::fieldGetByName("ESORSZ").numOr(0) != serial; db::DBSKIP()) {
      }
      f->nyomtat();
    }
    f->showYear(lastYear);
    listedLastYear = serials();
    f->EndDialog(Value(false));
  });
  steps->start();
  platform::evalText("szmasol(1,'N')");
  steps->release();

  EXPECT_EQ(years, (std::vector<std::string>{thisYear(), lastYear, platform::STR(platform::YEAR(today()) - 2, 4)}));
  EXPECT_EQ(listed, (std::vector<double>{101, 102, 104, 105})) << "prepared invoices are never listed";
  EXPECT_EQ(listedLastYear, std::vector<double>{90});
  ASSERT_EQ(printed.lists.size(), 4u);
  // The spaced letters of the titles come out of the PDF as words.
  const std::vector<std::string> titles{"SZÁMLA MÁSOLAT", "SZTORNÓZOTT SZÁMLA MÁSOLAT", "SZTORNÓ SZÁMLA MÁSOLAT",
                                        "HELYESBÍTŐ S Z Á M L A M Á S O L A T"};
  for (std::size_t i = 0; i < titles.size(); ++i)
    EXPECT_NE(printed.lists[i].text.find(titles[i]), std::string::npos) << i << printed.lists[i].text.substr(0, 400);
  EXPECT_EQ(printed.lists[0].text.find("SZTORNÓ"), std::string::npos);
  EXPECT_EQ(printed.lists[0].text.find("HELYESBÍTŐ"), std::string::npos);
  EXPECT_EQ(events(d).size(), 4u);
  EXPECT_EQ(events(d)[0], "Számla másolat nyomtatás (       101)");
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 101), "PLD_SZ"), 2);
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 101), "EJEL"), status::Issued);
  EXPECT_EQ(boxes.texts().size(), 1u) << "the warning about the prepared invoice";
}

// ---------------------------------------------------------------- interrupted writes

// Every table a billing task writes, as sorted rows.
std::map<std::string, std::vector<std::string>> tables(const apptest::DataDir& d) {
  std::map<std::string, std::vector<std::string>> out;
  for (const char* t : {"szlafej", "szlatet", "inka", "utalvany", "atorzs", "otp_tet", "paramet", "ment_ink", "storno",
                        "roro", "esemeny"}) {
    for (const auto& r : d.rows(t)) {
      // The undo's own note in the event log is no write of the task.
      if (r.count("ESZOV") && r.at("ESZOV").textOr().rfind("Visszavonva: ", 0) == 0) continue;
      std::string row;
      for (const auto& [f, v] : r)
        row += f + "=" + (v.isDate() ? platform::DTOS(v.date()) : v.isNumber() ? platform::STR(v.num(), 15, 2)
                                                                                 : v.textOr()) + ";";
      out[t].push_back(row);
    }
    std::sort(out[t].begin(), out[t].end());
  }
  return out;
}

// Puts the data directory back as it was (files made since removed).
void putBack(apptest::DataDir& d, const std::map<std::string, std::string>& files) {
  db::DBCLOSEALL();
  d.putBack(files);
}

// A number another workstation takes for its invoice (one of an earlier version: a unit left
// by a workstation that died stays for the undo to judge).
double takenElsewhere() {
  const apptest::EarlierVersion earlier;
  dorvanw::journal::JournalUnit unit;
  unit.begin("sztorno");
  const double n = unit.takeNumber();
  unit.done();
  db::DBCLOSEALL();
  return n;
}

// The invoice numbers after from up to the counter: each stands on one invoice, was taken
// by another workstation (others), or is missing, told so in the event log and in the
// message of the undo (shown).
void expectEveryNumberAccounted(const apptest::DataDir& d, double from, const std::set<double>& others,
                                const std::string& shown) {
  const double counter = num(d.rows("paramet")[0], "CUTSZLA");
  std::map<double, int> onInvoices;
  for (const Row& r : d.rows("szlafej")) ++onInvoices[num(r, "ESORSZ")];
  std::set<double> missed;
  const std::string event = "Kimaradt számlaszám (";
  for (const std::string& e : events(d))
    if (e.rfind(event, 0) == 0) missed.insert(std::strtod(e.c_str() + event.size(), nullptr));
  EXPECT_GT(counter, from + others.size()) << "the task's number taken";
  for (double n = from + 1; n <= counter; ++n) {
    EXPECT_EQ(onInvoices[n] + static_cast<int>(others.count(n) + missed.count(n)), 1) << "number " << n;
    if (missed.count(n)) {
      EXPECT_NE(shown.find("kimaradt számlaszám: " + platform::ALLTRIM(platform::STR(n, 10))), std::string::npos)
          << shown;
    }
  }
}

// The tables whose file holds bytes past the records of its header's count and the end mark.
std::vector<std::string> tablesWithBytesPastCount(const apptest::DataDir& d) {
  std::vector<std::string> out;
  for (const auto& [name, bytes] : d.files()) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".dbf" || bytes.size() < 12) continue;
    auto at = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])); };
    const std::uint64_t count = at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24;
    const std::uint64_t end = (at(8) | at(9) << 8) + count * (at(10) | at(11) << 8);
    if (bytes.size() > end + 1) out.push_back(name + " +" + std::to_string(bytes.size() - end));
  }
  return out;
}

// The task killed before each of its writes, syncs, renames and creates in the data
// directory in turn, another workstation taking a number before the broken-off unit is
// undone; then the undo and the task once more: no number is lost without a record.
void numbersAccountedAtEveryWrite(apptest::DataDir& d, apptest::Boxes& boxes, const std::function<void()>& task) {
  db::DBCLOSEALL();
  const auto start = d.files();
  const double from = num(d.rows("paramet")[0], "CUTSZLA");
  const int points = apptest::filePoints(d.data(), "", task);
  putBack(d, start);
  ASSERT_GT(points, 5);
  apptest::Slice slice;
  for (int n = 1; n <= points; ++n) {
    if (!slice.mine()) continue;
    SCOPED_TRACE("killed before write " + std::to_string(n) + " of " + std::to_string(points));
    ASSERT_EQ(apptest::runKilledBeforeFileWrite(d.data(), n, task), apptest::kKilledBeforeWrite);
    const std::set<double> others{takenElsewhere()};
    boxes.shown().clear();
    const bool undone = dorvanw::journal::recoverBrokenUnits();
    const std::string shown = boxes.texts().empty() ? std::string() : boxes.texts().back();
    if (undone) {
      db::DBCLOSEALL();
      EXPECT_EQ(tablesWithBytesPastCount(d), std::vector<std::string>{}) << "an undone append is cut off whole";
    }
    // Repeated as the user is asked to, unless it had finished or not begun.
    if (undone || num(d.rows("paramet")[0], "CUTSZLA") == from + 1) task();
    db::DBCLOSEALL();
    expectEveryNumberAccounted(d, from, others, shown);
    putBack(d, start);
    if (::testing::Test::HasFailure()) return;
  }
}

// Runs the operation in a child killed at its n-th journalled step (a table of n over all
// its steps); the next billing task undoes the unit and finds the tables as before.
void killedAtEveryStep(apptest::DataDir& d, const std::function<void()>& operation) {
  const auto before = tables(d);
  int total = 0;
  {
    const pid_t child = ::fork();
    if (child == 0) {
      // Counts the steps and stops at the last, before the unit is marked done.
      int steps = 0;
      dorvanw::journal::JournalUnit::onWrite() = [&] {
        ++steps;
        if (dorvanw::journal::JournalUnit::writeKind() == "done") ::_exit(steps);
      };
      operation();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    total = WEXITSTATUS(status);
    EXPECT_TRUE(dorvanw::journal::undoBrokenUnits());
    db::DBCLOSEALL();
    EXPECT_EQ(tables(d), before) << "killed before its unit was marked done";
  }
  ASSERT_GE(total, 3);
  for (int n = 1; n < total; ++n) {
    SCOPED_TRACE("killed at step " + std::to_string(n) + " of " + std::to_string(total));
    const pid_t child = ::fork();
    if (child == 0) {
      int steps = 0;
      dorvanw::journal::JournalUnit::onWrite() = [&] {
        if (++steps == n) ::_exit(9);
      };
      operation();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 9);
    EXPECT_TRUE(dorvanw::journal::undoBrokenUnits());
    db::DBCLOSEALL();
    const auto now = tables(d);
    for (const auto& [table, rows] : now)
      EXPECT_EQ(rows, before.at(table)) << table;
    if (now != before) return;
    EXPECT_FALSE(dorvanw::journal::undoBrokenUnits()) << "nothing is undone twice";
  }
}

TEST_F(Invoices, AnIssueKilledHalfWayIsUndone) {
  killedAtEveryStep(d, [] {
    kerno::NYIT(Value(0), "szlafej");
    kerno::NYIT(Value(0), "szlatet");
    kerno::NYIT(Value(0), "fizmod");
    kerno::NYIT(Value(0), "bnap");
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(1);
    db::DBSEEK(Value(platform::STR(102, 10)));
    issueInvoice(db::RECNO(), 2, 0);
  });
}

// A direct-debit invoice whose person holds a cancelled invoice's collected debit takes it
// as its payment when it is issued: killed at any step the issue is undone whole, and run
// whole it moves the one payment once.
TEST_F(Invoices, AnIssueThatTakesACancelledInvoicesCollectedDebitKilledHalfWayIsUndone) {
  cancelledInvoicesCredit();
  const auto issue = [] {
    for (const char* t : {"szlafej", "szlatet", "fizmod", "bnap"}) kerno::NYIT(Value(0), t);
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(1);
    db::DBSEEK(Value(platform::STR(102, 10)));
    issueInvoice(db::RECNO(), 1, 0);
  };
  killedAtEveryStep(d, issue);
  issue();
  db::DBCLOSEALL();
  ASSERT_EQ(d.rows("befizet").size(), 1u);
  EXPECT_EQ(num(d.rows("befizet")[0], "BSZLASZ"), 102) << "the payment moved onto the new invoice";
  const auto record = d.rows("terhtet");
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(str(record[0], "TALLAP"), "B") << "collected, booked on the invoice it pays now";
  EXPECT_EQ(num(record[0], "TFSZLA"), 102);
  for (const Row& r : d.rows("szlafej"))
    if (num(r, "ESZLASZ") == 102) { EXPECT_EQ(num(r, "EFOSSZ"), 800); }
}

// A range of direct-debit invoices printed over a large debit record book reads the book
// once for the run, not once for every invoice, and each invoice still finds its person's
// records as they stand: the first takes the cancelled invoice's credit, the later ones see
// it taken.
TEST_F(Invoices, ARangeOfDirectDebitInvoicesReadsTheDebitRecordBookOnceAndFindsEachPersonsRecords) {
  constexpr int kBook = 3000;
  {
    apptest::DataDir::Bulk bulk(d);
    std::vector<Row> book;
    for (int i = 1; i <= kBook; ++i)
      book.push_back({{"TAZON", Value(platform::STRZERO(10000 + i, 5))}, {"TFORMA", Value("O")}, {"TOSSZ", Value(500)},
                      {"TSZLASZ", Value(5000 + i)}, {"TEPER", Value(thisYear())}, {"TALLAP", Value("B")}});
    d.add("terhtet", book);
    for (int n = 104; n <= 113; ++n) {
      d.invoiceHead(n, thisYear(), "00002", "S0002", "2", 800, status::Prepared, {{"ETETEL", Value(1)}});
      d.invoiceLine(n, thisYear(), 1, 2, 314.96, 800);
    }
  }
  cancelledInvoicesCredit();
  MakingTask task;
  auto s = screen(task);
  apptest::Inputs inputs({Value(1), Value(0)});
  auto driver = rangeAnswered(102, 113);
  const std::uint64_t before = db::recordsRead();
  s->nyomtat2();
  const std::uint64_t read = db::recordsRead() - before;
  driver->release();
  db::DBCLOSEALL();
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 102), "EJEL"), status::Paid) << "paid by the credit";
  for (int n = 104; n <= 113; ++n) EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", n), "EJEL"), status::Issued) << n;
  ASSERT_EQ(d.rows("befizet").size(), 1u);
  EXPECT_EQ(num(d.rows("befizet")[0], "BSZLASZ"), 102) << "the credit paid the first invoice of the range, once";
  const auto book = d.rows("terhtet");
  ASSERT_EQ(book.size(), kBook + 1u);
  EXPECT_EQ(str(book.back(), "TALLAP"), "B");
  EXPECT_EQ(num(book.back(), "TFSZLA"), 102);
  // Eleven invoices of the book's person each reading the book would read it eleven times.
  EXPECT_LT(read, 2u * kBook) << "records read by the range's print";
}

TEST_F(Storno, AStornoKilledHalfWayIsUndone) {
  d.add("otp_tet", {{{"OT6", Value("ABCDEFGHIJKLMNOPQRST")}, {"OT3", Value("00000000001500")}}});
  d.remove("atorzs", "KOD", "00001");
  d.remove("szlafej", "ESORSZ", "101");
  d.invoiceHead(101, thisYear(), "00001", "S0001", "2", 1500, status::Issued);
  d.person("00001", "Kiss Anna", "001", {{"FKOD", Value("2")}, {"SKOD", Value("S0001")}, {"PASZKI", Value(1500)},
                                         {"INKAKOD", Value("ABCDEFGHIJKLMNOPQRST")}, {"PADBKI", Value(1)}});
  killedAtEveryStep(d, [this] { cancel("00001", 101); });
}

TEST_F(Refund, TheSameDaysRefundedMeanwhileByAnotherWorkstationAreNotRefundedTwice) {
  double check = 0;
  const RefundTask task = kissAnnasRefund(check);
  ASSERT_EQ(task.lines.size(), 2u);
  {
    apptest::OtherWorkstation other([] {
      db::DBCLOSEALL();
      double theirs = 0;
      refundWrites(kissAnnasRefund(theirs));
      db::DBCLOSEALL();
    });
    ASSERT_TRUE(other.ready());
  }
  const auto before = d.rows("szlafej").size();
  EXPECT_EQ(refundWrites(task), 0);
  db::DBCLOSEALL();
  EXPECT_EQ(d.rows("szlafej").size(), before);
  int correcting = 0;
  for (const Row& r : d.rows("szlafej")) correcting += num(r, "EJEL") == status::Correcting;
  EXPECT_EQ(correcting, 1) << "the other workstation's only";
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 104);
  EXPECT_EQ(refundChangedText(),
            "A személy elszámolt napjai közben megváltoztak egy másik munkahelyen, a helyesbítő számlát nem "
            "készítettem el!\r\rKérem nézze meg újra a lemondásokat!");
}

TEST_F(Storno, AStornoKilledAtAnyWriteLosesNoInvoiceNumberWithoutARecord) {
  numbersAccountedAtEveryWrite(d, boxes, [this] { cancel("00001", 101); });
}

// A storno whose unit's last journal sync (after its closing line) fails: the clerk is told
// it failed, the next start takes back the storno invoice and what it reopened and says so,
// and the clerk's repeat, not refused as if the storno stood, makes the one storno.
TEST_F(Storno, AStornoWhoseLastJournalSyncFailsIsUndoneAtTheNextStartAndItsRepeatMakesOne) {
  const auto files = d.files();
  const auto before = tables(d);
  int syncs = 0;
  {
    testfault::WriteFault count(testfault::WriteFault::countOnly(testfault::WriteOp::Sync, "terheles.jnl"));
    cancel("00001", 101);
    syncs = testfault::WriteFault::seen();
  }
  const auto once = tables(d);
  ASSERT_GT(syncs, 1);
  putBack(d, files);
  {
    testfault::WriteFault fault({syncs, EIO, false, testfault::WriteOp::Sync, "terheles.jnl"});
    EXPECT_THROW(cancel("00001", 101), platform::RuntimeError) << "told as failed";
  }
  apptest::expectTheNextStartUndoes(boxes, "Sztornó számla", "Kiss Anna (00001), 101. számla (1 500 Ft), 104. számla (-1 500 Ft)");
  EXPECT_EQ(tables(d), before) << "nothing of the storno is left";
  cancel("00001", 101);
  EXPECT_EQ(tables(d), once);
}

TEST_F(Refund, ACorrectingInvoiceKilledAtAnyWriteLosesNoInvoiceNumberWithoutARecord) {
  numbersAccountedAtEveryWrite(d, boxes, [] {
    double check = 0;
    refundWrites(kissAnnasRefund(check));
    db::DBCLOSEALL();
  });
}

TEST_F(Refund, ARefundKilledHalfWayIsUndoneAndANumberTakenSinceIsReportedMissing) {
  auto refund = [] {
    double check = 0;
    const RefundTask task = kissAnnasRefund(check);
    refundWrites(task);
  };
  killedAtEveryStep(d, refund);

  // Killed once its number is journalled, before the counter moved: another workstation
  // takes the same number, which the undo leaves to it.
  auto killedAfter = [&](const char* kind) {
    const pid_t child = ::fork();
    if (child == 0) {
      bool taken = false;
      dorvanw::journal::JournalUnit::onWrite() = [&] {
        if (taken) ::_exit(9);
        taken = dorvanw::journal::JournalUnit::writeKind() == kind;
      };
      refund();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 9);
  };
  const pid_t child = ::fork();
  if (child == 0) {
    dorvanw::journal::JournalUnit::onWrite() = [] {
      if (dorvanw::journal::JournalUnit::writeKind() == "number") ::_exit(9);
    };
    refund();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(takenElsewhere(), 104);
  EXPECT_TRUE(dorvanw::journal::recoverBrokenUnits());
  // Killed before any record line, it names whom it was for all the same.
  EXPECT_EQ(apptest::timesBlanked(boxes.texts().back()), apptest::undoneMessage("Helyesbítő számla", "Kiss Anna (00001)"));
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 104);

  // Killed after the counter moved: the number taken since by another workstation leaves
  // 104 missing, which the user reads with the undo.
  killedAfter("number");
  EXPECT_EQ(takenElsewhere(), 106);
  EXPECT_TRUE(dorvanw::journal::recoverBrokenUnits());
  EXPECT_NE(boxes.texts().back().find("Helyesbítő számla, indította: "), std::string::npos);
  EXPECT_NE(boxes.texts().back().find("; kimaradt számlaszám: 105\r"), std::string::npos) << boxes.texts().back();
  EXPECT_NE(boxes.texts().back().find("A kimaradt számlaszámot a félbeszakadt művelet már kivette"), std::string::npos);
  EXPECT_EQ(num(d.rows("paramet")[0], "CUTSZLA"), 106);
  // Each undo leaves its note in the event log too.
  auto logged = events(d);
  std::erase(logged, "Visszavonva: Helyesbítő számla");
  EXPECT_EQ(logged, std::vector<std::string>{"Kimaradt számlaszám (       105)"});
  EXPECT_EQ(d.rows("szlafej").size(), 3u);
}

// A value its field cannot hold in a record a dead unit's undo must judge by value (the
// invoice counter it moved): the undo does not raise the damage from the middle of the start,
// nor put anything back from it. The unit stays as it stands, told with the damaged table and
// the restore; with the table put back, the next start undoes it whole.
TEST_F(Refund, ADamagedCounterAKilledRefundMovedLeavesItsUnitToldWithTheRestore) {
  const auto before = tables(d);
  const pid_t child = ::fork();
  if (child == 0) {
    bool taken = false;
    dorvanw::journal::JournalUnit::onWrite() = [&] {
      if (taken) ::_exit(9);
      taken = dorvanw::journal::JournalUnit::writeKind() == "number";
    };
    double check = 0;
    refundWrites(kissAnnasRefund(check));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_EQ(WEXITSTATUS(status), 9);
  const std::string paramet = d.data() + "paramet.dbf";
  const std::string sound = platform::sys::readFile(paramet).value_or("");
  // CUTSZLA's digits with a byte of another program among them.
  std::string damaged = sound;
  {
    const std::size_t header = static_cast<unsigned char>(sound[8]) | static_cast<unsigned char>(sound[9]) << 8;
    std::size_t at = 1;
    for (std::size_t f = 32; f + 32 <= header && sound[f] != '\x0D'; f += 32) {
      const std::size_t len = static_cast<unsigned char>(sound[f + 16]);
      if (sound.compare(f, 7, "CUTSZLA") == 0) {
        damaged.replace(header + at + len - 2, 1, "?");
        break;
      }
      at += len;
    }
  }
  ASSERT_NE(damaged, sound);
  std::ofstream(paramet, std::ios::binary | std::ios::trunc) << damaged;

  db::DBCLOSEALL();
  boxes.shown().clear();
  EXPECT_NO_THROW(dorvanw::journal::recoverAtStart());
  std::string texts;
  for (const std::string& t : boxes.texts()) texts += t + "\n";
  EXPECT_EQ(texts.find("Rendellenes"), std::string::npos) << texts;
  EXPECT_NE(texts.find("paramet.dbf: sérült tábla"), std::string::npos) << texts;
  EXPECT_NE(texts.find("az utoljára kiadott számlaszám"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Visszatöltés"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Teendő: "), std::string::npos) << texts;
  EXPECT_EQ(apptest::notForTheClerkIn(texts), "") << texts;
  db::DBCLOSEALL();
  EXPECT_TRUE(platform::sys::readFile(paramet).value_or("") == damaged) << "the damaged table written";

  // The table back as it was: the next start undoes the unit whole.
  std::ofstream(paramet, std::ios::binary | std::ios::trunc) << sound;
  boxes.shown().clear();
  EXPECT_TRUE(dorvanw::journal::recoverBrokenUnits());
  db::DBCLOSEALL();
  EXPECT_NE(boxes.texts().back().find("Egy félbeszakadt művelet lépéseit visszavontam"), std::string::npos)
      << boxes.texts().back();
  EXPECT_EQ(tables(d), before) << "nothing of the refund is left";
}

// ---------------------------------------------------------------- owed prints

// Runs the task in a child killed as its print begins (the first write of a list's page
// store, "wrkli..."), after its last table write, as by a kill while the preview is on screen.
int runKilledAtPrint(const std::function<void()>& task) {
  db::DBCLOSEALL();
  return apptest::runKilledBeforeFileWrite("", 1, task, "wrkli");
}

// The storno and the correcting invoice of Kiss Anna, each written and printed as its task
// does on Rendben. (In a child of this process no window may paint: the painter's threads
// are this process's own.)
struct OwedKind {
  const char* name;
  std::function<void()> run;
  int status;
  std::string offered;  // the question of the offer
  std::vector<std::string> printedTexts;
  std::string event, waiting;
};

dorvanw::InvoicePrintSettings taskSettings() {
  dorvanw::InvoicePrintSettings s = dorvanw::FIXMEM();
  s.pub_szkep = plainLayout(s.pub_szkep.value_or(""));
  return s;
}

// The prepared invoices first..last issued by one range print killed as its print begins
// (the last in two copies when lastTwice), as runKilledAtPrint says.
int rangeKilledAtPrint(int first, int last, bool lastTwice = false) {
  return runKilledAtPrint([=] {
    for (const char* t : {"szlafej", "szlatet", "fizmod", "bnap"}) kerno::NYIT(Value(0), t);
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(1);
    std::vector<long> issued;
    for (int n = first; n <= last; ++n) {
      db::DBSEEK(Value(platform::STR(n, 10)));
      if (!issueInvoice(db::RECNO(), lastTwice && n == last ? 2 : 1, 0)) ::_exit(3);
      issued.push_back(db::RECNO());
    }
    printOwedTogether(taskSettings(), issued);
  });
}

std::vector<OwedKind> owedKinds() {
  const std::string y = thisYear();
  const std::string later = "\r\rKinyomtatja most?\r\rHa most nem, a program kilépéskor figyelmeztet rá, és a "
                            "következő indításkor újra felajánlja a nyomtatását.";
  return {
      {"storno",
       [y] {
         apptest::openForStorno("00001", y);
         kerno::REC_LOCK();
         stornoWrites("00001", 101, y, 2, 0);
         printOwed(taskSettings());
       },
       status::Storno, "A(z) 104/" + y + " sztornó számla (Kiss Anna, -1 500 Ft) elkészült, de nem került kinyomtatásra." + later,
       {"SZTORNÓ", "1./2 példány", "2./2 példány"}, "Sztornó számla nyomtatás (       104)",
       "\r1 sztornó számla vár nyomtatásra (104/" + y + ").\r\rTeendő: "},
      {"correcting invoice",
       [] {
         double check = 0;
         RefundTask task = apptest::kissAnnasRefund(check);
         task.copies = 1;
         task.stated = 2;
         refundWrites(task);
         printOwed(taskSettings());
       },
       status::Correcting,
       "A(z) 104/" + y + " helyesbítő számla (Kiss Anna, -735 Ft) elkészült, de nem került kinyomtatásra." + later,
       {"HELYESBÍTŐ", "Készült 2 példányban."}, "Helyesbitő számla nyomtatás (       104)",
       "\r1 helyesbítő számla vár nyomtatásra (104/" + y + ").\r\rTeendő: "},
  };
}

std::string exitReminder(apptest::Boxes& boxes) {
  boxes.shown().clear();
  dorvanw::shell::KILEPFUN(true);
  return boxes.texts().empty() ? std::string() : boxes.texts().back();
}

// Killed between its last table write and its print, the storno or correcting invoice
// stands with its print owed: the exit reminder names it, the next start offers its print,
// which prints it as the task would have, once, and then nothing names it any more.
TEST_F(Refund, AStornoOrCorrectingInvoiceKilledBeforeItsPrintIsOfferedAtTheNextStartAndPrintedOnce) {
  const auto start = d.files();
  for (const OwedKind& k : owedKinds()) {
    SCOPED_TRACE(k.name);
    putBack(d, start);
    printed.lists.clear();
    ASSERT_EQ(runKilledAtPrint(k.run), apptest::kKilledBeforeWrite);
    const Row owed = rowOf(d, "szlafej", "ESORSZ", 104);
    EXPECT_EQ(num(owed, "EJEL"), k.status);
    EXPECT_EQ(num(owed, "STJEL"), printMark::Owed);
    EXPECT_TRUE(events(d).empty());

    const std::string reminder = exitReminder(boxes);
    EXPECT_EQ(reminder.rfind("A rendszerben még található már véglegesített tételekről számla,\rami még nem került "
                             "kinyomtatásra!", 0), 0u) << reminder;
    EXPECT_NE(reminder.find(k.waiting), std::string::npos) << reminder;

    // The next start: the undo finds nothing open; the offer names the invoice and prints it.
    db::DBCLOSEALL();
    boxes.shown().clear();
    dorvanw::journal::recoverAtStart();
    offerOwedPrints();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, k.offered);
    EXPECT_EQ(boxes.shown()[0].title, "Nyomtatás kötelező!");
    EXPECT_EQ(boxes.shown()[0].buttons, (std::vector<std::string>{"~Nyomtatás", "~Később"}));
    ASSERT_EQ(printed.lists.size(), 1u);
    EXPECT_EQ(printed.lists[0].title, "Számla 104");
    for (const std::string& t : k.printedTexts) EXPECT_NE(printed.lists[0].text.find(t), std::string::npos) << t;
    db::DBCLOSEALL();
    EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 104), "STJEL"), printMark::Made);
    EXPECT_EQ(events(d), std::vector<std::string>{k.event});

    EXPECT_EQ(exitReminder(boxes).find(k.waiting), std::string::npos);
    boxes.shown().clear();
    offerOwedPrints();
    EXPECT_TRUE(boxes.shown().empty()) << "printed once";
    EXPECT_EQ(printed.lists.size(), 1u);
  }
}

// Kiss Anna's prepared invoice 101 issued in that many copies, killed as its print begins.
int issueKilledAtPrint(int copies) {
  return runKilledAtPrint([copies] {
    for (const char* t : {"szlafej", "szlatet", "fizmod", "bnap"}) kerno::NYIT(Value(0), t);
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(1);
    db::DBSEEK(Value(platform::STR(101, 10)));
    if (!issueInvoice(db::RECNO(), copies, 0)) ::_exit(3);
    printOwed(taskSettings());
  });
}

// An ordinary invoice killed after its issue, before its print: it is noted as owed with the
// issue, the exit reminder counts it, the next start offers its print, and once printed
// nothing names it any more.
TEST_F(Invoices, AnInvoiceKilledBetweenItsIssueAndItsPrintIsOfferedAtTheNextStartAndCountedAtTheExit) {
  const std::string y = thisYear();
  ASSERT_EQ(issueKilledAtPrint(2), apptest::kKilledBeforeWrite);
  const Row owed = rowOf(d, "szlafej", "ESORSZ", 101);
  EXPECT_EQ(num(owed, "EJEL"), status::Issued);
  EXPECT_EQ(num(owed, "STJEL"), printMark::Owed);
  ASSERT_EQ(d.rows(kOwedPrintTable).size(), 1u);
  EXPECT_EQ(num(d.rows(kOwedPrintTable)[0], "ESORSZ"), 101);

  const std::string waiting = "\r1 kiadott számla vár nyomtatásra (101/" + y + ").\r\rTeendő: ";
  std::string reminder = exitReminder(boxes);
  EXPECT_EQ(reminder.rfind("A rendszerben még található már véglegesített tételekről számla,", 0), 0u) << reminder;
  EXPECT_NE(reminder.find(waiting), std::string::npos) << reminder;
  {
    // The exit asked while the print's preview is open: the print holds szlafej under its
    // alias, on the invoice; the reminder reads that area and leaves it where it was.
    kerno::NYIT(Value(0), "szlafej");
    db::DBSETORDER(1);
    ASSERT_TRUE(db::DBSEEK(Value(platform::STR(101, 10))));
    const long at = db::RECNO();
    const int area = db::SELECT();
    std::string held;
    boxes.whenShown([&](const kerno::MessageBoxRequest&) {
      held = db::SELECT() == area && db::RECNO() == at && db::INDEXORD() == 1 ? "held" : "moved";
    });
    boxes.shown().clear();
    dorvanw::shell::KILEPFUN(true);
    boxes.whenShown(nullptr);
    ASSERT_EQ(boxes.texts().size(), 1u) << (boxes.texts().empty() ? "" : boxes.texts().back());
    EXPECT_NE(boxes.texts()[0].find(waiting), std::string::npos) << boxes.texts()[0];
    EXPECT_EQ(held, "held");
  }

  db::DBCLOSEALL();
  boxes.shown().clear();
  dorvanw::journal::recoverAtStart();
  offerOwedPrints();
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text.rfind("A(z) 101/" + y + " számla (Kiss Anna, 1 500 Ft) elkészült, de nem került "
                                        "kinyomtatásra.", 0), 0u) << boxes.shown()[0].text;
  ASSERT_EQ(printed.lists.size(), 1u);
  EXPECT_EQ(printed.lists[0].title, "Számla 101");
  for (const char* t : {"1./2 példány", "2./2 példány"}) EXPECT_NE(printed.lists[0].text.find(t), std::string::npos) << t;
  db::DBCLOSEALL();
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 101), "STJEL"), printMark::Made);
  EXPECT_EQ(num(d.rows(kOwedPrintTable)[0], "ESORSZ"), 0) << "cleared for the next issue";
  EXPECT_EQ(events(d), std::vector<std::string>{"Számla nyomtatás (       101)"});
  EXPECT_EQ(exitReminder(boxes).find("kiadott számla"), std::string::npos);
  boxes.shown().clear();
  offerOwedPrints();
  EXPECT_TRUE(boxes.shown().empty()) << "printed once";
}

// The program asked to end once the owed print went through (its list printed at once):
// the print ends without an error, and the exit reminder names nothing of it, as the invoice
// was marked printed as the printer got it.
TEST_F(Invoices, QuittingAfterAnOwedPrintWentThroughEndsWithoutAnErrorAndLeavesNothingOwed) {
  ASSERT_EQ(issueKilledAtPrint(1), apptest::kKilledBeforeWrite);
  invoiceListWatch() = [](const std::string&, const std::string&) { dorvanw::shell::KILEPFUN(true); };
  std::vector<std::string> errors;
  {
    platform::ErrorScope scope([&](platform::ErrorObject& e) {
      errors.push_back(e.description);
      return Value();
    });
    offerOwedPrints();
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
  const auto texts = boxes.texts();
  ASSERT_EQ(texts.size(), 2u) << (texts.empty() ? "" : texts.back());
  EXPECT_EQ(texts[1].find("kiadott számla"), std::string::npos) << texts[1];
  db::DBCLOSEALL();
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 101), "STJEL"), printMark::Made);
  EXPECT_EQ(events(d), std::vector<std::string>{"Számla nyomtatás (       101)"});
}

// What the printer got is marked printed as it gets it, while the preview stays open: a range
// print, a storno and a correcting invoice, each printed from its preview, which the program
// never leaves (killed there, or its power cut: every write until then on the disk, or only
// what was synced). The next start offers none of them again, and the event log names each
// print once.
TEST_F(Refund, WhatThePrinterGotIsMarkedPrintedWhileItsPreviewStaysOpen) {
  const std::string y = thisYear();
  platform::setPub("pub_pshow", Value(true));
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<double> serials;
    std::vector<std::string> events;
  };
  std::vector<Case> cases{{"range print",
                           [this] {
                             MakingTask task;
                             auto s = screen(task);
                             auto driver = rangeAnswered(101, 102);
                             apptest::Inputs copies({Value(1), Value(0)});
                             s->nyomtat2();
                             driver->release();
                           },
                           {101, 102},
                           {"Számla nyomtatás (       101)", "Számla nyomtatás (       102)"}}};
  for (const OwedKind& k : owedKinds()) cases.push_back({k.name, k.run, {104}, {k.event}});
  const auto start = d.files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putBack(d, start);
    int at = 0;
    std::vector<double> markedThen;
    std::vector<std::string> loggedThen;
    {
      testfault::PowerCut cut(d.data());
      steps->addWhen([] { return apptest::shownPreviewList() != nullptr; },
                     [] { gui::harness::postKey(gui::key::altChar('N')); });
      steps->addWhen([] { return apptest::shownPreviewList() && apptest::shownPreviewList()->voltlist; }, [&] {
        // Printed, the preview open: what stands on the disk now.
        at = testfault::PowerCut::syncs() + 1;
        for (const Row& r : d.rows("szlafej"))
          if (num(r, "STJEL") == printMark::Made && num(r, "ESORSZ") > 100) markedThen.push_back(num(r, "ESORSZ"));
        loggedThen = events(d);
        gui::harness::postKey(gui::key::altChar('K'));
      });
      steps->start();
      c.run();
      EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
      steps->release();
      db::DBCLOSEALL();
    }
    EXPECT_EQ(markedThen, c.serials) << "marked before the preview waits";
    EXPECT_EQ(loggedThen, c.events);
    for (const bool killed : {true, false}) {
      SCOPED_TRACE(killed ? "killed at the preview" : "power cut at the preview");
      ASSERT_GT(at, 0);
      testfault::PowerCut::rebuild(at, d.data(), [killed](const std::string&) { return killed; }, killed);
      boxes.shown().clear();
      dorvanw::journal::recoverAtStart();
      offerOwedPrints();
      EXPECT_TRUE(boxes.texts().empty()) << boxes.texts().front();
      EXPECT_TRUE(owedPrints().empty());
      db::DBCLOSEALL();
      for (const double n : c.serials) EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", n), "STJEL"), printMark::Made) << n;
      for (const Row& r : d.rows(kOwedPrintTable)) EXPECT_EQ(num(r, "ESORSZ"), 0);
      EXPECT_EQ(events(d), c.events);
      db::DBCLOSEALL();
    }
  }
}

// The main window closed while the start's owed print is on screen (a storno and an
// ordinary invoice alike): the quit question answered No leaves the list and its tables as
// they were, and it prints; answered Yes, the reminder names the invoices, the list goes by
// itself without "Nyomtatás kötelező!" and without an error, nothing more is offered, and
// the program is ending with its exit logged. The marks stay for the next start.
TEST_F(Refund, ClosingTheMainWindowWhileTheStartsOwedPrintIsOnScreenEndsTheProgram) {
  ASSERT_EQ(issueKilledAtPrint(1), apptest::kKilledBeforeWrite);
  const auto start = d.files();
  platform::setPub("pub_pshow", Value(true));
  platform::setPub("inifi", Value(d.base() + "dorvanwmar.ini"));
  struct MainWindow {
    MainWindow() { dorvanw::shell::APPSYS2(); }
    ~MainWindow() { dorvanw::shell::destroyMainWindow(); }
  };
  const std::string y = thisYear();
  const auto shown = [] { return apptest::shownPreviewList() != nullptr; };
  for (const char* answer : {"No", "Yes"}) {
    SCOPED_TRACE(answer);
    const bool yes = std::string(answer) == "Yes";
    putBack(d, start);
    if (yes) {
      // A second owed print: the storno of 101 left unprinted, offered first.
      ASSERT_EQ(apptest::openForStorno("00001", y), 101);
      kerno::REC_LOCK();
      stornoWrites("00001", 101, y, 1, 0);
      db::DBCLOSEALL();
    }
    const std::size_t logged = events(d).size();
    printed.lists.clear();
    boxes.shown().clear();
    const MainWindow main;
    std::vector<std::string> errors;
    steps->addWhen(shown, [yes] {
      gui::PostAppEvent(gui::ev::Close, {}, {}, platform::ObjectPtr(dorvanw::shell::mainWindow()));
      // The quit question's answer.
      gui::PostAppEvent(gui::ev::Keyboard, Value(double(yes ? gui::key::altChar('I') : gui::key::Esc)), {}, nullptr);
    });
    if (!yes) {
      steps->addWhen(shown, [] { gui::harness::postKey(gui::key::altChar('N')); });
      steps->addWhen([] { return apptest::shownPreviewList() && apptest::shownPreviewList()->voltlist; },
                     [] { gui::harness::postKey(gui::key::altChar('K')); });
    }
    steps->start();
    {
      platform::ErrorScope scope([&](platform::ErrorObject& e) {
        errors.push_back(e.description);
        return Value();
      });
      offerOwedPrints();
    }
    EXPECT_TRUE(steps->finished()) << steps->done() << " steps run";
    steps->release();
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(shown()) << "the list is gone";
    std::vector<std::string> titles;
    for (const auto& box : boxes.shown()) titles.push_back(box.title);
    const auto now = events(d);
    if (yes) {
      EXPECT_TRUE(dorvanw::shell::mainWindow()->WantToClose());
      EXPECT_EQ(titles, (std::vector<std::string>{"Nyomtatás kötelező!", "Figyelem!"})) << "one offer, the reminder";
      const std::string reminder = boxes.texts().empty() ? std::string() : boxes.texts().back();
      for (const std::string& t : {"1 sztornó számla vár nyomtatásra (104/" + y + ")",
                                   "1 kiadott számla vár nyomtatásra (101/" + y + ")"})
        EXPECT_NE(reminder.find(t), std::string::npos) << reminder;
      for (const auto& list : printed.lists) EXPECT_TRUE(list.text.empty()) << list.title << ": nothing printed";
      db::DBCLOSEALL();
      for (int n : {101, 104})
        EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", n), "STJEL"), printMark::Owed) << n << ": offered at the next start";
      ASSERT_EQ(now.size(), logged + 1);
      EXPECT_EQ(now.back(), "KILÉPÉS");
    } else {
      EXPECT_FALSE(dorvanw::shell::mainWindow()->WantToClose());
      ASSERT_EQ(printed.lists.size(), 1u);
      EXPECT_EQ(printed.lists[0].title, "Számla 101");
      db::DBCLOSEALL();
      EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 101), "STJEL"), printMark::Made);
      ASSERT_EQ(now.size(), logged + 2);
      EXPECT_EQ(now[logged], "KILÉPÉS") << "the close asked";
      EXPECT_EQ(now.back(), "Számla nyomtatás (       101)");
    }
  }
}

// Twenty invoices issued by a range print that another workstation is printing now (its
// task holds the protected-task lock): a start beside it does not offer them as owed, which
// would print them twice as originals. Once that workstation is gone they are offered; and
// printed there while the question is read, they are told once, as a range, not one box an
// invoice.
TEST_F(Invoices, AStartDuringAnotherWorkstationsRangePrintLeavesItsInvoicesToItAndTellsARangePrintedThereOnce) {
  const std::string y = thisYear();
  for (int n = 111; n <= 130; ++n) {
    d.invoiceHead(n, y, "00001", "S0001", "1", 500, status::Prepared, {{"ETETEL", Value(1)}});
    d.invoiceLine(n, y, 1, 1, 393.7, 500);
  }
  ASSERT_EQ(rangeKilledAtPrint(111, 130), apptest::kKilledBeforeWrite);
  db::DBCLOSEALL();
  dorvanw::journal::recoverAtStart();
  ASSERT_EQ(owedPrints().size(), 20u);
  boxes.shown().clear();
  {
    apptest::OtherWorkstation printing([] { ASSERT_TRUE(dorvanw::upkeep::VEDO()); });
    ASSERT_TRUE(printing.ready());
    offerOwedPrints();
    EXPECT_TRUE(boxes.shown().empty()) << boxes.texts()[0];
    EXPECT_TRUE(printed.lists.empty());
  }
  boxes.whenShown([&](const kerno::MessageBoxRequest& box) {
    if (box.title != "Nyomtatás kötelező!") return;
    EXPECT_TRUE(box.freshAnswer) << "it comes up unasked at the start";
    for (int n = 111; n <= 130; ++n)
      apptest::otherWorkstationChanges("szlafej", 1, platform::STR(n, 10),
                                       [] { db::fieldPutByName("STJEL", Value(printMark::Made)); });
  });
  offerOwedPrints();
  boxes.whenShown([](const kerno::MessageBoxRequest&) {});
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{boxes.texts().empty() ? std::string() : boxes.texts()[0],
                                                      "20 számlát (111-130/" + y +
                                                          ") közben egy másik munkahelyen kinyomtattak."}));
  EXPECT_TRUE(printed.lists.empty());
}

// A range print of forty owed invoices, twenty of which another workstation is printing now
// (it holds their records): the twenty are told once, as a range, and the others print as
// one list; nothing is asked or told of each.
TEST_F(Invoices, ARangePrintMeetingAnotherWorkstationsHeldPrintsTellsThemOnceAsARange) {
  const std::string y = thisYear();
  for (int n = 111; n <= 150; ++n) {
    d.invoiceHead(n, y, "00001", "S0001", "1", 500, status::Prepared, {{"ETETEL", Value(1)}});
    d.invoiceLine(n, y, 1, 1, 393.7, 500);
  }
  ASSERT_EQ(rangeKilledAtPrint(111, 150), apptest::kKilledBeforeWrite);
  db::DBCLOSEALL();
  dorvanw::journal::recoverAtStart();
  apptest::OtherWorkstation printing([] {
    kerno::NYIT(Value(0), "szlafej", false, std::string("OTHER"));
    db::DBSETORDER(1);
    for (int n = 111; n <= 130; ++n)
      if (!db::DBSEEK(Value(platform::STR(n, 10))) || !db::DBRLOCK(db::RECNO())) throw std::runtime_error("not held");
  });
  ASSERT_TRUE(printing.ready());
  MakingTask task;
  auto s = screen(task);
  boxes.shown().clear();
  printed.lists.clear();
  auto driver = rangeAnswered(111, 150);
  s->nyomtat2();
  driver->release();
  EXPECT_EQ(boxes.texts(),
            std::vector<std::string>{"20 számla (111-130/" + y + ") nyomtatását közben egy másik munkahelyen elkezdték."});
  ASSERT_EQ(printed.lists.size(), 1u);
  EXPECT_EQ(count(printed.lists[0].text, "1./1 példány"), 20);
  db::DBCLOSEALL();
  for (int n = 111; n <= 150; ++n)
    EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", n), "STJEL"), n <= 130 ? printMark::Owed : printMark::Made) << n;
}

// The session's end (SIGTERM, a log-out) while a range print walks its rows: the range ends
// at its next row, the invoice in hand issued whole, the rest left prepared; the program
// goes on to its end and does not walk the range first.
TEST_F(Invoices, TheSessionsEndInARangePrintEndsItAtItsNextRow) {
  const std::string y = thisYear();
  for (int n = 111; n <= 150; ++n) {
    d.invoiceHead(n, y, "00001", "S0001", "1", 500, status::Prepared, {{"ETETEL", Value(1)}});
    d.invoiceLine(n, y, 1, 1, 393.7, 500);
  }
  db::DBCLOSEALL();
  // The painter's helper threads do not come along into the child: ended here, it starts its own.
  QThreadPool::globalInstance()->waitForDone();
  const pid_t child = ::fork();
  if (child == 0) {
    dorvanw::shell::closeOnSessionEnd();
    static int issues = 0;
    dorvanw::journal::JournalUnit::onWrite() = [] {
      // The first invoice's issue done: the log-out comes.
      if (dorvanw::journal::JournalUnit::writeKind() == "done" && ++issues == 1) ::kill(::getpid(), SIGTERM);
    };
    MakingTask task;
    auto s = std::make_shared<SZLAKEP>(task, openMaking(task), gui::AppDesktop(), nullptr);
    s->create();
    auto driver = rangeAnswered(111, 150);
    apptest::Inputs copies({Value(1), Value(0)});
    s->nyomtat2();
    driver->release();
    ::_exit(gui::sessionEnding() ? 0 : 5);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the session's end was read";
  int issued = 0;
  for (int n = 111; n <= 150; ++n)
    if (num(rowOf(d, "szlafej", "ESORSZ", n), "EJEL") == status::Issued) ++issued;
  EXPECT_EQ(issued, 1) << "ended at its next row";
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 111), "EJEL"), status::Issued);
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 112), "EJEL"), status::Prepared);
}

// Forty invoices issued by one range print killed as its print begins: the exit names the
// invoices' print row, the next start asks once, naming the range, and prints them as one
// job; the print row lists them too and prints them in the copies they were issued in.
TEST_F(Invoices, ARangePrintKilledAtItsPreviewIsOfferedAsOneJobAndPrintedFromTheInvoicesRowToo) {
  const std::string y = thisYear();
  for (int n = 111; n <= 150; ++n) {
    d.invoiceHead(n, y, "00001", "S0001", "1", 500, status::Prepared, {{"ETETEL", Value(1)}});
    d.invoiceLine(n, y, 1, 1, 393.7, 500);
  }
  const auto start = d.files();
  const auto killRange = [&] {
    putBack(d, start);
    printed.lists.clear();
    return rangeKilledAtPrint(111, 150, true);
  };
  const auto allPrinted = [&] {
    db::DBCLOSEALL();
    for (int n = 111; n <= 150; ++n)
      if (num(rowOf(d, "szlafej", "ESORSZ", n), "STJEL") != printMark::Made) return false;
    for (const Row& r : d.rows(kOwedPrintTable))
      if (num(r, "ESORSZ") != 0) return false;
    return true;
  };
  const std::string range = "111-150/" + y;

  ASSERT_EQ(killRange(), apptest::kKilledBeforeWrite);
  EXPECT_EQ(owedPrints().size(), 40u);
  const std::string reminder = exitReminder(boxes);
  EXPECT_NE(reminder.find("\r40 kiadott számla vár nyomtatásra (111/" + y + ", 112/" + y + ", 113/" + y + ", ...)."),
            std::string::npos) << reminder;
  EXPECT_NE(reminder.find(std::string("Teendő: ") + dorvanw::kMenuChequeInvoices + " menüpont, " + dorvanw::kMenuInvoices +
                          " menüpont, vagy a program indításakor felajánlott nyomtatás"),
            std::string::npos) << reminder;

  db::DBCLOSEALL();
  boxes.shown().clear();
  dorvanw::journal::recoverAtStart();
  offerOwedPrints();
  ASSERT_EQ(boxes.shown().size(), 1u) << "one question for the range";
  EXPECT_EQ(boxes.shown()[0].text.rfind("40 kiadott számla (" + range + ", összesen 20 000 Ft) elkészült, de nem "
                                        "került kinyomtatásra.\r\rKinyomtatja most?", 0), 0u) << boxes.shown()[0].text;
  EXPECT_NE(boxes.shown()[0].text.find(std::string("és az ") + dorvanw::kMenuInvoices + " menüpontban is kinyomtathatja."),
            std::string::npos) << boxes.shown()[0].text;
  ASSERT_EQ(printed.lists.size(), 1u) << "one job";
  EXPECT_EQ(printed.lists[0].title, "Számla 111");
  EXPECT_EQ(count(printed.lists[0].text, "1./1 példány"), 39);
  EXPECT_EQ(count(printed.lists[0].text, "2./2 példány"), 1) << "each in the copies it was issued in";
  EXPECT_TRUE(allPrinted());
  EXPECT_EQ(events(d).size(), 40u);
  boxes.shown().clear();
  offerOwedPrints();
  EXPECT_TRUE(boxes.shown().empty()) << "printed once";

  // Killed again, and printed from the invoices' print row with a range this time: listed
  // after the prepared ones, printed without a question of copies, as one list.
  ASSERT_EQ(killRange(), apptest::kKilledBeforeWrite);
  MakingTask task;
  auto s = screen(task);
  ASSERT_EQ(s->tmbfej.items().size(), 42u) << "101 and 102 prepared, the forty owed";
  // The owed rows say so in the list's own column; the prepared ones carry no mark.
  const auto shownMark = [&](std::size_t row) {
    const Value& r = s->tmbfej.items()[row];
    return r.items().size() > 10 ? r.items()[10].textOr() : std::string("(none)");
  };
  EXPECT_EQ(shownMark(0), "");
  EXPECT_EQ(shownMark(1), "");
  for (std::size_t row = 2; row < 42; ++row) EXPECT_EQ(shownMark(row), "félbemaradt") << row;
  apptest::shot(*s, "szlakep-owed");
  auto driver = rangeAnswered(111, 150);
  apptest::Inputs none;
  s->nyomtat2();
  driver->release();
  EXPECT_TRUE(none.requests.empty()) << "the copies they were issued in";
  ASSERT_EQ(printed.lists.size(), 1u);
  EXPECT_EQ(count(printed.lists[0].text, "1./1 példány"), 39);
  EXPECT_EQ(s->tmbfej.items().size(), 2u);
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 101), "EJEL"), status::Prepared);
  EXPECT_TRUE(allPrinted());
  EXPECT_TRUE(owedPrints().empty());
}

// An owed print left for later, or whose printer failed, stays owed and is offered again;
// the print that goes through marks it.
TEST_F(Refund, AnOwedPrintLeftForLaterOrFailedIsOfferedAgain) {
  ASSERT_EQ(apptest::openForStorno("00001", thisYear()), 101);
  kerno::REC_LOCK();
  stornoWrites("00001", 101, thisYear(), 2, 0);
  db::DBCLOSEALL();
  const auto owedNow = [&] {
    db::DBCLOSEALL();
    return num(rowOf(d, "szlafej", "ESORSZ", 104), "STJEL") == printMark::Owed;
  };
  boxes.answer(2);  // "Később"
  offerOwedPrints();
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_TRUE(printed.lists.empty());
  EXPECT_TRUE(owedNow());

  boxes.shown().clear();
  {
    // The PDF cannot be put on the disk: the print fails.
    testfault::WriteFault fault({1, EIO, false, testfault::WriteOp::Sync, ".pdf"});
    offerOwedPrints();
  }
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                               boxes.texts().empty() ? std::string() : boxes.texts()[0], "A nyomtatás nem sikerült!",
                               "A(z) 104/" + thisYear() + " sztornó számla nem került kinyomtatásra.\r\rNyomtatás "
                               "kötelező: a program kilépéskor figyelmeztet rá, és a következő indításkor újra "
                               "felajánlja a nyomtatását."}));
  EXPECT_TRUE(owedNow());
  EXPECT_TRUE(events(d).empty());

  boxes.shown().clear();
  offerOwedPrints();
  EXPECT_EQ(boxes.shown().size(), 1u);
  EXPECT_FALSE(owedNow());
  EXPECT_EQ(events(d), std::vector<std::string>{"Sztornó számla nyomtatás (       104)"});
}

// Two workstations meet one owed print: one that another is printing (its record locked)
// is not offered; one the other began to print or printed while the question was read is
// not printed again; and the task that wrote it holds it while it prints.
TEST_F(Refund, AnOwedPrintIsPrintedByOneWorkstationOnly) {
  ASSERT_EQ(apptest::openForStorno("00001", thisYear()), 101);
  kerno::REC_LOCK();
  stornoWrites("00001", 101, thisYear(), 1, 0);
  db::DBCLOSEALL();
  const auto goToOwed = [] {
    kerno::NYIT(Value(0), "szlafej", false, std::string("OTHER"));
    db::DBSETORDER(1);
    db::DBSEEK(Value(platform::STR(104, 10)));
  };
  {
    apptest::OtherWorkstation printing([&] {
      goToOwed();
      kerno::REC_LOCK();
    });
    ASSERT_TRUE(printing.ready());
    offerOwedPrints();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(printed.lists.empty());
  }
  std::unique_ptr<apptest::OtherWorkstation> starts;
  boxes.whenShown([&](const kerno::MessageBoxRequest& box) {
    if (box.title == "Nyomtatás kötelező!") starts = std::make_unique<apptest::OtherWorkstation>([&] {
        goToOwed();
        kerno::REC_LOCK();
      });
  });
  offerOwedPrints();
  starts.reset();
  EXPECT_EQ(boxes.texts().back(),
            "A(z) 104/" + thisYear() + " sztornó számla nyomtatását közben egy másik munkahelyen elkezdték.");
  EXPECT_TRUE(printed.lists.empty());
  boxes.whenShown([&](const kerno::MessageBoxRequest& box) {
    if (box.title == "Nyomtatás kötelező!")
      apptest::otherWorkstationChanges("szlafej", 1, platform::STR(104, 10),
                                       [] { db::fieldPutByName("STJEL", Value(printMark::Made)); });
  });
  offerOwedPrints();
  boxes.whenShown([](const kerno::MessageBoxRequest&) {});
  EXPECT_EQ(boxes.texts().back(), "A(z) 104/" + thisYear() + " sztornó számla közben egy másik munkahelyen kinyomtatták.");
  EXPECT_TRUE(printed.lists.empty());
  EXPECT_TRUE(events(d).empty());

  // The storno task's own print: until the printer has it, no other workstation gets the record.
  d.param({{"CUTSZLA", Value(105)}});
  d.invoiceHead(105, thisYear(), "00003", "S0001", "1", 500, status::Issued);
  static std::function<void()> probeAtPrint;
  bool held = false;
  probeAtPrint = [&] {
    probeAtPrint = nullptr;
    // Opened by hand: the table opener's waits run the test's queued steps.
    apptest::OtherWorkstation probe([&] {
      db::DBSELECTAREA(0);
      db::DBUSEAREA(false, std::nullopt, d.data() + "szlafej.dbf", "OTHER", true);
      while (!db::DBEOF() && db::fieldGetByName("ESORSZ").numOr(0) != 106) db::DBSKIP();
      if (db::DBEOF() || db::DBRLOCK()) throw std::runtime_error("the storno's record is free while it prints");
    });
    held = probe.ready();
  };
  // The print's first write of its PDF.
  platform::sys::writeFaultHook = [](platform::sys::WriteOp, const std::string& path) {
    if (probeAtPrint && path.size() > 4 && path.compare(path.size() - 4, 4, ".pdf") == 0) probeAtPrint();
    return platform::sys::InjectedFault{};
  };
  boxes.answer(1);  // the warning about the prepared invoices
  boxes.answer(1);  // "Indulhat a sztórnó": yes
  apptest::Inputs inputs({Value(2)});
  apptest::pickPerson(*steps, "00003");
  steps->addWhen([] { return apptest::isOpen<STORNO>(); }, [] {
    db::DBSELECTAREA("SZLAFEJ");
    db::DBGOBOTTOM();  // 105, the person's last
    apptest::window<STORNO>()->melo();
  });
  apptest::pickPerson(*steps, "");
  steps->start();
  platform::evalText("sztorno()");
  steps->release();
  platform::sys::writeFaultHook = nullptr;
  EXPECT_TRUE(held);
  db::DBCLOSEALL();
  EXPECT_EQ(num(rowOf(d, "szlafej", "ESORSZ", 106), "STJEL"), printMark::Made);
}

}  // namespace
