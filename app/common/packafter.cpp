#include "app/common/packafter.h"

#include "platform/core/errorsys.h"
#include "platform/db/dbf.h"
#include "platform/db/dbfuncs.h"
#include "proclib/msgbox/msgbox.h"
#include "proclib/syssvc/error_sys.h"

namespace dorvanw {

namespace db = platform::db;

bool packStanding(const std::string& work) {
  std::optional<kerno::FileFailure> failed;
  const int area = db::SELECT();
  platform::ErrorScope thrown([](platform::ErrorObject& e) -> platform::Value { throw platform::RuntimeError(e); });
  try {
    // The unit before it has written its work already: a value that is none in a record it
    // left alone is the table's as it was, which this pack only moves (its check is the
    // unit's, before its first write; the reindex's pack refuses such a table whole).
    const db::ValuesShownOnly moved;
    db::DBPACK();
  } catch (const platform::RuntimeError& e) {
    failed = kerno::fileFailureOf(e.error());
    if (!failed) throw;
  }
  // The close writes what the pack left (its mark of changes in flight): a failure there is
  // the pack's, told with it.
  try {
    db::DBSELECTAREA(area);
    db::DBCLOSEAREA();
  } catch (const platform::RuntimeError& e) {
    if (!failed) failed = kerno::fileFailureOf(e.error());
    if (!failed) throw;
  }
  if (!failed) return true;
  failed->step = "A törölt rekordok végleges eltávolítása (tömörítés) nem sikerült";
  failed->kind = kerno::FileFailure::Write;
  failed->work = work + " elkészült, az adatok a helyükön vannak; a törölt rekordok a tábla következő "
                 "tömörítéséig a fájlban maradnak (nem látszanak).";
  failed->again = "tömörítse a táblát az Újraindexelés menüponttal";
  kerno::HIBAUZ(kerno::failureForUser(*failed));
  return false;
}

}  // namespace dorvanw
