#pragma once
// What the file system under a folder says of itself: its kind (statfs and the mount table)
// and its room. A share whose byte-range locks stay on this machine (a FUSE client such as
// sshfs or smbnetfs, a kernel client mounted without locks) cannot keep two workstations
// apart; a file system that gives no figure of its room is not full.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform::sys {

struct FolderFileSystem {
  bool known = false;         // statfs answered
  unsigned long magic = 0;    // statfs f_type
  std::string type;           // the mount table's type ("ext4", "fuse.sshfs", "nfs4", "cifs")
  std::string options;        // the mount's and the super block's options, comma-separated
  std::uint64_t blocks = 0;   // f_blocks: 0 when the file system gives no figure of its size
  std::uint64_t freeBytes = 0;  // free for this user (f_bavail * f_frsize)
};

// The file system of folder (or of its nearest existing parent).
FolderFileSystem fileSystemOf(const std::string& folder);
// Tests: answers for fileSystemOf in place of the system (true: `out` is the answer).
std::function<bool(const std::string& folder, FolderFileSystem& out)>& fileSystemHook();

// The name of the file system when a byte-range lock taken on it does not reach another
// machine that mounts the same share ("" when it does, or the folder is a local disk's).
std::string locksStayOnThisMachine(const FolderFileSystem& fs);

}  // namespace platform::sys
