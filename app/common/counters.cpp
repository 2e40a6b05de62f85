/*
 * Draws numbers from the counters in paramet, works out invoice dates with the bank-day calendar,
 * and derives small values from table records for invoicing and order screens. SOR_ADO keeps lock,
 * check, callback, write and unlock in one fixed order. INDI5 and REV_HIBA read whatever record is
 * current in the selected area, and registration makes them callable by name from evaluated texts.
 */
#include "app/common/counters.h"

#include "app/common/calendar.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/eval.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"

namespace dorvanw {

namespace db = platform::db;
using platform::Date;
using platform::Value;

std::optional<double> SOR_ADO(int kind, bool sync, const std::function<void(double)>& taking) {
  shell::SelectedAreaGuard back;
  shell::UseTable paramet("paramet");
  kerno::REC_LOCK();  // locking reads the record again from the shared file
  std::optional<double> out;
  const char* field = kind == 1 ? "CUTELO" : kind == 2 ? "CUTSZLA" : nullptr;
  if (field) {
    // A counter that is no number gives no number: its leading digits would hand out one
    // that was given already.
    const auto& area = db::Workspace::current().currentArea();
    if (const std::string fault = area.valueFault(area.fieldPos(field)); !fault.empty()) {
      // Unlocked before the failure is raised, so that a refused draw does not keep the record
      // from other stations.
      db::DBUNLOCK();
      db::fail(platform::gen::OpenError, db::kDamagedTable + fault, area.path());
    }
    // (The counters' names are fixed: their fields are found once per opening.)
    const double next = db::fieldGetFixed(field).numOr(0) + 1;
    // With 41 in the field, taking receives 42 while the record still holds 41; an exception from
    // it therefore uses up no number.
    if (taking) {
      try {
        taking(next);
      } catch (...) {
        db::DBUNLOCK();
        throw;
      }
    }
    db::fieldPutFixed(field, Value(next));
    // Read back from the field, so the caller gets the number the record really holds.
    out = db::fieldGetFixed(field).numOr(0);
  }
  if (sync) db::DBCOMMIT();
  db::DBUNLOCK();
  return out;
}

bool SZAMLA_DAT(Date invoiceDate, Date& completion, Date& due, const std::string& paymentMode, bool force) {
  if (invoiceDate.isEmpty()) {
    kerno::HIBAUZ("Nem lehet üres a bizonylat dátuma");
    return false;
  }
  const int bankDays = static_cast<int>(shell::JIXSEEK("fizmod", Value(paymentMode), "banknap").numOr(0));
  Date candidate = platform::DATE();
  if (bankDays == 0) {
    due = invoiceDate;
    candidate = invoiceDate;
  }
  Date b_ig = invoiceDate;
  // The start day counts, so 1 bank day from an invoice date that is itself a bank day gives that
  // same date. The result goes into b_ig first because a calendar that ends too early empties it,
  // and due must then stay as it was.
  const bool ok = KER_BNAP(bankDays, invoiceDate, b_ig);
  if (ok) due = b_ig;
  // Filled even when the due date could not be found.
  if (force || completion.isEmpty()) completion = candidate;
  return ok;
}

std::string SORADO(const Value&, const Value&) {
  shell::SelectedAreaGuard back;
  shell::UseTable afa("afa", true);
  const int oldOrder = db::DBSETORDER(1);
  db::DBGOBOTTOM();
  std::string out = "1";
  // Works on the first character's code: a last code "3" gives "4", "A" gives "B".
  if (!db::DBEOF()) out = platform::CHR(platform::ASC(db::fieldGetByName("KOD").textOr()) + 1);
  db::DBSETORDER(oldOrder);
  return out;
}

int S_TETELIRO(std::size_t index, const Value& rows, InvoiceTally& tally) {
  // Index 0 has to be refused before the subtraction below, which would wrap round on an unsigned
  // number.
  if (!rows.isArray() || index < 1 || index > rows.items().size()) return 0;
  const Value& row = rows.items()[index - 1];
  if (!row.isArray() || row.items().size() < 4) return 0;
  const double amount = row.items()[3].numOr(0);
  // A negative amount counts as a line too and lowers the total.
  if (amount != 0) {
    ++tally.wtetsor;
    tally.wbrutto += amount;
  }
  return 0;
}

std::string INDI5() {
  const std::string mode = db::fieldGetByName("FKOD").textOr();
  if (mode == "3") return "C";
  if (mode == "2") return "X";
  if (mode == "4") return "J";
  return " ";
}

bool REV_HIBA() {
  static const char* allowed[] = {" R", " T", " E", " U", " V"};
  const std::string rev = db::fieldGetByName("REV").textOr();
  // Position decides: "R E  " passes, while "TR" fails at once because only R or a blank may stand
  // first.
  for (int i = 0; i < 5; ++i) {
    const std::string c = platform::SUBSTR(rev, i + 1, 1);
    // A missing character (a shorter value) counts as a blank.
    if (!c.empty() && std::string(allowed[i]).find(c) == std::string::npos) return true;
  }
  return false;
}

std::string FODB(const std::string& group) {
  shell::SelectedAreaGuard back;
  shell::UseTable persons("atorzs", true);
  // Order 2 is set only on a table opened here; an area the caller had open keeps its own order.
  if (persons.opened()) db::DBSETORDER(2);
  long count = 0;
  // The group's persons stand together in this order, so the first other IKOD ends the count;
  // deleted ones are passed over without ending it. 37 persons give " (  37 fő)".
  for (shell::seekKey(Value(group)); !db::DBEOF() && db::fieldGetByName("IKOD").textOr() == group; db::DBSKIP(1)) {
    if (db::fieldGetByName("TOROLT").textOr() != "*") ++count;
  }
  return " (" + platform::PADL(std::to_string(count), 4) + " fő)";
}

void registerCounterFunctions() {
  using platform::Args;
  platform::registerFunction("INDI5", 0, 0, 'C', true, [](const Args&) { return Value(INDI5()); });
  platform::registerFunction("REV_HIBA", 0, 0, 'L', true, [](const Args&) { return Value(REV_HIBA()); });
}

}  // namespace dorvanw
