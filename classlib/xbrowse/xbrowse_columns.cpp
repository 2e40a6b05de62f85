// kvXBrowse: the column set (adding, inserting, deleting, moving, the heading and footing
// setters), the layout build and the data image (row geometry and row cache).

#include <cmath>

#include "classlib/appsvc/eventloop.h"
#include "classlib/appsvc/objhelpers.h"
#include "classlib/xbrowse/xbrowse.h"
#include "classlib/xbrowse/xbrowse_util.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/db/dbfuncs.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

// Gives null for a value that is no object and for an object of another class alike, so callers
// use the result itself as the test for a column.
std::shared_ptr<kvXColumn> asColumn(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<kvXColumn>(v.object()) : nullptr;
}

// Zero-based read that cannot run past the end: a value that is no array, or too short, yields one
// shared nil. That nil is static because a reference to it is returned.
const Value& at(const Value& a, std::size_t i) {
  static const Value none;
  return a.isArray() && a.items().size() > i ? a.items()[i] : none;
}

// {elements 2..5} of an array definition: its structure row.
Value structureRow(const Value& def, std::size_t from) {
  // Callers pass 1 when the first element is the field position and 0 when the definition is
  // itself a structure row. Elements missing from a short definition come out as nil.
  return Value::array({at(def, from), at(def, from + 1), at(def, from + 2), at(def, from + 3)});
}

}  // namespace

// Column numbers start at 1 while the vector starts at 0. A number outside the set gives null, not
// an error.
std::shared_ptr<kvXColumn> kvXBrowse::column(int n) const {
  return n >= 1 && n <= int(aColumn.size()) ? aColumn[std::size_t(n - 1)] : nullptr;
}

// Takes a column number or a column ID. A number out of range and an ID without a match both fall
// through to the end and yield an array, so a caller that wants one column must check what it got,
// as setterOf does through asColumn.
Value kvXBrowse::GetColumn(const Value& which) const {
  if (which.isNumber() && which.num() >= 1 && which.num() <= double(aColumn.size()))
    return Value(aColumn[std::size_t(which.num()) - 1]);
  if (which.isText())
    for (auto& col : aColumn)
      if (col->ColumnID().textOr() == which.text()) return Value(col);
  // The array is built fresh, so adding to it or taking from it leaves aColumn alone, but its
  // elements are the grid's own column objects.
  Value copy = Value::array();
  for (auto& col : aColumn) copy.items().push_back(Value(col));
  return copy;
}

// There is no range check here: i must lie between 1 and the number of columns. The position is
// cut to whole pixels.
int kvXBrowse::colX(int i) const { return int(aColumn[std::size_t(i - 1)]->currentPos().x); }

// Fills in a colour only where the column has none, so colours set on the column beforehand win
// over those of the grid.
void kvXBrowse::defaultColours(const std::shared_ptr<kvXColumn>& col) {
  if (col->setColorBG().isNil()) col->setColorBG({Value(nColorBG)});
  if (col->setColorFG().isNil()) col->setColorFG({Value(nColorFG)});
}

// Creates one column on the side its number belongs to: numbers up to nFreeze go to the left
// canvas, the rest to the right. The column learns its data area, grid and number before
// PrepColumn and Create run, and nHeadY, nFootY and nICellHeight must already be final, because
// they are used here.
void kvXBrowse::placeColumn(const std::shared_ptr<kvXColumn>& col, int number, double x, double height) {
  const bool left = number <= nFreeze;
  const auto& canvas = left ? oLXCanvas : oRXCanvas;
  col->XArea({Value(canvas->DataArea())});
  col->Browse({self()});
  col->colPos({Value(number)});
  col->PrepColumn(self(), Value(nHeadY), Value(nFootY));
  gui::Size size{0, height};
  // A column with a display type but no width of its own gets one derived from the row height:
  // with nICellHeight 16 it is 16 + 1 + 6 + 2 = 25. Otherwise the width passed to Create stays 0.
  if (col->CellWidth().numOr() == 0 && col->DisplayType() != 0) size.w = nICellHeight + 1 + 6 + 2;
  col->Create(canvas, self(), {x, 0}, size, Value(), Value(lStartVisible), Value(true));
  defaultColours(col);
}

// Raises the common heading and footing heights if this column needs more, and tells whether it
// did. They do not shrink here: with nHeadY at 20, a heading of 34 raises it to 34 and one of 15
// changes nothing. After true the room for rows has changed, so the callers build the data image
// again.
bool kvXBrowse::growHeadFoot(const std::shared_ptr<kvXColumn>& col) {
  const bool head = !col->HeadString().isNil(), foot = !col->FootString().isNil();
  int headY = 0, footY = 0;
  if (head || foot) {
    const auto [hs, fs] = col->CalcHeadFootSize(shared_from_this(), head, foot);
    if (head) headY = std::max(nHeadY, int(std::lround(hs.h)));
    if (foot) footY = std::max(nFootY, int(std::lround(fs.h)));
  }
  const bool headGrew = headY > nHeadY, footGrew = footY > nFootY;
  if (!headGrew && !footGrew) return false;
  // The canvases get the old and the wanted heights together, so this has to come before nHeadY
  // and nFootY are overwritten.
  const std::array<double, 2> old{double(nHeadY), double(nFootY)}, wanted{double(headY), double(footY)};
  if (nFreeze > 0) oLXCanvas->RebuildDataArea(old, wanted);
  oRXCanvas->RebuildDataArea(old, wanted);
  if (headGrew) nHeadY = headY;
  if (footGrew) nFootY = footY;
  // The new column is left out because placeColumn hands it the raised heights later. Columns
  // whose status is not 1 are passed over too.
  for (auto& other : aColumn)
    if (other != col && other->Status() == 1) other->ResizeHeadFoot(nHeadY, nFootY);
  return true;
}

// ---- adding columns

Value kvXBrowse::AddColumn(const Value& field, const Value& width, const Value& head, const Value& foot,
                           const Value& kind) {
  // A finished column object is used as it stands, and width, head, foot and kind are then
  // ignored. They count only when a column has to be made here from a field.
  auto col = asColumn(field);
  if (!col) col = std::make_shared<kvXColumn>(kind, field, head, foot, width, Connect());
  aColumn.push_back(col);
  // Until the build is complete the column just joins the list. From here on the grid is already
  // laid out, so the new column has to be fitted in by hand.
  if (nBuild < 3) return Value(col);
  nColCount = int(aColumn.size());
  const int number = nColCount;
  // Has to come before placeColumn, which prepares the column with the heights that this call may
  // raise.
  const bool grew = growHeadFoot(col);
  const bool left = number <= nFreeze;
  const auto& area = left ? oLArea : oRArea;
  const double height = area->currentSize().h;
  double x = 0;
  // The first column of either side starts at 0. Others start one pixel after their left
  // neighbour: a neighbour at 120 that is 80 wide puts this one at 201.
  if (number > 1 && number != nFreeze + 1) {
    auto& prev = aColumn[std::size_t(number - 2)];
    x = prev->currentPos().x + prev->colWidth() + 1;
  }
  placeColumn(col, number, x, height);
  const double w = col->colWidth() + 1;
  if (!left) {
    oRXCanvas->XSize(Value(oRXCanvas->XSize().numOr() + w));
  } else {
    // A wider frozen side takes its room from the right area, whose outer edge stays put: with w =
    // 81, a right area at 101 and 400 wide moves to 182 and becomes 319 wide, ending at 501 both
    // times.
    oLArea->setSize({oLArea->currentSize().w + w, oLArea->currentSize().h});
    oLXCanvas->XSize(Value(oLXCanvas->XSize().numOr() + w));
    oRArea->setPosAndSize({oRArea->currentPos().x + w, oRArea->currentPos().y},
                          {oRArea->currentSize().w - w, oRArea->currentSize().h});
  }
  // Higher headings or footings change the number of rows that fit, which calls for a new data
  // image. Otherwise the row cache keeps its rows and they merely get one more slot.
  if (grew) {
    BuildDataImage(Value(true));
  } else {
    // A cache row has nColCount + 1 slots because slot 0 holds the record key and column n sits in
    // slot n. The new slot starts as empty text in aRowData and as nil in the other two.
    for (const Value* cache : {&aRowData, &aRowData2, &aCellColor})
      if (cache->isArray())
        for (auto& row : cache->items())
          if (row.isArray()) row.items().resize(std::size_t(nColCount + 1), cache == &aRowData ? Value("") : Value());
  }
  RefreshAll();
  return Value(col);
}

Value kvXBrowse::AddColumnDB(const Args& a) {
  Value defs = a[0];
  if (a.count() > 1 && defs.isArray()) {
    // XBUILDCOLUMN resizes the arrays it is given in place. The headings therefore go in as a
    // copy, which keeps the caller's definition array at its own length.
    Value heads = Value::array();
    for (auto& h : defs.items()) heads.items().push_back(h);
    defs = XBUILDCOLUMN(heads, a[1], a[2], a[3], a[4]);
  }
  Value s = Connect();
  // Without a usable source the grid turns to table mode, taking its server if it has one and
  // otherwise the work area that is current at this moment.
  if (platform::isEmptyValue(s)) {
    nMode = 1;
    if (!oServer.isObject()) {
      Connect(Value(db::SELECT()));
      s = Value(dbSelect());
    } else {
      s = oServer;
    }
  }
  // The structure is fetched once and shared by the columns made below. Connect clears it when
  // another source is bound.
  if (!aStruct.isArray()) aStruct = DataML(dml::Struct);
  // A single object must be a column; anything else is refused with nil.
  if (defs.isObject()) return asColumn(defs) ? AddColumn(defs) : Value();
  // The first element decides how the whole list is read. If it is an object, the elements are
  // passed to AddColumn one by one, and the results come back in the same order.
  if (defs.isArray() && !defs.items().empty() && defs.items()[0].isObject()) {
    if (!asColumn(defs.items()[0])) return Value();
    Value result = Value::array();
    for (auto& c : std::vector<Value>(defs.items())) result.items().push_back(AddColumn(c));
    return result;
  }
  Value result = Value::array();
  if (defs.isArray()) {
    for (const Value& entry : std::vector<Value>(defs.items())) {
      Value source = s, head, field, width, ref, foot;
      // An entry reads {heading, field, source, reference or width, footing}, and trailing parts
      // may be missing. The type of the fourth part decides its meaning: text is a reference
      // string, a number is a width. So {"Name", 2, nil, 120} is field 2 of the default source,
      // headed "Name", with width 120.
      if (entry.isArray()) {
        ref = Value("");
        const auto n = entry.items().size();
        if (n >= 1) head = entry.items()[0];
        if (n >= 2) field = entry.items()[1];
        if (n >= 3 && !platform::isEmptyValue(entry.items()[2])) source = entry.items()[2];
        if (n >= 4) {
          if (entry.items()[3].isText()) ref = entry.items()[3];
          else if (entry.items()[3].isNumber()) width = entry.items()[3];
        }
        if (n >= 5) foot = entry.items()[4];
      } else {
        // A plain entry serves as field and heading both.
        field = head = entry;
      }
      // An entry with a source of its own needs that source's structure, since field numbers are
      // looked up in it below. The rest share aStruct.
      const Value structure =
          source.type() != s.type() || !source.identical(s) ? DataML(dml::Struct, source) : aStruct;
      // A field number counts from 1 and is turned into the name in that structure row. Numbers
      // below 1 are taken as 1, and one past the end leaves the field nil.
      if (field.isNumber()) {
        const Value row = at(structure, std::size_t(std::max(1.0, field.num())) - 1);
        field = at(row, 0);
      }
      auto col = std::make_shared<kvXColumn>(Value(), field, head, foot, width, source, structure);
      if (ref.isText() && !ref.text().empty()) col->ReferenceString({ref});
      result.items().push_back(AddColumn(Value(col)));
    }
    return result;
  }
  // Reached without a definition array: every field of the structure becomes a column headed by
  // its own name. An empty definition array does not come here; it has already returned an empty
  // result.
  if (aStruct.isArray())
    for (const Value& row : std::vector<Value>(aStruct.items())) {
      auto col = std::make_shared<kvXColumn>(Value(), at(row, 0), at(row, 0), Value(), Value(), s, aStruct);
      result.items().push_back(AddColumn(Value(col)));
    }
  return result;
}

Value kvXBrowse::GetArray2Block(int pos) {
  // The grid owns its columns and a column owns this block, so a strong pointer here would close a
  // circle and keep the grid alive for good. Once the grid is gone the block gives nil.
  std::weak_ptr<platform::Object> me = shared_from_this();
  return Value::block([me, pos](const Args& a) -> Value {
    auto grid = std::dynamic_pointer_cast<kvXBrowse>(me.lock());
    if (!grid) return Value();
    // The row is looked up at each call from the current record number, so one block serves the
    // column on all rows. The array is shared, not copied, and a write reaches the bound data
    // directly.
    const Value rows = grid->Data();
    const long r = grid->Recno();
    if (!rows.isArray() || r < 1 || r > long(rows.items().size())) return Value();
    Value& row = rows.items()[std::size_t(r - 1)];
    if (!row.isArray() || pos < 1 || pos > int(row.items().size())) return Value();
    // A nil argument counts as a plain read, so nil cannot be stored through this block. After a
    // write the new value is returned.
    if (a.count() > 0 && !a[0].isNil()) row.items()[std::size_t(pos - 1)] = a[0];
    return row.items()[std::size_t(pos - 1)];
  });
}

Value kvXBrowse::GetArray1Block() {
  // The same scheme as GetArray2Block, with the same weak pointer, for an array whose elements are
  // themselves the cell values: there is one value per row and no position within it.
  std::weak_ptr<platform::Object> me = shared_from_this();
  return Value::block([me](const Args& a) -> Value {
    auto grid = std::dynamic_pointer_cast<kvXBrowse>(me.lock());
    if (!grid) return Value();
    const Value rows = grid->Data();
    const long r = grid->Recno();
    if (!rows.isArray() || r < 1 || r > long(rows.items().size())) return Value();
    if (a.count() > 0 && !a[0].isNil()) rows.items()[std::size_t(r - 1)] = a[0];
    return rows.items()[std::size_t(r - 1)];
  });
}

Value kvXBrowse::AddColumnA(const Value& defs, const Value& structRows) {
  // With a logical true the definitions are bare structure rows, and a column's place in the data
  // row is its place in the list. Otherwise a definition names its position in its first element.
  const bool rowsOnly = structRows.isLogical() && structRows.logical();
  nMode = 2;
  Value result = Value::array();
  auto addArrayColumn = [&](const std::shared_ptr<kvXColumn>& col) {
    // A column that brings its own field block keeps it. One without gets a block for the position
    // it reports.
    if (!col->Fieldblock().isBlock()) col->Fieldblock({GetArray2Block(int(col->FieldPos().numOr()))});
    return AddColumn(Value(col));
  };
  auto fromDefinition = [&](const Value& def) {
    // Five elements mean that no width was given, so the fourth is repeated as the sixth and used
    // as width: {3, "AMT", "N", 10, 2} gets 10. The element is added to the definition array
    // itself, so a second pass finds six and adds nothing.
    if (def.items().size() == 5) def.items().push_back(def.items()[3]);
    auto col = std::make_shared<kvXColumn>(Value(), at(def, 0), structureRow(def, 1), Value(), at(def, 5));
    col->Fieldblock({GetArray2Block(int(at(def, 0).numOr()))});
    return AddColumn(Value(col));
  };
  if (defs.isObject()) {
    // An object that is not a column is handed back unchanged in the result, without being added.
    result.items().push_back(defs);
    if (auto col = asColumn(defs)) result.items()[0] = addArrayColumn(col);
    return result;
  }
  if (!defs.isArray() || defs.items().empty()) return result;
  const Value first = defs.items()[0];
  if (first.isObject()) {
    for (auto& c : std::vector<Value>(defs.items())) result.items().push_back(c);
    // The result starts as a copy of the list, and its slots are then replaced one by one with
    // what was added, which keeps the order of the definitions.
    for (std::size_t i = 0; i < result.items().size(); ++i) {
      const Value c = result.items()[i];
      result.items()[i] = asColumn(first) && asColumn(c) ? addArrayColumn(asColumn(c)) : AddColumn(c);
    }
    return result;
  }
  // A flat array, one whose first element is neither object nor array, is a single definition and
  // not a list.
  if (!first.isArray()) {
    result.items().push_back(fromDefinition(defs));
    return result;
  }
  int i = 0;
  for (const Value& def : std::vector<Value>(defs.items())) {
    ++i;
    if (rowsOnly) {
      // The running number i is both the field and the index into the data row, so the structure
      // row starts at element 0 here and not at 1.
      auto col = std::make_shared<kvXColumn>(Value(), Value(i), structureRow(def, 0));
      col->Fieldblock({GetArray2Block(i)});
      result.items().push_back(AddColumn(Value(col)));
    } else {
      result.items().push_back(fromDefinition(def));
    }
  }
  return result;
}

// Counterpart of AddColumnA for data with one value per row. It takes a single definition or a
// column. An object that is not a column is returned as it came, and other values give nil.
Value kvXBrowse::AddColumnA1(const Value& def) {
  nMode = 2;
  if (def.isArray()) {
    auto col = std::make_shared<kvXColumn>(Value(), at(def, 0), structureRow(def, 1));
    col->Fieldblock({GetArray1Block()});
    return AddColumn(Value(col));
  }
  if (def.isObject()) {
    auto col = asColumn(def);
    if (!col) return def;
    if (!col->Fieldblock().isBlock()) col->Fieldblock({GetArray1Block()});
    return AddColumn(def);
  }
  return Value();
}

Value XBUILDCOLUMN(const Value& heads, const Value& fields, const Value& sources, const Value& widths,
                   const Value& foots) {
  // The field list sets the length: the other arrays are cut or filled up to it in place. The
  // result rows have the order {heading, field, source, width, footing} that AddColumnDB reads,
  // with nil for what is absent. Fields {"A", "B"} with widths {10} give {nil, "A", nil, 10, nil}
  // and {nil, "B", nil, nil, nil}.
  const std::size_t n = fields.isArray() ? fields.items().size() : 0;
  for (const Value* a : {&heads, &sources, &widths, &foots})
    if (a->isArray()) a->items().resize(n);
  Value result = Value::array();
  for (std::size_t i = 0; i < n; ++i) {
    Value row = Value::array({at(heads, i), fields.items()[i], Value(), Value(), Value()});
    if (!platform::isEmptyValue(at(sources, i))) row.items()[2] = at(sources, i);
    if (!platform::isEmptyValue(at(widths, i))) row.items()[3] = at(widths, i);
    if (!platform::isEmptyValue(at(foots, i))) row.items()[4] = at(foots, i);
    result.items().push_back(row);
  }
  return result;
}

// ---- heading and footing setters

kvXBrowse& kvXBrowse::setterOf(const Value& which, const Value& v, int property) {
  // For an unknown number or ID GetColumn returns an array, which asColumn turns into null, so the
  // call changes nothing and can still be chained.
  auto col = asColumn(GetColumn(which));
  if (!col) return *this;
  const Args a{v};
  // The property numbers are an agreement between this switch and the six setters below; number 5
  // lands in the default case. Both places must change together.
  switch (property) {
    case 0: col->HeadColorFG(a); break;
    case 1: col->HeadColorBG(a); break;
    case 2: col->HeadCaption(a); break;
    case 3: col->FootColorFG(a); break;
    case 4: col->FootColorBG(a); break;
    default: col->FootCaption(a); break;
  }
  return *this;
}

kvXBrowse& kvXBrowse::SetHeadColorFG(const Value& c, const Value& v) { return setterOf(c, v, 0); }
kvXBrowse& kvXBrowse::SetHeadColorBG(const Value& c, const Value& v) { return setterOf(c, v, 1); }
kvXBrowse& kvXBrowse::SetHeadCaption(const Value& c, const Value& v) { return setterOf(c, v, 2); }
kvXBrowse& kvXBrowse::SetFootColorFG(const Value& c, const Value& v) { return setterOf(c, v, 3); }
kvXBrowse& kvXBrowse::SetFootColorBG(const Value& c, const Value& v) { return setterOf(c, v, 4); }
kvXBrowse& kvXBrowse::SetFootCaption(const Value& c, const Value& v) { return setterOf(c, v, 5); }

// ---- inserting, deleting, moving

double kvXBrowse::layoutSide(int first, int last, const std::shared_ptr<kvXCanvas>& canvas) {
  // Puts columns first to last side by side from 0, renumbers them and fetches those that still
  // sit on the other canvas. The result is the width taken, with a one-pixel gap after each
  // column: widths 80 and 50 go to 0 and 81 and return 132. An empty range returns 0.
  double x = 0;
  for (int i = first; i <= last; ++i) {
    auto& col = aColumn[std::size_t(i - 1)];
    if (col->canvas() != canvas) col->XCanvas({Value(canvas)});
    col->setPos(Value::array({x, col->currentPos().y}));
    col->colPos({Value(i)});
    x += col->colWidth() + 1;
  }
  return x;
}

void kvXBrowse::closeFrozenSide(double x, double rightEdge) {
  // Fits both areas to a frozen side of width x. The caller must read rightEdge before it changes
  // either area, since the right area fills what is left up to that edge: x = 132 and an edge of
  // 600 put it at 133 with a width of 467.
  oLXCanvas->XSize(Value(x));
  oLArea->setSize({x, oLArea->currentSize().h});
  oRArea->setPosAndSize({x + 1, oRArea->currentPos().y}, {rightEdge - x - 1, oRArea->currentSize().h});
}

Value kvXBrowse::InsColumn(const Value& posArg, const Value& field, const Value& width, const Value& head,
                           const Value& foot, const Value& kind) {
  const int pos = int(posArg.numOr());
  // The position must be that of an existing column, so this cannot append at the end. A grid that
  // is only partly built is refused as well. In both cases the grid itself comes back, not a
  // column.
  if (nBuild == 1 || nBuild == 2 || pos > int(aColumn.size()) || pos < 1) return self();
  auto col = asColumn(field);
  if (!col) col = std::make_shared<kvXColumn>(kind, field, head, foot, width, Connect());
  // Before the build there is no layout to adjust; the column just takes its place in the list.
  if (nBuild == 0) {
    aColumn.insert(aColumn.begin() + (pos - 1), col);
    return self();
  }
  const double rightEdge = oRArea->currentPos().x + oRArea->currentSize().w;
  growHeadFoot(col);
  // Read before the insertion, while pos still means the column that will be pushed aside. The new
  // one takes over its left edge.
  const double x = colX(pos);
  aColumn.insert(aColumn.begin() + (pos - 1), col);
  nColCount = int(aColumn.size());
  const bool left = pos <= nFreeze;
  placeColumn(col, pos, x, (left ? oLArea : oRArea)->currentSize().h);
  const double shift = col->colWidth() + 1;
  // The number of frozen columns stays the same, so the last of them is pushed to the right side:
  // with nFreeze 2, inserting at 1 makes the old column 2 number 3. That is why both sides are
  // laid out anew and the scroll position goes back to the start.
  if (left) {
    const double lx = layoutSide(1, std::min(nFreeze, nColCount), oLXCanvas);
    closeFrozenSide(lx, rightEdge);
    oRXCanvas->XSize(Value(layoutSide(nFreeze + 1, nColCount, oRXCanvas)));
    nLeftCol = 1;
    oRXCanvas->XPos(Value(0));
  } else {
    // On the scrolling side the order of the others is unchanged, so moving the later columns
    // along by the new width and its gap is enough.
    oRXCanvas->XSize(Value(oRXCanvas->XSize().numOr() + shift));
    for (int i = pos + 1; i <= nColCount; ++i) {
      auto& c = aColumn[std::size_t(i - 1)];
      c->setPos(Value::array({c->currentPos().x + shift, c->currentPos().y}));
    }
  }
  for (int i = pos + 1; i <= nColCount; ++i) aColumn[std::size_t(i - 1)]->colPos({Value(i)});
  // The row caches have to be made again because their rows are sized by nColCount and indexed by
  // column number.
  BuildDataImage(Value(true));
  nColPos = pos;
  RefreshAll();
  return Value(col);
}

kvXBrowse& kvXBrowse::DelColumn(const Value& posArg) {
  // Nil removes the whole set. Setting nBuild to 0 makes the grid count as not built, so columns
  // added afterwards are just collected until the next build.
  if (posArg.isNil()) {
    for (auto& col : aColumn)
      if (col->Status() == 1) col->Destroy();
    aColumn.clear();
    nBuild = 0;
    return *this;
  }
  const int pos = int(posArg.numOr());
  if (nBuild == 1 || nBuild == 2 || pos > int(aColumn.size()) || pos < 1) return *this;
  if (nBuild == 0) {
    aColumn.erase(aColumn.begin() + (pos - 1));
    return *this;
  }
  const double rightEdge = oRArea->currentPos().x + oRArea->currentSize().w;
  auto gone = aColumn[std::size_t(pos - 1)];
  // Position and width are read before Destroy, as the columns that follow close up from exactly
  // this place.
  double x = gone->currentPos().x;
  const double width = gone->colWidth();
  gone->Destroy();
  aColumn.erase(aColumn.begin() + (pos - 1));
  nColCount = int(aColumn.size());
  // On the scrolling side the columns after the gap move left. Deleting one at 201 puts its
  // successor at 201, and the next ones follow from there.
  if (pos > nFreeze) {
    for (int i = pos; i <= nColCount; ++i) {
      auto& c = aColumn[std::size_t(i - 1)];
      c->setPos(Value::array({x, c->currentPos().y}));
      c->colPos({Value(i)});
      x += c->colWidth() + 1;
    }
    // The gap between neighbours goes with the column.
    oRXCanvas->XSize(Value(oRXCanvas->XSize().numOr() - width - 1));
  } else {
    // The frozen side fills up again from the right: with nFreeze 2, deleting column 1 turns the
    // old column 3 into number 2, and layoutSide carries it over to the left canvas. The minimum
    // covers a set that now has fewer columns than nFreeze.
    const double lx = layoutSide(1, std::min(nFreeze, nColCount), oLXCanvas);
    closeFrozenSide(lx, rightEdge);
    oRXCanvas->XSize(Value(layoutSide(nFreeze + 1, nColCount, oRXCanvas)));
  }
  nLeftCol = 1;
  oRXCanvas->XPos(Value(0));
  // This also takes the cursor back to column 1 if its number is now beyond the last column.
  BuildDataImage(Value(true));
  YIELDEVENTLOOP();
  RefreshAll();
  return *this;
}

kvXBrowse& kvXBrowse::MoveColumn(int from, int to) {
  // A target among the frozen columns is refused, as are numbers outside the set and a move to the
  // same place.
  if (to <= nFreeze || from < 1 || to < 1 || from > nColCount || to > nColCount || from == to) return *this;
  auto moved = aColumn[std::size_t(from - 1)];
  const int low = std::min(from, to), high = std::max(from, to);
  // The left edge of the affected range, taken before the list is reordered.
  double x = colX(low);
  // Since the column is taken out first, the target is its final number in both directions. In A B
  // C D, moving 2 to 4 gives A C D B, and moving 4 to 2 gives A D B C.
  aColumn.erase(aColumn.begin() + (from - 1));
  aColumn.insert(aColumn.begin() + (to - 1), moved);
  for (int i = low; i <= (to < from ? nColCount : high); ++i) {
    auto& c = aColumn[std::size_t(i - 1)];
    c->setPos(Value::array({x, c->currentPos().y}));
    c->colPos({Value(i)});
    x += c->colWidth() + 1;
  }
  // The cursor goes along only when the column moves right.
  if (to > from) nColPos = to;
  for (const Value* cache : {&aRowData, &aRowData2, &aCellColor})
    if (cache->isArray())
      for (auto& row : cache->items())
        if (row.isArray() && int(row.items().size()) > high) {
          // Slot 0 is the record key, so column numbers serve directly as indexes here. Moving the
          // cached cells along spares reading the rows again.
          auto& items = row.items();
          Value v = items[std::size_t(from)];
          items.erase(items.begin() + from);
          items.insert(items.begin() + to, v);
        }
  Draw(Value(), Value::array({nLeftCol, nColCount}), Value(0), Value(0));
  return *this;
}

// ---- layout build

kvXBrowse& kvXBrowse::BuildBrowse() {
  if (n2BuildCol > 0 && nBuild < 3) {
    // Second stage: the columns left out past the right edge.
    const double height = oRArea->currentSize().h;
    // The columns carry on where the first stage ended its canvas.
    double x = oRXCanvas->XSize().numOr();
    for (int i = n2BuildCol; i <= nColCount; ++i) {
      auto& col = aColumn[std::size_t(i - 1)];
      placeColumn(col, i, x, height);
      x += col->colWidth() + 1;
    }
    if (nRowCount > 0) {
      Value ys = Value::array();
      for (int y : aYPos) ys.items().push_back(Value(y));
      for (int i = n2BuildCol; i <= nColCount; ++i)
        if (aColumn[std::size_t(i - 1)]->DisplayType() != 0)
          aColumn[std::size_t(i - 1)]->CreateDisplayCtrl(ys, nLCellHeight, nCellHeight, nRowCount);
    }
    oRXCanvas->SetSize({x, oRXCanvas->currentSize().h}, Value(false));
    // Must be set before the read and while n2BuildCol still holds its value: the two together
    // tell ReadDataBuffer and SetRowData to fill in just the late columns of rows already cached.
    // For the same reason n2BuildCol is cleared further down.
    nBuild = 3;
    ReadDataBuffer(aRowData, aRowData2, aCellColor);
    // Reading the rows moves the source, so it is put back on the record of the cursor row.
    if (nRowCount > 0) {
      if (nRowPos == 0) nRowPos = 1;
      positionOnCursorRow();
    }
    n2BuildCol = 0;
    lSuspendRefresh = false;
    return *this;
  }
  nColCount = int(aColumn.size());
  if (nColCount == 0) {
    lSuspendRefresh = false;
    return *this;
  }
  // Binding the same array once more picks up rows that were added or removed since and pulls the
  // record number back into range.
  if (nMode == 2) Data(aData);
  bool head = false, foot = false;
  for (auto& col : aColumn) {
    head = head || !col->HeadString().isNil();
    foot = foot || !col->FootString().isNil();
  }
  // Headings share one height, and so do footings: the largest wanted by a column, rounded to
  // whole pixels. If no column has a heading or footing, that height stays 0.
  nHeadY = nFootY = 0;
  if (head || foot) {
    double hy = 0, fy = 0;
    for (auto& col : aColumn) {
      const auto [hs, fs] = col->CalcHeadFootSize(shared_from_this(), head, foot);
      hy = std::max(hy, hs.h);
      fy = std::max(fy, fs.h);
    }
    nHeadY = head ? int(std::lround(hy)) : 0;
    nFootY = foot ? int(std::lround(fy)) : 0;
  }
  if (nFreeze == 0) {
    oLArea->setSize({0, 0});
    oLArea->hide();
  }
  oLXCanvas->BuildDataArea(nHeadY, nFootY);
  oRXCanvas->BuildDataArea(nHeadY, nFootY);
  nBuild = 1;
  // Kept because the right area shrinks once the frozen side is split off, while the tests and the
  // cases below still need the whole width.
  const double fullWidth = oRArea->currentSize().w;
  double rightWidth = fullWidth;
  const double height = oRArea->currentSize().h;
  double x = 0;
  nICellHeight = 0;
  // Two passes are needed, because a column can get the common cell height only when the tallest
  // is known. placeColumn relies on it too.
  for (auto& col : aColumn) nICellHeight = std::max(nICellHeight, col->CalcCellHeight(self()));
  for (auto& col : aColumn) col->CellHeight({Value(nICellHeight)});
  if (nFreeze > nColCount) nFreeze = nColCount;
  for (int i = 1; i <= nColCount; ++i) {
    auto& col = aColumn[std::size_t(i - 1)];
    placeColumn(col, i, x, height);
    x += col->colWidth() + 1;
    if (i == nFreeze) {
      if (x > fullWidth) {
        // The frozen columns alone are wider than the grid: no freezing then.
        nFreeze = 0;
        // The left side is closed, and the columns already placed there move to the right canvas.
        // x is not reset, so the next column follows directly after them.
        oLArea->setSize({0, 0});
        oLArea->hide();
        for (int k = 1; k <= i; ++k) aColumn[std::size_t(k - 1)]->SetParent(oRXCanvas);
      } else if (nColCount > nFreeze) {
        // The left area takes exactly the frozen width and the right one begins a pixel later. x
        // starts at 0 again because positions count from the edge of their own canvas.
        oLXCanvas->XSize(Value(x));
        oLArea->setSize({x, oLArea->currentSize().h});
        rightWidth = oRArea->currentSize().w - x;
        oRArea->setPosAndSize({x + 1, oRArea->currentPos().y}, {rightWidth, oRArea->currentSize().h});
        x = 0;
      } else {
        // With all columns frozen there is nothing to scroll, so the left area takes the full
        // width and the right one is hidden.
        oLXCanvas->XSize(Value(fullWidth));
        oLArea->setSize({fullWidth, oLArea->currentSize().h});
        oRArea->setPosAndSize({fullWidth + 1, oRArea->currentPos().y}, {0, oRArea->currentSize().h});
        oRArea->hide();
        break;
      }
    } else if (i > nFreeze && x > rightWidth && i < nColCount) {
      // The rest is built after the first paint.
      n2BuildCol = i + 1;
      // The waiting columns get their area, canvas, grid and number now, but are not created yet.
      // With a width of 400 and five columns 150 wide, the third ends at 453, so n2BuildCol
      // becomes 4 and columns 4 and 5 wait.
      for (int k = i + 1; k <= nColCount; ++k) {
        auto& later = aColumn[std::size_t(k - 1)];
        later->XArea({Value(oRXCanvas->DataArea())});
        later->XCanvas({Value(oRXCanvas)});
        later->Browse({self()});
        later->colPos({Value(k)});
      }
      break;
    }
  }
  if (nColCount > nFreeze)
    oRXCanvas->SetSize({std::max(x, double(oRArea->currentSize().w)), oRXCanvas->currentSize().h});
  // Stretching needs the widths of the full set, so it is left out while columns are still
  // waiting, and also when the last one already reaches the edge.
  if (n2BuildCol == 0 && lAutoFit) {
    if (nFreeze == nColCount) {
      FitColumns(oLArea->currentSize().w, 1, nFreeze);
    } else {
      auto& last = aColumn.back();
      if (last->currentPos().x + last->colWidth() < oRArea->currentSize().w)
        FitColumns(oRArea->currentSize().w, nFreeze + 1, nColCount);
    }
  }
  BuildDataImage();
  nLeftCol = 1;
  lSuspendRefresh = false;
  return *this;
}

kvXBrowse& kvXBrowse::FitColumns(double width, int first, int last) {
  double sum = 0;
  // Widths are only stretched, not squeezed. The loop stops as soon as the columns overfill the
  // width, and the call then changes nothing.
  for (int i = first; i <= last; ++i) {
    sum += aColumn[std::size_t(i - 1)]->colWidth() + 1;
    if (sum > width) break;
  }
  if (sum >= width) return *this;
  double x = aColumn[std::size_t(first - 1)]->currentPos().x;
  const double y = aColumn[std::size_t(first - 1)]->currentPos().y;
  for (int i = first; i <= last; ++i) {
    auto& col = aColumn[std::size_t(i - 1)];
    // Columns grow in proportion, and the grid's last one takes the remainder so that rounding
    // leaves no strip. From 0 in a width of 300, columns of 80 and 60 give a sum of 142: the first
    // becomes 169, the second starts at 170 and gets 130.
    const double w = i == nColCount ? width - x : std::floor(col->colWidth() * width / sum + 0.5);
    col->setPos(Value::array({x, y}));
    col->setSize(Value::array({w, col->currentSize().h}));
    x += w + 1;
  }
  return *this;
}

// Rows have one slot more than there are columns; slot 0 is for the record key.
Value kvXBrowse::makeCache(int rows) const {
  Value cache = Value::array();
  for (int i = 0; i < rows; ++i) cache.items().push_back(Value::array(std::size_t(nColCount + 1)));
  return cache;
}

void kvXBrowse::positionOnCursorRow() {
  // Without a cached row under the cursor there is no key to go to, and the source stays where it
  // is.
  if (!aRowData.isArray() || nRowPos < 1 || nRowPos > int(aRowData.items().size())) return;
  if (oServer.isObject() && serverType(oServer) == 5) serverSend("setActRow", {Value(nRowPos)});
  // The numeric last argument marks a move to a row of the cached page, which DataML treats
  // separately for servers of type 5.
  DataML(dml::GoTo, aRowData.items()[std::size_t(nRowPos - 1)].items()[0], Value(1));
}

void kvXBrowse::updateVScroll() {
  if (oVScroll && bPosition.isBlock()) oVScroll->setData(int(bPosition.eval().numOr()));
}

kvXBrowse& kvXBrowse::BuildDataImage(const Value& keepArg) {
  const bool keep = keepArg.isLogical() && keepArg.logical();
  // ReadDataBuffer fills the cache from the source's current record onwards, so with keep set the
  // source first returns to the record under the cursor. A key of 0 marks a row without data, and
  // no move is made for it.
  if (keep && nRowCount > 0 && nRowPos <= int(aRowData.items().size())) {
    if (nRowPos == 0) nRowPos = 1;
    const Value key = aRowData.items()[std::size_t(nRowPos - 1)].items()[0];
    if (!(key.isNumber() && key.num() == 0)) DataML(dml::GoTo, key, Value(1));
  }
  // The rows have to fit in the data area, which is what the headings and footings leave of the
  // canvas.
  const int height = int(oRXCanvas->DataArea()->currentSize().h);
  nUCellHeight = 1;
  nLCellHeight = 6;
  nCellHeight = nUCellHeight + nICellHeight + nLCellHeight;
  // The row table holds at most 100 rows; a taller area shows 100.
  aYPos.clear();
  // Row 1 has the highest y and later rows step down. With a height of 200 and nICellHeight 16, a
  // row takes 1 + 16 + 6 = 23 pixels: y runs 182, 159 and so on down to 21, the last not below 6,
  // which makes 8 rows.
  for (int y = height - 1 - (nUCellHeight + nICellHeight); y >= nLCellHeight && aYPos.size() < 100 && nCellHeight > 0;
       y -= nCellHeight)
    aYPos.push_back(y);
  nRowCount = int(aYPos.size());
  if (oServer.isObject() && serverType(oServer, "Type") == 5) serverSend("setAbsolutePageSize", {Value(nRowCount)});
  // The new caches must be in place before the read, as ReadDataBuffer takes its number of rows
  // from aRowData.
  aRowData = makeCache(nRowCount);
  aRowData2 = makeCache(nRowCount);
  aCellColor = makeCache(nRowCount);
  ReadDataBuffer(aRowData, aRowData2, aCellColor);
  if (nColPos > nColCount) nColPos = 1;
  // The read has set nMaxRow to the last row with data, so a cursor below it moves up. The source,
  // left behind by the read, then goes to that row's record.
  if (nRowPos > nMaxRow) nRowPos = nMaxRow;
  if (nRowCount > 0) {
    if (nRowPos == 0) nRowPos = 1;
    positionOnCursorRow();
  }
  updateVScroll();
  // Marks the first stage as done. A grid that is already complete stays at 3.
  if (nBuild < 3) nBuild = 2;
  Value ys = Value::array();
  for (int y : aYPos) ys.items().push_back(Value(y));
  for (auto& col : aColumn) {
    // Columns are created from left to right, so the first one that is not created ends the loop.
    // The second stage makes the display controls for the late ones itself.
    if (col->Status() != 1) break;
    if (col->DisplayType() != 0) col->CreateDisplayCtrl(ys, nLCellHeight, nCellHeight, nRowCount);
  }
  return *this;
}

}  // namespace vexa2::xgrid
