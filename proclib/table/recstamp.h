#pragma once
// The save of a record-bound form over a record another workstation may have changed since
// the form read it: the class library's record stamp settled with the makers' boxes.

#include "classlib/dataform/recordstamp.h"
#include "platform/core/value.h"

namespace kerno {

// Settles the stamp on its record, made current in its area: Write when nobody else changed
// it; otherwise the question with the buttons "A másik munkahely változtatását &megtartom"
// (the default, also Esc) and "&Felülírom"; a deleted record is told with an error box.
// Nothing is locked here.
vexa2::kvRecordStamp::Outcome RECSTAMP(vexa2::kvRecordStamp& stamp, const platform::Value& owner = {});

// The save's check and lock in one: settles the stamp with RECSTAMP without a lock, then
// locks the stamped record (waiting as REC_LOCK does) and compares again; changed once more
// meanwhile, the lock is let go and the user asked again. The record stays locked, current
// and its area selected only for Write; otherwise nothing may be written. An untaken stamp
// locks the current record of the selected work area.
vexa2::kvRecordStamp::Outcome RECSTAMP_LOCK(vexa2::kvRecordStamp& stamp, const platform::Value& owner = {});

}  // namespace kerno
