#pragma once
// Language selection (the column of the system message table and the date format that goes
// with it) and loading of language definition files and language resource libraries, with
// the numbered extra strings a definition file may carry.
//
// Definition file: lines of "key;number;text" (the delimiter can be chosen). "[SYSTEM_MSG]"
// starts the section whose keys are the symbolic names of the system messages (a key selects
// the first name that begins with it); any other "[...]" line starts the extra-string
// section, whose entries go to the slot of their number. "LANGUAGEFORMAT=name" selects the
// column the following entries go to, "TEXTCONVERT=ANSI|OEM" chooses a code-page conversion.
// In texts "^" is a TAB, "#" a CR, "|" the delimiter; "{a, b}" is a list. A line without
// the delimiter continues the text of the entry before. "//" ends a line, "/* */" are block
// comments; a line starting with ";" is a comment.

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace vexa2 {

// A language by name (the first of AMERICAN, BRITISH, FRENCH, GERMAN, ITALIAN, JAPAN, USA,
// HUNGARIAN that begins with it, case ignored) or number; anything else selects AMERICAN.
void SETLANGUAGE(const platform::Value& country = {});
int GETLANGUAGE();
// Loads a definition file or (a path holding ".DLL" while allowDll) a resource library;
// false after an error box when the file does not exist or the library cannot be loaded.
bool LOADLANGUAGE(const std::string& file, std::optional<long> maxStrings = std::nullopt,
                  const std::optional<std::string>& delimiter = std::nullopt, std::optional<bool> allowDll = std::nullopt);
// String id of the loaded library (or, without one, slot id of the extra strings: its value
// or the default for an empty slot; NIL beyond the table or without one).
platform::Value GETSTRINGRES(long id, std::optional<long> maxLen = std::nullopt,
                             const std::optional<std::string>& def = std::nullopt);
// Slot id of the extra strings; the default (as given) outside the table, and for an empty
// slot the default when it is text, else "".
platform::Value GETXSTRING(const platform::Value& def, long id);
// The upper-case file name with extension of the last load ("" before).
std::string LDF_NAME();
// The handle of the loaded language library (0 when none).
long LANGUAGEMODULEHANDLE();

}  // namespace vexa2
