// The invoice print driver and the invoice body: items, VAT summary lines, totals, amount
// payable and the closing block.

#include "app/invoiceprint/szlaki.h"

#include <cmath>
#include <cstdlib>

#include "app/invoiceprint/printstate.h"
#include "app/shell/lookups.h"
#include "platform/core/value.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/preview/mypreview.h"
#include "proclib/syssvc/betuszam.h"
#include "proclib/table/nyit.h"

namespace dorvanw::invoiceprint {

namespace db = platform::db;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double number(const char* field) { return db::fieldGetByName(field).numOr(); }
// A field that holds no date gives a default Date, so callers need no check of their own.
platform::Date date(const char* field) {
  const Value v = db::fieldGetByName(field);
  return v.isDate() ? v.date() : platform::Date();
}

bool blank(const std::string& s) { return platform::ALLTRIM(s).empty(); }

// The one-letter layout code with every "Á" turned into "A" (and "Ő" into "O" when asked).
std::string unaccent(std::string s, bool alsoO) {
  // Used for layout U on the VAT rate's name and on the amount in words; other accented letters
  // stay as they are.
  s = platform::STRTRAN(s, "Á", "A");
  if (alsoO) s = platform::STRTRAN(s, "Ő", "O");
  return s;
}

}  // namespace

// ---- Shared helpers ----------------------------------------------------------------------

bool inGroup(const std::string& layout, const std::string& group) {
  // An empty layout belongs to every group, so in a chain of tests it takes the first branch that
  // asks. Letters are found as substrings, which is why a group written with commas, such as
  // "N,X,L", works too.
  return layout.empty() || group.find(layout) != std::string::npos;
}

// The stored period wins; with a blank EPER and an ETDAT in 2024 the result is "2024".
std::string invoiceYear(const InvoiceHead& h) {
  if (!blank(h.EPER)) return h.EPER;
  return platform::STR(platform::YEAR(h.ETDAT), 4);
}

// Rounds halves away from zero: 250 / 100 gives 3, 249 / 100 gives 2 and -250 / 100 gives -3. den
// must not be zero.
std::int64_t roundDiv(std::int64_t num, std::int64_t den) {
  // With den made positive, the sign of num alone tells in which direction to round.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const std::int64_t q = num / den, r = num % den;
  if (2 * std::llabs(r) >= den) return num < 0 ? q - 1 : q + 1;
  return q;
}

// Rounding, not truncating, matters: 19.99 * 100 is slightly below 1999 in binary and would lose a
// hundredth.
std::int64_t toCents(double v) { return std::llround(v * 100.0); }

// Copies the record szlafej stands on, so the caller must have positioned it. Printing works from
// this copy and does not depend on the pointer staying there.
InvoiceHead readInvoiceHead() {
  const int previous = db::SELECT();
  db::DBSELECTAREA("szlafej");
  InvoiceHead h;
  h.EPER = text("EPER");
  h.EBETU = text("EBETU");
  h.EPART = text("EPART");
  h.EKAZON = text("EKAZON");
  h.EFM = text("EFM");
  h.EELBIZ = text("EELBIZ");
  h.ELOJEL = text("ELOJEL");
  h.EDEVN = text("EDEVN");
  h.ENYELV = text("ENYELV");
  h.ESZOVEG1 = text("ESZOVEG1");
  h.ESZOVEG2 = text("ESZOVEG2");
  h.ESORSZ = number("ESORSZ");
  h.ESZLASZ = number("ESZLASZ");
  h.ELOLEGSZ = number("ELOLEGSZ");
  h.EBRUTTO = number("EBRUTTO");
  h.EARF = number("EARF");
  h.EFORSZ = number("EFORSZ");
  h.ETDAT = date("ETDAT");
  h.ESZDAT = date("ESZDAT");
  h.EFIHAT = date("EFIHAT");
  h.FORDIT = db::fieldGetByName("FORDIT").logicalOr(false);
  db::DBSELECTAREA(previous);
  return h;
}

// An empty result means "no caption" to captionRow, which then prints nothing for that key.
std::string NYELV(const std::string&, const std::string&) { return {}; }

// Groups the whole part in threes and keeps it right-aligned. With length 10 and the default dot,
// 1234567 becomes "   1234567", is padded to twelve characters, cut into "   ", "  1", "234" and
// "567", and ends as "     1.234.567". An empty separator gives the plain number, while an absent
// one means the dot.
std::string TAGOLAS(double amount, int length, int decimals, const std::optional<std::string>& group,
                    const std::optional<std::string>& decimal) {
  const std::string sep = group.value_or(".");
  std::string s = platform::STR(amount, length + decimals + (decimals != 0 ? 1 : 0), decimals);
  s = platform::STRTRAN(s, ".", decimal.value_or(","));
  // Fills the whole part up to a multiple of three so that the groups count from the right; the
  // final SUBSTR takes the same number of characters off again.
  const int pad = (3 - length % 3) % 3;
  const std::string whole = platform::SPACE(pad) + platform::LEFT(s, length);
  const std::string fraction = platform::SUBSTR(s, length + 1);
  std::string out = " ";
  for (long i = 0; i < static_cast<long>(platform::LEN(whole)); i += 3) out += sep + platform::SUBSTR(whole, i + 1, 3);
  // Removes the dots that fall among the leading blanks; the next replacement does it for a dot
  // right after the minus, so -123456 reads "-123.456" and not "-.123.456".
  out = platform::STRTRAN(out, " .", "  ");
  out = platform::STRTRAN(out, "-.", " -");
  return platform::SUBSTR(out, pad + 2) + fraction;
}

// Gives twelve characters with or without a letter, for alignment: letter "A" and number 123 make
// "A/123" with seven blanks before it. Callers that need the bare text trim it.
std::string SZBETU(double number, const std::string& letter) {
  if (blank(letter)) return "  " + platform::STR(number, 10, 0);
  return platform::PADL(platform::ALLTRIM(letter) + "/" + platform::ALLTRIM(platform::STR(number, 10, 0)), 12);
}

// The Luhn check digit, weighting by 2 and 1 in turn from the right. For "58": 8 * 2 = 16 counts
// as 7, plus 5 makes 12, so the digit is 8. A character that is not a digit counts as zero but
// still takes up a position.
char payerCheckDigit(const std::string& identifier) {
  const std::string id = platform::ALLTRIM(identifier);
  int sum = 0, weight = 2;
  for (auto it = id.rbegin(); it != id.rend(); ++it) {
    const int value = (*it >= '0' && *it <= '9') ? *it - '0' : 0;
    int p = value * weight;
    if (p > 9) p -= 9;
    sum += p;
    weight = weight == 2 ? 1 : 2;
  }
  // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
  const int digit = (10 - sum % 10) % 10;
  return static_cast<char>('0' + digit);
}

// The advertising lines had their place in fields of the stored texts that this system's
// table no longer has; until they get storage of their own, no line is in use.
std::vector<std::string> SZLAREKLAM() { return {}; }
// Four empty strings rather than an empty vector, so the four positions can be indexed.
std::vector<std::string> SZLAREKLAMQ() { return std::vector<std::string>(4); }

// The notice goes on the old page before SZFEJKI starts the new one. Afterwards both ypos and
// alsohat belong to the new page, so values read before the call are out of date.
void continueOnNextPage(PrintState& st) {
  st.pops.eprint("Folytatás a következő lapon.", 0);
  SZFEJKI(st);
}

// ---- The invoice body --------------------------------------------------------------------

namespace {

// Prints one invoice's items and totals. Money is summed as integers in hundredths, so no binary
// fractions build up. The page position is shared with SZFEJKI through the PrintState, which this
// object refers to and must not outlive.
class Body {
 public:
  Body(PrintState& st, double serial, bool negate) : st_(st), ops_(st.pops), serial_(serial), negate_(negate) {}

  // The steps depend on each other: items look up rates in the table and print in the chosen
  // format, totals need the sums, and closing passes on the per-rate sums. Returns net, gross and
  // the payable amount; the last can differ from the gross when a tax is deducted.
  std::array<double, 3> run() {
    buildVatTable();
    chooseNumberFormat();
    items();
    totals();
    closing();
    return {fromCents(szert_), fromCents(szbru_), static_cast<double>(net_)};
  }

 private:
  PrintState& st_;
  kerno::MyPreview& ops_;
  double serial_;
  bool negate_;
  // One entry per VAT code. summaryLine fills in the sums of the rates used, and closing hands the
  // table to FTBLOKK.
  std::vector<VatRow> vat_;
  // Group and decimal signs for TAGOLAS. Left unset they mean its defaults, dot and comma, which
  // is not the same as an empty string.
  std::optional<std::string> ezval_, tizval_;
  std::string povon_;
  // The name of the current item's rate, kept for the label of the summary line that closes its
  // run.
  std::string afanev2_;
  // The VAT code of the run being summed; a different TAFA closes the run.
  std::string fak_;
  // The first three are the net, VAT and gross of the current run, the other three those of the
  // whole invoice, all in hundredths.
  std::int64_t pszert_ = 0, pszafa_ = 0, pszbru_ = 0, szert_ = 0, szafa_ = 0, szbru_ = 0;
  std::int64_t net_ = 0;  // whole units
  // The y of a line that the next item of a layout whose row begins on the current line must
  // leave to what holds it: the last line of a wrapped name beside the numbers of its item,
  // or the line of a VAT summary, whose larger label half a line would not clear; none when
  // the line is free.
  double lineTaken_ = std::nan("");
  // Room kept between an item's name and its VAT column.
  static constexpr double kNameGap = 20;

  // The item's name broken between words into lines no wider than width in the font in use
  // (only a word wider than the room is cut), justified or ragged; an empty name is one
  // empty line.
  std::vector<std::string> wrappedName(const std::string& name, double width, bool ragged) {
    std::vector<std::string> lines;
    std::string rest = platform::RTRIM(name);
    do {
      auto [n, line] = ops_.tordel(rest, width, std::nullopt, ragged);
      // If tordel takes nothing, the whole rest counts as taken; without this the loop would not
      // end.
      if (n <= 0) n = static_cast<int>(platform::LEN(rest));
      lines.push_back(line);
      rest = platform::ALLTRIM(platform::SUBSTR(rest, n + 1));
    } while (!rest.empty());
    return lines;
  }

  const InvoiceFonts& f() const { return st_.f; }
  const std::string& layout() const { return st_.szkep; }

  std::string amount(std::int64_t cents, int width, bool suffix = true) const {
    return TAGOLAS(fromCents(cents), width, 0, ezval_, tizval_) + (suffix ? povon_ : std::string());
  }

  // Keeps the first of neighbouring records with the same code, so the area has to deliver equal
  // codes together. Since last starts as "0", records with that code at the beginning are skipped.
  // If afa is not open the table stays empty and findRate finds nothing.
  void buildVatTable() {
    const int previous = db::SELECT();
    if (db::SELECT("afa") > 0) {
      db::DBSELECTAREA("afa");
      std::string last = "0";
      for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
        const std::string code = text("KOD");
        if (code == last) continue;
        last = code;
        VatRow r;
        r.shortText = platform::ALLTRIM(text("SZOV"));
        r.name = platform::ALLTRIM(text("SZOV2"));
        r.percent = number("BSZ");
        r.code = code;
        vat_.push_back(r);
      }
    }
    db::DBSELECTAREA(previous);
  }

  // How 12345 looks, apart from leading blanks: "12 345" for R, "12345" for S, T, U, V, Y and M,
  // "12345.-" for N, P, Q, W, X and L, "12.345,-" for O, and "12.345" for the remaining letters.
  void chooseNumberFormat() {
    const std::string& l = layout();
    if (l == "R") {
      ezval_ = " ";
      tizval_ = ",";
    } else if (inGroup(l, "STUVY") || l == "M") {
      ezval_ = "";
      tizval_ = ".";
    } else if (inGroup(l, "NPQWXL")) {
      ezval_ = "";
      tizval_ = ",";
      povon_ = ".-";
    } else if (l == "O") {
      povon_ = ",-";
    }
  }

  // The pointer stays valid because the table no longer grows once buildVatTable is done.
  VatRow* findRate(const std::string& code) {
    for (auto& r : vat_)
      if (r.code == code) return &r;
    return nullptr;
  }

  // Walks the invoice's rows in index order and closes a run with a summary line at each change of
  // TAFA. The rows of one rate therefore have to follow each other.
  void items() {
    const std::string weper = st_.head.EPER;
    const int previous = db::SELECT();
    db::DBSELECTAREA("szlatet");
    bool kellfej = true, firstRow = false;
    // The key is the serial in ten characters followed by the period: 345 and "2024" seek "
    // 3452024". The loop condition tests both fields again for each row.
    const bool found = db::DBSEEK(Value(platform::STR(serial_, 10) + weper));
    // Set before the loop, so the first row is not taken for a change of rate.
    if (found) fak_ = text("TAFA");
    while (found && !db::DBEOF() && number("TSORSZ") == serial_ && text("TEPER") == weper) {
      // A page starts before the first item, and again when less than 200 is left above alsohat.
      // The continuation notice is printed only if there is already a page to print it on.
      if (kellfej || ops_.ypos < st_.alsohat + 200) {
        if (st_.lap > 0) ops_.eprint("Folytatás a következő lapon.", 0);
        SZFEJKI(st_);
        kellfej = false;
        firstRow = true;
      }
      item(firstRow);
      firstRow = false;
      // Moves on before deciding, because the next row tells whether the run is over.
      db::DBSKIP(1);
      const bool sameInvoice = !db::DBEOF() && number("TSORSZ") == serial_ && text("TEPER") == weper;
      if (!sameInvoice || text("TAFA") != fak_) {
        // fak_ must still hold the code of the finished run here, since summaryLine stores the
        // sums under it; it is updated afterwards.
        summaryLine();
        fak_ = text("TAFA");
        if (!sameInvoice) break;
        pszert_ = pszafa_ = pszbru_ = 0;
      }
    }
    db::DBSELECTAREA(previous);
  }

  // Works out one row's amounts, adds them to both sets of sums and prints the row. Each net is
  // rounded to a whole unit before it is added, so the printed figures add up to the printed
  // totals.
  void item(bool firstRow) {
    const double ptmenny = number("TMENNY");
    const double telad = number("TELAD");
    std::int64_t ptegys = toCents(telad);
    std::int64_t pbru = toCents(number("BELAD"));
    std::string shortText;
    if (VatRow* r = findRate(text("TAFA"))) {
      shortText = r->shortText;
      afanev2_ = layout() == "U" ? unaccent(r->name, false) : r->name;
    } else {
      // A run whose code has no rate is named by nothing, never by an earlier run's rate.
      afanev2_.clear();
    }
    // Only the amounts change sign; printRow still gets the quantity and unit price as stored.
    if (negate_) {
      ptegys = -ptegys;
      pbru = -pbru;
    }
    // Quantity (thousandths) times unit price (hundredths), exact, rounded to whole units.
    const std::int64_t qty = std::llround(ptmenny * 1000.0);
    // For 2.5 at 199.90: 2500 * 19990 = 49975000, divided by 100000 is 499.75, rounded to 500 and
    // kept as 50000 hundredths. With quantity zero the price itself is the net amount.
    const std::int64_t pert = qty != 0 ? roundDiv(qty * ptegys, 100000) * 100 : roundDiv(ptegys, 100) * 100;
    std::int64_t pafa = 0;
    // On a reverse-charge invoice the gross equals the net and the VAT stays zero. Otherwise the
    // VAT is the stored gross less the rounded net, so the three agree: 63500 - 50000 = 13500.
    if (st_.head.FORDIT) pbru = pert;
    else pafa = pbru - pert;
    pszert_ += pert;
    pszafa_ += pafa;
    pszbru_ += pbru;
    szert_ += pert;
    szafa_ += pafa;
    szbru_ += pbru;
    printRow(ptmenny, telad, shortText, pert, pafa, pbru, firstRow);
  }

  // Prints one item in the columns of its layout. The branches differ in where they leave ypos:
  // some finish on the row's last line, others on the line where the next item begins, and the
  // matching code at the top of each branch relies on that.
  void printRow(double qty, double price, const std::string& shortText, std::int64_t pert, std::int64_t pafa,
                std::int64_t pbru, bool firstRow) {
    const std::string& l = layout();
    const std::string name = text("TNEV1");
    const std::string unit = text("TME");
    const bool withQty = qty != 0;
    const bool withVat = !st_.head.FORDIT;
    auto qtyText = [&](int w) { return platform::STR(qty, w, st_.mtiz); };
    auto priceText = [&](int w) { return platform::STR(price, w, st_.etiz); };
    auto right = [&](const std::string& s, double a, double b) { ops_.print(s, a, 0, std::nullopt, 300, b); };
    // Quantity, unit price, net, VAT and gross as numbers ending at fixed x, each with its width.
    struct Ends {
      int qw, qx, pw, px, nw, nx, vw, vx, gw, gx;
    };
    auto numbersEndingAt = [&](const Ends& e) {
      // With no quantity, the quantity and the unit price are both left out and only the amounts
      // are printed.
      if (withQty) {
        ops_.nprint(qtyText(e.qw), e.qx, 0);
        ops_.nprint(priceText(e.pw), e.px, 0);
      }
      ops_.nprint(amount(pert, e.nw), e.nx, 0);
      if (withVat) {
        ops_.nprint(amount(pafa, e.vw), e.vx, 0);
        ops_.nprint(amount(pbru, e.gw), e.gx, 0);
      }
    };
    // The name is broken between words within its own column, which ends a little left of
    // the VAT column, so that no text of the row, nor of the next one, is drawn over it.
    // The first line goes where the layout puts the name, each further one a line lower.
    // Returns the y of the first line.
    auto nameLines = [&](double x, double width, std::optional<double> firstRow) {
      const std::vector<std::string> lines = wrappedName(name, width, true);
      double firstY = ops_.ypos;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        ops_.eprint(lines[i], x, i == 0 ? firstRow : std::nullopt);
        if (i == 0) firstY = ops_.ypos;
      }
      return firstY;
    };
    if (l == "O") {
      ops_.setfont(f().Ftet);
      nameLines(100, ops_.max_xpos - 100, std::nullopt);  // the name has its line to itself
      ops_.eprint(unit, 320);
      if (withQty) {
        ops_.nprint(qtyText(11), 700, 0);
        ops_.nprint(priceText(14), 950, 0);
      }
      right(amount(pert, 10), 1000, 1190);
      right(shortText, 1155, 1330);
      if (withVat) {
        right(amount(pafa, 9), 1350, 1550);
        right(amount(pbru, 10), 1600, 1800);
      }
      return;
    }
    // The numbers on the name's first line; the row ends on its last line.
    auto numbersOnFirstLine = [&](double x, double width, std::optional<double> firstRow, auto numbers) {
      const double firstY = nameLines(x, width, firstRow);
      const double last = ops_.ypos;
      ops_.ypos = firstY;
      numbers();
      ops_.ypos = last;
    };
    if (inGroup(l, "TU")) {
      ops_.setfont(f().Ftet);
      // The name gets 700 - 20 - 250 = 430, which ends it 20 short of the VAT column at 700.
      numbersOnFirstLine(250, 700 - kNameGap - 250, std::nullopt, [&] {
        right(shortText, 700, 1200);
        ops_.eprint(unit, 1230, 0);
        numbersEndingAt({11, 1550, 14, 1800, 10, 2100, 9, 2400, 10, 2700});
      });
      return;
    }
    if (inGroup(l, "SY")) {
      ops_.setfont(f().Ftetc);
      // lineTaken_ is a copy of an earlier ypos, so an exact comparison is enough. When the line
      // is free it is NaN, which equals nothing, and no line is skipped.
      if (ops_.ypos == lineTaken_) ops_.lf();
      const double x = l == "S" ? 190 : 170;
      // Both widths end the name at 810 (190 + 620, 170 + 640), 20 before the column that starts
      // at 830.
      const std::vector<std::string> lines = wrappedName(platform::ALLTRIM(name), l == "S" ? 620 : 640, false);
      double numbersAt = ops_.ypos;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        ops_.eprint(lines[i], x, i == 0 ? std::optional<double>(0) : std::nullopt);
        if (i == 0) numbersAt = ops_.ypos;
      }
      const double last = ops_.ypos;
      // Layout Y sets the figures beside the first line of the name, S beside the last one.
      // Afterwards ypos returns to the last line so that the next item clears the whole name.
      if (l == "Y") ops_.ypos = numbersAt;
      right(shortText, 830, 930);
      ops_.eprint(unit, 950, 0);
      numbersEndingAt({10, 1200, 12, 1375, 8, 1520, 8, 1650, 8, 1790});
      ops_.ypos = last;
      ops_.lf();
      return;
    }
    if (inGroup(l, "N,X,L")) {
      ops_.setfont(f().Ftetc);
      ops_.flf();
      // The first row under the heads needs no extra step; later ones move down a line from the
      // row before.
      if (!firstRow) ops_.lf();
      numbersOnFirstLine(170, 700 - kNameGap - 170, 0, [&] {
        right(shortText, 700, 950);
        ops_.eprint(unit, 970, 0);
        numbersEndingAt({11, 1180, 14, 1350, 10, 1500, 9, 1640, 10, 1800});
      });
      return;
    }
    // Every other layout: the name on the current line, the rest of the row one line lower,
    // where the next item's name begins. A name of more lines than one holds that line
    // itself, so the next name begins below its last line.
    ops_.setfont(f().Ftetc);
    if (ops_.ypos == lineTaken_) ops_.lf();
    const double first = nameLines(250, 700 - kNameGap - 250, 0);
    const double last = ops_.ypos;
    ops_.ypos = first;
    ops_.lf();
    const double numbersLine = ops_.ypos;
    right(shortText, 700, 800);
    ops_.eprint(unit, 820, 0);
    if (l == "R") {
      if (withQty) {
        right(TAGOLAS(qty, 11, st_.mtiz, ezval_, tizval_), 800, 1080);
        right(TAGOLAS(price, 14, st_.etiz, ezval_, tizval_), 1000, 1285);
      }
      right(amount(pert, 10), 1200, 1470);
      if (withVat) {
        right(amount(pafa, 9), 1400, 1625);
        right(amount(pbru, 10), 1500, 1800);
      }
    } else {
      numbersEndingAt({11, 1080, 14, 1285, 10, 1470, 9, 1625, 10, 1800});
    }
    // Lower lines have a smaller y. With a line step of 40 and the name starting at 1000, the
    // numbers stand at 960: a one-line name ends at 1000 and leaves 960 free for the next name, a
    // three-line name ends at 920 and marks that line as taken.
    const bool longName = last <= numbersLine;
    ops_.ypos = longName ? last : numbersLine;
    lineTaken_ = longName ? last : std::nan("");
  }

  // Closes a run: prints its sums and records them in the rate table. A full page is continued
  // first, so that the line does not fall into the area kept free at the foot.
  void summaryLine() {
    if (ops_.ypos < st_.alsohat) continueOnNextPage(st_);
    const bool fordit = st_.head.FORDIT;
    const std::string maszov = fordit ? " adóalapja: " : " adóalapja és adója: ";
    // No translations exist, so the second-language text stays empty.
    const std::string idszov;
    const std::string& l = layout();
    // Layout S prints no summary line, but its sums are still stored below for the closing table.
    if (l != "S") {
      const double y = ops_.ypos - 10;
      double r2a = 1300, r2b = 1800, down = 20;
      if (inGroup(l, "TU")) r2a = 1800, r2b = 2700;
      else if (l == "O") r2a = 900;
      else if (l == "X") down = 10;
      ops_.line({20, y}, {inGroup(l, "TU") ? 920.0 : 620.0, y});
      ops_.line({r2a, y}, {r2b, y}, down);
      const std::string label = afanev2_ + maszov + (inGroup(l, "TU") ? idszov : std::string());
      ops_.print(label, 0, std::nullopt, f().Ftet);
      const std::string n = amount(pszert_, 10), v = amount(pszafa_, 9), g = amount(pszbru_, 10);
      auto right = [&](const std::string& s, double a, double b) { ops_.print(s, a, 0, std::nullopt, 300, b); };
      if (inGroup(l, "TU")) {
        ops_.nprint(n, 2100, 0);
        if (!fordit) {
          ops_.nprint(v, 2400, 0);
          ops_.nprint(g, 2700, 0);
        }
        ops_.lf();
      } else if (l == "O") {
        right(n, 1000, 1190);
        if (!fordit) {
          right(v, 1350, 1550);
          right(g, 1600, 1800);
        }
      } else {
        // The blank switches the font for the figures while staying on the label's line.
        ops_.print(" ", 1000, 0, f().Ftetc);
        if (l == "R") {
          right(n, 1200, 1470);
          if (!fordit) {
            right(v, 1400, 1625);
            right(g, 1500, 1800);
          }
        } else {
          // Y has its own positions because its item rows end their figures at 1520, 1650 and
          // 1790.
          const bool y = l == "Y";
          ops_.nprint(n, y ? 1520 : 1500, 0);
          if (!fordit) {
            ops_.nprint(v, y ? 1650 : 1640, 0);
            ops_.nprint(g, y ? 1790 : 1800, 0);
          }
        }
      }
      if (!inGroup(l, "TU")) {
        if (!idszov.empty()) ops_.print(idszov, 0, std::nullopt, f().Ftet);
        ops_.flf();
        lineTaken_ = ops_.ypos;
      }
    }
    // Stores the run's sums for FTBLOKK; a code that is not in the table is printed but not
    // recorded.
    if (VatRow* r = findRate(fak_)) {
      r->net = pszert_;
      r->vat = pszafa_;
      r->used = true;
    }
  }

  // Prints the invoice sums, an optional deducted tax, the payable amount and its wording. net_
  // starts as the gross in whole units and is lowered by the deduction, so it is final only once
  // that part is done.
  void totals() {
    const InvoiceHead& h = st_.head;
    const std::string& l = layout();
    net_ = roundDiv(szbru_, 100);
    if (ops_.ypos < st_.alsohat) continueOnNextPage(st_);
    const std::string maszov = h.FORDIT         ? "Összes adóalap: "
                               : h.EFORSZ != 0 ? "Számla értéke (adóalap és adó): "
                                               : "Összes adóalap és adó: ";
    const bool tu = inGroup(l, "TU");
    double ruleA = 1300, ruleB = 1800, down = 20;
    if (tu) ruleA = 1800, ruleB = 2700;
    else if (l == "O") ruleA = 900;
    else if (l == "S") ruleA = 450;
    else if (l == "X") down = 10;
    const double y = ops_.ypos - 10;
    ops_.line({ruleA, y}, {ruleB, y}, down);
    ops_.print(maszov, 450, std::nullopt, f().Ftet);
    if (!tu && l != "O") ops_.setfont(f().Ftetc);
    const std::string n = amount(szert_, 10), v = amount(szafa_, 9), g = amount(szbru_, 10);
    auto right = [&](const std::string& s, double a, double b, std::optional<int> font = std::nullopt) {
      ops_.print(s, a, 0, font, 300, b);
    };
    // The positions of the net, VAT and gross, and the bold gross's span.
    double nx = 1500, vx = 1640, gx = 1800, boldA = 1500, boldB = 1800;
    bool byRight = false;
    double na = 0, va = 0, ga = 0;
    if (tu) nx = 2100, vx = 2400, gx = 2700, boldA = 2400, boldB = 2700;
    else if (l == "O") byRight = true, na = 1000, nx = 1190, va = 1350, vx = 1550, ga = 1600, gx = 1800;
    else if (inGroup(l, "SY")) nx = 1520, vx = 1650, gx = 1790, boldB = 1790;
    else if (l == "R") byRight = true, na = 1200, nx = 1470, va = 1400, vx = 1625, ga = 1500, gx = 1800;
    if (byRight) right(n, na, nx);
    else ops_.nprint(n, nx, 0);
    if (!h.FORDIT) {
      if (byRight) right(v, va, vx);
      else ops_.nprint(v, vx, 0);
      // With a deduction the gross is not yet what is payable, so it is set in bold.
      if (h.EFORSZ != 0) {
        right(g, boldA, boldB, f().Ftetb);
      } else if (byRight) {
        right(g, ga, gx);
      } else {
        ops_.nprint(g, gx, 0);
      }
    }
    if (h.EFORSZ != 0) {
      // The deducted tax, exact from the net in hundredths, in whole units.
      const std::int64_t pct = std::llround(h.EFORSZ);
      // Hundredths times percent, divided by 10000, gives whole units: a net of 200000 is 20000000
      // hundredths, and at 10 % the result is -20000. It is negative for a positive net, so adding
      // it to net_ deducts it.
      const std::int64_t szjaert = roundDiv(-szert_ * pct, 10000);
      ops_.lf();
      ops_.print("Tájékoztató: adó " + platform::STR(h.EFORSZ, 2) + " %:", 450, std::nullopt, f().Ftet);
      const std::string d = TAGOLAS(static_cast<double>(szjaert), 9, 0, ezval_, tizval_);
      if (l == "O") right(d, 900, 1150);
      else right(d, 1320, 1470, f().Ftetc);
      net_ += szjaert;
    }
    ops_.flf();
    // The payable amount and its wording need room for several lines, hence the extra 200; layout
    // X goes down to alsohat itself.
    if (l == "X" ? ops_.ypos < st_.alsohat : ops_.ypos < st_.alsohat + 200) continueOnNextPage(st_);
    const bool ttuv = inGroup(l, "TUV");
    ops_.print(ttuv ? "Számla értéke:" : "Fizetendő:", (!ttuv && h.EFORSZ != 0) ? 450 : 0, std::nullopt, f().Ftetb);
    const std::string figure =
        h.EDEVN + " " + platform::ALLTRIM(TAGOLAS(static_cast<double>(net_), 10, 0, ezval_, tizval_) + povon_);
    if (l == "O") right(figure, 1400, 1800);
    else if (tu) right(figure, 2100, 2700);
    else right(figure, 1500, 1800);
    // A negated invoice whose payable amount is zero or negative gets the figure without the
    // wording, so the minus word below appears only when negate_ is not set.
    if (negate_ && net_ <= 0) return;
    // A storno or a refund is payable back: its words carry the sign the figure has.
    std::string egesz = (net_ < 0 ? "MÍNUSZ " : "") + kerno::BETUSZAM(static_cast<double>(std::llabs(net_)));
    if (l == "U") egesz = unaccent(egesz, true);
    const std::string currency = blank(h.EDEVN) ? "forint" : h.EDEVN;
    const std::string eszov = "(azaz, " + egesz + " " + currency + " )";
    // A long wording is split after 99 characters with a hyphen, and the second line goes on from
    // the 100th, so nothing is lost at the break.
    if (platform::LEN(eszov) > 100) {
      ops_.print(platform::LEFT(eszov, 99) + "-", 0, std::nullopt, f().Ftet);
      ops_.print(platform::PADR(platform::SUBSTR(eszov, 100), 100), 0, std::nullopt, f().Ftet);
    } else {
      ops_.print(platform::PADR(eszov, 100), 0, std::nullopt, f().Ftet);
    }
  }

  void closing() {
    const InvoiceHead& h = st_.head;
    ops_.line({-20, ops_.ypos - 10}, {ops_.max_xpos + 20, ops_.ypos - 10}, 20, kerno::AttrList{{4, 2}});
    if (h.FORDIT)
      ops_.print("az adó megfizetésére a vevő kötelezett     ", std::nullopt, std::nullopt, f().Ftetb, 300);
    ops_.lf();
    ops_.print(st_.zaroszov, 0, std::nullopt, f().Ftetc);
    // Has to follow the last summaryLine, because the table's sums are complete only then.
    FTBLOKK(ops_, vat_, st_.task);
    // The same test as in SZLAKI, which raised the foot for the cheque; the two must stay in step
    // or the cheque would meet the body.
    if (inGroup(layout(), "WX")) {
      ChequeData c;
      // The cheque carries the gross stored in the invoice head, not net_ as computed here.
      c.amount = h.EBRUTTO;
      c.address[0] = shell::JIXSEEKTEXT("part", Value(h.EPART), "SESZOV");
      const int previous = db::SELECT();
      if (db::SELECT("part") > 0) {
        db::DBSELECTAREA("part");
        c.address[1] = text("VAROS");
        c.address[2] = text("CIM");
        c.address[3] = text("IRSZ");
      }
      db::DBSELECTAREA(previous);
      // The trim removes the padding of SZBETU, leaving for example "A/123/2024".
      c.reference1 = platform::ALLTRIM(SZBETU(h.ESZLASZ, h.EBETU) + "/" + invoiceYear(h));
      c.reference2 = platform::DTOC(h.EFIHAT);
      c.payer = platform::STR(h.ESZLASZ, 10) + h.EPART;
      CSEKGR1(ops_, c, f().Fsor, f().Fsork);
    }
  }
};

}  // namespace

// Sets up the state for one invoice, prints it and puts back what it changed. szlafej must stand
// on the invoice's record, while serial selects the item rows in szlatet. Absent settings count as
// zero, false or empty, and an empty layout then follows the group rule of inGroup.
std::array<double, 3> SZLAKI(InvoicePrintTask& task, double serial, int kind, bool negate,
                             const std::optional<std::string>& note, std::optional<bool> block,
                             std::optional<bool> copy, kerno::MyPreview& ops) {
  const int previous = db::SELECT();
  const InvoicePrintSettings& s = task.settings;
  const std::string layout = s.pub_szkep.value_or("");
  const bool cheque = inGroup(layout, "WX");
  PrintState st{ops, task, task.fonts, readInvoiceHead()};
  st.szkep = layout;
  st.vtep = s.pub_vtep.value_or("");
  st.szfm = s.pub_szfm.value_or(0);
  // The postal cheque needs the foot of the page: the body keeps 100 mm clear above it.
  st.szam = s.pub_szam.value_or(0) + (cheque ? 1000 : 0);
  st.szpn = s.pub_szpn.value_or(false);
  st.szpa = s.pub_szpa.value_or(false);
  st.szvaz = s.pub_szvaz.value_or(false);
  st.ftbl = s.pub_ftbl.value_or(false);
  st.devbl = s.pub_devbl.value_or(false);
  st.mtiz = static_cast<int>(s.pub_mtiz.value_or(0));
  st.etiz = static_cast<int>(s.pub_etiz.value_or(0));
  // A starting value only; SZFEJKI sets it again for each page.
  st.alsohat = st.szam;
  st.wnyelv = st.head.ENYELV;
  st.blokkos = block.value_or(false);
  st.kind = kind;
  st.note = note.value_or("");
  st.copy = copy.value_or(false);
  // The raised limit is what the task's settings say for the length of the call.
  struct Raise {
    // The destructor puts the old limit back on every way out, an exception included. Being
    // optional, a limit that was not set becomes unset again.
    InvoicePrintSettings& s;
    std::optional<double> before;
    ~Raise() { s.pub_szam = before; }
  } raise{task.settings, task.settings.pub_szam};
  // After the guard is built, so that it has already saved the original value.
  if (cheque) task.settings.pub_szam = st.szam;

  // Remembers whether szov was opened here; only then is it closed at the end, so an area the
  // caller had open stays open.
  const bool opened = db::SELECT("szov") == 0;
  if (opened) kerno::NYIT(Value(0), "szov");
  db::DBSELECTAREA("szov");
  db::DBGOTO(2);
  if (db::SELECT("cnev") > 0) db::DBSELECTAREA("cnev");
  Body body(st, serial, negate);
  const std::array<double, 3> result = body.run();
  if (opened && db::SELECT("szov") > 0) {
    db::DBSELECTAREA("szov");
    db::DBCLOSEAREA();
  }
  // Selected last, because opening, printing and closing all change the current area.
  db::DBSELECTAREA(previous);
  return result;
}

}  // namespace dorvanw::invoiceprint
