#pragma once
// SETLANGUAGE and the current language column; the language services live in language.h.

#include "classlib/appsvc/language.h"

namespace vexa2 {

// The selected column (1 until SETLANGUAGE runs).
inline int languageColumn() { return GETLANGUAGE(); }

}  // namespace vexa2
