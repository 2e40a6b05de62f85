#include "proclib/table/recstamp.h"

#include <algorithm>

#include "platform/db/dbfuncs.h"
#include "platform/gui/browse.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/table/reclock.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

namespace {

// The grids of a form that show the record read anew: each re-reads its cursor row, which is
// the record the form edits (the stamp's record is current in its area again).
void rereadGrids(const platform::gui::WindowPtr& w) {
  if (!w) return;
  if (auto* grid = dynamic_cast<platform::gui::VygBrowse*>(w.get()); grid && grid->Status() == 1) grid->RefreshCurrent();
  for (const auto& child : w->childList()) rereadGrids(child);
}

}  // namespace

vexa2::kvRecordStamp::Outcome RECSTAMP(vexa2::kvRecordStamp& stamp, const Value& owner) {
  const auto outcome = stamp.Settle(
      [&](const std::string& text) {
        const Value buttons =
            Value::array({Value("A másik munkahely változtatását &megtartom"), Value("&Felülírom")});
        return VALASZ(text, buttons, std::string("Módosítás közben"), Value(1), owner) == 2;
      },
      [&](const std::string& text) { HIBAUZ(text, std::nullopt, owner); });
  if (outcome == vexa2::kvRecordStamp::Outcome::Reread && owner.isObject()) {
    const int area = db::SELECT();
    rereadGrids(std::dynamic_pointer_cast<platform::gui::Window>(owner.object()));
    db::DBSELECTAREA(area);
  }
  return outcome;
}

vexa2::kvRecordStamp::Outcome RECSTAMP_LOCK(vexa2::kvRecordStamp& stamp, const Value& owner) {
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
