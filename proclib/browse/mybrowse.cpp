/*
 * Extends a grid with columns that can be sorted and searched. AddColumnA and AddColumnDB describe
 * the sortable columns in aOrd, and nAktivOrder holds the number of the active one, which sorting,
 * heading marks and search read. A heading right click or IndSor posts SortEvent; handleEvent
 * finds the entry and hands it to changeOrder in mode 1 and to sortArray otherwise. Both move the
 * focus colour to the new column, reset the search, refresh the grid and run bsorrendblock last.
 * DefaultSearch then looks up typed text through the active order or column.
 */
#include "proclib/browse/mybrowse.h"

#include <algorithm>
#include <numeric>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/core/memvar.h"
#include "platform/core/operators.h"
#include "platform/db/dbfuncs.h"
#include "platform/db/workspace.h"
#include "platform/gui/events.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace kerno {

using platform::Args;
using platform::Object;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;
namespace dml = vexa2::xgrid::dml;

namespace {

// A missing or non-numeric xfocus_col gives colour 0.
long focusColour() { return long(platform::memvarGet("xfocus_col").value_or(Value()).numOr(0)); }

// A non-array or an index past the end gives a reference to one static NIL, so calls can be nested
// over incomplete arrays without checks.
const Value& at(const Value& a, std::size_t i) {
  static const Value none;
  return a.isArray() && a.items().size() > i ? a.items()[i] : none;
}

// Gives back the heading as aOrd stores it, whichever direction the caption shows at the moment.
std::string withoutMarkers(const std::string& caption) {
  return platform::STRTRAN(platform::STRTRAN(caption, myBrowse::Ascending), myBrowse::Descending);
}

// The row's element k (1-based), NIL outside.
const Value& elementOf(const Value& row, int k) { return k >= 1 ? at(row, std::size_t(k - 1)) : at(Value(), 0); }

// An s shorter than the prefix does not match; an empty prefix matches every text.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

myBrowse::myBrowse(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam,
                   Value visible)
    : kvXBrowse(std::move(parent), std::move(owner), pos, size, std::move(presParam), std::move(visible)) {
  // Blocks that do nothing stand in until the caller sets its own.
  bInsertBlock = Value::block([](const Args&) { return Value(); });
  bsorrendblock = Value::block([](const Args&) { return Value(); });
  // The typed text is the second argument; the first is not read. The block holds a bare this, so
  // it must not be run once the grid is gone.
  bSearchblock = Value::block([this](const Args& a) { return Value(DefaultSearch(a[1])); });
}

gui::Window& myBrowse::create() {
  Create();
  return *this;
}

myBrowse& myBrowse::Create(const Value& visible) {
  if (Status() != 1 && nMode == 2 && lEnableOrder && nAktivOrder > 0)
    SetHeadColorBG(Value(nAktivOrder), Value(focusColour()));
  kvXBrowse::Create(visible);
  return *this;
}

// ---- columns

Value myBrowse::AddColumnA(const Value& def) {
  // Only a single definition {element, heading, ...} is registered for ordering.
  if (!lEnableOrder || !def.isArray() || def.items().size() < 2 || !def.items()[0].isNumber())
    return kvXBrowse::AddColumnA(def);
  // The column number is counted from aOrd, so it agrees with the grid only while every column
  // added earlier was registered as well.
  OrderEntry entry;
  entry.heading = def.items()[1].textOr();
  entry.source = int(def.items()[0].num());
  entry.column = int(aOrd.size()) + 1;
  // Without IndSor the first registered column becomes active. With nIndSor 2, column 1 fails both
  // tests and column 2 passes the second, so the rows are sorted just once.
  if ((nAktivOrder == 0 && nIndSor == 0) || nIndSor == entry.column) {
    nAktivOrder = entry.column;
    entry.state = 1;
    nDik = entry.source;
    lNov = true;
    sortRows(entry.source, true, 1);
  }
  aOrd.push_back(entry);
  // The marker goes into a fresh array, so the caller's definition keeps its plain heading.
  Value marked = Value::array();
  marked.items() = def.items();
  marked.items()[1] = Value(Ascending + entry.heading);
  return kvXBrowse::AddColumnA(marked);
}

Value myBrowse::AddColumnDB(const Value& defs) {
  nDik = db::ORDNUMBER();
  // Entries from an earlier set of columns would carry stale numbers. When columns already exist,
  // the new entries are appended to theirs.
  if (colCount() == 0) aOrd.clear();
  Value shortened = Value::array();
  if (defs.isArray()) {
    int i = 0;
    for (const Value& def : defs.items()) {
      ++i;
      // A definition without an order still counts in i, so the columns after it keep their right
      // numbers.
      if (!def.isArray() || def.items().size() < 6) {
        shortened.items().push_back(def);
        continue;
      }
      // Reset for each definition, or a column tied to a plain order number would inherit the key
      // width and pad of the one before it.
      nSzamKeres = 0;
      cKeresKezdet.assign(1, ' ');
      const Value& tie = def.items()[5];
      // A tie of {3, 8, "0"} gives order 3, key width 8 and pad "0"; a plain 3 gives order 3 with
      // width 0, which means an unpadded search.
      Value order = tie;
      if (tie.isArray()) {
        order = at(tie, 0);
        nSzamKeres = int(at(tie, 1).numOr(0));
        if (tie.items().size() > 2) cKeresKezdet = at(tie, 2).textOr(" ");
      }
      Value copy = Value::array();
      // The base class gets the first five elements; the tie stays in aOrd.
      copy.items().assign(def.items().begin(), def.items().begin() + 5);
      if (order.isNumber()) {
        OrderEntry entry{copy.items()[0].textOr(), int(order.num()), i + eltolas, 0, nSzamKeres, cKeresKezdet};
        // The first column tied to the controlling order becomes active; a column that is already
        // active is kept.
        if (nAktivOrder == 0 && entry.source == nDik) nAktivOrder = entry.column;
        copy.items()[0] = Value(Ascending + entry.heading);
        aOrd.push_back(entry);
      }
      shortened.items().push_back(copy);
    }
  }
  const Value result = kvXBrowse::AddColumnDB(shortened);
  // The loop left the last definition's width and pad in the members, so the active column's own
  // values are put back for the search.
  if (OrderEntry* active = entryOfColumn(nAktivOrder)) {
    nSzamKeres = active->keyWidth;
    cKeresKezdet = active->pad;
    SetHeadColorBG(Value(nAktivOrder), Value(focusColour()));
  }
  return result;
}

myBrowse& myBrowse::SetColumnProperty(const Value& columnNo, const Value& property) {
  // A property without this element, or an unknown column number, leaves the sizes as they are.
  const Value width = at(at(property, 0), 1);
  if (auto col = column(int(columnNo.numOr(0))); col && width.isNumber())
    col->setSize(Value::array({5 * width.num(), 0}));
  return *this;
}

// The pointer leads into aOrd and is void after the next push_back or clear, so use it at once.
// Null means that the column is not sortable.
myBrowse::OrderEntry* myBrowse::entryOfColumn(int columnNo) {
  if (columnNo <= 0) return nullptr;
  for (auto& e : aOrd)
    if (e.column == columnNo) return &e;
  return nullptr;
}

// ---- heading right click and ordering

vexa2::xgrid::kvXBrowse& myBrowse::HeaderRbDown(const Value& pos, const Value& columnNo) {
  // A click at {10, 5} in a grid placed at {100, 40} is posted as {110, 45}.
  const gui::Point origin = currentPos();
  const Value where = Value::array({at(pos, 0).numOr(0) + origin.x, at(pos, 1).numOr(0) + origin.y});
  gui::PostAppEvent(SortEvent, where, columnNo, shared_from_this());
  return *this;
}

void myBrowse::handleEvent(int code, const Value& mp1, const Value& mp2) {
  if (code != SortEvent) return kvXBrowse::handleEvent(code, mp1, mp2);
  // Forwarded before the ordering checks, so the holder hears of the click even when ordering is
  // off or the column is not sortable.
  forwardHeadingClick(mp1);
  if (!lEnableOrder) return;
  auto col = column(int(mp2.numOr(0)));
  if (!col) return;
  // The entry is found by its heading, not by its number, so sortable columns need distinct
  // headings: of two equal ones the first is taken.
  const std::string heading = withoutMarkers(col->HeadCaption().textOr());
  auto entry = std::find_if(aOrd.begin(), aOrd.end(), [&](const OrderEntry& e) { return e.heading == heading; });
  if (entry == aOrd.end()) return;
  if (nMode == 1) changeOrder(*entry);
  else sortArray(*entry);
}

// The receiver is the holder's ClientArea if it has that method, else its DrawingArea, else the
// holder itself. An answer that is no object also falls back to the holder.
void myBrowse::forwardHeadingClick(const Value& pos) {
  auto holder = GetParent();
  if (!holder) return;
  platform::ObjectPtr target = holder;
  if (holder->hasMethod("ClientArea")) {
    const Value area = holder->send("ClientArea");
    if (area.isObject()) target = area.object();
  } else if (holder->hasMethod("DrawingArea")) {
    const Value area = holder->send("DrawingArea");
    if (area.isObject()) target = area.object();
  }
  gui::PostAppEvent(gui::ev::BrowseHeaderRbDown, pos, Value(), target);
}

// Works on the column nAktivOrder still names, so it has to run before markActive replaces that
// number.
void myBrowse::unmarkActive() {
  if (nAktivOrder <= 0) return;
  SetHeadColorBG(Value(nAktivOrder), Value(PlainHeadingBG));
  SetHeadColorFG(Value(nAktivOrder), Value(PlainHeadingFG));
}

// An empty caption leaves the heading text alone, as changeOrder needs: work-area columns change
// colour but not marker.
void myBrowse::markActive(int columnNo, const std::string& caption) {
  nAktivOrder = columnNo;
  if (!caption.empty()) SetHeadCaption(Value(columnNo), Value(caption));
  SetHeadColorBG(Value(columnNo), Value(focusColour()));
}

void myBrowse::changeOrder(OrderEntry& entry) {
  {
    db::AreaSelect area(dbSelect());
    if (area.ok()) db::ORDSETFOCUS(entry.source);
  }
  // searchWorkArea pads by these two members, so they must change together with the order.
  nSzamKeres = entry.keyWidth;
  cKeresKezdet = entry.pad;
  nDik = entry.source;
  unmarkActive();
  markActive(entry.column, {});
  ResetSearch();
  RefreshAll();
  // Run last, so the hook sees the new order already in force; it gets the grid as its argument.
  if (bsorrendblock.isBlock()) bsorrendblock.eval(Args{Value(shared_from_this())});
}

// With no rows, or a keep that names no row, keep comes back unchanged.
long myBrowse::sortRows(int element, bool ascending, long keep) {
  const Value rows = Data();
  if (!rows.isArray() || rows.items().empty()) return keep;
  auto& items = rows.items();
  // Sorting positions rather than rows tells where the cursor's row went.
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  // Equal rows keep their relative order in both directions, because descending swaps the test
  // instead of reversing the result.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = platform::orderCompare(elementOf(items[a], element), elementOf(items[b], element));
    return ascending ? c < 0 : c > 0;
  });
  std::vector<Value> sorted;
  sorted.reserve(items.size());
  long moved = keep;
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(items[order[i]]);
    // For rows C, A, B and keep 1, order is {1, 2, 0}: the old first row turns up at i = 2, so
    // moved becomes 3.
    if (long(order[i]) + 1 == keep) moved = long(i) + 1;
  }
  // The caller's own array is reordered in place.
  items = std::move(sorted);
  return moved;
}

void myBrowse::sortArray(OrderEntry& entry) {
  if (!Data().isArray()) return;
  nDik = entry.source;
  // Only a column that is both active and ascending turns descending. A column left descending
  // starts ascending again when it is next chosen, since its old state counts only while it is
  // active.
  const bool descending = entry.column == nAktivOrder && entry.state == 1;
  // Recno() is read before the rows move, and the cursor then follows its row to the new place.
  const long row = sortRows(entry.source, !descending, Recno());
  lNov = !descending;
  Recno(Value(row));
  Connect(Data());
  // The previous column may be the clicked one. Its heading is reset first, so the caption set by
  // markActive below is the one that stays.
  if (OrderEntry* previous = entryOfColumn(nAktivOrder)) {
    SetHeadCaption(Value(previous->column), Value(Ascending + previous->heading));
    unmarkActive();
  }
  entry.state = descending ? 2 : 1;
  markActive(entry.column, (descending ? Descending : Ascending) + entry.heading);
  ResetSearch();
  RefreshAll();
  if (bsorrendblock.isBlock()) bsorrendblock.eval(Args{Value(shared_from_this())});
}

// ---- keys and search

myBrowse& myBrowse::Keyboard(const Value& key) {
  if (key.isNumber() && int(key.num()) == InsertKey && bInsertBlock.isBlock()) bInsertBlock.eval();
  kvXBrowse::Keyboard(key);
  return *this;
}

// Modes other than 1 and 2 have nothing to search and answer true.
bool myBrowse::DefaultSearch(const Value& textArg) {
  const std::string text = textArg.textOr();
  if (nMode == 1) return searchWorkArea(text);
  if (nMode == 2) return searchArray(text);
  return true;
}

bool myBrowse::searchWorkArea(const std::string& text) {
  if (DataML(dml::OrdNumber).numOr(0) == 0) return false;
  {
    // A text is no value of a numeric or date key: it finds nothing there.
    db::AreaSelect area(dbSelect());
    const Value current = area.ok() ? db::ORDKEYVAL() : Value();
    if (!current.isNil() && !current.isText()) return false;
  }
  // Kept because a failed seek moves the record pointer; the grid must then return to where it
  // stood.
  const Value start = DataML(dml::Recno);
  bool found = false;
  if (nSzamKeres > 0) {
    const std::string typed = platform::ALLTRIM(text);
    const long width = nSzamKeres, length = long(platform::LEN(typed));
    // The full key width first, one pad character less each time, the typed text last.
    if (length > width) return true;
    // With width 5, pad "0" and typed "12" the seeks are "00012", "0012", "012" and "12", stopping
    // at the first hit. The pad has to be a single character for the widths to come out right.
    for (long i = 0; i <= width - length && !found; ++i)
      found = DataML(dml::Seek, Value(platform::REPLICATE(cKeresKezdet, width - length - i) + typed), Value(false))
                  .logicalOr(false);
  } else {
    found = DataML(dml::Seek, Value(text), Value(false)).logicalOr(false);
  }
  // A hit on the record already current needs no repainting.
  if (!found) {
    DataML(dml::GoTo, start);
  } else if (DataML(dml::Recno).numOr() != start.numOr()) {
    showFound();
    StableIntern();
  }
  return found;
}

bool myBrowse::searchArray(const std::string& text) {
  // With ordering off or no active column, the search runs over the first column and the first
  // element of the rows.
  int columnNo = 1, element = 1;
  if (lEnableOrder)
    if (const OrderEntry* active = entryOfColumn(nAktivOrder)) {
      columnNo = active->column;
      element = active->source;
    }
  auto col = column(columnNo);
  const std::string type = col ? platform::UPPER(col->Valtype().textOr()) : std::string("C");
  const Value wanted = platform::VAL(text);
  auto matches = [&](const Value& v) {
    // Only the row's value is put in upper case: the typed text is compared as typed.
    if (type == "C") return v.isText() && startsWith(platform::UPPER(v.text()), text);
    // Numbers must be equal, not merely begin alike: typed "12" finds 12 but not 120.
    if (type == "N") return v.isNumber() && platform::orderCompare(v, wanted) == 0;
    // DTOS gives YYYYMMDD, so a typed year finds the first row dated in that year.
    if (type == "D") return v.isDate() && startsWith(platform::DTOS(v.date()), text);
    return v.isText() && startsWith(v.text(), text);
  };
  const Value rows = Data();
  if (!rows.isArray()) return false;
  // The scan starts from the top for each call, so it gives the first match in the present row
  // order, wherever the cursor is.
  for (std::size_t i = 0; i < rows.items().size(); ++i) {
    if (!matches(elementOf(rows.items()[i], element))) continue;
    Recno(Value(double(i + 1)));
    showFound();
    StableIntern();
    return true;
  }
  return false;
}

// ---- properties

namespace {
// An argument of another type is ignored without notice, and the caller still gets the current
// value.
template <class T>
Value kindProperty(T& member, const Args& a, bool (Value::*accepts)() const) {
  Value before(member);
  if (a.count() > 0 && (a[0].*accepts)()) {
    if constexpr (std::is_same_v<T, bool>) member = a[0].logical();
    else member = a[0];
  }
  return before;
}
}  // namespace

// Switch this on before AddColumnA, which registers no column while it is off; AddColumnDB fills
// aOrd either way.
Value myBrowse::EnableOrder(const Args& a) { return kindProperty(lEnableOrder, a, &Value::isLogical); }
Value myBrowse::InsertBlock(const Args& a) { return kindProperty(bInsertBlock, a, &Value::isBlock); }
Value myBrowse::sorrendblock(const Args& a) { return kindProperty(bsorrendblock, a, &Value::isBlock); }

Value myBrowse::IndSor(const Args& a) {
  const Value before(nIndSor);
  if (a.count() == 0 || !a[0].isNumber()) return before;
  nIndSor = int(a[0].num());
  // The number is kept even with ordering off, ready for columns added later.
  if (!lEnableOrder) return before;
  for (std::size_t i = 0; i < aOrd.size(); ++i) {
    if (aOrd[i].source != nIndSor) continue;
    auto col = column(aOrd[i].column);
    const gui::Point at = col ? col->currentPos() : gui::Point{};
    // Going through SortEvent also means that the holder receives a forwarded heading click, as
    // after a real one.
    gui::PostAppEvent(SortEvent, Value::array({at.x, at.y}), Value(double(i + 1)), shared_from_this());
    break;
  }
  return before;
}

const platform::ClassInfo& myBrowse::staticClassInfo() {
  using platform::MessageFn;
  // g reaches the C++ object, and the cast throws if the message goes to an object of another
  // class. me answers the grid itself, so that script calls can be chained.
  auto g = [](Object& o) -> myBrowse& { return dynamic_cast<myBrowse&>(o); };
  auto me = [](Object& o) { return Value(dynamic_cast<myBrowse&>(o).shared_from_this()); };
  static const platform::ClassInfo& info =
      platform::ClassDef("myBrowse", {&vexa2::xgrid::kvXBrowse::staticClassInfo()})
          .factory([] { return std::make_shared<myBrowse>(); })
          .method("AddColumnA", MessageFn([g](Object& o, const Args& a) { return g(o).AddColumnA(a[0]); }))
          .method("AddColumnDB", MessageFn([g](Object& o, const Args& a) { return g(o).AddColumnDB(a[0]); }))
          .method("HeaderRbDown",
                  MessageFn([g, me](Object& o, const Args& a) { return g(o).HeaderRbDown(a[0], a[1]), me(o); }))
          .method("HandleEvent", MessageFn([g, me](Object& o, const Args& a) {
                    return g(o).HandleEvent(int(a[0].numOr()), a[1], a[2]), me(o);
                  }))
          .method("Keyboard", MessageFn([g, me](Object& o, const Args& a) { return g(o).Keyboard(a[0]), me(o); }))
          .method("DefaultSearch", MessageFn([g](Object& o, const Args& a) { return Value(g(o).DefaultSearch(a[1])); }))
          .method("SetColumnProperty",
                  MessageFn([g, me](Object& o, const Args& a) { return g(o).SetColumnProperty(a[0], a[1]), me(o); }))
          .method("EnableOrder", MessageFn([g](Object& o, const Args& a) { return g(o).EnableOrder(a); }))
          .method("InsertBlock", MessageFn([g](Object& o, const Args& a) { return g(o).InsertBlock(a); }))
          .method("sorrendblock", MessageFn([g](Object& o, const Args& a) { return g(o).sorrendblock(a); }))
          .method("IndSor", MessageFn([g](Object& o, const Args& a) { return g(o).IndSor(a); }))
          .done();
  return info;
}

const platform::ClassInfo& MYBROWSE() { return myBrowse::staticClassInfo(); }

}  // namespace kerno
