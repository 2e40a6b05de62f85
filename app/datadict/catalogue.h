#pragma once
// The installation's index catalogue as readable text (data/ntx.txt), parsed into rows
// that the start-up writes into the catalogue table when it is missing.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dorvanw::datadict {

// One catalogue row: the table (field DBF), the index file (field NTX) and the key
// expression (field KULCS). An empty index and key list a table that has no index.
struct CatalogueRow {
  std::string table;  // upper case, at most 8 characters
  std::string index;  // upper case, at most 8 characters, or empty
  std::string key;    // at most 250 characters, empty exactly when index is empty
  int line = 0;       // line of the text it came from
};

// Bad installation text: what() names the source and the line ("ntx.txt, 3. sor: ...") and
// says in Hungarian what is wrong on it; reason() is that alone.
class DataTextError : public std::runtime_error {
 public:
  DataTextError(const std::string& source, int line, const std::string& what);
  int line() const { return line_; }
  const std::string& source() const { return source_; }
  const std::string& reason() const { return reason_; }

 private:
  int line_;
  std::string source_;
  std::string reason_;
};

inline constexpr std::size_t kMaxNameLen = 8;
inline constexpr std::size_t kMaxKeyLen = 250;
inline constexpr std::size_t kMaxIndexesPerTable = 15;

// Parses catalogue text ("TABLE|INDEX|KEY" lines; "#" comments and blank lines ignored).
// Rows keep the order of the text. Throws DataTextError for a malformed line, a name that
// is too long or not upper case, a key without an index (or the reverse), a row given
// twice, or a table with more than 15 index files. source names the text in messages.
std::vector<CatalogueRow> parseCatalogue(std::string_view text,
                                         const std::string& source = "ntx.txt");

// Reads and parses a catalogue file. Throws DataTextError (line 0) when it cannot be read.
std::vector<CatalogueRow> readCatalogue(const std::string& path);

// The index rows of one table (case and surrounding blanks of the name ignored) in the
// order a table opens them: by index name blank-padded to 8 characters, byte order.
// Rows without an index are left out, so element i is order i + 1.
std::vector<CatalogueRow> tableOrders(const std::vector<CatalogueRow>& rows,
                                      std::string_view table);

}  // namespace dorvanw::datadict
