#pragma once
// The NTX page format: the file's layout numbers, its header fields, and the
// helpers that read, write and fill its pages. What the engine's files share lies in
// ntxcore, kept out of the library's interface.
// Internal to the index engine (platform/db/ntx*.cpp).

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
#include "platform/sys/room.h"
#include "platform/sys/stepcode.h"
#include "platform/text/cp852.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

constexpr int kPage = kNtxPageSize;
constexpr int kMaxDepth = 48;               // guards every descent (a healthy tree of 2^32 keys is < 33 deep)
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

inline int maxItemsFor(int keySize) {
  int m = (kPage - 2) / (keySize + 10) - 1;
  if ((m & 1) && m > 2) --m;
  return m;
}
// The most items a page can physically hold for this key size.
inline int maxItemsFit(int keySize) { return (kPage - 2) / (keySize + 10) - 1; }

[[noreturn]] inline void fail(const std::string& path, int genCode, int osCode, const std::string& what,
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

inline std::string hexOffset(std::uint64_t off) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(off));
  return buf;
}

// Reads n bytes at off whole, through the checked read layer: false with errno set when the
// disk refused the read, with errno 0 when the file ended first (a truncated file).
inline bool readFull(int fd, void* buf, std::size_t n, std::uint64_t off, const std::string& path) {
  std::size_t got = 0;
  if (sys::io::readAllAt(fd, buf, n, static_cast<off_t>(off), path, got) != 0) return false;
  if (got < n) {
    errno = 0;
    return false;
  }
  return true;
}

// A write of an index file: false with errno set.
inline bool writeFull(int fd, const void* buf, std::size_t n, std::uint64_t off, const std::string& path) {
  return sys::io::pwriteAll(fd, buf, n, static_cast<off_t>(off), path) == 0;
}

// Reads a NUL-terminated text from a fixed header field; false when it has no NUL.
inline bool fieldText(const std::uint8_t* p, int size, std::string& out) {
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

// A page's entries as the layout puts them, and the searches among them within one page:
// the key count, the slot table that orders the items (slot j holds the offset of the j-th
// item), each item's child page, record number and key. The numbers are the file's, set
// by its header (see Shape); the page is given by its bytes.
class PageLayout : public Shape {
 public:
  static int cnt(const std::uint8_t* d) { return rd16(d); }
  static std::uint8_t* item(std::uint8_t* d, int j) { return d + rd16(d + 2 + 2 * j); }
  static const std::uint8_t* item(const std::uint8_t* d, int j) { return d + rd16(d + 2 + 2 * j); }
  static std::uint32_t childPage(const std::uint8_t* d, int j) { return rd32(item(d, j)) / kPage; }
  static bool isLeaf(const std::uint8_t* d) { return rd32(item(d, 0)) == 0; }

  // An item against (key, recno): by the key's bytes, then by the record number.
  int cmpKey(const std::uint8_t* it, const std::uint8_t* key, std::uint32_t recno) const {
    int c = keyBytesCmp(it + 8, key, static_cast<std::size_t>(keySize));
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
  PLATFORM_CHARGE_CODE_INLINE(boundNear) int boundNear(const std::uint8_t* d, const std::uint8_t* key, std::uint32_t recno, int near) const {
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

  NtxEntry entryOf(const std::uint8_t* it) const {
    return NtxEntry{std::string(reinterpret_cast<const char*>(it + 8), static_cast<std::size_t>(keySize)), rd32(it + 4)};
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
inline void buildPage(std::uint8_t* d, const Shape& s, const std::uint8_t* const* entries, int count,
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

inline void buildHeader(std::uint8_t* h, const NtxHeaderInfo& info, const Shape& s, std::uint32_t counter,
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

inline std::uint32_t headerCounter(const std::uint8_t* h) {
  return static_cast<std::uint32_t>(rd16(h + hCounterLo)) | (static_cast<std::uint32_t>(rd16(h + hCounterHi)) << 16);
}

inline void checkInfo(const std::string& path, const NtxHeaderInfo& info, const char* op) {
  if (info.keySize < 1 || info.keySize > kNtxMaxKeySize)
    fail(path, kGenCreate, 0, "key size " + std::to_string(info.keySize) + " outside 1.." + std::to_string(kNtxMaxKeySize), op);
  if (info.keyDecimals < 0 || info.keyDecimals >= info.keySize)
    fail(path, kGenCreate, 0, "key decimals " + std::to_string(info.keyDecimals) + " do not fit key size " + std::to_string(info.keySize), op);
  auto textOk = [](const std::string& t, std::size_t max) { return t.size() <= max && t.find('\0') == std::string::npos; };
  if (!textOk(info.keyText, kNtxMaxText)) fail(path, kGenCreate, 0, "key text longer than 255 bytes or holding a NUL", op);
  if (!textOk(info.forText, kNtxMaxText)) fail(path, kGenCreate, 0, "FOR text longer than 255 bytes or holding a NUL", op);
  if (!textOk(info.orderName, kNtxMaxOrderName)) fail(path, kGenCreate, 0, "order name longer than 10 bytes or holding a NUL", op);
}

}  // namespace ntxcore
}  // namespace platform::db
