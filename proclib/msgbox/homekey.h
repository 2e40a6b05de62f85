#pragma once
// HOMEKEY, the key handler of an array browse: Ctrl+PgUp goes to the first row, Ctrl+PgDn to
// the last, and every key but Backspace empties the grid's incremental search.

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace kerno {

// key: the key code (not a number: 0); browse: the grid (a kvXBrowse, or a grid derived
// from it); array: the rows the grid shows. Returns NIL.
platform::Value HOMEKEY(const platform::Value& key, const platform::ObjectPtr& browse, const platform::Value& array);

}  // namespace kerno
