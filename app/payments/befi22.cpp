/*
 * Enters or changes one payment and hands it to postPayment. The constructor loads the fields from
 * the memvars mszsz and mskod and from the current ATORZS and BEFIZET records, so the caller must
 * set all of these first. ellenor checks one field as it is left, or the whole form when vege
 * runs, and vege builds the Payment only after the full check has passed. The values of a changed
 * payment as loaded are kept in the old_ members, both to work out the open amount and to tell
 * postPayment what is being replaced. The dialog ends with true only when something was written.
 */
#include "app/payments/befi22.h"

#include <cstdlib>

#include "app/bank/debitstate.h"
#include "app/common/formlayout.h"
#include "app/common/layoutparts.h"
#include "app/invoices/invoicedoc.h"
#include "app/payments/posting.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "classlib/dialog/layoutcontrols.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/msgbox/validhiba.h"

namespace dorvanw::payments {

namespace db = platform::db;
namespace gui = platform::gui;
namespace st = invoices::status;
using platform::Args;
using platform::Value;
using namespace layout;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }

// A memvar that is missing or holds something other than text counts as empty.
std::string memvarText(const char* name) {
  const auto v = platform::memvarGet(name);
  return v && v->isText() ? v->text() : std::string();
}

}  // namespace

// ---------------------------------------------------------------- layout

_BEFI22::_BEFI22(gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
                 std::optional<gui::Size> size, Value presParam, bool visible)
    : vexa2::kvDialog(parent ? parent : gui::AppDesktop(), std::move(owner), pos.value_or(gui::Point{451, 102}),
                      size.value_or(gui::Size{761, 444}), withFormFont(std::move(presParam)), visible) {
  taskList = true;
  setTitle("befi22");
  Static1 = label({4, 384}, {80, 20}, "Személy:");
  s_kod = label({88, 384}, {56, 20}, "Text", 5);
  nev = label({148, 384}, {312, 20}, "Text", kLeft, "10.System Bold");
  Static2 = label({4, 280}, {80, 20}, "Számla száma:");
  szamla = entry({88, 280}, {80, 20});
  eper = entry({88, 252}, {52, 20});
  Static4 = label({180, 280}, {60, 20}, "Tartózás:");
  Static11 = label({4, 180}, {80, 20}, "Összeg:");
  ft = entry({88, 180}, {112, 20});
  Static21 = label({4, 152}, {80, 20}, "Dátum:");
  datum = entry({88, 152}, {80, 20});
  // The type buttons are children of this group, so their positions are counted within its 88 by
  // 108 area and not within the form.
  rr = std::make_shared<vexa2::kvSettingGroup>(nullptr, nullptr, gui::Point{60, 20}, gui::Size{88, 108});
  rr->setCaption("Tipus");
  rr->type = 2;
  rr->clipSiblings = true;
  auto radio = [this](gui::Point at, const std::string& caption) {
    auto r = std::make_shared<vexa2::kvRadiobutton>(rr, nullptr, at, gui::Size{80, 20});
    r->setCaption(caption);
    r->tabStop = true;
    // Choosing a type triggers nothing; vege reads the buttons when the payment is confirmed.
    r->on.selected = [](const Args&) { return Value(); };
    return r;
  };
  r3 = radio({4, 68}, "Befizetés");
  r3->selection = Value(true);
  r1 = radio({4, 28}, "Utalás");
  Static3 = std::make_shared<vexa2::kvStatic>(rr, nullptr, gui::Point{4, 56}, gui::Size{80, 4});
  Static3->options = kRight;
  Static3->type = 13;
  Static3->clipSiblings = true;
  r2 = radio({4, 4}, "Étk.utalvány");
  g_ren = button({260, 12}, {88, 24}, "~Rendben");
  g_meg = button({508, 12}, {100, 24}, "~Mégsem");
  pbHelp = helpButton({628, 12});
  Static12 = label({4, 344}, {80, 20}, "Számla cimzett:");
  s_part = label({88, 344}, {56, 20}, "Text", 5);
  partner = label({148, 344}, {312, 20}, "Text", kLeft, "8.MS Sans Serif");
  Static5 = label({284, 308}, {80, 20}, "számla száma");
  Static6 = label({388, 308}, {80, 20}, "bruttó");
  Static7 = label({512, 308}, {80, 20}, "számla dátuma");
  // The sign belongs to the change of a payment; BEFI22::create hides it for a new one.
  s_figy = label({480, 352}, {192, 36}, "M Ó D O S Í T Á S", kRight, "16.MS Sans Serif", 3);
  Static8 = label({4, 252}, {80, 20}, "Év:");
}

gui::Window& _BEFI22::create() {
  if (Status() == 1) return *this;
  vexa2::kvDialog::create();
  if (Status() != 1) return *this;
  // rr is in this first batch because its buttons, created next as its children, need a parent
  // that exists.
  vexa2::createOnDrawingArea(*this, {Static1, s_kod, nev, Static2, szamla, eper, Static4, Static11, ft, Static21,
                                     datum, rr});
  // The type buttons and their separator live inside the group.
  for (const gui::WindowPtr& c : std::vector<gui::WindowPtr>{r3, r1, Static3, r2}) c->create();
  vexa2::createOnDrawingArea(*this, {g_ren, g_meg, pbHelp, Static12, s_part, partner, Static5, Static6, Static7,
                                     s_figy, Static8});
  return *this;
}

const platform::ClassInfo& _BEFI22::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("_BEFI22", {&vexa2::kvDialog::staticClassInfo()}).done();
  return info;
}

// ---------------------------------------------------------------- the open invoices

std::string openInvoiceLine(const std::string& year, double number, double open, platform::Date issued, int ejel) {
  const bool correcting = ejel == st::Correcting || ejel == st::CorrectingPaid;
  // Every part has a fixed width so that the lines align in the list's Courier font: 15000 open on
  // number 1234 of 2024 gives "2024/", the number in ten places, the amount in nine as "   15
  // 000", then the date. Twelve blanks stand in for the correction mark, which is as long.
  return platform::PADR(year, 4) + "/" + platform::STR(number, 10) + platform::TRANSFORM(Value(open), "@R 9 999 999") +
         " Ft  " + platform::DTOC(issued) + (correcting ? "  Helyesbitő" : std::string(12, ' '));
}

std::vector<std::string> openInvoiceLines(const std::string& person) {
  const shell::SelectedAreaGuard back;
  std::vector<std::string> out;
  db::DBSELECTAREA("SZLAFEJ");
  // The index order is remembered and put back by hand at the end, since it belongs to the SZLAFEJ
  // area and other code relies on its own order there.
  const int order = db::DBSETORDER(6);
  // The comparison in the loop is exact, so the code is padded to the five places of the field:
  // "12" is sought as "12" and three blanks.
  const std::string key = platform::PADR(person, 5);
  // Order 6 keeps one person's invoices together, so the loop can stop at the first record of
  // somebody else; a person without invoices gets an empty list.
  for (shell::seekKey(Value(key)); !db::DBEOF() && text("EKAZON") == key; db::DBSKIP()) {
    const int ejel = static_cast<int>(num("EJEL"));
    if (ejel == st::Prepared || ejel == st::Storno || ejel == st::Cancelled) continue;
    const double open = num("ESZOSSZ") - num("EFOSSZ");
    // Only an exact zero is left out. A total of 10000 with 4000 paid is listed with 6000, and one
    // with 12000 paid is listed with -2000.
    if (open == 0) continue;
    // The invoice date, as its print and the payment grid show it: the completion date
    // differs from it when the invoice was issued on a later day than the charging run.
    out.push_back(openInvoiceLine(text("EPER"), num("ESZLASZ"), open, db::fieldGetByName("ESZDAT").date(), ejel));
  }
  db::DBSETORDER(order);
  return out;
}

// ---------------------------------------------------------------- logic

BEFI22::BEFI22(int mode, gui::WindowPtr parent, gui::WindowPtr owner, std::optional<gui::Point> pos,
               std::optional<gui::Size> size, Value presParam, bool visible)
    : _BEFI22(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  setTitle("Befizetés összege");
  // Closing the window counts as Mégsem: the caller gets false and leaves its browse alone.
  on.close = [this](const Args&) {
    EndDialog(Value(false));
    return Value();
  };
  person_ = memvarText("mszsz");
  addressee_ = memvarText("mskod");
  db::DBSELECTAREA("ATORZS");
  // Read from the record on which the caller left ATORZS; no seek is made for mszsz here.
  name_ = text("NEV");
  const std::string skod = text("SKOD");
  s_kod->setCaption(person_);
  nev->setCaption(name_);
  s_part->setCaption(skod);
  shell::MYSELECT("szamla");
  partner->setCaption(shell::JIXSEEKTEXT("szamla", Value(skod), "seszov"));

  // The lookup above worked in another area, and the change branch below reads the payment from
  // the current BEFIZET record.
  db::DBSELECTAREA("BEFIZET");
  felvitel = mode == 1;
  const std::string year = invoices::invoiceYearNow();
  if (felvitel) {
    // The amount and the number start at 0, which ellenor refuses, so the user has to fill in
    // both; the date and the type are usable as offered.
    ft->SetData(Value(0));
    datum->SetData(Value(platform::DATE()));
    r3->SetData(Value(true));
    r1->SetData(Value(false));
    r2->SetData(Value(false));
    szamla->SetData(Value(0));
    eper->SetData(Value(year));
    old_eper = year;
  } else {
    // The record number and the old_ values describe the payment as it was loaded. They are not
    // updated while the user types, because ellenor and postPayment need the state before the
    // change.
    record_ = db::RECNO();
    const std::string t = text("BTIPUS");
    ft->SetData(Value(num("BOSSZ")));
    datum->SetData(db::fieldGetByName("BDATUM"));
    r1->SetData(Value(t == type::Transfer));
    r2->SetData(Value(t == type::Voucher));
    r3->SetData(Value(t == type::Cash));
    eper->SetData(Value(text("BEPER")));
    szamla->SetData(Value(num("BSZLASZ")));
    old_ft = num("BOSSZ");
    old_szamla = num("BSZLASZ");
    old_eper = text("BEPER");
  }
  szamla->Picture(Value("@K 9999999999"));
  eper->Picture(Value("@K 9999"));
  // Nine digits are the most the amount can take; the blanks of the picture are for display and do
  // not enter the value.
  ft->Picture(Value("@KR 999 999 999"));
  datum->Picture(Value("@KD"));
  // The year field has no check of its own: a year typed after the number is tested only when
  // Rendben runs the full check.
  szamla->on.validate = [this](const Args&) { return Value(ellenor("1")); };
  ft->on.validate = [this](const Args&) { return Value(ellenor("2")); };
  datum->on.validate = [this](const Args&) { return Value(ellenor("3")); };

  // The lines are collected once, before the list box exists; create() puts them into it.
  tmb = openInvoiceLines(person_);
  db::DBSELECTAREA("BEFIZET");
  g_meg->Activate(action([this] { EndDialog(Value(false)); }));
  g_ren->Activate(action([this] { vege(); }));
  pbHelp->mutat = "befi22";
}

gui::Window& BEFI22::create() {
  if (Status() == 1) return *this;
  _BEFI22::create();
  if (Status() != 1) return *this;
  listbox = listBox({244, 164}, {500, 136}, "10.Courier Bold");
  // The list is for reading only: it is skipped by the tab key, and no handler here carries a line
  // over into the number field.
  listbox->tabStop = false;
  vexa2::createOnDrawingArea(*this, {listbox});
  for (const std::string& line : tmb) listbox->AddItem(Value(line));
  if (felvitel) s_figy->hide();
  return *this;
}

// December's invoices are paid in January, when the year field offers the new year and comes
// after the number: a number is looked up in the year shown and in the other of this year
// and the year before, and the year it is found in is shown. The year shown wins when the
// number is the person's in both (or in neither); a number that is the person's only in the
// other year takes that year. A year further back, typed by the user, is left as it is.
void BEFI22::takeTheInvoicesYear(double number) {
  const std::string shown = platform::ALLTRIM(eper->GetData().textOr());
  const std::string offered = invoices::invoiceYearNow();
  const std::string before = platform::STR(std::atoi(offered.c_str()) - 1, 4);
  // With 2025 offered, only 2025 and 2024 are exchanged for each other; a shown 2022 stays, and so
  // does the year when no number is given.
  if (number <= 0 || (shown != offered && shown != before)) return;
  const std::string other = shown == offered ? before : offered;
  const shell::SelectedAreaGuard back;
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSETORDER(5);
  // 0 not there, 1 another addressee's, 2 the person's
  const auto whose = [&](const std::string& year) {
    if (!shell::seekKey(Value(invoiceKey(year, number)))) return 0;
    return text("EPART") == platform::PADR(addressee_, 5) ? 2 : 1;
  };
  // The year changes only when the other one ranks strictly higher. If 412 of 2025 is another
  // addressee's (1) and 412 of 2024 is the person's (2), 2024 is shown; equal ranks keep the year,
  // and a number missing in the shown year (0) moves to the other year even for another
  // addressee's invoice (1).
  const int inShown = whose(shown);
  if (inShown == 2) return;
  if (whose(other) > inShown) eper->SetData(Value(other));
}

// mode "0" checks everything, "1" the number, "2" the amount and "3" the date. A failure does not
// stop the later checks, so in the full check field ends up at the last control that failed: with
// both amount and date wrong, the focus goes to the date.
bool BEFI22::ellenor(const std::string& mode, std::shared_ptr<vexa2::kvSLE>* field) {
  bool ok = true;
  const Value boxOrLine(mode == "0" ? 1 : 2);
  auto fail = [&](const std::string& message, const std::shared_ptr<vexa2::kvSLE>& on) {
    kerno::VALIDHIBA(Value(message), boxOrLine, Value(), Value(shared_from_this()), Value(), Value(on));
    if (field) *field = on;
    ok = false;
  };
  auto passed = [](const std::shared_ptr<vexa2::kvSLE>& on) { kerno::VALIDHIBA(Value(on)); };
  kerno::VALIDHIBA();
  const double number = szamla->GetData().numOr(0);
  // Only when the number is left: a year typed after it is the user's, and Rendben keeps it.
  if (mode == "1") takeTheInvoicesYear(number);
  // Read only now, because takeTheInvoicesYear may just have changed the field.
  const std::string year = eper->GetData().textOr();
  // Besides the answer, the seek leaves SZLAFEJ selected and standing on the invoice, and the
  // reads of the total, paid amount, addressee and status below depend on that. Without a positive
  // number nothing is sought and those fields are not read.
  const bool found = number > 0 && [&] {
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(5);
    return shell::seekKey(Value(invoiceKey(year, number)));
  }();
  if (mode == "0") {
    // Reset on every full check, so that a yes given for one amount is not carried over to
    // another.
    aboveDebt_ = false;
    const double amount = ft->GetData().numOr(0);
    // The paid amount already contains the payment being changed, so it is added back. With a
    // total of 10000 and 6000 paid, 4000 of it by this payment, up to 8000 passes without a
    // question. If the payment moves to another invoice, nothing is added back.
    const double old = year == old_eper && number == old_szamla ? old_ft : 0;
    if (!found && number != 0) {
      fail("Nem létező bizonylatszám", szamla);
    } else if (number != 0 && amount > num("ESZOSSZ") - num("EFOSSZ") + old) {
      // Money paid twice is recorded as what it is: the clerk may take the extra as the
      // person's credit (No, the default, keeps the refusal).
      const double open = num("ESZOSSZ") - num("EFOSSZ") + old;
      aboveDebt_ = kerno::DONTES(aboveDebtQuestion(open, amount), std::nullopt, false, Value(shared_from_this()));
      if (!aboveDebt_) {
        if (field) *field = ft;
        ok = false;
      }
    }
  }
  if (mode == "0" || mode == "1") {
    // The status is read only from a found invoice; the 0 is never compared, since the first
    // branch catches that case.
    const int ejel = found ? static_cast<int>(num("EJEL")) : 0;
    if (!found) fail("Nem létező bizonylatszám!", szamla);
    else if (text("EPART") != platform::PADR(addressee_, 5)) fail("Ez a bizonylat nem ehez a személyhez tartozik!", szamla);
    else if (ejel == st::Cancelled || ejel == st::Corrected || ejel == st::Storno)
      fail("Helyesbített, helyesbítő, sztornó vagy sztornozott bizonylatra nem lehet befizetést rögzíteni!", szamla);
    // A prepared invoice has no amount due yet.
    else if (ejel == st::Prepared) fail("A számla még nincs kiállítva!", szamla);
    else passed(szamla);
  }
  if (mode == "0" || mode == "2") {
    if (ft->GetData().numOr(0) == 0) fail("Nem adott meg összeget!", ft);
    else passed(ft);
  }
  if (mode == "0" || mode == "3") {
    const Value d = datum->GetData();
    // A content that is not a date becomes the empty date and is refused as such; today is
    // accepted, tomorrow is not.
    const platform::Date day = d.isDate() ? d.date() : platform::Date();
    if (day.isEmpty()) fail("A befizetés dátuma nem lehet üres!", datum);
    else if (day > platform::DATE()) fail("A befizetés dátuma nem lehet nagyobb mint a nadi dátum!", datum);
    else passed(datum);
  }
  return ok;
}

bool BEFI22::vege() {
  std::shared_ptr<vexa2::kvSLE> field;
  if (!ellenor("0", &field)) {
    // The form stays open with what was typed, and the focus goes to the control that ellenor
    // named.
    if (field) SetFocus(Value(field));
    return false;
  }
  Payment p;
  p.number = szamla->GetData().numOr(0);
  p.date = datum->GetData().date();
  p.amount = ft->GetData().numOr(0);
  p.year = eper->GetData().textOr();
  // Cash is also the result when none of the three buttons is on, as after loading a payment of
  // another type.
  p.type = r1->GetData() ? type::Transfer : r2->GetData() ? type::Voucher : type::Cash;
  p.person = person_;
  p.addressee = addressee_;
  p.name = name_;
  // The invoice is checked again under its lock: another workstation may have cancelled or
  // paid it since the checks above.
  p.recheck = true;
  p.aboveDebt = aboveDebt_;
  // A new payment of an invoice whose debit is at the bank: the clerk decides, No being
  // the default.
  if (felvitel) {
    // An empty text means there is nothing to ask. Answering No returns to the open form with
    // nothing written.
    const std::string atBank = bank::paymentWhileAtBankQuestion({p.number, p.year}, p.amount);
    if (!atBank.empty() && !kerno::DONTES(atBank, std::nullopt, false, Value(shared_from_this()))) return false;
  }
  std::string refused;
  // The order of the values is record, number, year, amount. A new payment passes a null pointer
  // instead, which is how postPayment tells it from a change.
  const Previous before{record_, old_szamla, old_eper, old_ft};
  const long written = postPayment(p, felvitel ? nullptr : &before, nullptr, &refused);
  db::DBSELECTAREA("BEFIZET");
  if (written == 0) kerno::HIBAUZ(refused, std::nullopt, Value(shared_from_this()));
  // The dialog ends after a refusal too, once the reason has been shown; a result of 0 from
  // postPayment becomes false, so the caller does not refresh.
  EndDialog(Value(written != 0));
  return written != 0;
}

const platform::ClassInfo& BEFI22::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("BEFI22", {&_BEFI22::staticClassInfo()}).done();
  return info;
}

}  // namespace dorvanw::payments
