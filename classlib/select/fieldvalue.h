#pragma once
// What the selection and validation helpers do with the entry field they are given: read its
// value, write a value back, pad a code to its key width, and give the field the focus back
// after a refused value.

#include <string>

#include "platform/core/value.h"

namespace vexa2 {

// The field's value as edited (GetValue); a value that is no object is its own value.
platform::Value fieldValue(const platform::Value& field);
// SetData(value, NIL, changed) on the field; nothing for a value that is no object.
void writeField(const platform::Value& field, const platform::Value& value, const platform::Value& changed = true);
// A code brought to the width of the pad template: blanks trimmed on both sides, a shorter
// code padded on the left with the template's first character. Other values, and any value
// with an empty template, stay as they are.
platform::Value padToTemplate(const platform::Value& value, const platform::Value& padTemplate);
bool padsCode(const platform::Value& value, const platform::Value& padTemplate);
// Prefix + value when both are texts, else the value.
platform::Value withPrefix(const platform::Value& prefix, const platform::Value& value);
// The refusal box: the pending focus events dropped, then the error box titled "Adathiba".
void refusalBox(const std::string& text);
// The form that holds the field (nullptr for a value that is no window of a form).
platform::ObjectPtr formOf(const platform::Value& field);
// Gives the field the focus back through the form (validation off, the focus event posted
// and handled, validation back on); without a form that validates, directly when direct.
void refocusField(const platform::Value& field, const platform::ObjectPtr& form, bool direct);

}  // namespace vexa2
