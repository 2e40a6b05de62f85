#pragma once
// The save of a record-bound form over a record another workstation may have changed since
// the form read it: the class library's record stamp settled with the makers' boxes.

#include "classlib/dataform/recordstamp.h"
#include "platform/core/value.h"

namespace kerno {

// With the stamped record locked in the selected work area: Write when nobody else changed
// it; otherwise the question with the buttons "A másik munkahely változtatását &megtartom"
// (the default, also Esc) and "&Felülírom"; a deleted record is told with an error box.
vexa2::kvRecordStamp::Outcome RECSTAMP(vexa2::kvRecordStamp& stamp, const platform::Value& owner = {});

// The save's lock and check in one: locks the current record of the selected work area
// (waiting as REC_LOCK does) and settles the stamp with RECSTAMP. The record stays locked
// only for Write; otherwise it is let go again and nothing may be written.
vexa2::kvRecordStamp::Outcome RECSTAMP_LOCK(vexa2::kvRecordStamp& stamp, const platform::Value& owner = {});

}  // namespace kerno
