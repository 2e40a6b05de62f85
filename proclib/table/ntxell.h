#pragma once
// Index check and rebuild: NTXELL walks the index catalogue, builds every missing index
// file and checks every existing one (size, key text, then one bounded walk of its tree:
// sound pages, record numbers within the table, key count against the table's record
// count); a failed check is listed and rebuilt at once. The indexes of a table that a
// writer left with changes in flight (killed between a record and its index entries, see
// platform/db/inflight.h) are rebuilt without a check, since their structure and count may
// be sound while an entry holds a record's previous key. Index and table names of the
// catalogue must be plain names: another is refused as a missing file.

#include <optional>
#include <string>
#include <vector>

namespace kerno {

class CSIKBOX;

// NTXELL([rebuild all], [progress window], [check existing]): defaults .F., .T., .T.
// Returns the faults found ("ind.ell (méret hiba): NAME" - also for a damaged tree -,
// "ind.ell (eltérő kulcs): NAME" - also for a FOR condition in its header, which no index of
// the catalogue has -, "ind.ell (eltérő rekord szám): NAME", "ind.ell (félbemaradt
// írás): NAME" for a table left with changes in flight, "ind.ell (idegen kulcs a katalógusban):
// TABLE INDEX" for a catalogue key the program's word refuses (catalogueKeys), left unbuilt). Tables are opened exclusively in work area 2,
// which is left closed and selected; a table another workstation holds is passed over.
std::vector<std::string> NTXELL(std::optional<bool> rebuildAll = std::nullopt,
                                std::optional<bool> progressWindow = std::nullopt,
                                std::optional<bool> checkExisting = std::nullopt);

// INDEXELLENOR(index path, key (trimmed, upper-cased), record count, [window]): checks one
// index file of the table open in the selected area and rebuilds it when it fails. The
// fault goes to `faults`, or to the list of the NTXELL run in progress.
void INDEXELLENOR(const std::string& indexPath, const std::string& key, long recordCount, CSIKBOX* window = nullptr,
                  std::vector<std::string>* faults = nullptr);

}  // namespace kerno
