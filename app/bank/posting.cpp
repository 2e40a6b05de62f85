#include "app/bank/returnfile.h"
#include "app/bank/posting.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "app/bank/debitstate.h"
#include "app/bank/otpcnev.h"
#include "app/bank/postinglist.h"
#include "app/common/selectedfields.h"
#include "app/journal/journalunit.h"
#include "app/journal/undo.h"
#include "app/common/menuhint.h"
#include "app/charging/tablehold.h"
#include "app/invoices/invoicedoc.h"
#include "app/payments/posting.h"
#include "app/shell/eventlog.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "app/shell/scopeguard.h"
#include "app/upkeep/vedo.h"
#include "platform/core/memvar.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/dberror.h"
#include "platform/db/marksacross.h"
#include "platform/db/workspace.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/text/utf8.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;

namespace {

// Fields by their names as written here, read on the record's bytes; a rejected item's
// copy writes fields by names it lists (found once per table, see fieldPutFixed).
using fieldsof::equals;
using fieldsof::num;
using fieldsof::text;
void put(const char* field, const Value& v) { db::fieldPutFixed(field, v); }

// The work areas of the tables the posting goes between for every item, found by their
// aliases once while it has them open (see postConfirmedDebits), where a selection by alias
// looks the name up each time; 0 outside a posting, which selects by the alias.
struct PostingAreas {
  int person = 0, item = 0, invoice = 0, refused = 0;
};
PostingAreas postingAreas;
void selectArea(int n, const char* alias) {
  if (n > 0) db::DBSELECTAREA(n);
  else db::DBSELECTAREA(alias);
}

// What one return item says, read from the current row of the return table.
struct Item {
  platform::Date booked;
  double amount = 0;
  long serial = 0;  // its place in the file it answers
  std::string key, code, site, group;
  bool rejected = false;
};

Item readItem(bool otp) {
  Item i;
  // (The texts go straight from the field's bytes where they are plain ASCII: a short
  // one in the string's own room, the payer's key in one piece.)
  std::string day;
  if (otp) {
    fieldsof::appendText<"OT8A">(day);
    i.booked = platform::STOD(day);
    i.amount = num<"OT3">();
    i.serial = static_cast<long>(num<"OT2">());
    i.key.reserve(48);
    fieldsof::appendText<"OT7">(i.key);
    fieldsof::appendText<"OT6">(i.key);
    i.rejected = num<"OT11">() != 1;
    // (The bank's code is read only where it refused the item.)
    if (i.rejected) i.code = platform::STRZERO(num<"OT12">(), 2);
    i.site = "  ";
    i.group = "   ";
  } else {
    fieldsof::appendText<"TNAP">(day);
    i.booked = platform::STOD(day);
    i.amount = keptBankNumber(text<"TFT">(), "TFT");
    i.serial = static_cast<long>(keptBankNumber(text<"TSOR">(), "TSOR"));
    i.key = platform::ALLTRIM(text<"TAZON">());
    i.code = text<"HIBAK">();
    i.rejected = i.code != "00";
    i.site = text<"TELEPH">();
    i.group = text<"IKOD">();
  }
  return i;
}

// The account as the list shows it (TRANSFORM with "@R 99999999-99999999-99999999"): its
// first 24 characters in three groups of eight, blanks for the missing ones. A text of
// other than plain ASCII characters goes through TRANSFORM itself.
// (A plain ASCII text's groups written into out, without a string of their own.)
void shownAccountInto(char (&out)[26], std::string_view t) {
  std::memset(out, ' ', sizeof out);
  for (std::size_t group = 0; group < 3; ++group)
    if (t.size() > group * 8) std::memcpy(out + group * 9, t.data() + group * 8, std::min<std::size_t>(8, t.size() - group * 8));
  out[8] = out[17] = '-';
}

std::string shownAccount(std::string_view t) {
  static const platform::Picture picture = platform::parsePicture("@R 99999999-99999999-99999999");
  if (!platform::utf8::isAscii(t)) return platform::TRANSFORM(Value(std::string(t)), picture);
  char out[26];
  shownAccountInto(out, t);
  return std::string(out, sizeof out);
}

// The person's account as the list shows it (the person's table selected).
std::string shownPersonAccount() {
  selectArea(postingAreas.person, "ATORZS");
  const std::optional<std::string_view> plain = fieldsof::plainBytes<"INKASZ">();
  return plain ? shownAccount(*plain) : shownAccount(text<"INKASZ">());
}

// The person's row, the person's code and name as the caller has just read them from the
// person's record (selected on return, as a row read there leaves it).
PostingRow personRow(std::string code, std::string name, const Item& i, std::string remark) {
  return {std::move(code), std::move(name), shownPersonAccount(),
          i.amount, std::move(remark), i.site, i.group, i.rejected ? i.code : std::string("00")};
}

// personRow's row put on the list straight from its fields.
void pushPersonRow(PostingRows& rows, std::string_view code, std::string_view name, const Item& i,
                   std::string_view remark) {
  const std::string_view result = i.rejected ? std::string_view(i.code) : std::string_view("00");
  selectArea(postingAreas.person, "ATORZS");
  if (const std::optional<std::string_view> plain = fieldsof::plainBytes<"INKASZ">()) {
    char account[26];
    shownAccountInto(account, *plain);
    rows.push(code, name, std::string_view(account, sizeof account), i.amount, remark, i.site, i.group, result);
  } else {
    rows.push(code, name, shownAccount(text<"INKASZ">()), i.amount, remark, i.site, i.group, result);
  }
}

PostingRow personRow(bool found, const Item& i, std::string remark) {
  selectArea(postingAreas.person, "ATORZS");
  if (found) return personRow(text<"KOD">(), text<"NEV">(), i, std::move(remark));
  return {std::string(), std::string(), std::string(),
          i.amount, std::move(remark), i.site, i.group, i.rejected ? i.code : std::string("00")};
}

// The row under a refused item's that tells its fate: no person's fields on it.
PostingRow fateRow(const Item& i, std::string remark) {
  return {" ", " ", " ", 0, std::move(remark), i.site, i.group, i.rejected ? i.code : std::string("00")};
}

// The payer as the return's item names them (the return table on it), for collected money
// that finds no person of ours: the OTP item's name, account and payer id, the giro item's
// code.
PostingRow payerRow(bool otp, const Item& i, const std::string& remark) {
  selectArea(postingAreas.item, "OTP_VIT");
  PostingRow r{.amount = i.amount, .remark = remark, .site = i.site, .group = i.group, .result = "00"};
  if (otp) {
    r.name = platform::TRIM(text<"OT8">());
    r.account = platform::TRANSFORM(db::fieldGetByName("OT7"), "@R 99999999-99999999-99999999") + " " +
                platform::TRIM(text<"OT6">());
  } else {
    r.code = platform::ALLTRIM(text<"TAZON">());
  }
  return r;
}

// A rejected row of the return table's current item; `amount`, when given, is what of it is
// owed still (the rest of a debit the bank collected in part), marked to be sent again.
// The fields a rejected row takes over from the return's item, by their places in both
// tables, found again when either is opened anew: a character field as wide in both goes
// as its bytes (what a read and a write of its text would put there), any other by value.
class RejectedFields {
 public:
  struct Field {
    const char* name;
    int from = 0, to = 0;
    bool bytes = false;
  };
  const std::vector<Field>& of(bool otp, const db::WorkArea& from, const db::WorkArea& to) {
    if (!known_ || otp != otp_ || from.stamp() != fromStamp_ || to.stamp() != toStamp_) {
      fields_.clear();
      for (const char* f : otp ? std::vector<const char*>{"OT1", "OT2", "OT3", "OT3A", "OT4", "OT5", "OT6", "OT7",
                                                         "OT8A", "OT12", "OT14", "ODAT", "ODB", "OFT"}
                               : std::vector<const char*>{"TTIP", "TSOR", "TFT", "TNAP", "HIBAK", "TMAS1", "TMAS2",
                                                          "TMAS3", "TAZON", "TNEV"}) {
        const charging::fields::Slot a = charging::fields::slotIn(from, f), b = charging::fields::slotIn(to, f);
        fields_.push_back({f, a.at, b.at, a.at > 0 && a.type == 'C' && b.type == 'C' && a.len == b.len});
      }
      known_ = true;
      otp_ = otp;
      fromStamp_ = from.stamp();
      toStamp_ = to.stamp();
    }
    return fields_;
  }

 private:
  std::vector<Field> fields_;
  bool known_ = false, otp_ = false;
  std::uint64_t fromStamp_ = 0, toStamp_ = 0;
};

void copyRejected(journal::JournalUnit& unit, bool otp, bool found, const std::string& reason, long id,
                  std::optional<double> amount = std::nullopt) {
  static thread_local RejectedFields copied;
  db::Workspace& ws = db::Workspace::current();
  selectArea(postingAreas.person, "ATORZS");
  const std::string name = found ? text<"NEV">() : std::string();
  // (The return's item stays in its area's record while the row is made in another.)
  selectArea(postingAreas.item, "OTP_VIT");
  const db::WorkArea& item = ws.currentArea();
  selectArea(postingAreas.refused, "ELUTASIT");
  db::WorkArea& row = ws.currentArea();
  // The item's values are looked at before the row is begun: what is none there (a bad
  // sector, another program's byte) is the return table's damage, raised with no row of it
  // half filled.
  for (const auto& f : copied.of(otp, item, row))
    if (!f.bytes && f.from > 0 && !item.valueFault(f.from).empty()) (void)item.fieldGet(f.from);
  unit.appendRecord();
  for (const auto& f : copied.of(otp, item, row)) {
    if (f.bytes) row.fieldPutBytes(f.to, item.fieldBytes(f.from));
    else if (f.to > 0) row.fieldPut(f.to, item.fieldGet(f.from));
    else put(f.name, item.fieldGet(f.from));  // no such field: told as a write by name tells it
  }
  if (otp) {
    put("OT8", Value(name));
    put("OT11", Value(0));
    put("OT13", Value(platform::LEFT(reason, 21)));
  } else {
    put("TMAS4", Value(reason));
  }
  if (amount) {
    if (otp) put("OT3", Value(*amount));
    else put("TFT", Value(platform::STRZERO(*amount, 10)));
    if (!otp) put("HIBAK", Value("00"));  // sent again (OTP: OT11 0, as every rejected row starts)
  }
  // The debit record it answers, for the charging run that sends it again.
  put("TERHKOD", Value(static_cast<double>(id)));
  unit.store();
  db::DBUNLOCK();
}

// The refusal codes' texts (the refusal-code table open as OTPHIBK), read once: a long
// return's refused items each name one, and a seek of each would read the table's index
// and record from the file again. What a seek of the code would find, trimmed; "" when none.
class RefusalTexts {
 public:
  RefusalTexts() {
    db::DBSELECTAREA("OTPHIBK");
    db::WorkArea& area = db::Workspace::current().currentArea();
    text_ = area.fieldPos("SESZOV");
    copied_ = text_ > 0 && area.order() > 0 && !area.orderDescending();
    if (copied_) copy_ = area.copyOrder({text_});
  }
  std::string of(const std::string& code) const {
    if (!copied_) {
      db::DBSELECTAREA("OTPHIBK");
      return db::DBSEEK(Value(code)) ? platform::TRIM(text<"SESZOV">()) : std::string();
    }
    const long at = copy_.find(Value(code));
    return at < 0 ? std::string() : platform::TRIM(platform::cp852::decode(copy_.field(at, 0)));
  }

 private:
  int text_ = 0;
  bool copied_ = false;
  db::OrderCopy copy_;
};

// The invoice headers by person, year and number: a person's own invoices lie together,
// however many persons their addressee pays for.
constexpr int kInvoicesByPerson = 6;
constexpr int kInvoicesByNumber = 5;
constexpr int kInvoicesByAddressee = 4;

// What became of an executed item.
enum class Outcome { Booked, Kept };

// Selects szlafej on the invoice (by its own year, whatever today's); false when it is not
// there. The walk's order stays.
bool gotoInvoice(const InvoiceRef& r) {
  selectArea(postingAreas.invoice, "SZLAFEJ");
  if (r.none()) return false;
  db::DBSETORDER(kInvoicesByNumber);
  const bool found = shell::seekKey(Value(payments::invoiceKey(r.year, r.number)));
  const long at = db::RECNO();
  db::DBSETORDER(kInvoicesByPerson);
  db::DBGOTO(at);
  return found;
}


// A collected item without a record (its invoice handed over before the records were kept,
// or by another program): the invoice of the addressee that takes it as a bank debit of the
// whole invoice does, issued and owing, its total (or what it still owes) the amount: the
// person's own invoices first, the oldest first, then any of the addressee's (who may pay
// for several persons). An invoice the records know is passed over: its debit was made
// since, and this is not it. Leaves szlafej on the invoice found, in the order by person.
InvoiceRef unrecordedInvoice(const std::string& person, const std::string& addressee, double amount,
                             const DebitsAtBank& records) {
  selectArea(postingAreas.invoice, "SZLAFEJ");
  const auto takes = [&] {
    if (!equals<"EPART">(addressee) || !equals<"EFM">("2")) return false;
    const int ejel = static_cast<int>(num<"EJEL">());
    const double total = num<"ESZOSSZ">(), paid = num<"EFOSSZ">();
    return (ejel == invoices::status::Issued || (ejel == invoices::status::Paid && paid < total)) &&
           (total == amount || total - paid == amount) &&
           !(records.knowsAny() && records.knows({num<"ESZLASZ">(), text<"EPER">()}));
  };
  for (shell::seekKey(Value(person)); !db::DBEOF() && equals<"EKAZON">(person); db::DBSKIP())
    if (takes()) return {num<"ESZLASZ">(), text<"EPER">()};
  InvoiceRef found;
  long at = 0;
  db::DBSETORDER(kInvoicesByAddressee);
  for (shell::seekKey(Value(addressee)); !db::DBEOF() && equals<"EPART">(addressee); db::DBSKIP())
    if (takes()) {
      found = {num<"ESZLASZ">(), text<"EPER">()};
      at = db::RECNO();
      break;
    }
  db::DBSETORDER(kInvoicesByPerson);
  if (at != 0) db::DBGOTO(at);
  return found;
}

// Books the collected item on the invoice its record pays; the debit of a cancelled invoice
// pays the invoice that replaced it, or stands on the cancelled invoice as the person's
// credit. An item whose invoice is not printed yet, or was cancelled by another workstation
// meanwhile, is kept (Kept, the reason in changed) for a later posting.
// A debit of older data (no record, or one read from an invoice's mark, of no known file)
// was drawn for the whole invoice, whatever was paid of it at the desk meanwhile: all of it
// is booked on the invoice, as the debit of a record is, and the row tells what was paid
// twice.
Outcome bookPayment(journal::JournalUnit& unit, const Item& i, const std::string& addressee,
                    std::optional<DebitItem>& record, const DebitsAtBank& records, PostingRows& rows,
                    std::string& changed) {
  selectArea(postingAreas.person, "ATORZS");
  const long personAt = db::RECNO();
  const std::string person = text<"KOD">();
  const std::string name = text<"NEV">();
  InvoiceRef target;
  bool credit = false;
  std::string remark = "OK";
  // Where the walks below leave szlafej: on the target when they found it.
  bool onTarget = false;
  if (!record) {
    target = unrecordedInvoice(person, addressee, i.amount, records);
    if (target.none()) return Outcome::Kept;
    onTarget = true;
  } else {
    target = record->pays;
    onTarget = !target.none() && gotoInvoice(target);
    if (onTarget && num<"EJEL">() == invoices::status::Cancelled) target = {};
    if (target.none()) {
      target = replacementOf(person, record->own);
      onTarget = !target.none();
    }
    if (target.none()) {
      target = record->own;
      credit = true;
      onTarget = false;
      remark = "OK, sztornózott " + record->own.name() + ": a személy egyenlegén";
    } else if (!(target == record->own)) {
      remark = "OK, a sztornózott " + record->own.name() + " helyett a " + target.name() + " számlára";
    }
  }
  if (!onTarget && !gotoInvoice(target)) {
    changed = "nem találom a számláját (" + target.name() + ")";
    return Outcome::Kept;
  }
  if (!credit && num<"EJEL">() == invoices::status::Prepared) {
    changed = record && !(target == record->own)
                  ? "a sztornózott " + record->own.name() + " helyett: a " + target.name() + " számla még nincs kinyomtatva"
                  : "a számla még nincs kinyomtatva (" + target.name() + ")";
    return Outcome::Kept;
  }
  if (onInvoiceChosen()) onInvoiceChosen()();
  // Locked, the invoice is read as it is now, and stays so until the payment is on it.
  kerno::REC_LOCK();
  const int ejel = static_cast<int>(num<"EJEL">());
  if (!credit && ejel == invoices::status::Cancelled) {
    db::DBRUNLOCK(db::RECNO());
    changed = "közben sztornózták";
    return Outcome::Kept;
  }
  // A cancelled invoice's debit larger than what its replacement owes pays that much; the
  // rest stays on the cancelled invoice as the person's credit, for the next invoice.
  const double total = num<"ESZOSSZ">(), paidBefore = num<"EFOSSZ">();
  double surplus = 0;
  if (!credit && record && !(target == record->own)) surplus = std::max(0.0, i.amount - std::max(0.0, total - paidBefore));
  // Every invoice the posting leaves paid above its total is told, with what was paid on it
  // besides (at the desk, by transfer) and where the overpayment stands: on the invoice, as
  // the person's credit in the balance.
  const double overpaid = credit ? 0 : paidBefore + (i.amount - surplus) - total;
  if (overpaid > 0 && paidBefore > 0) {
    const std::string how = (ejel == invoices::status::Paid || ejel == invoices::status::CorrectingPaid) &&
                                    paidBefore >= total
                                ? "a számlát közben kifizették"
                                : "a számlára a terhelés mellett már befizettek";
    remark = (remark == "OK" ? std::string("OK") : remark) + ", túlfizetés: " + how + " (" +
             platform::ALLTRIM(platform::STR(paidBefore, 14)) + " Ft); a többlet (" +
             platform::ALLTRIM(platform::STR(overpaid, 14)) + " Ft) a számlán, a személy egyenlegén áll";
  }
  payments::Payment p{.number = target.number, .year = target.year, .person = person, .addressee = addressee,
                      .name = name, .date = i.booked, .amount = i.amount - surplus, .type = payments::type::Transfer,
                      .extra = {}, .paidWhenCovered = true};
  // The invoice locked and read here, and the person the item named.
  p.invoiceAt = db::RECNO();
  p.personAt = personAt;
  if (surplus != 0)
    remark += ", a különbözet (" + platform::ALLTRIM(platform::STR(surplus, 14)) + " Ft) a személy egyenlegén";
  pushPersonRow(rows, person, name, i, remark);
  if (p.amount != 0 || surplus == 0) payments::postPayment(p, nullptr, &unit);
  else db::DBRUNLOCK(db::RECNO());
  if (surplus != 0 && gotoInvoice(record->own)) {
    kerno::REC_LOCK();
    p.invoiceAt = db::RECNO();
    p.number = record->own.number;
    p.year = record->own.year;
    p.amount = surplus;
    payments::postPayment(p, nullptr, &unit);
    DebitItem rest = *record;
    rest.amount = surplus;
    rest.pays = record->own;
    rest.state = debit::Credit;
    addDebitItem(unit, rest);
    record->amount -= surplus;
    record->next = rest.id;
  }
  if (record) {
    record->pays = target;
    record->state = credit ? debit::Credit : debit::Collected;
    saveDebitItem(unit, *record);
  }
  selectArea(postingAreas.invoice, "SZLAFEJ");
  db::DBSETORDER(kInvoicesByPerson);
  return Outcome::Booked;
}

}  // namespace

// The return being posted (the return table open as OTP_VIT): an OTP return's file and date
// as its first row keeps them, a giro return's identification as the register has it.
ReturnHead takenOverHead(bool otp) {
  const shell::SelectedAreaGuard back;
  if (otp) {
    selectArea(postingAreas.item, "OTP_VIT");
    db::DBGOTOP();
    const platform::Date file = db::fieldGetFixed("ODAT").date();
    return {platform::TRIM(text<"OVINEV">()), file, file};
  }
  // A giro return names its file by the file's identification, which begins with its date.
  shell::UseTable registered("vnyilv", true);
  db::DBGOBOTTOM();
  if (db::DBEOF()) return {};
  const std::string key = platform::TRIM(text<"NEV">());
  return {key, db::fieldGetByName("IDO").date(), platform::STOD(platform::LEFT(key, 8))};
}

namespace {

// Collected money that no invoice of ours takes: kept in the records for the clerk, who is
// told which payer, how much and from which return.
void keepUnmatched(journal::JournalUnit& unit, bool otp, const Item& i, bool found, const std::string& returnName) {
  selectArea(postingAreas.item, "OTP_VIT");
  const std::string bankName = platform::TRIM(otp ? text<"OT8">() : text<"TNEV">());
  selectArea(postingAreas.person, "ATORZS");
  DebitItem kept;
  kept.person = found ? text<"KOD">() : std::string();
  kept.otp = otp;
  kept.amount = i.amount;
  kept.state = debit::Unmatched;
  kept.file = platform::LEFT(returnName, 12);
  kept.fileDate = i.booked;
  kept.payer = (found ? platform::TRIM(text<"NEV">()) : bankName) + " " + platform::TRIM(i.key);
  addDebitItem(unit, kept);
}

// The person's credit (atorzs stands on the person) pays what the person owes that no debit
// asks for: a row under the item for each invoice it paid.
void creditPaysOwed(journal::JournalUnit& unit, const DebitsAtBank& atBank, const Item& i, PostingRows& rows) {
  selectArea(postingAreas.person, "ATORZS");
  const std::string person = text<"KOD">();
  if (!atBank.holdsCredit(person)) return;
  for (const std::string& line : creditsPayOwed(unit, person)) {
    PostingRow r = personRow(true, i, "a jóváírásból " + line);
    r.code = r.name = r.account = " ";
    r.amount = 0;
    rows.push_back(r);
  }
  selectArea(postingAreas.person, "ATORZS");
}

// The debit the bank collected in part (record, booked for what it brought): the bank
// answered it, so nothing of it is at the bank any more. What it did not bring is owed on
// its invoice still, a refused debit of its own that the next charging run sends again (the
// clerk may leave it to cash instead, as any refused debit); the list names the debit, its
// invoice and the rest. Collected for a cancelled invoice with no replacement (the person's
// credit), nobody owes the rest.
void partlyCollected(journal::JournalUnit& unit, bool otp, const Item& i, DebitItem& record, double asked,
                     PostingRows& rows) {
  const double rest = asked - i.amount;
  const InvoiceRef invoice = record.pays.none() ? record.own : record.pays;
  const std::string of = "részben beszedve: a(z) " + invoice.name() + " számla " +
                         platform::ALLTRIM(platform::STR(asked, 14)) + " Ft-os terheléséből " +
                         platform::ALLTRIM(platform::STR(i.amount, 14)) + " Ft";
  if (record.state == debit::Credit) {
    rows.push_back({" ", " ", " ", 0, of + "; a maradékkal senki nem tartozik (sztornózott számla)", i.site, i.group,
                    "00"});
    return;
  }
  DebitItem owed = record;
  owed.amount = rest;
  owed.state = debit::Refused;
  owed.pays = invoice;
  owed.next = 0;
  addDebitItem(unit, owed);
  if (record.next == 0) {
    record.next = owed.id;
    saveDebitItem(unit, record);
  }
  const std::string reason = "részben beszedve";
  selectArea(postingAreas.person, "ATORZS");
  copyRejected(unit, otp, true, reason, owed.id, rest);
  rows.push_back({" ", " ", " ", 0, of + ", a maradék " + platform::ALLTRIM(platform::STR(rest, 14)) +
                                        " Ft tartozás", i.site, i.group, "00"});
  PostingRow left = personRow(true, i, reason);
  left.amount = rest;
  left.result = "RB";
  rows.push_back(left);
  PostingRow fate = fateRow(i, rejectedFateText(true));
  fate.result = "RB";
  rows.push_back(fate);
}

// Posts the item the return table stands on as writes of the unit, and takes it off the
// return table; false when it stays there for a later posting. In a batch (posted given) its
// record number goes on the list instead, for dropPosted.
bool postItem(journal::JournalUnit& unit, bool otp, DebitsAtBank& atBank, const ReturnHead& head,
              const RefusalTexts& refusals, PostingRows& rows, std::vector<long>* posted = nullptr) {
  const Item i = readItem(otp);
  const long recno = db::RECNO();
  // The item's writes are one step of the batch: undone whole, or left whole as they stand
  // with the item taken off the return table, so that no finishing run books it again.
  unit.beginStep(recno);
  selectArea(postingAreas.person, "ATORZS");
  const bool found = db::DBSEEK(Value(i.key)) && !db::DBEOF();
  const std::string addressee = found ? text<"SKOD">() : std::string(5, ' ');
  std::optional<DebitItem> record, booked;
  // A collected item that brings less than its debit asked: the bank collected it in part.
  double asked = 0;
  if (found) {
    // Its own debit at its place first, also collected in part; then one of its person and
    // amount; then one of a file not known collected in part.
    const ReturnedItem returned{otp, text<"KOD">(), i.amount, head.fileDate, i.serial};
    std::optional<long> id, part;
    if (!i.rejected) {
      const DebitsAtBank::Collected c = atBank.takeCollected(returned);
      id = c.whole;
      part = c.part;
    } else {
      id = atBank.take(returned, true);
      // A refusal of a debit an earlier answer booked as collected is of that debit, no other.
      if (!id)
        if (const auto collected = atBank.collectedAt(returned)) booked = debitItem(*collected);
      if (!id && !booked) id = atBank.take(returned);
    }
    if (id) record = debitItem(*id);
    else if (part && (record = debitItem(*part))) {
      asked = record->amount;
      record->amount = i.amount;
    }
  }
  if (i.rejected) {
    std::string reason = refusals.of(i.code);
    if (reason.empty()) reason = "elutasítva";
    copyRejected(unit, otp, found, reason, record ? record->id : booked ? booked->id : 0);
    rows.push_back(personRow(found, i, reason));
    // What becomes of it, as the fate mark just written says, and where the clerk changes it.
    rows.push_back(fateRow(i, rejectedFateText(otp)));
    // An earlier answer booked this very debit as collected: the two answers contradict,
    // and which is true the posting cannot know. What stands on the invoice is named, and
    // what to do if the bank really did not collect it.
    if (booked) {
        const InvoiceRef paid = booked->pays.none() ? booked->own : booked->pays;
        rows.push_back({" ", " ", " ", 0,
                        "ellentmondó válasz: ezt a terhelést egy korábban átvett visszaigazolás beszedettnek mondta, "
                        "és " + platform::ALLTRIM(platform::STR(booked->amount, 14)) + " Ft-ját a(z) " + paid.name() +
                            " számlára könyveltük; ha a bank valóban nem szedte be, törölje azt a befizetést (" +
                            kMenuPayments + " menüpont). Magam nem vontam vissza: a két válaszból nem tudható, melyik igaz",
                        i.site, i.group, i.code});
    }
    // Refused, the debit is no longer at the bank: its invoice owes it, unless it is sent again.
    if (record) {
      record->state = debit::Refused;
      saveDebitItem(unit, *record);
    }
    // What the person holds as credit pays it now.
    if (found && atBank.anyCredit()) creditPaysOwed(unit, atBank, i, rows);
  } else {
    std::string changed;
    const long nextBefore = record ? record->next : 0;
    const Outcome o = found ? bookPayment(unit, i, addressee, record, atBank, rows, changed) : Outcome::Kept;
    // Collected money left standing as the person's credit pays what the person owes in cash.
    if (o == Outcome::Booked && record && (record->state == debit::Credit || record->next != nextBefore))
      atBank.credited(record->person);
    if (o == Outcome::Booked && asked > i.amount && record) partlyCollected(unit, otp, i, *record, asked, rows);
    if (o == Outcome::Booked && atBank.anyCredit()) creditPaysOwed(unit, atBank, i, rows);
    if (o == Outcome::Kept && !changed.empty()) {
      // Nothing booked: the item stays in the return table for the next posting.
      rows.push_back(personRow(found, i, std::string(kKeptBack) + changed));
      selectArea(postingAreas.item, "OTP_VIT");
      db::DBGOTO(recno);
      // The return's file and date stay with what is kept, for the next posting's list.
      if (otp && platform::TRIM(text<"OVINEV">()).empty())
        unit.changeRecord([&head] {
          put("OVINEV", Value(head.name));
          put("ODAT", Value(head.date));
        });
      return false;
    }
    if (o == Outcome::Kept) {
      keepUnmatched(unit, otp, i, found, head.name);
      rows.push_back(found ? personRow(true, i, kNotFound) : payerRow(otp, i, kNotFound));
      rows.push_back({" ", addressee + invoices::invoiceYearNow(), " ", 0, " ", i.site, i.group, "00"});
      rows.push_back({" ", " ", " ", 0, kUnmatched, i.site, i.group, "00"});
    }
  }
  selectArea(postingAreas.item, "OTP_VIT");
  db::DBGOTO(recno);
  if (posted) {
    // Its removal from the return table journalled among the item's lines, written with the
    // batch's others (dropPosted).
    kerno::REC_LOCK();
    unit.before();
    unit.after(true);
    posted->push_back(recno);
  } else {
    unit.changeRecord([] { db::DBDELETE(); });
  }
  return true;
}

// Takes a batch's items off the return table (which the posting has alone, and which keeps
// the deletions back until the batch's end writes them in runs, after their lines): their
// lines (each among its item's, postItem) first, synced once with the rest of the batch's,
// then the deletions, instead of a sync and a write for each item.
void dropPosted(journal::JournalUnit& unit, std::vector<long>& posted) {
  if (posted.empty()) return;
  selectArea(postingAreas.item, "OTP_VIT");
  const long at = db::RECNO();
  unit.flush();
  for (const long r : posted) {
    db::DBGOTO(r);
    db::DBDELETE();
  }
  db::DBUNLOCK();
  db::DBGOTO(at);
  posted.clear();
}

// The tables the posting writes besides the return table (which it has alone), held by a
// batch of items (see holdTables), and how far a batch goes: its items in one unit, their
// writes kept in this process and written together when the batch lets the tables go, and
// every file it wrote synced once, together, at its end. A table whose kept records grow
// past what it keeps back writes them on its own meanwhile, after the unit's lines (which
// go to the disk first): a batch of many thousand items keeps a few megabytes, and a
// return of a million items is posted in some fifty batches.
constexpr const char* kWritten[] = {"ELUTASIT", "BEFIZET", "SZLAFEJ", "TERHTET", "ATORZS"};
// Of those, the ones a batch appends to: their marks of records past the count go with the
// hold's, waiting for the disk together.
constexpr const char* kAppended[] = {"ELUTASIT", "BEFIZET"};
// What a batch syncs at its end: those, and the return table its items were taken off, so
// that no batch is done on the disk with items of it still there for a posting to book again.
constexpr const char* kSynced[] = {"ELUTASIT", "BEFIZET", "SZLAFEJ", "TERHTET", "ATORZS", "OTP_VIT"};
// Both with the event log, which the last batch holds for the posting's event line.
constexpr auto kWrittenAndLog = charging::withEventLog(kWritten);
constexpr auto kSyncedAndLog = charging::withEventLog(kSynced);

// The event line of a posting that booked the return's items.
constexpr const char* kPostingEvent = "Banki terhelések beépítése";

// What the user reads when a write of the posting failed: what stays and what to do.
std::string postingFailed(const journal::FailedWrite& failed, bool undone, int kept) {
  // The closed batches stand whether or not the broken one could be undone: the clerk reads
  // how many items they hold either way.
  const std::string stands = "az eddig beépített " + std::to_string(kept) + " tétel megmaradt.";
  const std::string work =
      !undone ? std::string("A megkezdett lépést nem sikerült visszavonni: a következő beépítés vagy a program "
                            "következő indítása vonja vissza") + (kept > 0 ? "; " + stands : std::string("."))
      : kept > 0 ? "A megkezdett lépést visszavontam; " + stands
                 : std::string("Semmit nem építettem be: a megkezdett lépéseket visszavontam.");
  return journal::failedWriteText("A beépítés megszakadt", failed, work,
                                  std::string("indítsa újra a \"Visszaigazolt terhelések beépítése\" menüpontot") +
                                      (kept > 0 || !undone ? ": az a hátralévő tételeket építi be" : ""));
}


void putText(std::string& out, std::string_view s) {
  const auto n = static_cast<std::uint32_t>(s.size());
  out.append(reinterpret_cast<const char*>(&n), sizeof n).append(s);
}

// Reads what putText wrote at p (within end); false when the bytes end first.
bool getText(const char*& p, const char* end, std::string& s) {
  std::uint32_t n = 0;
  if (end - p < static_cast<std::ptrdiff_t>(sizeof n)) return false;
  std::memcpy(&n, p, sizeof n);
  p += sizeof n;
  if (end - p < static_cast<std::ptrdiff_t>(n)) return false;
  s.assign(p, n);
  p += n;
  return true;
}

}  // namespace

PostingRows::PostingRows(std::vector<PostingRow> rows) {
  for (auto& r : rows) push_back(std::move(r));
}

PostingRows::~PostingRows() {
  if (fd_ >= 0) ::close(fd_);
}

PostingRows::PostingRows(PostingRows&& other) noexcept { *this = std::move(other); }

PostingRows& PostingRows::operator=(PostingRows&& other) noexcept {
  if (this == &other) return *this;
  if (fd_ >= 0) ::close(fd_);
  fd_ = std::exchange(other.fd_, -1);
  spoolFailed_ = other.spoolFailed_;
  spooled_ = std::exchange(other.spooled_, 0);
  blockAt_ = std::move(other.blockAt_);
  tail_ = std::move(other.tail_);
  tailRows_ = std::exchange(other.tailRows_, 0);
  rows_ = std::move(other.rows_);
  read_ = std::move(other.read_);
  readBlock_ = std::exchange(other.readBlock_, SIZE_MAX);
  other.blockAt_.clear();
  other.tail_.clear();
  other.rows_.clear();
  return *this;
}

void PostingRows::push(std::string_view code, std::string_view name, std::string_view account, double amount,
                       std::string_view remark, std::string_view site, std::string_view group,
                       std::string_view result) {
  if (spoolFailed_) {
    rows_.push_back({std::string(code), std::string(name), std::string(account), amount, std::string(remark),
                     std::string(site), std::string(group), std::string(result)});
    return;
  }
  // (The row goes straight into the bytes of its block: no copy of it is kept as a row.)
  for (const std::string_view t : {code, name, account, remark, site, group, result}) putText(tail_, t);
  tail_.append(reinterpret_cast<const char*>(&amount), sizeof amount);
  ++tailRows_;
  if (readBlock_ == spooled_ / kBlock) readBlock_ = SIZE_MAX;  // the block read was this one, shorter
  if (tailRows_ == kBlock && !spool()) {
    // Kept in memory from here on, as rows.
    spoolFailed_ = true;
    readBlock(tail_, rows_);
    tail_.clear();
    tailRows_ = 0;
  }
}

bool PostingRows::spool() {
  if (fd_ < 0) {
    // Nameless, in the process's private scratch folder: gone with the descriptor.
    fd_ = platform::sys::openNamelessScratch();
    if (fd_ < 0) return false;
    blockAt_.assign(1, 0);
  }
  if (platform::sys::io::pwriteAll(fd_, tail_.data(), tail_.size(), static_cast<off_t>(blockAt_.back()),
                                   "posting list") != 0)
    return false;
  blockAt_.push_back(blockAt_.back() + tail_.size());
  spooled_ += tailRows_;
  if (readBlock_ == (spooled_ - tailRows_) / kBlock) readBlock_ = SIZE_MAX;
  tail_.clear();
  tailRows_ = 0;
  return true;
}

bool PostingRows::readBlock(std::string_view bytes, std::vector<PostingRow>& out) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    PostingRow& r = out.emplace_back();
    for (std::string* t : {&r.code, &r.name, &r.account, &r.remark, &r.site, &r.group, &r.result})
      if (!getText(p, end, *t)) return false;
    if (end - p < static_cast<std::ptrdiff_t>(sizeof r.amount)) return false;
    std::memcpy(&r.amount, p, sizeof r.amount);
    p += sizeof r.amount;
  }
  return true;
}

const PostingRow& PostingRows::operator[](std::size_t i) const {
  if (i >= spooled_ && spoolFailed_) return rows_[i - spooled_];
  const std::size_t block = i / kBlock;
  if (block != readBlock_) {
    read_.clear();
    readBlock_ = SIZE_MAX;
    if (i >= spooled_) {
      // The rows not written yet: read from their bytes here.
      readBlock(tail_, read_);
    } else {
      std::string bytes(blockAt_[block + 1] - blockAt_[block], '\0');
      std::size_t got = 0;
      // What this process wrote itself a moment ago: a read that fails ends the list here.
      if (platform::sys::io::readAllAt(fd_, bytes.data(), bytes.size(), static_cast<off_t>(blockAt_[block]),
                                       "posting list", got) != 0 || got != bytes.size() || !readBlock(bytes, read_))
        platform::db::fail(platform::db::dbgen::Read, "read failed", "posting list", 0);
    }
    readBlock_ = block;
  }
  return read_[i % kBlock];
}

std::string rejectedFateText(bool otp) {
  return std::string(otp ? "sorsa: a következő állomány újra küldi" : "sorsa: majd készpénzben fizetendő") +
         "; módosítható: " + kMenuRejectedFate + " menüpont";
}

bool continuationRow(const PostingRow& r) { return r.amount == 0 && platform::TRIM(r.code).empty(); }

bool collectedRow(const PostingRow& r) {
  return r.remark.starts_with("OK") || r.remark == kNotFound || continuationRow(r);
}

std::string unmatchedText(const PostingRows& rows, const std::string& returnName) {
  std::string list;
  int n = 0;
  for (const PostingRow& r : rows)
    if (r.remark == kNotFound) {
      ++n;
      // Whom the bank debited, as its item names them: a person of ours by name and account,
      // a payer not ours by the name, account and payer id (giro: the code) the item gives.
      std::string who = platform::TRIM(r.name);
      if (const std::string account = platform::ALLTRIM(r.account); !account.empty())
        who += (who.empty() ? "" : ", ") + std::string("számla: ") + account;
      if (who.empty()) who = "azonosító: " + platform::ALLTRIM(r.code);
      list += "\r" + who + ": " + platform::ALLTRIM(platform::STR(r.amount, 14)) + " Ft";
    }
  if (n == 0) return {};
  return std::to_string(n) + " beszedett terhelést nem tudtam számlához kötni: a bank beszedte" +
         (returnName.empty() ? std::string() : " (a(z) " + returnName + " visszaigazolás szerint)") +
         ", de nincs hozzá nálunk terhelés vagy számla. Az összegek a terhelések nyilvántartásában maradtak:\r" +
         list + "\r\rTeendő: nézze meg, kit terhelt a bank, és rögzítse befizetésként (" + kMenuPayments +
         " menüpont)";
}

PostingRows postConfirmedDebits(std::string* failure) {
  // The posting finishes a broken posting of its own; any other task's unit undone here is
  // told as every start tells it, and one that could not be undone stops the posting.
  if (journal::undoBrokenUnits() || journal::unitsHeldUp()) {
    if (journal::unitsHeldUp()) {
      if (failure) *failure = journal::undoneText();
      else kerno::HIBAUZ(journal::undoneText());
      return {};
    }
    if (journal::undoneOtherThan("bank")) journal::tellUndone();
    else kerno::MYMSGBOX(kPostingResumed);
  }
  const bool otp = otpFormat();
  {
    // What refuses the return table is this posting's failure, told as it is to every caller
    // (not only inside a menu task, whose end would tell it); an index the open built again
    // is still told as any open tells it.
    const kerno::QuietOpen quiet(true);
    bool opened = kerno::NYIT(Value(0), otp ? "otp_vit" : "gir_vit", true, std::string("OTP_VIT"));
    // Open alone: the items taken off it are written in runs (see dropPosted).
    if (opened) db::Workspace::current().currentArea().keepFileLock(true);
    // The items kept back for the next posting are packed into a new table at the end, every
    // byte of them written back: one holding a value its field cannot hold is the table's
    // damage, refused here, before the posting's first write (the older debits' reading is
    // one), rather than at the pack once the batches stand.
    opened = opened && kerno::keptValuesAccepted();
    if (!opened) {
      if (db::SELECT("OTP_VIT") != 0) {
        db::DBSELECTAREA("OTP_VIT");
        db::DBCLOSEAREA();
      }
      const std::string told = !quiet.told().empty() ? quiet.told() : quiet.why();
      if (failure) *failure = told;
      else kerno::HIBAUZ(told);
      return {};
    }
  }
  if (std::string failed; !convertOldDebits(&failed)) {
    if (db::SELECT("OTP_VIT") != 0) {
      db::DBSELECTAREA("OTP_VIT");
      db::DBCLOSEAREA();
    }
    if (failure) *failure = failed;
    else kerno::HIBAUZ(failed);
    return {};
  }
  kerno::NYIT(Value(0), otp ? "elutasit" : "elutgiro", std::nullopt, std::string("ELUTASIT"));
  kerno::NYIT(Value(0), otp ? "otphibk" : "gir_hibk", std::nullopt, std::string("OTPHIBK"));
  const RefusalTexts refusals;
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(otp ? 6 : 3);
  kerno::NYIT(Value(0), "befizet");
  db::DBSETORDER(2);
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(kInvoicesByPerson);
  if (db::SELECT("TERHTET") == 0) kerno::NYIT(Value(0), "terhtet", false, std::string("TERHTET"));
  DebitsAtBank atBank;
  db::DBSELECTAREA("OTP_VIT");
  postingAreas = {db::SELECT("ATORZS"), db::SELECT("OTP_VIT"), db::SELECT("SZLAFEJ"), db::SELECT("ELUTASIT")};
  shell::ScopeExit areasGo([] { postingAreas = {}; });
  const ReturnHead head = takenOverHead(otp);
  PostingRows rows;
  // The items go in batches that hold the tables, each batch a unit: a posting broken off
  // is undone back to its last whole batch and finished by the next one. Where another
  // workstation holds one of the tables, the item is a unit of its own, locking record by
  // record.
  journal::JournalUnit batch;
  batch.gather();
  batch.resumable();
  bool held = false, logHeld = false;
  int inBatch = 0, kept = 0, keptBack = 0;
  std::vector<long> posted;  // the batch's items, still on the return table
  const auto letGo = [&] {
    if (!held) return;
    held = false;
    // The lines first, then the writes they cover.
    batch.flush();
    charging::releaseTables(logHeld ? charging::TableAliases(kWrittenAndLog) : charging::TableAliases(kWritten));
  };
  const auto endBatch = [&] {
    dropPosted(batch, posted);
    letGo();
    // The batch's writes reach the disk before its unit is done: a sync that fails undoes
    // the batch, as any failed write does.
    charging::syncTables(std::exchange(logHeld, false) ? charging::TableAliases(kSyncedAndLog) : charging::TableAliases(kSynced));
    batch.done();
    // A gathering unit's closing line is on the disk only once a sync covers it; one that
    // fails withdraws it, and the batch is undone with the broken one. So the batch counts
    // among those that stand, and are told so, only once its line is synced.
    batch.flush();
    kept += inBatch;
    inBatch = 0;
  };
  try {
    // The batches' tables keep their marks set from one batch to the next: one wait for the
    // disk per table, not per batch (released before the undo below runs).
    db::MarksAcrossUnits across;
    // Broken off by an error, the posting lets the tables go (the unit stays open: the
    // next billing task undoes it); a write that fails again leaves it to the undo.
    shell::ScopeExit release([&] {
      try {
        letGo();
      } catch (const platform::RuntimeError&) {
      }
    });
    // The posting's event line is a write of its last unit: the batch (or the item's unit of
    // its own) that books the return's last item ends only after the walk, with the line in
    // it, so that a posting done has its line once and one broken off has none (its repeat,
    // which books the rest, writes it).
    std::optional<journal::JournalUnit> single;
    const auto endSingle = [&] {
      if (!single) return;
      single->done();
      single.reset();
      ++kept;
    };
    for (db::DBGOTOP(); !db::DBEOF(); selectArea(postingAreas.item, "OTP_VIT"), db::DBSKIP()) {
      if ((held && inBatch >= postingBatchItems()) || single) {
        if (held) endBatch();
        endSingle();
        selectArea(postingAreas.item, "OTP_VIT");  // the item the walk stands on
      }
      if (!held && (held = charging::holdTables(kWritten, kAppended))) batch.begin("bank");
      if (held) {
        if (!postItem(batch, otp, atBank, head, refusals, rows, &posted)) ++keptBack;
        ++inBatch;
      } else {
        single.emplace().begin("bank");
        if (!postItem(*single, otp, atBank, head, refusals, rows)) ++keptBack;
      }
    }
    // The last unit settles its marks at its own commit, as a posting of one unit does.
    across.end();
    if (held) {
      // The last batch holds the event log with its tables where it can (the log opened
      // here, one try at its lock): the line's record goes out with the batch's writes,
      // after the lines that go to the disk with the batch's, and is synced with its tables,
      // where its own lines each waited for a sync of the journal and its close for its own.
      bool ownLog = false;
      if (db::SELECT("ESEMENY") == 0) {
        const int back = db::SELECT();
        ownLog = kerno::NYIT(Value(0), "esemeny", false, std::string("ESEMENY"), false) && db::SELECT("ESEMENY") != 0;
        logHeld = ownLog && charging::holdAlso("ESEMENY");
        db::DBSELECTAREA(back);
      }
      batch.event("A", kPostingEvent, ownLog, logHeld);
      endBatch();
      if (ownLog) {
        const int back = db::SELECT();
        db::DBSELECTAREA(std::string_view("ESEMENY"));
        db::DBCLOSEAREA();
        db::DBSELECTAREA(back);
      }
    } else if (single) {
      single->event("A", kPostingEvent);
      endSingle();
    }
    batch.close();
    selectArea(postingAreas.item, "OTP_VIT");
    // Items that could not be booked yet stay for the next posting.
    if (keptBack == 0) db::DBZAP();
    else db::DBPACK();
    // Closed here, so that a last write or sync that fails is told as any other.
    for (const char* alias : {"OTP_VIT", "SZLAFEJ", "BEFIZET", "TERHTET", "ATORZS", "OTPHIBK", "ELUTASIT"}) {
      db::DBSELECTAREA(alias);
      db::DBCLOSEAREA();
    }
  } catch (const platform::RuntimeError& e) {
    const auto failed = journal::failedWrite(e);
    if (!failed) throw;
    batch.abandon();
    const bool undone = journal::undoAfterFailedWrite();
    const std::string text = postingFailed(*failed, undone, kept);
    if (failure) *failure = text;
    else kerno::HIBAUZ(text);
    return {};
  }
  return rows;
}

std::string keptBackText(const PostingRows& rows) {
  int n = 0;
  for (const PostingRow& r : rows) n += r.remark.starts_with(kKeptBack) ? 1 : 0;
  if (n == 0) return {};
  return std::to_string(n) + " beszedett terhelést nem építettem be, mert a számlája még nincs kinyomtatva, ezek a " +
         "visszaigazolásban maradtak (a listán: \"" + kKeptBack + "\").\r\rTeendő: " + kMenuInvoices +
         " menüpont, majd újra a \"Visszaigazolt terhelések beépítése\" menüpont";
}

int& postingBatchItems() {
  static int items = 20000;
  return items;
}

std::function<void()>& onInvoiceChosen() {
  static std::function<void()> hook;
  return hook;
}

void OTPEPIT() {
  if (shell::MENUTILT()) return;
  if (upkeep::VEDO()) {
    kerno::NYIT(Value(0), otpFormat() ? "otp_vit" : "gir_vit", true, std::string("OTP_VIT"));
    db::DBGOTOP();
    const bool empty = db::DBEOF();
    db::DBCLOSEAREA();
    if (empty)
      kerno::HIBAUZ("Nem volt visszaigazolás átvétele!");
    else if (kerno::DONTES("Indulhat a beépítés", std::nullopt, false)) {
      const PostingListHead head = postingListHead();
      std::string failed;
      const auto rows = postConfirmedDebits(&failed);
      if (failed.empty()) {
        printPostingList(head, rows);
        if (const std::string waiting = keptBackText(rows); !waiting.empty()) kerno::MYMSGBOX(waiting);
        if (const std::string settle = unmatchedText(rows, head.file); !settle.empty()) kerno::MYMSGBOX(settle);
      } else {
        kerno::HIBAUZ(failed);
      }
    }
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::bank
