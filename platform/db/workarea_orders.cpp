#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

// ------------------------------------------------------------------------ orders

bool WorkArea::orderListAdd(const std::string& file, const Value& keyBlock) {
  if (!dbf_) return false;
  std::string p = existingPath(file, ".ntx");
  for (;;) {
    auto o = std::make_unique<Order>();
    try {
      o->file = NtxFile::open(p, shared());
      if (shared() && fileLocked()) o->file->setPrivate(true);
      // An index file's key and condition are text from the shared folder: they may only
      // compute (no mail, file, print or program start, no table writes). One that asks for
      // more, or does not compile, is no index this program wrote: a damaged index, which
      // the index check builds again from the catalogue.
      const auto compiled = [&](const std::string& text, const char* what) {
        try {
          return toBlock(compileCondition(text));
        } catch (const RuntimeError& refused) {
          fail(dbgen::Corruption, p + ": " + kRefusedIndexText + what + " nem megengedett: " + refusalCause(refused), p);
        }
      };
      o->keyBlock = keyBlock.isBlock() ? keyBlock : compiled(o->file->info().keyText, "kulcs");
      if (!keyBlock.isBlock()) o->fastKey = FastKey::make(o->file->info().keyText, *dbf_, alias());
      if (!o->file->info().forText.empty()) o->forBlock = compiled(o->file->info().forText, "FOR feltétel");
    } catch (const RuntimeError& err) {
      // As for the table: looked for only when the open fails.
      if (!o->file && !fileExists(p)) {
        ErrorObject e = noFileError(p, "ORDLISTADD", "index file");
        if (raiseOpenError(std::move(e))) continue;
        return false;
      }
      ErrorObject e = err.error();
      if (e.fileName.empty()) e.fileName = p;
      if (e.operation.empty()) e.operation = "ORDLISTADD";
      if (raiseOpenError(std::move(e))) continue;
      return false;
    }
    o->path = p;
    if (orders_.add(std::move(o))) goTop();
    return true;
  }
}

void WorkArea::orderListClear() {
  flush();
  const std::exception_ptr failed = closeOrderFiles();
  orders_.clear();
  if (failed) std::rethrow_exception(failed);
}

int WorkArea::setOrder(int n) {
  const int prev = orders_.focus();
  if (n >= 0 && n <= orders_.count() && n != prev) {
    flush();
    orders_.focusOn(n);
  }
  return prev;
}

int WorkArea::orderPosition(const std::string& nameOrBag) const {
  std::string want = nameOrBag;
  std::replace(want.begin(), want.end(), '\\', '/');
  std::string wantFile = fileNameOf(want);
  bool ext = hasExtension(wantFile);
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    const auto& o = *orders_[i];
    if (ext ? sameName(fileNameOf(o.path), wantFile) : sameName(baseNameOf(o.path), wantFile))
      return static_cast<int>(i + 1);
  }
  return 0;
}

int WorkArea::setOrder(const std::string& nameOrBag) {
  if (nameOrBag.empty()) return setOrder(0);
  int n = orderPosition(nameOrBag);
  if (n == 0) return orders_.focus();
  return setOrder(n);
}

std::string WorkArea::orderName(int n) const {
  const Order* o = orders_.at(n);
  return o ? upperName(baseNameOf(o->path)) : std::string();
}

std::string WorkArea::orderBagName(int n) const {
  const Order* o = orders_.at(n);
  return o ? fileNameOf(o->path) : std::string();
}

const std::string& WorkArea::controllingKey() const {
  static const std::string none;
  const Order* o = orders_.focused();
  return o ? o->info().keyText : none;
}

std::string WorkArea::indexKey(int n) const {
  const Order* o = orders_.at(n);
  return o ? o->info().keyText : std::string();
}

std::string WorkArea::orderFor(int n) const {
  const Order* o = orders_.at(n);
  return o ? o->info().forText : std::string();
}

bool WorkArea::orderDescending(int n) const {
  const Order* o = orders_.at(n);
  return o && o->info().descending;
}

bool WorkArea::orderUnique(int n) const {
  const Order* o = orders_.at(n);
  return o && o->info().unique;
}

bool WorkArea::createIndex(const std::string& file, const std::string& keyText, const Value& keyBlock, bool unique) {
  if (!dbf_) return false;
  flush();
  const std::optional<OrderCondition> pending = orders_.takeCondition();
  const OrderCondition cond = pending.value_or(OrderCondition{});
  const bool useCond = pending.has_value();
  auto o = std::make_unique<Order>();
  o->path = newFilePath(file, ".ntx");
  o->keyBlock = keyBlock.isBlock() ? keyBlock : toBlock(compileCondition(keyText));
  if (!keyBlock.isBlock()) o->fastKey = FastKey::make(keyText, *dbf_, alias());
  if (cond.forBlock.isBlock()) o->forBlock = cond.forBlock;
  else if (!cond.forText.empty()) o->forBlock = toBlock(compileCondition(cond.forText));
  // Key shape from the key on a blank record.
  std::uint32_t savedRec = AreaWalk::recnoNow(*this);
  bool savedEof = walk_.eof();
  AreaWalk::toPhantom(*this, count());
  Value blank = evalHere(o->keyBlock);
  NtxHeaderInfo info;
  info.keyText = keyText;
  info.forText = cond.forText;
  keyShape(blank, info.keySize, info.keyDecimals);
  info.unique = unique || cond.unique;
  info.descending = cond.descending;
  if (!savedEof && cond.rest) load(savedRec);
  if (const std::exception_ptr failed = closeOrderFiles()) {
    orders_.clear();
    std::rethrow_exception(failed);
  }
  orders_.clear();
  OrderBuild::one(*this, *o, info, useCond ? &cond : nullptr);
  orders_.add(std::move(o));  // the only order, controlling
  goTop();
  return true;
}

bool WorkArea::orderDestroy(const std::string& nameOrBag) {
  int n = orderPosition(nameOrBag);
  if (n == 0) return false;
  flush();
  const std::string p = orders_[static_cast<std::size_t>(n - 1)]->path;
  orders_.remove(static_cast<std::size_t>(n - 1));
  if (const int err = sys::io::removeFile(p)) fail(dbgen::Write, std::string("cannot remove the index: ") + std::strerror(err), p, osCodeOf(err));
  return true;
}

void WorkArea::reindex() {
  if (!dbf_) return;
  flush();
  OrderBuild::all(*this);
  orders_.key().reset();
  goTop();
}

// ------------------------------------------------------------------------ orders built

PLATFORM_BUILD_CODE void OrderBuild::one(WorkArea& area, AreaOrder& o, const NtxHeaderInfo& info, const OrderCondition* cond) {
  // Positions the area on each record in turn (key functions see it) and collects keys.
  WorkArea::MoveScope move(area);
  std::uint32_t c = area.count();
  // A unique order keeps each key's first record: the builder keeps the lowest number.
  NtxBuilder build(o.path, info);
  std::uint32_t from = 1, to = c;
  long limit = 0;
  if (cond) {
    if (cond->record > 0) {
      from = to = static_cast<std::uint32_t>(cond->record);
    } else if (cond->rest && !area.walk_.eof()) {
      from = area.walk_.recno();
    } else if (cond->start > 0) {
      from = static_cast<std::uint32_t>(cond->start);
    }
    limit = cond->next;
  }
  long done = 0;
  long interval = cond && cond->interval > 0 ? cond->interval : 1;
  for (std::uint32_t r = from; r >= 1 && r <= to && r <= c; ++r) {
    if (limit > 0 && done >= limit) break;
    area.load(r);
    if (cond && !cond->whileBlock.isNil() && !truthy(area.evalHere(cond->whileBlock))) break;
    ++done;
    if (cond && !cond->evalBlock.isNil() && done % interval == 0) {
      Value keep = area.evalHere(cond->evalBlock);
      if (keep.isLogical() && !keep.logical()) break;
    }
    addKey(area, build, o, info, r);
  }
  o.file.reset();
  o.file = build.finish(area.shared());
  if (area.shared() && area.fileLocked()) o.file->setPrivate(true);
}

PLATFORM_BUILD_CODE void OrderBuild::addKey(WorkArea& area, NtxBuilder& build, AreaOrder& o, const NtxHeaderInfo& info,
                        std::uint32_t recno) {
  // On an order without a condition the straight key goes in without a text built per
  // record; otherwise the key is computed as every change does.
  char key[kNtxMaxKeySize];
  if (o.forBlock.isNil() && area.writeKeyStraight(o, info.keySize, info.keyDecimals, key)) {
    build.add(std::string_view(key, static_cast<std::size_t>(info.keySize)), recno);
    return;
  }
  if (!area.evalFor(o)) return;
  build.add(area.keyFor(o, info.keySize, info.keyDecimals), recno);
}

void OrderBuild::all(WorkArea& area) {
  const AreaOrders& orders = area.orders_;
  if (orders.empty()) return;
  std::vector<std::size_t> all;
  std::vector<std::string> at;
  for (std::size_t i = 0; i < orders.size(); ++i) {
    all.push_back(i);
    at.push_back(orders[i]->path);
  }
  install(area, all, some(area, all, at));
}

std::vector<std::unique_ptr<NtxFile>> OrderBuild::some(WorkArea& area, const std::vector<std::size_t>& which,
                                                       const std::vector<std::string>& at) {
  // One walk over the records computes the keys of every order (key functions see the area
  // positioned on each record, as in a single build).
  std::vector<std::unique_ptr<NtxFile>> out;
  if (which.empty()) return out;
  WorkArea::MoveScope move(area);
  AreaOrders& orders = area.orders_;
  std::uint32_t c = area.count();
  const std::size_t n = which.size();
  std::vector<NtxHeaderInfo> infos;
  // The orders share the memory of one build (a unique order keeps each key's first
  // record: the builder keeps the lowest number).
  std::vector<std::unique_ptr<NtxBuilder>> builds;
  for (std::size_t i = 0; i < n; ++i) {
    infos.push_back(orders[which[i]]->info());
    builds.push_back(std::make_unique<NtxBuilder>(at[i], infos[i], ntxBuildMemory() / n));
  }
  for (std::uint32_t r = 1; r <= c; ++r) {
    area.load(r);
    for (std::size_t i = 0; i < n; ++i) addKey(area, *builds[i], *orders[which[i]], infos[i], r);
  }
  try {
    for (std::size_t i = 0; i < n; ++i) {
      if (at[i] == orders[which[i]]->path) orders[which[i]]->file.reset();  // built over it
      out.push_back(builds[i]->finish(area.shared()));
      builds[i].reset();
    }
  } catch (...) {
    // An order whose file could not be written is no order of the area any more (its file
    // is left for the index check to build again).
    install(area, std::vector<std::size_t>(which.begin(), which.begin() + static_cast<std::ptrdiff_t>(out.size())),
            std::move(out));
    dropWithoutFile(area);
    throw;
  }
  return out;
}

void OrderBuild::install(WorkArea& area, const std::vector<std::size_t>& which,
                         std::vector<std::unique_ptr<NtxFile>> files) {
  for (std::size_t i = 0; i < which.size(); ++i) {
    AreaOrder& o = *area.orders_[which[i]];
    o.file = std::move(files[i]);
    if (area.shared() && area.fileLocked()) o.file->setPrivate(true);
  }
}

void OrderBuild::dropWithoutFile(WorkArea& area) {
  AreaOrders& orders = area.orders_;
  for (std::size_t i = orders.size(); i-- > 0;) {
    if (!orders[i]->file) orders.remove(i);
  }
  orders.key().reset();
}

PLATFORM_CHARGE_CODE OrderCopy WorkArea::copyOrder(const std::vector<int>& positions) {
  Order* o = dbf_ ? focusOrder() : nullptr;
  // Asked of the program's own areas: one without an ascending order is the caller's fault.
  if (!o || o->desc()) throw std::logic_error("copyOrder needs an ascending controlling order");
  OrderCopy c;
  c.keySize_ = o->info().keySize;
  c.keyDecimals_ = o->info().keyDecimals;
  const auto keyLen = static_cast<std::size_t>(c.keySize_);
  std::vector<std::size_t> from;
  std::size_t at = keyLen;
  for (const int pos : positions) {
    if (pos < 1 || pos > fieldCount()) throw std::logic_error("copyOrder: no field at " + std::to_string(pos));
    const auto len = static_cast<std::size_t>(dbf_->fields()[static_cast<std::size_t>(pos - 1)].len);
    from.push_back(fieldOffset(pos));
    c.fields_.emplace_back(at, len);
    at += len;
  }
  c.stride_ = at;
  MoveScope move(*this, true);
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  // Held, the index is read without its header again at every step.
  const bool holdIt = !privateMode();
  if (holdIt) o->file->hold(false);
  struct Release {
    NtxFile* file;
    ~Release() {
      if (file) file->release();
    }
  } release{holdIt ? o->file.get() : nullptr};
  c.rows_.reserve(static_cast<std::size_t>(count()) * c.stride_);
  for (auto p = AreaWalk::walkVisible(*this, AreaWalk::firstPos(*this), true); p; p = AreaWalk::advance(*this, *p, true) ? p : std::nullopt) {
    std::string key = p->key;
    key.resize(keyLen, ' ');
    c.rows_ += key;
    for (std::size_t i = 0; i < from.size(); ++i) c.rows_.append(buf().data() + from[i], c.fields_[i].second);
  }
  AreaWalk::toPhantom(*this, count());
  walk_.setFound(false);
  afterMove();
  return c;
}

}  // namespace platform::db
