#pragma once
// A replacement of several files of the data directory as one unit, for the restore and the
// GULARD take-over. The new files wait in a work folder inside the data directory (on its
// file system, so each goes in by one rename). Before the first move the list of the moves
// is written there and synced; each old file keeps a second name in the folder until all
// new ones are in, so a failure puts every old file back. A process that dies half way
// leaves the list behind: the next start finishes the moves (or, when a new file is gone,
// puts every old one back), tells the user which, and removes the folder.
//
// A work folder holds a lock while its process lives, so no start takes a living one for
// a dead one's. The start also removes what dead work folders are left: a restore's or a
// take-over's before its list was written, and a backup's copies.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dorvanw::upkeep {

// A folder ".<kind>-XXXXXX/" made in a folder, with its lock, removed with all it holds when
// this ends.
class MunkaMappa {
 public:
  MunkaMappa(const std::string& in, const std::string& kind);
  ~MunkaMappa();
  MunkaMappa(const MunkaMappa&) = delete;
  MunkaMappa& operator=(const MunkaMappa&) = delete;
  // The folder, ending in "/"; "" when it could not be made.
  const std::string& ut() const { return ut_; }

 private:
  std::string ut_;
  int lock_ = -1;
};

// Removes the work folders ".<kind>-*" of the folder whose process ended; those holding the
// list of a replacement are left for the start.
void munkaMappakTorlese(const std::string& in, const std::vector<std::string>& kinds);

// The backup's work folders: beside the data directory, in the folder it lies in ("" when
// it has none).
inline constexpr const char* kMentesMunka = "dorvanw-mentes";
std::string adatKonyvtarSzuloje();

class CsereEgyseg {
 public:
  // kind names the work folder (".<kind>-XXXXXX" in pub_ut) and the task in the start's
  // message: "visszatoltes" (restore) or "atvetel" (GULARD take-over).
  explicit CsereEgyseg(const std::string& kind);
  // The work folder the new files are put in (ending in "/"); "" when it could not be made.
  const std::string& mappa() const { return mappa_.ut(); }
  // `incoming` (a file inside mappa()) takes the place of `target`; with "" the target goes.
  void hozzaad(const std::string& target, const std::string& incoming);
  // Lists the moves and makes them: "" when every new file is in, else why not, with every
  // old file back in its place.
  std::string vegrehajt();

  // Called before each step on the data directory's files (the old file's second name, the
  // move); tests stop a replacement there.
  static std::function<void()>& onStep();

 private:
  std::string kind_;
  MunkaMappa mappa_;
  std::vector<std::pair<std::string, std::string>> lepesek_;  // target, incoming
};

// At the start: every replacement whose process died is finished (or undone), and the work
// folders of dead processes are removed. `uzenetek`: what the user is told; `varakozik`:
// a replacement could not be finished because another workstation holds one of its tables
// (its message says so); the start stops then, before any table is read.
struct Rendrakas {
  std::vector<std::string> uzenetek;
  bool varakozik = false;
};
Rendrakas felbeszakadtMunkak();

}  // namespace dorvanw::upkeep
