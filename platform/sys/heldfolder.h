#pragma once
// A work folder in a folder that a group of users writes (the data, backup and exchange
// folders), held by its descriptor from its making to its removal. Another member of the
// group may rename the folder away and put a link (to a folder of the user's own) under its
// name at any moment: nothing here ever goes through that name again once the folder is held.
//
//  - It is made by mkdtemp and opened at once without following a link (O_DIRECTORY |
//    O_NOFOLLOW); what was opened must be the folder just made (this user's, empty, 0700, and
//    the one standing under the name), else it is refused.
//  - path() names it through the descriptor ("/proc/self/fd/N/"): every file made, opened,
//    linked or renamed below that path is resolved by the kernel through the held folder
//    itself, wherever it stands now, never through a name in the shared folder. The engine
//    and the archive library open their files by path, and get this one.
//  - Its mode is set on the descriptor (fchmod).
//  - Its removal walks from the descriptor (openat with O_NOFOLLOW | O_DIRECTORY, unlinkat),
//    as a careful recursive remove does; its own name goes last, and only while that name
//    still stands for the held folder.

#include <dirent.h>
#include <sys/types.h>

#include <cerrno>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::sys {

// What make() and hold() answer where the system cannot name a held folder through its
// descriptor (no /proc): no work folder is made or held in a shared folder then, since the
// only other way to its files is the name another member can swap.
inline constexpr int kNoPathThroughDescriptor = ENOPKG;
// What make() answers where a folder made on the file system is not kept this user's alone
// (its owner or mode not as made: a network client that keeps none of its own).
inline constexpr int kNoPrivateFolder = EOPNOTSUPP;
// What stillNamed() answers when the name of a held folder leads to another folder now.
inline constexpr int kFolderMoved = ESTALE;

class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Makes "<parent><prefix>XXXXXX" (parent ends in "/") and holds it; mode, when not 0, is
  // set on it (a shared work folder takes its folder's mode; 0 keeps it this user's only).
  // 0 or the errno.
  // With parentNoLink a link standing in the parent's own place is refused (io::kNotRegular),
  // and the folder is made through the parent's descriptor.
  int make(const std::string& parent, const std::string& prefix, mode_t mode, bool parentNoLink = false);
  // Holds the folder that stands under parent + name (a work folder a dead process left):
  // refused (ELOOP, ENOTDIR) when that is a link or no folder. Without byPath only fd()
  // serves (path() stays ""), as for a removal walking by descriptor. 0 or the errno.
  int hold(const std::string& parent, const std::string& name, bool byPath = true);

  // Makes "<prefix>XXXXXX" in the folder `in` holds, through its descriptor (never its name),
  // and holds it, as make() with parentNoLink does. 0 or the errno.
  int makeIn(const HeldFolder& in, const std::string& prefix, mode_t mode);
  // Holds the folder dir itself (a folder the program keeps, the data folder): a link in its
  // last part is refused (io::kNotRegular), never followed. 0 or the errno.
  int holdFolder(const std::string& dir);
  // 0 while the name it was held under still leads to the held folder itself, else why not:
  // io::kNotRegular (a link or no folder stands there now), kFolderMoved (another folder
  // does), or the errno of looking (ENOENT: nothing does). A task that is to change the
  // folder asks it first: its user means the folder of that name.
  int stillNamed() const;

  bool held() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The folder through its descriptor, ending in "/" ("" when none is held). Never the
  // shared name: where the system cannot name the folder so, make() and hold() refuse it
  // (kNoPathThroughDescriptor).
  const std::string& path() const { return path_; }
  // The name it was made or found under, ending in "/": for the user's messages only.
  const std::string& shown() const { return shown_; }
  // text with every path below path() told by its shown name ("/proc/self/fd/N/x" ->
  // "<shown>x"), for a message.
  std::string shownIn(std::string text) const;
  // The names it holds now (without "." and ".."), each with whether it is a folder by its
  // entry's type (one whose type is unknown counts as not): 0, or the errno of a listing that
  // failed, which is never an empty folder. Read through a descriptor of its own, so that a
  // network client's listing of an older open shows nothing stale. A test's read fault
  // (writefault.h) is asked by the folder's shown name.
  int names(std::vector<std::pair<std::string, bool>>& out) const;

  // Removes everything in the folder, by descriptor, then the folder's own name while it
  // still names the held folder; the descriptor is closed. 0 or the first errno.
  int removeAll(const std::function<void(const std::string&)>& each = {});
  // Lets the folder go without removing it.
  void release();

 private:
  int madeBelow(std::string made, const std::string& shownParent, mode_t mode);

  int fd_ = -1, parentFd_ = -1;
  std::string name_, path_, shown_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool kept_ = false;  // held by holdFolder: no work folder, not told to heldFolderHook
};

// text with every path below a held folder's descriptor ("/proc/self/fd/N/x") told by the
// folder's shown name ("<shown>x"), also of a folder let go since (until its descriptor
// number is taken by another held folder): the one way every message names such a file.
std::string shownNames(const std::string& text);

// A folder of the group that the program writes into by name (the backup folder, the
// exchange folder): 0 when dir is a folder itself, io::kNotRegular when its last part is a
// link (or a special file), which is never followed (another member could point it at a
// folder of this user's own), else the errno of looking at it.
int ownFolder(const std::string& dir);
// The user's message for a folder refused so: it names the folder and what to do.
std::string linkedFolderMessage(const std::string& dir);

// Removes everything below the folder held by dirFd (walking by descriptor, never following
// a link: a link goes, not what it names); dirFd stays open. 0 or the first errno. With
// keepFolders only the files go, every folder stays; each, when given, is told the path of
// every entry before it goes (below `shownAs`).
int removeContentsAt(int dirFd, bool keepFolders = false, const std::function<void(const std::string&)>& each = {},
                     const std::string& shownAs = {});

// Removes the folder dir when it is empty (a link in its place is not followed). 0 or the errno.
int removeEmptyFolder(const std::string& dir);

// What removeTree leaves.
enum class TreeRemoval { Everything, KeepTop, KeepFolders };
// Removes the folder dir with all it holds (KeepTop: all it holds, the folder stays;
// KeepFolders: only the files, in every subfolder), walking by descriptor from dir opened
// without following a link in its last part: a link there is refused (io::kNotRegular) and
// what it names stays. A dir that does not exist is done. 0 or the first errno.
int removeTree(const std::string& dir, TreeRemoval how = TreeRemoval::Everything,
               const std::function<void(const std::string&)>& each = {});

// Tests: called with the shown name of every held folder at each point between its making
// and its removal (right after mkdtemp, once it is held, at every call of the checked layer
// while it is held, before its removal), so that a test can swap the folder for a link there.
std::function<void(const std::string& shown)>& heldFolderHook();
// Tests: where a held folder is named through its descriptor ("/proc/self/fd/"); a test
// that points it at a folder that does not exist stands for a system without /proc.
std::string& heldFolderProcRoot();
// Runs the hook for every held folder (a no-op without one).
void heldFolderPoint();

}  // namespace platform::sys

namespace platform::sys {

// ---- The shared folders held for their tasks ----------------------------------------------
//
// A folder held by holdFolder (the data folder from the start to the end, a backup or
// exchange folder while its task writes there) holds every name below it: whatever path
// below its shown name the file layer is given (an open, a creation, a look, a listing, a
// rename, a link, a removal, a folder's sync), it is resolved beneath the held descriptor,
// a plain name by the *at calls, a name in a subfolder by openat2 with RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS (or one plain name at a time without following a link where the
// system has no openat2). Another member who renames the folder away and puts a link to a
// folder of this user's own under its name meanwhile changes nothing the tasks do: they go
// on in the folder the start held, and nothing behind the link is read or written.
// The same name held twice (a task holds the data folder the start holds): the first
// holder's descriptor serves while it lives.
class Beneath {
 public:
  explicit Beneath(const std::string& path);
  ~Beneath();
  Beneath(const Beneath&) = delete;
  Beneath& operator=(const Beneath&) = delete;
  // The descriptor to resolve name() at: AT_FDCWD when no held folder holds the path.
  int at() const { return at_; }
  // The path itself, or the last part below the held folder ("." for the folder itself).
  const char* name() const { return name_.c_str(); }
  // 0, or why the path cannot be reached beneath the held folder (io::kNotRegular: a link
  // or a special file on the way; ENOENT, ENOTDIR: a folder on the way is missing).
  int err() const { return err_; }
  // Whether a held folder holds the path.
  bool held() const { return held_; }

 private:
  int at_ = -100, own_ = -1, err_ = 0;  // -100: AT_FDCWD
  bool held_ = false;
  std::string name_;
  std::shared_ptr<const void> keep_;  // the held folder's descriptor, open while this lives
};

// The folder as a descriptor of its own (O_RDONLY | O_DIRECTORY; the caller closes it),
// beneath a held folder when one holds it, else by its name (follow: a link in its last
// part is followed there). -1 with errno set.
int openFolder(const std::string& dir, bool follow = false);

// The folder dir opened for reading its names (closedir), beneath a held folder when one
// holds it (a link there is refused), else by its name, a link followed. nullptr with errno set.
DIR* openListing(const std::string& dir);

// The names in the folder dir (without "." and ".."), listed beneath a held folder when one
// holds it. 0 or the errno of the listing (out then holds what was read before it failed).
int namesIn(const std::string& dir, std::vector<std::string>& out);

// The start's folders, held from the start to the end (a link or no folder under a name:
// that folder is not held, its errno is the answer). A second start of the process lets the
// first one's go.
int holdForTheRun(const std::string& dir);
void releaseHeldForTheRun();

// Tests: called with the path of every name the file layer resolves below a held shared
// folder, before it is resolved, so that a test can swap the folder's name for a link there.
std::function<void(const std::string& path)>& sharedFolderHook();

}  // namespace platform::sys
