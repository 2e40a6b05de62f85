// kvXBrowse over an array of rows: the navigation blocks move a row number over the array,
// and the columns read their element of the row under it.

#include <algorithm>

#include "classlib/dbserver/dbserver.h"
#include "classlib/xbrowse/kvxbrowse.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Args;
using platform::Value;

namespace {

// Pixels per character of a display width given in characters, and the cell's margins.
constexpr int CharWidth = 7, CellMargin = 6;
// Characters of a date as the grid shows it.
constexpr int DateChars = 10;

long arrayRows(const Value& rows) { return rows.isArray() ? long(rows.items().size()) : 0; }

// The picture a number column shows its length and decimals with ("99999.99").
std::string numberPicture(int length, int decimals) {
  if (length <= 0) return {};
  if (decimals <= 0 || decimals + 1 >= length) return std::string(std::size_t(length), '9');
  return std::string(std::size_t(length - decimals - 1), '9') + "." + std::string(std::size_t(decimals), '9');
}

}  // namespace

kvXBrowse& kvXBrowse::ConnectArray(const Value& rows) {
  server_.reset();
  array_ = rows.isArray() ? rows : Value::array();
  row_ = arrayRows(array_) > 0 ? 1 : 0;
  attachArray();
  return *this;
}

void kvXBrowse::attachArray() {
  // The blocks live as long as the grid; they reach it through this pointer only while it
  // is asked to move, which the grid itself does.
  skipBlock = Value::block([this](const Args& a) {
    const long count = arrayRows(array_);
    if (count == 0) return Value(0);
    const long target = std::clamp(row_ + long(a[0].numOr(0)), 1L, count);
    const long moved = target - row_;
    row_ = target;
    return Value(double(moved));
  });
  goTopBlock = Value::block([this](const Args&) {
    row_ = arrayRows(array_) > 0 ? 1 : 0;
    return Value();
  });
  goBottomBlock = Value::block([this](const Args&) {
    row_ = arrayRows(array_);
    return Value();
  });
  phyPosBlock = Value::block([this](const Args&) { return Value(double(row_ <= arrayRows(array_) ? row_ : 0)); });
}

long kvXBrowse::Recno() const {
  if (server_) return server_->Recno();
  return row_ <= arrayRows(array_) ? row_ : 0;
}

kvXBrowse& kvXBrowse::Recno(long n) {
  if (server_) {
    server_->Goto(n);
  } else {
    const long count = arrayRows(array_);
    row_ = count == 0 ? 0 : std::clamp(n, 1L, count);
  }
  return *this;
}

XColumnPtr kvXBrowse::AddColumnA(const Value& description) {
  if (!description.isArray() || description.items().empty()) return nullptr;
  const auto& d = description.items();
  auto at = [&](std::size_t i) { return i < d.size() ? d[i] : Value(); };
  const std::size_t element = std::size_t(std::max(1.0, at(0).numOr(1)));
  const std::string type = platform::UPPER(at(2).textOr("C"));
  const int length = int(at(3).numOr(0));
  const int decimals = int(at(4).numOr(0));
  auto column = std::make_shared<kvXColumn>(nullptr, std::string(), at(1).textOr());
  column->dataLink = Value::block([this, element, type, length](const Args&) {
    if (row_ < 1 || row_ > arrayRows(array_)) return Value();
    const Value& row = array_.items()[std::size_t(row_ - 1)];
    if (!row.isArray() || element > row.items().size()) return Value();
    const Value& cell = row.items()[element - 1];
    if (type == "C" && cell.isText() && length > 0) return Value(platform::LEFT(cell.text(), length));
    return cell;
  });
  if (type == "N") column->picture = numberPicture(length, decimals);
  if (at(5).isNumber()) {
    // A date is never cut: its column is at least as wide as "yyyy.mm.dd".
    const int chars = type == "D" ? std::max(int(at(5).num()), DateChars) : int(at(5).num());
    column->width = chars * CharWidth + CellMargin;
  }
  addColumn(column);
  return column;
}

kvXBrowse& kvXBrowse::SetColorBG(long colour) {
  setColorBG(colour);
  return *this;
}

}  // namespace vexa2
