/*
 * Opens a record choice over a table or array and brings the result back to the caller or into an
 * entry field. KVSELECTVALUE() sets order, scope or filter, finds the start record, runs
 * KVBROWSECHOICE(), takes the limit off again and then places the table on the chosen record.
 * KVSELECTSLEVALUE() wraps it: it derives the start value from the field beforehand and afterwards
 * reads the chosen record's field from where the table was left. Each has its own flag against
 * being called again while it is still running.
 */
#include "classlib/select/selectvalue.h"

#include "classlib/appsvc/sysmsg.h"
#include "classlib/select/fieldvalue.h"
#include "classlib/select/kvdlgselect.h"
#include "classlib/select/reentry.h"
#include "classlib/select/source.h"
#include "classlib/sysutil/convert.h"
#include "platform/core/value.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;

namespace {

// The message row whose first two elements are the button texts handed to the choice.
constexpr int kOkCancel = 24;

bool isEmpty(const Value& v) { return platform::isEmptyValue(v); }

// The order numbers a scope is set on: each pair's order (a name turned into its number).
std::vector<long> scopeOrders(kvDbServer& server, const Value& pairs) {
  std::vector<long> orders;
  for (const auto& pair : pairs.items()) {
    // Entries without a second element name no order and are left out. With {{"Name", "CUST"},
    // {"No", 2}} the result is the number of order CUST followed by 2.
    if (!pair.isArray() || pair.items().size() < 2) continue;
    const Value& order = pair.items()[1];
    orders.push_back(order.isText() ? server.OrdNumber(order.text()) : long(order.numOr(0)));
  }
  return orders;
}

Value numbers(const std::vector<long>& list) {
  Value out = Value::array();
  for (long n : list) out.items().push_back(Value(n));
  return out;
}

}  // namespace

// order is taken by value because it is rewritten below: a number is used up, and a single pair
// becomes a list of pairs.
Value KVSELECTVALUE(const Value& parent, const Value& modeArg, const Value& title, const Value& source,
                    const Value& columns, const Value& scope, const Value& seek, Value order, const Value& size,
                    const Value& helpIdArg, const Value& searchArg) {
  const Value buttons = GETSYSMSG(kOkCancel);
  if (source.isNil()) return Value(0);
  static bool open = false;
  const ReentryGuard guard(open);
  if (!guard.entered()) return Value(0);

  const Value mode = modeArg.isNumber() ? modeArg : Value(2);
  const Value helpId = helpIdArg.isText() ? helpIdArg : Value("KVSELECTVALUE");
  const Value search = searchArg.isNil() ? Value(true) : searchArg;
  const SelectSource src(source);

  std::optional<int> orderBefore;
  if (src.isTable() && order.isNumber()) {
    // A number is made controlling here and replaced by an empty list. The server branch below
    // then takes the order controlling now, which is this one, as the order to set the scope on.
    orderBefore = src.setOrder(order);
    order = Value::array();
  }

  enum class Limit { None, Scope, Filter } limit = Limit::None;
  std::vector<long> scoped;
  if (kvDbServer* server = src.server()) {
    if (!order.isArray()) order = Value::array();
    if (order.items().empty() || !order.items().front().isArray()) {
      // One pair alone is a list of one pair.
      if (!order.items().empty()) order = Value::array({order});
    }
    if (order.items().empty()) {
      scoped = {server->OrdNumber()};
    } else {
      // The first pair's order becomes the controlling one, while the scope is set on the orders
      // of all the pairs, so that it still holds when another of them is made controlling during
      // the choice. The first pair must have its second element.
      server->SelectIndex(order.items().front().items()[1]);
      scoped = scopeOrders(*server, order);
    }
    // Tried in this order: an array of two gives top and bottom, a single value that is not empty
    // serves as both, and a block becomes a filter. limit records which was set, so that the same
    // one is removed after the choice.
    if (scope.isArray() && scope.items().size() >= 2) {
      server->SetIndexTopScope(numbers(scoped), scope.items()[0]);
      server->SetIndexBottomScope(numbers(scoped), scope.items()[1]);
      server->EvalScope();
      limit = Limit::Scope;
    } else if (!ASSTRING(scope).empty()) {
      server->SetIndexTopScope(numbers(scoped), scope);
      server->SetIndexBottomScope(numbers(scoped), scope);
      server->EvalScope();
      limit = Limit::Scope;
    } else if (scope.isBlock()) {
      server->SetFilter(scope, Value(""));
      limit = Limit::Filter;
    }
  }

  if (src.isTable()) {
    if (!isEmpty(seek)) {
      // A text start value is taken to be relative to a text scope. With scope "DE" and seek "10
      // " the key is "DE10"; the trailing blanks go because they would have to match as part of
      // the key. A value of another type is sought as it is.
      const Value key = seek.isText() ? Value((scope.isText() ? scope.text() : std::string()) + platform::RTRIM(seek.text()))
                                      : seek;
      if (!src.seek(key)) src.goTop();
    } else {
      src.goTop();
    }
  }
  // Read after the seek: this is the record the choice opens on and the one the table returns to
  // when nothing is chosen. An array starts at row 1.
  const long start = src.isTable() ? src.recno() : 1;
  const Value texts = Value::array({title, buttons.isArray() && !buttons.items().empty() ? buttons.items()[0] : Value(),
                                    buttons.isArray() && buttons.items().size() > 1 ? buttons.items()[1] : Value()});
  if (!order.isArray()) order = Value::array({1, 1});
  // A text scope takes the place of the caller's search argument.
  const Value dialogSearch = scope.isText() ? Value::array({Value(), scope}) : search;
  const Value result = KVBROWSECHOICE(parent, mode, source, columns, Value::array({Value(start)}), dialogSearch, order,
                                      Value(true), size, helpId, texts);

  // The limit goes before the table is placed, so that the final go() is not subject to it.
  if (kvDbServer* server = src.server()) {
    if (limit == Limit::Scope) {
      // The scope goes from every order it was set on, not only from the one controlling now.
      const Value controlling(server->IndexOrd());
      for (long o : scoped) {
        // ClearScope() is called without naming an order, so each one is made controlling in turn,
        // and the order the user ended on is put back after the loop.
        server->SetOrder(Value(o));
        server->ClearScope();
      }
      server->SetOrder(controlling);
    } else if (limit == Limit::Filter) {
      server->ClearFilter();
    }
  }
  // An array has no record pointer or order to put back.
  if (src.isArray()) return result;
  if (int(mode.num()) == 0) {
    src.go(start);
    return Value(0);
  }
  // The result may be one record number or an array whose first element counts: 12 and {12, 15}
  // both lead to record 12, while 0 or an empty array leaves the start record.
  long chosen = start;
  if (result.isNumber() && result.num() != 0) chosen = long(result.num());
  else if (result.isArray() && !result.items().empty() && result.items().front().numOr(0) > 0)
    chosen = long(result.items().front().num());
  src.go(chosen);
  if (orderBefore) src.setOrder(Value(*orderBefore));
  return result;
}

Value KVSELECTSLEVALUE(const Value& parent, const Value& title, const Value& source, const Value& columns,
                       const Value& scope, const Value& field, const Value& prefix, const Value& sle,
                       const Value& padTemplate, const Value& order, const Value& size, const Value& helpIdArg,
                       const Value& search) {
  if (source.isNil()) return Value(0);
  // A flag separate from the one in KVSELECTVALUE(): this function calls that one while its own
  // flag is up, and a shared flag would refuse the inner call.
  static bool open = false;
  const ReentryGuard guard(open);
  if (!guard.entered()) return Value(0);
  const Value helpId = helpIdArg.isText() ? helpIdArg : Value("KVSELECTSLEVALUE");

  const bool isField = sle.isObject();
  Value value = fieldValue(sle);
  // The padded value goes back into the field before the choice opens, so the field shows the
  // padded value even when nothing is chosen.
  if (padsCode(value, padTemplate)) {
    value = padToTemplate(value, padTemplate);
    if (isField) writeField(sle, value, Value());
  }
  const Value start = withPrefix(prefix, value);
  const Value result =
      KVSELECTVALUE(parent, Value(2), title, source, columns, scope, start, order, size, helpId, search);
  // Only a positive row number leads to a value being written; a plain start value has no field to
  // receive one.
  if (!isField || !(result.isNumber() && result.num() > 0)) return result;

  const SelectSource src(source);
  if (src.isTable()) {
    // Relies on KVSELECTVALUE() having left the table on the chosen record.
    writeField(sle, src.field(field), Value(true));
  } else if (src.isArray()) {
    const auto row = std::size_t(result.num());
    const Value& rows = src.value();
    // Rows and columns count from 1: row 2 with field 3 reads rows.items()[1], cell [2]. A row
    // that is not an array, or a column outside it, leaves the field unchanged.
    if (row <= rows.items().size() && rows.items()[row - 1].isArray()) {
      const auto& cells = rows.items()[row - 1].items();
      const long at = long(field.numOr(0));
      if (at >= 1 && std::size_t(at) <= cells.size()) writeField(sle, cells[std::size_t(at - 1)], Value(true));
    }
  }
  return result;
}

}  // namespace vexa2
