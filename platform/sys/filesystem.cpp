#include "platform/sys/filesystem.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/sys/heldfolder.h"
#include "platform/sys/path.h"

namespace platform::sys {

namespace {

constexpr unsigned long kFuseMagic = 0x65735546;

// "\040" and the like of the mount table, back to their characters.
std::string unescaped(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size()) {
      const std::string oct = s.substr(i + 1, 3);
      if (oct.size() == 3 && oct.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(oct, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool hasOption(const std::string& options, const std::string& name) {
  std::stringstream in(options);
  for (std::string o; std::getline(in, o, ',');)
    if (o == name || o.rfind(name + "=", 0) == 0) return true;
  return false;
}

std::string optionValue(const std::string& options, const std::string& name) {
  std::stringstream in(options);
  for (std::string o; std::getline(in, o, ',');)
    if (o.rfind(name + "=", 0) == 0) return o.substr(name.size() + 1);
  return {};
}

}  // namespace

std::function<bool(const std::string&, FolderFileSystem&)>& fileSystemHook() {
  static auto* hook = new std::function<bool(const std::string&, FolderFileSystem&)>;  // never destroyed
  return *hook;
}

FolderFileSystem fileSystemOf(const std::string& folderIn) {
  FolderFileSystem fs;
  if (auto& hook = fileSystemHook(); hook && hook(folderIn, fs)) return fs;
  std::string at = path::withSlash(folderIn);
  struct statfs sf{};
  struct stat st{};
  // Looked at through the folder's own descriptor: beneath the held folder when one holds
  // it, never through a name another member swapped. A folder not there yet is told by the
  // nearest one above it that is.
  const auto look = [&] {
    const int fd = openFolder(at, true);
    if (fd < 0) return false;
    const bool seen = ::fstatfs(fd, &sf) == 0 && ::fstat(fd, &st) == 0;
    ::close(fd);
    return seen;
  };
  while (!look()) {
    const std::string up = path::parentDir(at);
    if (up.empty() || up == at) return fs;
    at = up;
  }
  fs.known = true;
  fs.magic = static_cast<unsigned long>(sf.f_type);
  fs.blocks = sf.f_blocks;
  fs.freeBytes = static_cast<std::uint64_t>(sf.f_bavail) * static_cast<std::uint64_t>(sf.f_frsize ? sf.f_frsize : sf.f_bsize);
  // The mount of the folder's device; the last one listed is the one in force.
  std::ifstream table("/proc/self/mountinfo");
  const std::string device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  for (std::string line; std::getline(table, line);) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    std::size_t dash = 0;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (f.size() < 6 || dash + 1 >= f.size() || f[2] != device) continue;
    fs.type = unescaped(f[dash + 1]);
    fs.options = f[5] + (dash + 3 < f.size() ? "," + f[dash + 3] : std::string());
  }
  return fs;
}

std::string locksStayOnThisMachine(const FolderFileSystem& fs) {
  if (!fs.known) return {};
  const bool fuse = fs.magic == kFuseMagic || fs.type.rfind("fuse", 0) == 0;
  // A FUSE file system on a disk of this machine (ntfs-3g, exfat) has no other machine to reach.
  if (fuse) return fs.type == "fuseblk" ? std::string() : fs.type.empty() ? std::string("fuse") : fs.type;
  // Kernel clients keep their locks on this machine when mounted so.
  if ((fs.type == "cifs" || fs.type == "smb3") && hasOption(fs.options, "nobrl")) return fs.type + " (nobrl)";
  if (fs.type.rfind("nfs", 0) == 0) {
    if (hasOption(fs.options, "nolock")) return fs.type + " (nolock)";
    const std::string local = optionValue(fs.options, "local_lock");
    if (local == "all" || local == "posix") return fs.type + " (local_lock=" + local + ")";
  }
  if (fs.type == "smbfs" || fs.type == "ncpfs") return fs.type;
  return {};
}

}  // namespace platform::sys
