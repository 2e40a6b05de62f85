#include "platform/db/workarea_internal.h"
#include "platform/sys/stepcode.h"

namespace platform::db {

PLATFORM_STEP_EVAL_CODE Value WorkArea::evalHere(const Value& block) {
  if (!block.isBlock()) return block;
  if (!ws_ || number_ == 0 || ws_->selected() == number_) return block.eval();
  AreaSelect guard(number_);
  return block.eval();
}

bool WorkArea::hidesDeletedNow() { return settings().deleted(); }

bool WorkArea::filterAccepts() {
  // The compiled filter reads this area's record where the evaluator would read the
  // selected area of the calling thread's workspace: the same record while that workspace
  // is ours.
  const RecordFilter* onBytes = filter_.onBytes();
  if (onBytes && ws_ && number_ != 0 && fieldSource() == ws_ &&
      buf().size() == static_cast<std::size_t>(dbf_->recordLen())) {
    const RecordFilter::Answer a = onBytes->test(buf().data());
    if (a != RecordFilter::Answer::Evaluate) return a == RecordFilter::Answer::Yes;
  }
  return truthy(evalHere(filter_.block()));
}

// ------------------------------------------------------------------------ walking

std::string WorkArea::searchKey(Order& o, const Value& key) {
  return encodeSeekKey(key, o.info().keySize, o.info().keyDecimals);
}

std::optional<AreaWalk::Pos> AreaWalk::firstPos(WorkArea& a) {
  WorkArea::Order* o = a.focusOrder();
  if (!o) {
    std::uint32_t c = a.count();
    if (c == 0) return std::nullopt;
    return Pos{1, {}};
  }
  std::optional<NtxEntry> e;
  if (!o->desc()) e = o->scope.top() ? o->file->seek(*o->scope.top()) : o->file->first();
  else e = o->scope.bottom() ? o->file->seekLast(*o->scope.bottom()) : o->file->last();
  if (!e) return std::nullopt;
  return Pos{e->recno, std::move(e->key)};
}

std::optional<AreaWalk::Pos> AreaWalk::lastPos(WorkArea& a) {
  WorkArea::Order* o = a.focusOrder();
  if (!o) {
    std::uint32_t c = a.count();
    if (c == 0) return std::nullopt;
    return Pos{c, {}};
  }
  std::optional<NtxEntry> e;
  if (!o->desc()) e = o->scope.bottom() ? o->file->seekLast(*o->scope.bottom()) : o->file->last();
  else e = o->scope.top() ? o->file->seek(*o->scope.top()) : o->file->first();
  if (!e) return std::nullopt;
  return Pos{e->recno, std::move(e->key)};
}

std::optional<AreaWalk::Pos> AreaWalk::nextPos(WorkArea& a, const Pos& p, bool forward) {
  Pos q = p;
  if (!stepPos(a, q, forward)) return std::nullopt;
  return q;
}

PLATFORM_STEP_CODE bool AreaWalk::stepPos(WorkArea& a, Pos& p, bool forward) {
  WorkArea::Order* o = a.focusOrder();
  if (!o) {
    if (forward) {
      if (!a.walkHas(p.recno + 1)) return false;
      ++p.recno;
      return true;
    }
    const std::uint32_t c = a.count();
    const std::uint32_t r = std::min(p.recno, c + 1);
    if (r <= 1) return false;
    p.recno = r - 1;
    return true;
  }
  return o->file->step(p.key, p.recno, forward != o->desc());
}

AreaWalk::Pos AreaWalk::currentPos(WorkArea& a) {
  Pos p{recnoNow(a), {}};
  if (WorkArea::Order* o = a.focusOrder()) {
    if (!a.orders_.key()) a.orders_.key() = a.evalKey(*o);
    p.key = *a.orders_.key();
  }
  return p;
}

std::optional<AreaWalk::Pos> AreaWalk::walkVisible(WorkArea& a, std::optional<Pos> p, bool forward) {
  if (!p || !walkFrom(a, *p, forward)) return std::nullopt;
  return p;
}

PLATFORM_STEP_CODE bool AreaWalk::walkFrom(WorkArea& a, Pos& p, bool forward) {
  WorkArea::Order* o = a.focusOrder();
  if (!o) {
    // Record order: the numbers themselves (a filtered scan passes most records here).
    if (forward) {
      // On a shared table up to the highest count seen (the header read only past it).
      std::uint32_t c = a.privateMode() ? a.count() : a.move_.known();
      for (std::uint32_t r = std::max<std::uint32_t>(p.recno, 1);; ++r) {
        if (r > c) {
          if (!a.walkHas(r)) break;
          c = a.privateMode() ? a.count() : std::max(r, a.move_.known());
        }
        a.load(r);
        if (a.visibleNow()) {
          p.recno = r;
          return true;
        }
      }
    } else {
      const std::uint32_t c = a.count();
      for (std::uint32_t r = std::min(p.recno, c + 1); r >= 1; --r) {
        if (r > c) continue;
        a.load(r);
        if (a.visibleNow()) {
          p.recno = r;
          return true;
        }
      }
    }
    return false;
  }
  const int beyond = (forward ? 1 : -1) * (o->desc() ? -1 : 1);
  for (;;) {
    // (skipWithin's step in an ascending order, within its own move)
    if (a.walk_.within_ && a.move_.depth() == 1 && !o->desc() && a.walk_.within_->passedBy(p.key)) return false;
    if (const int side = o->scope.side(p.key); side != 0) {
      if (side == beyond) return false;
    } else if (a.hasRecord(p.recno) || a.checkIndexedRecord(*o, p.recno)) {
      a.load(p.recno);
      // Alone with the table and no killed writer's mark met: every entry matches its record.
      if ((a.privateMode() && a.trustKnown_ && a.trusted_) || a.entryMatches(*o, p.key)) {
        a.orders_.key() = p.key;
        if (a.visibleNow()) return true;
      }
    }
    if (!stepPos(a, p, forward)) return false;
  }
}

// ------------------------------------------------------------------------ navigation

void WorkArea::goTop() { goEnd(true); }

void WorkArea::goBottom() { goEnd(false); }

// The first (top) or last visible record, or the phantom with EOF and BOF when none is.
// A move's end: on the visible record it reached, or on the phantom past the end where it
// found none.
[[gnu::always_inline]] inline void AreaWalk::endWalk(WorkArea& a, bool onRecord) {
  AreaWalk& w = a.walk_;
  if (onRecord) {
    w.eof_ = w.bof_ = false;
  } else {
    toPhantom(a, a.count());
    w.eof_ = w.bof_ = true;
  }
  w.found_ = false;
  a.afterMove();
}

void WorkArea::goEnd(bool top) {
  if (!dbf_) return;
  MoveScope move(*this);
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  auto p = top ? AreaWalk::walkVisible(*this, AreaWalk::firstPos(*this), true)
               : AreaWalk::walkVisible(*this, AreaWalk::lastPos(*this), false);
  AreaWalk::endWalk(*this, p.has_value());
}

PLATFORM_CHARGE_CODE void WorkArea::goTo(long recno) {
  if (!dbf_) return;
  MoveScope move(*this);
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  if (recno >= 1 && static_cast<std::uint64_t>(recno) <= 0xFFFFFFFFu && hasRecord(static_cast<std::uint32_t>(recno))) {
    load(static_cast<std::uint32_t>(recno));
    walk_.setBof(false);
  } else {
    const std::uint32_t c = count();
    AreaWalk::toPhantom(*this, c);
    walk_.setBof(c == 0);
  }
  walk_.setFound(false);
  afterMove();
}

PLATFORM_STEP_CODE void WorkArea::skip(long n) {
  if (!dbf_) return;
  MoveScope move(*this, n != 0);
  if (n == 0) {
    flush();
    if (!walk_.eof() && hasRecord(walk_.recno())) {
      bool b = walk_.bof();
      load(walk_.recno());
      walk_.setBof(b);
    } else if (walk_.eof()) {
      AreaWalk::toPhantom(*this, count());
    }
    syncRelations();
    notify(notify::Refreshed);
    return;
  }
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  walk_.setFound(false);
  if (n > 0) {
    if (walk_.eof()) {
      AreaWalk::toPhantom(*this, count());
      afterMove();
      return;
    }
    Pos inner;
    Pos& cur = move_.depth() == 1 ? walk_.walkPos() : inner;
    cur.recno = AreaWalk::recnoNow(*this);
    if (Order* o = focusOrder()) {
      if (orders_.key()) assignKey(cur.key, *orders_.key());
      else cur.key = evalKey(*o);
      orders_.key().reset();
    }
    walk_.setBof(false);
    for (long i = 0; i < n; ++i) {
      if (!AreaWalk::advance(*this, cur, true)) {
        AreaWalk::toPhantom(*this, count());
        walk_.setEof(true);
        break;
      }
    }
  } else {
    long steps = -n;
    std::optional<Pos> cur;
    if (walk_.eof()) {
      cur = AreaWalk::walkVisible(*this, AreaWalk::lastPos(*this), false);
      if (!cur) {
        AreaWalk::toPhantom(*this, count());
        walk_.setEnds(true);
        afterMove();
        return;
      }
      --steps;
    } else {
      cur = AreaWalk::currentPos(*this);
    }
    walk_.setEnds(false);
    for (long i = 0; i < steps; ++i) {
      if (!AreaWalk::advance(*this, *cur, false)) {
        auto t = AreaWalk::walkVisible(*this, AreaWalk::firstPos(*this), true);
        if (t) {
          walk_.setBof(true);
          walk_.setEof(false);
        } else {
          AreaWalk::toPhantom(*this, count());
          walk_.setEnds(true);
        }
        break;
      }
    }
  }
  afterMove();
}

KeyPrefix::KeyPrefix(std::string bytes) : bytes_(std::move(bytes)), short_(bytes_.size() <= 8) {
  if (!short_ || bytes_.empty()) return;
  std::uint64_t head = 0;
  std::memcpy(&head, bytes_.data(), bytes_.size());
  head_ = __builtin_bswap64(head);
  mask_ = ~std::uint64_t{0} << (8 * (8 - bytes_.size()));
}

void WorkArea::skipWithin(const KeyPrefix& prefix) {
  const AreaWalk::Within within(walk_, prefix);
  skip(1);
}

std::string WorkArea::seekBytes(const Value& key) {
  Order* o = dbf_ ? focusOrder() : nullptr;
  return o ? searchKey(*o, key) : std::string();
}

long WorkArea::skipper(long n) {
  if (!dbf_) return 0;
  long moved = 0;
  if (n > 0) {
    while (moved < n) {
      skip(1);
      if (walk_.eof()) {
        skip(-1);
        break;
      }
      ++moved;
    }
  } else {
    while (moved > n) {
      skip(-1);
      if (walk_.bof()) break;
      --moved;
    }
  }
  return moved;
}

void WorkArea::deleteRecord() {
  if (!dbf_ || walk_.eof()) return;
  if (writeRefused()) return;
  if (!buf().dirty()) RecordChange::begin(*this);
  buf()[0] = '*';
  flush();
  notify(notify::Refreshed);
}

void WorkArea::recall() {
  if (!dbf_ || walk_.eof()) return;
  if (writeRefused()) return;
  if (!buf().dirty()) RecordChange::begin(*this);
  buf()[0] = ' ';
  flush();
  notify(notify::Refreshed);
}

namespace {
bool hides() { return settings().deleted(); }
}  // namespace

double WorkArea::position() {
  if (!dbf_ || walk_.eof()) return 100.0;
  flush();
  Order* o = focusOrder();
  if (!o) {
    std::uint32_t c = count();
    return c ? 100.0 * walk_.recno() / c : 0.0;
  }
  std::uint32_t total = o->file->count();
  if (total == 0) return 0.0;
  Pos p = AreaWalk::currentPos(*this);
  std::uint32_t pos = o->file->position(NtxEntry{p.key, p.recno});
  if (o->desc() && pos) pos = total - pos + 1;
  return 100.0 * pos / total;
}

void WorkArea::goPosition(double percent) {
  if (!dbf_) return;
  if (percent <= 0) return goTop();
  if (percent >= 100) return goBottom();
  MoveScope move(*this);
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  Order* o = focusOrder();
  std::optional<Pos> start;
  if (!o) {
    std::uint32_t c = count();
    if (c) start = Pos{std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(percent / 100.0 * c))), {}};
  } else {
    std::uint32_t total = o->file->count();
    if (total) {
      auto k = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(percent / 100.0 * total)));
      auto e = o->file->atPosition(o->desc() ? total - k + 1 : k);
      if (e) start = Pos{e->recno, std::move(e->key)};
    }
  }
  auto p = AreaWalk::walkVisible(*this, start, true);
  if (!p) p = AreaWalk::walkVisible(*this, AreaWalk::lastPos(*this), false);
  AreaWalk::endWalk(*this, p.has_value());
}

namespace {
// The records 1 to onDisk as the file holds them, read a stretch of 256 KiB at a time, each
// given to `each(recno, bytes)` until it returns false (then 0), else up to where the file
// ends: the number of the first record not given (onDisk + 1 when every one was).
template <class Each>
std::uint32_t eachOnDisk(const DbfFile& dbf, std::uint32_t onDisk, Each each) {
  const std::size_t len = static_cast<std::size_t>(dbf.recordLen());
  const std::uint32_t chunk = static_cast<std::uint32_t>(std::max<std::size_t>(1, (256 * 1024) / len));
  std::string b(std::size_t(std::min(chunk, std::max<std::uint32_t>(onDisk, 1))) * len, ' ');
  std::uint32_t r = 1;
  while (r <= onDisk) {
    std::uint32_t n = std::min(chunk, onDisk - r + 1);
    std::uint32_t got = dbf.readRecords(r, n, b.data());
    if (got == 0) break;
    for (std::uint32_t i = 0; i < got; ++i)
      if (!each(r + i, std::string_view(b.data() + std::size_t(i) * len, len))) return 0;
    r += got;
  }
  return r;
}
}  // namespace

void WorkArea::eachRecordBytes(const std::function<bool(std::uint32_t recno, std::string_view record)>& each) {
  if (!dbf_) return;
  flush();
  const std::uint32_t c = count();
  const std::size_t len = static_cast<std::size_t>(dbf_->recordLen());
  const bool hide = hidesDeletedNow();
  // Records still in the append buffer are not on disk yet; a record changed under the file
  // lock is given as this area holds it.
  const std::uint32_t onDisk = kept_.appended().keptCount() > 0 ? std::min(c, kept_.appended().first() - 1) : c;
  const auto give = [&](std::uint32_t n, std::string_view rec) {
    if (!kept_.held().empty())
      if (const auto held = kept_.held().find(n); held != kept_.held().end()) rec = held->second;
    return (hide && !rec.empty() && rec[0] == '*') || each(n, rec);
  };
  bool on = true;
  const std::uint32_t missed = eachOnDisk(*dbf_, onDisk, [&](std::uint32_t n, std::string_view rec) { return on = give(n, rec); });
  // A record the count gives and the file does not hold is read alone: its read raises
  // (naming the file) as a walk's does.
  if (on && missed != 0 && missed <= onDisk) {
    std::string rec(len, ' ');
    for (std::uint32_t n = missed; on && n <= onDisk; ++n) {
      dbf_->readRecord(n, rec.data());
      on = give(n, rec);
    }
  }
  for (std::uint32_t n = onDisk + 1; on && n <= c; ++n)
    if (const char* rec = kept_.appended().at(n, len)) on = give(n, std::string_view(rec, len));
}

std::vector<std::uint32_t> WorkArea::deletedRecords() {
  std::vector<std::uint32_t> out;
  const std::uint32_t c = count();
  // Records still in the append buffer are not on disk yet.
  const std::uint32_t onDisk = kept_.appended().keptCount() > 0 ? std::min(c, kept_.appended().first() - 1) : c;
  eachOnDisk(*dbf_, onDisk, [&](std::uint32_t n, std::string_view rec) {
    if (rec[0] == '*') out.push_back(n);
    return true;
  });
  const std::size_t len = static_cast<std::size_t>(dbf_->recordLen());
  for (std::uint32_t i = 0; i < kept_.appended().keptCount() && kept_.appended().first() + i <= c; ++i)
    if (kept_.appended().data()[std::size_t(i) * len] == '*') out.push_back(kept_.appended().first() + i);
  for (const auto& [n, rec] : kept_.held()) {
    auto at = std::lower_bound(out.begin(), out.end(), n);
    bool listed = at != out.end() && *at == n;
    if (rec[0] == '*' && !listed) out.insert(at, n);
    else if (rec[0] != '*' && listed) out.erase(at);
  }
  return out;
}

// Without a filter the visible keys of the controlling order can be counted from positions
// in the index: the scope's first and last entry give the range, and only the deleted
// records (found by a scan of the flag bytes) need a look of their own. Fills the 1-based
// range [lo, hi] of index positions (ascending file order) and the positions of the deleted
// records inside it; false when the index does not answer exactly (a deleted record whose
// key the index does not hold as it should), so the caller walks instead.
bool WorkArea::visibleRange(Order& o, std::uint32_t& lo, std::uint32_t& hi, std::vector<std::uint32_t>& hidden) {
  hidden.clear();
  const std::uint32_t total = o.file->count();
  // A record has at most one key in an order: more keys than records is an index that
  // names records the table does not hold (see checkIndexedRecord).
  if (total > count() && total > currentCount())
    fail(dbgen::Corruption,
         "damaged index: " + std::to_string(total) + " keys, the table holds " + std::to_string(currentCount()) +
             " records",
         o.file->path());
  lo = 1;
  hi = total;
  if (o.scope.top()) {
    auto e = o.file->seek(*o.scope.top());
    lo = e ? o.file->position(*e) : total + 1;
  }
  if (o.scope.bottom()) {
    auto e = o.file->seekLast(*o.scope.bottom());
    hi = e ? o.file->position(*e) : 0;
  }
  if (lo > hi || !hides()) return true;
  std::vector<std::uint32_t> gone = deletedRecords();
  if (gone.empty()) return true;
  KeepRecord keep(*this);
  for (std::uint32_t r : gone) {
    load(r);
    std::string k = evalKey(o);
    std::uint32_t pos = o.file->position(NtxEntry{k, r});
    if (pos == 0) {
      // Not in the index: right for a record the FOR condition leaves out or a duplicate
      // key of a unique index; anything else means the index is not in step.
      bool absent = !evalFor(o);
      if (!absent && o.info().unique) {
        auto e = o.file->seek(k);
        absent = e && e->key == k && e->recno != r;
      }
      if (!absent) return false;
      continue;
    }
    if (pos >= lo && pos <= hi) hidden.push_back(pos);
  }
  std::sort(hidden.begin(), hidden.end());
  return true;
}

long WorkArea::keyNo() {
  if (!dbf_ || walk_.eof()) return 0;
  MoveScope move(*this);
  flush();
  Order* o = focusOrder();
  const bool hide = hides();
  // An index out of step holds entries that a walk passes over: only a walk counts right.
  if (!hasFilter() && !(o && outOfStep(*o))) {
    if (hide && deleted()) return 0;
    if (!o) {
      if (!hide) return static_cast<long>(walk_.recno());
      std::vector<std::uint32_t> gone = deletedRecords();
      return static_cast<long>(walk_.recno() - (std::lower_bound(gone.begin(), gone.end(), walk_.recno()) - gone.begin()));
    }
    Pos p = AreaWalk::currentPos(*this);
    std::uint32_t pos = o->file->position(NtxEntry{p.key, p.recno});
    std::uint32_t lo = 0, hi = 0;
    std::vector<std::uint32_t> hidden;
    if (pos != 0 && visibleRange(*o, lo, hi, hidden)) {
      if (pos < lo || pos > hi) return 0;
      if (!o->desc())
        return static_cast<long>(pos - lo + 1 - (std::lower_bound(hidden.begin(), hidden.end(), pos) - hidden.begin()));
      return static_cast<long>(hi - pos + 1 - (hidden.end() - std::upper_bound(hidden.begin(), hidden.end(), pos)));
    }
  }
  // A filter (or an index out of step): walk the visible records from the top, then
  // restore the buffer.
  KeepRecord keep(*this);
  std::uint32_t target = walk_.recno();
  long n = 0;
  auto p = AreaWalk::walkVisible(*this, AreaWalk::firstPos(*this), true);
  while (p) {
    ++n;
    if (p->recno == target) return n;
    p = AreaWalk::walkVisible(*this, AreaWalk::nextPos(*this, *p, true), true);
  }
  return 0;
}

long WorkArea::keyCount() {
  if (!dbf_) return 0;
  MoveScope move(*this);
  flush();
  Order* o = focusOrder();
  if (!hasFilter() && !(o && outOfStep(*o))) {
    if (!o) return static_cast<long>(count() - (hides() ? deletedRecords().size() : 0));
    std::uint32_t lo = 0, hi = 0;
    std::vector<std::uint32_t> hidden;
    if (visibleRange(*o, lo, hi, hidden)) return lo > hi ? 0 : static_cast<long>(hi - lo + 1 - hidden.size());
  }
  KeepRecord keep(*this);
  long n = 0;
  auto p = AreaWalk::walkVisible(*this, AreaWalk::firstPos(*this), true);
  while (p) {
    ++n;
    p = AreaWalk::walkVisible(*this, AreaWalk::nextPos(*this, *p, true), true);
  }
  return n;
}

Value WorkArea::keyValue() {
  Order* o = focusOrder();
  if (!o) return Value();
  return evalHere(o->keyBlock);
}

PLATFORM_CHARGE_CODE bool WorkArea::seek(const Value& key, std::optional<bool> soft, bool last) {
  if (!dbf_) return false;
  Order* o = focusOrder();
  if (!o) {
    walk_.setFound(false);
    ErrorObject e = makeError(dbgen::NoOrder, "no controlling order", path(), 0, "DBSEEK");
    e.canDefault = true;
    raise(e);
    return false;
  }
  bool isSoft = soft.value_or(settings().softseek());
  MoveScope move(*this);
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  std::string k = searchKey(*o, key);
  Pos inner;
  Pos& p = move_.depth() == 1 ? walk_.walkPos() : inner;
  // From the first entry of the key on, in the walk's direction (the file's last one of it
  // for a descending order); last: from its last entry backwards.
  auto firstFrom = [&] { return o->file->seekInto(k, o->desc(), p.key, p.recno) && AreaWalk::walkFrom(*this, p, true); };
  bool have;
  if (last) {
    have = o->file->seekInto(k, !o->desc(), p.key, p.recno) && AreaWalk::walkFrom(*this, p, false);
    if (!have || !prefixMatch(p.key, k)) have = firstFrom();
  } else {
    have = firstFrom();
  }
  walk_.setFound(have && prefixMatch(p.key, k));
  if (have && (walk_.found() || isSoft)) {
    walk_.setEnds(false);
  } else {
    if (privateMode() || move_.hasCount()) AreaWalk::toPhantom(*this, count());
    else AreaWalk::toPhantomLater(*this);
    walk_.setBof(false);
  }
  afterMove();
  return walk_.found();
}

// Walks from p while the WHILE condition holds to the first record meeting the FOR
// condition; without one the area ends on the phantom record (or where WHILE stopped).
bool WorkArea::searchLocate(std::optional<Pos> p) {
  walk_.setFound(false);
  while (p) {
    if (!locate_.whileBlock.isNil() && !truthy(evalHere(locate_.whileBlock))) break;
    if (locate_.forBlock.isNil() || truthy(evalHere(locate_.forBlock))) {
      walk_.setFound(true);
      walk_.setEnds(false);
      afterMove();
      return true;
    }
    p = AreaWalk::walkVisible(*this, AreaWalk::nextPos(*this, *p, true), true);
  }
  if (!p) {
    AreaWalk::toPhantom(*this, count());
    walk_.setBof(false);
  } else {
    walk_.setEnds(false);
  }
  afterMove();
  return false;
}

}  // namespace platform::db
