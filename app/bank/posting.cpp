#include "app/bank/posting.h"

#include <functional>

#include "app/bank/debitstate.h"
#include "app/bank/otpcnev.h"
#include "app/bank/postinglist.h"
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
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::bank {

namespace db = platform::db;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }
double num(const char* field) { return db::fieldGetByName(field).numOr(0); }
void put(const char* field, const Value& v) { db::fieldPutByName(field, v); }

// What one return item says, read from the current row of the return table.
struct Item {
  platform::Date booked;
  double amount = 0;
  std::string key, code, site, group;
  bool rejected = false;
};

Item readItem(bool otp) {
  Item i;
  if (otp) {
    i.booked = platform::STOD(text("OT8A"));
    i.amount = num("OT3");
    i.key = text("OT7") + text("OT6");
    i.rejected = num("OT11") != 1;
    i.code = platform::STRZERO(num("OT12"), 2);
    i.site = "  ";
    i.group = "   ";
  } else {
    i.booked = platform::STOD(text("TNAP"));
    i.amount = platform::VAL(text("TFT")).numOr(0);
    i.key = platform::ALLTRIM(text("TAZON"));
    i.rejected = text("HIBAK") != "00";
    i.code = text("HIBAK");
    i.site = text("TELEPH");
    i.group = text("IKOD");
  }
  return i;
}

PostingRow personRow(bool found, const Item& i, const std::string& remark) {
  db::DBSELECTAREA("ATORZS");
  return {found ? text("KOD") : std::string(), found ? text("NEV") : std::string(),
          found ? platform::TRANSFORM(db::fieldGetByName("INKASZ"), "@R 99999999-99999999-99999999") : std::string(),
          i.amount, remark, i.site, i.group};
}

void copyRejected(journal::JournalUnit& unit, bool otp, bool found, const std::string& reason) {
  db::DBSELECTAREA("OTP_VIT");
  std::vector<std::pair<std::string, Value>> values;
  for (const char* f : otp ? std::vector<const char*>{"OT1", "OT2", "OT3", "OT3A", "OT4", "OT5", "OT6", "OT7", "OT8A",
                                                     "OT12", "OT14", "ODAT", "ODB", "OFT"}
                           : std::vector<const char*>{"TTIP", "TSOR", "TFT", "TNAP", "HIBAK", "TMAS1", "TMAS2",
                                                      "TMAS3", "TAZON", "TNEV"})
    values.emplace_back(f, db::fieldGetByName(f));
  db::DBSELECTAREA("ATORZS");
  const std::string name = found ? text("NEV") : std::string();
  db::DBSELECTAREA("ELUTASIT");
  unit.appendRecord();
  for (const auto& [f, v] : values) put(f.c_str(), v);
  if (otp) {
    put("OT8", Value(name));
    put("OT11", Value(0));
    put("OT13", Value(platform::LEFT(reason, 21)));
  } else {
    put("TMAS4", Value(reason));
  }
  unit.store();
  db::DBUNLOCK();
}

// The invoice headers by person, year and number: a person's own invoices of the year lie
// together, however many persons their addressee pays for.
constexpr int kInvoicesByPerson = 6;

// Why the invoice szlafej stands on, read again under its lock, no longer takes the item
// ("" when it does): another workstation paid or cancelled it since the walk read it.
std::string changedMeanwhile(const std::string& addressee, double amount) {
  const int ejel = static_cast<int>(num("EJEL"));
  if (ejel == invoices::status::Issued && text("EPART") == addressee && num("ESZOSSZ") == amount) return {};
  if (ejel == invoices::status::Paid || ejel == invoices::status::CorrectingPaid) return "közben kifizették";
  if (ejel == invoices::status::Cancelled) return "közben sztornózták";
  return "közben megváltozott";
}

// What became of an executed item.
enum class Outcome { Booked, Kept, NotFound };

// The invoice the item pays, found by the walk over the person's invoices of the year.
struct Payee {
  long record = 0;
  // The amount is added to what is paid: a covered invoice's rest, or the debit of a
  // cancelled invoice paying its replacement or standing as the person's credit.
  bool adds = false;
  // The cancelled invoice whose debit came back (0: the item was the payee's own).
  long cancelled = 0;
  // The payee replaces the cancelled invoice and its item has not gone to the bank yet: it
  // is marked covered by the amount, so the next file sends it only the rest.
  bool coversNow = false;
  std::string remark = "OK";
};

// The person's first invoice of the year (key: EKAZON + EPER) that `fits`, with its name;
// the selected record stays where it was.
long firstInvoiceOf(const std::string& key, const std::function<bool(int ejel)>& fits, std::string& name) {
  const shell::SelectedAreaGuard back;
  const long here = db::RECNO();
  long found = 0;
  db::DBSEEK(Value(key));
  for (; !db::DBEOF() && text("EKAZON") + text("EPER") == key; db::DBSKIP())
    if (fits(static_cast<int>(num("EJEL")))) {
      found = db::RECNO();
      name = invoiceName();
      break;
    }
  db::DBGOTO(here);
  return found;
}

// The person's first invoice whose debit a cancelled invoice's debit at the bank covers.
long coveredInvoice(const std::string& key, std::string& name) {
  return firstInvoiceOf(
      key,
      [](int ejel) {
        return debitState() == debit::Covered &&
               (ejel == invoices::status::Prepared || ejel == invoices::status::Issued || ejel == invoices::status::Paid);
      },
      name);
}

// The person's first direct-debit invoice made after the cancelled one (number) that waits
// for a debit not sent yet: the replacement whose item the next file would send whole.
long waitingReplacement(const std::string& key, const std::string& addressee, double after, std::string& name) {
  return firstInvoiceOf(
      key,
      [&](int ejel) {
        return num("ESZLASZ") > after && text("EPART") == addressee && text("EFM") == "2" && num("EFOSSZ") == 0 &&
               debitState() == debit::None && (ejel == invoices::status::Prepared || ejel == invoices::status::Issued);
      },
      name);
}

// Books the item on the person's first unpaid invoice of that total in the year, of the
// addressee. The debit of a cancelled invoice that was at the bank pays the invoice that
// replaced it, or stands on the cancelled invoice as the person's credit. An item whose
// invoice is not printed yet is kept (Kept, the reason in changed) for a later posting.
// An invoice that another workstation paid or cancelled between the walk's reading and its
// lock is passed over, its reason in changed.
Outcome bookPayment(journal::JournalUnit& unit, const Item& i, const std::string& addressee, const std::string& year,
                    std::vector<PostingRow>& rows, std::string& changed) {
  db::DBSELECTAREA("ATORZS");
  const std::string person = text("KOD");
  const std::string name = text("NEV");
  db::DBSELECTAREA("SZLAFEJ");
  const std::string key = person + year;
  db::DBSEEK(Value(key));
  for (; !db::DBEOF() && text("EKAZON") + text("EPER") == key; db::DBSKIP()) {
    // The invoice paid is the person's own: an addressee pays for several persons.
    if (text("EPART") != addressee) continue;
    const int ejel = static_cast<int>(num("EJEL"));
    const char state = debitState();
    const double total = num("ESZOSSZ");
    const bool own = state == debit::Covered ? i.amount > 0 && total - coveredPart() == i.amount : total == i.amount;
    Payee payee;
    if (own && ejel == invoices::status::Prepared) {
      changed = "a számla még nincs kinyomtatva (" + invoiceName() + ")";
      return Outcome::Kept;
    }
    if (own && ejel == invoices::status::Issued) {
      payee.record = db::RECNO();
      payee.adds = state == debit::Covered;
    } else if (ejel == invoices::status::Cancelled && total == i.amount &&
               (state == debit::AtBank || state == debit::Replaced)) {
      const std::string cancelled = invoiceName();
      payee.cancelled = db::RECNO();
      payee.adds = true;
      std::string replacement;
      payee.record = coveredInvoice(key, replacement);
      if (payee.record == 0) {
        payee.record = waitingReplacement(key, addressee, num("ESZLASZ"), replacement);
        payee.coversNow = payee.record != 0;
      }
      if (payee.record != 0) {
        db::DBGOTO(payee.record);
        if (num("EJEL") == invoices::status::Prepared) {
          changed = "a sztornózott " + cancelled + " helyett: a " + replacement + " számla még nincs kinyomtatva";
          return Outcome::Kept;
        }
        payee.remark = "OK, a sztornózott " + cancelled + " helyett a " + replacement + " számlára";
      } else {
        payee.record = payee.cancelled;
        payee.remark = "OK, sztornózott " + cancelled + ": a személy egyenlegén";
      }
    } else {
      continue;
    }
    db::DBGOTO(payee.record);
    if (onInvoiceChosen()) onInvoiceChosen()();
    // Locked, the invoice is read as it is now, and stays so until the payment is on it.
    kerno::REC_LOCK();
    const auto refuses = [&]() -> std::string {
      const int now = static_cast<int>(num("EJEL"));
      const bool covered = debitState() == debit::Covered;
      if (payee.cancelled == 0 && !payee.adds) return changedMeanwhile(addressee, i.amount);
      if (payee.cancelled == 0) return now == invoices::status::Issued && covered ? "" : "közben megváltozott";
      if (payee.record == payee.cancelled) return now == invoices::status::Cancelled ? "" : "közben megváltozott";
      if (payee.coversNow)
        return now == invoices::status::Issued && debitState() == debit::None && num("EFOSSZ") == 0
                   ? ""
                   : "közben megváltozott";
      return covered && (now == invoices::status::Issued || now == invoices::status::Paid) ? "" : "közben megváltozott";
    };
    if (const std::string why = refuses(); !why.empty()) {
      db::DBRUNLOCK(db::RECNO());
      if (changed.empty()) changed = why;
      db::DBGOTO(payee.cancelled != 0 ? payee.cancelled : payee.record);
      continue;
    }
    // Where the debit came back from, it is back: the paid invoice's own debit is marked
    // with the payment, a cancelled invoice's after it.
    const Value back(std::string(1, debit::Collected));
    const Value credit(std::string(1, debit::Credit));
    const bool ownDebit = payee.cancelled == 0 && debitState() != debit::Covered;
    payments::Payment p{.number = num("ESZLASZ"), .year = text("EPER"), .person = person, .addressee = addressee,
                        .name = name, .date = i.booked, .amount = i.amount, .type = payments::type::Transfer, .extra = {},
                        .paidWhenCovered = true, .replacesPaid = !payee.adds};
    if (ownDebit) p.invoiceExtra = {{"EFELAD", back}};
    // With no replacement yet, the money stays on the cancelled invoice for the one to come.
    if (payee.record == payee.cancelled) p.invoiceExtra = {{"EFELAD", credit}};
    if (payee.coversNow)
      p.invoiceExtra = {{"EFELAD", Value(std::string(1, debit::Covered))}, {"EPAROS", Value(i.amount)}};
    rows.push_back(personRow(true, i, payee.remark));
    payments::postPayment(p, nullptr, &unit);
    // The payment looked the invoice up by its number; the walk goes by person.
    db::DBSELECTAREA("SZLAFEJ");
    db::DBSETORDER(kInvoicesByPerson);
    if (payee.cancelled != 0 && payee.record != payee.cancelled) {
      db::DBGOTO(payee.cancelled);
      unit.changeRecord([back] { db::fieldPutByName("EFELAD", back); });
    }
    db::DBGOTO(payee.cancelled != 0 ? payee.cancelled : payee.record);
    return Outcome::Booked;
  }
  return Outcome::NotFound;
}

// A refused debit is no longer at the bank: the invoice's mark goes, so a storno does not
// wait for it, and a sending again marks it anew. The debit of a cancelled invoice keeps its
// mark: sent again and collected, it still pays the replacement.
void markRefused(journal::JournalUnit& unit, const Item& i, const std::string& addressee, const std::string& year) {
  db::DBSELECTAREA("ATORZS");
  const std::string key = text("KOD") + year;
  db::DBSELECTAREA("SZLAFEJ");
  db::DBSEEK(Value(key));
  for (; !db::DBEOF() && text("EKAZON") + text("EPER") == key; db::DBSKIP()) {
    const int ejel = static_cast<int>(num("EJEL"));
    if (text("EPART") == addressee && debitState() == debit::AtBank && num("ESZOSSZ") == i.amount &&
        (ejel == invoices::status::Prepared || ejel == invoices::status::Issued)) {
      unit.changeRecord([] { db::fieldPutByName("EFELAD", Value(std::string(1, debit::None))); });
      return;
    }
  }
}

// Posts the item the return table stands on as writes of the unit, and takes it off the
// return table; false when it stays there for a later posting. In a batch (posted given) its
// record number goes on the list instead, for dropPosted.
bool postItem(journal::JournalUnit& unit, bool otp, const std::string& year, std::vector<PostingRow>& rows,
              std::vector<long>* posted = nullptr) {
  const Item i = readItem(otp);
  const long recno = db::RECNO();
  db::DBSELECTAREA("ATORZS");
  const bool found = db::DBSEEK(Value(i.key)) && !db::DBEOF();
  const std::string addressee = found ? text("SKOD") : std::string(5, ' ');
  if (i.rejected) {
    db::DBSELECTAREA("OTPHIBK");
    std::string reason = db::DBSEEK(Value(i.code)) ? platform::TRIM(text("SESZOV")) : std::string();
    if (reason.empty()) reason = "elutasítva";
    copyRejected(unit, otp, found, reason);
    rows.push_back(personRow(found, i, reason));
    if (found) markRefused(unit, i, addressee, year);
  } else if (std::string changed; found) {
    const Outcome o = bookPayment(unit, i, addressee, year, rows, changed);
    if (o == Outcome::Kept) {
      // Nothing booked: the item stays in the return table for the next posting.
      rows.push_back(personRow(found, i, std::string(kKeptBack) + changed));
      db::DBSELECTAREA("OTP_VIT");
      db::DBGOTO(recno);
      return false;
    }
    if (o == Outcome::NotFound) {
      rows.push_back(personRow(found, i, changed.empty() ? "nem találom v. már beépítve" : changed));
      rows.push_back({" ", addressee + year, " ", 0, " ", " ", " "});
    }
  } else {
    rows.push_back(personRow(found, i, "nem találom v. már beépítve"));
    rows.push_back({" ", addressee + year, " ", 0, " ", " ", " "});
  }
  db::DBSELECTAREA("OTP_VIT");
  db::DBGOTO(recno);
  if (posted) posted->push_back(recno);
  else unit.changeRecord([] { db::DBDELETE(); });
  return true;
}

// Takes a batch's items off the return table (which the posting has alone, and whose
// deletions reach the file at once): their lines first, synced once with the rest of the
// batch's, then the deletions, instead of a sync before each item's.
void dropPosted(journal::JournalUnit& unit, std::vector<long>& posted) {
  if (posted.empty()) return;
  db::DBSELECTAREA("OTP_VIT");
  const long at = db::RECNO();
  for (const long r : posted) {
    db::DBGOTO(r);
    kerno::REC_LOCK();
    unit.before();
    unit.after(true);
  }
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
// writes kept in this process and written together when the batch lets the tables go.
constexpr const char* kWritten[] = {"ELUTASIT", "BEFIZET", "SZLAFEJ", "ATORZS"};
constexpr int kBatchItems = 200;
// Records kept back before a batch ends early, far below what a table keeps back before
// it writes on its own, which must not happen before the journal lines are out.
constexpr std::size_t kBatchBytes = 512 * 1024;

// What the user reads when a write of the posting failed: what stays and what to do.
std::string postingFailed(const journal::FailedWrite& failed, bool undone, int kept) {
  std::string text = "A beépítés megszakadt: " + journal::failedWriteCause(failed) + ".\r\r";
  if (!undone)
    text += "A megkezdett lépést nem sikerült visszavonni: a következő beépítés vagy a program következő indítása "
            "vonja vissza.";
  else if (kept > 0)
    text += "A megkezdett lépést visszavontam; az eddig beépített " + std::to_string(kept) + " tétel megmaradt.";
  else
    text += "Semmit nem építettem be: a megkezdett lépéseket visszavontam.";
  return text + "\r\r" + journal::failedWriteRemedy(failed) +
         " indítsa újra a \"Visszaigazolt terhelések beépítése\" menüpontot" +
         (kept > 0 || !undone ? ": az a hátralévő tételeket építi be." : ".");
}

}  // namespace

std::vector<PostingRow> postConfirmedDebits(std::string* failure) {
  if (journal::undoBrokenUnits()) kerno::MYMSGBOX(kPostingResumed);
  const bool otp = otpFormat();
  const std::string year = platform::memvarGet("ctargyev").value_or(Value("")).textOr();
  kerno::NYIT(Value(0), otp ? "elutasit" : "elutgiro", std::nullopt, std::string("ELUTASIT"));
  kerno::NYIT(Value(0), otp ? "otphibk" : "gir_hibk", std::nullopt, std::string("OTPHIBK"));
  kerno::NYIT(Value(0), "atorzs");
  db::DBSETORDER(otp ? 6 : 3);
  kerno::NYIT(Value(0), "befizet");
  db::DBSETORDER(2);
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(kInvoicesByPerson);
  kerno::NYIT(Value(0), otp ? "otp_vit" : "gir_vit", true, std::string("OTP_VIT"));
  std::vector<PostingRow> rows;
  // The items go in batches that hold the tables, each batch a unit: a posting broken off
  // is undone back to its last whole batch and finished by the next one. Where another
  // workstation holds one of the tables, the item is a unit of its own, locking record by
  // record.
  journal::JournalUnit batch;
  batch.gather();
  bool held = false;
  int inBatch = 0, kept = 0, keptBack = 0;
  std::vector<long> posted;  // the batch's items, still on the return table
  const auto letGo = [&] {
    if (!held) return;
    held = false;
    // The lines first, then the writes they cover.
    batch.flush();
    charging::releaseTables(kWritten);
  };
  const auto endBatch = [&] {
    dropPosted(batch, posted);
    letGo();
    // The batch's writes reach the disk before its unit is done: a sync that fails undoes
    // the batch, as any failed write does.
    charging::syncTables(kWritten);
    batch.done();
    kept += inBatch;
    inBatch = 0;
  };
  try {
    // Broken off by an error, the posting lets the tables go (the unit stays open: the
    // next billing task undoes it); a write that fails again leaves it to the undo.
    shell::ScopeExit release([&] {
      try {
        letGo();
      } catch (const platform::RuntimeError&) {
      }
    });
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("OTP_VIT"), db::DBSKIP()) {
      if (!held && (held = charging::holdTables(kWritten))) batch.begin("bank");
      if (held) {
        if (!postItem(batch, otp, year, rows, &posted)) ++keptBack;
        ++inBatch;
        if (inBatch >= kBatchItems || charging::keptBytes(kWritten) > kBatchBytes) endBatch();
      } else {
        journal::JournalUnit unit;
        unit.begin("bank");
        if (!postItem(unit, otp, year, rows)) ++keptBack;
        unit.done();
        ++kept;
      }
    }
    if (held) endBatch();
    batch.close();
    db::DBSELECTAREA("OTP_VIT");
    // Items that could not be booked yet stay for the next posting.
    if (keptBack == 0) db::DBZAP();
    else db::DBPACK();
    shell::EESEMIR(std::string("A"), std::string("Banki terhelések beépítése"));
    // Closed here, so that a last write or sync that fails is told as any other.
    for (const char* alias : {"OTP_VIT", "SZLAFEJ", "BEFIZET", "ATORZS", "OTPHIBK", "ELUTASIT"}) {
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

std::string keptBackText(const std::vector<PostingRow>& rows) {
  int n = 0;
  for (const PostingRow& r : rows) n += r.remark.starts_with(kKeptBack) ? 1 : 0;
  if (n == 0) return {};
  return std::to_string(n) + " beszedett terhelést nem építettem be, mert a számlája még nincs kinyomtatva, ezek a " +
         "visszaigazolásban maradtak (a listán: \"" + kKeptBack + "\").\r\rTeendő: " + kMenuInvoices +
         " menüpont, majd újra a \"Visszaigazolt terhelések beépítése\" menüpont";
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
      } else {
        kerno::HIBAUZ(failed);
      }
    }
  }
  db::DBCLOSEALL();
  shell::MENUIR();
}

}  // namespace dorvanw::bank
