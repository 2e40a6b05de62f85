#include "app/journal/billinghold.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "app/journal/journalfile.h"
#include "app/journal/journalunit.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/otherwait.h"
#include "platform/core/errorsys.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"

namespace dorvanw::journal {

namespace {

// The kinds of line the billing tasks write, and which of them name a table (in their
// third field): BEFORE and those a unit writes about a record (RAWH as the file holds it).
using Kinds = std::set<std::string, std::less<>>;
const Kinds& tableKinds() {
  static const Kinds kinds = [] {
    Kinds k{"BEFORE", "AFTERV", "MEMOPUT", "RAWH"};
    k.insert(recordLineKinds().begin(), recordLineKinds().end());
    return k;
  }();
  return kinds;
}
const Kinds& lineKinds() {
  static const Kinds kinds = [] {
    Kinds k = tableKinds();
    k.insert({"UNIT", "RUN", "END", "DONE", "DROP", "GONE", "NUM", "LIST", "FINAL", "NAMED", "WORK", "BACK", "STEP",
              std::string(kWithdrawnKind), std::string(kSumsBackKind), std::string(kHeaderKind)});
    return k;
  }();
  return kinds;
}

}  // namespace

bool BillingHold::take(int waitMs) {
  release();
  fd_ = openJournal(true);
  if (fd_ < 0) journalFailed("open", errno);
  // Units open and broken ones are judged under the append guard: holding it keeps both.
  lockByte(fd_, F_WRLCK, kAppendGuard, true);
  // No unit of a living process open: each unit's line is locked while its process lives.
  const auto noneLiving = [&] {
    std::map<long, Unit> now;
    try {
      now = scanUnits(fd_).units;
    } catch (...) {
      release();  // a journal that cannot be read holds nothing still: its failure is raised
      throw;
    }
    for (const auto& [id, u] : now) {
      if (u.closed) continue;
      if (!lockByte(fd_, F_WRLCK, id, false)) return false;
      lockByte(fd_, F_UNLCK, id, false);
    }
    return true;
  };
  // The wait polls with the wait box, never blind.
  if (kerno::waitBounded("Egy másik munkaállomáson számlázási művelet fut, a program megvárja a végét", noneLiving,
                         waitMs / 10))
    return true;
  release();
  return false;
}

void BillingHold::release() {
  if (fd_ < 0) return;
  lockByte(fd_, F_UNLCK, kAppendGuard, false);
  ::close(fd_);
  fd_ = -1;
}

std::string BillingHold::contents() const { return fd_ < 0 ? std::string() : readAll(fd_); }

std::string journalFault(const std::string& file) {
  // A journal the system would not give back is no faulty one: its failure goes to the caller.
  auto unreadable = [&file](int err, kerno::FileFailure::Kind kind) {
    throw kerno::FileFailedError(kerno::fileFailure({}, file, platform::osCodeFromErrno(err), {}, {}, kind));
  };
  const int fd = platform::sys::io::openFd(file, O_RDONLY);
  if (fd < 0) unreadable(errno, kerno::FileFailure::Open);
  std::string all;
  const int err = platform::sys::io::readWhole(fd, all, file, platform::sys::io::kWholeFileLimit);
  ::close(fd);
  if (err != 0) unreadable(err, kerno::FileFailure::Read);
  if (all.find('\0') != std::string::npos) return "a napló nem szöveg";
  std::size_t line = 0;
  std::string fault;
  eachLine(all, [&](off_t, std::string_view text) {
    ++line;
    if (!fault.empty()) return;
    const auto f = split(std::string(text));
    const std::string where = "a napló " + std::to_string(line) + ". sora ";
    if (!lineKinds().count(f[0])) fault = where + "ismeretlen";
    else if (tableKinds().count(f[0]) && (f.size() < 3 || !platform::path::isPlainName(f[2])))
      fault = where + "nem táblát nevez meg";
  });
  return fault;
}

}  // namespace dorvanw::journal
