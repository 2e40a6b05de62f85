// The text list document and its character driver: splitting lines into pieces, the
// stored work table, the page model, headers, blocks, page ranges and copies as the
// preview lays them out, printer.ini values, and the exact bytes of a character job.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "classlib/appsvc/msgbox.h"
#include "guiscript.h"
#include "kernotest.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/readcount.h"
#include "platform/gui/harness.h"
#include "platform/print/printer.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"
#include "platform/text/cp852.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/textlist/document.h"
#include "proclib/textlist/printchar.h"
#include "proclib/textlist/printgraph.h"
#include "readfault.h"
#include "swappedfolder.h"
#include "toldfailure.h"
#include "writefault.h"

namespace {

using kerno::DOCUMENT;
using kerno::PRINTCHAR;
using kerno::PRINTGRAPH;
using kerno::TextPiece;

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

std::string readAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string pdfText(const std::string& pdf) {
  const std::string out = pdf + ".txt";
  const std::string cmd = "pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return readAll(out);
}

class TextList : public kernotest::KernoTest {
 protected:
  void SetUp() override {
    KernoTest::SetUp();
    platform::gui::harness::ensureApplication();
    PRINTCHAR::resetClassState();
    PRINTGRAPH::resetClassState();
    platform::setPub("pub_tulaj", "");
    platform::print::setPdfFolder(dir.path() + "pdf/");
  }

  void TearDown() override {
    platform::print::setPdfFolder("");
    KernoTest::TearDown();
  }

  // The preview rows of a document laid out on the default paper (no printer).
  static std::vector<std::string> preview(DOCUMENT& d, int first = 1, int last = kerno::kAllPages) {
    d.Preview(false, "", first, last);
    std::vector<std::string> rows;
    for (const auto& r : d.previewRows()) rows.push_back(platform::TRIM(r));
    return rows;
  }
  static bool isPageEnd(const std::string& row) { return row.find("Lap vége") != std::string::npos; }
};

TEST(TextListTags, LinesSplitIntoTextPiecesAndTags) {
  struct Case {
    std::string line;
    std::vector<TextPiece> pieces;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"szó   12  ", {{'T', "szó   12  "}}},
      {"<C+>Név<C->", {{'C', "<C+>"}, {'T', "Név"}, {'C', "<C->"}}},
      {"a<b", {{'T', "a"}, {'T', "<b"}}},
      {"a>b", {{'T', "a>b"}}},
      {"a<<B+>b", {{'T', "a"}, {'C', "<<B+>"}, {'T', "b"}}},
      {"<hs>x", {{'C', "<hs>"}, {'T', "x"}}},
      {"x<FF>", {{'T', "x"}, {'C', "<FF>"}}},
      {"<B+>x<y", {{'C', "<B+>"}, {'T', "x"}, {'T', "<y"}}},
      {"x>y<C+>>", {{'T', "x>y"}, {'C', "<C+>"}, {'T', ">"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(kerno::splitTags(c.line), c.pieces) << c.line;
}

TEST_F(TextList, LinesAndHeadersAreStoredPieceByPiece) {
  DOCUMENT d;
  ASSERT_TRUE(d.ok());
  d.setheader({"Lista"});
  d.addline("");
  d.addline("szó   12  ");
  d.addline(std::string(300, 'x'));
  d.NewPage();
  const std::string date = "Kelt:" + platform::DTOC(platform::DATE()) + " ";
  const std::vector<TextPiece> want = {{'C', "<HS>"}, {'C', "<C->"}, {'T', date},       {'C', "<LF>"},
                                       {'T', "Lista"}, {'C', "<LF>"}, {'C', "<HE>"},   {'C', "<LF>"},
                                       {'T', "szó   12  "}, {'C', "<LF>"}, {'T', std::string(254, 'x')},
                                       {'C', "<LF>"}, {'C', "<FF>"}};
  EXPECT_EQ(d.pieces(), want);
  EXPECT_EQ(d.Header, std::vector<std::string>{"Lista"});

  DOCUMENT plain;
  plain.DefaultHeader = false;
  plain.setheader({"Lista"});
  EXPECT_EQ(plain.pieces(), (std::vector<TextPiece>{{'C', "<HS>"}, {'C', "<C->"}, {'T', "Lista"}, {'C', "<LF>"},
                                                    {'C', "<HE>"}}));
}

TEST_F(TextList, PiecesKeepTheirCharactersAndFullLength) {
  // Each piece reads back as it was added, cut to the field's 254 characters, a character
  // outside the code page (or a broken sequence) as "?"; the length field keeps the full
  // length up to its three digits.
  std::string accents;
  for (int i = 0; i < 300; ++i) accents += "ő";
  struct Case {
    std::string text, back;
    double length;
  };
  const std::vector<Case> cases = {
      {"", "", 0},
      {"  Összesen:  ", "  Összesen:  ", 13},
      {std::string(300, 'x'), std::string(254, 'x'), 300},
      {accents, accents.substr(0, 254 * 2), 300},
      {std::string(1200, 'y'), std::string(254, 'y'), 999},
      {"a€b", "a?b", 3},
      {"a\xC3", "a?", 2},
  };
  DOCUMENT d;
  ASSERT_TRUE(d.ok());
  for (const auto& c : cases) d.AppendLine(c.text, 'T');
  const auto pieces = d.pieces();
  ASSERT_EQ(pieces.size(), cases.size());
  platform::db::DBSELECTAREA(d.DocWorkArea);
  platform::db::DBGOTOP();
  for (std::size_t i = 0; i < cases.size(); ++i, platform::db::DBSKIP()) {
    EXPECT_EQ(pieces[i], (TextPiece{'T', cases[i].back})) << i;
    EXPECT_EQ(platform::db::FIELDGET(3).num(), cases[i].length) << i;
  }
}

TEST_F(TextList, WorkTablesAreNumberedInTheScratchDirectoryAndErased) {
  auto a = std::make_unique<DOCUMENT>();
  auto b = std::make_unique<DOCUMENT>();
  const std::string dir = platform::sys::scratchDirectory();
  for (const char* f : {"workdoc01.dbf", "workdoc02.dbf", "workprev01.dbf", "workprev02.dbf"})
    EXPECT_TRUE(std::filesystem::exists(dir + f)) << f;
  // Lines written and the work tables erased: nothing waits for the disk on the way.
  a->addline("Egy sor");
  const std::uint64_t syncs = platform::db::tableSyncs();
  a->Destroy();
  EXPECT_EQ(platform::db::tableSyncs(), syncs);
  EXPECT_FALSE(std::filesystem::exists(dir + "workdoc01.dbf"));
  EXPECT_FALSE(std::filesystem::exists(dir + "workprev01.dbf"));
  b.reset();
  EXPECT_FALSE(std::filesystem::exists(dir + "workdoc02.dbf"));
  // A name held by a file that is not ours is skipped, never overwritten.
  { std::ofstream(dir + "workdoc01.dbf") << "keep"; }
  DOCUMENT c;
  EXPECT_TRUE(std::filesystem::exists(dir + "workdoc02.dbf"));
  EXPECT_EQ(readAll(dir + "workdoc01.dbf"), "keep");
  c.Destroy();
  std::filesystem::remove(dir + "workdoc01.dbf");
}

TEST_F(TextList, CharacterPageModelCountsTextLinesOnly) {
  DOCUMENT d;
  struct Case {
    std::vector<std::string> before;
    int fitting;  // text lines that fit on the default paper
  };
  for (const auto& c : std::vector<Case>{{{}, 67}, {{"<L+>"}, 89}, {{"<L+>", "<L->"}, 67}}) {
    PRINTCHAR::resetClassState();
    PRINTCHAR p("", 1, kerno::kAllPages, true, &d);
    for (const auto& t : c.before) p.PrintLine(t);
    int n = 0;
    while (p.PrintLine("sor")) {
      ++n;
      p.PrintLine("<LF>");
      p.PrintLine("<LF>");  // an empty line moves the paper, not the position
    }
    EXPECT_EQ(n, c.fitting);
  }
  // Without page breaks everything fits.
  DOCUMENT noBreak(std::nullopt, false);
  PRINTCHAR::resetClassState();
  PRINTCHAR p("", 1, kerno::kAllPages, true, &noBreak);
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(p.PrintLine("sor"));
    p.PrintLine("<LF>");
  }
}

TEST_F(TextList, PreviewRepeatsTheHeaderAndBreaksPages) {
  DOCUMENT d;
  d.DefaultHeader = false;
  d.setheader({"FEJ"});
  for (int i = 1; i <= 70; ++i) d.addline("sor" + std::to_string(i));
  d.NewPage();
  d.addline("utolsó");
  const auto rows = preview(d);
  // Page 1: the header and 66 lines; page 2: the header and the rest; page 3 after <FF>.
  ASSERT_EQ(rows.size(), 1u + 66 + 1 + 1 + 4 + 1 + 1 + 1);
  EXPECT_EQ(rows[0], "FEJ");
  EXPECT_EQ(rows[66], "sor66");
  EXPECT_TRUE(isPageEnd(rows[67]));
  EXPECT_EQ(rows[68], "FEJ");
  EXPECT_EQ(rows[69], "sor67");
  EXPECT_TRUE(isPageEnd(rows[73]));
  EXPECT_EQ(rows[74], "FEJ");
  EXPECT_EQ(rows[75], "utolsó");
  EXPECT_EQ(d.PageNo, 3);
  EXPECT_EQ(d.PrintCopies, 0);
}

TEST_F(TextList, DateLineCarriesOwnerAndPageNumber) {
  platform::setPub("pub_tulaj", "Minta Konyha");
  DOCUMENT d;
  d.setheader({"Lista"});
  d.addline("x");
  const auto rows = preview(d);
  ASSERT_GE(rows.size(), 2u);
  const std::string date = "Kelt:" + platform::DTOC(platform::DATE()) + " ";
  const long middle = 80 - static_cast<long>(platform::LEN(date)) - 8;
  EXPECT_EQ(rows[0], date + platform::PADC("Minta Konyha", middle) + "   1.lap");
  EXPECT_EQ(platform::LEN(rows[0]), 80u);
  EXPECT_EQ(rows[1], "Lista");
}

TEST_F(TextList, BlocksStayTogetherAndOversizedOnesAreSplit) {
  struct Case {
    int before;      // lines before the block
    int blockLines;  // lines of the block
    int firstRow;    // row of the block's first line in the preview
  };
  for (const auto& c : std::vector<Case>{{10, 5, 11}, {60, 10, 63}, {5, 100, 8}}) {
    DOCUMENT d;
    d.DefaultHeader = false;
    d.setheader({"FEJ"});
    for (int i = 0; i < c.before; ++i) d.addline("elő");
    for (int i = 1; i <= c.blockLines; ++i)
      d.addline((i == 1 ? "<BS>" : "") + std::string("blokk") + std::to_string(i) + (i == c.blockLines ? "<BE>" : ""));
    const auto rows = preview(d);
    int found = -1, blockRows = 0;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].rfind("blokk", 0) == 0) {
        if (found < 0) found = static_cast<int>(r);
        ++blockRows;
      }
    EXPECT_EQ(found, c.firstRow) << c.before << "+" << c.blockLines;
    // Every line of the block is printed, also of one longer than a page.
    EXPECT_EQ(blockRows, c.blockLines) << c.before << "+" << c.blockLines;
  }
}

TEST_F(TextList, PageRangeOutputsOnlyItsPages) {
  DOCUMENT d;
  d.DefaultHeader = false;
  d.setheader({"FEJ"});
  for (int p = 1; p <= 10; ++p) {
    d.addline("lap" + std::to_string(p));
    if (p < 10) d.NewPage();
  }
  const auto rows = preview(d, 3, 4);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "FEJ");
  EXPECT_EQ(rows[1], "lap3");
  EXPECT_TRUE(isPageEnd(rows[2]));
  EXPECT_EQ(rows[3], "FEJ");
  EXPECT_EQ(rows[4], "lap4");
  EXPECT_EQ(d.PageNo, 2);
  EXPECT_TRUE(preview(d, 12, 12).empty());
  EXPECT_LE(d.PageNo, 0);
}

TEST_F(TextList, CopiesWithoutSpoolerAreCountedAndReported) {
  DOCUMENT d;
  d.addline("x");
  d.print(false, "", 1, kerno::kAllPages, 3);
  EXPECT_EQ(d.PrintCopies, 3);
  EXPECT_TRUE(d.voltlist);
  EXPECT_TRUE(d.nyomtatva);
  int spooler = 0;
  for (const auto& b : boxes->shown) spooler += b.text == "Nincs aktív spooler!";
  EXPECT_EQ(spooler, 3);
}

// A print file the disk would not take whole is told with the file, the cause, that nothing
// was printed, and what to do.
TEST_F(TextList, APrintFileTheDiskWouldNotTakeIsToldWithItsCauseAndWhatToDo) {
  DOCUMENT d;
  d.addline("x");
  // The line in the work table before the fault: the write refused is the print file's.
  d.storeLines();
  boxes->shown.clear();
  {
    testfault::WriteFault fault({1, ENOSPC, false, testfault::WriteOp::Write, platform::sys::scratchDirectory()});
    d.print(false, "", 1, kerno::kAllPages, 1);
    EXPECT_EQ(testfault::WriteFault::failed(), 1);
  }
  ASSERT_EQ(boxes->shown.size(), 1u);
  const std::string& told = boxes->shown[0].text;
  EXPECT_EQ(told.rfind("A nyomtatási fájl írása nem sikerült, a lista nem került nyomtatásra!\r" +
                           platform::sys::scratchDirectory(),
                       0),
            0u)
      << told;
  EXPECT_NE(told.find("betelt a lemez: nincs elég szabad hely a(z) " + platform::sys::scratchDirectory()),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("\rA lista nem került nyomtatásra, az adatokon nem változott semmi.\rTeendő: szabadítson fel "
                      "helyet a lemezen, majd nyomtassa ki újra a listát."),
            std::string::npos)
      << told;
}

TEST(TextListCodes, CodeValuesAndConversionLists) {
  struct Code {
    std::string value, def, want;
  };
  for (const auto& c : std::vector<Code>{
           {"27,45,49", "1", bytes({27, 45, 49})},
           {"27,,48", "1", bytes({27, 0, 48})},
           {" 27, 45", "1", bytes({27, 45})},
           {"", "27,52", bytes({27, 52})},
           {"27,x", "27,52", bytes({27, 0})},
           {" 27, x,5", "27,52", bytes({27, 0, 5})},
           {"27a,4b5", "27,52", bytes({27, 4})},
           {"27,256", "27,52", bytes({27, 52})},
           {"255", "1", bytes({255})},
           // Numbers of many digits: 2^64 + 65 and 2^64 would wrap to a byte in 64 bits.
           {"18446744073709551681", "27,52", bytes({27, 52})},
           {"27,18446744073709551616", "27,52", bytes({27, 52})},
           {"1111111111111111111111", "27,52", bytes({27, 52})},
           {"2560", "27,52", bytes({27, 52})},
           {"000000000000000000000000027", "1", bytes({27})},
       })
    EXPECT_EQ(kerno::Text2Code(c.value, c.def), c.want) << c.value;

  struct Conv {
    std::string value;
    std::vector<std::string> want;
  };
  const std::vector<std::string> def = {bytes({1}), bytes({2, 3})};
  for (const auto& c : std::vector<Conv>{
           {"139 , 8+34", {bytes({139}), bytes({8, 34})}},
           {"+1++2+,", {bytes({1, 2}), ""}},
           {"", def},
           {"139,a", {}},
           {"139,1a", {}},
           {"139,300", {}},
       })
    EXPECT_EQ(kerno::TEXT2ARRAY(c.value, "1,2+3"), c.want) << c.value;

  // Pairs act on what the ones before produced; extra items are ignored.
  EXPECT_EQ(kerno::CPCONVERT("ab", {"a", "xb", "q"}, {"x", "Y"}), "Y");
  EXPECT_EQ(kerno::CPCONVERT(bytes({139, 181}), kerno::TEXT2ARRAY("", kerno::kConvInDefault),
                             kerno::TEXT2ARRAY("", kerno::kConvOutDefault)),
            bytes({34, 8, 111, 27, 106, 8, 39, 27, 74, 8, 8, 65}));
}

TEST_F(TextList, PrinterIniSectionsByFullAndShortName) {
  const std::string ini = dir.path() + "printer.ini";
  {
    std::ofstream f(ini, std::ios::binary);
    f << "[\\\\SRV\\EPSON]\r\nP_BOLDBE=1,2\r\n"
      << "[EPSON]\r\nP_BOLDBE=3\r\nP_ITALBE=4 // comment\r\nP_INIT=27,A\r\nP_CLOSE=300\r\nP_CONVBE=139\r\n"
         "P_CONVKI=111\r\n"
      << "[LX]\r\nP_ITALBE=\r\n"
      << "[LQ]\r\nP_CONVBE=139,1a\r\nP_CONVKI=65,66\r\n";
  }
  struct Case {
    std::string device;
    std::size_t index;  // code index
    std::string want;
  };
  for (const auto& c : std::vector<Case>{
           {"\\\\SRV\\EPSON", 7, bytes({1, 2})},             // the full name's section
           {"\\\\SRV\\EPSON", 1, bytes({27, 52})},           // ... and its missing key
           {"\\\\OTHER\\EPSON", 7, bytes({3})},              // the part after the backslash
           {"EPSON", 1, bytes({4})},                         // "//" ends the value
           {"EPSON", 0, bytes({27, 0})},                     // a letter: 0
           {"EPSON", 17, kerno::Text2Code("", kerno::kPrinterCodeDefaults[17])},  // above 255
           {"LX", 1, bytes({27, 52})},                       // empty value
           {"NINCS", 7, bytes({27, 71})},                    // no section
       }) {
    const auto pc = kerno::readPrinterCodes(c.device, ini);
    EXPECT_EQ(pc.codes[c.index], c.want) << c.device << " " << kerno::kPrinterCodeKeys[c.index];
  }
  const auto epson = kerno::readPrinterCodes("EPSON", ini);
  EXPECT_EQ(epson.convIn, std::vector<std::string>{bytes({139})});
  EXPECT_EQ(epson.convOut, std::vector<std::string>{"o"});
  // One side that does not parse converts nothing: never the default half against the file's.
  const auto lq = kerno::readPrinterCodes("LQ", ini);
  EXPECT_TRUE(lq.convIn.empty());
  EXPECT_EQ(kerno::CPCONVERT(bytes({139}), lq.convIn, lq.convOut), bytes({139}));
  // A missing file: every default, and no file made.
  const auto none = kerno::readPrinterCodes("EPSON", dir.path() + "nincs/printer.ini");
  EXPECT_EQ(none.codes[7], bytes({27, 71}));
  EXPECT_EQ(none.convIn.size(), 11u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "nincs"));
}

TEST_F(TextList, CharacterJobWritesExactBytes) {
  DOCUMENT d;
  d.Title = "Próba";
  d.DefaultHeader = false;
  d.setheader({"Fej"});
  d.addline("<B+>Ár<B->  ő");
  d.addline("<X>");
  d.NewPage();
  d.addline("Ű");
  d.print(false, platform::print::kPdfPrinterName);
  ASSERT_TRUE(d.Printer);
  const auto& printer = static_cast<PRINTCHAR&>(*d.Printer);
  const std::string want = bytes({27, 37, 48, 27, 116, 49, 18}) +  // start codes
                           bytes({27, 71}) +                        // <B+> before the header
                           bytes({18}) + "Fej\r\n" +                // header: <C->, its line
                           bytes({27, 106, 8, 39, 27, 74, 8, 8, 65}) + "r" + bytes({27, 72}) + "  " +
                           bytes({34, 8, 111}) + "\r\n" +  // Á and ő through the pairs
                           "<X>\r\n" +                     // an unknown tag is text
                           "\f" + bytes({18}) + "Fej\r\n" +  // page break, header again
                           bytes({27, 106, 8, 34, 27, 74, 8, 8, 85}) + "\r\n" +
                           bytes({27, 53, 27, 45, 48, 27, 70, 27, 72, 27, 87, 48, 27, 119, 48, 12});
  EXPECT_EQ(printer.JobBytes, want);
  EXPECT_TRUE(boxes->shown.empty());
  // The PDF printer takes no printer codes: it gets the lines, page by page, as a PDF, and
  // the status bar tells where it went.
  const std::string pdf = printer.SpoolFile;
  ASSERT_FALSE(pdf.empty());
  EXPECT_EQ(pdf.substr(pdf.size() - 4), ".pdf");
  EXPECT_EQ(readAll(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(status->count("A nyomtatás fájlba került: " + pdf), 1);
  if (const std::string shots = kernotest::shotsDir(); !shots.empty())
    std::filesystem::copy_file(pdf, shots + "textlist_character_job.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  const std::string text = pdfText(pdf);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2) << text;  // two pages
  const std::string first = text.substr(0, text.find('\f'));
  EXPECT_NE(first.find("Fej"), std::string::npos) << first;
  const std::size_t row = first.find("Ár");
  ASSERT_NE(row, std::string::npos) << first;
  EXPECT_NE(first.substr(row, first.find('\n', row) - row).find("ő"), std::string::npos) << "one line: " << first;
  EXPECT_NE(first.find("<X>"), std::string::npos) << first;
  EXPECT_EQ(first.find("Ű"), std::string::npos);
  EXPECT_NE(text.find("Ű", text.find('\f')), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "no escape codes";
  // The print file itself is gone.
  const std::string printFile =
      platform::sys::scratchDirectory() + platform::LOWER(platform::pub<std::string>("pub_rendsz"));
  EXPECT_FALSE(std::filesystem::exists(printFile)) << printFile;
}

TEST_F(TextList, SimulationAndRestoreFollowTheAttributes) {
  DOCUMENT d;
  PRINTCHAR p("", 1, kerno::kAllPages, true, &d);
  p.PrintLine("<H+>");
  EXPECT_TRUE(p.Double);
  p.HandleStatus("SAVE");
  p.PrintLine("<W->");
  p.Simulate = true;
  const double y = p.nYPos;
  EXPECT_TRUE(p.PrintLine("<C+>"));  // measured like a text line while simulating
  EXPECT_LT(p.nYPos, y);
  EXPECT_FALSE(p.Condensed);
  p.HandleStatus("RESTORE");
  EXPECT_TRUE(p.Double);
  EXPECT_EQ(p.nYPos, y);
}

}  // namespace

namespace {

TEST_F(TextList, GraphicFontsFollowTheTags) {
  DOCUMENT d;
  PRINTGRAPH p(platform::print::kPdfPrinterName, 1, kerno::kAllPages, true, &d);
  EXPECT_TRUE(p.Graph);
  EXPECT_EQ(p.oFont->nominalPointSize(), 12);
  p.PrintLine("<I+>");
  p.PrintLine("<B+>");
  EXPECT_TRUE(p.oFont->bold);
  EXPECT_FALSE(p.oFont->italic);
  p.PrintLine("<C+>");
  EXPECT_EQ(p.oFont->nominalPointSize(), 8);
  const double y = p.nYPos;
  for (const char* t : {"<E+>", "<L+>", "<E->", "<L->"}) EXPECT_TRUE(p.PrintLine(t));
  EXPECT_EQ(p.oFont->nominalPointSize(), 8);
  // The header font keeps its size under bold, and takes a size code for good.
  p.HandleStatus("SAVEFONT");
  p.PrintLine("<B+>");
  EXPECT_EQ(p.oFont->nominalPointSize(), 10);
  p.PrintLine("<C->");
  p.HandleStatus("RESTOREFONT");
  EXPECT_EQ(p.oFont->nominalPointSize(), 8);
  EXPECT_EQ(p.oFontHeader->nominalPointSize(), 12);
  // Empty lines take no room on paper.
  p.PrintLine("<LF>");
  p.PrintLine("<LF>");
  EXPECT_EQ(p.nYPos, y);

  // The date line is drawn through the header font, the lines after it in the text font.
  DOCUMENT h;
  h.setheader({"Lista"});
  h.addline("<C+>sor");
  h.Preview(true, platform::print::kPdfPrinterName);
  const auto rows = h.previewRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(platform::LEFT(rows[0], 5), "Kelt:");
  EXPECT_EQ(platform::RIGHT(platform::TRIM(rows[0]), 8), "   1.lap");
  EXPECT_EQ(platform::TRIM(rows[2]), "sor");
  // The header's own "<C->" comes after a tag sent before it: condensed is off again.
  EXPECT_EQ(static_cast<PRINTGRAPH&>(*h.Printer).oFont->nominalPointSize(), 12);
}

TEST_F(TextList, GraphicPreviewAndPrintHoldTheLines) {
  DOCUMENT d;
  d.Title = "Grafikus";
  d.DefaultHeader = false;
  d.setheader({"FEJ"});
  for (int i = 1; i <= 120; ++i) d.addline("sor" + std::to_string(i));
  d.Preview(true, platform::print::kPdfPrinterName);
  int lines = 0, ends = 0, heads = 0;
  for (const auto& r : d.previewRows()) {
    const std::string t = platform::TRIM(r);
    lines += t.rfind("sor", 0) == 0;
    ends += t.find("Lap vége") != std::string::npos;
    heads += t == "FEJ";
  }
  EXPECT_EQ(lines, 120);
  EXPECT_GE(ends, 1);
  EXPECT_EQ(heads, ends + 1);
  EXPECT_EQ(d.PageNo, ends + 1);
  // Nothing was printed by the preview.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "pdf/") &&
               !std::filesystem::is_empty(dir.path() + "pdf/"));

  d.print(true, platform::print::kPdfPrinterName);
  const std::string pdf = static_cast<PRINTGRAPH&>(*d.Printer).OutputFile;
  ASSERT_FALSE(pdf.empty());
  const std::string text = pdfText(pdf);
  for (const char* want : {"FEJ", "sor1", "sor77", "sor120"}) EXPECT_NE(text.find(want), std::string::npos) << want;
}

}  // namespace

namespace {

class SavedList : public TextList {
 protected:
  void SetUp() override {
    TextList::SetUp();
    platform::setPub("pub_lista", "DOCUMENT");
    platform::setPub("pub_rilouser", false);
    makeCatalogue({});
    makeTable(dir.path() + "document",
              {{"ID", 'N', 8, 0}, {"TEXT", 'C', 30, 0}, {"OWNER", 'C', 20, 0}, {"DATE", 'D', 8, 0},
               {"TIME", 'C', 8, 0}, {"PAGE", 'N', 5, 0}});
    previousBoxes = vexa2::setBoxPresenter([this](vexa2::BoxKind, const std::string& text, const std::string& title) {
      errors.push_back(title + ": " + text);
      return false;
    });
  }
  void TearDown() override {
    vexa2::setBoxPresenter(previousBoxes);
    TextList::TearDown();
  }
  // The catalogue's IDs and names, in record order, deleted ones left out.
  std::vector<std::string> catalogue() {
    std::vector<std::string> out;
    const int prev = platform::db::SELECT();
    platform::db::DBUSEAREA(true, std::nullopt, dir.path() + "document", "CATCHECK", true, true);
    for (platform::db::DBGOTOP(); !platform::db::DBEOF(); platform::db::DBSKIP())
      if (!platform::db::DELETED())
        out.push_back(std::to_string(long(platform::db::FIELDGET(1).num())) + " " +
                      platform::TRIM(platform::db::FIELDGET(2).text()));
    platform::db::DBCLOSEAREA();
    platform::db::DBSELECTAREA(prev);
    return out;
  }
  vexa2::BoxPresenter previousBoxes;
  std::vector<std::string> errors;
};

TEST_F(SavedList, SavedListReadsBackExactly) {
  DOCUMENT d;
  d.Title = "Napi lista";
  d.setheader({"<B+>Fejléc<B->"});
  d.addline("abc  ");
  d.addline("őű ÁÉ " + std::string(1500, 'y'));
  const std::string name(45, 'n');
  ASSERT_TRUE(d.SaveDocument(name));
  EXPECT_EQ(d.FileName, dir.path() + "L1.LST");
  EXPECT_TRUE(d.voltment);
  EXPECT_EQ(catalogue(), std::vector<std::string>{"1 " + std::string(30, 'n')});
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].title, "Automatikus lista mentés");
  EXPECT_EQ(boxes->shown[0].text, "A lista azonosítója: L1\r\rNeve: Napi lista");
  const std::string file = readAll(d.FileName);
  EXPECT_NE(file.find("Tabc  \nC<LF>\n"), std::string::npos);
  EXPECT_NE(file.find("T" + bytes({139, 251}) + " " + bytes({181, 144}) + " y"), std::string::npos);

  DOCUMENT back;
  ASSERT_TRUE(back.Open(d.FileName));
  EXPECT_EQ(back.pieces(), d.pieces());

  // A second save is a new list; without the message nothing is shown.
  ASSERT_TRUE(d.SaveDocument("Másik", false));
  EXPECT_EQ(d.FileName, dir.path() + "L2.LST");
  EXPECT_EQ(boxes->shown.size(), 1u);
  EXPECT_TRUE(errors.empty());
}

// A list is saved once it is on the disk: a write cut short by a full disk, a failed sync
// (reported once, as the kernel does) or a refused create leave no list file and no row of
// the catalogue naming one; the user reads the file, the cause and what to do. The save that
// follows with room is the list's first.
TEST_F(SavedList, AListIsAnnouncedSavedOnlyOnceItIsOnTheDisk) {
  struct Case {
    const char* name;
    testfault::WriteFault::Plan plan;
  };
  const Case cases[] = {
      {"cut short", {1, ENOSPC, false, testfault::WriteOp::Write, ".LST", testfault::FaultAnswer::Part}},
      {"failed sync", {1, EIO, false, testfault::WriteOp::Sync, ".LST"}},
      {"refused", {1, EACCES, false, testfault::WriteOp::Create, ".LST"}},
      {"read-only", {1, EROFS, false, testfault::WriteOp::Create, ".LST"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DOCUMENT d;
    d.addline("egy sor");
    errors.clear();
    {
      testfault::WriteFault fault(c.plan);
      EXPECT_FALSE(d.SaveDocument("Hibás", false));
      EXPECT_EQ(testfault::WriteFault::failed(), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "L1.LST"));
    EXPECT_TRUE(catalogue().empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Hiba: A lista mentése nem sikerült: " + dir.path() + "L1.LST: ", 0), 0u) << errors[0];
    EXPECT_TRUE(testfault::toldByTheDescriber(errors[0], dir.path(), c.plan.err));
    EXPECT_TRUE(errors[0].ends_with(" mentse újra a listát.")) << errors[0];
    ASSERT_TRUE(d.SaveDocument("Jó", false));
    EXPECT_EQ(d.FileName, dir.path() + "L1.LST");
    EXPECT_EQ(catalogue(), std::vector<std::string>{"1 Jó"});
    std::filesystem::remove(d.FileName);
    platform::db::DBCLOSEALL();
    makeTable(dir.path() + "document",
              {{"ID", 'N', 8, 0}, {"TEXT", 'C', 30, 0}, {"OWNER", 'C', 20, 0}, {"DATE", 'D', 8, 0},
               {"TIME", 'C', 8, 0}, {"PAGE", 'N', 5, 0}});
  }
}

TEST_F(SavedList, IdentifiersFollowTheGreatestLiveOne) {
  const int prev = platform::db::SELECT();
  platform::db::DBUSEAREA(true, std::nullopt, dir.path() + "document", "FILL", false);
  for (int i = 1; i <= 7; ++i) {
    platform::db::DBAPPEND();
    platform::db::FIELDPUT(1, platform::Value(double(i)));
    if (i == 7) platform::db::DBDELETE();
  }
  platform::db::DBCLOSEAREA();
  platform::db::DBSELECTAREA(prev);
  DOCUMENT d;
  d.addline("x");
  ASSERT_TRUE(d.SaveDocument("hetedik", false));
  EXPECT_EQ(d.FileName, dir.path() + "L7.LST");
}

// The lists folder held as the start holds it, its name swapped for a link to a folder of
// the clerk's own (a copy of the lists' catalogue in it) at any name a save resolves below
// it: the list and its catalogue row go into the folder held, nothing behind the link.
TEST_F(SavedList, ASaveGoesIntoTheListsFolderHeldWhateverItsNameLeadsToNow) {
  const std::string catalogueBytes = readAll(dir.path() + "document.dbf");
  const std::string victim = dir.path() + "../" + platform::path::fileName(dir.path().substr(0, dir.path().size() - 1)) + "-anna/";
  std::filesystem::create_directories(victim);
  { std::ofstream(victim + "document.dbf", std::ios::binary) << catalogueBytes; }
  platform::sys::releaseHeldForTheRun();
  ASSERT_EQ(platform::sys::holdForTheRun(dir.path()), 0);
  std::map<std::string, std::string> before;  // the folder's files as the save finds them
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.is_regular_file()) before[e.path().filename().string()] = readAll(e.path().string());
  int saved = 0;
  testswap::heldNameAtEveryPoint(
      dir.path(), victim,
      [&] {
        platform::db::DBCLOSEALL();
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
          if (e.is_regular_file() && !before.count(e.path().filename().string())) std::filesystem::remove(e.path());
        for (const auto& [name, bytes] : before)
          std::ofstream(dir.path() + name, std::ios::binary | std::ios::trunc) << bytes;
      },
      [&] {
        DOCUMENT d;
        d.addline("lista sora");
        saved += d.SaveDocument("Napi lista", false) ? 1 : 0;
        platform::db::DBCLOSEALL();
      },
      [] { return true; });
  platform::sys::releaseHeldForTheRun();
  EXPECT_GT(saved, 1);
  EXPECT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(readAll(victim + "document.dbf"), catalogueBytes);
  std::filesystem::remove_all(victim);
}

TEST_F(SavedList, FailuresLeaveNoFileAndAreReported) {
  DOCUMENT d;
  d.addline("x");
  // A stale file of the new list's name, in any case, is kept as it is, and named; the
  // catalogue keeps no row for the list that was not saved.
  { std::ofstream(dir.path() + "l1.lst") << "régi"; }
  EXPECT_FALSE(d.SaveDocument("első", false));
  EXPECT_EQ(errors, std::vector<std::string>{"Hiba: A lista mentése nem sikerült: " + dir.path() +
                                             "l1.lst: már van ilyen nevű fájl.;A lista nem került a mentett listák "
                                             "közé.;Teendő: nevezze át vagy törölje ezt a fájlt, majd mentse újra a "
                                             "listát."});
  EXPECT_EQ(readAll(dir.path() + "l1.lst"), "régi");
  EXPECT_FALSE(d.voltment);
  EXPECT_TRUE(catalogue().empty());

  // Another workstation holding the catalogue: no identifier is given out.
  errors.clear();
  const int prev = platform::db::SELECT();
  platform::db::DBUSEAREA(true, std::nullopt, dir.path() + "document", "OTHER", true);
  ASSERT_TRUE(platform::db::FLOCK());
  platform::db::DBSELECTAREA(prev);
  EXPECT_FALSE(d.SaveDocument("második", false));
  EXPECT_EQ(errors, std::vector<std::string>{"Hiba: File foglalási hiba! (Neterr)"});
  platform::db::DBSELECTAREA("OTHER");
  platform::db::DBCLOSEAREA();
  platform::db::DBSELECTAREA(prev);
  EXPECT_TRUE(catalogue().empty());
}

TEST_F(SavedList, LinesAddedReachTheWorkTableInOrderAndAnOpenReplacesThemAll) {
  {
    std::ofstream f(dir.path() + "l6.lst", std::ios::binary);
    f << "Tegy\nC<LF>\n";
  }
  DOCUMENT d;
  // Far more lines than are gathered before they go to the table at once.
  constexpr int kLines = 3000;
  for (int i = 0; i < kLines; ++i) d.addline("sor " + std::to_string(i) + (i % 2 ? " árvíztűrő" : ""));
  d.storeLines();
  {
    const int prev = platform::db::SELECT();
    platform::db::DBSELECTAREA(d.DocWorkArea);
    EXPECT_EQ(platform::db::LASTREC(), 2 * kLines);
    platform::db::DBSELECTAREA(prev);
  }
  const auto pieces = d.pieces();
  ASSERT_EQ(pieces.size(), std::size_t{2 * kLines});
  for (int i = 0; i < kLines; i += 499)
    EXPECT_EQ(pieces[2 * i], (TextPiece{'T', "sor " + std::to_string(i) + (i % 2 ? " árvíztűrő" : "")})) << i;
  // A line not yet in the table goes with the lines the open replaces.
  d.addline("nem marad");
  ASSERT_TRUE(d.Open(dir.path() + "l6.lst"));
  EXPECT_EQ(d.pieces(), (std::vector<TextPiece>{{'T', "egy"}, {'C', "<LF>"}}));
}

TEST_F(SavedList, PiecesAlikeAtTheirEndsAndRepeatedAreEachStoredAsTheirOwnText) {
  // The pieces' codings are kept by their text: pieces of one length and the same first and
  // last bytes, a text met again after others, pieces of every length about the longest
  // kept and a character the code page lacks.
  std::vector<std::string> texts;
  for (const char* middle : {"ő", "ű", "é", "á"})
    texts.push_back(std::string("  Menü 0001  ") + middle + "  16    600.00      9600");
  texts.push_back("Ár");
  texts.push_back("Ár ");
  texts.push_back("név €");
  for (std::size_t n : {118u, 119u, 120u, 121u, 300u}) texts.push_back("é" + std::string(n - 2, 'x'));
  DOCUMENT d;
  for (int round = 0; round < 3; ++round)
    for (const std::string& t : texts) d.addline(t);
  const auto pieces = d.pieces();
  ASSERT_EQ(pieces.size(), 3 * 2 * texts.size());
  for (std::size_t i = 0; i < pieces.size(); i += 2) {
    const std::string& t = texts[i / 2 % texts.size()];
    const std::string coded = platform::cp852::encodeLossy(t);
    EXPECT_EQ(pieces[i], (TextPiece{'T', platform::cp852::decode(coded.substr(0, 254))})) << i;
  }
}

TEST_F(SavedList, DamagedOrMissingFilesReadWhatTheyHold) {
  {
    std::ofstream f(dir.path() + "l5.lst", std::ios::binary);
    f << "Tegy\nC<LF>\nT" << std::string(3000, 'h') << "\nC<LF>\nTfélbe";
  }
  DOCUMENT d;
  ASSERT_TRUE(d.Open(dir.path() + "l5.lst"));
  EXPECT_EQ(d.pieces(), (std::vector<TextPiece>{{'T', "egy"}, {'C', "<LF>"}, {'T', std::string(254, 'h')},
                                                {'C', "<LF>"}}));
  EXPECT_FALSE(d.Open(dir.path() + "nincs.lst"));
  EXPECT_TRUE(d.pieces().empty());
  EXPECT_EQ(errors, std::vector<std::string>{"Error: Hiba a megnyitás során!"});
}

// A read the disk refuses part way through a saved list is no shorter list: nothing of it
// stays open, and the clerk is told the cause.
TEST_F(SavedList, AListTheDiskWillNotReadWholeOpensNothingAndSaysWhy) {
  {
    std::ofstream f(dir.path() + "l6.lst", std::ios::binary);
    for (int i = 0; i < 4000; ++i) f << "Tsor " << i << "\nC<LF>\n";
  }
  DOCUMENT d;
  errors.clear();
  {
    testfault::ReadFault fault("l6.lst", EIO, platform::sys::FaultAnswer::Error, 1);
    EXPECT_FALSE(d.Open(dir.path() + "l6.lst"));
    EXPECT_GE(testfault::ReadFault::seen(), 2);
  }
  EXPECT_TRUE(d.pieces().empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Hiba: A mentett lista nem olvasható: " + dir.path() + "l6.lst: ", 0), 0u) << errors[0];
  EXPECT_TRUE(testfault::toldByTheDescriber(errors[0], dir.path(), EIO));
  ASSERT_TRUE(d.Open(dir.path() + "l6.lst"));
  EXPECT_EQ(d.pieces().size(), 8000u);
}

}  // namespace

namespace {

TEST_F(TextList, PreviewSearchFindsTextInTheFirst126Characters) {
  DOCUMENT d;
  d.addline("első sor");
  d.addline("Második Sor");
  d.addline(std::string(130, '.') + "mélyen");
  d.addline("harmadik sor");
  d.Preview(false);
  int repaints = 0;
  auto search = [&](std::string text) {
    const bool ok = kerno::MySearch(d.PreWorkArea, text, [&] { ++repaints; });
    platform::db::DBSELECTAREA(d.PreWorkArea);
    return std::pair(ok, ok ? platform::TRIM(platform::db::FIELDGET(1).text()) : std::string());
  };
  std::string text = "sor";
  kerno::MySearch(d.PreWorkArea, text);
  EXPECT_EQ(text, "SOR");
  EXPECT_EQ(search("második"), std::pair(true, std::string("Második Sor")));
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(search("második").first, true);  // found again on the same row
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(search("mélyen").first, false);  // beyond column 126
  EXPECT_EQ(search("harmadik"), std::pair(true, std::string("harmadik sor")));
  EXPECT_EQ(search("első").first, false);  // only from the current row on
  EXPECT_EQ(search(""), std::pair(true, std::string("első sor")));
}

}  // namespace
