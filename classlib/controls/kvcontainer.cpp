/*
 * Keeps numbered groups of controls and passes one message on to the members of a group. Each
 * group is an entry {id, members} in aGroup, and the methods look an entry up by walking the list
 * from the front, so the first match for an id counts. Because arrays are shared, the entry and
 * member array that findGroup hands out are the stored ones, and a change made through them
 * changes the group. The class table at the end offers the operations by name and forwards to the
 * same methods.
 */
#include "classlib/controls/kvcontainer.h"

#include "classlib/sysutil/convert.h"
#include "platform/core/arrays.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;

namespace {
// The reference form of dynamic_cast throws std::bad_cast when the object does not carry a
// kvContainer.
kvContainer& container(Object& o) { return dynamic_cast<kvContainer&>(o); }

// Entries of another shape, which SetContainer can bring in, simply do not match. The callers have
// checked beforehand that id is a number.
bool sameId(const Value& entry, const Value& id) {
  return entry.isArray() && !entry.items().empty() && entry.items()[0].isNumber() &&
         entry.items()[0].num() == id.num();
}
}  // namespace

kvContainer& kvContainer::Init() {
  aGroup = Value::array();
  return *this;
}

kvContainer& kvContainer::Destroy() {
  // Clears the member slot of each entry before the list is dropped, so an entry still held
  // elsewhere no longer refers to its controls. The member array itself is not emptied: a caller's
  // own array keeps its contents.
  if (aGroup.isArray())
    for (auto& entry : aGroup.items())
      if (entry.isArray() && entry.items().size() >= 2) entry.items()[1] = Value();
  aGroup = Value();
  return *this;
}

Value kvContainer::findGroup(const Value& id) const {
  if (!id.isNumber() || !aGroup.isArray()) return {};
  for (const auto& entry : aGroup.items())
    if (sameId(entry, id)) return entry;
  return {};
}

bool kvContainer::AddCtrlGroup(const Value& id, const Value& members) {
  if (!id.isNumber()) return false;
  // After Destroy the field is NIL, so adding a group starts a new list.
  if (!aGroup.isArray()) aGroup = Value::array();
  for (auto& entry : aGroup.items()) {
    if (!sameId(entry, id)) continue;
    // An array replaces the members, a single value is appended. Adding a and then b under id 1
    // gives {1, {a, b}}; adding {c} after that leaves {1, {c}}.
    if (members.isArray()) {
      entry = Value::array({id, members});
    } else {
      // An entry that came in through SetContainer may hold the id alone; it gets its member slot
      // here.
      if (entry.items().size() < 2) entry.items().resize(2);
      Value& list = entry.items()[1];
      if (!list.isArray()) list = Value::array();
      list.items().push_back(members);
    }
    return true;
  }
  aGroup.items().push_back(Value::array({id, members.isArray() ? members : Value::array({members})}));
  return true;
}

bool kvContainer::DelCtrlGroup(const Value& id) {
  if (!id.isNumber() || !aGroup.isArray()) return false;
  auto& groups = aGroup.items();
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!sameId(groups[i], id)) continue;
    // Erasing shifts the entries behind it, so the loop ends at once instead of going on with a
    // stale index.
    groups.erase(groups.begin() + long(i));
    return true;
  }
  return false;
}

bool kvContainer::SendCtrlGroup(const Value& id, const Value& method, const Value& a1, const Value& a2,
                                const Value& a3) {
  if (!id.isNumber() || !method.isText() || method.text().empty()) return false;
  // Local handles to the entry and its member array, so a member that deletes the group while
  // handling the message does not take the list away from the loop.
  const Value entry = findGroup(id);
  if (!entry.isArray() || entry.items().size() < 2 || !entry.items()[1].isArray()) return false;
  const Value list = entry.items()[1];
  // The count is taken once; a message that removes members is outside what groups support.
  const std::size_t count = list.items().size();
  bool sent = false;
  // Members appended during the run are not reached, and the second test ends the loop when the
  // array has become shorter than count.
  for (std::size_t i = 0; i < count && i < list.items().size(); ++i) {
    const Value member = list.items()[i];
    if (!ISOBJECTEX(member) || !member.object()->hasMethod(method.text())) continue;
    member.object()->send(method.text(), {a1, a2, a3});
    sent = true;
  }
  return sent;
}

Value kvContainer::GetCtrlGroup(const Value& id) const {
  const Value entry = findGroup(id);
  // This is the stored array, so appending to it extends the group. The empty array returned
  // otherwise belongs to no group, and appending to it has no effect here.
  if (entry.isArray() && entry.items().size() >= 2 && entry.items()[1].isArray()) return entry.items()[1];
  return Value::array();
}

Value kvContainer::GetContainer() const { return aGroup.isArray() ? platform::ACLONE(aGroup) : Value::array(); }

kvContainer& kvContainer::SetContainer(const Value& groups) {
  // The shape is not checked. With a value that is no array, the lookups find nothing and
  // AddCtrlGroup starts a new list.
  aGroup = groups;
  return *this;
}

const platform::ClassInfo& kvContainer::staticClassInfo() {
  using platform::MessageFn;
  // A local static, so the table is built once, at the first call.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvContainer")
          .method("AddCtrlGroup", MessageFn([](Object& o, const Args& a) {
                    return Value(container(o).AddCtrlGroup(a[0], a[1]));
                  }))
          .method("DelCtrlGroup", MessageFn([](Object& o, const Args& a) {
                    return Value(container(o).DelCtrlGroup(a[0]));
                  }))
          .method("SendCtrlGroup", MessageFn([](Object& o, const Args& a) {
                    return Value(container(o).SendCtrlGroup(a[0], a[1], a[2], a[3], a[4]));
                  }))
          .method("GetCtrlGroup", MessageFn([](Object& o, const Args& a) { return container(o).GetCtrlGroup(a[0]); }))
          .method("GetContainer", MessageFn([](Object& o, const Args&) { return container(o).GetContainer(); }))
          .method("SetContainer", MessageFn([](Object& o, const Args& a) {
                    container(o).SetContainer(a[0]);
                    return Value();
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVCONTAINER() { return kvContainer::staticClassInfo(); }

}  // namespace vexa2
