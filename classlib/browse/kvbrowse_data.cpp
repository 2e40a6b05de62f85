// kvBrowse: connecting a work area, a data server or an array; the navigation blocks and
// the three skippers; moves, refreshes and child browses.

#include <algorithm>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/browse/kvsearchwin.h"
#include "classlib/dbserver/dbserver.h"
#include "classlib/sysutil/convert.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/keys.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// The server's operations as the browse uses them; an abstract server answers with stubs
// (moves do nothing, no records, never at an end).
kvDbServer* dbs(const std::shared_ptr<kvBaseServer>& s) { return dynamic_cast<kvDbServer*>(s.get()); }

}  // namespace

// ---- connecting

Value kvBrowse::ConnectDB() const { return oServer ? Value(std::static_pointer_cast<platform::Object>(oServer)) : Value(nDBF); }

Value kvBrowse::ConnectDB(const Value& source) {
  const Value before(dbSelect());
  if (source.isNumber() && source.num() > 0) {
    oServer.reset();
    nDBF = int(source.num());
  } else if (source.isObject()) {
    if (auto server = std::dynamic_pointer_cast<kvBaseServer>(source.object())) {
      nDBF = 0;
      oServer = server;
    }
  }
  if (lPrepare || nMode == 2) PrepareDbBrowse();
  nMode = 1;
  if (oSearchWin) oSearchWin->SetData("");
  if (Status() == 1) {
    auto p = GetParent();
    if (isA(p, "kvDataDialog") && dbSelect() > 0 && p->send("dbSelect").numOr(0) == double(dbSelect())) {
      if (auto* client = dynamic_cast<db::NotifyClient*>(p.get())) {
        InArea in(dbSelect());
        db::DBDEREGISTERCLIENT(client);
      }
    }
  }
  return before;
}

Value kvBrowse::ConnectArray(const Value& array) {
  if (array.isArray()) {
    aData = array;
    nLastRec = long(aData.items().size());
    // An array replaces the work area or server: its row numbers are the browse's own.
    oServer.reset();
    nDBF = 0;
    nRecno = aData.items().empty() ? 0 : 1;
    if (lPrepare || nMode != 2) PrepareABrowse();
    nMode = 2;
    if (oSearchWin) oSearchWin->SetData("");
  }
  return aData;
}

Value kvBrowse::Data(const Value& array) {
  if (array.isArray()) aData = array;
  return aData;
}

long kvBrowse::Recno(const Value& assign) {
  if (auto* s = dbs(oServer)) return s->Recno();
  if (oServer) return 0;
  if (nDBF > 0) {
    InArea in(nDBF);
    return db::RECNO();
  }
  const long before = nRecno;
  if (assign.isNumber()) nRecno = long(assign.num());
  return before;
}

long kvBrowse::LastRec(const Value& assign) {
  const long before = nLastRec;
  if (assign.isNumber()) nLastRec = long(assign.num());
  return before;
}

int kvBrowse::dbSelect() const { return oServer ? oServer->dbSelect() : nDBF; }

std::shared_ptr<kvBaseServer> kvBrowse::dbServer() const { return oServer; }

Value kvBrowse::Server() const { return ConnectDB(); }

Value kvBrowse::SkipblockEx(const Value& block) {
  const Value before = bSkipperEx;
  if (block.isBlock()) bSkipperEx = block;
  return before;
}

// ---- navigation blocks

kvBrowse& kvBrowse::PrepareDbBrowse() {
  lPrepare = false;
  std::weak_ptr<kvBrowse> weak = self();
  const auto with = [weak](auto fn) {
    return Value::block([weak, fn](const Args& a) -> Value {
      auto b = weak.lock();
      return b ? fn(*b, a) : Value();
    });
  };
  // The server's blocks choose now whether they select its work area.
  const bool serverArea = oServer && oServer->dbSelect() > 0;
  skipBlock = with([serverArea](kvBrowse& b, const Args& a) {
    const int n = int(a[0].numOr(0));
    if (b.oServer) {
      InArea in(serverArea ? b.oServer->dbSelect() : 0);
      return Value(b.kvSkipBlock(n));
    }
    InArea in(b.nDBF);
    return Value(b.kvSkipBlock(n));
  });
  goTopBlock = with([](kvBrowse& b, const Args&) {
    if (auto* s = dbs(b.oServer)) s->GoTop();
    else if (b.nDBF > 0) {
      InArea in(b.nDBF);
      db::DBGOTOP();
    }
    return Value();
  });
  goBottomBlock = with([](kvBrowse& b, const Args&) {
    if (auto* s = dbs(b.oServer)) s->GoBottom();
    else if (b.nDBF > 0) {
      InArea in(b.nDBF);
      db::DBGOBOTTOM();
    }
    return Value();
  });
  phyPosBlock = with([](kvBrowse& b, const Args&) { return Value(b.Recno()); });
  posBlock = with([](kvBrowse& b, const Args&) {
    if (auto* s = dbs(b.oServer)) return Value(s->Position() * 10);
    if (b.oServer || b.nDBF <= 0) return Value(0);
    InArea in(b.nDBF);
    return Value(db::DBPOSITION() * 10);
  });
  goPosBlock = with([](kvBrowse& b, const Args& a) {
    if (auto* s = dbs(b.oServer)) s->GoPosition(a[0].numOr(0) / 10);
    else if (b.nDBF > 0) {
      InArea in(b.nDBF);
      db::DBGOPOSITION(a[0].numOr(0) / 10);
    }
    return Value();
  });
  lastPosBlock = Value::block([](const Args&) { return Value(1000); });
  firstPosBlock = Value::block([](const Args&) { return Value(0); });
  return *this;
}

kvBrowse& kvBrowse::PrepareABrowse() {
  lPrepare = false;
  std::weak_ptr<kvBrowse> weak = self();
  const auto with = [weak](auto fn) {
    return Value::block([weak, fn](const Args& a) -> Value {
      auto b = weak.lock();
      return b ? fn(*b, a) : Value();
    });
  };
  skipBlock = with([](kvBrowse& b, const Args& a) { return Value(b.kvSkipBlock(int(a[0].numOr(0)))); });
  goTopBlock = with([](kvBrowse& b, const Args&) {
    b.Recno(Value(b.aData.items().empty() ? 0 : 1));
    return Value();
  });
  goBottomBlock = with([](kvBrowse& b, const Args&) {
    b.LastRec(Value(long(b.aData.items().size())));
    b.Recno(Value(b.nLastRec));
    return Value();
  });
  // An empty array shows no row: no column ever reads outside it.
  phyPosBlock = with([](kvBrowse& b, const Args&) { return Value(b.aData.items().empty() ? 0L : b.nRecno); });
  posBlock = with([](kvBrowse& b, const Args&) { return Value(b.nRecno); });
  lastPosBlock = with([](kvBrowse& b, const Args&) {
    b.LastRec(Value(long(b.aData.items().size())));
    return Value(b.nLastRec);
  });
  firstPosBlock = Value::block([](const Args&) { return Value(1); });
  goPosBlock = with([](kvBrowse& b, const Args& a) {
    if (!b.aData.items().empty()) b.nRecno = std::clamp(long(a[0].numOr(1)), 1L, long(b.aData.items().size()));
    return Value();
  });
  return *this;
}

// ---- skippers

int kvBrowse::kvSkipBlock(int n) {
  if (bSkipperEx.isBlock()) return int(bSkipperEx.eval(Args{Value(n), Value(self())}).numOr(0));
  if (nMode == 1 && oServer) {
    auto* s = dbs(oServer);
    if (n != 0 && s) s->SuspendNotifications();
    const int moved = DboSkipper(n);
    if (n != 0 && s) s->ResetNotifications();
    return moved;
  }
  if (nMode == 1 && nDBF > 0) {
    InArea in(nDBF);
    if (n != 0) db::DBSUSPENDNOTIFICATIONS();
    const int moved = DbSkipper(n);
    if (n != 0) db::DBRESETNOTIFICATIONS();
    return moved;
  }
  if (nMode == 2) return ASkipper(n);
  return 0;
}

int kvBrowse::DbSkipper(int n) {
  int count = 0;
  bool answer = true;
  nAppendMode = 1;
  const auto askPreAppend = [&] {
    if (bPreAppend.isBlock() && lEvalPreAppend)
      answer = bPreAppend.eval(Args{Value(self()), Value(nAppendMode)}).logicalOr(false);
  };
  if (db::LASTREC() == 0 || (db::RECNO() > db::LASTREC() && n == 1)) {
    nAppendMode = 0;
    if (!lAppendMode && (lEnableAppend || lForceAppend) && n == 1) {
      askPreAppend();
      if (answer) {
        lAppendMode = true;
        lStartAppend = true;
      }
    }
  } else if (n == 0) {
    if (!db::DBEOF()) db::DBSKIP(0);
  } else if (n > 0) {
    if (db::RECNO() != db::LASTREC() + 1) {
      lAppendMode = false;
      while (count < n) {
        db::DBSKIP(1);
        if (!db::DBEOF()) {
          ++count;
          continue;
        }
        if ((lEnableAppend || lForceAppend) && n == 1 && nLastKey == gui::key::Down) {
          askPreAppend();
          if (lEvalPreAppend) {
            db::DBSKIP(-1);
            if (answer) lWantAppend = true;
          } else {
            lAppendMode = true;
            lStartAppend = true;
            ++count;
          }
        } else {
          db::DBSKIP(-1);
        }
        break;
      }
    }
  } else {
    lAppendMode = false;
    while (count > n) {
      db::DBSKIP(-1);
      if (db::BOF()) break;
      --count;
    }
  }
  nLastKey = 0;
  return count;
}

int kvBrowse::DboSkipper(int n) {
  auto* s = dbs(oServer);
  int count = 0;
  bool answer = true;
  nAppendMode = 1;
  if (n == -1 && lAppendMode) return 0;
  const long last = s ? s->LastRec() : 0;
  const long recno = s ? s->Recno() : 0;
  if (last == 0 || (recno >= last + 1 && n == 1)) {
    if ((lEnableAppend || lForceAppend) && n == 1) {
      nAppendMode = 0;
      if (bPreAppend.isBlock() && lEvalPreAppend)
        answer = bPreAppend.eval(Args{Value(self()), Value(nAppendMode)}).logicalOr(false);
      if (answer) lAppendMode = true;
      return 0;
    }
  }
  if (!s) {
    nLastKey = 0;
    return 0;
  }
  if (n == 0) {
    s->Skip(0);
  } else if (n > 0) {
    lAppendMode = false;
    while (count < n) {
      s->Skip(1);
      if (!s->Eof()) {
        ++count;
        continue;
      }
      if ((lEnableAppend || lForceAppend) && n == 1 && nLastKey == gui::key::Down) {
        if (bPreAppend.isBlock() && lEvalPreAppend)
          answer = bPreAppend.eval(Args{Value(self()), Value(nAppendMode)}).logicalOr(false);
        if (lEvalPreAppend) {
          s->GoBottom();
          if (answer) lWantAppend = true;
        } else {
          lAppendMode = true;
          lStartAppend = true;
          ++count;
        }
      } else {
        s->GoBottom();
      }
      break;
    }
  } else {
    lAppendMode = false;
    while (count > n) {
      s->Skip(-1);
      if (s->Bof()) break;
      --count;
    }
  }
  nLastKey = 0;
  return count;
}

int kvBrowse::ASkipper(int n) {
  int count = 0;
  lAppendMode = false;
  nLastRec = long(aData.items().size());
  if (nLastRec == 0) {
    nLastKey = 0;
    return 0;
  }
  if (nRecno + n < 1) {
    count = int(1 - nRecno);
  } else if (nRecno + n > nLastRec) {
    if (n == 1 && (lEnableAppend || lForceAppend) && nLastKey == gui::key::Down) {
      bool evaluated = false, answer = true;
      if (bPreAppend.isBlock() && lEvalPreAppend) {
        evaluated = true;
        answer = bPreAppend.eval(Args{Value(self()), Value(nAppendMode)}).logicalOr(false);
      }
      if (!evaluated || answer) {
        count = 1;
        lEvalPreAppend = false;
        Append(Value(false));
        lStartAppend = true;
        lAppendMode = true;
      }
    } else {
      count = int(nLastRec - nRecno);
    }
  } else {
    count = n;
  }
  nLastKey = 0;
  nRecno += count;
  return count;
}

// ---- moves

bool kvBrowse::Down() {
  nLastKey = gui::key::Down;
  const bool moved = VygBrowse::Down();
  // A move refused at the end that asked for an append settles the browse all the same.
  if (!moved && lWantAppend) StableIntern();
  return moved;
}

void kvBrowse::suspendSource() {
  if (auto* s = dbs(oServer)) s->SuspendNotifications();
  else if (!oServer && nDBF > 0) {
    InArea in(nDBF);
    db::DBSUSPENDNOTIFICATIONS();
  }
}

void kvBrowse::resumeSource() {
  if (auto* s = dbs(oServer)) s->ResetNotifications();
  else if (!oServer && nDBF > 0) {
    InArea in(nDBF);
    db::DBRESETNOTIFICATIONS();
  }
}

kvBrowse& kvBrowse::Skip(const Value& rows) {
  const int n = rows.isNumber() ? int(rows.num()) : 1;
  if (n > 0) {
    for (int i = 0; i < n; ++i) {
      Down();
      RefreshCurrent();
    }
  } else if (n < 0) {
    for (int i = 0; i > n; --i) {
      Up();
      RefreshCurrent();
    }
  } else {
    if (nMode == 1) {
      if (auto* s = dbs(oServer)) s->Skip(0);
      else if (nDBF > 0) {
        InArea in(nDBF);
        db::DBSKIP(0);
      }
    }
    RefreshCurrent();
  }
  return *this;
}

kvBrowse& kvBrowse::GoTop() {
  if (oServer || nDBF > 0) {
    suspendSource();
    VygBrowse::GoTop();
    RefreshAll();
    resumeSource();
    Skip(Value(0));
    return *this;
  }
  VygBrowse::GoTop();
  RefreshAll();
  return *this;
}

kvBrowse& kvBrowse::GoBottom() {
  if (oServer || nDBF > 0) {
    suspendSource();
    VygBrowse::GoBottom();
    RefreshAll();
    resumeSource();
    if (auto* s = dbs(oServer)) s->Skip(0);
    else if (nDBF > 0) {
      InArea in(nDBF);
      db::DBSKIP(0);
    }
    return *this;
  }
  VygBrowse::GoBottom();
  return *this;
}

kvBrowse& kvBrowse::Goto(long record) {
  if (auto* s = dbs(oServer)) s->Goto(record);
  else if (!oServer && nDBF > 0) {
    InArea in(nDBF);
    db::DBGOTO(record);
  } else if (nMode == 2 && record >= 1 && record <= long(aData.items().size())) {
    nRecno = record;
  }
  RefreshAll();
  return *this;
}

kvBrowse& kvBrowse::RefreshAll() {
  if (colCount() == 0) return *this;
  // The append row exists only under the cursor: re-reading the rows around it would step
  // off it and end the append. The rows above have not changed meanwhile.
  if (lAppendMode && sourceEof()) return RefreshCurrent();
  suspendSource();
  VygBrowse::RefreshAll();
  resumeSource();
  return *this;
}

kvBrowse& kvBrowse::RefreshCurrent() {
  if (colCount() == 0) return *this;
  suspendSource();
  VygBrowse::RefreshCurrent();
  resumeSource();
  return *this;
}

kvBrowse& kvBrowse::RefreshAllEx() {
  if (colCount() == 0) return *this;
  if (nMode == 2 || (!oServer && nDBF <= 0)) {
    VygBrowse::RefreshAll();
    return *this;
  }
  const long kept = Recno();
  suspendSource();
  VygBrowse::RefreshAll();
  if (rowPos() == 1 && Recno() != kept) {
    for (int r = 1; r <= rowCount(); ++r) {
      Down();
      forceStable();
      if (Recno() == kept) break;
    }
  }
  resumeSource();
  return *this;
}

// ---- child browses

void REFRESHCHILDBROWSE(const std::shared_ptr<kvBrowse>& browse) {
  if (browse) browse->RefreshAll();
}

kvBrowse& kvBrowse::SetBrowseRelation(const std::shared_ptr<kvBrowse>& child) {
  ++nChildBrowse;
  std::weak_ptr<kvBrowse> weak = child;
  AddStableBlock(ASSTRING(Value(nChildBrowse)), Value::block([weak](const Args&) {
                   REFRESHCHILDBROWSE(weak.lock());
                   return Value();
                 }));
  return *this;
}

kvBrowse& kvBrowse::ClearBrowseRelation() {
  for (int i = 1; i <= nChildBrowse; ++i) DelStableBlock(ASSTRING(Value(i)));
  nChildBrowse = 0;
  return *this;
}

}  // namespace vexa2
