// The navigation of the data server inside its restrictions: the scope rows of the index
// orders, the for-block check, positioning and seeking, skipping, and the user scopes.
#include <algorithm>
#include <cmath>

#include "classlib/dbserver/dbserver.h"
#include "classlib/sysutil/convert.h"
#include "classlib/sysutil/textfile.h"
#include "platform/core/errorsys.h"
#include "platform/core/operators.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace db = platform::db;
using platform::Value;

namespace {

Value freshRow() { return Value::array({Value(), Value(), Value(), Value(false), Value(false)}); }

// Orders the key against a scope value as the runtime's relational operators do with exact
// comparison off: a text is compared over the scope value's length only, so a short value
// acts as a prefix. -1, 0 or 1; a key of another type than the value goes to the error
// handler and counts as inside.
int relation(const Value& key, const Value& value) {
  if (key.isNil() || value.isNil()) return 0;
  if (key.isText() && value.isText()) {
    const std::string left = platform::LEFT(key.text(), static_cast<long>(platform::LEN(value.text())));
    const int c = platform::cp852Compare(left, value.text());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (key.kind() != value.kind()) {
    platform::opLess(key, value);  // the argument error of the runtime
    return 0;
  }
  if (platform::xbLess(key, value)) return -1;
  return platform::xbLess(value, key) ? 1 : 0;
}

// The seek's "=": the key begins with a sought text, or equals another sought value.
bool keyMatches(const Value& key, const Value& sought) {
  if (key.kind() != sought.kind()) return false;
  return key.isText() ? relation(key, sought) == 0 : platform::xbEqual(key, sought);
}

bool isEmptyName(const std::string& name) { return platform::ALLTRIM(name).empty(); }

}  // namespace

Value GETINDEXVALUE() { return db::ORDKEYVAL(); }

// ---- scope rows -----------------------------------------------------------------------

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

namespace {
// The handler in force hears of the misuse; what it answers is not used and the caller
// goes on.
void reportScope(const char* text, int code, const char* operation) {
  platform::ErrorObject e = kvDbServer::ScopeError(text, code, operation);
  if (auto handler = platform::errorBlock()) handler(e);
}
}  // namespace

bool kvDbServer::InitScope() {
  if (nDbf > 65000) {
    reportScope("Scope on workarea > 65000", 2, "wupSetScope");
    return false;
  }
  if (nDbf < 1) {
    reportScope("Scope on workarea 0", 3, "wupSetScope");
    return false;
  }
  const std::size_t n = static_cast<std::size_t>(IndexCount()) + 1;
  if (!aCargo.isArray()) aCargo = Value::array();
  auto& rows = aCargo.items();
  if (rows.size() > n) rows.resize(n);
  while (rows.size() < n) rows.push_back(freshRow());
  return true;
}

Value& kvDbServer::row() {
  static Value spare;
  const std::size_t k = static_cast<std::size_t>(IndexOrd());
  if (!aCargo.isArray()) aCargo = Value::array();
  auto& rows = aCargo.items();
  // Orders opened behind the server's back: the row is made on first use.
  if (nDbf > 0)
    while (rows.size() <= k) rows.push_back(freshRow());
  if (k < rows.size() && rows[k].isArray() && rows[k].items().size() >= 5) return rows[k];
  spare = freshRow();
  return spare;
}

Value kvDbServer::rowElement(int element) const {
  return const_cast<kvDbServer*>(this)->row().items()[static_cast<std::size_t>(element - 1)];
}

void kvDbServer::setFlag(int element, bool v) { row().items()[static_cast<std::size_t>(element - 1)] = Value(v); }

void kvDbServer::setFlags(bool begin, bool end) {
  Value& r = row();
  r.items()[3] = Value(begin);
  r.items()[4] = Value(end);
}

bool kvDbServer::flag(int element) { return row().items()[static_cast<std::size_t>(element - 1)].logicalOr(false); }

bool kvDbServer::forAdmits() {
  const Value block = rowElement(3);
  return !block.isBlock() || block.eval().logicalOr(false);
}

bool kvDbServer::beforeTop(const Value& key) {
  const Value top = rowElement(1);
  return !top.isNil() && relation(key, top) < 0;
}

bool kvDbServer::pastBottom(const Value& key) {
  const Value bottom = rowElement(2);
  return !bottom.isNil() && relation(key, bottom) > 0;
}

Value kvDbServer::SetScopeValue(int element, const Value& value) {
  if (!InitScope()) return self();
  nRyoOrder = 0;
  const Value previous = rowElement(element);
  if (OrdKey().empty() && element != 3)
    reportScope("SetScope on workarea with no active index", 4, ":SetScope()");
  if (!value.isNil()) row().items()[static_cast<std::size_t>(element - 1)] = value;
  else ClearScope(element);
  return previous;
}

bool kvDbServer::ClearScope(std::optional<int> element) {
  if (!InitScope()) return false;
  Value& r = row();
  if (!element) {
    r = freshRow();
    return true;
  }
  if (*element >= 1 && *element <= 5) r.items()[static_cast<std::size_t>(*element - 1)] = Value();
  if (platform::isEmptyValue(r.items()[0]) && platform::isEmptyValue(r.items()[1]) &&
      platform::isEmptyValue(r.items()[2]))
    r = freshRow();
  return true;
}

namespace {
void setForOrders(Value& table, const Value& orders, int element, const Value& value) {
  std::vector<long> list;
  if (orders.isArray())
    for (const Value& o : orders.items()) list.push_back(static_cast<long>(o.numOr(-1)));
  if (list.empty()) {
    const long m = static_cast<long>(table.items().size()) - 1;
    for (long n = 1; n <= m; ++n) list.push_back(n);
  }
  auto& rows = table.items();
  for (long n : list) {
    if (n + 1 < 1 || n + 1 > static_cast<long>(rows.size())) continue;
    Value& r = rows[static_cast<std::size_t>(n)];
    if (value.isNil()) r = freshRow();
    else r.items()[static_cast<std::size_t>(element - 1)] = value;
  }
}
}  // namespace

kvDbServer& kvDbServer::SetIndexTopScope(const Value& orders, const Value& value) {
  if (InitScope()) setForOrders(aCargo, orders, 1, value);
  return *this;
}
kvDbServer& kvDbServer::SetIndexBottomScope(const Value& orders, const Value& value) {
  if (InitScope()) setForOrders(aCargo, orders, 2, value);
  return *this;
}
kvDbServer& kvDbServer::SetIndexForScope(const Value& orders, const Value& value) {
  if (InitScope()) setForOrders(aCargo, orders, 3, value);
  return *this;
}

Value kvDbServer::SaveScope() {
  if (!InitScope()) return Value::array({Value(), Value(), Value(), Value()});
  return Value::array({rowElement(1), rowElement(2), rowElement(3), Value(nRyoOrder)});
}

bool kvDbServer::RestoreScope(const Value& saved) {
  if (!InitScope()) return false;
  if (!saved.isArray() || saved.items().size() < 4) return true;
  Value& r = row();
  for (std::size_t i = 0; i < 3; ++i) r.items()[i] = saved.items()[i];
  nRyoOrder = static_cast<int>(saved.items()[3].numOr(0));
  return true;
}

bool kvDbServer::IsScoped() const {
  return !platform::isEmptyValue(rowElement(1)) || !platform::isEmptyValue(rowElement(2)) ||
         !platform::isEmptyValue(rowElement(3));
}

long kvDbServer::ScopeLastRec() {
  if (nRyoOrder > 0) return static_cast<long>(userList().items().size());
  if (!IsScoped()) return LastRec();
  SuspendNotifications();
  const long kept = Recno();
  long count = 0;
  dbEval(Value::block([&count](const platform::Args&) {
    ++count;
    return Value();
  }));
  Goto(kept);
  ResetNotifications();
  return count;
}

bool kvDbServer::Append(std::optional<bool> releaseLocks) {
  if (nRyoOrder > 0) return false;
  const bool ok = inArea([&] { return db::DBAPPEND(releaseLocks) && !db::NETERR(); }, false);
  if (ok) setFlags(false, false);
  return ok;
}

Value kvDbServer::dbCargo(const Value& v) {
  return inArea([&] { return v.isNil() ? db::DBCARGO() : db::DBCARGO(v); }, Value());
}

// ---- parking and notifications ------------------------------------------------------------

void kvDbServer::park() {
  inArea([] { return db::DBGOTO(db::LASTREC() + 1), true; }, false);
  SetChildPointer();
}

kvDbServer& kvDbServer::SetChildPointer() {
  inArea(
      [] {
        for (int n = 1;; ++n) {
          const int child = db::DBRSELECT(n);
          if (child == 0) break;
          AreaGuard inChild(child);
          db::DBGOTO(db::LASTREC() + 1);
        }
        return true;
      },
      false);
  return *this;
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

// ---- the for-block check ---------------------------------------------------------------

bool kvDbServer::CheckForScope(int mode, const Value& sought, bool soft) {
  if (!rowElement(3).isBlock()) return true;
  const bool hasTop = !rowElement(1).isNil(), hasBottom = !rowElement(2).isNil();
  auto outside = [&](const Value& k) { return beforeTop(k) || pastBottom(k); };
  auto parkBoth = [&] {
    park();
    setFlags(true, true);
  };
  switch (mode) {
    case 1: {
      if (outside(GETINDEXVALUE()) || db::DBEOF()) {
        parkBoth();
        break;
      }
      while (!forAdmits()) {
        if (hasBottom ? (pastBottom(GETINDEXVALUE()) || db::DBEOF()) : db::DBEOF()) {
          setFlag(5, true);
          if (hasBottom) park();
          else SetChildPointer();
          break;
        }
        db::DBSKIP(1);
      }
      if (!flag(5) && (outside(GETINDEXVALUE()) || db::DBEOF())) parkBoth();
      break;
    }
    case -1: {
      if (outside(GETINDEXVALUE()) || db::DBEOF()) {
        parkBoth();
        break;
      }
      while (!forAdmits()) {
        if (!hasTop && db::BOF()) {
          setFlag(4, true);
          break;
        }
        if (hasTop && (beforeTop(GETINDEXVALUE()) || db::BOF())) {
          parkBoth();
          break;
        }
        db::DBSKIP(-1);
      }
      if (!flag(4) && !flag(5) && (outside(GETINDEXVALUE()) || db::DBEOF())) parkBoth();
      break;
    }
    case 2:
      while (!forAdmits()) {
        const Value k = GETINDEXVALUE();
        if (db::DBEOF() || (hasBottom && pastBottom(k) && !soft) || (!soft && relation(k, sought) > 0)) {
          setFlag(5, true);
          break;
        }
        db::DBSKIP(1);
      }
      break;
    case 3:
    case 4: {
      // Look the other way first, then the way of the skip from the starting record.
      const long r = db::RECNO();
      auto searchBack = [&] {
        while (!forAdmits() && !db::BOF()) {
          if (hasTop && relation(GETINDEXVALUE(), rowElement(1)) <= 0) break;
          db::DBSKIP(-1);
        }
      };
      auto searchForward = [&] {
        while (!forAdmits() && !db::DBEOF()) {
          if (hasBottom && relation(GETINDEXVALUE(), rowElement(2)) >= 0) break;
          db::DBSKIP(1);
        }
      };
      if (mode == 3) searchForward();
      else searchBack();
      if (!forAdmits()) {
        db::DBGOTO(r);
        if (mode == 3) searchBack();
        else searchForward();
      }
      if (!forAdmits()) setFlag(5, true);
      break;
    }
    default: break;
  }
  return !flag(5) && !flag(4);
}

// ---- positioning -----------------------------------------------------------------------

Value& kvDbServer::userList() {
  static Value empty;
  if (nRyoOrder < 1 || nRyoOrder > static_cast<int>(aRyoIndex.items().size())) {
    empty = Value::array();
    return empty;
  }
  return aRyoIndex.items()[static_cast<std::size_t>(nRyoOrder - 1)].items()[1];
}

namespace {
long listAt(const Value& list, long pos) {
  return static_cast<long>(list.items()[static_cast<std::size_t>(pos - 1)].numOr(0));
}
}  // namespace

// The first or the last entry of the active user scope's list; an empty list parks.
kvDbServer& kvDbServer::userScopeEnd(bool first) {
  const Value& list = userList();
  if (list.items().empty()) {
    setFlags(true, true);
    park();
    return *this;
  }
  setFlags(false, false);
  nRyoRec = first ? 1 : static_cast<long>(list.items().size());
  inArea([&] { return db::DBGOTO(listAt(list, nRyoRec)), true; }, false);
  return *this;
}

kvDbServer& kvDbServer::GoTop() {
  if (!InitScope()) return *this;
  if (nRyoOrder > 0) return userScopeEnd(true);
  setFlags(false, false);
  suspend();
  {
    AreaGuard area(nDbf);
    const Value top = rowElement(1);
    if (!top.isNil()) {
      db::DBSEEK(top, true);
      if (db::DBEOF()) {
        SetChildPointer();
        setFlag(5, true);
      } else if (pastBottom(GETINDEXVALUE())) {
        park();
        setFlag(5, true);
      } else {
        CheckForScope(1);
      }
    } else {
      db::DBGOTOP();
      CheckForScope(1);
    }
  }
  resume();
  refresh();
  return *this;
}

kvDbServer& kvDbServer::GoBottom() {
  if (!InitScope()) return *this;
  if (nRyoOrder > 0) return userScopeEnd(false);
  setFlags(false, false);
  if (OrdKey().empty()) {
    inArea([] { return db::DBGOBOTTOM(), true; }, false);
    return *this;
  }
  suspend();
  {
    AreaGuard area(nDbf);
    const Value bottom = rowElement(2);
    if (!bottom.isNil()) {
      // The last key not past the bottom, for any key type: the last record that matches
      // the bottom value, else the one before the first key beyond it. Keys with fractions
      // past a whole bottom value are stepped over, so the area parks only when no record
      // lies in the scope.
      if (!db::DBSEEK(bottom, true, true)) db::DBSKIP(-1);
      while (!db::BOF() && !db::DBEOF() && pastBottom(GETINDEXVALUE())) db::DBSKIP(-1);
      const Value k = GETINDEXVALUE();
      if (db::DBEOF() || pastBottom(k) || beforeTop(k)) {
        const bool before = !db::DBEOF() && beforeTop(k);
        park();
        setFlag(5, true);
        if (before) setFlag(4, true);
      } else {
        CheckForScope(-1);
      }
    } else {
      db::DBGOBOTTOM();
      CheckForScope(-1);
    }
  }
  resume();
  refresh();
  return *this;
}

bool kvDbServer::Eof() {
  InitScope();
  if (nDbf <= 0) return false;
  if (nRyoOrder == 0 && !rowElement(2).isNil()) {
    const bool past = inArea([&] { return pastBottom(GETINDEXVALUE()); }, false);
    if (past || flag(5)) {
      SetChildPointer();
      setFlag(5, true);
    }
  }
  return inArea([] { return db::DBEOF(); }, false) || flag(5);
}

bool kvDbServer::Bof() {
  InitScope();
  if (nDbf <= 0) return false;
  if (nRyoOrder == 0 && !rowElement(1).isNil()) {
    // The phantom record's blank key lies before every top value, but is no beginning.
    const bool before = inArea([&] { return !db::DBEOF() && beforeTop(GETINDEXVALUE()); }, false);
    if ((before || flag(4)) && !flag(5)) setFlag(4, true);
  }
  return inArea([] { return db::BOF(); }, false) || flag(4);
}

kvDbServer& kvDbServer::Goto(long recno, bool noScopeCheck) {
  if (!InitScope()) return *this;
  suspend();
  if (nRyoOrder > 0) {
    const Value& list = userList();
    long pos = 0;
    for (long i = 1; i <= static_cast<long>(list.items().size()); ++i)
      if (listAt(list, i) == recno) {
        pos = i;
        break;
      }
    if (pos > 0) {
      nRyoRec = pos;
      setFlags(false, false);
      inArea([&] { return db::DBGOTO(recno), true; }, false);
    } else {
      park();
      setFlag(5, true);
    }
    resume();
    refresh();
    return *this;
  }
  {
    AreaGuard area(nDbf);
    db::DBGOTO(recno);
    setFlags(db::BOF(), db::DBEOF());
    if (noScopeCheck) {
      db::DBRESETNOTIFICATIONS();
      return *this;
    }
    CheckForScope(1);
    if (!rowElement(1).isNil() || !rowElement(2).isNil()) {
      const Value k = GETINDEXVALUE();
      if (beforeTop(k) || pastBottom(k)) {
        park();
        setFlag(5, true);
      }
    }
  }
  resume();
  refresh();
  return *this;
}

kvDbServer& kvDbServer::GoPosition(double percent) {
  if (nDbf <= 0) return *this;
  AreaGuard area(nDbf);
  const double before = db::DBPOSITION();
  db::DBGOPOSITION(percent);
  if (nRyoOrder > 0) {
    const Value& list = userList();
    if (list.items().empty()) {
      setFlags(true, true);
      park();
      return *this;
    }
    const long now = db::RECNO();
    long pos = 0;
    const long n = static_cast<long>(list.items().size());
    for (long i = 1; i <= n && pos == 0; ++i)
      if (listAt(list, i) == now) pos = i;
    if (pos > 0) {
      nRyoRec = pos;
    } else {
      nRyoRec = n;
      db::DBGOTO(listAt(list, n));
    }
    setFlags(false, false);
    return *this;
  }
  setFlags(db::BOF(), db::DBEOF());
  if (before > percent) {
    if (!CheckForScope(3)) return GoTop();
  } else if (!CheckForScope(4)) {
    return GoBottom();
  }
  if (rowElement(1).isNil() && rowElement(2).isNil()) return *this;
  if (db::DBEOF()) return GoBottom();
  const Value k = GETINDEXVALUE();
  if (beforeTop(k)) return GoTop();
  if (pastBottom(k)) return GoBottom();
  return *this;
}

bool kvDbServer::Seek(const Value& value, std::optional<bool> soft, bool move, long* recnoOut, const Value& order) {
  const Value keptOrder = SelectIndex();
  if (!InitScope()) return false;
  // The seek's intermediate steps (the for-block scan, parking) are not announced: the
  // clients hear the record it ends on.
  const long keptRec = move ? 0 : Recno();
  SuspendNotifications();
  if (!platform::isEmptyValue(order)) SelectIndex(order);
  const bool softSeek = soft.value_or(platform::settings().softseek());
  bool found = false;
  {
    AreaGuard area(nDbf);
    setFlags(false, false);
    found = db::DBSEEK(value, softSeek);
    if (found && !CheckForScope(2, value, softSeek)) found = false;
    else if (!found) CheckForScope(2, value, softSeek);
    if (!rowElement(1).isNil() || !rowElement(2).isNil()) {
      const Value k = GETINDEXVALUE();
      if (!db::DBEOF() && beforeTop(k)) {
        if (softSeek) {
          GoTop();
        } else {
          park();
          if (move) setFlag(5, true);
          found = false;
        }
      } else if (!db::DBEOF() && pastBottom(k)) {
        park();
        if (move) setFlag(5, true);
        found = false;
      } else if (!CheckForScope(2, value, softSeek)) {
        park();
        if (move) setFlag(5, true);
        found = false;
      } else {
        SetChildPointer();
      }
    }
    // The result speaks of the record the seek ends on.
    if (found) found = !db::DBEOF() && !flag(5) && keyMatches(GETINDEXVALUE(), value);
    if (recnoOut) *recnoOut = db::RECNO();
  }
  if (!move) Goto(keptRec);
  ResetNotifications();
  refresh();
  inArea([&] { return db::DBSETFOUND(found); }, false);
  SelectIndex(keptOrder);
  return found;
}

// ---- skipping --------------------------------------------------------------------------

kvDbServer& kvDbServer::Skip(long count) {
  if (!InitScope()) return *this;
  suspend();
  if (nRyoOrder > 0) {
    const Value& list = userList();
    const long n = static_cast<long>(list.items().size());
    if (n == 0) {
      setFlags(true, true);
      park();
    } else if (count > 0) {
      setFlags(false, false);
      if (nRyoRec + count <= n) {
        nRyoRec += count;
        inArea([&] { return db::DBGOTO(listAt(list, nRyoRec)), true; }, false);
      } else {
        setFlag(5, true);
        park();
      }
    } else {
      if (count < 0) {
        if (flag(5)) {
          nRyoRec = n;
          ++count;
        }
        setFlags(false, false);
        if (nRyoRec + count > 0) {
          nRyoRec += count;
        } else {
          nRyoRec = 1;
          setFlag(4, true);
        }
      }
      // A list replaced by a shorter one leaves the position past its end: the last entry.
      nRyoRec = std::clamp(nRyoRec, 1L, n);
      inArea([&] { return db::DBGOTO(listAt(list, nRyoRec)), true; }, false);
    }
  } else if (count == 0) {
    inArea([&] { return dbSkipEx(0), true; }, false);
  } else {
    setFlags(false, false);
    if (count < 0 && inArea([] { return db::DBEOF(); }, false)) {
      // The step back onto the last admitted record counts as the first backward step.
      GoBottom();
      if (inArea([] { return db::DBEOF(); }, false)) {
        count = 0;
        setFlag(4, true);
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

void kvDbServer::dbSkipEx(long count) {
  setFlags(false, false);
  const Value top = rowElement(1), bottom = rowElement(2), forBlock = rowElement(3);
  if (top.isNil() && bottom.isNil() && !forBlock.isBlock()) {
    db::DBSKIP(count);
    if (db::DBEOF()) {
      SetChildPointer();
      setFlag(5, true);
    } else if (db::BOF()) {
      setFlag(4, true);
    }
    return;
  }
  if (!forBlock.isBlock()) {
    if (!bottom.isNil() && Eof()) GoBottom();
    db::DBSKIP(count);
    const Value k = GETINDEXVALUE();
    if (count == 0) {
      if (!bottom.isNil() && (db::DBEOF() || pastBottom(k))) {
        setFlag(5, true);
        SetChildPointer();
      }
      if (!top.isNil() && (db::BOF() || beforeTop(k))) setFlag(4, true);
    } else if (count > 0 && !bottom.isNil()) {
      if (db::DBEOF()) {
        SetChildPointer();
        setFlag(5, true);
      } else if (pastBottom(k)) {
        setFlag(5, true);
        park();
      }
    } else if (count < 0 && !top.isNil()) {
      if (db::BOF()) {
        setFlag(4, true);
      } else if (beforeTop(k)) {
        Seek(top, true);
        setFlag(4, true);
      }
    }
    return;
  }
  long steps = 0;
  if (count > 0) {
    if (!CheckForScope(4)) return;
    while (steps < count) {
      db::DBSKIP(1);
      if (bottom.isNil()) {
        while (!forAdmits() && !db::DBEOF()) db::DBSKIP(1);
        if (db::DBEOF()) {
          setFlag(5, true);
          return;
        }
      } else {
        while (!forAdmits() && !pastBottom(GETINDEXVALUE()) && !db::DBEOF()) db::DBSKIP(1);
        if (db::DBEOF() || pastBottom(GETINDEXVALUE())) {
          setFlag(5, true);
          park();
          return;
        }
      }
      ++steps;
    }
  } else if (count < 0) {
    if (!bottom.isNil() && Eof()) GoBottom();
    if (!CheckForScope(3)) return;
    while (steps > count) {
      db::DBSKIP(-1);
      if (top.isNil()) {
        while (!forAdmits() && !db::BOF()) db::DBSKIP(-1);
        if (db::BOF()) {
          setFlag(4, true);
          return;
        }
      } else {
        while (!forAdmits() && !beforeTop(GETINDEXVALUE()) && !db::BOF()) db::DBSKIP(-1);
        if (beforeTop(GETINDEXVALUE()) || db::BOF()) {
          Seek(top, true);
          setFlag(4, true);
          return;
        }
      }
      --steps;
    }
  }
}

// ---- user scopes -----------------------------------------------------------------------

int kvDbServer::userScopePos(const std::string& name) const {
  const std::string key = platform::UPPER(name);
  const auto& scopes = aRyoIndex.items();
  for (std::size_t i = 0; i < scopes.size(); ++i)
    if (scopes[i].items()[0].text() == key) return static_cast<int>(i + 1);
  return 0;
}

namespace {
Value copyOf(const Value& list) {
  Value out = Value::array();
  if (list.isArray()) out.items() = list.items();
  return out;
}
Value& listOf(Value& scopes, int pos) { return scopes.items()[static_cast<std::size_t>(pos - 1)].items()[1]; }
int addScope(Value& scopes, const std::string& name) {
  scopes.items().push_back(Value::array({Value(platform::UPPER(name)), Value::array()}));
  return static_cast<int>(scopes.items().size());
}
}  // namespace

kvDbServer& kvDbServer::SetUserScope(const std::string& name, const Value& records, const Value& whileBlock) {
  int pos = userScopePos(name);
  if (pos == 0) pos = addScope(aRyoIndex, name);
  Value list = Value::array();
  if (records.isNumber()) {
    list.items().push_back(records);
  } else if (records.isArray()) {
    list = copyOf(records);
  } else if (records.isBlock() || whileBlock.isBlock()) {
    inArea(
        [&] {
          if (!whileBlock.isBlock()) db::DBGOTOP();
          while ((!whileBlock.isBlock() || whileBlock.eval().logicalOr(false)) && !db::DBEOF()) {
            if (!records.isBlock() || records.eval().logicalOr(false)) list.items().push_back(Value(db::RECNO()));
            db::DBSKIP(1);
          }
          return true;
        },
        false);
  }
  listOf(aRyoIndex, pos) = list;
  return *this;
}

kvDbServer& kvDbServer::AddUserScope(const std::string& name, const Value& records, bool append) {
  const int pos = userScopePos(name);
  if (pos == 0) return *this;
  const Value entries = records.isNumber() ? Value::array({records}) : records;
  if (!entries.isArray()) return *this;
  InitScope();
  Value& list = listOf(aRyoIndex, pos);
  if (!append) list = copyOf(entries);
  else
    for (const Value& r : entries.items()) list.items().push_back(r);
  return *this;
}

Value kvDbServer::GetUserScope(const std::string& name) const {
  const int pos = userScopePos(name);
  if (pos == 0) return Value::array();
  return copyOf(aRyoIndex.items()[static_cast<std::size_t>(pos - 1)].items()[1]);
}

kvDbServer& kvDbServer::EvalUserScope(const std::string& name, bool on) {
  const int pos = userScopePos(name);
  if (pos == 0) return *this;
  if (on) {
    nRyoOrder = pos;
    nRyoRec = 1;
    GoTop();
  } else {
    nRyoOrder = 0;
  }
  return *this;
}

kvDbServer& kvDbServer::ClearUserScope(const std::string& name) {
  if (isEmptyName(name)) {
    aRyoIndex = Value::array();
    nRyoOrder = 0;
    return *this;
  }
  const int pos = userScopePos(name);
  if (pos == 0) return *this;
  aRyoIndex.items().erase(aRyoIndex.items().begin() + (pos - 1));
  // The active scope keeps its identity: removing one before it moves it one place up.
  if (pos == nRyoOrder) nRyoOrder = 0;
  else if (pos < nRyoOrder) --nRyoOrder;
  return *this;
}

bool kvDbServer::SaveUserScope(const std::string& name, const std::string& file) {
  const int pos = userScopePos(name);
  if (pos == 0) return false;
  std::vector<std::string> lines;
  const Value list = GetUserScope(name);
  for (const Value& r : list.items()) lines.push_back(NTRIM(r));
  return AFILEWRITE(file, lines, false) > 0;
}

bool kvDbServer::LoadUserScope(const std::string& name, const std::string& file) {
  int pos = userScopePos(name);
  if (pos == 0) pos = addScope(aRyoIndex, name);
  bool ok = false;
  const std::vector<std::string> parts = AFILEREADEX(file, std::nullopt, 2, &ok);
  Value list = Value::array();
  for (const std::string& p : parts) list.items().push_back(Value(platform::VAL(p).numOr(0)));
  listOf(aRyoIndex, pos) = list;
  return ok;
}

}  // namespace vexa2
