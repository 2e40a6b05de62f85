/*
 * Renders values as display text through a picture and derives default pictures and column shapes
 * from values. parsePicture splits a picture into function letters and a template of code points,
 * so template positions count characters and not bytes. TRANSFORM then picks a formatter by the
 * kind of the value; numbers are first laid out by STR and the resulting characters are dealt into
 * the template. numberMask works the other way, reading a template off the text STR gives, and
 * widestShape builds on both directions.
 */
#include "platform/text/picture.h"

#include <algorithm>

#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/text/utf8.h"
#include "platform/time/dates.h"

namespace platform {

namespace {

std::u32string decode(std::string_view s) { return utf8::decodeAll(s); }
std::string encode(std::u32string_view s) { return utf8::encodeAll(s); }

bool isDigitChar(char32_t c) { return c >= U'0' && c <= U'9'; }

// Puts a minus sign that the template's literals (blanks, hidden grouping signs) separate
// from the digits directly before the first digit: "  - 123" -> "   -123".
void closeUpSign(std::u32string& out) {
  const std::size_t m = out.find(U'-');
  if (m == std::u32string::npos) return;
  std::size_t j = m + 1;
  while (j < out.size() && out[j] == U' ') ++j;
  // Nothing moves when the sign already touches what follows, or when the blanks end in something
  // other than a digit. Otherwise sign and last blank trade places, so the length stays that of
  // the template.
  if (j == m + 1 || j >= out.size() || !isDigitChar(out[j])) return;
  out[m] = U' ';
  out[j - 1] = U'-';
}

std::string transformNumber(const Value& v, const Picture& p) {
  const double x = v.num();
  const std::size_t n = p.mask.size();
  if (n == 0) {
    std::string s = STR(v);
    if (p.has('Z') && ROUND(x, v.numDecimals()) == 0) return std::string(s.size(), ' ');
    if (p.has('B')) {
      const std::size_t b = s.find_first_not_of(' ');
      // The leading blanks move to the end, so the text keeps its width.
      if (b != std::string::npos && b > 0) s = s.substr(b) + std::string(b, ' ');
    }
    return s;
  }

  // Layout of the template: digit positions before and after the first ".".
  const std::size_t point = p.mask.find(U'.');
  int whole = 0, decimals = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!isDigitPosition(p.mask[i])) continue;
    if (point != std::u32string::npos && i > point)
      ++decimals;
    else
      ++whole;
  }
  if (whole + decimals == 0) return p.templateText();

  // s gets one character per digit position plus one for the point, which lets the loop below walk
  // it in step with the template. "9,999.99" has 4 whole positions and 2 decimals, so STR gets
  // width 7 and the comma takes no part.
  std::string s;
  if (point == std::u32string::npos) {
    s = STR(x, whole, 0);
  } else if (decimals == 0) {
    s = STR(x, whole, 0) + ".";
  } else if (whole == 0) {
    // ".99": the number must be below 1 and shows without its leading zero.
    s = STR(x, decimals + 2, decimals);
    // With ".99", 0.5 comes as "0.50" and is cut to ".50". 0.996 rounds to "1.00", which has no
    // leading zero to drop and so becomes stars.
    if (s.size() >= 2 && s[0] == '0') s.erase(0, 1);
    else s = std::string(static_cast<std::size_t>(decimals) + 1, '*');
  } else {
    s = STR(x, whole + 1 + decimals, decimals);
  }
  if (s.find('*') != std::string::npos) return std::string(n, '*');
  // The test uses the rounded number: 0.004 under "99.99" is blank as well. Blanks cover the
  // literals too.
  if (p.has('Z') && ROUND(x, decimals) == 0) return std::string(n, ' ');

  std::u32string out;
  out.reserve(n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = p.mask[i];
    if (isDigitPosition(c)) {
      out += k < s.size() ? static_cast<char32_t>(s[k]) : U' ';
      ++k;
    } else if (i == point) {
      out += U'.';
      ++k;
    } else if (c == U',') {
      // The sign is no digit, so -123 under "9,999" gives "- 123" here, which closeUpSign turns
      // into " -123".
      out += (!out.empty() && isDigitChar(out.back())) ? U',' : U' ';
    } else {
      out += c;
    }
  }
  closeUpSign(out);
  if (p.has('B')) {
    const std::size_t b = out.find_first_not_of(U' ');
    if (b != std::u32string::npos && b > 0) out = out.substr(b) + std::u32string(b, U' ');
  }
  return encode(out);
}

std::string transformText(const std::string& text, const Picture& p) {
  const std::string value = p.upper() ? UPPER(text) : text;
  if (p.mask.empty()) return value;
  const std::u32string chars = decode(value);
  const bool insertLiterals = p.literalsInserted();
  std::u32string out;
  out.reserve(p.mask.size());
  std::size_t k = 0;
  for (char32_t c : p.mask) {
    if (isPlaceholder(c)) {
      char32_t ch = k < chars.size() ? chars[k] : U' ';
      ++k;
      // Letters outside ASCII need the case table behind UPPER; the ASCII ones are shifted
      // directly below.
      if (c == U'!' && ch >= 0x80) {
        std::string one;
        utf8::append(one, ch);
        out += decode(UPPER(one));
        continue;
      }
      if (c == U'!' && ch >= U'a' && ch <= U'z') ch -= 32;
      out += ch;
    } else {
      out += c;
      // "12345" under "99-99" gives "12-45", the 3 being covered; with "@R" k stays put and the
      // result is "12-34".
      if (!insertLiterals) ++k;  // the literal covers the character at its position
    }
  }
  return encode(out);
}

std::string transformLogical(bool b, const Picture& p) {
  if (p.mask.empty()) return b ? "T" : "F";
  std::u32string out;
  for (char32_t c : p.mask) {
    if (c == U'Y')
      out += b ? U'Y' : U'N';
    else if (isPlaceholder(c))
      out += b ? U'T' : U'F';
    else
      out += c;
  }
  return encode(out);
}

}  // namespace

std::string Picture::templateText() const { return encode(mask); }

bool isPlaceholder(char32_t c) {
  switch (c) {
    case U'9':
    case U'#':
    case U'X':
    case U'!':
    case U'A':
    case U'N':
    case U'L':
    case U'Y': return true;
    default: return false;
  }
}

Picture parsePicture(std::string_view picture) {
  Picture p;
  p.text = std::string(picture);
  std::string_view rest = picture;
  if (!rest.empty() && rest[0] == '@') {
    const std::size_t blank = rest.find(' ');
    // For "@R 99-99" blank is 2, so the function part is the one character "R". Without a blank
    // everything after "@" is function letters and the template stays empty.
    const std::string_view fn = rest.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
    for (char c : fn) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c >= '0' && c <= '9') continue;  // the width of "@S"
      if (p.functions.find(c) == std::string::npos) p.functions += c;
    }
    // Just one blank separates the parts; further blanks belong to the template as literals.
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  p.mask = decode(rest);
  return p;
}

std::string TRANSFORM(const Value& v, std::string_view picture) { return TRANSFORM(v, parsePicture(picture)); }

std::string TRANSFORM(const Value& v, const Picture& picture) {
  switch (v.kind()) {
    case Kind::Text: return transformText(v.text(), picture);
    case Kind::Number: return transformNumber(v, picture);
    case Kind::Date: return DTOC(v.date());
    case Kind::Logical: return transformLogical(v.logical(), picture);
    default: return {};
  }
}

std::u32string dateMask() {
  std::u32string mask;
  for (char c : dateFormat()) {
    // Setting bit 0x20 folds capitals to lower case for the comparison only; separators are copied
    // from c unchanged.
    const char l = static_cast<char>(c | 0x20);
    mask += (l == 'y' || l == 'm' || l == 'd') ? U'9' : static_cast<char32_t>(static_cast<unsigned char>(c));
  }
  return mask;
}

std::string numberMask(const Value& n) {
  // Padding blanks and a minus sign count as positions too, so the template is as wide as the text
  // STR gives.
  const std::string s = STR(n);
  const std::size_t point = s.rfind('.');
  if (point == std::string::npos) return std::string(s.size(), '9');
  return std::string(point, '9') + "." + std::string(s.size() - point - 1, '9');
}

std::string defaultPicture(const Value& v) {
  switch (v.kind()) {
    case Kind::Number: return numberMask(v);
    case Kind::Date: return "@D";
    case Kind::Logical: return "L";
    default: return {};
  }
}

std::string defaultPicture(char type, int width, int decimals) {
  switch (type) {
    case 'N':
    case 'n':
      // Without a width the shape is that of a zero: with 2 decimals, ten nines, a point and two
      // nines.
      if (width <= 0) return numberMask(Value::number(0, 0, decimals));
      // The point uses one position of the width. The lower bound of 0 keeps a width too small for
      // its decimals from becoming a huge count in the cast.
      if (decimals > 0)
        return std::string(static_cast<std::size_t>(std::max(width - decimals - 1, 0)), '9') + "." +
               std::string(static_cast<std::size_t>(decimals), '9');
      return std::string(static_cast<std::size_t>(width), '9');
    case 'D':
    case 'd': return "@D";
    case 'L':
    case 'l': return "L";
    default: return {};
  }
}

std::string widestShape(const Value& v, std::string_view picture) {
  std::u32string shown;
  if (v.kind() == Kind::Date || parsePicture(picture).date()) {
    shown = dateMask();
  } else if (v.kind() == Kind::Number) {
    shown = utf8::decodeAll(TRANSFORM(v, picture.empty() ? defaultPicture(v) : std::string(picture)));
  } else if (v.kind() == Kind::Text) {
    shown = utf8::decodeAll(v.text());
    while (!shown.empty() && shown.back() == U' ') shown.pop_back();
    const bool numberLike =
        std::all_of(shown.begin(), shown.end(), [](char32_t c) { return std::u32string_view(U"0123456789 .,:-/+").find(c) != std::u32string_view::npos; });
    // none_of also holds for an empty range, so a text of nothing but blanks ends here.
    if (!numberLike || std::none_of(shown.begin(), shown.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; }))
      return {};
  } else {
    return {};
  }
  // Points, commas, colons and slashes keep their own width: "1 250,00" becomes "00000,00". Stars
  // count as digits, so a number that does not fit still yields a full-width shape.
  for (char32_t& c : shown)
    if ((c >= U'0' && c <= U'9') || c == U' ' || c == U'*' || c == U'-' || c == U'+') c = U'0';
  return utf8::encodeAll(shown);
}

}  // namespace platform
