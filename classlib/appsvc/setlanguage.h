#pragma once
// SETLANGUAGE: the column of the system message table and the matching date format.
// Only the selection and the date format exist so far; the message table comes with the
// rest of the application services.

#include "platform/core/value.h"

namespace vexa2 {

// By name ("AMERICAN", "BRITISH", "FRENCH", "GERMAN", "ITALIAN", "JAPAN", "USA",
// "HUNGARIAN" are columns 1 to 8; an unknown name column 1) or by number. For
// "HUNGARIAN" the date format becomes "yyyy.mm.dd" with the century shown, "yy.mm.dd"
// without. Returns NIL.
platform::Value SETLANGUAGE(const platform::Value& language);
// The selected column (1 until SETLANGUAGE runs).
int languageColumn();

}  // namespace vexa2
