#pragma once
// Every write of the program's files (tables, memos, indexes, marks, journals, units,
// archives, settings, bank, export and print files) goes through these calls, with one rule
// for every answer of the system:
//
//  - Each call returns 0 when it is done, else the errno of its failure (errno holds it too);
//    nothing later reads a stale errno.
//  - EINTR is retried (the interrupted call did nothing); at most kMaxInterrupts times in a
//    row without progress, after which the call fails with EINTR, never looping for good.
//  - A write that gets part of its bytes out goes on with the rest.
//  - A write that returns 0 for a non-empty buffer failed for want of room: ENOSPC (a regular
//    file's write makes no progress without an error only when the file system has no room
//    left for it; taking it for anything else would loop or tell a wrong cause).
//  - A sync that the file system cannot do (EINVAL: a pipe, a special file, a file system
//    without syncs) has nothing to wait for and is done.
//  - A close is never retried (the descriptor is gone even when it was interrupted); an EINTR
//    from it is done, any other error (a network share telling a late write error) is the
//    close's failure.
//
// A test's injected fault (writefault.h) is asked at each system call and takes the place of
// the system's answer there, so the code above reads an injected failure where it reads a
// real one: a sync or a close is made and its answer replaced; a failing write hands the
// system only what a full disk would take (nothing, or the first part for a short write);
// a failing create, rename, link, removal or cut is not made, as the system leaves nothing
// done then.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::sys::io {

inline constexpr int kMaxInterrupts = 1000;

// Writes all n bytes at the descriptor's position (path: for the fault check only); done, when
// given, gets the bytes that reached the file (all of them, or those before the failure).
int writeAll(int fd, const void* buf, std::size_t n, const std::string& path, std::size_t* done = nullptr);
// Writes all n bytes at offset off.
int pwriteAll(int fd, const void* buf, std::size_t n, off_t off, const std::string& path);
// The same for a thread of its own beside the tasks (a workstation's heartbeat): the same rule
// for the system's answers, but no test's hook is asked, since those count and fail a task's
// calls in their order.
int pwriteAside(int fd, const void* buf, std::size_t n, off_t off);
// Writes the buffers one after the other at offset off, in one call where the system takes
// them whole.
int pwritevAll(int fd, const iovec* iov, int count, off_t off, const std::string& path);

// Waits until the file's data (and what is needed to read it back) is on the medium.
int syncData(int fd, const std::string& path);
// The same with all of the file's metadata (fsync).
int syncFile(int fd, const std::string& path);
// Waits until the folder's entries (a new, renamed or removed name) are on the medium.
int syncFolder(const std::string& folder);
// Opens path, syncs its data and closes it.
int syncPath(const std::string& path);
// Starts writing the file's changed data to the medium without waiting for it, so that the
// syncs of several files that follow wait for the disk together, not one after another.
// Only a hint: its answer is not asked for (nor a test's fault), the sync that follows it
// tells whatever fails; a file system that cannot do it leaves the work to that sync.
void startWriteBack(int fd);
// While one lives, the calling thread's startWriteBack hands its files to a helper thread made
// for it, which starts their write-back while the caller goes on (writing the next table), so
// that the kernel's work of sending a file to the disk overlaps the writes of the next ones.
// Its end waits for the helper, which ends with it: the files handed over stay open until then.
class WriteBackBeside {
 public:
  WriteBackBeside();
  ~WriteBackBeside();
  WriteBackBeside(const WriteBackBeside&) = delete;
  WriteBackBeside& operator=(const WriteBackBeside&) = delete;
  struct Queue;

 private:
  Queue* queue_;
  Queue* was_;
};

// What an open file's own writes still ask of the disk. A file nothing was written to
// through it since its last sync that got through has nothing of its writer's to wait for:
// its sync is skipped. A write marks it before it is made, so that a failed write leaves
// the next sync due for what did reach the file. A failed sync fails for good: the kernel
// tells a write-back error once and takes the pages it lost for clean, so a second sync
// would answer 0 for data the disk never got. Every later sync of the open file answers
// the first failure again; its owner takes what it wrote as not on the disk (a file opened
// anew starts afresh, after the undo or the repair that follows the failure).
class SyncDue {
 public:
  explicit SyncDue(bool written = false) : state_(written ? Written : Clean) {}
  void written() {
    if (state_ != Failed) state_ = Written;
  }
  bool due() const { return state_ != Clean; }
  // The write-back of what was written since the last start (a second start before the
  // next write has nothing new to start).
  void startWriteBack(int fd) {
    if (state_ != Written) return;
    io::startWriteBack(fd);
    state_ = Started;
  }
  // syncData when due; 0 when nothing is due; the first failure's errno once one failed.
  // A sync made beside others' since the last write (syncTogether) is taken as this call's
  // own: only its answer is told here, as that of the call it stands for.
  int sync(int fd, const std::string& path) {
    if (state_ == Clean) return 0;
    if (state_ == Failed) return errno = err_;
    const int err = state_ == Answered ? syncDataAnswered(fd, path) : syncData(fd, path);
    if (err == 0) state_ = Clean;
    else {
      state_ = Failed;
      err_ = err;
    }
    return err;
  }
  // Whether the next sync still has the disk to wait for.
  bool waits() const { return state_ == Written || state_ == Started; }
  // The answer of a sync made for this file's writes so far beside others' (syncTogether):
  // the file's own sync tells it later. A failure fails for good at once, as its own would.
  void answered(int err) {
    if (!waits()) return;
    if (err == 0 || err == EINVAL) {
      state_ = Answered;
    } else if (err != EINTR) {  // (interrupted: its own sync makes the call again)
      state_ = Failed;
      err_ = err;
    }
  }

 private:
  static int syncDataAnswered(int fd, const std::string& path);
  enum State : unsigned char { Clean, Written, Started, Answered, Failed } state_;
  int err_ = 0;
};

// A file whose sync may be made beside others': its owner's due state and its descriptor.
struct DueSync {
  SyncDue* due;
  int fd;
};
// Makes every sync these files' owners have due at once, on helper threads beside the
// caller, made for this call and ended before it returns: the waits for the disk (one round trip each on a network share) overlap instead
// of adding up. Each answer stays with its file until its owner's own sync, which tells it
// just as its own call would have (a test's injected fault included, asked there as ever),
// so what reaches the disk, the order of everything that relies on it and every message
// stay the owners'. Fewer than two files due: nothing to overlap, nothing done here.
void syncTogether(const std::vector<DueSync>& files);
// The files whose syncs were made together so far (for tests and benches to count).
std::uint64_t syncsMadeTogether();
// The threads the calling thread made for syncs side by side (for tests to count): a round
// set aside (syncAside) makes one, which makes the round's other helpers; a round the caller
// waits for (syncTogether) makes each of its helpers itself, so that they start at once.
std::uint64_t helperThreadsMadeHere();
// The syncs of these files (fdatasync) started on helper threads, the caller going on
// beside them, for writes that may only reach a file once those files are on the disk
// (the in-flight marks of tables before a batch's records and index pages): every write,
// cut, create, rename, link, removal or sync of this layer by the calling thread (and
// awaitSyncsAside) first waits for them and runs then with their answers (0 or the errno,
// in the order of fds), which tells them as their owners' own syncs would, and may throw:
// the call that waited then does nothing. Other threads' calls (a workstation's heartbeat)
// and calls on the files of the process's scratch directory, which hold no table a mark
// guards (a list's work tables), do not wait. One round at a time: a thread's second waits for
// its first before it starts, and another thread's, while one is out, makes its syncs at once.
void syncAside(const std::vector<int>& fds, std::function<void(const std::vector<int>&)> then);
// Waits for the calling thread's round of syncAside, if one is running, and runs its then.
void awaitSyncsAside();
// The process's scratch folder, once made (files.h's scratchDirectory; trailing "/"): the
// calls on its files wait for no round of syncAside.
void setScratchFolder(const std::string& folder);
// While one lives, the calling thread's writes are of a file no in-flight mark guards (a
// journal's lines, which go out long before the tables they cover): they do not wait for
// its round of syncAside. A sync still does.
class UnguardedWrites {
 public:
  UnguardedWrites();
  ~UnguardedWrites();
  UnguardedWrites(const UnguardedWrites&) = delete;
  UnguardedWrites& operator=(const UnguardedWrites&) = delete;

 private:
  bool was_;
};

// Renames from to to and syncs the folder of to (and that of from when it is another).
int renameSynced(const std::string& from, const std::string& to);
// The same without the folder's sync (where a later sync of the folder covers it).
int renameOnly(const std::string& from, const std::string& to);
// Renames from to to only where to does not exist yet (EEXIST else), atomically, and syncs
// the folders as renameSynced does. A file system without RENAME_NOREPLACE gets a hard link
// (which never replaces) and the old name's removal.
int renameNewSynced(const std::string& from, const std::string& to);
// Makes the hard link to of from and syncs its folder.
int linkSynced(const std::string& from, const std::string& to);
// The same without the folder's sync.
int linkOnly(const std::string& from, const std::string& to);

// What the opens below fail with when the name holds a link or anything but a regular file
// (a FIFO, a device, a socket): the kernel's answer to O_NOFOLLOW.
inline constexpr int kNotRegular = ELOOP;

// Every open of the program's files: the last component of path is never followed as a
// link, and the descriptor is kept only when it is a regular file (else kNotRegular, with
// nothing read, written or cut); a FIFO does not hold the open.
//
// Opens path with flags | O_CLOEXEC (O_CREAT in them: created with mode); fd gets the
// descriptor or -1.
int createFile(const std::string& path, int flags, mode_t mode, int& fd);
// The open itself, without a test's write fault and without retrying EINTR: for the opens
// of other modules that keep their own rules for those (the share-locked handles).
// seen, when given, gets the status the open took of the file (no second look needed).
int openRegular(const std::string& path, int flags, mode_t mode, int& fd, struct stat* seen = nullptr);
// Opens a file that exists (flags without O_CREAT, | O_CLOEXEC); fd gets the descriptor or
// -1. Opening writes nothing, so no full disk fails it and a test's write fault is not
// asked; EINTR is retried.
int openExisting(const std::string& path, int flags, int& fd, struct stat* seen = nullptr);
// openExisting in the shape of open(2): the descriptor, or -1 with errno set.
int openFd(const std::string& path, int flags, struct stat* seen = nullptr);
// The system calls this thread's opens above made to learn or set an opened file's status
// (fstat, fcntl), for counting what an open costs.
std::uint64_t statusLooks();
// fstat(2) and stat(2) counted among them.
int statusOf(int fd, struct stat& st);
int statusAt(const std::string& path, struct stat& st);
// stat(2) of path, not counted among them; beneath a held shared folder (heldfolder.h) where
// one holds it, and a link there is told as itself, never followed out of it.
int statNamed(const std::string& path, struct stat& st);
// lstat(2) of path (a link is told as itself), beneath the held folder that holds it.
int lookAt(const std::string& path, struct stat& st);
// access(2) of path for mode (W_OK, ...), beneath the held folder that holds it, a link there
// told as itself: 0, or -1 with errno set.
int mayAccess(const std::string& path, int mode);
// Creates path, which must not exist yet, for reading and writing.
int createExclusive(const std::string& path, mode_t mode, int& fd);

// Makes a new folder from a mkdtemp template (its XXXXXX replaced by the name made).
int makeTempFolder(std::string& templ);

// Gives the open file (or folder) the permission bits mode, on its descriptor: never through
// a name another user could swap meanwhile.
int setMode(int fd, mode_t mode);

// Gives the open file the group of the folder dir and its permission bits without the
// execute bits, whatever the umask of the process that made it: a file every member of a
// shared folder must write (the journal, the register of holders, a backup archive) takes
// the share's. 0 or the errno.
int takeFolderMode(int fd, const std::string& dir);

// Cuts (or extends) the file to size bytes.
int truncateTo(int fd, off_t size, const std::string& path);

// Reads up to n bytes at offset off into buf, going on after a read that comes short, until
// n are read or the file ends (got: the bytes read). A read that fails is told (its errno),
// never taken for the file's end: a reader must not take a file it could not read for an
// empty or a shorter one. EINTR is retried as for the writes.
int readAllAt(int fd, void* buf, std::size_t n, off_t off, const std::string& path, std::size_t& got);
// The same, done after the first read that gives any bytes: got may come short of n before
// the file's end (for a reader that reads on itself whatever it needs of the rest, and
// would only spend a read on learning that a small file ends).
int readSomeAt(int fd, void* buf, std::size_t n, off_t off, const std::string& path, std::size_t& got);
// readAllAt into the buffers one after the other (in one call where the system gives them
// whole): got, the bytes read, fills them in order.
int readvAllAt(int fd, const iovec* iov, int count, off_t off, const std::string& path, std::size_t& got);
// The whole file from offset 0 to its end, read as readAllAt does, when it holds at most
// limit bytes: every file read whole states what it may hold, so that a file any member of a
// share's group may plant (a sparse file of a terabyte, say) is refused as kTooLarge, with
// nothing read, never sized into memory. The bound holds for a file that grows meanwhile.
inline constexpr int kTooLarge = EFBIG;
int readWhole(int fd, std::string& out, const std::string& path, std::size_t limit);
// What a small file the program writes for others to read (a mark, a workstation's record,
// a work folder's list) holds at most.
inline constexpr std::size_t kSmallFileLimit = std::size_t{1} << 16;
// What any file the program reads whole into memory holds at most (a table, a text, a bank file).
inline constexpr std::size_t kWholeFileLimit = std::size_t{1} << 30;
// The workstation's own check before every write, cut, create, rename, link and removal of
// this layer (none while null): an errno it gives refuses the call, with nothing done. The
// program sets it while its presence in the data folder stands, so that a workstation another
// one has judged gone writes nothing more (kJudgedGone).
using WriteGate = int (*)();
void setWriteGate(WriteGate gate);
inline constexpr int kJudgedGone = EOWNERDEAD;
// This process's id, asked of the system once (a forked child asks once more): the gate and
// the workers tell by it whether they run in the process that made them, at every write.
pid_t processId();
// Removes the name path (unlink); a name that is gone already is done. A failed removal
// leaves the file as it was. removed, when given, tells whether this call took a name away.
int removeFile(const std::string& path, bool* removed = nullptr);
// The same, and the folder's change reaches the medium (a removal a power cut must not
// undo: a mark or a list whose absence says that a task is over); a name that was not
// there changed nothing, and nothing is synced.
int removeSynced(const std::string& path);

// Closes fd (not retried: see above).
int closeChecked(int fd, const std::string& path);
// A second descriptor of fd's open file description (-1 when none can be had), which keeps
// the description's byte locks after fd is closed, and its close, which lets them go: the
// file's writes went through fd and its checked close, so nothing is told here.
int duplicate(int fd);
void closeDuplicate(int fd);

// The folder of a path, with its trailing "/" ("./" for a bare name).
std::string folderOf(const std::string& path);

}  // namespace platform::sys::io
