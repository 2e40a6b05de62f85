// kvXColumn: reading and writing the cell value of the grid's current row through the data
// link, and the column's fonts and field by part.

#include "classlib/appsvc/objhelpers.h"
#include "classlib/xcolumn/areaselect.h"
#include "classlib/xcolumn/kvxcolumn.h"
#include "platform/text/picture.h"
#include "platform/text/strings.h"

namespace vexa2::xgrid {

using platform::Args;
using platform::Value;

Value kvXColumn::getValue() {
  if (!bDataLink.isBlock()) return Value();
  return bDataLink.eval(Args{Value(), objectValue(browse())});
}

Value kvXColumn::GetData(const Value& value) {
  if (!bDataLink.isBlock()) return Value();
  // The column's work area is selected for the call, the caller's restored afterwards.
  AreaSelect area(nDbf.isNumber() && nDbf.num() <= 0 ? Value() : nDbf);
  return bDataLink.eval(Args{value, objectValue(browse())});
}

Value kvXColumn::getValueEx(bool showMemo) {
  // A hidden memo is never read.
  if (cType == "M" && !showMemo) return Value::array({"<Memo>", "<Memo>"});
  const Value value = GetData();
  if (value.isNil()) return Value::array({"", ""});
  return Value::array({platform::TRANSFORM(value, cPicture), value});
}

std::string kvXColumn::SetData() {
  if (!bDataLink.isBlock()) return platform::TRANSFORM(Value(), cPicture);
  return platform::TRANSFORM(bDataLink.eval(Args{}), cPicture);
}

std::string kvXColumn::SetFont(const Value& part, const Value& font) {
  if (!part.isNumber() || part.num() < 1 || part.num() > 3) return {};
  const auto index = std::size_t(part.num()) - 1;
  std::string before = aFont[index];
  if (!font.isText() || platform::ALLTRIM(font.text()).empty()) return before;
  aFont[index] = font.text();
  if (index == 1) setFontCompoundName(font, Value(true));
  return before;
}

Value kvXColumn::FieldEx(const Args& a) {
  Value before = nStatus == 1 ? Value(cField) : uField;
  if (a.count() > 0 && (a[0].isText() || a[0].isNumber())) uField = a[0];
  return before;
}

}  // namespace vexa2::xgrid
