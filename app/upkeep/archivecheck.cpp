#include "app/upkeep/archivecheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <set>

#include "app/journal/journalfile.h"
#include "app/journal/undonenotes.h"
#include "app/shell/storage.h"
#include "app/datadict/dictionary.h"
#include "app/upkeep/units.h"
#include "proclib/syssvc/error_sys.h"
#include "proclib/table/strupd.h"
#include "platform/db/dbf.h"
#include "platform/db/holders.h"
#include "platform/core/error.h"
#include "platform/core/errorsys.h"
#include "platform/db/ntx.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace dorvanw::upkeep {

namespace db = platform::db;
namespace path = platform::path;

namespace {

std::string lower(const std::string& s) { return platform::LOWER(platform::ALLTRIM(s)); }

// Why an archive's file was refused, in the clerk's words: the engine's cause told by the
// error handler's describer (its own lines are English and name the staging folder), else
// what the check was about.
std::string why(const std::exception& e, const char* otherwise) {
  if (const auto* r = dynamic_cast<const platform::RuntimeError*>(&e)) {
    // A file the system would not give back says nothing of what it holds: the read (or
    // open) with its cause goes to the caller, who tells it as the failure it is.
    if (auto failed = kerno::fileFailureOf(r->error()); failed && failed->todo.empty() && failed->osCode != 0)
      throw kerno::FileFailedError(*failed);
    if (std::string cause = kerno::causeForUser(r->error()); !cause.empty()) return cause;
  }
  return otherwise;
}

[[noreturn]] void unreadable(const std::string& file, int err, kerno::FileFailure::Kind kind) {
  throw kerno::FileFailedError(kerno::fileFailure({}, file, platform::osCodeFromErrno(err), {}, {}, kind));
}

struct KatalogusSor {
  std::string table, index, key;  // names lower case, the key trimmed and upper case
};

// The live rows of an index catalogue table naming plain file names (an index name may be
// empty); none when it has no DBF or NTX field. Throws when the table cannot be read.
std::vector<KatalogusSor> katalogusSorai(const std::string& file) {
  std::vector<KatalogusSor> rows;
  const auto cat = db::DbfFile::open(file);
  int tableField = -1, indexField = -1, keyField = -1;
  for (std::size_t i = 0; i < cat->fields().size(); ++i) {
    if (cat->fields()[i].name == "DBF") tableField = static_cast<int>(i);
    if (cat->fields()[i].name == "NTX") indexField = static_cast<int>(i);
    if (cat->fields()[i].name == "KULCS") keyField = static_cast<int>(i);
  }
  if (tableField < 0 || indexField < 0) return rows;
  // The rows are read in stretches, a read each (the catalogue is read at every start, a trip
  // to the server a read on a share); those the file's end cuts off are read one by one, so
  // that a catalogue shorter than its count fails as it always has.
  constexpr std::uint32_t kStretch = 256;
  const std::size_t len = static_cast<std::size_t>(cat->recordLen());
  std::string stretch;
  const std::uint32_t count = cat->readCount();
  for (std::uint32_t first = 1; first <= count; first += kStretch) {
    const std::uint32_t n = std::min(kStretch, count - first + 1);
    stretch.resize(n * len);
    for (std::uint32_t got = cat->readRecords(first, n, stretch.data()); got < n; ++got)
      cat->readRecord(first + got, stretch.data() + got * len);
    for (std::uint32_t i = 0; i < n; ++i) {
      const char* rec = stretch.data() + i * len;
      if (rec[0] == '*') continue;
      KatalogusSor row{lower(cat->getField(rec, tableField).textOr()), lower(cat->getField(rec, indexField).textOr()),
                       {}};
      if (row.table.empty() || !path::isPlainName(row.table)) continue;
      if (!row.index.empty() && !path::isPlainName(row.index)) row.index.clear();
      if (keyField >= 0) row.key = platform::UPPER(platform::ALLTRIM(cat->getField(rec, keyField).textOr()));
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// The catalogue's own index is built on the key of its order.
constexpr const char* kKatalogusKulcs = "DBF+NTX";

}  // namespace

std::string mentesJegyzek(const std::vector<JegyzekSor>& files) {
  std::string out = std::string(kJegyzekFej) + "\n";
  for (const auto& f : files) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(f.crc));
    out += std::string(crc) + " " + std::to_string(f.size) + " " + f.name + "\n";
  }
  return out;
}

std::string jegyzekHivatkozas() { return std::string(kJegyzekFej) + "\nlista: " + kJegyzekBejegyzes + "\n"; }

namespace {

// A line of the record's form: eight hexadecimal digits, a blank, a size, a blank, a name.
bool recordLineForm(const std::string& line) {
  const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
  return a == 8 && b != std::string::npos && b + 1 < line.size() &&
         line.find_first_not_of("0123456789abcdefABCDEF") == 8 &&
         line.find_first_not_of("0123456789", a + 1) == b && b > a + 1;
}

// Whether a comment that does not begin with the header holds a record all the same: the
// header somewhere in it (whatever came before it, in whatever letter case, in UTF-16), or
// a line of the record's form.
bool recordInside(const std::string& comment) {
  std::string text;
  for (char c : comment)
    if (c != '\0') text += c;
  if (platform::LOWER(text).find("dorvanw ment") != std::string::npos) return true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (recordLineForm(text.substr(at, end - at))) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

JegyzekOlvasat jegyzekOlvasas(const std::string& written) {
  JegyzekOlvasat r;
  // An editor saving the comment in UTF-8 may put its byte-order mark before it.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string comment = written.rfind(bom, 0) == 0 ? written.substr(bom.size()) : written;
  // The header as written, and as an editor of the comment may have re-encoded its one
  // accented letter (CP852, Latin-2).
  const std::string fej = kJegyzekFej;
  const std::size_t e = fej.find("\xC3\xA9");
  const std::string elotte = fej.substr(0, e), utana = fej.substr(e + 2);
  const std::string hibas = "a mentés tartalomjegyzéke (az archívum megjegyzése) ";
  if (comment.compare(0, elotte.size(), elotte) != 0) {
    // A record that is there but cannot be read is never taken for none: a file an outside
    // tool took out or put in would go unnoticed.
    if (recordInside(comment)) {
      r.van = true;
      r.hiba = hibas + "nem olvasható: nem a mentés fejlécével kezdődik";
    }
    return r;
  }
  r.van = true;
  std::string text;
  for (std::size_t i = 0; i < comment.size(); ++i) {
    if (comment[i] == '\r') {
      text += '\n';
      if (i + 1 < comment.size() && comment[i + 1] == '\n') ++i;
    } else {
      text += comment[i];
    }
  }
  if (text.empty() || text.back() != '\n') text += '\n';
  std::size_t pos = std::string::npos;
  for (const char* accent : {"\xC3\xA9", "\x82", "\xE9"}) {
    const std::string head = elotte + accent + utana + "\n";
    if (text.compare(0, head.size(), head) == 0) pos = head.size();
  }
  if (pos == std::string::npos) {
    r.hiba = hibas + "ismeretlen formájú: " + text.substr(0, text.find('\n'));
    return r;
  }
  int lineNo = 1;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (line.empty()) continue;
    if (line.rfind("lista: ", 0) == 0 && r.sorok.empty() && r.bejegyzes.empty()) {
      r.bejegyzes = line.substr(7);
      continue;
    }
    const std::size_t a = line.find(' '), b = a == std::string::npos ? a : line.find(' ', a + 1);
    JegyzekSor row;
    bool ok = a == 8 && b != std::string::npos && b + 1 < line.size() && r.bejegyzes.empty();
    if (ok) {
      // Eight hex digits and nothing else: no sign, blank or "0x" that strtoul would take.
      const std::string crc = line.substr(0, 8);
      const std::string size = line.substr(a + 1, b - a - 1);
      ok = crc.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos && !size.empty() &&
           size.find_first_not_of("0123456789") == std::string::npos;
      if (ok) {
        row.crc = static_cast<std::uint32_t>(std::strtoul(crc.c_str(), nullptr, 16));
        row.size = std::strtoull(size.c_str(), nullptr, 10);
      }
      row.name = line.substr(b + 1);
    }
    if (!ok) {
      r.hiba = hibas + "hibás a(z) " + std::to_string(lineNo) + ". sorában: " + line;
      return r;
    }
    r.sorok.push_back(std::move(row));
  }
  if (r.sorok.empty() && r.bejegyzes.empty()) r.hiba = hibas + "egyetlen fájlt sem sorol fel";
  // The backup copies the journal last, under the hold of the billing tasks, and records it
  // so: a record that ends with another file was cut short, and the files after the cut
  // would pass for ones put in by an outside tool.
  const std::string naplo = path::foldCase(path::fileName(journal::journalFile()));
  auto lastName = [&] {
    std::string n = r.sorok.back().name;
    std::replace(n.begin(), n.end(), '\\', '/');
    return path::foldCase(path::fileName(n));
  };
  if (r.hiba.empty() && !r.sorok.empty() && lastName() != naplo)
    r.hiba = hibas + "csonka: az utolsó sora (" + r.sorok.back().name + ") után hiányzik a napló (" + naplo + ") sora";
  return r;
}

AdatIsmeret::AdatIsmeret() {
  std::string catName = lower(pubSzoveg("pub_ntx"));
  if (catName.empty()) catName = datadict::kCatalogueTable;
  catalogueTables_.push_back(catName);
  catalogueTables_.push_back(datadict::kCodeTable);
  indexTable_[catName] = catName;
  tableIndexes_[catName].push_back(catName);
  indexKey_[catName] = kKatalogusKulcs;
  try {
    for (const auto& row : katalogusSorai(db::existingPath(pubSzoveg("pub_ntxut") + catName, ".dbf"))) {
      catalogueTables_.push_back(row.table);
      if (row.index.empty()) continue;
      indexTable_[row.index] = row.table;
      tableIndexes_[row.table].push_back(row.index);
      indexKey_[row.index] = row.key;
    }
  } catch (const std::exception&) {
    // Without a readable catalogue only the dictionary's tables are known.
  }
}

std::map<std::string, std::string> AdatIsmeret::indexKulcsok(const std::string& catalogueFile) const {
  if (catalogueFile.empty()) return indexKey_;
  return katalogusKulcsai(catalogueFile);
}

std::map<std::string, std::string> katalogusKulcsai(const std::string& catalogueFile) {
  std::string catName = lower(pubSzoveg("pub_ntx"));
  if (catName.empty()) catName = datadict::kCatalogueTable;
  std::map<std::string, std::string> keys{{catName, kKatalogusKulcs}};
  try {
    for (const auto& row : katalogusSorai(catalogueFile))
      if (!row.index.empty()) keys[row.index] = row.key;
  } catch (const std::exception&) {
    return {};
  }
  return keys;
}

namespace {

bool digits(const std::string& s, std::size_t from, std::size_t n) {
  if (s.size() < from + n) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(from + n),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The names the bank hand-over gives its files (app/bank/debitfile.cpp), lower case: the
// copy of a file ("otpmMMDD.dbf", "giroMMDD.dbf"), and the files themselves ("U" and the
// sender's seven characters, "." the day and "1"; "GiroMMDD.csb").
bool bankCopyName(const std::string& name) {
  return name.size() == 12 && (name.rfind("otpm", 0) == 0 || name.rfind("giro", 0) == 0) && digits(name, 4, 4) &&
         name.compare(8, 4, ".dbf") == 0;
}
bool bankFileName(const std::string& name) {
  const bool otp = name.size() == 12 && name[0] == 'u' && name[8] == '.' && digits(name, 9, 3);
  const bool giro = name.size() == 12 && name.rfind("giro", 0) == 0 && digits(name, 4, 4) && name.compare(8, 4, ".csb") == 0;
  return otp || giro;
}

}  // namespace

bool munkaMappaNeve(const std::string& folderName) {
  // "." the kind, "-" and the six characters the system made it unique with.
  const std::size_t dash = folderName.rfind('-');
  return folderName.size() > 8 && folderName[0] == '.' && dash != std::string::npos && dash > 1 &&
         folderName.size() - dash == 7;
}

FajlFajta AdatIsmeret::fajta(const std::string& fileName) const {
  const std::string name = platform::LOWER(fileName);
  if (name == platform::LOWER(path::fileName(journal::journalFile()))) return FajlFajta::Naplo;
  const std::string ext = path::extension(name);
  const std::string stem = path::stem(name);
  const bool table = datadict::findTable(datadict::dictionary(pubSzoveg("p_valtozat")), stem) != nullptr ||
                     std::find(catalogueTables_.begin(), catalogueTables_.end(), stem) != catalogueTables_.end();
  if (ext == ".ntm" && table) return FajlFajta::Jelzes;
  if (ext == ".dbf" && table) return FajlFajta::Tabla;
  if (ext == ".dbt" && table) return FajlFajta::Memo;
  if (ext == ".ntx" && indexTable_.count(stem)) return FajlFajta::Index;
  if (bankCopyName(name)) return FajlFajta::Masolat;
  if (name == platform::LOWER(path::fileName(journal::undoneNotesPath())) ||
      name == platform::LOWER(shell::kNewDatabaseMark) || name == platform::LOWER(db::kHolderRegister) ||
      name == platform::LOWER(shell::kOneWorkstationMark) || shell::isPresenceRecord(name) || ext == ".ntm" || ext == ".uj" || bankFileName(name))
    return FajlFajta::Sajat;
  if (ext.rfind(".db", 0) == 0 || ext == ".ntx") return FajlFajta::Idegen;
  return FajlFajta::Ismeretlen;
}

std::string AdatIsmeret::indexTablaja(const std::string& indexStem) const {
  const auto it = indexTable_.find(platform::LOWER(indexStem));
  return it == indexTable_.end() ? std::string() : it->second;
}

std::vector<std::string> AdatIsmeret::tablaIndexei(const std::string& table) const {
  const auto it = tableIndexes_.find(platform::LOWER(table));
  return it == tableIndexes_.end() ? std::vector<std::string>() : it->second;
}

namespace {

// The widths a field had in some version or edition besides the dictionary's of this one:
// cnev's GAMESZKOD is three characters in one edition and five in the others, and a change
// of edition rebuilds it. No other field of any table ever changed its width or decimals.
bool earlierWidth(const datadict::TableDef& def, const db::FieldInfo& fi) {
  return platform::LOWER(def.name) == "cnev" && fi.name == "GAMESZKOD" && fi.type == 'C' && fi.dec == 0 &&
         (fi.len == datadict::gameszkodWidth(datadict::kShortCodeEdition) || fi.len == datadict::gameszkodWidth(""));
}

}  // namespace

namespace {

// A field's width as the clerk reads it: its characters, and its decimals where it has any.
std::string widthWords(int len, int dec) {
  return std::to_string(len) + " karakter" + (dec > 0 ? " (" + std::to_string(dec) + " tizedessel)" : "");
}

}  // namespace

std::string mezokHibaja(const std::vector<db::FieldInfo>& fields, const datadict::TableDef* def) {
  std::set<std::string> names;
  const auto mezo = [def](const std::string& field) { return db::fieldNamedWords(def ? def->name : "", field); };
  // The dictionary's names as a header holds them, made once for the table (every table of
  // the start is checked so).
  std::vector<std::string> wanted;
  if (def) {
    wanted.reserve(def->fields.size());
    for (const auto& d : def->fields) wanted.push_back(platform::UPPER(platform::ALLTRIM(d.name)));
  }
  for (const auto& fi : fields) {
    if (!fi.supported) return mezo(fi.name) + " típusa nem használható";
    // The start's rebuild takes values across by name: of two fields of one name one
    // would land in the other's place.
    if (!names.insert(fi.name).second) return mezo(fi.name) + " kétszer szerepel";
    if (!def) continue;
    const datadict::FieldDef* want = nullptr;
    // The last of a name, should the dictionary hold it twice.
    for (std::size_t i = wanted.size(); i-- > 0 && !want;)
      if (wanted[i] == fi.name) want = &def->fields[i];
    if (!want) return mezo(fi.name) + " nem a tábla mezője";
    if (want->type != fi.type)
      return mezo(fi.name) + " típusa " + std::string(1, fi.type) + ", nem " + std::string(1, want->type);
    // A width or decimals changed is a changed byte of the header: the rebuild would take
    // every value across cut or padded, and the engine would read the fields after it
    // shifted.
    const bool dated = fi.type == 'D' || fi.type == 'L' || fi.type == 'M';
    if (!dated && (fi.len != want->len || fi.dec != want->dec) && !earlierWidth(*def, fi))
      return mezo(fi.name) + " hossza a fájl fejlécében " + widthWords(fi.len, fi.dec) + ", a táblában " +
             widthWords(want->len, want->dec);
  }
  return {};
}

std::string megnyitottMezokHibaja(const std::string& tablePath, const std::vector<db::FieldSpec>& fields) {
  const std::string stem = lower(path::stem(path::fileName(tablePath)));
  // The menu table and the catalogue go by the names the start keeps for them.
  const std::string name = stem == lower(pubSzoveg("pub_menu")) ? std::string(datadict::kMenuTable)
                           : stem == lower(pubSzoveg("pub_ntx")) ? std::string(datadict::kCatalogueTable)
                                                                 : stem;
  const datadict::TableDef* def = datadict::layoutHeldAtOpen(pubSzoveg("p_valtozat"), name);
  if (!def || pubSzoveg(datadict::dirMemvar(def->dir)) != path::dirPart(tablePath)) return {};
  std::vector<db::FieldInfo> infos;
  infos.reserve(fields.size());
  for (const auto& f : fields) {
    db::FieldInfo fi;
    static_cast<db::FieldSpec&>(fi) = f;
    infos.push_back(std::move(fi));
  }
  return mezokHibaja(infos, def);
}

std::string AdatIsmeret::tablaHiba(const std::string& file, const std::string& table, std::uint32_t* records) const {
  // A link would take the bytes of a file elsewhere, whatever it is.
  struct stat st;
  if (platform::sys::io::lookAt(file, st) != 0) unreadable(file, errno, kerno::FileFailure::Open);
  if (!S_ISREG(st.st_mode)) return "nem közönséges fájl (például szimbolikus link)";
  std::unique_ptr<db::DbfFile> f;
  try {
    f = db::DbfFile::open(file);
  } catch (const std::exception& e) {
    return why(e, "a tábla nem olvasható: a fejléce vagy a mezői hibásak");
  }
  const std::uint32_t count = f->readCount();
  const std::uint64_t expected =
      static_cast<std::uint64_t>(f->headerLen()) + static_cast<std::uint64_t>(f->recordLen()) * count;
  const std::uint64_t size = f->fileSize();
  // The end byte after the last record may be there or not.
  if (size != expected && size != expected + 1)
    return "a tábla mérete (" + std::to_string(size) + " bájt) nem egyezik a fejléce szerintivel (" +
           std::to_string(expected) + " bájt)";

  // Texts of another code page would be refused by the start that follows the restore.
  if (std::string cause = kerno::foreignCodePageOf(file); !cause.empty()) return cause;
  if (std::string fault = mezokHibaja(f->fields(), datadict::layoutHeldAtOpen(pubSzoveg("p_valtozat"), table));
      !fault.empty())
    return fault;

  // Every value as its field may hold it: a counter or a total that is no number would be
  // damage the start then tells, after the restore has replaced the data with it.
  try {
    std::string rec(static_cast<std::size_t>(f->recordLen()), ' ');
    for (std::uint32_t n = 1; n <= count; ++n) {
      f->readRecord(n, rec.data());
      for (std::size_t i = 0; i < f->fields().size(); ++i)
        if (std::string fault = f->valueFault(rec.data(), static_cast<int>(i)); !fault.empty()) return fault;
    }
  } catch (const std::exception& e) {
    return why(e, "a tábla egy rekordja nem olvasható");
  }

  if (records) *records = count;
  return {};
}

void vegigOlvashato(const std::string& file) {
  const int fd = platform::sys::io::openFd(file, O_RDONLY);
  if (fd < 0) unreadable(file, errno, kerno::FileFailure::Open);
  std::vector<char> buf(std::size_t(1) << 16);
  for (off_t at = 0;;) {
    std::size_t got = 0;
    if (const int err = platform::sys::io::readAllAt(fd, buf.data(), buf.size(), at, file, got)) {
      ::close(fd);
      unreadable(file, err, kerno::FileFailure::Read);
    }
    if (got < buf.size()) break;
    at += static_cast<off_t>(got);
  }
  ::close(fd);
}

std::string memoHiba(const std::string& tableFile) {
  try {
    const auto f = db::DbfFile::open(tableFile);
    if (f->memo()) {
      // The memo file's next free block lies within it, or just at its end.
      const std::string& memo = f->memo()->path();
      const int fd = platform::sys::io::openFd(memo, O_RDONLY);
      if (fd < 0) unreadable(memo, errno, kerno::FileFailure::Open);
      struct stat st {};
      unsigned char head[4] = {};
      std::size_t got = 0;
      int err = ::fstat(fd, &st) != 0 ? errno : platform::sys::io::readAllAt(fd, head, 4, 0, memo, got);
      ::close(fd);
      if (err != 0) unreadable(memo, err, kerno::FileFailure::Read);
      const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
      const std::uint32_t next = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
      const std::uint64_t endBlock = (size + db::kDbtBlock - 1) / db::kDbtBlock;
      if (got < 4) return "a megjegyzésfájl fejléce hiányos";
      if (next > endBlock)
        return "a megjegyzésfájl következő szabad blokkja (" + std::to_string(next) + ") a fájl végén (" +
               std::to_string(endBlock) + ". blokk) túl van";
      // Cut inside its last block, as the start would refuse it.
      if (const std::string cut = kerno::memoCutShort(f->memo()->path()); !cut.empty()) return cut;
      // Two records' texts in one place: a save of one would overwrite the other.
      if (std::string twice = kerno::sharedMemoText(tableFile, f->memo()->path()); !twice.empty()) return twice;
    }
    std::vector<int> memos;
    for (std::size_t i = 0; i < f->fields().size(); ++i)
      if (f->fields()[i].type == 'M') memos.push_back(static_cast<int>(i));
    std::string rec(static_cast<std::size_t>(f->recordLen()), ' ');
    const std::uint32_t count = f->readCount();
    for (std::uint32_t n = 1; n <= count; ++n) {
      f->readRecord(n, rec.data());
      for (int m : memos) f->getField(rec.data(), m);
    }
  } catch (const std::exception& e) {
    return why(e, "a megjegyzésfájl hibás: egy megjegyzése nem olvasható");
  }
  return {};
}

std::string indexHiba(const std::string& file, std::uint32_t records, const std::string& key) {
  try {
    db::NtxFile::verify(file, records);
    // Keys of another expression: a seek by the catalogue's key would find nothing.
    const std::string stored = platform::UPPER(platform::ALLTRIM(db::NtxFile::open(file, false)->info().keyText));
    if (!key.empty() && stored != platform::UPPER(platform::ALLTRIM(key)))
      return "az index kulcsa (" + stored + ") nem a katalógusé (" + platform::UPPER(platform::ALLTRIM(key)) + ")";
  } catch (const std::exception& e) {
    return why(e, "az index hibás: a fejléce vagy a kulcsai nem olvashatók");
  }
  return {};
}

}  // namespace dorvanw::upkeep
