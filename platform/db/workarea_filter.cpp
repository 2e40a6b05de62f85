#include "platform/db/workarea_internal.h"

namespace platform::db {

// ------------------------------------------------------------------------ filter, scope, locate

bool WorkArea::filterAccepts() {
  // The compiled filter reads this area's record where the evaluator would read the
  // selected area of the calling thread's workspace: the same record while that workspace
  // is ours.
  const RecordFilter* onBytes = filter_.onBytes();
  if (onBytes && ws_ && number_ != 0 && fieldSource() == ws_ &&
      buf_.size() == static_cast<std::size_t>(dbf_->recordLen())) {
    const RecordFilter::Answer a = onBytes->test(buf_.data());
    if (a != RecordFilter::Answer::Evaluate) return a == RecordFilter::Answer::Yes;
  }
  return truthy(evalHere(filter_.block()));
}

void WorkArea::setFilter(const Value& block, const std::string& text) {
  if (!dbf_) return;
  Value b = block.isBlock() ? block : !text.empty() ? toBlock(compile(text)) : Value();
  auto onBytes = RecordFilter::make(b, *dbf_, [this](const std::string& name) { return fieldPos(name); });
  filter_.set(std::move(b), text, std::move(onBytes));
}

void WorkArea::clearFilter() { filter_.clear(); }

Value WorkArea::scopeValue(int kind) const {
  if (focus_ < 1 || focus_ > static_cast<int>(orders_.size())) return Value();
  const Order& o = *orders_[static_cast<std::size_t>(focus_ - 1)];
  return o.scope.value(kind);
}

void WorkArea::setScope(int kind, const Value& v) {
  Order* o = focusOrder();
  if (!o) return;
  if (kind != scope::Top && kind != scope::Bottom && kind != scope::Both) return;
  o->scope.set(kind, v, v.isNil() ? std::nullopt : std::optional<std::string>(searchKey(*o, v)));
}

void WorkArea::clearScope(int kind) { setScope(kind, Value()); }

bool WorkArea::locate(const Value& forBlock, const Value& whileBlock, bool rest) {
  if (!dbf_) return false;
  MoveScope move(*this);
  locate_ = LocateCondition{forBlock, whileBlock};
  if (!eof_) notify(notify::Leaving);
  flush();
  std::optional<Pos> p;
  if (rest) {
    if (!eof_) p = walkVisible(currentPos(), true);
  } else {
    p = walkVisible(firstPos(), true);
  }
  return searchLocate(p);
}

bool WorkArea::continueLocate() {
  if (!dbf_) return false;
  MoveScope move(*this);
  if (eof_) {
    found_ = false;
    return false;
  }
  notify(notify::Leaving);
  flush();
  auto p = walkVisible(nextPos(currentPos(), true), true);
  return searchLocate(p);
}

// Walks from p while the WHILE condition holds to the first record meeting the FOR
// condition; without one the area ends on the phantom record (or where WHILE stopped).
bool WorkArea::searchLocate(std::optional<Pos> p) {
  found_ = false;
  while (p) {
    if (!locate_.whileBlock.isNil() && !truthy(evalHere(locate_.whileBlock))) break;
    if (locate_.forBlock.isNil() || truthy(evalHere(locate_.forBlock))) {
      found_ = true;
      eof_ = bof_ = false;
      afterMove();
      return true;
    }
    p = walkVisible(nextPos(*p, true), true);
  }
  if (!p) {
    toPhantom(count());
    bof_ = false;
  } else {
    eof_ = bof_ = false;
  }
  afterMove();
  return false;
}

}  // namespace platform::db
