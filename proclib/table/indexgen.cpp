#include "proclib/table/indexgen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/appsvc/app.h"
#include "platform/core/errorsys.h"
#include "platform/db/dbf.h"
#include "platform/db/dberror.h"
#include "platform/db/dbfuncs.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/files.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"
#include "proclib/table/replacement.h"
#include "proclib/msgbox/csikbox.h"

namespace kerno {

namespace db = platform::db;
using platform::Value;

namespace {
constexpr int kCreateError = 20;  // the engine's code for a file that cannot be created
// A table of fewer records is indexed in a few thousandths of a second.
constexpr double kShortBuild = 1000;

// The new indexes waiting for NewIndexesTogether::publish(), each with the work folder that
// holds it.
struct WaitingIndex {
  std::shared_ptr<MunkaMappa> work;
  std::string built, target;
};
std::vector<WaitingIndex>& waitingIndexes() {
  static std::vector<WaitingIndex> waiting;
  return waiting;
}
int together = 0;  // NewIndexesTogether objects alive

// The work name must still hold the index built: a file of this user's, no link, no FIFO
// (another member of the group may put one there; only this user makes files owned by him).
void checkStillBuilt(const WaitingIndex& w) {
  struct stat st;
  if (platform::sys::io::lookAt(w.built, st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    db::fail(kCreateError, "the new index is no longer under its work name", w.work->mutat(w.built),
             platform::os::NotRegularFile);
}

// The target's name beneath the folder the work folder stands in, held by its descriptor:
// where that folder's name leads elsewhere now (another member swapped it for a link),
// nothing goes anywhere.
std::string heldTarget(const WaitingIndex& w) {
  const platform::sys::HeldFolder& in = w.work->hely();
  if (in.stillNamed() != 0)
    db::fail(kCreateError, "the index's folder no longer stands under its name", w.target,
             platform::os::NotRegularFile);
  return in.path() + platform::path::fileName(w.target);
}

[[noreturn]] void notOnDisk(const std::string& built, int err) {
  db::fail(kCreateError, "the new index cannot be written to the disk", built, db::osCodeOf(err));
}
}  // namespace

void INDEXGEN(const std::string& key, const std::string& indexPath, CSIKBOX* window) {
  PLATFORM_FRAME("INDEXGEN");
  vexa2::SETSTATUSMESSAGE(indexPath + " indexépítés", std::nullopt, Value(0));
  const std::string file = db::hasExtension(indexPath) ? indexPath : indexPath + ".ntx";
  const std::string target = platform::path::forCreate(file);
  const std::shared_ptr<MunkaMappa> work = ujFajlMunkaMappa(
      platform::path::dirPart(target).empty() ? platform::sys::currentDirectory() : platform::path::dirPart(target),
      kIndexMunka);
  // Where no work folder can be made, the old way: erased and built in place.
  const std::string built = work->ut().empty() ? target : work->ut() + platform::path::fileName(target);
  if (work->ut().empty() && platform::sys::FILE(file)) platform::sys::FERASE(file);
  if (window) {
    // A small table is indexed in a moment: its build reaches the screen with the screen
    // step only (the first start builds a hundred such, most of them empty).
    window->indul(db::LASTREC(), indexPath + " indexépítés  %", db::LASTREC() >= kShortBuild);
    // The bar moves at every record by the build's own step, not inside the key: the key
    // stays its text, which the build writes straight from the record where it can.
    db::OrderCondition step;
    step.evalBlock = Value::block(
        [window](const platform::Args&) {
          CSIKHUZ(window);
          return Value(true);
        },
        "CSIKHUZ()");
    step.interval = 1;
    db::ORDCONDSET(step);
  }
  db::DBCREATEINDEX(built, key);
  // What follows is short: the title goes with the next trip to the screen.
  if (window) window->settitle("Index ellenőrzés...", false);
  vexa2::SETSTATUSMESSAGE(" ", std::nullopt, Value(0));
  db::ORDLISTCLEAR();
  if (built != target) {
    // Every new index has its contents on the medium before it takes its name: a power cut
    // must never leave the name over an empty or cut file, which a start would take for
    // present. A new one's name needs no sync: lost, the index is missing, and the next
    // start's index check builds it again (for one that replaces another, see below).
    const WaitingIndex w{work, built, target};
    checkStillBuilt(w);
    const std::string into = heldTarget(w);
    struct stat old;
    const bool replaces = platform::sys::io::lookAt(into, old) == 0;
    platform::sys::keepMode(into, built);
    if (!replaces && together > 0) {
      auto& waiting = waitingIndexes();
      // Built again under the same work name (a catalogue naming it twice): waiting already.
      if (std::none_of(waiting.begin(), waiting.end(), [&](const WaitingIndex& o) { return o.built == built; }))
        waiting.push_back(w);
      db::DBGOTOP();
      return;
    }
    if (const int err = platform::sys::io::syncPath(built)) notOnDisk(built, err);
    // Both names are exact (the work folder is this build's own, the target's name is the
    // one found or made for it above): the rename needs no look for them.
    if (const int err = platform::sys::io::renameOnly(built, into))
      db::fail(kCreateError, "the new index cannot take the old one's place", target, db::osCodeOf(err));
    // Once renamed the build is done: the new index, whole on the medium, is what every
    // reader and the next start find. A sync of its folder that fails after that leaves only
    // the name unsure against a power cut, which could bring the old index back; the
    // start's index check rebuilds an index that does not match its table (its key count,
    // a change left in flight), so the build is not told failed for it.
    if (replaces) (void)platform::sys::io::syncFolder(work->hely().path());
  }
  db::ORDLISTADD(target);
  db::DBGOTOP();
}

NewIndexesTogether::NewIndexesTogether() { ++together; }
NewIndexesTogether::~NewIndexesTogether() {
  if (--together == 0) waitingIndexes().clear();
}

void NewIndexesTogether::publish() {
  if (together != 1) return;
  std::vector<WaitingIndex> waiting;
  waiting.swap(waitingIndexes());
  for (const WaitingIndex& w : waiting) checkStillBuilt(w);
  // A few dozen descriptors at a time.
  constexpr std::size_t kOpenAtOnce = 32;
  for (std::size_t from = 0; from < waiting.size(); from += kOpenAtOnce) {
    const std::size_t to = std::min(waiting.size(), from + kOpenAtOnce);
    std::vector<int> fds;
    std::vector<platform::sys::io::SyncDue> dues(to - from, platform::sys::io::SyncDue(true));
    const auto closeAll = [&] {
      for (int fd : fds) ::close(fd);  // read only: nothing for the close to tell
    };
    for (std::size_t i = from; i < to; ++i) {
      int fd = -1;
      if (const int err = platform::sys::io::openExisting(waiting[i].built, O_RDONLY, fd)) {
        closeAll();
        notOnDisk(waiting[i].built, err);
      }
      fds.push_back(fd);
      dues[i - from].startWriteBack(fd);
    }
    std::vector<platform::sys::io::DueSync> side;
    for (std::size_t i = 0; i < fds.size(); ++i) side.push_back({&dues[i], fds[i]});
    platform::sys::io::syncTogether(side);
    for (std::size_t i = 0; i < fds.size(); ++i)
      if (const int err = dues[i].sync(fds[i], waiting[from + i].built)) {
        closeAll();
        notOnDisk(waiting[from + i].built, err);
      }
    closeAll();
  }
  std::vector<std::string> folders;
  for (const WaitingIndex& w : waiting) {
    const std::string into = heldTarget(w);
    if (const int err = platform::sys::io::renameOnly(w.built, into))
      db::fail(kCreateError, "the new index cannot take the old one's place", w.target, db::osCodeOf(err));
    const std::string folder = w.work->hely().path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  // A name lost to a power cut is an index missing, which the next start builds again: a
  // failed sync of the folder does not fail the builds.
  for (const std::string& folder : folders) (void)platform::sys::io::syncFolder(folder);
}

bool indexUsable(const std::string& file) {
  const std::string p = platform::path::resolve(file);
  const int fd = platform::sys::io::openFd(p, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  unsigned char head[8] = {};
  std::size_t got = 0;
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 2048;
  const bool read = sized && platform::sys::io::readAllAt(fd, head, sizeof head, 0, p, got) == 0 && got == sizeof head;
  ::close(fd);
  if (!read) return false;
  // A header whose root page lies outside the file (a file of zeros, as a power cut can
  // leave one whose size reached the disk before its contents) is none.
  const std::uint32_t root = head[4] | head[5] << 8 | head[6] << 16 | static_cast<std::uint32_t>(head[7]) << 24;
  return root >= 1024 && root % 1024 == 0 && root + 1024 <= static_cast<std::uint64_t>(st.st_size);
}

Value CSIKHUZ(CSIKBOX* window, const Value&) {
  if (window) window->halad(db::RECNO());
  return Value("");
}

}  // namespace kerno
