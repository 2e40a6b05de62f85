#include "app/persons/ember_val.h"

#include "app/shell/lookups.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/browse/dbfhelp.h"

namespace dorvanw::persons {

namespace db = platform::db;

int EMBER_VAL(int /*mode*/, std::string& mszsz) {
  const int previous = db::SELECT();
  shell::MYSELECT("atorzs");
  const long current = db::RECNO();
  kerno::PickRequest request;
  request.title = "Személyek";
  request.codeHeading = "Kód";
  request.nameHeading = "Név";
  std::vector<long> records;
  for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1)) {
    request.rows.emplace_back(platform::TRIM(db::fieldGetByName("KOD").textOr()),
                              platform::TRIM(db::fieldGetByName("NEV").textOr()));
    records.push_back(db::RECNO());
    if (db::RECNO() == current) request.preselect = static_cast<int>(records.size());
  }
  const int chosen = request.rows.empty() ? 0 : kerno::pickFromList(request);
  if (chosen < 1 || chosen > static_cast<int>(records.size())) {
    db::DBGOTO(current);
    db::DBSELECTAREA(previous);
    return 0;
  }
  db::DBGOTO(records[static_cast<std::size_t>(chosen - 1)]);
  mszsz = db::fieldGetByName("KOD").textOr();
  return 1;
}

}  // namespace dorvanw::persons
