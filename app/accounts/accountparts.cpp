#include "app/accounts/accountparts.h"

#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"
#include "proclib/table/wrkfile.h"

namespace dorvanw::accounts {

namespace db = platform::db;

bool openWorkTable(const std::vector<db::FieldSpec>& fields, const std::string& alias) {
  const std::string path = kerno::WRKFIGEN("work", fields);
  if (path.empty()) return false;
  db::DBSELECTAREA(0);
  return db::DBUSEAREA(false, std::nullopt, path + ".dbf", alias, false);
}

void closeWorkTable(const std::string& alias) {
  platform::db::WorkArea* area = db::Workspace::current().area(alias);
  if (!area || area->path().empty()) return;
  const std::string file = area->path();
  db::DBSELECTAREA(alias);
  db::DBCLOSEAREA();
  if (!file.empty()) platform::sys::FERASE(file);
}

std::vector<std::string> centredHeader(std::vector<std::string> lines) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i] = platform::PADC(lines[i], 77);
  return lines;
}

}  // namespace dorvanw::accounts
