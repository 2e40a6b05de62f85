#include "classlib/dbserver/dbopen.h"

#include <utility>

#include "classlib/appsvc/msgbox.h"
#include "classlib/appwin/confirmbox.h"
#include "classlib/dbserver/areaguard.h"
#include "classlib/dbserver/srvstack.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/errorsys.h"
#include "platform/core/object.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"

namespace vexa2 {

namespace db = platform::db;
using platform::Value;

namespace {

std::vector<std::string> g_openList;
bool g_openBracket = false;
std::string g_lastOpenFile;

OpenErrorBox& openErrorBox() {
  static OpenErrorBox box = [](const std::string& text, const std::string& title) {
    return KVCONFIRMBOX(nullptr, text, title, 2, 16);
  };
  return box;
}

// The ways out of one open attempt: 0 gives up, 1 tries again.
struct OpenUnwind {
  int value;
};
// An error while the table itself opens ends that step silently.
struct SilentUnwind {};

// The handler DBOPEN installs for everything after the table is open.
Value APPDBERROR(platform::ErrorObject& e, bool lMsg) {
  if (!lMsg) throw OpenUnwind{0};
  const std::string message =
      e.description + ";File: " + (e.fileName.empty() ? g_lastOpenFile : e.fileName);
  if (e.genCode == 71) {
    const int button = openErrorBox()(message, "OS-Error: " + NTRIM(Value(e.osCode)));
    throw OpenUnwind{button == 4 ? 1 : 0};
  }
  if (!message.empty()) ERRORBOX(message, std::string("Error"));
  return Value(false);
}

// Puts the default engine back on every way out.
class EngineGuard {
 public:
  EngineGuard() : kept_(db::DBESETDEFAULT()) {}
  ~EngineGuard() {
    try {
      db::DBESETDEFAULT(kept_);
    } catch (...) {  // the engine was in use a moment ago: it stays loadable
    }
  }
  EngineGuard(const EngineGuard&) = delete;
  EngineGuard& operator=(const EngineGuard&) = delete;

 private:
  std::string kept_;
};

// One open attempt: the table silently, then the index files under DBOPEN's handler.
bool OPENDBEX(bool newArea, const std::string& engine, const std::string& file, const std::string& alias,
              std::optional<bool> shared, bool readOnly, const std::vector<std::string>& indexes, bool& opened) {
  opened = false;
  const std::string remembered = db::USED() ? db::ALIAS() : std::string();
  EngineGuard engineBack;
  try {
    platform::ErrorScope silent([](platform::ErrorObject&) -> Value { throw SilentUnwind{}; });
    if (!engine.empty()) db::DBESETDEFAULT(engine);
    db::DBUSEAREA(newArea, std::nullopt, file, alias, shared.value_or(true), readOnly);
  } catch (const SilentUnwind&) {
  } catch (const platform::RuntimeError&) {
  }
  if (db::NETERR() || !db::USED() || db::ALIAS() == remembered) return false;
  opened = true;
  for (const std::string& ix : indexes)
    if (platform::sys::FILE(ix)) db::ORDLISTADD(ix);
  return true;
}

std::string indexFileOf(const std::string& file) {
  std::string base = file;
  const auto slash = base.find_last_of("/\\");
  const auto dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  return base + db::INDEXEXT();
}

bool openTable(bool newArea, const std::string& engine, const std::string& file, const std::string& alias,
               std::optional<bool> shared, bool readOnly, const std::vector<std::string>& indexes, bool lMsg) {
  platform::ErrorScope handler([lMsg](platform::ErrorObject& e) { return APPDBERROR(e, lMsg); });
  if (newArea) db::DBSELECTAREA(0);
  bool result = true;
  for (;;) {
    bool opened = false;
    try {
      g_lastOpenFile = file;
      if (!OPENDBEX(newArea, engine, file, alias, shared, readOnly, indexes, opened)) throw OpenUnwind{0};
      if (g_openBracket) g_openList.push_back(db::ALIAS());
      break;
    } catch (const OpenUnwind& u) {
      if (u.value == 1) {
        // The whole attempt runs again: the table the failed one opened is closed first,
        // so that the second open does not meet it under the same alias.
        if (opened) {
          db::DBCLOSEAREA();
          if (newArea) db::DBSELECTAREA(0);
        }
        continue;
      }
      result = false;
      if (g_openBracket) {
        DBRECOVEROPEN();
        throw DbOpenFailure();
      }
      break;
    }
  }
  return result;
}

}  // namespace

OpenErrorBox setOpenErrorBox(OpenErrorBox box) { return std::exchange(openErrorBox(), std::move(box)); }

bool DBOPEN(bool newArea, const std::string& engine, const std::string& file, const std::string& alias,
            std::optional<bool> shared, bool readOnly, bool index, bool messages) {
  std::vector<std::string> indexes;
  if (index && !db::INDEXEXT().empty()) indexes.push_back(indexFileOf(file));
  return openTable(newArea, engine, file, alias, shared, readOnly, indexes, messages);
}

bool DBOPEN(bool newArea, const std::string& engine, const std::string& file, const std::string& alias,
            std::optional<bool> shared, bool readOnly, const std::vector<std::string>& indexes, bool messages) {
  return openTable(newArea, engine, file, alias, shared, readOnly, indexes, messages);
}

void DBBEGINOPEN() {
  g_openList.clear();
  g_openBracket = true;
}

void DBRECOVEROPEN() {
  const std::vector<std::string> opened = std::exchange(g_openList, {});
  for (const std::string& alias : opened) {
    const int area = db::SELECT(alias);
    if (area == 0) continue;
    AreaGuard guard(area);
    db::DBCLOSEAREA();
  }
}

// Every open up to DBENDOPEN enters the list, so that a failure closes all of them.
void DBENDOPEN() {
  g_openList.clear();
  g_openBracket = false;
}

bool dbOpenBracketActive() { return g_openBracket; }

bool ISUSED(const std::string& file, const std::string& engine, int& area) {
  area = 0;
  // The table held in a conflicting mode is the answer, not an error: the platform reports
  // it through the handler, which answers with the default here (NETERR set). Every other
  // error reaches the caller's handler.
  platform::ErrorHandler outer = platform::errorBlock();
  platform::ErrorScope conflict([outer](platform::ErrorObject& e) -> Value {
    if (e.genCode == 71 && e.osCode == 32 && e.canDefault) return Value(false);
    if (outer) return outer(e);
    throw platform::RuntimeError(e);
  });
  db::DBSELECTAREA(0);
  const int taken = db::SELECT();
  const bool opened = db::DBUSEAREA(false, engine.empty() ? std::nullopt : std::optional<std::string>(engine), file,
                                    {}, false, false);
  if (opened && !db::NETERR()) {
    db::DBCLOSEAREA();
    return false;
  }
  area = taken;
  return true;
}

void CLOSEALLDB(int) {
  const Value servers = GETALLSERVER();
  for (const Value& s : servers.items())
    if (s.isObject() && s.object()) s.object()->send("Close");
  db::DBCLOSEALL();
}

}  // namespace vexa2
