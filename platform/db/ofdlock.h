#pragma once
// Byte-range locks on open file descriptions (F_OFD_SETLK): unlike classic POSIX locks
// they are not dropped when another descriptor of the same file in this process closes,
// and two descriptors of one process exclude each other as two processes do.

#include <cstdint>

namespace platform::db {

// One attempt, never waits. Returns false when another open file description holds a
// conflicting lock (or the call fails).
bool ofdTryLock(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive);
// Waits until the lock is granted (for short internal sections such as page writes).
bool ofdLockWait(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive);
// Called by ofdLockWait once the lock it asks for is found taken, before it waits: a test
// that holds the lock in another process lets go of it only when a wait has met it.
// Null (the default) in the program.
extern void (*lockWaitHook)(int fd);
void ofdUnlock(int fd, std::uint64_t offset, std::uint64_t length);

// Lock byte layout shared by every process that opens a data directory. Advisory locks
// far beyond the data, so real file contents are never locked.
inline constexpr std::uint64_t kOpenLock = 0x3FFFFFF0ULL;
inline constexpr std::uint64_t kAppendLock = 0x3FFFFFF1ULL;
inline constexpr std::uint64_t kRecordLockBase = 0x40000000ULL;  // + record number
inline constexpr std::uint64_t kFileLockStart = 0x40000001ULL;
inline constexpr std::uint64_t kFileLockLength = 0x7FFFFFFEULL - 0x40000001ULL + 1;

}  // namespace platform::db
