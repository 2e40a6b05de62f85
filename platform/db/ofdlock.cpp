#include "platform/db/ofdlock.h"

#include <fcntl.h>
#include <cerrno>

namespace platform::db {

namespace {
bool lockCall(int fd, int cmd, short type, std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required by OFD locks
  for (;;) {
    if (fcntl(fd, cmd, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}
}  // namespace

bool ofdTryLock(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive) {
  return lockCall(fd, F_OFD_SETLK, exclusive ? F_WRLCK : F_RDLCK, offset, length);
}

void (*lockWaitHook)(int fd) = nullptr;

bool ofdLockWait(int fd, std::uint64_t offset, std::uint64_t length, bool exclusive) {
  const short type = exclusive ? F_WRLCK : F_RDLCK;
  if (lockWaitHook) {
    if (lockCall(fd, F_OFD_SETLK, type, offset, length)) return true;
    if (errno != EAGAIN && errno != EACCES) return false;
    lockWaitHook(fd);
  }
  return lockCall(fd, F_OFD_SETLKW, type, offset, length);
}

void ofdUnlock(int fd, std::uint64_t offset, std::uint64_t length) {
  lockCall(fd, F_OFD_SETLK, F_UNLCK, offset, length);
}

}  // namespace platform::db
