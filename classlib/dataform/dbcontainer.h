#pragma once
// kvDbContainer: a named list of data servers and work areas (its members), so that a form
// (or a data dictionary) can lock, append, position, unlock, commit and close them together.
// The container opens nothing: owners open a member and hand it over by name.
//
// The state and the operations live in DbContainerMixin, which the record navigator and
// the data dialogs carry too (a dialog is already an object of the window classes, so the
// container joins it as a mixin); kvDbContainer is the mixin as an object of its own.
//
// A member entry is {NAME, member, close flag, lock flag, append flag}; the lock list holds
// {member, record number} for every record a lock pass locked or appended.

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace vexa2 {

class DbContainerMixin {
 public:
  virtual ~DbContainerMixin() = default;

  // Both lists empty.
  DbContainerMixin& InitContainer();
  // member: a data server object or a work area number; stored under the upper-cased name
  // (an entry of that name is replaced in place). Anything else, or an empty name, is ignored.
  DbContainerMixin& AddDbContainer(std::string_view name, const platform::Value& member, bool closeFlag = false,
                                   bool lockFlag = false, bool appendFlag = false);
  // The member of that name (0 when none); with no name, an array of every member.
  platform::Value GetDbContainer(std::string_view name) const;
  platform::Value GetDbContainer() const;
  // Closes the named member whatever its close flag and forgets it; without a name closes
  // the members whose close flag is set (all of them with all) and empties the list.
  DbContainerMixin& CloseDbContainer(std::string_view name = {}, bool all = false);
  // As CloseDbContainer, but a member is closed only when closeArg and its close flag are
  // both true.
  DbContainerMixin& DeleteDbContainer(std::string_view name = {}, bool closeArg = true);
  // The entry as it was (a copy), then each flag given as a logical replaces that flag;
  // NIL when the name is not found.
  platform::Value SetDbContainer(std::string_view name, const platform::Value& closeFlag = {},
                                 const platform::Value& lockFlag = {}, const platform::Value& appendFlag = {});
  // Replaces the own list by a copy of the source's (nothing is closed); each flag given as a
  // logical is set in every copied entry. AppendFrom adds the copies at the end instead (a
  // name may then occur twice); Move copies and empties the source.
  DbContainerMixin& CopyDbContainer(const DbContainerMixin& source, const platform::Value& closeFlag = {},
                                    const platform::Value& lockFlag = {}, const platform::Value& appendFlag = {});
  DbContainerMixin& AppendFromDbContainer(const DbContainerMixin& source, const platform::Value& closeFlag = {},
                                          const platform::Value& lockFlag = {},
                                          const platform::Value& appendFlag = {});
  DbContainerMixin& MoveDbContainer(DbContainerMixin& source, const platform::Value& closeFlag = {},
                                    const platform::Value& lockFlag = {}, const platform::Value& appendFlag = {});
  // Empties the member list without closing anything.
  DbContainerMixin& DestroyContainer();
  // A copy of the member list: the entries copied, the members shared.
  platform::Value GetDbAllContainer() const;
  // Drops the named entry without closing it.
  DbContainerMixin& RemoveDbContainer(std::string_view name);
  // Each append member goes to its empty end-of-file record, or (appendNow) gets a new
  // record; false only when a work area's append failed.
  bool AppendDbContainer(bool appendNow = false);
  // Locks the current record of every member (with selective, of the members with the lock
  // flag), or appends to an append member (appendMode, or a server standing at its end).
  // The first lock that fails releases every record of the lock list and answers false.
  // tries and ask go to the lock routines (NIL, NIL: wait without limit, no question).
  bool LockDbContainer(bool selective = false, const platform::Value& tries = {}, const platform::Value& ask = {},
                       bool appendMode = false, const platform::Value& appendArg = {});
  // lockListOnly: releases and commits the records of the lock list; otherwise every lock of
  // every member. The lock list is empty afterwards.
  DbContainerMixin& UnlockDbContainer(bool lockListOnly = false);

  const platform::Value& lockList() const { return aLock; }
  // The object that carries the container, as a value (what its methods answer).
  virtual platform::Value containerSelf() = 0;

 protected:
  platform::Value aDbContainer = platform::Value::array();
  platform::Value aLock = platform::Value::array();

 private:
  std::size_t find(std::string_view name) const;  // npos when absent
  void releaseLockList();
};

class kvDbContainer : virtual public platform::Object,
                      public DbContainerMixin,
                      public std::enable_shared_from_this<kvDbContainer> {
  PLATFORM_CLASS();

 public:
  kvDbContainer() = default;
  platform::Value containerSelf() override;
  kvDbContainer& Init() {
    InitContainer();
    return *this;
  }
  kvDbContainer& Create() { return *this; }
};

// The container's class table entries, shared by every class that carries the mixin.
void dbContainerMethods(platform::ClassDef& def);

const platform::ClassInfo& KVDBCONTAINER();

}  // namespace vexa2
