#include "app/common/balances.h"

#include <cmath>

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

}  // namespace

void recomputePersonBalances(const std::function<void(long)>& step) {
  long n = 1;
  for (db::DBSELECTAREA("ATORZS"); !db::DBEOF(); db::DBSELECTAREA("ATORZS"), db::DBSKIP(1), ++n) {
    if (step) step(n);
    const std::string person = db::fieldGetByName("KOD").textOr();
    const Totals invoiced = sumFor("SZLAFEJ", "EKAZON", "ESZOSSZ", person, [] {
      const int status = static_cast<int>(db::fieldGetByName("EJEL").numOr(0));
      return status != 8 && status != 3;
    });
    const Totals paid = sumFor("BEFIZET", "BPART", "BOSSZ", person, [] { return true; });
    db::DBSELECTAREA("ATORZS");
    // A person whose totals agree with the records is not written: the recount rewrites only
    // what drifted, so that a break leaves nothing but persons as they were or as counted.
    const auto same = [](const char* field, double v) {
      return std::abs(db::fieldGetByName(field).numOr(0) - v) < 0.005;
    };
    if (same("PASZKI", invoiced.amount) && same("PASZBE", paid.amount) && same("PADBKI", invoiced.count) &&
        same("PADBBE", paid.count))
      continue;
    kerno::REC_LOCK();
    db::fieldPutByName("PASZKI", Value(invoiced.amount));
    db::fieldPutByName("PASZBE", Value(paid.amount));
    db::fieldPutByName("PADBKI", Value(invoiced.count));
    db::fieldPutByName("PADBBE", Value(paid.count));
    db::DBCOMMIT();
    db::DBUNLOCK();
  }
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
    recomputePersonBalances([&bar](long n) { bar.halad(n); });
    bar.bezar();
    kerno::MYMSGBOX("Az átszámolás elkészült!", std::string("Vége"), {}, std::nullopt, kerno::icon::Information);
    shell::ESEMIR("Partner egyenleg újraszámolása", "A");
  }
  shell::MENUIR();
  db::DBCLOSEALL();
}

}  // namespace dorvanw
