/*
 * Splits a path at its last separator and reads fields as trimmed text.
 */
#include "proclib/table/pathutil.h"

#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"

namespace kerno::detail {

std::size_t nameStart(const std::string& path) {
  std::size_t p = path.find_last_of("/\\");
  return p == std::string::npos ? 0 : p + 1;
}

std::string upperNamePart(const std::string& path) {
  // Two trims are needed: " c:/adat/ lk.dbf" first loses its outer blank, then the one before the
  // name, giving "c:/adat/LK.DBF".
  std::string p = platform::ALLTRIM(path);
  std::size_t n = nameStart(p);
  return p.substr(0, n) + platform::UPPER(platform::ALLTRIM(p.substr(n)));
}

std::string fieldText(const char* name) {
  platform::Value v = platform::db::fieldGetByName(name);
  return v.isText() ? platform::ALLTRIM(v.text()) : std::string();
}

}  // namespace kerno::detail
