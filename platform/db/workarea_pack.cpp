#include "platform/db/packaside.h"
#include "platform/db/workarea_internal.h"

namespace platform::db {

void WorkArea::pack() {
  if (!dbf_) return;
  if (writeRefused()) return;
  if (shared()) {
    ErrorObject e = makeError(dbgen::Shared, path() + ": PACK needs an exclusive open", path(), 0, "PACK");
    e.canDefault = true;
    raise(e);
    return;
  }
  flush();
  KeptBack::spill(*this);
  dropCaches();
  // Records past the count are the header's damage, not the pack's to cut off.
  if (const std::uint32_t past = dbf_->recordsPastCount())
    fail(dbgen::Corruption,
         "damaged table: " + std::to_string(past) + " whole records stand past the record count; not packed", path());
  // The pack writes back every byte of the records it keeps: a number, date or logical there
  // that its field cannot hold would stand rewritten as the table's own, with its damage
  // hidden from the next look. While the program relies on the values it is the table's
  // damage, told before anything is written; a byte copy it is not.
  std::string valueFault;
  const std::uint32_t firstGone = dbf_->firstDeleted(ValuesReliedOn::active() ? &valueFault : nullptr);
  if (!valueFault.empty()) fail(gen::OpenError, kDamagedTable + valueFault, path());
  writes().wrote();
  // Every index of the table names records by number, the ones not open here too: the mark
  // stays until the orders are rebuilt, and for good when they are not open here or a pack
  // fails (the index check at the next start rebuilds them).
  writes().busy(*this, true);
  {
    MarkGuard guard{*this};
    if (firstGone == 0) {
      dbf_->truncateTo(dbf_->readCount());  // nothing deleted: only what lies past the records goes
      move_.forgetKnown();
      dropCaches();
      if (orders_.empty()) markStuck(*this);
      OrderBuild::all(*this);
    } else {
      PackAside(*this).run();
    }
  }
  locks_.records().clear();
  orders_.key().reset();
  goTop();
}

std::unique_ptr<FileReplacement> (*fileReplacementHook)(const std::string& kind, const std::string& dir) = nullptr;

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
  built_ = OrderBuild::some(a_, besides_, at);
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
        a_.orders_[i]->file = NtxFile::open(a_.orders_[i]->path, a_.shared());
      } else {
        rest.push_back(i);
      }
    }
  } catch (...) {
    OrderBuild::dropWithoutFile(a_);  // left for the index check to build again
    throw;
  }
  if (!rest.empty()) {
    std::vector<std::string> at;
    for (std::size_t i : rest) at.push_back(a_.orders_[i]->path);
    OrderBuild::install(a_, rest, OrderBuild::some(a_, rest, at));
  }
}

void WorkArea::zap() {
  if (!dbf_) return;
  if (writeRefused()) return;
  if (shared()) {
    ErrorObject e = makeError(dbgen::Shared, path() + ": ZAP needs an exclusive open", path(), 0, "ZAP");
    e.canDefault = true;
    raise(e);
    return;
  }
  buf().forgetChange();
  writes().wrote();
  writes().busy(*this, !orders_.empty());
  kept_.clear();
  dropCaches();
  // The count first, then the cut: a failure between leaves an empty table with bytes past
  // its end, never a count of records the file no longer holds. The append mark, on the disk
  // before the count, tells the next open that what stands past the count is to be cut,
  // not damage of the header.
  writes().appending(*this, false, true);
  dbf_->writeCount(0);
  dbf_->truncateTo(0);
  markAppended(*this);
  move_.forgetKnown();
  dropCaches();
  if (dbf_->memo()) dbf_->memo()->reset();
  for (auto& o : orders_) {
    o->file->clear();
    o->file->flush(false);
  }
  locks_.records().clear();
  orders_.key().reset();
  goTop();
}

bool WorkArea::truncateFrom(long first) {
  if (!dbf_ || shared() || writeRefused()) return false;
  flush();
  KeptBack::spill(*this);
  dropCaches();
  const std::uint32_t c = currentCount();
  if (first < 1 || static_cast<std::uint32_t>(first) > c) return false;
  writes().wrote();
  writes().busy(*this, !orders_.empty());
  // The keys the records have in each order, looked up from the records themselves (none
  // to read without an order).
  for (std::uint32_t r = static_cast<std::uint32_t>(first); !orders_.empty() && r <= c; ++r) {
    load(r);
    for (auto& o : orders_)
      if (evalFor(*o)) o->file->remove(NtxEntry{evalKey(*o), r});
  }
  // In this order a kill at any write leaves a table that opens whole, as it was or as it
  // is to be: the indexes first, so that none names a record past the count; then the
  // count, after which the records beyond it are no longer the table's; only then the end
  // byte over the first of them and the cut.
  for (auto& o : orders_) o->file->flush(false);
  const std::uint32_t left = static_cast<std::uint32_t>(first) - 1;
  // As at a zap: the records past the new count, until the cut, are the mark's to explain.
  writes().appending(*this, false, true);
  dbf_->writeCount(left);
  dbf_->truncateTo(left);
  markAppended(*this);
  move_.forgetKnown();
  dropCaches();
  locks_.records().removeRange(left + 1, UINT32_MAX);
  AreaWalk::toPhantom(*this, left);
  walk_.setBof(left == 0);
  return true;
}

}  // namespace platform::db
