#include "platform/db/keyexpr.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "platform/core/eval.h"
#include "platform/db/dbf.h"
#include "platform/db/ntx.h"
#include "platform/db/workarea.h"
#include "platform/db/workspace.h"
#include "platform/sys/stepcode.h"
#include "platform/text/cp852.h"
#include "platform/text/numbers.h"
#include "platform/text/strings.h"
#include "platform/text/utf8.h"
#include "platform/time/dates.h"

namespace platform::db {

// The dates' texts a DTOC() term keeps (Term::dateTexts): one for each day of a month.
constexpr std::size_t kDateTexts = 32;

namespace {

// What a text field's byte becomes in a key: the field is read as text and the key written
// back in CP852, one byte per character, so each byte maps on its own.
struct ByteMap {
  std::array<char, 256> to{};
  bool identity = true;
  ByteMap() {
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      const std::string back = cp852::encodeLossy(cp852::decode(std::string_view(&c, 1)));
      to[static_cast<std::size_t>(b)] = back.size() == 1 ? back[0] : '?';
      if (back.size() != 1 || back[0] != c) identity = false;
    }
  }
};

const ByteMap& byteMap() {
  static const ByteMap map;
  return map;
}

// A text result in key bytes: CP852, as encodeKey writes the whole value.
void appendText(std::string& out, std::string_view utf8) {
  if (utf8::isAscii(utf8)) out += utf8;
  else out += cp852::encodeLossy(utf8);
}

enum class Tok { Ident, Int, Arrow, LParen, RParen, Comma, String, Other };
struct Token {
  Tok kind;
  std::string_view text;
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool identStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of one term, as far as the shapes below need them; anything else is Other.
std::vector<Token> tokens(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (blank(c)) {
      ++i;
      continue;
    }
    const std::size_t b = i;
    if (identStart(c)) {
      while (i < s.size() && identChar(s[i])) ++i;
      out.push_back({Tok::Ident, s.substr(b, i - b)});
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      // "1.5", "1." or "1.AND." are no plain whole number.
      const bool whole = i >= s.size() || s[i] != '.';
      out.push_back({whole ? Tok::Int : Tok::Other, s.substr(b, i - b)});
    } else if (c == '"' || c == '\'') {
      const std::size_t e = s.find(c, i + 1);
      i = e == std::string_view::npos ? s.size() : e + 1;
      out.push_back({Tok::String, s.substr(b, i - b)});
    } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '>') {
      i += 2;
      out.push_back({Tok::Arrow, s.substr(b, 2)});
    } else {
      ++i;
      const Tok k = c == '(' ? Tok::LParen : c == ')' ? Tok::RParen : c == ',' ? Tok::Comma : Tok::Other;
      out.push_back({k, s.substr(b, 1)});
    }
  }
  return out;
}

// The parenthesis at index open closes at the last token and nowhere before.
bool closesAtEnd(const std::vector<Token>& t, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (t[i].kind == Tok::LParen) ++depth;
    else if (t[i].kind == Tok::RParen && --depth == 0) return i + 1 == t.size();
  }
  return false;
}

// A term that binds tighter than "+" whatever follows it: a name, alias->name, a text, a
// call or a parenthesised expression. Only such terms may be evaluated on their own.
bool primary(const std::vector<Token>& t) {
  if (t.size() == 1) return t[0].kind == Tok::Ident || t[0].kind == Tok::String;
  if (t.size() == 3 && t[0].kind == Tok::Ident && t[1].kind == Tok::Arrow && t[2].kind == Tok::Ident) return true;
  if (t.size() >= 3 && t[0].kind == Tok::Ident && t[1].kind == Tok::LParen) return closesAtEnd(t, 1);
  if (t.size() >= 2 && t[0].kind == Tok::LParen) return closesAtEnd(t, 0);
  return false;
}

// The terms joined by "+" outside parentheses and texts; empty when the text cannot be
// cut so (an unbalanced parenthesis or an open text).
std::vector<std::string_view> splitTerms(std::string_view s) {
  std::vector<std::string_view> out;
  int depth = 0;
  std::size_t from = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const std::size_t e = s.find(c, i + 1);
      if (e == std::string_view::npos) return {};
      i = e;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return {};
    } else if (c == '+' && depth == 0) {
      out.push_back(s.substr(from, i - from));
      from = i + 1;
    }
  }
  if (depth != 0) return {};
  out.push_back(s.substr(from));
  return out;
}

int fieldIndexOf(const DbfFile& dbf, std::string_view name) {
  // The first field of the name, as the evaluator finds it; one of a type this engine
  // cannot read stays with the evaluator.
  const auto& fs = dbf.fields();
  for (std::size_t i = 0; i < fs.size(); ++i)
    if (sameName(fs[i].name, name)) return fs[i].supported ? static_cast<int>(i) : -1;
  return -1;
}

char fieldType(const DbfFile& dbf, int index) {
  return index < 0 ? '\0' : dbf.fields()[static_cast<std::size_t>(index)].type;
}

struct RecordKeyFunction {
  std::string name;
  std::vector<std::string> fields;
  RecordKeyFn fn = nullptr;
};

std::vector<RecordKeyFunction>& recordKeyFunctions() {
  static std::vector<RecordKeyFunction> all;
  return all;
}

// A call of a registered record key function without arguments on a table that holds all
// its fields: the function and their indexes.
bool recordKeyCall(const std::vector<Token>& t, const DbfFile& dbf, RecordKeyFn& fn, std::vector<int>& fields) {
  if (t.size() != 3 || t[0].kind != Tok::Ident || t[1].kind != Tok::LParen || t[2].kind != Tok::RParen) return false;
  for (const RecordKeyFunction& f : recordKeyFunctions()) {
    if (!sameName(f.name, t[0].text)) continue;
    fields.clear();
    for (const std::string& name : f.fields) {
      const int index = fieldIndexOf(dbf, name);
      if (index < 0) return false;
      fields.push_back(index);
    }
    fn = f.fn;
    return fn != nullptr;
  }
  return false;
}

// A small whole number as an argument literal (STR's length and decimals).
bool smallInt(const Token& t, int& out) {
  if (t.kind != Tok::Int || t.text.size() > 3) return false;
  out = 0;
  for (char c : t.text) out = out * 10 + (c - '0');
  return true;
}

// STR() in the number field's own width and decimals, few enough digits that the number
// read from the bytes prints them again.
bool strOfField(const FieldInfo& f, int len, int dec) {
  return f.supported && f.type == 'N' && f.len == len && f.dec == dec && f.len <= 15;
}

}  // namespace

void registerRecordKeyFunction(std::string_view name, std::vector<std::string> fields, RecordKeyFn fn) {
  auto& all = recordKeyFunctions();
  for (RecordKeyFunction& f : all)
    if (sameName(f.name, name)) {
      f.fields = std::move(fields);
      f.fn = fn;
      return;
    }
  all.push_back({std::string(name), std::move(fields), fn});
}

std::unique_ptr<FastKey> FastKey::make(std::string_view keyText, const DbfFile& dbf, std::string_view alias) {
  // Macros, arrays and blocks change what the text means; such keys stay with the evaluator.
  if (keyText.find_first_of("&[]{}") != std::string_view::npos) return nullptr;
  std::vector<std::string_view> parts = splitTerms(keyText);
  if (parts.empty()) return nullptr;
  auto key = std::unique_ptr<FastKey>(new FastKey());
  bool read = false;
  for (std::string_view part : parts) {
    const std::vector<Token> t = tokens(part);
    if (!primary(t)) return nullptr;
    Term term;
    // A field of this table: a bare name, FIELD->name or this area's alias->name (M-> and
    // MEMVAR-> name memvars whatever the area is called).
    int field = -1;
    if (t.size() == 1 && t[0].kind == Tok::Ident) {
      field = fieldIndexOf(dbf, t[0].text);
    } else if (t.size() == 3 && t[1].kind == Tok::Arrow && !sameName(t[0].text, "M") &&
               !sameName(t[0].text, "MEMVAR") &&
               (sameName(t[0].text, "FIELD") || sameName(t[0].text, "_FIELD") || sameName(t[0].text, alias))) {
      field = fieldIndexOf(dbf, t[2].text);
    }
    const char type = fieldType(dbf, field);
    if (type == 'C') {
      term.kind = Kind::Text;
    } else if (type == 'N' || type == 'D' || type == 'L') {
      term.kind = Kind::Value;
    } else if (t.size() == 4 && t[0].kind == Tok::Ident && t[2].kind == Tok::Ident) {
      field = fieldIndexOf(dbf, t[2].text);
      const char arg = fieldType(dbf, field);
      if (arg == 'D' && sameName(t[0].text, "DTOS")) term.kind = Kind::Dtos;
      else if (arg == 'D' && sameName(t[0].text, "DTOC")) term.kind = Kind::Dtoc;
      else if (arg == 'C' && sameName(t[0].text, "UPPER")) term.kind = Kind::Upper;
    } else if ((t.size() == 6 || t.size() == 8) && t[0].kind == Tok::Ident && sameName(t[0].text, "STR") &&
               t[2].kind == Tok::Ident && t[3].kind == Tok::Comma && smallInt(t[4], term.len) &&
               (t.size() == 6 || (t[5].kind == Tok::Comma && smallInt(t[6], term.dec)))) {
      field = fieldIndexOf(dbf, t[2].text);
      if (fieldType(dbf, field) == 'N') term.kind = Kind::Str;
    }
    if (term.kind == Kind::Eval && recordKeyCall(t, dbf, term.fn, term.fields)) {
      term.kind = Kind::Record;
      read = true;
    } else if (term.kind == Kind::Eval) {
      try {
        term.block = toBlock(compileCondition(part));
      } catch (...) {
        return nullptr;
      }
    } else {
      term.field = field;
      read = true;
    }
    key->terms_.push_back(std::move(term));
  }
  // A number, date or logical field joined to other terms is an error (or date arithmetic)
  // that only the evaluator reports.
  for (const Term& term : key->terms_)
    if (term.kind == Kind::Value && key->terms_.size() > 1) return nullptr;
  if (!read) return nullptr;
  key->fieldsOnly_ = std::none_of(key->terms_.begin(), key->terms_.end(), [](const Term& t) { return t.kind == Kind::Eval; });
  key->identity_ = byteMap().identity;
  for (Term& term : key->terms_) {
    if (term.field < 0) continue;
    const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(term.field)];
    term.offset = static_cast<int>(f.offset);
    term.width = f.len;
    term.fieldDec = f.dec;
    term.type = f.type;
    term.usable = f.supported && (term.kind != Kind::Str || strOfField(f, term.len, term.dec));
    if (term.kind == Kind::Dtoc) term.dateTexts = std::make_unique<DateText[]>(kDateTexts);
  }
  if (key->fieldsOnly_) {
    std::vector<Range> ranges;
    auto add = [&](int index) {
      const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(index)];
      key->fieldMask_ |= fieldBit(index);
      ranges.push_back({static_cast<std::uint32_t>(f.offset), static_cast<std::uint32_t>(f.len)});
    };
    for (const Term& term : key->terms_) {
      if (term.kind == Kind::Record) std::for_each(term.fields.begin(), term.fields.end(), add);
      else add(term.field);
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.offset < b.offset; });
    for (const Range& r : ranges) {
      if (!key->ranges_.empty() && r.offset <= key->ranges_.back().offset + key->ranges_.back().len) {
        Range& last = key->ranges_.back();
        last.len = std::max(last.len, r.offset + r.len - last.offset);
      } else {
        key->ranges_.push_back(r);
      }
    }
  }
  if (key->identity_ && std::all_of(key->terms_.begin(), key->terms_.end(),
                                    [](const Term& t) { return t.kind == Kind::Text && t.usable; })) {
    for (const Term& term : key->terms_) {
      const Range r{static_cast<std::uint32_t>(term.offset), static_cast<std::uint32_t>(term.width)};
      if (!key->textRuns_.empty() && key->textRuns_.back().offset + key->textRuns_.back().len == r.offset)
        key->textRuns_.back().len += r.len;
      else
        key->textRuns_.push_back(r);
    }
  }
  key->writable_ = std::all_of(key->terms_.begin(), key->terms_.end(), [&](const Term& t) {
    return t.kind == Kind::Text || t.kind == Kind::Dtos || t.kind == Kind::Dtoc || t.kind == Kind::Record || (t.kind == Kind::Value && fieldType(dbf, t.field) != 'L') ||
           (t.kind == Kind::Str && strOfField(dbf.fields()[static_cast<std::size_t>(t.field)], t.len, t.dec));
  });
  return key;
}

namespace {

// A date field as the table reads it, without a value on the way: the keys of day lines
// take it for every changed line.
Date dateField(const DbfFile& dbf, const char* rec, int index) {
  const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(index)];
  if (!f.supported || f.type != 'D') return dbf.getField(rec, index).date();
  const std::string_view b(rec + f.offset, static_cast<std::size_t>(f.len));
  if (b.find_first_not_of(std::string_view(" \0", 2)) == std::string_view::npos) return Date();
  const Date d = STOD(b);
  // Bytes that give no day are read by value, which tells a day that is none as damage.
  return d.isEmpty() ? dbf.getField(rec, index).date() : d;
}

}  // namespace

std::optional<std::string> FastKey::eval(WorkArea& area, const DbfFile& dbf, const char* rec, int keySize,
                                         int keyDecimals) const {
  std::string out;
  out.reserve(static_cast<std::size_t>(keySize));
  for (const Term& term : terms_) {
    switch (term.kind) {
      case Kind::Text: {
        const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(term.field)];
        const char* p = rec + f.offset;
        const ByteMap& map = byteMap();
        if (map.identity) {
          out.append(p, static_cast<std::size_t>(f.len));
        } else {
          for (int i = 0; i < f.len; ++i) out += map.to[static_cast<unsigned char>(p[i])];
        }
        break;
      }
      case Kind::Upper: {
        const FieldInfo& f = dbf.fields()[static_cast<std::size_t>(term.field)];
        out += cp852::encodeLossy(UPPER(cp852::decode(std::string_view(rec + f.offset, static_cast<std::size_t>(f.len)))));
        break;
      }
      case Kind::Dtos: appendText(out, DTOS(dateField(dbf, rec, term.field))); break;
      case Kind::Dtoc: appendText(out, DTOC(dateField(dbf, rec, term.field))); break;
      case Kind::Str: appendText(out, STR(dbf.getField(rec, term.field).num(), term.len, term.dec)); break;
      case Kind::Value: return encodeKey(dbf.getField(rec, term.field), keySize, keyDecimals);
      case Kind::Record: {
        const std::string_view s = term.fn(dbf, rec, term.fields.data());
        if (!utf8::isAscii(s) && !utf8::isValid(s)) return std::nullopt;
        appendText(out, s);
        break;
      }
      case Kind::Eval: {
        const Value v = area.evalHere(term.block);
        if (!v.isText()) return std::nullopt;
        const std::string& s = v.text();
        // Invalid UTF-8 could join with the next term's bytes into other characters.
        if (!utf8::isAscii(s) && !utf8::isValid(s)) return std::nullopt;
        appendText(out, s);
        break;
      }
    }
  }
  out.resize(static_cast<std::size_t>(keySize), ' ');
  return out;
}

namespace {

// A date field's bytes as they are the date's key: blank, or a valid date in years where
// the key's calendar and the date's agree. False for anything else.
bool plainDate(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  constexpr std::uint64_t kEach = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  if (p[0] == ' ') return x == kEach * ' ';
  // The eight bytes as one word: a byte below '0' borrows through its high bit, one above
  // '9' carries into it (a byte with the high bit set is neither).
  if (((x - kEach * '0') & ~x & kHigh) != 0 || ((x + kEach * (127 - '9')) | x) & kHigh) return false;
  const auto digit = [p](int k) { return p[k] - '0'; };
  const int y = digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3);
  const int m = digit(4) * 10 + digit(5), d = digit(6) * 10 + digit(7);
  return y >= 1600 && m >= 1 && m <= 12 && d >= 1 && (d <= 28 || d <= daysInMonth(y, m));
}

// A number field's key written from its bytes: blanks, then digits, with the decimal point
// where the field's decimals put it (a blank field without decimals reads as 0);
// non-negative, and small enough (11 significant digits) that the key's rounding keeps
// every digit. Its key is the same text zero-filled.
PLATFORM_STEP_CODE bool plainNumber(const char* p, int len, int dec, char* out) {
  int i = 0;
  while (i < len && p[i] == ' ') ++i;
  const int point = dec > 0 ? len - dec - 1 : len;
  if (i > point || (dec > 0 && p[point] != '.')) return false;
  int significant = 0;
  for (int k = i; k < len; ++k) {
    if (k == point) continue;
    if (p[k] < '0' || p[k] > '9') return false;
    if (significant > 0 || p[k] != '0') ++significant;
  }
  if (significant > 11) return false;
  for (int k = 0; k < len; ++k) out[k] = p[k] == ' ' ? '0' : p[k];
  return true;
}

// A number field's bytes as STR() in its own width and decimals prints them: blanks, then
// digits without a leading zero (a lone zero before the point apart), the decimal point
// where the field's decimals put it; non-negative. Blank fields and other shapes read
// otherwise and are refused.
PLATFORM_CHARGE_CODE bool printedNumber(const char* p, int len, int dec) {
  int i = 0;
  while (i < len && p[i] == ' ') ++i;
  const int point = dec > 0 ? len - dec - 1 : len;
  if (i >= point || (p[i] == '0' && i + 1 < point) || (dec > 0 && p[point] != '.')) return false;
  for (int k = i; k < len; ++k)
    if (k != point && (p[k] < '0' || p[k] > '9')) return false;
  return true;
}

}  // namespace

// A date's text kept for a DTOC() term: false (nothing kept) where the bytes are no plain
// date. Out of line, so that the terms' writes stay inlined where they are.
namespace {
[[gnu::noinline]] bool writeDateText(FastKey::DateText& t, const char* p, std::uint64_t digits, std::uint32_t shape) {
  if (!plainDate(p)) return false;
  t.n = static_cast<std::uint8_t>(std::min(DTOCofDigits(p, t.text), sizeof t.text));
  t.digits = digits;
  t.shape = shape;
  return true;
}
}  // namespace

// One term of writeFields at out, room bytes at most: the bytes written in n; false where
// writeFields refuses.
inline bool FastKey::writeTerm(const Term& term, const DbfFile& dbf, const char* rec, int keySize, int keyDecimals,
                               char* out, std::size_t room, std::size_t& n) const {
  if (term.kind == Kind::Record) {
    // The function's text as the terms one by one join it; any but plain ASCII is left
    // to that way's checks. It reads its own fields (field is -1), all of them supported.
    const std::string_view text = term.fn(dbf, rec, term.fields.data());
    if (!utf8::isAscii(text)) return false;
    n = std::min(text.size(), room);
    copyShort(out, text.data(), n);
    return true;
  }
  if (!term.usable) return false;
  const char* p = rec + term.offset;
  const std::size_t len = static_cast<std::size_t>(term.width);
  switch (term.kind) {
    case Kind::Text: {
      n = std::min(len, room);
      if (identity_) {
        copyShort(out, p, n);
      } else {
        const ByteMap& map = byteMap();
        for (std::size_t i = 0; i < n; ++i) out[i] = map.to[static_cast<unsigned char>(p[i])];
      }
      return true;
    }
    case Kind::Dtos:
      if (!plainDate(p)) return false;
      n = std::min<std::size_t>(8, room);
      copyShort(out, p, n);
      return true;
    case Kind::Dtoc: {
      // The texts kept are of dates plainDate let through, written in the shape now in
      // force: the same eight bytes are valid and give the same text again.
      std::uint64_t digits;
      std::memcpy(&digits, p, 8);
      const std::uint32_t shape = dateTextShape();
      DateText& t = term.dateTexts[static_cast<std::size_t>((p[6] & 3) * 10 + (p[7] & 15)) % kDateTexts];
      if ((t.shape != shape || t.digits != digits) && !writeDateText(t, p, digits, shape)) return false;
      n = std::min<std::size_t>(t.n, room);
      copyShort(out, t.text, n);
      return true;
    }
    case Kind::Str:
      if (!printedNumber(p, term.width, term.fieldDec)) return false;
      n = std::min(len, room);
      copyShort(out, p, n);
      return true;
    case Kind::Value:  // the whole key (the only term, at the key's start)
      if (term.type == 'D') {
        if (!plainDate(p) || keySize < 8) return false;
        std::memcpy(out, p, 8);
        n = 8;
      } else if (term.type == 'N') {
        if (term.width != keySize || term.fieldDec != keyDecimals || !plainNumber(p, term.width, term.fieldDec, out)) return false;
        n = static_cast<std::size_t>(keySize);
      } else {
        return false;
      }
      return true;
    default: return false;
  }
}

inline void FastKey::writeTextRuns(const char* a, const char* b, std::size_t size, char* outA, char* outB) const {
  // Text cut where the key ends, as the terms one by one cut it: both keys alike in where
  // each run goes.
  std::size_t at = 0;
  for (const Range& r : textRuns_) {
    if (at >= size) break;
    const std::size_t n = std::min<std::size_t>(r.len, size - at);
    copyShort(outA + at, a + r.offset, n);
    if (b) copyShort(outB + at, b + r.offset, n);
    at += n;
  }
  if (at < size) {
    std::memset(outA + at, ' ', size - at);
    if (b) std::memset(outB + at, ' ', size - at);
  }
}

PLATFORM_STEP_CODE bool FastKey::writeFields(const DbfFile& dbf, const char* rec, int keySize, int keyDecimals, char* out) const {
  if (!fieldsOnly_) return false;
  const std::size_t size = static_cast<std::size_t>(keySize);
  if (!textRuns_.empty()) {
    writeTextRuns(rec, nullptr, size, out, nullptr);
    return true;
  }
  std::size_t at = 0;
  for (const Term& term : terms_) {
    std::size_t n = 0;
    if (!writeTerm(term, dbf, rec, keySize, keyDecimals, out + at, size - at, n)) return false;
    at += n;
  }
  if (at < size) std::memset(out + at, ' ', size - at);
  return true;
}

[[gnu::always_inline]] inline bool FastKey::writeChange(const DbfFile& dbf, const char* a, const char* b, int keySize,
                                                        int keyDecimals, char* outA, char* outB) const {
  if (!fieldsOnly_) return false;
  const std::size_t size = static_cast<std::size_t>(keySize);
  if (!textRuns_.empty()) {
    writeTextRuns(a, b, size, outA, outB);
    return true;
  }
  std::size_t atA = 0, atB = 0;
  for (const Term& term : terms_) {
    if (term.kind == Kind::Text && identity_ && term.usable) {
      // A text field's bytes are its key's: copied for each key straight from its record,
      // which costs what comparing them first would.
      const std::size_t len = static_cast<std::size_t>(term.width);
      const std::size_t n = std::min(len, size - atA), m = std::min(len, size - atB);
      copyShort(outA + atA, a + term.offset, n);
      copyShort(outB + atB, b + term.offset, m);
      atA += n;
      atB += m;
      continue;
    }
    std::size_t n = 0;
    if (!writeTerm(term, dbf, a, keySize, keyDecimals, outA + atA, size - atA, n)) return false;
    // A term reads only its fields: the same bytes there, the same text. (A record key
    // function is called again without that compare: a change that reaches its key has
    // mostly changed the function's fields too, and comparing them costs about the call.)
    const bool same = term.kind != Kind::Record &&
                      sameBytes(a + term.offset, b + term.offset, static_cast<std::size_t>(term.width));
    // (Copied unless the record as it is has more room left for a text cut short in a.)
    std::size_t m = n;
    if (same && (atB >= atA || n < size - atA)) {
      m = std::min(n, size - atB);
      copyShort(outB + atB, outA + atA, m);
    } else if (!writeTerm(term, dbf, b, keySize, keyDecimals, outB + atB, size - atB, m)) {
      return false;
    }
    atA += n;
    atB += m;
  }
  if (atA < size) std::memset(outA + atA, ' ', size - atA);
  if (atB < size) std::memset(outB + atB, ' ', size - atB);
  return true;
}

// (Both in one call each: the body is inlined into either.)
bool FastKey::writeFieldsOfChange(const DbfFile& dbf, const char* a, const char* b, int keySize, int keyDecimals,
                                  char* outA, char* outB) const {
  return writeChange(dbf, a, b, keySize, keyDecimals, outA, outB);
}

PLATFORM_CHARGE_CODE bool FastKey::writeMoveKeys(const NtxFile::MoveKeys& k, char* from, char* to, std::size_t size) {
  return k.key->writeChange(*k.dbf, k.before, k.after, static_cast<int>(size), k.decimals, from, to);
}

bool FastKey::sameFields(const DbfFile&, const char* a, const char* b) const {
  if (!fieldsOnly_) return false;
  for (const Range& r : ranges_)
    if (!sameBytes(a + r.offset, b + r.offset, r.len)) return false;
  return true;
}

}  // namespace platform::db
