#pragma once
// The numbered system messages of the class library in eight language columns
// (1 AMERICAN, 2 BRITISH, 3 FRENCH, 4 GERMAN, 5 ITALIAN, 6 JAPAN, 7 USA, 8 HUNGARIAN).
// A cell holds a text, a list of texts (the button caption sets, menu item lists) or NIL
// (a cell of a row added at run time and never set). The table is built on first use;
// single cells can be replaced at run time, which the language loader does.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace vexa2 {

namespace lang {
inline constexpr int American = 1, British = 2, French = 3, German = 4, Italian = 5, Japan = 6, Usa = 7,
                     Hungarian = 8;
}  // namespace lang

// Row numbers the library itself asks for.
namespace msg {
inline constexpr int AppClose = 1, TitleClose = 2, FileFound = 12, TitleError = 13, FileOpen = 14,
                     FileCreate = 15, MbOk = 23, MbOkCancel = 24, MbRetryCancel = 25, MbAbortRetryIgnore = 26,
                     MbYesNo = 27, MbYesNoCancel = 28, MbCancel = 29, MbEnter = 30, MbEnterCancel = 31,
                     ErrorDbe = 59, XerrCancel = 61, XerrRetry = 63, XerrIgnore = 64, XerrOsError = 65,
                     XerrCalledFrom = 66, XerrTitle = 67, XerrError = 68, XerrWarning = 69,
                     XerrDescription = 70, XerrFile = 71, XerrOperation = 72, XerrLogOpenFailed = 73,
                     XerrErrorLogOf = 74, XerrDate = 75, XerrRuntimeVersion = 76, XerrOsVersion = 77,
                     XerrVexaVersion = 78, XerrLogWrittenTo = 79;
}  // namespace msg

// The cell of the row in the column (the current language column when none is given); the
// empty text for a row above the row count. A list is the table's own (shared) list.
platform::Value GETSYSMSG(int row, std::optional<int> column = std::nullopt);
// Replaces the cell and returns its previous value; a row above the count grows the table
// with rows of NIL cells.
platform::Value SETSYSMSG(int row, platform::Value value, std::optional<int> column = std::nullopt);
// SETSYSMSG under its second name.
platform::Value GETRESMSG(int row, platform::Value value, std::optional<int> column = std::nullopt);
// The symbolic names of the 80 built-in rows in row order ("" for row 60); a new list.
std::vector<std::string> GETSYSMSGDEF();
// Builds the table when it is not built yet.
void BUILDSYSMSG();
// The number of rows (0 before the build).
int sysMsgRowCount();

// The current language column (1 until a language is selected); the language selection
// is its only writer.
int currentLanguageColumn();
void setCurrentLanguageColumn(int column);

// A text cell as text, "" for a list or NIL; an element of a list cell ("" when absent).
std::string sysMsgText(int row, std::optional<int> column = std::nullopt);
std::string sysMsgItem(int row, int element, std::optional<int> column = std::nullopt);

}  // namespace vexa2
