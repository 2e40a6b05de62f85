#pragma once
// Other workstations for the program's tests: a child process that takes something (a
// table open, the protected-task lock) and holds it until the object goes, or one that
// keeps writing meanwhile.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/core/value.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/strings.h"
#include "proclib/table/nyit.h"
#include "proclib/table/reclock.h"

namespace apptest {

class OtherWorkstation {
 public:
  // Runs `take` in the child and returns once it has.
  explicit OtherWorkstation(const std::function<void()>& take) : OtherWorkstation(take, 1, false) {}
  ~OtherWorkstation() {
    if (pid_ <= 0) return;
    (void)!::write(toChild_, "x", 1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  OtherWorkstation(const OtherWorkstation&) = delete;
  OtherWorkstation& operator=(const OtherWorkstation&) = delete;
  bool ready() const { return ready_; }

 protected:
  // The child runs `step` `atLeast` times before the constructor returns; keepGoing: and
  // then on until the object goes.
  OtherWorkstation(const std::function<void()>& step, int atLeast, bool keepGoing) {
    int toParent[2], toChild[2];
    if (::pipe(toParent) != 0 || ::pipe(toChild) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (keepGoing) ::fcntl(toChild[0], F_SETFL, O_NONBLOCK);
      char c = 0;
      for (int n = 1;; ++n) {
        step();
        if (n == atLeast) (void)!::write(toParent[1], "1", 1);
        if (n >= atLeast && ::read(toChild[0], &c, 1) == 1) break;
      }
      ::_exit(0);
    }
    toChild_ = toChild[1];
    char c = 0;
    ready_ = pid_ > 0 && ::read(toParent[0], &c, 1) == 1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  bool ready_ = false;
};

// Another workstation that keeps working: `step` over and over until the object goes.
class BusyWorkstation : public OtherWorkstation {
 public:
  explicit BusyWorkstation(const std::function<void()>& step, int atLeast = 1) : OtherWorkstation(step, atLeast, true) {}
};

// Another workstation changes a record on its own opening of the table: `find` goes to the
// record, `change` writes it under the record's lock, and the change is committed.
inline void otherWorkstationChanges(const std::string& table, const std::function<void()>& find,
                                    const std::function<void()>& change) {
  namespace db = platform::db;
  OtherWorkstation other([&] {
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
