// kvXBrowse: binding a data source, the dispatcher of data operations, the skipper and the
// row cache, the position callbacks of the scroll bar and the default values of new rows.

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/baseserver.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/xbrowse/kvxsearchwin.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xbrowse/xbrowse_util.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/events.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// A server is live while its table is in use.
bool liveServer(const Value& s) {
  // A status of 20 means in use. An object without an XStatus method cannot be asked and counts as
  // live.
  if (!s.isObject()) return false;
  if (auto base = std::dynamic_pointer_cast<kvBaseServer>(s.object())) return base->XStatus() == 20;
  return !s.object()->hasMethod("XStatus") || s.object()->send("XStatus").numOr() == 20;
}

}  // namespace

// ---- binding

Value kvXBrowse::Connect() const {
  // A work area is reported as its number and a server as the object. A grid in neither mode gives
  // 0, which AddColumnDB takes as having no source yet.
  if (nMode == 1) return oServer.isObject() ? oServer : Value(nDbf);
  if (nMode == 2) return aData;
  return Value(0);
}

Value kvXBrowse::Connect(const Value& source) {
  if (source.isNil()) return Connect();
  // The former table source, which is returned at the end. Binding an array returns the array
  // instead.
  const Value before = oServer.isObject() ? oServer : Value(nDbf);
  // The cached structure belongs to the old source and is fetched again when needed.
  aStruct = Value();
  if (source.isArray()) {
    Data(source);
    nMode = 2;
    PrepareBrowse();
    if (oSearchWin) oSearchWin->SetData("");
    return aData;
  }
  if (source.isNumber() && source.num() > 0) {
    // Server and work area exclude each other. DataML looks at oServer first, so a server left in
    // place would hide the new area.
    oServer = Value();
    nDbf = int(source.num());
  } else if (source.isObject()) {
    nDbf = 0;
    oServer = source;
  }
  // PrepareBrowse picks its blocks by nMode, so the mode has to be set first.
  nMode = 1;
  PrepareBrowse();
  if (oSearchWin) oSearchWin->SetData("");
  // A data dialog holding the grid and sharing its source is no longer told of its moves.
  if (Status() == 1) {
    auto p = GetParent();
    if (isA(p, "kvDataDialog")) {
      const Value mine = Server();
      const Value theirs = p->send("Server");
      // The dialog is taken off the list of the shared server object, or, failing that, off the
      // shared work area. If the two have different sources its registration stays.
      if (mine.isObject() && theirs.isObject() && mine.object() == theirs.object()) {
        if (mine.object()->hasMethod("DeRegisterClient")) mine.object()->send("DeRegisterClient", {Value(p)});
      } else {
        const int area = int(p->send("dbSelect").numOr());
        if (area > 0 && area == dbSelect())
          if (auto* client = dynamic_cast<db::NotifyClient*>(p.get())) {
            db::AreaSelect sel(area);
            db::DBDEREGISTERCLIENT(client);
          }
      }
    }
  }
  return before;
}

Value kvXBrowse::Data(const Value& rows) {
  // Anything but an array makes this a plain read.
  if (!rows.isArray()) return aData;
  const bool same = aData.isArray() && aData.identical(rows);
  // Bound again (as the build does), the placeholder row of an empty array stays one.
  const bool stillVirtual = same && lVREC && rows.items().size() == 1;
  aData = rows;
  nLastRec = long(rows.items().size());
  if (nLastRec == 0) {
    // An empty array gets a placeholder row in the caller's own array.
    AppendArrayRec();
    // With both flags set the grid treats the array as empty although the placeholder row exists.
    lVREC = lBOF = lEOF = true;
  } else if (stillVirtual) {
    lBOF = lEOF = true;
  } else {
    lVREC = lBOF = lEOF = false;
  }
  // nMaxRow is the last screen row with data. With 20 rows on screen, 5 records make it 5; if the
  // array then grows to 50, it rises to 20.
  if (nLastRec < nRowCount) nMaxRow = int(nLastRec);
  else if (nMaxRow < nRowCount) nMaxRow = nRowCount;
  // Another array starts at its first row. The same array keeps its position, cut back to what is
  // left: at record 12 on screen row 8, an array shortened to 5 rows ends at record 5 on row 5.
  // The screen row cannot exceed the record number, as there would be too few records above it.
  if (!same) {
    nRowPos = 1;
    nRecno = 1;
  } else {
    if (nRecno > nLastRec) nRecno = nLastRec;
    if (nRowPos > nRecno) nRowPos = int(nRecno);
  }
  // Before the build there is nothing to redraw. For the same array new contents are enough, while
  // another one has the grid built again.
  if (nBuild > 0) {
    if (same) RefreshAll();
    else ReBuild();
  }
  return aData;
}

// DataML is not const because it also moves the source, hence the cast; the operation asked for
// here just reads the number.
long kvXBrowse::Recno() const { return long(const_cast<kvXBrowse*>(this)->DataML(dml::Recno).numOr()); }

Value kvXBrowse::Recno(const Value& n) {
  // Returns the number from before the call. Setting works for arrays only, and values below 1
  // become 1.
  Value before = DataML(dml::Recno);
  if (nMode == 2 && n.isNumber()) nRecno = std::max(1L, long(n.num()));
  return before;
}

Value kvXBrowse::LastRec(const Value& n) {
  // As with Recno, the old value comes back and a new one is accepted in array mode only.
  Value before = DataML(dml::LastRec);
  if (nMode == 2 && n.isNumber()) nLastRec = long(n.num());
  return before;
}

int kvXBrowse::dbSelect() {
  // A server whose table is no longer in use is let go right here, so the answer is then 0 and
  // later calls find no server.
  if (oServer.isObject() && !liveServer(oServer)) {
    oServer = Value();
    nDbf = 0;
  }
  if (oServer.isObject()) {
    if (auto base = std::dynamic_pointer_cast<kvBaseServer>(oServer.object())) return base->dbSelect();
    return int(oServer.object()->send("dbSelect").numOr());
  }
  return nDbf;
}

Value kvXBrowse::dbServer() {
  // Called for its side effect: it drops a dead server, so that the next line does not hand one
  // out.
  dbSelect();
  return oServer;
}

Value kvXBrowse::Server() {
  // Checks the bound source before giving it out: a server must be live, a work area must be in
  // use. Otherwise the binding and its structure are dropped and 0 is returned.
  bool drop = oServer.isObject() && !liveServer(oServer);
  if (!drop && !oServer.isObject() && nDbf > 0) {
    db::AreaSelect sel(nDbf);
    drop = !sel.ok() || !db::USED();
  }
  if (drop) {
    aStruct = oServer = Value();
    nDbf = 0;
    return Value(0);
  }
  return oServer.isObject() ? oServer : Value(nDbf);
}

Value kvXBrowse::Server(const Value& server, bool) {
  // The old source is read before the change and returned. A server object goes on to Connect, nil
  // releases the binding, and other values change nothing.
  const Value result = Server();
  if (server.isObject()) {
    nDbf = 0;
    aStruct = Value();
    Connect(server);
  } else if (server.isNil()) {
    nDbf = 0;
    oServer = aStruct = Value();
  }
  return result;
}

Value kvXBrowse::LogicalAsCheckbox(const Value& on) {
  Value before(lCheckbox);
  if (on.isLogical()) lCheckbox = on.logical();
  return before;
}

// ---- the dispatcher

Value kvXBrowse::serverSend(const char* msg, const Args& a) {
  // A server without the method gives nil, so servers may support just part of the operations.
  // oServer must be an object, which the callers check first.
  auto o = oServer.object();
  return o->hasMethod(msg) ? o->send(msg, a) : Value();
}

// Nil means that no structure can be had: the object has no DbStruct, the area is not in use or
// the source is of another kind.
Value kvXBrowse::structureOf(const Value& source) {
  if (source.isObject()) {
    if (auto base = std::dynamic_pointer_cast<kvBaseServer>(source.object())) return base->DbStruct();
    return source.object()->hasMethod("DbStruct") ? source.object()->send("DbStruct") : Value();
  }
  if (source.isNumber() && source.num() > 0) {
    db::AreaSelect sel(int(source.num()));
    return sel.ok() && db::USED() ? db::DBSTRUCT() : Value();
  }
  return Value();
}

Value kvXBrowse::DataML(int op, const Value& x1In, const Value& x2In, const Value& x3) {
  Value x1 = x1In, x2 = x2In;
  // Operation numbers outside the accepted range do nothing and give nil.
  if (op < 1 || op > 19 || op == 18) return Value();
  if (op == dml::Skip) {
    // A skip without a count moves one row. A skip by 0 stays on the record, so it leaves
    // nActRowEdit alone, while a real move clears it.
    if (!x1.isNumber()) x1 = Value(1);
    if (x1.num() != 0) nActRowEdit = 0;
  }
  if (op == dml::GoTop || op == dml::GoBottom || op == dml::GoTo || op == dml::Seek || op == dml::Append)
    nActRowEdit = 0;
  if (op == dml::Seek && !x2.isLogical()) x2 = Value(false);

  Value result;
  // The sources are tried in a fixed order: server, work area, array. Operations that have no
  // answer leave the result nil.
  if (oServer.isObject()) {
    switch (op) {
      case dml::Skip: serverSend("Skip", {x1}); break;
      case dml::GoTop: serverSend("GoTop"); break;
      case dml::GoBottom: serverSend("GoBottom"); break;
      case dml::GoTo:
        // For a server of type 5 a numeric x2 says that the target is on the cached page. The key
        // of its first row is sent as a real Goto; for other rows the server is just told the
        // active row, so nRowPos must already be set to the wanted row.
        if (x2.isNumber() && serverType(oServer, "Type") == 5) {
          const Value first = aRowData.isArray() && !aRowData.items().empty() && aRowData.items()[0].isArray()
                                  ? aRowData.items()[0].items()[0]
                                  : Value();
          if (x1.identical(first)) serverSend("Goto", {x1});
          else serverSend("SetActRow", {Value(nRowPos)});
        } else {
          serverSend("Goto", {x1, Value(x3.isLogical() && x3.logical())});
        }
        break;
      case dml::Recno: result = serverSend("Recno"); break;
      case dml::OrdNumber: result = serverSend("OrdNumber"); break;
      case dml::Seek: result = serverSend("Seek", {x1, x2}); break;
      case dml::Eof: result = serverSend("EOF"); break;
      case dml::Bof: result = serverSend("BOF"); break;
      case dml::Append: result = serverSend("RecAppend"); break;
      case dml::Suspend: serverSend("SuspendNotifications"); break;
      case dml::Resume: serverSend("ResetNotifications"); break;
      case dml::LastRec: result = serverSend("LastRec"); break;
      case dml::Struct: result = structureOf(platform::isEmptyValue(x1) ? oServer : x1); break;
      case dml::Commit: result = serverSend("Commit"); break;
      case dml::Lock: result = serverSend("RecLock", {x1}); break;
      case dml::Unlock: serverSend("RecUnlock", {x1}); break;
      case dml::IndexKey: result = serverSend("IndexKey"); break;
      default: break;
    }
  } else if (nDbf > 0) {
    // Handled before the area is selected, because x1 may name a different source and structureOf
    // selects the area it needs.
    if (op == dml::Struct) {
      result = structureOf(platform::isEmptyValue(x1) ? Value(nDbf) : x1);
    } else {
      db::AreaSelect sel(nDbf);
      // If the area cannot be selected or has no table, nothing happens and the result stays nil.
      if (sel.ok() && db::USED()) switch (op) {
          case dml::Skip: db::DBSKIP(long(x1.num())); break;
          case dml::GoTop: db::DBGOTOP(); break;
          case dml::GoBottom: db::DBGOBOTTOM(); break;
          case dml::GoTo:
            db::DBGOTO(long(x1.numOr()));
            // An append-mode move ends after the last record, where the new one goes.
            if (x3.isLogical() && x3.logical() && !db::DBEOF()) db::DBGOTO(0);
            break;
          case dml::Recno: result = Value(db::RECNO()); break;
          case dml::OrdNumber: result = Value(db::ORDNUMBER()); break;
          case dml::Seek: result = Value(db::DBSEEK(x1, x2.logical())); break;
          case dml::Eof: result = Value(db::DBEOF()); break;
          case dml::Bof: result = Value(db::BOF()); break;
          case dml::Append: result = Value(DBRECAPPEND()); break;
          case dml::Suspend: db::DBSUSPENDNOTIFICATIONS(); break;
          case dml::Resume: db::DBRESETNOTIFICATIONS(); break;
          case dml::LastRec: result = Value(db::LASTREC()); break;
          case dml::Commit: db::DBCOMMIT(); break;
          case dml::Lock:
            // Only a positive number is passed on as a record to lock; otherwise the lock gets no
            // record number.
            result = Value(DBRECLOCK(x1.isNumber() && x1.num() > 0 ? std::optional<long>(long(x1.num())) : std::nullopt));
            break;
          case dml::Unlock: db::DBRUNLOCK(x1.isNumber() ? long(x1.num()) : 0); break;
          case dml::IndexKey: result = Value(db::INDEXKEY()); break;
          default: break;
        }
    }
  } else if (nMode == 2) {
    switch (op) {
      case dml::Skip: {
        const long n = long(x1.num());
        lBOF = lEOF = false;
        if (n >= 0) {
          // A step past the end stops one place behind the last row: from row 9 of 10, a skip of 3
          // ends at 11 with lEOF set.
          if (nRecno + n > nLastRec) {
            lEOF = true;
            nRecno = nLastRec + 1;
          } else {
            nRecno += n;
          }
        } else {
          // The start is reported only when the move begins on row 1. From row 3 a skip of -5 ends
          // on row 1 without lBOF, and the next step up sets it. DefSkipper relies on this to
          // count the step that reaches row 1.
          if (nRecno == 1) lBOF = true;
          nRecno = nRecno + n > 0 ? nRecno + n : 1;
        }
        break;
      }
      case dml::GoTop:
        lBOF = lEOF = false;
        nRecno = 1;
        break;
      case dml::GoBottom:
        lBOF = lEOF = false;
        nRecno = nLastRec;
        break;
      case dml::GoTo:
        lBOF = lEOF = false;
        // A number outside the array leaves the position as it was, but the flags are cleared all
        // the same.
        if (x1.isNumber() && x1.num() >= 1 && x1.num() <= nLastRec) nRecno = long(x1.num());
        break;
      case dml::Recno: result = Value(nRecno); break;
      case dml::OrdNumber: result = Value(0); break;
      case dml::Seek: result = Value(false); break;
      case dml::Eof: result = Value(nRecno > nLastRec || lEOF); break;
      case dml::Bof: result = Value(lBOF); break;
      case dml::Append:
        lBOF = lEOF = false;
        AppendArrayRec();
        nRecno = nLastRec;
        result = Value(true);
        break;
      case dml::LastRec: result = Value(nLastRec); break;
      // An array has no structure of its own; only a source passed in x1 can supply one.
      case dml::Struct: result = platform::isEmptyValue(x1) ? Value() : structureOf(x1); break;
      case dml::IndexKey: result = Value(""); break;
      default: break;
    }
  } else if (op == dml::Struct && !platform::isEmptyValue(x1)) {
    result = structureOf(x1);
  }
  // Has to stand after the switch: the moves above clear the flags, but while the array holds
  // nothing except its placeholder both must stay set.
  if (lVREC) lEOF = lBOF = true;
  return result;
}

// ---- skipper and row cache

long kvXBrowse::DefSkipper(long rows, const Value& noAppendArg) {
  // Moves up to the given number of rows and returns how many it managed, negative when going up.
  // A smaller number than asked for tells the caller that an end was reached.
  const bool noAppend = noAppendArg.isLogical() && noAppendArg.logical();
  long moved = 0;
  bool atEnd = false;
  if (rows != 0) lRowEdit = false;
  // Notifications are held back during the single steps. Each way out of this method therefore has
  // to resume them, the early return for a skip block included.
  DataML(dml::Suspend, Value(true));
  if (bSkipBlock.isBlock()) {
    Value result = bSkipBlock.eval(Args{Value(rows), self()});
    DataML(dml::Resume, Value(true));
    return long(result.numOr());
  }
  // At the end, arrays and servers of type 5 are told to skip by 0, other sources go back by one
  // record.
  const bool stepBackAtEnd = !(nMode == 2 || serverType(oServer, "Type") == 5);
  if (rows > 0) {
    while (moved < rows) {
      if (!EOF_()) DataML(dml::Skip, Value(1));
      else atEnd = true;
      if (!EOF_()) {
        ++moved;
        continue;
      }
      // The way ReadDataBuffer steps: at the end it neither appends nor calls bHitBottom. The
      // check for the start keeps an empty table from being moved back.
      if (noAppend) {
        if (nMode == 2) DataML(dml::Skip, Value(0));
        else if (!BOF_()) DataML(dml::Skip, Value(-1));
        break;
      }
      bool append = true, added = false;
      // However the new row's preparation ends (a callback may fail), the grid refreshes
      // again, and its cursor stays hidden only while the new row's editor is on its way.
      struct AppendScope {
        kvXBrowse& g;
        ~AppendScope() {
          g.lSuspendRefresh = false;
          if (!g.lAppendMode) g.lSuspendHilite = false;
        }
      } appendScope{*this};
      if (lEnableAppend || lWantAppend) {
        // The callback may veto the new row by returning false. It is asked only if the append is
        // not already wanted, and its second argument is 1 if rows are shown and 0 if not.
        if (!lWantAppend && bPreAppend.isBlock()) {
          lSuspendRefresh = true;
          if (bPreAppend.eval(Args{self(), Value(nMaxRow > 0 ? 1 : 0)}).identical(Value(false))) append = false;
        }
        // The placeholder of an empty array serves as the new row itself, so nothing is added
        // then. Otherwise the flags are cleared, as a row now exists past the old end.
        if (nMode == 2 && !lVREC && append) {
          AppendArrayRec();
          added = true;
          lBOF = lEOF = false;
        }
      }
      // A row added to the array for an editor that cannot open is taken back at once.
      auto dropAdded = [&] {
        if (!added || aData.items().empty()) return;
        aData.items().pop_back();
        // The count is taken again from the array, and the skip by 0 then sets position and end
        // flag by the shorter length.
        nLastRec = long(aData.items().size());
        DataML(dml::Skip, Value(0));
      };
      // Without an append the source leaves the end again and the grid's owner is told that the
      // bottom was hit.
      if (!(lEnableAppend || lWantAppend) || !append) {
        DataML(dml::Skip, Value(stepBackAtEnd ? -1 : 0));
        if (bHitBottom.isBlock()) bHitBottom.eval();
      } else if (!lAppendMode) {
        // The new-record row: the cell editor of the editing issue opens on it.
        lSuspendHilite = true;
        // If no cell can be edited the cursor shows again, and a row added for the purpose is
        // taken back.
        if (!Pos4Edit(1)) {
          lSuspendHilite = false;
          dropAdded();
        } else {
          if (!atEnd) lWantAppend = true;
          if (PrepCellEdit(Value(), Value(), atEnd)) {
            lAppendMode = true;
            // The editor is opened through a posted event, so the skipper finishes first and its
            // caller can bring the new row onto the screen.
            gui::PostAppEvent(xev::OpenEditor, Value(), Value(), shared_from_this());
          } else {
            // The three flags are cleared together; one left set would have the grid go on as if
            // an append were under way.
            lSuspendHilite = lWantAppend = lAppendMode = false;
            dropAdded();
          }
        }
        // The new row counts as a step if the source stood on a record before, so the caller makes
        // room for one more row.
        if (!atEnd && lAppendMode) ++moved;
      }
      lSuspendRefresh = false;
      break;
    }
  } else if (rows < 0) {
    // Moving up gives up a pending append. Steps are counted downwards, so three rows up return
    // -3, and the step that hits the top is not counted.
    lAppendMode = false;
    while (moved > rows) {
      DataML(dml::Skip, Value(-1));
      if (BOF_()) {
        if (bHitTop.isBlock()) bHitTop.eval();
        break;
      }
      --moved;
    }
  } else {
    // A skip by 0 has the source settle on its current record without moving.
    DataML(dml::Skip, Value(0));
  }
  DataML(dml::Resume, Value(true));
  return moved;
}

kvXBrowse& kvXBrowse::SetRowData(const Value& rows, const Value& rows2, const Value& colours, int row, bool data) {
  // These are references into the shared arrays, so the caller's cache is filled directly. Rows
  // count from 1, and the source must already stand on the record to show.
  auto& r1 = rows.items()[std::size_t(row - 1)].items();
  auto& r2 = rows2.items()[std::size_t(row - 1)].items();
  auto& rc = colours.items()[std::size_t(row - 1)].items();
  // This blanks slot 0, the record key, as well, which is why ReadDataBuffer writes the key after
  // calling here.
  if (!data) {
    for (auto& v : r1) v = Value("");
    for (auto& v : r2) v = Value("");
    for (auto& v : rc) v = Value();
    return *this;
  }
  // The build stage decides which columns are read. With n2BuildCol 4 and six columns, the first
  // stage fills indexes 0 to 2 and the second 3 to 5; with no columns waiting, the whole set is
  // read.
  std::size_t first = 0, last = aColumn.size();
  if (n2BuildCol > 0 && nBuild < 3) last = std::size_t(n2BuildCol - 1);
  else if (n2BuildCol > 0) first = std::size_t(n2BuildCol - 1);
  const Value me = self();
  // The last condition guards against cache rows made for fewer columns than there are now.
  for (std::size_t c = first; c < last && c + 1 < r1.size(); ++c) {
    auto& col = aColumn[c];
    const Value a = col->getValueEx(lShowMemo);
    // getValueEx delivers two forms of the value: the first goes to aRowData's counterpart, the
    // second is also what the colour block gets.
    r1[c + 1] = a.items()[0];
    r2[c + 1] = a.items()[1];
    const Value block = col->Colorblock();
    // A colour block must return an array of at least two elements to count; any other result is
    // stored as nil.
    Value pair = block.isBlock() ? block.eval(Args{a.items()[1], me, Value(col)}) : Value();
    rc[c + 1] = pair.isArray() && pair.items().size() >= 2 ? pair : Value();
  }
  return *this;
}

kvXBrowse& kvXBrowse::ReadDataBuffer(const Value& rows, const Value& rows2, const Value& colours, const Value& which) {
  // The number of rows comes from the grid's own cache, so the arrays passed in must have at least
  // as many.
  const int count = aRowData.isArray() ? int(aRowData.items().size()) : 0;
  if (nBuild == 0) return *this;
  bool data = !EOF_();
  // A number asks for this one row from the current record, without moving the source. In append
  // mode the row is filled even at the end of the file, because the new record has nothing behind
  // it yet.
  if (which.isNumber()) {
    const int n = int(which.num());
    if (lAppendMode) data = true;
    SetRowData(rows, rows2, colours, n, data);
    rows.items()[std::size_t(n - 1)].items()[0] = DataML(dml::Recno);
    return *this;
  }
  // An array {n} starts the read at row n and leaves the rows above as they are; without one it
  // starts at row 1.
  const int first = which.isArray() && !which.items().empty() && which.items()[0].isNumber()
                        ? int(which.items()[0].num())
                        : 1;
  DataML(dml::Suspend, Value(true));
  const bool secondStage = n2BuildCol > 0 && nBuild == 3;
  for (int row = first; row <= count; ++row) {
    auto& key = rows.items()[std::size_t(row - 1)].items()[0];
    if (secondStage) {
      // In the second stage the keys already exist, so the source goes to the record of each row
      // instead of skipping. A key of 0 marks the first row without data, and the rows below it
      // are blank too.
      if (key.isNumber() && key.num() == 0) data = false;
      else if (data) DataML(dml::GoTo, key, Value(1));
      SetRowData(rows, rows2, colours, row, data);
      if (!data) key = Value(0);
      continue;
    }
    SetRowData(rows, rows2, colours, row, data);
    if (data) {
      // The key belongs to the record just read, so it is taken before the skip. With 3 records
      // and 5 rows, rows 1 to 3 get their keys, nMaxRow ends at 3, and rows 4 and 5 are blank with
      // key 0. No step is made after the last row.
      key = DataML(dml::Recno);
      nMaxRow = row;
      if (row < count && DefSkipper(1, Value(true)) == 0) data = false;
    } else {
      key = Value(0);
    }
  }
  DataML(dml::Resume, Value(true));
  return *this;
}

Value kvXBrowse::GetRowData(int row) const {
  // Outside the cache the answer is nil. Slot 0 of a returned row is its record key.
  if (!aRowData.isArray() || row < 1 || row > int(aRowData.items().size())) return Value();
  return aRowData.items()[std::size_t(row - 1)];
}

// ---- position callbacks of the vertical scroll bar (0 to 1000)

kvXBrowse& kvXBrowse::PrepareBrowse() {
  auto first = Value::block([](const Args&) { return Value(0); });
  auto last = Value::block([](const Args&) { return Value(1000); });
  if (nMode == 2) {
    // The blocks are kept in the grid's own members and use it through a plain pointer, so they
    // may not be evaluated after the grid is gone.
    bPhyPosition = Value::block([this](const Args&) { return Value(Recno()); });
    bPosition = Value::block([this](const Args&) {
      // Record 5 of 20 gives 250 on the scale. The test avoids a division by zero when there are
      // no rows.
      const double rows = LastRec().numOr();
      return Value(rows > 0 ? long(double(Recno()) / rows * 1000) : 0L);
    });
    bGoPosition = Value::block([this](const Args& a) {
      // The reverse: 250 of 1000 with 20 rows gives record 5. At the very top the product is 0,
      // which Recno raises to 1.
      Recno(Value(long(a[0].numOr() * LastRec().numOr() / 1000)));
      return Value();
    });
  } else if (oServer.isObject()) {
    bPhyPosition = Value::block([this](const Args&) {
      // Asking Server each time means that a source closed in the meantime gives nil or 0 here
      // instead of being used.
      const Value s = Server();
      return s.isObject() ? s.object()->send("Recno") : Value();
    });
    // The server counts positions from 0 to 100, hence the factor 10 here and the division by 10
    // on the way back. A server without the method leaves the block as it was.
    if (oServer.object()->hasMethod("dbPosition"))
      bPosition = Value::block([this](const Args&) {
        const Value s = Server();
        return s.isObject() ? Value(s.object()->send("dbPosition").numOr() * 10) : Value(0);
      });
    if (oServer.object()->hasMethod("GoPosition"))
      bGoPosition = Value::block([this](const Args& a) {
        const Value s = Server();
        if (s.isObject()) s.object()->send("GoPosition", {Value(a[0].numOr() / 10)});
        return Value();
      });
  } else if (nDbf > 0) {
    bPhyPosition = Value::block([this](const Args&) {
      // The area is asked for at each call, so the block follows the grid's binding and not the
      // number at the time it was made.
      db::AreaSelect sel(dbSelect());
      return Value(db::RECNO());
    });
    bPosition = Value::block([this](const Args&) {
      db::AreaSelect sel(dbSelect());
      return Value(db::DBPOSITION() * 10);
    });
    bGoPosition = Value::block([this](const Args& a) {
      db::AreaSelect sel(dbSelect());
      db::DBGOPOSITION(a[0].numOr() / 10);
      return Value();
    });
  } else {
    // With no source bound the position blocks keep their earlier values.
    return *this;
  }
  bLastPosition = last;
  bFirstPosition = first;
  return *this;
}

kvXBrowse& kvXBrowse::SetDefaultValues(const Value& skip, const Value& arg) {
  long record = 0;
  // Remembered because the default blocks run foreign code that may move the source; the values
  // must still land in the same record.
  if (nMode == 1) record = long(DataML(dml::Recno).numOr());
  const Value me = self();
  for (int i = 1; i <= nColCount && i <= int(aColumn.size()); ++i) {
    auto& col = aColumn[std::size_t(i - 1)];
    // The column passed as skip is left out, so its value is not overwritten by its default.
    if (skip.isObject() && skip.object() == col) continue;
    const Value block = col->DefaultBlock();
    if (!block.isBlock()) continue;
    const Value value = block.eval(Args{me, Value(col), arg});
    // A block can decline to set a default by returning nil, and an object is not taken as a value
    // either.
    if (value.isNil() || value.isObject()) continue;
    // Checked after the block has run and before the value is written. The true sent to a server
    // marks the move as one in append mode.
    if (nMode == 1 && long(DataML(dml::Recno).numOr()) != record) {
      if (oServer.isObject()) serverSend("Goto", {Value(record), Value(true)});
      else {
        db::AreaSelect sel(nDbf);
        db::DBGOTO(record);
      }
    }
    const Value link = col->Fieldblock();
    if (!link.isBlock()) continue;
    // In table mode the field block has to run with the grid's own work area selected, since
    // another one may be current here.
    if (nMode == 1 && dbSelect() > 0) {
      db::AreaSelect sel(dbSelect());
      link.eval(Args{value, me});
    } else {
      link.eval(Args{value, me});
    }
  }
  return *this;
}

}  // namespace vexa2::xgrid
