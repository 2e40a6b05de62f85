/*
 * Keeps a process-wide list of (alias, server) entries in order of registration, guarded by one
 * mutex. Adding appends, deleting drops entries by object identity, and the lookups compare
 * upper-cased aliases. The entries hold shared pointers, so a server stays alive until DELSRVSTACK
 * removes it.
 */
#include "classlib/dbserver/srvstack.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;

namespace {
struct Entry {
  std::string alias;  // upper case
  platform::ObjectPtr server;
};
// Servers live on the GUI thread, but the registry is process-wide: a lock keeps it whole
// should another thread ever ask.
std::mutex& stackLock() {
  static std::mutex m;
  return m;
}
std::vector<Entry>& stack() {
  static std::vector<Entry> s;
  return s;
}
// An alias that is not text gives an empty key, which GETALIASID matches with nothing and
// GETALLSERVER takes as a request for all servers.
std::string aliasKey(const Value& alias) { return alias.isText() ? platform::UPPER(alias.text()) : std::string(); }
}  // namespace

void ADDSRVSTACK(const Value& alias, const Value& server) {
  if (!server.isObject() || !server.object()) return;
  std::lock_guard<std::mutex> g(stackLock());
  stack().push_back({aliasKey(alias), server.object()});
}

void DELSRVSTACK(const Value& server) {
  if (!server.isObject() || !server.object()) return;
  std::lock_guard<std::mutex> g(stackLock());
  auto& s = stack();
  std::erase_if(s, [&](const Entry& e) { return e.server == server.object(); });
}

Value GETALIASID(const Value& alias) {
  std::string key = aliasKey(alias);
  std::lock_guard<std::mutex> g(stackLock());
  const auto& s = stack();
  // Searching from the end finds the newest entry: with aliases A, B, A the answer for A is 3.
  // Removing an earlier entry shifts these numbers, so they should not be kept.
  for (std::size_t i = s.size(); i > 0; --i)
    if (!key.empty() && s[i - 1].alias == key) return Value(static_cast<long>(i));
  return Value(0);
}

Value GETALLSERVER(const Value& alias) {
  std::string key = aliasKey(alias);
  std::vector<platform::ObjectPtr> found;
  {
    std::lock_guard<std::mutex> g(stackLock());
    for (const Entry& e : stack())
      if (key.empty() || e.alias == key) found.push_back(e.server);
  }
  Value out = Value::array();
  for (auto& o : found) out.items().push_back(Value(std::move(o)));
  return out;
}

Value GETSRVSTACK(const Value& alias) { return GETALLSERVER(alias); }

}  // namespace vexa2
