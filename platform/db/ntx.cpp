#include "platform/db/ntx.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <exception>
#include <map>
#include <mutex>
#include <utility>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/core/settings.h"
#include "platform/db/dberror.h"
#include "platform/db/keyexpr.h"
#include "platform/db/ofdlock.h"
#include "platform/db/readcount.h"
#include "platform/sys/checkedio.h"
#include "platform/text/cp852.h"

namespace platform::db {

namespace {

constexpr int kPage = kNtxPageSize;
constexpr int kMaxDepth = 48;               // guards every descent (a healthy tree of 2^32 keys is < 33 deep)
constexpr std::size_t kMaxCacheSlots = 4096;  // 4 MiB of cached pages per shared open file (allocated as used)
// An exclusively opened file changes only here, and so does a shared one in private mode or
// under a write hold. Its cache starts as large as a shared one and grows while pages it
// let go are wanted again soon (the keys of a bulk load of random keys land all over the
// tree, whose leaves then all stay wanted), up to this. A file
// written in key order (record numbers, dates) never asks for an old page again, and its
// cache stays small.
constexpr std::size_t kMaxCacheSlotsExclusive = 65536;
// What the caches that grew hold past a shared file's size, every file of the process
// together (see ntxCacheGrowth): one bound for all, so that a run with several indexes of
// random keys (a table's codes and names) needs no more memory than one such index. Past
// it a cache takes its pages from its own, writing a changed one out as it lets it go.
constexpr std::size_t kCacheGrowth = kMaxCacheSlotsExclusive - kMaxCacheSlots;
std::size_t cacheGrowthBound = kCacheGrowth;
std::atomic<std::size_t> g_cacheGrowth{0};
// Cached pages are carved from blocks of up to this many pages (2 MiB, the size of a large
// memory page, which the system is asked for: a large cache is walked at random, and small
// pages would cost a translation miss at nearly every page visited).
constexpr std::size_t kChunkPages = 2048;
constexpr std::size_t kWriteRun = 64;  // pages written at once at most
// Clean cached pages a write may carry between two changed pages to make one write of
// them: a clean page's cached bytes are the file's, so writing them again changes nothing,
// and a few more bytes cost less than another system call.
constexpr std::uint32_t kWriteGap = 8;
// Pages read at once at most on a miss. A miss just after the pages the previous misses
// of a walk brought in (a walk in key order over a file written in key order) reads the
// pages after it too, twice as many as the last time; any other miss reads one page.
constexpr std::size_t kReadRun = 32;
constexpr std::uint32_t kReadReach = 64;  // a miss this far past a walk's pages still continues it
// Pages one change may dirty at most (a split on every level and new pages): private mode
// writes its gathered changes before fewer slots than this are left.
constexpr std::size_t kPrivateMargin = 2 * kMaxDepth + 8;
// Room private mode keeps for the changes its owner makes before it writes them when told
// (privateFull): a record's removal and insertion, with some to spare.
constexpr std::size_t kPrivateReserve = 4 * kPrivateMargin;
// Moves private mode gathers at most before it puts them in (see NtxImpl::gather), and
// those put in key by key before it no longer gathers unless four times as many went in
// place.
constexpr std::size_t kGatherMax = 256;
constexpr std::size_t kGatherTrial = 64;
// Moves a row that does not go in place has at least to go in as one (see putRow).
constexpr std::size_t kRowLeast = 2;
// Changed pages private mode gathers at most (see ntxPrivatePages).
std::size_t privatePages = kMaxCacheSlots;
// A private stretch that a long task keeps across many changes gathers this many times as
// many (see NtxFile::setPrivateRoom), up to half of what an exclusive file may cache.
constexpr std::size_t kLongPrivateFactor = 8;
constexpr std::size_t kLongPrivateMax = kMaxCacheSlotsExclusive / 2;
std::atomic<std::uint64_t> g_indexPagesRead{0};
constexpr std::uint16_t kSignature = 0x0006;
constexpr std::uint16_t kSignatureFor = 0x0001;

// Header field offsets.
constexpr int hSig = 0, hCounterLo = 2, hRoot = 4, hFree = 8, hItemSize = 12, hKeySize = 14,
              hKeyDec = 16, hMaxItems = 18, hHalf = 20, hKeyText = 22, hUnique = 278,
              hDescend = 280, hForText = 282, hOrderName = 538, hCounterHi = 1022;
constexpr int kTextField = 256;
constexpr int kNameField = 11;

// Error codes of the classic runtime for what the table layer reports.
constexpr int kGenCreate = 20;
constexpr int kGenRead = 23;
constexpr int kGenWrite = 24;
constexpr int kGenCorruption = 32;

inline std::uint16_t rd16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t rd32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void wr16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void wr32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

int maxItemsFor(int keySize) {
  int m = (kPage - 2) / (keySize + 10) - 1;
  if ((m & 1) && m > 2) --m;
  return m;
}
// The most items a page can physically hold for this key size.
int maxItemsFit(int keySize) { return (kPage - 2) / (keySize + 10) - 1; }

[[noreturn]] void fail(const std::string& path, int genCode, int osCode, const std::string& what,
                       const char* operation) {
  ErrorObject e;
  e.genCode = genCode;
  e.subSystem = "DBFNTX";
  e.osCode = osCode;
  e.fileName = path;
  e.operation = operation;
  e.description = path + ": " + what;
  throw RuntimeError(std::move(e));
}

std::string hexOffset(std::uint64_t off) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(off));
  return buf;
}

// Reads n bytes at off whole, through the checked read layer: false with errno set when the
// disk refused the read, with errno 0 when the file ended first (a truncated file).
bool readFull(int fd, void* buf, std::size_t n, std::uint64_t off, const std::string& path) {
  std::size_t got = 0;
  if (sys::io::readAllAt(fd, buf, n, static_cast<off_t>(off), path, got) != 0) return false;
  if (got < n) {
    errno = 0;
    return false;
  }
  return true;
}

// A write of an index file: false with errno set.
bool writeFull(int fd, const void* buf, std::size_t n, std::uint64_t off, const std::string& path) {
  return sys::io::pwriteAll(fd, buf, n, static_cast<off_t>(off), path) == 0;
}

// Reads a NUL-terminated text from a fixed header field; false when it has no NUL.
bool fieldText(const std::uint8_t* p, int size, std::string& out) {
  const void* z = std::memchr(p, 0, static_cast<std::size_t>(size));
  if (!z) return false;
  out.assign(reinterpret_cast<const char*>(p), static_cast<const std::uint8_t*>(z) - p);
  return true;
}

// The layout numbers derived from a key size.
struct Shape {
  int keySize = 0;
  int itemSize = 0;  // keySize + 8
  int maxItems = 0;
  int minKeys = 0;   // fewest keys of a non-root page
  int base = 0;      // offset of item slot 0 in a page
  int entrySize = 0;  // recno + key, as kept in scratch buffers

  void set(int ks, int maxIt) {
    keySize = ks;
    itemSize = ks + 8;
    maxItems = maxIt;
    minKeys = maxIt / 2;
    base = 2 + 2 * (maxIt + 1);
    entrySize = ks + 4;
  }
};

// n bytes copied by two moves of sizeof(T) bytes, the first and the last ones of the range,
// overlapping where n is less than twice sizeof(T) (sizeof(T) <= n <= 2 * sizeof(T)).
template <class T>
inline void copyEnds(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  T a, b;
  std::memcpy(&a, s, sizeof a);
  std::memcpy(&b, s + n - sizeof b, sizeof b);
  std::memcpy(d, &a, sizeof a);
  std::memcpy(d + n - sizeof b, &b, sizeof b);
}
struct Bytes16 {
  std::uint64_t w[2];
};
// A copy of n bytes where n is known only at run time but is a key's or an entry's size:
// a call of the library's memcpy costs more than the copy.
inline void copyBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n) {
  if (n >= 16 && n <= 32) copyEnds<Bytes16>(d, s, n);
  else if (n >= 8 && n < 16) copyEnds<std::uint64_t>(d, s, n);
  else if (n >= 4 && n < 8) copyEnds<std::uint32_t>(d, s, n);
  else std::memcpy(d, s, n);
}
// copyBytes in the caller, for the key a walk's step or a seek hands back: the call would
// cost about as much as the copy.
[[gnu::always_inline]] inline void copyKey(void* d, const void* s, std::size_t n) {
  auto* to = static_cast<std::uint8_t*>(d);
  const auto* from = static_cast<const std::uint8_t*>(s);
  if (n >= 16 && n <= 32) copyEnds<Bytes16>(to, from, n);
  else if (n >= 8 && n < 16) copyEnds<std::uint64_t>(to, from, n);
  else std::memcpy(to, from, n);
}

// Fills a page from a list of entries (recno + key, entrySize bytes each) and count + 1
// children, in the standard slot order.
void buildPage(std::uint8_t* d, const Shape& s, const std::uint8_t* const* entries, int count,
               const std::uint32_t* kids) {
  // Every byte before the last child's pointer is written below; the rest of the page is
  // zero, as the free item slots and the tail of a page always are.
  wr16(d, static_cast<std::uint32_t>(count));
  // The slot table, four offsets to a store (one offset a 16-bit lane: none reaches 64K, so
  // no lane carries into the next); the stores past its end land in item 0, written below.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t lanes = 0x0001000100010001ULL;
    const auto is = static_cast<std::uint64_t>(s.itemSize);
    std::uint64_t four = static_cast<std::uint64_t>(s.base) * lanes + (is << 16) + (2 * is << 32) + (3 * is << 48);
    const std::uint64_t step = 4 * is * lanes;
    for (int j = 0; j <= s.maxItems; j += 4, four += step) std::memcpy(d + 2 + 2 * j, &four, 8);
  } else {
    for (int j = 0; j <= s.maxItems; ++j) wr16(d + 2 + 2 * j, static_cast<std::uint32_t>(s.base + j * s.itemSize));
  }
  const auto es = static_cast<std::size_t>(s.entrySize);
  std::uint8_t* item = d + s.base;
  for (int j = 0; j < count; ++j, item += s.itemSize) {
    wr32(item, kids ? kids[j] : 0);
    copyBytes(item + 4, entries[j], es);
  }
  wr32(item, kids ? kids[count] : 0);
  std::memset(item + 4, 0, static_cast<std::size_t>(d + kPage - (item + 4)));
}

void buildHeader(std::uint8_t* h, const NtxHeaderInfo& info, const Shape& s, std::uint32_t counter,
                 std::uint32_t rootOff, std::uint32_t freeOff) {
  std::memset(h, 0, kPage);
  wr16(h + hSig, kSignature | (info.forText.empty() ? 0 : kSignatureFor));
  wr16(h + hCounterLo, counter & 0xFFFF);
  wr16(h + hCounterHi, counter >> 16);
  wr32(h + hRoot, rootOff);
  wr32(h + hFree, freeOff);
  wr16(h + hItemSize, static_cast<std::uint32_t>(s.itemSize));
  wr16(h + hKeySize, static_cast<std::uint32_t>(s.keySize));
  wr16(h + hKeyDec, static_cast<std::uint32_t>(info.keyDecimals));
  wr16(h + hMaxItems, static_cast<std::uint32_t>(s.maxItems));
  wr16(h + hHalf, static_cast<std::uint32_t>(s.minKeys));
  std::memcpy(h + hKeyText, info.keyText.data(), info.keyText.size());
  h[hUnique] = info.unique ? 1 : 0;
  h[hDescend] = info.descending ? 1 : 0;
  std::memcpy(h + hForText, info.forText.data(), info.forText.size());
  std::memcpy(h + hOrderName, info.orderName.data(), info.orderName.size());
}

std::uint32_t headerCounter(const std::uint8_t* h) {
  return static_cast<std::uint32_t>(rd16(h + hCounterLo)) | (static_cast<std::uint32_t>(rd16(h + hCounterHi)) << 16);
}

void checkInfo(const std::string& path, const NtxHeaderInfo& info, const char* op) {
  if (info.keySize < 1 || info.keySize > kNtxMaxKeySize)
    fail(path, kGenCreate, 0, "key size " + std::to_string(info.keySize) + " outside 1.." + std::to_string(kNtxMaxKeySize), op);
  if (info.keyDecimals < 0 || info.keyDecimals >= info.keySize)
    fail(path, kGenCreate, 0, "key decimals " + std::to_string(info.keyDecimals) + " do not fit key size " + std::to_string(info.keySize), op);
  auto textOk = [](const std::string& t, std::size_t max) { return t.size() <= max && t.find('\0') == std::string::npos; };
  if (!textOk(info.keyText, kNtxMaxText)) fail(path, kGenCreate, 0, "key text longer than 255 bytes or holding a NUL", op);
  if (!textOk(info.forText, kNtxMaxText)) fail(path, kGenCreate, 0, "FOR text longer than 255 bytes or holding a NUL", op);
  if (!textOk(info.orderName, kNtxMaxOrderName)) fail(path, kGenCreate, 0, "order name longer than 10 bytes or holding a NUL", op);
}

// Holds kept in this process, per file. Another object of the same file waiting for the
// lock behind such a hold would wait for ever (the holder is usually the same thread), so
// that wait becomes an error instead.
class HoldRegistry {
 public:
  using Id = std::pair<std::uint64_t, std::uint64_t>;  // device, inode
  // True when a hold of another object conflicts with a lock of the given kind.
  bool conflicts(const Id& id, bool exclusive) {
    if (active_.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard<std::mutex> g(m_);
    auto it = holds_.find(id);
    if (it == holds_.end()) return false;
    return it->second.writers > 0 || (exclusive && it->second.readers > 0);
  }
  void add(const Id& id, bool exclusive) {
    std::lock_guard<std::mutex> g(m_);
    auto& h = holds_[id];
    (exclusive ? h.writers : h.readers)++;
    active_.fetch_add(1, std::memory_order_relaxed);
  }
  void remove(const Id& id, bool exclusive) {
    std::lock_guard<std::mutex> g(m_);
    auto it = holds_.find(id);
    if (it == holds_.end()) return;
    (exclusive ? it->second.writers : it->second.readers)--;
    if (it->second.writers <= 0 && it->second.readers <= 0) holds_.erase(it);
    active_.fetch_sub(1, std::memory_order_relaxed);
  }

 private:
  struct Count {
    int readers = 0;
    int writers = 0;
  };
  std::mutex m_;
  std::map<Id, Count> holds_;
  std::atomic<int> active_{0};
};

HoldRegistry& holdRegistry() {
  static HoldRegistry r;
  return r;
}

HoldRegistry::Id fileId(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {0, 0};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Takes the file's lock byte, refusing to wait behind a hold of this very process.
void lockOrFail(const std::string& path, int fd, const HoldRegistry::Id& id, bool exclusive, const char* op) {
  if (holdRegistry().conflicts(id, exclusive))
    fail(path, exclusive ? kGenWrite : kGenRead, os::LockViolation,
         "the index is held by another open of it in this process", op);
  if (!ofdLockPolled(fd, kOpenLock, 1, exclusive, LockKind::IndexOpen, path))
    fail(path, exclusive ? kGenWrite : kGenRead, osCodeOf(errno), "cannot lock the index", op);
}

// ---------------------------------------------------------------------------------------

class NtxImpl final : public NtxFile {
 public:
  // written: the file holds writes of this process that no sync has covered yet.
  NtxImpl(std::string path, int fd, bool writable, bool shared, bool written = false)
      : NtxImpl(std::move(path), fd, writable, shared, fileId(fd), written) {}
  // id: the file's device and inode, from a stat the opener took already.
  NtxImpl(std::string path, int fd, bool writable, bool shared, HoldRegistry::Id id, bool written = false)
      : path_(std::move(path)), fd_(fd), writable_(writable), shared_(shared), syncDue_(written), id_(id) {}

  ~NtxImpl() override {
    try {
      close();
    } catch (const std::exception& e) {
      keepUntoldFailure(e);
    }
    shrankTo(0);
  }

  void close(bool tell = true) override {
    if (fd_ < 0) return;
    std::exception_ptr first;
    gatherFailed_ = nullptr;  // told when it happened; its changes are gone
    gatherPending_ = gathered_ != 0;
    try {
      putGathered();
      if (hasDirty()) {
        if (private_) publish("close");
        else writeBack();
      }
    } catch (...) {
      first = std::current_exception();
    }
    if (holdDepth_ > 0 && shared_) {
      holdRegistry().remove(id_, holdWrite_);
      ofdUnlock(fd_, kOpenLock, 1);
    }
    holdDepth_ = 0;
    // A late write error can lose only writes no sync has covered.
    if (const int err = sys::io::closeChecked(std::exchange(fd_, -1), path_); err && !first && syncDue_.due())
      fail(path_, kGenWrite, osCodeOf(err), std::string("cannot close the file: ") + std::strerror(err), "close");
    if (first && tell) std::rethrow_exception(first);
  }

  // Reads and checks the header and every page's key count; called under a read lock
  // (or none for an exclusive open).
  // scan = false: the file was just written from a checked image; only the root is read.
  void load(const char* op, bool scan = true) {
    std::uint8_t h[kPage];
    if (!readOrTell(h, kPage, 0, "the header", op)) fail(path_, gen::OpenError, 0, "cannot read the header", op);
    parseHeader(h, op);
    if (scan) scanPageCounts(op);
    else getPage(root_, true);
  }

  void lockForLoad(const char* op) { lockOrFail(path_, fd_, id_, false, op); }

  const NtxHeaderInfo& info() const override { return info_; }
  const std::string& path() const override { return path_; }
  std::uint32_t updateCounter() const override { return counter_; }

  // ---- operations -----------------------------------------------------------------------

  using NtxFile::insert;
  using NtxFile::remove;
  void insert(std::string_view k, std::uint32_t recno) override {
    Op op(*this, true, "insert");
    const std::uint8_t* key = changeKey(k);
    if (info_.unique && existsKey(key)) return op.done();
    insertImpl(key, recno);
    op.done();
  }

  void remove(std::string_view k, std::uint32_t recno) override {
    Op op(*this, true, "remove");
    removeImpl(changeKey(k), recno);
    op.done();
  }

  void move(std::string_view from, std::string_view to, std::uint32_t recno) override {
    if (gather(from, to, recno)) return;
    Op op(*this, true, "move");
    const std::uint8_t* a = changeKey(from);
    const std::uint8_t* b = to.size() == movedKey_.size() ? reinterpret_cast<const std::uint8_t*>(to.data())
                                                          : padInto(movedKey_, to);
    if (info_.unique) {
      removeImpl(a, recno);
      if (!existsKey(b)) insertImpl(b, recno);
    } else {
      moveImpl(a, b, recno);
    }
    op.done();
  }

  void clear() override {
    Op op(*this, true, "clear");
    discardPages();
    numPages_ = 2;
    growSlotMap();
    int slot = allocSlot();
    mapSlot(slot, 1);
    std::uint8_t* d = slots_[slot].data;
    buildPage(d, shape_, nullptr, 0, nullptr);
    markDirty(slot);
    root_ = 1;
    free_ = 0;
    ++countGen_;
    writeBack();  // now, so that the truncation below never cuts pages still wanted
    syncDue_.written();
    if (sys::io::truncateTo(fd_, 2 * kPage, path_) != 0)
      fail(path_, kGenWrite, osCodeOf(errno), "cannot truncate the file", "clear");
    op.done();
  }

  std::optional<NtxEntry> first() override {
    return readOp("first", [&] { return edge(false); });
  }

  std::optional<NtxEntry> last() override {
    return readOp("last", [&] { return edge(true); });
  }

  std::optional<NtxEntry> next(const NtxEntry& from) override {
    return readOp("next", [&] { return neighbour(normKey(from.key), from.recno, true); });
  }

  std::optional<NtxEntry> prev(const NtxEntry& from) override {
    return readOp("prev", [&] { return neighbour(normKey(from.key), from.recno, false); });
  }

  bool step(std::string& key, std::uint32_t& recno, bool forward) override {
    return readOp(forward ? "next" : "prev", [&] {
      // A key of the file's size is the entry's own: compared where it is.
      const std::uint8_t* k = key.size() == keyBuf_.size() ? reinterpret_cast<const std::uint8_t*>(key.data())
                                                            : normKey(key);
      std::uint32_t r = 0;
      const std::uint8_t* found = neighbourAt(k, recno, forward, r);
      if (!found) return false;
      // (found may be the page's bytes, or bestKey_: never the caller's key)
      if (key.size() == bestKey_.size()) copyKey(key.data(), found, key.size());
      else key.assign(reinterpret_cast<const char*>(found), bestKey_.size());
      recno = r;
      return true;
    });
  }

  bool seekInto(std::string_view key, bool last, std::string& found, std::uint32_t& recno) override {
    return readOp(last ? "seekLast" : "seek", [&] {
      std::uint32_t r = 0;
      if (!seekAt(key, last, r)) return false;
      if (found.size() == bestKey_.size()) copyKey(found.data(), bestKey_.data(), found.size());
      else found.assign(bestKey_);
      recno = r;
      return true;
    });
  }

  std::optional<NtxEntry> seek(std::string_view key) override {
    return readOp("seek", [&] { return seekImpl(key, false); });
  }

  std::optional<NtxEntry> seekLast(std::string_view key) override {
    return readOp("seekLast", [&] { return seekImpl(key, true); });
  }

  std::uint32_t count() override {
    return readOp("count", [&] { return subtree(root_, 0); });
  }

  std::uint32_t position(const NtxEntry& e) override {
    return readOp("position", [&] { return positionImpl(normKey(e.key), e.recno); });
  }

  std::optional<NtxEntry> atPosition(std::uint32_t pos) override {
    return readOp("atPosition", [&] { return atPositionImpl(pos); });
  }

  // The whole-file check behind NtxFile::verify: the tree in key order from the root, then
  // the free page list. Every page is taken at most once (a visited mark per page of the
  // file), so a loop or a page reached twice ends the walk as damage, and the walk never
  // reads more pages than the file holds.
  std::uint32_t verifyTree(std::uint32_t lastRecord) {
    Op op(*this, false, "verify");
    const auto at = [](std::uint32_t page) { return hexOffset(static_cast<std::uint64_t>(page) * kPage); };
    std::vector<bool> pageSeen(numPages_, false);
    std::vector<bool> recordSeen(static_cast<std::size_t>(lastRecord) + 1, false);
    auto take = [&](std::uint32_t page) {
      if (page == 0 || page >= numPages_) damaged("page offset " + at(page) + " out of range");
      if (pageSeen[page]) damaged("page at offset " + at(page) + " reached twice (a page loop?)");
      pageSeen[page] = true;
    };
    struct Frame {
      std::uint8_t page[kPage];
      int step;  // 2j: child j next, 2j + 1: entry j next
    };
    // Pages are copied: the cache may hand a page's slot to another one on the way down.
    std::vector<Frame> stack;
    stack.reserve(kMaxDepth + 2);
    auto descend = [&](std::uint32_t page) {
      take(page);
      const std::uint8_t* d = enter(page, static_cast<int>(stack.size()), false);
      stack.emplace_back();
      std::memcpy(stack.back().page, d, kPage);
      stack.back().step = 0;
    };
    std::vector<std::uint8_t> prev(static_cast<std::size_t>(shape_.keySize));
    std::uint32_t prevRec = 0;
    std::uint32_t total = 0;
    descend(root_);
    while (!stack.empty()) {
      const std::uint8_t* d = stack.back().page;
      const int s = stack.back().step++;
      const int j = s / 2;
      const int n = cnt(d);
      if (s % 2 == 0) {
        if (!isLeaf(d)) descend(childPage(d, j));
        continue;
      }
      if (j >= n) {
        stack.pop_back();
        continue;
      }
      const std::uint8_t* it = item(d, j);
      const std::uint32_t rec = rd32(it + 4);
      if (rec == 0 || rec > lastRecord)
        damaged("record number " + std::to_string(rec) + " outside 1.." + std::to_string(lastRecord));
      if (recordSeen[rec]) damaged("record " + std::to_string(rec) + " has two keys");
      recordSeen[rec] = true;
      if (total > 0 && cmpKey(it, prev.data(), prevRec) <= 0) damaged("keys out of order");
      std::memcpy(prev.data(), it + 8, prev.size());
      prevRec = rec;
      ++total;
    }
    for (std::uint32_t p = free_; p != 0;) {
      take(p);
      const std::uint8_t* d = getPage(p, false);
      if (cnt(d) != 0) damaged("free page list points to a page in use");
      p = rd32(item(d, 0)) / kPage;
    }
    op.done();
    return total;
  }

  void flush(bool sync) override {
    putGathered();
    if (hasDirty()) {
      if (private_ && holdDepth_ == 0) {
        publish("flush");
      } else if (shared_ && holdDepth_ == 0) {
        // Cannot happen (shared writes go out with each operation); write under the lock anyway.
        Op op(*this, true, "flush");
        op.done();
      } else {
        writeBack();
      }
    }
    // Nothing written here since the last sync that got through: nothing of ours to wait for.
    if (sync && writable_ && syncDue_.sync(fd_, path_) != 0)
      fail(path_, kGenWrite, osCodeOf(errno), std::string("cannot sync the file: ") + std::strerror(errno), "flush");
  }

  void startWriteBack() override {
    if (writable_) syncDue_.startWriteBack(fd_);
  }
  void dueSyncs(std::vector<sys::io::DueSync>& out) override {
    if (writable_) out.push_back({&syncDue_, fd_});
  }

  // (with the pages the gathered moves could change at most)
  bool privateFull() const override {
    return private_ && holdDepth_ == 0 && dirtyList_.size() + gathered_ * gatheredPagesEach_ + kPrivateReserve > privateRoom();
  }
  // (a gathered move changes one page where it goes in place, as the most do)
  std::size_t privateChanged() const override { return private_ ? dirtyList_.size() + gathered_ : 0; }
  void setPrivateRoom(bool longTask) override { longPrivate_ = private_ && longTask; }
  std::size_t privateRoom() const override {
    return longPrivate_ ? std::min(privatePages * kLongPrivateFactor, kLongPrivateMax) : privatePages;
  }

  void setPrivate(bool on) override {
    if (!shared_ || on == private_) return;
    if (on) {
      // Start from the file as it is now: another process may have changed it before the
      // caller's lock was granted. The caller holds its table's file lock, and every other
      // process changes an index of a shared table only while it holds a lock of that
      // table (a record or the file) and lets go of it only after the index is written:
      // nobody is writing this file now, so the header is read without its lock byte.
      refresh("lock");
      private_ = true;
      singly_ = inPlace_ = 0;
      return;
    }
    putGathered();
    if (hasDirty() && holdDepth_ == 0) publish("unlock");
    private_ = false;
    longPrivate_ = false;
  }

  void discardChanges() override {
    dropCache();
    gatherFailed_ = nullptr;
    gatherPending_ = false;
  }

  void hold(bool exclusive) override {
    putGathered();
    if (holdDepth_ > 0) {
      if (exclusive && !holdWrite_)
        fail(path_, gen::ArgumentError, 0, "a read hold cannot be raised to a write hold", "hold");
      ++holdDepth_;
      return;
    }
    if (exclusive && !writable_) fail(path_, kGenWrite, os::AccessDenied, "the file is read-only", "hold");
    if (shared_) {
      lockAndRefresh(exclusive, "hold");
      holdRegistry().add(id_, exclusive);
    }
    holdDepth_ = 1;
    holdWrite_ = exclusive;
  }

  void release() override {
    if (holdDepth_ == 0) return;
    if (--holdDepth_ > 0) return;
    bool wasWrite = holdWrite_;
    holdWrite_ = false;
    if (!shared_) return;
    holdRegistry().remove(id_, wasWrite);
    unlockAfter(wasWrite);
  }

 private:
  // Takes the file's lock byte and re-reads the header; on failure the lock is dropped again.
  void lockAndRefresh(bool exclusive, const char* op) {
    lockOrFail(path_, fd_, id_, exclusive, op);
    try {
      refresh(op);
    } catch (...) {
      ofdUnlock(fd_, kOpenLock, 1);
      throw;
    }
  }

  // Writes every change gathered in private mode, under the write lock: readers see the
  // file either before or after all of them.
  void publish(const char* op) {
    if (!hasDirty()) return;
    lockOrFail(path_, fd_, id_, true, op);
    unlockAfter(true);
  }

  // Lets go of the file's lock byte, after writing the cached changes when the lock was a
  // write lock. A failed write drops the cache (it no longer tells what the file holds).
  void unlockAfter(bool write) {
    try {
      if (write && hasDirty()) writeBack();
    } catch (...) {
      dropCache();
      ofdUnlock(fd_, kOpenLock, 1);
      throw;
    }
    ofdUnlock(fd_, kOpenLock, 1);
  }

  // ---- operation bracket: lock, refresh, write back, unlock ------------------------------

  class Op {
   public:
    Op(NtxImpl& f, bool write, const char* name) : f_(f), write_(write), wasChanging_(f.changing_) {
      ++f_.opStamp_;
      f_.changing_ = write;
      if (write && !f_.writable_) fail(f_.path_, kGenWrite, os::AccessDenied, "the file is read-only", name);
      if (f_.holdDepth_ > 0 || !f_.shared_ || f_.private_) {
        if (f_.holdDepth_ > 0 && write && !f_.holdWrite_)
          fail(f_.path_, gen::ArgumentError, 0, "change under a read hold", name);
        // Private mode: the gathered moves go in first (only private mode gathers them), and
        // the changes are published at a point between operations before the cache could
        // have to write a changed page of a half-done one. Only an owner that let
        // privateFull() pass gets here: its records may not be on file yet.
        if (f_.private_) {
          f_.putGathered();
          if (write && f_.holdDepth_ == 0 && f_.dirtyList_.size() + kPrivateMargin > f_.privateRoom()) f_.publish(name);
        }
        if (f_.needReload_) f_.refresh(name);
        return;
      }
      f_.lockAndRefresh(write, name);
      locked_ = true;
    }
    Op(const Op&) = delete;
    Op& operator=(const Op&) = delete;
    ~Op() {
      f_.changing_ = wasChanging_;
      if (done_) return;
      // Failed part-way: what is cached may be half changed; forget it (and its changes).
      if (write_) f_.dropCache();
      if (locked_) ofdUnlock(f_.fd_, kOpenLock, 1);
    }
    void done() {
      done_ = true;
      if (locked_) f_.unlockAfter(write_);
    }

   private:
    NtxImpl& f_;
    bool write_;
    bool wasChanging_;
    bool locked_ = false;
    bool done_ = false;
  };

  // ---- reads without the lock ----------------------------------------------------------
  //
  // A writer changes pages only under the write lock and bumps the header's update counter
  // with every change it writes. So when the header still holds the counter and tree shape
  // this object last saw, every cached page is still the file's current page, and a read
  // that finds all its pages in the cache gives the answer it would give under the read
  // lock: at most it comes just before a change another process is writing at this moment
  // (one whose header is not on disk yet). A read needing a page from disk cannot tell
  // which of those pages a running writer has already replaced: it takes the lock there,
  // and goes on when the header is still the same (the pages it used are still current),
  // or starts again under the lock.

  struct CacheMiss {};

  template <class F>
  auto readOp(const char* name, F&& read) -> decltype(read()) {
    bool noLock = holdDepth_ > 0 || !shared_;
    if (!noLock && private_) {
      putGathered();  // (only private mode gathers moves, outside a hold)
      noLock = true;
    }
    if (noLock) {
      // No lock to take (a hold, a file of this process alone, private mode): what Op does
      // for a read there, without its call: the walk of a run steps here at every record.
      ++opStamp_;
      struct Restore {
        bool& changing;
        const bool was;
        ~Restore() { changing = was; }
      } restore{changing_, changing_};
      changing_ = false;
      if (needReload_) refresh(name);
      return read();
    }
    if (headerUnchanged()) {
      ++opStamp_;
      unlockedRead_ = true;
      try {
        auto r = read();
        endUnlockedRead();
        return r;
      } catch (const CacheMiss&) {
        endUnlockedRead();
      } catch (...) {
        endUnlockedRead();
        throw;
      }
    }
    Op op(*this, false, name);
    auto r = read();
    op.done();
    return r;
  }

  void endUnlockedRead() {
    unlockedRead_ = false;
    if (lockedMidRead_) {
      lockedMidRead_ = false;
      ofdUnlock(fd_, kOpenLock, 1);
    }
  }

  // A read without the lock needs a page from disk: the lock from here on, if the file is
  // still as the pages read so far show it.
  void lockMidRead() {
    unlockedRead_ = false;
    lockOrFail(path_, fd_, id_, false, "read");
    lockedMidRead_ = true;
    std::uint8_t h[kPage];
    if (!readFull(fd_, h, kPage, 0, path_) || headerCounter(h) != counter_ || std::memcmp(h, header_, hKeyText) != 0)
      throw CacheMiss{};
  }

  // True when a read may go without the lock: a shared file outside holds and private mode
  // (those take no lock anyway) whose header on disk is the one this object last saw. A
  // hold of another object of the file in this process is left to the locked path, which
  // reports it.
  bool headerUnchanged() {
    if (!shared_ || private_ || holdDepth_ > 0 || needReload_ || slots_.empty()) return false;
    if (holdRegistry().conflicts(id_, false)) return false;
    std::uint8_t h[kPage];
    if (!readFull(fd_, h, kPage, 0, path_)) return false;
    return headerCounter(h) == counter_ && std::memcmp(h, header_, hKeyText) == 0;
  }

  [[noreturn]] void damaged(const std::string& what, const char* op = "read") const {
    fail(path_, kGenCorruption, 0, "damaged index: " + what, op);
  }

  // Reads n bytes at off whole: false when the file ends first (a truncated index, damage
  // the caller names); a read the disk refuses raises the read error with its cause, never
  // taken for damage (the index is sound, the disk did not answer).
  bool readOrTell(void* buf, std::size_t n, std::uint64_t off, const std::string& what, const char* op) const {
    if (readFull(fd_, buf, n, off, path_)) return true;
    if (const int err = errno) fail(path_, kGenRead, osCodeOf(err), "cannot read " + what + ": " + std::strerror(err), op);
    return false;
  }

  // ---- header ---------------------------------------------------------------------------

  void parseHeader(const std::uint8_t* h, const char* op) {
    ++shapeGen_;
    struct stat st {};
    if (sys::io::statusOf(fd_, st) != 0) fail(path_, gen::OpenError, osCodeOf(errno), "cannot query the file size", op);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    auto bad = [&](const std::string& what) { fail(path_, gen::OpenError, 0, "damaged index: " + what, op); };
    if (size < 2 * kPage) bad("file length " + std::to_string(size) + " is below 2048 bytes");
    if ((size - kPage) % kPage != 0) bad("file length " + std::to_string(size) + " is not 1024 + a multiple of 1024");
    if (size / kPage > 0xFFFFFFFFULL / kPage) bad("file too large");
    // The signature word is not a test of the file: other NTX writers keep their own
    // version and flag bits in it. The tree is judged by the fields below and by its pages;
    // of the signature only the bit of a stored FOR condition is read.
    const bool hasFor = (rd16(h + hSig) & kSignatureFor) != 0;
    int ks = rd16(h + hKeySize);
    if (ks < 1 || ks > kNtxMaxKeySize) bad("key size " + std::to_string(ks) + " out of range");
    if (rd16(h + hItemSize) != ks + 8) bad("item size " + std::to_string(rd16(h + hItemSize)) + " does not match key size " + std::to_string(ks));
    int dec = rd16(h + hKeyDec);
    if (dec >= ks) bad("key decimals " + std::to_string(dec) + " do not fit key size " + std::to_string(ks));
    int maxIt = rd16(h + hMaxItems);
    if (maxIt < 2 || maxIt > maxItemsFit(ks) || maxIt > 255)
      bad("maximum keys per page " + std::to_string(maxIt) + " impossible for key size " + std::to_string(ks));
    NtxHeaderInfo info;
    if (!fieldText(h + hKeyText, kTextField, info.keyText)) bad("key text not terminated");
    // Without the FOR bit the condition field is not ours to read; the order name is only
    // shown, so a name field another writer filled otherwise counts as no name.
    if (hasFor && !fieldText(h + hForText, kTextField, info.forText)) bad("FOR text not terminated");
    if (!fieldText(h + hOrderName, kNameField, info.orderName)) info.orderName.clear();
    info.keySize = ks;
    info.keyDecimals = dec;
    info.unique = h[hUnique] != 0;
    info.descending = h[hDescend] != 0;
    std::uint32_t pages = static_cast<std::uint32_t>(size / kPage);
    std::uint32_t rootOff = rd32(h + hRoot), freeOff = rd32(h + hFree);
    if (rootOff % kPage != 0 || rootOff < kPage || rootOff / kPage >= pages)
      bad("root page offset " + hexOffset(rootOff) + " out of range");
    if (freeOff != 0 && (freeOff % kPage != 0 || freeOff / kPage >= pages || freeOff == rootOff))
      bad("free page offset " + hexOffset(freeOff) + " out of range");
    // Accepted: take it over.
    bool reshaped = ks != shape_.keySize || maxIt != shape_.maxItems;
    info_ = std::move(info);
    shape_.set(ks, maxIt);
    numPages_ = pages;
    root_ = rootOff / kPage;
    free_ = freeOff / kPage;
    counter_ = headerCounter(h);
    std::memcpy(header_, h, kPage);
    if (reshaped) {
      keyBuf_.assign(static_cast<std::size_t>(ks), ' ');
      movedKey_.assign(static_cast<std::size_t>(ks), ' ');
      bestKey_.assign(static_cast<std::size_t>(ks), ' ');
      carry_.assign(static_cast<std::size_t>(shape_.entrySize), 0);
      scratch_.assign(static_cast<std::size_t>(2 * (maxIt + 2)) * static_cast<std::size_t>(shape_.entrySize), 0);
      scratchPtr_.assign(static_cast<std::size_t>(2 * (maxIt + 2)), nullptr);
      scratchKids_.assign(static_cast<std::size_t>(2 * (maxIt + 2)), 0);
    }
    growSlotMap();
  }

  // Checks the key count of every page (a count of 256 or more, or above the maximum,
  // marks the file as damaged).
  void scanPageCounts(const char* op) {
    constexpr std::uint32_t kChunkPages = 64;
    // Only as large as the file needs, and left unfilled: every byte looked at is read into
    // it first (most indexes are a page or two, opened many times a run).
    const std::uint32_t chunk = std::min(kChunkPages, numPages_ > 1 ? numPages_ - 1 : 1);
    const auto buf = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(chunk) * kPage);
    int rootSlot = -1;  // the root as the scan read it
    for (std::uint32_t p = 1; p < numPages_; p += chunk) {
      std::uint32_t n = std::min(chunk, numPages_ - p);
      if (!readOrTell(buf.get(), static_cast<std::size_t>(n) * kPage, static_cast<std::uint64_t>(p) * kPage, "the pages", op))
        fail(path_, gen::OpenError, 0, "damaged index: cannot read the pages (file truncated?)", op);
      if (root_ >= p && root_ - p < n && slotOf_[root_] < 0) {
        rootSlot = allocSlot();
        std::memcpy(slots_[rootSlot].data, buf.get() + static_cast<std::size_t>(root_ - p) * kPage, kPage);
      }
      for (std::uint32_t i = 0; i < n; ++i) {
        int c = rd16(buf.get() + static_cast<std::size_t>(i) * kPage);
        if (c > shape_.maxItems)
          fail(path_, gen::OpenError, 0,
               "damaged index: page at offset " + hexOffset(static_cast<std::uint64_t>(p + i) * kPage) + " holds " +
                   std::to_string(c) + " keys (at most " + std::to_string(shape_.maxItems) + ")",
               op);
      }
    }
    // The root page itself must be a sound page: checked (and cached) from what the scan
    // read, or read and checked on its own.
    if (rootSlot >= 0 && pageFault(slots_[rootSlot].data, root_).empty()) {
      mapSlot(rootSlot, root_);
      return;
    }
    getPage(root_, true);
  }

  // Re-reads the header; when another writer changed the file, forgets every cached page.
  void refresh(const char* op) {
    std::uint8_t h[kPage];
    if (!readOrTell(h, kPage, 0, "the header", op)) fail(path_, kGenRead, 0, "damaged index: cannot read the header", op);
    if (!needReload_ && headerCounter(h) == counter_ && std::memcmp(h, header_, hKeyText) == 0) return;
    discardPages();
    parseHeader(h, op);
    needReload_ = false;
  }

  void writeHeader() {
    ++counter_;
    wr16(header_ + hCounterLo, counter_ & 0xFFFF);
    wr16(header_ + hCounterHi, counter_ >> 16);
    wr32(header_ + hRoot, root_ * kPage);
    wr32(header_ + hFree, free_ * kPage);
    syncDue_.written();
    if (!writeFull(fd_, header_, kPage, 0, path_))
      fail(path_, kGenWrite, osCodeOf(errno), "cannot write the header", "write");
  }

  // ---- page cache -----------------------------------------------------------------------

  struct Slot {
    std::uint8_t* data = nullptr;  // kPage bytes in one of chunks_
    std::uint32_t page = 0;  // 0 = empty
    std::uint32_t stamp = 0;  // == opStamp_: pinned for the running operation
    bool dirty = false;
    bool ref = false;
  };

  void growSlotMap() {
    if (slotOf_.size() < numPages_) {
      slotOf_.resize(numPages_ + numPages_ / 4 + 16, -1);
      evictedAt_.resize(slotOf_.size(), 0);
    }
    if (countOf_.size() < numPages_) {
      countOf_.resize(slotOf_.size(), 0);
      countGenOf_.resize(slotOf_.size(), 0);
    }
  }

  bool hasDirty() const { return !dirtyList_.empty() || headerDirty_; }

  // Forgets every cached page (and unwritten change).
  void discardPages() {
    for (auto& s : slots_) {
      if (s.page) slotOf_[s.page] = -1;
      s.page = 0;
      s.dirty = false;
      s.ref = false;
    }
    dirtyList_.clear();
    headerDirty_ = false;
    ++countGen_;
    ++shapeGen_;
    // The walks' read-ahead went by the pages they had cached: a walk goes on from one
    // page again, and a descent into the changed file is no walk.
    streams_.fill(ReadStream{});
    releaseGrownSlots();
  }
  // After a failure part-way through a change: forget the pages and re-read the header
  // at the next operation.
  void dropCache() {
    discardPages();
    gathered_ = 0;
    gatherPending_ = gatherFailed_ != nullptr;
    needReload_ = true;
  }

  // The item after a page's last key holds only the pointer to the rightmost child, and the
  // slots after it nothing. Other readers of the classic layout take the pointer item's
  // record number as an entry of its own: a page goes out as a build writes it, that item's
  // record and key zero. The changes keep it so, and zero every slot they leave unused (see
  // dropTail), so the file has the same bytes whichever way and in how many writes the
  // changes reached it; here the pointer item of a page another writer left otherwise.
  void clearRightmost(std::uint8_t* d) const {
    std::memset(item(d, cnt(d)) + 4, 0, static_cast<std::size_t>(shape_.entrySize));
  }

  void writeSlot(Slot& s) {
    clearRightmost(s.data);
    syncDue_.written();
    if (!writeFull(fd_, s.data, kPage, static_cast<std::uint64_t>(s.page) * kPage, path_))
      fail(path_, kGenWrite, osCodeOf(errno), "cannot write page " + hexOffset(static_cast<std::uint64_t>(s.page) * kPage), "write");
    s.dirty = false;
  }

  void writeBack() {
    // A slot written back early (to free it) may be listed again for its next page.
    std::vector<int>& dirty = dirtyList_;
    dirty.erase(std::remove_if(dirty.begin(), dirty.end(), [&](int si) { return !slots_[si].dirty || !slots_[si].page; }),
                dirty.end());
    std::sort(dirty.begin(), dirty.end(), [&](int a, int b) { return slots_[a].page < slots_[b].page; });
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    // The pages that lengthen the file go first: a full disk refuses those, and it must do
    // so before any page already on file points at them. The file is then cut back to its
    // length, and the tree on file is the one before the change.
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    const std::uint32_t onFile = size > 0 ? static_cast<std::uint32_t>(size / kPage) : 0;
    const auto firstNew = std::find_if(dirty.begin(), dirty.end(), [&](int si) { return slots_[si].page >= onFile; });
    if (firstNew != dirty.end() && size > 0) {
      std::vector<int> grow(firstNew, dirty.end());
      dirty.erase(firstNew, dirty.end());
      try {
        writeRuns(grow);
      } catch (...) {
        // What the stopped write put out is cut off again: every page of the growth is
        // still to write, for a write-back that finds room.
        (void)sys::io::truncateTo(fd_, size, path_);
        for (const int si : grow) slots_[si].dirty = true;
        dirty.insert(dirty.end(), grow.begin(), grow.end());
        throw;
      }
    }
    writeRuns(dirty);
    dirtyList_.clear();
    writeHeader();
    headerDirty_ = false;
  }

  // Writes the dirty pages listed (in page order): neighbouring pages (a leaf and the pages
  // split from it, say) go out in one write, with the clean cached pages of small gaps
  // between them.
  void writeRuns(const std::vector<int>& dirty) {
    int run[kWriteRun];
    for (std::size_t i = 0; i < dirty.size();) {
      std::size_t n = 0;
      run[n++] = dirty[i];
      std::uint32_t end = slots_[dirty[i++]].page + 1;  // the page after the run
      while (i < dirty.size()) {
        const std::uint32_t p = slots_[dirty[i]].page;
        if (p - end > kWriteGap || n + (p - end) + 1 > kWriteRun) break;
        std::uint32_t q = end;
        while (q < p && slotOf_[q] >= 0) ++q;
        if (q < p) break;  // a page of the gap is not cached
        for (q = end; q < p; ++q) run[n++] = slotOf_[q];
        run[n++] = dirty[i++];
        end = p + 1;
      }
      writeRun(run, n);
    }
  }

  // Writes the pages of n slots that follow each other in the file, in one write.
  void writeRun(const int* run, std::size_t n) {
    iovec iov[kWriteRun];
    for (std::size_t k = 0; k < n; ++k) {
      clearRightmost(slots_[run[k]].data);
      iov[k] = {slots_[run[k]].data, kPage};
    }
    const off_t at = static_cast<off_t>(slots_[run[0]].page) * kPage;
    syncDue_.written();
    if (sys::io::pwritevAll(fd_, iov, static_cast<int>(n), at, path_) != 0)
      fail(path_, kGenWrite, osCodeOf(errno), "cannot write page " + hexOffset(static_cast<std::uint64_t>(at)), "write");
    for (std::size_t k = 0; k < n; ++k) slots_[run[k]].dirty = false;
  }

  // Writes a changed page that leaves the cache together with the changed pages after it
  // in the file that are due to leave as well (not used since the clock hand last passed
  // them, nor by the running operation): a file filled in key order lets its pages go in
  // the order it made them, and so writes them in runs, not one by one.
  void writeLeaving(int si) {
    int run[kWriteRun];
    std::size_t n = 0;
    run[n++] = si;
    for (std::uint32_t p = slots_[si].page + 1; n < kWriteRun && p < numPages_; ++p) {
      const int next = slotOf_[p];
      if (next < 0 || !slots_[next].dirty || slots_[next].ref || slots_[next].stamp == opStamp_) break;
      run[n++] = next;
    }
    writeRun(run, n);
    headerDirty_ = true;
  }

  // Room for one more cached page: the next page of the newest chunk, or a new chunk as
  // large as the pages cached so far (at least 16, at most kChunkPages).
  std::uint8_t* newSlotData() {
    if (chunkFree_ == 0) {
      const std::size_t pages = std::clamp<std::size_t>(slots_.size(), 16, kChunkPages);
      const std::size_t bytes = pages * kPage;
      void* p = nullptr;
      if (pages == kChunkPages) {
        p = std::aligned_alloc(bytes, bytes);
        if (p) ::madvise(p, bytes, MADV_HUGEPAGE);  // only advice: no large pages, no harm
      } else {
        p = std::malloc(bytes);
      }
      if (!p) throw std::bad_alloc();
      chunks_.emplace_back(static_cast<std::uint8_t*>(p));
      chunkFirst_.push_back(slots_.size());
      chunkNext_ = static_cast<std::uint8_t*>(p);
      chunkFree_ = pages;
    }
    std::uint8_t* d = chunkNext_;
    chunkNext_ += kPage;
    --chunkFree_;
    return d;
  }

  // A shared file's cache may hold more than kMaxCacheSlots only while no other process can
  // change the file (private mode, a write hold): then, as for an exclusive file, nothing
  // but this object makes a cached page stale, and the pages it holds stay right for as
  // long as the file's update counter is the one last seen.
  // A change of a shared file under its write lock, or anything under a write hold: other
  // processes wait meanwhile. (Private mode changes only the cache.)
  bool changingShared() const { return shared_ && !private_ && (changing_ || (holdDepth_ > 0 && holdWrite_)); }

  bool cacheMayGrow() const { return !shared_ || private_ || (holdDepth_ > 0 && holdWrite_); }

  // One more page past a shared file's size, if the bound of every cache's growth has
  // room. Private mode's changed pages must stay until they are published: the cache keeps
  // as many clean ones past them as a shared file's, whatever the others hold.
  bool growPastBase() {
    const bool needed = private_ && slots_.size() < dirtyList_.size() + kMaxCacheSlots;
    std::size_t now = g_cacheGrowth.load(std::memory_order_relaxed);
    do {
      if (!needed && now >= cacheGrowthBound) return false;
    } while (!g_cacheGrowth.compare_exchange_weak(now, now + 1, std::memory_order_relaxed));
    ++grown_;
    return true;
  }
  // The slots past the first `keep` went.
  void shrankTo(std::size_t keep) {
    const std::size_t left = keep > kMaxCacheSlots ? keep - kMaxCacheSlots : 0;
    if (grown_ > left) g_cacheGrowth.fetch_sub(grown_ - left, std::memory_order_relaxed);
    grown_ = std::min(grown_, left);
  }

  int allocSlot() {
    const int si = tryAllocSlot();
    if (si < 0) damaged("page cache exhausted (tree too deep)");
    return si;
  }

  // A free slot, or -1 when every slot is pinned or holds a change private mode keeps.
  int tryAllocSlot() {
    // Private mode's changed pages stay cached until they are published: the cache grows
    // past them by as many pages as a shared file caches, for the pages the changes read.
    const std::size_t limit =
        !cacheMayGrow() ? kMaxCacheSlots : private_ ? std::max(cacheLimit_, dirtyList_.size() + kMaxCacheSlots) : cacheLimit_;
    if (slots_.size() < limit && (slots_.size() < kMaxCacheSlots || growPastBase())) {
      Slot s;
      s.data = newSlotData();
      slots_.push_back(s);
      return static_cast<int>(slots_.size() - 1);
    }
    const std::size_t n = slots_.size();
    for (std::size_t tries = 0; tries < 2 * n + 1; ++tries) {
      std::size_t i = hand_;
      hand_ = (hand_ + 1) % n;
      Slot& s = slots_[i];
      if (s.page && s.stamp == opStamp_) continue;
      // Private mode writes changed pages only all together (see publish).
      if (s.page && s.dirty && private_) continue;
      if (s.ref) {
        s.ref = false;
        continue;
      }
      if (s.page) {
        if (s.dirty) writeLeaving(static_cast<int>(i));
        slotOf_[s.page] = -1;
        evictedAt_[s.page] = ++evictions_;
        if (evictions_ == 0) {  // wrapped: forget the old marks rather than misread them
          std::fill(evictedAt_.begin(), evictedAt_.end(), 0);
          evictedAt_[s.page] = evictions_ = 1;
        }
        s.page = 0;
      }
      return static_cast<int>(i);
    }
    return -1;
  }

  // A shared file keeps the slots its cache grew in private mode afterwards: the pages stay
  // good while the update counter stays the same, and the next private stretch wants them
  // again. When its pages are forgotten (another process changed the file), the slots past
  // kMaxCacheSlots go back (whole chunks: the first chunks hold the first slots), and the
  // cache grows again only as private mode wants it.
  void releaseGrownSlots() {
    if (!shared_) return;
    cacheLimit_ = kMaxCacheSlots;
    if (slots_.size() <= kMaxCacheSlots) return;
    std::size_t c = chunks_.size();
    while (c > 0 && chunkFirst_[c - 1] >= kMaxCacheSlots) --c;
    if (c == chunks_.size()) return;
    const std::size_t keep = chunkFirst_[c];
    slots_.resize(keep);
    shrankTo(keep);
    chunks_.resize(c);
    chunkFirst_.resize(c);
    chunkNext_ = nullptr;
    chunkFree_ = 0;
    if (hand_ >= keep) hand_ = 0;
  }

  void mapSlot(int si, std::uint32_t page) {
    Slot& s = slots_[si];
    s.page = page;
    s.stamp = opStamp_;
    s.ref = true;
    s.dirty = false;
    slotOf_[page] = si;
  }

  void markDirty(int si) {
    Slot& s = slots_[si];
    if (!s.dirty) {
      s.dirty = true;
      dirtyList_.push_back(si);
    }
    headerDirty_ = true;
  }
  void markDirtyPage(std::uint32_t page) { markDirty(slotOf_[page]); }

  // The page's bytes (cached). pin: keep the page for the whole running operation.
  // A change visits its pages several times, nearly always in the cache: that way stays
  // short enough to be inlined.
  std::uint8_t* getPage(std::uint32_t page, bool pin) {
    if (page != 0 && page < numPages_) {
      if (const int si = slotOf_[page]; si >= 0) {
        Slot& s = slots_[si];
        s.ref = true;
        if (pin) s.stamp = opStamp_;
        return s.data;
      }
    }
    return loadPage(page, pin);
  }
  // getPage of a page out of range or not cached.
  [[gnu::noinline]] std::uint8_t* loadPage(std::uint32_t page, bool pin) {
    if (page == 0 || page >= numPages_)
      damaged("page offset " + hexOffset(static_cast<std::uint64_t>(page) * kPage) + " out of range");
    // Before anything is read from disk, for the pages read ahead as well.
    if (unlockedRead_) lockMidRead();
    // A page let go so recently that a cache twice the size would still hold it: the pages
    // in use do not fit, so a cache that may grow does (by a small share of itself, so
    // that it does not take a miss per page to reach their number).
    if (cacheMayGrow() && evictedAt_[page] != 0 && evictions_ - evictedAt_[page] < slots_.size())
      cacheLimit_ = std::min(kMaxCacheSlotsExclusive, cacheLimit_ + 1 + slots_.size() / 32);
    // The page's slot is mapped (and so pinned) at once: finding slots for the pages after
    // it must not hand out the same slot again.
    int run[kReadRun];
    run[0] = allocSlot();
    mapSlot(run[0], page);
    // A change of a shared file reads the pages of its way down and no more: it holds the
    // write lock that every other process waits for, and after another process's change
    // nothing of the file is cached, so pages read ahead would be read again and again. Its
    // misses are no walk's either.
    ReadStream* const stream = changingShared() ? nullptr : &streamOf(page);
    std::size_t n = 1;
    while (stream && n < stream->run && page + n < numPages_ && slotOf_[page + n] < 0) {
      const int more = tryAllocSlot();
      if (more < 0) break;
      mapSlot(more, page + static_cast<std::uint32_t>(n));
      run[n++] = more;
    }
    const std::size_t got = readRun(run, n);
    if (got == 0 || !pageFault(slots_[run[0]].data, page).empty()) {
      for (std::size_t k = 0; k < n; ++k) unmapSlot(run[k]);
      // The page itself as before: its own read and check report what is wrong with it.
      Slot& s = slots_[run[0]];
      if (!readOrTell(s.data, kPage, static_cast<std::uint64_t>(page) * kPage,
                      "page " + hexOffset(static_cast<std::uint64_t>(page) * kPage), "read"))
        damaged("cannot read page " + hexOffset(static_cast<std::uint64_t>(page) * kPage) + " (file truncated?)");
      checkPage(s.data, page);
      mapSlot(run[0], page);
      if (stream) stream->next = page + 1;
      n = 1;
    } else if (stream) {
      stream->next = page + static_cast<std::uint32_t>(got);
    }
    // Pages read ahead are cached unless they fail the page check (a free page or one past
    // the tree may hold anything): not used yet, they are the first to go.
    for (std::size_t k = 1; k < n; ++k) {
      Slot& x = slots_[run[k]];
      if (k < got && pageFault(x.data, x.page).empty()) {
        x.ref = false;
        x.stamp = 0;
      } else {
        unmapSlot(run[k]);
      }
    }
    Slot& s = slots_[run[0]];
    if (!pin) s.stamp = 0;
    return s.data;
  }

  // Reads the pages of n slots that follow each other in the file in one read; the number
  // of whole pages read (0 on a failure before the first page was complete).
  std::size_t readRun(const int* run, std::size_t n) {
    g_indexPagesRead.fetch_add(n, std::memory_order_relaxed);
    if (n == 1) return readFull(fd_, slots_[run[0]].data, kPage, static_cast<std::uint64_t>(slots_[run[0]].page) * kPage, path_) ? 1 : 0;
    iovec iov[kReadRun];
    for (std::size_t k = 0; k < n; ++k) iov[k] = {slots_[run[k]].data, kPage};
    const ssize_t r = ::preadv(fd_, iov, static_cast<int>(n), static_cast<off_t>(slots_[run[0]].page) * kPage);
    return r < 0 ? 0 : static_cast<std::size_t>(r) / kPage;
  }

  void unmapSlot(int si) {
    Slot& s = slots_[si];
    if (s.page) slotOf_[s.page] = -1;
    s.page = 0;
    s.ref = false;
    s.stamp = 0;
  }

  // Walks that miss pages in file order, each with the page after what it read last and the
  // number of pages its next miss reads.
  struct ReadStream {
    std::uint32_t next = 0;
    std::size_t run = 0;
  };
  ReadStream& streamOf(std::uint32_t page) {
    for (auto& st : streams_) {
      if (st.run != 0 && page >= st.next && page - st.next <= kReadReach) {
        st.run = std::min(kReadRun, st.run * 2);
        return st;
      }
    }
    ReadStream& st = streams_[streamHand_++ % streams_.size()];
    st.run = 1;
    return st;
  }

  // Structural checks of a page read from disk: key count, slot table, child offsets.
  void checkPage(const std::uint8_t* d, std::uint32_t page) const {
    if (std::string what = pageFault(d, page); !what.empty()) damaged(what);
  }
  // What is wrong with a page by those checks ("" when nothing).
  std::string pageFault(const std::uint8_t* d, std::uint32_t page) const {
    const int n = rd16(d);
    auto at = [&]() { return "page at offset " + hexOffset(static_cast<std::uint64_t>(page) * kPage); };
    if (n > shape_.maxItems)
      return at() + " holds " + std::to_string(n) + " keys (at most " + std::to_string(shape_.maxItems) + ")";
    std::uint64_t seen[4] = {0, 0, 0, 0};
    for (int j = 0; j <= shape_.maxItems; ++j) {
      int o = rd16(d + 2 + 2 * j);
      int rel = o - shape_.base;
      if (rel < 0 || rel % shape_.itemSize != 0 || rel / shape_.itemSize > shape_.maxItems)
        return at() + " has a bad item offset " + std::to_string(o);
      int k = rel / shape_.itemSize;
      if (seen[k >> 6] & (1ULL << (k & 63))) return at() + " uses an item slot twice";
      seen[k >> 6] |= 1ULL << (k & 63);
    }
    const bool leaf = rd32(d + rd16(d + 2)) == 0;
    for (int j = 0; j <= n; ++j) {
      std::uint32_t c = rd32(d + rd16(d + 2 + 2 * j));
      if (leaf) {
        if (c != 0) return at() + " mixes leaf and branch items";
      } else if (c == 0 || c % kPage != 0 || c / kPage >= numPages_ || c / kPage == page) {
        return at() + " refers to a child page at offset " + hexOffset(c) + " out of range";
      }
    }
    return {};
  }

  // ---- page accessors -------------------------------------------------------------------

  int cnt(const std::uint8_t* d) const { return rd16(d); }
  std::uint8_t* item(std::uint8_t* d, int j) const { return d + rd16(d + 2 + 2 * j); }
  const std::uint8_t* item(const std::uint8_t* d, int j) const { return d + rd16(d + 2 + 2 * j); }
  std::uint32_t childPage(const std::uint8_t* d, int j) const { return rd32(item(d, j)) / kPage; }
  bool isLeaf(const std::uint8_t* d) const { return rd32(item(d, 0)) == 0; }

  int cmpKey(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const {
    int c = keyBytesCmp(it + 8, key, static_cast<std::size_t>(shape_.keySize));
    if (c) return c;
    std::uint32_t r = rd32(it + 4);
    return r < recno ? -1 : (r > recno ? 1 : 0);
  }

  // First slot j in [0, n) with item >= (key, recno) (upper = false) or > (upper = true).
  int bound(const std::uint8_t* d, const std::uint8_t* key, std::uint32_t recno, bool upper) const {
    int lo = 0, hi = cnt(d);
    while (lo < hi) {
      int mid = (lo + hi) >> 1;
      int c = cmpKey(item(d, mid), key, recno);
      if (c < 0 || (upper && c == 0)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  // bound(d, key, recno, false) where it is likely to be `near`: changes in runs of
  // neighbouring keys land beside the change before (a removal in its slot, an insertion
  // after it), and two compares there replace the search.
  int boundNear(const std::uint8_t* d, const std::uint8_t* key, std::uint32_t recno, int near) const {
    int lo = 0, hi = cnt(d);
    if (near >= 0 && near <= hi) {
      if (near > 0 && cmpKey(item(d, near - 1), key, recno) >= 0) {
        hi = near - 1;
      } else {
        if (near == hi || cmpKey(item(d, near), key, recno) >= 0) return near;
        lo = near + 1;
      }
    }
    while (lo < hi) {
      int mid = (lo + hi) >> 1;
      if (cmpKey(item(d, mid), key, recno) < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  int prefixBound(const std::uint8_t* d, const std::uint8_t* key, std::size_t len, bool upper) const {
    int lo = 0, hi = cnt(d);
    while (lo < hi) {
      int mid = (lo + hi) >> 1;
      int c = keyBytesCmp(item(d, mid) + 8, key, len);
      if (c < 0 || (upper && c == 0)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // The page to descend into from page `d` through slot j; checks that a tree page is not empty.
  std::uint8_t* enter(std::uint32_t page, int depth, bool pin) {
    if (depth > kMaxDepth) damaged("tree deeper than " + std::to_string(kMaxDepth) + " levels (a page loop?)");
    std::uint8_t* d = getPage(page, pin);
    // The search below visits a handful of the page's items one after the other; fetching
    // all of its lines at once turns as many memory waits into about one.
    for (int off = 64; off < kPage; off += 64) __builtin_prefetch(d + off);
    if (cnt(d) == 0 && (page != root_ || !isLeaf(d)))
      damaged("empty page at offset " + hexOffset(static_cast<std::uint64_t>(page) * kPage) + " inside the tree");
    return d;
  }

  // The key of an insertion or removal: one of the full size is read where it lies (the
  // caller's bytes, which the change does not touch), without a copy.
  const std::uint8_t* changeKey(std::string_view k) {
    if (k.size() == keyBuf_.size()) return reinterpret_cast<const std::uint8_t*>(k.data());
    return normKey(k);
  }
  const std::uint8_t* normKey(std::string_view k) { return padInto(keyBuf_, k); }
  // k cut or padded with blanks to the key's size, in buf (a key's size already).
  static const std::uint8_t* padInto(std::string& buf, std::string_view k) {
    std::size_t n = std::min(k.size(), buf.size());
    std::memcpy(buf.data(), k.data(), n);
    std::memset(buf.data() + n, ' ', buf.size() - n);
    return reinterpret_cast<const std::uint8_t*>(buf.data());
  }

  NtxEntry entryOf(const std::uint8_t* it) const {
    return NtxEntry{std::string(reinterpret_cast<const char*>(it + 8), static_cast<std::size_t>(shape_.keySize)), rd32(it + 4)};
  }

  // ---- reading --------------------------------------------------------------------------

  std::optional<NtxEntry> edge(bool right) {
    std::uint32_t p = root_;
    for (int depth = 0;; ++depth) {
      std::uint8_t* d = enter(p, depth, false);
      int n = cnt(d);
      if (n == 0) return std::nullopt;  // the empty root
      if (isLeaf(d)) return entryOf(item(d, right ? n - 1 : 0));
      p = childPage(d, right ? n : 0);
    }
  }

  // The entry next to `from` from where the walk last stood, while no page joined or left
  // the tree since: in its leaf, or across the leaf's edge through the way down to it (the
  // separator above), or from a separator into the subtree beside it; nullptr where only a
  // descent from the root can say. A leaf's entries follow each other in the whole tree
  // too, so where `from` lies between its first and last entry, its neighbour in the leaf
  // is its neighbour in the tree.
  const std::uint8_t* walkOn(const std::uint8_t* key, std::uint32_t recno, bool forward) {
    if (walkShape_ != shapeGen_) return nullptr;
    PathStep& here = walkPath_[walkLevel_];
    const std::uint8_t* d = getPage(here.page, false);
    const int n = cnt(d);
    if (n == 0) return nullptr;
    const int s = here.idx;
    if (isLeaf(d)) {
      // Mostly the walk goes on from the entry it stood on, where it stood, or from where
      // that entry stood before it left (its record took another key).
      int j = -1;
      if (s < n) {
        const int c = cmpKey(item(d, s), key, recno);
        if (c == 0) j = forward ? s + 1 : s;
        else if (c > 0 && s > 0 && cmpKey(item(d, s - 1), key, recno) < 0) j = s;
      }
      if (j < 0) j = bound(d, key, recno, forward);
      if (j >= 1 && j < n) {
        here.idx = forward ? j : j - 1;
        return item(d, here.idx);
      }
      if (forward ? j != n : j != 0) return nullptr;
      // Past the leaf's last entry (before its first): the separator of the nearest page
      // above with one on that side of the way down, when it lies beyond `from`.
      for (int k = walkLevel_ - 1; k >= 0; --k) {
        const std::uint8_t* pd = getPage(walkPath_[k].page, false);
        const int ci = walkPath_[k].idx;
        if (forward ? ci >= cnt(pd) : ci <= 0) continue;
        const int slot = forward ? ci : ci - 1;
        const std::uint8_t* it = item(pd, slot);
        const int c = cmpKey(it, key, recno);
        if (forward ? c <= 0 : c >= 0) return nullptr;
        walkLevel_ = k;
        walkPath_[k].idx = slot;
        return it;
      }
      return nullptr;  // the tree's end
    }
    // On a separator: the first (last) entry of the subtree right (left) of it.
    if (s >= n || cmpKey(item(d, s), key, recno) != 0) return nullptr;
    int level = walkLevel_;
    here.idx = forward ? s + 1 : s;
    std::uint32_t p = childPage(d, here.idx);
    for (++level;; ++level) {
      const std::uint8_t* cd = enter(p, level, false);
      const int cn = cnt(cd);
      if (isLeaf(cd)) {
        walkPath_[level] = {p, forward ? 0 : cn - 1};
        walkLevel_ = level;
        return item(cd, walkPath_[level].idx);
      }
      walkPath_[level] = {p, forward ? 0 : cn};
      p = childPage(cd, walkPath_[level].idx);
    }
  }

  // The first entry above (forward) or the last below (backward) (key, recno).
  std::optional<NtxEntry> neighbour(const std::uint8_t* key, std::uint32_t recno, bool forward) {
    std::uint32_t bestRec = 0;
    const std::uint8_t* found = neighbourAt(key, recno, forward, bestRec);
    if (!found) return std::nullopt;
    return NtxEntry{std::string(reinterpret_cast<const char*>(found), bestKey_.size()), bestRec};
  }

  // neighbour's answer: its key's bytes (nullptr past the end) and bestRec. A step within
  // the walk's page gives the bytes where they lie in the cached page (good until the next
  // page is taken), which the caller copies once; a descent gives them in bestKey_.
  const std::uint8_t* neighbourAt(const std::uint8_t* key, std::uint32_t recno, bool forward, std::uint32_t& bestRec) {
    bool have = false;
    const std::uint8_t* found = reinterpret_cast<const std::uint8_t*>(bestKey_.data());
    if (const std::uint8_t* it = walkOn(key, recno, forward)) {
      found = it + 8;
      bestRec = rd32(it + 4);
      have = true;
    } else {
      walkShape_ = 0;
      std::uint32_t p = root_;
      int at = 0, atLevel = -1;
      for (int depth = 0;; ++depth) {
        std::uint8_t* d = enter(p, depth, false);
        int n = cnt(d);
        if (n == 0) break;
        int j = bound(d, key, recno, forward);
        int cand = forward ? j : j - 1;
        const bool leaf = isLeaf(d);
        walkPath_[depth] = {p, j};
        if (cand >= 0 && cand < n) {
          const std::uint8_t* it = item(d, cand);
          copyKey(bestKey_.data(), it + 8, bestKey_.size());
          bestRec = rd32(it + 4);
          have = true;
          at = cand;
          atLevel = depth;
        }
        if (leaf) break;
        p = childPage(d, j);
      }
      // The walk stands on the entry found, the way down to it kept.
      if (have) {
        walkShape_ = shapeGen_;
        walkLevel_ = atLevel;
        walkPath_[atLevel].idx = at;
      }
    }
    if (!have) return nullptr;
    // A walk must move strictly: a broken order would otherwise loop for ever.
    int c = keyBytesCmp(found, key, bestKey_.size());
    if (c == 0) c = bestRec < recno ? -1 : (bestRec > recno ? 1 : 0);
    if (forward ? c <= 0 : c >= 0) damaged("keys out of order");
    return found;
  }

  std::optional<NtxEntry> seekImpl(std::string_view key, bool last) {
    std::uint32_t bestRec = 0;
    if (!seekAt(key, last, bestRec)) return std::nullopt;
    return NtxEntry{bestKey_, bestRec};
  }

  // seekImpl's answer left in bestKey_ and bestRec; false when none.
  bool seekAt(std::string_view key, bool last, std::uint32_t& bestRec) {
    std::size_t len = std::min(key.size(), static_cast<std::size_t>(shape_.keySize));
    const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
    bool have = false;
    std::uint32_t p = root_;
    for (int depth = 0;; ++depth) {
      std::uint8_t* d = enter(p, depth, false);
      int n = cnt(d);
      if (n == 0) break;
      int j = prefixBound(d, k, len, last);
      int cand = last ? j - 1 : j;
      if (cand >= 0 && cand < n) {
        const std::uint8_t* it = item(d, cand);
        copyKey(bestKey_.data(), it + 8, bestKey_.size());
        bestRec = rd32(it + 4);
        have = true;
      }
      if (isLeaf(d)) break;
      p = childPage(d, j);
    }
    return have;
  }

  bool existsKey(const std::uint8_t* key) {
    auto e = seekImpl(std::string_view(reinterpret_cast<const char*>(key), static_cast<std::size_t>(shape_.keySize)), false);
    return e && std::memcmp(e->key.data(), key, static_cast<std::size_t>(shape_.keySize)) == 0;
  }

  // Number of entries in the subtree of a page (cached per page until the file changes).
  std::uint32_t subtree(std::uint32_t page, int depth) {
    if (page < countGenOf_.size() && countGenOf_[page] == countGen_) return countOf_[page];
    std::uint8_t* d = enter(page, depth, false);
    const int n = cnt(d);
    std::uint64_t total = static_cast<std::uint64_t>(n);
    if (n > 0 && !isLeaf(d)) {
      std::uint32_t kids[256];
      for (int j = 0; j <= n; ++j) kids[j] = childPage(d, j);  // d may leave the cache below
      for (int j = 0; j <= n; ++j) total += subtree(kids[j], depth + 1);
    }
    if (total > 0xFFFFFFFFULL) damaged("more entries than record numbers");
    countOf_[page] = static_cast<std::uint32_t>(total);
    countGenOf_[page] = countGen_;
    return static_cast<std::uint32_t>(total);
  }
  void countsAdd(std::uint32_t page, int delta) {
    if (countGenOf_[page] == countGen_) countOf_[page] = static_cast<std::uint32_t>(static_cast<std::int64_t>(countOf_[page]) + delta);
  }
  void countsForget(std::uint32_t page) { countGenOf_[page] = countGen_ - 1; }

  std::uint32_t positionImpl(const std::uint8_t* key, std::uint32_t recno) {
    std::uint64_t rank = 0;
    std::uint32_t p = root_;
    for (int depth = 0;; ++depth) {
      std::uint8_t* d = enter(p, depth, true);
      int n = cnt(d);
      if (n == 0) return 0;
      int j = bound(d, key, recno, false);
      bool leaf = isLeaf(d);
      for (int i = 0; i < j; ++i) rank += 1 + (leaf ? 0 : subtree(childPage(d, i), depth + 1));
      if (j < n && cmpKey(item(d, j), key, recno) == 0) {
        rank += 1 + (leaf ? 0 : subtree(childPage(d, j), depth + 1));
        return static_cast<std::uint32_t>(rank);
      }
      if (leaf) return 0;
      p = childPage(d, j);
    }
  }

  std::optional<NtxEntry> atPositionImpl(std::uint32_t pos) {
    if (pos == 0) return std::nullopt;
    std::uint64_t rest = pos;
    std::uint32_t p = root_;
    for (int depth = 0;; ++depth) {
      std::uint8_t* d = enter(p, depth, true);
      int n = cnt(d);
      if (n == 0) return std::nullopt;
      if (isLeaf(d)) {
        if (rest <= static_cast<std::uint64_t>(n)) return entryOf(item(d, static_cast<int>(rest - 1)));
        return std::nullopt;
      }
      bool down = false;
      for (int j = 0; j <= n; ++j) {
        std::uint32_t c = subtree(childPage(d, j), depth + 1);
        if (rest <= c) {
          p = childPage(d, j);
          down = true;
          break;
        }
        rest -= c;
        if (j < n) {
          if (rest == 1) return entryOf(item(d, j));
          rest -= 1;
        }
      }
      if (!down) return std::nullopt;
    }
  }

  // ---- changing -------------------------------------------------------------------------

  struct PathStep {
    std::uint32_t page;
    int idx;  // the slot / child index taken in this page
  };

  // The way down to the leaf of the last insertion or removal. Changes come in runs of
  // neighbouring keys (a person's day lines, say): while no page has joined or left the
  // tree since, the same pages lead to that leaf at the same places, and a key that falls
  // between two of its keys belongs there: no descent.
  struct Finger {
    std::uint64_t shape = 0;  // shapeGen_ when taken (0: none)
    int depth = 0;            // the leaf's level
    PathStep path[kMaxDepth + 2];
  };
  void remember(Finger& f, const PathStep* path, int depth) {
    f.shape = shapeGen_;
    f.depth = depth;
    std::copy(path, path + depth + 1, f.path);
  }
  // The key lies before the key that follows the finger's leaf in the tree: the separator
  // of the nearest page above it that has one to the right of the way down (none: the leaf
  // is the last of the tree).
  bool belowRightBound(const Finger& f, const std::uint8_t* key, std::uint32_t recno) {
    for (int k = f.depth - 1; k >= 0; --k) {
      const std::uint8_t* d = getPage(f.path[k].page, true);
      if (f.path[k].idx < cnt(d)) return cmpKey(item(d, f.path[k].idx), key, recno) > 0;
    }
    return true;
  }
  // The key lies after the key that comes before the finger's leaf in the tree: the
  // separator of the nearest page above it that has one to the left of the way down (none:
  // the leaf is the first of the tree).
  bool aboveLeftBound(const Finger& f, const std::uint8_t* key, std::uint32_t recno) {
    for (int k = f.depth - 1; k >= 0; --k) {
      const std::uint8_t* d = getPage(f.path[k].page, true);
      if (f.path[k].idx > 0) return cmpKey(item(d, f.path[k].idx - 1), key, recno) < 0;
    }
    return true;
  }
  // The finger's way down to slot j of its leaf into path; the leaf's level.
  int follow(const Finger& f, int j, PathStep* path) const {
    std::copy(f.path, f.path + f.depth, path);
    path[f.depth] = {f.path[f.depth].page, j};
    return f.depth;
  }
  // The finger's leaf, when it still stands where the finger says and holds keys.
  [[gnu::noinline]] std::uint8_t* fingerLeaf(Finger& f) {
    if (f.shape != shapeGen_ && !stillOnWay(f)) return nullptr;
    std::uint8_t* d = getPage(f.path[f.depth].page, true);
    return cnt(d) > 0 && isLeaf(d) ? d : nullptr;
  }
  // After pages joined or left the tree (elsewhere, mostly: the other finger's changes): the
  // finger's pages still lead from the root through the same child slots to its leaf, and
  // so are the way down to it. The finger then holds for the tree as it is.
  bool stillOnWay(Finger& f) {
    if (f.shape == 0 || f.path[0].page != root_) return false;
    for (int k = 0; k < f.depth; ++k) {
      if (f.path[k].page >= numPages_) return false;
      const std::uint8_t* d = getPage(f.path[k].page, true);
      if (isLeaf(d) || f.path[k].idx > cnt(d) || childPage(d, f.path[k].idx) != f.path[k + 1].page) return false;
    }
    if (f.path[f.depth].page >= numPages_) return false;
    f.shape = shapeGen_;
    return true;
  }

  // A fresh page (from the free list or at the end of the file), mapped and pinned.
  std::uint32_t newPage() {
    std::uint32_t p;
    if (free_ != 0) {
      p = free_;
      std::uint8_t* d = getPage(p, true);
      if (cnt(d) != 0 || p == root_) damaged("free page list points to a page in use");
      std::uint32_t nextOff = rd32(item(d, 0));
      if (nextOff % kPage != 0 || nextOff / kPage >= numPages_ || nextOff / kPage == p)
        damaged("free page list broken at offset " + hexOffset(static_cast<std::uint64_t>(p) * kPage));
      free_ = nextOff / kPage;
    } else {
      if (numPages_ >= 0xFFFFFFFFU / kPage) damaged("index file full");
      p = numPages_++;
      growSlotMap();
      int si = allocSlot();
      mapSlot(si, p);
    }
    countsForget(p);
    ++shapeGen_;
    return p;
  }

  void freePage(std::uint32_t p) {
    ++shapeGen_;
    std::uint8_t* d = getPage(p, true);
    buildPage(d, shape_, nullptr, 0, nullptr);
    wr32(item(d, 0), free_ * kPage);
    free_ = p;
    markDirtyPage(p);
    countsForget(p);
    headerDirty_ = true;
  }

  void setScratch(int at, const std::uint8_t* entry) {
    std::uint8_t* dst = scratch_.data() + static_cast<std::size_t>(at) * shape_.entrySize;
    std::memcpy(dst, entry, static_cast<std::size_t>(shape_.entrySize));
    scratchPtr_[at] = dst;
  }

  // Inserts entry (recno + key) at slot j; the child right of the new key is `right`,
  // the one left of it stays where it was. The page must have room.
  void insertItem(std::uint8_t* d, int j, const std::uint8_t* entry, std::uint32_t right) {
    const int n = cnt(d);
    std::uint8_t* offs = d + 2;
    std::uint16_t slot = rd16(offs + 2 * (n + 1));
    std::memmove(offs + 2 * (j + 1), offs + 2 * j, static_cast<std::size_t>(2 * (n + 1 - j)));
    wr16(offs + 2 * j, slot);
    std::uint8_t* it = d + slot;
    std::uint8_t* after = item(d, j + 1);
    wr32(it, rd32(after));
    std::memcpy(it + 4, entry, static_cast<std::size_t>(shape_.entrySize));
    wr32(after, right);
    wr16(d, static_cast<std::uint32_t>(n + 1));
  }

  // m entries (entry(0) first) after the last key of a page with room for them, entry(i)
  // with the child right(i) after it (a merge, a share, a leaf passing keys to the left):
  // the page as m insertItem calls at its end leave it (the new items take the free slots
  // in order, the first of them the child left of the page's last item).
  template <class Entry, class Right>
  void appendItems(std::uint8_t* d, int m, Entry entry, Right right) {
    if (m <= 0) return;
    const int n = cnt(d);
    std::uint8_t* offs = d + 2;
    const std::uint16_t last = rd16(offs + 2 * n);
    std::uint32_t child = rd32(d + last);
    const auto size = static_cast<std::size_t>(shape_.entrySize);
    for (int i = 0; i < m; ++i) {
      const std::uint16_t slot = rd16(offs + 2 * (n + 1 + i));
      wr16(offs + 2 * (n + i), slot);
      wr32(d + slot, child);
      std::memcpy(d + slot + 4, entry(i), size);
      child = right(i);
    }
    wr16(offs + 2 * (n + m), last);
    wr32(d + last, child);
    wr16(d, static_cast<std::uint32_t>(n + m));
  }
  // Removes the first k keys of a page, each with the child left of it: the page as k
  // removeItem calls at slot 0 leave it (the freed items zeroed, last freed first free).
  void removeFirstItems(std::uint8_t* d, int k) {
    if (k <= 0) return;
    const int n = cnt(d);
    std::uint8_t* offs = d + 2;
    std::uint8_t gone[2 * kPage / 4];
    std::memcpy(gone, offs, static_cast<std::size_t>(2 * k));
    std::memmove(offs, offs + 2 * k, static_cast<std::size_t>(2 * (n + 1 - k)));
    for (int p = 0; p < k; ++p) {
      std::memcpy(offs + 2 * (n - p), gone + 2 * p, 2);
      std::memset(d + rd16(gone + 2 * p), 0, static_cast<std::size_t>(shape_.itemSize));
    }
    wr16(d, static_cast<std::uint32_t>(n - k));
  }
  // m entries (entry(0) first) before the first key of a leaf with room for them: the page
  // as m insertItem calls at slot 0 of entry(m - 1) .. entry(0) leave it (entry(p) in the
  // free slot that call takes, the first of them with the child left of the page's first
  // item, which then leads nowhere).
  template <class Entry>
  void prependItems(std::uint8_t* d, int m, Entry entry) {
    if (m <= 0) return;
    const int n = cnt(d);
    std::uint8_t* offs = d + 2;
    std::uint16_t slots[kPage / 4];
    for (int p = 0; p < m; ++p) slots[p] = rd16(offs + 2 * (n + m - p));
    const std::uint32_t child = rd32(item(d, 0));
    std::memmove(offs + 2 * m, offs, static_cast<std::size_t>(2 * (n + 1)));
    wr32(d + rd16(offs + 2 * m), 0);
    const auto size = static_cast<std::size_t>(shape_.entrySize);
    for (int p = 0; p < m; ++p) {
      wr16(offs + 2 * p, slots[p]);
      wr32(d + slots[p], p == 0 ? child : 0);
      std::memcpy(d + slots[p] + 4, entry(p), size);
    }
    wr16(d, static_cast<std::uint32_t>(n + m));
  }

  // A full leaf with no room for the carried entry gives entries to a neighbour (same parent)
  // that has room, through the separator between them, instead of splitting. Keys arriving
  // in a row (appended records, records moving one after the other from one state to
  // another) come to a full leaf at their front again and again: split in halves, the half
  // behind the front would never get another key and stay half full, page after page, and
  // the changes of a batch would dirty twice the pages. So the leaf gives its keys behind
  // the place of the carried entry to its left neighbour, as many as it has room for, and
  // the front moves on through the leaf; failing that, those after the place go to the
  // right neighbour (the front then stays in room). A leaf left full by a merge would also
  // split again at the next insertion, and merge again at the next removal. Both pages stay
  // above the least count: the leaf keeps n + 1 - m of its n + 1 entries, m at most the
  // room of a neighbour that held the least count at least.
  //
  // Only for keys in a row (the leaf of the last insertion): a key that lands here and
  // there would have many keys moved at every insertion into a full leaf, for pages that
  // no front leaves behind; it passes one key to the right, as ever. And to the left only
  // where more than one key goes: a neighbour with the room of one key has mostly just lost
  // one (the records leave it for the leaf, one after the other), and passing one key back
  // and forth at every change would cost more than the split.
  // passLeft answers the carried entry's slot in the leaf (-1: no pass).
  int passLeft(const PathStep* path, int k) {
    const int j = path[k].idx, ci = path[k - 1].idx;
    if (ci == 0 || j < 2) return -1;  // no left neighbour, or nothing behind the place to give
    const std::uint32_t page = path[k].page, parent = path[k - 1].page;
    std::uint8_t* pd = getPage(parent, true);
    const std::uint32_t lp = childPage(pd, ci - 1);
    std::uint8_t* dl = getPage(lp, true);
    const int nl = cnt(dl);
    const int m = std::min(shape_.maxItems - nl, j);  // entries the neighbour takes, with the separator
    if (m < 2) return -1;
    std::uint8_t* d = getPage(page, true);
    // The separator goes down to the end of the neighbour, followed by the leaf's first
    // m - 1 keys; its key m - 1 goes up. All of them stand before the carried entry.
    std::uint8_t* sep = item(pd, ci - 1) + 4;
    appendItems(dl, m, [&](int i) { return i == 0 ? sep : item(d, i - 1) + 4; }, [](int) { return 0U; });
    std::memcpy(sep, item(d, m - 1) + 4, static_cast<std::size_t>(shape_.entrySize));
    removeFront(d, m);
    insertItem(d, j - m, carry_.data(), 0);
    markDirtyPage(page);
    markDirtyPage(lp);
    markDirtyPage(parent);
    countsForget(page);
    countsForget(lp);
    return j - m;
  }
  bool passRight(const PathStep* path, int k, bool many) {
    const std::uint32_t page = path[k].page, parent = path[k - 1].page;
    const int j = path[k].idx, ci = path[k - 1].idx;
    std::uint8_t* pd = getPage(parent, true);
    if (ci >= cnt(pd)) return false;  // the last child: no right neighbour
    const std::uint32_t rp = childPage(pd, ci + 1);
    std::uint8_t* dr = getPage(rp, true);
    const int nr = cnt(dr);
    if (nr >= shape_.maxItems) return false;
    std::uint8_t* d = getPage(page, true);
    const int n = cnt(d);
    // Of the n + 1 entries (the carried one in slot j), the last m - 1 go to the front of
    // the neighbour, before the separator that comes down; entry t = n + 1 - m goes up.
    // The carried entry goes itself where it is the last (m is then 1).
    const int m = many ? std::max(1, std::min(shape_.maxItems - nr, n - j)) : 1;
    const int t = n + 1 - m;
    auto entry = [&](int i) { return i < j ? item(d, i) + 4 : i == j ? carry_.data() : item(d, i - 1) + 4; };
    std::uint8_t* sep = item(pd, ci) + 4;
    prependItems(dr, m, [&](int p) { return p == m - 1 ? sep : entry(t + 1 + p); });
    std::memcpy(sep, entry(t), static_cast<std::size_t>(shape_.entrySize));
    // A leaf's slots past its count hold no key and lead to no child: dropping its last
    // keys is setting the count.
    if (j >= t) {
      dropTail(d, t);
    } else {
      dropTail(d, t - 1);
      insertItem(d, j, carry_.data(), 0);
    }
    markDirtyPage(page);
    markDirtyPage(rp);
    markDirtyPage(parent);
    countsForget(page);
    countsForget(rp);
    return true;
  }

  // Removes the first r keys of a leaf.
  void removeFront(std::uint8_t* d, int r) {
    const int n = cnt(d);
    std::uint8_t* offs = d + 2;
    std::uint8_t gone[2 * kPage / 4];
    std::memcpy(gone, offs, static_cast<std::size_t>(2 * r));
    std::memmove(offs, offs + 2 * r, static_cast<std::size_t>(2 * (n + 1 - r)));
    std::memcpy(offs + 2 * (n + 1 - r), gone, static_cast<std::size_t>(2 * r));
    wr16(d, static_cast<std::uint32_t>(n - r));
    clearSlots(d, n - r + 1, n);
  }

  // Removes the key in slot j together with the child left of it.
  void removeItem(std::uint8_t* d, int j) {
    const int n = cnt(d);
    std::uint8_t* offs = d + 2;
    std::uint16_t slot = rd16(offs + 2 * j);
    std::memmove(offs + 2 * j, offs + 2 * (j + 1), static_cast<std::size_t>(2 * (n - j)));
    wr16(offs + 2 * n, slot);
    wr16(d, static_cast<std::uint32_t>(n - 1));
    clearSlots(d, n, n);
  }

  // Cuts a page to its first `count` keys: the item after them keeps its child and becomes
  // the pointer item (no record, no key), the ones after that go unused, all zero.
  void dropTail(std::uint8_t* d, int count) {
    const int n = cnt(d);
    wr16(d, static_cast<std::uint32_t>(count));
    std::memset(item(d, count) + 4, 0, static_cast<std::size_t>(shape_.entrySize));
    clearSlots(d, count + 1, n);
  }
  // Zeroes the items of slots from..to (unused ones).
  void clearSlots(std::uint8_t* d, int from, int to) {
    for (int j = from; j <= to; ++j) std::memset(item(d, j), 0, static_cast<std::size_t>(shape_.itemSize));
  }

  // ---- moves gathered in private mode ---------------------------------------------------
  //
  // Records that change state one after the other (a charging run settling a person's day
  // lines) move their keys from a row of neighbouring entries to a row of keys that take
  // the very same places: the person's code with the blank state becomes the code with the
  // settled one, before the next person's code. One by one, each key leaves the front of
  // the row for its end, shifting the others or crossing into the next leaf; all at once,
  // each new key is written over the old one where it lies, and no page changes its count.
  // So in private mode (nothing else reads the file) the moves of an index that allows
  // equal keys are gathered, in the order they came, and put in before anything else
  // reads or changes the index: a row of them whose old keys stand one after the other in
  // the tree, with no other entry between the first new key and the first old one or
  // between the last old key and the last new one, is written over in place; any other is
  // moved key by key, as it came. An index whose moves mostly go elsewhere stops gathering
  // for the private stretch.
  const std::uint8_t* gatheredOld(std::size_t i) const {
    return gatheredKeys_.data() + 2 * i * static_cast<std::size_t>(shape_.keySize);
  }
  const std::uint8_t* gatheredNew(std::size_t i) const {
    return gatheredOld(i) + static_cast<std::size_t>(shape_.keySize);
  }
  // Pages one move may change at most in a tree of this height: a refill on every level,
  // a split on every level and a new root.
  [[gnu::noinline]] std::size_t pagesPerMove() {
    int h = 0;
    for (std::uint32_t p = root_;; ++h) {
      const std::uint8_t* d = enter(p, h, true);
      if (cnt(d) == 0 || isLeaf(d)) break;
      p = childPage(d, 0);
    }
    return static_cast<std::size_t>(5 * (h + 1) + 4);
  }
  bool gatherFull() const {
    return gathered_ == kGatherMax || dirtyList_.size() + (gathered_ + 1) * gatheredPagesEach_ + kPrivateReserve > privateRoom();
  }
  [[gnu::noinline]] bool gather(std::string_view from, std::string_view to, std::uint32_t recno) {
    if (!private_ || holdDepth_ > 0 || info_.unique || !writable_ || needReload_ || gatherFailed_) return false;
    if (singly_ >= kGatherTrial && singly_ > inPlace_ / 4) return false;
    if (gathered_ == 0) {
      ++opStamp_;
      gatheredPagesEach_ = pagesPerMove();
      if (gatheredKeys_.empty()) {
        gatheredKeys_.resize(2 * kGatherMax * static_cast<std::size_t>(shape_.keySize));
        gatheredRec_.resize(kGatherMax);
        spots_.resize(kGatherMax);
      }
    } else if (gatherFull()) {
      putGatheredNow(true);
      if (gatherFull()) putGatheredNow(false);
    }
    const auto ks = static_cast<std::size_t>(shape_.keySize);
    std::uint8_t* o = gatheredKeys_.data() + 2 * gathered_ * ks;
    const std::size_t nf = std::min(from.size(), ks), nt = std::min(to.size(), ks);
    copyBytes(o, reinterpret_cast<const std::uint8_t*>(from.data()), nf);
    if (nf < ks) std::memset(o + nf, ' ', ks - nf);
    copyBytes(o + ks, reinterpret_cast<const std::uint8_t*>(to.data()), nt);
    if (nt < ks) std::memset(o + ks + nt, ' ', ks - nt);
    gatheredRec_[gathered_++] = recno;
    gatherPending_ = true;
    return true;
  }
  // Puts the gathered moves in. A failure part-way fails this and every later operation
  // (the changes before it went with the cached pages) until the changes are discarded or
  // the file is closed: the owner's records then name keys the index lacks.
  // keepTail (gathering is full): a row at the end that cannot go in place yet, since the
  // next moves may go on with it (a person's lines cut short), stays gathered.
  void putGathered() {
    if (gatherPending_) [[unlikely]]
      putGatheredNow(false);
  }
  [[gnu::noinline]] void putGatheredNow(bool keepTail) {
    if (gatherFailed_) std::rethrow_exception(gatherFailed_);
    if (gathered_ == 0) return;
    ++opStamp_;
    const bool wasChanging = changing_;
    changing_ = true;
    std::size_t done = 0;
    try {
      done = putGatheredMoves(keepTail);
    } catch (...) {
      changing_ = wasChanging;
      dropCache();
      gatherFailed_ = std::current_exception();
      gatherPending_ = true;
      throw;
    }
    changing_ = wasChanging;
    if (done < gathered_) {
      std::memmove(gatheredKeys_.data(), gatheredOld(done), 2 * (gathered_ - done) * static_cast<std::size_t>(shape_.keySize));
      std::copy(gatheredRec_.begin() + static_cast<std::ptrdiff_t>(done),
                gatheredRec_.begin() + static_cast<std::ptrdiff_t>(gathered_), gatheredRec_.begin());
    }
    gathered_ -= done;
    gatherPending_ = gathered_ != 0;
  }
  // An in-order position in the tree: the entry at path[level] (level < 0: past the last).
  struct Cursor {
    PathStep path[kMaxDepth + 2];
    int level = -1;
  };
  // Past a page's last key: the separator above it.
  void settle(Cursor& c) {
    while (c.level >= 0 && c.path[c.level].idx >= cnt(getPage(c.path[c.level].page, true))) --c.level;
  }
  // The first entry at or after (key, recno).
  [[gnu::noinline]] void seekCursor(Cursor& c, const std::uint8_t* key, std::uint32_t recno) {
    std::uint32_t p = root_;
    for (int depth = 0;; ++depth) {
      const std::uint8_t* d = enter(p, depth, true);
      const int j = bound(d, key, recno, false);
      c.path[depth] = {p, j};
      c.level = depth;
      if (j < cnt(d) && sameItem(item(d, j), key, recno)) return;
      if (cnt(d) == 0 || isLeaf(d)) break;
      p = childPage(d, j);
    }
    settle(c);
  }
  // The entry after the cursor's (in a branch page: the first of the subtree right of it).
  [[gnu::noinline]] void advance(Cursor& c, const std::uint8_t* d) {
    int k = c.level;
    if (isLeaf(d)) {
      ++c.path[k].idx;
      return settle(c);
    }
    std::uint32_t p = childPage(d, ++c.path[k].idx);
    for (++k;; ++k) {
      const std::uint8_t* e = enter(p, k, true);
      c.path[k] = {p, 0};
      if (isLeaf(e)) break;
      p = childPage(e, 0);
    }
    c.level = k;
  }
  // The gathered moves in the order they came; answers how many went in (all but a tail
  // kept, see putGathered).
  [[gnu::noinline]] std::size_t putGatheredMoves(bool keepTail) {
    const auto ks = static_cast<std::size_t>(shape_.keySize);
    const std::size_t n = gathered_;
    Cursor c;
    for (std::size_t i = 0; i < n;) {
      ++opStamp_;  // (the pages of one row stay cached while it is written)
      const std::uint8_t* o = gatheredOld(i);
      const std::uint8_t* b = gatheredNew(i);
      // From the lower of the two keys: the old entry must come first.
      seekCursor(c, std::memcmp(b, o, ks) < 0 ? b : o, gatheredRec_[i]);
      // The row: old keys standing one after the other, new keys ascending. (Its pages
      // stay cached until it is written: where its entries lie stays good.)
      std::size_t j = i;
      const std::uint8_t* next = nullptr;  // the entry after the row's last (nullptr: none)
      if (c.level >= 0) {
        std::uint32_t page = c.path[c.level].page;
        std::uint8_t* d = getPage(page, true);
        std::uint8_t* e = item(d, c.path[c.level].idx);
        while (sameItem(e, gatheredOld(j), gatheredRec_[j])) {
          spots_[j++ - i] = {e, page};
          if (isLeaf(d) && c.path[c.level].idx + 1 < cnt(d)) {
            ++c.path[c.level].idx;
          } else {
            advance(c, d);
            if (c.level < 0) break;
            d = getPage(page = c.path[c.level].page, true);
          }
          e = item(d, c.path[c.level].idx);
          if (j == n || cmpKeys(gatheredNew(j - 1), gatheredRec_[j - 1], gatheredNew(j), gatheredRec_[j]) >= 0) {
            next = e;
            break;
          }
        }
        if (j > i && c.level >= 0) next = e;
      }
      if (j > i && (!next || cmpItem(next, gatheredNew(j - 1), gatheredRec_[j - 1]) > 0)) {
        std::uint32_t marked = 0;
        for (std::size_t k = i; k < j; ++k) {
          const Spot& s = spots_[k - i];
          copyBytes(s.item + 8, gatheredNew(k), ks);
          if (s.page != marked) markDirtyPage(marked = s.page);
        }
        inPlace_ += j - i;
        i = j;
        continue;
      }
      // Not in place: moves of distinct records whose new keys ascend (the records in
      // order, their new keys in that order too) take their old keys out one by one and put
      // the new ones in as a row, at one place where they all fall between the same two
      // entries. Taken out first and put in after, they leave the keys the moves one by one
      // leave, each record being in the row once.
      std::size_t r = i + 1;
      while (r < n && gatheredRec_[r] > gatheredRec_[r - 1] && std::memcmp(gatheredNew(r - 1), gatheredNew(r), ks) <= 0)
        ++r;
      if (keepTail && std::max(j, r) == n && i > 0) return i;
      if (r - i >= kRowLeast) {
        if (!takeRow(i, r)) {
          for (std::size_t k = i; k < r; ++k) {
            ++opStamp_;
            if (dirtyList_.size() + kPrivateMargin > privateRoom()) publish("move");
            removeImpl(gatheredOld(k), gatheredRec_[k]);
          }
        }
        (putRow(i, r) ? inPlace_ : singly_) += r - i;
        i = r;
        continue;
      }
      // Else the row's moves one by one, as they came.
      for (const std::size_t end = std::max(j, i + 1); i < end; ++i) {
        ++opStamp_;
        if (dirtyList_.size() + kPrivateMargin > privateRoom()) publish("move");
        moveImpl(gatheredOld(i), gatheredNew(i), gatheredRec_[i]);
        ++singly_;
      }
    }
    return n;
  }
  // The old keys of gathered moves i..j out as a row, where they stand one after the other
  // in the leaves below one branch page and the separators between them: a leaf that
  // keeps its least count without them loses them; else the entries its leaves keep
  // (with a neighbour's, where they would fill less than half a page) are spread evenly
  // over as few of those pages as hold them, each at least half full, the others leaving
  // the tree, and the branch page gets their separators in place of the old ones. Anywhere
  // else (a row under more than one branch page) answers false and changes nothing. A
  // branch page left below its least count is refilled as a removal refills it.
  [[gnu::noinline]] bool takeRow(std::size_t i, std::size_t j) {
    const int m = static_cast<int>(j - i);
    const int most = shape_.maxItems, least = shape_.minKeys;
    // (at most the leaves of the row, a neighbour, the page above and the root it may end)
    if (dirtyList_.size() + kPrivateMargin + static_cast<std::size_t>(m / std::max(least, 1) + 6) > privateRoom())
      publish("move");
    ++opStamp_;
    auto isOld = [&](const std::uint8_t* it, int e) {
      return sameItem(it, gatheredOld(i + static_cast<std::size_t>(e)), gatheredRec_[i + static_cast<std::size_t>(e)]);
    };
    const auto es = static_cast<std::size_t>(shape_.entrySize);
    auto room = [&](std::size_t entries) {
      if (rowPtr_.size() < entries) {
        rowBuf_.resize(entries * es);
        rowPtr_.resize(entries);
      }
    };
    PathStep path[kMaxDepth + 2];
    int depth = 0;
    bool inLeaf = false;
    for (std::uint32_t p = root_;; ++depth) {
      const std::uint8_t* d = enter(p, depth, true);
      const int n = cnt(d);
      const int at = boundItem(d, gatheredOld(i), gatheredRec_[i]);
      path[depth] = {p, at};
      if (at < n && isOld(item(d, at), 0)) {
        inLeaf = isLeaf(d);
        break;
      }
      if (n == 0 || isLeaf(d)) return false;
      p = childPage(d, at);
    }
    if (inLeaf) {
      // All of them in the leaf, which keeps its least count.
      std::uint8_t* dl = getPage(path[depth].page, true);
      const int nl = cnt(dl), a = path[depth].idx;
      if (a + m <= nl && (depth == 0 || nl - m >= least)) {
        for (int e = 1; e < m; ++e)
          if (!isOld(item(dl, a + e), e)) return false;
        room(static_cast<std::size_t>(nl));
        int kept = 0;
        for (int e = 0; e < nl; ++e)
          if (e < a || e >= a + m) {
            std::uint8_t* b = rowBuf_.data() + static_cast<std::size_t>(kept) * es;
            copyBytes(b, item(dl, e) + 4, es);
            rowPtr_[static_cast<std::size_t>(kept++)] = b;
          }
        buildPage(dl, shape_, rowPtr_.data(), kept, nullptr);
        markDirtyPage(path[depth].page);
        for (int k = 0; k <= depth; ++k) countsAdd(path[k].page, -m);
        return true;
      }
      if (depth == 0) return false;
    }
    // The branch page over the row's leaves; the row begins in its child c0, at slot a
    // (past its last key: at the separator after it).
    const int top = inLeaf ? depth - 1 : depth;
    const std::uint32_t pp = path[top].page;
    std::uint8_t* pd = getPage(pp, true);
    const int pn = cnt(pd), c0 = path[top].idx;
    std::uint32_t kids[kPage / 4];  // the pages of children lo..hi
    const auto child = [&](int c) { return getPage(childPage(pd, c), true); };
    if (!isLeaf(child(c0))) return false;
    const int a = inLeaf ? path[depth].idx : cnt(child(c0));
    int e = 0, c1 = c0, inLast = 0;
    {
      const std::uint8_t* dl = child(c0);
      for (; e < m && a + e < cnt(dl); ++e)
        if (!isOld(item(dl, a + e), e)) return false;
    }
    int keptCount = c1 == c0 ? cnt(child(c0)) - e : 0;
    while (e < m) {
      if (c1 >= pn || !isOld(item(pd, c1), e)) return false;
      ++e;
      ++c1;
      const std::uint8_t* dr = child(c1);
      const int nr = cnt(dr);
      for (inLast = 0; e < m && inLast < nr; ++inLast, ++e)
        if (!isOld(item(dr, inLast), e)) return false;
      keptCount = a + nr - inLast;
    }
    int lo = c0, hi = c1;
    if (keptCount < least) {
      if (hi < pn) ++hi;
      else if (lo > 0) --lo;
    }
    int total = 0;
    for (int c = lo; c <= hi; ++c) total += cnt(child(c)) + (c < hi ? 1 : 0);
    total -= m;
    const int pages = (total + 1 + most) / (most + 1);
    const int pnAfter = pn - (hi - lo) + pages - 1;
    if (pages == 1 && total < least && !(top == 0 && pnAfter == 0)) return false;
    if (top > 0 && pnAfter < 1) return false;
    // What the pages keep, in order.
    room(static_cast<std::size_t>((hi - lo + 1) * (most + 1)));
    int kept = 0, pos = 0, rowAt = -1;
    auto add = [&](const std::uint8_t* entry) {
      if (rowAt < 0 || pos < rowAt || pos >= rowAt + m) {
        std::uint8_t* b = rowBuf_.data() + static_cast<std::size_t>(kept) * es;
        copyBytes(b, entry, es);
        rowPtr_[static_cast<std::size_t>(kept++)] = b;
      }
      ++pos;
    };
    for (int c = lo; c <= hi; ++c) {
      kids[c - lo] = childPage(pd, c);
      const std::uint8_t* dc = child(c);
      if (c == c0) rowAt = pos + a;
      for (int k = 0; k < cnt(dc); ++k) add(item(dc, k) + 4);
      if (c < hi) add(item(pd, c) + 4);
    }
    for (int k = 0; k < top; ++k) countsAdd(path[k].page, -m);
    countsAdd(pp, -m);
    const int keys = kept - (pages - 1), each = keys / pages, more = keys % pages;
    const std::uint8_t* seps[kPage / 4];
    int from = 0;
    for (int t = 0; t < pages; ++t) {
      const int c = each + (t < more ? 1 : 0);
      buildPage(getPage(kids[t], true), shape_, rowPtr_.data() + from, c, nullptr);
      markDirtyPage(kids[t]);
      countsForget(kids[t]);
      from += c;
      if (t + 1 < pages) seps[t] = rowPtr_[static_cast<std::size_t>(from++)];
    }
    // The branch page: the new separators over the first old ones, the others out, each
    // with the page right of it.
    pd = getPage(pp, true);
    for (int t = 0; t + 1 < pages; ++t) copyBytes(item(pd, lo + t) + 4, seps[t], es);
    for (int t = pages; t <= hi - lo; ++t) {
      wr32(item(pd, lo + pages), kids[pages - 1] * kPage);
      removeItem(pd, lo + pages - 1);
    }
    markDirtyPage(pp);
    const int pc = cnt(pd);
    for (int t = pages; t <= hi - lo; ++t) freePage(kids[t]);
    if (top == 0 && pc == 0) {
      root_ = kids[0];
      freePage(pp);
      headerDirty_ = true;
    } else if (top > 0 && pc < least) {
      refill(path, top);
    }
    return true;
  }

  // The new keys of gathered moves i..j (their entries ascending, none in the tree) as a
  // row: where they all fall between the same two entries of the tree, into that leaf at
  // once, which splits into as many pages as hold them (spread evenly, each at least half
  // full) with their separators into the page above; where they do not, or that page has
  // no room for the separators, one by one (answers false).
  [[gnu::noinline]] bool putRow(std::size_t i, std::size_t j) {
    const int m = static_cast<int>(j - i);
    const int most = shape_.maxItems;
    // (at most the pages of a split leaf, the page above and a new root change)
    if (dirtyList_.size() + kPrivateMargin + static_cast<std::size_t>((most + m) / most + 2) > privateRoom()) publish("move");
    ++opStamp_;
    PathStep path[kMaxDepth + 2];
    const std::uint8_t* first = gatheredNew(i);
    const std::uint8_t* last = gatheredNew(j - 1);
    const std::uint32_t firstRec = gatheredRec_[i], lastRec = gatheredRec_[j - 1];
    int depth = 0;
    bool fits = true;
    for (std::uint32_t p = root_;; ++depth) {
      const std::uint8_t* d = enter(p, depth, true);
      const int n = cnt(d);
      const int at = boundItem(d, first, firstRec);
      path[depth] = {p, at};
      // An entry of the tree among them: not between the same two.
      if (at < n && cmpItem(item(d, at), last, lastRec) <= 0) fits = false;
      if (!fits || n == 0 || isLeaf(d)) break;
      p = childPage(d, at);
    }
    const std::uint32_t leafPage = path[depth].page;
    std::uint8_t* d = getPage(leafPage, true);
    const int n = cnt(d), at = path[depth].idx;
    const int total = n + m;
    const int pages = (total + 1 + most) / (most + 1);  // the fewest that hold them with pages - 1 separators
    if (fits && pages > 1)
      fits = pages - 1 <= most && (depth == 0 || cnt(getPage(path[depth - 1].page, true)) + pages - 1 <= most);
    if (!fits) {
      for (std::size_t k = i; k < j; ++k) {
        ++opStamp_;
        if (dirtyList_.size() + kPrivateMargin > privateRoom()) publish("move");
        insertImpl(gatheredNew(k), gatheredRec_[k]);
      }
      return false;
    }
    // The leaf's entries and the row's in order, aside: the pages are built again over them.
    const auto es = static_cast<std::size_t>(shape_.entrySize);
    const auto ks = static_cast<std::size_t>(shape_.keySize);
    if (rowBuf_.size() < static_cast<std::size_t>(total) * es) {
      rowBuf_.resize(static_cast<std::size_t>(most + kGatherMax) * es);
      rowPtr_.resize(static_cast<std::size_t>(most + kGatherMax));
    }
    std::uint8_t* b = rowBuf_.data();
    for (int e = 0; e < at; ++e, b += es) copyBytes(b, item(d, e) + 4, es);
    for (std::size_t k = i; k < j; ++k, b += es) {
      wr32(b, gatheredRec_[k]);
      copyBytes(b + 4, gatheredNew(k), ks);
    }
    for (int e = at; e < n; ++e, b += es) copyBytes(b, item(d, e) + 4, es);
    for (int e = 0; e < total; ++e) rowPtr_[static_cast<std::size_t>(e)] = rowBuf_.data() + static_cast<std::size_t>(e) * es;
    for (int k = 0; k < depth; ++k) countsAdd(path[k].page, m);
    if (pages == 1) {
      buildPage(d, shape_, rowPtr_.data(), total, nullptr);
      markDirtyPage(leafPage);
      countsAdd(leafPage, m);
      return true;
    }
    std::uint32_t kids[kPage / 4];
    kids[0] = leafPage;
    for (int t = 1; t < pages; ++t) kids[t] = newPage();
    const int keys = total - (pages - 1), each = keys / pages, more = keys % pages;
    const std::uint8_t* seps[kPage / 4];
    int from = 0;
    for (int t = 0; t < pages; ++t) {
      const int c = each + (t < more ? 1 : 0);
      buildPage(getPage(kids[t], true), shape_, rowPtr_.data() + from, c, nullptr);
      markDirtyPage(kids[t]);
      countsForget(kids[t]);
      from += c;
      if (t + 1 < pages) seps[t] = rowPtr_[static_cast<std::size_t>(from++)];
    }
    if (depth == 0) {
      // The leaf was the root: a new root over its pages.
      const std::uint32_t r = newPage();
      for (int t = 0; t < pages; ++t) kids[t] *= kPage;
      buildPage(getPage(r, true), shape_, seps, pages - 1, kids);
      markDirtyPage(r);
      root_ = r;
      headerDirty_ = true;
      return true;
    }
    const std::uint32_t parent = path[depth - 1].page;
    std::uint8_t* pd = getPage(parent, true);
    for (int t = 0; t + 1 < pages; ++t) insertItem(pd, path[depth - 1].idx + t, seps[t], kids[t + 1] * kPage);
    markDirtyPage(parent);
    return true;
  }

  // cmpKey for the gathered moves, by memcmp (the same order: bytes unsigned), so that
  // the compares of the paths of every change and step stay inlined where they are
  int cmpItem(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const {
    return cmpKeys(it + 8, rd32(it + 4), key, recno);
  }
  // bound(d, key, recno, false) by cmpItem.
  int boundItem(const std::uint8_t* d, const std::uint8_t* key, std::uint32_t recno) const {
    int lo = 0, hi = cnt(d);
    while (lo < hi) {
      const int mid = (lo + hi) >> 1;
      if (cmpItem(item(d, mid), key, recno) < 0) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  // cmpItem(it, key, recno) == 0, without the order: the record number first, which tells
  // most entries apart, then the key's bytes as whole words (no call, no byte order).
  bool sameItem(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const {
    return rd32(it + 4) == recno && sameBytes(reinterpret_cast<const char*>(it + 8), reinterpret_cast<const char*>(key),
                                              static_cast<std::size_t>(shape_.keySize));
  }
  int cmpKeys(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b, std::uint32_t rb) const {
    if (const int c = std::memcmp(a, b, static_cast<std::size_t>(shape_.keySize))) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
  }

  // A record's key from a to b (an index that allows equal keys): removeImpl(a), then
  // insertImpl(b), with the same pages, bytes and fingers after it. Where a lies in the leaf
  // of the last removal and that leaf keeps its least count without it, the removal
  // refills no page; where b then belongs in the same leaf, the insertion finds room there
  // too, and the two come down to the leaf's slot table turning between the two places,
  // the new key written over the old in the item the removal frees and the insertion takes.
  // The run settling a person's day lines moves each line's key that way in the index by
  // person and state, its keys beside one another.
  void moveImpl(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t recno) {
    std::uint8_t* d = fingerLeaf(removed_);
    const int depth = removed_.depth;
    int i = d ? removed_.path[depth].idx : -1;  // a removal in a run takes the slot of the one before
    if (d && (i >= cnt(d) || cmpKey(item(d, i), a, recno) != 0)) {
      i = boundNear(d, a, recno, i);
      if (i >= cnt(d) || cmpKey(item(d, i), a, recno) != 0) d = nullptr;
    }
    if (!d || !leafKeepsLeast(d, depth)) {
      removeImpl(a, recno);
      insertImpl(b, recno);
      return;
    }
    removed_.path[depth].idx = i;
    const int n = cnt(d);
    // q: b's slot once a is out (-1: not in this leaf).
    int q = -1;
    const Finger& in = inserted_;
    if ((i == 0 || cmpKey(item(d, i - 1), b, recno) < 0) && (i == n - 1 || cmpKey(item(d, i + 1), b, recno) > 0)) {
      q = i;
    } else {
      int p = -1;
      // A run of insertions lands after the one before; elsewhere only a key between the
      // leaf's first and last is searched for.
      if (in.shape == shapeGen_ && in.depth == depth && in.path[depth].page == removed_.path[depth].page)
        p = boundNear(d, b, recno, in.path[depth].idx + 1);
      else if (cmpKey(item(d, 0), b, recno) < 0 && cmpKey(item(d, n - 1), b, recno) > 0)
        p = bound(d, b, recno, false);
      if (p >= 0 && (p == n || cmpKey(item(d, p), b, recno) != 0)) q = p > i ? p - 1 : p;
    }
    // At either end of the leaf the key may belong to the neighbour.
    if (q == 0 && depth > 0 && !aboveLeftBound(removed_, b, recno)) q = -1;
    if (q == n - 1 && depth > 0 && !belowRightBound(removed_, b, recno)) q = -1;
    if (q < 0) {
      removeFromFingerLeaf(i);
      insertImpl(b, recno);
      return;
    }
    std::uint8_t* offs = d + 2;
    const std::uint16_t slot = rd16(offs + 2 * i);
    if (q < i) std::memmove(offs + 2 * (q + 1), offs + 2 * q, static_cast<std::size_t>(2 * (i - q)));
    else if (q > i) std::memmove(offs + 2 * i, offs + 2 * (i + 1), static_cast<std::size_t>(2 * (q - i)));
    wr16(offs + 2 * q, slot);
    std::memcpy(d + slot + 8, b, static_cast<std::size_t>(shape_.keySize));
    markDirtyPage(removed_.path[depth].page);
    remember(inserted_, removed_.path, depth);
    inserted_.path[depth].idx = q;
  }

  void insertImpl(const std::uint8_t* key, std::uint32_t recno) {
    PathStep path[kMaxDepth + 2];
    int depth = 0;
    std::uint8_t* leaf = fingerLeaf(inserted_);
    const int lj = leaf ? boundNear(leaf, key, recno, inserted_.path[inserted_.depth].idx + 1) : 0;
    bool inRow = true;  // in the leaf of the last insertion: keys arriving in a row
    if (lj > 0 && (lj < cnt(leaf) || belowRightBound(inserted_, key, recno))) {
      // Between two keys of the leaf, or after its last and before the next key of the
      // tree above it: its place is there.
      // (past the last key the slot holds no key, whatever its bytes)
      if (lj < cnt(leaf) && cmpKey(item(leaf, lj), key, recno) == 0) return;  // present already
      inserted_.path[inserted_.depth].idx = lj;
      if (cnt(leaf) < shape_.maxItems) {
        // Room in the leaf: nothing climbs, and the way down stays as the finger holds it.
        wr32(carry_.data(), recno);
        std::memcpy(carry_.data() + 4, key, static_cast<std::size_t>(shape_.keySize));
        insertItem(leaf, lj, carry_.data(), 0);
        markDirtyPage(inserted_.path[inserted_.depth].page);
        for (int i = 0; i <= inserted_.depth; ++i) countsAdd(inserted_.path[i].page, 1);
        return;
      }
      depth = follow(inserted_, lj, path);
    } else {
      std::uint32_t p = root_;
      for (;; ++depth) {
        std::uint8_t* d = enter(p, depth, true);
        int j = bound(d, key, recno, false);
        if (j < cnt(d) && cmpKey(item(d, j), key, recno) == 0) return;  // present already
        path[depth] = {p, j};
        if (cnt(d) == 0 || isLeaf(d)) break;
        p = childPage(d, j);
      }
      inRow = leaf && path[depth].page == inserted_.path[inserted_.depth].page;
      remember(inserted_, path, depth);
    }
    // The entry to place, climbing while pages split.
    wr32(carry_.data(), recno);
    std::memcpy(carry_.data() + 4, key, static_cast<std::size_t>(shape_.keySize));
    std::uint32_t right = 0;
    const std::uint32_t leafPage = path[depth].page;
    const int leafAt = path[depth].idx;
    std::uint32_t leafRight = 0;  // the page split from the leaf, if it split
    int k = depth;
    for (; k >= 0; --k) {
      const std::uint32_t page = path[k].page;
      const int j = path[k].idx;
      std::uint8_t* d = getPage(page, true);
      const int n = cnt(d);
      if (n < shape_.maxItems) {
        insertItem(d, j, carry_.data(), right * kPage);
        markDirtyPage(page);
        break;
      }
      if (k > 0 && isLeaf(d)) {
        if (const int at = inRow ? passLeft(path, k) : -1; at >= 0) {
          inserted_.path[k].idx = at;  // the next key of a run comes after it
          break;
        }
        if (passRight(path, k, inRow)) break;
      }
      // Split: n + 1 keys (the carried one in slot j, its right child after it), the middle
      // one climbs. The new page takes the upper half from where the entries lie; the lower
      // half and the middle key are copied aside first, since the page is built again over
      // its own items.
      const int total = n + 1;
      const int l = shape_.maxItems / 2;
      std::uint32_t q = newPage();
      std::uint8_t* dq = getPage(q, true);
      d = getPage(page, true);
      auto entryAt = [&](int e) -> const std::uint8_t* {
        return e < j ? item(d, e) + 4 : e == j ? carry_.data() : item(d, e - 1) + 4;
      };
      for (int e = 0; e <= total; ++e)
        scratchKids_[e] = e <= j ? rd32(item(d, e)) : e == j + 1 ? right * kPage : rd32(item(d, e - 1));
      for (int e = l + 1; e < total; ++e) scratchPtr_[e] = entryAt(e);
      buildPage(dq, shape_, scratchPtr_.data() + l + 1, total - l - 1, scratchKids_.data() + l + 1);
      for (int e = 0; e <= l; ++e) setScratch(e, entryAt(e));
      buildPage(d, shape_, scratchPtr_.data(), l, scratchKids_.data());
      std::memcpy(carry_.data(), scratchPtr_[l], static_cast<std::size_t>(shape_.entrySize));
      right = q;
      if (k == depth) leafRight = q;
      markDirtyPage(page);
      markDirtyPage(q);
      countsForget(page);
      countsForget(q);
      path[k].page = 0;  // split: its count is unknown now
    }
    // A leaf that split under a page that took the middle key leaves the finger on the half
    // the key went to: the next key of a run (the next appended record's, the next line's)
    // lands beside it without a descent. A leaf that was the root has no such page: the new
    // root comes below, and the next change finds its way down again.
    if (leafRight != 0 && depth > 0 && k == depth - 1 && leafAt != shape_.maxItems / 2) {
      std::copy(path, path + depth, inserted_.path);
      inserted_.depth = depth;
      inserted_.shape = shapeGen_;
      if (leafAt < shape_.maxItems / 2) {
        inserted_.path[depth] = {leafPage, leafAt};
      } else {
        ++inserted_.path[depth - 1].idx;
        inserted_.path[depth] = {leafRight, leafAt - shape_.maxItems / 2 - 1};
      }
    }
    if (k < 0) {
      // The root split: a new root above it.
      std::uint32_t r = newPage();
      std::uint8_t* dr = getPage(r, true);
      const std::uint8_t* e[1] = {carry_.data()};
      std::uint32_t kids[2] = {root_ * kPage, right * kPage};
      buildPage(dr, shape_, e, 1, kids);
      markDirtyPage(r);
      root_ = r;
      headerDirty_ = true;
    }
    for (int i = 0; i <= depth; ++i)
      if (path[i].page) countsAdd(path[i].page, 1);
  }

  // A leaf that one removal leaves above the least count (or the root): no page to refill.
  bool leafKeepsLeast(const std::uint8_t* d, int depth) const { return depth == 0 || cnt(d) > shape_.minKeys; }
  // The removal of slot j of the finger's leaf, which keeps its least count: the tree keeps
  // its shape and the way down.
  void removeFromFingerLeaf(int j) {
    const int depth = removed_.depth;
    removeItem(getPage(removed_.path[depth].page, true), j);
    markDirtyPage(removed_.path[depth].page);
    for (int i = 0; i <= depth; ++i) countsAdd(removed_.path[i].page, -1);
  }

  void removeImpl(const std::uint8_t* key, std::uint32_t recno) {
    PathStep path[2 * kMaxDepth + 4];
    int depth = 0;
    int found = -1;
    std::uint8_t* leaf = fingerLeaf(removed_);
    const int lj = leaf ? boundNear(leaf, key, recno, removed_.path[removed_.depth].idx) : 0;
    if (leaf && lj < cnt(leaf) && cmpKey(item(leaf, lj), key, recno) == 0) {
      // In the leaf of the last removal.
      removed_.path[removed_.depth].idx = lj;
      if (leafKeepsLeast(leaf, removed_.depth)) return removeFromFingerLeaf(lj);
      depth = found = follow(removed_, lj, path);
    } else {
      std::uint32_t p = root_;
      for (;; ++depth) {
        std::uint8_t* d = enter(p, depth, true);
        const int n = cnt(d);
        if (n == 0) return;  // empty
        int j = bound(d, key, recno, false);
        path[depth] = {p, j};
        if (j < n && cmpKey(item(d, j), key, recno) == 0) {
          found = depth;
          break;
        }
        if (isLeaf(d)) return;  // absent
        p = childPage(d, j);
      }
      if (isLeaf(getPage(path[found].page, true))) remember(removed_, path, found);
    }
    std::uint8_t* fdp = getPage(path[found].page, true);
    const int fj = path[found].idx;
    if (isLeaf(fdp)) {
      removeItem(fdp, fj);
      markDirtyPage(path[found].page);
    } else {
      // Replace by the predecessor: the last key of the rightmost leaf of the left subtree.
      // (a branch key changes; the tree keeps its shape)
      std::uint32_t p = childPage(fdp, fj);
      for (++depth;; ++depth) {
        std::uint8_t* d = enter(p, depth, true);
        const int n = cnt(d);
        path[depth] = {p, n};
        if (isLeaf(d)) break;
        p = childPage(d, n);
      }
      std::uint8_t* ld = getPage(path[depth].page, true);
      const int ln = cnt(ld);
      std::memcpy(item(fdp, fj) + 4, item(ld, ln - 1) + 4, static_cast<std::size_t>(shape_.entrySize));
      dropTail(ld, ln - 1);  // the last key's slot becomes the (null) rightmost child
      path[depth].idx = ln - 1;
      markDirtyPage(path[found].page);
      markDirtyPage(path[depth].page);
    }
    for (int i = 0; i <= depth; ++i) countsAdd(path[i].page, -1);
    if (depth > 0 && cnt(getPage(path[depth].page, true)) < shape_.minKeys) refill(path, depth);
  }

  // Refills the pages on the way down to path[depth] that fell below the least count, from
  // there upwards, and ends a root left without keys.
  [[gnu::noinline]] void refill(const PathStep* path, int depth) {
    // Refill pages that fell below the minimum, from the leaf upwards.
    for (int k = depth; k > 0; --k) {
      std::uint8_t* d = getPage(path[k].page, true);
      if (cnt(d) >= shape_.minKeys) break;
      const std::uint32_t parent = path[k - 1].page;
      std::uint8_t* pd = getPage(parent, true);
      const int pn = cnt(pd);
      const int ci = path[k - 1].idx;
      if (pn == 0) damaged("empty branch page");
      int s = ci < pn ? ci : ci - 1;  // the separator between left and right
      // Merging with the right neighbour would fill a page, which the next insertion there
      // splits again (keys moving from one page to the next, records changing state one
      // after the other, would merge and split at every change): a left neighbour with
      // keys to spare shares them instead.
      if (ci > 0 && ci < pn && cnt(d) + 1 + cnt(getPage(childPage(pd, ci + 1), true)) == shape_.maxItems &&
          cnt(getPage(childPage(pd, ci - 1), true)) > shape_.minKeys)
        s = ci - 1;
      const std::uint32_t left = childPage(pd, s), right = childPage(pd, s + 1);
      std::uint8_t* dl = getPage(left, true);
      std::uint8_t* dr = getPage(right, true);
      const int nl = cnt(dl), nr = cnt(dr);
      const int total = nl + 1 + nr;
      // The entries move one by one between the two pages, through the separator: a few
      // of them, where building both pages again would copy all.
      if (total <= shape_.maxItems) {
        // Merge right into left; the separator comes down.
        appendItems(
            dl, nr + 1, [&](int i) { return i == 0 ? item(pd, s) + 4 : item(dr, i - 1) + 4; },
            [&](int i) { return rd32(item(dr, i)); });
        wr32(item(pd, s + 1), left * kPage);
        removeItem(pd, s);
        markDirtyPage(left);
        markDirtyPage(parent);
        countsForget(left);
        freePage(right);
        continue;
      }
      // Share evenly; the middle entry becomes the separator (the tree keeps its shape).
      const int l = (total - 1) / 2;
      const auto size = static_cast<std::size_t>(shape_.entrySize);
      if (nl < l) {
        // The separator and the first right keys go to the end of left; the next right key
        // goes up.
        const int k = l - nl;
        appendItems(
            dl, k, [&](int i) { return i == 0 ? item(pd, s) + 4 : item(dr, i - 1) + 4; },
            [&](int i) { return rd32(item(dr, i)); });
        std::memcpy(item(pd, s) + 4, item(dr, k - 1) + 4, size);
        removeFirstItems(dr, k);
      } else if (nl > l) {
        // The separator and the last left keys go to the front of right, each with the child
        // left of it; left key l goes up, and left ends with its child.
        for (int j = nl; j > l; --j) {
          insertItem(dr, 0, j == nl ? item(pd, s) + 4 : item(dl, j) + 4, rd32(item(dr, 0)));
          wr32(item(dr, 0), rd32(item(dl, j)));
        }
        std::memcpy(item(pd, s) + 4, item(dl, l) + 4, size);
        dropTail(dl, l);
      }
      markDirtyPage(left);
      markDirtyPage(right);
      markDirtyPage(parent);
      countsForget(left);
      countsForget(right);
      break;
    }
    std::uint8_t* rd = getPage(root_, true);
    if (cnt(rd) == 0 && !isLeaf(rd)) {
      std::uint32_t old = root_;
      root_ = childPage(rd, 0);
      freePage(old);
      headerDirty_ = true;
    }
  }

  // ---- state ----------------------------------------------------------------------------

  std::string path_;
  int fd_ = -1;
  bool writable_ = true;
  bool shared_ = true;
  sys::io::SyncDue syncDue_;  // written since the open or the last sync that got through
  HoldRegistry::Id id_;
  NtxHeaderInfo info_;
  Shape shape_;
  std::uint8_t header_[kPage] = {};
  std::uint32_t root_ = 0;
  std::uint32_t free_ = 0;
  std::uint32_t counter_ = 0;
  std::uint32_t numPages_ = 0;
  bool headerDirty_ = false;
  bool needReload_ = false;
  bool gatherPending_ = false;  // moves gathered (private mode), or a failure putting them in kept
  bool changing_ = false;  // a change (insert, remove, clear) is running
  bool unlockedRead_ = false;  // a read without the lock is running: a page not cached takes it
  bool lockedMidRead_ = false;  // that read holds the read lock since
  int holdDepth_ = 0;
  bool holdWrite_ = false;
  bool private_ = false;
  bool longPrivate_ = false;  // setPrivateRoom(true) in this private stretch

  struct FreeChunk {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::vector<std::unique_ptr<std::uint8_t, FreeChunk>> chunks_;
  std::vector<std::size_t> chunkFirst_;  // the slot of each chunk's first page
  std::uint8_t* chunkNext_ = nullptr;
  std::size_t chunkFree_ = 0;
  std::vector<Slot> slots_;
  std::size_t cacheLimit_ = kMaxCacheSlots;  // slots the cache may use now while it may grow
  std::size_t grown_ = 0;  // slots past kMaxCacheSlots, counted in g_cacheGrowth
  std::vector<std::int32_t> slotOf_;  // page number -> slot, -1 when not cached
  std::vector<std::uint32_t> evictedAt_;  // page number -> evictions_ when it left the cache (0: never)
  std::uint32_t evictions_ = 0;
  std::vector<int> dirtyList_;
  std::size_t hand_ = 0;
  std::uint32_t opStamp_ = 1;
  std::array<ReadStream, 4> streams_;
  std::size_t streamHand_ = 0;

  std::vector<std::uint32_t> countOf_;     // subtree entry counts per page
  std::vector<std::uint32_t> countGenOf_;  // valid when == countGen_
  std::uint32_t countGen_ = 1;
  // Changed whenever a page joins or leaves the tree (a branch page's children move), or
  // the cached pages are forgotten: a finger's way down is good while it stays the same.
  std::uint64_t shapeGen_ = 1;
  Finger inserted_, removed_;
  // Moves gathered in private mode (see gather): each one's old and new key, its record.
  std::vector<std::uint8_t> gatheredKeys_;
  std::vector<std::uint32_t> gatheredRec_;
  struct Spot {
    std::uint8_t* item;
    std::uint32_t page;
  };
  std::vector<Spot> spots_;  // where a row's old keys lie
  std::vector<std::uint8_t> rowBuf_;  // a row's leaf entries and new ones, in order (see putRow)
  std::vector<const std::uint8_t*> rowPtr_;
  std::size_t gathered_ = 0;
  std::size_t gatheredPagesEach_ = 0;
  std::size_t singly_ = 0, inPlace_ = 0;  // gathered moves put in key by key, and in place or as rows
  std::exception_ptr gatherFailed_;

  // Where the entry the last next/prev answered stands, good while shapeGen_ stays
  // walkShape_ (0: none): see walkOn. The way down to it, a page and the child taken at
  // each level above walkLevel_, the page and slot of the entry at walkLevel_.
  std::uint64_t walkShape_ = 0;
  PathStep walkPath_[kMaxDepth + 2];
  int walkLevel_ = 0;

  std::string keyBuf_;
  std::string movedKey_;  // move's new key, padded, while keyBuf_ may hold the old one
  std::string bestKey_;
  std::vector<std::uint8_t> carry_;
  std::vector<std::uint8_t> scratch_;
  std::vector<const std::uint8_t*> scratchPtr_;
  std::vector<std::uint32_t> scratchKids_;

  friend class Op;
};

// ---- bulk build ---------------------------------------------------------------------------

// Writes the pages of a tree over n sorted entries, handed out one after the other by
// `next` (each valid until the next call), from page 1 on, level by level from the leaves
// up, through a small buffer: a large build needs no image of the whole file in memory,
// only the keys passed up from the leaves. Every level is spread evenly over as few pages
// as hold it. Returns the number of pages written and the root page; false when a write
// failed (errno tells why).
template <class Next>
bool writeTree(int fd, const std::string& path, const Shape& s, std::size_t n, Next next, std::uint32_t& pages,
               std::uint32_t& rootPage) {
  constexpr std::size_t kBufPages = 64;
  const std::size_t M = static_cast<std::size_t>(s.maxItems);
  const std::size_t es = static_cast<std::size_t>(s.entrySize);
  std::vector<std::uint8_t> buf(kBufPages * kPage);
  std::uint32_t nextPage = 1, bufFirst = 1;
  std::size_t inBuf = 0;
  auto spill = [&]() {
    if (inBuf == 0) return true;
    bool ok = writeFull(fd, buf.data(), inBuf * kPage, static_cast<std::uint64_t>(bufFirst) * kPage, path);
    bufFirst += static_cast<std::uint32_t>(inBuf);
    inBuf = 0;
    return ok;
  };
  bool ok = true;
  auto addPage = [&](const std::uint8_t* const* e, int count, const std::uint32_t* k) {
    if (inBuf == kBufPages) ok = spill() && ok;
    buildPage(buf.data() + inBuf * kPage, s, e, count, k);
    ++inBuf;
    return nextPage++;
  };
  // The entries of the level being paged: the streamed entries at first (copied a page at
  // a time into `leaf`), then the separators each level passes up (with the pages to
  // their left and right as children), copied into `level`.
  std::vector<std::uint8_t> leaf(M * es), level, upper;
  std::vector<const std::uint8_t*> page(M + 1);
  std::vector<std::uint32_t> kids, upperKids;
  bool leaves = true;
  // Entry j of the page being filled, whose first entry is entry i of the level.
  auto at = [&](std::size_t i, std::size_t j) -> const std::uint8_t* {
    if (!leaves) return level.data() + i * es;
    std::memcpy(leaf.data() + j * es, next(), es);
    return leaf.data() + j * es;
  };
  for (int guard = 0; guard < 64; ++guard) {
    const std::size_t count = leaves ? n : level.size() / es;
    if (count <= M) {
      for (std::size_t j = 0; j < count; ++j) page[j] = at(j, j);
      rootPage = addPage(page.data(), static_cast<int>(count), kids.empty() ? nullptr : kids.data());
      break;
    }
    const std::size_t pagesHere = (count + 1 + M) / (M + 1);  // ceil((count + 1) / (M + 1))
    const std::size_t inPages = count - (pagesHere - 1);
    const std::size_t per = inPages / pagesHere, extra = inPages % pagesHere;
    upper.clear();
    upper.reserve((pagesHere - 1) * es);
    upperKids.clear();
    std::size_t pos = 0, kidPos = 0;
    for (std::size_t i = 0; i < pagesHere; ++i) {
      const std::size_t c = per + (i < extra ? 1 : 0);
      for (std::size_t j = 0; j < c; ++j) page[j] = at(pos + j, j);
      std::uint32_t pg = addPage(page.data(), static_cast<int>(c), kids.empty() ? nullptr : kids.data() + kidPos);
      upperKids.push_back(pg * kPage);
      pos += c;
      kidPos += c + 1;
      if (i + 1 < pagesHere) {
        const std::uint8_t* sep = at(pos++, 0);
        upper.insert(upper.end(), sep, sep + es);
      }
    }
    level.swap(upper);
    kids.swap(upperKids);
    leaves = false;
  }
  ok = spill() && ok;
  pages = nextPage;
  return ok;
}

// Writes a fresh index file over n sorted entries handed out by `next` (see writeTree),
// under the file's write lock, continuing an old file's update counter so that its other
// openers see the change, and opens it.
template <class Next>
std::unique_ptr<NtxFile> writeIndexFile(const std::string& path, const NtxHeaderInfo& info, const Shape& s,
                                        std::size_t n, Next next, bool shared) {
  const char* op = "create";
  int fd = -1;
  if (const int err = sys::io::createFile(path, O_RDWR | O_CREAT, 0666, fd))
    fail(path, kGenCreate, osCodeOf(err), std::string("cannot create the index file: ") + std::strerror(err), op);
  auto closeAndFail = [&](int gen, const std::string& what) {
    int err = errno;
    ofdUnlock(fd, kOpenLock, 1);
    ::close(fd);
    fail(path, gen, osCodeOf(err), what, op);
  };
  if (holdRegistry().conflicts(fileId(fd), true)) {
    ::close(fd);
    fail(path, kGenCreate, os::LockViolation, "the index is held by another open of it in this process", op);
  }
  if (!ofdLockPolled(fd, kOpenLock, 1, true, LockKind::IndexOpen, path)) closeAndFail(kGenCreate, "cannot lock the index file");
  std::uint32_t counter = 1;
  {
    std::uint8_t h[kPage];
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size >= kPage && readFull(fd, h, kPage, 0, path)) counter = headerCounter(h) + 1;
  }
  std::uint32_t pages = 0, rootPage = 0;
  bool written;
  try {
    written = writeTree(fd, path, s, n, next, pages, rootPage);
  } catch (...) {
    ofdUnlock(fd, kOpenLock, 1);
    ::close(fd);
    throw;
  }
  if (!written) closeAndFail(kGenWrite, "cannot write the index file");
  // The header once the root is known.
  std::uint8_t h[kPage];
  buildHeader(h, info, s, counter, rootPage * kPage, 0);
  if (!writeFull(fd, h, kPage, 0, path))
    closeAndFail(kGenWrite, "cannot write the index file");
  if (sys::io::truncateTo(fd, static_cast<off_t>(pages) * kPage, path) != 0)
    closeAndFail(kGenWrite, "cannot truncate the index file");
  auto f = std::make_unique<NtxImpl>(path, fd, true, shared, true);
  try {
    f->load(op, false);
  } catch (...) {
    ofdUnlock(fd, kOpenLock, 1);
    throw;
  }
  ofdUnlock(fd, kOpenLock, 1);
  return f;
}

// An entry being sorted: the first 16 key bytes big-endian (zeros past the key), so that
// most comparisons need no other memory, the record number, and where the rest of a longer
// key is kept.
// Compares the keys of two entries (record number + key), eight bytes at a time: the
// merge of sorted runs does little else.
inline int keyCmp(const std::uint8_t* x, const std::uint8_t* y, std::size_t ks) {
  return keyBytesCmp(x + 4, y + 4, ks);
}

struct SortItem {
  std::uint64_t head0, head1;
  std::uint32_t recno;
  std::uint32_t tail;  // entry number in the tail buffer (keys over 16 bytes)
};

std::size_t buildMemoryDefault = kNtxBuildMemory;

}  // namespace

std::uint64_t indexPagesRead() { return g_indexPagesRead.load(std::memory_order_relaxed); }

std::size_t ntxBuildMemory() { return buildMemoryDefault; }
void setNtxBuildMemory(std::size_t bytes) { buildMemoryDefault = bytes ? bytes : kNtxBuildMemory; }

std::size_t ntxCacheGrowth() { return g_cacheGrowth.load(std::memory_order_relaxed); }
std::size_t ntxCacheGrowthBound() { return cacheGrowthBound; }
void setNtxCacheGrowthBound(std::size_t pages) { cacheGrowthBound = pages ? pages : kCacheGrowth; }

std::size_t ntxPrivatePages() { return privatePages; }
void setNtxPrivatePages(std::size_t pages) {
  privatePages = pages ? std::clamp(pages, kPrivateReserve + kPrivateMargin, kMaxCacheSlots) : kMaxCacheSlots;
}

// Entries are kept as sort items until they fill the memory allowed; then they are sorted,
// rid of duplicates, and written as one run (record number LE32 + key bytes per entry) to
// an unnamed temporary file. At the end, with no run written the entries are sorted and
// paged straight from memory; otherwise the rest becomes a run too, and the runs are
// merged twice: once to count the entries that stay (the pages are laid out by that
// number), once to write them. Either way the file is the same.
struct NtxBuilder::Impl {
  std::string path;
  NtxHeaderInfo info;
  Shape s;
  std::size_t ks = 0, tailSize = 0, maxItems = 0;
  std::vector<SortItem> items;
  std::vector<SortItem> spare;  // the second buffer of a sort by key bytes
  std::vector<std::uint8_t> tails;
  bool inOrder = true;          // the kept entries came in (key, recno) order (keys in record order)
  bool recnosRising = true;     // every entry's record number above the one before
  bool allInOrder = true;       // every entry came in (key, recno) order, across runs too
  std::vector<std::uint8_t> lastKey;  // the last key of the runs written, while all came in order
  std::uint32_t lastRecno = 0;
  int runFd = -1;
  std::string runPath;  // for the write checks only: the file is unlinked at once
  std::uint64_t runEnd = 0;
  struct Run {
    std::uint64_t offset;
    std::size_t count;
  };
  std::vector<Run> runs;

  ~Impl() {
    if (runFd >= 0) ::close(runFd);
  }

  [[noreturn]] void failRuns(const std::string& what) const {
    fail(path, kGenCreate, osCodeOf(errno), what + ": " + std::strerror(errno), "create");
  }

  int cmp(const SortItem& a, const SortItem& b) const {
    if (a.head0 != b.head0) return a.head0 < b.head0 ? -1 : 1;
    if (a.head1 != b.head1) return a.head1 < b.head1 ? -1 : 1;
    if (tailSize) return std::memcmp(tails.data() + a.tail * tailSize, tails.data() + b.tail * tailSize, tailSize);
    return 0;
  }

  // Sorts the kept entries by key and record number and drops the duplicates create()
  // drops; the number that stay at the front.
  std::size_t sortKept() {
    auto less = [&](const SortItem& a, const SortItem& b) {
      int c = cmp(a, b);
      return c ? c < 0 : a.recno < b.recno;
    };
    if (!inOrder) {
      if (tailSize == 0 && recnosRising) sortByKeyBytes();
      else std::sort(items.begin(), items.end(), less);
    }
    inOrder = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (kept > 0 && cmp(items[kept - 1], items[i]) == 0 && (info.unique || items[kept - 1].recno == items[i].recno))
        continue;
      items[kept++] = items[i];
    }
    return kept;
  }

  // Sorts the kept entries of keys of at most 16 bytes by key alone, keeping equal keys in
  // the order they came (that of their record numbers, which rise): a byte at a time from
  // the last, skipping the bytes all keys share. Some times faster than comparing.
  void sortByKeyBytes() {
    const std::size_t n = items.size();
    if (n < 2) return;
    auto byteOf = [](const SortItem& it, int b) {
      return static_cast<unsigned>(b < 8 ? it.head0 >> (56 - 8 * b) : it.head1 >> (56 - 8 * (b - 8))) & 0xFF;
    };
    const int bytes = static_cast<int>(ks);  // at most 16 here; the zeros after the key all share
    std::vector<std::array<std::uint32_t, 256>> count(static_cast<std::size_t>(bytes));
    for (const SortItem& it : items)
      for (int b = 0; b < bytes; ++b) ++count[b][byteOf(it, b)];
    spare.resize(n);
    SortItem* from = items.data();
    SortItem* to = spare.data();
    for (int b = bytes - 1; b >= 0; --b) {
      if (count[b][byteOf(items[0], b)] == n) continue;
      std::uint32_t at[256];
      std::uint32_t sum = 0;
      for (int v = 0; v < 256; ++v) {
        at[v] = sum;
        sum += count[b][v];
      }
      for (std::size_t i = 0; i < n; ++i) to[at[byteOf(from[i], b)]++] = from[i];
      std::swap(from, to);
    }
    if (from != items.data()) std::copy(from, from + n, items.data());
  }

  // The entry (record number + key) of a sort item.
  void entryOf(const SortItem& it, std::uint8_t* e) const {
    wr32(e, it.recno);
    std::uint8_t head[16];
    for (int b = 0; b < 8; ++b) {
      head[b] = static_cast<std::uint8_t>(it.head0 >> (56 - 8 * b));
      head[8 + b] = static_cast<std::uint8_t>(it.head1 >> (56 - 8 * b));
    }
    std::memcpy(e + 4, head, std::min<std::size_t>(ks, 16));
    if (tailSize) std::memcpy(e + 20, tails.data() + it.tail * tailSize, tailSize);
  }

  void add(std::string_view key, std::uint32_t recno) {
    if (items.size() >= maxItems) spillRun();
    if (items.size() == items.capacity()) {
      const std::size_t cap = std::min(maxItems, std::max<std::size_t>(1024, 2 * items.size()));
      items.reserve(cap);
      tails.reserve(cap * tailSize);
    }
    // The key cut or blank-padded to the key size, with zeros after it for the head.
    std::uint8_t k[kNtxMaxKeySize + 16];
    const std::size_t c = std::min(key.size(), ks);
    std::memcpy(k, key.data(), c);
    std::memset(k + c, ' ', ks - c);
    std::memset(k + ks, 0, 16);
    SortItem it{be64(k), be64(k + 8), recno, static_cast<std::uint32_t>(items.size())};
    if (tailSize) tails.insert(tails.end(), k + 16, k + ks);
    items.push_back(it);
    if (inOrder && items.size() > 1) {
      const SortItem& before = items[items.size() - 2];
      const int c = cmp(before, it);
      if (c > 0 || (c == 0 && before.recno > recno)) inOrder = false;
    }
    // Across runs: the first entry of a run against the last of the run before.
    if (allInOrder && items.size() == 1 && !lastKey.empty()) {
      const int c = std::memcmp(lastKey.data(), k, ks);
      if (c > 0 || (c == 0 && lastRecno > recno)) allInOrder = false;
    }
    allInOrder = allInOrder && inOrder;
    if (recno <= lastRecno) recnosRising = false;
    lastRecno = recno;
  }

  // Sorts the kept entries and appends them to the run file as one run.
  void spillRun() {
    if (items.empty()) return;
    if (runFd < 0) openRunFile();
    const std::size_t n = sortKept();
    const std::size_t es = static_cast<std::size_t>(s.entrySize);
    if (allInOrder && n > 0) {
      std::uint8_t e[4 + kNtxMaxKeySize];
      entryOf(items[n - 1], e);
      lastKey.assign(e + 4, e + 4 + ks);
    }
    constexpr std::size_t kBufEntries = 4096;
    std::vector<std::uint8_t> buf(kBufEntries * es);
    std::uint64_t at = runEnd;
    for (std::size_t i = 0; i < n;) {
      const std::size_t m = std::min(kBufEntries, n - i);
      for (std::size_t j = 0; j < m; ++j) entryOf(items[i + j], buf.data() + j * es);
      if (!writeFull(runFd, buf.data(), m * es, at, runPath)) failRuns("cannot write the temporary sort file");
      at += m * es;
      i += m;
    }
    runs.push_back({runEnd, n});
    runEnd = at;
    items.clear();
    tails.clear();
  }

  // An unnamed file in the temporary folder (else beside the index): it goes when closed,
  // also when the program stops half-way.
  void openRunFile() {
    std::error_code ec;
    std::string beside = std::filesystem::path(path).parent_path().string();
    for (const std::string& dir : {std::filesystem::temp_directory_path(ec).string(), beside.empty() ? "." : beside}) {
      if (dir.empty()) continue;
      std::string t = dir + "/dorvan-ntxsort-XXXXXX";
      int fd = ::mkostemp(t.data(), O_CLOEXEC);
      if (fd < 0) continue;
      (void)sys::io::removeFile(t);  // a nameless scratch file from here on
      runFd = fd;
      runPath = t;
      return;
    }
    failRuns("cannot create a temporary sort file");
  }

  // Hands out the entries of the runs in (key, recno) order without the duplicates, one
  // per call (nullptr at the end, each valid until the next call); each run is read
  // through a buffer of its own.
  class Merger {
   public:
    explicit Merger(const Impl& b) : b_(b), es_(static_cast<std::size_t>(b.s.entrySize)), last_(es_) {
      const std::size_t k = b.runs.size();
      const std::size_t budget = std::max<std::size_t>(b.maxItems * sizeof(SortItem), 64 * 1024);
      per_ = std::clamp<std::size_t>(budget / k / es_, 16, std::max<std::size_t>(16, (1u << 20) / es_));
      leaves_ = 1;
      while (leaves_ < k) leaves_ *= 2;
      cur_.resize(leaves_);  // past the runs: cursors with nothing left
      for (std::size_t r = 0; r < k; ++r) {
        cur_[r].next = b.runs[r].offset;
        cur_[r].left = b.runs[r].count;
        if (cur_[r].left == 0) continue;
        cur_[r].buf.resize(per_ * es_);
        fill(cur_[r]);
      }
      loser_.assign(leaves_, 0);
      winner_ = play(1);
    }

    const std::uint8_t* next() {
      for (;;) {
        Cursor& c = cur_[winner_];
        if (c.have == 0) return nullptr;  // every run is through
        const std::uint8_t* e = c.buf.data() + c.at * es_;
        const bool dup = haveLast_ && keyCmp(last_.data(), e, b_.ks) == 0 &&
                         (b_.info.unique || rd32(last_.data()) == rd32(e));
        if (!dup) std::memcpy(last_.data(), e, es_);
        if (++c.at == c.have) {
          if (c.left > 0) fill(c);
          else c.have = 0;
        }
        replay();
        if (!dup) {
          haveLast_ = true;
          return last_.data();
        }
      }
    }

   private:
    struct Cursor {
      std::vector<std::uint8_t> buf;
      std::size_t at = 0, have = 0;  // entries in buf: the current one, those loaded (0: through)
      std::uint64_t next = 0;        // file offset of the first entry not loaded
      std::size_t left = 0;          // entries of the run not loaded
    };
    // The runs meet in a tournament (a loser tree): each inner node keeps the run that lost
    // there, so the next entry costs one comparison per level, along the winner's way up.
    // True when run a's current entry comes before run b's (a run that is through never).
    bool before(std::size_t a, std::size_t b) const {
      const Cursor& x = cur_[a];
      const Cursor& y = cur_[b];
      if (x.have == 0 || y.have == 0) return y.have == 0 && x.have != 0;
      const std::uint8_t* p = x.buf.data() + x.at * es_;
      const std::uint8_t* q = y.buf.data() + y.at * es_;
      const int c = keyCmp(p, q, b_.ks);
      return c ? c < 0 : rd32(p) < rd32(q);
    }
    // The winner of the subtree under a node (leaves are nodes leaves_ .. 2 * leaves_ - 1).
    std::size_t play(std::size_t node) {
      if (node >= leaves_) return node - leaves_;
      const std::size_t l = play(2 * node), r = play(2 * node + 1);
      const bool leftWins = before(l, r) || !before(r, l);
      loser_[node] = leftWins ? r : l;
      return leftWins ? l : r;
    }
    void replay() {
      std::size_t w = winner_;
      for (std::size_t node = (w + leaves_) / 2; node >= 1; node /= 2)
        if (before(loser_[node], w)) std::swap(loser_[node], w);
      winner_ = w;
    }
    void fill(Cursor& c) {
      const std::size_t m = std::min(per_, c.left);
      if (!readFull(b_.runFd, c.buf.data(), m * es_, c.next, b_.runPath)) b_.failRuns("cannot read the temporary sort file");
      c.next += m * es_;
      c.left -= m;
      c.have = m;
      c.at = 0;
    }

    const Impl& b_;
    std::size_t es_, per_ = 0, leaves_ = 1, winner_ = 0;
    std::vector<Cursor> cur_;
    std::vector<std::size_t> loser_;
    std::vector<std::uint8_t> last_;
    bool haveLast_ = false;
  };

  std::unique_ptr<NtxFile> finish(bool shared) {
    if (runs.empty()) {
      const std::size_t n = sortKept();
      std::vector<std::uint8_t> e(static_cast<std::size_t>(s.entrySize));
      std::size_t i = 0;
      return writeIndexFile(path, info, s, n, [&]() {
        entryOf(items[i++], e.data());
        return e.data();
      }, shared);
    }
    spillRun();
    items = {};
    spare = {};
    tails = {};
    // Entries repeat across runs only when a pair came twice or a unique index met a key
    // again: else every entry of every run stays, and one walk over the runs is enough.
    std::size_t n = 0;
    if (info.unique || !recnosRising) {
      for (Merger count(*this); count.next();) ++n;
    } else {
      for (const Run& r : runs) n += r.count;
    }
    if (allInOrder && !info.unique && recnosRising) {
      // The keys came in record order (a table appended in key order): the runs follow
      // each other in the file as one sorted run, read straight through.
      const std::size_t es = static_cast<std::size_t>(s.entrySize);
      constexpr std::size_t kBufEntries = 4096;
      std::vector<std::uint8_t> buf(kBufEntries * es);
      std::uint64_t next = 0;
      std::size_t at = 0, have = 0, left = n;
      return writeIndexFile(path, info, s, n, [&]() -> const std::uint8_t* {
        if (at == have) {
          have = std::min(kBufEntries, left);
          if (!readFull(runFd, buf.data(), have * es, next, runPath)) failRuns("cannot read the temporary sort file");
          next += have * es;
          left -= have;
          at = 0;
        }
        return buf.data() + es * at++;
      }, shared);
    }
    Merger m(*this);
    return writeIndexFile(path, info, s, n, [&]() { return m.next(); }, shared);
  }
};

NtxBuilder::NtxBuilder(const std::string& path, const NtxHeaderInfo& info, std::size_t memoryLimit)
    : impl_(std::make_unique<Impl>()) {
  checkInfo(path, info, "create");
  Impl& b = *impl_;
  b.path = path;
  b.info = info;
  b.s.set(info.keySize, maxItemsFor(info.keySize));
  b.ks = static_cast<std::size_t>(info.keySize);
  b.tailSize = b.ks > 16 ? b.ks - 16 : 0;
  // Keys of up to 16 bytes are sorted with a second buffer of sort items.
  const std::size_t perEntry = b.tailSize ? sizeof(SortItem) + b.tailSize : 2 * sizeof(SortItem);
  b.maxItems = std::max<std::size_t>(memoryLimit / perEntry, 16);
}

NtxBuilder::~NtxBuilder() = default;

void NtxBuilder::add(std::string_view key, std::uint32_t recno) { impl_->add(key, recno); }

std::unique_ptr<NtxFile> NtxBuilder::finish(bool shared) { return impl_->finish(shared); }

std::unique_ptr<NtxFile> NtxFile::create(const std::string& path, const NtxHeaderInfo& info,
                                         std::vector<NtxEntry> entries, bool shared) {
  NtxBuilder b(path, info);
  for (const NtxEntry& e : entries) b.add(e.key, e.recno);
  entries = {};
  return b.finish(shared);
}

namespace {

// Opens an existing file and loads its header and page counts (read-write when wanted and
// the file system allows it, read-only otherwise).
std::unique_ptr<NtxImpl> openImpl(const std::string& path, bool shared, bool wantWrite, const char* op) {
  bool writable = wantWrite;
  // The open's own look at the file (a regular one, or no descriptor) gives its identity.
  struct stat st {};
  int fd = wantWrite ? sys::io::openFd(path, O_RDWR, &st) : -1;
  if (!wantWrite || (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))) {
    writable = false;
    fd = sys::io::openFd(path, O_RDONLY, &st);
  }
  if (fd < 0) {
    int err = errno;
    fail(path, gen::OpenError, osCodeOf(err), std::string("cannot open the index file: ") + std::strerror(err), op);
  }
  auto f = std::make_unique<NtxImpl>(path, fd, writable, shared,  // owns fd from here on
                                     HoldRegistry::Id{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
  if (shared) f->lockForLoad(op);
  try {
    f->load(op);
  } catch (...) {
    if (shared) ofdUnlock(fd, kOpenLock, 1);
    throw;
  }
  if (shared) ofdUnlock(fd, kOpenLock, 1);
  return f;
}

}  // namespace

std::unique_ptr<NtxFile> NtxFile::open(const std::string& path, bool shared) { return openImpl(path, shared, true, "open"); }

std::uint32_t NtxFile::verify(const std::string& path, std::uint32_t lastRecord) {
  return openImpl(path, true, false, "verify")->verifyTree(lastRecord);
}

// ---- keys -----------------------------------------------------------------------------------

namespace {

void padTo(std::string& s, int size) {
  if (s.size() > static_cast<std::size_t>(size)) s.resize(static_cast<std::size_t>(size));
  else s.append(static_cast<std::size_t>(size) - s.size(), ' ');
}

std::string numberKey(double x, int width, int decimals) {
  if (width < 1) width = 1;
  if (decimals < 0) decimals = 0;
  if (decimals >= width) decimals = width - 1;
  const int intDigits = decimals > 0 ? width - decimals - 1 : width;
  const int digits = intDigits + decimals;
  if (std::isnan(x)) x = 0;
  double a = std::fabs(x);
  double scaled = a * std::pow(10.0, decimals);
  double r = std::floor(scaled + 0.5 + scaled * 1e-12);
  std::string ds;
  if (!std::isfinite(r)) {
    ds.assign(static_cast<std::size_t>(digits), '9');
  } else if (r < 1e18) {
    // r is a whole number below 2^63: its digits exactly, as %.0f would print them.
    char buf[24];
    int len = 0;
    std::uint64_t u = static_cast<std::uint64_t>(r);
    do {
      buf[sizeof buf - 1 - len++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    if (len > digits) ds.assign(static_cast<std::size_t>(digits), '9');
    else {
      ds.assign(static_cast<std::size_t>(digits - len), '0');
      ds.append(buf + sizeof buf - len, static_cast<std::size_t>(len));
    }
  } else {
    char buf[400];
    int len = std::snprintf(buf, sizeof buf, "%.0f", r);
    if (len < 0 || len > digits) ds.assign(static_cast<std::size_t>(digits), '9');
    else ds = std::string(static_cast<std::size_t>(digits - len), '0') + std::string(buf, static_cast<std::size_t>(len));
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(width));
  out.append(ds, 0, static_cast<std::size_t>(intDigits));
  if (decimals > 0) {
    out.push_back('.');
    out.append(ds, static_cast<std::size_t>(intDigits), std::string::npos);
  }
  const bool negative = x < 0 && r != 0;
  if (negative)
    for (char& c : out)
      if (c >= '0' && c <= '9') c = static_cast<char>(0x2C - (c - '0'));
  return out;
}

std::string dateKey(Date d) {
  if (d.isEmpty()) return std::string(8, ' ');
  long long a = static_cast<long long>(d.julian()) + 32044;
  long long b = (4 * a + 3) / 146097;
  long long c = a - 146097 * b / 4;
  long long dd = (4 * c + 3) / 1461;
  long long e = c - 1461 * dd / 4;
  long long m = (5 * e + 2) / 153;
  long long day = e - (153 * m + 2) / 5 + 1;
  long long month = m + 3 - 12 * (m / 10);
  long long year = 100 * b + dd - 4800 + m / 10;
  if (year < 0) year = 0;
  if (year > 9999) year = 9999;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", static_cast<int>(year), static_cast<int>(month % 100),
                static_cast<int>(day % 100));
  return buf;
}

}  // namespace

std::string encodeKey(const Value& v, int keySize, int keyDecimals) {
  std::string out;
  switch (v.kind()) {
    case Kind::Nil: break;
    case Kind::Text: out = cp852::encodeLossy(v.text()); break;
    case Kind::Number: out = numberKey(v.num(), keySize, keyDecimals); break;
    case Kind::Date: out = dateKey(v.date()); break;
    case Kind::Logical: out = v.logical() ? "T" : "F"; break;
    default: throw TypeMismatch("an index key must be a text, number, date or logical value");
  }
  padTo(out, keySize);
  return out;
}

std::string encodeSeekKey(const Value& v, int keySize, int keyDecimals) {
  if (v.isText()) {
    std::string out = cp852::encodeLossy(v.text());
    if (out.size() > static_cast<std::size_t>(keySize)) out.resize(static_cast<std::size_t>(keySize));
    return out;
  }
  return encodeKey(v, keySize, keyDecimals);
}

void keyShape(const Value& v, int& keySize, int& keyDecimals) {
  keyDecimals = 0;
  switch (v.kind()) {
    case Kind::Text: keySize = static_cast<int>(cp852::encodeLossy(v.text()).size()); break;
    case Kind::Number: {
      if (v.numWidth() > 0) {
        keySize = v.numWidth();
        keyDecimals = v.numDecimals();
        break;
      }
      double n = v.num();
      int dec = v.numDecimals();
      if (dec <= 0 && std::isfinite(n) && n != std::floor(n)) dec = settings().decimals();
      keyDecimals = dec > 0 ? dec : 0;
      keySize = keyDecimals > 0 ? 11 + keyDecimals : 10;
      break;
    }
    case Kind::Date: keySize = 8; break;
    case Kind::Logical: keySize = 1; break;
    default: throw TypeMismatch("an index key must be a text, number, date or logical value");
  }
}

}  // namespace platform::db
