// The bulk build of an NTX file from sorted or unsorted keys.

#include "platform/db/ntxfile.h"
#include "platform/sys/room.h"

namespace platform::db {

using namespace ntxcore;

namespace {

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

std::size_t ntxBuildMemory() { return buildMemoryDefault; }
void setNtxBuildMemory(std::size_t bytes) { buildMemoryDefault = bytes ? bytes : kNtxBuildMemory; }

// Entries are kept as sort items until they fill the memory allowed; then they are sorted,
// rid of duplicates, and written as one run (record number LE32 + key bytes per entry) to
// an unnamed temporary file. At the end, with no run written the entries are sorted and
// paged straight from memory; otherwise the rest becomes a run too, and the runs are
// merged twice: once to count the entries that stay (the pages are laid out by that
// number), once to write them. Either way the file is the same.
struct [[gnu::visibility("hidden")]] NtxBuilder::Impl {
  std::string path;
  NtxHeaderInfo info;
  Shape s;
  std::size_t ks = 0, tailSize = 0, maxItems = 0;
  // The kept entries, in rooms of their own taken at the first entry for as many as the
  // memory allowed holds (filled without a copy, and given back whole at the end).
  sys::RoomArray<SortItem> items;
  sys::RoomArray<SortItem> spare;  // the second buffer of a sort by key bytes
  sys::RoomArray<std::uint8_t> tails;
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
    if (spare.capacity() < n) spare.reserveExactly(maxItems);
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
    if (items.capacity() == 0) {
      items.reserveExactly(maxItems);
      tails.reserveExactly(maxItems * tailSize);
    }
    // The key cut or blank-padded to the key size, with zeros after it for the head.
    std::uint8_t k[kNtxMaxKeySize + 16];
    const std::size_t c = std::min(key.size(), ks);
    std::memcpy(k, key.data(), c);
    std::memset(k + c, ' ', ks - c);
    std::memset(k + ks, 0, 16);
    SortItem it{be64(k), be64(k + 8), recno, static_cast<std::uint32_t>(items.size())};
    if (tailSize) tails.append(k + 16, tailSize);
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
    items.release();
    spare.release();
    tails.release();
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

}  // namespace platform::db
