// The drawing object of graphic lists: the command lines each drawing call records, the
// page store and its memo, the replay of stored commands, wrapping and alignment by the
// installed fonts' widths, the page header's breaks, fragments, and the list's start and end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "classlib/sysutil/inifile.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "pinnedday.h"
#include "previewtest.h"

namespace db = platform::db;
using kerno::AttrList;
using kerno::MyPreview;
using platform::Value;
namespace pv = kerno::preview;

namespace {

// Gives the tests below the fixture's helpers: list() to start a list, dir for a scratch folder,
// status for the status bar and pageMarks() to read printed output.
class PreviewDraw : public kernotest::PreviewTest {};

// Numbers in command lines fill five columns, padded on the left. A text command is four letters,
// x and y, 4 + 5 + 5 = 14 characters, so its text starts at column 15; that is why the tests below
// cut with SUBSTR(s, 15).
std::string S5(double v) { return platform::STR(v, 5); }

// Runs a table of calls on one list and compares the lines each one appends to ptmb. The cases
// share the list and its cursor, so their order matters: a case moved or inserted changes the rows
// expected after it.
TEST_F(PreviewDraw, EachDrawingCallRecordsItsCommandLines) {
  auto l = list();
  ASSERT_TRUE(l);
  // Fonts are numbered from 1 in order of definition, and a new font becomes the current one at
  // once, hence the FOVA line after its FONT line.
  EXPECT_EQ(l->font("10.Arial"), 1);
  ASSERT_EQ(l->ptmb.size(), 2u);
  EXPECT_EQ(l->ptmb[0], "FONT00110.ArialŰ238Ű");
  EXPECT_EQ(l->ptmb[1], "FOVA001");
  EXPECT_EQ(l->font("8.Times New Roman Bold", true, false, nullptr, 238, 40), 2);
  // After the code page come the optional marks: Á for underscore, Í with a width in three
  // columns. Attributes not asked for leave no mark.
  EXPECT_EQ(l->ptmb[2], "FONT0028.Times New Roman BoldŰ238ŰÁÍ 40");
  // The line height comes from the installed font's metrics, so only a plausible range is checked
  // and later expectations use the value itself.
  const double magas = l->magas;
  EXPECT_GT(magas, 20);
  EXPECT_LT(magas, 60);

  // One call with the lines it must append and the cursor it must leave. An empty string still
  // counts as an appended line; it stands where the content depends on measured widths or is
  // checked elsewhere.
  struct Case {
    const char* what;
    std::function<void(MyPreview&)> call;
    std::vector<std::string> lines;  // appended lines; "" skips a line's check
    double ypos;                     // the cursor afterwards (NAN: not checked)
  };
  const double y0 = 2750;
  // x gets the left margin of 100 added, except for bitmaps, whose 680 stays 680. A row of 0 means
  // the cursor's row, a positive one sets it, a negative one moves it: 1500, then -50, gives 1450.
  // A number too long for its five columns turns into asterisks: 123456 + 100 has six digits.
  // Boxes and text attributes switch to the wider BOX2 and SZCA commands for big colour values;
  // LINE has no such form here. A rule's step of 20 takes the cursor from 1450 to 1430.
  const std::vector<Case> cases = {
      {"setfont to another font", [](MyPreview& m) { EXPECT_EQ(m.setfont(1), 2); }, {"FOVA001"}, y0},
      {"setfont to the current one", [](MyPreview& m) { EXPECT_EQ(m.setfont(1), 1); }, {}, y0},
      {"print on the cursor's row", [](MyPreview& m) { m.print("abc", 0, 0); }, {"SZOV  100" + S5(y0) + "abc"}, y0},
      {"print at a row", [](MyPreview& m) { m.print("abc  ", 50, 1500); }, {"SZOV  150 1500abc  "}, 1500},
      {"print on a relative row", [](MyPreview& m) { m.print("x", 0, -50); }, {"SZOV  100 1450x"}, 1450},
      {"x too wide for its field", [](MyPreview& m) { m.eprint("w", 123456, 0); }, {"SZOV***** 1450w"}, 1450},
      {"a rule", [](MyPreview& m) { m.line({0, 500}, {1700, 500}); }, {"LINE  100  500 1800  500"}, 1450},
      {"a rule with a step",
       [](MyPreview& m) { m.line({0, 500}, {1700, 500}, 20, AttrList{{4, 0}}); },
       {"LINE  100  500 1800  500    4    0"},
       1430},
      {"a default box", [](MyPreview& m) { m.box(); }, {"BOX   100    0  100    0    0    0F   2"}, 1430},
      {"a box with both lists",
       [](MyPreview& m) { m.box({0, 0}, {10, 10}, AttrList{{3, 2}}, 0, 0, 1, AttrList{{1, 5}}); },
       {"BOX   100    0  110   10    0    0    3    2A   1    5F   1"},
       1430},
      {"a box with an RGB area colour",
       [](MyPreview& m) { m.box({0, 0}, {10, 10}, std::nullopt, 0, 0, 1, AttrList{{1, 16777471}}); },
       {"BOX2  100    0  110   10    0    0A   1  16777471F   1"},
       1430},
      {"an RGB line colour overflows", [](MyPreview& m) { m.line({0, 0}, {1, 0}, 0, AttrList{{1, 16777471}}); },
       {"LINE  100    0  101    0    1*****"}, 1430},
      {"a circle's angles", [](MyPreview& m) { m.circle({100, 100}, 50, 45, 90); },
       {"CIRC  200  100   50  315   90"}, 1430},
      {"centred text", [](MyPreview& m) { m.print("Közép", 0, 0, std::nullopt, 200, 1900); }, {""}, 1430},
      {"underlined text",
       [](MyPreview& m) { m.print("Aláhúzott", 0, 0, std::nullopt, 120); },
       {"", "SZOV  100 1430Aláhúzott"},
       1430},
      {"temporary string attributes",
       [](MyPreview& m) { m.print("Színes", 0, 0, std::nullopt, std::nullopt, std::nullopt, AttrList{{1, 3}}); },
       {"SZOA    1    3", "SZOV  100 1430Színes", "SZOA    1    1"},
       1430},
      {"wide string attributes",
       [](MyPreview& m) { m.print("RGB", 0, 0, std::nullopt, std::nullopt, std::nullopt, AttrList{{1, 16777471}}); },
       {"SZCA         1  16777471", "SZOV  100 1430RGB", ""},
       1430},
      {"a bitmap resource", [](MyPreview& m) { m.BmpRec({680, 90}, std::nullopt, 70, 9998); },
       {"BMPR  680   90  834  160 9998"}, 1430},
      {"a bitmap that cannot be read", [](MyPreview& m) { EXPECT_EQ(m.BmpFile({0, 0}, 10, 10, "nincs.bmp")[0][0], 0); },
       {}, 1430},
  };
  // The first cases print on the cursor's row, so it has to start from a known value.
  l->ypos = y0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = l->ptmb.size();
    c.call(*l);
    // A fatal check, because the loop below indexes ptmb by the expected count and would run past
    // its end if fewer lines had been added.
    ASSERT_EQ(l->ptmb.size() - before, c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      if (!c.lines[i].empty()) {
        EXPECT_EQ(l->ptmb[before + i], c.lines[i]);
      }
    }
    EXPECT_DOUBLE_EQ(l->ypos, c.ypos);
  }
  // The centred text sits between 0 and the right edge by its measured width; the underline
  // precedes its text, 5 below the row.
  const auto centred = l->print("Közép", 0, 0, std::nullopt, 200, 1900);
  // The returned array holds the text's x without the margin in element 0 and its measured width
  // in element 2.
  ASSERT_TRUE(centred);
  EXPECT_EQ((*centred)[0], std::max(0.0, std::trunc((1900 - (*centred)[2]) / 2)));
  const auto underline = l->print("Aláhúzott", 0, 0, std::nullopt, 120);
  ASSERT_TRUE(underline);
  // The text is the last line and its underline the one before. The cursor is still at 1430, so
  // the rule lies at 1425, from the margin of 100 to 100 plus the text's width.
  EXPECT_EQ(l->ptmb[l->ptmb.size() - 2],
            "LINE  100 1425" + S5(100 + (*underline)[2]) + " 1425    4    0");
  // Alignment 300 without an edge ends the text at max_xpos; the fast path moves down a line.
  const auto right = l->print("Jobbra", 0, 0, std::nullopt, 300);
  EXPECT_NEAR((*right)[0] + (*right)[2], 1800, 1);
  l->ypos = 2000;
  // With neither a row nor an alignment, print takes the short path: it returns nothing and lowers
  // the cursor by one line height, whereas the longer calls above leave it on their row.
  EXPECT_FALSE(l->print("le", 0));
  EXPECT_DOUBLE_EQ(l->ypos, 2000 - l->magas);
  kerno::GRALISTELDOB(l);
}

// nprint treats x as the number's right end and subtracts a width added up from the font's stored
// digit, blank and minus sizes.
TEST_F(PreviewDraw, NumbersEndAtTheirXByTheFontsDigitWidths) {
  auto l = list();
  // Without a font there is nothing to subtract, so the number starts at 1500 + 100 = 1600.
  l->nprint("12", 1500, 0);  // before any font: no width
  EXPECT_EQ(l->ptmb.back(), "SZOV 1600" + S5(l->ypos) + "12");
  l->font("10.Arial");
  const kerno::PreviewFont& f = l->fotmb[0];
  EXPECT_GT(f.digitWidth, 0);
  EXPECT_GT(f.spaceWidth, 0);
  l->nprint(" -1 234 ", 1500, 0);
  // The outer blanks are trimmed first. What remains, "-1 234", is four digits and a minus counted
  // as a fifth digit, less the minus correction, plus one blank between the groups.
  const double w = 5 * f.digitWidth + f.spaceWidth - f.minusCorr;
  EXPECT_EQ(l->ptmb.back(), "SZOV" + S5(1600 - w) + S5(l->ypos) + "-1 234");
  kerno::GRALISTELDOB(l);
}

// Follows two pages from drawing to the work table's memo and back, then checks the raw bytes on
// disk and the removal of the files.
TEST_F(PreviewDraw, PagesGoToTheStoreWithTheirFontMarkersInCodePage852) {
  auto l = list();
  const std::string store = l->wrkfile;
  ASSERT_FALSE(store.empty());
  EXPECT_EQ(store.rfind(dir.path() + "wrkli", 0), 0u);
  l->font("10.Arial");
  l->eprint("első lap  ", 10, 2750);
  l->newpage();
  // newpage() moves the finished lines to the store and starts the next page with the current
  // font's marker, so every stored page can be drawn without reading the ones before it.
  EXPECT_EQ(l->ptmb, (std::vector<std::string>{"FOVA001"}));
  l->eprint("második", 10, 2750);
  l->newpage();
  // The page now being drawn counts too: two stored and one begun make 3.
  EXPECT_EQ(l->oldalmax, 3);
  // Trailing blanks are lost on reading back, not on storing: the memo bytes checked below still
  // have the two blanks after "lap".
  EXPECT_EQ(l->wrkkeptolt(1), (std::vector<std::string>{"FONT00110.ArialŰ238Ű", "FOVA001", "SZOV  110 2750első lap"}));
  EXPECT_EQ(l->wrkkeptolt(2), (std::vector<std::string>{"FOVA001", "SZOV  110 2750második"}));
  // A page number that was never stored gives an empty list rather than an error.
  EXPECT_TRUE(l->wrkkeptolt(7).empty());
  // The file is read past the database layer below, so the records must be committed first.
  // DBCOMMIT works on the selected area, hence the selection before it.
  db::DBSELECTAREA("wrklist");
  db::DBCOMMIT();
  std::ifstream memo(store + ".dbt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(memo)), std::istreambuf_iterator<char>());
  // 0xEB is Ű in code page 852. The literal is split after \xEB because a hex escape takes in
  // every hex digit that follows and would swallow 238.
  EXPECT_NE(bytes.find("10.Arial\xEB" "238\xEB\r\nFOVA001\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("els\x8B lap  \r\n"), std::string::npos);  // ő in code page 852
  kerno::GRALISTELDOB(l);
  // Ending a list deletes its table, memo and index.
  for (const char* ext : {".dbf", ".dbt", ".ntx"}) EXPECT_FALSE(std::filesystem::exists(store + ext)) << ext;
}

// Each open list needs its own alias and its own files. The first takes "wrklist"; a second one
// started meanwhile must get another name, or their pages would mix.
TEST_F(PreviewDraw, TwoListsOpenAtOnceKeepTheirOwnPageStores) {
  auto first = list();
  auto second = list();  // the first one's preview is still open
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->munfile, "wrklist");
  EXPECT_NE(second->munfile, first->munfile);
  EXPECT_NE(second->wrkfile, first->wrkfile);
  first->eprint("egyes", 10, 2750);
  first->newpage();
  second->eprint("kettes", 10, 2750);
  second->newpage();
  // Read after both lists have stored a page, so a shared store would show the other list's text
  // here.
  EXPECT_EQ(first->wrkkeptolt(1).back(), "SZOV  110 2750egyes");
  EXPECT_EQ(second->wrkkeptolt(1).back(), "SZOV  110 2750kettes");
  kerno::GRALISTELDOB(first);
  // Ending the first leaves the second's store open, and a third list takes the free alias.
  EXPECT_GT(db::SELECT(second->munfile), 0);
  auto third = list();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->munfile, "wrklist");
  kerno::GRALISTELDOB(second);
  kerno::GRALISTELDOB(third);
  // The list objects outlive their end, so their store names can still be read to check that the
  // files are gone.
  for (const auto& store : {first->wrkfile, second->wrkfile, third->wrkfile})
    EXPECT_FALSE(std::filesystem::exists(store + ".dbf")) << store;
}

// Builds a FONT line with every optional mark, parses it back, and tries the low-level field and
// line splitting. In the full line Á is underscore, Ú strike-out, Í the width and Ő the height.
TEST_F(PreviewDraw, FontLinesReadBackFromTheRight) {
  const std::string all = pv::makeFontLine(3, "8.Times New Roman Bold", true, true, 238, 50, 120);
  EXPECT_EQ(all, "FONT0038.Times New Roman BoldŰ238ŰÁÚÍ 50Ő120");
  const pv::FontLine f = pv::parseFontLine(all);
  EXPECT_EQ(f.name, "8.Times New Roman Bold");
  EXPECT_TRUE(f.underscore && f.strikeOut);
  EXPECT_EQ(f.codePage, 238);
  EXPECT_EQ(f.width, 50);
  EXPECT_EQ(f.height, 120);
  const pv::FontLine plain = pv::parseFontLine("FONT00110.ArialŰ238Ű");
  EXPECT_EQ(plain.name, "10.Arial");
  EXPECT_FALSE(plain.underscore || plain.strikeOut);
  // -1 means the line had no width mark, which keeps it apart from a stored width.
  EXPECT_EQ(plain.width, -1);
  // Columns count from 1. A field of asterisks, left by an overflowing number, reads as 0.
  EXPECT_EQ(pv::field("SZOV***** 2750x", 5, 5), 0);
  // Lines are trimmed on both sides and an empty line in the middle is kept, but the closing CR LF
  // does not add one more. A run of 1500 characters without a break comes back in two pieces.
  EXPECT_EQ(pv::splitLines("  a  \r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(pv::splitLines(std::string(1500, 'x')).size(), 2u);
}

TEST_F(PreviewDraw, ReplayDefinesFontsAndSkipsWhatItCannotRead) {
  auto l = list();
  // Mixes good commands with an unknown one, an empty one, a font number never defined, and LINE
  // and BOX lines that lack coordinates.
  const std::vector<std::string> page = {"FONT00110.ArialŰ238Ű", "FONT0028.ArialŰ238ŰÁ", "FONT00312.ArialŰ238Ű",
                                         "FOVA002",  "SZOV  100 2700szöveg", "ZZZZ 1 2 3", "", "FOVA099",
                                         "FIND  100 2700szövegX00001", "LINE  100  100  200", "BOX   100",
                                         "CIRC  500  500   50   -1   -1", "PAGE"};
  const int pagesBefore = l->oldalmax;
  // With the last argument true only FONT lines act, so no text is drawn and the PAGE line does
  // not end a page.
  l->mentfeld(page, nullptr, true);  // fonts only
  EXPECT_EQ(l->fotmb.size(), 3u);
  EXPECT_TRUE(l->fotmb[1].font.underscore);
  EXPECT_EQ(l->ptmb.size(), 6u);  // each font's own FONT and FOVA lines
  EXPECT_EQ(l->oldalmax, pagesBefore);
  l->mentfeld(page);  // everything; the damaged lines are passed over, PAGE ends a page
  // Replay adds fonts again instead of reusing equal ones: 3 + 3 = 6. FOVA002 then selects font 2,
  // and FOVA099, beyond the six, leaves that choice alone.
  EXPECT_EQ(l->fotmb.size(), 6u);
  EXPECT_EQ(l->ut_fova, 2);
  EXPECT_EQ(l->oldalmax, pagesBefore + 1);
  kerno::GRALISTELDOB(l);
}

// tordel returns how many characters of the source it used and the piece to print. Widths are
// taken from the installed font, so the expectations are built from grahossz and spaceWidth, not
// from fixed numbers.
TEST_F(PreviewDraw, WrappingAndJustifyingByTheFontsWidths) {
  auto l = list();
  const int f = l->font("10.Arial");
  const double space = l->fotmb[0].spaceWidth;
  // A fitting text comes back whole, CR LF counted as one blank, never justified.
  auto fit = l->tordel("alma\r\nkörte", 2000, f);
  EXPECT_EQ(fit.first, 10);
  EXPECT_EQ(fit.second, "alma körte");
  // Four extra blanks over three inner gaps: 2, 1, 1 from the left.
  const std::string words = "aa bb cc dd";
  // Four and a half blanks of slack: four whole blanks fit, and the half keeps the result away
  // from a rounding edge.
  const double width = l->grahossz(words) + 4.5 * space;
  auto line = l->tordel(words + " eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", width);
  // The count is the length of the source text, 11, not of the padded piece, 15. A caller cuts the
  // rest of the text by it.
  EXPECT_EQ(line.first, 11);
  EXPECT_EQ(line.second, "aa   bb  cc  dd");
  // The last argument switches justification off; the break stays the same.
  auto ragged = l->tordel(words + " eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", width, std::nullopt, true);
  EXPECT_EQ(ragged.second, words);
  // One word wider than the width: the share of it that fits by width.
  auto cut = l->tordel("abcdefghij", l->grahossz("abcdefghij") / 2);
  EXPECT_EQ(cut.first, 5);
  EXPECT_EQ(cut.second, "abcde");
  // A paragraph printed line by line never exceeds its width.
  std::string text = "Az étkezési térítési díjat a tárgyhónapot megelőző hónap utolsó munkanapjáig kell befizetni "
                     "az intézmény pénztárába vagy átutalással.";
  int lines = 0;
  // The limit of 20 keeps the test from looping forever should tordel ever use up no characters.
  while (!text.empty() && lines < 20) {
    auto [count, piece] = l->tordel(text, 700);
    EXPECT_LE(l->grahossz(platform::RTRIM(piece)), 700 + space);
    // SUBSTR counts from 1, so count + 1 is the first unused character. Trimming drops the blank
    // at the break, which would otherwise start the next line.
    text = platform::ALLTRIM(platform::SUBSTR(text, count + 1));
    ++lines;
  }
  EXPECT_GT(lines, 2);
  EXPECT_LT(lines, 20);
  // Cutting keeps the longest prefix that fits; alignment by the measured widths.
  EXPECT_EQ(l->levag("  hosszú szöveg  ", l->grahossz("hosszú")), "hosszú");
  const double w = l->grahossz("középre");
  // The two numbers are the left and right limits: half of what the text leaves of 900, cut to a
  // whole number, plus the left limit of 100.
  EXPECT_EQ(l->gracenter("középre", 100, 1000)[0], std::trunc((900 - w) / 2) + 100);
  EXPECT_EQ(l->graright("jobbra", 300, 1000)[0], std::trunc(1000 - l->grahossz("jobbra")));
  // A set line height makes the steps exact: lf() goes down a whole line, 2750 - 40 = 2710, and
  // flf() half a line, 2710 - 20 = 2690.
  l->magas = 40;
  l->ypos = 2750;
  l->lf();
  EXPECT_EQ(l->ypos, 2710);
  l->flf();
  EXPECT_EQ(l->ypos, 2690);
  kerno::GRALISTELDOB(l);
}

// Starts a list 30 seconds before midnight, makes its second page after it, and looks for the
// first day on that page, in both forms of the header's date.
TEST_F(PreviewDraw, EveryPageOfAListBegunBeforeMidnightCarriesTheDayItWasBegun) {
  // Puts the clock back when the test leaves, however it leaves, so that the pinned time does not
  // reach other tests.
  struct Back {
    ~Back() { PinnedDay::restore(); }
  } back;
  const platform::Date day = platform::Date::fromYmd(2026, 12, 17);
  for (const bool withTime : {false, true}) {
    SCOPED_TRACE(withTime ? "date and time" : "Készült:");
    platform::setPub("pub_lidokell", withTime);
    platform::setClock(day, 23 * 3600 + 59 * 60 + 30);
    auto l = list();
    l->ypos = 100;
    EXPECT_TRUE(l->fejlec({}, 250));
    platform::setClock(day.plusDays(1), 5);  // page 2 is made after midnight
    EXPECT_TRUE(l->fejlec());
    // The drawing of page 2 (page 1 went into the page store).
    const std::string head = withTime ? "2026.12.17 23:59" : "Készült:2026.12.17";
    bool headed = false;
    for (const std::string& s : l->ptmb) {
      // Only text commands have their text at column 15; other lines are passed over.
      if (s.rfind("SZOV", 0) != 0) continue;
      const std::string t = platform::SUBSTR(s, 15);
      // No text on the page may show the new day, while the expected heading has to appear at
      // least once.
      EXPECT_EQ(t.find("2026.12.18"), std::string::npos) << t;
      headed = headed || t == head;
    }
    EXPECT_TRUE(headed);
    EXPECT_TRUE(std::any_of(l->ptmb.begin(), l->ptmb.end(),
                            [](const std::string& s) { return s.find("   2. lap") != std::string::npos; }));
    kerno::GRALISTELDOB(l);
  }
  // The clock guard does not cover this setting, so it is switched back here for the tests that
  // follow.
  platform::setPub("pub_lidokell", false);
}

// fejlec(rows, limit) starts a new page when the cursor has reached the limit, draws footer,
// header and rows, and returns whether it did. The page number, the texts and the cursor are
// checked around that limit.
TEST_F(PreviewDraw, PageHeaderBreaksAtItsLimitAndDrawsFooterHeaderAndRows) {
  platform::setPub("pub_tulaj", "Próba Kft.");
  platform::setPub("pub_rendsz", "DorvanW");
  platform::setPub("pub_ver", "1.0");
  auto l = list();
  const int f = l->font("10.Arial");
  // A cell is text, x, font and an optional alignment; 300 aligns to the right. Rule() stands for
  // a row that is a line.
  const std::vector<MyPreview::HeaderRow> rows = {{false, {{"Név", 0, f}, {"Összeg", 1500, f, 300}}},
                                                  MyPreview::HeaderRow::Rule()};
  l->ypos = 100;
  EXPECT_TRUE(l->fejlec(rows, 250));  // the first call begins the page whatever the limit
  EXPECT_EQ(l->llap, 1);
  EXPECT_EQ(l->oldalmax, 1);
  auto has = [&](const std::string& prefix) {
    return std::any_of(l->ptmb.begin(), l->ptmb.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  };
  // Compares the whole text after column 14, so a longer text that merely contains the wanted one
  // does not count.
  auto text = [&](const std::string& t) {
    return std::any_of(l->ptmb.begin(), l->ptmb.end(),
                       [&](const std::string& s) { return s.rfind("SZOV", 0) == 0 && platform::SUBSTR(s, 15) == t; });
  };
  EXPECT_TRUE(has("LINE  100  110 1900  110    4    0"));  // the footer's rule
  // The maker's name, as the invoices print it, before the program's.
  EXPECT_TRUE(text("Készült az TAVO Szoftverház Kft"));
  EXPECT_TRUE(text("DorvanW 1.0 programjával."));
  EXPECT_TRUE(has("BMPR"));
  EXPECT_TRUE(text("Készült:" + platform::DTOC(platform::DATE())));
  EXPECT_TRUE(text("Próba Kft."));
  EXPECT_TRUE(text("   1. lap"));
  EXPECT_TRUE(text("Név") && text("Összeg"));
  const double bottom = l->ypos;
  EXPECT_LT(bottom, 2750 - 60);
  // The limit itself belongs to the break: at 251 nothing is drawn and false comes back, at 250 a
  // page begins.
  l->ypos = 251;
  const std::size_t n = l->ptmb.size();
  EXPECT_FALSE(l->fejlec(rows, 250));
  EXPECT_EQ(l->ptmb.size(), n);
  l->ypos = 250;
  EXPECT_TRUE(l->fejlec(rows, 250));
  EXPECT_EQ(l->oldalmax, 2);
  EXPECT_TRUE(text("   2. lap"));
  // The same rows leave the cursor at the same height on every page, wherever it stood before the
  // break.
  EXPECT_DOUBLE_EQ(l->ypos, bottom);
  // Without lines no rows are drawn; a later call without a limit always breaks.
  EXPECT_TRUE(l->fejlec());
  EXPECT_EQ(l->oldalmax, 3);
  EXPECT_FALSE(text("Név"));
  kerno::GRALISTELDOB(l);

  kerno::GralistArgs bare;
  // With header, rule and footer off, the call still reports a new page and puts the cursor at the
  // top, 2750, but adds no commands.
  bare.header = bare.rule = bare.footer = false;
  auto b = list(bare);
  b->font("10.Arial");
  const std::size_t fonts = b->ptmb.size();
  EXPECT_TRUE(b->fejlec());
  EXPECT_EQ(b->ptmb.size(), fonts);
  EXPECT_DOUBLE_EQ(b->ypos, 2750);
  kerno::GRALISTELDOB(b);

  // Landscape: the footer's label moves 420 to the right, less half the mark's width; it ends
  // before the logo.
  kerno::GralistArgs wide;
  wide.landscape = true;
  auto w = list(wide);
  EXPECT_EQ(w->max_xpos, 2700);
  EXPECT_EQ(w->max_ypos, 2050);
  w->fejlec();
  auto label = std::find_if(w->ptmb.begin(), w->ptmb.end(), [](const std::string& s) {
    return s.rfind("SZOV", 0) == 0 && platform::SUBSTR(s, 15) == "Készült az TAVO Szoftverház Kft";
  });
  ASSERT_NE(label, w->ptmb.end());
  // The line copied: setting the font adds lines to the page and may move them all.
  const std::string labelLine = *label;
  // grahossz measures in the current font, so the label's own font has to be set before the
  // expected position is worked out.
  w->setfont(w->fejfont3);
  // The label's right end is 100 + 420 + 670 = 1190, less half the mark's width; taking off its
  // own width gives the x stored in the command. The tolerance of 1 allows for that field being a
  // whole number.
  EXPECT_NEAR(pv::field(labelLine, 5, 5),
              100 + 420 + 670 - w->grahossz(".") / 2 - w->grahossz("Készült az TAVO Szoftverház Kft"), 1);
  kerno::GRALISTELDOB(w);
}

// A remark printed near the page's edge goes on under itself, word by word, each piece
// inside the page, the next lines after the caller's page check.
TEST_F(PreviewDraw, AWrappedTextStaysInsideThePageWhole) {
  auto l = list();
  l->setfont(l->font("10.Arial"));
  l->fejlec();
  const std::string remark = "OK, a sztornózott 12/2027 helyett a 13/2027 számlára";
  int checks = 0;
  // The page header has already put texts into ptmb; only lines from here on belong to the remark.
  const std::size_t from = l->ptmb.size();
  l->printWrapped(remark, 1250, std::nullopt, [&] { ++checks; });
  std::string said;
  int pieces = 0;
  for (std::size_t i = from; i < l->ptmb.size(); ++i) {
    const std::string& s = l->ptmb[i];
    if (s.rfind("SZOV", 0) != 0) continue;
    const std::string text = platform::SUBSTR(s, 15);
    // The stored x includes the left margin while max_xpos does not, so the margin comes off
    // before the comparison.
    EXPECT_LE(pv::field(s, 5, 5) - l->balmargo + l->grahossz(text), l->max_xpos + 0.5) << text;
    said += (said.empty() ? "" : " ") + text;
    ++pieces;
  }
  // Joining the pieces with single blanks must give the remark back, which shows that no word was
  // lost, repeated or split.
  EXPECT_EQ(said, remark);
  EXPECT_GT(pieces, 1);
  // The callback runs between pieces, not before the first: three pieces would mean two calls.
  EXPECT_EQ(checks, pieces - 1);
  kerno::GRALISTELDOB(l);
}

// blockstart() sets the page's lines aside, drawing calls then fill the fragment, and blockend()
// stores it under its name and brings the page back. block() copies it into the page, moving its
// texts as a group.
TEST_F(PreviewDraw, FragmentsArePlacedWithTheirTextsMoved) {
  auto l = list();
  l->font("10.Arial");
  const std::string name = dir.path() + "fejresz";
  l->blockstart(name);
  l->eprint("Fej 1", 150, 2700);
  l->eprint("Fej 2", 150, 2650);
  l->line({0, 2600}, {500, 2600});
  l->blockend();
  EXPECT_EQ(l->ptmb.size(), 2u);  // the page's own lines are back, the fragment absent
  const auto at = l->block(name, 300, 1300);
  // The first text goes to the given point and the others keep their distance from it. It was
  // recorded at 250, 2700, so the shift is +50 and -1400, and the second text, 250, 2650, lands on
  // 300, 1250, the position returned. The line is not moved.
  EXPECT_EQ(at, (std::array<double, 2>{300, 1250}));
  ASSERT_EQ(l->ptmb.size(), 5u);
  EXPECT_EQ(l->ptmb[2], "SZOV  300 1300Fej 1");
  EXPECT_EQ(l->ptmb[3], "SZOV  300 1250Fej 2");
  EXPECT_EQ(l->ptmb[4], "LINE  100 2600  600 2600");
  // A coordinate that is missing or 0 leaves that direction as recorded and comes back as 0; the
  // next call moves x alone.
  EXPECT_EQ(l->block(name), (std::array<double, 2>{0, 0}));
  EXPECT_EQ(l->ptmb[5], "SZOV  250 2700Fej 1");
  EXPECT_EQ(l->block(name, 300, 0), (std::array<double, 2>{300, 0}));
  EXPECT_EQ(l->ptmb[8], "SZOV  300 2700Fej 1");
  // A second recording adds a record; the first is still the one placed.
  l->blockstart(name);
  l->eprint("Más", 0, 100);
  l->blockend();
  l->block(name);
  // The second recording holds only a text, so a closing LINE proves that the first one was
  // placed.
  EXPECT_EQ(l->ptmb.back(), "LINE  100 2600  600 2600");
  l->blockend();  // no recording: the page keeps its commands
  EXPECT_FALSE(l->ptmb.empty());
  kerno::GRALISTELDOB(l);
}

// Checks what GRALIST derives from its arguments: the title cut to 50 characters, page sizes,
// disabled buttons and the choice of printer.
TEST_F(PreviewDraw, ListStartSettings) {
  kerno::GralistArgs a;
  a.title = std::string(60, 'x');
  a.a5 = true;
  a.saveMode = 0;
  a.printMode = 0;
  auto l = list(a);
  EXPECT_EQ(l->listnev, std::string(50, 'x'));
  EXPECT_EQ(l->max_xpos, 1800);
  EXPECT_EQ(l->max_ypos, 1425);
  EXPECT_EQ(l->emax_ypos, 2850);
  // Portrait A5 is half the full height, 2850 / 2 = 1425, and the cursor starts 100 below that
  // top.
  EXPECT_DOUBLE_EQ(l->ypos, 1325);
  EXPECT_FALSE(l->oxbps->isEnabled());
  EXPECT_FALSE(l->oxbpn->isEnabled());
  kerno::GRALISTELDOB(l);
  kerno::GralistArgs la;
  la.landscape = la.a5 = true;
  auto w = list(la);
  EXPECT_EQ(w->max_xpos, 2050);
  EXPECT_EQ(w->max_ypos, 1412);
  EXPECT_EQ(w->fekszik, 2);
  kerno::GRALISTELDOB(w);
  // The INI file's printer is taken when none is given (A5 lists their own key); a printer
  // not installed means the default one, named in the status bar.
  {
    // The braces close the stream, so the file is complete before Init reads it. The A5 entry
    // carries a trailing // remark, which must not become part of the printer's name.
    std::ofstream ini(dir.path() + "dorvanwmar.ini");
    ini << "[Printer]\r\nDefaultPrinter=Irodai\r\nDefaultPrinterA5=Keskeny // A5 papír\r\n";
  }
  auto iniFile = std::make_shared<vexa2::kvInifile>();
  iniFile->Init(dir.path() + "dorvanwmar.ini", nullptr, false);
  platform::setPub("oIni", Value(platform::ObjectPtr(iniFile)));
  kerno::GralistArgs fromIni;
  auto i4 = kerno::GRALIST(fromIni);
  EXPECT_EQ(i4->cAktPrinter, "Irodai");
  kerno::GRALISTELDOB(i4);
  fromIni.a5 = true;
  auto i5 = kerno::GRALIST(fromIni);
  EXPECT_EQ(i5->cAktPrinter, "Keskeny");
  // cAktPrinter keeps the name that was asked for; usedPrinter() gives the one that will really
  // print.
  EXPECT_EQ(i5->usedPrinter(), platform::print::defaultPrinter());
  kerno::GRALISTELDOB(i5);
  // The public variable outlives the lists, so it is emptied before the next list is started.
  platform::setPub("oIni", Value());
  kerno::GralistArgs named;
  named.printer = std::string("Nincs ilyen nyomtató");
  auto n = kerno::GRALIST(named);
  EXPECT_EQ(n->usedPrinter(), platform::print::defaultPrinter());
  EXPECT_GE(status->count("A(z) \"Nincs ilyen nyomtató\" nyomtató nincs telepítve, helyette: " +
                          platform::print::defaultPrinter()),
            1);
  kerno::GRALISTELDOB(n);
}

// With preview off there is no dialog, and pages go to the printer as they are drawn. A page break
// therefore does not empty ptmb, and the finished output must hold both pages in order.
TEST_F(PreviewDraw, DirectPrintingDrawsWhileDrawingAndStoresNothing) {
  kerno::GralistArgs a;
  a.preview = false;
  auto l = list(a);
  EXPECT_FALSE(l->odlg);
  EXPECT_TRUE(l->wrkfile.size() > 0);
  l->fejlec();
  l->font("12.Arial");
  l->print("LAP1 közvetlen", 0);
  l->fejlec();
  const auto before = l->ptmb.size();
  l->print("LAP2 közvetlen", 0);
  EXPECT_EQ(l->ptmb.size(), before + 1);  // nothing stored: the lines stay
  EXPECT_EQ(kerno::GRALISTVEG(l), (std::array<bool, 2>{false, true}));
  ASSERT_FALSE(l->lastOutput.empty());
  EXPECT_EQ(pageMarks(l->lastOutput), (std::vector<std::string>{"LAP1", "LAP2"}));
}

// A 2 x 2 grey TIFF, uncompressed, written byte by byte so that only reading needs Qt's
// TIFF plug-in.
void writeTiff(const std::string& path) {
  // The length is given because the header contains zero bytes, at which a plain literal would
  // end.
  std::string t("II*\0\x08\0\0\0", 8);
  // The "II" header means low byte first, so each number is written in that order.
  auto u16 = [&](int v) { t += char(v & 0xFF), t += char((v >> 8) & 0xFF); };
  auto u32 = [&](int v) { u16(v & 0xFFFF), u16(v >> 16); };
  // Tag 273 holds the offset of the picture data: 8 header bytes, 2 for the entry count, 9 entries
  // of 12 bytes and 4 for the next-directory offset make 122. Adding a tag moves it by 12 and
  // changes the count written below. Tag 279 is the data's length, 2 x 2 x 1 = 4.
  const int tags[][2] = {{256, 2}, {257, 2}, {258, 8}, {259, 1}, {262, 1}, {273, 122}, {277, 1}, {278, 2}, {279, 4}};
  u16(9);
  for (const auto& tag : tags) {
    u16(tag[0]);
    u16(tag[0] == 273 || tag[0] == 279 ? 4 : 3);  // LONG or SHORT
    u32(1);
    // A SHORT value also takes a four-byte slot. Low byte first, it ends up in the slot's first
    // two bytes, where readers expect it, so one call serves both types.
    u32(tag[1]);
  }
  u32(0);
  t += std::string("\x00\x80\x80\xFF", 4);
  // The temporary stream closes at the end of this statement, so the file is complete when the
  // function returns.
  std::ofstream(path, std::ios::binary) << t;
}

TEST_F(PreviewDraw, ATiffPictureIsDrawnInAList) {
  const std::string tif = dir.path() + "logo.tif";
  writeTiff(tif);
  kerno::GralistArgs a;
  a.preview = false;
  auto l = list(a);
  l->fejlec();
  l->print("LAP1 kép", 0);
  // Only the width is given. The result's first pair is the size drawn, the second the picture's
  // own size, 2 x 2, which can be known only if the file was really decoded.
  const auto size = l->BmpFile({100, 1000}, 200, std::nullopt, tif);
  EXPECT_EQ(size[1], (std::array<double, 2>{2, 2})) << "the picture's own size";
  EXPECT_EQ(size[0][0], 200);
  EXPECT_EQ(l->ptmb.back().substr(0, 4), "BMPF");
  EXPECT_EQ(kerno::GRALISTVEG(l), (std::array<bool, 2>{false, true}));
  ASSERT_FALSE(l->lastOutput.empty());
  EXPECT_EQ(pageMarks(l->lastOutput), (std::vector<std::string>{"LAP1"}));
}

// The arguments are first page, last page, copies, collate and reverse. Uncollated copies repeat
// each page in place, collated ones repeat the whole run, and reversing turns each run round: 5 4
// 3 5 4 3. Both ends of the range are included.
TEST(PrintSequence, RangeReverseCopiesCollation) {
  using kerno::printSequence;
  EXPECT_EQ(printSequence(3, 5, 1, false, false), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(printSequence(3, 5, 1, false, true), (std::vector<int>{5, 4, 3}));
  EXPECT_EQ(printSequence(3, 5, 2, false, false), (std::vector<int>{3, 3, 4, 4, 5, 5}));
  EXPECT_EQ(printSequence(3, 5, 2, true, false), (std::vector<int>{3, 4, 5, 3, 4, 5}));
  EXPECT_EQ(printSequence(3, 5, 2, true, true), (std::vector<int>{5, 4, 3, 5, 4, 3}));
  EXPECT_EQ(printSequence(7, 7, 3, false, false), (std::vector<int>{7, 7, 7}));
  // No copies means nothing to print, even for a valid range.
  EXPECT_TRUE(printSequence(1, 4, 0, true, false).empty());
}

}  // namespace
