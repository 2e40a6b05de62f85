#include "app/common/balances.h"

#include <cmath>
#include <optional>
#include <utility>

#include "app/charging/tablehold.h"
#include "app/journal/journalunit.h"
#include "app/shell/lookups.h"
#include "app/shell/menutask.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/csikbox.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw {

namespace db = platform::db;
using platform::Value;

namespace {

// The recount's unit in the journal.
constexpr const char* kRecountTask = "egyenleg";

// The yes/no question with No as the default (the makers' decision box, "Kérem döntsön!").
bool askNoByDefault(const std::string& text) {
  return kerno::DONTES(text, std::nullopt, false);
}

struct Totals {
  double amount = 0;
  long count = 0;
};

// Sums an amount field over the rows of one person in the selected area (seek by person).
template <class Counted>
Totals sumFor(const char* alias, const char* personField, const char* amountField, const std::string& person,
              Counted counted) {
  Totals t;
  db::DBSELECTAREA(alias);
  for (shell::seekKey(Value(person)); !db::DBEOF() && db::fieldGetByName(personField).textOr() == person;
       db::DBSKIP(1)) {
    if (!counted()) continue;
    t.amount += db::fieldGetByName(amountField).numOr(0);
    ++t.count;
  }
  return t;
}

// The totals of the person current in atorzs as the invoices and payments give them, where
// they drifted from what the person holds (none where they agree: the recount rewrites only
// what drifted). Leaves atorzs selected.
struct Counted {
  Totals invoiced, paid;
};
std::optional<Counted> drifted() {
  const std::string person = db::fieldGetByName("KOD").textOr();
  const Totals invoiced = sumFor("SZLAFEJ", "EKAZON", "ESZOSSZ", person, [] {
    const int status = static_cast<int>(db::fieldGetByName("EJEL").numOr(0));
    return status != 8 && status != 3;
  });
  const Totals paid = sumFor("BEFIZET", "BPART", "BOSSZ", person, [] { return true; });
  db::DBSELECTAREA("ATORZS");
  const auto same = [](const char* field, double v) { return std::abs(db::fieldGetByName(field).numOr(0) - v) < 0.005; };
  if (same("PASZKI", invoiced.amount) && same("PASZBE", paid.amount) && same("PADBKI", invoiced.count) &&
      same("PADBBE", paid.count))
    return std::nullopt;
  return Counted{invoiced, paid};
}

}  // namespace

void recomputePersonBalances(const std::function<void(long)>& step, const std::string& event) {
  db::DBSELECTAREA("ATORZS");
  // Where no person drifted and no event line is asked for, nothing is written, not even a
  // unit's lines: the clean-up of old orders recounts after its own work, which a full disk
  // then must not be told as failed for.
  if (event.empty()) {
    const long from = db::RECNO();
    bool any = false;
    for (; !any && !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1)) any = drifted().has_value();
    if (!any) return;
    db::DBSELECTAREA("ATORZS");
    db::DBGOTO(from);
  }
  // Every person's totals and the task's event line are one unit over the persons' table held:
  // another workstation reads the totals as they were until the whole recount is on the disk,
  // and a break anywhere (a kill, a power cut, a failed write) leaves them all as they were,
  // never some recounted and the rest not, to be listed or printed before the repeat.
  static const char* const kWritten[] = {"ATORZS"};
  charging::writeHeldInUnit(kRecountTask, journal::unitFor({"Partner egyenleg újraszámolása", ""}), kWritten,
                            [&](journal::JournalUnit& unit) {
    long n = 1;
    for (db::DBSELECTAREA("ATORZS"); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1), ++n) {
      if (step) step(n);
      const auto counted = drifted();
      if (!counted) continue;
      // The totals are running sums: each goes in the journal as the change made to it, the
      // way a payment's does, which the undo takes back by its values.
      kerno::REC_LOCK();
      for (const auto& [field, v] : {std::pair<const char*, double>{"PASZKI", counted->invoiced.amount},
                                     {"PASZBE", counted->paid.amount},
                                     {"PADBKI", double(counted->invoiced.count)},
                                     {"PADBBE", double(counted->paid.count)}}) {
        const double was = db::fieldGetByName(field).numOr(0);
        if (v == was) continue;
        unit.sum(field, v - was);
        db::fieldPutByName(field, Value(v));
      }
      unit.store();
      db::DBUNLOCK();
    }
    if (!event.empty()) unit.event("A", event);
  });
}

void PEGYJAV() {
  if (shell::MENUTILT()) return;
  const bool go = askNoByDefault("Indulhat a partner egyenleg újraszámolása? ");
  kerno::NYIT(Value(0), "szlafej");
  db::DBSETORDER(6);
  kerno::NYIT(Value(0), "befizet");
  kerno::NYIT(Value(0), "atorzs");
  db::DBGOTOP();
  if (go) {
    kerno::CSIKBOX bar;
    bar.create();
    bar.indul(db::LASTREC(), std::string("Partner egyenleg újraszámolás %"));
    recomputePersonBalances([&bar](long n) { bar.halad(n); }, "Partner egyenleg újraszámolása");
    bar.bezar();
    kerno::MYMSGBOX("Az átszámolás elkészült!", std::string("Vége"), {}, std::nullopt, kerno::icon::Information);
  }
  shell::MENUIR();
  db::DBCLOSEALL();
}

}  // namespace dorvanw
