/*
 * Implements a server object that holds one table's work area and lets scripts and C++ code drive
 * it. staticClassInfo maps script message names to lambdas, which turn loosely typed arguments
 * into C++ types and call the methods or the msg entry points behind them. Init or Use ties the
 * object to an area number, and much of the later work goes through inArea, so the caller's
 * selected area need not be this table's. nStatus and nDbf carry the life cycle: opening sets
 * both, and Close drops the area number. Several methods that change the list of orders finish
 * with InitScope.
 */
#include "classlib/dbserver/dbserver.h"

#include <initializer_list>
#include <utility>

#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbopen.h"
#include "classlib/dbserver/srvstack.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/errorsys.h"
#include "platform/core/eval.h"
#include "platform/core/operators.h"
#include "platform/core/settings.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace db = platform::db;
using platform::Args;
using platform::Value;

namespace {
// A table named without an extension is the ".DBF" of that name; only the name part
// decides, a dot in a folder ("~/.local/...") is no extension.
std::string withTableExtension(std::string file) {
  // "data/cust" becomes "data/cust.DBF", while "data/cust.dbx" stays as it is. Use and
  // OPENDBSERVER both call this before testing that the file exists, so the test and the open work
  // on the same name.
  if (!db::hasExtension(file)) file += ".DBF";
  return file;
}

// The reference form of dynamic_cast throws std::bad_cast for an object of another class, so a
// message sent to the wrong kind of object ends in an exception and not in a null pointer.
kvDbServer& server(platform::Object& o) { return dynamic_cast<kvDbServer&>(o); }

std::optional<long> optLong(const Value& v) { return optNumber<long>(v); }
// A nil, number or object turns into an empty text here instead of an error. Callers therefore
// have to treat the empty text as "not given".
std::string textOr(const Value& v) { return v.isText() ? v.text() : std::string(); }

// A list of names (a text, or an array of texts) as the platform's field list.
std::vector<std::string> nameList(const Value& v) {
  // A nil gives an empty list, and array elements that are not texts are dropped without notice,
  // so the result can be shorter than the array passed in.
  std::vector<std::string> out;
  if (v.isText()) out.push_back(v.text());
  else if (v.isArray())
    for (const Value& n : v.items())
      if (n.isText()) out.push_back(n.text());
  return out;
}

// The five trailing scope arguments of the copy and append commands: FOR, WHILE, NEXT,
// RECORD, REST, from argument `first` on.
db::Scope scopeOf(const Args& a, std::size_t first) {
  // With first = 3 the FOR block is a[3], WHILE a[4], NEXT a[5], RECORD a[6] and REST a[7]. A
  // value that is not a block is replaced by nil, and a count that is not numeric becomes 0, so a
  // skipped argument reaches the platform as "no such limit" and not as a wrong type.
  db::Scope s;
  s.forBlock = a[first].isBlock() ? a[first] : Value();
  s.whileBlock = a[first + 1].isBlock() ? a[first + 1] : Value();
  s.next = static_cast<long>(a[first + 2].numOr(0));
  s.record = static_cast<long>(a[first + 3].numOr(0));
  s.rest = a[first + 4].logicalOr(false);
  return s;
}

// Shifts the arguments so that a callee can count from 0 again: tail(a, 1) of (names, for, while)
// is (for, while). A start at or past the end gives an empty list.
Args tail(const Args& a, std::size_t from) {
  Args out;
  for (std::size_t i = from; i < a.count(); ++i) out.push(a[i]);
  return out;
}

// A count that is not numeric moves one record.
long skipCount(const Args& a) { return a[0].isNumber() ? static_cast<long>(a[0].num()) : 1; }
}  // namespace

const platform::ClassInfo& kvDbServer::staticClassInfo() {
  // The static reference is filled by running the lambda once, on the first call. Later calls hand
  // out the same class info, so the registration below is not repeated.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvDbServer", {&kvBaseServer::staticClassInfo()});
    auto self = [](platform::Object& o) { return server(o).self(); };
    // Commands answer the server itself.
    auto command = [&def, self](const char* name, std::function<void(kvDbServer&, const Args&)> fn) {
      // The stored lambda copies fn and self. It outlives def and command, which are locals of the
      // registration, so capturing either of those two by reference here would leave it dangling.
      // The result of fn is dropped and the server is returned, which lets scripts chain commands.
      def.method(name, [fn, self](platform::Object& o, const Args& a) {
        fn(server(o), a);
        return self(o);
      });
    };
    // The counterpart of command: whatever fn returns goes to the script unchanged. Choose it for
    // a message whose answer matters, since moving one to command would replace that answer with
    // the server.
    auto query = [&def](const char* name, std::function<Value(kvDbServer&, const Args&)> fn) {
      def.method(name, [fn](platform::Object& o, const Args& a) { return fn(server(o), a); });
    };
    def.factory([] { return std::make_shared<kvDbServer>(); });
    query("Init", [](kvDbServer& s, const Args& a) {
      return s.Init(a[0], a[1], a[2], a[3], a[4], a[5].logicalOr(false)).self();
    });
    // The number of arguments decides, not their values. A bare Use() can close an open server,
    // whereas Use(nil) goes to the form with five arguments, which refuses when the server is
    // already open.
    query("Use", [](kvDbServer& s, const Args& a) { return a.count() == 0 ? s.Use() : s.Use(a[0], a[1], a[2], a[3], a[4]); });
    command("Close", [](kvDbServer& s, const Args&) { s.Close(); });

    // identity and state
    query("ClassName", [](kvDbServer& s, const Args&) { return Value(s.ClassName()); });
    query("Select", [](kvDbServer& s, const Args&) { return Value(s.Select()); });
    query("Used", [](kvDbServer& s, const Args&) { return Value(s.Used()); });
    query("dbUsed", [](kvDbServer& s, const Args&) { return Value(s.Used()); });
    query("IsUserScope", [](kvDbServer& s, const Args&) { return Value(s.IsUserScope()); });
    def.member("Type", [](platform::Object& o, const Args&) { return Value(server(o).dbType()); });
    command("EvalScope", [](kvDbServer& s, const Args&) { s.EvalScope(); });

    // records and fields
    query("Recno", [](kvDbServer& s, const Args&) { return Value(s.Recno()); });
    query("LastRec", [](kvDbServer& s, const Args&) { return Value(s.LastRec()); });
    query("Deleted", [](kvDbServer& s, const Args&) { return Value(s.Deleted()); });
    query("Found", [](kvDbServer& s, const Args&) { return Value(s.Found()); });
    query("FCount", [](kvDbServer& s, const Args&) { return Value(s.FCount()); });
    query("Fieldpos", [](kvDbServer& s, const Args& a) { return Value(s.Fieldpos(textOr(a[0]))); });
    query("Fieldname", [](kvDbServer& s, const Args& a) { return Value(s.Fieldname(static_cast<int>(a[0].numOr(0)))); });
    query("FieldBlock", [](kvDbServer& s, const Args& a) { return s.FieldBlock(textOr(a[0])); });
    query("FieldWBlock", [](kvDbServer& s, const Args& a) { return s.FieldWBlock(textOr(a[0])); });
    query("Struct", [](kvDbServer& s, const Args&) { return s.Struct(); });
    query("Info", [](kvDbServer& s, const Args& a) { return s.msgInfo(a); });
    query("dbInfo", [](kvDbServer& s, const Args& a) { return s.msgInfo(a); });
    query("Position", [](kvDbServer& s, const Args&) { return Value(s.Position()); });
    query("dbPosition", [](kvDbServer& s, const Args&) { return Value(s.Position()); });

    // orders
    query("OrdNumber", [](kvDbServer& s, const Args& a) {
      return Value(s.OrdNumber(a[0].isText() ? std::optional<std::string>(a[0].text()) : std::nullopt));
    });
    query("OrdName", [](kvDbServer& s, const Args& a) { return Value(s.OrdName(optNumber<int>(a[0]))); });
    query("OrdKey", [](kvDbServer& s, const Args& a) { return Value(s.OrdKey(optNumber<int>(a[0]))); });
    query("IndexKey", [](kvDbServer& s, const Args& a) { return Value(s.OrdKey(optNumber<int>(a[0]))); });
    query("OrdKeyNo", [](kvDbServer& s, const Args&) { return Value(s.OrdKeyNo()); });
    query("IndexOrd", [](kvDbServer& s, const Args&) { return Value(s.IndexOrd()); });
    query("IndexCount", [](kvDbServer& s, const Args&) { return Value(s.IndexCount()); });
    query("OrdCount", [](kvDbServer& s, const Args&) { return Value(s.IndexCount()); });
    query("OrdBagName", [](kvDbServer& s, const Args& a) { return Value(s.OrdBagName(optNumber<int>(a[0]))); });
    query("OrdFor", [](kvDbServer& s, const Args& a) {
      return Value(s.inArea([&] { return db::ORDFOR(static_cast<int>(a[0].numOr(0))); }, std::string()));
    });
    query("OrdIsDescend", [](kvDbServer& s, const Args&) { return Value(s.OrdIsDescend()); });
    query("OrdIsUnique", [](kvDbServer& s, const Args&) { return Value(s.OrdIsUnique()); });
    query("SetOrder", [](kvDbServer& s, const Args& a) { return s.SetOrder(a[0]); });
    query("OrdSetfocus", [](kvDbServer& s, const Args& a) { return s.SetOrder(a[0]); });
    query("SelectIndex", [](kvDbServer& s, const Args& a) { return s.SetOrder(a[0]); });
    query("IndexKeyValue", [](kvDbServer& s, const Args&) { return s.IndexKeyValue(); });
    query("CreateIndex", [](kvDbServer& s, const Args& a) { return s.msgCreateIndex(a); });
    query("OrdCreate", [](kvDbServer& s, const Args& a) { return s.msgOrdCreate(a); });
    query("OrdCondSet", [](kvDbServer& s, const Args& a) { return s.msgOrdCondSet(a); });
    command("ordListAdd", [](kvDbServer& s, const Args& a) { s.ordListAdd(a[0], a[1]); });
    command("OpenIndex", [](kvDbServer& s, const Args& a) { s.OpenIndex(a[0], a[1].logicalOr(false)); });
    command("OrdClose", [](kvDbServer& s, const Args& a) { s.OrdClose(textOr(a[0])); });
    command("DeleteTag", [](kvDbServer& s, const Args& a) { s.DeleteTag(textOr(a[0]), textOr(a[1])); });
    command("OrdDestroy", [](kvDbServer& s, const Args& a) { s.DeleteTag(textOr(a[0]), textOr(a[1])); });
    command("ClearIndex", [](kvDbServer& s, const Args&) { s.ClearIndex(); });
    command("OrdAllClose", [](kvDbServer& s, const Args&) { s.OrdAllClose(); });
    command("ReIndex", [](kvDbServer& s, const Args&) { s.ReIndex(); });

    // filter and locate
    command("SetFilter", [](kvDbServer& s, const Args& a) { s.SetFilter(a[0], a[1]); });
    query("GetFilter", [](kvDbServer& s, const Args&) { return Value(s.GetFilter()); });
    // Registered as a query that answers nil, so unlike SetFilter this message cannot be chained
    // on the server.
    query("ClearFilter", [](kvDbServer& s, const Args&) { return s.ClearFilter(), Value(); });
    query("dbLocate", [](kvDbServer& s, const Args& a) { return s.msgLocate(a); });
    query("Locate", [](kvDbServer& s, const Args& a) { return s.msgLocate(a); });
    query("dbContinue", [](kvDbServer& s, const Args&) { return Value(s.inArea([] { return db::DBCONTINUE(); }, false)); });
    query("Continue", [](kvDbServer& s, const Args&) { return Value(s.inArea([] { return db::DBCONTINUE(); }, false)); });

    // locks
    query("RLock", [](kvDbServer& s, const Args& a) { return Value(s.RLock(optLong(a[0]))); });
    command("Unlock", [](kvDbServer& s, const Args& a) { s.Unlock(optLong(a[0])); });
    command("RecUnlock", [](kvDbServer& s, const Args& a) { s.Unlock(optLong(a[0])); });
    query("IsLocked", [](kvDbServer& s, const Args&) { return Value(s.IsLocked()); });
    command("Commit", [](kvDbServer& s, const Args&) { s.Commit(); });
    query("RecLock", [](kvDbServer& s, const Args& a) {
      return Value(s.RecLock(optLong(a[0]), long(a[1].numOr(0)), a[2].logicalOr(false)));
    });
    query("FileLock", [](kvDbServer& s, const Args& a) { return Value(s.FileLock(long(a[0].numOr(0)), a[1].logicalOr(false))); });
    query("FLock", [](kvDbServer& s, const Args&) { return Value(s.FLock()); });

    // record changes
    query("Append", [](kvDbServer& s, const Args& a) { return Value(s.Append(optLogical(a[0]))); });
    query("RecAppend", [](kvDbServer& s, const Args& a) {
      return Value(s.RecAppend(a[0].logicalOr(false), optLogical(a[1]), optLogical(a[2]), a[3]));
    });
    query("RecDeleteEx", [](kvDbServer& s, const Args& a) {
      // The record to show next comes back in a one-element array, when one is given.
      long next = 0;
      // next is a C++ reference and scripts have none, so the value is collected in a local and
      // copied into the caller's array afterwards. It is written whether or not the delete
      // succeeded; 0 means that no neighbouring record was found.
      const bool ok = s.RecDeleteEx(next, a[1].logicalOr(false), long(a[2].numOr(0)), optLogical(a[3]));
      if (a[0].isArray() && !a[0].items().empty()) a[0].items()[0] = Value(next);
      return Value(ok);
    });
    query("RecDelete", [](kvDbServer& s, const Args& a) {
      return Value(s.RecDelete(a[0].logicalOr(false), long(a[1].numOr(0)), a[2], optLogical(a[3])));
    });
    command("Delete", [](kvDbServer& s, const Args& a) { s.Delete(a); });
    command("Recall", [](kvDbServer& s, const Args& a) { s.Recall(a); });
    // The first argument names the fields; the range starts at the second. Cutting one argument
    // off makes the FOR block element 0, which is where dbSum expects it.
    query("dbSum", [](kvDbServer& s, const Args& a) { return s.dbSum(a[0], tail(a, 1)); });
    query("Sum", [](kvDbServer& s, const Args& a) { return s.dbSum(a[0], tail(a, 1)); });
    query("dbCount", [](kvDbServer& s, const Args& a) { return Value(s.dbCount(a)); });
    query("Count", [](kvDbServer& s, const Args& a) {
      Args five;
      // Passes exactly five range arguments on. dbCount hands a sixth to dbEval as its continue
      // block, so padding and cutting here keeps a sixth argument of Count from being taken as
      // one; dbCount itself does accept it.
      for (std::size_t i = 0; i < 5; ++i) five.push(a[i]);
      return Value(s.dbCount(five));
    });
    query("dbUpdate", [](kvDbServer& s, const Args& a) { return s.msgUpdate(a); });
    query("Update", [](kvDbServer& s, const Args&) { return s.msgUpdate({}); });
    query("Fieldget", [](kvDbServer& s, const Args& a) { return s.Fieldget(a[0]); });
    query("Fieldput", [](kvDbServer& s, const Args& a) { return s.Fieldput(a[0], a[1]); });

    // clients
    command("RegisterClient", [](kvDbServer& s, const Args& a) { s.RegisterClient(objectOf(a[0])); });
    command("DeRegisterClient", [](kvDbServer& s, const Args& a) { s.DeRegisterClient(objectOf(a[0])); });
    query("ClientList", [](kvDbServer& s, const Args&) { return s.ClientList(); });
    command("SuspendNotifications", [](kvDbServer& s, const Args&) { s.SuspendNotifications(); });
    command("ResetNotifications", [](kvDbServer& s, const Args&) { s.ResetNotifications(); });

    // positioning
    command("GoTop", [](kvDbServer& s, const Args&) { s.GoTop(); });
    command("GoBottom", [](kvDbServer& s, const Args&) { s.GoBottom(); });
    command("Goto", [](kvDbServer& s, const Args& a) { s.Goto(static_cast<long>(a[0].numOr(0)), a[1].logicalOr(false)); });
    command("GoPosition", [](kvDbServer& s, const Args& a) { s.GoPosition(a[0].numOr(0)); });
    command("Skip", [](kvDbServer& s, const Args& a) { s.Skip(skipCount(a)); });
    command("dbSkipEx", [](kvDbServer& s, const Args& a) {
      s.dbSkipEx(a[0].isNumber() ? static_cast<long>(a[0].num()) : 1);
    });
    query("EOF", [](kvDbServer& s, const Args&) { return Value(s.Eof()); });
    query("BOF", [](kvDbServer& s, const Args&) { return Value(s.Bof()); });
    query("Seek", [](kvDbServer& s, const Args& a) { return s.msgSeek(a); });

    // index scopes
    query("InitScope", [](kvDbServer& s, const Args&) { return Value(s.InitScope()); });
    query("ScopeError", [](kvDbServer&, const Args& a) {
      return platform::errorValue(
          ScopeError(textOr(a[0]), static_cast<int>(a[1].numOr(0)), textOr(a[2])));
    });
    query("SetScopeValue", [](kvDbServer& s, const Args& a) {
      return s.SetScopeValue(static_cast<int>(a[0].numOr(0)), a[1]);
    });
    query("TopScope", [](kvDbServer& s, const Args& a) { return s.msgTopScope(a); });
    query("BottomScope", [](kvDbServer& s, const Args& a) { return s.msgBottomScope(a); });
    query("ForScope", [](kvDbServer& s, const Args& a) { return s.msgForScope(a); });
    query("ClearScope", [](kvDbServer& s, const Args& a) { return Value(s.ClearScope(optNumber<int>(a[0]))); });
    command("SetIndexTopScope", [](kvDbServer& s, const Args& a) { s.SetIndexTopScope(a[0], a[1]); });
    command("SetIndexBottomScope", [](kvDbServer& s, const Args& a) { s.SetIndexBottomScope(a[0], a[1]); });
    command("SetIndexForScope", [](kvDbServer& s, const Args& a) { s.SetIndexForScope(a[0], a[1]); });
    query("SaveScope", [](kvDbServer& s, const Args&) { return s.SaveScope(); });
    query("RestoreScope", [](kvDbServer& s, const Args& a) { return Value(s.RestoreScope(a[0])); });
    query("IsScoped", [](kvDbServer& s, const Args&) { return Value(s.IsScoped()); });
    query("ScopeLastRec", [](kvDbServer& s, const Args&) { return Value(s.ScopeLastRec()); });
    query("dbCargo", [](kvDbServer& s, const Args& a) { return s.dbCargo(a[0]); });
    query("CheckForScope", [](kvDbServer& s, const Args& a) {
      return Value(s.inArea(
          [&] { return s.CheckForScope(static_cast<int>(a[0].numOr(0)), a[1], a[2].logicalOr(false)); }, true));
    });

    // user scopes
    command("SetUserScope", [](kvDbServer& s, const Args& a) { s.SetUserScope(textOr(a[0]), a[1], a[2]); });
    command("AddUserScope", [](kvDbServer& s, const Args& a) { s.AddUserScope(textOr(a[0]), a[1], a[2].logicalOr(true)); });
    query("GetUserScope", [](kvDbServer& s, const Args& a) { return s.GetUserScope(textOr(a[0])); });
    command("EvalUserScope", [](kvDbServer& s, const Args& a) { s.EvalUserScope(textOr(a[0]), a[1].logicalOr(true)); });
    command("ClearUserScope", [](kvDbServer& s, const Args& a) { s.ClearUserScope(textOr(a[0])); });
    query("SaveUserScope", [](kvDbServer& s, const Args& a) { return Value(s.SaveUserScope(textOr(a[0]), textOr(a[1]))); });
    query("LoadUserScope", [](kvDbServer& s, const Args& a) { return Value(s.LoadUserScope(textOr(a[0]), textOr(a[1]))); });

    // relations
    query("SetRelation", [](kvDbServer& s, const Args& a) { return s.SetRelation(a[0], a[1], a[2], a[3], a[4]); });
    command("ClearRelation", [](kvDbServer& s, const Args& a) { s.ClearRelation(a[0]); });
    command("SetChildPointer", [](kvDbServer& s, const Args&) { s.SetChildPointer(); });
    query("dbRelation", [](kvDbServer& s, const Args& a) {
      return Value(s.inArea([&] { return db::DBRELATION(static_cast<int>(a[0].numOr(1))); }, std::string()));
    });
    query("dbRSelect", [](kvDbServer& s, const Args& a) {
      return Value(s.inArea([&] { return db::DBRSELECT(static_cast<int>(a[0].numOr(1))); }, 0));
    });

    // evaluation, scatter and gather
    query("dbEval", [](kvDbServer& s, const Args& a) { return Value(s.dbEval(a[0], a[1], a[2], a[3], a[4], a[5], a[6])); });
    query("Scatter", [](kvDbServer& s, const Args& a) { return s.Scatter(a[0], a[1]); });
    query("Gather", [](kvDbServer& s, const Args& a) { return s.Gather(a[0], a[1], a[2]); });
    query("dbeInfo", [](kvDbServer& s, const Args& a) { return s.msgDbeInfo(a); });

    // file-level commands
    query("CopyStructure", [](kvDbServer& s, const Args& a) {
      return Value(s.inArea([&] { return db::DBCOPYSTRUCT(textOr(a[0]), a[1].isArray() ? nameList(a[1]) : std::vector<std::string>{}); }, false));
    });
    query("CopyDelimited", [](kvDbServer& s, const Args& a) { return s.msgCopy(a, 1); });
    query("CopySDF", [](kvDbServer& s, const Args& a) { return s.msgCopy(a, 2); });
    query("CopyVia", [](kvDbServer& s, const Args& a) { return s.msgCopy(a, 3); });
    query("AppendDelimited", [](kvDbServer& s, const Args& a) { return s.msgAppendFrom(a, 1); });
    query("AppendSDF", [](kvDbServer& s, const Args& a) { return s.msgAppendFrom(a, 2); });
    query("AppendVia", [](kvDbServer& s, const Args& a) { return s.msgAppendFrom(a, 3); });
    query("dbSort", [](kvDbServer& s, const Args& a) { return s.msgSort(a); });
    query("Sort", [](kvDbServer& s, const Args& a) { return s.msgSort(a); });
    query("dbTotal", [](kvDbServer& s, const Args& a) { return s.msgTotal(a); });
    query("Total", [](kvDbServer& s, const Args& a) { return s.msgTotal(a); });
    query("dbJoin", [](kvDbServer& s, const Args& a) { return s.msgJoin(a); });
    query("Join", [](kvDbServer& s, const Args& a) { return s.msgJoin(a); });
    // The comma expression gives the lambda a bool, the same type as the fallback beside it,
    // whatever the platform call itself returns. The same pattern is used in many methods below.
    command("Pack", [](kvDbServer& s, const Args&) { s.inArea([] { return db::DBPACK(), true; }, false); });
    command("Zap", [](kvDbServer& s, const Args&) { s.inArea([] { return db::DBZAP(), true; }, false); });
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVDBSERVER() { return kvDbServer::staticClassInfo(); }

// ---- opening and closing -------------------------------------------------------------

kvDbServer& kvDbServer::Init(const Value& xDbf, const Value& arg2, const Value& arg3, const Value& readOnly,
                             const Value& dbe, bool open) {
  // The same parameters have two readings. With open set, xDbf is the number of an area already in
  // use, arg2 its alias and arg3 its structure, as OPENDBSERVER passes them. Otherwise arg2 and
  // arg3 are the index and shared flags that are handed on to Use.
  if (open) kvBaseServer::Init(arg2, true);
  else kvBaseServer::Init(Value(), false);
  // Status 0 and area 0 are the unopened state. They have to be set before the Use call further
  // down, because Use refuses to work from status 20 upwards and a value left from an earlier life
  // would block it.
  nStatus = 0;
  nDbf = 0;
  nRyoRec = 1;
  cAlias = Value("");
  aCargo = Value::array();
  aStruct = Value::array();
  nRyoOrder = 0;
  aRyoIndex = Value::array();
  aRelation = Value::array();
  nType = 1;
  if (open) {
    nStatus = 20;
    nDbf = static_cast<int>(xDbf.numOr(0));
    cAlias = arg2;
    aStruct = arg3;
    InitScope();
  } else if (!platform::isEmptyValue(xDbf)) {
    // The result of Use is not passed on, as Init returns the server itself. A caller learns of a
    // failed open from the status, which Use sets to 2.
    Use(xDbf, arg2, arg3, readOnly, dbe);
  }
  return *this;
}

Value kvDbServer::Use() {
  // A toggle for the call without arguments: an open server is closed and returned. Otherwise the
  // nil passed on names no file and no area, so the server attaches to whichever area is selected
  // at that moment.
  if (nStatus == 20) {
    Close();
    return self();
  }
  return Use(Value());
}

Value kvDbServer::Use(const Value& xDbf, const Value& index, const Value& shared, const Value& readOnly,
                      const Value& dbe) {
  // Both 20, set on opening, and 21, set by Close, are refused. A closed server is thus not opened
  // again by Use alone; Init has to bring the status back to 0 first.
  if (nStatus >= 20) return Value(false);
  // An argument that is not logical takes the default: shared, not read-only, with index.
  // Use("cust") therefore opens cust.DBF in shared mode.
  bool lShared = shared.logicalOr(true);
  bool lReadOnly = readOnly.logicalOr(false);
  bool lIndex = index.logicalOr(true);
  if (xDbf.isText()) {
    std::string file = xDbf.text();
    file = withTableExtension(file);
    // The existence test comes first, so a missing file never reaches DBOPEN. Either failure
    // raises the NETERR flag, sets status 2 and leaves nDbf untouched.
    if (!platform::sys::FILE(file) || !DBOPEN(true, dbe.textOr(), file, {}, lShared, lReadOnly, lIndex, true)) {
      db::NETERR(true);
      nStatus = 2;
      return Value(false);
    }
  } else if (xDbf.isNumber()) {
    db::DBSELECTAREA(static_cast<int>(xDbf.num()));
  }
  // openArea reads the alias from the selected area, so it must come after the open or the area
  // switch above, and before ADDSRVSTACK, which registers the server under that alias.
  openArea();
  ADDSRVSTACK(cAlias, self());
  return Value(true);
}

void kvDbServer::openArea() {
  // Takes everything from the area that is current right now; no area is passed in. Anything that
  // changes the selection between opening the table and this call would tie the server to the
  // wrong one. InitScope comes last, when status, number and alias are in place.
  nStatus = 20;
  nDbf = db::SELECT();
  cAlias = Value(db::ALIAS());
  aStruct = db::DBSTRUCT();
  aCargo = Value::array();
  InitScope();
}

kvDbServer& kvDbServer::Close() {
  // Makes a second Close harmless to the state: once the status is 21, neither the area nor the
  // base class is touched again.
  if (nStatus == 21) return *this;
  aCargo = Value::array();
  if (nDbf > 0) {
    // DBCLOSEAREA closes the current area, so the guard first puts the server's own one in place.
    // The inner braces end the guard's life before nDbf is cleared.
    AreaGuard guard(nDbf);
    db::DBCLOSEAREA();
  }
  // With the number at 0 the checks on nDbf in this class, such as those in dbEval and ClientList,
  // turn later calls into empty answers.
  nDbf = 0;
  cAlias = Value("");
  nStatus = 21;
  kvBaseServer::Close();
  return *this;
}

Value OPENDBSERVER(const Value& xDbf, std::optional<bool> index, std::optional<bool> shared,
                   std::optional<bool> readOnly, const std::string& dbe, std::optional<bool> messages) {
  // Kept so that a failed open can hand back the selection the caller had. A missing file returns
  // earlier and needs no such step, because nothing has been selected by then.
  int remembered = db::SELECT();
  bool opened = false;
  if (xDbf.isText()) {
    std::string file = xDbf.text();
    file = withTableExtension(file);
    if (!platform::sys::FILE(file)) {
      db::NETERR(true);
      return Value();
    }
    if (!DBOPEN(true, dbe, file, {}, shared.value_or(true), readOnly.value_or(false), index.value_or(true),
                messages.value_or(true))) {
      db::NETERR(true);
      db::DBSELECTAREA(remembered);
      return Value();
    }
    // Records that the table was opened here. If the server does not reach status 20 below, just
    // such an area is closed again; one given by number belongs to the caller and stays open.
    opened = true;
  } else if (xDbf.isNumber() && xDbf.num() > 0) {
    db::DBSELECTAREA(static_cast<int>(xDbf.num()));
  } else {
    return Value();
  }
  auto srv = std::make_shared<kvDbServer>();
  // The last argument chooses the form of Init that attaches to an open area. Number, alias and
  // structure are read from the current area, which the branches above have selected.
  srv->Init(Value(db::SELECT()), Value(db::ALIAS()), db::DBSTRUCT(), Value(), Value(), true);
  if (srv->XStatus() != 20) {
    if (opened) {
      db::DBCLOSEAREA();
      db::DBSELECTAREA(remembered);
    }
    return Value();
  }
  return Value(platform::ObjectPtr(srv));
}

// ---- identity and state ----------------------------------------------------------------

std::string kvDbServer::ClassName() const { return "SRV_" + cAlias.textOr(); }

// Returns the area that was selected before, so that a caller can go back to it, as dbEval does at
// its end. With no area of its own the server leaves the selection alone.
int kvDbServer::Select() {
  int previous = db::SELECT();
  if (nDbf > 0) db::DBSELECTAREA(nDbf);
  return previous;
}

bool kvDbServer::Used() const {
  // The second argument of inArea is the fallback answer and has the same type as the lambda's
  // result. The short readers below follow this form with false, 0, an empty text or nil.
  return inArea([] { return db::USED(); }, false);
}

// ---- records and fields ----------------------------------------------------------------

long kvDbServer::Recno() const { return inArea([] { return db::RECNO(); }, 0L); }
long kvDbServer::LastRec() const { return inArea([] { return db::LASTREC(); }, 0L); }
bool kvDbServer::Deleted() const { return inArea([] { return db::DELETED(); }, false); }
bool kvDbServer::Found() const { return inArea([] { return db::FOUND(); }, false); }
int kvDbServer::FCount() const { return inArea([] { return db::FCOUNT(); }, 0); }

int kvDbServer::Fieldpos(const std::string& name) const {
  // Names are matched trimmed and in capitals, so " name " is looked up as "NAME". Fieldget and
  // Fieldput rely on this for names given as text.
  std::string clean = platform::UPPER(platform::ALLTRIM(name));
  return inArea([&] { return db::FIELDPOS(clean); }, 0);
}

std::string kvDbServer::Fieldname(int pos) const {
  return inArea([&] { return db::FIELDNAME(pos); }, std::string());
}

Value kvDbServer::Fieldget(const Value& field) {
  int pos = field.isText() ? Fieldpos(field.text()) : static_cast<int>(field.numOr(0));
  // An unknown name gives nil without asking the platform. A number is passed on as it is, and a
  // value that is neither text nor number counts as position 0.
  if (field.isText() && pos == 0) return Value();
  return inArea([&] { return db::FIELDGET(pos); }, Value());
}

Value kvDbServer::Fieldput(const Value& field, const Value& value) {
  int pos = field.isText() ? Fieldpos(field.text()) : static_cast<int>(field.numOr(0));
  // For an unknown name nothing is stored and the value comes straight back, so the return value
  // does not prove that a field was written.
  if (field.isText() && pos == 0) return value;
  return inArea([&] { return db::FIELDPUT(pos, value); }, Value());
}

Value kvDbServer::FieldBlock(const std::string& name) const {
  return inArea([&] { return db::FIELDBLOCK(name); }, Value());
}

Value kvDbServer::FieldWBlock(const std::string& name) const {
  // The area number is built into the block, so it keeps working on this table whatever is
  // selected when it is evaluated. The block from FieldBlock works on the area current at that
  // time.
  return inArea([&] { return db::FIELDWBLOCK(name, nDbf); }, Value());
}

// ---- orders ----------------------------------------------------------------------------

int kvDbServer::OrdNumber(const std::optional<std::string>& name) const {
  return inArea([&] { return name ? db::ORDNUMBER(*name) : db::ORDNUMBER(); }, 0);
}
std::string kvDbServer::OrdName(std::optional<int> pos) const {
  return inArea([&] { return db::ORDNAME(pos.value_or(0)); }, std::string());
}
std::string kvDbServer::OrdKey(std::optional<int> pos) const {
  return inArea([&] { return db::ORDKEY(pos.value_or(0)); }, std::string());
}
long kvDbServer::OrdKeyNo() const { return inArea([] { return db::ORDKEYNO(); }, 0L); }
int kvDbServer::IndexOrd() const { return inArea([] { return db::INDEXORD(); }, 0); }
int kvDbServer::IndexCount() const {
  return inArea([] { return static_cast<int>(db::DBINFO(4).numOr(0)); }, 0);
}
std::string kvDbServer::OrdBagName(std::optional<int> pos) const {
  return inArea([&] { return db::ORDBAGNAME(pos.value_or(0)); }, std::string());
}
bool kvDbServer::OrdIsDescend() const { return inArea([] { return db::ORDDESCEND(); }, false); }
bool kvDbServer::OrdIsUnique() const { return inArea([] { return db::ORDISUNIQUE(); }, false); }

Value kvDbServer::SetOrder(const Value& order) {
  Value result = inArea(
      [&] {
        std::string name = db::ORDNAME();
        // The previous order is given by name if it has one and by number otherwise. It is read
        // before any change, so a caller can hand the result back to SetOrder to restore the
        // order. An argument that is neither text nor number changes no order and just returns
        // this value.
        Value previous = name.empty() ? Value(db::ORDSETFOCUS()) : Value(name);
        if (order.isText()) {
          Value target(platform::UPPER(order.text()));
          // An .NTX order may be asked for by its file name as well as its order name. For "cust"
          // the target is "CUST", and a bag "cust.ntx" matches as "CUST.NTX"; the target then
          // becomes the number of that order. The first match wins, and an empty bag name ends the
          // list.
          if (db::INDEXEXT() == ".NTX") {
            // Bag names are compared without regard to case, as every file name is here.
            for (int n = 1; !db::ORDBAGNAME(n).empty(); ++n)
              if (db::ORDNAME(n) == target.text() || platform::UPPER(db::ORDBAGNAME(n)) == target.text() + ".NTX") {
                target = Value(n);
                break;
              }
          }
          // A match in the loop above has turned the text into a number. Without one the name
          // itself goes to the platform, which is also the path for other index formats.
          if (target.isNumber()) db::ORDSETFOCUS(static_cast<int>(target.num()));
          else db::ORDSETFOCUS(target.text());
        } else if (order.isNumber()) {
          db::ORDSETFOCUS(static_cast<int>(order.num()));
        }
        return previous;
      },
      Value(0));
  nRyoOrder = 0;
  return result;
}

Value kvDbServer::IndexKeyValue() const { return inArea([] { return db::ORDKEYVAL(); }, Value()); }

// ---- filter ----------------------------------------------------------------------------

kvDbServer& kvDbServer::SetFilter(const Value& block, const Value& text) {
  std::string t = text.isText() ? text.text() : std::string();
  // A text of blanks alone counts as no text, so "   " reaches the platform as an empty filter
  // expression and not as something to compile.
  if (platform::ALLTRIM(t).empty()) t.clear();
  inArea([&] { return db::DBSETFILTER(block, t), true; }, false);
  return *this;
}
std::string kvDbServer::GetFilter() const { return inArea([] { return db::DBFILTER(); }, std::string()); }
kvDbServer& kvDbServer::ClearFilter() {
  inArea([] { return db::DBCLEARFILTER(), true; }, false);
  return *this;
}

// ---- locks -----------------------------------------------------------------------------

bool kvDbServer::RLock(std::optional<long> recno) {
  return inArea([&] { return recno ? db::DBRLOCK(*recno) : db::RLOCK(); }, false);
}

kvDbServer& kvDbServer::Unlock(std::optional<long> recno) {
  inArea([&] { return DOUNLOCK(recno), true; }, false);
  return *this;
}

bool kvDbServer::IsLocked() {
  return inArea([] { return ISLOCKED(); }, false);
}

kvDbServer& kvDbServer::Commit() {
  inArea([] { return db::DBCOMMIT(), true; }, false);
  // A skip of 0 moves by no record. It runs after the commit, through the server's own Skip, whose
  // result also provides the reference to return.
  return Skip(0);
}

bool kvDbServer::RecLock(std::optional<long> recno, long tries, bool ask) {
  return inArea([&] { return DBRECLOCK(recno, tries, ask); }, false);
}

bool kvDbServer::FileLock(long tries, bool ask) {
  return inArea([&] { return DBFILELOCK(tries, ask); }, false);
}

// ---- record changes --------------------------------------------------------------------

bool kvDbServer::RecAppend(bool ask, std::optional<bool> release, std::optional<bool> recycle, const Value& keep) {
  const bool ok = inArea([&] { return DBRECAPPEND(ask, release, recycle, keep); }, false);
  // After a successful append the pointer stands on a real record, so the server's own begin and
  // end flags are cleared. If the table had been at its end before, the end flag would otherwise
  // remain set.
  if (ok) setFlags(false, false);
  return ok;
}

bool kvDbServer::RecDelete(bool ask, long tries, const Value& after, std::optional<bool> recycle) {
  return inArea([&] { return DBRECDELETE(ask, tries, after, recycle); }, false);
}

// Finds the record to show after the delete, then deletes the current one. The neighbour has to be
// looked up first, while the current record still has its place in the order. The question to the
// user comes before notifications are suspended, so a refusal can return without a matching
// resume.
bool kvDbServer::RecDeleteEx(long& next, bool ask, long tries, std::optional<bool> recycle) {
  const long recno = Recno();
  next = 0;
  if (ask && !YN_BOX(GETSYSMSG(9).textOr(), GETSYSMSG(10).textOr())) return false;
  suspend();
  bool ok = false;
  try {
    // The following record is preferred. When the skip runs off the end, going back 2 passes over
    // the record to be deleted. With records 1, 2 and 3 and the pointer on 3, it lands on 2; with
    // a single record it hits the beginning and next stays 0.
    Skip(1);
    if (!Eof()) {
      next = Recno();
    } else {
      Skip(-2);
      if (!Bof()) next = Recno();
    }
    ok = inArea(
        [&] {
          // The search has moved the pointer, so it is put back before deleting; without this the
          // neighbour would be deleted. The first argument is false because the question has
          // already been asked above.
          db::DBGOTO(recno);
          return DBRECDELETE(false, tries, Value(), recycle);
        },
        false);
  } catch (...) {
    // Notifications must be resumed on this path too, or the clients would stay silent after an
    // exception. The error then goes on to the caller.
    resume();
    throw;
  }
  resume();
  return ok;
}

namespace {
// Delete and Recall take their range form when an argument says so.
bool rangeForm(const Args& a) {
  // A block in the first two places, a number in the next two or a logical in the fifth means a
  // range. Delete(true, 5) has none of these and works on the current record, while Delete(nil,
  // nil, 10) is a range with NEXT 10.
  return a[0].isBlock() || a[1].isBlock() || a[2].isNumber() || a[3].isNumber() || a[4].isLogical();
}
}  // namespace

kvDbServer& kvDbServer::Delete(const Args& a) {
  if (rangeForm(a)) {
    // The block calls DBDELETE without naming an area. That works because dbEval selects the
    // server's area before it walks the records.
    dbEval(Value::block([](const Args&) { return db::DBDELETE(), Value(); }), a[0], a[1], a[2], a[3], a[4], a[5]);
  } else {
    inArea([&] { return DBRECDELETE(a[0].logicalOr(false), long(a[1].numOr(0)), a[2]); }, false);
  }
  return *this;
}

kvDbServer& kvDbServer::Recall(const Args& a) {
  if (rangeForm(a)) {
    dbEval(Value::block([](const Args&) { return db::DBRECALL(), Value(); }), a[0], a[1], a[2], a[3], a[4], a[5]);
  } else {
    inArea([&] { return DBRECRECALL(long(a[1].numOr(0)), a[2]); }, false);
  }
  return *this;
}

Value kvDbServer::dbSum(const Value& names, const Args& range) {
  // A single name is wrapped so that the rest deals with arrays alone. The result is therefore an
  // array even for one field.
  const Value list = names.isArray() ? names : Value::array({names});
  Value sums = Value::array();
  std::vector<int> positions;
  for (const Value& n : list.items()) {
    sums.items().push_back(Value(0));
    // Positions are looked up once here and not for each record. sums and positions grow together,
    // so index i means the same field in both.
    positions.push_back(Fieldpos(textOr(n)));
  }
  // Capturing by reference is valid because dbEval finishes with the block before it returns. For
  // two fields and records (2, 10) and (3, 5) the sums go from {0, 0} through {2, 10} to {5, 15}.
  dbEval(Value::block([&](const Args&) {
           for (std::size_t i = 0; i < positions.size(); ++i)
             sums.items()[i] = platform::opAdd(sums.items()[i], db::FIELDGET(positions[i]));
           return Value();
         }),
         range[0], range[1], range[2], range[3], range[4], range[5]);
  return sums;
}

long kvDbServer::dbCount(const Args& range) {
  long count = 0;
  dbEval(Value::block([&count](const Args&) {
           ++count;
           return Value();
         }),
         range[0], range[1], range[2], range[3], range[4], range[5]);
  return count;
}

Value kvDbServer::msgUpdate(const Args& a) {
  // A source server lends its alias; anything else is taken as the alias.
  std::string alias = textOr(a[0]);
  if (auto o = objectOf(a[0]); o && o->isDerivedFrom("kvDbServer")) alias = textOr(o->send("Alias"));
  // Without an alias or a key block no update is run, and the server is still returned, so the
  // answer does not tell whether anything happened.
  if (!alias.empty() && a[1].isBlock())
    inArea([&] { return db::UPDATE(alias, a[1], a[2].logicalOr(false), a[3]); }, 0L);
  return self();
}

// ---- clients -----------------------------------------------------------------------------

kvDbServer& kvDbServer::RegisterClient(const platform::ObjectPtr& client) {
  // An object that cannot receive notifications is ignored, as is a null one. The area is given a
  // plain pointer, which does not keep the client alive.
  if (auto* c = dynamic_cast<db::NotifyClient*>(client.get()))
    inArea([&] { return db::DBREGISTERCLIENT(c), true; }, false);
  return *this;
}

kvDbServer& kvDbServer::DeRegisterClient(const platform::ObjectPtr& client) {
  auto* c = dynamic_cast<db::NotifyClient*>(client.get());
  if (c && nDbf > 0) {
    // Only the server's own area: the client may be registered elsewhere too.
    if (auto* area = db::Workspace::current().area(nDbf)) area->deregisterClient(c);
  }
  return *this;
}

Value kvDbServer::ClientList() const {
  Value out = Value::array();
  if (nDbf <= 0) return out;
  if (auto* area = db::Workspace::current().area(nDbf))
    for (db::NotifyClient* c : area->clients())
      // Clients are the library's windows (data dialogs, views), held by shared pointers.
      if (auto* w = dynamic_cast<platform::gui::Window*>(c))
        if (auto p = w->weak_from_this().lock()) out.items().push_back(Value(platform::ObjectPtr(p)));
  return out;
}

kvDbServer& kvDbServer::SuspendNotifications() {
  suspend();
  return *this;
}

kvDbServer& kvDbServer::ResetNotifications() {
  resume();
  return *this;
}

// ---- relations ---------------------------------------------------------------------------

Value kvDbServer::SetRelation(const Value& child, const Value& block, const Value& text, const Value& id,
                              const Value& option) {
  InitScope();
  Value c = child;
  // A child given as an object is asked for its area through dbSelect; a text is an alias and a
  // number an area. The resolved value is what gets stored, so ClearRelation can set the relation
  // again without the object.
  if (auto o = objectOf(child)) c = o->send("dbSelect");
  Value b = block;
  if (!b.isBlock()) {
    // With neither a block nor a text there is nothing to relate by: the answer is 0 and no row is
    // added. A text alone is compiled into a block.
    if (!text.isText()) return Value(0);
    b = platform::toBlock(platform::compile(text.text()));
  }
  // A relation without an id is named by its place: with two rows present the new one is "3".
  // Names are kept in capitals, and ClearRelation capitalises what it looks for in the same way.
  std::string name = platform::isEmptyValue(id) ? ASSTRING(Value(static_cast<long>(aRelation.items().size()) + 1))
                                                 : textOr(id);
  name = platform::UPPER(name);
  // ClearRelation reads these rows by index: 0 is the name, 1 the child, 2 the block and 3 the
  // text. Changing the order here means changing it there as well.
  aRelation.items().push_back(Value::array({Value(name), c, b, text, option}));
  inArea(
      [&] {
        if (c.isText()) db::DBSETRELATION(std::string_view(c.text()), b, textOr(text), true);
        else db::DBSETRELATION(static_cast<int>(c.numOr(0)), b, textOr(text), true);
        return true;
      },
      false);
  return self();
}

kvDbServer& kvDbServer::ClearRelation(const Value& id) {
  // The platform call drops all relations of the area, even when just one is to go. The others are
  // therefore set again from aRelation at the end.
  inArea([] { return db::DBCLEARRELATION(), true; }, false);
  if (platform::isEmptyValue(id)) {
    aRelation = Value::array();
    return *this;
  }
  const std::string name = platform::UPPER(textOr(id));
  auto& rows = aRelation.items();
  for (auto it = rows.begin(); it != rows.end(); ++it)
    if (it->items()[0].text() == name) {
      // erase invalidates the iterator, so the loop has to stop right here. It also means that one
      // call removes one row, the first with that name.
      rows.erase(it);
      break;
    }
  inArea(
      [&] {
        // Sets the remaining relations again in the order in which they were added. If the id was
        // not found, this brings back the full set.
        for (const Value& r : rows) {
          const Value& c = r.items()[1];
          const std::string t = textOr(r.items()[3]);
          if (c.isText()) db::DBSETRELATION(std::string_view(c.text()), r.items()[2], t, true);
          else db::DBSETRELATION(static_cast<int>(c.numOr(0)), r.items()[2], t, true);
        }
        return true;
      },
      false);
  return *this;
}

// ---- evaluation, scatter and gather --------------------------------------------------------

long kvDbServer::dbEval(const Value& block, const Value& forBlock, const Value& whileBlock, const Value& next,
                        const Value& record, const Value&, const Value& continueBlock) {
  // Walks the records of the server's area, runs block on those that pass and returns how many
  // did. Pointer, notifications and selected area are saved before the walk and put back after it.
  // dbSum, dbCount and the range forms of Delete and Recall are built on this.
  if (nDbf <= 0) return 0;
  const long kept = Recno();
  suspend();
  // A missing or zero NEXT becomes -1, which visited can never equal as it counts up from 0, so
  // the walk has no limit.
  const long limit = next.isNumber() && next.num() != 0 ? static_cast<long>(next.num()) : -1;
  const int previous = Select();
  long visited = 0, evaluated = 0;
  try {
    if (record.isNumber()) Goto(static_cast<long>(record.num()));
    else GoTop();
    const Args me{self()};
    while (!Eof()) {
      // WHILE and the limit are tested before the record is used, so a WHILE that fails on the
      // first record gives 0. The blocks receive the server as their argument; the continue block
      // on the next line gets none.
      if ((whileBlock.isBlock() && !whileBlock.eval(me).logicalOr(false)) || visited == limit) break;
      if (continueBlock.isBlock() && !continueBlock.eval().logicalOr(false)) break;
      if (!forBlock.isBlock() || forBlock.eval(me).logicalOr(false)) {
        if (block.isBlock()) block.eval(me);
        ++evaluated;
      }
      Skip(1);
      // Counts the records passed, including those that FOR rejects. With NEXT 3 and one match
      // among three records the walk stops after the third and the result is 1, as evaluated
      // counts matches alone.
      ++visited;
    }
  } catch (...) {
    // A block that throws must not leave the clients suspended or the caller in another area, so
    // both are put right before the exception goes on.
    resume();
    db::DBSELECTAREA(previous);
    throw;
  }
  {
    AreaGuard area(nDbf);
    // This goes to the platform directly and not through the server's Goto, so the server's own
    // flags still describe the end of the walk and have to be set by hand. It happens before
    // resume, so that the way back takes place while notifications are still suspended.
    db::DBGOTO(kept);
    // The flags follow the record the walk returns to.
    setFlags(db::BOF(), db::DBEOF());
  }
  resume();
  db::DBSELECTAREA(previous);
  return evaluated;
}

namespace {
// The start and the count of Scatter and Gather, cut to the fields there are.
std::pair<int, int> fieldRange(int fields, const Value& start, const Value& count) {
  // Of 5 fields, start 3 without a count gives {3, 3}, the fields 3 to 5. A count of 10 would end
  // at field 12 and is cut to 3 as well. Start 7 gives a count of -1, which becomes 0, so the
  // loops of the callers do nothing.
  const int s = start.isNumber() ? static_cast<int>(start.num()) : 1;
  int n = count.isNumber() ? static_cast<int>(count.num()) : fields - s + 1;
  if (s + n - 1 > fields) n = fields - s + 1;
  return {s, std::max(n, 0)};
}
}  // namespace

Value kvDbServer::Scatter(const Value& start, const Value& count) {
  Value out = Value::array();
  inArea(
      [&] {
        auto [s, n] = fieldRange(db::FCOUNT(), start, count);
        for (int i = s; i < s + n; ++i) out.items().push_back(db::FIELDGET(i));
        return true;
      },
      false);
  return out;
}

Value kvDbServer::Gather(const Value& values, const Value& start, const Value& count) {
  if (!values.isArray()) return values;
  inArea(
      [&] {
        auto [s, n] = fieldRange(db::FCOUNT(), start, count);
        // The array may be shorter than the field range. Cutting the count to its size leaves the
        // remaining fields as they are and keeps the index below inside the array.
        n = std::min(n, static_cast<int>(values.items().size()));
        for (int i = 0; i < n; ++i) db::FIELDPUT(s + i, values.items()[static_cast<std::size_t>(i)]);
        return true;
      },
      false);
  return values;
}

Value kvDbServer::msgDbeInfo(const Args& a) {
  return inArea(
      [&] {
        // DBEINFO takes no engine name; it speaks for the default engine. The table's own engine
        // is therefore made the default for this one call. If it has no name, DBESETDEFAULT() just
        // reads the present default.
        const std::string engine = db::DBINFO(7).textOr();
        const std::string before = engine.empty() ? db::DBESETDEFAULT() : db::DBESETDEFAULT(engine);
        Value result;
        try {
          // A nil second argument means reading the setting; any other value is passed on to
          // change it.
          result = a[1].isNil() ? db::DBEINFO(static_cast<int>(a[0].numOr(0)))
                                : db::DBEINFO(static_cast<int>(a[0].numOr(0)), a[1]);
        } catch (...) {
          // The default engine is shared by the whole program, so it is put back on the error path
          // as well. Otherwise tables opened later could get this table's engine.
          db::DBESETDEFAULT(before);
          throw;
        }
        db::DBESETDEFAULT(before);
        return result;
      },
      Value());
}

Value kvDbServer::msgInfo(const Args& a) {
  return inArea([&] { return db::DBINFO(static_cast<int>(a[0].numOr(0))); }, Value());
}

// ---- file-level commands ------------------------------------------------------------------

namespace {
constexpr int kDelimited = 1, kSdf = 2, kVia = 3;
}  // namespace

Value kvDbServer::msgCopy(const Args& a, int form) {
  // Delimited: file, fields, delimiter, scope; SDF: file, fields, scope; via: engine first.
  const std::size_t at = form == kVia ? 1 : 0;
  // at is the position of the file name and scopeAt that of the FOR block. The delimited form has
  // 0 and 3, as the delimiter sits at 2; SDF has 0 and 2; the via form has 1 and 3, because the
  // engine name takes the first place.
  const std::string engine = form == kDelimited ? "DELDBE" : form == kSdf ? "SDFDBE" : textOr(a[0]);
  const std::size_t scopeAt = form == kDelimited ? 3 : at + 2;
  const std::string delimiter = form == kDelimited ? textOr(a[2]) : std::string();
  return Value(inArea(
      [&] { return db::_DBEXPORT(textOr(a[at]), nameList(a[at + 1]), scopeOf(a, scopeAt), engine, delimiter); },
      0L));
}

bool kvDbServer::CopySDF(const std::string& file, const Value& fields, const Args& scope) {
  Args a{Value(file), fields};
  // Pads the scope to the five places that scopeOf reads, in the SDF layout: file, fields, then
  // scope from 2 on.
  for (std::size_t i = 0; i < 5; ++i) a.push(scope[i]);
  // A copy of no records counts as success; a negative number is what reads as failure.
  return msgCopy(a, kSdf).numOr(0) >= 0;
}

void kvDbServer::resetScopeFlags() {
  if (nDbf <= 0) return;
  setFlag(5, false);
  setFlag(4, false);
}

Value kvDbServer::msgAppendFrom(const Args& a, int form) {
  const std::size_t at = form == kVia ? 1 : 0;
  const std::string engine = form == kDelimited ? "DELDBE" : form == kSdf ? "SDFDBE" : textOr(a[0]);
  const std::size_t scopeAt = form == kDelimited ? 3 : at + 2;
  const std::string delimiter = form == kDelimited ? textOr(a[2]) : std::string();
  // Runs before the import so that the records are not added under flags left from earlier. The
  // argument layout is the one of msgCopy, and the two should be changed together.
  resetScopeFlags();
  return Value(inArea(
      [&] { return db::_DBIMPORT(textOr(a[at]), nameList(a[at + 1]), scopeOf(a, scopeAt), engine, delimiter); },
      0L));
}

Value kvDbServer::msgSort(const Args& a) {
  return Value(inArea([&] { return db::DBSORT(textOr(a[0]), nameList(a[1]), scopeOf(a, 2)); }, 0L));
}

Value kvDbServer::msgTotal(const Args& a) {
  // The count from DBTOTAL is dropped and the server returned, unlike msgSort, which answers its
  // count. The scope starts at 3, after file, key and fields.
  inArea([&] { return db::DBTOTAL(textOr(a[0]), a[1], nameList(a[2]), scopeOf(a, 3)); }, 0L);
  return self();
}

Value kvDbServer::msgJoin(const Args& a) {
  auto other = objectOf(a[0]);
  // The other side has to be a server of this class, because its alias is asked for by message.
  // Anything else ends here, with no file written.
  if (!other || !other->isDerivedFrom("kvDbServer")) return self();
  const std::string alias = textOr(other->send("Alias"));
  inArea([&] { return db::DBJOIN(alias, textOr(a[1]), nameList(a[2]), a[3]); }, 0L);
  return self();
}

Value kvDbServer::msgLocate(const Args& a) {
  // for, while, next, record, rest: the platform's locate takes the for and while blocks
  // and the rest flag.
  return Value(inArea([&] { return db::DBLOCATE(a[0], a[1], a[4].logicalOr(false)); }, false));
}

// ---- Value-level entry points of the scope and order messages ------------------------------

Value kvDbServer::msgTopScope(const Args& a) { return a.count() ? TopScope(a[0]) : TopScope(); }
// The number of arguments selects the overload, so an explicit nil still goes to the form with one
// argument.
Value kvDbServer::msgBottomScope(const Args& a) { return a.count() ? BottomScope(a[0]) : BottomScope(); }
Value kvDbServer::msgForScope(const Args& a) { return a.count() ? ForScope(a[0]) : ForScope(); }

Value kvDbServer::msgSeek(const Args& a) {
  long recno = 0;
  // When the third argument is not logical it counts as true. The record number is collected in a
  // local, since a[3] may not be an array at all.
  const bool found = Seek(a[0], optLogical(a[1]), a[2].logicalOr(true), &recno, a[4]);
  // The record number comes back in a one-element array, when one is given.
  if (a[3].isArray() && !a[3].items().empty()) a[3].items()[0] = Value(recno);
  return Value(found);
}

Value kvDbServer::msgOrdCondSet(const Args& a) {
  db::OrderCondition c;
  c.forText = textOr(a[0]);
  c.forBlock = a[1];
  c.all = a[2].logicalOr(true);
  c.whileBlock = a[3];
  c.evalBlock = a[4];
  c.interval = static_cast<long>(a[5].numOr(0));
  c.start = static_cast<long>(a[6].numOr(0));
  c.next = static_cast<long>(a[7].numOr(0));
  c.record = static_cast<long>(a[8].numOr(0));
  c.rest = a[9].logicalOr(false);
  c.descending = a[10].logicalOr(false);
  // The platform keeps this condition for the next order that is created, so this call belongs
  // before the creating one, as msgCreateIndex does it.
  inArea([&] { return db::ORDCONDSET(c), true; }, false);
  return self();
}

Value kvDbServer::msgCreateIndex(const Args& a) {
  // Arguments from the sixth on are the order condition; tail moves a[5] to place 0, where
  // msgOrdCondSet expects the FOR text. This is done just for a named order, and before the index
  // is built, because the condition applies to the next creation.
  if (!platform::isEmptyValue(a[1])) msgOrdCondSet(tail(a, 5));
  CreateIndex(textOr(a[0]), textOr(a[1]), textOr(a[2]), a[3].logicalOr(false));
  return self();
}

Value kvDbServer::msgOrdCreate(const Args& a) {
  // The unique flag is the fifth argument; the fourth is not read. OrdCreate takes file, order,
  // key, while CreateIndex takes key, order, file. All three are strings, so a mix-up would
  // compile without complaint.
  OrdCreate(textOr(a[0]), textOr(a[1]), textOr(a[2]), a[4].logicalOr(false));
  return self();
}

kvDbServer& kvDbServer::CreateIndex(const std::string& key, const std::string& order, const std::string& file,
                                    bool unique) {
  inArea(
      [&] {
        // Without an order name the file gets a single plain index; with one, a named order is
        // created in it. The nil is the key block, so the key text alone defines the key.
        return order.empty() ? db::DBCREATEINDEX(file, key, Value(), unique) : db::ORDCREATE(file, order, key, Value(), unique);
      },
      false);
  InitScope();
  return *this;
}

kvDbServer& kvDbServer::OrdCreate(const std::string& file, const std::string& order, const std::string& key,
                                  bool unique) {
  inArea([&] { return db::ORDCREATE(file, order, key, Value(), unique); }, false);
  InitScope();
  return *this;
}

kvDbServer& kvDbServer::ordListAdd(const Value& files, const Value& orders) {
  inArea(
      [&] {
        // With two files and two orders, each given as an array, four pairs are added: both orders
        // from the first file, then both from the second.
        auto add = [](const Value& f, const std::string& tag) { db::ORDLISTADD(textOr(f), tag); };
        if (files.isText()) {
          add(files, textOr(orders));
        } else if (files.isArray()) {
          for (const Value& f : files.items()) {
            if (!orders.isArray()) add(f, {});
            else
              for (const Value& o : orders.items()) add(f, textOr(o));
          }
        }
        return true;
      },
      false);
  InitScope();
  return *this;
}

kvDbServer& kvDbServer::OpenIndex(const Value& files, bool additive) {
  // Unless the call is additive the old list goes first, so that the new files start numbering
  // from 1.
  if (!additive) ClearIndex();
  inArea(
      [&] {
        if (files.isText()) db::ORDLISTADD(files.text());
        else if (files.isArray())
          for (const Value& f : files.items()) db::ORDLISTADD(textOr(f));
        return true;
      },
      false);
  InitScope();
  return *this;
}

kvDbServer& kvDbServer::OrdClose(const std::string& name) {
  inArea(
      [&] {
        const std::string given = platform::UPPER(name);
        std::vector<std::pair<std::string, std::string>> kept;
        bool found = false;
        // The platform can drop only the whole list, so every order but the named one is noted
        // with its file for adding again. An empty key expression marks the end of the list.
        for (int n = 1; !db::ORDKEY(n).empty(); ++n) {
          const std::string orderName = platform::UPPER(db::ORDNAME(n));
          if (platform::xbEqual(Value(given), Value(orderName))) found = true;
          else kept.emplace_back(db::ORDNAME(n), db::ORDBAGNAME(n));
        }
        // If no order has that name, the list is left alone and no file is closed or opened.
        if (found) {
          // The platform names an order's file without its folder: the table's folder is
          // where the server's index files live.
          std::string folder = db::Workspace::current().area(nDbf)->path();
          // "data/cust.dbf" becomes "data/". Without a slash find_last_of gives npos, adding 1
          // wraps to 0, and the whole text is erased, so the bag name is then used without a
          // folder.
          folder.erase(folder.find_last_of('/') + 1);
          db::ORDLISTCLEAR();
          for (const auto& [order, bag] : kept)
            db::ORDLISTADD(platform::sys::FILE(folder + bag) ? folder + bag : bag, order);
        }
        return true;
      },
      false);
  return *this;
}

kvDbServer& kvDbServer::DeleteTag(const std::string& tag, const std::string& file) {
  inArea(
      [&] {
        // Order 0 is natural order. Switching to it first makes sure that the order to be
        // destroyed is not the one in control.
        db::ORDSETFOCUS(0);
        return db::ORDDESTROY(tag, file);
      },
      false);
  InitScope();
  return *this;
}

kvDbServer& kvDbServer::ClearIndex() {
  inArea([] { return db::ORDLISTCLEAR(), true; }, false);
  InitScope();
  return *this;
}

kvDbServer& kvDbServer::OrdAllClose() {
  inArea([] { return db::ORDLISTCLEAR(), true; }, false);
  return *this;
}

kvDbServer& kvDbServer::ReIndex() {
  inArea([] { return db::DBREINDEX(), true; }, false);
  return *this;
}

double kvDbServer::Position() const { return inArea([] { return db::DBPOSITION(); }, 0.0); }

}  // namespace vexa2
