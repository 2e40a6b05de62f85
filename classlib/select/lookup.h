#pragma once
// Code tables behind entry fields: the long text of a code shown beside its field, and the
// lookup that fills a field from a table. Both leave the table on the order and record they
// found it on, with its notifications running again, and the current work area as it was.

#include "platform/core/value.h"

namespace vexa2 {

// Sets the label's caption to the field (name or position) or block result of the record
// whose key is the code (an entry field's value, or the value itself) with the prefix and
// suffix texts around it; order: the order to seek in (empty: the controlling one). A code
// of length 0 shows the empty record; a NIL code shows the current record.
void SHOWLONGTEXT(const platform::Value& label = {}, const platform::Value& code = {},
                  const platform::Value& table = {}, const platform::Value& order = {},
                  const platform::Value& what = {}, const platform::Value& prefix = {},
                  const platform::Value& suffix = {});
void KVSHOWLONGTEXT(const platform::Value& label = {}, const platform::Value& code = {},
                    const platform::Value& table = {}, const platform::Value& order = {},
                    const platform::Value& what = {}, const platform::Value& prefix = {},
                    const platform::Value& suffix = {});

// The record choice over the lookup table opened on the field's (padded, prefixed) value;
// the chosen record's field is written into the entry field, which then moves on: inside its
// own selection postEnter becomes true, otherwise the field is validated. The value written,
// "" when nothing was (cancelled, view only, or a plain value instead of a field).
platform::Value LOOKUPTAB(const platform::Value& table = {}, const platform::Value& order = {},
                          const platform::Value& field = {}, const platform::Value& prefix = {},
                          const platform::Value& sle = {}, const platform::Value& padTemplate = {},
                          const platform::Value& headings = {}, const platform::Value& fields = {},
                          const platform::Value& colInfo = {}, const platform::Value& scope = {},
                          const platform::Value& title = {}, const platform::Value& helpId = {},
                          const platform::Value& viewOnly = {}, const platform::Value& size = {},
                          const platform::Value& moveOn = {}, bool* postEnter = nullptr);

}  // namespace vexa2
