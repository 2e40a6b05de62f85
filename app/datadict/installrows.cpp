/*
 * Fills and corrects delivered rows in the program's tables at start. Seeding opens each table
 * through openEmptyToFill, which hands it over open and locked only when it has no rows; the
 * caller then appends, commits, unlocks and closes. The payment mode correction tests the rows,
 * takes the file lock, tests again and writes, then counts the persons concerned. Both work in the
 * current work area, so they remember the caller's area and select it again.
 */
#include "app/datadict/installrows.h"

#include "app/common/menuhint.h"
#include "app/datadict/tabletext.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::datadict {

namespace db = platform::db;
using platform::Value;

namespace {

// The delivered text holds strings only: "12" becomes the number 12 for an N field, and for an L
// field "T" alone is true. Other types are passed on as text.
Value fieldValue(const FieldDef& f, const std::string& text) {
  if (f.type == 'N') return platform::VAL(text);
  if (f.type == 'L') return Value(text == "T");
  return Value(text);
}

std::string modeName() { return platform::ALLTRIM(db::fieldGetByName("SESZOV").textOr()); }

// How many persons have the payment mode.
long personsPaying(const std::string& code) {
  long n = 0;
  if (!kerno::NYIT(Value(0), "atorzs", std::nullopt, std::nullopt, true)) return 0;
  // Order 0 walks the records in physical order, so the count does not depend on an index.
  db::DBSETORDER(0);
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
    if (db::fieldGetByName("FKOD").textOr() == code) ++n;
  db::DBCLOSEAREA();
  return n;
}

}  // namespace

std::string correctSwappedPaymentModes() {
  const int previous = db::SELECT();
  auto back = [previous] { db::DBSELECTAREA(previous); };
  if (!kerno::NYIT(Value(0), "fizmod")) return back(), std::string();
  db::DBSETORDER(1);
  struct Mode {
    long recno = 0;
    std::string name;
    Value days;
  };
  auto read = [](const char* code, Mode& m) {
    if (!db::DBSEEK(Value(code), false)) return false;
    m = {db::RECNO(), modeName(), db::fieldGetByName("BANKNAP")};
    return true;
  };
  // Refills both Mode records at each call, so the second call, under the lock, renews the record
  // numbers and days used for writing.
  auto swapped = [&](Mode& three, Mode& four) {
    return read("3", three) && read("4", four) && three.name == "Átutalás" && four.name == "Postai csekk";
  };
  Mode three, four;
  bool changed = false;
  // Looked at without a lock first, so that a start on data already right never waits;
  // looked at again under the lock the rows are written with.
  if (swapped(three, four) && kerno::FIL_LOCK(50) && swapped(three, four)) {
    // The codes stay and the names and days change places: 3 "Átutalás" with 8 days and 4 "Postai
    // csekk" with 5 become 3 "Postai csekk" with 5 and 4 "Átutalás" with 8. Both days were read
    // beforehand, so the first write loses nothing.
    db::DBGOTO(three.recno);
    db::fieldPutByName("SESZOV", Value("Postai csekk"));
    db::fieldPutByName("BANKNAP", four.days);
    db::DBGOTO(four.recno);
    db::fieldPutByName("SESZOV", Value("Átutalás"));
    db::fieldPutByName("BANKNAP", three.days);
    db::DBCOMMIT();
    changed = true;
  }
  db::DBUNLOCK();
  db::DBCLOSEAREA();
  if (!changed) return back(), std::string();
  const long cheque = personsPaying("3"), transfer = personsPaying("4");
  back();
  if (cheque == 0 && transfer == 0) return {};
  auto count = [](long n) { return std::to_string(n) + " személy"; };
  return withMenuHint("A 3-as fizetési mód neve eddig \"Átutalás\", a 4-esé \"Postai csekk\" volt,\rpedig a program a "
                      "3-ast mindig postai csekként kezelte (csekkes számla, csekk költség).\rA két név a helyére "
                      "került: 3 \"Postai csekk\", 4 \"Átutalás\".\r\r" +
                          count(cheque) + " fizetési módja 3 (Postai csekk), " + count(transfer) +
                          " fizetési módja 4 (Átutalás).\rAki átutalással fizet, annak a 4-es kód kell.",
                      kMenuPersons);
}

bool openEmptyToFill(const std::string& table) {
  if (!kerno::NYIT(Value(0), table)) return false;
  // Counted again under the lock, because another workstation may have filled the table in
  // between, and a second filling would double its rows.
  if (db::LASTREC() == 0 && kerno::FIL_LOCK() && db::LASTREC() == 0) return true;
  db::DBUNLOCK();
  db::DBCLOSEAREA();
  return false;
}

std::vector<std::string> seedInstallRows(const std::string& installDir) {
  std::vector<std::string> seeded;
  for (const char* table : {"fizmod", "cikk"}) {
    const std::string file = installDir + table + ".txt";
    if (!platform::sys::FILE(file)) continue;
    const int previous = db::SELECT();
    // Every start looks, and only the first one writes.
    if (openEmptyToFill(table)) {
      const TableText rows = readTableText(file);
      for (const auto& row : rows.rows) {
        kerno::ADD_REC(std::nullopt, true);
        // A row shorter than the field list leaves its remaining fields as the append made them;
        // surplus cells are ignored.
        for (std::size_t i = 0; i < rows.fields.size() && i < row.size(); ++i)
          db::fieldPutByName(rows.fields[i].name, fieldValue(rows.fields[i], row[i]));
      }
      db::DBCOMMIT();
      db::DBUNLOCK();
      db::DBCLOSEAREA();
      seeded.push_back(table);
    }
    db::DBSELECTAREA(previous);
  }
  return seeded;
}

}  // namespace dorvanw::datadict
