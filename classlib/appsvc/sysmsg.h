#pragma once
// The numbered system messages of the class library, by language column.
// Only the messages the file and settings services show are filled in so far.

#include <string>

namespace vexa2 {

namespace lang {
inline constexpr int Hungarian = 1;
inline constexpr int English = 2;
}  // namespace lang

// The language column used when none is given (Hungarian at start).
int sysMsgLanguage();
void setSysMsgLanguage(int column);

// The text of message n in the given column (0: the current language); "" for a number
// beyond the table or a column without a text.
std::string GETSYSMSG(int n, int column = 0);

}  // namespace vexa2
