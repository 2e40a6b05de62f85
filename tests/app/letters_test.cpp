// The balance letters: the gathering of a quarter's invoices and payments per person, the
// selection form, the control list and the letters (drawing commands, and the PDF printed
// from the previews read back with pdftotext), and the letter settings form.
// With DORVAN_SHOTS set, pictures of the selection form, the settings form and a balance
// letter in the preview are saved (take them under xvfb-run -a with QT_QPA_PLATFORM=xcb).
#include <QtGui/QFontMetrics>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/letters/balancerun.h"
#include "app/letters/egyklev.h"
#include "app/letters/felszob.h"
#include "app/letters/lettertexts.h"
#include "appdata.h"
#include "otherws.h"
#include "classlib/sysutil/inifile.h"
#include "openwindow.h"
#include "pdftext.h"
#include "personpick.h"
#include "platform/core/eval.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/browse/dbfhelp.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/prevdialogs.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"
#include "steps.h"

namespace db = platform::db;
namespace gui = platform::gui;
namespace harness = gui::harness;
using apptest::ymd;
using platform::Args;
using platform::Value;
using namespace dorvanw::letters;

namespace {


// The PDF's text with runs of blanks squeezed to one.
std::string pdfWords(const std::string& pdf) { return apptest::squeezed(apptest::pdfText(pdf)); }

// A text command of the page lines: x (margin included), y and the text.
struct Drawn {
  double x = -1, y = -1;
  std::string text;
};
std::vector<Drawn> texts(const std::vector<std::string>& lines) {
  std::vector<Drawn> out;
  for (const auto& l : lines)
    if (platform::LEFT(l, 4) == "SZOV")
      out.push_back({platform::valNumber(platform::SUBSTR(l, 5, 5)), platform::valNumber(platform::SUBSTR(l, 10, 5)),
                     platform::SUBSTR(l, 15)});
  return out;
}
Drawn find(const std::vector<std::string>& lines, const std::string& text, double x = -1) {
  for (const Drawn& d : texts(lines))
    if (platform::TRIM(d.text) == text && (x < 0 || d.x == x)) return d;
  return {};
}
long count(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// The letters' texts and positions as the upgrade steps put them into a data directory;
// with a signer, the balance letter's is set.
void upgradedLetters(apptest::DataDir& d, const std::string& balanceSigner = {}, const std::string& position = {}) {
  std::vector<apptest::Row> records;
  for (const char* letter : {"Felszólító", "Egyenlegközlő"}) {
    const bool set = std::string(letter) == "Egyenlegközlő" && !balanceSigner.empty();
    records.push_back({{"MEMSZOV", Value::memo(std::string(letter) + " levél bevezető szövege.\r\n")}});
    records.push_back({{"MEMSZOV", Value::memo(std::string(letter) + " levél záró szövege.")}});
    records.push_back({{"ADAT", Value(set ? balanceSigner : "Aláíró Neve")}});
    records.push_back({{"ADAT", Value(set ? position : "vezető programozó")}});
  }
  d.letterTexts(records);
  d.iniEntries("LEVEL", {{"xpos", "1240"}, {"ypos", "2400"}});
  d.iniEntries("EGYEN", {{"xpos", "1240"}, {"ypos", "2400"}});
}

// The quarter of the tests is the second of 2024: 2024.04.01 to 2024.06.30.
class Balance : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    platform::print::setPdfFolder(d.base() + "pdf/");
    platform::setPub("pub_tulaj", Value("Minta Község Önkormányzata"));
    platform::setPub("pub_temput", Value(d.base()));
    platform::setPub("hlp_Key", Value(false));
    registerLetterProcedures();
    upgradedLetters(d);
    d.iniEntries("Printer", {{"DefaultPrinter", platform::print::kPdfPrinterName}});
    platform::setPub("oIni", Value(platform::ObjectPtr(vexa2::READINI(platform::pub<std::string>("inifi")))));
    d.company("Minta Konyha", "7100", "Szekszárd", "Béla tér 1.", "15411111213", "OTP Bank",
              "117460001234567800000000");
    d.group("001", "Napközi");
    d.group("003", "Óvoda");
    d.addressee("00001", "Kiss Szülő", "7100", "Szekszárd", "Fő utca 1.");
    d.addressee("00002", "Nagy Szülő", "7100", "Szekszárd", "Kert utca 2.");
    d.person("00001", "KISS ANNA", "001", {{"SKOD", Value("00001")}});
    d.person("00002", "NAGY BÉLA", "003", {{"SKOD", Value("00002")}});
    d.person("00003", "TÓTH CILI", "003", {{"SKOD", Value("00002")}});
    // KISS ANNA: an open invoice of last year, one paid in two parts, one of the quarter
    // by transfer, a cancelled one paid all the same, one after the quarter.
    d.issuedInvoice("00001", "2023", 90, ymd(2023, 12, 1), 3000, 2, "2");
    d.issuedInvoice("00001", "2024", 101, ymd(2024, 3, 31), 5000, 5, "1");
    d.paymentOn("00001", "2024", 101, ymd(2024, 3, 31), 2000, "1");
    d.paymentOn("00001", "2024", 101, ymd(2024, 4, 10), 3000, "3");
    d.issuedInvoice("00001", "2024", 102, ymd(2024, 4, 1), 4000, 2, "3");
    d.cancelledInvoice("00001", "2024", 103, 104, ymd(2024, 6, 30), 1000);
    d.paymentOn("00001", "2024", 103, ymd(2024, 5, 1), 1000, "1");
    d.issuedInvoice("00001", "2024", 105, ymd(2024, 7, 1), 700, 2, "1");
    // NAGY BÉLA: one invoice of the quarter, paid by voucher and transfer and partly repaid.
    d.issuedInvoice("00002", "2024", 201, ymd(2024, 5, 5), 2000, 5, "4");
    d.paymentOn("00002", "2024", 201, ymd(2024, 5, 6), 1500, "2");
    d.paymentOn("00002", "2024", 201, ymd(2024, 5, 20), 1000, "1");
    d.paymentOn("00002", "2024", 201, ymd(2024, 6, 1), -100, "1");
    // TÓTH CILI: a paid invoice of the first quarter only.
    d.issuedInvoice("00003", "2024", 301, ymd(2024, 1, 10), 500, 5, "1");
    d.paymentOn("00003", "2024", 301, ymd(2024, 2, 1), 500, "3");
  }
  void TearDown() override {
    platform::setPub("oIni", Value());
    db::DBCLOSEALL();
    platform::print::setPdfFolder("");
  }

  // Opens the tables as the task does; false when the work table could not be made.
  bool open() {
    if (!renewWorkTable(run)) return false;
    openSourceTables(run);
    return true;
  }
  // One gathering; the rows as "code|kind|number/year|amount|remark|date|paid|paid on|paid as".
  std::vector<std::string> gather(BalanceChoices c, std::optional<std::string>* stop = nullptr) {
    c.ev = 2024;
    c.negyed = 2;
    if (c.partner.empty()) c.partner = "     ";
    const auto r = gatherBalanceRows(run, c);
    if (stop) *stop = r;
    std::vector<std::string> out;
    db::DBSELECTAREA("work");
    for (const WorkRow& w : workRows())
      out.push_back(w.dolgazon + "|" + w.indtipus + "|" + platform::ALLTRIM(w.cszamla) + "/" + w.eper + "|" +
                    platform::ALLTRIM(platform::STR(w.ossz, 10)) + "|" + platform::TRIM(w.megj) + "|" + platform::DTOC(w.szdat) + "|" +
                    platform::ALLTRIM(platform::STR(w.bossz, 10)) + "|" + platform::DTOC(w.bdat) + "|" + platform::TRIM(w.bmegj));
    return out;
  }
  static std::vector<std::string> persons(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
      if (out.empty() || out.back() != r.substr(0, 5)) out.push_back(r.substr(0, 5));
    return out;
  }
  // The drawing commands of a list drawn by draw; every page's when kept.
  template <class Draw>
  std::vector<std::vector<std::string>> drawn(Draw draw) {
    kerno::GralistArgs a;
    a.printer = std::string(platform::print::kPdfPrinterName);
    a.show = false;
    auto list = kerno::GRALIST(a);
    EXPECT_TRUE(list);
    if (!list) return {};
    std::vector<std::vector<std::string>> pages;
    draw(*list);
    pages.push_back(list->ptmb);
    kerno::GRALISTELDOB(list);
    return pages;
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
  BalanceRun run;
};

// ---------------------------------------------------------------- gathering

TEST_F(Balance, GatheringTakesTheQuartersInvoicesWithTheirPaymentsPerPerson) {
  ASSERT_TRUE(open());
  EXPECT_EQ(run.fmodnev, (std::array<std::string, 4>{"Készpénz", "Csop. beszedés", "Postai csekk", "Átutalás"}));
  const auto rows = gather({});
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "00001|E|90/2023|3000|Csop. beszedés|2023.12.01|0|    .  .  |",
                      "00001|E|101/2024|5000|Készpénz|2024.03.31|5000|2024.04.10|Befizetés",
                      "00001|U|102/2024|4000|Postai csekk|2024.04.01|0|    .  .  |",
                      "00001|U|103/2024|0|Sztornozva|2024.06.30|1000|2024.05.01|Utalás",
                      "00002|U|201/2024|2000|Átutalás|2024.05.05|2400|2024.06.01|Visszafizetés",
                      "00003|E|301/2024|500|Készpénz|2024.01.10|500|2024.02.01|Befizetés"}))
      << "group, name, kind and number order; the storno document and the later invoice left out";
  EXPECT_EQ(run.akt_tol, ymd(2024, 4, 1));
  EXPECT_EQ(run.akt_ig, ymd(2024, 6, 30));
  EXPECT_EQ(db::ALIAS(), "WORK");

  // Quarters 1 and 4 of a year.
  EXPECT_EQ(quarterDays(2024, 1), (std::array<platform::Date, 2>{ymd(2024, 1, 1), ymd(2024, 3, 31)}));
  EXPECT_EQ(quarterDays(2023, 4), (std::array<platform::Date, 2>{ymd(2023, 10, 1), ymd(2023, 12, 31)}));
}

TEST_F(Balance, QuarterBoundariesDecideKindAndWhatIsTaken) {
  d.person("00009", "ZÖLD ZOLI", "001");
  d.issuedInvoice("00009", "2024", 1, ymd(2024, 3, 31), 10, 2, "1");
  d.issuedInvoice("00009", "2024", 2, ymd(2024, 4, 1), 20, 2, "1");
  d.issuedInvoice("00009", "2024", 3, ymd(2024, 6, 30), 30, 2, "1");
  d.issuedInvoice("00009", "2024", 4, ymd(2024, 7, 1), 40, 2, "1");
  d.paymentOn("00009", "2024", 3, ymd(2024, 6, 30), 30, "3");
  d.paymentOn("00009", "2024", 2, ymd(2024, 7, 1), 20, "3");
  ASSERT_TRUE(open());
  BalanceChoices c;
  c.partner = "00009";
  EXPECT_EQ(gather(c), (std::vector<std::string>{"00009|E|1/2024|10|Készpénz|2024.03.31|0|    .  .  |",
                                                 "00009|U|2/2024|20|Készpénz|2024.04.01|0|    .  .  |",
                                                 "00009|U|3/2024|30|Készpénz|2024.06.30|30|2024.06.30|Befizetés"}))
      << "a payment after the quarter is not added";
}

TEST_F(Balance, PersonGroupRangeAndTheTwoFilters) {
  d.group("005", "Idősek");
  // A person whose only activity in the quarter is a payment on an older invoice, one whose
  // only invoice of the quarter is prepared, one with an invoice of 0 and an unpaid cancelled one.
  d.person("00004", "PAP PÁL", "005");
  d.issuedInvoice("00004", "2024", 401, ymd(2024, 3, 15), 1000, 5, "1");
  d.paymentOn("00004", "2024", 401, ymd(2024, 4, 20), 1000, "3");
  d.person("00005", "VÉG VERA", "005");
  d.issuedInvoice("00005", "2024", 501, ymd(2024, 5, 15), 800, 1, "1");
  d.issuedInvoice("00005", "2024", 502, ymd(2024, 1, 15), 600, 2, "1");
  d.issuedInvoice("00003", "2024", 302, ymd(2024, 4, 15), 0, 2, "1");
  d.cancelledInvoice("00003", "2024", 303, 304, ymd(2024, 4, 16), 900);
  ASSERT_TRUE(open());

  struct Case {
    std::string partner, from, to;
    bool van, nullas;
    std::vector<std::string> persons;
    const char* why;
  };
  const std::vector<Case> cases{
      {"", "", "", false, false, {"00001", "00002", "00003", "00004", "00005"}, "everyone with a gathered invoice"},
      {"00002", "005", "001", false, false, {"00002"}, "a person code: the groups are ignored"},
      {"", "002", "003", false, false, {"00002", "00003"}, "the range starts at the first group not below 002"},
      {"", "", "001", false, false, {"00001"}, "a blank from-code takes every group up to the to-code"},
      {"", "004", "003", false, false, {}, "a from-code above the to-code: nobody"},
      {"", "", "", true, false, {"00001", "00002", "00003", "00004"},
       "activity: a payment is enough; a prepared invoice is not"},
      {"", "003", "003", false, true, {"00002", "00003"}, "the zero filter"},
  };
  for (const Case& c : cases) {
    BalanceChoices ch;
    ch.partner = c.partner;
    ch.csoptol = c.from.empty() ? "   " : c.from;
    ch.csopig = c.to.empty() ? "   " : c.to;
    ch.van = c.van;
    ch.nullas = c.nullas;
    const auto rows = gather(ch);
    EXPECT_EQ(persons(rows), c.persons) << c.why;
    if (c.nullas) {
      EXPECT_EQ(rows, (std::vector<std::string>{
                          "00002|U|201/2024|2000|Átutalás|2024.05.05|2400|2024.06.01|Visszafizetés",
                          "00003|E|301/2024|500|Készpénz|2024.01.10|500|2024.02.01|Befizetés"}))
          << "an invoice of 0 and a cancelled one without payments disappear";
    }
  }
}

TEST_F(Balance, APaymentOnAnInvoiceWithoutARowStopsTheRun) {
  d.issuedInvoice("00002", "2024", 202, ymd(2024, 5, 10), 900, 1, "1");
  d.paymentOn("00002", "2024", 202, ymd(2024, 5, 11), 900, "3");
  ASSERT_TRUE(open());
  std::optional<std::string> stop;
  gather({}, &stop);
  ASSERT_TRUE(stop);
  EXPECT_EQ(*stop, "Nem létező számlára hivatkozik a befizetés (00002 2024       202)");
}

TEST_F(Balance, AnUnknownPaymentModeKeepsTheRemarkBefore) {
  d.issuedInvoice("00002", "2024", 202, ymd(2024, 5, 10), 900, 2, "7");
  ASSERT_TRUE(open());
  BalanceChoices c;
  c.partner = "00002";
  const auto rows = gather(c);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], "00002|U|202/2024|900|Átutalás|2024.05.10|0|    .  .  |");
}

// ---------------------------------------------------------------- the control list

TEST_F(Balance, ControlListShowsOpeningBalancesTotalsAndPredecessorHeadings) {
  d.predecessor(ymd(2020, 1, 1), ymd(2023, 12, 31), "Régi Konyha Kft.");
  ASSERT_TRUE(open());
  BalanceChoices c;
  c.partner = "00001";
  c.nev = "KISS ANNA";
  gather(c);
  db::DBSELECTAREA("work");
  const auto rows = workRows();
  const auto pages = drawn([&](kerno::MyPreview& l) { drawBalanceList(run, rows, l); });
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  EXPECT_GT(find(p, "Személy: 00001 KISS ANNA").y, 0) << "the person mode's header row";
  EXPECT_GT(find(p, "2024.  2.  negyedév").y, 0);
  EXPECT_GT(find(p, "001 Napközi").y, 0);
  EXPECT_GT(find(p, "KISS ANNA (00001)").y, 0);
  const Drawn old = find(p, "Régi Konyha Kft."), owner = find(p, "Minta Község Önkormányzata", 250);
  const Drawn first = find(p, "90/2023"), second = find(p, "101/2024");
  EXPECT_EQ(old.x, 250) << "the predecessor's name at 150 from the margin";
  EXPECT_GT(old.y, first.y);
  EXPECT_GT(owner.y, second.y) << "the owner's name heads the first row after the predecessor's time";
  EXPECT_LT(owner.y, first.y);
  const Drawn opening = find(p, "2024.04.01.-i nyitó egyenleg:");
  ASSERT_GT(opening.y, 0);
  EXPECT_GT(opening.y, find(p, "102/2024").y) << "the opening line between the E and U rows";
  // Rows on one line: the opening line's sums, the debt 3000 and 0 overpaid.
  std::vector<std::string> openingLine;
  for (const Drawn& t : texts(p))
    if (t.y == opening.y) openingLine.push_back(platform::ALLTRIM(t.text));
  EXPECT_EQ(openingLine, (std::vector<std::string>{"2024.04.01.-i nyitó egyenleg:", "8 000", "5 000", "3 000", "0"}));
  const Drawn balance = find(p, "Egyenleg:");
  std::vector<std::string> closing;
  for (const Drawn& t : texts(p))
    if (t.y == balance.y && t.text != "Egyenleg:") closing.push_back(platform::ALLTRIM(t.text) + "@" + std::to_string(int(t.x)));
  ASSERT_EQ(closing.size(), 1u);
  EXPECT_EQ(platform::LEFT(closing[0], 6), "6 000@") << "3000 + 4000 - 1000 overpaid on the cancelled invoice";
}

// ---------------------------------------------------------------- the letters

TEST_F(Balance, LetterSplitsTextsPlacesTheAddressAndShadesEveryOtherRow) {
  d.letterTexts({{}, {}, {}, {},
                 {{"MEMSZOV", Value::memo("Első bekezdés.\r\n   \r\nMásodik bekezdés, " + std::string(60, 'x') +
                                          " " + std::string(50, 'y') + "\r\n")}},
                 {{"MEMSZOV", Value::memo("Köszönjük.")}},
                 {{"ADAT", Value("  Aláíró Ágnes  ")}},
                 {{"ADAT", Value("gazdasági vezető")}}});
  d.iniEntries("EGYEN", {{"xpos", "1000"}, {"ypos", "2300"}});
  EXPECT_EQ(balanceTextLines("a\r\n\r\nb\r\n  "), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(balanceTextLines("a\r\n"), (std::vector<std::string>{"a"})) << "a final CR LF adds nothing";
  EXPECT_TRUE(balanceTextLines("").empty());
  ASSERT_TRUE(open());
  BalanceChoices c;
  c.partner = "00001";
  gather(c);
  db::DBSELECTAREA("work");
  const auto rows = workRows();
  const auto pages = drawn([&](kerno::MyPreview& l) { drawBalanceLetters(run, rows, l); });
  ASSERT_EQ(pages.size(), 1u);
  const auto& p = pages[0];
  const Drawn name = find(p, "Kiss Szülő");
  EXPECT_EQ(name.x, 1100) << "the address at the INI's x from the margin";
  EXPECT_LT(name.y, 2300);
  EXPECT_GT(name.y, 2200);
  const Drawn city = find(p, "Szekszárd"), street = find(p, "Fő utca 1."), postcode = find(p, "7100");
  EXPECT_GT(name.y - city.y, street.y - postcode.y) << "an empty line under the name";
  EXPECT_GT(city.y, street.y);
  const Drawn hello = find(p, "Tisztelt Kiss Szülő!");
  EXPECT_LT(hello.y, find(p, "Bankszla: 11746000-12345678-00000000").y);
  EXPECT_GT(find(p, "Adóigazgatási szám: 15411111-2-13").y, 0);
  const Drawn first = find(p, "Első bekezdés."), second = find(p, "Második bekezdés, " + std::string(60, 'x'));
  ASSERT_GT(second.y, 0) << "the long line broken after a word";
  EXPECT_EQ(first.x, 250);
  EXPECT_NEAR(first.y - second.y, hello.y - first.y, 2) << "an empty line between the paragraphs";
  EXPECT_GT(find(p, std::string(50, 'y')).y, 0) << "the rest on a line of its own";
  const Drawn date = find(p, "Szekszárd, " + platform::DTOC(platform::DATE()));
  const Drawn signer = find(p, "Aláíró Ágnes"), position = find(p, "gazdasági vezető");
  EXPECT_EQ(signer.y, date.y);
  EXPECT_LT(position.y, signer.y);
  EXPECT_GT(signer.x, 1100);
  // Rows 90 (plain), 101 (shaded), the opening line, 102 (shaded), 103 (plain).
  EXPECT_EQ(count(p, "BOX"), 2);
  EXPECT_GT(find(p, "2024.04.01.-i nyitó egyenleg:").y, 0);
  EXPECT_GT(find(p, "Egyenleg:").y, 0);
}

TEST_F(Balance, IgwszinShadesEveryOtherRowUnderTheNextLine) {
  const auto pages = drawn([](kerno::MyPreview& l) {
    bool sorszin = false;
    l.fejlec();
    IGWSZIN(l, sorszin);
    EXPECT_TRUE(sorszin);
    l.ypos = 2000;
    IGWSZIN(l, sorszin);
    EXPECT_FALSE(sorszin);
  });
  ASSERT_EQ(count(pages[0], "BOX"), 1);
  for (const auto& line : pages[0]) {
    if (line.rfind("BOX", 0) == 0) {
      EXPECT_EQ(platform::SUBSTR(line, 5, 20), "  260 1960 1820 1990");
    }
  }
}

TEST_F(Balance, LettersReadTheirSettingsAndAShortTableReadsEmpty) {
  LetterSettings s = readLetterSettings(LetterKind::Balance);
  EXPECT_EQ(s.xpos, 1240);
  EXPECT_EQ(s.ypos, 2400);
  EXPECT_EQ(s.signer, "Aláíró Neve");
  EXPECT_FALSE(s.opening.empty());
  d.letterTexts({{{"MEMSZOV", Value::memo("Felszólítunk.")}}, {}, {{"ADAT", Value("Kovács")}}});
  d.iniEntries("Level", {{"xpos", "12"}});
  s = readLetterSettings(LetterKind::Reminder);
  EXPECT_EQ(s.opening, "Felszólítunk.");
  EXPECT_EQ(s.signer, "Kovács");
  EXPECT_EQ(s.position, "") << "beyond the table's end";
  EXPECT_EQ(s.xpos, 12);
  s = readLetterSettings(LetterKind::Balance);
  EXPECT_EQ(s.opening, "");
  EXPECT_EQ(s.signer, "");
}

}  // namespace

// ---------------------------------------------------------------- the forms

namespace {

// The newest graphic list shown in a preview window, nullptr when none is shown (a list
// still being drawn has its window, hidden).
std::shared_ptr<kerno::MyPreview> shownList() {
  auto found = harness::findWindows(
      [](const gui::Window& w) { return w.Status() == 1 && w.isDerivedFrom("VygPreview"); });
  if (found.empty()) return nullptr;
  auto view = std::dynamic_pointer_cast<kerno::VygPreview>(found.back());
  auto list = view ? view->szulo.lock() : nullptr;
  return list && list->odlg && list->odlg->isVisible() ? list : nullptr;
}

// Steps that print the next list shown (other than the one before) from its preview on the
// PDF printer, keep the PDF's text and close the preview; a picture of it when named.
void printFromPreview(apptest::Steps& s, std::shared_ptr<kerno::MyPreview>& previous, std::string& text,
                      const std::string& picture = {}) {
  s.addWhen([&previous] { return shownList() && shownList() != previous; },
            [&previous, &text, picture] {
              auto l = shownList();
              previous = l;
              if (!picture.empty()) {
                l->odlg->setSize({800, 900});
                harness::runUntilIdle();
                apptest::shot(*l->odlg, picture);
              }
              l->nyomtat();
              text = pdfWords(l->lastOutput);
              gui::PostAppEvent(gui::ev::Close, {}, {}, l->odlg);
            });
  s.addWhen([] { return apptest::isOpen<kerno::MYPREVPRT>(); },
            [] { apptest::window<kerno::MYPREVPRT>()->kerveg(true); });
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
int pages(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\f')); }

}  // namespace

TEST_F(Balance, SelectionFormDefaultsLookupsAndQuarterRange) {
  ASSERT_TRUE(open());
  auto form = std::make_shared<EGYKLEVX>(run, gui::AppDesktop(), nullptr);
  form->create();
  form->startOn(ymd(2024, 5, 10));
  form->Show();
  harness::runUntilIdle();
  EXPECT_EQ(form->getTitle(), "Egyenlegközlő");
  EXPECT_EQ(form->ev->GetData().numOr(0), 2024);
  EXPECT_EQ(form->negyed->GetData().numOr(0), 2);
  EXPECT_EQ(form->partner->GetData().textOr(), "     ");
  EXPECT_EQ(form->csoptol->GetData().textOr(), "   ");
  EXPECT_EQ(form->csopig->GetData().textOr(), "   ");
  for (const auto& label : {form->nev, form->s_ct, form->s_ci}) EXPECT_EQ(label->caption(), "");
  EXPECT_FALSE(form->van->GetData());
  EXPECT_FALSE(form->nullas->GetData());
  apptest::shot(*form, "BalanceSelectionFormPicture");
  form->startOn(ymd(2024, 12, 31));
  EXPECT_EQ(form->negyed->GetData().numOr(0), 4);
  form->startOn(ymd(2025, 1, 1));
  EXPECT_EQ(form->negyed->GetData().numOr(0), 1);
  EXPECT_EQ(form->ev->GetData().numOr(0), 2025);
  form->negyed->SetData(Value(9.0));
  EXPECT_LE(form->negyed->GetData().numOr(0), 4) << "the spin range";
  form->negyed->SetData(Value(-1.0));
  EXPECT_GE(form->negyed->GetData().numOr(0), 1);

  // A code typed shows its name; an unknown one empties it.
  form->partner->SetData(Value("00003"));
  form->partner->on.keyboard(Value('3'));
  EXPECT_EQ(form->nev->caption(), "TÓTH CILI");
  form->partner->SetData(Value("00099"));
  form->partner->on.keyboard(Value('9'));
  EXPECT_EQ(form->nev->caption(), "");
  // F1: the person chooser, and the group lists.
  auto steps = apptest::Steps::make(true);
  apptest::pickPerson(*steps, "00002");
  steps->start();
  form->partner->on.keyboard(Value(gui::key::F1));
  steps->release();
  EXPECT_EQ(form->partner->GetData().textOr(), "00002");
  EXPECT_EQ(form->nev->caption(), "NAGY BÉLA");
  std::vector<kerno::PickRequest> requests;
  auto previous = kerno::setPickChooser([&](const kerno::PickRequest& r) {
    requests.push_back(r);
    return 2;
  });
  form->csopig->on.keyboard(Value(gui::key::F1));
  kerno::setPickChooser(previous);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].title, "Étkezőcsoportok");
  EXPECT_EQ(form->csopig->GetData().textOr(), "003");
  EXPECT_EQ(form->s_ci->caption(), "Óvoda");
  EXPECT_EQ(form->choices().partner, "00002");
  EXPECT_EQ(form->choices().nev, "NAGY BÉLA");
  form->destroy();
}

TEST_F(Balance, MenuRunPrintsTheListAndTheLettersAndRunsAgainFromTheSameForm) {
  upgradedLetters(d, "Kovács Mária", "élelmezésvezető");
  d.predecessor(ymd(2020, 1, 1), ymd(2023, 12, 31), "Régi Konyha Kft.");
  std::shared_ptr<kerno::MyPreview> last;
  std::string list1, letters1, list2, letters2;
  long rowsAfterRun = -1;
  bool openAfterRun = false;
  auto steps = apptest::Steps::make(true);
  // The previews of each run show up while its step waits in vege.
  steps->addWhen([] { return apptest::isOpen<EGYKLEVX>(); }, [&] {
    auto form = apptest::window<EGYKLEVX>();
    form->startOn(ymd(2024, 5, 10));
    form->vege();
    openAfterRun = form->Status() == 1;
    db::DBSELECTAREA("work");
    rowsAfterRun = db::LASTREC();
    form->partner->SetData(Value("00002"));
    form->partner->on.keyboard(Value('2'));  // the last digit typed shows the name
    form->vege();
    form->g_meg->Activate().eval();
  });
  printFromPreview(*steps, last, list1);
  printFromPreview(*steps, last, letters1, "BalanceLetterPreviewPicture");
  printFromPreview(*steps, last, list2);
  printFromPreview(*steps, last, letters2);
  steps->start();
  platform::evalText("egyklev()");
  steps->release();
  EXPECT_TRUE(steps->finished());
  EXPECT_TRUE(openAfterRun) << "the form stays open";
  EXPECT_EQ(rowsAfterRun, 0) << "the work table is empty again";
  EXPECT_EQ(db::SELECT("work"), 0) << "every table closed";
  EXPECT_TRUE(boxes.texts().empty());

  for (const char* t : {"Egyenlegközlő", "2024. 2. negyedév", "001 Napközi", "KISS ANNA (00001)", "Régi Konyha Kft.",
                        "90/2023 Csop. beszedés 2023.12.01 3 000", "2024.04.01.-i nyitó egyenleg: 8 000 5 000 3 000 0",
                        "103/2024 Sztornozva 2024.06.30 0 1 000 2024.05.01 1 000", "003 Óvoda",
                        "201/2024 Átutalás 2024.05.05 2 000 2 400 2024.06.01 400", "Egyenleg: 6 000",
                        "Egyenleg: 400", "TÓTH CILI (00003)", "2024.04.01.-i nyitó egyenleg: 500 500 0 0",
                        "Egyenleg: 0"})
    EXPECT_TRUE(has(list1, t)) << t;
  EXPECT_FALSE(has(list1, "Személy:")) << "group mode";
  EXPECT_EQ(pages(letters1), 3) << "a letter per person";
  for (const char* t : {"Egyenlegközlő levél", "Feladó:", "Minta Konyha", "7100 Szekszárd",
                        "Adóigazgatási szám: 15411111-2-13", "Bank: OTP Bank", "Tisztelt Kiss Szülő!",
                        "Tisztelt Nagy Szülő!", "KISS ANNA (00001)", "Régi Konyha Kft.", "Egyenleg:",
                        "Kovács Mária", "élelmezésvezető"})
    EXPECT_TRUE(has(letters1, t)) << t;
  EXPECT_TRUE(has(list2, "Személy: 00002 NAGY BÉLA"));
  EXPECT_FALSE(has(list2, "KISS ANNA"));
  EXPECT_EQ(pages(letters2), 1);
  EXPECT_TRUE(has(letters2, "NAGY BÉLA (00002)"));
}

// The letter names the quarter its opening text speaks of ("A fenti időszakról ..."). A
// balance letter whose signer is still the installation's stand-in is asked about before the
// run, naming where its own signer is set: No prints nothing, Yes prints as asked.
TEST_F(Balance, TheLetterNamesItsQuarterAndAStandInSignerIsAskedAboutFirst) {
  std::shared_ptr<kerno::MyPreview> last;
  std::string list, letters;
  bool listedAfterNo = true;
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return apptest::isOpen<EGYKLEVX>(); }, [&] {
    auto form = apptest::window<EGYKLEVX>();
    form->startOn(ymd(2024, 5, 10));
    form->vege();  // No, the default
    listedAfterNo = shownList() != nullptr;
    boxes.answer(1);
    form->vege();
    form->g_meg->Activate().eval();
  });
  printFromPreview(*steps, last, list);
  printFromPreview(*steps, last, letters);
  steps->start();
  platform::evalText("egyklev()");
  steps->release();
  EXPECT_TRUE(steps->finished());
  EXPECT_FALSE(listedAfterNo) << "nothing printed after No";
  const auto texts = boxes.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], texts[1]);
  for (const char* part : {"egyenlegközlő levelek aláírója még nincs beállítva", "\"Aláíró Neve\", \"vezető programozó\"",
                           "Teendő:", "Listák / Számlák és felszólítók / Egyenlegközlő levél beállításai",
                           "menüpontban, az \"Aláiró:\" és a \"Beosztás:\" mezőben állíthatja be. Minden "
                           "levélfajtának saját aláírója van.",
                           "Kinyomtatja így a leveleket?"})
    EXPECT_TRUE(has(texts[0], part)) << part;
  EXPECT_TRUE(has(letters, "Aláíró Neve")) << "printed as the clerk chose";
  EXPECT_TRUE(has(letters, "Időszak: 2024. II. negyedév (2024.04.01 - 2024.06.30)")) << letters;
  EXPECT_EQ(pages(letters), 3);

  // The signer set: no question.
  upgradedLetters(d, "Kovács Mária", "élelmezésvezető");
  steps = apptest::Steps::make(true);
  steps->addWhen([] { return apptest::isOpen<EGYKLEVX>(); }, [&] {
    auto form = apptest::window<EGYKLEVX>();
    form->startOn(ymd(2024, 5, 10));
    form->vege();
    form->g_meg->Activate().eval();
  });
  printFromPreview(*steps, last, list);
  printFromPreview(*steps, last, letters, "BalanceLetterQuarterPicture");
  steps->start();
  platform::evalText("egyklev()");
  steps->release();
  EXPECT_TRUE(steps->finished());
  EXPECT_EQ(boxes.texts().size(), 2u) << "no further box";
  EXPECT_TRUE(has(letters, "Kovács Mária"));
}

TEST_F(Balance, RunWithoutRowsKeepsTheFormAndAPaymentWithoutInvoiceRowEndsIt) {
  upgradedLetters(d, "Kovács Mária", "élelmezésvezető");
  d.issuedInvoice("00002", "2024", 202, ymd(2024, 5, 10), 900, 8, "1");
  d.paymentOn("00002", "2024", 202, ymd(2024, 5, 11), 900, "3");
  bool openAfterEmpty = false, openAfterStop = true;
  auto steps = apptest::Steps::make(true);
  steps->addWhen([] { return apptest::isOpen<EGYKLEVX>(); }, [&] {
    auto form = apptest::window<EGYKLEVX>();
    form->startOn(ymd(2024, 5, 10));
    form->csoptol->SetData(Value("004"));
    form->csopig->SetData(Value("003"));
    form->vege();
    openAfterEmpty = form->Status() == 1;
    form->csoptol->SetData(Value("   "));
    form->csopig->SetData(Value("   "));
    form->vege();
    harness::runUntilIdle();
    openAfterStop = apptest::isOpen<EGYKLEVX>();
  });
  steps->start();
  platform::evalText("egyklev()");
  steps->release();
  EXPECT_TRUE(openAfterEmpty);
  EXPECT_FALSE(openAfterStop);
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                               "Nincs listázandó tétel!",
                               "Nem létező számlára hivatkozik a befizetés (00002 2024       202)"}));
  EXPECT_FALSE(shownList()) << "nothing printed";
}

// ---------------------------------------------------------------- the settings form

class LetterSettingsForm : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    platform::setPub("hlp_Key", Value(false));
    registerLetterProcedures();
    upgradedLetters(d);
  }
  // The INI file's lines (its name on disk is the lower-cased one).
  static std::string ini() {
    std::string text;
    const auto file = vexa2::READINI(platform::pub<std::string>("inifi"));
    for (const std::string& line : file->Lines()) text += line + "\n";
    return text;
  }
  static int sections(const std::string& text, const std::string& name) {
    int n = 0;
    const std::string lower = platform::LOWER(text), wanted = "[" + platform::LOWER(name) + "]";
    for (std::size_t at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) ++n;
    return n;
  }
  // Runs felszob(which) with a step on the open form.
  static void run(const std::string& which, std::function<void(FELSZOBE&)> step) {
    auto steps = apptest::Steps::make(true);
    steps->addWhen([] { return apptest::isOpen<FELSZOBE>(); }, [step] { step(*apptest::window<FELSZOBE>()); });
    steps->start();
    platform::evalText("felszob('" + which + "')");
    steps->release();
    EXPECT_TRUE(steps->finished());
  }

  apptest::DataDir d;
  apptest::Boxes boxes;
};

TEST_F(LetterSettingsForm, BalanceLetterSettingsAreLoadedAndSaved) {
  run("EGY", [](FELSZOBE& f) {
    EXPECT_EQ(f.getTitle(), "Egyenlegközlő levél beállításai");
    EXPECT_EQ(platform::TRIM(f.alair->GetData().textOr()), "Aláíró Neve");
    EXPECT_EQ(platform::TRIM(f.beo->GetData().textOr()), "Vezető programozó") << "the picture's capital";
    EXPECT_EQ(f.xpoz->GetData().numOr(0), 1240);
    EXPECT_EQ(f.ypoz->GetData().numOr(0), 2400);
    EXPECT_FALSE(f.fej->GetData().empty());
    f.setSize({805, 531});
    harness::runUntilIdle();
    apptest::shot(f, "LetterSettingsFormPicture");
    {
      // The envelope heading is shown whole.
      QWidget* heading = f.Static3->widget();
      EXPECT_GE(heading->width(), QFontMetrics(heading->font()).horizontalAdvance(QString::fromStdString(f.Static3->caption())));
    }
    f.fej->SetData(Value("Első sor.\r\n\r\nHarmadik sor."));
    f.lab->SetData(Value("Köszönjük."));
    f.alair->SetData(Value("Kovács Béla"));
    f.beo->SetData(Value("Vezető"));
    f.xpoz->SetData(Value(1100.0));
    f.ypoz->SetData(Value(2500.0));
    f.g_ren->Activate().eval();
  });
  const auto rows = d.rows("szov");
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[4].at("MEMSZOV").textOr(), "Első sor.\r\n\r\nHarmadik sor.");
  EXPECT_EQ(rows[5].at("MEMSZOV").textOr(), "Köszönjük.");
  EXPECT_EQ(platform::TRIM(rows[6].at("ADAT").textOr()), "Kovács Béla");
  EXPECT_EQ(platform::TRIM(rows[7].at("ADAT").textOr()), "Vezető");
  EXPECT_NE(platform::TRIM(rows[2].at("ADAT").textOr()), "Kovács Béla") << "the reminder's records stay";
  const std::string text = ini();
  EXPECT_EQ(sections(text, "Egyen"), 1) << "the upgrade's EGYEN section is the same";
  EXPECT_TRUE(has(text, "xpos=1100")) << text;
  EXPECT_TRUE(has(text, "ypos=2500")) << text;
  const LetterSettings s = readLetterSettings(LetterKind::Balance);
  EXPECT_EQ(s.xpos, 1100);
  EXPECT_EQ(balanceTextLines(s.opening), (std::vector<std::string>{"Első sor.", "", "Harmadik sor."}));
  EXPECT_EQ(readLetterSettings(LetterKind::Reminder).xpos, 1240) << "the reminder's section is apart";
}

TEST_F(LetterSettingsForm, CancelChangesNothingAndTheReminderUsesItsOwnRecords) {
  const auto before = d.files();
  const std::string iniBefore = ini();
  run("FEL", [](FELSZOBE& f) {
    EXPECT_EQ(f.getTitle(), "Felszólitó levél beállításai");
    f.alair->SetData(Value("Senki"));
    f.xpoz->SetData(Value(1.0));
    f.g_meg->Activate().eval();
  });
  EXPECT_EQ(ini(), iniBefore);
  const auto after = d.files();
  EXPECT_EQ(after.at("szov.dbf"), before.at("szov.dbf"));
  run("FEL", [](FELSZOBE& f) {
    f.beo->SetData(Value("Pénzügy"));
    f.g_ren->Activate().eval();
  });
  EXPECT_EQ(platform::TRIM(d.rows("szov")[3].at("ADAT").textOr()), "Pénzügy");
  EXPECT_EQ(sections(ini(), "Level"), 1);
}

// Each text is its own record: one another workstation saved while the form was open is
// asked about; kept, the form shows it and the next save writes both.
TEST_F(LetterSettingsForm, ATextSavedMeanwhileByAnotherWorkstationIsAskedAbout) {
  run("FEL", [this](FELSZOBE& f) {
    f.beo->SetData(Value("Pénzügy"));
    apptest::otherWorkstationChanges("szov", [] { db::DBGOTO(3); },
                                     [] { db::fieldPutByName("ADAT", Value("Másik Aláíró")); });
    boxes.answer(1);  // keep the other's change
    f.g_ren->Activate().eval();
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].substr(0, boxes.texts()[0].find('\r')),
              "A rekordot közben megváltoztatta egy másik munkahely: Aláiró.");
    EXPECT_EQ(platform::TRIM(f.alair->GetData().textOr()), "Másik Aláíró");
    EXPECT_NE(platform::TRIM(d.rows("szov")[3].at("ADAT").textOr()), "Pénzügy") << "nothing written past it";
    f.g_ren->Activate().eval();
  });
  EXPECT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(platform::TRIM(d.rows("szov")[2].at("ADAT").textOr()), "Másik Aláíró");
  EXPECT_EQ(platform::TRIM(d.rows("szov")[3].at("ADAT").textOr()), "Pénzügy");
}

TEST_F(LetterSettingsForm, AShortTextTableIsFilledUpToEightRecordsFirst) {
  d.letterTexts({{{"MEMSZOV", Value::memo("Felszólítás.")}}, {}});
  run("EGY", [](FELSZOBE& f) {
    EXPECT_EQ(f.alair->GetData().textOr().find_first_not_of(' '), std::string::npos) << "empty";
    f.alair->SetData(Value("Új aláíró"));
    f.g_ren->Activate().eval();
  });
  const auto rows = d.rows("szov");
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].at("MEMSZOV").textOr(), "Felszólítás.");
  EXPECT_EQ(platform::TRIM(rows[6].at("ADAT").textOr()), "Új aláíró");
}
