#pragma once
// The drawing-command lines of a graphic list's pages and the page-store record they are
// kept in. A line is a four-character code followed by fixed-width fields; numbers stand
// right-aligned in five columns as STR writes them (a number too wide comes out as
// asterisks and reads back as 0). A page is its lines joined by CR LF in the memo KEP of
// one record keyed "Str( sor,6)+Str( oldal,5)".

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf.h"

namespace kerno::preview {

// The nine fields of a page-store record (work table, saved lists, fragments).
const std::vector<platform::db::FieldSpec>& pageStoreFields();
inline constexpr const char* kPageKey = "Str( sor,6)+Str( oldal,5)";
// The key of list n, page p.
std::string pageKey(double list, double page);

// A number in w columns, rounded to a whole number ("*****" when it does not fit).
std::string num(double v, int width = 5);
// A font number in three digits with leading zeros.
std::string num3z(double v);
// The number in columns from..from+len-1 (1-based) of a line; 0 when unreadable.
double field(std::string_view line, long from, long len);
// The code of a line: its first four characters.
std::string code(std::string_view line);

// The memo text of a command list (every line followed by CR LF), and back: lines of at most
// 1000 characters, each trimmed of blanks at both ends.
std::string joinLines(const std::vector<std::string>& lines);
std::vector<std::string> splitLines(std::string_view memo);

// The font suffix markers of a "FONT" line.
inline constexpr const char* kMarkCodePage = "Ű";
inline constexpr const char* kMarkUnderscore = "Á";
inline constexpr const char* kMarkStrikeOut = "Ú";
inline constexpr const char* kMarkWidth = "Í";
inline constexpr const char* kMarkHeight = "Ő";

// A "FONT" line taken apart from its right end.
struct FontLine {
  std::string name;
  bool underscore = false;
  bool strikeOut = false;
  int codePage = 0;  // 0: none given
  double width = -1;  // -1: none given
  double height = -1;
};
FontLine parseFontLine(std::string_view line);
std::string makeFontLine(int number, const std::string& name, bool underscore, bool strikeOut, int codePage,
                         double width, double height);

}  // namespace kerno::preview
