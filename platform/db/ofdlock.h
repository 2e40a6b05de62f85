#pragma once
// Byte-range locks on open file descriptions (F_OFD_SETLK): unlike classic POSIX locks
// they are not dropped when another descriptor of the same file in this process closes,
// and two descriptors of one process exclude each other as two processes do.
//
// Every lock is taken by trying, never by the kernel's waiting call: a workstation that
// stops while it holds one (a hung machine, a stalled share) must not freeze the others
// in a call nobody can interrupt. A wait tries again after a short back-off, and once it
// has gone on for a moment, in rounds through the wait hook the upper layers install: it
// keeps the window alive, tells the user and lets them give up.
// (A kernel wait cut by a timer would keep that rule too, but it hands a lock over the moment
// it is let go, so that the short holds of processes on one machine change hands at every
// turn: slower and no cheaper, as measured in docs/design.md.)

#include <cstdint>
#include <functional>
#include <string>

namespace platform::db {

// One attempt, never waits. Returns false when another open file description holds a
// conflicting lock (or the call fails).
bool ofdTryLock(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive);
void ofdUnlock(int fd, std::uint64_t offset, std::uint64_t length);
// Whether another open file description holds a lock on the byte (a test, taking nothing).
bool ofdHeldByOthers(int fd, std::uint64_t offset);

// Which lock a wait is for, so that the one who tells the user can name it.
enum class LockKind {
  Append,     // a table's append lock
  IndexOpen,  // an index file's lock byte (every shared read or change of it)
  Memo,       // a memo file's lock byte
  Gate,       // the short gate of a file's share-mode check
  Journal,    // a lock byte of the billing journal or of a file beside it
  Lease       // a file server's lease on a file of its own disk, whose break is under way
};

// The rounds of one wait: called with the hundredths of a second to pause. A round pauses
// (keeping the window alive) and may tell the user; it may throw to give up, and nothing
// is held for the wait then.
using LockWaitRounds = std::function<void(int hundredths)>;
// Called once a wait has outlasted the short back-off, with the lock and its file: the
// rounds of that wait. Empty (the default): each round sleeps.
using LockWaitHook = std::function<LockWaitRounds(LockKind kind, const std::string& file)>;
// While the hook makes the rounds of a wait: a try of the lock that wait is for, which keeps
// the lock when it has it (the wait's next attempt then succeeds at once), so that whoever
// tells the user can see the other let go while a box stands. Empty outside.
std::function<bool()> lockWaitProbe();
// Installs the hook for every thread; returns the previous one.
LockWaitHook setLockWaitHook(LockWaitHook hook);

// Takes the lock, waiting while another open file description holds a conflicting one:
// tries with a short back-off first, then in rounds of a hundredth through the wait hook,
// until it is had. False (errno set) when it is refused for another reason (no lock
// service on the share, a descriptor that may not take it): waiting would never end.
bool ofdLockPolled(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive, LockKind kind,
                   const std::string& file);

// The same wait for any hold that only a try shows let go (a lock, a lease): attempt()
// answers 1 (had: it keeps what it took, and answers 1 again), 0 (still held) or -1 (refused
// for another reason). True once had; false, with errno as the refusing attempt left it.
bool pollHeld(LockKind kind, const std::string& file, const std::function<int()>& attempt);

// Whether a failed try found another holder (EAGAIN, EACCES) rather than an error.
bool lockBusy(int err);

// Lock byte layout shared by every process that opens a data directory. Advisory locks
// far beyond the data, so real file contents are never locked.
inline constexpr std::uint64_t kOpenLock = 0x3FFFFFF0ULL;
inline constexpr std::uint64_t kAppendLock = 0x3FFFFFF1ULL;
inline constexpr std::uint64_t kRecordLockBase = 0x40000000ULL;  // + record number
inline constexpr std::uint64_t kFileLockStart = 0x40000001ULL;
inline constexpr std::uint64_t kFileLockLength = 0x7FFFFFFEULL - 0x40000001ULL + 1;

}  // namespace platform::db
