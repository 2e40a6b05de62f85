#pragma once
// The small reflective base of every runtime and class-library object: the registered class
// name, the chain of parents, and explicit tables of the method and member names that are
// asked or sent by name. Classes are ordinary C++ classes; the tables only answer
// isDerivedFrom / hasMethod / hasMember / send.
//
// A class declares itself with PLATFORM_CLASS() in its body and defines its table once:
//
//   class KvDialog : public KvBaseDialog {
//     PLATFORM_CLASS();
//    public:
//     Value SetValidation(const Args& a);
//     std::string caption;
//   };
//   const platform::ClassInfo& KvDialog::staticClassInfo() {
//     static const platform::ClassInfo& info =
//         platform::ClassDef("kvDialog", {&KvBaseDialog::staticClassInfo()})
//             .method("SetValidation", &KvDialog::SetValidation)
//             .member("Caption", [](KvDialog& self, const Args& a) {
//                return platform::accessAssign(self.caption, a); })
//             .done();
//     return info;
//   }
//   PLATFORM_REGISTER_CLASS(KvDialog);  // only when it must be found by name at start-up

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform {

struct ClassInfo;

// Handles a message sent by name: a method call or a member's access/assign.
using MessageFn = std::function<Value(Object& self, const Args& args)>;

struct CaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

struct ClassInfo {
  // A class has one table, the registered one: a copy (a table built in a lambda returning
  // it by value) would answer classInfo() while the registered one went unreferenced.
  ClassInfo() = default;
  ClassInfo(const ClassInfo&) = delete;
  ClassInfo& operator=(const ClassInfo&) = delete;

  std::string name;                      // exactly as the system writes it
  std::vector<const ClassInfo*> parents;  // in declaration order
  std::map<std::string, MessageFn, CaseLess> methods;
  std::map<std::string, MessageFn, CaseLess> members;
  std::function<ObjectPtr()> factory;  // set when the class may be created by name

  bool isDerivedFrom(std::string_view other) const;
  // The handler of a method or member name, searched in the class, then in its parents
  // depth-first in declaration order; nullptr when no table lists it.
  const MessageFn* findMethod(std::string_view method) const;
  const MessageFn* findMember(std::string_view member) const;
};

// Builds a class's table and registers it under its name (case-insensitive) when done().
class ClassDef {
 public:
  explicit ClassDef(std::string name, std::initializer_list<const ClassInfo*> parents = {});
  // A method or member the class answers to; an empty handler lists the name only
  // (hasMethod answers true, send raises).
  ClassDef& method(std::string name, MessageFn fn = {});
  ClassDef& member(std::string name, MessageFn fn = {});
  template <class T>
  ClassDef& method(std::string name, Value (T::*fn)(const Args&)) {
    return method(std::move(name), MessageFn([fn](Object& o, const Args& a) {
                    return (dynamic_cast<T&>(o).*fn)(a);
                  }));
  }
  template <class T, class F>
  ClassDef& member(std::string name, F fn) {
    return member(std::move(name),
                  MessageFn([fn](Object& o, const Args& a) { return fn(dynamic_cast<T&>(o), a); }));
  }
  ClassDef& factory(std::function<ObjectPtr()> make);
  const ClassInfo& done();

 private:
  std::unique_ptr<ClassInfo> info_;
};

// The registered class of that name, nullptr when none; creating an object by class name
// (nullptr when the class has no factory).
const ClassInfo* findClass(std::string_view name);
ObjectPtr createObject(std::string_view className);

#define PLATFORM_CLASS()                                      \
 public:                                                      \
  static const ::platform::ClassInfo& staticClassInfo();      \
  const ::platform::ClassInfo& classInfo() const override {   \
    return staticClassInfo();                                 \
  }                                                           \
                                                              \
 private:

inline bool classRegistered(const ClassInfo&) { return true; }
#define PLATFORM_REGISTER_CLASS(Cls) \
  [[maybe_unused]] static const bool platformRegistered_##Cls =   \
      ::platform::classRegistered(Cls::staticClassInfo())

class Object {
 public:
  virtual ~Object() = default;
  virtual const ClassInfo& classInfo() const = 0;

  const std::string& className() const { return classInfo().name; }
  // Case-insensitive over the class and its registered parents.
  bool isDerivedFrom(std::string_view name) const { return classInfo().isDerivedFrom(name); }
  bool hasMethod(std::string_view name) const { return classInfo().findMethod(name) != nullptr; }
  bool hasMember(std::string_view name) const { return classInfo().findMember(name) != nullptr; }
  // Sends a message by name: a method, else a member's access/assign. A name no table
  // lists (or listed without a handler) throws RuntimeError (genCode 13).
  Value send(std::string_view name, const Args& args = {});

  // Windows answer 0 before create, 1 while they exist, another value after destroy.
  virtual int Status() const { return 1; }

  Value cargo;
};

// Free forms taking any value (false when it holds no object).
bool IsMethod(const Value& obj, std::string_view name);
bool IsMemberVar(const Value& obj, std::string_view name);

// The shared instance of the empty class "Null".
const ObjectPtr& NULLOBJECT();

// One accessor for a member: without an argument it returns the value; with an argument it
// stores it only when its type is accepted and returns the previous value. For code-block
// slots one NIL argument clears. Provided for Value (any type), std::string (text), double,
// int and long (number), bool (logical), Date, ArrayPtr, ObjectPtr, BlockPtr and BlockFn.
template <class T>
Value accessAssign(T& slot, const Args& args);
template <> Value accessAssign<Value>(Value& slot, const Args& args);
template <> Value accessAssign<std::string>(std::string& slot, const Args& args);
template <> Value accessAssign<double>(double& slot, const Args& args);
template <> Value accessAssign<int>(int& slot, const Args& args);
template <> Value accessAssign<long>(long& slot, const Args& args);
template <> Value accessAssign<bool>(bool& slot, const Args& args);
template <> Value accessAssign<Date>(Date& slot, const Args& args);
template <> Value accessAssign<ArrayPtr>(ArrayPtr& slot, const Args& args);
template <> Value accessAssign<ObjectPtr>(ObjectPtr& slot, const Args& args);
template <> Value accessAssign<BlockPtr>(BlockPtr& slot, const Args& args);
template <> Value accessAssign<BlockFn>(BlockFn& slot, const Args& args);

}  // namespace platform
