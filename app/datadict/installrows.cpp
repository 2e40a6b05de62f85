#include "app/datadict/installrows.h"

#include "app/datadict/tabletext.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/numbers.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace dorvanw::datadict {

namespace db = platform::db;
using platform::Value;

namespace {

Value fieldValue(const FieldDef& f, const std::string& text) {
  if (f.type == 'N') return platform::VAL(text);
  if (f.type == 'L') return Value(text == "T");
  return Value(text);
}

}  // namespace

std::vector<std::string> seedInstallRows(const std::string& installDir) {
  std::vector<std::string> seeded;
  for (const char* table : {"fizmod", "cikk"}) {
    const std::string file = installDir + table + ".txt";
    if (!platform::sys::FILE(file)) continue;
    const TableText rows = readTableText(file);
    const int previous = db::SELECT();
    if (!kerno::NYIT(Value(0), table, true)) continue;
    if (db::LASTREC() == 0) {
      for (const auto& row : rows.rows) {
        kerno::ADD_REC();
        for (std::size_t i = 0; i < rows.fields.size() && i < row.size(); ++i)
          db::fieldPutByName(rows.fields[i].name, fieldValue(rows.fields[i], row[i]));
        db::DBUNLOCK();
      }
      db::DBCOMMIT();
      seeded.push_back(table);
    }
    db::DBCLOSEAREA();
    db::DBSELECTAREA(previous);
  }
  return seeded;
}

}  // namespace dorvanw::datadict
