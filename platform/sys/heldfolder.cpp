#include "platform/sys/heldfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/openat2.h>
#include <sys/syscall.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"
#include "platform/sys/writefault.h"

namespace platform::sys {

std::function<void(const std::string& shown)>& heldFolderHook() {
  static auto* hook = new std::function<void(const std::string& shown)>;  // never destroyed
  return *hook;
}

namespace {

// Never destroyed: a folder may be let go while the process ends.
std::mutex& liveMutex() {
  static auto* m = new std::mutex;
  return *m;
}
// Each held folder: its shown name, and its path through the descriptor (set once held).
struct Live {
  const std::string* shown;
  const std::string* path;
  bool point;  // a work folder, told to the tests' hook (a folder the program keeps is not)
};
std::vector<Live>& live() {
  static auto* v = new std::vector<Live>;
  return *v;
}
void enlist(const std::string* shown, const std::string* path, bool point = true) {
  std::lock_guard g(liveMutex());
  live().push_back({shown, path, point});
}
// Folders let go, by their path through the descriptor and their shown name: a message
// made while one was held may be shown after. Kept until another folder is held under the
// same descriptor number.
std::vector<std::pair<std::string, std::string>>& letGo() {
  static auto* v = new std::vector<std::pair<std::string, std::string>>;
  return *v;
}
void delist(const std::string* shown) {
  std::lock_guard g(liveMutex());
  auto& v = live();
  for (const Live& l : v)
    if (l.shown == shown && !l.path->empty() && l.path->rfind("/proc/self/fd/", 0) == 0) {
      auto& gone = letGo();
      const std::string path = *l.path;
      gone.erase(std::remove_if(gone.begin(), gone.end(), [&path](const auto& e) { return e.first == path; }),
                 gone.end());
      gone.emplace_back(path, *shown);
    }
  v.erase(std::remove_if(v.begin(), v.end(), [shown](const Live& l) { return l.shown == shown; }), v.end());
}

int openDir(int at, const char* name, bool follow) {
  int fd;
  do fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  while (fd < 0 && errno == EINTR);
  return fd;
}

// The names in the folder (without "." and ".."), with whether each is a folder (by the
// entry's type; unknown counts as not).
int entries(int dirFd, std::vector<std::pair<std::string, bool>>& out) {
  out.clear();
  // A descriptor of its own, not a duplicate of dirFd: some network clients (sshfs) read a
  // folder's names once per open of it, so a folder held since its making would list
  // nothing of what was made in it since, and its removal would leave it all.
  const int dup = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dup < 0) return errno;
  DIR* d = ::fdopendir(dup);
  if (!d) {
    const int err = errno;
    ::close(dup);
    return err;
  }
  ::rewinddir(d);
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") out.emplace_back(n, e->d_type == DT_DIR);
    errno = 0;
  }
  const int err = errno;
  ::closedir(d);
  return err;
}

bool sameAs(int at, const std::string& name, dev_t dev, ino_t ino) {
  struct stat st;
  return ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev &&
         st.st_ino == ino;
}

// ---- The shared folders held for their tasks ----

// A held shared folder's descriptor of its own (a duplicate made when it was held), closed
// when the last resolution that took it is done: a folder let go on another thread never
// leaves a resolution with a number the system has given to another file.
struct SharedFd {
  explicit SharedFd(int f) : fd(f) {}
  ~SharedFd() {
    if (fd >= 0) ::close(fd);
  }
  SharedFd(const SharedFd&) = delete;
  SharedFd& operator=(const SharedFd&) = delete;
  const int fd;
};
struct Shared {
  std::string shown;  // ends in "/"
  std::shared_ptr<const SharedFd> fd;
  const void* owner;
};
std::mutex& sharedMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::vector<Shared>& shared() {
  static auto* v = new std::vector<Shared>;
  return *v;
}
// How many are held: the usual path of a process that holds none takes no lock.
std::atomic<int> sharedCount{0};

void holdShared(const std::string& shown, int fd, const void* owner) {
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return;
  std::lock_guard g(sharedMutex());
  shared().push_back({shown, std::make_shared<const SharedFd>(own), owner});
  sharedCount.store(static_cast<int>(shared().size()), std::memory_order_release);
}

void letGoShared(const void* owner) {
  if (sharedCount.load(std::memory_order_acquire) == 0) return;
  std::lock_guard g(sharedMutex());
  auto& v = shared();
  v.erase(std::remove_if(v.begin(), v.end(), [owner](const Shared& s) { return s.owner == owner; }), v.end());
  sharedCount.store(static_cast<int>(v.size()), std::memory_order_release);
}

// The held folder path lies in (the longest shown name it begins with; of one name, the
// first held), and what follows that name in path; null when none holds it.
std::shared_ptr<const SharedFd> holderOf(const std::string& path, std::size_t& restAt) {
  if (sharedCount.load(std::memory_order_acquire) == 0) return nullptr;
  std::lock_guard g(sharedMutex());
  const Shared* best = nullptr;
  for (const Shared& s : shared()) {
    const std::size_t n = s.shown.size();
    const bool in = path.compare(0, n, s.shown) == 0 ||
                    (path.size() == n - 1 && path.compare(0, n - 1, s.shown, 0, n - 1) == 0);
    if (in && (!best || n > best->shown.size())) best = &s;
  }
  if (!best) return nullptr;
  restAt = std::min(best->shown.size(), path.size());
  return best->fd;
}

// The folder dir (a relative path of plain names) beneath the folder at: never a link, never
// above it.
int folderBeneath(int at, const std::string& dir) {
  open_how how{};
  how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  int fd;
  do fd = static_cast<int>(::syscall(SYS_openat2, at, dir.c_str(), &how, sizeof how));
  while (fd < 0 && errno == EINTR);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return fd;
  // No openat2 here (or a filter refusing it): one plain name at a time.
  int cur = -1;
  std::size_t i = 0;
  while (i <= dir.size()) {
    std::size_t j = dir.find('/', i);
    if (j == std::string::npos) j = dir.size();
    const std::string part = dir.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (cur >= 0) ::close(cur);
      errno = EXDEV;
      return -1;
    }
    const int next = openDir(cur >= 0 ? cur : at, part.c_str(), false);
    const int err = errno;
    if (cur >= 0) ::close(cur);
    if (next < 0) {
      errno = err;
      return -1;
    }
    cur = next;
  }
  return cur >= 0 ? cur : ::fcntl(at, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

std::function<void(const std::string& path)>& sharedFolderHook() {
  static auto* hook = new std::function<void(const std::string& path)>;  // never destroyed
  return *hook;
}

Beneath::Beneath(const std::string& path) {
  std::size_t restAt = 0;
  std::shared_ptr<const SharedFd> holder = holderOf(path, restAt);
  if (!holder) {
    name_ = path;
    at_ = AT_FDCWD;
    return;
  }
  if (auto& hook = sharedFolderHook()) {
    thread_local bool inHook = false;
    if (!inHook) {
      inHook = true;
      hook(path);
      inHook = false;
    }
  }
  held_ = true;
  std::string_view rest(path);
  rest.remove_prefix(restAt);
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  const std::size_t slash = rest.find_last_of('/');
  std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  std::string_view dir = slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
  if (last == "..") {
    dir = rest;
    last = ".";
  }
  if (last.empty()) last = ".";
  name_.assign(last);
  if (dir.empty()) {
    // The folder itself or a plain name in it: the holder's descriptor, kept open while
    // this lives.
    at_ = holder->fd;
    keep_ = std::move(holder);
    return;
  }
  own_ = folderBeneath(holder->fd, std::string(dir));
  if (own_ < 0) {
    err_ = errno == ELOOP || errno == EXDEV || errno == EAGAIN ? io::kNotRegular : errno;
    return;
  }
  at_ = own_;
}

Beneath::~Beneath() {
  if (own_ >= 0) ::close(own_);
}

int openFolder(const std::string& dir, bool follow) {
  const Beneath b(dir);
  if (b.err()) {
    errno = b.err();
    return -1;
  }
  return openDir(b.at(), b.name(), follow && !b.held());
}

DIR* openListing(const std::string& dir) {
  // One look beneath the held folder serves both the question whether one holds the folder
  // and the open of it: nothing of this call comes between them.
  const Beneath b(dir);
  if (!b.held()) return ::opendir(dir.c_str());
  if (b.err()) {
    errno = b.err();
    return nullptr;
  }
  const int fd = openDir(b.at(), b.name(), false);
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return d;
}

int namesIn(const std::string& dir, std::vector<std::string>& out) {
  out.clear();
  // (A listing the disk refuses, as a test injects it at the folder's reads.)
  if (const InjectedFault f = injectedReadFault(dir.empty() ? std::string(".") : dir)) return f.err != 0 ? f.err : EIO;
  DIR* d = openListing(dir.empty() ? std::string(".") : dir);
  if (!d) return errno;
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(n);
    errno = 0;
  }
  const int err = errno;
  ::closedir(d);
  return err;
}

namespace {
std::vector<std::unique_ptr<HeldFolder>>& heldForTheRun() {
  static auto* v = new std::vector<std::unique_ptr<HeldFolder>>;
  return *v;
}
}  // namespace

int holdForTheRun(const std::string& dir) {
  auto f = std::make_unique<HeldFolder>();
  if (const int err = f->holdFolder(dir)) return err;
  heldForTheRun().push_back(std::move(f));
  return 0;
}

void releaseHeldForTheRun() { heldForTheRun().clear(); }

namespace {
}  // namespace

void heldFolderPoint() {
  auto& hook = heldFolderHook();
  if (!hook) return;
  thread_local bool inHook = false;
  if (inHook) return;
  std::vector<std::string> names;
  {
    std::lock_guard g(liveMutex());
    for (const Live& l : live())
      if (l.point) names.push_back(*l.shown);
  }
  inHook = true;
  for (const auto& n : names) hook(n);
  inHook = false;
}

std::string shownNames(const std::string& text) {
  static const std::string mark = "/proc/self/fd/";
  std::size_t pos = text.find(mark);
  if (pos == std::string::npos) return text;
  std::lock_guard g(liveMutex());
  std::vector<std::pair<std::string, std::string>> known;  // the folders held now first
  for (const Live& l : live())
    if (!l.path->empty()) known.emplace_back(*l.path, *l.shown);
  for (auto it = letGo().rbegin(); it != letGo().rend(); ++it) known.push_back(*it);
  std::string out;
  std::size_t at = 0;
  for (; pos != std::string::npos; pos = text.find(mark, at)) {
    out.append(text, at, pos - at);
    at = pos + mark.size();
    std::string told = mark;
    for (const auto& [through, shown] : known)
      if (text.compare(pos, through.size(), through) == 0) {
        told = shown;
        at = pos + through.size();
        break;
      }
    out += told;
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::string shownPath(const std::string& p) {
  if (p.rfind("/proc/self/fd/", 0) != 0) return p;
  std::lock_guard g(liveMutex());
  for (const Live& l : live())
    if (!l.path->empty() && p.rfind(*l.path, 0) == 0) return *l.shown + p.substr(l.path->size());
  return p;
}

int removeContentsAt(int dirFd, bool keepFolders, const std::function<void(const std::string&)>& each,
                     const std::string& shownAs) {
  platform::path::forgetListings();
  int first = 0;
  const auto note = [&first](int err) {
    if (err != 0 && err != ENOENT && first == 0) first = err;
  };
  std::vector<std::pair<std::string, bool>> names;
  if (const int err = entries(dirFd, names)) return err;
  for (const auto& [name, dir] : names) {
    const std::string shown = shownAs.empty() ? name : shownAs + "/" + name;
    if (each) each(shown);
    if (!dir && ::unlinkat(dirFd, name.c_str(), 0) == 0) continue;
    if (!dir && errno != EISDIR && errno != EPERM) {
      note(errno);
      continue;
    }
    // A folder: emptied through its own descriptor (a link that took its place meanwhile is
    // refused by O_NOFOLLOW: the link goes, what it names stays).
    const int sub = openDir(dirFd, name.c_str(), false);
    if (sub < 0) {
      if (errno == ELOOP || errno == ENOTDIR) note(::unlinkat(dirFd, name.c_str(), 0) == 0 ? 0 : errno);
      else note(errno);
      continue;
    }
    note(removeContentsAt(sub, keepFolders, each, shown));
    ::close(sub);
    if (!keepFolders) note(::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno);
  }
  return first;
}

int removeEmptyFolder(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  platform::path::forgetListings();
  const Beneath b(d);
  if (b.err()) return b.err();
  return ::unlinkat(b.at(), b.name(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int removeTree(const std::string& dir, TreeRemoval how, const std::function<void(const std::string&)>& each) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  const std::size_t slash = d.find_last_of('/');
  const std::string parent = slash == std::string::npos ? "." : d.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? d : d.substr(slash + 1);
  HeldFolder f;
  if (const int err = f.hold(parent, name, false)) return err == ENOENT ? 0 : err;
  if (how == TreeRemoval::Everything) return f.removeAll(each);
  const int err = removeContentsAt(f.fd(), how == TreeRemoval::KeepFolders, each, d);
  f.release();
  return err;
}

int ownFolder(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  struct stat st;
  if (::lstat(d.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return S_ISREG(st.st_mode) ? ENOTDIR : io::kNotRegular;
  return 0;
}

std::string linkedFolderMessage(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return "A(z) " + d + " mappa helyén hivatkozás (link) áll, amelyet a program nem követ: távolítsa el a hivatkozást, " +
         "és indítsa újra";
}

HeldFolder::~HeldFolder() { release(); }

void HeldFolder::release() {
  if (kept_) letGoShared(this);
  if (!shown_.empty()) delist(&shown_);
  if (fd_ >= 0) ::close(fd_);
  if (parentFd_ >= 0) ::close(parentFd_);
  fd_ = parentFd_ = -1;
  path_.clear();
}

std::string& heldFolderProcRoot() {
  static auto* root = new std::string("/proc/self/fd/");  // never destroyed
  return *root;
}

namespace {
// The folder through its descriptor; "" where the system cannot name it so (no /proc): the
// shared name is never used in its place.
std::string throughDescriptor(int fd, dev_t dev, ino_t ino) {
  const std::string p = heldFolderProcRoot() + std::to_string(fd) + "/";
  struct stat st;
  if (::stat(p.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino) return p;
  return {};
}
}  // namespace

int HeldFolder::make(const std::string& parent, const std::string& prefix, mode_t mode, bool parentNoLink) {
  release();
  std::string p = parent;
  while (parentNoLink && p.size() > 1 && p.back() == '/') p.pop_back();
  parentFd_ = openFolder(p, !parentNoLink);
  if (parentFd_ < 0) return errno == ELOOP || errno == ENOTDIR ? io::kNotRegular : errno;
  // A parent held so is gone through by its descriptor from here on: a link put in its place
  // after it was opened is not followed either.
  const std::string through = heldFolderProcRoot() + std::to_string(parentFd_) + "/";
  struct stat there;
  if (parentNoLink && ::stat(through.c_str(), &there) != 0) {
    release();
    return kNoPathThroughDescriptor;
  }
  return madeBelow((parentNoLink ? through : parent) + prefix + "XXXXXX", parent, mode);
}

int HeldFolder::makeIn(const HeldFolder& in, const std::string& prefix, mode_t mode) {
  release();
  if (!in.held()) return EBADF;
  if (in.path().empty()) return kNoPathThroughDescriptor;
  parentFd_ = ::fcntl(in.fd(), F_DUPFD_CLOEXEC, 0);
  if (parentFd_ < 0) return errno;
  return madeBelow(in.path() + prefix + "XXXXXX", in.shown(), mode);
}

int HeldFolder::madeBelow(std::string made, const std::string& shownParent, mode_t mode) {
  if (const int err = io::makeTempFolder(made)) {
    release();
    return err;
  }
  name_ = path::fileName(made);
  shown_ = shownParent + name_ + "/";
  enlist(&shown_, &path_);
  heldFolderPoint();
  fd_ = openDir(parentFd_, name_.c_str(), false);
  if (fd_ < 0) {
    const int err = errno == ENOTDIR ? io::kNotRegular : errno;
    release();
    return err;
  }
  // What was opened is the folder just made: this user's, as mkdtemp makes it (0700, the
  // setgid bit of a shared parent aside), empty, and still the one under its name. A folder
  // put in its place meanwhile is not used.
  struct stat st;
  std::vector<std::pair<std::string, bool>> names;
  const bool found = ::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode) && entries(fd_, names) == 0 && names.empty() &&
                     sameAs(parentFd_, name_, st.st_dev, st.st_ino);
  if (!found) {
    release();
    return io::kNotRegular;
  }
  if (st.st_uid != ::geteuid() || (st.st_mode & 05077) != 0) {
    // The folder just made (empty, under its name) but told as another user's or open to
    // others: a file system that keeps no owner or mode of its own (some network clients).
    // It is no private work folder; it goes (empty, it holds nothing of anyone's).
    (void)::unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR);
    release();
    return kNoPrivateFolder;
  }
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  if (mode != 0 && ::fchmod(fd_, mode) != 0) {
    const int err = errno;
    (void)removeAll();
    return err;
  }
  path_ = throughDescriptor(fd_, dev_, ino_);
  if (path_.empty()) {
    (void)removeAll();
    return kNoPathThroughDescriptor;
  }
  heldFolderPoint();
  return 0;
}

int HeldFolder::hold(const std::string& parent, const std::string& name, bool byPath) {
  release();
  parentFd_ = openFolder(parent, true);
  if (parentFd_ < 0) return errno;
  fd_ = openDir(parentFd_, name.c_str(), false);
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    const int err = errno == ENOTDIR ? io::kNotRegular : errno;
    release();
    return err;
  }
  name_ = name;
  // Named as the user knows it, also below another held folder.
  shown_ = path::withSlash(shownNames(parent + name));
  enlist(&shown_, &path_, !kept_);
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  if (!byPath) return 0;
  path_ = throughDescriptor(fd_, dev_, ino_);
  if (path_.empty()) {
    release();
    return kNoPathThroughDescriptor;
  }
  if (kept_) holdShared(shown_, fd_, this);
  return 0;
}

int HeldFolder::holdFolder(const std::string& dir) {
  std::string d = dir;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  const std::size_t slash = d.find_last_of('/');
  kept_ = true;
  if (slash == std::string::npos) return hold("./", d);
  return hold(slash == 0 ? std::string("/") : d.substr(0, slash + 1), d.substr(slash + 1));
}

int HeldFolder::stillNamed() const {
  if (fd_ < 0) return EBADF;
  std::string d = shown_;
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  struct stat st;
  if (::lstat(d.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return io::kNotRegular;
  return st.st_dev == dev_ && st.st_ino == ino_ ? 0 : kFolderMoved;
}

int HeldFolder::names(std::vector<std::pair<std::string, bool>>& out) const {
  out.clear();
  if (fd_ < 0) return EBADF;
  if (const InjectedFault f = injectedReadFault(shown_)) return f.err != 0 ? f.err : EIO;
  return entries(fd_, out);
}

std::string HeldFolder::shownIn(std::string text) const {
  if (path_.empty() || path_ == shown_) return text;
  for (std::size_t at = 0; (at = text.find(path_, at)) != std::string::npos; at += shown_.size())
    text.replace(at, path_.size(), shown_);
  return text;
}

int HeldFolder::removeAll(const std::function<void(const std::string&)>& each) {
  if (fd_ < 0) return 0;
  heldFolderPoint();
  std::string top = shown_;
  while (top.size() > 1 && top.back() == '/') top.pop_back();
  int err = removeContentsAt(fd_, false, each, top);
  // The name goes only while it stands for the held folder; a rmdir removes nothing but an
  // empty folder, whatever stands there by then.
  if (parentFd_ >= 0 && sameAs(parentFd_, name_, dev_, ino_) && ::unlinkat(parentFd_, name_.c_str(), AT_REMOVEDIR) != 0 &&
      errno != ENOENT && err == 0)
    err = errno;
  release();
  return err;
}

}  // namespace platform::sys
