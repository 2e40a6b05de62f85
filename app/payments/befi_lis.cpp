/*
 * Collects payments into a work table according to a filter form and prints them as a graphic or
 * text list with subtotals. The menu task opens the tables and shows a new form on each pass; the
 * form's controls become a PaymentFilter, collectPayments fills WORK, and an index in the chosen
 * order is built before printPayments walks it. That walk decides where blocks, groups and sites
 * end and sends the same calls to either output class. Nearly everything reads fields from the
 * currently selected work area, so each switch of area has to be undone before the next read.
 */
#include "app/payments/befi_lis.h"

#include <vector>

#include "app/common/codelookup.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/common/printparams.h"
#include "app/common/siterange.h"
#include "app/common/textlistshow.h"
#include "app/groups/groupparts.h"
#include "app/payments/posting.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/preview/gralist.h"
#include "proclib/preview/mypreview.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"
#include "proclib/textlist/document.h"

namespace dorvanw::payments {

namespace db = platform::db;
namespace gui = platform::gui;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

const char* const kTitle = "Befizetések listája";

// The three readers below take the field from the work area selected at that moment, so the caller
// selects the area first. A missing or differently typed value becomes the reader's default
// instead of an error.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }
platform::Date day(const char* field) {
  const Value v = db::fieldGetByName(field);
  return v.isDate() ? v.date() : platform::Date();
}

// Indexed by order - 1. Each key starts with the fields on which printPayments breaks, so a change
// here needs the matching change in its break tests. Str with width 10 right-aligns the invoice
// number, so 9 sorts before 10 although the key is text.
const char* const kKeys[4] = {"NEV+BEPER+Str( BSZLASZ,10 )", "TPH+IKOD+NEV+BEPER+Str( BSZLASZ,10 )",
                              "Dtoc( BDATUM)+NEV+BEPER+Str( BSZLASZ,10 )",
                              "TPH+IKOD+Dtoc( BDATUM)+NEV+BEPER+Str( BSZLASZ,10 )"};

// The memvar qfej, which LISBEF declares, takes precedence; the constant serves when it is absent
// or not text.
std::string title() {
  const auto v = platform::memvarGet("qfej");
  return v && v->isText() ? v->text() : kTitle;
}

std::string groupName(const std::string& code) { return shell::JIXSEEKTEXT("igenylo", Value(code), "NEV"); }
std::string siteName(const std::string& code) { return shell::JIXSEEKTEXT("telep", Value(code), "NEV"); }

// The list's invoice reference: the number in 7 characters, "/", the year.
std::string invoiceText() { return platform::STR(num("BSZLASZ"), 7) + "/" + text("BEPER"); }
std::string amountText(double v) { return shell::CSTF(v, 11); }

}  // namespace

// ---------------------------------------------------------------- layout

_BEFI_LIS::_BEFI_LIS(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                     std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{628, 249}),
                      size.value_or(gui::Size{405, 461}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  // The derived form's constructor replaces this caption with title().
  setTitle("befi_lis");
  const std::string bold = "10.System Bold";
  cim = label({8, 404}, {168, 20}, "Listázási beállítások", kLeft, bold);
  Static2 = label({8, 368}, {80, 20}, "Személy:");
  Static21 = label({12, 196}, {80, 20}, "Dátum:");
  Static1 = label({92, 368}, {20, 20}, "F1", kRight, bold);
  Static22 = label({180, 368}, {204, 20}, "(  üres esetén -- mindenki  )", kLeft, "8.MS Sans Serif", 1);
  nev = label({116, 340}, {268, 20}, "", kLeft);
  Static3 = label({12, 308}, {104, 20}, "Telep   tól:");
  Static4 = label({124, 308}, {20, 20}, "F1", kRight, bold);
  s_tt = label({188, 308}, {196, 20}, "", kLeft, {}, 2);
  Static23 = label({12, 284}, {104, 20}, "ig:");
  // The row is set by the position, not by the order of creation: y grows upwards, Static5 at 228
  // belongs to csopig, and Static8 at 284 to telepig.
  Static5 = label({124, 228}, {20, 20}, "F1", kRight, bold);
  s_ti = label({188, 284}, {196, 20}, "", kLeft, {}, 2);
  Static46 = label({12, 252}, {104, 20}, "Étlezőcsoport   tól:");
  Static7 = label({124, 252}, {20, 20}, "F1", kRight, bold);
  s_ct = label({204, 252}, {180, 20}, "", kLeft, {}, 2);
  Static24 = label({12, 228}, {104, 20}, "ig:");
  Static8 = label({124, 284}, {20, 20}, "F1", kRight, bold);
  s_ci = label({204, 228}, {180, 20}, "", kLeft, {}, 2);
  Static31 = label({172, 196}, {20, 20}, "-", 5, bold);
  partner = entry({116, 368}, {56, 20});
  teleptol = entry({148, 308}, {32, 20});
  telepig = entry({148, 284}, {32, 20});
  csoptol = entry({148, 252}, {48, 20});
  csopig = entry({148, 228}, {48, 20});
  tol = entry({96, 196}, {72, 20});
  ig = entry({196, 196}, {72, 20});
  c3 = checkBox({28, 128}, {100, 20}, "Befizetés");
  c1 = checkBox({28, 100}, {100, 20}, "Utalás");
  rr = std::make_shared<vexa2::kvSettingGroup>(nullptr, nullptr, gui::Point{220, 52}, gui::Size{144, 116});
  rr->setCaption("Sorrend");
  rr->clipSiblings = true;
  rr->type = 2;
  // The radio buttons have the group as parent, so their positions count from the group's corner
  // and not from the dialog's.
  auto radio = [this](gui::Point at, const std::string& caption) {
    auto r = std::make_shared<vexa2::kvRadiobutton>(rr, nullptr, at, gui::Size{136, 20});
    r->setCaption(caption);
    r->tabStop = true;
    r->on.selected = [](const Args&) { return Value(); };
    return r;
  };
  r1 = radio({4, 76}, "Név");
  r1->selection = Value(true);
  r2 = radio({4, 52}, "Telep+Csoport+Név");
  r3 = radio({4, 28}, "Dátum");
  r4 = radio({4, 4}, "Telep+Csoport+Dátum");
  g_ren = button({24, 12}, {88, 24}, "~Rendben");
  g_meg = button({256, 12}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({368, 12});
  c2 = checkBox({28, 72}, {100, 20}, "Étk.utalvány");
}

gui::Window& _BEFI_LIS::create() {
  // A second call returns here without making the controls again. The same test after the base
  // create stops the children from being created on a dialog that did not come up.
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {cim,      Static2,  Static21, Static1, Static22, nev,     Static3, Static4,
                                     s_tt,     Static23, Static5,  s_ti,    Static46, Static7, s_ct,    Static24,
                                     Static8,  s_ci,     Static31, partner, teleptol, telepig, csoptol, csopig,
                                     tol,      ig,       c3,       c1,      rr});
  // The buttons follow the call that creates rr, because a child window needs its parent to exist.
  for (const gui::WindowPtr& r : std::vector<gui::WindowPtr>{r1, r2, r3, r4}) r->create();
  vexa2::createOnDrawingArea(*this, {g_ren, g_meg, pbHelp, c2});
  return *this;
}

const platform::ClassInfo& _BEFI_LIS::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_BEFI_LIS", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- collection

std::string typeSet(bool transfer, bool voucher, bool cash) {
  // The result is searched for a type as a substring, so the trailing comma of a partial set does
  // no harm: transfer and cash give "1,3,". With no box ticked the set is empty and a payment of
  // type "1" is not found in it.
  if (transfer && voucher && cash) return "1,2,3";
  return std::string(transfer ? "1," : "") + (voucher ? "2," : "") + (cash ? "3," : "");
}

// Joins by hand: the outer loop walks persons, the site comes from the person's meal group, and
// the inner loop walks that person's payments. Rows are appended in this walking order; the
// sorting is left to the index built afterwards.
int collectPayments(const PaymentFilter& f) {
  // The bounds get the width of the fields because they are compared as text. An entry of "5"
  // becomes "5 ", which sorts after "49" but before "50".
  const std::string ttol = platform::PADR(f.ttol, 2), tig = platform::PADR(f.tig, 2);
  const std::string itol = platform::PADR(f.itol, 3), iig = platform::PADR(f.iig, 3);
  const std::string person = platform::PADR(f.person, 5);
  const bool one = !platform::ALLTRIM(f.person).empty();
  db::DBSELECTAREA("ATORZS");
  kerno::CSIKBOX progress;
  progress.indul(db::LASTREC(), "Adatgyüjtés " + title() + " %");
  long step = 0;
  if (one) {
    db::DBSETORDER(3);
    // The code is compared again after the seek. When it does not match, going to the last record
    // and skipping once reaches end of file, so the loop below does not run and 0 rows are
    // returned.
    if (!shell::seekKey(Value(person)) || text("KOD") != person) db::DBGOBOTTOM(), db::DBSKIP();
  } else {
    db::DBGOTOP();
  }
  int taken = 0;
  // The body can leave BEFIZET selected, so ATORZS is selected again before the skip; otherwise
  // the skip would move the wrong table.
  for (; !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP()) {
    progress.halad(double(++step));
    const std::string group = text("IKOD");
    const std::string site = platform::PADR(shell::JIXSEEKTEXT("igenylo", Value(group), "TELEP"), 2);
    // The lookup above works on another table; this makes sure that the fields tested next are the
    // person's.
    db::DBSELECTAREA("ATORZS");
    // The site range, group range and deletion mark also apply when a single person was asked for,
    // so that person can still yield no rows.
    if (siteInRange(site, ttol, tig) && group >= itol && group <= iig && text("TOROLT") != "*") {
      const std::string code = text("KOD");
      const Value name = db::fieldGetByName("NEV");
      db::DBSELECTAREA("BEFIZET");
      db::DBSETORDER(1);
      // Order 1 has to keep one person's payments together, since the loop ends at the first other
      // code. A person without payments ends it at once, through end of file or the differing
      // BPART.
      for (shell::seekKey(Value(code)); !db::DBEOF() && text("BPART") == code; db::DBSKIP()) {
        const std::string t = text("BTIPUS");
        const platform::Date paid = day("BDATUM");
        // Both dates are inclusive: a payment made on f.ig itself is kept. The continue still runs
        // the loop's DBSKIP.
        if (f.types.find(t) == std::string::npos || paid < f.tol || paid > f.ig) continue;
        // The values are held here because BEFIZET's fields can no longer be read by name once
        // WORK is selected.
        std::vector<std::pair<const char*, Value>> row;
        for (const char* fld : {"BSZLASZ", "BEPER", "BPART", "BBANK", "BDATUM", "BOSSZ", "BPAROS", "BFELAD", "BTIPUS"})
          row.emplace_back(fld, db::fieldGetByName(fld));
        db::DBSELECTAREA("WORK");
        kerno::ADD_REC();
        db::fieldPutByName("TPH", Value(site));
        db::fieldPutByName("IKOD", Value(group));
        db::fieldPutByName("NEV", name);
        for (const auto& [fld, v] : row) db::fieldPutByName(fld, v);
        db::DBUNLOCK();
        ++taken;
        // The loop's skip and its BPART test need BEFIZET selected again.
        db::DBSELECTAREA("BEFIZET");
      }
    }
    if (one) break;
  }
  progress.bezar();
  return taken;
}

// ---------------------------------------------------------------- printing

namespace {

// One list of the walk: graphic or text.
class Output {
 public:
  virtual ~Output() = default;
  // The headings and row() read the current WORK record and must be called before the walk skips
  // on. A subtotal comes after the skip, when the record is already the next one, so its label and
  // amount are passed in.
  virtual void personHeading() = 0;
  virtual void dateHeading() = 0;
  virtual void row(const std::string& typeName) = 0;
  // A_OSOR: a subtotal line; space for it is checked when asked.
  virtual void subtotal(const std::string& label, double amount, bool checkSpace) = 0;
  virtual void afterBlock() {}
  // Called before groupLine, which prints the texts stored here. The stored line is also part of
  // the page header, so later pages name the new group.
  virtual void groupChanged(const std::string& groupLine, const std::string& siteLine, bool siteChanged) = 0;
  virtual void groupLine() = 0;
  virtual void finish() = 0;
  bool dates = false;  // orders 3 and 4
};

std::string dateText(platform::Date d) { return platform::DTOC(d); }

class GraphicOutput : public Output {
 public:
  // Reads the group and site of the current record for the header, so WORK must be selected and
  // stand on the first row to be printed.
  explicit GraphicOutput(int order, std::shared_ptr<kerno::MyPreview> ops) : ops_(std::move(ops)) {
    dates = order >= 3;
    const std::string national = gui::nationalText(127);
    a_ = ops_->font(national);
    b_ = ops_->font(national + gui::nationalText(108));
    using Row = kerno::MyPreview::HeaderRow;
    fejt_ = {Row{false, {{title(), 0, b_, 200}}}, Row{false, {{" ", 0, a_}}}};
    if (dates) fejt_.push_back(Row{false, {{"Személy", 100}, {"Számlaszám", 1050}, {"Összeg", 1500}}});
    else fejt_.push_back(Row{false, {{"Dátum", 100}, {"Számlaszám", 450}, {"Összeg", 830}}});
    fejt_.push_back(Row::Rule());
    // This becomes fejt_[4], after the title, the blank row, the column heads and the rule.
    // groupChanged and groupLine use that index, so a header row inserted above would shift it; in
    // orders 1 and 3 the element does not exist.
    if (order == 2 || order == 4)
      fejt_.push_back(Row{false, {{groupLineText(), 0, std::nullopt, 20}, {siteLineText(), 1400, std::nullopt, 20}}});
  }
  static std::string groupLineText() {
    return groupName(text("IKOD")) + "  (" + text("IKOD") + ")";
  }
  static std::string siteLineText() { return siteName(text("TPH")) + "  (" + text("TPH") + ")"; }

  void personHeading() override {
    ops_->fejlec(fejt_, 300);
    const auto at = ops_->print(platform::ALLTRIM(text("NEV")), 50, std::nullopt, b_, 1);
    // The code follows the name with a gap of 20: with 50 and 300 as the first and third numbers
    // of the print result, x is 50 + 300 + 20 = 370. Without a result it falls back to 50.
    const double x = at ? (*at)[0] + (*at)[2] + 20 : 50;
    ops_->print("(" + text("BPART") + ")", x, 0, a_);
  }
  void dateHeading() override {
    ops_->fejlec(fejt_, 300);
    ops_->print("Dátum:", 50, std::nullopt, a_);
    ops_->print(dateText(day("BDATUM")), 200, 0, b_);
  }
  void row(const std::string& typeName) override {
    ops_->fejlec(fejt_, 250);
    // A row shows what its block heading does not: the person under a date heading, the date under
    // a person heading.
    if (dates) {
      ops_->print(platform::ALLTRIM(text("NEV")) + "  (" + text("BPART") + ")", 100, std::nullopt, a_);
      ops_->nprint(invoiceText(), 1250, 0);
      ops_->nprint(amountText(num("BOSSZ")), 1650, 0);
      ops_->eprint(typeName, 1655, 0);
    } else {
      ops_->print(dateText(day("BDATUM")), 50, std::nullopt, a_);
      ops_->nprint(invoiceText(), 550, 0);
      ops_->nprint(amountText(num("BOSSZ")), 950, 0);
      ops_->eprint(typeName, 1050, 0);
    }
  }
  void subtotal(const std::string& label, double amount, bool checkSpace) override {
    if (checkSpace) ops_->fejlec(fejt_, 200);
    // The line above the sum is drawn for person and date subtotals. The kind is recognised from
    // words in the label, so rewording the labels in printPayments can change where lines appear.
    const bool rule = label.find("Telep") == std::string::npos && label.find("Lista") == std::string::npos &&
                      label.find("Csop") == std::string::npos;
    // The right edges 1650 and 950 are those row() uses for its amounts, which keeps sums under
    // their column.
    const double left = dates ? 1350 : 650, right = dates ? 1650 : 950, at = dates ? 1030 : 330;
    if (rule) ops_->line({left, ops_->ypos - 5}, {right, ops_->ypos - 5});
    ops_->eprint(label, at);
    ops_->nprint(amountText(amount), right, 0);
  }
  void afterBlock() override { ops_->lf(); }
  void groupChanged(const std::string& group, const std::string& site, bool siteChanged) override {
    fejt_[4].cells[0].text = group;
    if (siteChanged) fejt_[4].cells[1].text = site;
  }
  void groupLine() override {
    // When fejlec returns true the separate line is skipped, since the header rows passed to it
    // already contain the group line.
    if (ops_->fejlec(fejt_, 300)) return;
    ops_->lf();
    ops_->print(fejt_[4].cells[0].text, 0, std::nullopt, std::nullopt, 20);
    ops_->print(fejt_[4].cells[1].text, 1400, 0, std::nullopt, 20);
  }
  void finish() override { kerno::GRALISTVEG(ops_, 0); }

 private:
  std::shared_ptr<kerno::MyPreview> ops_;
  std::vector<kerno::MyPreview::HeaderRow> fejt_;
  int a_ = 0, b_ = 0;
};

class TextOutput : public Output {
 public:
  explicit TextOutput(int order) : grouped_(order == 2 || order == 4) {
    dates = order >= 3;
    fejt_ = {platform::PADC(title(), 77), " ",
             dates ? "   Személy         Számlaszám          Összeg" : "   Dátum         Számlaszám      Összeg"};
    std::string rule;
    for (int i = 0; i < 38; ++i) rule += "~ ";
    fejt_.push_back(rule);
    // The fifth header line, at the same index 4 as in the graphic output. groupChanged writes to
    // it without a test, so it may be called for orders 2 and 4 only.
    if (grouped_) fejt_.push_back(line(groupName(text("IKOD")), text("IKOD"), siteName(text("TPH")), text("TPH")));
    LAPALL();
    doc_.setheader(fejt_);
    doc_.Title = title();
    doc_.HeaderWidth = 77;
  }
  // The group-and-site line: the site part starts in column 57.
  static std::string line(const std::string& group, const std::string& ikod, const std::string& site,
                          const std::string& tph) {
    // The padding shrinks as the names grow, so the site part ends at a fixed column. With a group
    // name of 10, a site name of 8 and codes of 3 and 2 characters, pad is 50 - 23 = 27 and the
    // line is 16 + 27 + 13 = 56 long. Longer names bring pad to 0 and the line simply grows.
    const int pad = 50 - static_cast<int>(platform::LEN(group + site + " (" + tph + ")"));
    return group + " (" + ikod + ")" + std::string(pad > 0 ? pad : 0, ' ') + site + " (" + tph + ")";
  }
  void personHeading() override {
    doc_.addline("   <B+>" + platform::ALLTRIM(text("NEV")) + "<B-> (" + text("BPART") + ")");
  }
  void dateHeading() override { doc_.addline("   Dátum: <B+>" + dateText(day("BDATUM")) + "<B->"); }
  void row(const std::string& typeName) override {
    if (dates) {
      const std::string name = platform::ALLTRIM(text("NEV"));
      // Names are filled up to 30, the width of NEV in the work table, so the invoice numbers line
      // up; a 9-letter name gets 21 blanks after the code.
      const int pad = 30 - static_cast<int>(platform::LEN(name));
      doc_.addline("      " + name + " (" + text("BPART") + ")" + std::string(pad > 0 ? pad : 0, ' ') + invoiceText() +
                   "   " + amountText(num("BOSSZ")) + "  " + typeName);
    } else {
      doc_.addline("   " + dateText(day("BDATUM")) + invoiceText() + "   " + amountText(num("BOSSZ")) + "  " +
                   typeName);
    }
  }
  // The request to check space is ignored for text. The indent depends on the row layout: 39
  // blanks with date blocks, 10 with person blocks.
  void subtotal(const std::string& label, double amount, bool) override {
    doc_.addline(std::string(dates ? 39 : 10, ' ') + label + amountText(amount));
  }
  void groupChanged(const std::string& group, const std::string& site, bool) override {
    // The names come without their codes here; the line is rebuilt from the current row.
    (void)group, (void)site;
    fejt_[4] = line(groupName(text("IKOD")), text("IKOD"), siteName(text("TPH")), text("TPH"));
    doc_.setheader(fejt_);
  }
  void groupLine() override {
    doc_.addline(" ");
    doc_.addline(fejt_[4]);
  }
  void finish() override {
    showTextList(doc_);
    doc_.Destroy();
  }

 private:
  bool grouped_;
  std::vector<std::string> fejt_;
  kerno::DOCUMENT doc_;
};

}  // namespace

// Control-break walk: print a row, add it to the sums, skip, then compare the new record with the
// keys of the row just printed. Blocks close before groups, and groups before sites.
void printPayments(int order) {
  db::DBSELECTAREA("WORK");
  const bool grouped = order == 2 || order == 4, dates = order >= 3;
  // Starts with the first row's key, so that row causes no group break; its group line is already
  // in the header.
  std::string kulcs = grouped ? text("TPH") + text("IKOD") : std::string();
  kerno::CSIKBOX progress;
  progress.indul(db::LASTREC(), title() + " %");
  std::unique_ptr<Output> out;
  // An undeclared pub_graflist means a graphic list.
  if (platform::memvarGet("pub_graflist").value_or(Value(true)).logicalOr(true)) {
    kerno::GralistArgs args;
    args.title = title();
    args.header = true;
    args.rule = false;
    args.footer = true;
    auto ops = kerno::GRALIST(args);
    // Without a preview object nothing is printed, but the progress box still has to be closed.
    if (!ops) {
      progress.bezar();
      return;
    }
    out = std::make_unique<GraphicOutput>(order, ops);
  } else {
    out = std::make_unique<TextOutput>(order);
  }
  // The subtotal labels of the two outputs differ in their padding.
  const bool graphic = dynamic_cast<GraphicOutput*>(out.get()) != nullptr;
  const char* groupLabel = dates && !graphic ? "Csoport összesen:   " : "Csoport összesen: ";
  const char* siteLabel = dates ? "Telep  összesen:    " : graphic ? "Telep  összesen: " : "Telep  összesen:  ";
  const char* listLabel = dates ? "Lista összesen:     " : graphic ? "Lista összesen: " : "Lista összesen:   ";
  if (dates && graphic) siteLabel = "Telep  összesen: ";

  double block = 0, groupSum = 0, siteSum = 0, total = 0;
  int tetelsor = 0;
  long step = 0;
  // This and the far date below stand for "no block yet": they differ from the first row's code or
  // date, so that row gets its heading.
  std::string person = "*****";
  const platform::Date far = platform::Date::fromYmd(2099, 12, 31);
  platform::Date akt_dat = far;
  for (db::DBGOTOP(); !db::DBEOF();) {
    progress.halad(double(++step));
    if (!dates && text("BPART") != person) {
      out->personHeading();
      person = text("BPART");
    }
    if (dates && (day("BDATUM") != akt_dat || (order == 4 && text("TPH") + text("IKOD") != kulcs))) {
      out->dateHeading();
      akt_dat = day("BDATUM");
    }
    const double amount = num("BOSSZ");
    // A type 3 payment with a negative amount is shown under the name of type 4: -500 of type "3"
    // prints as "4". The stored type stays the same, so the filter still treats it as type 3.
    out->row(typeName(text("BTIPUS") == "3" && amount < 0 ? "4" : text("BTIPUS"), true));
    ++tetelsor;
    block += amount;
    groupSum += amount;
    siteSum += amount;
    db::DBSKIP();
    const bool end = db::DBEOF();
    // At the end the key is empty and so differs from kulcs, even when that consists of blanks.
    // This forces out the last group's subtotal.
    const std::string nowKey = end ? std::string() : text("TPH") + text("IKOD");
    const bool blockBreak = dates ? end || day("BDATUM") != akt_dat || (order == 4 && nowKey != kulcs)
                                  : end || text("BPART") != person;
    if (blockBreak) {
      // A block of one row gets no subtotal, because the row already shows the same amount.
      if (tetelsor > 1)
        out->subtotal(dates ? dateText(akt_dat) + (graphic ? " összesen: " : " összesen:") : "Személy összesen: ",
                      block, true);
      if (graphic) out->afterBlock();
      // The list total is built from closed blocks; the last row closes its block through end, so
      // nothing is left out.
      total += block;
      block = 0;
      tetelsor = 0;
    }
    if (grouped && nowKey != kulcs) {
      out->subtotal(groupLabel, groupSum, false);
      groupSum = 0;
      const std::string ikod = end ? std::string() : text("IKOD"), tph = end ? std::string() : text("TPH");
      const std::string group = (end ? std::string() : groupName(ikod)) + "  (" + ikod + ")";
      const std::string site = (end ? std::string() : siteName(tph)) + "  (" + tph + ")";
      // The first two characters of kulcs are the site. From "01005" to "01007" only the group sum
      // is printed; from "01007" to "02001" the site sum follows it. At the end tph is empty,
      // which closes the last site too.
      const bool siteChanged = tph != kulcs.substr(0, 2);
      if (siteChanged) {
        out->subtotal(siteLabel, siteSum, false);
        siteSum = 0;
      }
      if (!end) out->groupChanged(group, site, siteChanged);
      if (!end) out->groupLine();
      kulcs = nowKey;
      // The new group may begin on the same date as the old one ended; the reset makes its first
      // row print a date heading all the same.
      if (order == 4) akt_dat = far;
    }
  }
  progress.bezar();
  out->subtotal(listLabel, total, false);
  out->finish();
}

// ---------------------------------------------------------------- logic

BEFI_LIS::BEFI_LIS(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                   std::optional<gui::Size> size, Value presParam, bool visible)
    : _BEFI_LIS(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle(title());
  // Closing the window counts as cancelling, so the loop in LISBEF ends.
  on.close = [this](const Args&) {
    vege(false);
    return Value();
  };
  const auto today = platform::memvarGet("akt_dig");
  partner->SetData(Value("     "));
  partner->Picture(Value("@K 99999"));
  tol->SetData(Value(platform::Date()));
  ig->SetData(today && today->isDate() ? *today : Value(platform::DATE()));
  for (const auto& f : {tol, ig}) f->Picture(Value("@KD"));
  // Blanks sort below digits, so these ranges admit every code made of digits and the blank codes
  // as well.
  teleptol->SetData(Value("  "));
  telepig->SetData(Value("99"));
  csoptol->SetData(Value("   "));
  csopig->SetData(Value("999"));
  for (const auto& f : {teleptol, telepig}) f->Picture(Value("@K 99"));
  for (const auto& f : {csoptol, csopig}) f->Picture(Value("@K 999"));
  struct Lookup {
    std::shared_ptr<vexa2::kvSLE> field;
    const char* table;
    std::shared_ptr<vexa2::kvStatic> name;
  };
  for (const Lookup& l : {Lookup{partner, "atorzs", nev}, Lookup{teleptol, "telep", s_tt},
                          Lookup{telepig, "telep", s_ti}, Lookup{csoptol, "igenylo", s_ct},
                          Lookup{csopig, "igenylo", s_ci}}) {
    auto field = l.field;
    auto name = l.name;
    const std::string table = l.table;
    setCodeLookup(*this, field, table, name);
  }
  for (const auto& c : {c1, c2, c3}) c->SetData(Value(true));
  r1->SetData(Value(true));
  for (const auto& r : {r2, r3, r4}) r->SetData(Value(false));
  g_ren->Activate(action([this] { vege(true); }));
  g_meg->Activate(action([this] { vege(false); }));
  pbHelp->mutat = "befi_lis";
}

PaymentFilter BEFI_LIS::filter() const {
  auto value = [](const std::shared_ptr<vexa2::kvSLE>& f) { return f->GetData().textOr(); };
  auto date = [](const std::shared_ptr<vexa2::kvSLE>& f) {
    const Value v = f->GetData();
    return v.isDate() ? v.date() : platform::Date();
  };
  PaymentFilter f;
  f.person = value(partner);
  f.ttol = value(teleptol);
  f.tig = value(telepig);
  f.itol = value(csoptol);
  f.iig = value(csopig);
  f.tol = date(tol);
  f.ig = date(ig);
  // The argument order matters: c1 is transfer (type 1), c2 voucher (type 2) and c3 cash (type 3).
  f.types = typeSet(c1->GetData(), c2->GetData(), c3->GetData());
  f.order = r1->GetData() ? 1 : r2->GetData() ? 2 : r3->GetData() ? 3 : 4;
  return f;
}

void BEFI_LIS::vege(bool make) {
  if (make) {
    const PaymentFilter f = filter();
    // The names must cover the fields collectPayments writes and those used in kKeys.
    workFile = kerno::WRKFIGEN("work", std::vector<db::FieldSpec>{{"TPH", 'C', 2, 0},
                                                                  {"IKOD", 'C', 3, 0},
                                                                  {"BSZLASZ", 'N', 10, 0},
                                                                  {"BEPER", 'C', 4, 0},
                                                                  {"BPART", 'C', 5, 0},
                                                                  {"BBANK", 'C', 3, 0},
                                                                  {"BDATUM", 'D', 8, 0},
                                                                  {"BOSSZ", 'N', 10, 0},
                                                                  {"BPAROS", 'N', 6, 0},
                                                                  {"BFELAD", 'C', 1, 0},
                                                                  {"BTIPUS", 'C', 1, 0},
                                                                  {"NEV", 'C', 30, 0}});
    // Area 0 selects a free work area, so opening WORK does not close a table already in use.
    db::DBSELECTAREA(0);
    if (!workFile.empty() && db::DBUSEAREA(false, std::nullopt, workFile + ".dbf", "WORK", false)) {
      collectPayments(f);
      db::DBSELECTAREA("WORK");
      db::DBGOTOP();
      if (db::DBEOF()) {
        kerno::HIBAUZ("Nincs listázandó tétel!", std::nullopt, Value(shared_from_this()));
      } else {
        // Indexed after filling, once per list. The DBGOTOP that follows moves to the first record
        // in index order, where printPayments expects to start.
        db::DBCREATEINDEX(workFile + "x.ntx", kKeys[f.order - 1]);
        db::DBGOTOP();
        printPayments(f.order);
      }
    }
  }
  // The result steers LISBEF: true brings up a new form, even when nothing was found or the work
  // table could not be opened; false ends the task.
  EndDialog(Value(make));
}

const platform::ClassInfo& BEFI_LIS::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("BEFI_LIS", {&_BEFI_LIS::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void LISBEF() {
  // The memvars live as long as this frame; title() and the form's constructor read qfej and
  // akt_dig from it.
  platform::PrivateFrame frame;
  frame.declare("tip_szov", Value::array({Value("Utalás "), Value("Étk.utalv"), Value("Befizet"), Value("Visszakap")}));
  frame.declare("qfej", Value(kTitle));
  frame.declare("mszsz", Value(""));
  frame.declare("akt_dig", Value(platform::DATE()));
  if (shell::MENUTILT()) return;
  // Set up after the MENUTILT test, so a refused start does not run the clean-up. The tables are
  // closed before the work files are erased, as an open file may not be deletable.
  shell::ScopeExit end([] {
    db::DBCLOSEALL();
    groups::eraseWorkTables();
    shell::MENUIR();
  });
  NYIT_EXTRA(Value(0), "igenylo", std::nullopt, std::nullopt, true);
  NYIT_EXTRA(Value(0), "telep", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "befizet", std::nullopt, std::nullopt, true);
  kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true);
  db::DBSETORDER(3);
  db::DBGOTOP();
  for (;;) {
    auto form = std::make_shared<BEFI_LIS>(gui::AppDesktop(), groups::appWindow());
    form->SetModal();
    form->create();
    kerno::MYCENTER(Value(vexa2::GETAPP()), form, Value(-2), Value(-3));
    const Value again = form->ShowModal();
    // WORK must be closed before the next pass opens a new file under the same alias. SELECT gives
    // 0 when the alias is not open, as after a cancel.
    if (db::SELECT("WORK") != 0) {
      db::DBSELECTAREA("WORK");
      db::DBCLOSEAREA();
    }
    if (!(again.isLogical() && again.logical())) break;
  }
}

}  // namespace dorvanw::payments
