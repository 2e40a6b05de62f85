#pragma once
// A replacement of several files of one folder as one unit: the restore, the GULARD
// take-over, the memo compaction of the reindex, the structure upgrade, the saved-list
// store's compaction and the installation tables all put their new files in place through
// it. The new files wait in a work folder inside the folder of their targets (on its file
// system, so each goes in by one rename). Before the first move the list of the moves is
// written there and synced; each old file keeps a second name in the work folder until all
// new ones are in, so a failure puts every old file back. A process that dies half way
// leaves the list behind: the next start finishes the moves (or, when a new file is gone,
// puts every old one back) and removes the folder.
//
// The list names every file relative to the folder it lies in, and each move is judged by
// what the start sees there (whether the new file still waits in the work folder, and the
// size and digest of what stands in the target's place), so a start that reaches the folder
// under another path (another mount point, the folder renamed or copied) finishes or undoes
// the unit whole. The saved old files stay until every target is whole again. A list its
// unit could not remove is judged the same way: a move whose new file has left the work
// folder and whose target holds neither it nor the old file was made and worked on since,
// so a unit done is never undone over its files; a unit that failed takes its waiting new
// files away before it gives up its list, so that the start has nothing of it to finish.
//
// The work folder is this user's alone (0700), its list and its lock too: nobody else may
// watch, enter or write it, and only its own user's start takes a left unit up, and only
// when every name of its list is a plain name of the folder or of the work folder (anything
// else is left where it stands and told, never followed). A work folder holds a lock while
// its process lives, so no start takes a living one for a dead one's.
//
// Every write, sync, rename and link of the unit goes through platform/sys/checkedio.h; a
// failed sync counts as a failed write, and a link or rename a later step relies on is made
// durable (its folder synced) before that step.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/heldfolder.h"
#include "proclib/syssvc/error_sys.h"

namespace kerno {

// A folder ".<kind>-XXXXXX/" made in a folder, with its lock, removed with all it holds when
// this ends (unless it holds the list of a replacement). The lock is locked before it takes
// its name, so no other start finds it free while its maker lives. One found empty, or whose
// lock's making nobody holds (its maker killed between the steps), is removed by the start at
// once; a maker that finds its folder so removed before its lock is in makes another. It is held by its descriptor
// (platform/sys/heldfolder.h) from its making to its removal: ut() names it through that
// descriptor, so whatever another user puts under its name meanwhile is never written,
// chmod-ed or emptied. It keeps the mode 0700 mkdtemp gives it, whatever the mode of the
// folder it stands in: only this user enters it (the archive library makes and chmods its
// temporary file by path, another member could watch a shared one and swap the folder it
// lies in at the moment its files go in); a link standing in the place of the folder it is
// made in is refused, and it is made through that folder's descriptor.
class MunkaMappa {
 public:
  MunkaMappa(const std::string& in, const std::string& kind);
  ~MunkaMappa();
  MunkaMappa(const MunkaMappa&) = delete;
  MunkaMappa& operator=(const MunkaMappa&) = delete;
  // The folder through its descriptor, ending in "/"; "" when it could not be made.
  const std::string& ut() const { return folder_.path(); }
  // Its name in the folder it was made in, ending in "/" (for the user's messages).
  const std::string& nev() const { return folder_.shown(); }
  // text with every path below ut() told by its name in the folder (for the user's messages).
  std::string mutat(std::string text) const;
  // Why it could not be made, in the user's words ("" when it was made).
  const std::string& hiba() const { return hiba_; }
  // The same failure for a caller that tells it as a step of its own (its step, work and way
  // on in place of the folder's), so that the clerk reads one cause and one thing to do.
  const kerno::FileFailure& hibaLeiras() const { return hibaLeiras_; }
  // The folder it stands in, held by its descriptor from the making (a link in its place
  // refused): a task puts its new files in place through hely().path() + name, never by
  // the folder's name, once hely().stillNamed() says that name still leads to it.
  const platform::sys::HeldFolder& hely() const { return hely_; }
  // Tests: called while a making's lock file is made and not yet locked (another start may
  // judge the folder then).
  static std::function<void()>& zarElott();

 private:
  platform::sys::HeldFolder hely_, folder_;
  std::string hiba_;
  kerno::FileFailure hibaLeiras_;
  int lock_ = -1;
};

// While one lives, the work folders a task asks for to make one new file in (a new table,
// a new index) are one per folder and kind: a task that makes many in a row (the first
// start, an index check that builds every index) makes each folder and its lock once, not
// for every file. The folders go with the last one; what a file's making left in its
// folder goes with them.
class MunkaMappakEgyutt {
 public:
  MunkaMappakEgyutt();
  ~MunkaMappakEgyutt();
  MunkaMappakEgyutt(const MunkaMappakEgyutt&) = delete;
  MunkaMappakEgyutt& operator=(const MunkaMappakEgyutt&) = delete;
};

// A work folder of `kind` in `in` for making a new file: the one shared while a
// MunkaMappakEgyutt lives on this thread, else one of its own. Never one holding a
// replacement's list.
std::shared_ptr<MunkaMappa> ujFajlMunkaMappa(const std::string& in, const std::string& kind);

// Removes the work folders ".<kind>-*" of the folder whose process ended; those holding the
// list of a replacement are left for the start.
void munkaMappakTorlese(const std::string& in, const std::vector<std::string>& kinds);

// An errno as the user reads it ("betelt a lemez", ...).
std::string hibaOka(int err);

class CsereEgyseg {
 public:
  // kind names the work folder (".<kind>-XXXXXX" in dir) and, through the program, the task
  // in the start's message; dir is the folder every target lies in. The folder is held by
  // its descriptor from here on (a link standing under its name is refused, and no work
  // folder is made), and vegrehajt() changes nothing once its name leads elsewhere.
  CsereEgyseg(const std::string& kind, const std::string& dir);
  // The work folder the new files are put in (ending in "/"); "" when it could not be made.
  const std::string& mappa() const { return mappa_.ut(); }
  // Why the work folder could not be made, in the user's words.
  const std::string& mappaHiba() const { return mappa_.hiba(); }
  // text with the paths below mappa() told by the work folder's name (for a message).
  std::string mutat(std::string text) const { return mappa_.mutat(std::move(text)); }
  // `incoming` (a file inside mappa()) takes the place of `target` (a file of dir); with ""
  // the target goes. A target that does not exist yet is never made over a file another
  // workstation put there meanwhile.
  void hozzaad(const std::string& target, const std::string& incoming);
  // A table the calling task holds itself (the protected-task lock's own): not held again.
  void hivoTartja(const std::string& target);
  // The event-log line of the task (its fields; a tab or line feed in one goes as a space),
  // carried by the unit: its list holds it, and it is written by zarosorIro() once every new
  // file is in, on the disk before the list goes, so that the line and the files stand or go
  // together. A start that finishes the unit a dead process left writes it then; one that
  // undoes it writes none.
  void zarosor(std::vector<std::string> fields);
  // The program's writer of such a line into its log, given the folder of the unit: nullopt
  // once the line is in the log and on the disk (a line the log holds already is not written
  // again), else why not. Unset: the line goes nowhere.
  static std::function<std::optional<FileFailure>(const std::string& dir, const std::vector<std::string>& fields)>&
  zarosorIro();
  // Holds every table of the moves exclusively, lists the moves and makes them: "" when
  // every new file is in, else why not, with every old file back in its place (or, when
  // even that failed, the list left for the next start, which the text says), unless
  // helyen() says the files are in.
  std::string vegrehajt();
  // After a failed vegrehajt(): every new file is in and stays, and what failed was the
  // unit's end (its event line), which the text says the next start finishes.
  bool helyen() const { return helyen_; }
  // After a failed vegrehajt(): the table another workstation holds (its file name, upper
  // case), when that was the reason; nothing was changed then, and vegrehajt's text names
  // the holder.
  const std::string& foglalt() const { return foglalt_; }
  // After a failed vegrehajt(): a new file's name was taken by another workstation
  // meanwhile; its file stays, nothing of this unit is in.
  bool nevFoglalt() const { return nevFoglalt_; }
  // After a failed vegrehajt(): the errno that stopped the writing of its list of moves (0
  // when the failure lay elsewhere); nothing had moved then.
  int listaHiba() const { return listaHiba_; }
  // After a failed vegrehajt(): its list stayed on the disk (the old files could not all be
  // put back, or the list could not be removed): the next start finishes or undoes the unit,
  // and only then is it known which files the folder holds, and whether the event line goes in.
  bool kovetkezoInditase() const { return kovetkezoInditase_; }
  // After a vegrehajt() that put every file in (""): the work folder (as the user sees it)
  // and why its list would not go, where it would not. The unit stands; the folder, with
  // the old files, waits for the next start, which finds the unit finished and removes it.
  const std::optional<FileFailure>& maradt() const { return maradt_; }

  // Called before each step on the folder's files (the old file's second name, the move);
  // tests stop a replacement there.
  static std::function<void()>& onStep();

 private:
  std::string lepesekVegrehajtasa();

  std::string kind_, dir_;
  // Its work folder, which holds the folder of the targets: every move, check and mode of a
  // target goes through that descriptor, never through the folder's name.
  MunkaMappa mappa_;
  std::vector<std::pair<std::string, std::string>> lepesek_;  // target, incoming
  std::vector<std::string> hivoTartja_;
  std::vector<std::string> zarosor_;
  std::string foglalt_;
  bool nevFoglalt_ = false;
  bool helyen_ = false;
  bool kovetkezoInditase_ = false;
  int listaHiba_ = 0;
  std::optional<FileFailure> maradt_;
};

// What the start did with one replacement a dead process left.
struct Lezaras {
  enum class Mod {
    Befejezve,     // every new file is in
    Visszavonva,   // every old file is back
    Foglalt,       // another workstation holds one of its tables: nothing changed
    Elakadt,       // neither could be done: the work folder and its list stay
    Olvashatatlan,  // its list exists but cannot be read: nothing changed
    Idegen,         // not this user's own work, or its list names a file through a folder:
                    // left as it stands, nothing of it followed
    Masee,          // another user's work folder, which this user may not enter: it may be at
                    // work now or left half done; nothing of it is touched
    Listazhatatlan  // the folder's names cannot be listed: no left work can be ruled out
  };
  std::string kind;    // as given to CsereEgyseg
  std::string mappa;   // the work folder
  Mod mod = Mod::Befejezve;
  std::string tabla;   // Foglalt: the table's file name, upper case
  std::string ok;      // Olvashatatlan: the list and why it cannot be read; Idegen, Masee: why not taken up
  std::string gazda;   // Masee: the user whose work folder it is (a name, or "a(z) N számú felhasználó")
  // Befejezve: the targets (as the user names them) that had taken their new file before the
  // break and were changed since (worked on before this start): they stay as they are now.
  std::vector<std::string> valtozott;
  // Elakadt, Olvashatatlan, Idegen: what failed, its file (as the user sees it) and the cause, for
  // the one describer (the caller says what holds and what to do).
  FileFailure hiba;
  // Elakadt: every new file is in; only the unit's event line could not be written.
  bool bent = false;
};

// The kinds of the library's own replacements (the memo compaction, the structure upgrade,
// the saved-list store's compaction), which the start looks for beside the program's.
const std::vector<std::string>& csereFajtak();

// The work folders of an index build (a new index file waits there until it takes the old
// one's place): the start removes those of dead processes.
inline constexpr const char* kIndexMunka = "indexgen";

// At the start: in each folder, every replacement of those kinds whose process died is
// finished (or undone), and the work folders of dead processes are removed (those of
// index builds too).
std::vector<Lezaras> felbeszakadtCserek(const std::vector<std::string>& dirs, const std::vector<std::string>& kinds);

}  // namespace kerno
