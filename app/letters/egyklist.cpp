// The control list of a balance run: every gathered row, grouped by meal group and person,
// with each person's opening balance (when the person has rows from before the quarter),
// totals and closing balance.

#include "app/letters/balancerun.h"
#include "app/shell/lookups.h"
#include "platform/core/memvar.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/preview/gralist.h"

namespace dorvanw::letters {

using platform::Value;
using Row = kerno::MyPreview::HeaderRow;

namespace {

constexpr int kRightAlign = 300;
constexpr int kCentred = 200;
constexpr double kPageReserve = 250;

// Draws the list from rows already in order. The page header is built once and handed to each
// fejlec call; sums_ and remembered_ start over with each person.
class BalanceList {
 public:
  BalanceList(BalanceRun& run, kerno::MyPreview& list) : run_(run), l_(list) {
    const std::string national = platform::gui::nationalText(127);
    title_ = l_.font(national + platform::gui::nationalText(108));
    f11_ = l_.font("11.Times New Roman");
    fsorc_ = l_.font("8.Times New Roman");
    fsorcb_ = l_.font("8.Times New Roman Bold");
    header_.push_back({false, {{run_.qfej, 0, title_, kCentred}}});
    header_.push_back({false, {{" ", 0, f11_}}});
    // The person line appears when akt_azon is not blank.
    if (!platform::ALLTRIM(run_.akt_azon).empty())
      header_.push_back(
          {false, {{platform::ALLTRIM("Személy: " + run_.akt_azon + " " + run_.akt_neve), 0, {}, kCentred}}});
    // Year 2027 and quarter 3 give "2027.  3.  negyedév".
    header_.push_back({false,
                       {{platform::STR(run_.akt_ev, 4) + ".  " + std::to_string(run_.akt_nev) + ".  negyedév", 0,
                         {}, kCentred}}});
    header_.push_back({false, {{" ", 0, fsorc_}}});
    header_.push_back({false,
                       {{"S  z  á  m  l  á  z  á  s  i      a  d  a  t  o  k", 0, {}, kRightAlign, 900},
                        {"B  e  f  i  z  e  t  é  s", 0, {}, kRightAlign, 1200},
                        {"E g y e n l e g", 0, {}, kRightAlign, 1600}}});
    // These edges must match the ones in entry(), opening() and totals().
    header_.push_back({false,
                       {{"Bizonylat szám", 0, {}, kRightAlign, 350},
                        {"Megjegyzés", 370},
                        {"Dátum", 600},
                        {"összeg", 0, {}, kRightAlign, 900},
                        {"összege", 0, {}, kRightAlign, 1100},
                        {"dátuma", 1120},
                        {"Tartozás", 0, {}, kRightAlign, 1500},
                        {"Túlfizetés", 0, {}, kRightAlign, 1700}}});
    header_.push_back(Row::Rule());
  }

  void print(const std::vector<WorkRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const WorkRow& r = rows[i];
      // Each flag includes the one before: a new group makes a new person, a new kind and a head
      // row, even when dolgazon and cszamla stay the same. The rows must come sorted in this
      // order, or headings repeat. i == 0 is tested first, so rows[i - 1] exists wherever it is
      // read.
      const bool newGroup = i == 0 || rows[i - 1].ikod != r.ikod;
      const bool newPerson = newGroup || rows[i - 1].dolgazon != r.dolgazon;
      const bool newKind = newPerson || rows[i - 1].indtipus != r.indtipus;
      const bool head = newKind || rows[i - 1].cszamla != r.cszamla;
      if (newGroup) {
        l_.fejlec(header_, kPageReserve);
        l_.print(r.ikod + " " + shell::JIXSEEKTEXT("igenylo", Value(r.ikod), "NEV", 1), 0, std::nullopt, f11_,
                 kCentred);
      }
      if (newPerson) {
        l_.fejlec(header_, kPageReserve);
        l_.print(platform::ALLTRIM(r.dolgnev) + " (" + r.dolgazon + ")", 0, std::nullopt, f11_);
        // Without the reset the previous person's amounts would stay in this balance.
        sums_ = {};
        remembered_ = platform::Date();
      }
      // Adds the row to sums_, so it has to come before opening() and totals() print them.
      entry(r, head);
      const bool lastOfPerson = i + 1 == rows.size() || rows[i + 1].ikod != r.ikod ||
                                rows[i + 1].dolgazon != r.dolgazon;
      // lastOfPerson is tested first and is true on the last row, so rows[i + 1] is not read past
      // the end.
      const bool lastOfKind = lastOfPerson || rows[i + 1].indtipus != r.indtipus;
      if (lastOfKind && r.indtipus == "E") opening();
      // Comes after opening(): a person with "E" rows alone gets the opening line and then the
      // totals.
      if (lastOfPerson) totals();
    }
  }

 private:
  // Trims first, since blanks after the text would shift it left of the edge. nullopt as row
  // starts a new line, 0 stays on the current one.
  void right(const std::string& text, double edge, std::optional<double> row = 0.0) {
    l_.print(platform::ALLTRIM(text), 0, row, std::nullopt, kRightAlign, edge);
  }

  void entry(const WorkRow& r, bool head) {
    run_.db += 1;
    if (run_.doboz) run_.doboz->halad(run_.db);
    l_.fejlec(header_, kPageReserve);
    if (auto name = predecessorHeading(run_, r.szdat, remembered_)) l_.print(*name, 150, std::nullopt, fsorcb_);
    l_.setfont(fsorc_);
    // Becomes nullopt when neither the invoice columns nor an amount has started a line, so the
    // payment starts it.
    std::optional<double> paidRow = 0.0;
    if (head) {
      // szlasz 123 with eper "27" prints 123/27.
      right(platform::ALLTRIM(platform::STR(r.szlasz, 7)) + "/" + r.eper, 350, std::nullopt);
      l_.eprint(r.megj, 370, 0);
      l_.eprint(platform::DTOC(r.szdat), 600, 0);
      right(amountText(r.ossz), 900);
    } else if (r.ossz != 0) {
      right(amountText(r.ossz), 900, std::nullopt);
    } else {
      paidRow = std::nullopt;
    }
    right(amountText(r.bossz), 1100, paidRow);
    l_.eprint(platform::DTOC(r.bdat), 1120, 0);
    const double balance = sums_.add(r);
    // Debt, zero included, ends at 1500; a balance of -500 goes to 1700 as 500.
    if (balance >= 0) right(amountText(balance), 1500);
    else right(amountText(-balance), 1700);
  }

  // Prints the sums as they stand after the last "E" row. The label ends at 730 on a new line, and
  // the amounts follow on that line from the 900 edge on.
  void opening() {
    l_.print(platform::DTOC(run_.akt_tol) + ".-i nyitó egyenleg:", 0, std::nullopt, f11_, kRightAlign, 730);
    l_.setfont(fsorcb_);
    right(amountText(sums_.t), 900);
    right(amountText(sums_.k), 1100);
    const auto [debt, overpaid] = sums_.open();
    right(amountText(debt), 1500);
    right(amountText(overpaid), 1700);
  }

  void totals() {
    const double balance = sums_.closing();
    l_.line({800, l_.ypos - 5}, {1700, l_.ypos - 5});
    l_.setfont(fsorcb_);
    right(amountText(sums_.t), 900, std::nullopt);
    right(amountText(sums_.k), 1100);
    right(amountText(sums_.et), 1500);
    right(amountText(sums_.ek), 1700);
    l_.eprint("Egyenleg:", 1200);
    if (balance > 0) right(amountText(balance), 1500);
    else right(amountText(-balance), 1700);
    // An empty line parts the persons.
    l_.lf();
  }

  BalanceRun& run_;
  kerno::MyPreview& l_;
  int title_ = 0, f11_ = 0, fsorc_ = 0, fsorcb_ = 0;
  std::vector<Row> header_;
  BalanceSums sums_;
  platform::Date remembered_;
};

}  // namespace

void printBalanceList(BalanceRun& run) {
  const std::vector<WorkRow> rows = workRows();
  kerno::GralistArgs args;
  args.title = run.qfej;
  args.header = true;
  args.rule = false;
  args.footer = true;
  auto list = kerno::GRALIST(args);
  // Without a list the call just returns, and vege() goes on to the letters.
  if (!list) return;
  drawBalanceList(run, rows, *list);
  kerno::GRALISTVEG(list, 0);
}

// Needs an open list and leaves closing it to the caller.
void drawBalanceList(BalanceRun& run, const std::vector<WorkRow>& rows, kerno::MyPreview& list) {
  BalanceList(run, list).print(rows);
}

}  // namespace dorvanw::letters
