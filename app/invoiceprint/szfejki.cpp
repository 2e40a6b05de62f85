// The invoice page header: title, marks and logos, the frame, the makers' lines, the tax
// statement, the seller and buyer blocks, the date block, the references and the column
// heads of the items.

#include <cmath>

#include "app/invoiceprint/printstate.h"
#include "app/invoiceprint/szlaki.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/syssvc/maker.h"
#include "proclib/preview/mypreview.h"

namespace dorvanw::invoiceprint {

namespace db = platform::db;
using platform::Value;

// Returns the statement one printed line per element, or nothing when it does not apply. The
// caller raises alsohat by 50 for each element, so the five-line text takes 250 from the items and
// the six-line one 300; rewrapping the text changes where pages break.
std::vector<std::string> FADOSZOV(bool applies, const std::string& layout) {
  if (!applies) return {};
  // A plain string comparison: layouts "A" to "K" get the short text, "L" and later letters the
  // long one. The empty test is needed because an empty string also sorts before "L"; without a
  // layout the long text is used.
  if (!layout.empty() && layout < "L")
    return {"Ezen számla befogadója igazolja,  hogy a számla befogadásával egy időben",
            "adónyilvántartásába felvette  a számlában szereplő adó összegét, melyet",
            "a törvényi előírásoknak megfelelően az adóhatóság részére be fog vallani",
            "és be fog fizetni. Ennek megtörténtét a számla kibocsájtója felé igazolja",
            "az 1995. évi 117. tv. 75. par. (6) bek. előírásának megfelelően."};
  return {"A számla kibocsájtója kijelenti, hogy az adó megállapítása során nem kívánja a 10%-os költséghányad",
          "figyelembe vételét alkalmazni.",
          "Ezen számla befogadója igazolja, hogy a számla befogadásával egy időben adónyilvántartásába felvette",
          "a számlában szereplő adó összegét, melyet a törvényi előírásoknak megfelelően az adóhatóság",
          "részére be fog vallani és be fog fizetni. Ennek megtörténtét a számla kibocsájtója felé igazolja az",
          "1995. évi 117. tv. 75. par. (6) bek. előírásának megfelelően."};
}

// Breaks a name longer than 24 characters between words. "Northern Timber and Building Supplies"
// fills the first line to "Northern Timber and " (adding "Building" would make 28) and leaves
// "Building Supplies" for the second. The first part keeps its trailing blank; a name that fits
// comes back with an empty second part.
std::array<std::string, 2> splitSellerName(const std::string& name) {
  const std::string n = platform::ALLTRIM(name);
  if (platform::LEN(n) <= 24) return {n, ""};
  std::string first, rest = n;
  // At most five words move to the first line, even if more would fit. Once a single word is left,
  // AT finds no blank, the word stays in rest and the remaining rounds only append blanks to
  // first.
  for (int i = 0; i < 5; ++i) {
    const long blankAt = platform::AT(" ", rest);
    const std::string word = blankAt > 0 ? platform::LEFT(rest, blankAt - 1) : std::string();
    // The length is tested before the separating blank is added, so first can hold 24 characters
    // plus that blank.
    if (platform::LEN(first + word) > 24) break;
    if (blankAt > 0) rest = platform::SUBSTR(rest, blankAt + 1);
    first += word + " ";
  }
  return {first, rest};
}

namespace {

// Reads from the work area selected at the moment, so the right area must be selected before the
// call.
std::string field(const char* name) { return db::fieldGetByName(name).textOr(); }
bool blank(const std::string& s) { return platform::ALLTRIM(s).empty(); }

// The two address blocks as ready-to-print strings. gatherParties fills them once per page;
// sellerAndBuyer only places them.
struct Parties {
  std::string pceg1, pceg2, pcim, pado, pirsz, pvaros, pbank, pbszla, pbszlahu = "HU";
  // Spaces stand in for a buyer that is not found, so the block is still printed line by line. A
  // blank pvmegjsz also decides how sor3 to sor5 are arranged, and a blank pvadosz drops its
  // label.
  std::string pvceg1 = platform::SPACE(25), pvceg2 = platform::SPACE(25), pvcim1 = platform::SPACE(25),
              pvcim2 = platform::SPACE(25), pvir = platform::SPACE(6), pvmegjsz = platform::SPACE(25),
              pvadosz = platform::SPACE(10);
  // The three lines under the buyer's name, derived from the fields above at the end of
  // gatherParties.
  std::string sor3, sor4, sor5;
};

// The seller (the organisation, or its legal predecessor on the invoice date) and the buyer.
Parties gatherParties(const InvoiceHead& h) {
  Parties p;
  // The function moves through several work areas; the caller's one is selected again before the
  // return.
  const int previous = db::SELECT();
  bool korai = false;
  std::string name, tax, account;
  if (platform::memvarGet("pub_jogelod").value_or(Value(false)).logicalOr(false)) {
    shell::MYSELECT("cnevelod");
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      const Value from = db::fieldGetByName("JTOL"), to = db::fieldGetByName("JIG");
      // Both ends of the range count: a row running to 31 March still covers an invoice dated 31
      // March. Rows where either end is not a date are passed over, and the first row that matches
      // wins.
      if (from.isDate() && to.isDate() && from.date() <= h.ESZDAT && h.ESZDAT <= to.date()) {
        korai = true;
        // Leaving the loop here keeps the record pointer on the matching row, from which the
        // fields are read below.
        break;
      }
    }
    if (korai) {
      name = field("JCEGNEV");
      p.pirsz = field("JIRSZ");
      p.pvaros = field("JVAROS");
      p.pcim = field("JCEGCIM");
      tax = field("JADOSZM");
      p.pbank = field("JBANKNEV");
      account = field("JSZAMLASZ");
    }
  }
  // With no predecessor for the date, name and address come from cnev and the bank data from
  // otp_cnev. An area that is not open leaves its strings empty.
  if (!korai) {
    if (db::SELECT("cnev") > 0) {
      db::DBSELECTAREA("cnev");
      name = field("CEGNEV");
      p.pirsz = field("CIRSZ");
      p.pvaros = field("CVAROS");
      p.pcim = field("CEGCIM");
      tax = field("CEGSZM");
    }
    if (db::SELECT("otp_cnev") > 0) {
      db::DBSELECTAREA("otp_cnev");
      p.pbank = field("BANKNEV");
      account = field("LKPFJSZ");
    }
  }
  // The picture inserts the dashes between the stored digits: 12345678901 prints as 12345678-9-01.
  p.pado = platform::TRANSFORM(Value(tax), "@R 99999999-9-99");
  p.pbszla = platform::TRANSFORM(Value(account), "@R 99999999-99999999-99999999");
  const auto split = splitSellerName(name);
  p.pceg1 = split[0];
  p.pceg2 = split[1];
  if (db::SELECT("part") > 0) {
    db::DBSELECTAREA("part");
    // An unknown buyer keeps the blank defaults set in Parties.
    if (shell::seekKey(Value(h.EPART))) {
      p.pvceg1 = platform::ALLTRIM(field("SESZOV"));
      p.pvceg2.clear();
      p.pvcim1 = platform::ALLTRIM(field("VAROS"));
      p.pvcim2 = platform::ALLTRIM(field("CIM"));
      p.pvir = platform::ALLTRIM(field("IRSZ"));
      // The fixed prefix makes this text non-blank even if EKAZON is empty, so a buyer that is
      // found gets the arrangement with the identifier on the last line.
      p.pvmegjsz = "Ügyfél azon: " + h.EKAZON;
      p.pvadosz = field("PADOSZ");
    }
  }
  // Three lines come out either way. Without an identifier the first stays blank and the address
  // moves down one, so the block keeps its height.
  if (blank(p.pvmegjsz)) {
    p.sor3 = platform::SPACE(38);
    p.sor4 = p.pvir + " " + p.pvcim1;
    p.sor5 = p.pvcim2;
  } else {
    p.sor3 = p.pvir + " " + p.pvcim1;
    p.sor4 = p.pvcim2;
    p.sor5 = p.pvmegjsz;
  }
  db::DBSELECTAREA(previous);
  return p;
}

// Gives the heading in one of two ways: the returned text, or storno for an original of kind 8, in
// which case the returned text is empty. SZFEJKI prints the two in different fonts and skips
// whichever is empty. Kinds without a case leave both empty.
std::string title(const PrintState& st, std::string& storno) {
  const bool copy = st.copy;
  std::string t;
  switch (st.kind) {
    case 1: t = copy ? "S Z Á M L A   M Á S O L A T" : "S Z Á M L A"; break;
    case 2: t = copy ? "E L Ő L E G   S Z Á M L A   M Á S O L A T" : "E L Ő L E G   S Z Á M L A"; break;
    case 3: t = copy ? "HELYESBÍTŐ  S Z Á M L A   M Á S O L A T" : "HELYESBÍTŐ  S Z Á M L A"; break;
    case 4: t = "S Z T O R N Ó Z O T T   S Z Á M L A   M Á S O L A T"; break;
    case 6: t = "M I N T A"; break;
    case 8:
      if (copy) t = "S Z T O R N Ó   S Z Á M L A   M Á S O L A T";
      else storno = "SZÁMLÁVAL EGY TEKINTET ALÁ TARTOZÓ OKIRAT (SZTORNÓ SZÁMLA)";
      break;
    default: break;
  }
  // Has to come before the accents are replaced, because the searched words contain "Á" and would
  // no longer match afterwards. "HELYESBÍTŐ  S Z Á M L A" becomes "HELYESBÍTŐ  ELSZÁMOLÁSI
  // BIZONYLAT". The storno text is not touched.
  if (st.head.EELBIZ == "1") t = platform::STRTRAN(t, "S Z Á M L A", "ELSZÁMOLÁSI BIZONYLAT");
  if (st.szkep == "U") t = platform::STRTRAN(platform::STRTRAN(t, "Á", "A"), "Ő", "O");
  return t;
}

// Draws both blocks side by side, starting at osorpoz. On entry vt is the y of the rule above
// them; on return it is the rule below, which dateBlock uses as the top of its own column lines. A
// layout in neither group draws nothing and leaves vt as it was. Heights are measured from the
// foot of the page, so ypos falls as lines are printed.
void sellerAndBuyer(PrintState& st, const Parties& p, double& vt, double osorpoz) {
  kerno::MyPreview& o = st.pops;
  const InvoiceFonts& f = st.f;
  const std::string& l = st.szkep;
  const std::string szvaz = st.szvaz ? "Azonosító: " + st.head.EPART : " ";
  // The buyer's column starts just right of the middle; the dividing line is drawn 5 to the left
  // of it.
  const double oszlop = o.max_xpos / 2 + 10;
  const std::string utsor = blank(p.pvadosz) ? "" : "Adóig.azon.:";
  // Leaves ypos at the bottom of the buyer's block, which is later compared with the seller's. A y
  // of 0 keeps a text on the current line, while an absent y starts a new one.
  auto buyer = [&](std::optional<int> captionMode) {
    o.print(l == "U" ? "Vevo: " : "Vevő: ", oszlop, std::nullopt, f.Fbianko, captionMode);
    o.print(p.pvceg1, oszlop, std::nullopt, f.Ffej);
    o.print(p.pvceg2, oszlop);
    o.print(p.sor3, oszlop);
    o.print(p.sor4, oszlop);
    o.print(p.sor5, oszlop);
    o.print(utsor, oszlop, std::nullopt, f.Fbianko);
    o.print(p.pvadosz, oszlop + 230, 0, f.Ffej);
    o.print(szvaz, oszlop, 0, f.Fbianko, 300);
    o.print("", oszlop, std::nullopt, f.Fbianko);
    o.print(platform::STR(st.lap, 3) + ". LAP", oszlop, 0, f.Fbianko, 300);
  };
  auto numberLines = [&] {
    o.print("Adóig.azon.:", 0, std::nullopt, f.Fbianko);
    o.print(p.pado, 220, 0, f.Ffej);
    o.print("Bank:", 0, std::nullopt, f.Fbianko);
    const std::string bank = platform::ALLTRIM(p.pbank);
    // tordel tells how many characters fit in 780. If that is not the whole trimmed name, the name
    // is printed in Ftetc instead of Fbianko rather than cut.
    const auto fit = o.tordel(bank, 780, f.Fbianko);
    o.print(p.pbank, 120, 0, fit.first != static_cast<int>(platform::LEN(bank)) ? f.Ftetc : f.Fbianko);
    o.print("Banksz.:", 0, std::nullopt, f.Fbianko);
    o.print(p.pbszlahu + " " + p.pbszla, 150, 0, f.Ffej);
  };
  // Where the block drawn first ended; the second block starts again at osorpoz and overwrites
  // ypos.
  double usorpoz = 0;
  bool ruled = false;
  if (inGroup(l, "LPQSTUVY")) {
    o.print(p.pceg1, 0, std::nullopt, f.Ffej);
    o.print(p.pceg2, 0);
    o.print(p.pirsz + " " + p.pvaros, 0);
    o.print(p.pcim, 0);
    numberLines();
    usorpoz = o.ypos;
    o.ypos = osorpoz;
    buyer(1);
    ruled = true;
  } else if (inGroup(l, "MNORWX")) {
    buyer(std::nullopt);
    usorpoz = o.ypos;
    o.ypos = osorpoz;
    // Here the buyer goes first, and the left column shares its height between the logo and the
    // seller's lines.
    const std::string logo = invoiceBitmap("logo.bmp");
    if (l == "R") {
      // The width of the widest seller line, taken from the extents print returns, so that the
      // logo can stand 130 to the right of it.
      double szhossz = 0;
      auto wide = [&](const std::string& s, std::optional<int> font) {
        const auto r = o.print(platform::ALLTRIM(s), 0, std::nullopt, font, 1);
        if (r) szhossz = std::max(szhossz, (*r)[2]);
      };
      wide(p.pceg1, f.Ffej);
      wide(p.pceg2, std::nullopt);
      o.print(" ", 0);
      wide(p.pirsz + " " + p.pvaros, std::nullopt);
      wide(p.pcim, std::nullopt);
      // The logo fills the height from the current line up to just under the rule: with vt 2500
      // and ypos 2250 it is 2500 - 10 - 2250 - 5 = 235 high.
      o.BmpFile({szhossz + 130, o.ypos}, std::nullopt, vt - 10 - o.ypos - 5, logo);
    } else {
      o.print(" ", 0, std::nullopt, f.Ffej);
      // The height of the first of three blank lines that make room for the logo. Names printed
      // beside the logo start again from here and move down two lines, as the two blanks below do.
      const double nevsor = o.ypos;
      o.print(" ", 0);
      o.print(" ", 0);
      // Compared with the size after the drawing to tell whether BmpFile recorded a command;
      // otherwise the last entry of ptmb would belong to some other element.
      const std::size_t before = o.ptmb.size();
      const auto drawn = o.BmpFile({100, o.ypos + 5}, std::nullopt, vt - 10 - o.ypos - 5, logo);
      if (st.szpn) {
        o.ypos = nevsor;
        // The logo's right edge, as its bitmap command recorded it.
        double x = 100 + drawn[0][0];
        if (o.ptmb.size() > before) x = platform::valNumber(platform::SUBSTR(o.ptmb.back(), 15, 5));
        o.print(p.pceg1, x - 50);
        o.print(p.pceg2, x - 50);
      }
      // Independent of szpn: with both set, the names appear beside the logo and again under it.
      if (st.szpa) {
        o.print(p.pceg1, 0);
        o.print(p.pceg2, 0);
      }
      o.print(p.pirsz + " " + p.pvaros, 0);
      o.print(p.pcim, 0);
    }
    numberLines();
    ruled = true;
  }
  if (ruled) {
    // The smaller y is the lower one, so the rule goes under the longer of the two blocks.
    o.ypos = std::min(o.ypos, usorpoz);
    o.line({-20, o.ypos - 10}, {o.max_xpos + 20, o.ypos - 10});
    // Uses vt while it still holds the upper rule; the next statement moves it to the lower one.
    o.line({oszlop - 5, vt}, {oszlop - 5, o.ypos - 10});
    vt = o.ypos - 10;
    o.ypos -= 20;
  }
  o.setfont(f.Fbianko);
}

// A row of translated captions under labels or column heads. Only an invoice with a
// language code gets the row; it takes its line even where no caption has a text.
struct Caption {
  // Looked up with NYELV together with the invoice's language code.
  const char* key;
  double x;
  int mode = 0;                       // 0 left-aligned, 200 centred, 300 right-aligned
  std::optional<double> right = {};  // the right edge of a centred or right-aligned caption
  bool percent = false;              // the VAT-rate caption ends in "%)"
  bool vatOnly = false;              // left out on a reverse-charge invoice
};

// Each caption is placed with y 0 on the line opened by the empty print, so the captions share one
// line below the heads printed just before.
void captionRow(PrintState& st, const std::vector<Caption>& row) {
  if (blank(st.wnyelv)) return;
  kerno::MyPreview& o = st.pops;
  o.print("", 0);
  for (const Caption& c : row) {
    const std::string text = NYELV(st.wnyelv, c.key);
    if (text.empty() || (c.vatOnly && st.head.FORDIT)) continue;
    const std::string caption = "(" + text + (c.percent ? "%)" : ")");
    if (c.mode == 0) o.print(caption, c.x, 0);
    else o.print(caption, c.x, 0, std::nullopt, c.mode, c.right);
  }
}

// vt must already be the rule under the address blocks, as left by sellerAndBuyer, since the
// column lines start there. Layouts T and U put label and value side by side on one line; the
// others print a row of labels, then a row of values.
void dateBlock(PrintState& st, double vt, const std::string& perutan) {
  kerno::MyPreview& o = st.pops;
  const InvoiceFonts& f = st.f;
  const InvoiceHead& h = st.head;
  const std::string& l = st.szkep;
  const bool settlement = h.EELBIZ == "1";
  const bool roro = platform::memvarGet("p_valtozat").value_or(Value("")).textOr() == "RORO ";
  const std::string mode = shell::JIXSEEKTEXT("fizmod", Value(h.EFM), "SESZOV");
  const std::string numberLabel = settlement ? "Bizonylatszám:" : "Számla száma:";
  // SZBETU pads to twelve characters, so the text may start with blanks; both places that print it
  // align it to the right.
  const std::string number = SZBETU(h.ESZLASZ, h.EBETU) + "/" + perutan;
  if (inGroup(l, "TU")) {
    const std::string dateLabel = settlement ? "Bizonylat kelte:" : roro ? "Kiállítás dátuma: " : "Számla dátuma: ";
    auto pair = [&](const std::string& label, double x, const std::string& value, bool newLine) {
      // The value starts 5 after the label's measured end: a label at 570 that is 300 wide puts it
      // at 875. An empty value prints the label alone, as for the invoice number, which is set at
      // the right edge instead.
      const auto t = o.print(label, x, newLine ? std::nullopt : std::optional<double>(0), f.Fbianko, 1);
      if (!value.empty() && t) o.print(value, (*t)[0] + (*t)[2] + 5, 0, f.Ffej);
    };
    pair("Fizetés módja: ", 0, mode, true);
    pair("Teljesítés dátuma: ", 570, platform::DTOC(h.ETDAT), false);
    pair(dateLabel, 1120, platform::DTOC(h.ESZDAT), false);
    pair(l == "T" ? "Fizetési határidő: " : "Fizetési határido: ", 1620, platform::DTOC(h.EFIHAT), false);
    pair(numberLabel, 2200, "", false);
    o.print(number, 2000, 0, f.Ffej, 300);
    o.setfont(f.Fbianko);
    captionRow(st, {{"KSZ01", 0}, {"KSZ02", 570}, {"KSZ03", 1120}, {"KSZ04", 1620}, {"KSZ05", 2200}});
    o.line({-20, o.ypos - 10}, {o.max_xpos + 20, o.ypos - 10});
    // The lines stand 20 left of the labels at 570, 1120 and 1620; moving a label means moving its
    // line.
    for (double x : {550.0, 1100.0, 1600.0}) o.line({x, vt}, {x, o.ypos - 10});
    o.line({2180, vt}, {2180, o.ypos - 10}, 20);
    return;
  }
  const std::string dateLabel = settlement ? "Bizonylat kelte:" : roro ? "Kiállítás dátuma:" : "Számla dátuma:";
  o.print("Fizetés módja:", 60, std::nullopt, f.Fbianko);
  o.eprint("Teljesítés dátuma:", 420, 0);
  o.eprint(dateLabel, 780, 0);
  o.eprint("Fizetési határidő:", 1115, 0);
  o.eprint(numberLabel, 1485, 0);
  // The edges follow the columns divided by the lines at 405, 755, 1095 and 1425 drawn at the end.
  captionRow(st, {{"KSZ01", -10, 200, 410},
                  {"KSZ02", 410, 200, 760},
                  {"KSZ03", 760, 200, 1100},
                  {"KSZ04", 1100, 200, 1430},
                  {"KSZ05", 1430, 200}});
  o.print(mode, 0, std::nullopt, f.Ffej, 200, 410);
  o.eprint(platform::DTOC(h.ETDAT), 460, 0);
  o.eprint(platform::DTOC(h.ESZDAT), 830, 0);
  o.eprint(platform::DTOC(h.EFIHAT) + (l == "V" ? "**" : ""), 1170, 0);
  o.print(number, 1430, 0, std::nullopt, 300);
  o.line({-20, o.ypos - 10}, {o.max_xpos + 20, o.ypos - 10});
  for (double x : {405.0, 755.0, 1095.0}) o.line({x, vt}, {x, o.ypos - 10});
  o.line({1425, vt}, {1425, o.ypos - 10}, 20);
}

// The heads of one row, each within its own column (from where the head on its left ends to
// where its own figures end, less a gap): a head wider than that is broken after the last
// blank or "/" that leaves a first line fitting, and the rest goes on a line of its own under
// the row, placed as the head is; a head of one word wider than its column takes its short
// form. So no head runs into its neighbour, whatever the font.
class HeadRow {
 public:
  // Holds a reference to the preview, which must outlive the row. After the last head finish() has
  // to be called, or the second lines of broken heads are not printed.
  explicit HeadRow(kerno::MyPreview& o) : o_(o) {}
  // Left-aligned at x, its column ending at `end`; on a new line when asked, in the font
  // given (else the current one).
  void left(const std::string& s, double x, double end, bool newLine = false, std::optional<int> font = {}) {
    // The font is set before measuring, because grahossz measures in the font in use.
    if (font) o_.setfont(*font);
    const auto [first, rest] = fitted(s, end - x - kGap, {});
    o_.print(first, x, newLine ? std::nullopt : std::optional<double>(0), font, 1);
    if (!rest.empty()) rests_.push_back({rest, x, 0, 1, o_.ut_fova});
  }
  // Right-aligned so that it ends at `edge`, never left of x, its column starting at `from`.
  void right(const std::string& s, double from, double x, double edge, const std::string& shorter = {}) {
    // The room counts from `from`, not from x: "Mennyiség" between 1040 and 1170 has 1170 - 1040 -
    // 10 = 120.
    const auto [first, rest] = fitted(s, edge - from - kGap, shorter);
    o_.print(first, x, 0, std::nullopt, 300, edge);
    if (!rest.empty()) rests_.push_back({rest, x, edge, 300, o_.ut_fova});
  }
  // The rests of the broken heads, on the line under the row.
  void finish() {
    // The first rest opens the new line and the others join it. Each is printed in the font of its
    // own head, so the font in use is put back at the end. Without rests, neither the position nor
    // the font changes.
    const int font = o_.ut_fova;
    for (std::size_t i = 0; i < rests_.size(); ++i) {
      const Rest& r = rests_[i];
      o_.print(r.text, r.x, i == 0 ? std::nullopt : std::optional<double>(0), r.font, r.align,
               r.align == 300 ? std::optional<double>(r.edge) : std::nullopt);
    }
    if (!rests_.empty()) o_.setfont(font);
    rests_.clear();
  }

 private:
  static constexpr double kGap = 10;
  struct Rest {
    std::string text;
    double x, edge;
    int align, font;
  };
  std::pair<std::string, std::string> fitted(const std::string& s, double room, const std::string& shorter) {
    if (o_.grahossz(s) <= room) return {s, {}};
    // Searches from the right, so the first line is the longest that fits: "VT/SZJ/TESZOR" is
    // tried as "VT/SZJ/" and "TESZOR", then as "VT/" and "SZJ/TESZOR". The slash stays on the
    // first line, a blank is dropped. Position 0 is not tried, so the first line takes at least
    // one character of the head.
    for (std::size_t at = s.size(); at-- > 1;) {
      if (s[at] != ' ' && s[at] != '/') continue;
      const std::string first = platform::TRIM(s.substr(0, s[at] == '/' ? at + 1 : at));
      if (o_.grahossz(first) <= room) return {first, platform::ALLTRIM(s.substr(at + 1))};
    }
    return {shorter.empty() ? s : shorter, {}};
  }
  kerno::MyPreview& o_;
  std::vector<Rest> rests_;
};

// The x positions belong with those in Body::printRow, which sets the figures under these heads;
// change both together. On a reverse-charge invoice the VAT and gross heads are left out, as their
// figures are.
void columnHeads(PrintState& st) {
  kerno::MyPreview& o = st.pops;
  const InvoiceFonts& f = st.f;
  const std::string& l = st.szkep;
  const bool vat = !st.head.FORDIT;
  const std::string stat = st.vtep == "E" ? "ÉJ/SZJ" : "VT/SZJ/TESZOR";
  auto right = [&](const std::string& s, double a, double b) { o.print(s, a, 0, std::nullopt, 300, b); };
  if (l == "O") {
    o.print("Mennyiségi", 370, std::nullopt, f.Ftet);
    o.eprint("Nettó", 760, 0);
    o.eprint("Nettó", 900, 0);
    HeadRow row(o);
    row.left(stat, 1, 150, true, f.Ftetc);
    o.print("Áru/szolg.", 150, 0, f.Fbianko);
    o.print("egység", 370, 0, f.Ftet);
    o.eprint("Menny.", 570, 0);
    o.eprint("egységár", 760, 0);
    right("érték", 900, 1150);
    o.print("ÁFA%", 1170, 0, std::nullopt, 200, 1350);
    if (vat) {
      right("Áfa összeg", 1320, 1550);
      right("Bruttó érték", 1550, 1800);
    }
    // Before the captions, so that the second lines of broken heads come directly under the row
    // and the captions below them.
    row.finish();
    captionRow(st, {{"KSZ06", 150},
                    {"KSZ08", 570},
                    {"KSZ09", 900, 300, 1150},
                    {"KSZ07", 1170, 300, 1350, true},
                    {"KSZ07", 1320, 300, 1550, false, true},
                    {"KSZ10", 1550, 300, 1800, false, true}});
  } else if (inGroup(l, "TU")) {
    const bool u = l == "U";
    o.print(stat, 1, std::nullopt, f.Ftetc);
    o.print(u ? "Aru/szolgáltatás" : "Áru/szolgáltatás", 250, 0, f.Fbianko);
    o.eprint(u ? "AFA%" : "ÁFA%", 1080, 0);
    o.eprint("M.egys", 1230, 0);
    o.eprint("Mennyiség", 1400, 0);
    o.eprint("Egységár", 1620, 0);
    o.eprint("Nettó érték", 1900, 0);
    if (vat) {
      o.eprint(u ? "Afa összeg" : "Áfa összeg", 2200, 0);
      o.eprint("Bruttó érték", 2500, 0);
    }
    captionRow(st, {{"KSZ06", 250},
                    {"KSZ07", 1080, 0, {}, true},
                    {"KSZ08", 1230},
                    {"KSZ09", 1900},
                    {"KSZ07", 2200, 0, {}, false, true},
                    {"KSZ10", 2500, 0, {}, false, true}});
  } else if (inGroup(l, "SY")) {
    // Each head's column starts where the head on its left ends.
    HeadRow row(o);
    row.left(stat, 1, 200, true, f.Ftetc);
    o.eprint("Áru/szolgáltatás", 200, 0);
    right("ÁFA%", 730, 930);
    row.right("M.egys", 930, 930, 1040);
    // The only head here with a short form, used when the full word exceeds its column and has no
    // place to break.
    row.right("Mennyiség", 1040, 1040, 1170, "Menny.");
    row.right("Egységár", 1170, 1170, 1350);
    row.right("Nettó érték", 1350, 1330, 1510);
    if (vat) {
      row.right("Áfa összeg", 1510, 1480, 1645);
      row.right("Bruttó érték", 1645, 1660, 1790);
    }
    row.finish();
    captionRow(st, {{"KSZ06", 200},
                    {"KSZ07", 730, 300, 930, true},
                    {"KSZ08", 950, 300, 1170},
                    {"KSZ09", 1330, 300, 1510},
                    {"KSZ07", 1480, 300, 1645, false, true},
                    {"KSZ10", 1630, 300, 1790, false, true}});
  } else {
    o.print("Mennyiségi", 950, std::nullopt, f.Ftetc);
    o.nprint("Nettó", 1330, 0);
    o.nprint("Nettó", 1490, 0);
    o.print(stat, 1, std::nullopt, f.Ftetc);
    o.print("Áru/szolgáltatás", 300, 0, f.Fbianko);
    o.print("ÁFA%", 880, 0, f.Ftetc);
    o.eprint("egység", 970, 0);
    o.eprint("Mennyiség", 1080, 0);
    o.nprint("egységár", 1360, 0);
    o.nprint("érték", 1490, 0);
    if (vat) {
      right("Áfa összeg", 1480, 1630);
      right("Bruttó érték", 1630, 1780);
    }
    const bool wx = inGroup(l, "WX");
    captionRow(st, {{"KSZ06", wx ? 200.0 : 300.0},
                    {"KSZ07", wx ? 850.0 : 730.0, 300, 830, true},
                    {"KSZ08", 950},
                    {"KSZ09", 1330, 300, 1480},
                    {"KSZ07", 1480, 300, 1630, false, true},
                    {"KSZ10", 1630, 300, 1780, false, true}});
  }
}

}  // namespace

// Starts a page: called for the first item and again whenever the body runs out of room. On return
// ypos is under the column heads, alsohat is the lowest y the items may reach on this page, lap
// has grown by one and the caller's work area is selected again.
void SZFEJKI(PrintState& st) {
  kerno::MyPreview& o = st.pops;
  const InvoiceFonts& f = st.f;
  const InvoiceHead& h = st.head;
  const std::string& l = st.szkep;
  const int fsel = db::SELECT();
  // Starts afresh on each page, since the logo, the statement and the tables below each add to it;
  // otherwise every new page would leave less room for items.
  st.alsohat = st.szam;
  const Parties p = gatherParties(h);
  const std::string perutan = invoiceYear(h);

  ++st.lap;
  // In block mode the note of a page is printed once the next page begins: the running block is
  // closed, the previous fragment reopened, and the note put at the height remembered in pld_ypos.
  if (st.lap > 1 && st.blokkos && !st.task.finev.empty()) {
    o.blockend();
    o.block(st.task.finev.back());
    o.ypos = st.task.pld_ypos;
    o.print(st.note, std::nullopt, std::nullopt, f.Ffej, 300);
  }
  std::string storno;
  const std::string szlaszov = title(st, storno);
  o.fejlec();
  if (st.blokkos) {
    // Page fragments are the process's own work files.
    const std::string name = "work" + platform::STRZERO(std::fmod(h.ESZLASZ, 10000.0), 4) +
                             platform::STRZERO(st.lap, 2);
    // Built from the last four digits of the number and the page: invoice 120345, page 2 gives
    // "work034502". A table left under that name is erased before the block starts.
    const std::string file = platform::sys::scratchDirectory() + name;
    st.task.finev.push_back(file);
    if (platform::sys::FILE(file + ".dbf")) platform::sys::FERASE(file + ".dbf");
    o.blockstart(file);
  }
  const bool tu = inGroup(l, "TU");
  if (st.kind == 6 || st.kind == 8) {
    const std::string mark = invoiceBitmap(st.kind == 6 ? "minta.bmp" : "sztorno.bmp");
    if (tu) o.BmpFile({500, 200}, std::nullopt, 1700, mark);
    else o.BmpFile({100, 200}, 1700, std::nullopt, mark);
  }
  o.ypos -= st.szfm;
  if (l == "Q") {
    const std::string logo = invoiceBitmap("logo.bmp");
    const auto size = o.BmpFile({0, 0}, std::nullopt, std::nullopt, logo, 3, false, false);
    // The width the logo has when scaled to a height of 150: 600 by 300 gives 300, so it starts at
    // 900 - 150 + 100 = 850. A height of zero gives width 0 instead of a division by zero.
    const double w = size[1][1] == 0 ? 0 : size[1][0] * 150 / size[1][1];
    o.BmpFile({900 - w / 2 + 100, o.max_ypos - 160}, std::nullopt, 150, logo);
    o.ypos -= 10;
  }
  if (!storno.empty()) o.print(storno, 0, std::nullopt, f.Ffej, 200);
  if (!szlaszov.empty()) o.print(szlaszov, 0, std::nullopt, f.Fszfej, 200);
  if (st.blokkos) {
    // Remembers where the note belongs; the empty print takes its place for now, so the rest of
    // the heading stands the same in both modes.
    st.task.pld_ypos = o.ypos;
    o.print("", std::nullopt, std::nullopt, f.Ffej, 300);
  } else {
    o.print(st.note, std::nullopt, std::nullopt, f.Ffej, 300);
  }
  o.box({-20, st.szam + 120}, {o.max_xpos + 20, o.ypos - 10}, std::nullopt, 40, 40);
  double vt = o.ypos - 10;
  o.ypos -= 20;
  // The address blocks start here. It is kept because the next prints move ypos to the foot of the
  // page.
  const double osorpoz = o.ypos;
  const std::string rendsz = platform::memvarGet("pub_rendsz").value_or(Value("")).textOr();
  const std::string ver = platform::memvarGet("pub_ver").value_or(Value("")).textOr();
  o.print(std::string("Készült az ") + kerno::kMakerName + " " + rendsz + " " + ver + " programjával.", 0, st.szam + 90, f.Ftetc, 200);
  o.print("Igazoljuk, hogy rendelkezünk a szoftver fejlesztőjének igazolásával.", 0, std::nullopt, std::nullopt, 200);
  if (l == "P") {
    o.BmpFile({100, st.szam + 140}, std::nullopt, 150, invoiceBitmap("logo.bmp"));
    // Keeps the items above the logo just drawn at the foot.
    st.alsohat += 150;
  }
  const std::vector<std::string> fadosz = FADOSZOV(h.EFORSZ != 0, l);
  if (!fadosz.empty()) {
    o.print(" ", std::nullopt, std::nullopt, f.Fbianko);
    o.ypos = 50.0 * static_cast<double>(fadosz.size()) + 150 + st.alsohat - 300 - st.szam;
    for (const std::string& line : fadosz) {
      o.print(line, 50);
      st.alsohat += 50;
    }
  }
  o.ypos = osorpoz;
  // The order matters: this call moves vt to the rule under the addresses, and dateBlock draws its
  // column lines from there.
  sellerAndBuyer(st, p, vt, osorpoz);
  dateBlock(st, vt, perutan);
  o.setfont(f.Fbianko);
  if (h.ELOLEGSZ != 0 && h.ELOJEL == "3")
    o.print("Előleg számla száma: " + platform::LTRIM(SZBETU(h.ELOLEGSZ, h.EBETU) + "/" + perutan), 0);
  o.print("Megj. :", 0);
  o.print(h.ESZOVEG1, 140, 0);
  if (!blank(h.ESZOVEG2)) o.print(h.ESZOVEG2, 140);
  o.line({-20, o.ypos - 10}, {o.max_xpos + 20, o.ypos - 10}, 20);
  columnHeads(st);
  o.line({-20, o.ypos - 10}, {o.max_xpos + 20, o.ypos - 10}, inGroup(l, "TU") ? 10 : 50);
  const bool foreign = !blank(h.EDEVN);
  // Keeps another 300 clear at the foot: on an invoice without a currency code when ftbl is set,
  // on one with a code when devbl is set and EARF is not zero.
  if ((!foreign && st.ftbl) || (foreign && st.devbl && h.EARF != 0)) st.alsohat += 300;
  // Body::items calls this in the middle of its walk through szlatet and reads on from the
  // selected area.
  db::DBSELECTAREA(fsel);
}

}  // namespace dorvanw::invoiceprint
