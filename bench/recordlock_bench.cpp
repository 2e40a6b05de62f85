// A record lock of a shared table as the program takes it: before each one the billing
// journal is looked at for units whose process died (app/journal/deadunits.h), so that none
// is built on. A lock and an unlock of one record, over and over, against the same without
// the look (the engine alone): with no journal, with one that holds only closed units, and
// with one where another process holds a unit open (a stat of the journal, and a lock test
// of that unit's line, on top of the lock itself); and with a unit open in this process that
// writes a line of its own between two locks (the journal grown by nothing but its lines: a
// read of the journal's first bytes, which tell whether another process turned a line).

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "appdata.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workarea.h"
#include "platform/gui/harness.h"
#include "proclib/table/nyit.h"

namespace {

namespace db = platform::db;
using platform::Value;

enum Journal { kEngineAlone, kNoJournal, kClosedUnits, kUnitOpenElsewhere, kOwnUnitWriting };

void BM_RecordLockAndUnlock(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::gui::harness::ensureApplication();
  const auto journal = static_cast<Journal>(state.range(0));
  apptest::DataDir d;
  d.person("00001", "Kiss Anna", "001");
  if (journal != kEngineAlone && journal != kNoJournal) {
    dorvanw::journal::JournalUnit unit;  // a unit closed: the journal is there
    unit.begin("befizet");
    unit.note("NOTE", {"x"});
    unit.done();
  }
  // The other process's unit, open until its pipe closes.
  int wake[2] = {-1, -1};
  pid_t other = -1;
  if (journal == kUnitOpenElsewhere) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(wake) != 0) return state.SkipWithError("no pipe");
    other = ::fork();
    if (other == 0) {
      ::close(wake[1]);
      dorvanw::journal::JournalUnit unit;
      unit.begin("befizet");
      (void)!::write(ready[1], "1", 1);
      char c;
      (void)!::read(wake[0], &c, 1);
      ::_exit(0);
    }
    ::close(wake[0]);
    char c;
    (void)!::read(ready[0], &c, 1);
  }
  const auto hook = db::beforeLockHook;
  if (journal == kEngineAlone) db::beforeLockHook = nullptr;
  dorvanw::journal::JournalUnit own;
  int ownFd = -1;
  if (journal == kOwnUnitWriting) {
    own.begin("befizet");
    ownFd = dorvanw::journal::openJournal(false);
  }
  kerno::NYIT(Value(0), "atorzs");
  db::DBGOTO(1);
  for (auto _ : state) {
    if (ownFd >= 0) dorvanw::journal::appendLine(ownFd, "NOTE\t0\tx", false);
    if (!db::DBRLOCK(1)) return state.SkipWithError("not locked");
    db::DBUNLOCK();
  }
  state.SetItemsProcessed(state.iterations());
  db::DBCLOSEALL();
  if (ownFd >= 0) ::close(ownFd);
  if (own.isOpen()) own.done();
  db::beforeLockHook = hook;
  if (other > 0) {
    ::close(wake[1]);
    ::waitpid(other, nullptr, 0);
  }
}
BENCHMARK(BM_RecordLockAndUnlock)->Arg(kEngineAlone)->Arg(kNoJournal)->Arg(kClosedUnits)->Arg(kUnitOpenElsewhere)->Arg(kOwnUnitWriting);

}  // namespace
