/*
 * Books full payments against a person's unpaid invoices, one invoice at a time. BEFIZET has a
 * person picked, openInvoiceRows reads that person's open invoices into an array, and BEFI12 shows
 * the array as a grid. Choosing a row opens BEFI13 for the payment date; once confirmed, BEFI12
 * hands the payment to payInFull and marks the row paid. Amount and date travel between the
 * dialogs as the memvars bek_ossz and bek_dat, which must be declared before BEFI13 is built. The
 * classes with a leading underscore lay out the controls, and those derived from them add the
 * behaviour.
 */
#include "app/payments/befi12.h"

#include "app/bank/debitstate.h"
#include "app/journal/undo.h"
#include "app/common/formlayout.h"
#include "app/common/infowindow.h"
#include "app/common/layoutparts.h"
#include "app/groups/groupparts.h"
#include "app/invoices/invoicedoc.h"
#include "app/payments/posting.h"
#include "app/persons/ember_val.h"
#include "app/shell/menutask.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/appsvc/app.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/homekey.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/mycenter.h"
#include "proclib/table/nyit.h"

namespace dorvanw::payments {

namespace db = platform::db;
namespace gui = platform::gui;
namespace st = invoices::status;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

// Padding blanks of the field are kept: openInvoiceRows compares with a padded key, and a caller
// wanting the bare text trims it.
std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }

// Groups the digits by thousands without decimals: 12000 shows as "12 000". The grid's amount
// columns and their footings share it.
constexpr const char* kAmount = "@R 999 999 999";
// The fill colour of a row paid here.
constexpr int kPaidFill = 7;

// Falls back to today when the memvar is unset or holds something other than a date.
platform::Date memvarDate(const char* name) {
  const auto v = platform::memvarGet(name);
  return v && v->isDate() ? v->date() : platform::DATE();
}

}  // namespace

// ---------------------------------------------------------------- layouts

_BEFI12::_BEFI12(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{280, 150}),
                      size.value_or(gui::Size{706, 367}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("befi12");
  broz = arrayBrowse({8, 52}, {684, 276});
  g_ren = button({8, 12}, {100, 24}, "~Választ");
  g_meg = button({120, 12}, {100, 24}, "~Kilépés");
  pbHelp = helpButton({232, 12});
}

// Status 1 means the dialog exists, so a repeated call returns at once. The controls come after
// the dialog because they are placed on its drawing area; if the dialog does not come up, none of
// them is created.
gui::Window& _BEFI12::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {broz, g_ren, g_meg, pbHelp});
  return *this;
}

// The static local registers the class once, at the first call, and later calls return the same
// record.
const platform::ClassInfo& _BEFI12::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_BEFI12", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

_BEFI13::_BEFI13(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{480, 300}),
                      size.value_or(gui::Size{310, 176}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("befi13");
  g_meg = button({116, 12}, {88, 24}, "~Mégsem");
  Static1 = label({8, 104}, {80, 20}, "Összeg:");
  Static2 = label({8, 72}, {80, 20}, "Dátum:");
  ft = entry({96, 104}, {112, 20});
  datum = entry({96, 72}, {80, 20});
  g_ren = button({16, 12}, {88, 24}, "~Rendben");
  pbHelp = helpButton({216, 12});
}

gui::Window& _BEFI13::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  vexa2::createOnDrawingArea(*this, {g_meg, Static1, Static2, ft, datum, g_ren, pbHelp});
  return *this;
}

const platform::ClassInfo& _BEFI13::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_BEFI13", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the rows

Value openInvoiceRows(const std::string& person) {
  // Gives the caller its selected area back on return. The index order of SZLAFEJ is not covered
  // by this and is restored by hand below.
  const shell::SelectedAreaGuard back;
  Value rows = Value::array();
  db::DBSELECTAREA("SZLAFEJ");
  const int order = db::DBSETORDER(6);
  // The loop compares this with the untrimmed field, so a shorter code has to be padded: "12" is
  // looked for as "12   ".
  const std::string key = platform::PADR(person, 5);
  // The walk relies on order 6 keeping a person's invoices together and stops at the first record
  // of somebody else. A person without invoices gives an empty array.
  for (shell::seekKey(Value(key)); !db::DBEOF() && text("EKAZON") == key; db::DBSKIP()) {
    const int ejel = static_cast<int>(num("EJEL"));
    const bool correcting = ejel == st::Correcting || ejel == st::CorrectingPaid;
    // The sums decide whether an invoice is open, not the status alone: one marked paid still
    // appears while its paid sum differs from its total. Statuses outside these four are passed
    // over.
    if (num("EFOSSZ") == num("ESZOSSZ") || !(correcting || ejel == st::Issued || ejel == st::Paid)) continue;
    // Cells, counted from 0: key, invoice date, total, paid earlier, still owed, paid now, payment
    // date, mark. A total of 10000 with 4000 paid gives 6000 owed. BEFI12 addresses the cells by
    // these positions, and its vege cuts the key apart again, so a change here must be followed
    // there.
    rows.items().push_back(Value::array({Value(text("EPER") + "/" + platform::STR(num("ESZLASZ"), 10)),
                                         db::fieldGetByName("ESZDAT"), Value(num("ESZOSSZ")), Value(num("EFOSSZ")),
                                         Value(num("ESZOSSZ") - num("EFOSSZ")), Value(0), Value(platform::Date()),
                                         Value(correcting ? "Helyesbitő" : std::string(10, ' '))}));
  }
  // Has to run while SZLAFEJ is still selected, before the guard switches back.
  db::DBSETORDER(order);
  return rows;
}

// ---------------------------------------------------------------- the grid

BEFI12::BEFI12(Value rows, std::string person, std::string addressee, std::string name, gui::WindowPtr parent,
               gui::WindowPtr owner)
    : _BEFI12(std::move(parent), std::move(owner)),
      tag(std::move(rows)),
      person_(std::move(person)),
      addressee_(std::move(addressee)),
      name_(std::move(name)) {
  setTitle(name_ + " Fizetetlen bizonylatai");
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  broz->connectarray(tag);
  broz->enableorder(true);
  broz->hScroll = false;
  broz->on.keyboard = [this](const Args& a) {
    kerno::HOMEKEY(a[0], broz, tag);
    return Value();
  };
  // One grid column. The cell number counts from 1, whereas the code that reads the rows counts
  // from 0, so column 5 is items()[4].
  struct Col {
    int cell;
    const char* heading;
    const char* type;
    int length, width;
  };
  const Col cols[] = {{1, "Számla", "C", 15, 7},       {2, "Dátum", "D", 8, 7},     {3, "Összeg", "N", 9, 6},
                      {4, "Fizetett", "N", 9, 6},      {5, "Tartozik", "N", 9, 6},  {6, "Most fizetve", "N", 9, 6},
                      {7, "Bef.dátum", "D", 8, 7},     {8, "         ", "C", 10, 6}};
  for (const Col& c : cols) {
    auto col = broz->addcolumna(Value::array({c.cell, c.heading, c.type, c.length, 0, c.width}));
    if (!col) continue;
    if (c.cell >= 3 && c.cell <= 6) col->picture = kAmount;
    if (c.cell == 1) col->setFooting("Összesen:");
    if (c.cell <= 7)
      col->colorBlock = Value::block([this](const Args&) {
        // The row number counts from 1 and is checked against the array before it is used. A row
        // with nothing left to pay gets the paid fill; the others keep the default colours.
        const int row = broz->recno();
        const auto& rows = tag.items();
        const bool paid = row >= 1 && row <= int(rows.size()) && rows[row - 1].items()[4].numOr(0) == 0;
        return paid ? Value::array({Value(), Value(kPaidFill)}) : Value();
      });
  }
  broz->stableBlock = Value::block([this](const Args&) {
    stabil();
    return Value();
  });
  broz->on.itemSelected = [this](const Args&) {
    vege();
    return Value();
  };
  g_ren->Activate(action([this] { vege(); }));
  g_meg->Activate(action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "befi12";
}

// The footings are filled once here, so the totals stand before the clerk first moves in the grid.
gui::Window& BEFI12::create() {
  if (Status() == 1) return *this;
  _BEFI12::create();
  if (Status() != 1) return *this;
  stabil();
  return *this;
}

// Recomputes the footings from the rows and repaints. It serves both as the grid's stable block
// and as the last step of a payment, hence the guard against re-entry.
void BEFI12::stabil() {
  // The grid settles again while it repaints: the footings are already right then.
  if (settling_) return;
  settling_ = true;
  double sums[4] = {0, 0, 0, 0};
  // Cells 2 to 5 go to columns 3 to 6. With 6000 and 4000 owed, paying the first row turns the
  // owed footing from 10000 to 4000 and the paid-now footing from 0 to 6000.
  for (const Value& row : tag.items())
    for (int i = 0; i < 4; ++i) sums[i] += row.items()[2 + i].numOr(0);
  for (int i = 0; i < 4; ++i)
    if (auto col = broz->getcolumn(3 + i)) col->setFooting(platform::TRANSFORM(Value(sums[i]), kAmount));
  broz->refreshall();
  SetFocus(Value(broz));
  settling_ = false;
}

// Pays the current row in full. True comes back only when payInFull succeeded; a cancelled,
// declined or refused payment leaves the row as it was.
bool BEFI12::vege() {
  const int row = broz->recno();
  auto& rows = tag.items();
  if (row < 1 || row > int(rows.size())) return false;
  Value& r = rows[row - 1];
  const double bek_ossz = r.items()[4].numOr(0);
  // Nothing is owed on this row, for instance because it was paid a moment ago in this grid, so a
  // second Enter cannot book it again.
  if (bek_ossz == 0) {
    stabil();
    return false;
  }
  // bek_ossz lives only as long as this frame, which therefore has to outlast the form that reads
  // it. bek_dat is left to the frame of BEFIZET.
  platform::PrivateFrame frame;
  frame.declare("bek_ossz", Value(bek_ossz));
  auto form = std::make_shared<BEFI13>(groups::appWindow(), groups::appWindow());
  form->SetModal();
  form->create();
  kerno::MYCENTER(Value(vexa2::GETAPP()), form);
  const Value ok = form->ShowModal();
  bool paid = false;
  if (ok.isLogical() && ok.logical()) {
    // Undoes the key built in openInvoiceRows: four characters of year, a slash, then the number
    // padded to 10, so the number starts at position 5.
    const std::string key = r.items()[0].textOr();
    Payment p;
    p.year = key.substr(0, 4);
    p.number = platform::VAL(key.substr(5)).numOr(0);
    // Taken from the row and not from the form, whose amount field is for display.
    p.amount = bek_ossz;
    p.date = memvarDate("bek_dat");
    p.person = person_;
    p.addressee = addressee_;
    p.name = name_;
    // A debit of the invoice at the bank: the clerk decides, No being the default.
    const std::string atBank = bank::paymentWhileAtBankQuestion({p.number, p.year}, p.amount);
    // An empty question means there is nothing to ask. Answering No leaves before payInFull, so
    // nothing is booked and the row stays owed.
    if (!atBank.empty() && !kerno::DONTES(atBank, std::nullopt, false, Value(shared_from_this()))) {
      stabil();
      return false;
    }
    // The row counts as paid only once its invoice was found and written.
    std::string refused;
    paid = payInFull(p, &refused);
    if (paid) {
      // Moves the amount from owed to paid now. The cell for earlier payments keeps its value, so
      // the grid shows what this session added.
      r.items()[4] = Value(0);
      r.items()[5] = Value(bek_ossz);
      r.items()[6] = Value(p.date);
    } else {
      // A refusal without a reason of its own is told as an invoice number that does not exist.
      kerno::HIBAUZ(refused.empty() ? std::string("Nem létező bizonylatszám!") : refused, std::nullopt,
                    Value(shared_from_this()));
    }
  }
  stabil();
  return paid;
}

const platform::ClassInfo& BEFI12::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("BEFI12", {&_BEFI12::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- amount and date

BEFI13::BEFI13(gui::WindowPtr parent, gui::WindowPtr owner) : _BEFI13(std::move(parent), std::move(owner)) {
  setTitle("Befizetés összege");
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  const auto amount = platform::memvarGet("bek_ossz");
  ft->Picture(Value("@KR 999 999 999"));
  ft->SetData(Value(amount ? amount->numOr(0) : 0));
  datum->Picture(Value("@KD"));
  // Offers the date confirmed last, or today at the first payment, so a batch of payments of one
  // day needs the date typed once.
  datum->SetData(Value(memvarDate("bek_dat")));
  g_ren->Activate(action([this] { vege(); }));
  g_meg->Activate(action([this] { EndDialog(Value(false)); }));
  pbHelp->mutat = "befi13";
}

gui::Window& BEFI13::create() {
  if (Status() == 1) return *this;
  _BEFI13::create();
  if (Status() != 1) return *this;
  // Disabled after creation so that the amount can be seen but not changed: this dialog takes no
  // part payments.
  ft->disable();
  return *this;
}

// Hands the date back through the memvar; the True given to EndDialog is what the grid's vege
// takes as consent to book.
bool BEFI13::vege() {
  platform::memvarSet("bek_dat", datum->GetData());
  EndDialog(Value(true));
  return true;
}

const platform::ClassInfo& BEFI13::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("BEFI13", {&_BEFI13::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the task

void BEFIZET() {
  // These memvars belong to the whole task. bek_dat in particular must outlive the single dialogs,
  // since it carries the date from one payment to the next.
  platform::PrivateFrame frame;
  frame.declare("tag", Value::array());
  frame.declare("bek_dat", Value(platform::DATE()));
  frame.declare("mszsz");
  frame.declare("mskod");
  frame.declare("wpartn", Value(""));
  if (shell::MENUTILT()) return;
  // Units broken off earlier are dealt with before the tables are opened, so the open amounts are
  // not read from a half-written state.
  journal::recoverBrokenUnits();
  auto info = LISTA("Befizetések", "Befizetés konkrét számla számra");
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(3);
  db::DBGOTOP();
  kerno::NYIT(Value(0), "szlafej");
  kerno::NYIT(Value(0), "befizet");
  for (;;) {
    // Reselected on each round, because the tables opened after ATORZS, and the work of the
    // previous round, can leave another area current.
    db::DBSELECTAREA("ATORZS");
    std::string person;
    // A result of 0 ends the task; otherwise the loop returns to the choice of a person after each
    // grid.
    if (persons::EMBER_VAL(2, person) == 0) break;
    db::DBSELECTAREA("ATORZS");
    const std::string addressee = text("SKOD"), name = platform::ALLTRIM(text("NEV"));
    platform::memvarSet("mszsz", Value(person));
    platform::memvarSet("mskod", Value(addressee));
    platform::memvarSet("wpartn", Value(name));
    if (info) info->s_szov1->setCaption(text("NEV"));
    // Read afresh at every choice of a person, so the list follows what SZLAFEJ holds by then.
    Value tag = openInvoiceRows(person);
    platform::memvarSet("tag", tag);
    if (tag.items().empty()) {
      kerno::HIBAUZ("Ennek a személynek nincs kifizetetlen bizonylata !");
    } else {
      auto form = std::make_shared<BEFI12>(tag, person, addressee, name, gui::AppDesktop(), groups::appWindow());
      form->SetModal();
      form->create();
      kerno::MYCENTER(Value(vexa2::GETAPP()), form);
      form->ShowModal();
    }
    if (info) info->s_szov1->setCaption(" ");
  }
  if (info) info->vege();
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::payments
