#pragma once
// kvContainer, the numbered control groups of dialogs, menus, tool and status bars, tab
// and split controls: one message sent to every member of a group, as forms do to switch
// between list mode and edit mode.
//
// A group's member array is the very array the caller passed (arrays are shared), so a
// member the caller appends to it later belongs to the group.

#include <string>

#include "platform/core/object.h"

namespace vexa2 {

class kvContainer {
 public:
  static const platform::ClassInfo& staticClassInfo();
  virtual ~kvContainer() = default;

  kvContainer& Init();
  kvContainer& Create() { return *this; }
  // Forgets the groups; the members receive nothing.
  kvContainer& Destroy();

  // Adds one member, or makes an array the group's members; false when the id is no number.
  bool AddCtrlGroup(const platform::Value& id, const platform::Value& members);
  bool DelCtrlGroup(const platform::Value& id);
  // Sends the method with exactly three arguments to every live member that has it; true
  // when at least one received it.
  virtual bool SendCtrlGroup(const platform::Value& id, const platform::Value& method, const platform::Value& a1 = {},
                             const platform::Value& a2 = {}, const platform::Value& a3 = {});
  // The group's own member array; a new empty array when there is no such group.
  platform::Value GetCtrlGroup(const platform::Value& id) const;
  // A deep copy of the groups (members shared).
  platform::Value GetContainer() const;
  // The given array becomes the groups as it is.
  kvContainer& SetContainer(const platform::Value& groups);

 protected:
  // The entry {id, members} of the group, NIL when none.
  platform::Value findGroup(const platform::Value& id) const;
  platform::Value aGroup;
};

// The class table of kvContainer.
const platform::ClassInfo& KVCONTAINER();

}  // namespace vexa2
