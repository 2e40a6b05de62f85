/*
 * Puts a drawn grid over a data server's work area. The base grid moves and reads its position
 * through navigation blocks, which forward to the server, and the column blocks read their field
 * from whatever record the server stands on at that moment. Moves, painting, search and append
 * therefore share the server's record pointer. Connect has to come before the columns are added,
 * since a column's default block captures the server bound at that time. A typed key is offered to
 * the incremental search first and reaches the base grid only when declined.
 */
#include "classlib/xbrowse/kvxbrowse.h"

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/dbserver.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/keys.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

namespace {

// Pixels per character of a display width given in characters.
constexpr int CharWidth = 7;

}  // namespace

kvXColumn::kvXColumn(const platform::ObjectPtr&, std::string field, std::string heading) : field_(std::move(field)) {
  setHeading(heading);
}

// Overwrites the value of an existing 117 entry or adds the pair, so repeated calls do not pile up
// entries.
void kvXColumn::setHeadColorFG(long colour) {
  headColorFG_ = colour;
  Value pp = presParam.isArray() ? presParam : Value::array();
  bool set = false;
  for (auto& pair : pp.items())
    if (pair.isArray() && pair.items().size() > 1 && pair.items()[0].numOr() == 117) {
      pair.items()[1] = Value(colour);
      set = true;
    }
  if (!set) pp.items().push_back(Value::array({117, colour}));
  presParam = pp;
  if (browse()) browse()->invalidateRect();
}

kvXBrowse::kvXBrowse(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                     bool visible)
    : VygBrowse(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  // The public slot is looked up on each run, so a form may assign or replace it at any time after
  // construction.
  stableBlock = Value::block([this](const Args&) {
    if (StableBlock.isBlock()) StableBlock.eval(Args{Value(shared_from_this())});
    return Value();
  });
}

// Dropping the array keeps the grid in one mode at a time, as ConnectArray does by dropping the
// server.
kvXBrowse& kvXBrowse::Connect(const std::shared_ptr<kvDbServer>& server) {
  server_ = server;
  array_ = Value();
  attachServer();
  return *this;
}

void kvXBrowse::attachServer() {
  // The blocks hold the server weakly and so do not prolong its life; once it is gone, a skip
  // answers 0 rows moved.
  std::weak_ptr<kvDbServer> weak = server_;
  // The rows are the work area's in its controlling order: the grid moves the server only
  // by skipping, one record at a time, so it stops exactly at either end.
  skipBlock = Value::block([weak](const Args& a) {
    auto s = weak.lock();
    if (!s) return Value(0);
    const long want = long(a[0].numOr(0));
    long moved = 0;
    if (want == 0) s->Skip(0);
    while (moved < want) {
      s->Skip(1);
      // The step past the last record is undone and not counted: from the eighth of ten rows, a
      // request for 5 answers 2.
      if (s->Eof()) {
        s->Skip(-1);
        break;
      }
      ++moved;
    }
    while (moved > want) {
      s->Skip(-1);
      // Nothing is undone at this end, and the failed step is not counted: from the third row, -5
      // answers -2.
      if (s->Bof()) break;
      --moved;
    }
    return Value(double(moved));
  });
  goTopBlock = Value::block([weak](const Args&) {
    if (auto s = weak.lock()) s->GoTop();
    return Value();
  });
  goBottomBlock = Value::block([weak](const Args&) {
    if (auto s = weak.lock()) s->GoBottom();
    return Value();
  });
  phyPosBlock = Value::block([weak](const Args&) {
    auto s = weak.lock();
    // End of file, which includes an empty work area, counts as no row.
    if (!s || s->Eof()) return Value(0);
    return Value(double(s->Recno()));
  });
}

std::vector<XColumnPtr> kvXBrowse::AddColumnDB(const Value& rows) {
  std::vector<XColumnPtr> added;
  if (!rows.isArray()) return added;
  for (const auto& row : rows.items()) {
    // A row without both heading and field name is passed over, so the result can be shorter than
    // the input.
    if (!row.isArray() || row.items().size() < 2) continue;
    const auto& r = row.items();
    auto c = std::make_shared<kvXColumn>(nullptr, platform::UPPER(r[1].textOr()), r[0].textOr());
    if (r.size() > 2) c->picture = r[2].textOr();
    // A width of 10 characters gives 10 * 7 + 6 = 76 pixels; without a number the column keeps its
    // default width.
    if (r.size() > 3 && r[3].isNumber()) c->width = int(r[3].num()) * CharWidth + 6;
    addColumn(c);
    added.push_back(c);
  }
  return added;
}

int kvXBrowse::addColumn(const XColumnPtr& column) {
  if (!column) return colCount();
  if (column->ColumnID.empty()) column->ColumnID = std::to_string(colCount() + 1);
  // A block set beforehand stays, which is how the columns of AddColumnA keep reading their array
  // element.
  if (!column->dataLink.isBlock()) {
    std::weak_ptr<kvDbServer> weak = server_;
    const std::string field = column->fieldName();
    column->dataLink = Value::block([weak, field](const Args&) {
      auto s = weak.lock();
      return s ? s->Fieldget(Value(field)) : Value();
    });
  }
  return VygBrowse::addColumn(column);
}

XColumnPtr kvXBrowse::getColumn(int n) const { return std::dynamic_pointer_cast<kvXColumn>(GetColumn(n)); }

std::vector<XColumnPtr> kvXBrowse::getColumns() const {
  std::vector<XColumnPtr> out;
  for (int i = 1; i <= colCount(); ++i) out.push_back(getColumn(i));
  return out;
}

kvXBrowse& kvXBrowse::delcolumn(int n) {
  delColumn(n);
  return *this;
}

kvXBrowse& kvXBrowse::Skip(int n) {
  // Stops at the first refused move; at most one of the two loops does any work.
  for (; n > 0; --n)
    if (!Down()) break;
  for (; n < 0; ++n)
    if (!Up()) break;
  return *this;
}

kvXBrowse& kvXBrowse::SetSize(gui::Size size) {
  setSize(size);
  return *this;
}

bool kvXBrowse::Append() {
  if (!server_) return false;
  const int area = server_->dbSelect();
  if (area <= 0) return false;
  // DBAPPEND and RECNO act on the selected area, so the new record's number is read before the
  // caller's area is selected again, which happens even when the append fails.
  const int previous = db::DBSELECTAREA(area);
  const bool ok = db::DBAPPEND();
  const long recno = db::RECNO();
  db::DBSELECTAREA(previous);
  if (!ok) return false;
  server_->Goto(recno);
  RefreshAll();
  return true;
}

bool kvXBrowse::searchKey(int key) {
  if (!EnableSearch || (!server_ && !SearchBlock.isBlock())) return false;
  if (key == gui::key::Backspace) {
    if (!search_.empty()) search_.pop_back();
  } else if (key >= 32 && key < 256) {
    search_ += char(key);
  } else {
    return false;
  }
  // Backspace is taken even with nothing left to search for, and the cursor row stays where it is.
  if (search_.empty()) return true;
  if (SearchBlock.isBlock()) {
    SearchBlock.eval(Args{Value(shared_from_this()), Value(search_)});
    return true;
  }
  // The server is set here, because the first test lets a grid without one through only with a
  // SearchBlock. After a miss the old record is restored but the typed text stays, so Backspace
  // can shorten it.
  const long before = server_->Recno();
  if (server_->Seek(Value(platform::UPPER(search_)))) {
    RefreshAll();
  } else {
    server_->Goto(before);
  }
  return true;
}

void kvXBrowse::keyboard(int key) {
  if (searchKey(key)) return;
  // Any key the search declines ends it: after "AB" and Down, the next letter starts a new text.
  ResetSearch();
  VygBrowse::keyboard(key);
}

const platform::ClassInfo& kvXColumn::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvXColumn", {&gui::VygColumn::staticClassInfo()}).done();
  return info;
}

const platform::ClassInfo& kvXBrowse::staticClassInfo() {
  using platform::MessageFn;
  auto self = [](Object& o) -> kvXBrowse& { return dynamic_cast<kvXBrowse&>(o); };
  // Built once, on the first call. The methods answer the grid itself, so calls by name can be
  // chained.
  static const platform::ClassInfo& info =
      platform::ClassDef("kvXBrowse", {&gui::VygBrowse::staticClassInfo()})
          .method("Show", MessageFn([=](Object& o, const Args&) {
                    self(o).show();
                    return Value(self(o).shared_from_this());
                  }))
          .method("RefreshAll", MessageFn([=](Object& o, const Args&) {
                    self(o).RefreshAll();
                    return Value(self(o).shared_from_this());
                  }))
          .method("RefreshCurrent", MessageFn([=](Object& o, const Args&) {
                    self(o).RefreshCurrent();
                    return Value(self(o).shared_from_this());
                  }))
          .done();
  return info;
}

const platform::ClassInfo& KVXBROWSE() { return kvXBrowse::staticClassInfo(); }
const platform::ClassInfo& KVXCOLUMN() { return kvXColumn::staticClassInfo(); }

}  // namespace vexa2
