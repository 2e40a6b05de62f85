#pragma once
// One NTX index file: a B-tree of fixed-size keys with record numbers, in the classic
// layout (1024-byte header with the key text from offset 22, 1024-byte pages whose first
// two bytes hold the page's key count). Keys are raw byte strings of keySize bytes,
// compared bytewise (see encodeKey); entries with equal keys are ordered by record number.
// Several processes share the file: pages are read under a shared lock and changed under
// an exclusive lock of the file's lock byte, and a changed update counter in the header
// makes every other opener drop its cached pages.
//
// File layout (little-endian; the classic public NTX header, then our additions):
//   header block, offset 0, 1024 bytes:
//     0  u16  signature 0x0006, 0x0007 when a FOR condition is stored (written so; on
//             reading only the FOR bit counts, other writers' bits are accepted)
//     2  u16  update counter, low 16 bits (changed on every write)
//     4  u32  file offset of the root page
//     8  u32  file offset of the first free page (0 = none)
//    12  u16  item size = key size + 8
//    14  u16  key size (1..256)
//    16  u16  key decimals
//    18  u16  maximum keys per page
//    20  u16  half page (maximum / 2): the fewest keys a non-root page holds
//    22  key expression text, NUL-terminated (at most 255 bytes, stored exactly as given)
//   278  u8   unique flag (1/0)
//   280  u8   descending flag (1/0)
//   282  FOR condition text, NUL-terminated (at most 255 bytes)
//   538  order (tag) name, NUL-terminated (at most 10 bytes; read as none when it is not)
//  1022  u16  update counter, high 16 bits (ours; the counter is 32 bits)
//   pages, from offset 1024 to the end of the file, 1024 bytes each:
//     0  u16  number of keys n (0 for the empty root and for free pages; always < 256)
//     2  u16[max+1]  offsets of the page's item slots (a permutation of every slot):
//                    slots 0..n-1 hold the keys in order, slot n the rightmost child
//     items of key size + 8 bytes: u32 child page offset (0 in leaves), u32 record
//           number, key bytes
//   Every entry stands in exactly one page (a B-tree, not a B+tree). A free page has
//   count 0 and keeps the offset of the next free page in its first item's child field.
//   An empty index is the header plus one empty root page: 2048 bytes.
//
// The tree is always in ascending (key, recno) order; the descending flag is stored for
// the order's user, who walks the order backwards (last/prev/seekLast).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/sys/checkedio.h"

namespace platform::db {

class DbfFile;
class FastKey;

struct NtxHeaderInfo {
  std::string keyText;    // as given at creation
  std::string forText;    // FOR condition text, "" when none
  std::string orderName;  // the tag name ("" for plain NTX files)
  int keySize = 0;
  int keyDecimals = 0;
  bool unique = false;
  bool descending = false;
};

struct NtxEntry {
  std::string key;  // keySize bytes
  std::uint32_t recno = 0;

  friend bool operator==(const NtxEntry&, const NtxEntry&) = default;
};

// Limits of the layout.
inline constexpr int kNtxPageSize = 1024;
inline constexpr int kNtxMaxKeySize = 256;
inline constexpr int kNtxMaxText = 255;  // key and FOR texts
inline constexpr int kNtxMaxOrderName = 10;

// A record's key in an index, or none (has false: the order's condition passes the record
// over), in bytes that keep their room from one record to the next.
struct NtxKey {
  std::string bytes;
  bool has = false;
  explicit operator bool() const { return has; }
  void reset() { has = false; }
};

class NtxFile {
 public:
  virtual ~NtxFile() = default;

  // Builds a fresh file (replacing an existing one) from the given entries, in any order.
  // Duplicate (key, recno) pairs are stored once; a unique index keeps the lowest record
  // number of each key. Throws RuntimeError naming the file when it cannot be written.
  // `shared`: see open().
  // (Large builds: NtxBuilder, which needs no string per entry and bounded memory.)
  static std::unique_ptr<NtxFile> create(const std::string& path, const NtxHeaderInfo& info,
                                         std::vector<NtxEntry> entries, bool shared = true);
  // Opens an existing file. Throws RuntimeError naming the file and what is wrong when the
  // header or a page is damaged.
  // shared = true: every operation takes the file's lock byte (read or write) and checks
  // the update counter; every change is on disk when the call returns.
  // shared = false: the caller guarantees that no other process or object uses the file
  // (its table is open exclusively): no locks, and changed pages are kept in the cache
  // until flush() (or until the cache needs their slot).
  static std::unique_ptr<NtxFile> open(const std::string& path, bool shared = true);

  // Checks a whole file before it is trusted (the index check at start): the header and
  // every page's key count as open() does, then the tree from its root in key order and
  // the free page list, each page read at most once - a page reached twice (a child
  // pointer loop, a shared child) is damage, so the walk is bounded by the file's page
  // count. Every page's structure, ascending (key, recno) order, and every record number
  // in 1..lastRecord with at most one key each are checked. Returns the number of entries.
  // Throws RuntimeError naming the file and the fault at the first fault found, or when
  // the file cannot be opened or read. Holds the file's read lock while it walks.
  static std::uint32_t verify(const std::string& path, std::uint32_t lastRecord);

  virtual const NtxHeaderInfo& info() const = 0;
  virtual const std::string& path() const = 0;

  // Key maintenance. insert of an existing (key, recno) pair and remove of a missing one
  // do nothing. A key shorter than keySize is padded with blanks, a longer one cut.
  // In a unique index an insert whose key is already present (with any record number)
  // does nothing.
  // The key as bytes in the caller's buffer: no string per change.
  virtual void insert(std::string_view key, std::uint32_t recno) = 0;
  virtual void remove(std::string_view key, std::uint32_t recno) = 0;
  // A move's two keys, which the index has written where it takes them, by its own size
  // (its key's now): either a changed record's key as the record was and as it is, compiled
  // from its fields (`key` over `before` and `after`, written by `write`, the key's own
  // writer of both: FastKey::writeMoveKeys), or two keys the caller has, cut or padded with
  // blanks. A plain description rather than a callable with its captures, so that the
  // key's writer is reached in one call; each form sets only what it uses (a change makes
  // one for every key it moves).
  struct MoveKeys {
    using Write = bool (*)(const MoveKeys& keys, char* from, char* to, std::size_t size);
    MoveKeys(Write w, const FastKey& k, const DbfFile& d, const char* was, const char* is, int keyDecimals)
        : write(w), key(&k), dbf(&d), before(was), after(is), decimals(keyDecimals) {}
    MoveKeys(std::string_view a, std::string_view b)
        : write(nullptr), from(a.data()), fromSize(a.size()), to(b.data()), toSize(b.size()) {}
    Write write;  // (none: the two keys given)
    const FastKey* key;
    const DbfFile* dbf;
    const char* before;
    const char* after;
    int decimals;
    const char* from;
    std::size_t fromSize;
    const char* to;
    std::size_t toSize;
    // The new key as written, set by the move where it wrote both.
    const char* now;
    std::size_t nowSize;
  };
  enum class MoveDone { Moved, Alike, NotWritten };
  // The one way a record's key moves from its old key to its new one: remove, then insert,
  // as one change (one lock and write-back in a shared open outside a hold). Both keys are
  // written where the index takes them, by the index's own size: into the room the move
  // waits in where the index gathers its moves until they go in (under the file lock), else
  // into the index's own keys of the move made now. Keys that come out alike move nothing
  // (Alike); a compiled key that cannot be written for these records neither (NotWritten).
  virtual MoveDone move(std::uint32_t recno, MoveKeys& keys) = 0;
  // The same for two keys the caller has.
  void move(std::string_view from, std::string_view to, std::uint32_t recno) {
    MoveKeys keys(from, to);
    (void)move(recno, keys);
  }
  void insert(const NtxEntry& e) { insert(e.key, e.recno); }
  void remove(const NtxEntry& e) { remove(e.key, e.recno); }
  // A changed record's keys in this index, from its old key to its new one (either without
  // one: the record had none, has none now, the order's condition passing it over), which
  // differ: a move where it has both and the index is not unique, else the old one removed
  // and the new one put in, where a unique index has it for no other record. held: under
  // one write hold (a shared index outside the table's file lock): one lock, one check of
  // the update counter and one write-back for the removal, the unique check and the
  // insertion. (Under the file lock the index gathers its changes until the unlock instead;
  // a caller that compiles both keys from the record may have move() write them there.) Returns
  // whether it was a move.
  bool changeKey(const NtxKey& from, const NtxKey& to, std::uint32_t recno, bool held) {
    if (held) hold(true);
    bool moved = false;
    try {
      const bool unique = info().unique;
      if (from && to && !unique) {
        moved = true;
        move(from.bytes, to.bytes, recno);
      } else {
        if (from) remove(from.bytes, recno);
        if (to) {
          bool put = true;
          if (unique) {
            auto e = seek(to.bytes);
            if (e && e->key == to.bytes && e->recno != recno) put = false;
          }
          if (put) insert(to.bytes, recno);
        }
      }
    } catch (...) {
      if (held) {
        try {
          release();
        } catch (...) {
        }
      }
      throw;
    }
    if (held) release();
    return moved;
  }
  // Removes every entry (an empty index: header plus one page with count 0).
  virtual void clear() = 0;

  // Navigation by entry. Each returns nullopt past the respective end. next/prev need not
  // start from an entry that is present: they return the first entry above / the last
  // entry below `from`.
  virtual std::optional<NtxEntry> first() = 0;
  virtual std::optional<NtxEntry> last() = 0;
  virtual std::optional<NtxEntry> next(const NtxEntry& from) = 0;
  virtual std::optional<NtxEntry> prev(const NtxEntry& from) = 0;
  // next (forward) or prev in place: (key, recno) become the entry found, in the room key
  // already has; false, both unchanged, past the end.
  virtual bool step(std::string& key, std::uint32_t& recno, bool forward) = 0;
  // The first entry whose key, compared over the length of `key` (a shorter search key
  // is a prefix), is >= key (<= for a descending order's reversed walk is the caller's).
  // A search key longer than keySize is cut.
  virtual std::optional<NtxEntry> seek(std::string_view key) = 0;
  // The last entry whose key compared over the length of `key` is <= key.
  virtual std::optional<NtxEntry> seekLast(std::string_view key) = 0;
  // seek (last: seekLast) with the entry found written into (found, recno), in the room
  // found already has; false, both unchanged, when there is none.
  virtual bool seekInto(std::string_view key, bool last, std::string& found, std::uint32_t& recno) = 0;

  // Number of entries and the 1-based position of an entry (0 when absent). The first call
  // walks the tree; subtree sizes are then cached until another process changes the file.
  virtual std::uint32_t count() = 0;
  virtual std::uint32_t position(const NtxEntry& e) = 0;
  // The entry at a 1-based position.
  virtual std::optional<NtxEntry> atPosition(std::uint32_t pos) = 0;

  // Writes pending changes and the header to disk (sync: fdatasync as well).
  // A file this object wrote nothing to since its last sync (or its open) is not synced.
  virtual void flush(bool sync) = 0;
  // Writes what is still pending (as flush(false)), lets go of a hold and closes the file;
  // a failure throws naming the file, the file closed all the same. Destroying an object
  // never closed so does the same as the last resort of a way out of a failure already
  // told: it cannot report, and keeps its failure (platform::keepUntoldFailure).
  // tell = false: the file's writes no longer matter (its table goes), a failure is dropped.
  virtual void close(bool tell = true) = 0;
  // Starts the write-back of what flush(true) would wait for, without waiting (after the
  // pending changes are written by flush(false)).
  virtual void startWriteBack() = 0;
  // What flush(true) would wait for, to be synced beside other files' (sys::io::syncTogether)
  // before that flush, which then tells its answer.
  virtual void dueSyncs(std::vector<sys::io::DueSync>& out) = 0;

  // Holds the file's lock across several operations (a bulk append under a file lock, a
  // browse filling a page): exclusive = write lock. Calls nest; release() of the outermost
  // hold writes the changed pages and the header and drops the lock. While held, other
  // processes wait for the lock; do not use a second NtxFile object of the same file in
  // this process meanwhile (it would wait for ever). A read hold cannot be raised to a
  // write hold. No effect on the locks of a file opened with shared = false.
  virtual void hold(bool exclusive) = 0;
  virtual void release() = 0;

  // Private mode, for a shared file while the caller holds a lock that keeps every other
  // process from changing it (the table's file lock): operations take no lock and check no
  // header, and changes stay in the cache; they reach the file all at once, under the
  // file's write lock, when the mode ends, at flush(), or when too many have gathered
  // (which an owner prevents by flushing when privateFull() tells it to). Other
  // processes meanwhile keep reading the file as it was before the changes (the disk
  // never holds half an operation). Entering re-reads the header (under a read lock) to
  // start from the file as it is. No effect on a file opened with shared = false.
  // Meanwhile the page cache may grow past a shared file's 4 MiB as an exclusive file's
  // does (to 64 MiB at most); it keeps those pages afterwards until another process
  // changes the file.
  virtual void setPrivate(bool on) = 0;
  // Forgets every change not written yet (private mode's gathered ones, an exclusive
  // open's cached ones): the records they name did not reach the table. The file is read
  // again at the next operation.
  virtual void discardChanges() = 0;
  // Private mode: true once the gathered changes come near what the mode keeps (see
  // ntxPrivatePages). The owner then writes the records they name and flushes the index
  // before it changes the index again: otherwise a further change writes them on its own,
  // and other processes would find entries ahead of their records.
  virtual bool privateFull() const = 0;
  // Private mode: the changed pages gathered so far (0 outside it), against
  // privateRoom().
  virtual std::size_t privateChanged() const = 0;
  // A long task that keeps the table's file lock across many changes (a charging run's
  // batch of persons) lets this private stretch gather more changed pages before they must
  // go out (sixteen times ntxPrivatePages(), 64 MiB at most), so that a page many of its
  // changes touch is written once; the stretch's end goes back to ntxPrivatePages(). No
  // effect outside private mode.
  virtual void setPrivateRoom(bool longTask) = 0;
  // The changed pages this private stretch gathers at most.
  virtual std::size_t privateRoom() const = 0;

  // The header's update counter as last seen or written by this object.
  virtual std::uint32_t updateCounter() const = 0;
};

// Memory a build of an index may fill with its entries (48 bytes each with the buffer of
// their sort, or 24 plus the key bytes past the 16th for longer keys) before it sorts them
// in runs on a temporary file: the default of NtxBuilder, which a rebuild of several
// indexes at once shares out among them. Settable for the process (0: back to
// kNtxBuildMemory), so that tests can make small builds take the way of large ones.
inline constexpr std::size_t kNtxBuildMemory = std::size_t(48) << 20;
std::size_t ntxBuildMemory();
void setNtxBuildMemory(std::size_t bytes);

// The page caches of the indexes that may grow (opened exclusively, or shared while
// nobody else can change them: private mode, a write hold) grow past a shared file's 4096
// pages (4 MiB) together by this bound at most (61,440 pages: one index alone reaches
// 64 MiB). Past it a cache reuses its own pages, writing a changed one out as it lets it go;
// only private mode's changed pages, which must stay until they are published, keep their
// room beyond it. ntxCacheGrowth: the pages past 4096 the open indexes hold now, all
// together. The bound is settable for the process (0: back to the default), so that tests
// can make small runs reach it.
std::size_t ntxCacheGrowth();
std::size_t ntxCacheGrowthBound();
void setNtxCacheGrowthBound(std::size_t pages);

// Changed pages a shared index gathers in private mode at most (4096, 4 MiB; see
// NtxFile::privateFull). Settable for the process (0: back to the default; clamped to what
// the mode needs), so that tests can make small runs reach it.
std::size_t ntxPrivatePages();
void setNtxPrivatePages(std::size_t pages);

// Bytes of keys an index opened alone gathers at most before it puts them in, sorted (16
// MiB; every such index of the process together twice that). Settable for the process (0:
// back to the default; less than a key's entry: each key goes in at the next, as it came),
// so that tests can make a run put its keys in one by one.
std::size_t ntxGatheredKeys();
void setNtxGatheredKeys(std::size_t bytes);

// Builds a fresh index file from entries given one at a time in any order, by
// NtxFile::create's rules (keys cut or blank-padded to the key size, duplicate pairs stored
// once, a unique index keeping the lowest record number of each key). At most memoryLimit
// bytes of entries stay in memory: past that they are sorted in runs on an unnamed
// temporary file (in the temporary folder, else beside the index) and merged as the file
// is written. The file is the same whichever way it was built. Throws RuntimeError naming
// the file when the header information is unusable (at construction) or a file cannot be
// written.
class NtxBuilder {
 public:
  NtxBuilder(const std::string& path, const NtxHeaderInfo& info, std::size_t memoryLimit = ntxBuildMemory());
  ~NtxBuilder();
  NtxBuilder(const NtxBuilder&) = delete;
  NtxBuilder& operator=(const NtxBuilder&) = delete;

  void add(std::string_view key, std::uint32_t recno);
  // Writes the file (replacing an existing one) and opens it; see NtxFile::open for shared.
  std::unique_ptr<NtxFile> finish(bool shared = true);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The key bytes of a value for an index of keySize bytes: texts as CP852 bytes cut or
// blank-padded to keySize; numbers as fixed-width text that sorts numerically, negatives
// below positives; dates as "yyyymmdd" (the empty date as blanks); logicals "T"/"F".
//
// Numbers: the absolute value rounded (half away from zero) to keyDecimals, written with
// leading zeros in keySize positions, the point (when keyDecimals > 0) at position
// keySize - keyDecimals - 1; a value too large for the width becomes all nines. For a
// negative value (one that does not round to zero) each digit d is replaced by the byte
// 0x2C - d (',' for 0 down to '#' for 9), so negatives sort below every positive and a
// larger magnitude below a smaller one. This is the classic NTX number key: for example
// with keySize 5, 42 -> "00042" and -42 -> ",,,(*".
// NIL gives blanks; arrays, blocks and objects throw TypeMismatch.
std::string encodeKey(const Value& v, int keySize, int keyDecimals);
// The search key of a value for seek()/seekLast(): as encodeKey, except that a text is not
// padded (a shorter text seeks by prefix) and only cut to keySize.
std::string encodeSeekKey(const Value& v, int keySize, int keyDecimals);
// The key size and decimals an index gets from the key's value on a blank record: texts
// their CP852 length, numbers the width and decimals of their STR() text (a field number
// its field's, another integer 10, another number 10 + 1 + decimals), dates 8, logicals 1.
void keyShape(const Value& v, int& keySize, int& keyDecimals);

}  // namespace platform::db
