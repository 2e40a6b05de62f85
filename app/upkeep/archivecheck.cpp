#include "app/upkeep/archivecheck.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "app/charging/runjournal.h"
#include "app/datadict/dictionary.h"
#include "app/upkeep/units.h"
#include "platform/db/dbf.h"
#include "platform/db/ntx.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace dorvanw::upkeep {

namespace db = platform::db;
namespace path = platform::path;

namespace {

std::string lower(const std::string& s) { return platform::LOWER(platform::ALLTRIM(s)); }

std::string why(const std::exception& e) { return e.what(); }

}  // namespace

AdatIsmeret::AdatIsmeret() {
  std::string catName = lower(pubSzoveg("pub_ntx"));
  if (catName.empty()) catName = datadict::kCatalogueTable;
  catalogueTables_.push_back(catName);
  catalogueTables_.push_back(datadict::kCodeTable);
  // The catalogue's own index, on DBF+NTX.
  indexTable_[catName] = catName;
  tableIndexes_[catName].push_back(catName);
  try {
    const auto cat = db::DbfFile::open(db::existingPath(pubSzoveg("pub_ntxut") + catName, ".dbf"));
    int tableField = -1, indexField = -1;
    for (std::size_t i = 0; i < cat->fields().size(); ++i) {
      if (cat->fields()[i].name == "DBF") tableField = static_cast<int>(i);
      if (cat->fields()[i].name == "NTX") indexField = static_cast<int>(i);
    }
    if (tableField < 0 || indexField < 0) return;
    std::string rec(static_cast<std::size_t>(cat->recordLen()), ' ');
    const std::uint32_t count = cat->readCount();
    for (std::uint32_t n = 1; n <= count; ++n) {
      cat->readRecord(n, rec.data());
      if (rec[0] == '*') continue;
      const std::string table = lower(cat->getField(rec.data(), tableField).textOr());
      const std::string index = lower(cat->getField(rec.data(), indexField).textOr());
      if (table.empty() || !path::isPlainName(table)) continue;
      catalogueTables_.push_back(table);
      if (index.empty() || !path::isPlainName(index)) continue;
      indexTable_[index] = table;
      tableIndexes_[table].push_back(index);
    }
  } catch (const std::exception&) {
    // Without a readable catalogue only the dictionary's tables are known.
  }
}

FajlFajta AdatIsmeret::fajta(const std::string& fileName) const {
  const std::string name = platform::LOWER(fileName);
  if (name == platform::LOWER(path::fileName(charging::journalFile()))) return FajlFajta::Naplo;
  const std::string ext = path::extension(name);
  const std::string stem = path::stem(name);
  const bool table = datadict::findTable(datadict::dictionary(pubSzoveg("p_valtozat")), stem) != nullptr ||
                     std::find(catalogueTables_.begin(), catalogueTables_.end(), stem) != catalogueTables_.end();
  if (ext == ".dbf" && table) return FajlFajta::Tabla;
  if (ext == ".dbt" && table) return FajlFajta::Memo;
  if (ext == ".ntx" && indexTable_.count(stem)) return FajlFajta::Index;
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

std::string AdatIsmeret::tablaHiba(const std::string& file, const std::string& table, std::uint32_t* records) const {
  std::unique_ptr<db::DbfFile> f;
  try {
    f = db::DbfFile::open(file);
  } catch (const std::exception& e) {
    return "nem olvasható tábla (" + why(e) + ")";
  }
  const std::uint32_t count = f->readCount();
  const std::uint64_t expected =
      static_cast<std::uint64_t>(f->headerLen()) + static_cast<std::uint64_t>(f->recordLen()) * count;
  const std::uint64_t size = f->fileSize();
  // The end byte after the last record may be there or not.
  if (size != expected && size != expected + 1)
    return "a tábla mérete (" + std::to_string(size) + " bájt) nem egyezik a fejléce szerintivel (" +
           std::to_string(expected) + " bájt)";

  const auto* def = datadict::findTable(datadict::dictionary(pubSzoveg("p_valtozat")), table);
  for (const auto& fi : f->fields()) {
    if (!fi.supported) return "a " + fi.name + " mező típusa nem használható";
    if (!def) continue;
    const datadict::FieldDef* want = nullptr;
    for (const auto& d : def->fields)
      if (platform::UPPER(platform::ALLTRIM(d.name)) == fi.name) want = &d;
    if (!want) return "a " + fi.name + " mező nem a tábla mezője";
    if (want->type != fi.type)
      return "a " + fi.name + " mező típusa " + std::string(1, fi.type) + ", nem " + std::string(1, want->type);
    const bool fits = fi.type == 'C'   ? fi.len <= want->len
                      : fi.type == 'N' ? fi.dec <= want->dec && fi.len - fi.dec <= want->len - want->dec
                                       : true;
    if (!fits)
      return "a " + fi.name + " mező (" + std::to_string(fi.len) + "," + std::to_string(fi.dec) +
             ") szélesebb a tábla mezőjénél (" + std::to_string(want->len) + "," + std::to_string(want->dec) + ")";
  }

  if (records) *records = count;
  return {};
}

std::string memoHiba(const std::string& tableFile) {
  try {
    const auto f = db::DbfFile::open(tableFile);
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
    return "hibás memo (" + why(e) + ")";
  }
  return {};
}

std::string indexHiba(const std::string& file, std::uint32_t records) {
  try {
    db::NtxFile::verify(file, records);
  } catch (const std::exception& e) {
    return "hibás index (" + why(e) + ")";
  }
  return {};
}

}  // namespace dorvanw::upkeep
