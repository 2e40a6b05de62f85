/*
 * Turns a column description (field or block, heading or structure row, footing, width) into a
 * kvColumn ready for a browse. The kvColProperty constructor only records its arguments; Create
 * settles the connection, finds the field's type and size, derives picture, reference string and
 * width, builds the block that reads and writes the cell, and hands all of it to CreateColumn.
 * nMode 1 means a work area or data server, nMode 2 an array of rows. nStatus is 1 from Create
 * until Destroy, and some settings can be changed only while it is 0. Width measurement goes
 * through one label shared by all properties.
 */
#include "classlib/browse/kvcolproperty.h"

#include <algorithm>
#include <cmath>

#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/dbserver/baseserver.h"
#include "classlib/dialog/kvedit.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/settings.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/controls.h"
#include "platform/gui/drawing.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"
#include "platform/time/date.h"

namespace vexa2 {

using platform::Args;
using platform::Object;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

// Counts from 1 and yields a shared nil for a non-array or an index out of range, so calls can be
// nested without checks. The result refers into the array itself: copy it, or keep the array
// alive, before letting go of the container.
const Value& arrayItem(const Value& a, std::size_t n) {
  static const Value none;
  return a.isArray() && n >= 1 && a.items().size() >= n ? a.items()[n - 1] : none;
}

namespace {

// The property gets an element list of its own, so replacing an element in one array does not show
// in the other. Anything but an array is returned as it came.
Value copyArray(const Value& a) {
  if (!a.isArray()) return a;
  Value c = Value::array();
  c.items() = a.items();
  return c;
}

// A code block is stored; an empty text clears the slot; the block before.
Value blockOrClear(Value& slot, const Args& a) {
  // Saved before the slot changes, because the caller is given the former block. Nil, numbers and
  // non-empty text leave the slot as it was; only an empty text clears it.
  Value before = slot;
  if (a.count() == 0) return before;
  if (a[0].isBlock()) slot = a[0];
  else if (a[0].isText() && a[0].text().empty()) slot = Value();
  return before;
}

Value blockOnly(Value& slot, const Args& a) { return assignBlockSlot(slot, a[0], false); }

// The measuring label every property shares: hidden on the desktop, its font switched per
// measurement.
std::shared_ptr<gui::VygStatic>& refLabel() {
  // Returned by reference so that DestroyCalc can empty the slot itself; the next CalcWidth then
  // finds it null and makes a new label.
  static std::shared_ptr<gui::VygStatic> label;
  return label;
}

// Width in pixels of the text in the label's current font, so the caller must have set that font
// first.
double textWidth(const std::shared_ptr<gui::VygStatic>& label, const std::string& text) {
  gui::PresSpace ps(label);
  ps.setFont(label->fontCompoundName());
  const auto box = ps.queryTextBox(text);
  return box[2].x - box[0].x;
}

}  // namespace

// ---- property

kvColProperty::kvColProperty(const std::shared_ptr<kvBrowse>& browse, const Value& field, const Value& heading,
                             const Value& footing, const Value& width, const Value& connect, const Value& structure,
                             const Value& presParam) {
  // Without a browse lEdit stays unset, and Create then takes the setting from the browse it is
  // given.
  if (browse) {
    oBrowse = browse;
    lEdit = Value(browse->EnableEdit());
  }
  // With a block there is no field to look up, hence position 0.
  if (field.isBlock()) {
    bFieldBlock = field;
    uField = Value(0);
  } else {
    uField = field;
  }
  // An array heading is a structure row whose first element is the heading: {"Name", "C", 20, 0}
  // gives the heading "Name" and a text column of length 20 over array data.
  if (heading.isArray()) {
    cHead = arrayItem(heading, 1).textOr();
    aStruct = copyArray(heading);
    uConnect = Value(0);
    nMode = 2;
    nDbf = 0;
  } else {
    cHead = heading.textOr();
    nMode = 1;
    uConnect = connect;
    if (structure.isArray()) aStruct = copyArray(structure);
  }
  cFoot = footing.textOr();
  // A number is a count of characters. A text becomes the reference string, and if it is longer
  // than one character its own measured extent sets the width.
  if (width.isNumber()) nWidth = width;
  else if (width.isText()) cRefString = width.text();
  aPP = presParam.isArray() ? presParam : Value::array();
}

// Arguments that are nil keep what the constructor recorded. A repeated call while nStatus is 1
// builds nothing and returns the column made before, or null once nobody holds it. Null also comes
// back when there is no live browse or the field cannot be resolved.
std::shared_ptr<kvColumn> kvColProperty::Create(const std::shared_ptr<kvBrowse>& browse, const Value& field,
                                                const Value& heading, const Value& footing, const Value& width) {
  if (browse) oBrowse = browse;
  auto owner = oBrowse.lock();
  if (!owner) return nullptr;
  if (nStatus == 1) return oVygCol.lock();
  // Blank font slots take the browse's font here, before any measuring, since CalcWidth measures
  // in the second slot.
  const std::string font = owner->SetFontCompoundName();
  for (auto& f : aFont)
    if (f.empty()) f = font;
  if (!lEdit.isLogical()) lEdit = Value(owner->EnableEdit());
  if (field.isBlock()) {
    bFieldBlock = field;
    uField = Value(0);
  } else if (!platform::isEmptyValue(field)) {
    uField = field;
  }
  if (heading.isArray()) {
    cHead = arrayItem(heading, 1).textOr();
    aStruct = copyArray(heading);
    uConnect = Value(0);
    nMode = 2;
  } else if (heading.isText()) {
    cHead = heading.text();
    nMode = 1;
  }
  if (footing.isText() && !footing.text().empty()) cFoot = footing.text();
  if (width.isNumber()) nWidth = width;
  // Set before the branches below because CreateColumn refuses to work in any other state, and the
  // block branch returns through it early.
  nStatus = 1;

  // The area number is fixed now: without a connection it is the area selected at this moment, so
  // the column goes on reading that area when another is selected later.
  if (nMode == 1) {
    if (uConnect.isNil()) {
      nDbf = db::SELECT();
      uConnect = Value(nDbf);
    } else if (uConnect.isObject()) {
      auto server = std::dynamic_pointer_cast<kvBaseServer>(uConnect.object());
      nDbf = server ? server->dbSelect() : 0;
    } else {
      nDbf = int(uConnect.numOr(0));
    }
  }
  // Tells one structure row from a table of rows: a row starts with the field name, a table starts
  // with another array.
  const bool singleRow = aStruct.isArray() && aStruct.items().size() >= 4 && aStruct.items()[0].isText();

  // A block column over a work area: read-only, measured on what the block gives now.
  if (nMode == 1 && bFieldBlock.isBlock() && !singleRow) {
    lEdit = Value(false);
    Value v;
    {
      // The inner braces end the work area selection as soon as the block has been evaluated,
      // before anything is measured.
      InArea in(nDbf);
      v = bFieldBlock.eval();
    }
    if (cRefString.empty()) {
      if (v.isText()) cRefString = "A";
      else if (v.isNumber() || v.isDate()) cRefString = "0";
      else if (v.isLogical()) cRefString = "T";
    }
    // Only the current value counts: if the block gives "Smith" and the caller set no width, the
    // column is sized for 5 times the reference character, whatever other records hold.
    CalcWidth(nWidth.isNumber() ? int(nWidth.num()) : int(ASSTRING(v).size()));
    return CreateColumn();
  }

  std::string type;
  int length = 0, decimals = 0;
  if (nMode == 1) {
    if (!resolveField(type, length, decimals)) return nullptr;
  } else {
    // In array mode the row itself describes the element; uField is only the element's position in
    // each data row.
    type = arrayItem(aStruct, 2).textOr();
    length = int(arrayItem(aStruct, 3).numOr(0));
    decimals = int(arrayItem(aStruct, 4).numOr(0));
  }
  cType = type;
  // For these two types the structure's length is replaced by a count of digits to show, which
  // feeds both the picture and the width.
  if (type == "S") length = 5;
  if (type == "I") length = 8;
  // A width given by the caller wins over the count derived from the type.
  const auto width_ = [&](int n) { CalcWidth(nWidth.isNumber() ? int(nWidth.num()) : n); };
  if (type == "N" || type == "Y" || type == "F" || type == "I" || type == "S") {
    if (cRefString.empty()) cRefString = "0";
    if (cPicture.empty()) {
      // Length 8 with 2 decimals: eight nines, then index 8 - 2 - 1 = 5 becomes the point, giving
      // 99999.99. The test keeps that index from going negative, and max keeps a negative length
      // from turning into a huge size.
      std::string nines(std::size_t(std::max(length, 0)), '9');
      if (decimals > 0 && length - decimals >= 1) nines[std::size_t(length - decimals - 1)] = '.';
      cPicture = "@K " + nines;
    }
    width_(nMode == 2 ? length + 2 : length);
  } else if (type == "D") {
    if (cRefString.empty()) cRefString = "0";
    if (cPicture.empty()) cPicture = "@D";
    // With the century shown the year has two more digits, so a length of 8 is measured as 10.
    width_(platform::settings().get(platform::set::Century).logicalOr(false) ? length + 2 : length);
  } else if (type == "L") {
    if (cRefString.empty()) cRefString = "T";
    if (cPicture.empty()) cPicture = "L";
    width_(length);
  } else if (type == "C" || type == "T" || type == "R") {
    if (cRefString.empty()) cRefString = "A";
    if (cPicture.empty()) cPicture = std::string(std::size_t(std::max(length, 0)), 'X');
    width_(length);
  } else if (type == "X") {
    if (cRefString.empty()) cRefString = "0";
    if (cPicture.empty()) cPicture = std::string(std::size_t(std::max(length, 0)), 'N');
    width_(length);
  } else if (type == "M") {
    // A memo keeps whatever width the caller gave.
  } else if (type == "V") {
    bFieldBlock = Value::block([](const Args&) { return Value("<bitmap>"); });
  } else if (type == "0") {
    bFieldBlock = Value::block([](const Args&) { return Value("<generic>"); });
    lEdit = Value(false);
  } else {
    bFieldBlock = Value::block([](const Args&) { return Value("<unknown>"); });
    lEdit = Value(false);
  }
  // A block from the caller survives to this point in array mode, or in mode 1 when a single
  // structure row came with it; the row then supplies type and size.
  if (!bFieldBlock.isBlock()) buildFieldBlock();
  nStatus = 1;
  return CreateColumn();
}

// Finds type, length and decimals for a field of a work area or server. Except when a single row
// was supplied, success leaves uField as a position and aStruct cut down to the one row of this
// field. False means that no such field was found.
bool kvColProperty::resolveField(std::string& type, int& length, int& decimals) {
  if (!aStruct.isArray()) {
    InArea in(nDbf);
    aStruct = db::DBSTRUCT();
  }
  const bool singleRow = aStruct.items().size() >= 4 && aStruct.items()[0].isText();
  // A row given by the caller is used without any lookup, and uField stays as it was.
  if (singleRow) {
    type = arrayItem(aStruct, 2).textOr();
    length = int(arrayItem(aStruct, 3).numOr(0));
    decimals = int(arrayItem(aStruct, 4).numOr(0));
    return true;
  }
  int pos = 0;
  const auto rows = aStruct.items().size();
  // A position outside the rows leaves pos at 0.
  if (uField.isNumber()) {
    if (uField.num() >= 1 && std::size_t(uField.num()) <= rows) {
      pos = int(uField.num());
      cField = arrayItem(arrayItem(aStruct, std::size_t(pos)), 1).textOr();
    }
  } else if (uField.isText()) {
    // The comparison below is exact, so the name is put into upper case to match the upper-case
    // names of a table structure.
    cField = platform::UPPER(uField.text());
    for (std::size_t i = 1; i <= rows; ++i)
      if (arrayItem(arrayItem(aStruct, i), 1).textOr() == cField) {
        pos = int(i);
        break;
      }
    uField = Value(pos);
  }
  if (pos > 0) {
    // A copy, not a reference: assigning the row to aStruct below may release the table it came
    // from.
    const Value row = arrayItem(aStruct, std::size_t(pos));
    type = arrayItem(row, 2).textOr();
    length = int(arrayItem(row, 3).numOr(0));
    decimals = int(arrayItem(row, 4).numOr(0));
    aStruct = row;
    return true;
  }
  // Not in the structure given: the work area itself.
  if (cField.empty()) return false;
  // The name is looked up in the area itself, and aStruct is rebuilt as a row for it, so later
  // code finds the same shape on either path.
  InArea in(nDbf);
  pos = db::FIELDPOS(cField);
  if (pos == 0) return false;
  // Copied because the structure array is a temporary that is gone after this statement.
  const Value row = arrayItem(db::DBSTRUCT(), std::size_t(pos));
  type = arrayItem(row, 2).textOr();
  length = int(arrayItem(row, 3).numOr(0));
  decimals = int(arrayItem(row, 4).numOr(0));
  uField = Value(pos);
  aStruct = Value::array({Value(cField), Value(type), Value(length), Value(decimals)});
  return true;
}

// Builds the block for one of three sources: array, data server or work area. Each block reads
// when called without an argument or with nil and writes otherwise, so nil cannot be stored
// through it. The blocks capture weak pointers or plain numbers, never the property, and so keep
// neither browse nor server alive.
void kvColProperty::buildFieldBlock() {
  if (nMode == 2) {
    std::weak_ptr<kvBrowse> weak = oBrowse;
    const std::size_t element = std::size_t(uField.numOr(0));
    bFieldBlock = Value::block([weak, element](const Args& a) -> Value {
      auto b = weak.lock();
      if (!b) return Value();
      // The local holds the array while row refers into it. With Recno 3 and element 2 the cell is
      // the second item of the third row; a record number past the end gives nil.
      const Value data = b->Data();
      const Value& row = arrayItem(data, std::size_t(b->Recno()));
      if (!row.isArray() || element < 1 || element > row.items().size()) return Value();
      if (a.count() > 0 && !a[0].isNil()) row.items()[element - 1] = a[0];
      return row.items()[element - 1];
    });
    return;
  }
  const int pos = int(uField.numOr(0));
  if (uConnect.isObject()) {
    std::weak_ptr<Object> server = uConnect.object();
    bFieldBlock = Value::block([server, pos](const Args& a) -> Value {
      auto s = std::dynamic_pointer_cast<kvBaseServer>(server.lock());
      if (!s) return Value();
      if (a.count() > 0 && !a[0].isNil()) return s->Fieldput(Value(pos), a[0]);
      return s->Fieldget(Value(pos));
    });
    return;
  }
  // Copied into the block, so a later ConnectDb does not redirect a block already built.
  const int area = nDbf;
  bFieldBlock = Value::block([area, pos](const Args& a) -> Value {
    InArea in(area);
    // Checked at each call, since the area may by then hold a table with fewer fields or none.
    if (pos < 1 || pos > db::FCOUNT()) return Value();
    if (a.count() > 0 && !a[0].isNil()) return db::FIELDPUT(pos, a[0]);
    return db::FIELDGET(pos);
  });
}

// Packs fonts, heading, footing and width into the presentation parameters and builds the column
// from them.
std::shared_ptr<kvColumn> kvColProperty::CreateColumn() {
  if (nStatus != 1) return nullptr;
  // Looks for a pair {id, value}. A font the caller already put into the parameters is kept, and
  // the slot from SetFont is then not added.
  const auto has = [this](int id) {
    return std::any_of(aPP.items().begin(), aPP.items().end(),
                       [id](const Value& p) { return arrayItem(p, 1).isNumber() && arrayItem(p, 1).num() == id; });
  };
  auto& pp = aPP.items();
  if (!has(105)) pp.push_back(Value::array({105, aFont[1]}));
  if (!has(119)) pp.push_back(Value::array({119, aFont[0]}));
  if (!has(126)) pp.push_back(Value::array({126, aFont[2]}));
  pp.push_back(Value::array({123, cHead}));
  pp.push_back(Value::array({130, cFoot}));
  // Absent when nothing was measured and the caller gave no width, as can happen with a memo.
  if (nWidth.isNumber()) pp.push_back(Value::array({116, nWidth}));
  auto column = std::make_shared<kvColumn>(aPP);
  // DataLink prefers a link set by the caller and falls back to the field block.
  column->dataLink = DataLink();
  column->picture = cPicture;
  // shared_from_this requires the property to be owned by a shared_ptr. The column owns the
  // property while the property refers back only weakly, so the two do not keep each other alive.
  column->Property(std::static_pointer_cast<kvColProperty>(shared_from_this()));
  oVygCol = column;
  return column;
}

// Reads or replaces the connection and returns the former one. An empty source only reads;
// otherwise nDbf is changed along with uConnect so the two agree.
Value kvColProperty::ConnectDb(const Value& source) {
  Value before = uConnect;
  if (!platform::isEmptyValue(source)) {
    uConnect = source;
    if (source.isObject()) {
      auto server = std::dynamic_pointer_cast<kvBaseServer>(source.object());
      nDbf = server ? server->dbSelect() : 0;
    } else {
      nDbf = int(source.numOr(0));
    }
  }
  return before;
}

// Puts the property back to nStatus 0, which reopens the guarded settings. As the browse is
// dropped too, a new Create must be given one. The measuring label goes as well, though other
// properties share it; they make another when they next measure.
kvColProperty& kvColProperty::Destroy() {
  DestroyCalc();
  oVygCol.reset();
  oBrowse.reset();
  nStatus = 0;
  return *this;
}

// Areas run from 1 to 3 and map to slots 0 to 2; any other area returns an empty text. An empty or
// non-text font only reads. The second area's font is also the one widths are measured in.
std::string kvColProperty::SetFont(const Value& area, const Value& font) {
  if (!area.isNumber() || area.num() < 1 || area.num() > 3) return {};
  std::string& slot = aFont[std::size_t(area.num()) - 1];
  std::string before = slot;
  if (font.isText() && !font.text().empty()) slot = font.text();
  return before;
}

// Returns the former type, and a value outside 1 to 5 only reads. Types 4 and 2 also store their
// sizes, with defaults when the arguments do not fit. Type 5 widens the column, so it must be set
// before CalcWidth runs to have that effect.
int kvColProperty::Celltype(const Value& type, const Value& arg2, const Value& arg3) {
  const int before = nCellType;
  if (!type.isNumber() || type.num() < 1 || type.num() > 5) return before;
  nCellType = int(type.num());
  if (nCellType == 4) {
    nCmbType = arg2.isNumber() ? int(arg2.num()) : 3;
    nCmbHeight = arg3.isNumber() ? int(arg3.num()) : 80;
  } else if (nCellType == 2) {
    aMleSize = arg2.isArray() ? arg2 : Value::array({300, 200});
  }
  return before;
}

// Converts n characters into a width counted in letters "W". With "W" 12 pixels and "0" 7 pixels
// wide, n = 10 gives 70 pixels: 5 whole units and 10 left over, so 6. A remainder under 3 pixels
// is dropped: 62 pixels stay at 5.
kvColProperty& kvColProperty::CalcWidth(int n) {
  auto& label = refLabel();
  if (!label || label->Status() != 1) {
    label = std::make_shared<gui::VygStatic>(gui::AppDesktop(), nullptr, gui::Point{0, 0}, gui::Size{50, 20},
                                             Value::array({Value::array({15, aFont[1]})}), false);
    label->create();
  }
  label->hide();
  // The label may still carry the font of the property that measured last.
  if (!aFont[1].empty()) label->setFontCompoundName(aFont[1]);
  // At least one pixel, because the value is a divisor below.
  const double wW = std::max(1.0, textWidth(label, "W"));
  const double wR = textWidth(label, cRefString);
  // Only a single reference character is multiplied by n; a longer string is measured as it stands
  // and n is ignored.
  const double pixels = platform::LEN(cRefString) == 1 ? n * wR : wR;
  const long whole = long(pixels / wW);
  const double rest = pixels - whole * wW;
  int width = int(whole + (rest >= 3 ? 1 : 0));
  // Whatever the count says, every number or date the picture shows fits whole.
  const bool number = cType.size() == 1 && std::string("NYFIS").find(cType) != std::string::npos;
  // Relies on cType being set before measuring. Its length is tested first because searching for
  // an empty text succeeds, and a column without a type would pass for a number.
  const Value sample = number ? Value(0) : cType == "D" ? Value(platform::Date()) : Value();
  if (!sample.isNil()) {
    const double widest = textWidth(label, platform::widestShape(sample, cPicture));
    // Can only widen: a sample of 75 pixels at 12 per unit needs 6.25, so 7.
    if (widest > width * wW) width = int(std::ceil(widest / wW));
  }
  if (bSelect.isBlock() || nCellType == 5) ++width;
  // From here on nWidth holds the measured units, replacing the character count the caller may
  // have given.
  nWidth = Value(width);
  return *this;
}

kvColProperty& kvColProperty::DestroyCalc() {
  if (auto& label = refLabel()) {
    label->destroy();
    label.reset();
  }
  return *this;
}

// ---- members

Value kvColProperty::PreValidate(const Args& a) { return blockOrClear(bPreValid, a); }
Value kvColProperty::PostValidate(const Args& a) { return blockOrClear(bPostValid, a); }
// Returns the former setting; one not yet set reads as false.
bool kvColProperty::EnableEdit(const Value& on) {
  const bool before = lEdit.logicalOr(false);
  if (on.isLogical()) lEdit = on;
  return before;
}
// Once the column has been created the argument is ignored and the call only reads.
Value kvColProperty::DefaultValue(const Args& a) {
  Value before = bDefValue;
  if (nStatus == 0) blockOnly(bDefValue, a);
  return before;
}
Value kvColProperty::CloseEdit(const Args& a) { return blockOnly(bCloseEdit, a); }
// Locked after Create, because the column has by then been given its data link.
Value kvColProperty::FieldBlock(const Args& a) {
  Value before = bFieldBlock;
  if (nStatus == 0) blockOnly(bFieldBlock, a);
  return before;
}
Value kvColProperty::Header(const Args& a) { return platform::accessAssign(cHead, a); }
Value kvColProperty::Footer(const Args& a) { return platform::accessAssign(cFoot, a); }
Value kvColProperty::Picture(const Args& a) { return platform::accessAssign(cPicture, a); }
Value kvColProperty::ColWidth(const Args& a) {
  Value before = nWidth;
  if (a[0].isNumber()) nWidth = a[0];
  return before;
}
// Before Create this returns the name or position as given, afterwards the resolved name.
Value kvColProperty::FIELD(const Args& a) {
  Value before = nStatus == 1 ? Value(cField) : uField;
  if (a[0].isText() || a[0].isNumber()) uField = a[0];
  return before;
}
Value kvColProperty::WriteBlock(const Args& a) { return blockOrClear(bWrite, a); }
Value kvColProperty::PostWriteBlock(const Args& a) { return blockOrClear(bPostWrite, a); }
Value kvColProperty::Keyboard(const Args& a) { return blockOnly(bKeyboard, a); }
// Nil does not remove a link. Without one the answer is the field block, so callers get the block
// actually in use.
Value kvColProperty::DataLink(const Args& a) {
  Value before = bDataLink.isBlock() ? bDataLink : bFieldBlock;
  if (a.count() > 0 && !a[0].isNil()) bDataLink = a[0];
  return before;
}
Value kvColProperty::PresParam(const Args& a) {
  Value before = aPP;
  if (a[0].isArray() && nStatus == 0) aPP = a[0];
  return before;
}
// Unlike its neighbours it returns the buffer after the assignment, not the former one.
Value kvColProperty::SelectBuffer(const Args& a) {
  if (a[0].isArray()) aSelBuffer = a[0];
  return aSelBuffer;
}
// Any single argument that is not a block clears the slot, nil included. CalcWidth adds a unit
// when a block is present, so set it before Create.
Value kvColProperty::SelectBlock(const Args& a) {
  Value before = bSelect;
  if (a[0].isBlock()) bSelect = a[0];
  else if (a.count() == 1) bSelect = Value();
  return before;
}
Value kvColProperty::HeaderBlock(const Args& a) { return blockOnly(bHeader, a); }
Value kvColProperty::FooterBlock(const Args& a) { return blockOnly(bFooter, a); }
Value kvColProperty::ReferenceString(const Args& a) { return platform::accessAssign(cRefString, a); }

// Registers the message names once, on first use; the static reference makes later calls return
// the same class info.
const platform::ClassInfo& kvColProperty::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    auto p = [](Object& o) -> kvColProperty& { return static_cast<kvColProperty&>(o); };
    platform::ClassDef def("kvColProperty", {});
    // Serves the members that share one signature. The handler captures p and fn by value because
    // it outlives this function; members with other signatures are wrapped one by one below.
    const auto slot = [&](const char* name, Value (kvColProperty::*fn)(const Args&)) {
      def.member(name, MessageFn([p, fn](Object& o, const Args& a) { return (p(o).*fn)(a); }));
    };
    slot("PreValidate", &kvColProperty::PreValidate);
    slot("PostValidate", &kvColProperty::PostValidate);
    slot("DefaultValue", &kvColProperty::DefaultValue);
    slot("CloseEdit", &kvColProperty::CloseEdit);
    slot("FieldBlock", &kvColProperty::FieldBlock);
    slot("Header", &kvColProperty::Header);
    slot("Footer", &kvColProperty::Footer);
    slot("Picture", &kvColProperty::Picture);
    slot("ColWidth", &kvColProperty::ColWidth);
    slot("FIELD", &kvColProperty::FIELD);
    slot("WriteBlock", &kvColProperty::WriteBlock);
    slot("PostWriteBlock", &kvColProperty::PostWriteBlock);
    slot("Keyboard", &kvColProperty::Keyboard);
    slot("DataLink", &kvColProperty::DataLink);
    slot("PresParam", &kvColProperty::PresParam);
    slot("SelectBuffer", &kvColProperty::SelectBuffer);
    slot("SelectBlock", &kvColProperty::SelectBlock);
    slot("HeaderBlock", &kvColProperty::HeaderBlock);
    slot("FooterBlock", &kvColProperty::FooterBlock);
    slot("ReferenceString", &kvColProperty::ReferenceString);
    def.member("EnableEdit", MessageFn([p](Object& o, const Args& a) { return Value(p(o).EnableEdit(a[0])); }))
        .member("FieldName", MessageFn([p](Object& o, const Args&) { return Value(p(o).FieldName()); }))
        .member("FieldPos", MessageFn([p](Object& o, const Args&) { return p(o).FieldPos(); }))
        .method("ColStruct", MessageFn([p](Object& o, const Args&) { return p(o).ColStruct(); }))
        .method("Valtype", MessageFn([p](Object& o, const Args&) { return Value(p(o).Valtype()); }))
        .member("Cargo", MessageFn([p](Object& o, const Args& a) { return platform::accessAssign(p(o).Cargo, a); }))
        .member("kvHelpLink",
                MessageFn([p](Object& o, const Args& a) { return platform::accessAssign(p(o).kvHelpLink, a); }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVCOLPROPERTY() { return kvColProperty::staticClassInfo(); }

// ---- column

kvColumn::kvColumn(const Value& presParam) { configure(presParam); }

// The property is destroyed before the pointer is released, since this may be its last owner.
kvColumn& kvColumn::Destroy() {
  if (oProperty) oProperty->Destroy();
  oProperty.reset();
  return *this;
}

// A null argument only reads; Destroy is what detaches the property.
std::shared_ptr<kvColProperty> kvColumn::Property(const std::shared_ptr<kvColProperty>& property) {
  auto before = oProperty;
  if (property) oProperty = property;
  return before;
}

// Evaluated without arguments, so a field block built here reads the cell and does not write.
Value kvColumn::setData() { return dataLink.isBlock() ? dataLink.eval() : Value(); }

const platform::ClassInfo& kvColumn::staticClassInfo() {
  using platform::MessageFn;
  static const platform::ClassInfo& info = []() -> const platform::ClassInfo& {
    platform::ClassDef def("kvColumn", {&gui::VygColumn::staticClassInfo()});
    // Read-only as a message: arguments are ignored, and a column without a property answers nil.
    def.member("Property", MessageFn([](Object& o, const Args&) {
      auto prop = static_cast<kvColumn&>(o).Property();
      return prop ? Value(std::static_pointer_cast<Object>(prop)) : Value();
    }));
    return def.done();
  }();
  return info;
}

const platform::ClassInfo& KVCOLUMN() { return kvColumn::staticClassInfo(); }

}  // namespace vexa2
