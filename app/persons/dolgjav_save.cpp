// Saving the person form by its mode. Adding takes its codes under the file lock of atorzs,
// so two workstations adding at once never store one code twice. Modifying keeps the dated
// history of the settings in archivt and recalculates the person's recorded day fees
// (igtorzs) and billing lines (inka); a finalised line first gets a saved copy in ment_ink,
// which the next charging run settles.
#include <algorithm>

#include "app/charging/tablehold.h"
#include "app/common/prices.h"
#include "app/journal/journalunit.h"
#include "app/persons/dolgjav.h"
#include "app/persons/felre.h"
#include "app/shell/lookups.h"
#include "app/shell/scopeguard.h"
#include "platform/core/memvar.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"
#include "proclib/table/recstamp.h"

namespace dorvanw::persons {

namespace db = platform::db;
using platform::Date;
using platform::ObjectPtr;
using platform::Value;

namespace {

std::string stored(const char* field) { return db::fieldGetByName(field).textOr(); }
double number(const char* field) { return db::fieldGetByName(field).numOr(0); }
void put(const char* field, const Value& v) { db::fieldPutByName(field, v); }

// Writes one record under its lock, released right after the write.
template <class F>
void lockedWrite(F write) {
  kerno::REC_LOCK();
  write();
  db::DBRUNLOCK(db::RECNO());
}

// The tasks of the person form that write more than one record, each in one unit of the journal:
// a break anywhere (a kill, a power cut, a failed write) is undone whole by the next start.
constexpr const char* kModifyTask = "szemmod";
constexpr const char* kGroupAddTask = "szemcsop";
constexpr const char* kAddTask = "szemuj";
constexpr const char* kDeleteTask = "szemtorl";
// The tables a modify writes and holds (the event log apart, which opens its own).
constexpr const char* kModifyWritten[] = {"ATORZS", "ARCHIVT", "IGTORZS", "INKA", "MENT_INK", "BEFIZET"};

// A record appended to the selected area as a write of the unit, filled by fill.
template <class F>
void appendInUnit(journal::JournalUnit& unit, F fill) {
  unit.appendRecord();
  fill();
  unit.store();
  db::DBUNLOCK();
}

}  // namespace

void DOLGJAV::vege(bool ok) {
  if (!ok) {
    EndDialog();
    return;
  }
  if (mod != ModeDelete) {
    ObjectPtr failedField;
    if (!ellenor("0", &failedField)) {
      if (failedField) SetFocus(Value(failedField));
      return;
    }
    if (platform::ALLTRIM(text(inkasz)).empty() && text(fkod) == "2") {
      kerno::HIBAUZ("A számlaszámot kötelező kitölteni!", std::nullopt, self());
      SetFocus(Value(inkasz));
      return;
    }
  }
  db::DBSELECTAREA("ATORZS");
  bool saved = true;
  switch (mod) {
    case ModeAdd:
      saved = addOne();
      break;
    case ModeGroupAdd:
      saved = addGroup();
      break;
    case ModeDelete:
      deletePerson();
      break;
    case ModeModify:
      saved = modify();
      break;
    default:
      break;
  }
  db::DBSELECTAREA("ATORZS");
  db::DBUNLOCK();
  if (saved) EndDialog();
}

bool DOLGJAV::reserveCodes(int count, std::string& first) {
  // Held until the caller has appended its records and unlocks the table.
  kerno::FIL_LOCK();
  const int order = db::DBSETORDER(3);
  db::DBGOBOTTOM();
  const int highest = static_cast<int>(platform::VAL(stored("KOD")).numOr(0));
  db::DBSETORDER(order);
  const int shown = static_cast<int>(platform::VAL(task_.mszsz).numOr(0));
  const int start = std::max(shown, highest + 1);
  if (start + std::max(count, 1) - 1 > kLastPersonCode) {
    db::DBUNLOCK();
    kerno::HIBAUZ("Nincs több szabad azonosító!", std::nullopt, self());
    return false;
  }
  first = platform::STRZERO(start, 5);
  if (start != shown)
    kerno::MYMSGBOX("Az azonosító közben foglalt lett, az új azonosító: " + first, std::nullopt, self());
  return true;
}

// The fields an add stores from the form as they stand (the person's code and payer
// identifier are the caller's).
static void storeCommon(DOLGJAV& f) {
  put("IKOD", f.ikod->GetData());
  put("FKOD", f.fkod->GetData());
  put("TKOD", f.tkod->GetData());
  put("SKOD", f.skod->GetData());
  put("TOROLT", f.torolt->GetData());
  put("SKISZALL", Value(f.simakiszall->GetData()));
  put("GONDOZAS", Value(f.gondozas->GetData()));
  put("KISZALL", f.ebedki->GetData());
  put("INKASZ", f.inkasz->GetData());
  put("BIZKE", f.bizke->GetData());
  put("BIZEBED", f.bizebed->GetData());
}

// A new person's fee type given with a valid-from day stands from that day: it is kept as
// the person's first history row, so the order forms start the person there. Without a
// day nothing is written and the fee type stands from the beginning.
// unit: the unit the row is a write of (none: written on its own).
static void firstFeeTypeRow(const std::string& code, const std::string& feeType, Date from,
                            journal::JournalUnit* unit = nullptr) {
  if (from.isEmpty()) return;
  shell::SelectedAreaGuard back;
  shell::MYSELECT("archivt");
  const auto fill = [&] {
    put("KOD", Value(code));
    put("TMOD", Value(feeType));
    put("TIPUS", Value(kFeeType));
    put("ERV_TOL", Value(from));
  };
  if (unit) return appendInUnit(*unit, fill);
  kerno::ADD_REC();
  fill();
  db::DBUNLOCK();
}

bool DOLGJAV::addOne() {
  const std::string shown = task_.mszsz;
  std::string code;
  if (!reserveCodes(1, code)) return false;
  task_.mszsz = code;
  std::string payer = text(inkakod);
  // A payer identifier that was the code shown follows the code.
  if (platform::ALLTRIM(payer).empty() || platform::ALLTRIM(payer) == shown) payer = code;
  // The person, its fee type's first history row and the event line are one unit.
  journal::JournalUnit unit;
  unit.begin(kAddTask, journal::unitFor({platform::ALLTRIM(text(nev)), code}));
  unit.appendRecord();
  put("KOD", Value(code));
  put("NEV", nev->GetData());
  storeCommon(*this);
  put("INKAKOD", Value(payer));
  const std::string name = stored("NEV");
  unit.store();
  firstFeeTypeRow(code, text(tkod), date(erv_tol), &unit);
  unit.event(code, "Személy törzs új ember " + name);
  unit.done();
  db::DBUNLOCK();
  return true;
}

bool DOLGJAV::addGroup() {
  // The field keeps the count as the text typed.
  const Value typed = let->GetData();
  const int count = static_cast<int>(typed.isNumber() ? typed.num() : platform::VAL(typed.textOr()).numOr(0));
  std::string code = task_.mszsz;
  if (count > 0 && !reserveCodes(count, code)) return false;
  const std::string common = platform::ALLTRIM(text(nev));
  // The whole group of persons is one unit: added whole or not at all.
  journal::JournalUnit unit;
  unit.begin(kGroupAddTask, journal::unitFor({common + " (" + std::to_string(count) + " fő)", code}));
  for (int i = 1; i <= count; ++i) {
    unit.appendRecord();
    put("KOD", Value(code));
    put("NEV", Value(common + platform::ALLTRIM(platform::STR(i, 3))));
    storeCommon(*this);
    put("INKAKOD", inkakod->GetData());
    unit.store();
    firstFeeTypeRow(code, text(tkod), date(erv_tol), &unit);
    code = platform::STRZERO(platform::VAL(code).numOr(0) + 1, 5);
  }
  unit.event("A", "Csoprtos személy felvitel");
  unit.done();
  task_.mszsz = code;
  db::DBUNLOCK();
  return true;
}

void DOLGJAV::deletePerson() {
  const std::string code = task_.mszsz;
  // Held while the orders are looked at: an order save holds the person's record while it
  // writes the person's days, so no order comes in between the look and the deletion.
  kerno::REC_LOCK();
  if (stamp_.Deleted()) {
    db::DBUNLOCK();
    kerno::HIBAUZ(vexa2::kvRecordStamp::DeletedText(), std::nullopt, self());
    return;
  }
  if (shell::JIXSEEK("IGTORZS", Value(code), "Found()", 1).logicalOr(false)) {
    kerno::HIBAUZ("Mivel a dolgozónak van RENDELÉS adata ezért csak érvénytelenitem! (*) ", std::nullopt, self());
    lockedWrite([] { put("TOROLT", Value("*")); });
    return;
  }
  {
    // The event line and the deletion are one unit.
    journal::JournalUnit unit;
    unit.begin(kDeleteTask, journal::unitFor(journal::personFor(code)));
    unit.event(code, "Személy törlés " + stored("NEV"));
    unit.changeLocked([] { db::DBDELETE(); });
    unit.done();
    db::DBUNLOCK();
  }
  db::DBSKIP(1);
  // After the last person the chooser opens on the one before it, not on the end of the table.
  if (db::DBEOF()) db::DBGOBOTTOM();
  platform::setPub("pub_dolg", Value(db::DBEOF() ? 0.0 : static_cast<double>(db::RECNO())));
}

void DOLGJAV::takeStamp() {
  using Field = vexa2::kvRecordStamp::Field;
  auto into = [](const std::shared_ptr<vexa2::kvSLE>& c) { return [c](const Value& v) { c->SetData(v); }; };
  auto coded = [](const std::shared_ptr<vexa2::kvSLE>& c, const std::shared_ptr<vexa2::kvStatic>& name,
                  const char* table, const char* nameField) {
    return [=](const Value& v) {
      c->SetData(v);
      name->setCaption(shell::JIXSEEKTEXT(table, v, nameField, 1));
    };
  };
  auto choice = [](const std::shared_ptr<vexa2::kvComboBox>& c) { return [c](const Value& v) { c->SetData(v); }; };
  auto box = [](const std::shared_ptr<vexa2::kvCheckBox>& c) {
    return [c](const Value& v) { c->SetData(v.logicalOr(false)); };
  };
  stamp_ = vexa2::kvRecordStamp({
      Field{"NEV", "Neve", into(nev)},
      Field{"IKOD", "Étkezőcsoport", coded(ikod, s_ikod, "IGENYLO", "nev")},
      Field{"FKOD", "Fizetési mód", coded(fkod, s_fkod, "FIZMOD", "seszov")},
      Field{"TKOD", "Étkezés térítés tipusa", coded(tkod, s_tkod, "TERITES", "seszov")},
      Field{"SKOD", "Számla címzett", coded(skod, s_skod, "SZAMLA", "seszov")},
      Field{"TOROLT", "Érvénytelen", into(torolt)},
      Field{"GONDOZAS", "Gondozást igényel", box(gondozas)},
      Field{"SKISZALL", "Szállítási költség", box(simakiszall)},
      Field{"BIZKE", "Bizottsági kedvezmény", choice(bizke)},
      Field{"KISZALL", "Ebéd kiszállítás",
            [this](const Value& v) { ebedki->SetData(Value(deliveryChoice(v.textOr()))); }},
      Field{"BIZEBED", "Kiszállítás bizottsági kedvezménye", choice(bizebed)},
      Field{"INKASZ", "Számlaszám", into(inkasz)},
      Field{"INKAKOD", "Külső azonosító", into(inkakod)},
  });
  stamp_.Take();
}

bool DOLGJAV::modify() {
  const std::string code = task_.mszsz;
  // Another workstation may have changed or deleted the person since the form read it.
  switch (kerno::RECSTAMP_LOCK(stamp_, self())) {
    case vexa2::kvRecordStamp::Outcome::Write:
      break;
    case vexa2::kvRecordStamp::Outcome::Reread:
      return false;
    case vexa2::kvRecordStamp::Outcome::Deleted:
      return true;
  }
  std::string payer = text(inkakod);
  if (platform::ALLTRIM(payer).empty()) payer = code;
  const std::string oldFee = stored("TKOD"), newFee = text(tkod);
  const int oldDiscount = static_cast<int>(number("BIZKE"));
  const int newDiscount = static_cast<int>(bizke->GetData().numOr(0));
  const std::string regieb = stored("KISZALL");
  // A person without a delivery code keeps it while the form still shows no delivery.
  std::string uj_eb = ebedki->GetData().textOr();
  if (deliveryChoice(regieb) == deliveryChoice(uj_eb)) uj_eb = regieb;
  const int regiebb = static_cast<int>(number("BIZEBED"));
  const int uj_ebb = static_cast<int>(bizebed->GetData().numOr(0));
  if (stored("NEV") != text(nev)) task_.nevvalt = true;

  // The person, the history of the settings, the recalculated day fees and billing lines,
  // their saved copies and the name in the payments are one unit: money follows the fee
  // type, so a break leaves all of it as before or all of it new, never the lines of some
  // days recalculated and the person's fee type not. Its tables held, its lines and their
  // records reach the disk together, not once a record.
  if (task_.nevvalt) {
    shell::SelectedAreaGuard back;
    shell::MYSELECT("befizet");
  }
  charging::writeHeldInUnit(kModifyTask, journal::unitFor(journal::personFor(code)), kModifyWritten,
                            [&](journal::JournalUnit& unit) {
                              writeModify(unit, payer, oldFee, newFee, oldDiscount, newDiscount, regieb, uj_eb,
                                          regiebb, uj_ebb);
                            });
  return true;
}

void DOLGJAV::writeModify(journal::JournalUnit& unit, const std::string& payer, const std::string& oldFee,
                          const std::string& newFee, int oldDiscount, int newDiscount, const std::string& regieb,
                          const std::string& uj_eb, int regiebb, int uj_ebb) {
  const std::string code = task_.mszsz;
  db::DBSELECTAREA("ATORZS");
  unit.changeLocked([&] {
    put("NEV", nev->GetData());
    put("IKOD", ikod->GetData());
    put("FKOD", fkod->GetData());
    put("TKOD", tkod->GetData());
    put("SKOD", skod->GetData());
    put("TOROLT", torolt->GetData());
    put("GONDOZAS", Value(gondozas->GetData()));
    put("INKAKOD", Value(payer));
    put("SKISZALL", Value(simakiszall->GetData()));
    put("BIZKE", bizke->GetData());
    put("KISZALL", Value(uj_eb));
    put("INKASZ", inkasz->GetData());
    put("BIZEBED", bizebed->GetData());
  });
  const std::string storedName = stored("NEV");

  {
    shell::SelectedAreaGuard back;
    db::DBSELECTAREA("ARCHIVT");
    struct Change {
      const char* kind;
      std::string oldValue, newValue;
      std::shared_ptr<vexa2::kvSLE> dateField;
    };
    const Change changes[] = {
        {kFeeType, oldFee, newFee, erv_tol},
        {kMealDiscount, platform::STR(oldDiscount, 1), platform::STR(newDiscount, 1), biztol},
        {kDelivery, regieb, uj_eb, ebed_tol},
        {kDeliveryDiscount, platform::STR(regiebb, 1), platform::STR(uj_ebb, 1), bizebtol},
    };
    for (const Change& c : changes) {
      if (c.oldValue == c.newValue) continue;
      auto append = [&](const std::string& value, Date from) {
        appendInUnit(unit, [&] {
          put("KOD", Value(code));
          put("TMOD", Value(value));
          put("TIPUS", Value(c.kind));
          put("ERV_TOL", Value(from));
        });
      };
      // The first change of a setting keeps the old value as valid from the beginning.
      if (!shell::seekKey(Value(code + c.kind))) append(c.oldValue, Date());
      append(c.newValue, date(c.dateField));
    }
  }

  if (oldFee != newFee || oldDiscount != newDiscount) recalculate(oldFee, newFee, unit);
  unit.event(code, "Személy törzs mód. " + storedName);

  if (task_.nevvalt) {
    shell::SelectedAreaGuard back;
    shell::MYSELECT("befizet");
    if (shell::seekKey(Value(code))) unit.changeRecord([this] { put("NEV", nev->GetData()); });
  }
}

void DOLGJAV::recalculate(const std::string& oldFeeType, const std::string& newFeeType, journal::JournalUnit& unit) {
  shell::SelectedAreaGuard back;
  const std::string code = task_.mszsz;
  const Date from = date(erv_tol);
  const auto full = platform::memvarGet("pub_tkod");
  const std::string fullFeeType = full && full->isText() ? full->text() : std::string(" ");
  db::DBSELECTAREA("IGTORZS");
  const int order = db::DBSETORDER(1);
  shell::ScopeExit restore([order] {
    db::DBSELECTAREA("IGTORZS");
    db::DBSETORDER(order);
  });
  for (shell::seekKey(Value(code)); !db::DBEOF() && stored("KOD") == code; db::DBSKIP(1)) {
    const Date day = db::fieldGetByName("DAT").date();
    if (!from.isEmpty() && day < from) continue;
    for (int i = 1; i <= 5; ++i) {
      const std::string slot = std::to_string(i);
      const std::string menu = stored(("MENU" + slot).c_str());
      const std::string feeField = "TFT" + slot;
      const double fee = AR_KERESO(menu, newFeeType, day, code);
      db::DBSELECTAREA("IGTORZS");
      if (fee != number(feeField.c_str())) unit.changeRecord([&] { put(feeField.c_str(), Value(fee)); });

      db::DBSELECTAREA("INKA");
      const std::string lineKey = code + platform::DTOC(day) + menu;
      if (shell::seekKey(Value(lineKey))) {
        const bool finalised = stored("ZARVA") == "*";
        if (finalised) {
          const double before = number("TADAG");
          const double invoiced = number("STADAG");
          const std::string invoice = stored("OKSZLA");
          const double tadag = AR_KERESO(menu, oldFeeType, day, std::string());
          const double alapft = AR_KERESO(menu, fullFeeType, day, std::string());
          const double kedv = (alapft - tadag) * -1;
          const double kedv2 = (alapft + kedv - before) * -1;
          db::DBSELECTAREA("MENT_INK");
          // One open copy per line: a second change before the charging run keeps the first.
          bool open = false;
          for (shell::seekKey(Value(code + platform::DTOC(day)));
               !db::DBEOF() && stored("IG_KOD") == code && db::fieldGetByName("DATUM").date() == day; db::DBSKIP(1)) {
            if (stored("MENU_K") == menu && platform::ALLTRIM(stored("LEKEZELT")).empty()) open = true;
          }
          if (!open) {
            appendInUnit(unit, [&] {
              put("DATUM", Value(day));
              put("IG_KOD", Value(code));
              put("MENU_K", Value(menu));
              put("TADAG", Value(tadag));
              put("STADAG", Value(invoiced));
              put("ALAPFT", Value(alapft));
              put("KEDV", Value(kedv));
              put("KEDV2", Value(kedv2));
              put("SZLASZ", Value(invoice));
            });
          }
          db::DBSELECTAREA("INKA");
        }
        unit.changeRecord([&] {
          put("TADAG", Value(fee));
          put("TMOD", Value(newFeeType));
          const std::string utalt = stored("UTALT");
          if (finalised && utalt != "P" && utalt != "L" && fee != number("STADAG")) put("UTALT", Value("M"));
        });
      }
      db::DBSELECTAREA("IGTORZS");
    }
    unit.changeRecord([&] { put("TMOD", Value(newFeeType)); });
  }
}

}  // namespace dorvanw::persons
