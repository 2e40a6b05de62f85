/*
 * Turns catalogue text into checked rows and picks from them the index list of one table.
 * parseCatalogue tests each line before storing its row, and the first fault throws, so a caller
 * gets the whole catalogue or nothing. readCatalogue puts a file read in front of it, with the
 * path as the source named in messages. tableOrders relies on row names being upper case and
 * trimmed, as the parser leaves them.
 */
#include "app/datadict/catalogue.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "app/datadict/textlines.h"

namespace dorvanw::datadict {

namespace {

// Plain range tests keep the answer independent of the locale; lower case and accented letters are
// refused.
bool isNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Table and index names become file names and catalogue keys: upper case letters, digits
// and "_" only, so that the stored name, the sought name and the file agree.
void checkName(const std::string& source, int line, const std::string& what,
               const std::string& name) {
  // An empty name passes both tests; parseCatalogue refuses an empty table name itself and accepts
  // an empty index name.
  if (name.size() > kMaxNameLen)
    throw DataTextError(source, line, "a(z) \"" + name + "\" " + what + " 8 karakternél hosszabb");
  for (char c : name) {
    if (!isNameChar(c))
      throw DataTextError(source, line,
                          "a(z) \"" + name + "\" " + what + " csak A-Z, 0-9 és \"_\" karakterekből állhat");
  }
}

std::string padded(const std::string& s) {
  std::string p = s;
  if (p.size() < kMaxNameLen) p.append(kMaxNameLen - p.size(), ' ');
  return p;
}

std::string upperTrimmed(std::string_view s) {
  std::string out(trimBlanks(s));
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

// A line of 0 or less leaves the line number out of what(), which suits a fault of the whole text.
DataTextError::DataTextError(const std::string& source, int line, const std::string& what)
    : std::runtime_error(line > 0 ? source + ", " + std::to_string(line) + ". sor: " + what
                                  : source + ": " + what),
      line_(line),
      source_(source),
      reason_(what) {}

std::vector<CatalogueRow> parseCatalogue(std::string_view text, const std::string& source) {
  std::vector<CatalogueRow> rows;
  std::map<std::pair<std::string, std::string>, int> seen;  // (table, index) -> line
  std::map<std::string, std::size_t> indexCount;

  for (const TextLine& tl : splitLines(text)) {
    const std::string_view body = trimBlanks(tl.text);
    if (body.empty() || body.front() == '#') continue;
    checkCharacters(source, tl.number, tl.text);

    const std::size_t bar1 = tl.text.find('|');
    const std::size_t bar2 =
        bar1 == std::string_view::npos ? std::string_view::npos : tl.text.find('|', bar1 + 1);
    // bar2 is npos with no bar as well as with one, so this single test covers both.
    if (bar2 == std::string_view::npos)
      throw DataTextError(source, tl.number, "a sor nem TÁBLA|INDEX|KULCS alakú (két \"|\" jel kell benne)");

    CatalogueRow row;
    row.table = std::string(trimBlanks(tl.text.substr(0, bar1)));
    row.index = std::string(trimBlanks(tl.text.substr(bar1 + 1, bar2 - bar1 - 1)));
    // The key is the whole rest of the line, so a further "|" stays part of it.
    row.key = std::string(trimBlanks(tl.text.substr(bar2 + 1)));
    row.line = tl.number;

    if (row.table.empty()) throw DataTextError(source, tl.number, "hiányzik a tábla neve");
    checkName(source, tl.number, "táblanév", row.table);
    checkName(source, tl.number, "indexnév", row.index);
    if (row.key.size() > kMaxKeyLen)
      throw DataTextError(source, tl.number, "a kulcs 250 karakternél hosszabb");
    if (row.index.empty() != row.key.empty())
      throw DataTextError(source, tl.number,
                          row.index.empty() ? "kulcs áll a sorban indexnév nélkül"
                                            : "a(z) " + row.index + " indexnek nincs kulcsa");

    // emplace leaves an earlier entry in place, so on a duplicate it->second is the line of the
    // first one. A row without an index counts as the pair (table, empty) and may stand once
    // beside the table's indexed rows.
    const auto [it, fresh] = seen.emplace(std::make_pair(row.table, row.index), tl.number);
    if (!fresh)
      throw DataTextError(source, tl.number,
                          "a(z) " + row.table + "|" + row.index + " már szerepel a(z) " +
                              std::to_string(it->second) + ". sorban");
    // The count starts at 0 and rises before the test: the 15th index passes, the 16th throws.
    if (!row.index.empty() && ++indexCount[row.table] > kMaxIndexesPerTable)
      throw DataTextError(source, tl.number, "a(z) " + row.table + " táblának 15-nél több indexfájlja lenne");

    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<CatalogueRow> readCatalogue(const std::string& path) {
  return parseCatalogue(readTextFile(path), path);
}

std::vector<CatalogueRow> tableOrders(const std::vector<CatalogueRow>& rows,
                                      std::string_view table) {
  const std::string name = upperTrimmed(table);
  std::vector<CatalogueRow> out;
  for (const auto& r : rows) {
    if (r.table == name && !r.index.empty()) out.push_back(r);
  }
  // The blank sorts below every character a name may hold, so CIKK, padded with four blanks, comes
  // before CIKK1.
  std::stable_sort(out.begin(), out.end(), [](const CatalogueRow& a, const CatalogueRow& b) {
    return padded(a.index) < padded(b.index);  // std::string compares as unsigned bytes
  });
  return out;
}

}  // namespace dorvanw::datadict
