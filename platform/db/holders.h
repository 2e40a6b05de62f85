#pragma once
// Who holds a shared table: so that a workstation waiting for one can name the other
// workstation, its user and the task in hand, not just "another workstation".
//
// Each folder a process opens tables in gets a small register beside them, "munkaall.nyt",
// where the process claims a slot: an open-file-description lock on the slot's lock byte,
// held as long as the process lives, and a record in the slot saying who it is (the
// machine's name, the user, the process, the task in hand and since when). Every table it
// opens shared or alone carries a shared lock on the byte of its slot (far beyond the data,
// on the table's own descriptor), and the protected-task lock's table carries one more
// while the task lock is held. Both locks go with their descriptors: a table closed, or the
// process gone (killed, a machine switched off), leaves nothing that says it holds
// anything. A record is believed only while its slot's lock is held, so a record left by a
// process that is gone is never shown; one that does not read whole (being rewritten that
// very moment, or damaged) names nobody.
//
// The register is opened only by descriptor: never through a link, only a regular file
// with one name, created with the permissions of the table beside it. A register that
// cannot be made or read (a read-only folder, a share without locks) leaves the waits with
// their general wording; nothing of the data depends on it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::db {

// One other process that holds a table, as its register record says it.
struct Holder {
  std::string host;   // the machine's name ("GEP2")
  std::string user;   // the program's user, or the system's login before one is known
  long pid = 0;       // its process
  std::string task;   // the task in hand ("" none)
  std::string since;  // when the task began (or the record was made), "yyyymmddhhmm"
};

// The program's user (after the sign-in); the system's login name until it is set.
void setHolderUser(const std::string& user);
// The task in hand ("" when none), since now: written to every register this process holds.
void setHolderTask(const std::string& task);
std::string holderTask();

// A task in hand for the life of the object; the one before comes back after it.
class HolderTaskScope {
 public:
  explicit HolderTaskScope(const std::string& task) : before_(holderTask()) { setHolderTask(task); }
  ~HolderTaskScope() { setHolderTask(before_); }
  HolderTaskScope(const HolderTaskScope&) = delete;
  HolderTaskScope& operator=(const HolderTaskScope&) = delete;

 private:
  std::string before_;
};

// Kinds of holding a table's descriptor marks.
enum class Holding {
  Open,     // the table is open (shared or alone)
  TaskLock  // the protected-task lock is held through it
};

// Which folders hold tables that workstations share, and so get a register (by default
// every one): the program's data folders, not a folder of work tables or one handed to
// another program. Asked once for each folder, the first time a table in it is opened.
using SharedFolderTest = std::function<bool(const std::string& folder)>;
void setSharedFolderTest(SharedFolderTest test);

// Marks the descriptor of the table at path (opened here) as held by this process. Never
// fails: a register that cannot be had marks nothing.
void markHolding(int fd, const std::string& path, Holding kind = Holding::Open);

// The other processes whose mark of the kind the table at path carries (this process's own
// never among them), each one whose record stands and reads whole. Empty when none can be
// known.
std::vector<Holder> holdersOf(const std::string& path, Holding kind = Holding::Open);

// How a wait box names a holder: "a(z) GEP2 munkaállomás (kati, Terhelés véglegesítése,
// 10:42 óta)"; another process on this very machine as "a(z) GEP1 munkaállomás 4711.
// folyamata (…)". Several are joined by "és".
std::string describeHolders(const std::vector<Holder>& holders);

// The register's name in a folder: never the name of a table's mark of changes in flight
// (inflight.h: the table's name with ".ntm"), so that no table's mark file is taken for it,
// nor it for one. (Older versions kept it as "munkaall.ntm": a record there names only a
// process of theirs that holds its slot's lock, and none of this version reads it.)
inline constexpr const char* kHolderRegister = "munkaall.nyt";

}  // namespace platform::db
