#pragma once
// Small tables for the database action functions and the data server, a second process
// that holds a lock, and a lock wait that counts instead of sleeping.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "box_answers.h"
#include "classlib/dbserver/dbactions.h"
#include "classlib/dbserver/dbserver.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/testdir.h"

namespace dbfix {

namespace db = platform::db;
using platform::Value;

// items.dbf: CODE C4, N N4, NAME C8; ten records whose codes are not in record order, and
// items.ntx on CODE:
//   rec  1 B02  2 A01  3 C01  4 B01  5 E01  6 A02  7 B03  8 D01  9 C02  10 E02
// N is the record number times 10; NAME is "N" followed by the record number.
inline const std::vector<std::string>& itemCodes() {
  static const std::vector<std::string> codes{"B02", "A01", "C01", "B01", "E01", "A02", "B03", "D01", "C02", "E02"};
  return codes;
}

inline void makeItems(const testutil::TempDir& dir, const std::string& name = "items") {
  db::DBCLOSEALL();
  ASSERT_TRUE(db::DBCREATE(dir / (name + ".dbf"),
                           Value::array({Value::array({"CODE", "C", 4, 0}), Value::array({"N", "N", 4, 0}),
                                         Value::array({"NAME", "C", 8, 0})})));
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / (name + ".dbf"), "", false));
  for (std::size_t i = 0; i < itemCodes().size(); ++i) {
    db::DBAPPEND();
    db::fieldPutByName("CODE", Value(itemCodes()[i]));
    db::fieldPutByName("N", Value(static_cast<long>(i + 1) * 10));
    db::fieldPutByName("NAME", Value("N" + std::to_string(i + 1)));
  }
  ASSERT_TRUE(db::DBCREATEINDEX(dir / (name + ".ntx"), "CODE"));
  db::DBCLOSEALL();
}

// Opens items shared in a new area with its index.
inline void useItems(const testutil::TempDir& dir, const std::string& name = "items") {
  ASSERT_TRUE(db::DBUSEAREA(true, std::nullopt, dir / (name + ".dbf"), "", true));
  ASSERT_TRUE(db::ORDLISTADD(dir / (name + ".ntx")));
}

inline std::shared_ptr<vexa2::kvDbServer> openServer(const testutil::TempDir& dir, const std::string& name = "items") {
  Value v = vexa2::OPENDBSERVER(Value(dir / name));
  return v.isObject() ? std::dynamic_pointer_cast<vexa2::kvDbServer>(v.object()) : nullptr;
}

inline std::string field(const char* name) { return platform::db::fieldGetByName(name).textOr(); }

// Another process holding a lock of the table (a record, or the whole file with 0) until
// released. fn, when given, runs in that process after `go()` and before it lets go.
class Holder {
 public:
  Holder(const std::string& file, long recno, std::function<void()> fn = {}) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      const bool ok = db::DBUSEAREA(true, std::nullopt, file, "HOLDER", true) && (recno > 0 ? db::DBRLOCK(recno) : db::FLOCK());
      char c = ok ? 'y' : 'n';
      (void)!::write(up[1], &c, 1);
      // Waits for go() (or the end of the test), then does its work and lets go.
      (void)!::read(down[0], &c, 1);
      if (fn) fn();
      db::DBCLOSEAREA();
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    goFd_ = down[1];
    char c = 0;
    EXPECT_EQ(::read(up[0], &c, 1), 1);
    ::close(up[0]);
    EXPECT_EQ(c, 'y');
  }
  // Lets the holder do its work and release the lock; returns when it has.
  void go() {
    if (pid_ <= 0) return;
    char c = 'g';
    (void)!::write(goFd_, &c, 1);
    ::close(goFd_);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = 0;
  }
  ~Holder() { go(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

 private:
  pid_t pid_ = 0;
  int goFd_ = -1;
};

// Counts the lock waits instead of sleeping; onWait runs at each (its count passed).
class CountedWaits {
 public:
  explicit CountedWaits(std::function<void(int)> onWait = {}) {
    old_ = vexa2::setDbLockWait([this, onWait] {
      ++count;
      if (onWait) onWait(count);
    });
  }
  ~CountedWaits() { vexa2::setDbLockWait(std::move(old_)); }
  CountedWaits(const CountedWaits&) = delete;
  CountedWaits& operator=(const CountedWaits&) = delete;
  int count = 0;

 private:
  vexa2::LockWait old_;
};

}  // namespace dbfix
