#pragma once
// The program's replacements of several files of the data directory (the restore, the GULARD
// take-over, the installation tables) go through the library's unit
// (proclib/table/replacement.h), with the data directory as their folder; the start finishes
// (or undoes) every one a dead process left, in every folder of the program, before any
// table is read, and tells the user which. It also removes what dead work folders are left:
// a restore's or a take-over's before its list was written, and a backup's copies.

#include <string>
#include <vector>

#include "proclib/table/replacement.h"

namespace dorvanw::upkeep {

using kerno::MunkaMappa;
using kerno::munkaMappakTorlese;

// The backup's work folders: beside the data directory, in the folder it lies in ("" when
// it has none).
inline constexpr const char* kMentesMunka = "dorvanw-mentes";
std::string adatKonyvtarSzuloje();

// The program's kinds of replacement: "visszatoltes" (restore), "atvetel" (GULARD
// take-over), "telepites" (the installation tables).
class CsereEgyseg : public kerno::CsereEgyseg {
 public:
  // A unit over the data directory (pub_ut).
  explicit CsereEgyseg(const std::string& kind);
  // The task's event-log line (shell::EESEMIR's kind and text), of this moment, carried by the
  // unit: written once every new file is in, before the unit's end, or by the start that
  // finishes the unit a dead process left; never for a unit undone.
  void esemeny(const std::string& kind, const std::string& text);
};

// At the start: every replacement whose process died is finished (or undone), and the work
// folders of dead processes are removed. `uzenetek`: what the user is told; `varakozik`:
// a replacement could not be finished or undone (another workstation holds one of its
// tables, its list cannot be read, or neither way is whole: its message says so); the start
// stops then, before any table is read.
struct Rendrakas {
  std::vector<std::string> uzenetek;
  bool varakozik = false;
};
// The folders are the program's: the data directory first (its parent holds the backup's
// work folders), then the catalogue's, the menu table's and the saved lists' directories.
Rendrakas felbeszakadtMunkak(const std::vector<std::string>& dirs);
// The same over the directories of the run (pub_ut, pub_ntxut, pub_menuut, pub_listaut).
Rendrakas felbeszakadtMunkak();

}  // namespace dorvanw::upkeep
