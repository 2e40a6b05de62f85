#include "app/common/ratework.h"

#include <algorithm>
#include <functional>

#include "app/common/packafter.h"
#include "app/journal/journalunit.h"
#include "app/shell/lookups.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw {

namespace db = platform::db;
using platform::Date;
using platform::Value;

namespace {

std::string text(const char* field) { return db::fieldGetByName(field).textOr(); }

// The history order: key, then the days from the date to 2100.01.01 ascending.
std::string historyKey(const Value& e) {
  static const Date far = Date::fromYmd(2100, 1, 1);
  const auto& it = e.items();
  return it[0].textOr() + platform::PADL(std::to_string(far.minus(it[2].date())), 10);
}

void appendHistory(RateWork& work, const std::string& key, double fee, Date from) {
  work.elozm.items().push_back(Value::array({Value(key), Value(fee), Value(from)}));
}

}  // namespace

std::string openRateWorkTable() {
  const std::string path = kerno::WRKFIGEN("work", std::vector<db::FieldSpec>{{"MENU", 'C', 4, 0},
                                                                               {"MKEDV", 'C', 1, 0},
                                                                               {"MKEDVNEV", 'C', 20, 0},
                                                                               {"MFT", 'N', 7, 2},
                                                                               {"MDD", 'D', 8, 0},
                                                                               {"MREC", 'N', 7, 0}});
  if (path.empty()) return "";
  db::DBSELECTAREA(0);
  if (!db::DBUSEAREA(false, std::nullopt, path + ".dbf", "WORK", false)) return "";
  db::DBCREATEINDEX(path + ".ntx", "menu+mkedv");
  return path + ".dbf";
}

void sortRateHistory(Value& elozm) {
  auto& items = elozm.items();
  std::stable_sort(items.begin(), items.end(),
                   [](const Value& a, const Value& b) { return historyKey(a) < historyKey(b); });
}

void TERDIJ_K1(RateWork& work, journal::JournalUnit* unit) {
  // A mark's or a deletion's write, as a write of the unit where there is one.
  const auto write = [unit](const std::function<void()>& change) {
    if (unit) unit->changeRecord(change);
    else change();
  };
  // The rates are packed below: looked at before the first write (the marks' already, where
  // the task marked them).
  db::DBSELECTAREA("TERITFT");
  if (!lookBeforePack()) return;
  // A work row for every menu and fee type; the rates of the menus that exist lose the mark.
  for (db::DBSELECTAREA("MENU"); !db::DBEOF(); db::DBSELECTAREA("MENU"), db::DBSKIP(1)) {
    const std::string menu = text("MENUK");
    db::DBSELECTAREA("TERITES");
    for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
      const Value code = db::fieldGetByName("SEKUL"), name = db::fieldGetByName("SESZOV");
      db::DBSELECTAREA("WORK");
      kerno::ADD_REC();
      db::fieldPutByName("MENU", Value(menu));
      db::fieldPutByName("MKEDV", code);
      db::fieldPutByName("MKEDVNEV", name);
      db::DBUNLOCK();
      db::DBSELECTAREA("TERITES");
    }
    db::DBSELECTAREA("TERITFT");
    for (shell::seekKey(Value(menu)); !db::DBEOF() && text("MKOD") == menu; db::DBSKIP(1))
      if (db::fieldGetByName("JEL").logicalOr(false)) write([] { db::fieldPutByName("JEL", Value(false)); });
  }

  // The rates still marked belong to menus that no longer exist.
  db::DBSELECTAREA("TERITFT");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    if (db::fieldGetByName("JEL").logicalOr(false)) write([] { db::DBDELETE(); });
  }
  // The pack comes after the unit's end: it takes only records the unit deleted, each one
  // whole, and replaces the table in one step; one that fails is told, the removal standing.
  if (unit) {
    unit->done();
    unit->close();
  }
  packStanding("A megszűnt menük térítési díjainak törlése");
  kerno::NYIT(Value(0), "teritft");

  db::DBSELECTAREA("WORK");
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSELECTAREA("WORK"), db::DBSKIP(1)) {
    const std::string key = text("MENU") + text("MKEDV");
    db::DBSELECTAREA("TERITFT");
    bool first = true;
    for (shell::seekKey(Value(key)); !db::DBEOF() && text("MKOD") + text("ARTIPUS") == key; db::DBSKIP(1)) {
      const double fee = db::fieldGetByName("FT").numOr(0);
      const Date from = db::fieldGetByName("DDAT").date();
      if (first) {
        const long recno = db::RECNO();
        db::DBSELECTAREA("WORK");
        db::fieldPutByName("MFT", Value(fee));
        db::fieldPutByName("MDD", Value(from));
        db::fieldPutByName("MREC", Value(recno));
        db::DBSELECTAREA("TERITFT");
        first = false;
      } else {
        appendHistory(work, key, fee, from);
      }
    }
  }
  sortRateHistory(work.elozm);
}

long TERDIJ_K2(RateWork& work, Date date, double fee) {
  db::DBSELECTAREA("WORK");
  long result = db::RECNO();
  // The same fee as the rate in force changes nothing. A row without any rate (MREC 0) shows 0
  // too, but a 0 Ft rate typed there is the free fee type's first rate and is stored.
  const bool hasRate = db::fieldGetByName("MREC").numOr(0) != 0;
  if (hasRate && fee == db::fieldGetByName("MFT").numOr(0)) return result;
  work.valtozas = true;

  if (date == db::fieldGetByName("MDD").date()) {
    // A correction of the rate in force.
    db::fieldPutByName("MFT", Value(fee));
    const long rateRec = static_cast<long>(db::fieldGetByName("MREC").numOr(0));
    db::DBSELECTAREA("TERITFT");
    db::DBGOTO(rateRec);
    kerno::REC_LOCK();
    db::fieldPutByName("FT", Value(fee));
    db::DBCOMMIT();
    db::DBUNLOCK();
    db::DBSELECTAREA("WORK");
    return result;
  }

  // A rate from a new date.
  db::DBSELECTAREA("MENU");
  const std::string menu = text("MENUK");
  db::DBSELECTAREA("WORK");
  const std::string feeType = text("MKEDV");
  db::DBSELECTAREA("TERITFT");
  kerno::ADD_REC();
  db::fieldPutByName("MKOD", Value(menu));
  db::fieldPutByName("ARTIPUS", Value(feeType));
  db::fieldPutByName("FT", Value(fee));
  db::fieldPutByName("DDAT", Value(date));
  db::DBCOMMIT();
  const long newRate = db::RECNO();
  db::DBUNLOCK();

  db::DBSELECTAREA("WORK");
  const Value feeTypeName = db::fieldGetByName("MKEDVNEV");
  if (db::fieldGetByName("MREC").numOr(0) == 0) {
    db::fieldPutByName("MFT", Value(fee));
    db::fieldPutByName("MDD", Value(date));
    db::fieldPutByName("MREC", Value(newRate));
    return result;
  }
  appendHistory(work, text("MENU") + feeType, db::fieldGetByName("MFT").numOr(0), db::fieldGetByName("MDD").date());
  sortRateHistory(work.elozm);
  db::DBDELETE();
  kerno::ADD_REC();
  db::fieldPutByName("MENU", Value(menu));
  db::fieldPutByName("MKEDV", Value(feeType));
  db::fieldPutByName("MKEDVNEV", feeTypeName);
  db::fieldPutByName("MFT", Value(fee));
  db::fieldPutByName("MDD", Value(date));
  db::fieldPutByName("MREC", Value(newRate));
  db::DBUNLOCK();
  result = db::RECNO();
  return result;
}

}  // namespace dorvanw
