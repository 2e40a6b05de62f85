/*
 * Builds a grid column and manages its life: the constructor stores the description, Create makes
 * the column with its heading and footing cells, and Destroy takes them down again. Between
 * construction and Create, PrepColumn completes the type, the data link and the width from what is
 * stored here. Most accessors share a few slot helpers that return the value held before and
 * ignore arguments of the wrong kind. Settings stored before the cells exist are handed to them by
 * Create, later ones go to the cells directly. At the end the column's messages are registered by
 * name for dynamic calls.
 */
#include "classlib/xcolumn/kvxcolumn.h"

#include <algorithm>

#include "classlib/appsvc/objhelpers.h"
#include "classlib/dbserver/baseserver.h"
#include "classlib/xbrowse/kvxcolcaption.h"
#include "classlib/xcolumn/areaselect.h"
#include "classlib/xcolumn/kvxcanvas.h"
#include "classlib/sysutil/convert.h"
#include "platform/db/dbfuncs.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Object;
using platform::Value;
namespace gui = platform::gui;
namespace db = platform::db;

// Created by textBox on first use and released by Destroy. Since it is shared, code must expect it
// to be null at any time between two measurements.
std::shared_ptr<gui::VygStatic> kvXColumn::oRefTxt;

namespace {

// Returns a copy, none for a missing element, so a short structure row can be read without size
// checks.
Value rowItem(const Value& row, std::size_t i) {
  return row.isArray() && row.items().size() > i ? row.items()[i] : Value();
}

// A read-and-assign slot: the value held before; stored when accept holds.
template <class Accept>
Value assignIf(Value& slot, const Args& a, Accept accept) {
  // The old value is copied before the slot changes, because callers get it back and may use it to
  // restore the setting.
  Value before = slot;
  if (a.count() > 0 && accept(a[0])) slot = a[0];
  return before;
}
Value blockSlot(Value& slot, const Args& a) {
  // None is not a block, so a slot served by this helper can be replaced but not emptied.
  return assignIf(slot, a, [](const Value& v) { return v.isBlock(); });
}
// A block slot that some other values clear: a block is stored, a value `clears` accepts
// empties the slot, anything else changes nothing.
template <class Clears>
Value clearingBlockSlot(Value& slot, const Args& a, Clears clears) {
  Value before = slot;
  // A call without arguments is a pure read. It has to be told apart from an explicit none, which
  // some of the `clears` tests accept as a request to empty the slot.
  if (a.count() == 0) return before;
  if (a[0].isBlock()) slot = a[0];
  else if (clears(a[0])) slot = Value();
  return before;
}
// The edit blocks are cleared by an empty or blank text; the data link and colour blocks
// by any empty value, none included.
Value editBlockSlot(Value& slot, const Args& a) {
  return clearingBlockSlot(slot, a, [](const Value& v) { return v.isText() && platform::ALLTRIM(v.text()).empty(); });
}
// Passing none explicitly empties the slot here, while the edit blocks above keep their block in
// that case.
Value clearableBlockSlot(Value& slot, const Args& a) { return clearingBlockSlot(slot, a, platform::isEmptyValue); }
Value logicalSlot(Value& slot, const Args& a) {
  return assignIf(slot, a, [](const Value& v) { return v.isLogical(); });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// construction

kvXColumn::kvXColumn(const Value& colType, const Value& field, const Value& head, const Value& foot,
                     const Value& width, const Value& connect, const Value& structure) {
  // A block given as field becomes the data link itself. uField is set to 0, so PrepColumn finds
  // no name to look up and, without a structure row, derives the type by evaluating the block.
  if (field.isBlock()) {
    bDataLink = field;
    uField = Value(0);
  } else {
    uField = field;
  }
  if (head.isArray()) {
    // A structure row: a column over one element of the grid's array rows.
    cHead = rowItem(head, 0);
    // The array is copied, so replacing an element of the caller's row later does not change this
    // column's structure.
    aStruct = Value(std::make_shared<platform::ArrayData>(*head.arrayPtr()));
    uConnect = Value(0);
    // Mode 2 makes PrepColumn skip the binding to a data source and read type, length and decimals
    // from this row. The data link then works on the grid's array rows.
    nMode = 2;
    nDbf = Value(0);
    // A row such as {"Price", "N", 8, 2} gives VAL("0.00"), and {"Name", "C", 20, 0} gives 20
    // spaces.
    uDefValue = emptyValueOf(rowItem(head, 1).textOr(), rowItem(head, 2).numOr(), rowItem(head, 3).numOr());
  } else {
    nMode = 1;
    cHead = head;
    // The structure must be stored before Connect runs, because Connect loads one from the source
    // only when none is present. An empty connect argument leaves uConnect as none, and PrepColumn
    // later falls back to the grid's source.
    if (structure.isArray()) aStruct = Value(std::make_shared<platform::ArrayData>(*structure.arrayPtr()));
    Connect(connect);
  }
  cFoot = foot;
  aCellSize = Value::array();
  // The kind of value decides its meaning: a number is a count of characters, a text is the sample
  // to be measured, and an array is the size PrepColumn uses for picture columns.
  if (width.isNumber()) nCharCnt = width;
  else if (width.isText()) cRefString = width.text();
  else if (width.isArray()) aCellSize = width;
  // Without a numeric type the column becomes type 4, which Type maps to display type 0.
  Type({colType.isNumber() ? colType : Value(4)});
}

// `size` is changed for the caller: a width of 0 is filled in, and the height shrinks by the
// heading and the footing until only the data part is left. A column at nStatus 1 returns at once
// with `size` unchanged.
kvXColumn& kvXColumn::Create(const std::shared_ptr<kvXCanvas>& canvas, const Value&, gui::Point pos, gui::Size& size,
                             const Value& presParam, const Value& visible, const Value& setFont) {
  if (nStatus == 1) return *this;
  const bool makeFonts = setFont.isLogical() ? setFont.logical() : true;
  // The 4 extra pixels are taken off again in setSize, so both places must use the same number.
  if (size.w == 0) size.w = nCellWidth + 4;
  kvXCol::Create(objectValue(canvas), Value(), Value::array({pos.x, pos.y}), Value::array({size.w, size.h}),
                 presParam, visible);
  oXCanvas = canvas;
  if (canvas) XArea({Value(canvas->DataArea())});
  const auto grid = browse();
  // shared_from_this requires that the column is already owned by a shared_ptr, so a column on the
  // stack cannot be created.
  const auto self = shared_from_this();
  // Each cell gets the column as parent, the grid, its alignment, area, caption, character
  // height and font; the colours only where they are numbers.
  auto makeCell = [&](auto cell, int align, const std::shared_ptr<kvXArea>& area, const Value& caption,
                      double charHeight, const std::string& font, const std::array<Value, 2>& colours) {
    cell->Browse({objectValue(grid)});
    cell->Alignment({Value(align)});
    if (area) cell->XArea({Value(area)});
    cell->caption({caption});
    cell->CharHeight({Value(charHeight)});
    cell->create(Value(self));
    cell->setFontCompoundName(Value(font), Value(makeFonts));
    if (colours[0].isNumber()) cell->setColorFG({colours[0]});
    if (colours[1].isNumber()) cell->setColorBG({colours[1]});
  };
  if (cHead.isText()) {
    // The heading overlaps the data part by one pixel. With a height of 200 and a heading of 20,
    // size.h becomes 181 and the heading starts there. The footing must be subtracted afterwards,
    // or the heading would be placed too low by the footing's height.
    size.h -= aHeadSize.h;
    size.h += 1;
    aHeadSize.w = size.w;
    oHeader = std::make_shared<kvXColHeader>(Value(self), Value(), Value::array({pos.x, size.h}),
                                             Value::array({aHeadSize.w, aHeadSize.h}), Value(), visible);
    makeCell(oHeader, nHeadAlign, canvas ? canvas->HeadArea() : nullptr, cHead, nHCharHeight, aFont[0], aHeadColor);
  }
  if (cFoot.isText()) {
    // Continuing with 181 and a footing of 18, 163 pixels remain for the data. DoResize arrives at
    // the same figure and has to stay in step with this arithmetic.
    size.h -= aFootSize.h;
    aFootSize.w = size.w;
    oFooter = std::make_shared<kvXColFooter>(Value(self), Value(), Value::array({pos.x, 0}),
                                             Value::array({aFootSize.w, aFootSize.h}), Value(), visible);
    makeCell(oFooter, nFootAlign, canvas ? canvas->FootArea() : nullptr, cFoot, nFCharHeight, aFont[2], aFootColor);
  }
  if (makeFonts) setFontCompoundName(Value(aFont[1]), Value(true));
  return *this;
}

kvXColumn& kvXColumn::SetParent(const std::shared_ptr<kvXCanvas>& canvas) {
  XCanvas({objectValue(canvas)});
  return *this;
}

// Acts only at nStatus 1, so a column that was never created is left alone. Controls and cells go
// before the base class part, because the cells have this column as their parent.
kvXColumn& kvXColumn::Destroy() {
  if (nStatus != 1) return *this;
  for (const auto& c : aCtrl)
    if (auto w = asWindow(c)) w->destroy();
  // Cleared at once, so setPos cannot reach a destroyed window through the list.
  aCtrl.clear();
  // Other columns measure with the same static. Resetting the pointer, not only destroying the
  // window, is what makes the next textBox call create a new one.
  if (oRefTxt) {
    oRefTxt->destroy();
    oRefTxt.reset();
  }
  if (oHeader) oHeader->Destroy();
  if (oFooter) oFooter->Destroy();
  kvXCol::Destroy();
  return *this;
}

// Heading, footing and controls follow the column sideways only; each keeps its own y. The
// controls sit 2 pixels in from the column's left edge.
kvXColumn& kvXColumn::setPos(const Value& pos) {
  kvXCol::setPos(pos);
  if (nDispType != 0)
    for (const auto& c : aCtrl)
      if (auto w = asWindow(c)) w->setPos({aPos.x + 2, w->currentPos().y});
  for (kvXCol* cell : {static_cast<kvXCol*>(oHeader.get()), static_cast<kvXCol*>(oFooter.get())})
    if (cell) cell->setPos(Value::array({aPos.x, cell->currentPos().y}));
  return *this;
}

// Only the width is passed on to heading and footing, whose heights belong to ResizeHeadFoot.
kvXColumn& kvXColumn::setSize(const Value& size) {
  kvXCol::setSize(size);
  for (kvXCol* cell : {static_cast<kvXCol*>(oHeader.get()), static_cast<kvXCol*>(oFooter.get())})
    if (cell) cell->setSize(Value::array({aSize.w, cell->currentSize().h}));
  // Reverses the addition in Create: a column 104 pixels wide has a cell width of 100.
  nCellWidth = aSize.w - 4;
  return *this;
}

// ---------------------------------------------------------------------------------------
// binding

Value kvXColumn::Connect(const Value& target) {
  // Returns the previous source. None, an array, 0 and a blank text leave everything unchanged, so
  // passing them reads the source and cannot disconnect it.
  Value before = uConnect;
  if (target.isNil() || target.isArray() || (target.isNumber() && target.num() == 0) ||
      (target.isText() && platform::ALLTRIM(target.text()).empty()))
    return before;
  uConnect = target;
  // A structure that is already there is kept even when the source changes; only a missing or
  // empty one is loaded from the new source.
  const bool noStructure = !aStruct.isArray() || aStruct.items().empty();
  if (target.isObject()) {
    auto server = std::dynamic_pointer_cast<kvBaseServer>(target.object());
    // An object that is no server is still stored in uConnect, but nDbf and aStruct keep their
    // values.
    if (server) {
      nDbf = Value(server->dbSelect());
      if (noStructure) aStruct = server->DbStruct();
    }
  } else {
    nDbf = target;
    if (noStructure) {
      // The structure can only be read from the selected area, so the target is selected for this
      // block alone. If that fails, aStruct stays as it was and findStructureRow tries again
      // unless it holds an array.
      AreaSelect area(target);
      if (area.ok()) aStruct = db::DBSTRUCT();
    }
  }
  return before;
}

Value kvXColumn::CellEditType(const Value& type, const Value& p1, const Value& p2, const Value& p3) {
  Value before(nEditType);
  // Types outside 1 to 5 are ignored. Type 5 adds 20 pixels in CalcWidth, so it affects the width
  // only when set before PrepColumn.
  if (!type.isNumber() || type.num() < 1 || type.num() > 5) return before;
  nEditType = int(type.num());
  if (nEditType == 4) {
    // Parameters of the wrong kind are replaced by defaults one at a time: p1 = 5 with no p2 gives
    // {5, 80}. Types 1, 3 and 5 leave the earlier aCellProp in place.
    aCellProp = Value::array({p1.isNumber() ? p1 : Value(3), p2.isNumber() ? p2 : Value(80)});
  } else if (nEditType == 2) {
    aCellProp = Value::array({p1, p2.isArray() ? p2 : Value::array({300, 200}), p3.isLogical() ? p3 : Value(true)});
  }
  return before;
}

// ---------------------------------------------------------------------------------------
// accessors

Value kvXColumn::EnableEdit(const Args& a) { return logicalSlot(lEdit, a); }
Value kvXColumn::CloseEdit(const Args& a) { return blockSlot(bCloseEdit, a); }
Value kvXColumn::DefaultBlock(const Args& a) { return blockSlot(bDefValue, a); }
Value kvXColumn::DefaultValue(const Args& a) {
  // Any value but none is accepted. PrepColumn derives a default only while this slot holds none,
  // so a value set beforehand is kept.
  return assignIf(uDefValue, a, [](const Value& v) { return !v.isNil(); });
}
Value kvXColumn::WriteBlock(const Args& a) { return editBlockSlot(bWrite, a); }
Value kvXColumn::PostWriteBlock(const Args& a) { return editBlockSlot(bPostWrite, a); }
Value kvXColumn::PreValidate(const Args& a) { return editBlockSlot(bPreValid, a); }
Value kvXColumn::PostValidate(const Args& a) { return editBlockSlot(bPostValid, a); }
// A block set here stops PrepColumn from building a link of its own. Emptying the slot before
// PrepColumn lets it build one from the field again.
Value kvXColumn::Fieldblock(const Args& a) { return clearableBlockSlot(bDataLink, a); }
Value kvXColumn::HeaderBlock(const Args& a) { return blockSlot(bHeader, a); }
Value kvXColumn::FooterBlock(const Args& a) { return blockSlot(bFooter, a); }
Value kvXColumn::Colorblock(const Args& a) { return clearableBlockSlot(bColor, a); }
Value kvXColumn::Keyboard(const Args& a) { return blockSlot(bKeyboard, a); }
Value kvXColumn::EnableFullView(const Args& a) { return logicalSlot(lFullView, a); }
Value kvXColumn::EnableColResize(const Args& a) { return logicalSlot(lEnableColSize, a); }
Value kvXColumn::EnableColMove(const Args& a) { return logicalSlot(lEnableColMove, a); }
Value kvXColumn::CharCount(const Args& a) {
  // A number here takes precedence over the structure's length when the width is calculated, and
  // for text columns it also sets the length of the blank default.
  return assignIf(nCharCnt, a, [](const Value& v) { return v.isNumber(); });
}
Value kvXColumn::Picture(const Args& a) { return platform::accessAssign(cPicture, a); }
Value kvXColumn::ColumnID(const Args& a) { return platform::accessAssign(cColID, a); }
Value kvXColumn::ReferenceString(const Args& a) { return platform::accessAssign(cRefString, a); }
Value kvXColumn::BMP_Squared(const Args& a) { return platform::accessAssign(lSquare, a); }
// Any height other than 0 keeps CalcWidth from measuring the row height with the cell font.
Value kvXColumn::CellHeight(const Args& a) { return platform::accessAssign(nCellHeight, a); }

Value kvXColumn::SelectBlock(const Args& a) {
  Value before = bSelect;
  // Unlike the other block slots, this one is emptied by any argument that is not a block. Whether
  // a block is present also matters to CalcWidth, which adds 20 pixels for its button.
  if (a.count() > 0) bSelect = a[0].isBlock() ? a[0] : Value();
  return before;
}

// Returns the buffer after the assignment, not the previous one as the other accessors do.
Value kvXColumn::SelectBuffer(const Args& a) {
  if (a.count() > 0 && a[0].isArray()) aSelBuffer = a[0];
  return aSelBuffer;
}

// An object that is no canvas changes nothing. On a change the column and both cells must move to
// the new canvas's areas together, or a cell would keep the area of the old one.
Value kvXColumn::XCanvas(const Args& a) {
  Value before = objectValue(oXCanvas.lock());
  if (a.count() == 0 || !a[0].isObject()) return before;
  auto canvas = std::dynamic_pointer_cast<kvXCanvas>(a[0].object());
  if (!canvas) return before;
  oXCanvas = canvas;
  XArea({Value(canvas->DataArea())});
  if (oHeader) oHeader->XArea({Value(canvas->HeadArea())});
  if (oFooter) oFooter->XArea({Value(canvas->FootArea())});
  return before;
}

Value kvXColumn::colPos(const Args& a) {
  Value before = nColPos;
  if (a.count() > 0 && a[0].isNumber()) {
    nColPos = a[0];
    // The first position also becomes the ID, unless one was given. A column placed at 3 and moved
    // to 5 later keeps the ID made from 3, so it can still be found by it.
    if (cColID.empty()) cColID = NTRIM(a[0].num());
  }
  return before;
}

Value kvXColumn::Type(const Args& a) {
  Value before(nColType);
  // The type is fixed once nStatus leaves 0, because the display type decides how PrepColumn binds
  // and sizes the column.
  if (a.count() == 0 || !a[0].isNumber() || nStatus != 0) return before;
  nColType = int(a[0].num());
  // Types 1 and 3 give display type 2, type 2 gives 3, and all others give 0. Display type 1 is
  // never set here: it comes from PrepColumn when the grid shows logical values as checkboxes.
  nDispType = (nColType == 1 || nColType == 3) ? 2 : nColType == 2 ? 3 : 0;
  return before;
}

Value kvXColumn::CellWidth(const Args& a) {
  Value before(nCellWidth);
  // CalcWidth starts from a width other than 0 instead of measuring the reference string, but
  // still adds its margins. For a plain text column, 60 becomes 63 unless a heading or footing is
  // wider.
  if (a.count() > 0 && a[0].isNumber() && nStatus == 0) nCellWidth = a[0].num();
  return before;
}

namespace {
// Only 0 to 2 is stored; other numbers are ignored without notice. The cell is not touched, so a
// change reaches it only if made before Create.
Value alignmentSlot(int& slot, const Args& a) {
  Value before(slot);
  if (a.count() > 0 && a[0].isNumber() && a[0].num() >= 0 && a[0].num() <= 2) slot = int(a[0].num());
  return before;
}
// A cell colour: stored when a number, and applied to the cell when it exists.
Value cellColour(Value& slot, kvXCol* cell, bool foreground, const Args& a) {
  Value before = slot;
  if (a.count() == 0 || !a[0].isNumber()) return before;
  // Stored even without a cell, since Create passes these numbers on when it makes one.
  slot = a[0];
  if (cell) {
    if (foreground) cell->setColorFG({slot});
    else cell->setColorBG({slot});
  }
  return before;
}
}  // namespace

namespace {
// Only a text is accepted, so a caption cannot be removed by passing none. A text set before
// Create also decides that the cell gets made at all.
template <class Cell>
Value captionSlot(Value& slot, const std::shared_ptr<Cell>& cell, const Args& a) {
  Value before = slot;
  if (a.count() == 0 || !a[0].isText()) return before;
  slot = a[0];
  if (cell) cell->SetCaption(slot);
  return before;
}
}  // namespace

Value kvXColumn::HeadString(const Args& a) { return captionSlot(cHead, oHeader, a); }
Value kvXColumn::FootString(const Args& a) { return captionSlot(cFoot, oFooter, a); }

// A height of 0 or less leaves that part as it is. A positive one resizes the existing cell or
// makes the missing one. Positions are read from the canvas areas, so the areas must already have
// their new layout when this is called.
kvXColumn& kvXColumn::ResizeHeadFoot(double headY, double footY) {
  const gui::Point p = aPos;
  const auto canvas = oXCanvas.lock();
  auto isEmpty = [](const Value& v) { return v.isNil() || (v.isText() && v.text().empty()); };
  if (headY > 0) {
    if (isEmpty(cHead)) cHead = Value("");
    aHeadSize.h = headY;
  }
  if (footY > 0) {
    if (isEmpty(cFoot)) cFoot = Value("");
    aFootSize.h = footY;
  }
  // A cell made here keeps its own alignment and colours; Create gives them.
  auto makeCell = [&](auto cell, const std::shared_ptr<kvXArea>& area, const Value& caption, double charHeight,
                      const std::string& font) {
    cell->Browse({objectValue(browse())});
    if (area) cell->XArea({Value(area)});
    cell->caption({caption});
    cell->CharHeight({Value(charHeight)});
    cell->create(Value(shared_from_this()));
    cell->setFontCompoundName(Value(font));
  };
  const auto headArea = canvas ? canvas->HeadArea() : nullptr;
  const auto footArea = canvas ? canvas->FootArea() : nullptr;
  if (headY > 0) {
    const double areaY = headArea ? headArea->currentPos().y : 0;
    if (oHeader) {
      // An existing heading has to move as well as grow, because it sits above the data. The
      // footing needs only a new height, as its lower edge stays put.
      oHeader->setPos(Value::array({oHeader->currentPos().x, areaY}));
      oHeader->setSize(Value::array({oHeader->currentSize().w, aHeadSize.h}));
    } else {
      // A cell made late takes the column's present width, which may differ from the width
      // measured for its caption.
      aHeadSize.w = aSize.w;
      oHeader = std::make_shared<kvXColHeader>(Value(shared_from_this()), Value(), Value::array({p.x, areaY + 1}),
                                               Value::array({aHeadSize.w, aHeadSize.h}), Value(), Value(true));
      makeCell(oHeader, headArea, cHead, nHCharHeight, aFont[0]);
    }
  }
  if (footY > 0) {
    if (oFooter) {
      oFooter->setSize(Value::array({oFooter->currentSize().w, aFootSize.h}));
    } else {
      aFootSize.w = aSize.w;
      oFooter = std::make_shared<kvXColFooter>(Value(shared_from_this()), Value(), Value::array({p.x, 0}),
                                               Value::array({aFootSize.w, aFootSize.h}), Value(), Value(true));
      makeCell(oFooter, footArea, cFoot, nFCharHeight, aFont[2]);
    }
  }
  // The column takes its own y and height from the data area, so its cells match the room left
  // between the new heading and footing.
  if (canvas && canvas->DataArea()) {
    aPos.y = canvas->DataArea()->currentPos().y;
    aSize.h = canvas->DataArea()->currentSize().h;
  }
  return *this;
}

kvXColumn& kvXColumn::DoResize(gui::Size newSize) {
  // Only the stored height changes; the new width is not used. A height of 200 with a heading of
  // 20 and a footing of 18 gives 200 - 19 - 18 = 163, the heading's one pixel of overlap included.
  aSize.h = newSize.h;
  if (oHeader) aSize.h -= oHeader->currentSize().h - 1;
  if (oFooter) aSize.h -= oFooter->currentSize().h;
  return *this;
}

Value kvXColumn::HeadAlignment(const Args& a) { return alignmentSlot(nHeadAlign, a); }
Value kvXColumn::FootAlignment(const Args& a) { return alignmentSlot(nFootAlign, a); }
Value kvXColumn::HeadColorFG(const Args& a) { return cellColour(aHeadColor[0], oHeader.get(), true, a); }
Value kvXColumn::HeadColorBG(const Args& a) { return cellColour(aHeadColor[1], oHeader.get(), false, a); }
Value kvXColumn::FootColorFG(const Args& a) { return cellColour(aFootColor[0], oFooter.get(), true, a); }
Value kvXColumn::FootColorBG(const Args& a) { return cellColour(aFootColor[1], oFooter.get(), false, a); }

// Types other than N, D and L, unknown ones included, give a text of `length` spaces; a negative
// length counts as 0 and gives an empty text.
Value emptyValueOf(const std::string& type, double length, double decimals) {
  if (type == "N") return decimals > 0 ? platform::VAL("0." + std::string(std::size_t(decimals), '0')) : Value(0);
  if (type == "D") return Value(platform::Date());
  if (type == "L") return Value(false);
  return Value(std::string(std::size_t(std::max(0.0, length)), ' '));
}

std::string ODBC2X(const std::string& type, double length) {
  // Kept as they are so that fillByType can tell them apart: a zero-length "M" goes to its memo
  // branch and a zero-length "V" to the image placeholder. With a length, both become "C" through
  // the table.
  if ((type == "M" || type == "V") && length == 0) return type;
  static const std::pair<const char*, const char*> pairs[] = {{"X", "C"}, {"F", "N"}, {"I", "N"}, {"V", "C"},
                                                              {"M", "C"}, {"T", "C"}, {"W", "C"}, {"Q", "C"}};
  for (const auto& [from, to] : pairs)
    if (type == from) return to;
  // Letters not in the table pass unchanged. Among them are "A", "S" and "Y", which fillByType
  // recognises by cType and turns into "N" itself.
  return type;
}

const platform::ClassInfo& kvXColumn::staticClassInfo() {
  using platform::MessageFn;
  using Accessor = Value (kvXColumn::*)(const Args&);
  // A function-local static, so the registration runs once, on the first call, and later calls
  // return the same object.
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvXColumn", {&kvXCol::staticClassInfo()});
    // The cast is to a reference, so a message sent to an object of another class throws
    // std::bad_cast instead of running on a wrong object.
    auto self = [](Object& o) -> kvXColumn& { return dynamic_cast<kvXColumn&>(o); };
    // Only methods that take the whole argument list and return a Value fit this table. Those with
    // another signature need a lambda of their own below, which unpacks the arguments and wraps
    // the result.
    const std::pair<const char*, Accessor> accessors[] = {
        {"PreValidate", &kvXColumn::PreValidate},         {"PostValidate", &kvXColumn::PostValidate},
        {"EnableEdit", &kvXColumn::EnableEdit},           {"CloseEdit", &kvXColumn::CloseEdit},
        {"Picture", &kvXColumn::Picture},                 {"XCanvas", &kvXColumn::XCanvas},
        {"DefaultBlock", &kvXColumn::DefaultBlock},       {"DefaultValue", &kvXColumn::DefaultValue},
        {"WriteBlock", &kvXColumn::WriteBlock},           {"PostWriteBlock", &kvXColumn::PostWriteBlock},
        {"SelectBuffer", &kvXColumn::SelectBuffer},       {"Fieldblock", &kvXColumn::Fieldblock},
        {"SelectBlock", &kvXColumn::SelectBlock},         {"HeaderBlock", &kvXColumn::HeaderBlock},
        {"FooterBlock", &kvXColumn::FooterBlock},         {"Colorblock", &kvXColumn::Colorblock},
        {"dataLink", &kvXColumn::dataLink},               {"colPos", &kvXColumn::colPos},
        {"Keyboard", &kvXColumn::Keyboard},               {"ColumnID", &kvXColumn::ColumnID},
        {"CharCount", &kvXColumn::CharCount},             {"ReferenceString", &kvXColumn::ReferenceString},
        {"DefaultAppendValue", &kvXColumn::DefaultAppendValue}, {"Type", &kvXColumn::Type},
        {"CellWidth", &kvXColumn::CellWidth},             {"CellHeight", &kvXColumn::CellHeight},
        {"EnableFullView", &kvXColumn::EnableFullView},   {"EnableColResize", &kvXColumn::EnableColResize},
        {"EnableColMove", &kvXColumn::EnableColMove},     {"BMP_Squared", &kvXColumn::BMP_Squared},
        {"Icon_Squared", &kvXColumn::Icon_Squared},       {"HeadColorFG", &kvXColumn::HeadColorFG},
        {"HeadColorBG", &kvXColumn::HeadColorBG},         {"FootColorFG", &kvXColumn::FootColorFG},
        {"FootColorBG", &kvXColumn::FootColorBG},         {"HeadAlignment", &kvXColumn::HeadAlignment},
        {"FootAlignment", &kvXColumn::FootAlignment},     {"FieldEx", &kvXColumn::FieldEx},
        {"HeadString", &kvXColumn::HeadString},           {"HeadCaption", &kvXColumn::HeadCaption},
        {"FootString", &kvXColumn::FootString},           {"FootCaption", &kvXColumn::FootCaption}};
    // The lambda copies the method pointer, so the stored message does not depend on the local
    // table, which is gone after this function.
    for (const auto& [name, fn] : accessors)
      def.member(name, MessageFn([self, fn](Object& o, const Args& a) { return (self(o).*fn)(a); }));
    // These are read-only from outside: the lambdas drop their arguments, so assigning to such a
    // member has no effect.
    def.member("dbSelect", MessageFn([self](Object& o, const Args&) { return self(o).dbSelect(); }))
        .member("FieldName", MessageFn([self](Object& o, const Args&) { return Value(self(o).FieldName()); }))
        .member("FieldPos", MessageFn([self](Object& o, const Args&) { return self(o).FieldPos(); }))
        .member("Server", MessageFn([self](Object& o, const Args&) { return self(o).Server(); }))
        .member("DisplayType", MessageFn([self](Object& o, const Args&) { return Value(self(o).DisplayType()); }))
        .member("colWidth", MessageFn([self](Object& o, const Args&) { return Value(self(o).colWidth()); }))
        .member("Header", MessageFn([self](Object& o, const Args&) { return objectValue(self(o).Header()); }))
        .member("Footer", MessageFn([self](Object& o, const Args&) { return objectValue(self(o).Footer()); }))
        .method("Connect", MessageFn([self](Object& o, const Args& a) { return self(o).Connect(a[0]); }))
        .method("ConnectDb", MessageFn([self](Object& o, const Args& a) { return self(o).ConnectDb(a[0]); }))
        .method("ConnectServer", MessageFn([self](Object& o, const Args& a) { return self(o).ConnectServer(a[0]); }))
        .member("Valtype", MessageFn([self](Object& o, const Args&) { return self(o).Valtype(); }))
        .member("ValtypeEx", MessageFn([self](Object& o, const Args&) { return Value(self(o).ValtypeEx()); }))
        .member("Property", MessageFn([self](Object& o, const Args&) { return Value(self(o).shared_from_this()); }))
        .method("getValue", MessageFn([self](Object& o, const Args&) { return self(o).getValue(); }))
        .method("getValueEx",
                MessageFn([self](Object& o, const Args& a) { return self(o).getValueEx(a[0].logicalOr(false)); }))
        .method("GetData", MessageFn([self](Object& o, const Args& a) { return self(o).GetData(a[0]); }))
        .method("SetData", MessageFn([self](Object& o, const Args&) { return Value(self(o).SetData()); }))
        .method("SetFont", MessageFn([self](Object& o, const Args& a) { return Value(self(o).SetFont(a[0], a[1])); }))
        .method("DrawData", MessageFn([self](Object& o, const Args& a) {
                  // Missing or non-numeric arguments arrive as 0. The column itself is returned so
                  // that calls can be chained.
                  self(o).DrawData(int(a[0].numOr()), a[1].numOr(), a[2].numOr(), a[3].numOr(), a[4], a[5], a[6]);
                  return Value(self(o).shared_from_this());
                }))
        .method("DrawFrame", MessageFn([self](Object& o, const Args& a) {
                  self(o).DrawFrame(a[0], a[1]);
                  return Value(self(o).shared_from_this());
                }))
        .method("ResizeHeadFoot", MessageFn([self](Object& o, const Args& a) {
                  self(o).ResizeHeadFoot(a[0].numOr(), a[1].numOr());
                  return Value(self(o).shared_from_this());
                }))
        .method("DoResize", MessageFn([self](Object& o, const Args& a) {
                  // An argument that is not a pair of numbers skips the resize, yet the column is
                  // still returned.
                  if (auto size = pairOf(a[0])) self(o).DoResize({(*size)[0], (*size)[1]});
                  return Value(self(o).shared_from_this());
                }))
        .method("DrawRow", MessageFn([self](Object& o, const Args& a) {
                  self(o).DrawRow(int(a[0].numOr()));
                  return Value(self(o).shared_from_this());
                }))
        .method("ColStruct", MessageFn([self](Object& o, const Args&) { return self(o).ColStruct(); }))
        .method("CellEditType", MessageFn([self](Object& o, const Args& a) {
                  return self(o).CellEditType(a[0], a[1], a[2], a[3]);
                }))
        .method("CellType",
                MessageFn([self](Object& o, const Args& a) { return self(o).CellType(a[0], a[1], a[2]); }))
        .method("PrepColumn", MessageFn([self](Object& o, const Args& a) {
                  // All three arguments are optional: without an object the grid already known is
                  // used, and heights that are not positive numbers leave heading and footing
                  // alone.
                  self(o).PrepColumn(a[0], a[1], a[2]);
                  return Value(self(o).shared_from_this());
                }))
        .method("CalcCellHeight",
                MessageFn([self](Object& o, const Args& a) { return Value(self(o).CalcCellHeight(a[0])); }))
        .method("ColStringLen",
                MessageFn([self](Object& o, const Args& a) { return Value(self(o).ColStringLen(a[0].textOr())); }));
    return def.done();
  }();
  return info;
}

}  // namespace vexa2::xgrid
