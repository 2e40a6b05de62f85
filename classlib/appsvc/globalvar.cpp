/*
 * Keeps one store of values for the whole process, made on first use, and forwards each free
 * function below to it. KVGLOBAL holds the only pointer to that store under a lock and hands out a
 * shared_ptr, so a caller keeps its store alive even when a restore swaps the pointer meanwhile.
 * The lock covers the pointer, while the methods work on the contents after it is released.
 * SetVar, GetVar and DelVar choose between slots and names by the type of the id. Save and Restore
 * carry both through a memory variable, and Restore builds a second store before it merges or
 * swaps.
 */
#include "classlib/appsvc/globalvar.h"

#include <mutex>

#include "platform/core/error.h"
#include "platform/core/memvar.h"
#include "platform/core/operators.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;

namespace {
// Copies nested arrays level by level, so a change to the copy at any depth leaves the stored
// array alone. A value that is no array is returned as it is.
Value copyOf(const Value& v) {
  if (!v.isArray()) return v;
  Value c = Value::array();
  for (const Value& e : v.items()) c.items().push_back(copyOf(e));
  return c;
}

std::mutex g_mutex;
std::shared_ptr<GlobalVar> g_store;

// The process's store; made with the count when there is none, replaced by a replacement.
std::shared_ptr<GlobalVar> KVGLOBAL(std::optional<long> count = std::nullopt,
                                    std::shared_ptr<GlobalVar> replacement = nullptr) {
  std::lock_guard lock(g_mutex);
  if (!g_store) {
    g_store = std::make_shared<GlobalVar>();
    // The count takes effect only here, when the store is made. GLOBALINIT(5) after an earlier
    // GLOBALSETVAR therefore leaves the one slot that the first call created.
    g_store->Init(count);
  } else if (replacement) {
    g_store = std::move(replacement);
  }
  return g_store;
}

Value combine(const Value& stored, const Value& value, const Value& op) {
  // Without a text operator the new value simply replaces the old one, and an unknown operator
  // ends the same way at the last return. With stored 10, value 3 and "-" the result is 7.
  if (!op.isText()) return value;
  const std::string& o = op.text();
  // A pair the operator cannot combine keeps the new value: a store never fails a set.
  try {
    if (o == "+") return platform::opAdd(stored, value);
    if (o == "-") return platform::opSub(stored, value);
    if (o == "*") return platform::opMul(stored, value);
    if (o == "/") {
      // A zero divisor gives 0 here, before opDiv is reached, whatever is stored.
      if (value.isNumber() && value.num() == 0) return Value(0);
      return platform::opDiv(stored, value);
    }
  } catch (const platform::RuntimeError&) {
    return value;
  }
  return value;
}
}  // namespace

GlobalVar& GlobalVar::Init(std::optional<long> count) {
  // A negative count becomes 0, which leaves a store with names only. nMax and the size of aNStack
  // must stay equal, since the range checks elsewhere test nMax alone.
  nMax = count ? std::max(0L, *count) : 1;
  aStack.clear();
  aNStack.assign(std::size_t(nMax), Value());
  return *this;
}

GlobalVar& GlobalVar::SetVar(const Value& id, const Value& value, const Value& op) {
  if (platform::isEmptyValue(id)) return *this;
  if (id.isNumber()) {
    // The fraction is cut off, so 2.9 addresses slot 2. A number outside 1..nMax is ignored
    // without an error.
    const long n = long(id.num());
    if (n >= 1 && n <= nMax) aNStack[std::size_t(n - 1)] = combine(aNStack[std::size_t(n - 1)], value, op);
    return *this;
  }
  if (!id.isText()) return *this;
  // GetVar and DelVar fold names in the same way, so " total " and "TOTAL" reach the same entry.
  // The three must change together.
  const std::string name = platform::UPPER(platform::ALLTRIM(id.text()));
  for (auto& [k, v] : aStack)
    if (k == name) {
      v = combine(v, value, op);
      return *this;
    }
  // A new name has nothing to combine with, so the operator is ignored: setting 5 with "-" stores
  // 5, not -5.
  aStack.emplace_back(name, value);
  return *this;
}

Value GlobalVar::GetVar(const Value& id, const Value& i1, const Value& i2) const {
  if (platform::isEmptyValue(id)) {
    Value names = Value::array(), slots = Value::array();
    for (const auto& [k, v] : aStack) names.items().push_back(Value::array({Value(k), copyOf(v)}));
    for (long n = 1; n <= nMax; ++n)
      slots.items().push_back(Value::array({Value(n), copyOf(aNStack[std::size_t(n - 1)])}));
    return Value::array({names, slots});
  }
  const Value* stored = nullptr;
  if (id.isNumber()) {
    const long n = long(id.num());
    if (n >= 1 && n <= nMax) stored = &aNStack[std::size_t(n - 1)];
  } else if (id.isText()) {
    const std::string name = platform::UPPER(platform::ALLTRIM(id.text()));
    for (const auto& [k, v] : aStack)
      if (k == name) stored = &v;
  }
  if (!stored) return {};
  if (!i1.isNumber()) return *stored;
  // Indexes outside the value give NIL.
  auto at = [](const Value& a, const Value& i) -> Value {
    if (!a.isArray() || !i.isNumber()) return {};
    const long n = long(i.num());
    return n >= 1 && n <= long(a.items().size()) ? a.items()[std::size_t(n - 1)] : Value();
  };
  // The copy is taken before indexing, so an array element handed out shares nothing with the
  // store. For a stored {{1, 2}, {3, 4}}, i1 = 2 and i2 = 1 give 3.
  const Value copy = copyOf(*stored);
  Value first = at(copy, i1);
  return i2.isNumber() ? at(first, i2) : first;
}

GlobalVar& GlobalVar::DelVar(const Value& id) {
  if (platform::isEmptyValue(id)) {
    aStack.clear();
    // The slots are set to NIL but not removed, so nMax and the numbering stay valid.
    for (auto& v : aNStack) v = Value();
  } else if (id.isNumber()) {
    const long n = long(id.num());
    if (n >= 1 && n <= nMax) aNStack[std::size_t(n - 1)] = Value();
  } else if (id.isText()) {
    const std::string name = platform::UPPER(platform::ALLTRIM(id.text()));
    std::erase_if(aStack, [&](const auto& p) { return p.first == name; });
  }
  return *this;
}

std::vector<std::string> GlobalVar::ListID() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : aStack) out.push_back(k);
  return out;
}

GlobalVar& GlobalVar::Save(const std::string& file) {
  // The variable holds {named pairs, slot values, slot count}.
  Value names = Value::array(), slots = Value::array();
  for (const auto& [k, v] : aStack) names.items().push_back(Value::array({Value(k), v}));
  for (const Value& v : aNStack) slots.items().push_back(v);
  platform::PrivateFrame frame;
  // Restore reads these three by position, so their order is part of the file format.
  frame.declare("oGlobal", Value::array({names, slots, Value(nMax)}));
  platform::memvarSave(file, {"oGlobal"});
  return *this;
}

GlobalVar& GlobalVar::Restore(const std::string& file, std::optional<bool> merge) {
  Value saved;
  {
    // The inner block ends the frame as soon as the value has been taken out of the variable.
    platform::PrivateFrame frame;
    frame.declare("oGlobal");
    try {
      platform::memvarRestore(file);
    } catch (const platform::RuntimeError&) {
      return *this;
    }
    saved = platform::memvarGet("oGlobal").value_or(Value());
  }
  // A value of another shape leaves the store untouched. The third element is not checked for
  // type, as numOr below turns a non-number into 1 slot.
  if (!saved.isArray() || saved.items().size() < 3 || !saved.items()[0].isArray() || !saved.items()[1].isArray())
    return *this;
  auto restored = std::make_shared<GlobalVar>();
  restored->Init(long(saved.items()[2].numOr(1)));
  for (const Value& pair : saved.items()[0].items())
    if (pair.isArray() && pair.items().size() == 2) restored->aStack.emplace_back(pair.items()[0].textOr(), pair.items()[1]);
  const auto& slots = saved.items()[1].items();
  for (std::size_t i = 0; i < slots.size() && i < restored->aNStack.size(); ++i) restored->aNStack[i] = slots[i];
  if (!merge.value_or(true)) {
    // Only the process's pointer changes; this object keeps its old contents for whoever still
    // holds it.
    KVGLOBAL(std::nullopt, restored);
    return *this;
  }
  // The merge sets without an operator, so a name in both stores takes the file's value and names
  // missing from the file stay.
  for (const auto& [k, v] : restored->aStack) SetVar(Value(k), v);
  // Slots are overwritten even by NIL from the file. With 2 slots here and 5 in the file, only 1
  // and 2 are taken.
  for (long n = 1; n <= restored->nMax && n <= nMax; ++n) aNStack[std::size_t(n - 1)] = restored->aNStack[std::size_t(n - 1)];
  return *this;
}

const platform::ClassInfo& GlobalVar::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("GlobalVar").done();
  return info;
}
const platform::ClassInfo& GLOBALVAR() { return GlobalVar::staticClassInfo(); }

void GLOBALINIT(std::optional<long> count) { KVGLOBAL(count); }
void GLOBALSETVAR(const Value& id, const Value& value, const Value& op) { KVGLOBAL()->SetVar(id, value, op); }
void SETGLOBALVAR(const Value& id, const Value& value, const Value& op) { GLOBALSETVAR(id, value, op); }
Value GLOBALGETVAR(const Value& id, const Value& i1, const Value& i2) { return KVGLOBAL()->GetVar(id, i1, i2); }
Value GETGLOBALVAR(const Value& id, const Value& i1, const Value& i2) { return GLOBALGETVAR(id, i1, i2); }
void GLOBALDELVAR(const Value& id) { KVGLOBAL()->DelVar(id); }
void GLOBALSAVE(const std::string& file) { KVGLOBAL()->Save(file); }
void GLOBALRESTORE(const std::string& file, std::optional<bool> merge) { KVGLOBAL()->Restore(file, merge); }
std::vector<std::string> GLOBALLISTID(long* count) {
  // One pointer serves both results, so the count and the names come from the same store even if
  // it is replaced between the two reads.
  auto store = KVGLOBAL();
  if (count) *count = store->GetMax();
  return store->ListID();
}

}  // namespace vexa2
