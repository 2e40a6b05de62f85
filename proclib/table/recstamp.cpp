#include "proclib/table/recstamp.h"

#include <algorithm>

#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"

namespace kerno {

using platform::Value;

vexa2::kvRecordStamp::Outcome RECSTAMP(vexa2::kvRecordStamp& stamp, const Value& owner) {
  return stamp.Settle(
      [&](const std::string& text) {
        const Value buttons =
            Value::array({Value("A másik munkahely változtatását &megtartom"), Value("&Felülírom")});
        return VALASZ(text, buttons, std::string("Módosítás közben"), Value(1), owner) == 2;
      },
      [&](const std::string& text) { HIBAUZ(text, std::nullopt, owner); });
}

vexa2::kvRecordStamp::Outcome RECSTAMP_LOCK(vexa2::kvRecordStamp& stamp, const Value& owner) {
  namespace db = platform::db;
  using Outcome = vexa2::kvRecordStamp::Outcome;
  // The question is asked with nothing locked: while the user reads it, another
  // workstation's lock of the record (a charging run's) does not wait for the answer. The
  // lock then reads the record anew; changed again since the question, it is let go and
  // the user asked again.
  for (;;) {
    const Outcome outcome = RECSTAMP(stamp, owner);
    if (outcome != Outcome::Write) return outcome;
    const long recno = db::RECNO();
    const std::vector<long> held = db::DBRLOCKLIST();
    const bool heldBefore = std::find(held.begin(), held.end(), recno) != held.end();
    REC_LOCK();
    if (stamp.Unchanged()) return Outcome::Write;
    if (!heldBefore) db::DBRUNLOCK(recno);
  }
}

}  // namespace kerno
