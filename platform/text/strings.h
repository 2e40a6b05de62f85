#pragma once
// The runtime's string semantics and string functions. Texts are UTF-8; lengths and
// positions count characters; ordering is by CP852 byte value; positions are 1-based.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The runtime's "=" on texts (exact comparison is never switched on): true when b is
// empty or a begins with b; false when b is longer than a.
bool xbEquals(std::string_view a, std::string_view b);
// "==": same characters, same length.
inline bool exactEquals(std::string_view a, std::string_view b) { return a == b; }
// <0, 0, >0 by CP852 byte order over the whole texts (shorter first on a common prefix).
int cp852Compare(std::string_view a, std::string_view b);
// "a $ b": a occurs in b ("" occurs in everything).
bool contains(std::string_view a, std::string_view b);

std::size_t LEN(std::string_view s);
std::string SUBSTR(std::string_view s, long start, long count = -1);  // count -1: to the end
std::string LEFT(std::string_view s, long n);
std::string RIGHT(std::string_view s, long n);
long AT(std::string_view sub, std::string_view s, long start = 1);  // 0 when absent
long RAT(std::string_view sub, std::string_view s);
std::string STRTRAN(std::string_view s, std::string_view from, std::string_view to = {});
std::string UPPER(std::string_view s);  // CP852 letters, accents kept
std::string LOWER(std::string_view s);
std::string ALLTRIM(std::string_view s);
std::string TRIM(std::string_view s);  // = RTRIM
std::string RTRIM(std::string_view s);
std::string LTRIM(std::string_view s);
std::string PADR(std::string_view s, long n, std::string_view fill = " ");
std::string PADL(std::string_view s, long n, std::string_view fill = " ");
std::string PADC(std::string_view s, long n, std::string_view fill = " ");
std::string SPACE(long n);
std::string REPLICATE(std::string_view s, long n);
std::string CHR(int cp852Code);  // the character of a CP852 code
int ASC(std::string_view s);     // CP852 code of the first character, 0 for ""
bool ISDIGIT(std::string_view s);
bool ISALPHA(std::string_view s);
// Memo lines of at most width characters, broken at a blank where there is one; tabs
// expand to tabSize; CR LF and LF end a line.
std::vector<std::string> memoLines(std::string_view text, std::size_t width, std::size_t tabSize = 4);

}  // namespace platform
