/*
 * Fills the message table of the abstract server and resolves its dynamic members. The lambdas
 * registered in the class info cast the receiving object and either answer a fixed value or call
 * the C++ method. For a member by name, get and set leave the name in Message and call
 * NoIVarCallBack, which searches the fields of aStruct, then the virtual field blocks, then the
 * stored virtual fields. Init starts that state afresh and puts a server with an alias on the
 * server stack; Close takes it off again.
 */
#include "classlib/dbserver/baseserver.h"

#include <initializer_list>

#include "classlib/dbserver/srvstack.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Value;

namespace {
// The reference cast throws std::bad_cast for an object of another class, so no handler goes on
// with a foreign object.
kvBaseServer& server(platform::Object& o) { return dynamic_cast<kvBaseServer&>(o); }

// The fixed answers of the interface's operations that do nothing here.
void defaults(platform::ClassDef& def) {
  // The handlers run long after this function has returned, hence the capture of result by copy.
  auto answer = [&def](std::initializer_list<const char*> names, Value result) {
    for (const char* n : names) def.method(n, [result](platform::Object&, const Args&) { return result; });
  };
  for (const char* n :
       {"Skip", "Gotop", "Goto", "GoBottom", "Append", "Delete", "Recall", "Unlock", "FieldBlock", "Pack", "Commit",
        "Zap", "SetFilter", "ClearFilter", "SetRelation", "ClearRelation", "dbRelation", "dbRSelect", "TopScope",
        "BottomScope", "ForScope", "SaveScope", "RestoreScope", "ClearScope", "IsScoped", "EvalScope", "DbEval",
        "OrdCondSet", "OrdCreate", "OrdDestroy", "OrdClose", "OrdAllClose", "OrdListAdd", "Reindex", "SetUserScope",
        "ClearUserScope", "AddUserScope", "IsUserScope", "DbInfo", "dbPosition", "dbeInfo", "ResetNotifications",
        "SuspendNotifications", "RegisterClient", "DeRegisterClient", "ClientList", "Scatter", "Gather"})
    def.method(n, [](platform::Object& o, const Args&) { return server(o).self(); });
  answer({"EOF", "BOF", "Seek", "Found", "dbLocate", "dbContinue", "OrdIsDescend", "OrdIsUnique", "Deleted"},
         Value(false));
  answer({"FLock", "RLock", "RecLock", "RecUnlock", "dbUsed"}, Value(true));
  answer({"dbCount", "dbSum", "IndexCount", "OrdCount", "OrdNumber", "OrdKeyNo", "SelectIndex", "LastRec", "Recno",
          "Fieldpos", "Fcount"},
         Value(0));
  answer({"GetFilter", "OrdSetfocus", "OrdBagName", "OrdName", "OrdKey", "IndexKeyValue", "IndexKey", "OrdFor",
          "Fieldname"},
         Value(""));
}
}  // namespace

const platform::ClassInfo& kvBaseServer::staticClassInfo() {
  // The lambda runs once, at the first call. Its result is kept for the rest of the program, so
  // every registration belongs before done().
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvBaseServer");
    defaults(def);
    def.method("Init",
               [](platform::Object& o, const Args& a) {
                 return server(o).Init(a[0], a[1].logicalOr(false)).self();
               })
        .method("Close", [](platform::Object& o, const Args&) { return server(o).Close().self(); })
        .method("Select", [](platform::Object& o, const Args&) { return Value(server(o).Select()); })
        .method("Fieldget", [](platform::Object& o, const Args& a) { return server(o).Fieldget(a[0]); })
        .method("Fieldput",
                [](platform::Object& o, const Args& a) { return server(o).Fieldput(a[0], a[1]); })
        .method("DbStruct", [](platform::Object& o, const Args&) { return server(o).DbStruct(); })
        .method("XStatus", [](platform::Object& o, const Args&) { return Value(server(o).XStatus()); })
        .method("dbCargo", [](platform::Object& o, const Args& a) { return server(o).dbCargo(a[0]); })
        .method("AddVFieldBlock",
                [](platform::Object& o, const Args& a) {
                  return server(o).AddVFieldBlock(a[0], a[1]).self();
                })
        .method("GetVFieldBlock", [](platform::Object& o, const Args& a) { return server(o).GetVFieldBlock(a[0]); })
        .method("IsLocked", [](platform::Object& o, const Args&) { return Value(server(o).IsLocked()); })
        .member("dbType", [](platform::Object& o, const Args&) { return Value(server(o).dbType()); })
        .member("dbSelect", [](platform::Object& o, const Args&) { return Value(server(o).dbSelect()); })
        .member("Alias",
                [](platform::Object& o, const Args& a) {
                  // The argument count tells a read from an assignment. Assigning NIL therefore
                  // reaches Alias(v), which leaves the alias unchanged.
                  return a.count() ? server(o).Alias(a[0]) : server(o).Alias();
                })
        .member("NoIVarCallBack", [](platform::Object& o, const Args& a) { return server(o).NoIVarCallBack(a); })
        .member("Cargo", [](platform::Object& o, const Args& a) { return platform::accessAssign(server(o).Cargo, a); })
        .method("INITCLASS", [](platform::Object&, const Args&) { return Value(); });
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVBASESERVER() { return kvBaseServer::staticClassInfo(); }

// Cargo, aCargo, Message and uLastValue survive a second Init. Clearing lRead makes the next
// dynamic access rebuild the field names from the structure then present.
kvBaseServer& kvBaseServer::Init(const Value& alias, bool dynClass) {
  cAlias = alias;
  nStatus = 0;
  aStruct = Value::array();
  lDynClass = dynClass;
  aVField = Value::array();
  aField = Value::array();
  aVFBlock = Value::array();
  lRead = false;
  nLastFieldPos = 0;
  // self() works only once a shared_ptr owns the object; before that shared_from_this throws
  // std::bad_weak_ptr. Init with an alias therefore cannot run inside a constructor.
  if (!platform::isEmptyValue(alias)) ADDSRVSTACK(alias, self());
  return *this;
}

// Needs a living shared_ptr for self(), so it cannot be called from a destructor. The alias,
// aCargo and nStatus stay as they were.
kvBaseServer& kvBaseServer::Close() {
  DELSRVSTACK(self());
  Cargo = Value();
  return *this;
}

Value kvBaseServer::DbStruct() const {
  Value out = Value::array();
  if (!aStruct.isArray()) return out;
  for (const Value& row : aStruct.items()) {
    if (row.isArray()) {
      Value copy = Value::array();
      // The copy goes one level deep: the row gets an array of its own, filled with the entries of
      // the original.
      copy.items() = row.items();
      out.items().push_back(copy);
    } else {
      out.items().push_back(row);
    }
  }
  return out;
}

Value kvBaseServer::dbCargo(const Value& v) {
  Value previous = aCargo;
  // NIL means "read only", so a stored cargo can be replaced here but not set back to NIL.
  if (!v.isNil()) aCargo = v;
  return previous;
}

Value kvBaseServer::Alias(const Value& v) {
  if (v.isText()) cAlias = v;
  return cAlias;
}

kvBaseServer& kvBaseServer::AddVFieldBlock(const Value& name, const Value& block) {
  if (!name.isText()) return *this;
  // NoIVarCallBack compares names in upper case, so the key is stored that way. A name is held
  // once: a block for "total" replaces an earlier one for "Total".
  std::string key = platform::UPPER(name.text());
  for (Value& e : aVFBlock.items())
    if (e.items()[0].text() == key) {
      e.items()[1] = block;
      return *this;
    }
  aVFBlock.items().push_back(Value::array({Value(key), block}));
  return *this;
}

// A miss answers the server and not NIL, so a caller has to test whether the result is a block.
Value kvBaseServer::GetVFieldBlock(const Value& name) {
  if (!name.isText()) return self();
  std::string key = platform::UPPER(name.text());
  for (const Value& e : aVFBlock.items())
    if (e.items()[0].text() == key) return e.items()[1];
  return self();
}

int kvBaseServer::Select() { return platform::db::SELECT(); }

Value kvBaseServer::Fieldget(const Value&) { return self(); }
Value kvBaseServer::Fieldput(const Value&, const Value&) { return self(); }

// The first match wins, so a field hides a virtual field of the same name. With structure rows
// NAME and CITY, set("city", v) looks for CITY, finds it at i = 1, remembers position 2 and
// answers Fieldput(2, v).
Value kvBaseServer::NoIVarCallBack(const Args& args) {
  Value value = args.count() ? args[0] : Value();
  bool write = !value.isNil();
  if (!lRead) {
    // Built once, at the first dynamic access: a structure filled later is not seen.
    lRead = true;
    Value names = Value::array();
    // A row without a usable name still adds an empty one, so that index i keeps standing for
    // field position i + 1.
    if (aStruct.isArray())
      for (const Value& row : aStruct.items())
        names.items().push_back(Value(row.isArray() && !row.items().empty() ? platform::UPPER(row.items()[0].textOr())
                                                                             : std::string()));
    aField = names;
  }
  std::string msg = platform::UPPER(Message);
  // Emptied before any field method or block runs: those may use dynamic members themselves and
  // need Message for their own names.
  Message.clear();
  if (msg.empty()) {
    // A read repeats the last field value without fetching it again. A write before any field was
    // reached answers NIL.
    if (!write || nLastFieldPos == 0) return write ? Value() : uLastValue;
    Value pos(nLastFieldPos);
    // This path writes only a value of the field's own type, and only under a lock; otherwise the
    // earlier uLastValue is the answer. The path by name leaves such checks to Fieldput.
    if (Fieldget(pos).type() == value.type() && IsLocked()) uLastValue = Fieldput(pos, value);
    return uLastValue;
  }
  const auto& fields = aField.items();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].text() == msg) {
      nLastFieldPos = static_cast<int>(i + 1);
      uLastValue = write ? Fieldput(Value(nLastFieldPos), value) : Fieldget(Value(nLastFieldPos));
      return uLastValue;
    }
  // The block receives the new value on a write and NIL on a read. An entry that is no block ends
  // the search with NIL.
  for (const Value& e : aVFBlock.items())
    if (e.items()[0].text() == msg) return e.items()[1].isBlock() ? e.items()[1].eval(Args{value}) : Value();
  for (Value& e : aVField.items())
    if (e.items()[0].text() == msg) {
      // A write answers NIL, unlike a field write, which answers what Fieldput returns.
      if (write) {
        e.items()[1] = value;
        return Value();
      }
      return e.items()[1].isBlock() ? e.items()[1].eval() : e.items()[1];
    }
  // Only a write creates a virtual field; reading an unknown name answers NIL and leaves no entry.
  if (write) aVField.items().push_back(Value::array({Value(msg), value}));
  return Value();
}

Value kvBaseServer::get(std::string_view name) {
  Message = std::string(name);
  return NoIVarCallBack();
}

// A NIL value turns this into a read, so a virtual field cannot be set to NIL.
Value kvBaseServer::set(std::string_view name, const Value& value) {
  Message = std::string(name);
  return NoIVarCallBack(Args{value});
}

}  // namespace vexa2
