#pragma once
// Marks of changes in flight. A change reaches a table and its indexes in several writes (the
// record, then each index's entries; under a file lock or on a table open alone, the kept
// records, then the gathered index pages). A process killed between them leaves an index
// that disagrees with its table: an entry still holding a record's previous key, or an
// appended record without entries, which no check of the index's structure or key count
// sees. So every writer marks the table before its first such write and clears the mark
// once everything is out; a mark whose writer is gone tells the index check at start which
// tables' indexes to rebuild, without reading every key of every table.
//
// An append writes its records past the table's count, then the count that takes them in.
// A writer killed between the two (or failing at the count on a full disk, with no room to
// take the records back) leaves whole records past the count, which the open check takes
// for damage of the header. So every append marks the table the same way before its
// records go out and clears that once the count covers them (a shared append to a table
// with indexes, together with its change mark, once its keys are out): records past the count that a
// gone writer's append mark explains are that writer's unfinished append, and the next
// open cuts them off (they were never the table's, and nobody was told they were saved);
// records past the count that no mark explains were not written by this program, and stay
// for the check to tell.
//
// The marks live in a small file beside the table, its name with the extension ".ntm"
// (ATORZS.DBF: ATORZS.ntm), one byte per writer (bit 1: changes in flight, bit 2: records
// past the count not counted yet; 0: clear). A writer claims
// its byte with an open-file-description lock on that byte and holds it while it has the
// table open; it never takes a byte that still holds a mark, so a mark left by a killed
// writer stays until the index check has rebuilt the indexes, and no other writer's clean
// end clears it. A set byte whose lock is held belongs to a live writer (another
// workstation's), which is never taken for one that is gone.
//
// The table and index files keep their classic layout: other DBF readers and older data
// directories know nothing of the mark file, and a directory without one has nothing in
// flight.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::sys::io {
class SyncDue;
}

namespace platform::db {

// The mark file of a table (its DBF path as found on disk).
std::string inFlightPath(const std::string& dbfPath);

// One writer's mark (a work area's). A set costs one 1-byte write, and only where the byte
// on the file does not hold it yet (and, after a lock, a look at the path, for a file
// deleted or replaced meanwhile); a kill loses no written byte. The first set after a byte
// is claimed waits for the disk: the byte, and the mark file's name in its folder when the
// file is new, are on the disk before the first write the mark guards, so that a power cut
// never keeps an index's page and loses the mark that tells of it.
//
// A disk writes dirty pages back in an order of its own: a clear written while the pages it
// covers are not synced may reach the disk before them, and a set written after a clear may
// be lost while the pages it covers are kept, both leaving an index astray with no mark. So
// a clear only ends the mark in memory (clear(), clearAppending()); the byte on the file
// keeps every bit set until the writer's pages are all synced and settle() writes what it
// holds then (at a synced commit or the close, whose syncs come first), and a set after a
// settled clear waits for the disk again. The writer's sets between two commits therefore
// write nothing and wait for nothing after the first, and a writer killed after its changes
// were out but before their commit leaves its mark, so the next start rebuilds the indexes
// of a table it had written.
class InFlightMark {
 public:
  InFlightMark() = default;
  ~InFlightMark() { release(false); }
  InFlightMark(const InFlightMark&) = delete;
  InFlightMark& operator=(const InFlightMark&) = delete;

  // Marks the table dbfPath as having changes in flight; the first call opens (creates,
  // with the table's permissions) the mark file and claims a byte. A mark that cannot be
  // set (the file read-only for this user, immutable, a folder, a full disk) throws a
  // write error naming the mark file: the change must not go ahead unmarked.
  void set(const std::string& dbfPath) { put(dbfPath, bits_ | kChanges); }
  // The writer took a lock (or opened the table again): the next set() makes sure the mark
  // file still stands at its path. Between locks nobody but an outside tool removes it
  // (a clean close removes it only when no writer holds a byte), so a change needs no look.
  void recheck() { checkDue_ = true; }
  // Everything this writer had in flight is out: the byte on the file stays set until
  // settle(). appending: the append mark too (the count covers this writer's appended
  // records).
  void clear(bool appending = false) { bits_ &= static_cast<unsigned char>(~(kChanges | (appending ? kAppending : 0))); }
  bool isSet() const { return (bits_ & kChanges) != 0; }
  // Every record, count and index page the marks cleared since the last settle() covered is
  // synced: the byte on the file takes what the mark holds now, in one write where it
  // differs (unsynced: a clear the disk loses leaves a mark set, which only has the indexes
  // rebuilt). A clear that cannot be written is no failure for the same reason: the byte
  // may hold either, and the next set or settle writes it again.
  void settle();
  // settle() left for later: a task that commits many units in a row keeps the byte set on
  // the file across them (MarksAcrossUnits), so that the next unit's set writes and waits
  // for nothing. settleOwed() then settles it, unless a set came since the owe(): the pages
  // written after that set are not known to be synced, and the byte stays set for them.
  void owe() { owed_ = fd_ >= 0; }
  void settleOwed() {
    if (std::exchange(owed_, false)) settle();
  }
  // set() with the mark on the disk when this returns (its byte synced, and the folder's
  // entry when the mark file is new), for a writer whose records and index pages may reach
  // the disk in any order before its own end is safe there (an undo of a unit). A failed
  // sync throws as a failed write.
  void setOnDisk(const std::string& dbfPath) { put(dbfPath, bits_ | kChanges, true); }
  // What the byte holds now reaches the disk (a clear settled since setOnDisk); the same
  // failure.
  void syncNow() {
    awaitRound();
    if (fd_ >= 0) makeDurable();
  }
  // set() of several writers' marks (setOnDisk() with durable) at once: every byte written
  // first, then the syncs their sets ask for made side by side (sys::io::syncTogether), each
  // told as its own mark's sync, and each folder that got a new mark file synced once for
  // all of them, so that the waits for the disk overlap instead of adding up. A mark file's
  // path is that of its table (the DBF path, as set() takes it). Fails as those calls do, at
  // the first write or sync that fails; a mark not made safe by then waits at its next set.
  static void setTogether(const std::vector<std::pair<InFlightMark*, std::string>>& marks, bool durable);
  // The same where a mark may take its append mark too, in the same write (setAppending
  // with changes), or that alone (a writer of a table without indexes: changes false).
  struct Together {
    InFlightMark* mark;
    std::string dbfPath;
    bool changes = true;
    bool appending = false;
  };
  static void setTogether(const std::vector<Together>& marks, bool durable);
  // setTogether (not durable) whose syncs wait beside the caller, which goes on meanwhile
  // with work that writes nothing (a batch's reads and the changes its tables keep back):
  // the first write, cut or sync of any file by the calling thread waits for them first
  // (sys::io::syncAside), so nothing a mark guards reaches a file before the mark is on the
  // disk, and fails there, with nothing written, where setTogether would have failed;
  // failed (when given) is then called first. A later set, settle or release of one of
  // these marks waits for them too (a settle of a mark whose set is still on its way goes
  // out after it, at that wait).
  static void setAside(const std::vector<Together>& marks, std::function<void()> failed = {});
  // Before records go past the table's count (under the append lock, or on a table open
  // alone), and once the count covers them or they are taken back: the same kind of write
  // as set() and clear(), failing the same way.
  // changes: the change mark too (set() in the same write).
  // durable: the mark is on the disk when this returns (its byte synced, and the folder's
  // entry when the mark file is new), for a long run whose records stay past the count
  // while the disk takes the run's other writes in an order of its own: a power cut must
  // not keep those records and lose the mark that explains them. One sync of the mark
  // file per run; a failed sync throws as a failed write.
  void setAppending(const std::string& dbfPath, bool changes = false, bool durable = false) {
    put(dbfPath, bits_ | kAppending | (changes ? kChanges : 0), durable);
  }
  void clearAppending() { bits_ &= static_cast<unsigned char>(~kAppending); }
  bool isAppending() const { return (bits_ & kAppending) != 0; }
  // Lets go of the byte, leaving it as it is on the file (a writer that fails half way, or
  // lets go without settle(), keeps its mark).
  // tidy (the clean close of a table this process made: a work table, a store or copy
  // handed on under another name): also removes the mark file when this writer's claim made
  // it, no byte in it is set and no other writer holds one (a mark file made with its table,
  // standMarkFile, stays). Otherwise the file stays: a clear byte marks nothing, and the table's next writer
  // (every unit of a task, every start) finds the file's name on the disk already, so that
  // only the byte it claims waits for the disk.
  void release(bool tidy);

 private:
  static constexpr unsigned char kChanges = 1;
  static constexpr unsigned char kAppending = 2;
  // Sets the bits (a set only), writing the byte where the file does not hold them yet (or
  // what it holds is unsure); claims a byte first when none is held.
  // wait false: a set's sync is left to the caller (setTogether).
  void put(const std::string& dbfPath, unsigned bits, bool durable = false, bool wait = true);
  // The bytes' writes of setTogether, and the marks whose syncs are due.
  static std::vector<InFlightMark*> putTogether(const std::vector<Together>& marks, bool durable);
  // What setTogether does once the syncs were made (dues[i]: waiting[i]'s), each told as
  // its own mark's sync: the first failure throws.
  static void syncedTogether(const std::vector<InFlightMark*>& waiting, std::vector<sys::io::SyncDue>& dues);
  // A round of setAside still on its way for this mark: waited for.
  void awaitRound();
  void write(unsigned char to);
  // settle()'s write of what the byte holds now.
  void writeSettled();
  void makeDurable();
  void claim(const std::string& dbfPath);
  std::string path_;
  int fd_ = -1;
  unsigned char bits_ = 0;  // what this writer has in flight
  unsigned char onFile_ = 0;  // what the byte was last written with
  // The bits the disk holds set whatever it has kept of the byte's writes: synced since
  // the claim (with the file's name, when made here), and no clear of them written since.
  unsigned char durable_ = 0;
  bool unsure_ = false;  // a write failed: the byte may hold either, so the next one writes it again
  bool clearRefused_ = false;  // settle()'s write failed: the byte stays held (release)
  bool checkDue_ = false;
  bool unsynced_ = false;  // the byte was written since its last sync
  bool madeUnsynced_ = false;  // this writer made the mark file; its folder was not synced since
  bool madeByClaim_ = false;  // this writer's claim made the mark file
  bool inRound_ = false;  // its sync is in a round of setAside still on its way
  bool settleDue_ = false;  // settled meanwhile: written once the round is in
  bool owed_ = false;  // owe() and no set since: every clear's pages are synced
  // settle() of a mark kept for the session (keepMarkForTheSession): every page its bits
  // covered is synced, and the byte stays set on the file for the table's next writer here.
  bool keptSettled_ = false;
  long slot_ = -1;
};

// A table that the session's tasks write one short task after another (the event log: each
// opens it, appends a line and closes it again) keeps its writer's byte claimed and set on
// the disk from the session's first change of it to endSessionMarks(): every later writer
// of it here takes that byte over, set and synced already, and its change waits for no sync
// of the mark (one each on a file server). Its closes sync its pages as every close does;
// only the clear is left, so a kill or power cut meanwhile leaves the byte set, and the next
// start rebuilds the table's indexes: a cost, never a loss. While the session lives the
// byte's lock tells every other opener that a live writer holds it. dbfPath: the table as
// its areas open it (their path()).
void keepMarkForTheSession(const std::string& dbfPath);
// Clears the bytes kept so (their pages were synced at their closes) and lets them go; a
// table open in an area meanwhile keeps its own byte to its close, which settles as every
// close does. Tables are no longer kept.
void endSessionMarks();

// Makes the empty mark file (nothing marked) of a table that has just taken its name, with
// the table's mode and group, so that its name reaches the disk with the table's own (the
// caller's sync of the folder) and the table's first writer waits for no folder sync. One
// that stands already stays. 0, or the error of the making (the table stands either way; a
// first writer makes a missing one).
int standMarkFile(const std::string& dbfPath);

// A mark that no live writer holds, left by one killed (or failed) before its changes were
// out: the table's indexes may disagree with it.
bool inFlightLeft(const std::string& dbfPath);

// The look at a table's mark file before a shared open of the table (whether a killed
// writer's mark is left, for the repair before the open), held so that the open's own look
// (GoneAppends, on this thread while this object lives) reads the file through the same
// descriptor: one open of the mark file a table's open, not two. The open reads the bytes
// again and takes the locks then, as it would through a descriptor of its own; only when
// nothing is left in flight is the look lent (a repair rebuilds the indexes and removes the
// file, and the open after it looks for itself). A mark file removed by another process in
// between (only with every byte clear: an exclusive repair's end, a tidy close) holds no
// append mark the open could miss.
class MarkFileLook {
 public:
  // The file is opened for writing where this user may (as the table's open opens the table,
  // whose look takes the bytes' locks and clears them), else for reading.
  explicit MarkFileLook(const std::string& dbfPath);
  ~MarkFileLook();
  MarkFileLook(const MarkFileLook&) = delete;
  MarkFileLook& operator=(const MarkFileLook&) = delete;
  // inFlightLeft() as this look finds it, failing as that does.
  bool left() const { return left_; }

 private:
  friend class GoneAppends;
  std::string path_;
  int fd_ = -1;
  bool writable_ = false;
  bool left_ = false;
  MarkFileLook* outer_ = nullptr;  // the look lent before this one on the thread
};

// The look that an open of the table held alone makes at its mark file (for the gone
// writers' append marks it settles), kept for the opener on this thread while this object
// lives, so that the opener's own question whether a killed writer left changes in flight
// opens the file no second time. Held alone, the table has no writer of this program: a
// byte is set or cleared only by a writer that has the table open, or by one that keeps it
// for its session (the event log's), whose pages were synced at its close. What the open's
// look found is therefore what a look of the opener's own would find, but for a writer
// killed in between, which the opener's look would miss as well had it come an instant
// later.
class AloneOpenLook {
 public:
  AloneOpenLook();
  ~AloneOpenLook();
  AloneOpenLook(const AloneOpenLook&) = delete;
  AloneOpenLook& operator=(const AloneOpenLook&) = delete;
  // inFlightLeft(dbfPath) as the last open on this thread while this lived found it, where
  // that open held this table alone and read its marks (dbfPath: the table as found on disk);
  // otherwise a look of its own, failing as inFlightLeft does.
  bool left(const std::string& dbfPath) const;

 private:
  friend class GoneAppends;
  std::string path_;  // the mark file the last open looked at, or none
  bool left_ = false;
  AloneOpenLook* outer_ = nullptr;
};

// The opens of mark files by the looks at them (inFlightLeft, MarkFileLook, GoneAppends,
// appendMarked).
std::uint64_t markFileOpens();
// The append marks of writers gone before the count covered their records: what stands
// past the table's count is theirs, and no live writer of this program has anything there
// but under the append lock. While it lives it holds those writers' bytes (no live writer
// takes a marked byte, and another opener finds them held and leaves them); settle() clears
// their append marks once the caller has cut the table back to its count.
class GoneAppends {
 public:
  // alone: the open that looks holds the table alone (its look is kept for an AloneOpenLook).
  explicit GoneAppends(const std::string& dbfPath, bool alone = false);
  ~GoneAppends();
  GoneAppends(const GoneAppends&) = delete;
  GoneAppends& operator=(const GoneAppends&) = delete;
  bool any() const { return !slots_.empty(); }
  // A clear that cannot be written throws a write error naming the mark file.
  void settle();

 private:
  std::string path_;
  int fd_ = -1;
  bool lent_ = false;  // fd_ is a MarkFileLook's: its locks are let go here, the file stays open
  std::vector<std::pair<long, char>> slots_;  // byte, what it holds
};

// Whether any writer's append mark (a live one's or a gone one's) stands for the table:
// records past its count may be that writer's. A mark file that is there but cannot be read
// throws as a failed read naming it: it is never taken for marks that are clear.
bool appendMarked(const std::string& dbfPath);

// Removes the mark file once the table's indexes are rebuilt. Only with the table open
// exclusively (no writer can hold a byte).
void forgetInFlight(const std::string& dbfPath);

}  // namespace platform::db
