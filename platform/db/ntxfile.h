#pragma once
// An open NTX file (NtxImpl): its life, locks and the header's load (ntxfile.cpp), its page
// cache (ntxcache.cpp), seeks (ntxseek.cpp), walks (ntxwalk.cpp), changes (ntxinsert.cpp),
// its moves and what it gathers (ntxgather.cpp) and how gathered moves go in (ntxrows.cpp).
// It is made of parts that own their state: the header (TreeHeader, ntxheader.h), the
// cached pages with their slots and writes (PageFile), what waits to go in
// (GatheredChanges, ntxgathered.h), the rooms of its keys (KeyRooms, ntxkeys.h), the
// subtree counts, the fingers of the walk and the seek, the bracket of its operations
// (OpBracket), the tree's changes (TreeChanges) and how gathered moves go in (GatheredRows,
// ntxrows.h, with the rows' room). A page's entries and the searches among them are the
// page layout's (PageLayout, ntxpage.h), which the header sets.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxbracket.h"
#include "platform/db/ntxcache.h"
#include "platform/db/ntxchanges.h"
#include "platform/db/ntxcounts.h"
#include "platform/db/ntxfinger.h"
#include "platform/db/ntxgathered.h"
#include "platform/db/ntxheader.h"
#include "platform/db/ntxkeys.h"
#include "platform/db/ntxpagefile.h"
#include "platform/db/ntxrows.h"
#include "platform/sys/stepcode.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

class NtxImpl final : public NtxFile, private TreeChanges, private OpBracket, private GatheredRows {
 public:
  // written: the file holds writes of this process that no sync has covered yet.
  NtxImpl(std::string path, int fd, bool writable, bool shared, bool written = false)
      : NtxImpl(std::move(path), fd, writable, shared, fileId(fd), written) {}
  // id: the file's device and inode, from a stat the opener took already.
  NtxImpl(std::string path, int fd, bool writable, bool shared, HoldRegistry::Id id, bool written = false)
      : OpBracket(path_, fd_, shared, id), path_(std::move(path)), fd_(fd), writable_(writable), syncDue_(written), head_(path_, fd_, syncDue_),
        cache_(path_, fd_, syncDue_, head_.shape()) {}

  ~NtxImpl() override {
    try {
      close();
    } catch (const std::exception& e) {
      keepUntoldFailure(e);
    }
    gathered_.dropKeys();
  }

  void close(bool tell = true) override;

  // Reads and checks the header and every page's key count; called under a read lock
  // (or none for an exclusive open).
  // scan = false: the file was just written from a checked image; only the root is read.
  void load(const char* op, bool scan = true) {
    if (scan) return loadScanning(op);
    std::uint8_t h[kPage];
    if (!head_.read(h, op)) fail(path_, gen::OpenError, 0, "cannot read the header", op);
    parseHeader(h, op);
    getPage(head_.root(), true);
  }

  void lockForLoad(const char* op) { lock_.lock(false, op); }

  PLATFORM_STEP_CODE_INLINE const NtxHeaderInfo& info() const override { return head_.info(); }
  const std::string& path() const override { return path_; }
  std::uint32_t updateCounter() const override { return head_.counter(); }

  // ---- operations -----------------------------------------------------------------------

  using NtxFile::insert;
  using NtxFile::remove;
  PLATFORM_CHARGE_CODE_INLINE(ntxInsert) void insert(std::string_view k, std::uint32_t recno) override {
    if (pends()) return pend(keyRooms_.given(k), recno);
    Op op(*this, true, "insert");
    const std::uint8_t* key = keyRooms_.given(k);
    if (head_.info().unique && existsKey(key)) return op.done();
    insertKey(key, recno);
    op.done();
  }

  void remove(std::string_view k, std::uint32_t recno) override {
    Op op(*this, true, "remove");
    removeKey(keyRooms_.given(k), recno);
    op.done();
  }

  using NtxFile::move;
  MoveDone move(std::uint32_t recno, MoveKeys& keys) override;

  void clear() override;

  std::optional<NtxEntry> first() override {
    return readOp("first", [&] { return edge(false); });
  }

  std::optional<NtxEntry> last() override {
    return readOp("last", [&] { return edge(true); });
  }

  std::optional<NtxEntry> next(const NtxEntry& from) override {
    return readOp("next", [&] { return neighbour(keyRooms_.padded(from.key), from.recno, true); });
  }

  std::optional<NtxEntry> prev(const NtxEntry& from) override {
    return readOp("prev", [&] { return neighbour(keyRooms_.padded(from.key), from.recno, false); });
  }

  bool step(std::string& key, std::uint32_t& recno, bool forward) override;

  bool seekInto(std::string_view key, bool last, std::string& found, std::uint32_t& recno) override;

  std::optional<NtxEntry> seek(std::string_view key) override {
    return readOp("seek", [&] { return seekImpl(key, false); });
  }

  std::optional<NtxEntry> seekLast(std::string_view key) override {
    return readOp("seekLast", [&] { return seekImpl(key, true); });
  }

  std::uint32_t count() override {
    return readOp("count", [&] { return subtree(head_.root(), 0); });
  }

  std::uint32_t position(const NtxEntry& e) override {
    return readOp("position", [&] { return positionImpl(keyRooms_.padded(e.key), e.recno); });
  }

  std::optional<NtxEntry> atPosition(std::uint32_t pos) override {
    return readOp("atPosition", [&] { return atPositionImpl(pos); });
  }

  std::uint32_t verifyTree(std::uint32_t lastRecord);

  void flush(bool sync) override;

  void startWriteBack() override {
    if (writable_) syncDue_.startWriteBack(fd_);
  }
  void dueSyncs(std::vector<sys::io::DueSync>& out) override {
    if (writable_) out.push_back({&syncDue_, fd_});
  }

  // (with the pages the gathered moves could change at most)
  PLATFORM_CHARGE_CODE_INLINE(privateFull) bool privateFull() const override {
    return lock_.privateMode() && !lock_.held() && cache_.dirtyCount() + gathered_.pagesNeeded() + kPrivateReserve > privateRoom();
  }
  // (a gathered move changes one page where it goes in place, as the most do)
  std::size_t privateChanged() const override { return lock_.privateMode() ? cache_.dirtyCount() + moves().count() : 0; }
  void setPrivateRoom(bool longTask) override { lock_.setLongPrivate(longTask); }
  std::size_t privateRoom() const override {
    return lock_.longPrivate() ? std::min(privatePages * kLongPrivateFactor, kLongPrivateMax) : privatePages;
  }

  void setPrivate(bool on) override;

  void discardChanges() override {
    dropCache();
    gathered_.forgetFailure();
  }

  void hold(bool exclusive) override { beginHold(exclusive); }

  void release() override { endHold(); }

 private:
  [[noreturn]] void damaged(const std::string& what, const char* op = "read") const {
    fail(path_, kGenCorruption, 0, "damaged index: " + what, op);
  }

  // (see ntxcore::readOrTell)
  bool readOrTell(void* buf, std::size_t n, std::uint64_t off, const std::string& what, const char* op) const {
    return ntxcore::readOrTell(fd_, path_, buf, n, off, what, op);
  }

  // ---- header ---------------------------------------------------------------------------

  // Takes over the header h read from the file (see TreeHeader::take), the rooms sized by
  // the key's size made anew for a new page layout.
  void parseHeader(const std::uint8_t* h, const char* op, std::optional<std::uint64_t> size = std::nullopt);

  // load() with every page's key count checked: the header and the pages after it read in
  // runs, the header with the first run.
  void loadScanning(const char* op);

  // Re-reads the header; when another writer changed the file, forgets every cached page.
  void refresh(const char* op) {
    std::uint8_t h[kPage];
    if (!head_.read(h, op)) fail(path_, kGenRead, 0, "damaged index: cannot read the header", op);
    if (!head_.reloadDue() && head_.current(h)) return;
    discardPages();
    parseHeader(h, op);
    head_.reloaded();
  }

  // True when a read may go without the lock (see OpBracket::readOp): a shared file outside
  // holds and private mode (those take no lock anyway) whose header on disk is the one this
  // object last saw, with pages cached to read. A hold of another object of the file in
  // this process is left to the locked path, which reports it.
  bool headerUnchanged() {
    if (!lock_.shared() || lock_.privateMode() || lock_.held() || head_.reloadDue() || cache_.empty()) return false;
    if (lock_.othersHold()) return false;
    return head_.currentOnFile();
  }

  // ---- page cache -----------------------------------------------------------------------

  using Slot = PageCache::Slot;

  void growSlotMap();

  bool hasDirty() const { return cache_.anyDirty() || head_.dirty(); }

  void discardPages();
  // After a failure part-way through a change: forget the pages and re-read the header
  // at the next operation.
  void dropCache() {
    discardPages();
    gathered_.drop();
    head_.reloadNext();
  }

  // Writes the changed pages and then the header.
  void writeBack();

  // A changed page the cache lets go (with the changed pages after it that are due to
  // leave), written: the header is then due too.
  void writeLeaving(int si);


  // A shared file's cache may hold more than kMaxCacheSlots only while no other process can
  // change the file (private mode, a write hold): then, as for an exclusive file, nothing
  // but this object makes a cached page stale, and the pages it holds stay right for as
  // long as the file's update counter is the one last seen.
  // A change of a shared file under its write lock, or anything under a write hold: other
  // processes wait meanwhile. (Private mode changes only the cache.)
  bool changingShared() const { return lock_.shared() && !lock_.privateMode() && (changing_ || lock_.heldForWrite()); }

  bool cacheMayGrow() const { return !lock_.shared() || lock_.privateMode() || lock_.heldForWrite(); }

  int allocSlot() {
    const int si = tryAllocSlot();
    if (si < 0) damaged("page cache exhausted (tree too deep)");
    return si;
  }

  int tryAllocSlot() {
    return cache_.tryAlloc(cacheMayGrow(), lock_.privateMode(), [this](int si) { writeLeaving(si); });
  }

  void markDirty(int si) {
    cache_.markDirty(si);
    head_.markDirty();
  }
  void markDirtyPage(std::uint32_t page) { markDirty(cache_.slotOf(page)); }

  // The page's bytes (cached). pin: keep the page for the whole running operation.
  // A change visits its pages several times, nearly always in the cache: that way stays
  // short enough to be inlined.
  std::uint8_t* getPage(std::uint32_t page, bool pin) {
    if (page != 0 && page < head_.pages()) {
      if (const int si = cache_.slotOf(page); si >= 0) return cache_.use(si, pin);
    }
    return loadPage(page, pin);
  }
  [[gnu::noinline]] std::uint8_t* loadPage(std::uint32_t page, bool pin);

  // Structural checks of a page read from disk: key count, slot table, child offsets.
  void checkPage(const std::uint8_t* d, std::uint32_t page) const {
    if (std::string what = pageFault(d, page); !what.empty()) damaged(what);
  }
  std::string pageFault(const std::uint8_t* d, std::uint32_t page) const;

  // ---- pages -----------------------------------------------------------------------------

  // The layout of the file's pages, which reads their entries and searches them.
  const PageLayout& layout() const { return head_.shape(); }

  // The page to descend into from page `d` through slot j; checks that a tree page is not empty.
  std::uint8_t* enter(std::uint32_t page, int depth, bool pin) {
    if (depth > kMaxDepth) damaged("tree deeper than " + std::to_string(kMaxDepth) + " levels (a page loop?)");
    std::uint8_t* d = getPage(page, pin);
    // The search below visits a handful of the page's items one after the other; fetching
    // all of its lines at once turns as many memory waits into about one.
    for (int off = 64; off < kPage; off += 64) __builtin_prefetch(d + off);
    if (PageLayout::cnt(d) == 0 && (page != head_.root() || !PageLayout::isLeaf(d)))
      damaged("empty page at offset " + hexOffset(static_cast<std::uint64_t>(page) * kPage) + " inside the tree");
    return d;
  }

  // ---- reading --------------------------------------------------------------------------

  std::optional<NtxEntry> edge(bool right);

  const std::uint8_t* walkOn(const std::uint8_t* key, std::uint32_t recno, bool forward);

  // The first entry above (forward) or the last below (backward) (key, recno).
  std::optional<NtxEntry> neighbour(const std::uint8_t* key, std::uint32_t recno, bool forward) {
    std::uint32_t bestRec = 0;
    const std::uint8_t* found = neighbourAt(key, recno, forward, bestRec);
    if (!found) return std::nullopt;
    return NtxEntry{std::string(reinterpret_cast<const char*>(found), keyRooms_.size()), bestRec};
  }

  const std::uint8_t* neighbourAt(const std::uint8_t* key, std::uint32_t recno, bool forward, std::uint32_t& bestRec);

  std::optional<NtxEntry> seekImpl(std::string_view key, bool last) {
    std::uint32_t bestRec = 0;
    if (!seekAt(key, last, bestRec)) return std::nullopt;
    return NtxEntry{keyRooms_.foundKey(), bestRec};
  }

  bool seekAt(std::string_view key, bool last, std::uint32_t& bestRec);
  [[gnu::noinline]] bool seekInLeaf(const std::uint8_t* key, std::size_t len, bool last, std::uint32_t& bestRec);

  bool existsKey(const std::uint8_t* key) {
    auto e = seekImpl(std::string_view(reinterpret_cast<const char*>(key), static_cast<std::size_t>(head_.shape().keySize)), false);
    return e && std::memcmp(e->key.data(), key, static_cast<std::size_t>(head_.shape().keySize)) == 0;
  }

  std::uint32_t subtree(std::uint32_t page, int depth);
  void countsAdd(std::uint32_t page, int delta) { counts_.add(page, delta); }
  void countsForget(std::uint32_t page) { counts_.forget(page); }

  std::uint32_t positionImpl(const std::uint8_t* key, std::uint32_t recno);

  std::optional<NtxEntry> atPositionImpl(std::uint32_t pos);

  // ---- changing -------------------------------------------------------------------------

  // A fresh page (from the free list or at the end of the file), mapped and pinned.
  std::uint32_t newPage();

  void freePage(std::uint32_t p);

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
  [[gnu::noinline]] std::size_t pagesPerMove();
  bool gatherFull() const {
    return moves().full() || cache_.dirtyCount() + gathered_.pagesNeeded(1) + kPrivateReserve > privateRoom();
  }
  // The room of the next gathered move (its old key, then its new one), made where gathering
  // is full; null where moves are not gathered now.
  std::uint8_t* gatherRoom();
  // Puts the gathered moves in. A failure part-way fails this and every later operation
  // (the changes before it went with the cached pages) until the changes are discarded or
  // the file is closed: the owner's records then name keys the index lacks.
  // keepTail (gathering is full): a row at the end that cannot go in place yet, since the
  // next moves may go on with it (a person's lines cut short), stays gathered.
  void putGathered() {
    if (gathered_.due()) [[unlikely]]
      putGatheredNow(false);
  }
  [[gnu::noinline]] void putGatheredNow(bool keepTail);
  // Runs put (what was gathered going in) as one change: a failure part-way drops the cached
  // pages and is kept for every later use (see putGathered).
  template <class F>
  void putting(F&& put) {
    const bool wasChanging = changing_;
    changing_ = true;
    try {
      put();
    } catch (...) {
      changing_ = wasChanging;
      dropCache();
      gathered_.keepFailure(std::current_exception());
      throw;
    }
    changing_ = wasChanging;
  }
  // A file opened alone (nobody else reads it meanwhile) gathers the keys put into it (an
  // index of unique keys excepted, which must look first) and puts them in at its next
  // other use, or when they reach their bound, sorted: in key order each leaf is read and
  // written once a chunk. Keys arriving in a row (record numbers, dates: the last one went
  // beside the one before) go in at once, as cheap as they come. As with the moves, a
  // failure putting them in fails that use and every later one until the changes are
  // discarded or the file is closed.
  bool pends() const {
    return !lock_.shared() && writable_ && !head_.info().unique && !head_.reloadDue() && !gathered_.failed() && (!lastInRow() || !gathered_.keys().empty());
  }
  void pend(const std::uint8_t* key, std::uint32_t recno);
  // keepRoom: see PendingKeys::drop.
  [[gnu::noinline]] void putPendingNow(bool keepRoom = false);
  // The moves gathered, in the order they came.
  const GatheredMoves& moves() const { return gathered_.moves(); }

  // ---- state ----------------------------------------------------------------------------

  std::string path_;
  int fd_ = -1;
  bool writable_ = true;
  sys::io::SyncDue syncDue_;  // written since the open or the last sync that got through
  TreeHeader head_;  // (after path_, fd_ and syncDue_, which it reads)

  PageFile cache_;  // the cached pages, read and written in runs (after syncDue_ and head_, which it reads)

  SubtreeCounts counts_;
  GatheredChanges gathered_;  // the moves gathered in private mode (see move, gatherRoom), the keys of a file opened alone (see pend)

  // Where the last step stood, good while the tree's shape generation stays walk_.shape: see walkOn.
  WalkFinger walk_;
  // The leaf the last seek ended in, good while the shape generation stays seek_.shape: keys sought in
  // their order (a return's payers, a person's invoices) land in it again.
  SeekFinger seek_;

  KeyRooms keyRooms_;  // a key given, a move's two, a key found: each of the key's size

  friend class OpBracket;
  friend class TreeChanges;
  friend class GatheredRows;
};

// ---- the operation bracket's parts that reach into the tree (see ntxbracket.h) ------------

inline NtxImpl& OpBracket::tree() { return static_cast<NtxImpl&>(*this); }
inline const NtxImpl& OpBracket::tree() const { return static_cast<const NtxImpl&>(*this); }

inline OpBracket::Op::Op(OpBracket& b, bool write, const char* name) : b_(b), write_(write), wasChanging_(b.changing_) {
  NtxImpl& f = b_.tree();
  f.cache_.newOp();
  b_.changing_ = write;
  IndexLock& lock = b_.lock_;
  if (write && !f.writable_) fail(f.path_, kGenWrite, os::AccessDenied, "the file is read-only", name);
  if (lock.held() || !lock.shared() || lock.privateMode()) {
    if (lock.held() && write && !lock.heldForWrite()) fail(f.path_, gen::ArgumentError, 0, "change under a read hold", name);
    // Private mode: the gathered moves go in first (only private mode gathers them), and
    // the changes are published at a point between operations before the cache could
    // have to write a changed page of a half-done one. Only an owner that let
    // privateFull() pass gets here: its records may not be on file yet.
    if (!lock.shared()) f.putGathered();  // (the keys a file opened alone gathered)
    if (lock.privateMode()) {
      f.putGathered();
      if (write && !lock.held() && f.cache_.dirtyCount() + kPrivateMargin > f.privateRoom()) b_.publish(name);
    }
    if (f.head_.reloadDue()) f.refresh(name);
    return;
  }
  b_.lockAndRefresh(write, name);
  locked_ = true;
}

inline OpBracket::Op::~Op() {
  b_.changing_ = wasChanging_;
  if (done_) return;
  // Failed part-way: what is cached may be half changed; forget it (and its changes).
  if (write_) b_.tree().dropCache();
  if (locked_) b_.lock_.unlock();
}

template <class F>
auto OpBracket::readOp(const char* name, F&& read) -> decltype(read()) {
  NtxImpl& f = tree();
  bool noLock = lock_.held() || !lock_.shared();
  if (!noLock && lock_.privateMode()) {
    f.putGathered();  // (only private mode gathers moves, outside a hold)
    noLock = true;
  }
  if (noLock) {
    // No lock to take (a hold, a file of this process alone, private mode): what Op does
    // for a read there, without its call: the walk of a run steps here at every record.
    if (!lock_.shared()) f.putGathered();  // (the keys a file opened alone gathered)
    f.cache_.newOp();
    struct Restore {
      bool& changing;
      const bool was;
      ~Restore() { changing = was; }
    } restore{changing_, changing_};
    changing_ = false;
    if (f.head_.reloadDue()) f.refresh(name);
    return read();
  }
  if (f.headerUnchanged()) {
    f.cache_.newOp();
    lock_.beginUnlockedRead();
    try {
      auto r = read();
      lock_.endUnlockedRead();
      return r;
    } catch (const CacheMiss&) {
      lock_.endUnlockedRead();
    } catch (...) {
      lock_.endUnlockedRead();
      throw;
    }
  }
  Op op(*this, false, name);
  auto r = read();
  op.done();
  return r;
}

inline void OpBracket::lockMidRead() {
  lock_.lockMidRead();
  const NtxImpl& f = tree();
  if (!f.head_.currentOnFile()) throw CacheMiss{};
}

inline void OpBracket::publish(const char* op) {
  if (!tree().hasDirty()) return;
  lock_.lock(true, op);
  unlockAfter(true);
}

}  // namespace ntxcore
}  // namespace platform::db
