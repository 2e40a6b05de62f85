#include "platform/db/packaside.h"

#include "platform/db/workarea_internal.h"

namespace platform::db {

namespace {
// A path's folder as the unit's moves name it (the current one for a bare name).
std::string folderOf(const std::string& p) { return path::dirPart(p).empty() ? std::string("./") : path::dirPart(p); }

// The engine's own single rename of a new table over the old one, made durable.
void renameOver(const std::string& from, const std::string& to) {
  if (const int err = sys::io::renameSynced(from, to))
    fail(dbgen::Write, std::string("cannot put the packed table in place: ") + std::strerror(err), to, osCodeOf(err));
}

bool sameInode(int fd, const std::string& p) {
  struct stat a, b;
  return ::fstat(fd, &a) == 0 && sys::io::lookAt(p, b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

PackAside::PackAside(WorkArea& area)
    : a_(area),
      original_(area.dbf_->path()),
      dir_(folderOf(original_)),
      table_(dir_ + path::fileName(original_)),
      unit_(fileReplacementHook ? fileReplacementHook(kPackReplacement, dir_) : nullptr),
      work_(unit_ ? unit_->folder() + path::fileName(table_)
                  : dir_ + "." + path::fileName(table_) + ".pack-" + std::to_string(::getpid())),
      aside_{std::string(), unit_ != nullptr} {
  if (unit_ && unit_->folder().empty()) fail(dbgen::Write, "cannot pack: " + unit_->why(), table_);
  aside_.file = work_;
}

PackAside::Aside::~Aside() {
  if (!unit && !file.empty()) (void)sys::io::removeFile(file);
}

void PackAside::run() {
  writeAside();
  try {
    putInPlace();
  } catch (...) {
    built_.clear();
    back();
    // A unit that could not put every old file back leaves them to the next start: this
    // area's file is no longer the table then.
    if (!sameInode(a_.dbf_->fd(), table_)) a_.closeAfterFailure();
    throw;
  }
  aside_.file.clear();
  a_.dbf_->renamed(original_);
  other_.reset();
  built_.clear();
  unit_.reset();
  if (a_.orders_.empty()) markStuck(a_);
  openOrders();
}

void PackAside::writeAside() {
  if (!unit_) (void)sys::io::removeFile(work_);  // an earlier run's, of a process of this number
  a_.dbf_->writePacked(work_);
  other_ = DbfFile::open(work_, true, a_.dbf_->memo() ? a_.dbf_->memo()->path() : std::string());
  std::swap(other_, a_.dbf_);
  a_.move_.forgetKnown();
  a_.dropCaches();
}

void PackAside::back() {
  std::swap(other_, a_.dbf_);
  a_.move_.forgetKnown();
  a_.dropCaches();
}

void PackAside::putInPlace() {
  if (!unit_) {
    renameOver(work_, table_);
    return;
  }
  std::vector<std::string> at;
  for (std::size_t i = 0; i < a_.orders_.size(); ++i) {
    if (!path::sameFile(folderOf(a_.orders_[i]->path), dir_)) continue;
    besides_.push_back(i);
    at.push_back(unit_->folder() + path::fileName(a_.orders_[i]->path));
  }
  built_ = a_.buildOrders(besides_, at);
  unit_->heldByCaller(table_);
  unit_->add(table_, work_);
  for (std::size_t j = 0; j < besides_.size(); ++j)
    unit_->add(dir_ + path::fileName(a_.orders_[besides_[j]]->path), at[j]);
  if (const std::string why = unit_->run(); !why.empty()) fail(dbgen::Write, "cannot pack: " + why, table_);
}

void PackAside::openOrders() {
  std::vector<std::size_t> rest;
  try {
    for (std::size_t i = 0; i < a_.orders_.size(); ++i) {
      if (std::find(besides_.begin(), besides_.end(), i) != besides_.end()) {
        a_.orders_[i]->file.reset();
        a_.orders_[i]->file = NtxFile::open(a_.orders_[i]->path, a_.shared_);
      } else {
        rest.push_back(i);
      }
    }
  } catch (...) {
    a_.dropOrdersWithoutFile();  // left for the index check to build again
    throw;
  }
  if (!rest.empty()) {
    std::vector<std::string> at;
    for (std::size_t i : rest) at.push_back(a_.orders_[i]->path);
    a_.installOrders(rest, a_.buildOrders(rest, at));
  }
}

}  // namespace platform::db
