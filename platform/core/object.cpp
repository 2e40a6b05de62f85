/*
 * Keeps the tables through which objects are asked and sent messages by name, and the registry
 * that finds a class by its name. A ClassDef fills one ClassInfo and done() hands it to the
 * registry for good; from then on lookups walk that table and its parents. Object::send() runs the
 * handler found, and member handlers usually end in accessAssign, which reads or replaces one
 * typed slot. The registry map is shared and guarded by a mutex, while the tables are read without
 * a lock because nothing here changes them after done().
 */
#include "platform/core/object.h"

#include <cmath>
#include <mutex>

#include "platform/core/error.h"

namespace platform {

namespace {
// Folds ASCII letters alone, whatever the locale, so names compare the same everywhere. Other
// bytes must match exactly.
inline char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

std::mutex g_registryMutex;
// A local static is built on first use, so classes registered while other files' statics are being
// initialised find a ready map.
std::map<std::string, const ClassInfo*, CaseLess>& registry() {
  static std::map<std::string, const ClassInfo*, CaseLess> r;
  return r;
}

// The member pointer selects the table, so methods and members share one search. An entry without
// a handler also ends the search and thereby hides a parent's handler of that name.
const MessageFn* findIn(const ClassInfo& c, std::string_view name,
                        std::map<std::string, MessageFn, CaseLess> ClassInfo::*table) {
  auto it = (c.*table).find(name);
  if (it != (c.*table).end()) return &it->second;
  for (const ClassInfo* p : c.parents)
    if (const MessageFn* f = findIn(*p, name, table)) return f;
  return nullptr;
}
}  // namespace

bool CaseLess::operator()(std::string_view a, std::string_view b) const {
  // Names are compared as folded unsigned bytes, and a prefix sorts first: "Cap" comes before
  // "caption". "ABC" and "abc" are each not less than the other, which makes them one key in the
  // maps.
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char x = fold(a[i]), y = fold(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  return a.size() < b.size();
}

bool ClassInfo::isDerivedFrom(std::string_view other) const {
  if (equalsNoCase(name, other)) return true;
  for (const ClassInfo* p : parents)
    if (p->isDerivedFrom(other)) return true;
  return false;
}

const MessageFn* ClassInfo::findMethod(std::string_view method) const {
  return findIn(*this, method, &ClassInfo::methods);
}

const MessageFn* ClassInfo::findMember(std::string_view member) const {
  return findIn(*this, member, &ClassInfo::members);
}

ClassDef::ClassDef(std::string name, std::initializer_list<const ClassInfo*> parents)
    : info_(std::make_unique<ClassInfo>()) {
  info_->name = std::move(name);
  info_->parents.assign(parents.begin(), parents.end());
}

ClassDef& ClassDef::method(std::string name, MessageFn fn) {
  // Listing a name again replaces its handler, but the key keeps the spelling it was first given.
  info_->methods[std::move(name)] = std::move(fn);
  return *this;
}

ClassDef& ClassDef::member(std::string name, MessageFn fn) {
  info_->members[std::move(name)] = std::move(fn);
  return *this;
}

ClassDef& ClassDef::factory(std::function<ObjectPtr()> make) {
  info_->factory = std::move(make);
  return *this;
}

const ClassInfo& ClassDef::done() {
  // Class tables live for the run.
  const ClassInfo* info = info_.release();
  std::lock_guard lock(g_registryMutex);
  // A second class of the same name takes over the registry entry; objects of the first go on
  // using their own table.
  registry()[info->name] = info;
  return *info;
}

const ClassInfo* findClass(std::string_view name) {
  std::lock_guard lock(g_registryMutex);
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

ObjectPtr createObject(std::string_view className) {
  const ClassInfo* c = findClass(className);
  // The factory runs after findClass() has released the mutex. It may therefore register or look
  // up classes itself without blocking on a lock its own thread holds.
  return c && c->factory ? c->factory() : nullptr;
}

Value Object::send(std::string_view name, const Args& args) {
  // Methods come before members, so a name in both tables reaches the method. A method listed
  // without a handler raises the error and does not fall back to the member.
  const MessageFn* fn = classInfo().findMethod(name);
  if (!fn) fn = classInfo().findMember(name);
  if (!fn || !*fn) {
    ErrorObject e;
    e.genCode = gen::NoMethod;
    e.subSystem = "BASE";
    e.description = "No exported method: " + std::string(name);
    e.operation = std::string(name);
    e.args = Value::array({Value(className())});
    throw RuntimeError(e);
  }
  return (*fn)(*this, args);
}

bool IsMethod(const Value& obj, std::string_view name) {
  return obj.isObject() && obj.object() && obj.object()->hasMethod(name);
}

bool IsMemberVar(const Value& obj, std::string_view name) {
  return obj.isObject() && obj.object() && obj.object()->hasMember(name);
}

namespace {
class NullObject : public Object {
  PLATFORM_CLASS();
};
}  // namespace

const ClassInfo& NullObject::staticClassInfo() {
  // Runs once, at the first call; until then findClass("Null") does not find the class.
  static const ClassInfo& info = ClassDef("Null").done();
  return info;
}

const ObjectPtr& NULLOBJECT() {
  static const ObjectPtr null = std::make_shared<NullObject>();
  return null;
}

// ---------------------------------------------------------------------------------------
// accessAssign

namespace {
// Stores args[0] into slot when accept(value) holds; returns the previous value.
template <class T, class Accept, class Get, class Put>
Value accessAssignImpl(T& slot, const Args& args, Accept accept, Get get, Put put) {
  // Read before anything is stored, otherwise an assignment would return the new value.
  Value previous = get(slot);
  if (args.count() == 0) return previous;
  const Value& v = args[0];
  // A value of the wrong type is ignored without an error, and the caller still gets the current
  // value back.
  if (accept(v)) put(slot, v);
  return previous;
}

// Numbers stored into integer slots lose their fraction toward zero.
template <class I>
Value accessAssignInt(I& slot, const Args& args) {
  // 2.7 is stored as 2 and -2.7 as -2. Infinity and NaN are refused because converting them to an
  // integer is undefined.
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isNumber() && std::isfinite(v.num()); },
      [](I& s) { return Value(static_cast<double>(s)); },
      [](I& s, const Value& v) { s = static_cast<I>(std::trunc(v.num())); });
}
}  // namespace

template <>
Value accessAssign<Value>(Value& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value&) { return true; }, [](Value& s) { return s; },
      [](Value& s, const Value& v) { s = v; });
}

template <>
Value accessAssign<std::string>(std::string& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isText(); }, [](std::string& s) { return Value(s); },
      [](std::string& s, const Value& v) { s = v.text(); });
}

template <>
Value accessAssign<double>(double& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isNumber(); }, [](double& s) { return Value(s); },
      [](double& s, const Value& v) { s = v.num(); });
}

template <>
Value accessAssign<int>(int& slot, const Args& args) {
  return accessAssignInt(slot, args);
}

template <>
Value accessAssign<long>(long& slot, const Args& args) {
  return accessAssignInt(slot, args);
}

template <>
Value accessAssign<bool>(bool& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isLogical(); }, [](bool& s) { return Value(s); },
      [](bool& s, const Value& v) { s = v.logical(); });
}

template <>
Value accessAssign<Date>(Date& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isDate(); }, [](Date& s) { return Value(s); },
      [](Date& s, const Value& v) { s = v.date(); });
}

template <>
Value accessAssign<ArrayPtr>(ArrayPtr& slot, const Args& args) {
  // An empty slot reads as NIL, but NIL is not accepted back, so this accessor cannot clear the
  // slot.
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isArray(); },
      [](ArrayPtr& s) { return s ? Value(s) : Value(); },
      [](ArrayPtr& s, const Value& v) { s = v.arrayPtr(); });
}

template <>
Value accessAssign<ObjectPtr>(ObjectPtr& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isObject(); },
      [](ObjectPtr& s) { return s ? Value(s) : Value(); },
      [](ObjectPtr& s, const Value& v) { s = v.object(); });
}

template <>
Value accessAssign<BlockPtr>(BlockPtr& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isBlock() || v.isNil(); },
      [](BlockPtr& s) { return s ? Value(s) : Value(); },
      [](BlockPtr& s, const Value& v) { s = v.isNil() ? nullptr : v.blockPtr(); });
}

template <>
Value accessAssign<BlockFn>(BlockFn& slot, const Args& args) {
  return accessAssignImpl(
      slot, args, [](const Value& v) { return v.isBlock() || v.isNil(); },
      [](BlockFn& s) { return s ? Value::block(s) : Value(); },
      [](BlockFn& s, const Value& v) {
        if (v.isNil()) {
          s = nullptr;
        } else {
          BlockPtr b = v.blockPtr();
          // The lambda holds its own reference to the block, which keeps it alive as long as the
          // slot does. A block without a function yields NIL when called.
          s = [b](const Args& a) { return b->fn ? b->fn(a) : Value(); };
        }
      });
}

}  // namespace platform
