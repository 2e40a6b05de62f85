#include "classlib/dbserver/dbserver.h"

#include <initializer_list>
#include <utility>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/appsvc/msgbox.h"
#include "classlib/appsvc/sysmsg.h"
#include "classlib/appsvc/textsplit.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbopen.h"
#include "classlib/dbserver/srvstack.h"
#include "platform/core/errorsys.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace db = platform::db;
using platform::Args;
using platform::Value;

namespace {
kvDbServer& server(platform::Object& o) { return dynamic_cast<kvDbServer&>(o); }
Value freshRow() { return Value::array({Value(), Value(), Value(), Value(false), Value(false)}); }

// Selects an area for the lifetime of the guard and the previous one again afterwards.
class AreaGuard {
 public:
  explicit AreaGuard(int area) : previous_(db::DBSELECTAREA(area)) {}
  ~AreaGuard() { db::DBSELECTAREA(previous_); }
  AreaGuard(const AreaGuard&) = delete;
  AreaGuard& operator=(const AreaGuard&) = delete;

 private:
  int previous_;
};

// Operations of the full server that are not built yet: listed so that the class answers
// to them, and raising "no exported method" rather than answering with the abstract
// server's do-nothing defaults, which would look like success.
void notBuilt(platform::ClassDef& def) {
  for (const char* n :
       {"Delete", "Recall", "dbUpdate", "dbSum", "ScopeLastRec", "SetUserScope",
        "ClearUserScope", "EvalUserScope", "AddUserScope", "GetUserScope", "SaveUserScope", "LoadUserScope",
        "CreateIndex", "OpenIndex", "OrdCreate", "OrdClose", "ordListAdd", "GoPosition", "SaveScope", "RestoreScope",
        "IsScoped", "Scatter", "Gather", "SetIndexTopScope", "SetIndexBottomScope", "SetIndexForScope", "TopScope",
        "BottomScope", "ForScope", "ClearScope", "dbeInfo", "dbEval", "DeleteTag", "OrdDestroy",
        "ClearIndex", "OrdAllClose", "OrdCondSet", "ReIndex", "CopyStructure", "CopyDelimited", "CopySDF", "CopyVia",
        "AppendDelimited", "AppendSDF", "AppendVia", "Pack", "Zap", "dbSort", "Sort", "dbTotal", "Total", "Join",
        "dbJoin", "SetRelation", "ClearRelation", "dbRelation", "dbRSelect", "ClientList", "dbLocate", "Locate", "Continue", "dbContinue", "dbCount", "Count", "Sum", "Update", "Info", "dbInfo",
        "Position", "dbPosition", "OrdFor", "EvalScope"})
    def.method(n);
}
}  // namespace

const platform::ClassInfo& kvDbServer::staticClassInfo() {
  static const platform::ClassInfo& info = [] {
    platform::ClassDef def("kvDbServer", {&kvBaseServer::staticClassInfo()});
    notBuilt(def);
    auto self = [](platform::Object& o) { return server(o).self(); };
    def.factory([] { return std::make_shared<kvDbServer>(); })
        .method("Init",
                [](platform::Object& o, const Args& a) {
                  return server(o)
                      .Init(a[0], a[1], a[2], a[3], a[4], a[5].logicalOr(false))
                      .self();
                })
        .method("Use",
                [](platform::Object& o, const Args& a) {
                  return a.count() == 0 ? server(o).Use()
                                        : server(o).Use(a[0], a[1], a[2], a[3], a[4]);
                })
        .method("Close", [self](platform::Object& o, const Args&) { return server(o).Close(), self(o); })
        .method("ClassName", [](platform::Object& o, const Args&) { return Value(server(o).ClassName()); })
        .method("Select", [](platform::Object& o, const Args&) { return Value(server(o).Select()); })
        .method("Used", [](platform::Object& o, const Args&) { return Value(server(o).Used()); })
        .method("dbUsed", [](platform::Object& o, const Args&) { return Value(server(o).Used()); })
        .method("IsUserScope", [](platform::Object& o, const Args&) { return Value(server(o).IsUserScope()); })
        .member("Type", [](platform::Object& o, const Args&) { return Value(server(o).dbType()); })
        .method("Recno", [](platform::Object& o, const Args&) { return Value(server(o).Recno()); })
        .method("LastRec", [](platform::Object& o, const Args&) { return Value(server(o).LastRec()); })
        .method("Deleted", [](platform::Object& o, const Args&) { return Value(server(o).Deleted()); })
        .method("Found", [](platform::Object& o, const Args&) { return Value(server(o).Found()); })
        .method("FCount", [](platform::Object& o, const Args&) { return Value(server(o).FCount()); })
        .method("Fieldpos",
                [](platform::Object& o, const Args& a) { return Value(server(o).Fieldpos(a[0].textOr())); })
        .method("Fieldname",
                [](platform::Object& o, const Args& a) {
                  return Value(server(o).Fieldname(static_cast<int>(a[0].numOr(0))));
                })
        .method("FieldBlock",
                [](platform::Object& o, const Args& a) { return server(o).FieldBlock(a[0].textOr()); })
        .method("FieldWBlock",
                [](platform::Object& o, const Args& a) { return server(o).FieldWBlock(a[0].textOr()); })
        .method("Struct", [](platform::Object& o, const Args&) { return server(o).Struct(); })
        .method("OrdNumber",
                [](platform::Object& o, const Args& a) {
                  const Value& v = a[0];
                  return Value(server(o).OrdNumber(v.isText() ? std::optional<std::string>(v.text()) : std::nullopt));
                })
        .method("OrdName", [](platform::Object& o, const Args& a) { return Value(server(o).OrdName(optNumber<int>(a[0]))); })
        .method("OrdKey", [](platform::Object& o, const Args& a) { return Value(server(o).OrdKey(optNumber<int>(a[0]))); })
        .method("IndexKey", [](platform::Object& o, const Args& a) { return Value(server(o).OrdKey(optNumber<int>(a[0]))); })
        .method("OrdKeyNo", [](platform::Object& o, const Args&) { return Value(server(o).OrdKeyNo()); })
        .method("IndexOrd", [](platform::Object& o, const Args&) { return Value(server(o).IndexOrd()); })
        .method("IndexCount", [](platform::Object& o, const Args&) { return Value(server(o).IndexCount()); })
        .method("OrdCount", [](platform::Object& o, const Args&) { return Value(server(o).IndexCount()); })
        .method("OrdBagName",
                [](platform::Object& o, const Args& a) { return Value(server(o).OrdBagName(optNumber<int>(a[0]))); })
        .method("OrdIsDescend", [](platform::Object& o, const Args&) { return Value(server(o).OrdIsDescend()); })
        .method("OrdIsUnique", [](platform::Object& o, const Args&) { return Value(server(o).OrdIsUnique()); })
        .method("SetOrder", [](platform::Object& o, const Args& a) { return server(o).SetOrder(a[0]); })
        .method("OrdSetfocus", [](platform::Object& o, const Args& a) { return server(o).SetOrder(a[0]); })
        .method("SelectIndex", [](platform::Object& o, const Args& a) { return server(o).SetOrder(a[0]); })
        .method("IndexKeyValue", [](platform::Object& o, const Args&) { return server(o).IndexKeyValue(); })
        .method("SetFilter",
                [self](platform::Object& o, const Args& a) { return server(o).SetFilter(a[0], a[1]), self(o); })
        .method("GetFilter", [](platform::Object& o, const Args&) { return Value(server(o).GetFilter()); })
        .method("ClearFilter", [self](platform::Object& o, const Args&) { return server(o).ClearFilter(), self(o); })
        .method("RLock", [](platform::Object& o, const Args& a) { return Value(server(o).RLock(optNumber<long>(a[0]))); })
        .method("Unlock",
                [self](platform::Object& o, const Args& a) { return server(o).Unlock(optNumber<long>(a[0])), self(o); })
        .method("RecUnlock",
                [self](platform::Object& o, const Args& a) { return server(o).Unlock(optNumber<long>(a[0])), self(o); })
        .method("Commit", [self](platform::Object& o, const Args&) { return server(o).Commit(), self(o); })
        .method("RecLock",
                [](platform::Object& o, const Args& a) {
                  return Value(server(o).RecLock(optNumber<long>(a[0]), long(a[1].numOr(0)), a[2].logicalOr(false)));
                })
        .method("FileLock",
                [](platform::Object& o, const Args& a) {
                  return Value(server(o).FileLock(long(a[0].numOr(0)), a[1].logicalOr(false)));
                })
        .method("FLock", [](platform::Object& o, const Args&) { return Value(server(o).FLock()); })
        .method("Append", [](platform::Object& o, const Args& a) { return Value(server(o).Append(optLogical(a[0]))); })
        .method("RecAppend",
                [](platform::Object& o, const Args& a) {
                  return Value(server(o).RecAppend(a[0].logicalOr(false), optLogical(a[1]), optLogical(a[2]), a[3]));
                })
        .method("RecDeleteEx",
                [](platform::Object& o, const Args& a) {
                  // The record to show next comes back in a one-element array, when one is given.
                  long next = 0;
                  const bool ok = server(o).RecDeleteEx(next, a[1].logicalOr(false), long(a[2].numOr(0)), optLogical(a[3]));
                  if (a[0].isArray() && !a[0].items().empty()) a[0].items()[0] = Value(next);
                  return Value(ok);
                })
        .method("RecDelete",
                [](platform::Object& o, const Args& a) {
                  return Value(server(o).RecDelete(a[0].logicalOr(false), long(a[1].numOr(0)), a[2], optLogical(a[3])));
                })
        .method("RegisterClient",
                [self](platform::Object& o, const Args& a) {
                  return server(o).RegisterClient(a[0].isObject() ? a[0].object() : nullptr), self(o);
                })
        .method("DeRegisterClient",
                [self](platform::Object& o, const Args& a) {
                  return server(o).DeRegisterClient(a[0].isObject() ? a[0].object() : nullptr), self(o);
                })
        .method("SuspendNotifications",
                [self](platform::Object& o, const Args&) { return server(o).SuspendNotifications(), self(o); })
        .method("ResetNotifications",
                [self](platform::Object& o, const Args&) { return server(o).ResetNotifications(), self(o); })
        .method("GoTop", [self](platform::Object& o, const Args&) { return server(o).GoTop(), self(o); })
        .method("GoBottom", [self](platform::Object& o, const Args&) { return server(o).GoBottom(), self(o); })
        .method("Goto",
                [self](platform::Object& o, const Args& a) {
                  return server(o).Goto(static_cast<long>(a[0].numOr(0)), a[1].logicalOr(false)), self(o);
                })
        .method("Skip",
                [self](platform::Object& o, const Args& a) {
                  return server(o).Skip(static_cast<long>(a[0].numOr(1))), self(o);
                })
        .method("EOF", [](platform::Object& o, const Args&) { return Value(server(o).Eof()); })
        .method("BOF", [](platform::Object& o, const Args&) { return Value(server(o).Bof()); })
        .method("Seek",
                [](platform::Object& o, const Args& a) {
                  return Value(server(o).Seek(a[0], optLogical(a[1]), a[2].logicalOr(true), nullptr,
                                              a[4]));
                })
        .method("InitScope", [](platform::Object& o, const Args&) { return Value(server(o).InitScope()); })
        .method("dbCargo", [](platform::Object& o, const Args& a) { return server(o).dbCargo(a[0]); });
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVDBSERVER() { return kvDbServer::staticClassInfo(); }

template <class F, class R>
R kvDbServer::inArea(F&& f, R def) const {
  // A server that is not open acts on no work area at all.
  if (nDbf <= 0) return def;
  AreaGuard guard(nDbf);
  return f();
}

// ---- opening and closing -------------------------------------------------------------

kvDbServer& kvDbServer::Init(const Value& xDbf, const Value& arg2, const Value& arg3, const Value& readOnly,
                             const Value& dbe, bool open) {
  if (open) kvBaseServer::Init(arg2, true);
  else kvBaseServer::Init(Value(), false);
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
    Use(xDbf, arg2, arg3, readOnly, dbe);
  }
  return *this;
}

Value kvDbServer::Use() {
  if (nStatus == 20) {
    Close();
    return self();
  }
  return Use(Value());
}

Value kvDbServer::Use(const Value& xDbf, const Value& index, const Value& shared, const Value& readOnly,
                      const Value& dbe) {
  if (nStatus >= 20) return Value(false);
  bool lShared = shared.logicalOr(true);
  bool lReadOnly = readOnly.logicalOr(false);
  bool lIndex = index.logicalOr(true);
  if (xDbf.isText()) {
    std::string file = xDbf.text();
    if (file.find('.') == std::string::npos) file += ".DBF";
    std::vector<std::string> indexes;
    if (lIndex) indexes.push_back(file.substr(0, file.rfind('.')) + db::INDEXEXT());
    if (!platform::sys::FILE(file) || !DBOPEN(true, dbe.textOr(), file, {}, lShared, lReadOnly, indexes, true)) {
      db::NETERR(true);
      nStatus = 2;
      return Value(false);
    }
  } else if (xDbf.isNumber()) {
    db::DBSELECTAREA(static_cast<int>(xDbf.num()));
  }
  openArea();
  ADDSRVSTACK(cAlias, self());
  return Value(true);
}

void kvDbServer::openArea() {
  nStatus = 20;
  nDbf = db::SELECT();
  cAlias = Value(db::ALIAS());
  aStruct = db::DBSTRUCT();
  aCargo = Value::array();
  InitScope();
}

kvDbServer& kvDbServer::Close() {
  if (nStatus == 21) return *this;
  aCargo = Value::array();
  if (nDbf > 0) {
    AreaGuard guard(nDbf);
    db::DBCLOSEAREA();
  }
  nDbf = 0;
  cAlias = Value("");
  nStatus = 21;
  kvBaseServer::Close();
  return *this;
}

Value OPENDBSERVER(const Value& xDbf, std::optional<bool> index, std::optional<bool> shared,
                   std::optional<bool> readOnly, const std::string& dbe, std::optional<bool> messages) {
  int remembered = db::SELECT();
  bool opened = false;
  if (xDbf.isText()) {
    std::string file = xDbf.text();
    // Only the name part decides: a dot in a directory is no extension.
    if (SPLITPATH(file).extension.empty()) file += ".DBF";
    if (!platform::sys::FILE(file)) {
      db::NETERR(true);
      return Value();
    }
    std::vector<std::string> indexes;
    if (index.value_or(true)) indexes.push_back(file.substr(0, file.rfind('.')) + db::INDEXEXT());
    if (!DBOPEN(true, dbe, file, {}, shared.value_or(true), readOnly.value_or(false), indexes,
                messages.value_or(true))) {
      db::NETERR(true);
      db::DBSELECTAREA(remembered);
      return Value();
    }
    opened = true;
  } else if (xDbf.isNumber() && xDbf.num() > 0) {
    db::DBSELECTAREA(static_cast<int>(xDbf.num()));
  } else {
    return Value();
  }
  auto srv = std::make_shared<kvDbServer>();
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

int kvDbServer::Select() {
  int previous = db::SELECT();
  if (nDbf > 0) db::DBSELECTAREA(nDbf);
  return previous;
}

bool kvDbServer::Used() const {
  return inArea([] { return db::USED(); }, false);
}

// ---- records and fields ----------------------------------------------------------------

long kvDbServer::Recno() const { return inArea([] { return db::RECNO(); }, 0L); }
long kvDbServer::LastRec() const { return inArea([] { return db::LASTREC(); }, 0L); }
bool kvDbServer::Deleted() const { return inArea([] { return db::DELETED(); }, false); }
bool kvDbServer::Found() const { return inArea([] { return db::FOUND(); }, false); }
int kvDbServer::FCount() const { return inArea([] { return db::FCOUNT(); }, 0); }

int kvDbServer::Fieldpos(const std::string& name) const {
  std::string clean = platform::UPPER(platform::ALLTRIM(name));
  return inArea([&] { return db::FIELDPOS(clean); }, 0);
}

std::string kvDbServer::Fieldname(int pos) const {
  return inArea([&] { return db::FIELDNAME(pos); }, std::string());
}

Value kvDbServer::Fieldget(const Value& field) {
  int pos = field.isText() ? Fieldpos(field.text()) : static_cast<int>(field.numOr(0));
  if (field.isText() && pos == 0) return Value();
  return inArea([&] { return db::FIELDGET(pos); }, Value());
}

Value kvDbServer::Fieldput(const Value& field, const Value& value) {
  int pos = field.isText() ? Fieldpos(field.text()) : static_cast<int>(field.numOr(0));
  if (field.isText() && pos == 0) return value;
  return inArea([&] { return db::FIELDPUT(pos, value); }, Value());
}

Value kvDbServer::FieldBlock(const std::string& name) const {
  return inArea([&] { return db::FIELDBLOCK(name); }, Value());
}

Value kvDbServer::FieldWBlock(const std::string& name) const {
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
        Value previous = name.empty() ? Value(db::ORDSETFOCUS()) : Value(name);
        if (order.isText()) {
          Value target(platform::UPPER(order.text()));
          if (db::INDEXEXT() == ".NTX") {
            // Bag names are compared without regard to case, as every file name is here.
            for (int n = 1; !db::ORDBAGNAME(n).empty(); ++n)
              if (db::ORDNAME(n) == target.text() || platform::UPPER(db::ORDBAGNAME(n)) == target.text() + ".NTX") {
                target = Value(n);
                break;
              }
          }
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
  return Skip(0);
}

bool kvDbServer::RecLock(std::optional<long> recno, long tries, bool ask) {
  return inArea([&] { return DBRECLOCK(recno, tries, ask); }, false);
}

bool kvDbServer::FileLock(long tries, bool ask) {
  return inArea([&] { return DBFILELOCK(tries, ask); }, false);
}

// ---- record changes --------------------------------------------------------------------

bool kvDbServer::Append(std::optional<bool> releaseLocks) {
  if (nRyoOrder > 0) return false;
  const bool ok = inArea([&] { return db::DBAPPEND(releaseLocks) && !db::NETERR(); }, false);
  if (ok) setFlags(false, false);
  return ok;
}

bool kvDbServer::RecAppend(bool ask, std::optional<bool> release, std::optional<bool> recycle, const Value& keep) {
  const bool ok = inArea([&] { return DBRECAPPEND(ask, release, recycle, keep); }, false);
  if (ok) setFlags(false, false);
  return ok;
}

bool kvDbServer::RecDelete(bool ask, long tries, const Value& after, std::optional<bool> recycle) {
  return inArea([&] { return DBRECDELETE(ask, tries, after, recycle); }, false);
}

bool kvDbServer::RecDeleteEx(long& next, bool ask, long tries, std::optional<bool> recycle) {
  const long recno = Recno();
  next = 0;
  if (ask && !YN_BOX(GETSYSMSG(9).textOr(), GETSYSMSG(10).textOr())) return false;
  suspend();
  bool ok = false;
  try {
    Skip(1);
    if (!Eof()) {
      next = Recno();
    } else {
      Skip(-2);
      if (!Bof()) next = Recno();
    }
    ok = inArea(
        [&] {
          db::DBGOTO(recno);
          return DBRECDELETE(false, tries, Value(), recycle);
        },
        false);
  } catch (...) {
    resume();
    throw;
  }
  resume();
  return ok;
}

// ---- clients -----------------------------------------------------------------------------

kvDbServer& kvDbServer::RegisterClient(const platform::ObjectPtr& client) {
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

kvDbServer& kvDbServer::SuspendNotifications() {
  suspend();
  return *this;
}

kvDbServer& kvDbServer::ResetNotifications() {
  resume();
  return *this;
}

// ---- scope rows ------------------------------------------------------------------------

platform::ErrorObject kvDbServer::ScopeError(const std::string& description, int genCode,
                                             const std::string& operation) {
  platform::ErrorObject e;
  e.canDefault = e.canRetry = e.canSubstitute = false;
  e.description = description;
  e.fileName.clear();
  e.genCode = genCode;
  e.operation = operation;
  e.severity = 2;
  e.subSystem = "SCOPE";
  e.args = Value::array();
  return e;
}

bool kvDbServer::InitScope() {
  auto report = [](const char* text, int code) {
    // The handler in force hears of it; what it answers is not used and the caller goes on.
    platform::ErrorObject e = ScopeError(text, code, "wupSetScope");
    if (auto handler = platform::errorBlock()) handler(e);
    return false;
  };
  if (nDbf > 65000) return report("Scope on workarea > 65000", 2);
  if (nDbf < 1) return report("Scope on workarea 0", 3);
  std::size_t n = static_cast<std::size_t>(IndexCount()) + 1;
  if (!aCargo.isArray()) aCargo = Value::array();
  auto& rows = aCargo.items();
  if (rows.size() > n) rows.resize(n);
  while (rows.size() < n) rows.push_back(freshRow());
  return true;
}

Value kvDbServer::dbCargo(const Value& v) {
  return inArea([&] { return v.isNil() ? db::DBCARGO() : db::DBCARGO(v); }, Value());
}

Value& kvDbServer::scopeRow() {
  static Value spare;
  std::size_t k = static_cast<std::size_t>(IndexOrd());
  if (aCargo.isArray() && k < aCargo.items().size() && aCargo.items()[k].isArray()) return aCargo.items()[k];
  spare = freshRow();
  return spare;
}

void kvDbServer::setFlags(bool begin, bool end) {
  Value& row = scopeRow();
  row.items()[3] = Value(begin);
  row.items()[4] = Value(end);
}

bool kvDbServer::flag(int element) { return scopeRow().items()[static_cast<std::size_t>(element - 1)].logicalOr(false); }

// ---- positioning ------------------------------------------------------------------------

void kvDbServer::park() {
  // No relations are kept yet, so no child area follows onto its phantom record.
  inArea([] { return db::DBGOTO(db::LASTREC() + 1), true; }, false);
}
void kvDbServer::suspend() {
  inArea([] { return db::DBSUSPENDNOTIFICATIONS(), true; }, false);
}
void kvDbServer::resume() {
  inArea([] { return db::DBRESETNOTIFICATIONS(), true; }, false);
}
void kvDbServer::refresh() {
  inArea([] { return db::DBSKIP(0), true; }, false);
}

kvDbServer& kvDbServer::GoTop() {
  if (!InitScope()) return *this;
  setFlags(false, false);
  suspend();
  inArea([] { return db::DBGOTOP(), true; }, false);
  resume();
  refresh();
  return *this;
}

kvDbServer& kvDbServer::GoBottom() {
  if (!InitScope()) return *this;
  setFlags(false, false);
  if (OrdKey().empty()) {
    inArea([] { return db::DBGOBOTTOM(), true; }, false);
    return *this;
  }
  suspend();
  inArea([] { return db::DBGOBOTTOM(), true; }, false);
  resume();
  refresh();
  return *this;
}

kvDbServer& kvDbServer::Goto(long recno, bool noScopeCheck) {
  if (!InitScope()) return *this;
  suspend();
  auto [bof, eof] = inArea(
      [&] {
        db::DBGOTO(recno);
        return std::pair<bool, bool>(db::BOF(), db::DBEOF());
      },
      std::pair<bool, bool>(false, false));
  setFlags(bof, eof);
  resume();
  if (!noScopeCheck) refresh();
  return *this;
}

void kvDbServer::dbSkipEx(long count) {
  setFlags(false, false);
  db::DBSKIP(count);
  if (db::DBEOF()) setFlags(false, true);
  else if (db::BOF()) setFlags(true, false);
}

kvDbServer& kvDbServer::Skip(long count) {
  if (!InitScope()) return *this;
  suspend();
  if (count == 0) {
    inArea([&] { return dbSkipEx(0), true; }, false);
  } else {
    setFlags(false, false);
    if (count < 0 && inArea([] { return db::DBEOF(); }, false)) {
      // The step back onto the last record counts as the first backward step.
      GoBottom();
      if (inArea([] { return db::DBEOF(); }, false)) {
        count = 0;
        setFlags(true, false);
      } else {
        ++count;
      }
    }
    if (count != 0) inArea([&] { return dbSkipEx(count), true; }, false);
  }
  resume();
  refresh();
  return *this;
}

bool kvDbServer::Eof() {
  InitScope();
  return inArea([] { return db::DBEOF(); }, false) || flag(5);
}

bool kvDbServer::Bof() {
  InitScope();
  return inArea([] { return db::BOF(); }, false) || flag(4);
}

bool kvDbServer::Seek(const Value& value, std::optional<bool> soft, bool move, long* recnoOut, const Value& order) {
  Value keptOrder = SetOrder();
  if (!InitScope()) return false;
  long keptRec = 0;
  if (!move) {
    keptRec = Recno();
    suspend();
  }
  if (!platform::isEmptyValue(order)) SetOrder(order);
  bool softSeek = soft.value_or(platform::settings().softseek());
  setFlags(false, false);
  bool found = inArea([&] { return db::DBSEEK(value, softSeek); }, false);
  if (recnoOut) *recnoOut = Recno();
  if (!move) {
    Goto(keptRec);
    resume();
  }
  inArea([&] { return db::DBSETFOUND(found); }, false);
  SetOrder(keptOrder);
  return found;
}

}  // namespace vexa2
