#include "proclib/browse/abr.h"

#include <algorithm>
#include <utility>

#include "platform/text/strings.h"

namespace kerno {

namespace gui = platform::gui;
using platform::Args;
using platform::Value;

ABR::ABR(gui::WindowPtr parent, gui::WindowPtr owner, gui::Point pos, gui::Size size, Value presParam, bool visible)
    : VygQuickBrowse(std::move(parent), std::move(owner), pos, size, std::move(presParam), visible) {
  cursorMode = 3;  // the whole row is the cursor
}

ABR& ABR::connectarray(const Value& rows) {
  setArray(rows);
  while (colCount() > 0) delColumn(colCount());
  return *this;
}

gui::ColumnPtr ABR::addcolumna(const Value& description) {
  if (!description.isArray()) return nullptr;
  const auto& d = description.items();
  auto at = [&d](std::size_t i) { return i < d.size() ? d[i] : Value(); };
  const std::size_t element = std::size_t(std::max(1.0, at(0).numOr(1)));
  const std::string heading = at(1).textOr();
  const std::string type = platform::UPPER(at(2).textOr("C"));
  // A display width given ([6], not 0) replaces the width in characters ([4]).
  const int chars = int(at(5).numOr(0)) != 0 ? int(at(5).numOr(0)) : int(at(3).numOr(0));
  auto self = this;
  Value link = Value::block([self, element](const Args&) {
    const Value row = self->getData();
    if (!row.isArray() || element > row.items().size()) return Value();
    return row.items()[element - 1];
  });
  auto column = std::make_shared<gui::VygColumn>(link, chars > 0 ? chars * kAbrCharWidth : 0, heading);
  if (type == "N") column->align = 2;
  addColumn(column);
  RefreshAll();
  return column;
}

bool ABR::enableorder(bool on) { return std::exchange(order_, on); }
bool ABR::enablesearch(bool on) { return std::exchange(search_, on); }

const platform::ClassInfo& ABR::staticClassInfo() {
  static const platform::ClassInfo& info = platform::ClassDef("abr", {&VygQuickBrowse::staticClassInfo()}).done();
  return info;
}

}  // namespace kerno
