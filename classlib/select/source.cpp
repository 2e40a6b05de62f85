/*
 * Lets callers use a data server and a work area through the same calls. The constructor settles
 * which one it is; after that each operation asks the server first, then the work area, and falls
 * back to a neutral answer or does nothing when there is neither. SourceState builds on these
 * operations to restore a table when a block is left.
 */
#include "classlib/select/source.h"

#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"

namespace vexa2 {

using platform::Value;
namespace db = platform::db;

SelectSource::SelectSource(Value source) : source_(std::move(source)) {
  if (source_.isObject()) {
    // An object of another class gives a null pointer, and the source then behaves as one without
    // a table.
    server_ = std::dynamic_pointer_cast<kvDbServer>(source_.object());
  } else if (source_.isNumber()) {
    area_ = int(source_.num());
  } else if (source_.isText() && !source_.text().empty()) {
    // An alias is turned into its area number once, here; the operations below work with the
    // number alone.
    area_ = db::SELECT(source_.text());
  }
}

long SelectSource::recno() const {
  if (server_) return server_->Recno();
  if (area_ <= 0) return 0;
  // Must be a named local: the area stays selected until sel goes out of scope, and the call below
  // has to run before that.
  db::AreaSelect sel(area_);
  return db::RECNO();
}

bool SelectSource::eof() const {
  if (server_) return server_->Eof();
  // Without a table the answer is true, so a loop that runs until the end stops at once.
  if (area_ <= 0) return true;
  db::AreaSelect sel(area_);
  return db::DBEOF();
}

void SelectSource::go(long recno) const {
  if (server_) {
    server_->Goto(recno);
  } else if (area_ > 0) {
    db::AreaSelect sel(area_);
    db::DBGOTO(recno);
  }
}

void SelectSource::goTop() const {
  if (server_) {
    server_->GoTop();
  } else if (area_ > 0) {
    db::AreaSelect sel(area_);
    db::DBGOTOP();
  }
}

bool SelectSource::seek(const Value& key) const {
  if (server_) return server_->Seek(key);
  if (area_ <= 0) return false;
  db::AreaSelect sel(area_);
  // A key of another type than the order's finds nothing.
  const Value current = db::ORDSETFOCUS() > 0 ? db::ORDKEYVAL() : Value();
  // The types can be compared only when an order is controlling and the current record supplies a
  // key. At the end of the file, or with a NIL key, the seek runs without this test.
  if (db::INDEXORD() > 0 && !db::DBEOF() && !current.isNil() && current.type() != key.type()) {
    // Record 0 does not exist, so the table stands at its end, as after a seek that found nothing.
    db::DBGOTO(0);
    return false;
  }
  return db::DBSEEK(key);
}

int SelectSource::order() const {
  if (server_) return server_->IndexOrd();
  if (area_ <= 0) return 0;
  db::AreaSelect sel(area_);
  return db::INDEXORD();
}

int SelectSource::setOrder(const Value& order) const {
  // Read before the switch, since afterwards only the new order could be reported.
  const int before = this->order();
  if (server_) {
    server_->SetOrder(order);
  } else if (area_ > 0) {
    db::AreaSelect sel(area_);
    if (order.isText()) db::ORDSETFOCUS(order.text());
    else db::ORDSETFOCUS(int(order.numOr(0)));
  }
  return before;
}

void SelectSource::suspend() const {
  if (server_) {
    server_->SuspendNotifications();
  } else if (area_ > 0) {
    db::AreaSelect sel(area_);
    db::DBSUSPENDNOTIFICATIONS();
  }
}

void SelectSource::resume() const {
  if (server_) {
    server_->ResetNotifications();
  } else if (area_ > 0) {
    db::AreaSelect sel(area_);
    db::DBRESETNOTIFICATIONS();
  }
}

Value SelectSource::field(const Value& which) const {
  if (server_) return server_->Fieldget(which);
  if (area_ <= 0) return {};
  db::AreaSelect sel(area_);
  const int pos = which.isText() ? db::FIELDPOS(which.text()) : int(which.numOr(0));
  // A position outside 1 to FCOUNT() gives NIL, and so does an unknown name, for which FIELDPOS()
  // returns 0.
  return pos > 0 && pos <= db::FCOUNT() ? db::FIELDGET(pos) : Value();
}

SourceState::SourceState(const SelectSource& source, const Value& order) : source_(source) {
  // Suspended first, so that the switch of order raises no notifications. Order and record are
  // read before the switch; NIL, an empty text and 0 leave the order as it is. The source is held
  // by reference and must outlive this object.
  source_.suspend();
  order_ = source_.order();
  recno_ = source_.recno();
  if (!order.isNil() && !(order.isText() && order.text().empty()) && !(order.isNumber() && order.num() == 0))
    source_.setOrder(order);
}

SourceState::~SourceState() {
  // The order is put back first, then the record unless keepPosition() was called; notifications
  // resume last, so that they do not report the restoring itself.
  source_.setOrder(Value(order_));
  if (!keep_) source_.go(recno_);
  source_.resume();
}

}  // namespace vexa2
