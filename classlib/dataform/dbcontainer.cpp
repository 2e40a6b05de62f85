#include "classlib/dataform/dbcontainer.h"

#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;

const platform::ClassInfo& kvDbContainer::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvDbContainer").factory([] { return std::make_shared<kvDbContainer>(); }).done();
  return info;
}

const platform::ClassInfo& KVDBCONTAINER() { return kvDbContainer::staticClassInfo(); }

kvDbContainer& kvDbContainer::Init() {
  aDbContainer = Value::array();
  aLock = Value::array();
  return *this;
}

kvDbContainer& kvDbContainer::AddDbContainer(std::string_view name, const Value& item, bool f1, bool f2, bool f3) {
  if (!aDbContainer.isArray()) Init();
  if (name.empty() || !(item.isNumber() || item.isObject())) return *this;
  std::string key = platform::UPPER(name);
  Value entry = Value::array({Value(key), item, Value(f1), Value(f2), Value(f3)});
  for (Value& e : aDbContainer.items())
    if (e.items()[0].text() == key) {
      e = entry;
      return *this;
    }
  aDbContainer.items().push_back(entry);
  return *this;
}

Value kvDbContainer::GetDbContainer(std::string_view name) const {
  if (name.empty() || !aDbContainer.isArray()) return Value(0);
  std::string key = platform::UPPER(name);
  for (const Value& e : aDbContainer.items())
    if (e.items()[0].text() == key) return e.items()[1];
  return Value(0);
}

Value kvDbContainer::GetDbContainer() const {
  Value out = Value::array();
  if (aDbContainer.isArray())
    for (const Value& e : aDbContainer.items()) out.items().push_back(e.items()[1]);
  return out;
}

namespace {
// A data server is closed when it is open (status 20); a work area when it is in use.
void closeItem(const Value& item) {
  if (item.isObject() && item.object()) {
    if (item.object()->Status() == 20 && item.object()->hasMethod("Close")) item.object()->send("Close");
    return;
  }
  if (!item.isNumber()) return;
  int previous = platform::db::SELECT();
  platform::db::DBSELECTAREA(static_cast<int>(item.num()));
  if (platform::db::USED()) platform::db::DBCLOSEAREA();
  platform::db::DBSELECTAREA(previous);
}
}  // namespace

kvDbContainer& kvDbContainer::CloseDbContainer(std::string_view name, bool all) {
  if (!aDbContainer.isArray()) return *this;
  auto& items = aDbContainer.items();
  if (!name.empty()) {
    std::string key = platform::UPPER(name);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].items()[0].text() == key) {
        closeItem(items[i].items()[1]);
        items.erase(items.begin() + static_cast<long>(i));
        break;
      }
    return *this;
  }
  for (const Value& e : items)
    if (all || e.items()[2].logicalOr(false)) closeItem(e.items()[1]);
  items.clear();
  return *this;
}

}  // namespace vexa2
