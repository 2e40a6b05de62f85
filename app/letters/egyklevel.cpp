// The balance letters: one letter per person of the work table, each starting a page of
// the one graphic list of the run.

#include "app/letters/balancerun.h"
#include "app/letters/lettertexts.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"

namespace dorvanw::letters {

namespace db = platform::db;
using platform::Value;

namespace {

constexpr int kRightAlign = 300;
constexpr int kCentred = 200;
constexpr double kPageReserve = 250;
constexpr double kIndent = 150;                 // beljebb
constexpr double kTextWidth = 1650 - kIndent;  // szeles

// Reads the current record and leaves alias selected, so callers that need their own area back
// must restore it. At end of file the result is empty.
std::string field(const char* alias, const char* name) {
  db::DBSELECTAREA(alias);
  return db::DBEOF() ? std::string() : db::fieldGetByName(name).textOr();
}

// What every letter of the run takes from the tables once.
struct Sender {
  std::string cegnev, cirsz, cvaros, cegcim, cegszm, banknev, lkpfjsz;
};

Sender readSender() {
  Sender s;
  shell::MYSELECT("otp_cnev");
  shell::MYSELECT("cnev");
  // Gives Sender nothing; addressBlock seeks in this table for each letter.
  shell::MYSELECT("szamla");
  s.banknev = field("otp_cnev", "BANKNEV");
  s.lkpfjsz = field("otp_cnev", "LKPFJSZ");
  s.cegnev = field("cnev", "CEGNEV");
  s.cirsz = field("cnev", "CIRSZ");
  s.cvaros = field("cnev", "CVAROS");
  s.cegcim = field("cnev", "CEGCIM");
  s.cegszm = field("cnev", "CEGSZM");
  return s;
}

// "Időszak: 2027. III. negyedév (2027.07.01 - 2027.09.30)".
std::string quarterLine(const BalanceRun& run) {
  static const char* const roman[] = {"I", "II", "III", "IV"};
  // Quarter 3 takes roman[2], "III". A number outside 1 to 4 is printed as it is instead of
  // indexing past the table.
  const std::string quarter = run.akt_nev >= 1 && run.akt_nev <= 4 ? roman[run.akt_nev - 1] : std::to_string(run.akt_nev);
  return "Időszak: " + std::to_string(run.akt_ev) + ". " + quarter + ". negyedév (" + platform::DTOC(run.akt_tol) +
         " - " + platform::DTOC(run.akt_ig) + ")";
}

// Draws the letters on one open list. Fonts, sender and text lines are prepared once and shared;
// sums_ and xelod_ belong to one person and start over in letter().
class BalanceLetters {
 public:
  BalanceLetters(BalanceRun& run, kerno::MyPreview& list, const LetterSettings& settings, Sender sender)
      : run_(run), l_(list), settings_(settings), sender_(std::move(sender)) {
    const std::string national = platform::gui::nationalText(127);
    body_ = l_.font(national);
    title_ = l_.font(national + platform::gui::nationalText(108));
    nameLine_ = l_.font(national + platform::gui::nationalText(109));
    fsorm_ = l_.font("11.Times New Roman");
    fsorc_ = l_.font("8.Times New Roman");
    fsorcb_ = l_.font("8.Times New Roman Bold");
    opening_ = balanceTextLines(settings.opening);
    closing_ = balanceTextLines(settings.closing);
  }

  // Cuts the rows into runs of equal dolgazon and ikod. Rows of persons A, A, B in one meal group
  // give letter(0, 2) and letter(2, 3). Equal rows must stand together, or a person gets several
  // letters; a person in two meal groups gets one for each.
  void print(const std::vector<WorkRow>& rows) {
    for (std::size_t first = 0; first < rows.size();) {
      std::size_t end = first;
      while (end < rows.size() && rows[end].dolgazon == rows[first].dolgazon && rows[end].ikod == rows[first].ikod)
        ++end;
      letter(rows, first, end);
      first = end;
    }
  }

 private:
  // Row 0 stays on the current line and nullopt starts a new one, so the first column of a line
  // passes nullopt and the rest keep the default.
  void number(const std::string& text, double x, std::optional<double> row = 0.0) { l_.nprint(text, x, row); }
  void endsAt(const std::string& text, double edge, std::optional<double> row = 0.0) {
    l_.print(text, 0, row, std::nullopt, kRightAlign, edge);
  }
  void pageCheck() { l_.fejlec({}, kPageReserve); }

  // Takes the rows from first up to but not including end, at least one, as the first row supplies
  // the name and the partner.
  void letter(const std::vector<WorkRow>& rows, std::size_t first, std::size_t end) {
    const WorkRow& person = rows[first];
    l_.fejlec();
    l_.lf();
    l_.print("E g y e n l e g k ö z l ő    l e v é l", 0, std::nullopt, title_);
    // The period the opening text speaks of ("A fenti időszakról ..."), named above it.
    l_.print(quarterLine(run_), 0, std::nullopt, body_);
    l_.lf();
    l_.print("Feladó:", 100, std::nullopt, body_);
    l_.eprint(sender_.cegnev, 100);
    l_.lf();
    l_.eprint(sender_.cirsz + " " + sender_.cvaros, 100);
    l_.eprint(sender_.cegcim, 100);
    // The picture puts in the hyphens: 12345678142 becomes 12345678-1-42.
    l_.eprint("Adóigazgatási szám: " + platform::TRANSFORM(Value(sender_.cegszm), "@R 99999999-9-99"), 100);
    l_.eprint("Bank: " + sender_.banknev, 100);
    l_.eprint("Bankszla: " + platform::TRANSFORM(Value(sender_.lkpfjsz), "@R 99999999-99999999-99999999"), 100);
    for (int i = 0; i < 6; ++i) l_.lf();
    const std::string addressee = addressBlock(person.partner);
    l_.eprint("Tisztelt " + addressee + "!", 100);
    l_.lf();
    for (const std::string& line : opening_) text(line, false);
    l_.lf();
    l_.print(platform::ALLTRIM(person.dolgnev) + "    (" + person.dolgazon + ")", 200, std::nullopt, nameLine_);
    headings();
    // Without this reset the balance would run on from the previous letter.
    sums_ = {};
    xelod_ = platform::Date();
    for (std::size_t i = first; i < end; ++i) {
      const WorkRow& r = rows[i];
      // True on the first row of an invoice. The test of first comes before rows[i - 1], so
      // neither the previous person's row nor an index below 0 is read.
      const bool head = i == first || rows[i - 1].indtipus != r.indtipus || rows[i - 1].cszamla != r.cszamla;
      item(r, head);
      const bool lastOfKind = i + 1 == end || rows[i + 1].indtipus != r.indtipus;
      // The opening balance needs the last "E" row already added by item(); a person without such
      // rows gets no opening line.
      if (lastOfKind && r.indtipus == "E") opening();
    }
    totals();
    l_.print(" ", 10, std::nullopt, body_);
    for (const std::string& line : closing_) text(line, true);
    l_.lf();
    l_.eprint(platform::ALLTRIM(sender_.cvaros) + ", " + platform::DTOC(platform::DATE()), 100);
    // Row 0 puts the signer on the line of the town and date; the position follows on the next
    // line, centred in the same 1000 to 1500 span.
    l_.print(settings_.signer, 1000, 0, body_, kCentred, 1500);
    l_.print(settings_.position, 1000, std::nullopt, body_, kCentred, 1500);
  }

  // Prints the addressee's address at the INI position without moving the letter's line;
  // the addressee's name.
  std::string addressBlock(const std::string& partner) {
    shell::JIXSEEK("szamla", Value(partner), "Found()", 1);
    const std::string name = platform::ALLTRIM(field("szamla", "SESZOV"));
    const double kept = l_.ypos;
    l_.ypos = settings_.ypos;
    const double x = settings_.xpos;
    l_.eprint(field("szamla", "SESZOV"), x);
    l_.lf();
    for (const char* f : {"VAROS", "CIM", "IRSZ"}) l_.eprint(field("szamla", f), x);
    l_.ypos = kept;
    return name;
  }

  // One line of a text: blank gives an empty line, else the line wrapped to the width.
  void text(const std::string& line, bool checkPage) {
    if (platform::ALLTRIM(line).empty()) {
      l_.lf();
      return;
    }
    for (std::string rest = line; !rest.empty();) {
      // Ragged lines: the blanks are not spread to fill the width.
      const auto [taken, piece] = l_.tordel(rest, kTextWidth, body_, true);
      l_.print(piece, kIndent, std::nullopt, body_);
      // SUBSTR counts from 1, so after 80 characters taken the rest begins at the 81st. At least
      // one character is dropped even when taken is 0, which keeps the loop from running forever.
      rest = platform::ALLTRIM(platform::SUBSTR(rest, std::max(taken, 1) + 1));
      if (checkPage) pageCheck();
    }
  }

  // The column edges here are repeated as numbers in item(), opening() and totals(); move them
  // together.
  void headings() {
    l_.setfont(fsorc_);
    endsAt("S  z  á  m  l  á  z  á  s  i      a  d  a  t  o  k", 900, std::nullopt);
    endsAt("B  e  f  i  z  e  t  é  s", 1200);
    endsAt("E g y e n l e g", 1600);
    number("Bizonylat szám", 350, std::nullopt);
    l_.eprint("Megjegyzés", 370, 0);
    l_.eprint("Dátum", 600, 0);
    endsAt("összeg", 900);
    endsAt("összege", 1100);
    l_.eprint("dátuma", 1120, 0);
    endsAt("Tartozás", 1500);
    endsAt("Túlfizetés", 1700);
    l_.line({200, l_.ypos - 20}, {1700, l_.ypos - 20}, 20);
  }

  void item(const WorkRow& r, bool head) {
    run_.db += 1;
    if (run_.doboz) run_.doboz->halad(run_.db);
    pageCheck();
    if (auto name = predecessorHeading(run_, r.szdat, xelod_)) l_.print(*name, 180, std::nullopt, fsorcb_);
    l_.setfont(fsorc_);
    // The band lies below the current position, where the next line goes, so it is drawn before
    // the row's text.
    IGWSZIN(l_, run_.sorszin);
    // The row takes one new line, started by its first printed column: the invoice number on a
    // head row, the amount on a later row that has one, otherwise the payment. paidRow is nullopt
    // just in that last case.
    std::optional<double> paidRow = 0.0;
    if (head) {
      number(platform::STR(r.szlasz, 7) + "/" + r.eper, 350, std::nullopt);
      l_.eprint(r.megj, 370, 0);
      l_.eprint(platform::DTOC(r.szdat), 600, 0);
      number(amountText(r.ossz), 900);
    } else if (r.ossz != 0) {
      number(amountText(r.ossz), 900, std::nullopt);
    } else {
      paidRow = std::nullopt;
    }
    number(amountText(r.bossz), 1100, paidRow);
    l_.eprint(platform::DTOC(r.bdat), 1120, 0);
    const double balance = sums_.add(r);
    // A negative balance moves to the overpaid column without its sign: -500 is passed as 500 at
    // edge 1700.
    if (balance >= 0) number(amountText(balance), 1500);
    else number(amountText(-balance), 1700);
  }

  void opening() {
    l_.print(platform::DTOC(run_.akt_tol) + ".-i nyitó egyenleg:", 0, std::nullopt, fsorm_, kRightAlign, 730);
    l_.setfont(fsorcb_);
    number(amountText(sums_.t), 900);
    number(amountText(sums_.k), 1100);
    const auto [debt, overpaid] = sums_.open();
    number(amountText(debt), 1500);
    number(amountText(overpaid), 1700);
    // The row after the opening line is shaded.
    run_.sorszin = true;
  }

  void totals() {
    const double balance = sums_.closing();
    l_.line({800, l_.ypos - 5}, {1700, l_.ypos - 5});
    l_.setfont(fsorcb_);
    number(amountText(sums_.t), 900, std::nullopt);
    number(amountText(sums_.k), 1100);
    number(amountText(sums_.et), 1500);
    number(amountText(sums_.ek), 1700);
    // eprint without a row starts a new line, so the closing balance stands below the sums.
    l_.eprint("Egyenleg:", 1200);
    if (balance > 0) number(amountText(balance), 1500);
    else number(amountText(-balance), 1700);
  }

  BalanceRun& run_;
  kerno::MyPreview& l_;
  // A reference: the settings must live as long as this object, as the local in drawBalanceLetters
  // does.
  const LetterSettings& settings_;
  Sender sender_;
  std::vector<std::string> opening_, closing_;
  int body_ = 0, title_ = 0, nameLine_ = 0, fsorm_ = 0, fsorc_ = 0, fsorcb_ = 0;
  BalanceSums sums_;
  platform::Date xelod_;
};

}  // namespace

// Shades alternate rows by flipping the flag at each call: true draws the band and leaves false,
// false draws nothing and leaves true. The flag lives in the run, so the pattern carries on from
// one letter to the next.
void IGWSZIN(kerno::MyPreview& list, bool& sorszin) {
  if (sorszin) {
    const auto shade = static_cast<double>(platform::gui::RGB(225, 225, 225));
    list.box({160, list.ypos - 30 - 10}, {1720, list.ypos - 10}, std::nullopt, 0, 0, 1, kerno::AttrList{{1, shade}});
    sorszin = false;
  } else {
    sorszin = true;
  }
}

void EGYKLEVEL(BalanceRun& run) {
  db::DBSELECTAREA("work");
  run.db = 0;
  if (run.doboz)
    run.doboz->indul(static_cast<double>(db::LASTREC()), std::string("Egyenlegközlő levél készítés - 3/3 -  %"));
  const std::vector<WorkRow> rows = workRows();
  kerno::GralistArgs args;
  args.title = std::string("Egyenlegközlő levél nyomtatása");
  args.header = args.rule = args.footer = false;
  // Without a list nothing is drawn, but the box is still closed.
  auto list = kerno::GRALIST(args);
  if (list) drawBalanceLetters(run, rows, *list);
  if (run.doboz) run.doboz->bezar();
  db::DBSELECTAREA("work");
  if (list) kerno::GRALISTVEG(list);
}

void drawBalanceLetters(BalanceRun& run, const std::vector<WorkRow>& rows, kerno::MyPreview& list) {
  // field() changes the selected area while the letters are drawn; the caller's is put back at the
  // end.
  const int selected = db::SELECT();
  const LetterSettings settings = readLetterSettings(LetterKind::Balance);
  Sender sender = readSender();
  BalanceLetters(run, list, settings, std::move(sender)).print(rows);
  db::DBSELECTAREA(selected);
}

}  // namespace dorvanw::letters
