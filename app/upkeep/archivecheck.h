#pragma once
// What the program knows of the files of its data directory, for the backup and the
// restore: its tables (the data dictionary's, and those the index catalogue names), their
// memo files, the catalogue's index files of each, and the billing journal; and the checks
// a file from an archive passes before it may take the place of one of them.
//
// A table from an archive must open as a table whose header, record length and size agree,
// whose memo texts all read from its memo file (which goes only with its table), and whose
// fields are the dictionary's: each of its fields is a field of the dictionary's list with
// the same type, width and decimals. A table of an older version that lacks fields added
// since passes: the start-up rebuild takes every one of its values across by name. A field the dictionary does not know, or one of another type,
// would be lost by that rebuild; such a table is not the program's, nor one that names a
// field twice. Its memo file's next free block lies within the file, and each index file
// holds one key per record, built on the key text the catalogue gives it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/datadict/dictionary.h"
#include "platform/db/dbf.h"

namespace dorvanw::upkeep {

// The record a backup keeps in its archive's comment of the files it holds: a first line
// kJegyzekFej, then one line per file, "CRC-32 (8 hexadecimal digits) size name" with the
// name as the archive stores it. A restore of such an archive requires every file of the
// record, with the same size and CRC; an archive without one (older versions', other zip
// tools') is judged by its names alone.
inline constexpr const char* kJegyzekFej = "DorvanW mentés 1";
struct JegyzekSor {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};
std::string mentesJegyzek(const std::vector<JegyzekSor>& files);
// A record too long for the archive's comment (65535 bytes, an archive of many files) goes
// into the archive as an entry of this name, and the comment holds the header and a line
// "lista: <entry>" naming it.
inline constexpr const char* kJegyzekBejegyzes = "dorvanw-mentes.jegyzek";
std::string jegyzekHivatkozas();
// What an archive's comment tells of the backup's record. A comment that begins with the
// header (in UTF-8, or re-encoded by an editor in CP852 or Latin-2; after the byte-order
// mark an editor saving UTF-8 puts before it) is read whatever its line ends (CR LF, as
// Info-ZIP's zip -z writes) and with or without its last newline. The backup records the
// journal last: a record whose last file is another was cut short, and cannot be read. So
// cannot a comment that holds the header further on, or lines of the record's form, without
// beginning with the header.
struct JegyzekOlvasat {
  bool van = false;               // the comment is a backup's record (else: no record at all)
  std::vector<JegyzekSor> sorok;  // the files it records
  std::string bejegyzes;          // the entry that holds the record, when the comment names one
  std::string hiba;               // a record that cannot be read: why (then nothing is restored)
};
JegyzekOlvasat jegyzekOlvasas(const std::string& comment);

enum class FajlFajta {
  Tabla,       // a table of the program (.dbf)
  Memo,        // its memo file (.dbt)
  Index,       // an index file the catalogue names (.ntx)
  Naplo,       // the billing journal
  Jelzes,      // the mark file of a table with changes in flight (.ntm)
  Masolat,     // the copy of a bank file handed over ("otpmMMDD.dbf", "giroMMDD.dbf")
  Sajat,       // a file of the program's own that is no part of the data (below)
  Idegen,      // a name the backup takes ("*.db*", "*.ntx") but no file of the program
  Ismeretlen,  // a name no backup holds
};
// The program's own files in the data directory besides its tables: the undo's notes for
// the workstations ("visszavont.txt"), the mark of a new database being made, the register
// of the workstations that hold tables ("munkaall.nyt"), the marks of
// tables that are none of the program's, the bank files handed over ("U*.DD1",
// "GiroMMDD.csb") and every work name ("*.uj", and the work folders ".kind-XXXXXX"). They
// belong to the workstations and the bank of the data they lie beside: a restore leaves
// them in the archive and the data directory's own where they are. A bank file's copy
// tells which debits went to the bank, which happened whatever is restored: it is taken
// from an archive only where the data directory has none of its name.
bool munkaMappaNeve(const std::string& folderName);

class AdatIsmeret {
 public:
  // Reads the dictionary of the current edition and the index catalogue table.
  AdatIsmeret();

  FajlFajta fajta(const std::string& fileName) const;
  // The table (lower case) an index file of the catalogue belongs to ("" when none).
  std::string indexTablaja(const std::string& indexStem) const;
  // The catalogue table's name (lower case).
  const std::string& katalogus() const { return catalogueTables_.front(); }
  // The key texts (trimmed, upper case) by index stem (lower case) that the catalogue
  // gives, or that of catalogueFile (a catalogue table from elsewhere); none when that
  // cannot be read.
  std::map<std::string, std::string> indexKulcsok(const std::string& catalogueFile = {}) const;
  // The index files (lower-case stems) the catalogue names for a table.
  std::vector<std::string> tablaIndexei(const std::string& table) const;

  // "" when the file is a sound table of that name (its memo file beside it); else why
  // not. records: its record count. Its memo texts are memoHiba's to read. A file the system
  // will not open or read is neither sound nor damaged: kerno::FileFailedError (the file, the
  // cause), as from memoHiba and indexHiba.
  std::string tablaHiba(const std::string& file, const std::string& table, std::uint32_t* records = nullptr) const;

 private:
  std::map<std::string, std::string> indexTable_;          // index stem -> table
  std::map<std::string, std::vector<std::string>> tableIndexes_;  // table -> index stems
  std::map<std::string, std::string> indexKey_;                    // index stem -> key text
  std::vector<std::string> catalogueTables_;
};

// The key texts (trimmed, upper case) by index stem (lower case) that a catalogue table
// gives, its own index's among them, as AdatIsmeret::indexKulcsok reads them of a catalogue
// from elsewhere; none when it cannot be read.
std::map<std::string, std::string> katalogusKulcsai(const std::string& catalogueFile);

// Why a table's fields, as its header gives them, are no structure any version of the
// dictionary's table `def` had (nullptr: a table the dictionary does not list, whose fields
// are only checked for a usable type and a name once): a field the list does not know, one
// of another type, or one of another width or decimals than the list has it (but for a
// width some edition had) is a changed byte of the header, never an upgrade, and a rebuild
// would empty or cut its column. A table of an older version lacks fields added since.
// "" when none.
std::string mezokHibaja(const std::vector<platform::db::FieldInfo>& fields, const datadict::TableDef* def);

// The same of a table the program opened by name (kerno::fieldsOfTable): its fields
// against the dictionary's list of the table of that name in the folder the settings give
// it; "" when they agree, or when the dictionary has no table there (a work or bank file).
std::string megnyitottMezokHibaja(const std::string& tablePath, const std::vector<platform::db::FieldSpec>& fields);

// Reads the file to its end through the checked reads: a file the system will not give
// back whole throws kerno::FileFailedError (the file, the cause). The engine's own reads of
// a memo or an index keep no cause of a failed read, which the checks after this one would
// take for damage.
void vegigOlvashato(const std::string& file);
// "" when every memo text of the table file reads from its memo file and the memo file's
// next free block lies within it; else why not.
std::string memoHiba(const std::string& tableFile);
// "" when the file is a sound index of a table of `records` records, built on the key
// text (when one is given; compared trimmed and without regard to case); else why not.
std::string indexHiba(const std::string& file, std::uint32_t records, const std::string& key = {});

}  // namespace dorvanw::upkeep
