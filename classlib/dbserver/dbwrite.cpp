/*
 * Writes field values and runs edits on records of the current work area, on top of the DBREC
 * functions that lock, append and delete. DBRECAPPENDDATA appends and then hands over to
 * DBRECWRITEDATA, which settles the lock, puts the fields through writeFields and lets go of a
 * lock it took itself. The two AREA functions walk a list of records, tell an optional progress
 * object when they start and stop, and go back to the record they started from. Both order
 * functions answer the order in control before the call, which lets AREAWRITE switch to natural
 * order and back.
 */
#include "classlib/dbserver/dbwrite.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/areaguard.h"
#include "classlib/dbserver/dbactions.h"
#include "platform/db/dbfuncs.h"

namespace vexa2 {

namespace db = platform::db;
using platform::Value;

namespace {

int positionOf(const Value& field) { return field.isText() ? db::FIELDPOS(field.text()) : static_cast<int>(field.numOr(0)); }

void writeFields(const Value& xField, const Value& xValue) {
  if (xField.isArray()) {
    auto& fields = const_cast<Value&>(xField).items();
    if (!xValue.isArray() || xValue.items().size() < fields.size()) return;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // A name is looked up once and its position stored in the caller's array, so a loop that
      // passes the same array for many records pays for the lookup on the first one. The array
      // then fits tables with the same column order.
      if (fields[i].isText()) fields[i] = Value(db::FIELDPOS(fields[i].text()));
      db::FIELDPUT(static_cast<int>(fields[i].numOr(0)), xValue.items()[i]);
    }
  } else {
    db::FIELDPUT(positionOf(xField), xValue);
  }
  db::DBCOMMIT();
}

using Quiet = QuietArea;

void startProgress(const Value& p) {
  if (auto o = objectOf(p)) o->send("Start");
}
void stopProgress(const Value& p) {
  if (auto o = objectOf(p)) o->send("Stop");
}

}  // namespace

bool DBRECWRITEDATA(const Value& xField, const Value& xValue) {
  const long recno = db::RECNO();
  bool release = false, written = false;
  {
    Quiet quiet;
    bool write = false;
    if (db::DBEOF()) {
      write = DBRECAPPEND();
      release = write;
    } else if (ISRECLOCKED()) {
      write = true;
    } else {
      release = true;
      write = DBRECLOCK(std::nullopt, 10, false);
    }
    if (write) {
      writeFields(xField, xValue);
      written = true;
    }
  }
  // At the end of file the remembered number is the appended record's.
  if (release) db::DBRUNLOCK(recno);
  return written;
}

bool DBRECAPPENDDATA(const Value& xField, const Value& xValue, const Value& lAsk, const Value& lRelease,
                     const Value& lRecycle, const Value& aKeep) {
  Quiet quiet;
  if (!DBRECAPPEND(lAsk.logicalOr(false), optLogical(lRelease), optLogical(lRecycle), aKeep)) return false;
  // The appended record is still locked here, so the write takes the already locked branch and
  // leaves that lock in place.
  return DBRECWRITEDATA(xField, xValue);
}

void AREADELETE(const Value& aRecords, const Value& lUnlock, const Value& lRecycle, const Value& aKeep,
                const Value& oProgress) {
  const long kept = db::RECNO();
  startProgress(oProgress);
  if (aRecords.isArray())
    for (const Value& r : aRecords.items()) {
      db::DBGOTO(static_cast<long>(r.numOr(0)));
      DBRECDELETE(false, 0, Value(), optLogical(lRecycle), aKeep);
    }
  db::DBGOTO(kept);
  if (lUnlock.logicalOr(false)) db::DBRUNLOCK(0);
  stopProgress(oProgress);
}

void AREAWRITE(const Value& aRecords, const Value& aBlocks, const Value& lUnlock, const Value& oProgress) {
  const long kept = db::RECNO();
  startProgress(oProgress);
  auto runBlocks = [&] {
    if (aBlocks.isArray())
      for (const Value& b : aBlocks.items())
        if (b.isBlock()) b.eval();
  };
  if (!aRecords.isArray()) {
    // Natural order keeps the walk stable: under an index, a block that changes a key field could
    // move the record and make the skip miss records or meet them twice.
    const int order = SELECTINDEX(Value(0));
    db::DBGOTOP();
    while (!db::DBEOF()) {
      runBlocks();
      db::DBSKIP(1);
    }
    SELECTINDEX(Value(order));
  } else {
    for (const Value& r : aRecords.items()) {
      db::DBGOTO(static_cast<long>(r.numOr(0)));
      runBlocks();
    }
  }
  db::DBGOTO(kept);
  if (lUnlock.logicalOr(false)) db::DBRUNLOCK(0);
  stopProgress(oProgress);
}

int DBSET2ORDER(const Value& nOrder) {
  const int before = db::INDEXORD();
  if (nOrder.isNumber()) db::ORDSETFOCUS(static_cast<int>(nOrder.num()));
  return before;
}

int SELECTINDEX(const Value& xOrder) {
  const int before = db::INDEXORD();
  if (xOrder.isNumber()) db::ORDSETFOCUS(static_cast<int>(xOrder.num()));
  else if (xOrder.isText()) db::ORDSETFOCUS(xOrder.text());
  return before;
}

}  // namespace vexa2
