#pragma once
// The bounds of the index engine's page caches and of private mode's gathered changes.
// Internal to the index engine (platform/db/ntx*.cpp).

#include "platform/db/ntxpage.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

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
inline std::size_t cacheGrowthBound = kCacheGrowth;
inline std::atomic<std::size_t> g_cacheGrowth{0};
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
inline std::size_t privatePages = kMaxCacheSlots;
// A private stretch that a long task keeps across many changes gathers this many times as
// many (see NtxFile::setPrivateRoom), up to what an exclusive file may cache.
constexpr std::size_t kLongPrivateFactor = 16;
constexpr std::size_t kLongPrivateMax = kMaxCacheSlotsExclusive;
inline std::atomic<std::uint64_t> g_indexPagesRead{0};
inline std::atomic<std::uint64_t> g_indexReadCalls{0};
// Keys a file opened alone gathers at most before it puts them in, in key order (see
// NtxImpl::pend): each file's own, and every file's of the process together. Random keys
// put in one by one land all over the tree, whose leaves a bounded cache then reads and
// writes again for nearly every key; in key order a chunk's keys meet each leaf once.
constexpr std::size_t kPendingBytes = std::size_t{16} << 20;
inline std::size_t pendingBound = kPendingBytes;  // (see setNtxGatheredKeys)
inline std::atomic<std::size_t> g_pendingBytes{0};
// Fewer keys than this go in as they came: a few changes between two uses of the file
// leave it as one by one would.
constexpr std::size_t kPendingSortLeast = 1024;

}  // namespace ntxcore
}  // namespace platform::db
