// kvBrowse: adding columns over work-area fields, data-server fields, array elements and
// blocks; heading colours and captions, kept until the window exists.

#include "classlib/appsvc/objhelpers.h"
#include "classlib/browse/browse_util.h"
#include "classlib/browse/kvbrowse.h"
#include "classlib/browse/kvcolproperty.h"
#include "classlib/dbserver/baseserver.h"
#include "platform/db/dbfuncs.h"
#include "platform/gui/presparam.h"

namespace vexa2 {

using platform::Args;
using platform::Value;
namespace db = platform::db;
namespace gui = platform::gui;

namespace {

std::shared_ptr<kvColProperty> propertyOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<kvColProperty>(v.object()) : nullptr;
}

gui::ColumnPtr columnOf(const Value& v) {
  return v.isObject() ? std::dynamic_pointer_cast<gui::VygColumn>(v.object()) : nullptr;
}

Value resultOf(const gui::ColumnPtr& c) { return c ? Value(std::static_pointer_cast<platform::Object>(c)) : Value(); }

}  // namespace

gui::ColumnPtr kvBrowse::AddColumn(const gui::ColumnPtr& column) {
  if (column) addColumn(column);
  return column;
}

gui::ColumnPtr kvBrowse::AddColumn(const Value& block, int width, const std::string& heading,
                                   const std::string& footing) {
  auto column = std::make_shared<gui::VygColumn>(block, 0, heading, footing);
  // The width counts characters of the browse's font.
  column->widthChars = width;
  addColumn(column);
  return column;
}

Value kvBrowse::AddColumnDB(const Value& columns) {
  if (nMode == 2) return Value(shared_from_this());
  int area = dbSelect();
  if (area == 0) {
    nMode = 1;
    nDBF = area = db::SELECT();
    if (lPrepare) PrepareDbBrowse();
  }
  db::DBSELECTAREA(area);
  if (!aStruct.isArray()) aStruct = db::DBSTRUCT();
  auto me = self();
  const Value connection = oServer ? Value(std::static_pointer_cast<platform::Object>(oServer)) : Value(area);
  const auto addProperty = [&](const std::shared_ptr<kvColProperty>& p) -> Value {
    if (!p) return Value();
    auto column = p->Create(me);
    return column ? resultOf(AddColumn(column)) : Value();
  };

  if (auto p = propertyOf(columns)) return addProperty(p);
  if (auto c = columnOf(columns)) return resultOf(AddColumn(c));
  if (columns.isObject()) return Value();
  if (columns.isArray() && !columns.items().empty()) {
    const Value& first = columns.items()[0];
    Value results = Value::array(columns.items().size());
    if (propertyOf(first)) {
      for (std::size_t i = 0; i < columns.items().size(); ++i) results.items()[i] = addProperty(propertyOf(columns.items()[i]));
      return results;
    }
    if (columnOf(first)) {
      for (std::size_t i = 0; i < columns.items().size(); ++i)
        if (auto c = columnOf(columns.items()[i])) results.items()[i] = resultOf(AddColumn(c));
      return results;
    }
    if (first.isObject()) return Value();
    Value entryArea = connection;
    int entryAreaNo = area;
    Value heading, field, width;
    std::string reference;
    for (std::size_t i = 0; i < columns.items().size(); ++i) {
      const Value& e = columns.items()[i];
      if (e.isArray()) {
        width = Value();
        reference.clear();
        heading = arrayItem(e, 1);
        if (e.items().size() >= 2) field = arrayItem(e, 2);
        if (arrayItem(e, 3).isNumber()) {
          entryAreaNo = int(arrayItem(e, 3).num());
          entryArea = Value(entryAreaNo);
        }
        const Value& fourth = arrayItem(e, 4);
        if (fourth.isNumber()) width = fourth;
        else if (fourth.isText()) reference = fourth.text();
      } else {
        heading = field = e;
      }
      Value structure;
      if (entryAreaNo == dbSelect()) {
        structure = aStruct;
      } else {
        InArea in(entryAreaNo);
        structure = db::DBSTRUCT();
      }
      auto p = std::make_shared<kvColProperty>(me, field, heading, Value(), width, entryArea, structure);
      if (!reference.empty()) p->ReferenceString(Args{Value(reference)});
      results.items()[i] = addProperty(p);
    }
    return results;
  }
  Value results = Value::array(aStruct.items().size());
  for (std::size_t i = 0; i < aStruct.items().size(); ++i) {
    const Value name = arrayItem(aStruct.items()[i], 1);
    auto p = std::make_shared<kvColProperty>(me, name, name, Value(), Value(), connection, aStruct);
    results.items()[i] = addProperty(p);
  }
  return results;
}

Value kvBrowse::GetArray2Block(int element) {
  std::weak_ptr<kvBrowse> weak = self();
  return Value::block([weak, element](const Args& a) -> Value {
    auto b = weak.lock();
    if (!b) return Value();
    const Value& row = arrayItem(b->aData, std::size_t(std::max(0L, b->nRecno)));
    if (!row.isArray() || element < 1 || std::size_t(element) > row.items().size()) return Value();
    if (a.count() > 0 && !a[0].isNil()) row.items()[std::size_t(element - 1)] = a[0];
    return row.items()[std::size_t(element - 1)];
  });
}

Value kvBrowse::GetArray1Block() {
  std::weak_ptr<kvBrowse> weak = self();
  return Value::block([weak](const Args& a) -> Value {
    auto b = weak.lock();
    if (!b || b->nRecno < 1 || std::size_t(b->nRecno) > b->aData.items().size()) return Value();
    Value& element = b->aData.items()[std::size_t(b->nRecno - 1)];
    if (a.count() > 0 && !a[0].isNil()) element = a[0];
    return element;
  });
}

Value kvBrowse::AddColumnA(const Value& columns, const Value& presParam) {
  if (nMode != 2) return Value(shared_from_this());
  lRowArrays = true;
  auto me = self();
  const auto addProperty = [&](const std::shared_ptr<kvColProperty>& p) -> Value {
    auto column = p->Create(me);
    return column ? resultOf(AddColumn(column)) : Value();
  };
  const auto describe = [&](const Value& d, const Value& pp) {
    const Value structure = Value::array({arrayItem(d, 2), arrayItem(d, 3), arrayItem(d, 4), arrayItem(d, 5)});
    auto p = std::make_shared<kvColProperty>(me, arrayItem(d, 1), structure);
    p->FieldBlock(Args{GetArray2Block(int(arrayItem(d, 1).numOr(0)))});
    if (pp.isArray()) p->PresParam(Args{pp});
    return addProperty(p);
  };
  if (columns.isArray() && !columns.items().empty()) {
    const Value& first = columns.items()[0];
    if (first.isObject()) {
      Value results = Value::array();
      results.items() = columns.items();
      const bool properties = propertyOf(first) != nullptr;
      for (auto& element : results.items()) {
        if (properties) {
          auto p = propertyOf(element);
          if (!p) {
            element = Value();
            continue;
          }
          if (!p->Fieldblock().isBlock()) p->FieldBlock(Args{GetArray2Block(int(p->FieldPos().numOr(0)))});
          element = addProperty(p);
        } else {
          auto c = columnOf(element);
          element = c ? resultOf(AddColumn(c)) : Value();
        }
      }
      return results;
    }
    if (!first.isArray()) return Value::array({describe(columns, presParam)});
    Value results = Value::array();
    for (const Value& d : columns.items()) results.items().push_back(describe(d, Value()));
    return results;
  }
  if (auto p = propertyOf(columns)) {
    if (presParam.isArray()) p->PresParam(Args{presParam});
    if (!p->Fieldblock().isBlock()) p->FieldBlock(Args{GetArray2Block(int(p->FieldPos().numOr(0)))});
    return Value::array({addProperty(p)});
  }
  if (auto c = columnOf(columns)) return Value::array({resultOf(AddColumn(c))});
  return Value::array();
}

Value kvBrowse::AddColumnA1(const Value& column, const Value& presParam) {
  if (nMode != 2) return Value(shared_from_this());
  lRowArrays = false;
  auto me = self();
  if (column.isArray()) {
    const Value structure =
        Value::array({arrayItem(column, 2), arrayItem(column, 3), arrayItem(column, 4), arrayItem(column, 5)});
    auto p = std::make_shared<kvColProperty>(me, arrayItem(column, 1), structure);
    p->FieldBlock(Args{GetArray1Block()});
    if (presParam.isArray()) p->PresParam(Args{presParam});
    auto c = p->Create(me);
    return c ? resultOf(AddColumn(c)) : Value();
  }
  if (auto p = propertyOf(column)) {
    if (!p->Fieldblock().isBlock()) p->FieldBlock(Args{GetArray1Block()});
    if (presParam.isArray()) p->PresParam(Args{presParam});
    auto c = p->Create(me);
    return c ? resultOf(AddColumn(c)) : Value();
  }
  if (auto c = columnOf(column)) return resultOf(AddColumn(c));
  return Value();
}

kvBrowse& kvBrowse::SetColumnProperty() {
  for (int i = 1; i <= colCount(); ++i) {
    auto c = GetColumn(i);
    Value pp = Value::array();
    if (c->presParam.isArray()) pp.items() = c->presParam.items();
    if (pp.items().size() > 15) pp.items().resize(15);
    c->configure(pp);
  }
  for (const Value& kept : aColProperty.items()) {
    const int n = int(arrayItem(kept, 1).numOr(0));
    if (n < 1 || n > colCount()) continue;
    applyColumnSettings(n, arrayItem(kept, 2));
  }
  return *this;
}

kvBrowse& kvBrowse::SetColumnProperty(int column, const Value& presParam) {
  if (Status() == 1) {
    if (column >= 1 && column <= colCount()) applyColumnSettings(column, presParam);
  } else {
    aColProperty.items().push_back(Value::array({Value(column), presParam}));
  }
  return *this;
}

void kvBrowse::applyColumnSettings(int column, const Value& presParam) {
  auto c = GetColumn(column);
  if (!c || !presParam.isArray()) return;
  // The settings go after what the column holds, so they win.
  Value pp = Value::array();
  if (c->presParam.isArray()) pp.items() = c->presParam.items();
  for (const Value& pair : presParam.items()) pp.items().push_back(pair);
  c->configure(pp);
}

kvBrowse& kvBrowse::SetHeadColorFG(int column, long color) {
  return SetColumnProperty(column, Value::array({Value::array({117, color})}));
}

kvBrowse& kvBrowse::SetHeadColorBG(int column, long color) {
  return SetColumnProperty(column, Value::array({Value::array({118, color})}));
}

kvBrowse& kvBrowse::SetHeadCaption(int column, const std::string& caption) {
  return SetColumnProperty(column, Value::array({Value::array({123, caption})}));
}

}  // namespace vexa2
