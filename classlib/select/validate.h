#pragma once
// Checks for the validation blocks of entry fields. A refused value is reported in an error
// box titled "Adathiba" (unless the caller asks for no message) and the field gets the focus
// back through its form, so the user stays in it. The table a key is sought in is left on
// its order, record and notifications, except where a found key is meant to stay current.

#include "platform/core/value.h"

namespace vexa2 {

// Refuses an empty value. message: true the library's text, a text that text, false none;
// onlyOnAll: check only while the whole form is validated.
bool V_NOTEMPTY(const platform::Value& form = {}, const platform::Value& sle = {}, const platform::Value& all = {},
                const platform::Value& message = {}, const platform::Value& onlyOnAll = {});
bool V_EMPTY(const platform::Value& form = {}, const platform::Value& sle = {}, const platform::Value& all = {},
             const platform::Value& message = {}, const platform::Value& onlyOnAll = {});
// Refuses a value that is not a key of the table (V_ISKEY) or that is one (V_UNIQUEKEY, the
// edited record's own unchanged key included). With useSelect the field's own selection
// runs once after a refusal made as the field is left, and the picked value is checked again;
// its check decides.
bool V_ISKEY(const platform::Value& form = {}, const platform::Value& sle = {}, const platform::Value& all = {},
             const platform::Value& padTemplate = {}, const platform::Value& table = {},
             const platform::Value& order = {}, const platform::Value& prefix = {}, const platform::Value& suffix = {},
             const platform::Value& emptyOk = {}, const platform::Value& message = {},
             const platform::Value& useSelect = {}, const platform::Value& onlyOnAll = {});
bool V_UNIQUEKEY(const platform::Value& form = {}, const platform::Value& sle = {}, const platform::Value& all = {},
                 const platform::Value& padTemplate = {}, const platform::Value& table = {},
                 const platform::Value& order = {}, const platform::Value& prefix = {},
                 const platform::Value& suffix = {}, const platform::Value& emptyOk = {},
                 const platform::Value& message = {}, const platform::Value& useSelect = {},
                 const platform::Value& onlyOnAll = {});

// Checks the field's value (or the value given) against a key of the table: it must exist,
// or with unique it must not; a check block, when given, decides instead of the built-in
// refusals. A value shorter than the pad template is padded on the left and written back.
// An accepted existing key leaves the table on the found record.
bool XVALIDATE(const platform::Value& field = {}, const platform::Value& prefix = {},
               const platform::Value& value = {}, const platform::Value& padTemplate = {},
               const platform::Value& table = {}, const platform::Value& order = {},
               const platform::Value& check = {}, const platform::Value& message = {},
               const platform::Value& unique = {}, const platform::Value& emptyOk = {});
// Checks the field's trimmed (and, when not empty, padded) value with the block; a refusal
// shows the message ("Hibás adat!" when none is given).
bool XCHECKVALUE(const platform::Value& field = {}, const platform::Value& padTemplate = {},
                 const platform::Value& check = {}, const platform::Value& message = {});

}  // namespace vexa2
