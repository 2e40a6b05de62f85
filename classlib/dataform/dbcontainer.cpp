/*
 * Keeps a named list of databases, where a member is either a server object or a work area number,
 * and closes, appends, locks and unlocks them as a group. An entry also carries three flags that
 * decide whether group closing, selective locking and appending take it in. Locking notes the
 * member and record number in a second list, aLock, which unlocking can use to release just those
 * records. Dropping an entry leaves aLock as it is. Work areas are selected for a moment and
 * restored, while objects are sent messages. The last part registers the methods by name with the
 * platform's class system.
 */
#include "classlib/dataform/dbcontainer.h"

#include "classlib/dbserver/dbactions.h"
#include "platform/core/error.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace db = platform::db;
using platform::MessageFn;

namespace {

constexpr std::size_t npos = static_cast<std::size_t>(-1);

// A work-area member acts with its area selected; the previous area comes back after.
class InArea {
 public:
  // The area being left comes back from DBSELECTAREA and is selected again by the destructor, also
  // when an exception leaves the block.
  explicit InArea(int area) : previous_(db::DBSELECTAREA(area)) {}
  ~InArea() { db::DBSELECTAREA(previous_); }
  // A copy would restore the previous area a second time, at a moment nobody expects.
  InArea(const InArea&) = delete;
  InArea& operator=(const InArea&) = delete;

 private:
  int previous_;
};

int areaOf(const Value& member) { return static_cast<int>(member.num()); }

// The answer is taken before the destructor of in switches back, so it concerns the given area and
// not the caller's.
bool areaUsed(int area) {
  InArea in(area);
  return db::USED();
}

// A member that does not know the message counts as answering false, so the loops below skip an
// object without a "Used" method instead of failing on it.
bool ask(const platform::ObjectPtr& o, std::string_view message, const Args& args = {}) {
  return o->hasMethod(message) && o->send(message, args).logicalOr(false);
}

// An open server (status 20) is closed; a work area when it is in use.
void closeMember(const Value& member) {
  if (member.isObject()) {
    const auto& o = member.object();
    // An object with another status, or without a Close method, is left as it is.
    if (o && o->Status() == 20 && o->hasMethod("Close")) o->send("Close");
    return;
  }
  if (!member.isNumber()) return;
  InArea in(areaOf(member));
  if (db::USED()) db::DBCLOSEAREA();
}

// Without a recno an object gets Unlock with no argument and a work area gets DBRUNLOCK(0); with
// one, that record is named. Objects are asked for each method first, so one that lacks Unlock or
// Commit is passed over for that step.
void unlockAndCommit(const Value& member, std::optional<long> recno) {
  if (member.isObject()) {
    const auto& o = member.object();
    if (!o) return;
    if (o->hasMethod("Unlock")) o->send("Unlock", recno ? Args{Value(*recno)} : Args{});
    if (o->hasMethod("Commit")) o->send("Commit");
    return;
  }
  InArea in(areaOf(member));
  if (!db::USED()) return;
  db::DBRUNLOCK(recno.value_or(0));
  db::DBCOMMIT();
}

// Changes the entry in place. A flag argument that is not logical, such as NIL, keeps the present
// setting, which lets callers change one flag and leave the other two.
void setFlags(Value& entry, const Value& closeFlag, const Value& lockFlag, const Value& appendFlag) {
  auto& e = entry.items();
  if (closeFlag.isLogical()) e[2] = closeFlag;
  if (lockFlag.isLogical()) e[3] = lockFlag;
  if (appendFlag.isLogical()) e[4] = appendFlag;
}

// Positions in an entry: 2 is the close flag, 3 the lock flag, 4 the append flag; 0 holds the name
// and 1 the member.
bool flag(const Value& entry, std::size_t i) { return entry.items()[i].logicalOr(false); }

// Builds a new array, so that setFlags on the copy does not reach the entry it came from.
Value copyEntry(const Value& entry) {
  Value c = Value::array();
  for (const Value& v : entry.items()) c.items().push_back(v);
  return c;
}

}  // namespace

// Both lists start empty. Members listed before are neither closed nor unlocked by this.
DbContainerMixin& DbContainerMixin::InitContainer() {
  aDbContainer = Value::array();
  aLock = Value::array();
  return *this;
}

// Names are stored in upper case by AddDbContainer, so upper-casing the argument makes the search
// ignore case. The first match wins, which matters after AppendFromDbContainer has brought in a
// second entry of the same name. An empty name matches nothing.
std::size_t DbContainerMixin::find(std::string_view name) const {
  if (name.empty()) return npos;
  const std::string key = platform::UPPER(name);
  const auto& items = aDbContainer.items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].items()[0].text() == key) return i;
  return npos;
}

DbContainerMixin& DbContainerMixin::AddDbContainer(std::string_view name, const Value& member, bool closeFlag,
                                                   bool lockFlag, bool appendFlag) {
  // An empty name or a member that is neither number nor object is ignored without a sign to the
  // caller.
  if (name.empty() || !(member.isNumber() || member.isObject())) return *this;
  Value entry = Value::array({Value(platform::UPPER(name)), member, Value(closeFlag), Value(lockFlag), Value(appendFlag)});
  // A known name is replaced at its place in the list, and its former member is not closed. Adding
  // "cust" with area 3 and then "CUST" with area 5 leaves one entry, "CUST" with 5.
  if (const std::size_t i = find(name); i != npos) aDbContainer.items()[i] = entry;
  else aDbContainer.items().push_back(entry);
  return *this;
}

Value DbContainerMixin::GetDbContainer(std::string_view name) const {
  const std::size_t i = find(name);
  // The number 0, not NIL, stands for an unknown or empty name.
  return i == npos ? Value(0) : aDbContainer.items()[i].items()[1];
}

Value DbContainerMixin::GetDbContainer() const {
  Value out = Value::array();
  for (const Value& e : aDbContainer.items()) out.items().push_back(e.items()[1]);
  return out;
}

// With a name, that member is closed whatever its close flag says, and its entry goes. Without
// one, the close flag decides unless all is set, but the list is emptied either way: members
// without the flag stay open and are merely forgotten.
DbContainerMixin& DbContainerMixin::CloseDbContainer(std::string_view name, bool all) {
  auto& items = aDbContainer.items();
  if (!name.empty()) {
    if (const std::size_t i = find(name); i != npos) {
      closeMember(items[i].items()[1]);
      items.erase(items.begin() + static_cast<long>(i));
    }
    return *this;
  }
  for (const Value& e : items)
    if (all || flag(e, 2)) closeMember(e.items()[1]);
  aDbContainer = Value::array();
  return *this;
}

// Unlike CloseDbContainer, this respects the close flag for a named entry too: the member is
// closed only when closeArg and its flag are both true. The entry is removed in either case.
DbContainerMixin& DbContainerMixin::DeleteDbContainer(std::string_view name, bool closeArg) {
  auto& items = aDbContainer.items();
  if (!name.empty()) {
    if (const std::size_t i = find(name); i != npos) {
      if (closeArg && flag(items[i], 2)) closeMember(items[i].items()[1]);
      items.erase(items.begin() + static_cast<long>(i));
    }
    return *this;
  }
  for (const Value& e : items)
    if (closeArg && flag(e, 2)) closeMember(e.items()[1]);
  aDbContainer = Value::array();
  return *this;
}

// Answers the entry as it was before the change, or NIL for an unknown name. For {"CUST", 5,
// false, true, false} and a closeFlag of true, the caller gets that same array back while the
// stored entry now has true at position 2.
Value DbContainerMixin::SetDbContainer(std::string_view name, const Value& closeFlag, const Value& lockFlag,
                                       const Value& appendFlag) {
  const std::size_t i = find(name);
  if (i == npos) return Value();
  Value& entry = aDbContainer.items()[i];
  // The copy has to come before setFlags, which writes into the stored entry.
  Value before = copyEntry(entry);
  setFlags(entry, closeFlag, lockFlag, appendFlag);
  return before;
}

// The entries are copied one by one, so callers may change flags in the result, or loop over it
// while the container changes.
Value DbContainerMixin::GetDbAllContainer() const {
  Value out = Value::array();
  for (const Value& e : aDbContainer.items()) out.items().push_back(copyEntry(e));
  return out;
}

// Replaces the whole list; members listed here before are dropped without being closed, and aLock
// stays as it is. The flag arguments apply to the copied entries, not to those of source.
DbContainerMixin& DbContainerMixin::CopyDbContainer(const DbContainerMixin& source, const Value& closeFlag,
                                                    const Value& lockFlag, const Value& appendFlag) {
  Value copy = source.GetDbAllContainer();
  for (Value& e : copy.items()) setFlags(e, closeFlag, lockFlag, appendFlag);
  aDbContainer = copy;
  return *this;
}

DbContainerMixin& DbContainerMixin::AppendFromDbContainer(const DbContainerMixin& source, const Value& closeFlag,
                                                          const Value& lockFlag, const Value& appendFlag) {
  // Copying first also makes appending a container to itself end: two entries become four. Names
  // are not compared, so duplicates stay side by side.
  Value copy = source.GetDbAllContainer();
  for (Value& e : copy.items()) {
    setFlags(e, closeFlag, lockFlag, appendFlag);
    aDbContainer.items().push_back(e);
  }
  return *this;
}

DbContainerMixin& DbContainerMixin::MoveDbContainer(DbContainerMixin& source, const Value& closeFlag,
                                                    const Value& lockFlag, const Value& appendFlag) {
  CopyDbContainer(source, closeFlag, lockFlag, appendFlag);
  // Moving a container onto itself must not empty it, hence the test. The source forgets its
  // entries without closing them, since the members now belong to this list.
  if (&source != this) source.DestroyContainer();
  return *this;
}

// Forgets the entries without closing the members. Locks noted in aLock remain there and can still
// be released by UnlockDbContainer(true).
DbContainerMixin& DbContainerMixin::DestroyContainer() {
  aDbContainer = Value::array();
  return *this;
}

// Takes the entry out and leaves its member open, whatever the flags. An empty name removes
// nothing here, whereas CloseDbContainer and DeleteDbContainer take it to mean the whole list.
DbContainerMixin& DbContainerMixin::RemoveDbContainer(std::string_view name) {
  if (const std::size_t i = find(name); i != npos)
    aDbContainer.items().erase(aDbContainer.items().begin() + static_cast<long>(i));
  return *this;
}

// Handles the members with the append flag that are in use: appendNow adds a record at once,
// otherwise they are sent to record 0, the blank record past the end in xBase. For an object left
// at end of file that way, LockDbContainer does the append later.
bool DbContainerMixin::AppendDbContainer(bool appendNow) {
  bool result = true;
  std::vector<std::pair<Value, long>> previous;
  // A copy: a member's own reaction may change the list.
  const Value entries = GetDbAllContainer();
  try {
    for (const Value& e : entries.items()) {
      if (!flag(e, 4)) continue;
      const Value& member = e.items()[1];
      if (member.isObject()) {
        const auto& o = member.object();
        if (!o || !ask(o, "Used")) continue;
        // The position is noted before the member moves, so the handler below can also bring back
        // the member whose append failed.
        previous.emplace_back(member, long(o->send("Recno").numOr(0)));
        if (appendNow) o->send("Append");
        else o->send("Goto", {Value(0)});
      } else if (member.isNumber() && areaUsed(areaOf(member))) {
        InArea in(areaOf(member));
        previous.emplace_back(member, db::RECNO());
        if (appendNow) result = DBRECAPPEND();
        else db::DBGOTO(0);
      }
    }
  } catch (const DbActionFailure&) {
    for (const auto& [member, recno] : previous) {
      if (member.isObject()) {
        member.object()->send("Goto", {Value(recno)});
      } else {
        InArea in(areaOf(member));
        db::DBGOTO(recno);
      }
    }
  }
  return result;
}

// Releases the noted records one by one and empties the list. Unlike UnlockDbContainer it commits
// nothing.
void DbContainerMixin::releaseLockList() {
  for (const Value& pair : aLock.items()) {
      const Value& member = pair.items()[0];
      const long recno = long(pair.items()[1].numOr(0));
      if (member.isObject()) {
        if (member.object() && member.object()->hasMethod("Unlock")) member.object()->send("Unlock", {Value(recno)});
      } else {
        InArea in(areaOf(member));
        if (db::USED()) db::DBRUNLOCK(recno);
      }
    }
  aLock = Value::array();
}

// Locks the current record of the members in use, or appends one, and notes each in aLock for
// UnlockDbContainer. With selective set, entries without the lock flag are passed over. Earlier
// notes are kept, so a second pass adds to them.
bool DbContainerMixin::LockDbContainer(bool selective, const Value& tries, const Value& askFlag, bool appendMode,
                                       const Value& appendArg) {
  bool result = true;
  const long nTries = long(tries.numOr(0));
  const bool lAsk = askFlag.logicalOr(false);
  bool stoppedEarly = false;
  const Value entries = GetDbAllContainer();
  try {
    for (const Value& e : entries.items()) {
      if (selective && !flag(e, 3)) continue;
      const Value& member = e.items()[1];
      long recno = 0;
      if (member.isObject()) {
        const auto& o = member.object();
        if (!o || !ask(o, "Used")) continue;
        // An object with the append flag gets a new record in append mode or when it stands at end
        // of file, where there is no record to lock. A work area gets one in append mode only.
        if (flag(e, 4) && (appendMode || ask(o, "EOF"))) {
          o->send("RecAppend");
          // Still being at end of file after RecAppend means no record was added, so Append is
          // sent as well.
          if (ask(o, "EOF")) o->send("Append");
        } else if (!ask(o, "RecLock", {Value(), tries, askFlag})) {
          result = false;
          stoppedEarly = true;
          break;
        }
        // Read after the append or lock, so that a newly added record is noted under its own
        // number: if the append created record 11, 11 goes into aLock.
        recno = long(o->send("Recno").numOr(0));
      } else if (member.isNumber()) {
        if (!areaUsed(areaOf(member))) continue;
        InArea in(areaOf(member));
        if (appendMode && flag(e, 4)) {
          // appendArg is handed on only when it is logical; otherwise DBRECAPPEND gets no value
          // for it.
          result = DBRECAPPEND(false, appendArg.isLogical() ? std::optional<bool>(appendArg.logical()) : std::nullopt);
        } else if (!DBRECLOCK(std::nullopt, nTries, lAsk)) {
          result = false;
          stoppedEarly = true;
          break;
        }
        recno = db::RECNO();
      } else {
        continue;
      }
      aLock.items().push_back(Value::array({member, Value(recno)}));
    }
  } catch (const DbActionFailure&) {
    releaseLockList();
    return result;
  } catch (const platform::RuntimeError&) {
    releaseLockList();
    return result;
  }
  // Only a failed lock ends the pass early (a failed append of a work area does not); it
  // lets go of everything this pass and earlier ones took.
  if (!result && stoppedEarly) releaseLockList();
  return result;
}

// With lockListOnly, just the records noted by LockDbContainer are unlocked and their members
// committed. Otherwise the members in the container are unlocked without naming a record, whether
// or not a lock was noted for them. The lock list ends up empty in both cases.
DbContainerMixin& DbContainerMixin::UnlockDbContainer(bool lockListOnly) {
  if (lockListOnly) {
    for (const Value& pair : aLock.items()) unlockAndCommit(pair.items()[0], long(pair.items()[1].numOr(0)));
  } else {
    for (const Value& e : GetDbAllContainer().items()) unlockAndCommit(e.items()[1], std::nullopt);
  }
  aLock = Value::array();
  return *this;
}

// ---- class table

namespace {
// The reference cast throws std::bad_cast for an object that is no container, so the methods below
// need not test for it.
DbContainerMixin& mixin(Object& o) { return dynamic_cast<DbContainerMixin&>(o); }
// An argument that is not text becomes the empty name. Closing or deleting with NIL therefore
// concerns the whole list, while a lookup finds nothing.
std::string nameArg(const Value& v) { return v.isText() ? v.text() : std::string(); }
// Null when the argument is no object or no container; the copying methods then change nothing and
// still answer the object itself.
DbContainerMixin* sourceOf(const Value& v) {
  return v.isObject() ? dynamic_cast<DbContainerMixin*>(v.object().get()) : nullptr;
}
}  // namespace

void dbContainerMethods(platform::ClassDef& def) {
  using platform::MessageFn;
  // Methods with nothing else to answer answer the object itself.
  auto chain = [](auto fn) {
    // fn is captured by value because the registered method is called long after this function has
    // returned.
    return MessageFn([fn](Object& o, const Args& a) {
      fn(mixin(o), a);
      return mixin(o).containerSelf();
    });
  };
  auto copyLike = [&](auto op) {
    return chain([op](DbContainerMixin& c, const Args& a) {
      if (auto* src = sourceOf(a[0])) (c.*op)(*src, a[1], a[2], a[3]);
    });
  };
  def.method("AddDbContainer", chain([](DbContainerMixin& c, const Args& a) {
       c.AddDbContainer(nameArg(a[0]), a[1], a[2].logicalOr(false), a[3].logicalOr(false), a[4].logicalOr(false));
     }))
      .method("CloseDbContainer", chain([](DbContainerMixin& c, const Args& a) {
                c.CloseDbContainer(nameArg(a[0]), a[1].logicalOr(false));
              }))
      .method("CopyDbContainer", copyLike(&DbContainerMixin::CopyDbContainer))
      .method("CopyDbContainerEx", copyLike(&DbContainerMixin::CopyDbContainer))
      .method("AppendFromDbContainer", copyLike(&DbContainerMixin::AppendFromDbContainer))
      .method("MoveDbContainer", chain([](DbContainerMixin& c, const Args& a) {
                if (auto* src = sourceOf(a[0])) c.MoveDbContainer(*src, a[1], a[2], a[3]);
              }))
      .method("GetDbContainer", MessageFn([](Object& o, const Args& a) {
                // The number of arguments decides here, not their value: no argument gives the
                // array of members, but an explicit NIL is an empty name and gives 0.
                if (a.count() == 0) return mixin(o).GetDbContainer();
                return mixin(o).GetDbContainer(nameArg(a[0]));
              }))
      .method("SetDbContainer", MessageFn([](Object& o, const Args& a) {
                return mixin(o).SetDbContainer(nameArg(a[0]), a[1], a[2], a[3]);
              }))
      .method("AppendDbContainer",
              MessageFn([](Object& o, const Args& a) { return Value(mixin(o).AppendDbContainer(a[0].logicalOr(false))); }))
      .method("LockDbContainer", MessageFn([](Object& o, const Args& a) {
                return Value(mixin(o).LockDbContainer(a[0].logicalOr(false), a[1], a[2], a[3].logicalOr(false), a[4]));
              }))
      .method("UnlockDbContainer",
              chain([](DbContainerMixin& c, const Args& a) { c.UnlockDbContainer(a[0].logicalOr(false)); }))
      .method("DestroyContainer", chain([](DbContainerMixin& c, const Args&) { c.DestroyContainer(); }))
      .method("DeleteDbContainer", chain([](DbContainerMixin& c, const Args& a) {
                // Leaving out the second argument means true, so flagged members are closed unless
                // the caller passes false.
                c.DeleteDbContainer(nameArg(a[0]), a[1].logicalOr(true));
              }))
      .method("GetDbAllContainer", MessageFn([](Object& o, const Args&) { return mixin(o).GetDbAllContainer(); }))
      .method("RemoveDbContainer",
              chain([](DbContainerMixin& c, const Args& a) { c.RemoveDbContainer(nameArg(a[0])); }));
}

// Needs an object that a shared_ptr already owns, as the factory below provides; otherwise
// shared_from_this throws.
Value kvDbContainer::containerSelf() { return Value(std::static_pointer_cast<Object>(shared_from_this())); }

const platform::ClassInfo& kvDbContainer::staticClassInfo() {
  // The static reference makes the registration run once, at the first call; later calls answer
  // the same class information.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvDbContainer");
    def.factory([] { return std::make_shared<kvDbContainer>(); })
        .method("Init", MessageFn([](Object& o, const Args&) {
                  return dynamic_cast<kvDbContainer&>(o).Init().containerSelf();
                }))
        .method("Create", MessageFn([](Object& o, const Args&) { return mixin(o).containerSelf(); }));
    dbContainerMethods(def);
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVDBCONTAINER() { return kvDbContainer::staticClassInfo(); }

}  // namespace vexa2
