#pragma once
// Other workstations for the program's tests (testproc's other processes) and what they
// do to the program's tables.

#include <functional>
#include <string>

#include "otherprocess.h"
#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace apptest {

using testproc::BusyWorkstation;
using testproc::OtherWorkstation;

// A workstation of an earlier version, which writes without first undoing a unit whose
// workstation died (this version's locks undo it first: app/journal/deadunits.h): what an
// undo then finds changed by another workstation is what the tests of its decisions ask.
class EarlierVersion {
 public:
  EarlierVersion() : hook_(platform::db::beforeLockHook) { platform::db::beforeLockHook = nullptr; }
  ~EarlierVersion() { platform::db::beforeLockHook = hook_; }
  EarlierVersion(const EarlierVersion&) = delete;
  EarlierVersion& operator=(const EarlierVersion&) = delete;

 private:
  void (*hook_)(const platform::db::WorkArea&);
};

// Another workstation changes a record on its own opening of the table: `find` goes to the
// record, `change` writes it under the record's lock, and the change is committed. It is one
// of an earlier version: a unit left by a workstation that died stays for the undo to judge.
inline void otherWorkstationChanges(const std::string& table, const std::function<void()>& find,
                                    const std::function<void()>& change) {
  namespace db = platform::db;
  OtherWorkstation other([&] {
    const EarlierVersion earlier;
    kerno::NYIT(platform::Value(0), table, false, std::string("OTHER"));
    find();
    kerno::REC_LOCK();
    change();
    db::DBCOMMIT();
    db::DBUNLOCK();
    db::DBCLOSEAREA();
  });
  EXPECT_TRUE(other.ready());
}

// The same with the record found by an index: the one whose key in order `order` is `key`,
// or the first record for order 0.
inline void otherWorkstationChanges(const std::string& table, int order, const std::string& key,
                                    const std::function<void()>& change) {
  namespace db = platform::db;
  otherWorkstationChanges(
      table,
      [&] {
        db::DBSETORDER(order);
        if (order == 0) db::DBGOTO(1);
        else db::DBSEEK(platform::Value(key));
      },
      change);
}

// Another workstation saves a field of a record: the record whose keyField holds key (blanks
// trimmed), or the first one for an empty keyField; the value NIL deletes the record.
inline void otherWorkstationSaves(const std::string& table, const std::string& keyField, const std::string& key,
                                  const std::string& field, const platform::Value& value) {
  namespace db = platform::db;
  otherWorkstationChanges(
      table,
      [&] {
        for (db::DBGOTOP(); !db::DBEOF(); db::DBSKIP(1))
          if (keyField.empty() || platform::ALLTRIM(db::fieldGetByName(keyField).textOr()) == key) break;
      },
      [&] {
        if (value.isNil()) db::DBDELETE();
        else db::fieldPutByName(field, value);
      });
}

}  // namespace apptest
