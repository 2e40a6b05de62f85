#include "app/journal/deadunits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "app/journal/journalfile.h"
#include "app/journal/undo.h"
#include "platform/core/memvar.h"
#include "platform/db/ofdlock.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/sys/checkedio.h"

namespace dorvanw::journal {

namespace db = platform::db;

namespace {

// What this process knows of the journal from its last look.
struct Known {
  std::string folder;  // the data folder (pub_ut) it was looked at for
  std::string path;    // the journal looked at (the data folder's)
  int fd = -1;       // open for the look and its lock tests; it takes no lock but a wait's
  off_t size = -1;   // its size then
  timespec mtime{};  // and the time of its last change
  std::uint64_t own = 0;  // ownBytes() then
  off_t whole = 0;   // where the last whole line read ends: the next look reads on from there
  // Its first bytes then: a journal emptied and grown again since (compact), or with a line
  // turned before its end, differs there, as its header's token is drawn anew then
  // (kHeaderKind), and is read again from its start.
  std::string head;
  std::set<long> open;  // the units open then, by the offsets of their opening lines
  // Dead units an undo here could not take (a table it could not open, a write it could not
  // make safe): told, and left to the next start, not tried again at every lock.
  std::set<long> left;
};

Known& known() {
  static Known k;
  return k;
}

bool& undoing() {
  static bool on = false;
  return on;
}

// The texts by the journal they came from: another data folder's are no news for this one.
struct ToldLater {
  std::string journal, text;
  std::vector<std::string> notes;  // the notes of the clerk here it tells (takeOwnNotes)
};
std::vector<ToldLater>& toldLater() {
  static std::vector<ToldLater> texts;
  return texts;
}

constexpr std::size_t kHead = 64;

void forget(Known& k) {
  if (k.fd >= 0) ::close(k.fd);
  k = Known{};
}

// A whole line of the journal at offset id (its text without the end mark): the units it
// opens and closes.
void take(Known& k, long id, std::string_view text) {
  const std::string_view kind = text.substr(0, text.find('\t'));
  if (kind == "UNIT") {
    k.open.insert(id);
  } else if ((kind == "DONE" || kind == "DROP") && kind.size() < text.size()) {
    k.open.erase(std::atol(std::string(text.substr(kind.size() + 1, 20)).c_str()));
  }
}

// Reads the lines from k.whole to size. A line is whole where it ends with its mark (journalfile.h):
// one being written now, or cut short, is passed over, and the next look reads on from its
// start. False when a read failed.
bool readOn(Known& k, off_t size) {
  std::string block;
  std::size_t room = std::size_t{1} << 20;
  while (k.whole < size) {
    const auto n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(room), size - k.whole));
    block.resize(n);
    std::size_t got = 0;
    if (platform::sys::io::readAllAt(k.fd, block.data(), n, k.whole, k.path, got) != 0) return false;
    block.resize(got);
    std::size_t from = 0;
    for (std::size_t nl; (nl = block.find('\n', from)) != std::string::npos; from = nl + 1) {
      std::string_view line(block.data() + from, nl - from);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (endsWithMark(line)) take(k, static_cast<long>(k.whole + static_cast<off_t>(from)), line.substr(0, line.size() - kLineEnd.size()));
    }
    if (from == 0) {
      // No line end in the block: a line longer than it (read with a larger one), or the
      // end of the file, where a line is being written.
      if (got < n || n < room) break;
      room *= 2;
      continue;
    }
    k.whole += static_cast<off_t>(from);
    if (got < n) break;
  }
  return true;
}

// The journal looked at as it is now; false when there is none (nothing can be open in it)
// or it cannot be read, which the billing tasks and the start tell as they open it.
bool lookedAt(Known& k) {
  // The data folder as journalFile() takes it, its journal's name made only when it changed.
  const auto dir = platform::memvarGet("pub_ut");
  const std::string_view folder = dir && dir->isText() ? std::string_view(dir->text()) : std::string_view();
  if (k.path.empty() || folder != k.folder) {
    forget(k);
    k.folder = folder;
    k.path = journalFile();
  }
  const std::string& path = k.path;
  for (int again = 0; again < 2; ++again) {
    if (k.fd < 0) {
      int fd = -1;
      if (platform::sys::io::openExisting(path, O_RDWR, fd) != 0) return false;
      k.fd = fd;
    }
    struct stat st {};
    if (::fstat(k.fd, &st) != 0) return false;
    if (st.st_nlink == 0) {  // removed (a restore put another in its place)
      const std::string keep = path, keepFolder = k.folder;
      forget(k);
      k.path = keep;
      k.folder = keepFolder;
      continue;
    }
    const bool sameTime = st.st_mtim.tv_sec == k.mtime.tv_sec && st.st_mtim.tv_nsec == k.mtime.tv_nsec;
    if (st.st_size == k.size && sameTime) return true;
    std::string head(static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(kHead), st.st_size)), '\0');
    std::size_t got = 0;
    if (platform::sys::io::readAllAt(k.fd, head.data(), head.size(), 0, k.path, got) != 0) return false;
    head.resize(got);
    if (st.st_size == k.size + static_cast<off_t>(ownBytes() - k.own) && k.whole == k.size && ownOpenUnits() > 0 &&
        head.compare(0, k.head.size(), k.head) == 0) {
      // Only this process appended since, the lines of its own units, which live while it
      // does; nobody empties the journal under an open unit. A line another process turned
      // where it stands meanwhile (a closing line withdrawn) leaves the size as it was but
      // draws the header's token anew: then the journal is read again.
      k.size = k.whole = st.st_size;
      k.mtime = st.st_mtim;
      k.own = ownBytes();
      return true;
    }
    ++deadUnitLooks();
    // Emptied since (and perhaps grown again), or a line turned where it stands (a closing
    // line withdrawn, an opening one taken for undone): read again from its start.
    if (k.size < 0 || st.st_size < k.whole || st.st_size == k.size || head.compare(0, k.head.size(), k.head) != 0) {
      k.whole = 0;
      k.open.clear();
      k.left.clear();
    }
    k.head = head;
    if (!readOn(k, st.st_size)) return false;
    k.size = st.st_size;
    k.mtime = st.st_mtim;
    k.own = ownBytes();
    return true;
  }
  return false;
}

// The dead units undone here, in a workspace of their own; what the undo left to tell is
// kept for the next billing task's start.
void undoHere(Known& k, const std::vector<long>& dead) {
  {
    db::SeparateWorkspace own;
    const bool undone = undoBrokenUnits();
    if (undone || unitsHeldUp()) toldLater().push_back({k.path, undoneText(), takeOwnNotes()});
  }
  // Looked at again: the units undone are closed now; those still open and dead were left.
  if (!lookedAt(k)) return;
  for (const long id : dead)
    if (k.open.count(id) && !db::ofdHeldByOthers(k.fd, static_cast<std::uint64_t>(id))) k.left.insert(id);
}

}  // namespace

UndoRunsHere::UndoRunsHere() : was_(std::exchange(undoing(), true)) {}
UndoRunsHere::~UndoRunsHere() { undoing() = was_; }

long& deadUnitLooks() {
  static long n = 0;
  return n;
}

void undoDeadUnitsBeforeLock(const db::WorkArea&) {
  // The undo's own locks, and those of its event log and notes, take what they wait for.
  if (undoing()) return;
  Known& k = known();
  for (;;) {
    if (!lookedAt(k) || k.open.empty()) return;
    std::vector<long> dead;
    for (const long id : k.open)
      if (!k.left.count(id) && !db::ofdHeldByOthers(k.fd, static_cast<std::uint64_t>(id))) dead.push_back(id);
    if (!dead.empty()) {
      undoHere(k, dead);
      continue;
    }
    // A unit another workstation is undoing right now looks alive by its line's lock, and
    // its records are not yet what they were: its undo is waited for (the lines are tested
    // first, as the undo takes its guard before a unit's line and lets it go after).
    if (!db::ofdHeldByOthers(k.fd, static_cast<std::uint64_t>(kUndoGuard))) return;
    lockByte(k.fd, F_WRLCK, kUndoGuard, true);
    lockByte(k.fd, F_UNLCK, kUndoGuard, false);
  }
}

std::string takeUndoneBeforeLocks(std::vector<std::string>* notes) {
  std::string text;
  const std::string journal = journalFile();
  for (const auto& t : std::exchange(toldLater(), {}))
    if (t.journal == journal) {
      text += (text.empty() ? "" : "\r\r") + t.text;
      if (notes) notes->insert(notes->end(), t.notes.begin(), t.notes.end());
    }
  return text;
}

}  // namespace dorvanw::journal
