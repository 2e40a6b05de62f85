#pragma once
// The tables delivered as text (the index catalogue, data/ntx.txt, the menu table,
// data/menufile.txt, and the code table, data/kodtar.txt) become table files at the first
// start, when they are missing.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/datadict/catalogue.h"

namespace dorvanw::datadict {

// Creates the index catalogue (pub_ntxut + pub_ntx), the menu table (pub_menuut +
// pub_menu) and the code table (pub_ut + "kodtar") from the texts in installDir when their table files do not exist; an existing
// table is never touched. Each table is written under a temporary name beside its place
// and renamed in only when complete, so a cut-off start leaves no half-filled table.
// Returns the names of the tables created. Throws DataTextError for a bad text and
// RuntimeError when a file cannot be written.
std::vector<std::string> createInstallTables(const std::string& installDir);

// Reads every text of installDir that this start makes a table from (ntx.txt always, the
// giro reject codes' text too, the menu and code tables' texts when those tables are
// missing), so that a bad one stops the start before any table is made. Throws
// DataTextError for the first bad text.
void checkInstallTexts(const std::string& installDir);

// The giro bank's reject codes (gir_hibk, the layout of otphibk) come with the installation,
// not with the data dictionary: creates the empty table in pub_ut from installDir's
// gir_hibk.txt when it is missing, and adds its rows of installDir's ntx.txt to an index
// catalogue that lacks them. True when the table was created.
bool createGiroRejectTable(const std::string& installDir);

// The index catalogue's rows against the installation's (installDir's ntx.txt): a row of
// an index the installation names (the same table and index) whose key is another is the
// catalogue's damage (a byte changed, another program's write). An index built on it would
// seek and walk by another key than every task expects of that order, with nothing told.
// Told with the restore offered, and the program ends; nothing is written, no index built.
// Only data of this version is judged so: while upgrade steps are due (pub_spec) the rows
// are an older version's, whose keys the steps set.
// found: the catalogue's keys by index as the start's table check read them (nullptr: read
// here).
void refuseForeignCatalogueKeys(const std::string& installDir,
                                const std::map<std::string, std::string>* found = nullptr);
// The installation's index catalogue (installDir's ntx.txt) for one run of the program: the
// start's steps (the check of the texts, the tables made from them, the refusal above) and
// the opens' and the index builders' word on a catalogue key (kerno::catalogueKeys) go by
// the rows read once, the first time asked (a text that does not read throws DataTextError
// and is read again when next asked).
class InstalledCatalogueKeys {
 public:
  // The installation's rows, as readCatalogue gives them.
  const std::vector<CatalogueRow>& rows(const std::string& installDir);
  // Why the catalogue's key of an index (its name, any case) is not the installation's
  // (installDir's ntx.txt) for it, the index, the table and both keys named; "" when it is,
  // the installation names no such index, or upgrade steps are due. Throws DataTextError
  // for a text that does not read.
  std::string foreignKey(const std::string& installDir, const std::string& index, const std::string& key);

 private:
  struct Wanted {
    std::string table, index, key;  // the key trimmed, upper case
  };
  std::string dir_;
  std::optional<std::vector<CatalogueRow>> rows_;
  std::unordered_map<std::string, std::vector<Wanted>> byIndex_;  // by the index's name
};
// The running program's (the start sets it, its end clears it); unset, every step reads the
// text itself.
std::shared_ptr<InstalledCatalogueKeys>& runsInstalledCatalogue();

}  // namespace dorvanw::datadict
