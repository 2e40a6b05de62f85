// The invoice print: fixture invoices printed to the PDF printer and read back with
// pdftotext, the drawing commands of each layout, the amounts, and the invoice texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/invoiceprint/szlaki.h"
#include "appdata.h"
#include "pdftext.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/harness.h"
#include "platform/gui/keys.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/preview/vygpreview.h"
#include "proclib/table/nyit.h"
#include "steps.h"
#include "killedtask.h"
#include "toldfailure.h"
#include "writefault.h"

using platform::Value;
using dorvanw::InvoicePrintSettings;
using namespace dorvanw::invoiceprint;
namespace db = platform::db;
namespace harness = platform::gui::harness;

namespace {

// ---- The invoice texts ---------------------------------------------------------------------

TEST(InvoiceTexts, TagolasGroupsDigits) {
  // One call of TAGOLAS and the text it must give. The length is the width before the separators
  // are added: 1234567 at length 10 comes out 14 characters wide with a separator and 10 with
  // none.
  struct Case {
    double amount;
    int length, decimals;
    // No value and an empty text differ: without a group separator the digits are parted by a dot,
    // while "" leaves them together, as in "   1234567".
    std::optional<std::string> group, decimal;
    std::string expected;
  };
  const std::vector<Case> cases{
      {1234567, 10, 0, {}, {}, "     1.234.567"},
      {-123456, 10, 0, {}, {}, "      -123.456"},
      {1234567, 10, 0, " ", {}, "     1 234 567"},
      {1234567, 10, 0, "", {}, "   1234567"},
      {-5, 8, 0, {}, {}, "         -5"},
      {1234, 8, 0, {}, {}, "      1.234"},
      {1234.5, 11, 2, " ", ",", "          1 234,50"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TAGOLAS(c.amount, c.length, c.decimals, c.group, c.decimal), c.expected) << c.amount;
}

// The three SZBETU results are 12 characters wide: ten places for the number and two for the
// letter with its slash. A blank letter leaves both of those places empty, so 123 stands after
// nine blanks.
TEST(InvoiceTexts, SzbetuSellerNameStatementAndCheckDigit) {
  EXPECT_EQ(SZBETU(123, " "), std::string(9, ' ') + "123");
  EXPECT_EQ(SZBETU(123, "A"), std::string(7, ' ') + "A/123");
  EXPECT_EQ(SZBETU(1234567890, "B"), "B/1234567890");

  // A seller name and the two lines it is cut into.
  struct Split {
    std::string name, first, second;
  };
  // Cuts fall between words: 24 characters without a blank stay on one line, and the 25 of the
  // third row break after the blank at 21. A first word of 26 letters leaves the first line empty
  // and the whole name goes to the second. The two-letter words of the last row break after the
  // fifth, at character 15, although more would fit in 24.
  const std::vector<Split> splits{
      {"Abcdefghij Abcdefghij Abcd", "Abcdefghij Abcdefghij ", "Abcd"},  // 26 characters
      {"123456789012345678901234", "123456789012345678901234", ""},
      {"12345678901234567890 abcd", "12345678901234567890 ", "abcd"},
      {"Abcd Efgh Ijklm Nopqr Stuvwxy Abcd Efg Hijkl", "Abcd Efgh Ijklm Nopqr ", "Stuvwxy Abcd Efg Hijkl"},
      {"Abcdefghijklmnopqrstuvwxyz Kft", "", "Abcdefghijklmnopqrstuvwxyz Kft"},
      {"ab cd ef gh ij kl mn op qr", "ab cd ef gh ij ", "kl mn op qr"},
  };
  for (const auto& s : splits) {
    const auto r = splitSellerName(s.name);
    // The first line is compared without its closing blanks, the second exactly, so a blank
    // carried over to the start of the second line would fail here.
    EXPECT_EQ(platform::TRIM(r[0]), platform::TRIM(s.first)) << s.name;
    EXPECT_EQ(r[1], s.second) << s.name;
  }

  // Without the tax flag there is no statement at all; with it the number of lines depends on the
  // layout, five for A and six for M. The last line, index 5, is thus there to be read for L but
  // would not be for A.
  EXPECT_TRUE(FADOSZOV(false, "N").empty());
  EXPECT_EQ(FADOSZOV(true, "A").size(), 5u);
  EXPECT_EQ(FADOSZOV(true, "A")[0], "Ezen számla befogadója igazolja,  hogy a számla befogadásával egy időben");
  ASSERT_EQ(FADOSZOV(true, "M").size(), 6u);
  EXPECT_EQ(FADOSZOV(true, "L")[5], "1995. évi 117. tv. 75. par. (6) bek. előírásának megfelelően.");

  // The digit is the Luhn check digit: from the right every second digit is doubled. For 45600012
  // that is 4+1+0+0+0+6+1+4 = 16, and 4 more makes 20.
  EXPECT_EQ(payerCheckDigit("45600012"), '4');
  // The letter adds nothing but keeps its place in the doubling: 4+1+0+0+0+7 = 12, so the digit is
  // 8. Were it left out, the 7 would be doubled and the digit would be 0.
  EXPECT_EQ(payerCheckDigit("7A0012"), '8');
  EXPECT_EQ(payerCheckDigit("  7992739871 "), '3') << "the trimmed identifier";

  EXPECT_TRUE(SZLAREKLAM().empty());
  EXPECT_EQ(SZLAREKLAMQ(), std::vector<std::string>(4));
  // An empty answer for a language code means there is no second-language text to print, which is
  // why the English invoice further down reads as the Hungarian one.
  EXPECT_EQ(NYELV("ANG", "KSZ11"), "");
}

// ---- Printing fixture invoices -------------------------------------------------------------

using apptest::pdfText;
using apptest::readFile;
using apptest::squeezed;

// What one print left behind, copied out of the list before it is finished, so that a test can
// look at it after the tables are closed.
struct Printed {
  std::string text;                // the PDF's text, blanks squeezed
  int pages = 0;
  std::vector<std::string> lines;  // the command lines of the last page
  // The texts of the last page with the x (without the margin) and y where they are drawn
  // and the x where their ink ends, measured in the font each was drawn in; blanks at
  // either end take no room.
  struct Drawn {
    double x, y, end;
    std::string text;
  };
  std::vector<Drawn> drawn;
  // What SZLAKI returns: the net total, the gross total in hundredths and the amount payable in
  // whole units. For the three-rate invoice these are 1615, 1890.76 and 1891.
  std::array<double, 3> result{};
  // Kept so that a test can see what the call wrote back: the fragment names of the block mode and
  // the settings after the call.
  InvoicePrintTask task;
};

// The fixture of the printed invoices. A test first stores a header and items with head() and
// d.invoiceItem(), then calls print(), which opens the tables, draws through SZLAKI, finishes the
// PDF, reads it back and closes the tables, so print() can be called again in the same test.
class InvoicePrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::ensureApplication();
    // The folder is a setting of the whole process, so TearDown takes it back; otherwise later
    // tests would print into a directory of this test.
    platform::print::setPdfFolder(d.base() + "pdf/");
    // The program name and version end up in the closing line of the invoice, "DorvanW v1.0
    // programjával", which the first test looks for.
    platform::setPub("pub_rendsz", Value("DorvanW"));
    platform::setPub("pub_ver", Value("v1.0"));
    // Public variables outlive a test, and later ones set this flag and the two cheque offsets to
    // other values. Setting them here keeps the result independent of the order in which the tests
    // run.
    platform::setPub("pub_jogelod", Value(false));
    platform::setPub("pub_cseb", Value(0.0));
    platform::setPub("pub_csea", Value(0.0));
    // The plain edition's texts (a test before may have left another edition set).
    platform::setPub("p_valtozat", Value(""));
    // The stored forms differ from the printed ones: the name is broken over two lines after
    // "Minta Község", the tax number appears as 15411111-2-13 and the account in groups of eight
    // after HU.
    d.company("Minta Község Önkormányzata Konyha", "7100", "Szekszárd", "Béla tér 1.", "15411111213", "OTP Bank",
              "117460001234567800000000");
    // The rate codes 1 to 3 are the ones the items refer to. Code 9 is used by a test as an
    // unknown rate, so it must not be added here.
    d.vatRate("1", 1, "27%", "27%-os ÁFA", 27);
    d.vatRate("2", 2, "5%", "5%-os ÁFA", 5);
    d.vatRate("3", 3, "AAM", "Alanyi adómentes", 0);
    d.addressee("00012", "Kiss Anna", "7100", "Szekszárd", "Fő utca 1.");
    d.paymentMode("1", "Készpénz", 0);
  }
  // TearDown runs before the member d is destroyed, so the tables are closed while their directory
  // still stands.
  void TearDown() override {
    db::DBCLOSEALL();
    platform::print::setPdfFolder("");
  }

  // An invoice header with serial 1 of 2024, number 456, addressee 00012.
  void head(apptest::Row extra = {}) {
    // The serial (1) finds the record, the number (456) is what gets printed, as 456/2024. EPART
    // and EKAZON hold the same addressee here so that a test can change one of them alone.
    apptest::Row r{{"ESORSZ", Value(1)},
                   {"EPER", Value("2024")},
                   {"ESZLASZ", Value(456)},
                   {"EPART", Value("00012")},
                   {"EKAZON", Value("00012")},
                   {"EFM", Value("1")},
                   {"ETDAT", Value(apptest::ymd(2024, 3, 31))},
                   {"ESZDAT", Value(apptest::ymd(2024, 4, 2))},
                   {"EFIHAT", Value(apptest::ymd(2024, 4, 10))},
                   {"ESZOVEG1", Value("Márciusi étkezés")}};
    // A field given by the test replaces the default of the same name, and a new one is added, so
    // a test names just what differs.
    for (auto& [k, v] : extra) r[k] = v;
    d.add("szlafej", {r});
  }
  // Three rates: 27% 1000 net, 5% two lines, exempt one.
  void threeRates() {
    // The arguments end in quantity, unit price and gross: 10 x 100 is 1000 net, and the stored
    // gross of 1270 leaves 270 of VAT.
    d.invoiceItem(1, "2024", 1, "1", 1, "Ebéd felnőtt", 10, 100, 1270);
    // The amounts are chosen for rounding: 3 x 33.33 is 99.99 and is shown as 100. The next item,
    // 1.5 x 10.01 = 15.015 with a gross of 15.76, leaves 0.76 of VAT that must survive in the
    // totals.
    d.invoiceItem(1, "2024", 2, "2", 2, "Ebéd gyermek", 3, 33.33, 105);
    d.invoiceItem(1, "2024", 3, "2", 2, "Tízórai", 1.5, 10.01, 15.76);
    d.invoiceItem(1, "2024", 4, "3", 3, "Szociális étkezés", 2, 250, 500);
  }

  // The settings of a plain portrait invoice, set here in full instead of being read from the data
  // directory, so a test depends on the layout letter it gives and on nothing stored.
  static InvoicePrintSettings settings(const std::string& layout) {
    InvoicePrintSettings s;
    s.pub_szkep = layout;
    s.pub_szfm = 0;
    // Layout W takes the room of its cheque from this limit during the call, and its test checks
    // that 100 stands here again afterwards.
    s.pub_szam = 100;
    s.pub_szpn = false;
    s.pub_szpa = true;
    s.pub_szvaz = true;
    s.pub_mtiz = 0;
    s.pub_etiz = 2;
    // With this off a forint invoice has no VAT table in forints; layout S prints one all the
    // same.
    s.pub_ftbl = false;
    s.pub_devbl = true;
    s.pub_vtep = "";
    return s;
  }

  // The choices of one print. The defaults give an original invoice in layout N, printed straight
  // to the list without a copy's note.
  struct Run {
    // The kind picks the title, as the cases of TitlesByKindCopyAndSettlement show: 1 is an
    // invoice, 3 a correcting one, 4 a cancelled one, 6 a sample and 8 a storno.
    int kind = 1;
    bool copy = false;
    bool negate = false;
    std::string note;
    // When settings are given their own layout letter counts and the layout member below is not
    // looked at.
    std::optional<InvoicePrintSettings> settings;
    std::string layout = "N";
    // Above zero the note member is not used: the notes read "1./2 példány" and so on, and are
    // printed by print() itself.
    int copies = 0;  // block mode with this many copies
    bool szovOpen = false;  // the stored texts already open, on its first record
  };

  // Opens the tables as the invoice tasks do, szlafej on invoice serial 1 of 2024.
  static void openTables() {
    kerno::NYIT(Value(0), "szlafej");
    // The first order is sought by the serial padded to ten places followed by the year, so the
    // key must be built with STR(1, 10); a bare "12024" would find nothing.
    db::DBSETORDER(1);
    EXPECT_TRUE(db::DBSEEK(Value(platform::STR(1, 10) + "2024")));
    kerno::NYIT(Value(0), "szlatet");
    db::DBSETORDER(2);
    kerno::NYIT(Value(0), "szamla", false, std::string("part"));
    for (const char* t : {"cnev", "otp_cnev", "afa", "fizmod"}) kerno::NYIT(Value(0), t);
  }
  // An invoice list on the PDF printer, without the list's own page header and footer;
  // shown in the preview or printed at its end.
  static std::shared_ptr<kerno::MyPreview> startList(bool landscape, bool show) {
    // The list prints to a PDF file whose name comes back in lastOutput. Its own header, rule and
    // footer are off because the invoice draws its page frame itself, and they would be mixed into
    // the text the tests read.
    kerno::GralistArgs a;
    a.printer = std::string(platform::print::kPdfPrinterName);
    a.title = std::string("Számla");
    a.header = a.rule = a.footer = false;
    a.saveMode = 0;
    a.show = show;
    if (show) a.printMode = 0;
    a.landscape = landscape;
    return kerno::GRALIST(a);
  }

  // Prints invoice serial 1.
  Printed print(const Run& run) {
    // The steps depend on each other: the tables are opened and the list started before the fonts
    // are made from that list, SZLAKI needs all three, the drawing commands are read while the
    // list still lives, and the PDF can be read after GRALISTVEG has written it.
    Printed out;
    openTables();
    // The stored texts are opened by the test itself to see that a table the caller had open stays
    // open; in the other case SZLAKI must close what it opened.
    if (run.szovOpen) {
      kerno::NYIT(Value(0), "szov");
      db::DBGOTOP();
    }
    // The selected area is noted after the last open, so the check after the print compares with
    // exactly what SZLAKI was called with.
    const int before = db::SELECT();
    out.task.settings = run.settings.value_or(settings(run.layout));
    const std::string layout = out.task.settings.pub_szkep.value_or("");
    // Layouts T and U are the landscape ones.
    auto list = startList(layout == "T" || layout == "U", false);
    // A plain ASSERT cannot stand in a function that returns a value, so the missing list is
    // reported here and the half-filled result is returned.
    EXPECT_TRUE(list);
    if (!list) return out;
    out.task.fonts = makeInvoiceFonts(*list);
    const bool block = run.copies > 0;
    auto note = [&](int i) { return std::to_string(i) + "./" + std::to_string(run.copies) + " példány"; };
    // In block mode the note is left empty, since one drawn here would be part of the fragment and
    // come back on the pages of the other copies.
    out.result = SZLAKI(out.task, 1, run.kind, run.negate, block ? std::string() : run.note, block, run.copy, *list);
    if (block) {
      // The copies as the issuing task makes them: the first copy's note on its last page,
      // then every fragment again with the next copy's note.
      list->blockend();
      // The last fragment is selected again because the first copy's note belongs on the page
      // SZLAKI drew last. pld_ypos is the height kept for that note, so ypos is set to it before
      // the note is printed.
      list->block(out.task.finev.back());
      list->ypos = out.task.pld_ypos;
      list->print(note(1), std::nullopt, std::nullopt, out.task.fonts.Ffej, 300);
      for (int c = 2; c <= run.copies; ++c)
        for (const std::string& name : out.task.finev) {
          // Each replayed fragment starts a page of its own. One fragment and two copies therefore
          // give two pages.
          list->fejlec();
          list->block(name);
          list->ypos = out.task.pld_ypos;
          list->print(note(c), std::nullopt, std::nullopt, out.task.fonts.Ffej, 300);
        }
    }
    // Taken before GRALISTVEG finishes the list; measured() also needs the list's fonts to find
    // the widths.
    out.lines = list->ptmb;
    out.drawn = measured(*list);
    EXPECT_EQ(db::SELECT(), before) << "the caller's table is selected again";
    EXPECT_EQ(db::SELECT("szov") > 0, run.szovOpen) << "the stored texts are closed only when the print opened them";
    if (run.szovOpen) {
      db::DBSELECTAREA("szov");
      // print() put the table on its first record, and the print leaves it on the second, so a
      // test that sets szovOpen needs at least two stored texts.
      EXPECT_EQ(db::RECNO(), 2);
      db::DBSELECTAREA(before);
    }
    const auto done = kerno::GRALISTVEG(list);
    EXPECT_TRUE(done[1]) << "printed";
    const std::string raw = pdfText(list->lastOutput);
    // pdftotext closes a page with a form feed, so their number is the number of pages.
    for (char c : raw) out.pages += c == '\f' ? 1 : 0;
    out.text = squeezed(raw);
    // The tests add and clear records between two prints, and clearing opens a table for itself
    // alone, so nothing may stay open here.
    db::DBCLOSEALL();
    return out;
  }

  // Goes through the drawing commands in their order, following the font changes, and measures
  // each text with the font in force at that point. The result is in the same order as the
  // drawing, which the test of the long names relies on.
  static std::vector<Printed::Drawn> measured(kerno::MyPreview& list) {
    std::vector<Printed::Drawn> out;
    // The loop runs over a copy, so whatever setfont does to the list cannot disturb it.
    const std::vector<std::string> lines = list.ptmb;
    for (const auto& l : lines) {
      if (platform::LEFT(l, 4) == "FOVA") list.setfont(static_cast<int>(platform::valNumber(platform::SUBSTR(l, 5))));
      // A text command holds its x in columns 5 to 9, its y in 10 to 14 and the text from column
      // 15 on. The x includes a margin of 100, which is taken off below.
      if (platform::LEFT(l, 4) != "SZOV") continue;
      const std::string text = platform::SUBSTR(l, 15);
      const std::string ink = platform::ALLTRIM(text);
      if (ink.empty()) continue;
      const double x = platform::valNumber(platform::SUBSTR(l, 5, 5)) - 100;
      // The blanks before the first visible character are measured and added to x. AT counts from
      // 1, so for "  27%" it gives 3 and the two blanks before it are measured.
      const double lead = list.grahossz(platform::LEFT(text, platform::AT(ink, text) - 1));
      out.push_back({x + lead, platform::valNumber(platform::SUBSTR(l, 10, 5)), x + lead + list.grahossz(ink), ink});
    }
    return out;
  }

  // The x (without the margin) and y of the first text command holding text; -1s when none.
  static std::array<double, 2> posOf(const std::vector<std::string>& lines, const std::string& text) {
    // Closing blanks are dropped but leading ones are not, so a text padded on the left is found
    // only when it is sought with its blanks.
    for (const auto& l : lines)
      if (platform::LEFT(l, 4) == "SZOV" && platform::TRIM(platform::SUBSTR(l, 15)) == text)
        return {platform::valNumber(platform::SUBSTR(l, 5, 5)) - 100,
                platform::valNumber(platform::SUBSTR(l, 10, 5))};
    return {-1, -1};
  }
  static double xOf(const std::vector<std::string>& lines, const std::string& text) { return posOf(lines, text)[0]; }

  apptest::DataDir d;
};

TEST_F(InvoicePrinting, ThreeRatesPrintHeaderItemsSummariesTotalsAndWords) {
  head();
  threeRates();
  const Printed p = print({});
  EXPECT_EQ(p.pages, 1);
  for (const char* t : {"SZÁMLA", "Minta Község", "Önkormányzata Konyha", "7100 Szekszárd", "Béla tér 1.",
                        "15411111-2-13", "OTP Bank", "HU 11746000-12345678-00000000", "Vevő:", "Kiss Anna",
                        "Fő utca 1.", "Ügyfél azon: 00012", "Azonosító: 00012", "1. LAP", "Fizetés módja:",
                        "Teljesítés dátuma:", "Számla dátuma:", "Fizetési határidő:", "Számla száma:", "Készpénz",
                        "2024.03.31", "2024.04.02", "2024.04.10", "456/2024", "Megj. : Márciusi étkezés",
                        "VT/SZJ/TESZOR", "Áru/szolgáltatás", "Ebéd felnőtt", "Ebéd gyermek", "Tízórai",
                        "Szociális étkezés", "27%-os ÁFA adóalapja és adója:", "5%-os ÁFA adóalapja és adója:",
                        "Alanyi adómentes adóalapja és adója:", "Összes adóalap és adó:", "Fizetendő:",
                        "Készült az TAVO Szoftverház Kft DorvanW v1.0 programjával."})
    EXPECT_NE(p.text.find(t), std::string::npos) << t;
  // Items: 10 x 100 = 1000; 3 x 33.33 = 99.99 -> 100; 1.5 x 10.01 = 15.015 -> 15; 2 x 250 = 500.
  EXPECT_NE(p.text.find("1000.- 270.- 1270.-"), std::string::npos) << "27% item and its run";
  EXPECT_NE(p.text.find("100.- 5.- 105.-"), std::string::npos) << "the 5% item of 99.99";
  EXPECT_NE(p.text.find("15.- 1.- 16.-"), std::string::npos) << "VAT of 0.76 and gross of 15.76 shown whole";
  // The run adds its items before rounding: net 100 + 15 = 115, VAT 5 + 0.76 = 5.76 shown as 6,
  // gross 105 + 15.76 = 120.76 shown as 121.
  EXPECT_NE(p.text.find("5%-os ÁFA adóalapja és adója: 115.- 6.- 121.-"), std::string::npos);
  // Net 1000 + 115 + 500 = 1615, VAT 270 + 5.76 = 275.76 shown as 276, gross 1890.76 shown as
  // 1891.
  EXPECT_NE(p.text.find("Összes adóalap és adó: 1615.- 276.- 1891.-"), std::string::npos);
  EXPECT_NE(p.text.find("Fizetendő: 1891.-"), std::string::npos);
  EXPECT_NE(p.text.find("(azaz, EGYEZER-NYOLCSZÁZKILENCVENEGY forint )"), std::string::npos);
  EXPECT_EQ(p.result, (std::array<double, 3>{1615, 1890.76, 1891})) << "the gross summed in exact hundredths";
  EXPECT_EQ(p.text.find("ÁFA analitika"), std::string::npos) << "forint invoice without pub_ftbl";
}

TEST_F(InvoicePrinting, ReverseChargePrintsNetsOnlyAndTheStatement) {
  head({{"FORDIT", Value(true)}});
  // The stored gross of 1270 contains VAT on purpose: under reverse charge the three totals must
  // come from the net, 4 x 250 = 1000.
  d.invoiceItem(1, "2024", 1, "1", 1, "Ebéd", 4, 250, 1270);
  const Printed p = print({});
  EXPECT_NE(p.text.find("27%-os ÁFA adóalapja: 1000.-"), std::string::npos);
  EXPECT_NE(p.text.find("Összes adóalap: 1000.-"), std::string::npos);
  EXPECT_NE(p.text.find("az adó megfizetésére a vevő kötelezett"), std::string::npos);
  EXPECT_EQ(p.text.find("Áfa összeg"), std::string::npos) << "no VAT head";
  EXPECT_EQ(p.result, (std::array<double, 3>{1000, 1000, 1000}));
}

TEST_F(InvoicePrinting, ALanguageCodePrintsTheHungarianTextsAlone) {
  head({{"ENYELV", Value("ANG")}});
  threeRates();
  const Printed p = print({});
  for (const char* t : {"27%-os ÁFA adóalapja és adója: 1000.- 270.- 1270.-", "Összes adóalap és adó: 1615.- 276.- 1891.-",
                        "Fizetendő: 1891.-", "Vevő:"})
    EXPECT_NE(p.text.find(t), std::string::npos) << t;
  // A bracket followed by a blank would open a second-language text. The amount in words does not
  // disturb this search, as its bracket is followed at once by "azaz".
  EXPECT_EQ(p.text.find("( "), std::string::npos) << "no second-language text";
  EXPECT_EQ(p.result, (std::array<double, 3>{1615, 1890.76, 1891}));
}

TEST_F(InvoicePrinting, NegatedAndStornoAmountsCarryTheirSign) {
  {
    SCOPED_TRACE("negate flag: the unit price stays, the amounts turn, no words");
    head();
    d.invoiceItem(1, "2024", 1, "1", 1, "Ebéd", 10, 100, 1270);
    // print() expects the stored texts to end on record 2, so two rows are added where the data
    // directory has fewer.
    if (d.rows("szov").size() < 2) d.add("szov", {{{"ADAT", Value("első")}}, {{"ADAT", Value("második")}}});
    Run r;
    r.negate = true;
    r.szovOpen = true;
    const Printed p = print(r);
    EXPECT_NE(p.text.find("Ebéd 27% db 10 100.00 -1000.- -270.- -1270.-"), std::string::npos);
    EXPECT_NE(p.text.find("Fizetendő: -1270.-"), std::string::npos);
    EXPECT_EQ(p.text.find("(azaz,"), std::string::npos);
    EXPECT_EQ(p.result, (std::array<double, 3>{-1000, -1270, -1270}));
  }
  db::DBCLOSEALL();
  // The second half stores an invoice with the same serial and year, so the first one is removed.
  // Emptying a table needs it opened exclusively, hence the third argument.
  for (const char* t : {"szlafej", "szlatet"}) {
    kerno::NYIT(Value(0), t, true);
    db::DBZAP();
    db::DBCLOSEALL();
  }
  {
    SCOPED_TRACE("storno: stored negative, printed as stored, the words with the sign");
    head();
    d.invoiceItem(1, "2024", 1, "1", 1, "Ebéd", 10, -100, -1270);
    Run r;
    r.kind = 8;
    const Printed p = print(r);
    EXPECT_NE(p.text.find("Ebéd 27% db 10 -100.00 -1000.- -270.- -1270.-"), std::string::npos);
    EXPECT_NE(p.text.find("(azaz, MÍNUSZ EGYEZER-KETTŐSZÁZHETVEN forint )"), std::string::npos);
  }
}

TEST_F(InvoicePrinting, ARunWithoutARateIsNamedByNothing) {
  head({{"ESZOVEG1", Value("")}});
  d.invoiceItem(1, "2024", 1, "3", 3, "Szociális étkezés", 2, 250, 500);
  // Code 9 has no row among the rates SetUp makes, so the lookup for this run fails right after
  // one that succeeded.
  d.invoiceItem(1, "2024", 2, "9", 9, "Ismeretlen", 1, 100, 100);
  const Printed p = print({});
  std::size_t named = 0;
  for (std::size_t at = 0; (at = p.text.find("Alanyi adómentes adóalapja", at)) != std::string::npos; ++at) ++named;
  EXPECT_EQ(named, 1u) << "the unknown code's run does not borrow the rate before it";
  const std::size_t line = p.text.find("adóalapja és adója: 100.- 0.- 100.-");
  ASSERT_NE(line, std::string::npos);
  // When the line is the first of the text rfind finds nothing, and npos + 1 wraps round to 0, the
  // start of the text.
  const std::size_t start = p.text.rfind('\n', line) + 1;
  EXPECT_EQ(platform::ALLTRIM(p.text.substr(start, line - start)), "") << "an empty name before the label";
}

TEST_F(InvoicePrinting, DeductionLowersTheAmountPayable) {
  head({{"EFORSZ", Value(16)}});
  d.invoiceItem(1, "2024", 1, "1", 1, "Ebéd", 100, 100, 12700);
  const Printed p = print({});
  EXPECT_NE(p.text.find("Számla értéke (adóalap és adó): 10000.- 2700.- 12700.-"), std::string::npos);
  // The 16 percent is taken from the net, not the gross: 10000 x 0.16 = 1600, and 12700 - 1600 =
  // 11100 is left to pay.
  EXPECT_NE(p.text.find("Tájékoztató: adó 16 %: -1600"), std::string::npos);
  EXPECT_NE(p.text.find("Fizetendő: 11100.-"), std::string::npos);
  EXPECT_NE(p.text.find("TIZENEGYEZER-EGYSZÁZ forint"), std::string::npos);
  EXPECT_NE(p.text.find("A számla kibocsájtója kijelenti"), std::string::npos) << "tax statement";
  EXPECT_EQ(p.result[2], 11100);
}

TEST_F(InvoicePrinting, CurrencyInvoiceGetsTheForintBlockAtItsRate) {
  head({{"EDEVN", Value("EUR")}, {"EARF", Value(312.5)}});
  d.invoiceItem(1, "2024", 1, "1", 1, "Ebéd", 1, 12.34, 15.67);
  d.invoiceItem(1, "2024", 2, "2", 2, "Reggeli", 1, 10, 10.5);
  const Printed p = print({});
  // The gross is 15.67 + 10.50 = 26.17, payable as 26 whole units.
  EXPECT_NE(p.text.find("Fizetendő: EUR 26.-"), std::string::npos);
  EXPECT_NE(p.text.find("EUR )"), std::string::npos) << "the words end in the currency";
  EXPECT_NE(p.text.find("ÁFA analitika (forint) (árfolyam: 312.5000 )"), std::string::npos);
  // Run nets are whole units (12 and 10): 12 x 312.5 = 3750, 10 x 312.5 = 3125.
  EXPECT_NE(p.text.find("ÁFA alap 3750 3125 6875"), std::string::npos);
  // VAT 3.67 x 312.5 = 1146.875 -> 1147; 0.5 x 312.5 = 156.25 -> 156.
  EXPECT_NE(p.text.find("ÁFA érték 1147 156 1303"), std::string::npos);
}

TEST_F(InvoicePrinting, TitlesByKindCopyAndSettlement) {
  struct Case {
    int kind;
    bool copy;
    std::string elbiz, title;
  };
  const std::vector<Case> cases{
      {1, false, "", "S Z Á M L A"},
      {1, true, "", "S Z Á M L A M Á S O L A T"},
      {2, false, "1", "E L Ő L E G ELSZÁMOLÁSI BIZONYLAT"},
      {3, false, "", "HELYESBÍTŐ S Z Á M L A"},
      {4, false, "", "S Z T O R N Ó Z O T T S Z Á M L A M Á S O L A T"},
      {6, false, "1", "M I N T A"},
      {8, false, "", "SZÁMLÁVAL EGY TEKINTET ALÁ TARTOZÓ OKIRAT (SZTORNÓ SZÁMLA)"},
      {8, true, "", "S Z T O R N Ó S Z Á M L A M Á S O L A T"},
  };
  // The items stay for all the cases; just the header is emptied and stored again, under the same
  // serial, so the items keep belonging to it.
  threeRates();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    db::DBCLOSEALL();
    kerno::NYIT(Value(0), "szlafej", true);
    db::DBZAP();
    db::DBCLOSEALL();
    head({{"EELBIZ", Value(c.elbiz)}});
    Run r;
    r.kind = c.kind;
    r.copy = c.copy;
    const Printed p = print(r);
    // The letter-spaced titles come back from the PDF without their spacing.
    EXPECT_NE(platform::STRTRAN(p.text, " ", "").find(platform::STRTRAN(c.title, " ", "")), std::string::npos);
    // A header marked as a settlement has a document number instead of an invoice number, whatever
    // the kind, so the sample of kind 6 shows it too.
    if (c.elbiz == "1") {
      EXPECT_NE(p.text.find("Bizonylatszám:"), std::string::npos);
    }
    if (c.kind == 6 || c.kind == 8) {
      // The pictures leave no text in the PDF, so the mark is looked for among the drawing
      // commands, by the name of its file.
      const bool mark = std::any_of(p.lines.begin(), p.lines.end(), [](const std::string& l) {
        return platform::LEFT(l, 4) == "BMPF" &&
               (l.find("minta.bmp") != std::string::npos || l.find("sztorno.bmp") != std::string::npos);
      });
      EXPECT_TRUE(mark) << "the seeded mark is drawn";
    }
  }
}

TEST_F(InvoicePrinting, AdvanceReferencePredecessorAndMissingAddressee) {
  // EPART alone points to nobody while EKAZON still holds 00012, so a name looked up by the wrong
  // field would print Kiss Anna and fail below.
  head({{"ELOLEGSZ", Value(45)}, {"ELOJEL", Value("3")}, {"EPART", Value("99999")}});
  threeRates();
  // The period ends on 2 April, the very date of the invoice, so the last day counts as part of
  // it.
  d.add("cnevelod", {{{"JTOL", Value(apptest::ymd(2024, 1, 1))},
                      {"JIG", Value(apptest::ymd(2024, 4, 2))},
                      {"JCEGNEV", Value("Régi Konyha Kft")},
                      {"JIRSZ", Value("7000")},
                      {"JVAROS", Value("Sárbogárd")}}});
  platform::setPub("pub_jogelod", Value(true));
  const Printed p = print({});
  EXPECT_NE(p.text.find("Előleg számla száma: 45/2024"), std::string::npos);
  EXPECT_NE(p.text.find("Régi Konyha Kft"), std::string::npos) << "the predecessor on the issue date";
  EXPECT_EQ(p.text.find("Minta Község"), std::string::npos);
  EXPECT_EQ(p.text.find("Kiss Anna"), std::string::npos) << "an unknown addressee prints blank";
  EXPECT_NE(p.text.find("Vevő:"), std::string::npos);
}

TEST_F(InvoicePrinting, ThreePagesCarryContinuationNotesAndPageNumbers) {
  head();
  for (int i = 1; i <= 70; ++i)
    d.invoiceItem(1, "2024", i, i <= 40 ? "1" : "2", i <= 40 ? 1 : 2, "Étkezés " + std::to_string(i), 1, 100,
                  i <= 40 ? 127 : 105);
  const Printed p = print({});
  EXPECT_EQ(p.pages, 3);
  std::size_t notes = 0;
  for (std::size_t at = 0; (at = p.text.find("Folytatás a következő lapon.", at)) != std::string::npos; ++at) ++notes;
  // The last page has no continuation note, so three pages hold two.
  EXPECT_EQ(notes, 2u);
  for (const char* t : {"1. LAP", "2. LAP", "3. LAP", "Étkezés 70"}) EXPECT_NE(p.text.find(t), std::string::npos) << t;
  // Net 70 x 100 = 7000; gross 40 x 127 + 30 x 105 = 5080 + 3150 = 8230.
  EXPECT_EQ(p.result, (std::array<double, 3>{7000, 8230, 8230}));
}

TEST_F(InvoicePrinting, BlockModeReplaysEveryPageWithEachCopysNote) {
  head({{"ESZLASZ", Value(20315)}});
  threeRates();
  Run r;
  r.copies = 2;
  const Printed p = print(r);
  ASSERT_EQ(p.task.finev.size(), 1u);
  EXPECT_EQ(platform::sys::FILE(p.task.finev[0] + ".dbf"), true) << "the fragment is a scratch file";
  // The 0315 in the name is the end of the invoice number, 20315.
  EXPECT_EQ(p.task.finev[0], platform::sys::scratchDirectory() + "work031501");
  EXPECT_EQ(p.pages, 2);
  EXPECT_NE(p.text.find("1./2 példány"), std::string::npos);
  EXPECT_NE(p.text.find("2./2 példány"), std::string::npos);
  // The first form feed ends page one, so what follows is the second copy alone.
  const auto second = p.text.substr(p.text.find('\f'));
  EXPECT_NE(second.find("Ebéd felnőtt"), std::string::npos) << "the replayed copy holds the items";
}

TEST_F(InvoicePrinting, LayoutsPlaceTheirColumns) {
  head();
  threeRates();
  // A layout letter with the item name's column head as that layout words it, and the x, without
  // the margin, where the head and an item's name are drawn.
  struct Case {
    std::string layout, head;
    double headX, nameX;
  };
  const std::vector<Case> cases{
      {"L", "Áru/szolgáltatás", 300, 170}, {"M", "Áru/szolgáltatás", 300, 250}, {"N", "Áru/szolgáltatás", 300, 170},
      {"O", "Áru/szolg.", 150, 100},       {"P", "Áru/szolgáltatás", 300, 250}, {"Q", "Áru/szolgáltatás", 300, 250},
      {"R", "Áru/szolgáltatás", 300, 250}, {"S", "Áru/szolgáltatás", 200, 190}, {"T", "Áru/szolgáltatás", 250, 250},
      {"U", "Aru/szolgáltatás", 250, 250}, {"V", "Áru/szolgáltatás", 300, 250}, {"W", "Áru/szolgáltatás", 300, 250},
      {"X", "Áru/szolgáltatás", 300, 170}, {"Y", "Áru/szolgáltatás", 200, 170},
      // An empty code passes every group test, so it takes each first group branch; a letter
      // outside the codes takes every default.
      {"", "Áru/szolgáltatás", 250, 250},  {"A", "Áru/szolgáltatás", 300, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("layout " + c.layout);
    Run r;
    r.layout = c.layout;
    const Printed p = print(r);
    EXPECT_EQ(xOf(p.lines, c.head), c.headX);
    EXPECT_EQ(xOf(p.lines, "Ebéd felnőtt"), c.nameX);
    const bool noSummary = c.layout == "S";
    EXPECT_EQ(p.text.find("adóalapja és adója") == std::string::npos, noSummary);
    // These layouts call the total the value of the invoice, and the empty code falls in with them
    // because it takes the first branch of each group test.
    const bool ttuv = c.layout == "T" || c.layout == "U" || c.layout == "V" || c.layout.empty();
    EXPECT_NE(p.text.find(ttuv ? "Számla értéke:" : "Fizetendő:"), std::string::npos);
    if (c.layout == "O") {
      EXPECT_NE(p.text.find("1.891,-"), std::string::npos);
    }
    if (c.layout == "R") {
      EXPECT_NE(p.text.find("1 891"), std::string::npos);
    }
    if (c.layout == "V") {
      EXPECT_NE(p.text.find("2024.04.10**"), std::string::npos);
    }
    if (c.layout == "U") {
      EXPECT_NE(p.text.find("Vevo:"), std::string::npos);
    }
    if (c.layout == "A") {
      EXPECT_EQ(p.text.find("Vevő:"), std::string::npos) << "no party blocks";
    }
    if (c.layout == "S") {
      EXPECT_NE(p.text.find("ÁFA analitika (forint)"), std::string::npos) << "always in S";
    }
  }
}

// The column heads of every layout stand apart: no two heads drawn on one line overlap, each
// head fitting its own column (in two lines where its words do not fit in one), and every
// word of them is printed.
TEST_F(InvoicePrinting, TheColumnHeadsOfEveryLayoutDoNotOverlap) {
  head();
  threeRates();
  // The letters are the real layout codes; the empty code and A of the test above are left out.
  for (const char letter : std::string("LMNOPQRSTUVWXY")) {
    const std::string layout(1, letter);
    SCOPED_TRACE("layout " + layout);
    Run r;
    r.layout = layout;
    const Printed p = print(r);
    // The heads lie between the remark's line and the first item's.
    const auto yOf = [&p](const std::string& text) {
      for (const Printed::Drawn& t : p.drawn)
        if (t.text == text) return t.y;
      // The lambda returns a number, so a missing text is reported without leaving the test; the 0
      // then lets the checks below run on.
      ADD_FAILURE() << text << " not drawn";
      return 0.0;
    };
    const double top = yOf("Márciusi étkezés"), bottom = yOf("Ebéd felnőtt");
    std::vector<const Printed::Drawn*> heads;
    std::string words;
    // The product is negative just when the y lies strictly between the two lines, whichever way y
    // grows, so the remark and the first item themselves are not taken.
    for (const Printed::Drawn& t : p.drawn)
      if ((t.y - top) * (t.y - bottom) < 0) {
        heads.push_back(&t);
        words += " " + t.text;
      }
    // Parts of words are sought, as a head may be broken over two lines or shortened in some
    // layouts.
    for (const char* word : {"Menny", "Nettó", "érték", "összeg", "Bruttó", "%"})
      EXPECT_NE(words.find(word), std::string::npos) << word << " in" << words;
    for (std::size_t i = 0; i < heads.size(); ++i)
      for (std::size_t j = i + 1; j < heads.size(); ++j) {
        const Printed::Drawn &a = *heads[i], &b = *heads[j];
        // Texts less than one unit apart in height count as standing on one line. Heads that just
        // touch are accepted.
        if (std::abs(a.y - b.y) < 1) {
          EXPECT_TRUE(a.end <= b.x || b.end <= a.x)
              << "\"" << a.text << "\" (" << a.x << " to " << a.end << ") over \"" << b.text << "\" (" << b.x
              << " to " << b.end << ")";
        }
      }
  }
}

TEST_F(InvoicePrinting, ALongItemNameWrapsWithinItsOwnColumnInEveryLayout) {
  head();
  // Two meals of one month as the charging run names them, a short item between them.
  const std::string lunch = "Étkezési térítési díj- május (Ebéd-menü Kovácsné Szabó Krisztina)";
  const std::string snack = "Étkezési térítési díj- május (Tízórai-menü Kovácsné Szabó Krisztina)";
  // The snack's name is the longer of the two, so the bound holds for the lunch as well.
  ASSERT_LE(platform::LEN(snack), 70u);
  d.invoiceItem(1, "2024", 1, "2", 2, lunch, 20, 533.33, 11200);
  d.invoiceItem(1, "2024", 2, "2", 2, "Tízórai", 1, 100, 105);
  d.invoiceItem(1, "2024", 3, "2", 2, snack, 20, 180.95, 3800);
  // Stored last but printed first, because the items come out by rate: its 27% run and that run's
  // summary precede the first long name, which the check of the gap below needs.
  d.invoiceItem(1, "2024", 4, "1", 1, "Ebéd felnőtt", 10, 100, 1270);
  // Where each layout draws an item's name and where its column ends.
  struct Case {
    std::string layouts;
    double nameX, columnEnd;
  };
  const std::vector<Case> cases{{"MPQRVW", 250, 680}, {"LNX", 170, 680}, {"TU", 250, 680},
                                {"S", 190, 810},      {"Y", 170, 810},   {"O", 100, 1800}};
  for (const Case& c : cases)
    for (char letter : c.layouts) {
      const std::string layout(1, letter);
      SCOPED_TRACE("layout " + layout);
      Run r;
      r.layout = layout;
      const Printed p = print(r);
      std::vector<const Printed::Drawn*> pieces;
      std::vector<std::string> names;
      for (std::size_t i = 0; i < p.drawn.size(); ++i) {
        if (p.drawn[i].x != c.nameX || platform::LEFT(p.drawn[i].text, 8) != "Étkezési") continue;
        // A name's lines are drawn one after the other at the name's x.
        std::string joined;
        // The inner loop takes the lines of one name and stops at the first text drawn elsewhere.
        // The outer step then passes over that text, which cannot begin a name since its x
        // differs.
        for (; i < p.drawn.size() && p.drawn[i].x == c.nameX; ++i) {
          joined += (joined.empty() ? "" : " ") + p.drawn[i].text;
          pieces.push_back(&p.drawn[i]);
        }
        names.push_back(squeezed(joined));  // layouts S and Y justify their lines
      }
      EXPECT_EQ(names, (std::vector<std::string>{lunch, snack})) << "each name whole, in its lines";
      // The name column of layout O reaches to 1800, wide enough for a name in one line, so no
      // wrapping is demanded there.
      if (layout != "O") { EXPECT_GT(pieces.size(), 2u) << "the names took more lines than one"; }
      for (const Printed::Drawn* n : pieces) {
        EXPECT_LE(n->end, c.columnEnd) << n->text;
        for (const Printed::Drawn& o : p.drawn)
          if (&o != n && std::abs(o.y - n->y) < 1) {
            // The other text must end before the name's line begins or start after it ends. This
            // covers the amounts beside the name as well as the neighbouring items.
            EXPECT_TRUE(o.end <= n->x || o.x >= n->end) << "\"" << o.text << "\" over \"" << n->text << "\"";
          }
      }
      // The lunch follows the 27% run's summary: its first line clears the summary's label
      // by at least a line of its own.
      if (layout != "S") {
        const auto label = std::find_if(p.drawn.begin(), p.drawn.end(), [](const Printed::Drawn& t) {
          return platform::LEFT(t.text, 7) == "27%-os " && t.text.find("adóalapja és adója:") != std::string::npos;
        });
        ASSERT_NE(label, p.drawn.end());
        ASSERT_GE(pieces.size(), 2u);
        // y falls down the page, so both differences are positive: the gap from label to first
        // line against the gap between the first two lines of the name. In layout O the second
        // piece may belong to the other name, so it is no measure of a line.
        if (layout != "O") { EXPECT_GE(label->y - pieces[0]->y, pieces[0]->y - pieces[1]->y) << "under the summary"; }
      }
      EXPECT_NE(p.text.find("Tízórai-menü"), std::string::npos);
      std::string digits = p.text;
      // The layouts group digits differently, 11.200 or 11 200, so blanks and dots are removed
      // before the amount is sought.
      std::erase_if(digits, [](char ch) { return ch == ' ' || ch == '.'; });
      EXPECT_NE(digits.find("11200"), std::string::npos) << "the long item's gross";
    }
}

TEST_F(InvoicePrinting, LayoutWFillsThePostalChequeAndRestoresTheLimit) {
  // The cheque's amount is the header's gross, rounded: 1890.76 is printed as ***1891***.
  head({{"EBRUTTO", Value(1890.76)}});
  threeRates();
  Run r;
  r.layout = "W";
  const Printed p = print(r);
  EXPECT_EQ(p.task.settings.pub_szam, 100) << "the cheque's room is taken only during the call";
  // The payer's identifier on the cheque is put together from the invoice number 456, the
  // addressee 00012 and the check digit 4. The amount in words is broken over two lines, with a
  // star at either end of the whole.
  for (const char* t : {"***1891***", "*EGYEZER-", "NYOLCSZÁZKILENCVENEGY*", "456000124", "456/2024"})
    EXPECT_NE(p.text.find(t), std::string::npos) << t;
  EXPECT_EQ(posOf(p.lines, "***1891***"), (std::array<double, 2>{50, 930})) << "base point 10 and offset 40";
  std::size_t names = 0;
  for (std::size_t at = 0; (at = p.text.find("Kiss Anna", at)) != std::string::npos; ++at) ++names;
  EXPECT_EQ(names, 3u) << "the buyer block and both halves of the cheque";
}

TEST_F(InvoicePrinting, ChequeWithoutAmountKeepsItsOtherTexts) {
  head({{"EBRUTTO", Value(0)}});
  threeRates();
  // pub_cseb moves the cheque sideways and pub_csea up or down; SetUp puts both back to 0 for the
  // next test.
  platform::setPub("pub_cseb", Value(100.0));
  platform::setPub("pub_csea", Value(-200.0));  // typed as 200: the cheque 20 mm lower
  Run r;
  r.layout = "X";
  const Printed p = print(r);
  std::vector<std::array<double, 2>> names;
  for (const auto& l : p.lines)
    if (platform::LEFT(l, 4) == "SZOV" && platform::TRIM(platform::SUBSTR(l, 15)) == "Kiss Anna")
      names.push_back({platform::valNumber(platform::SUBSTR(l, 5, 5)) - 100,
                       platform::valNumber(platform::SUBSTR(l, 10, 5))});
  // The first name is the one in the buyer block, which does not move with the cheque; the other
  // two are its halves, at 10 + 100 + 50 = 160 and 10 + 100 + 1410 = 1520.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], (std::array<double, 2>{10 + 100 + 50, 450 - 200})) << "the cheque's first half, shifted";
  EXPECT_EQ(names[2], (std::array<double, 2>{10 + 100 + 1410, 450 - 200}));
  EXPECT_EQ(p.text.find("***"), std::string::npos);
  EXPECT_NE(p.text.find("456000124"), std::string::npos);
}

// A two-page layout-W invoice in the preview, its cheque at the foot of the last page.
TEST_F(InvoicePrinting, PreviewPicture) {
  // The gross is that of the 20 items below, 20 x 127 = 2540, and is the amount the preview is
  // searched for.
  head({{"EBRUTTO", Value(2540)}});
  for (int i = 1; i <= 20; ++i) d.invoiceItem(1, "2024", i, "1", 1, "Ebéd " + std::to_string(i), 1, 100, 127);
  openTables();
  auto list = startList(false, true);
  ASSERT_TRUE(list);
  InvoicePrintTask task;
  task.settings = settings("W");
  task.fonts = makeInvoiceFonts(*list);
  SZLAKI(task, 1, 1, false, std::string(), false, false, *list);
  EXPECT_EQ(list->oldalmax, 2);
  auto steps = apptest::Steps::make();
  bool seen = false;
  // The steps run while GRALISTVEG shows the preview, so they are queued first and started just
  // before that call. seen is captured by reference and is read after the preview has closed.
  steps->add([&] {
    // Within a step a failed ASSERT leaves that step alone; the test itself goes on, and seen
    // stays false.
    ASSERT_TRUE(list->odlg);
    list->odlg->setSize({800, 900});
    list->oview->gotoLap(list->oldalmax);
    harness::runUntilIdle();
    seen = std::any_of(list->shown.begin(), list->shown.end(),
                       [](const std::string& l) { return l.find("***2540***") != std::string::npos; });
    harness::postKey(platform::gui::key::End);
  });
  steps->add([&] {
    harness::runUntilIdle();
    if (const char* dir = std::getenv("DORVAN_SHOTS"); dir && *dir) {
      EXPECT_TRUE(harness::saveGrab(*list->odlg, std::string(dir) + "/app_invoice_w_page2.png"));
    }
    // Closes the preview, which lets GRALISTVEG return; without this step the test would wait in
    // it.
    platform::gui::PostAppEvent(platform::gui::ev::Close, {}, {}, list->odlg);
  });
  steps->start();
  kerno::GRALISTVEG(list);
  EXPECT_TRUE(seen) << "the cheque stands on the last page";
}

}  // namespace

namespace {

TEST(InvoicePrintData, TheStartAddsMissingPrintRowsAndMarksOnly) {
  apptest::DataDir d;
  const dorvanw::InvoicePrintSettings s = dorvanw::FIXMEM();
  EXPECT_EQ(s.pub_szkep, "N");
  EXPECT_EQ(s.pub_szam, 100);
  EXPECT_EQ(s.pub_devbl, true);
  const std::string dir = invoiceBitmapDirectory();
  EXPECT_TRUE(platform::sys::FILE(dir + "minta.bmp"));
  EXPECT_TRUE(platform::sys::FILE(dir + "sztorno.bmp"));
  EXPECT_FALSE(platform::sys::FILE(dir + "logo.bmp")) << "the logo is the user's";

  // A user's value stays; a row taken away comes back; a mark the user replaced is kept.
  kerno::NYIT(Value(0), "fixmem", true);
  // The table is open for this task alone, as DBPACK needs. DBDELETE just marks the record, and
  // the row is gone for the seeding once the table is packed.
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    const std::string name = platform::TRIM(db::fieldGetByName("ANEV").textOr());
    if (name == "F_SZKEP") db::fieldPutByName("AERT", Value("W"));
    if (name == "F_SZAM") db::DBDELETE();
  }
  db::DBPACK();
  db::DBCLOSEALL();
  {
    std::FILE* f = std::fopen((dir + "minta.bmp").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("own", f);
    std::fclose(f);
  }
  // The answer names what was added: the row taken away, but not the changed F_SZKEP nor the mark,
  // whose file exists under its name whatever it contains.
  EXPECT_EQ(seedInvoicePrintData(DORVAN_DATA_DIR "/"), std::vector<std::string>{"F_SZAM"});
  const dorvanw::InvoicePrintSettings again = dorvanw::FIXMEM();
  EXPECT_EQ(again.pub_szkep, "W");
  EXPECT_EQ(again.pub_szam, 100);
  EXPECT_EQ(readFile(dir + "minta.bmp"), "own");
}

// A watermark whose copy fails (cut short by a full disk, or its sync failing) is not left
// cut: no mark, no half file under any name, and the user reads the folder and the cause; the
// next start copies it whole.
TEST(InvoicePrintData, AMarkWhoseCopyFailsIsToldAndCopiedWholeByTheNextStart) {
  apptest::DataDir d;
  apptest::Boxes boxes;
  const std::string dir = invoiceBitmapDirectory();
  const std::optional<std::string> source = platform::sys::readFile(DORVAN_DATA_DIR "/minta.bmp");
  // The source must be longer than a couple of bytes for a write cut in the middle to leave a file
  // that differs from it.
  ASSERT_TRUE(source && source->size() > 2);
  for (const testfault::WriteFault::Plan& plan :
       {testfault::WriteFault::Plan{1, ENOSPC, false, testfault::WriteOp::Write, "minta", testfault::FaultAnswer::Part},
        testfault::WriteFault::Plan{1, EIO, false, testfault::WriteOp::Sync, "minta"},
        testfault::WriteFault::Plan{1, EROFS, false, testfault::WriteOp::Create, "minta"}}) {
    SCOPED_TRACE(apptest::describe(plan));
    // The mark is taken away before each round, since one that is there is not copied and the
    // fault would have nothing to hit.
    std::filesystem::remove(dir + "minta.bmp");
    const std::size_t shown = boxes.texts().size();
    {
      // The fault lasts to the end of this block, so the checks and the second seeding below work
      // on an undisturbed disk.
      testfault::WriteFault fault(plan);
      EXPECT_EQ(seedInvoicePrintData(DORVAN_DATA_DIR "/"), std::vector<std::string>{});
      // Proves that the planned fault was really met; otherwise the empty answer above could have
      // another reason.
      EXPECT_EQ(testfault::WriteFault::failed(), 1);
    }
    EXPECT_FALSE(platform::sys::FILE(dir + "minta.bmp"));
    // The whole folder is searched, so a partial copy under a temporary name that contains "minta"
    // is found too.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find("minta"), std::string::npos) << entry.path();
    ASSERT_EQ(boxes.texts().size(), shown + 1);
    const std::string told = boxes.texts().back();
    EXPECT_EQ(told.rfind("A számlák vízjele (minta.bmp) nem másolható a(z) " + dir + " mappába: ", 0), 0u) << told;
    // Stricter than the line before: the cause itself must open with the full path of the file.
    // The first check shows on its own whether the sentence or the cause is at fault.
    EXPECT_EQ(told.rfind("A számlák vízjele (minta.bmp) nem másolható a(z) " + dir + " mappába: " + dir + "minta.bmp: ", 0),
              0u)
        << told;
    EXPECT_TRUE(testfault::toldByTheDescriber(told, dir, plan.err));
    EXPECT_EQ(seedInvoicePrintData(DORVAN_DATA_DIR "/"), std::vector<std::string>{"minta.bmp"});
    EXPECT_EQ(platform::sys::readFile(dir + "minta.bmp"), source);
  }
}

}  // namespace
