/*
 * Limits which records of the area are visited and searches them by condition. Scopes belong to
 * the focused order, so without one they read as nil and setting them does nothing. locate stores
 * its conditions in the area for continueLocate to resume with; both flush the current record
 * before moving.
 */
#include "platform/db/workarea_internal.h"

namespace platform::db {

// ------------------------------------------------------------------------ filter, scope, locate

void WorkArea::setFilter(const Value& block, const std::string& text) {
  if (!dbf_) return;
  // A block wins over the text, which is compiled only when no block is given.
  Value b = block.isBlock() ? block : !text.empty() ? toBlock(compile(text)) : Value();
  auto onBytes = RecordFilter::make(b, *dbf_, [this](const std::string& name) { return fieldPos(name); });
  filter_.set(std::move(b), text, std::move(onBytes));
}

void WorkArea::clearFilter() { filter_.clear(); }

Value WorkArea::scopeValue(int kind) const {
  const Order* focused = focusOrder();
  if (!focused) return Value();
  const Order& o = *focused;
  return o.scope.value(kind);
}

void WorkArea::setScope(int kind, const Value& v) {
  Order* o = focusOrder();
  if (!o) return;
  if (kind != scope::Top && kind != scope::Bottom && kind != scope::Both) return;
  // A nil value stores no key; clearScope relies on this.
  o->scope.set(kind, v, v.isNil() ? std::nullopt : std::optional<std::string>(searchKey(*o, v)));
}

void WorkArea::clearScope(int kind) { setScope(kind, Value()); }

bool WorkArea::locate(const Value& forBlock, const Value& whileBlock, bool rest) {
  if (!dbf_) return false;
  MoveScope move(*this);
  locate_ = LocateCondition{forBlock, whileBlock};
  if (!walk_.eof()) notify(notify::Leaving);
  flush();
  std::optional<Pos> p;
  if (rest) {
    // The walk starts at the current record itself; at end of file p stays empty.
    if (!walk_.eof()) p = AreaWalk::walkVisible(*this, AreaWalk::currentPos(*this), true);
  } else {
    p = AreaWalk::walkVisible(*this, AreaWalk::firstPos(*this), true);
  }
  return searchLocate(p);
}

bool WorkArea::continueLocate() {
  if (!dbf_) return false;
  MoveScope move(*this);
  if (walk_.eof()) {
    walk_.setFound(false);
    return false;
  }
  notify(notify::Leaving);
  flush();
  // Starting one position further keeps the last match from being found again.
  auto p = AreaWalk::walkVisible(*this, AreaWalk::nextPos(*this, AreaWalk::currentPos(*this), true), true);
  return searchLocate(p);
}

}  // namespace platform::db
