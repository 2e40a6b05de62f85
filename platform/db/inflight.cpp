#include "platform/db/inflight.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/db/ofdlock.h"

namespace platform::db {

namespace {

// Far more writers of one table than a data directory ever has at once.
constexpr long kMaxSlots = 4096;

// The mark file's bytes (it stays tiny: one byte per writer that ever held the table at
// the same time as others).
std::string readAll(int fd) {
  std::string bytes;
  char buf[512];
  for (off_t at = 0;; at += static_cast<off_t>(sizeof buf)) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buf) break;
  }
  return bytes;
}

bool allClear(const std::string& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

}  // namespace

std::string inFlightPath(const std::string& dbfPath) {
  const std::size_t slash = dbfPath.find_last_of("/\\");
  const std::size_t dot = dbfPath.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExt ? dbfPath.substr(0, dot) : dbfPath) + ".ntm";
}

void InFlightMark::set(const std::string& dbfPath) {
  if (set_) return;
  if (!tried_) {
    tried_ = true;
    path_ = inFlightPath(dbfPath);
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    // The first byte that no live writer holds and no gone writer left marked.
    for (long i = 0; i < kMaxSlots && slot_ < 0; ++i) {
      if (!ofdTryLock(fd_, static_cast<std::uint64_t>(i), 1, true)) continue;
      char b = 0;
      if (::pread(fd_, &b, 1, i) <= 0 || b == 0) slot_ = i;
      else ofdUnlock(fd_, static_cast<std::uint64_t>(i), 1);
    }
  }
  if (slot_ < 0) return;
  const char one = 1;
  set_ = ::pwrite(fd_, &one, 1, slot_) == 1;
}

void InFlightMark::clear() {
  if (!set_) return;
  const char zero = 0;
  if (::pwrite(fd_, &zero, 1, slot_) == 1) set_ = false;
}

void InFlightMark::release(bool tidy) {
  if (fd_ >= 0) {
    if (tidy && allClear(readAll(fd_))) ::unlink(path_.c_str());
    ::close(fd_);  // lets go of the byte's lock
  }
  fd_ = -1;
  tried_ = set_ = false;
  slot_ = -1;
  path_.clear();
}

bool inFlightLeft(const std::string& dbfPath) {
  const int fd = ::open(inFlightPath(dbfPath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string bytes = readAll(fd);
  bool left = false;
  for (std::size_t i = 0; i < bytes.size() && !left; ++i) {
    if (bytes[i] == 0) continue;
    // A live writer holds its byte's lock: its changes are still on their way, not lost.
    if (ofdTryLock(fd, i, 1, false)) {
      ofdUnlock(fd, i, 1);
      left = true;
    }
  }
  ::close(fd);
  return left;
}

void forgetInFlight(const std::string& dbfPath) { ::unlink(inFlightPath(dbfPath).c_str()); }

}  // namespace platform::db
