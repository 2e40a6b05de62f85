/*
 * Turns FIELD and ROW lines into column definitions and rows of strings, giving up with
 * DataTextError at the first line that does not fit. parseTableText takes numbered lines from
 * splitLines, cuts each at its bars, and sends FIELD lines through parseField and the cells of ROW
 * lines through checkValue. Cells stay text: writeTable converts them later with std::stod and
 * std::stoi, so a number or date of the wrong form has to be stopped here. The fields must be
 * complete before the first row, because each row is checked against them by position.
 */
#include "app/datadict/tabletext.h"

#include <charconv>
#include <set>

#include "app/datadict/catalogue.h"
#include "app/datadict/textlines.h"

namespace dorvanw::datadict {

namespace {

// The result holds at least one part, even for an empty line, so the caller may read parts[0]
// unasked. Empty cells are kept: "ROW|a||b" gives "ROW", "a", "", "b". A bar cannot be part of a
// value, as there is no escape for it. The parts are views into s.
std::vector<std::string_view> splitBars(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t bar = s.find('|');
    parts.push_back(trimBlanks(s.substr(0, bar)));
    if (bar == std::string_view::npos) return parts;
    s.remove_prefix(bar + 1);
  }
}

bool toInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars stops at the first character it cannot use, so the end is compared too: "12x" would
  // otherwise pass as 12. A minus sign is accepted; parseField's ranges refuse negative values.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Characters, not bytes: stored text is single-byte on disk.
std::size_t charCount(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "é" is two bytes
    // but counts as 1.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

FieldDef parseField(const std::vector<std::string_view>& p, const std::string& source, int line) {
  if (p.size() != 5) throw DataTextError(source, line, "a mezősor nem FIELD|név|típus|hossz|tizedes alakú");
  FieldDef f;
  f.name = std::string(p[1]);
  if (f.name.empty() || f.name.size() > 10)
    throw DataTextError(source, line, "a mezőnév 1-10 karakter hosszú lehet");
  for (char c : f.name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      throw DataTextError(source, line, "a(z) \"" + f.name + "\" mezőnév csak A-Z, 0-9 és \"_\" karakterekből állhat");
  }
  if (p[2].size() != 1 || std::string_view("CNDLM").find(p[2][0]) == std::string_view::npos)
    throw DataTextError(source, line, "a mező típusa csak C, N, D, L vagy M lehet");
  f.type = p[2][0];
  if (!toInt(p[3], f.len) || !toInt(p[4], f.dec))
    throw DataTextError(source, line, "a hossz és a tizedesek száma csak egész szám lehet");
  bool ok = true;
  switch (f.type) {
    case 'C': ok = f.len >= 1 && f.len <= 254 && f.dec == 0; break;
    // With decimals, two places are kept for the point and one whole digit: length 5 allows at
    // most 3 decimals (9.999). The test for 0 comes first, since length 1 would otherwise fail
    // against -1.
    case 'N': ok = f.len >= 1 && f.len <= 19 && f.dec >= 0 && (f.dec == 0 || f.dec <= f.len - 2); break;
    case 'D': ok = f.len == 8 && f.dec == 0; break;
    case 'L': ok = f.len == 1 && f.dec == 0; break;
    case 'M': ok = f.len == 10 && f.dec == 0; break;
  }
  if (!ok) throw DataTextError(source, line, "a(z) " + f.name + " mező hossza vagy tizedesei a típusához nem illenek");
  return f;
}

void checkValue(const FieldDef& f, std::string_view v, const std::string& source, int line) {
  const std::string where = "a(z) " + f.name + " mező értéke";
  switch (f.type) {
    case 'C':
      if (charCount(v) > static_cast<std::size_t>(f.len))
        throw DataTextError(source, line, where + " " + std::to_string(f.len) + " karakternél hosszabb");
      break;
    case 'N': {
      if (v.empty()) break;
      std::string_view digits = v;
      if (digits.front() == '-') digits.remove_prefix(1);
      const std::size_t dot = digits.find('.');
      const std::string_view whole = digits.substr(0, dot);
      const std::string_view frac = dot == std::string_view::npos ? "" : digits.substr(dot + 1);
      // "-" and "." alone hold no digit and are refused, while "5." and ".5" pass.
      bool ok = !(whole.empty() && frac.empty());
      for (char c : whole) ok = ok && c >= '0' && c <= '9';
      for (char c : frac) ok = ok && c >= '0' && c <= '9';
      ok = ok && frac.size() <= static_cast<std::size_t>(f.dec);
      // The stored form holds the sign, the whole digits, the point and f.dec decimals.
      const int width = static_cast<int>((v.front() == '-' ? 1 : 0) + std::max<std::size_t>(whole.size(), 1)) +
                        (f.dec > 0 ? 1 + f.dec : 0);
      // Width counts all f.dec decimals, however few are written: "-12.5" with 2 decimals needs 1
      // + 2 + 1 + 2 = 6 places, so length 5 refuses it. An empty whole part counts as one digit.
      ok = ok && width <= f.len;
      if (!ok) throw DataTextError(source, line, where + " nem a mezőbe férő szám");
      break;
    }
    case 'L':
      if (!(v.empty() || v == "T" || v == "F"))
        throw DataTextError(source, line, where + " csak T, F vagy üres lehet");
      break;
    case 'D': {
      bool ok = v.empty() || v.size() == 8;
      for (char c : v) ok = ok && c >= '0' && c <= '9';
      if (!ok) throw DataTextError(source, line, where + " csak ééééhhnn alakú dátum vagy üres lehet");
      break;
    }
    default:
      break;
  }
}

}  // namespace

TableText parseTableText(std::string_view text, const std::string& source) {
  TableText t;
  std::set<std::string> names;
  for (const TextLine& tl : splitLines(text)) {
    const std::string_view body = trimBlanks(tl.text);
    if (body.empty() || body.front() == '#') continue;
    // Comes before the cells are measured, because charCount relies on valid UTF-8. Comment lines
    // have been skipped by now and are not checked.
    checkCharacters(source, tl.number, tl.text);
    const auto parts = splitBars(tl.text);
    if (parts[0] == "FIELD") {
      if (!t.rows.empty())
        throw DataTextError(source, tl.number, "FIELD sor áll egy ROW sor után (a mezők a sorok előtt állnak)");
      FieldDef f = parseField(parts, source, tl.number);
      if (!names.insert(f.name).second)
        throw DataTextError(source, tl.number, "a(z) " + f.name + " mező már szerepel egy korábbi sorban");
      t.fields.push_back(std::move(f));
    } else if (parts[0] == "ROW") {
      if (t.fields.empty()) throw DataTextError(source, tl.number, "ROW sor áll az első FIELD sor előtt");
      // The word ROW is a part as well, so three fields need four parts. This also keeps parts[i +
      // 1] below within range.
      if (parts.size() != t.fields.size() + 1)
        throw DataTextError(source, tl.number,
                            std::to_string(t.fields.size()) + " érték helyett " + std::to_string(parts.size() - 1) +
                                " áll a sorban");
      std::vector<std::string> row;
      for (std::size_t i = 0; i < t.fields.size(); ++i) {
        checkValue(t.fields[i], parts[i + 1], source, tl.number);
        // Copied, since the parts only point into text, which may be gone once the result is used.
        row.emplace_back(parts[i + 1]);
      }
      t.rows.push_back(std::move(row));
    } else {
      throw DataTextError(source, tl.number, "a sor nem FIELD vagy ROW szóval kezdődik");
    }
  }
  if (t.fields.empty()) throw DataTextError(source, 0, "nincs benne egyetlen FIELD sor sem");
  return t;
}

TableText readTableText(const std::string& path) { return parseTableText(readTextFile(path), path); }

}  // namespace dorvanw::datadict
