#include "classlib/dbserver/dbopen.h"

#include "classlib/appsvc/msgbox.h"
#include "platform/core/error.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"

namespace vexa2 {

bool DBOPEN(bool newArea, const std::string& engine, const std::string& file, const std::string& alias,
            std::optional<bool> shared, bool readOnly, const std::vector<std::string>& indexes, bool messages) {
  namespace db = platform::db;
  try {
    if (newArea) db::DBSELECTAREA(0);
    std::optional<std::string> driver;
    if (!engine.empty()) driver = engine;
    if (!db::DBUSEAREA(false, driver, file, alias, shared, readOnly) || db::NETERR()) {
      if (messages) ERRORBOX("Open Error;File: " + file, "Open Error");
      return false;
    }
    for (const std::string& ix : indexes)
      if (platform::sys::FILE(ix)) db::ORDLISTADD(ix);
    return true;
  } catch (const platform::RuntimeError& e) {
    if (messages) ERRORBOX(std::string(e.what()) + ";File: " + file, "Open Error");
    return false;
  }
}

}  // namespace vexa2
