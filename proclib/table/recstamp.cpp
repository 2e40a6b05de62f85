#include "proclib/table/recstamp.h"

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
  REC_LOCK();
  const long recno = db::RECNO();
  const auto outcome = RECSTAMP(stamp, owner);
  if (outcome != vexa2::kvRecordStamp::Outcome::Write) db::DBRUNLOCK(recno);
  return outcome;
}

}  // namespace kerno
