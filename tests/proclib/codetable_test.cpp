// The generic code table: the access functions, loading a category's items under the lock
// of its category row, and writing them back by their states.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "kernotest.h"
#include "guiscript.h"
#include "modalsteps.h"

#include <QtCore/QTimer>
#include "platform/core/eval.h"
#include "platform/gui/events.h"
#include "platform/gui/harness.h"
#include "proclib/codetable/kodkarb.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/codetable/kodfunc.h"
#include "proclib/codetable/kodhelp.h"
#include "proclib/codetable/kodlist.h"
#include "proclib/codetable/kodstore.h"
#include "proclib/preview/gralist.h"
#include "proclib/table/nyit.h"
#include "proclib/textlist/document.h"
#include "platform/sys/textout.h"
#include "platform/text/cp852.h"

namespace {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;

// Runs the code table's readers, writers, windows and lists against small tables built on disk for
// each test. Categories and items share the table kodtar: a category row holds two CHR(1) in
// VALKOD and its own code in KOD, an item row holds its category's code in VALKOD. Loading a
// category locks its row and copies the items into a KodContext; edits stay in that copy until the
// write-back turns their states into rows. Window tests queue their steps first, since the call
// under test returns only when its window closes.
const std::string kCat = platform::CHR(1) + platform::CHR(1);

// Starts as "unset" so that a test can tell a caption that was never set from one set to an empty
// string: an allowed empty code sets "", a missing code leaves "unset".
struct Label : kerno::CaptionTarget {
  std::string text = "unset";
  void setCaption(const std::string& t) override { text = t; }
};

// The lists of the code table read back instead of shown: a graphic list's drawing
// commands page by page, a document's lines (pieces joined, tags kept), a list file's lines.
struct CapturedKodLists {
  // One list as drawing commands, a string each. The readers below pick the commands that begin
  // with SZOV and cut them by column: x stands in five characters from column 5, the text runs
  // from column 15 to the end. A page that does not exist throws from at() and fails the test.
  struct Graphic {
    std::string title;
    std::vector<std::vector<std::string>> pages;
    // The texts drawn on a page, trimmed, in order.
    std::vector<std::string> texts(std::size_t page = 0) const {
      std::vector<std::string> out;
      for (const auto& c : pages.at(page))
        if (c.rfind("SZOV", 0) == 0) out.push_back(platform::ALLTRIM(platform::SUBSTR(c, 15)));
      return out;
    }
    // x from the left margin of the first text drawn as given; -1 when none.
    double xOf(const std::string& text, std::size_t page = 0) const {
      // A command with 1200 in its x columns gives 1100, because the 100 of the left margin is
      // taken off. The first match counts, so a text drawn twice on a page is measured at its
      // first place.
      for (const auto& c : pages.at(page))
        if (c.rfind("SZOV", 0) == 0 && platform::ALLTRIM(platform::SUBSTR(c, 15)) == text)
          return platform::valNumber(platform::SUBSTR(c, 5, 5)) - 100;
      return -1;
    }
  };
  struct Text {
    std::string title;
    std::vector<std::string> lines;
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  };
  // Puts three handlers in place of the list output and keeps what was set before, which the
  // destructor puts back. The handlers hold this object's address, so it must stay where it is and
  // outlive any list made while they are set.
  CapturedKodLists() {
    previous = kerno::setKodListOutput(
        {[this](kerno::DOCUMENT& doc) {
           // The lines start with one empty string, so that back() is valid for the first piece.
           // The LF and HE tags each begin a new line, HS is dropped, and other control pieces
           // stay in the line as text: "ab", LF, "c" gives the lines "ab" and "c".
           Text t{doc.Title, {""}};
           for (const auto& p : doc.pieces()) {
             if (p.type == 'C' && (p.text == "<LF>" || p.text == "<HE>")) t.lines.emplace_back();
             else if (p.type != 'C' || p.text != "<HS>") t.lines.back() += p.text;
           }
           documents.push_back(t);
         },
         [this](const std::shared_ptr<kerno::MyPreview>& list) {
           Graphic g{platform::TRIM(list->listnev), {}};
           // Pages before the current one are fetched by number; the current one is still in ptmb.
           // With oldalszam 1 the loop does not run and the list has that one page; with 3, pages
           // 1 and 2 are fetched and ptmb becomes the third.
           for (int p = 1; p < list->oldalszam; ++p) g.pages.push_back(list->wrkkeptolt(p));
           g.pages.push_back(list->ptmb);
           graphics.push_back(g);
           kerno::GRALISTELDOB(list);
         },
         [this](const std::string& file, const std::string& title) {
           // Turns the text channel back from the list's file to the console before the file is
           // read, so that later output does not go to the printer side. TheFullListInBothForms
           // checks that printer() is false afterwards.
           auto& ch = platform::sys::TextChannel::instance();
           ch.setPrinterFile("");
           ch.setPrinter(false);
           ch.setConsole(true);
           std::ifstream in(file, std::ios::binary);
           const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
           Text t{title, {}};
           const std::string text = platform::cp852::decode(raw);
           // Splits at CR LF and keeps what follows the last one, so a file that ends in CR LF
           // gives an empty last line and an empty file gives one empty line.
           for (std::size_t at = 0;;) {
             const std::size_t end = text.find("\r\n", at);
             t.lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
             if (end == std::string::npos) break;
             at = end + 2;
           }
           files.push_back(t);
           std::remove(file.c_str());
         }});
  }
  ~CapturedKodLists() { kerno::setKodListOutput(previous); }
  std::vector<Graphic> graphics;
  std::vector<Text> documents, files;
  kerno::KodListOutput previous;
};

// Fixture with kodtar, which the code under test reads and writes, and SAJAT, the caller's own
// table. Record numbers in the tests follow the order of the rows given to build(): after SetUp 1
// and 2 are the categories 01 and 07, 3 is A01 and 4 the obsolete B02.
class CodeTable : public kernotest::KernoTest {
 protected:
  // VALKOD KOD MEGN ROVMEGN EGYEB1 EGYEB2 ERTEK ERTEK2 KH MH RMH E1H E2H ERP ERP2 FIX ELAVULT
  static std::vector<Value> category(const std::string& code, const std::string& name, int kh, int mh, int rmh,
                                     int e1h, const std::string& erp, bool fix = false,
                                     const std::string& erp2 = "") {
    // VALKOD takes kCat and the category's code goes into KOD. E2H is fixed at 0, so the second
    // other text has no length in these categories.
    return {Value(kCat), Value(code), Value(name), Value(""), Value(""), Value(""), Value(0), Value(0), Value(kh),
            Value(mh), Value(rmh), Value(e1h), Value(0), Value(erp), Value(erp2), Value(fix), Value(false)};
  }
  static std::vector<Value> item(const std::string& cat, const std::string& code, const std::string& name,
                                 const std::string& shortName, const std::string& other1, double v1, double v2,
                                 bool obsolete = false, const std::string& erp = "999.99",
                                 const std::string& erp2 = "", int e1h = 4) {
    // An item row has lengths of its own, KH 3, MH 20 and RMH 5, whatever its category says. They
    // do not replace the category's: when the category row is gone, VANKOD finds the item but
    // gives it an empty caption.
    return {Value(cat), Value(code), Value(name), Value(shortName), Value(other1), Value(""), Value(v1), Value(v2),
            Value(3), Value(20), Value(5), Value(e1h), Value(0), Value(erp), Value(erp2), Value(false),
            Value(obsolete)};
  }
  void SetUp() override {
    KernoTest::SetUp();
    makeCatalogue({{"KODTAR", "KODTAR1", "UPPER(VALKOD)+UPPER(PADR(KOD,10))"}});
    build({category("01", "Szolgálati helyek", 3, 20, 5, 4, "999.99"),
           category("07", "Üres kategória", 2, 10, 0, 0, "9999"),
           item("01", "A01", "Első hely, hosszú névvel túl", "Elsőhely", "egyéb szöveg", 12.346, 3),
           item("01", "B02", "Második", "Máso", "", 1, 2, true)});
    // The caller's own table, to see that its area and record come back.
    makeTable(dir / "sajat", {{"X", 'C', 1, 0}}, {{Value("a")}, {Value("b")}, {Value("c")}});
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "sajat", "SAJAT", true, false));
    // Neither the first record nor the last, so a caller's area that was rewound or run to its end
    // would show in expectCallerBack.
    db::DBGOTO(2);
  }
  // Replaces kodtar with the given rows and selects the caller's area again. An open kodtar is
  // closed first, since its file is written anew. The new one is opened exclusively to build the
  // index, closed, and then opened through NYIT.
  void build(const std::vector<std::vector<Value>>& rows) {
    const int caller = db::SELECT();
    if (const int open = db::SELECT("kodtar"); open != 0) {
      db::DBSELECTAREA(open);
      db::DBCLOSEAREA();
    }
    makeTable(dir / "kodtar",
              {{"VALKOD", 'C', 2, 0}, {"KOD", 'C', 10, 0},  {"MEGN", 'C', 60, 0},   {"ROVMEGN", 'C', 20, 0},
               {"EGYEB1", 'C', 40, 0}, {"EGYEB2", 'C', 40, 0}, {"ERTEK", 'N', 19, 3}, {"ERTEK2", 'N', 19, 3},
               {"KH", 'N', 2, 0},      {"MH", 'N', 2, 0},      {"RMH", 'N', 2, 0},    {"E1H", 'N', 2, 0},
               {"E2H", 'N', 2, 0},     {"ERP", 'C', 15, 0},    {"ERP2", 'C', 15, 0},  {"FIX", 'L', 1, 0},
               {"ELAVULT", 'L', 1, 0}},
              rows);
    ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / "kodtar", "KODTAR", false, false));
    db::DBCREATEINDEX(dir / "kodtar1.ntx", "UPPER(VALKOD)+UPPER(PADR(KOD,10))");
    db::DBCLOSEAREA();
    ASSERT_TRUE(kerno::NYIT(Value(0), "kodtar"));
    db::DBSELECTAREA(caller);
  }
  // The caller's area is selected again, on its record.
  void expectCallerBack() {
    EXPECT_EQ(db::ALIAS(), "SAJAT");
    EXPECT_EQ(db::RECNO(), 2);
  }
  static long codeTableRecno() {
    const int area = db::SELECT();
    db::DBSELECTAREA("kodtar");
    const long n = db::RECNO();
    db::DBSELECTAREA(area);
    return n;
  }
  static void codeTableGoto(long n) {
    const int area = db::SELECT();
    db::DBSELECTAREA("kodtar");
    db::DBGOTO(n);
    db::DBSELECTAREA(area);
  }
  // Rows of the table as "VALKOD|KOD|MEGN" (trimmed), deleted ones left out.
  static std::vector<std::string> rows() {
    // Walks kodtar in index order, where the CHR(1) pair sorts before digits: categories come
    // first, and an appended row stands at its key's place, not at the end. A filter left on the
    // table would hide rows here.
    std::vector<std::string> out;
    const int area = db::SELECT();
    db::DBSELECTAREA("kodtar");
    const long at = db::RECNO();
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      const std::string v = db::fieldGetByName("VALKOD").textOr();
      out.push_back((v == kCat ? std::string("**") : v) + "|" + platform::TRIM(db::fieldGetByName("KOD").textOr()) +
                    "|" + platform::TRIM(db::fieldGetByName("MEGN").textOr()));
    }
    db::DBGOTO(at);
    db::DBSELECTAREA(area);
    return out;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes->shown) out.push_back(b.text);
    return out;
  }
  // Whether another process could lock record n of kodtar now.
  bool otherProcessCanLock(long n) {
    // A process of its own is needed to ask as another workstation would. The child opens the
    // table shared in an unused area and leaves by _exit, which skips the test program's own
    // clean-up; its exit status carries the answer.
    const pid_t pid = ::fork();
    if (pid == 0) {
      db::DBSELECTAREA(0);
      const bool ok = db::DBUSEAREA(true, std::nullopt, dir / "kodtar", "PROBE", true, false) && db::DBRLOCK(n);
      ::_exit(ok ? 0 : 1);
    }
    int st = 0;
    ::waitpid(pid, &st, 0);
    // True only for a normal exit with 0. A table that cannot be opened, or a child ended by a
    // signal, counts as not lockable.
    return WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
};

TEST_F(CodeTable, ReadersAnswerAndGiveTheCallerItsAreaBack) {
  // The field picks the caption's source: nothing for the name, 0 for the short name, 1 for other
  // text 1, each cut to the length its category gives. The code is sought without regard to case,
  // as the index is upper case, so "a01" finds A01 on record 3.
  struct Case {
    const char* what;
    std::string cat, code;
    bool withLabel, report, emptyOk;
    std::optional<int> field;
    bool want;
    std::string caption;  // "unset": never set
    long tableAt;         // record of kodtar afterwards; 0: where it was
  } cases[] = {
      {"found, name cut to MH", "01", "a01", true, false, false, std::nullopt, true, "Első hely, hosszú né", 3},
      {"other text 1 cut to E1H", "01", "A01", true, false, false, 1, true, "egyé", 3},
      {"short name cut to RMH", "01", "A01", true, false, false, 0, true, "Elsőh", 3},
      {"empty allowed: no seek", "01", "   ", true, false, true, std::nullopt, true, "", 0},
      {"empty not allowed is a code", "01", "", true, true, false, std::nullopt, false, "unset", 0},
      {"missing, reported", "01", "ZZZ", false, true, false, std::nullopt, false, "unset", 0},
      {"no category row", "05", "Q", true, false, false, std::nullopt, false, "unset", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes->shown.clear();
    // Started from record 1, a found code leaves the table on the item; a missing one, or one that
    // is not sought, leaves it where it was.
    codeTableGoto(1);
    Label label;
    EXPECT_EQ(kerno::VANKOD(c.cat, c.code, c.withLabel ? &label : nullptr, c.report, c.emptyOk, c.field), c.want);
    EXPECT_EQ(label.text, c.withLabel ? c.caption : "unset");
    EXPECT_EQ(codeTableRecno(), c.tableAt ? c.tableAt : 1);
    EXPECT_EQ(boxTexts(), c.report && !c.want ? std::vector<std::string>{"Nincs ilyen kód!"} : std::vector<std::string>{});
    expectCallerBack();
  }
  // An item whose category row is gone: found, with an empty caption.
  build({item("05", "Q", "Árva", "", "", 0, 0)});
  Label label;
  EXPECT_TRUE(kerno::VANKOD("05", "q", &label));
  EXPECT_EQ(label.text, "");

  boxes->shown.clear();
  build({category("01", "Helyek", 3, 20, 5, 4, "999.99"), item("01", "A01", "Első", "", "", 12.5, 7)});
  codeTableGoto(1);
  EXPECT_EQ(kerno::KODNUM("01", "a01"), 12.5);
  // The third argument picks ERTEK2, 7 here, in place of ERTEK, 12.5. A missing code gives 0
  // either way, and the fourth argument decides whether a box says so; when it is left out the box
  // comes.
  EXPECT_EQ(kerno::KODNUM("01", "A01", true), 7);
  EXPECT_EQ(kerno::KODNUM("01", "X", false, false), 0);
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_EQ(kerno::KODNUM("01", "X"), 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"KODNUM: Kódtárból hiányzó kód:01,X"});
  // Unlike VANKOD, which stays on the item it found, KODNUM puts the table back on record 1.
  EXPECT_EQ(codeTableRecno(), 1);
  expectCallerBack();
}

TEST_F(CodeTable, KodmegnLengthsMissingRowsAndKeptPosition) {
  // No length gives the text at the category's full MH, padded: "Második" becomes 20 characters. A
  // length of 0 gives it trimmed, though still cut to MH, and 5 gives the first five, "Első " with
  // its blank. A missing item counts as an empty text: 20 blanks, or nothing for 0.
  struct Case {
    std::optional<double> length;
    std::optional<int> field;
    std::string code, want;
  } cases[] = {
      {std::nullopt, std::nullopt, "A01", "Első hely, hosszú né"},
      {0, std::nullopt, "A01", "Első hely, hosszú né"},
      {5, std::nullopt, "A01", "Első "},
      {std::nullopt, std::nullopt, "B02", "Második             "},
      {0, std::nullopt, "B02", "Második"},
      {std::nullopt, 0, "A01", "Elsőh"},
      {std::nullopt, std::nullopt, "ZZ", std::string(20, ' ')},
      {0, std::nullopt, "ZZ", ""},
  };
  for (const auto& c : cases) {
    codeTableGoto(1);
    EXPECT_EQ(kerno::KODMEGN("01", c.code, c.length, c.field), c.want) << c.code;
    EXPECT_EQ(codeTableRecno(), 1);
    EXPECT_EQ(db::ALIAS(), "SAJAT");
  }
  EXPECT_TRUE(boxes->shown.empty());
  // A missing category differs from a missing item: there is no MH to pad to, so the answer is a
  // question mark, and a box names the category.
  EXPECT_EQ(kerno::KODMEGN("09", "A"), "?");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Nincs ilyen kódtári kategória: 09"});
  // The sixth argument leaves the code table where the seeks left it.
  codeTableGoto(1);
  kerno::KODMEGN("01", "B02", std::nullopt, std::nullopt, "kodtar", true);
  EXPECT_EQ(codeTableRecno(), 4);
}

TEST_F(CodeTable, WritersAppendOverwriteOnRequestAndDeleteByWholeKey) {
  db::DBSELECTAREA("kodtar");
  // KODFELIR takes its values by position: category, code, name, KH, MH, FIX, short name, RMH,
  // other text 1, E1H, other text 2, E2H, value 1 and its picture, value 2 and its picture, and in
  // seventeenth place the request to overwrite.
  auto felir = [](std::vector<Value> v) { return kerno::KODFELIR(Args(std::move(v))); };
  // Four arguments: refused, nothing written.
  EXPECT_EQ(felir({Value("01"), Value("C03"), Value("Harmadik"), Value(3)}), 0);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"KODFELIR() hiba: pvalkod,pkod,pmegn,pkh,pmh kötelező!"});
  EXPECT_EQ(db::LASTREC(), 4);
  // New key: appended with every field, released.
  felir({Value("01"), Value("C03"), Value("Harmadik"), Value(3), Value(20), Value(true), Value("Harm"), Value(5),
         Value("e1"), Value(4), Value("e2"), Value(4), Value(1.5), Value("99.99"), Value(2.5), Value("9.9")});
  EXPECT_EQ(db::LASTREC(), 5);
  EXPECT_TRUE(db::DBRLOCKLIST().empty());
  db::DBGOTO(5);
  EXPECT_EQ(db::fieldGetByName("ERTEK2").numOr(0), 2.5);
  EXPECT_TRUE(db::fieldGetByName("FIX").logicalOr(false));
  // Existing key without the request: untouched; with it: overwritten. Every lock of the area goes.
  db::DBGOTO(1);
  db::DBRLOCK(1);
  felir({Value("01"), Value("A01"), Value("Új név"), Value(3), Value(20)});
  EXPECT_TRUE(db::DBRLOCKLIST().empty());
  EXPECT_EQ(kerno::KODMEGN("01", "A01", 0), "Első hely, hosszú né");
  db::DBSELECTAREA("kodtar");
  std::vector<Value> args{Value("01"), Value("A01"), Value("Új név"), Value(3), Value(20)};
  // Fills positions 6 to 16 with NIL so that the true pushed next lands in seventeenth place. The
  // values left out overwrite too: KODNUM gives 0 afterwards, where A01 held 12.346.
  args.resize(16);
  args.push_back(Value(true));
  felir(args);
  EXPECT_EQ(kerno::KODMEGN("01", "A01", 0), "Új név");
  EXPECT_EQ(kerno::KODNUM("01", "A01"), 0);
  db::DBSELECTAREA("kodtar");
  EXPECT_EQ(db::LASTREC(), 5);
  // Deleting: the key as it is held, the code padded to 10.
  kerno::KODTOROL("01", "B02");
  // Nothing is deleted yet: "B02" without its padding does not match the ten-character key, so all
  // five rows are still there. The padded code below removes one.
  EXPECT_EQ(rows().size(), 5u);
  kerno::KODTOROL("01", platform::PADR("B02", 10));
  EXPECT_EQ(rows(), (std::vector<std::string>{"**|01|Szolgálati helyek", "**|07|Üres kategória", "01|A01|Új név",
                                              "01|C03|Harmadik"}));
  EXPECT_TRUE(db::DBRLOCKLIST().empty());
}

TEST_F(CodeTable, CategoriesCaptionsAndTheLoadedItems) {
  kerno::KodContext ctx;
  kerno::loadCaptions(ctx);
  // With no kodtarv to read, vezer holds one element, the default captions. Reading a table of two
  // rows puts those after it, which makes three.
  ASSERT_EQ(ctx.vezer.items().size(), 1u);  // no kodtarv
  makeTable(dir / "kodtarv", {{"VALKOD", 'C', 2, 0}, {"ERTEK", 'C', 20, 0}, {"ERTEK2", 'C', 20, 0},
                              {"EGYEB1", 'C', 20, 0}, {"EGYEB2", 'C', 20, 0}},
            {{Value("07"), Value(" Ár "), Value("Súly"), Value("Megj"), Value("")},
             {Value("07"), Value("Második"), Value(""), Value(""), Value("")}});
  makeCatalogue({{"KODTAR", "KODTAR1", "UPPER(VALKOD)+UPPER(PADR(KOD,10))"}, {"KODTARV", "", ""}});
  kerno::loadCaptions(ctx);
  ASSERT_EQ(ctx.vezer.items().size(), 3u);
  // items() counts from 0 but el() from 1: this is the second element of the first kodtarv row,
  // its ERTEK text, with the blanks around it trimmed.
  EXPECT_EQ(kerno::el(ctx.vezer.items()[1], 2).textOr(), "Ár");

  kerno::loadCategories(ctx);
  ASSERT_EQ(ctx.valkodtomb.items().size(), 2u);
  const Value first = ctx.valkodtomb.items()[0];
  EXPECT_EQ(kerno::el(first, kerno::kat::Code).textOr(), "01        ");
  EXPECT_EQ(kerno::el(first, kerno::kat::Recno).num(), 1);
  ASSERT_TRUE(kerno::loadCategoryItems(ctx, first));
  EXPECT_EQ(ctx.vezerind, 1);
  ASSERT_EQ(ctx.tetel.items().size(), 2u);
  const Value a = ctx.tetel.items()[0];
  EXPECT_EQ(kerno::el(a, kerno::tet::Code).textOr(), "A01       ");
  EXPECT_EQ(kerno::el(a, kerno::tet::Name).textOr(), "Első hely, hosszú né");  // cut to MH 20, trimmed
  EXPECT_EQ(kerno::el(a, kerno::tet::Short).textOr(), "Elsőh");
  EXPECT_EQ(kerno::el(a, kerno::tet::Value1).num(), 12.35);  // 999.99: two decimals
  EXPECT_EQ(kerno::el(a, kerno::tet::State).textOr(), " ");
  EXPECT_FALSE(kerno::el(a, kerno::tet::Obsolete).logicalOr(true));
  // B02 is loaded whether or not ctx.lAvult is set, and its obsolete mark reads as that switch
  // does.
  EXPECT_TRUE(kerno::el(ctx.tetel.items()[1], kerno::tet::Obsolete).logicalOr(false) == ctx.lAvult);
  // A load that succeeds holds the category's lock until a write-back or a release, so the work on
  // 01 ends here before 07 is loaded.
  kerno::writeBackItems(ctx);

  // A category without items: the placeholder; its captions from kodtarv, the first row counting.
  ASSERT_TRUE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[1]));
  // vezerind counts from 1. The two kodtarv rows for 07 are elements 2 and 3 of vezer, and the
  // first of them is used; category 01 has none and got element 1, the defaults.
  EXPECT_EQ(ctx.vezerind, 2);
  ASSERT_EQ(ctx.tetel.items().size(), 1u);
  // A category without items still gives the browse a row, with state "F" like a new item. Code
  // that counts or stores the items must allow for it.
  EXPECT_EQ(kerno::el(ctx.tetel.items()[0], kerno::tet::Name).textOr(), "Üres");
  EXPECT_EQ(kerno::el(ctx.tetel.items()[0], kerno::tet::State).textOr(), "F");
  kerno::writeBackItems(ctx);
  EXPECT_EQ(rows().size(), 4u);  // the placeholder is never written

  // An empty table: one placeholder category that stands for no row and loads nothing.
  build({});
  kerno::loadCategories(ctx);
  ASSERT_EQ(ctx.valkodtomb.items().size(), 1u);
  EXPECT_EQ(kerno::el(ctx.valkodtomb.items()[0], kerno::kat::Name).textOr(), "Első eset (üres a kódtár)");
  // No row stands behind the placeholder category, so there is nothing to lock: the load answers
  // false without a box, unlike the refusal of a category that another user holds. There is
  // nothing to delete either.
  EXPECT_FALSE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[0]));
  EXPECT_TRUE(boxes->shown.empty());
  EXPECT_FALSE(kerno::deleteCategory(ctx, 0));
}

TEST_F(CodeTable, WriteBackByStateUnderTheCategoryLockAndTheFilterKept) {
  kerno::KodContext ctx;
  ctx.lAvult = true;
  kerno::loadCaptions(ctx);
  kerno::loadCategories(ctx);
  // A filter set by program code: a predicate whose text the evaluator could not compile.
  db::DBSELECTAREA("kodtar");
  // Hides B02, which the load must still find. The text given with the block is no expression, so
  // the filter can be put back only by keeping the block itself.
  const Value hideB = Value::block([](const Args&) { return Value(db::fieldGetByName("KOD").textOr() != "B02       "); });
  db::DBSETFILTER(hideB, "program filter");
  ASSERT_TRUE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[0]));
  ASSERT_EQ(ctx.tetel.items().size(), 2u);  // the filter was set aside while loading
  db::DBSELECTAREA("kodtar");
  EXPECT_EQ(db::DBFILTER(), "program filter");
  EXPECT_TRUE(db::DBFILTERBLOCK().isBlock());
  db::DBCLEARFILTER();

  // The states say what the write-back does: "M" rewrites the stored row, "T" deletes it, "F"
  // appends a new one. The reference t stays good across the push_back calls below, because it
  // names the vector and not an element.
  auto& t = ctx.tetel.items();
  kerno::el(t[0], kerno::tet::State) = Value("M");  // changed: the rounded value and the cut name go back
  kerno::el(t[1], kerno::tet::State) = Value("T");
  auto fresh = [](const std::string& code, const std::string& name) {
    return Value::array({Value(code), Value(name), Value(""), Value(1), Value(0), Value(" "), Value(0), Value("F"),
                         Value(""), Value(""), Value(true)});
  };
  t.push_back(fresh("C03", "Harmadik"));
  t.push_back(fresh("D04", "Üres"));  // never written
  Value gone = fresh("E05", "Visszavont");
  // Its record number is 0, so there is no row to delete, and the state "T" keeps it from being
  // appended: E05 leaves no trace in the table.
  kerno::el(gone, kerno::tet::State) = Value("T");  // entered and deleted again
  t.push_back(gone);

  const long categoryRec = ctx.lockedCategory;
  ASSERT_EQ(categoryRec, 1);
  EXPECT_FALSE(otherProcessCanLock(categoryRec));
  kerno::writeBackRows(ctx);
  // The append of the new row did not let the category go.
  EXPECT_FALSE(otherProcessCanLock(categoryRec));
  // The category's record is the one lock left; none stays on the rows that were changed, deleted
  // or appended.
  EXPECT_EQ(db::DBRLOCKLIST(), std::vector<long>{categoryRec});
  kerno::releaseCategory(ctx);
  EXPECT_TRUE(otherProcessCanLock(categoryRec));
  EXPECT_TRUE(db::DBRLOCKLIST().empty());

  EXPECT_EQ(rows(), (std::vector<std::string>{"**|01|Szolgálati helyek", "**|07|Üres kategória",
                                              "01|A01|Első hely, hosszú né", "01|C03|Harmadik"}));
  db::DBSELECTAREA("kodtar");
  db::DBGOTO(3);
  // Writing A01 back stores what the item list held, the value rounded to the two decimals of the
  // category's picture and the name cut to 20 characters. The table had 12.346 before.
  EXPECT_EQ(db::fieldGetByName("ERTEK").numOr(0), 12.35);
  // The deleted B02 keeps its number 4, so the appended C03 is record 5. Its category code and
  // picture are not in the item's array; they come from the loaded category.
  db::DBGOTO(5);
  EXPECT_EQ(db::fieldGetByName("VALKOD").textOr(), "01");
  EXPECT_EQ(db::fieldGetByName("ERP").textOr(), "999.99         ");
  EXPECT_TRUE(db::fieldGetByName("ELAVULT").logicalOr(false));
}

TEST_F(CodeTable, ASecondWorkstationIsRefusedTheCategoryBeingEdited) {
  // One pipe for each direction, end 0 to read and end 1 to write: the child says when it holds
  // the category, the parent says when it may let go.
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  db::DBSELECTAREA("kodtar");
  // Closed before the fork so that parent and child each open the table for themselves, as two
  // workstations would, and share no open file.
  db::DBCLOSEAREA();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child loads the first category and so locks it, reports '1', and then waits in read. It
    // ends by _exit without writing back, and its lock goes with the process.
    kerno::KodContext other;
    kerno::NYIT(Value(0), "kodtar");
    kerno::loadCategories(other);
    char c = kerno::loadCategoryItems(other, other.valkodtomb.items()[0]) ? '1' : '0';
    (void)!::write(toParent[1], &c, 1);
    (void)!::read(toChild[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(toParent[0], &c, 1), 1);
  ASSERT_EQ(c, '1');
  ASSERT_TRUE(kerno::NYIT(Value(0), "kodtar"));
  db::DBSETFILTER(Value(), "VALKOD <> '07'");
  kerno::KodContext ctx;
  kerno::loadCategories(ctx);
  EXPECT_FALSE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[0]));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Ezzel a választókóddal már más dolgozik"});
  EXPECT_EQ(boxes->shown[0].title, "Hiba!");
  // A refused load, too, puts back the filter it set aside. This filter is given as text, the one
  // in the test before as a block.
  EXPECT_EQ(db::DBFILTER(), "VALKOD <> '07'");
  (void)!::write(toChild[1], "x", 1);
  // Waiting for the child's end, and not just sending the byte, makes certain that its lock is
  // gone before the second try.
  int st = 0;
  ::waitpid(pid, &st, 0);
  // Once the other has let go, the category is free.
  db::DBCLEARFILTER();
  EXPECT_TRUE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[0]));
  kerno::writeBackItems(ctx);
}

TEST_F(CodeTable, TheMaintenanceEditsACategoryDeletesAnotherAndReturnsItsTexts) {
  gui::harness::ensureApplication();
  gui::REMOVEEVENT({});
  kerno::registerCodeTableProcedures();
  db::DBSELECTAREA("kodtar");
  db::DBCLOSEAREA();  // the maintenance opens it itself, and closes it again
  db::DBSELECTAREA("SAJAT");
  // The steps drive the windows while the call further down waits in them. They capture by
  // reference, which holds because that call returns before the locals go; done counts the steps
  // that ran.
  auto steps = kernotest::ModalSteps::make();
  std::shared_ptr<kerno::KODKARB> win;
  steps->then([&] {
    win = kernotest::openWindow<kerno::KODKARB>("KODKARB");
    ASSERT_TRUE(win);
    EXPECT_EQ(win->getTitle(), "Kódtár karbantartás");
    EXPECT_EQ(win->obrowse->adata.items().size(), 2u);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), win->karbgomb);
  });
  steps->then([&] {
    auto browse = kernotest::openWindow<kerno::KODBROW>("KODBROW");
    ASSERT_TRUE(browse);
    EXPECT_EQ(browse->getTitle(), "Szolgálati helyek");
    EXPECT_EQ(browse->kilepgomb->caption(), "~Vissza");
    ASSERT_EQ(browse->obrowse->adata.items().size(), 2u);
    // While the items are edited here the category is held against everyone else.
    EXPECT_FALSE(otherProcessCanLock(1));
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), browse->modosit);
  });
  steps->then([&] {
    auto form = kernotest::openWindow<kerno::KODTETVIEW>("KODTETVIEW");
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->wkod->isEnabled());
    form->wmegn->SetData(Value("Átnevezett"));
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), form->rendbengomb);
  });
  steps->then([&] {
    auto browse = kernotest::openWindow<kerno::KODBROW>("KODBROW");
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), browse->felvisz);
  });
  steps->then([&] {
    auto form = kernotest::openWindow<kerno::KODTETVIEW>("KODTETVIEW");
    ASSERT_TRUE(form);
    form->wkod->SetData(Value("A0"));
    form->wmegn->SetData(Value("Harmadik"));
    EXPECT_FALSE(form->rendben());  // the code is one short
    form->wkod->SetData(Value("C03"));
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), form->rendbengomb);
  });
  steps->then([&] {
    auto browse = kernotest::openWindow<kerno::KODBROW>("KODBROW");
    EXPECT_EQ(browse->obrowse->adata.items().size(), 3u);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), browse->kilepgomb);
  });
  steps->then([&] {
    // Moves to category 07; kattor() then asks in a box whether its codes may go and takes it out
    // of the browse, which leaves one category.
    win->obrowse->Down();
    EXPECT_TRUE(win->kattor());
    EXPECT_EQ(win->obrowse->adata.items().size(), 1u);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), win->kilepgomb);
  });
  steps->start();
  const Value texts = platform::evalText("KODKARBHIV(,,.T.)");
  EXPECT_EQ(steps->done, 7);
  ASSERT_TRUE(texts.isArray());
  std::vector<std::string> got;
  for (const Value& t : texts.items()) got.push_back(t.textOr());
  // In the order of the events. A stored item's code appears with its padding, a code just entered
  // as it was typed.
  EXPECT_EQ(got, (std::vector<std::string>{"Kódtár módosítás: 01,A01       ", "Kódtár felvitel: 01,C03",
                                           "Kódtári kat.törlés : 07        "}));
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"A kód mezőt végig ki kell tölteni!",
                                                  "Az összes 07 Üres kategória kód törlődik. Mehet?"}));
  EXPECT_EQ(db::SELECT("kodtar"), 0);
  EXPECT_EQ(db::ALIAS(), "SAJAT");
  ASSERT_TRUE(kerno::NYIT(Value(0), "kodtar"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"**|01|Szolgálati helyek", "01|A01|Átnevezett", "01|B02|Második",
                                              "01|C03|Harmadik"}));
  EXPECT_TRUE(otherProcessCanLock(1));
  // Loops over a copy of the child list, because destroy() may change the desktop's own list.
  for (auto children = gui::AppDesktop()->childList(); auto& w : children) w->destroy();
  gui::harness::runUntilIdle();
}

TEST_F(CodeTable, ItemFormChecksStatesAndChangeTexts) {
  kerno::KodContext ctx;
  ctx.pvalkod = "01";
  ctx.pkh = 3;
  auto row = [](const std::string& code, const std::string& name, long recno, const char* state) {
    return Value::array({Value(code), Value(name), Value(""), Value(0), Value(0), Value(" "), Value(recno),
                         Value(state), Value(""), Value(""), Value(false)});
  };
  ctx.tetel.items() = {row("A01       ", "Első", 3, " "), row("D09       ", "Törölt", 4, "T")};
  // A code must fill KH, 3 here, exactly and without a blank at either end; "A B" passes since its
  // blank is inside. The padding of a stored code does not matter when the two are compared, but
  // case does, although the index ignores it.
  struct Case {
    std::string code, want;
  } codes[] = {{"AB ", "A kód mezőt végig ki kell tölteni!"},
               {" AB", "A kód mezőt végig ki kell tölteni!"},
               {"A B", ""},
               {"ABCD", "A kód mezőt végig ki kell tölteni!"},
               {"A01", "Van már ilyen kód!"},
               {"D09", "Van már ilyen kód!"},  // marked deleted, still taken
               {"a01", ""}};                   // exact comparison
  for (const auto& c : codes) EXPECT_EQ(kerno::checkItemCode(ctx, c.code), c.want) << c.code;
  EXPECT_EQ(kerno::checkItemName("   "), "A megnevezés mezőt ki kell tölteni!");
  EXPECT_EQ(kerno::checkItemName(" x"), "");

  // States: a new row "F", a change of " " gives "M", a change of "F" keeps it; undeleting.
  kerno::KodItemEntry e{"C03", "Harmadik", "", "", "", 1.5, 0, true, false};
  EXPECT_EQ(kerno::storeItem(ctx, true, 1, e), 3);
  EXPECT_EQ(kerno::el(ctx.tetel.items()[2], kerno::tet::State).textOr(), "F");
  EXPECT_EQ(kerno::el(ctx.tetel.items()[2], kerno::tet::Fixed).textOr(), "X");
  EXPECT_EQ(kerno::storeItem(ctx, false, 3, e), 3);
  EXPECT_EQ(kerno::el(ctx.tetel.items()[2], kerno::tet::State).textOr(), "F");
  kerno::storeItem(ctx, false, 1, e);
  EXPECT_EQ(kerno::el(ctx.tetel.items()[0], kerno::tet::State).textOr(), "M");
  kerno::undeleteItem(ctx, 2);
  // D09 has record 4 behind it and comes back as "M", to be written again. C03 has no record and
  // comes back as "F" below, still to be appended. The state "T" alone does not tell the two
  // apart.
  EXPECT_EQ(kerno::el(ctx.tetel.items()[1], kerno::tet::State).textOr(), "M");
  kerno::markItemDeleted(ctx, 3);
  kerno::undeleteItem(ctx, 3);
  EXPECT_EQ(kerno::el(ctx.tetel.items()[2], kerno::tet::State).textOr(), "F");
  // Each of the six calls adds a text, even where the state stays as it was: the second storing of
  // C03 reads as a change though its state is still "F".
  EXPECT_EQ(ctx.esemir, (std::vector<std::string>{"Kódtár felvitel: 01,C03", "Kódtár módosítás: 01,C03",
                                                  "Kódtár módosítás: 01,C03", "Kódtár törlés vissza: 01,D09       ",
                                                  "Kódtár törlés: 01,C03", "Kódtár törlés vissza: 01,C03"}));

  // The placeholder is filled in place; a stored item named "Üres" is not taken for it.
  ctx.tetel.items() = {row("0", "Üres", 0, "F")};
  EXPECT_EQ(kerno::checkItemCode(ctx, "0  "), "A kód mezőt végig ki kell tölteni!");
  // With a code length of 1 the placeholder's own code "0" is complete and counts as taken, like
  // that of a real item.
  ctx.pkh = 1;
  EXPECT_EQ(kerno::checkItemCode(ctx, "0"), "Van már ilyen kód!");
  EXPECT_EQ(kerno::storeItem(ctx, true, 1, {"Q", "Első", "", "", "", 0, 0, false, false}), 1);
  EXPECT_EQ(ctx.tetel.items().size(), 1u);
  EXPECT_EQ(kerno::el(ctx.tetel.items()[0], kerno::tet::State).textOr(), "F");
  ctx.tetel.items() = {row("E05       ", "Üres", 5, " ")};
  // The name "Üres" alone does not make a placeholder: this row has a record number and a blank
  // state, so it stays and the new item becomes row 2.
  EXPECT_EQ(kerno::storeItem(ctx, true, 1, {"R", "Új", "", "", "", 0, 0, false, false}), 2);
  EXPECT_EQ(kerno::el(ctx.tetel.items()[0], kerno::tet::Code).textOr(), "E05       ");
}

TEST_F(CodeTable, ItemBrowseWidthsAndColours) {
  // The short name's column appears only with an RMH, the value's only with a picture. In four
  // cases the widths add up to 53: the 44 of the name column is shared out as 25 and 19, 37 and 7,
  // or 28 and 16. With 60/40 they add up to 59. A caption of 20 characters widens the value column
  // from 7 to 16 at the name's cost.
  struct Case {
    double mh, rmh;
    std::string erp, caption;
    std::vector<double> widths;  // in column order
  } cases[] = {
      {30, 0, "", "Érték", {6, 44, 3}},
      {30, 10, "", "Érték", {6, 25, 19, 3}},
      {60, 40, "", "Érték", {6, 30, 20, 3}},
      {30, 0, "999999.99", "Érték", {6, 37, 7, 3}},
      {30, 0, "999999.99", "Húsz karakteres feli", {6, 28, 16, 3}},  // 20 characters
  };
  for (const auto& c : cases) {
    kerno::KodContext ctx;
    kerno::loadCaptions(ctx);
    ctx.pmh = c.mh;
    ctx.prmh = c.rmh;
    ctx.perp = c.erp;
    if (c.caption != "Érték") kerno::el(ctx.vezer.items()[0], 2) = Value(c.caption);
    const Value cols = kerno::kodbrowColumns(ctx);
    std::vector<double> widths;
    for (const Value& col : cols.items()) widths.push_back(kerno::el(col, 6).num());
    EXPECT_EQ(widths, c.widths) << c.mh << "/" << c.rmh << "/" << c.erp << "/" << c.caption;
    if (!c.erp.empty()) {
      EXPECT_EQ(kerno::el(cols.items()[2], 4).num(), 10);
      EXPECT_EQ(kerno::el(cols.items()[2], 5).num(), 2);
    }
  }
  auto rowOf = [](const char* state, bool obsolete) {
    return Value::array({Value("A"), Value("n"), Value(""), Value(0), Value(0), Value(" "), Value(1), Value(state),
                         Value(""), Value(""), Value(obsolete)});
  };
  // NIL means that a plain row has no colour of its own. A deleted row shows in the second element
  // and an obsolete one in the first, so a row that is both can show both.
  EXPECT_TRUE(kerno::kodbrowColour(rowOf(" ", false)).isNil());
  EXPECT_EQ(kerno::el(kerno::kodbrowColour(rowOf("T", false)), 2).numOr(0), 3);
  EXPECT_EQ(kerno::el(kerno::kodbrowColour(rowOf("T", true)), 1).numOr(0), 14);
}

TEST_F(CodeTable, ItemBrowsePicture) {
  gui::harness::ensureApplication();
  kerno::KodContext ctx;
  kerno::loadCaptions(ctx);
  kerno::loadCategories(ctx);
  ASSERT_TRUE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[0]));
  // The marks are set by hand to have a deleted, an obsolete and a plain row in one picture. The
  // test ends with a release and no write-back, so neither the marks nor C03 reach the table.
  kerno::el(ctx.tetel.items()[0], kerno::tet::State) = Value("T");
  kerno::el(ctx.tetel.items()[1], kerno::tet::Obsolete) = Value(true);
  ctx.tetel.items().push_back(Value::array({Value("C03       "), Value("Harmadik"), Value(""), Value(7.5), Value(0),
                                            Value(" "), Value(0), Value("F"), Value(""), Value(""), Value(false)}));
  auto browse = std::make_shared<kerno::KODBROW>(ctx, gui::AppDesktop(), gui::AppDesktop());
  browse->setTitle(ctx.pvmegn);
  browse->create();
  browse->Show();
  // The cursor on a plain row, so that the deleted one shows its red ground and the
  // obsolete one its brown text.
  // The caption as the button shows it, its accelerator mark written "~".
  auto shown = [&browse] { return platform::STRTRAN(browse->torles->GetCaption(), "&", "~"); };
  browse->obrowse->Down();
  // The button is off on the obsolete item and its caption is not renewed there: it still offers
  // the undeletion that fitted row 1. On row 3 both are set anew.
  EXPECT_FALSE(browse->torles->isEnabled()) << "on the obsolete item";
  EXPECT_EQ(shown(), "~Törlés visszavon") << "the caption of the row before";
  browse->obrowse->Down();
  EXPECT_EQ(browse->obrowse->recno(), 3);
  EXPECT_TRUE(browse->torles->isEnabled());
  EXPECT_EQ(shown(), "~Törlés");
  gui::harness::runUntilIdle();
  if (const std::string dir = kernotest::shotsDir(); !dir.empty()) {
    EXPECT_TRUE(gui::harness::saveGrab(*browse, dir + "kodbrow.png"));
  }
  browse->destroy();
  kerno::releaseCategory(ctx);
}

TEST_F(CodeTable, LookupsOfferCurrentItemsOnceAtATimeAndGiveTheAreasBack) {
  gui::harness::ensureApplication();
  gui::REMOVEEVENT({});
  db::DBSELECTAREA("kodtar");
  db::DBCLOSEAREA();
  db::DBSELECTAREA("SAJAT");
  // While another lookup runs: no value, nothing touched.
  platform::setPub("pub_hlpKey", Value(true));
  // No value at all differs from a cancelled lookup, which gives the current code: the caller can
  // tell that no choice was offered.
  EXPECT_FALSE(kerno::KODHELP("01", std::string("A01")).has_value());
  EXPECT_EQ(db::SELECT("kodtar"), 0);
  platform::setPub("pub_hlpKey", Value(false));

  EXPECT_EQ(kerno::KODHELP("05", std::string("X")), std::optional<std::string>("X"));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Nincs ilyen kódtári kategória: 05"});
  expectCallerBack();
  EXPECT_EQ(db::SELECT("kodtar"), 0);

  // The obsolete item is not offered; the chosen row's code comes back, and the label
  // gets its name.
  auto steps = kernotest::ModalSteps::make();
  steps->then([&] {
    auto dlg = kernotest::openWindow<kerno::KODVAL>("KODVAL");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "Helyek választás");
    ASSERT_EQ(dlg->kodbrow->adata.items().size(), 1u);
    EXPECT_EQ(dlg->values.wkh, 3);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), dlg->ok_kod);
  });
  steps->start();
  Label label;
  EXPECT_EQ(kerno::KODHELP("01", std::nullopt, std::string("Helyek"), &label), std::optional<std::string>("A01"));
  EXPECT_EQ(steps->done, 1);
  EXPECT_EQ(label.text, "Első hely, hosszú né");
  expectCallerBack();
  EXPECT_EQ(db::SELECT("kodtar"), 0);
  // The mark that a lookup runs must be off again, or a later lookup would give no value.
  EXPECT_FALSE(platform::pub<bool>("pub_hlpKey"));

  // Cancelled: the current code, two blanks when none was given.
  auto cancel = kernotest::ModalSteps::make();
  cancel->then([&] {
    auto dlg = kernotest::openWindow<kerno::KODVAL>("KODVAL");
    ASSERT_TRUE(dlg);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), dlg->nem_kod);
  });
  cancel->start();
  EXPECT_EQ(kerno::KODHELP("01"), std::optional<std::string>("  "));
  EXPECT_EQ(cancel->done, 1);
}

TEST_F(CodeTable, CategoryFormChecksAndWritesCategoryRowsOnly) {
  // RMH 20, E1H 0 and E2H 40 stand at the edge of their ranges, so the good entry also shows that
  // the limits themselves are allowed. Cases below step just past them.
  const kerno::KodCategoryEntry good{"09", "Új kategória", "999.99", "", 3, 30, 20, 0, 40, false};
  // Each case changes a copy of the good entry. A code is taken only if a category row has it, so
  // A0, the start of an item's code, is free. A change of an existing category skips this test, as
  // its own row would be found.
  struct Case {
    const char* what;
    std::function<void(kerno::KodCategoryEntry&)> change;
    bool isNew;
    std::string want;
  } cases[] = {
      {"good", [](auto&) {}, true, ""},
      {"7 and a blank", [](auto& e) { e.code = "7 "; }, true, "A választókód mezőt végig ki kell tölteni!"},
      {"a blank and 7", [](auto& e) { e.code = " 7"; }, true, "A választókód mezőt végig ki kell tölteni!"},
      {"existing", [](auto& e) { e.code = "07"; }, true, "Van már ilyen választókód!"},
      {"an item's code only", [](auto& e) { e.code = "A0"; }, true, ""},
      {"existing, changed", [](auto& e) { e.code = "07"; }, false, ""},
      {"no name", [](auto& e) { e.name = "  "; }, true, "A megnevezés mezőt ki kell tölteni!"},
      {"KH 0", [](auto& e) { e.kh = 0; }, true, "A kód hossza mezőt ki kell tölteni!"},
      {"KH 11", [](auto& e) { e.kh = 11; }, true, "A kód hossza mező max. 10 lehet!"},
      {"KH 10", [](auto& e) { e.kh = 10; }, true, ""},
      {"MH 0", [](auto& e) { e.mh = 0; }, true, "A megnevezés hossza mezőt ki kell tölteni!"},
      {"MH 9", [](auto& e) { e.mh = 9; }, true, "A megnevezés hossza mezőnek 10 és 60 közé kell esnie!"},
      {"MH 61", [](auto& e) { e.mh = 61; }, true, "A megnevezés hossza mezőnek 10 és 60 közé kell esnie!"},
      {"RMH 21", [](auto& e) { e.rmh = 21; }, true, "A rövid megn. hossza mezőnek 0 és  20 közé kell esnie!"},
      {"E1H 41", [](auto& e) { e.e1h = 41; }, true, "Az egyéb adat-1 hossza mezőnek 0 és 40 közé kell esnie!"},
      {"E2H -1", [](auto& e) { e.e2h = -1; }, true, "Az egyéb adat-2 hossza mezőnek 0 és 40 közé kell esnie!"},
  };
  codeTableGoto(3);
  for (const auto& c : cases) {
    kerno::KodCategoryEntry e = good;
    c.change(e);
    EXPECT_EQ(kerno::checkCategory(e, c.isNew), c.want) << c.what;
    EXPECT_EQ(codeTableRecno(), 3) << "the existence test leaves the table where it was";
  }

  kerno::KodContext ctx;
  kerno::loadCategories(ctx);
  EXPECT_EQ(kerno::storeCategory(ctx, true, 1, good), 3);
  kerno::KodCategoryEntry changed = good;
  changed.name = "Átnevezett";
  changed.fixed = true;
  // The entry's code is "09" but row 2 is category 07, and it stays so: a change writes the name
  // and the FIX mark, while the key is kept. Otherwise the items of 07 would lose their category.
  EXPECT_EQ(kerno::storeCategory(ctx, false, 2, changed), 2);
  EXPECT_EQ(ctx.esemir, (std::vector<std::string>{"Kódtári kat. felvitel: 09        ",
                                                  "Kódtári kat. módosítás: 07        "}));
  EXPECT_EQ(kerno::el(ctx.valkodtomb.items()[1], kerno::kat::Fixed).textOr(), "X");
  EXPECT_EQ(kerno::el(ctx.valkodtomb.items()[2], kerno::kat::Recno).num(), 5);
  EXPECT_EQ(rows(), (std::vector<std::string>{"**|01|Szolgálati helyek", "**|07|Átnevezett", "**|09|Új kategória",
                                              "01|A01|Első hely, hosszú névvel túl", "01|B02|Második"}));
  db::DBSELECTAREA("kodtar");
  EXPECT_TRUE(db::DBRLOCKLIST().empty());

  // On an empty table the placeholder has no row behind it: a change writes nothing.
  build({});
  kerno::loadCategories(ctx);
  ctx.esemir.clear();
  // 0 stands for nothing stored: the placeholder has no record to write to, so neither a row nor a
  // change text appears. A new category goes in behind the placeholder, hence place 2 below.
  EXPECT_EQ(kerno::storeCategory(ctx, false, 1, good), 0);
  EXPECT_TRUE(ctx.esemir.empty());
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(kerno::storeCategory(ctx, true, 1, good), 2);
  EXPECT_EQ(rows(), std::vector<std::string>{"**|09|Új kategória"});
}

TEST_F(CodeTable, TheDeveloperAddsACategoryThroughTheCategoryForm) {
  gui::harness::ensureApplication();
  gui::REMOVEEVENT({});
  platform::setPub("pub_fejl", Value(true));
  std::shared_ptr<kerno::KODKARB> win;
  auto steps = kernotest::ModalSteps::make();
  steps->then([&] {
    win = kernotest::openWindow<kerno::KODKARB>("KODKARB");
    ASSERT_TRUE(win);
    // The form runs modally from a timer of its own, so that the next steps drive it.
    QTimer::singleShot(0, [&] { win->katfelmod(true); });
  });
  steps->then([&] {
    auto form = kernotest::openWindow<kerno::KODKAT>("KODKAT");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getTitle(), "Kódtári választókód");
    form->wvalkod->SetData(Value("07"));
    form->wmegn->SetData(Value("Kiszállítás"));
    // Leaving the code field: reported on the status line.
    EXPECT_FALSE(form->wvalkod->Validate(Value(false)));
    // Leaving a field with an error writes to the status line and opens no box; OK, below, reports
    // the same error in a box.
    EXPECT_EQ(status->count("Van már ilyen választókód!"), 1);
    EXPECT_TRUE(boxes->shown.empty());
    EXPECT_FALSE(form->rendben());  // 07 is taken
    // Several fields wrong: the first in order is reported, and has the focus.
    form->wvalkod->SetData(Value("12"));
    form->wkh->SetData(Value(0));
    form->wmh->SetData(Value(0));
    EXPECT_FALSE(form->rendben());
    // KH and MH are both 0, yet one box appears: the check stops at the first wrong field and puts
    // the focus there.
    EXPECT_EQ(form->GetLastFocusCtrl(), form->wkh);
    form->wkh->SetData(Value(2));
    form->wmh->SetData(Value(20));
    EXPECT_TRUE(form->rendben());
  });
  steps->then([&] {
    ASSERT_EQ(win->obrowse->adata.items().size(), 3u);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), win->kilepgomb);
  });
  steps->start();
  const std::vector<std::string> texts = kerno::KODKARBHIV();
  platform::setPub("pub_fejl", Value(false));
  EXPECT_EQ(steps->done, 3);
  EXPECT_EQ(texts, std::vector<std::string>{"Kódtári kat. felvitel: 12        "});
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Van már ilyen választókód!", "A kód hossza mezőt ki kell tölteni!"}));
  EXPECT_EQ(rows().size(), 5u);
}

// A code table for the lists: a category with every optional field, a fixed one with only
// its second value, items among them an obsolete one.
class CodeTableLists : public CodeTable {
 protected:
  // The base SetUp gives the catalogue and SAJAT, then kodtar is replaced. The records are now 1
  // and 2 for the categories, 3 and 4 for A01 and B02, 5 for K1. Category 07 is fixed and has only
  // a second picture, so the lists must show both kinds of value heading and of Fix mark.
  void SetUp() override {
    CodeTable::SetUp();
    gui::harness::ensureApplication();
    platform::setPub("pub_prev", Value(true));
    platform::setPub("pub_kelpar", Value(53));
    build({category("01", "Szolgálati helyek", 3, 20, 5, 4, "999.99"),
           category("07", "Szállítók", 2, 10, 0, 0, "", true, "99.9"),
           item("01", "A01", "Első hely, hosszú névvel túl", "Elsőhely", "egyéb szöveg", 12.346, 3),
           item("01", "B02", "Második", "Máso", "", 1, 2, true),
           item("07", "K1", "Kovács", "", "", 0, 1.25, false, "", "99.9", 0)});
  }
  CapturedKodLists lists;
};

TEST_F(CodeTableLists, TheCategoryListInBothForms) {
  db::DBSELECTAREA("kodtar");
  db::DBGOTO(4);
  platform::setPub("pub_graflist", Value(true));
  kerno::kodCategoryList();
  ASSERT_EQ(lists.graphics.size(), 1u);
  const auto& g = lists.graphics[0];
  EXPECT_EQ(g.title, "Lista a választókódokról");
  ASSERT_EQ(g.pages.size(), 1u);
  const auto texts = g.texts();
  // The headings end with "Fix", so the comparison starts after it and runs to the end of the
  // page: a row too many would fail. A category that is not fixed still draws an empty text in
  // that column.
  const auto heading = std::find(texts.begin(), texts.end(), "Fix");
  ASSERT_NE(heading, texts.end());
  EXPECT_EQ(std::vector<std::string>(heading + 1, texts.end()),
            (std::vector<std::string>{"01", "Szolgálati helyek", "3", "20", "", "07", "Szállítók", "2", "10", "I"}));
  EXPECT_EQ(g.xOf("Megn.hossz"), 1100);
  EXPECT_EQ(g.xOf("I"), 1353);
  EXPECT_EQ(g.xOf("Szállítók"), 200);
  EXPECT_EQ(db::RECNO(), 4) << "the table stands where it stood";

  platform::setPub("pub_graflist", Value(false));
  kerno::kodCategoryList();
  ASSERT_EQ(lists.documents.size(), 1u);
  const auto& d = lists.documents[0];
  EXPECT_EQ(d.title, "Lista a választókódokról");
  EXPECT_TRUE(d.has("Választókód Megnevezés                     Kódhossz Megn. hossz Fix"));
  EXPECT_TRUE(d.has("    01      Szolgálati helyek                   3        20        "));
  EXPECT_TRUE(d.has("    07      Szállítók                           2        10       I"));
  EXPECT_EQ(db::RECNO(), 4);
}

TEST_F(CodeTableLists, TheFullListInBothForms) {
  db::DBSELECTAREA("kodtar");
  db::DBGOTO(3);
  platform::setPub("pub_graflist", Value(true));
  kerno::kodFullList();
  ASSERT_EQ(lists.graphics.size(), 1u);
  const auto& g = lists.graphics[0];
  EXPECT_EQ(g.title, "Teljes lista a kódtárról");
  // The graphic list draws a value through its category's picture, so 12.346 becomes 12.35 and
  // 1.25 becomes 1.3, and it leaves out a value without a picture. Names come whole from the
  // table, longer than MH, and the obsolete B02 is included.
  const auto texts = g.texts();
  const auto first = std::find(texts.begin(), texts.end(), "Választókód:");
  ASSERT_NE(first, texts.end());
  EXPECT_EQ(std::vector<std::string>(first, texts.end()),
            (std::vector<std::string>{
                "Választókód:", "01  Szolgálati helyek", "Kódhossz:  3  Megn.hossza: 20  Fix: N", "kód",
                "megnevezés", "érték 1", "egyéb 1", "A01", "Első hely, hosszú névvel túl", "12.35", "egyé", "B02",
                "Második", "1.00", "", "Választókód:", "07  Szállítók", "Kódhossz:  2  Megn.hossza: 10  Fix: I",
                "kód", "megnevezés", "érték 2", "K1", "Kovács", "1.3"}));
  // Without value 1 the second value takes its place.
  EXPECT_EQ(g.xOf("érték 2"), 940);
  EXPECT_EQ(g.xOf("egyéb 1"), 1030);
  EXPECT_EQ(db::RECNO(), 3);

  platform::setPub("pub_graflist", Value(false));
  kerno::kodFullList();
  ASSERT_EQ(lists.files.size(), 1u);
  const auto& f = lists.files[0];
  EXPECT_EQ(f.title, "Teljes lista a kódtárról");
  EXPECT_TRUE(f.has("  Kód        Megnevezés                                   Érték1      Érték2"));
  EXPECT_TRUE(f.has("Választókód: 01 Szolgálati helyek              Kódhossz:  3 Megnevezés hossza: 20 Fix:N"));
  // The text form does not follow the pictures: both values are printed with three decimals,
  // 12.346 and 3.000, though category 01 has no second picture.
  EXPECT_TRUE(f.has("  A01        Első hely, hosszú névvel túl                  12.346       3.000"));
  EXPECT_TRUE(f.has("  K1         Kovács                                         0.000       1.250"));
  EXPECT_TRUE(f.has("Választókód: 07 Szállítók                      Kódhossz:  2 Megnevezés hossza: 10 Fix:I"));
  EXPECT_EQ(db::RECNO(), 3);
  EXPECT_FALSE(platform::sys::TextChannel::instance().printer());
}

TEST_F(CodeTableLists, TheListOfOneCategoryPrintsEveryRowAsTheBrowseHoldsIt) {
  kerno::KodContext ctx;
  ctx.lAvult = true;
  kerno::loadCaptions(ctx);
  kerno::loadCategories(ctx);
  ASSERT_TRUE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[0]));
  kerno::el(ctx.tetel.items()[0], kerno::tet::State) = Value("T");  // marked rows print too
  std::swap(ctx.tetel.items()[0], ctx.tetel.items()[1]);           // in the browse's order
  platform::setPub("pub_graflist", Value(true));
  kerno::kodTetelLista(ctx);
  ASSERT_EQ(lists.graphics.size(), 1u);
  const auto& g = lists.graphics[0];
  EXPECT_EQ(g.title, "Kódtár lista kiválasztott kategóriáról");
  // The stars stand before B02, which is obsolete; A01, marked deleted, has none. The name is cut
  // to 20 characters and the value rounded because the rows come from the loaded items, not from
  // the table.
  const auto texts = g.texts();
  const auto first = std::find(texts.begin(), texts.end(), "01  Szolgálati helyek");
  ASSERT_NE(first, texts.end());
  EXPECT_EQ(std::vector<std::string>(first, texts.end()),
            (std::vector<std::string>{"01  Szolgálati helyek", "Kódhossz:  3  Megn. hossz: 20  Fix:", "", "kód",
                                      "megnevezés", "érték 1", "egyéb 1", "**", "B02", "Második", "1.00", "",
                                      "A01", "Első hely, hosszú né", "12.35", "egyé"}));
  EXPECT_EQ(g.xOf("**"), 20);
  EXPECT_EQ(g.xOf("B02"), 50);
  EXPECT_EQ(g.xOf("egyé"), 1030);
  // The text list below is made after the lock is gone; it needs just the items still held in the
  // context.
  kerno::releaseCategory(ctx);

  platform::setPub("pub_graflist", Value(false));
  platform::setPub("pub_kelpar", Value(52));
  kerno::kodTetelLista(ctx);
  ASSERT_EQ(lists.files.size(), 1u);
  const auto& f = lists.files[0];
  EXPECT_EQ(f.title, "Kódtár lista adott választókódról");
  // Compared from the heading to the end of the file, so the order, the blanks at the line ends
  // and the absence of later lines are all checked. A01 shows 12.350: rounded to 12.35 when
  // loaded, then printed with three decimals.
  const auto heading =
      std::find(f.lines.begin(), f.lines.end(),
                "  Kód        Megnevezés                                   érték1      érték2");
  ASSERT_NE(heading, f.lines.end());
  EXPECT_EQ(std::vector<std::string>(heading + 1, f.lines.end()),
            (std::vector<std::string>{
                "", "**B02        Második                                         1.000        2.000        ",
                "  A01        Első hely, hosszú né                           12.350        3.000        "}));
}

TEST_F(CodeTableLists, TheWindowsListButtonAsksWhichList) {
  platform::setPub("pub_graflist", Value(false));
  gui::REMOVEEVENT({});
  db::DBSELECTAREA("SAJAT");
  auto steps = kernotest::ModalSteps::make();
  std::shared_ptr<kerno::KODKARB> win;
  steps->then([&] {
    win = kernotest::openWindow<kerno::KODKARB>("KODKARB");
    ASSERT_TRUE(win);
    codeTableGoto(2);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), win->listagomb);
  });
  steps->then([&] {
    auto dlg = kernotest::openWindow<kerno::KATLIST>("KATLIST");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "A lista típusa:");
    EXPECT_EQ(dlg->radiogroup->GetSelectedItem(), 1);
    // The choice starts on 1; 2 asks for the full list, which arrives as a list file, while the
    // category list would have come as a document.
    dlg->radiogroup->SetData(Value(2));
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), dlg->renben);
  });
  steps->then([&] {
    EXPECT_FALSE(kernotest::openWindow<kerno::KATLIST>("KATLIST")) << "the choice closes after its list";
    EXPECT_FALSE(win->fut);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), win->kilepgomb);
  });
  steps->start();
  kerno::KODKARBHIV();
  EXPECT_EQ(steps->done, 3);
  ASSERT_EQ(lists.files.size(), 1u);
  EXPECT_EQ(lists.files[0].title, "Teljes lista a kódtárról");
  EXPECT_TRUE(lists.documents.empty());
}

TEST_F(CodeTable, AnItemAddedFromTheChoiceDialogIsWrittenAndChosen) {
  gui::harness::ensureApplication();
  gui::REMOVEEVENT({});
  platform::setPub("pub_hlpKey", Value(false));
  auto steps = kernotest::ModalSteps::make();
  steps->then([&] {
    auto dlg = kernotest::openWindow<kerno::KODVAL>("KODVAL");
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->felviszgomb->isEnabled());
    EXPECT_EQ(dlg->ok_kod->caption(), "~Választás");
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), dlg->felviszgomb);
  });
  steps->then([&] {
    auto form = kernotest::openWindow<kerno::KODTET>("KODTET");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->getTitle(), "Kódtári tétel felvitele");
    EXPECT_EQ(form->smegn->caption(), "Szolgálati helyek");
    EXPECT_EQ(form->skh->caption(), "3");
    EXPECT_EQ(form->s_ertek->caption(), "Érték");
    // What can be entered follows the category: other text 1 has a length of 4 and is open, the
    // second text and the second value have neither length nor picture and are closed. FIX cannot
    // be set here.
    EXPECT_FALSE(form->wfix->isEnabled());
    EXPECT_TRUE(form->wegyeb1->isEnabled());
    EXPECT_FALSE(form->wegyeb2->isEnabled()) << "E2H 0";
    EXPECT_FALSE(form->wertek2->isEnabled()) << "no second picture";
    EXPECT_FALSE(form->pbHelp->isVisible());
    // Leaving a field reports on the status line; OK in a box.
    form->wkod->SetData(Value("A"));
    EXPECT_FALSE(form->adatell(form->wkod, Value(false)));
    EXPECT_EQ(status->count("A kód mezőt végig ki kell tölteni!"), 1);
    EXPECT_TRUE(boxes->shown.empty());
    form->wkod->SetData(Value("B02"));  // obsolete, still taken
    form->wmegn->SetData(Value("Harmadik"));
    // B02 is obsolete and so not among the rows of the dialog, but its code exists in the table:
    // the check must look beyond the rows shown.
    EXPECT_FALSE(form->bezar(true));
    form->wkod->SetData(Value("C03"));
    form->wegyeb1->SetData(Value("megj"));
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), form->rendbengomb);
  });
  steps->then([&] {
    auto dlg = kernotest::openWindow<kerno::KODVAL>("KODVAL");
    ASSERT_TRUE(dlg);
    ASSERT_EQ(dlg->kodbrow->adata.items().size(), 2u) << "read again, the obsolete item left out";
    EXPECT_EQ(dlg->kodbrow->recno(), 2);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), dlg->ok_kod);
  });
  steps->start();
  EXPECT_EQ(kerno::KODHELP("01", std::string("A01")), std::optional<std::string>("C03"));
  EXPECT_EQ(steps->done, 3);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Van már ilyen kód!"});
  // Last in index order, since C03 follows A01 and B02; the record itself is looked up below by
  // LASTREC.
  EXPECT_EQ(rows().back(), "01|C03|Harmadik");
  db::DBSELECTAREA("kodtar");
  db::DBGOTO(db::LASTREC());
  EXPECT_EQ(db::fieldGetByName("KH").numOr(0), 3);
  EXPECT_EQ(db::fieldGetByName("EGYEB1").textOr(), platform::PADR("megj", 40));
  EXPECT_EQ(db::fieldGetByName("ERP").textOr(), platform::PADR("999.99", 15));
  EXPECT_TRUE(db::DBRLOCKLIST().empty());

  // By name, sorted by the name: the current code's row is found in that order; a fixed
  // category offers no adding.
  kerno::registerCodeTableProcedures();
  build({category("01", "Helyek", 3, 20, 0, 0, "", true), item("01", "A01", "Első", "", "", 0, 0),
         item("01", "C03", "Aladár", "", "", 0, 0)});
  auto sorted = kernotest::ModalSteps::make();
  sorted->then([&] {
    auto dlg = kernotest::openWindow<kerno::KODVAL>("KODVAL");
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(dlg->felviszgomb->isEnabled());
    // "Aladár" sorts before "Első", so C03 is the first row and the current A01 the second. A
    // place worked out before the sort would point at the wrong item.
    EXPECT_EQ(kerno::el(dlg->kodbrow->adata.items()[0], 1).textOr(), "C03");
    EXPECT_EQ(dlg->kodbrow->recno(), 2);
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), dlg->ok_kod);
  });
  sorted->start();
  EXPECT_EQ(platform::evalText("KODHELP('01', 'A01', , , 2)").textOr(), "A01");
  EXPECT_EQ(sorted->done, 1);

  // KODHELP2 by name over the caller's own rows; cancelled, the current code comes back.
  platform::PrivateFrame frame;
  // KODHELP2 is given no rows in its arguments; it finds them in the private variable tmb, which
  // lives as long as this frame.
  frame.declare("tmb", Value::array({Value::array({Value("X1"), Value("Egy")}),
                                     Value::array({Value("X2"), Value("Kettő")})}));
  auto own = kernotest::ModalSteps::make();
  own->then([&] {
    auto dlg = kernotest::openWindow<kerno::KODVAL>("KODVAL");
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->getTitle(), "Saját választás");
    EXPECT_EQ(dlg->kodbrow->recno(), 2);
    EXPECT_FALSE(dlg->felviszgomb->isVisible()) << "adding switched off for the library";
    gui::PostAppEvent(gui::ev::Activate, Value(), Value(), dlg->nem_kod);
  });
  own->start();
  // This hides the adding button. The steps run only once the dialog is open, so setting it after
  // start() is still in time; it is set back below.
  platform::setPub("pub_kodkar", Value(false));
  EXPECT_EQ(platform::evalText("KODHELP2('01', 'Saját', 'X2', , '01', .F., 2, 20, 0, 0, 0, '', '')").textOr(), "X2");
  EXPECT_EQ(own->done, 1);
  platform::setPub("pub_kodkar", Value(true));
}

TEST_F(CodeTable, TheItemFormShowsItsCategoryChecksOnLeavingAFieldAndHelps) {
  gui::harness::ensureApplication();
  makeTable(dir / "kodtarv", {{"VALKOD", 'C', 2, 0}, {"ERTEK", 'C', 20, 0}, {"ERTEK2", 'C', 20, 0},
                              {"EGYEB1", 'C', 20, 0}, {"EGYEB2", 'C', 20, 0}},
            {{Value("01"), Value(" Ár "), Value("Súly"), Value("Megj"), Value("Más")}});
  makeCatalogue({{"KODTAR", "KODTAR1", "UPPER(VALKOD)+UPPER(PADR(KOD,10))"}, {"KODTARV", "", ""}});
  kerno::KodContext ctx;
  ctx.jixhelp = true;
  kerno::loadCaptions(ctx);
  kerno::loadCategories(ctx);
  ASSERT_TRUE(kerno::loadCategoryItems(ctx, ctx.valkodtomb.items()[0]));
  auto form = std::make_shared<kerno::KODTETVIEW>(ctx, gui::AppDesktop(), gui::AppDesktop());
  form->felv = true;
  form->create();
  form->Show();
  gui::harness::runUntilIdle();
  EXPECT_EQ(form->getTitle(), "Kódtári tétel");
  struct Label {
    std::shared_ptr<vexa2::kvStatic> label;
    std::string caption;
  } labels[] = {{form->skod, "01"},     {form->smegn, "Szolgálati helyek"}, {form->skh, "3"},
                {form->smh, "20"},      {form->srmh, "5"},                  {form->s_ertek, "Ár"},
                {form->s_ertek2, "Súly"}, {form->s_egyeb1, "Megj"},         {form->s_egyeb2, "Más"}};
  for (const auto& l : labels) EXPECT_EQ(l.label->caption(), l.caption);
  EXPECT_EQ(form->pbHelp->mutat, "proc_kod3");
  // Leaving the code field checks it and reports on the status line; OK reports in a box
  // and keeps the focus on the field.
  form->wkod->SetData(Value("A01"));
  EXPECT_FALSE(form->wkod->Validate(Value(false)));
  EXPECT_EQ(status->count("Van már ilyen kód!"), 1);
  EXPECT_TRUE(boxes->shown.empty());
  form->wmegn->SetData(Value("   "));
  form->wkod->SetData(Value("C03"));
  // The code is good now, so the blank name is the error found. A refused OK leaves fut off and
  // the two items as they were, and the form can be tried again.
  EXPECT_FALSE(form->rendben());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"A megnevezés mezőt ki kell tölteni!"});
  EXPECT_EQ(boxes->shown[0].title, "Adatbeviteli hiba!");
  EXPECT_FALSE(form->fut);
  EXPECT_EQ(ctx.tetel.items().size(), 2u);
  form->destroy();

  auto browse = std::make_shared<kerno::KODBROW>(ctx, gui::AppDesktop(), gui::AppDesktop());
  browse->create();
  EXPECT_EQ(browse->pbHelp->mutat, "proc_kod2");
  EXPECT_EQ(browse->listaz->caption(), "~Listázás");
  {
    CapturedKodLists lists;
    platform::setPub("pub_graflist", Value(false));
    browse->fut = true;  // another action of the window runs
    // With fut on the call returns without a list; with it off the same call makes one and leaves
    // fut off behind it.
    browse->tetlis();
    EXPECT_TRUE(lists.files.empty());
    browse->fut = false;
    browse->tetlis();
    EXPECT_EQ(lists.files.size(), 1u);
    EXPECT_FALSE(browse->fut);
  }
  browse->destroy();
  ctx.jixhelp = false;
  browse = std::make_shared<kerno::KODBROW>(ctx, gui::AppDesktop(), gui::AppDesktop());
  browse->create();
  browse->Show();
  EXPECT_FALSE(browse->pbHelp->isVisible());
  browse->destroy();
  // The category has been locked since its items were loaded, through the form and both browses;
  // nothing was written back.
  kerno::releaseCategory(ctx);
}

}  // namespace
