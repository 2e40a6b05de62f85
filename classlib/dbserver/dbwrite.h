#pragma once
// Writing into the current record of the current work area through the database action
// functions, changing lists of records, and switching the controlling order.

#include "platform/core/value.h"

namespace vexa2 {

// Writes one field (a name or position) or several (an array of names and positions, with
// an array of at least as many values; names in the caller's array become positions) into
// the current record and commits. At end of file a record is appended first (and released
// afterwards); a record not locked yet is locked for the write (10 tries) and released
// afterwards; one locked before stays locked. False when nothing could be written.
bool DBRECWRITEDATA(const platform::Value& xField, const platform::Value& xValue);
// Appends a record (DBRECAPPEND's arguments) and writes the values into it; it stays locked.
bool DBRECAPPENDDATA(const platform::Value& xField, const platform::Value& xValue, const platform::Value& lAsk = {},
                     const platform::Value& lRelease = {}, const platform::Value& lRecycle = {},
                     const platform::Value& aKeep = {});
// Deletes each listed record with one lock attempt (a failure shows its box and the next
// record follows; inside the action bracket it unwinds).
void AREADELETE(const platform::Value& aRecords, const platform::Value& lUnlock = {},
                const platform::Value& lRecycle = {}, const platform::Value& aKeep = {},
                const platform::Value& oProgress = {});
// Runs the write blocks on each listed record, or on every record in natural order when no
// list is given. Takes no locks.
void AREAWRITE(const platform::Value& aRecords, const platform::Value& aBlocks, const platform::Value& lUnlock = {},
               const platform::Value& oProgress = {});
// The previous controlling order's number; a number (DBSET2ORDER) or a number or name
// (SELECTINDEX) makes that order controlling, 0 the natural order.
int DBSET2ORDER(const platform::Value& nOrder = {});
int SELECTINDEX(const platform::Value& xOrder = {});

}  // namespace vexa2
