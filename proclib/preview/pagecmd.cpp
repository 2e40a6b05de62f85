/*
 * Converts between page data and its stored text: record keys, right-aligned numbers, the memo of
 * command lines and the "FONT" lines. The functions come in pairs that must change together.
 * splitLines undoes joinLines apart from trimming and breaking long lines, and parseFontLine
 * strips suffixes from the right in the reverse of the order in which makeFontLine appends them.
 * No state is kept between calls.
 */
#include "proclib/preview/pagecmd.h"

#include <cmath>

#include "platform/text/numbers.h"
#include "platform/text/strings.h"

namespace kerno::preview {

namespace {
constexpr std::size_t kMaxLine = 1000;

// The marker as the last character of s, removed when there.
bool takeLast(std::string& s, const char* mark) {
  if (platform::RIGHT(s, 1) != mark) return false;
  s = platform::LEFT(s, static_cast<long>(platform::LEN(s)) - 1);
  return true;
}
// The fourth character from the end is the marker: the three after it are a number.
bool takeNumber(std::string& s, const char* mark, double& value) {
  const long n = static_cast<long>(platform::LEN(s));
  if (n < 4 || platform::SUBSTR(s, n - 3, 1) != mark) return false;
  value = platform::valNumber(platform::RIGHT(s, 3));
  s = platform::LEFT(s, n - 4);
  return true;
}
}  // namespace

const std::vector<platform::db::FieldSpec>& pageStoreFields() {
  static const std::vector<platform::db::FieldSpec> fields{
      {"SOR", 'N', 6, 0},  {"OLDAL", 'N', 5, 0}, {"MEGN", 'C', 50, 0}, {"DATUM", 'D', 8, 0}, {"IDO", 'C', 8, 0},
      {"LAPSZ", 'N', 5, 0}, {"USER", 'C', 4, 0},  {"FEKVO", 'L', 1, 0}, {"KEP", 'M', 10, 0}};
  return fields;
}

// List 12, page 3 gives "    12    3". The widths 6 and 5 have to match kPageKey, or a lookup
// finds no record.
std::string pageKey(double list, double page) { return platform::STR(list, 6) + platform::STR(page, 5); }

std::string num(double v, int width) { return platform::STR(platform::ROUND(v, 0), width); }

std::string num3z(double v) { return platform::STRZERO(v, 3); }

double field(std::string_view line, long from, long len) {
  const std::string part = platform::SUBSTR(line, from, len);
  return part.find('*') != std::string::npos ? 0 : platform::valNumber(part);
}

std::string code(std::string_view line) { return platform::LEFT(line, 4); }

std::string joinLines(const std::vector<std::string>& lines) {
  std::string memo;
  for (const auto& l : lines) memo += l + "\r\n";
  return memo;
}

std::vector<std::string> splitLines(std::string_view memo) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A closing CR LF adds no empty last line, because start then equals the memo size. Empty lines
  // in between are kept, and an empty memo gives an empty vector.
  while (start < memo.size()) {
    std::size_t end = memo.find("\r\n", start);
    const std::size_t next = end == std::string_view::npos ? memo.size() : end + 2;
    if (end == std::string_view::npos) end = memo.size();
    std::string line(memo.substr(start, end - start));
    // A line longer than the reader takes is broken at a blank where there is one.
    while (platform::LEN(line) > kMaxLine) {
      std::string head = platform::LEFT(line, kMaxLine);
      const long blank = platform::RAT(" ", head);
      // With no blank found the full 1000 characters are cut off. Cutting at position 0 would
      // leave head empty and the loop would never end.
      if (blank > 1) head = platform::LEFT(line, blank);
      out.push_back(platform::ALLTRIM(head));
      line = platform::SUBSTR(line, static_cast<long>(platform::LEN(head)) + 1);
    }
    out.push_back(platform::ALLTRIM(line));
    start = next;
  }
  return out;
}

FontLine parseFontLine(std::string_view line) {
  FontLine f;
  // "FONT" and three digits fill columns 1 to 7. For "FONT007ArialŰ238ŰÁÍ  8Ő 12" the steps below
  // take height 12, width 8, the underscore and code page 238, which leaves "Arial".
  std::string s = platform::SUBSTR(line, 8);
  takeNumber(s, kMarkHeight, f.height);
  takeNumber(s, kMarkWidth, f.width);
  f.strikeOut = takeLast(s, kMarkStrikeOut);
  f.underscore = takeLast(s, kMarkUnderscore);
  if (takeLast(s, kMarkCodePage)) {
    double cp = 0;
    const long n = static_cast<long>(platform::LEN(s));
    if (n >= 4 && platform::SUBSTR(s, n - 3, 1) == kMarkCodePage) {
      cp = platform::valNumber(platform::RIGHT(s, 3));
      s = platform::LEFT(s, n - 4);
    }
    f.codePage = static_cast<int>(cp);
  }
  f.name = s;
  return f;
}

std::string makeFontLine(int number, const std::string& name, bool underscore, bool strikeOut, int codePage,
                         double width, double height) {
  std::string l = "FONT" + num3z(number) + name + kMarkCodePage + num(codePage, 3) + kMarkCodePage;
  if (underscore) l += kMarkUnderscore;
  if (strikeOut) l += kMarkStrikeOut;
  // Zero is written out; a negative value leaves the suffix away and reads back as -1.
  if (width >= 0) l += kMarkWidth + num(width, 3);
  if (height >= 0) l += kMarkHeight + num(height, 3);
  return l;
}

}  // namespace kerno::preview
