#pragma once
// What the viewer's whole-table commands share with their tests.

#include <string>
#include <utility>
#include <vector>

#include "platform/core/eval.h"
#include "platform/core/value.h"
#include "platform/db/dbf.h"

namespace platform::db {
class WorkArea;
}

namespace kerno {

class BROZER;

// COUNT FOR: the records of the area's current order, filter and deleted setting for
// which the condition holds.
long countFor(platform::db::WorkArea& area, const platform::Expr& condition);

// REPLACE FOR on the viewer's table: the matching records (current order, filter, deleted
// setting) collected first, then each locked (waiting for it as long as it takes) and its
// field given the value of `with` evaluated on it. The texts must have passed the REPLACE
// dialog's checks. Returns the number of records written; the locks are released.
long replaceFor(BROZER& viewer, const std::string& field, const std::string& with, const std::string& condition);

// The SUM result's text: with the grouped picture and the field's decimals when the
// expression is a field of the table (first: true, shown in the viewer's message box),
// otherwise the number as the runtime writes it (shown in the plain box). `exact` is the
// sum as a number value carrying its decimals.
std::pair<bool, std::string> sumText(const std::string& expression, double sum, const platform::Value& exact,
                                     const std::vector<platform::db::FieldSpec>& structure);

}  // namespace kerno
