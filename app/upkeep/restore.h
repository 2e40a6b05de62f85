#pragma once
// The restore: a backup archive of the program is put back over the data directory, and
// the program ends for a fresh start that brings the restored tables up to date.
//
// The archive is checked whole before anything is written: an entry that is absolute,
// carries a drive, climbs with "..", or lies in a folder that is neither the data
// directory nor GULARD's (compared below their drive roots, either separator) makes it
// "Hibás mentés". An entry no backup holds (a name other than the data directory's
// "*.db*", "*.ntx", the billing journal and the program's own files, or a file beside the
// data) refuses the archive; one such name that is no file of the program is left in the
// archive, and so are a table's mark of changes in flight (".ntm"), which belongs to the
// processes of the data it was taken from, and the program's own files (archivecheck.h:
// the undo's notes, marks, the bank files, work names and work folders). An archive whose comment records what the backup put in it
// (archivecheck.h) must hold every file of the record with its size and CRC, and no other
// file of the program; one without such a record must hold the tables every version's data
// hold, or it is no whole backup of the program and is refused. Indexes that may disagree
// with their tables (all of an archive without the record, those of a table whose mark it
// holds) are not taken: the start builds them anew. It is then extracted into the work folder of a replacement unit inside the data
// directory (replacement.h), taking no more than the entries declare and the disk has room
// for; then every table must be a sound table of the program, every index and memo file
// readable and the journal one of the billing tasks (archivecheck.h), or the archive is
// refused naming the entry and the reason. Only then are the billing units broken off over
// the data undone, the tables to be replaced opened exclusively (one held elsewhere, or one
// that cannot be written, refuses the restore) and the files replaced as one unit, which a failure or the next start after
// a kill completes or undoes whole. The catalogue's index files of a table that comes back
// without them, and the journal when the archive has none, go in the same unit: the start
// builds the indexes anew, and no journal of other data is undone over the restored tables.
// The event log is never taken from the archive. One setting decides GULARD's shared tables
// (menus, meal groups, sites and their indexes): the link the archive's company table holds,
// which is the one in force after the restore. Linked, they are GULARD's and not taken, in
// either folder (this data directory's stay); not linked, they are the program's own and
// come back like every other table. A linked installation's backup, which names its folders
// in full, comes back only into a data directory of the same path. An
// archive whose names all lie under one top folder named as the data directory (a zip of
// the data directory itself, "adat/...") is read as the data directory's.
//
// TOLTHIV is the task; TOLT (layout _TOLT) is its dialog: the units, the archives found
// on the marked one, and the start.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/sysutil/dirs.h"
#include "app/upkeep/archivecheck.h"
#include "platform/core/value.h"
#include "platform/sys/zip.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace kerno {
class STRUMOD;
}

namespace dorvanw::upkeep {

// The files a restore never takes from an archive: the event log, and with GULARD's data
// linked after the restore (as the archive's company table links them) GULARD's shared
// tables.
inline constexpr const char* kNaploKizaras = "esemeny*.*";
inline constexpr const char* kGulardTablai = "menu*.*|igenylo*.*|telep*.*";
std::string toltesKizaras(bool gulardKapcsolt);

enum class Toltes {
  Kesz,        // every file is in place (szoveg: what of the task's end the next start does)
  Hibas,       // the archive cannot be read or names a place outside the data
  Foglalt,     // a table to be replaced is held by another workstation
  Sikertelen,  // the extraction or the replacement failed; nothing was changed
  Felbemaradt,  // the replacement failed and its list stands: the next start finishes or undoes it
};
struct ToltesEredmeny {
  Toltes eredmeny = Toltes::Sikertelen;
  std::string szoveg;  // the entry refused, or the error met (a table held elsewhere: told whole);
                       // with Kesz: why the restore's event line is left to the next start
  std::string indok;   // why the entry was refused
  std::string teendo;  // what to do where choosing another backup is not the way ("" it is)
  std::vector<std::string> csere;  // the files replaced or added (native paths)
  bool gulardUtana = false;        // the archive's company table links GULARD's data
  std::string maradt;  // with Kesz: what the clerk reads of its work folder left for the next start ("" none)
};

// Restores the archive over pub_ut (and pub_gulardut) as the file comment says; the
// archiver's reports go to progress. kellTabla (a table's name, without its folder): the
// restore is for that table, and an archive that would not bring it back (it has none, or
// leaves it out as the event log or a linked GULARD's tables) is refused before anything
// changes, as it would throw away the work since the backup and leave the table as it is.
ToltesEredmeny visszatolt(const std::string& archive, const platform::sys::ArchiveCallback& progress = {},
                          const std::string& kellTabla = {});

// The bytes free on the data folder's disk, as the restore asks them before it writes
// (settable for a test).
std::function<std::optional<std::uint64_t>(const std::string&)>& visszatoltesSzabadHely();

// What the clerk reads of a restore that did not go in (Hibas, Foglalt, Sikertelen): the
// file and the cause, that the data stand as they were, and what to do.
std::string toltesHibaja(const ToltesEredmeny& r);

// The archives of the program in a folder: rows {file name, last-write date}, names
// descending; one row of two empty texts when there is none.
platform::Value mentesLista(const std::string& folder);

// TOLTHIV(): the restore task. NIL when nothing was restored; after a restore the program
// ends (kerno::ProgramEnd is thrown after the closing steps).
platform::Value TOLTHIV();

// Whether GULARD's data are linked as the data directory's company table holds it, read from
// its file (at the start the settings are not read yet): its shared tables in this data
// directory are not read then, and no restore brings them back.
bool gulardKapcsoltCegTabla();

// At the start, a table that may not be used as it stands, or is missing where it held
// records (table path, the fault naming the file and the way out): the fault with the offer
// of a restore ("~Visszatöltés", "~Kilépés"), of an archive that brings that table back. A
// restore done ends the program for a new start (kerno::ProgramEnd, as TOLTHIV); otherwise
// it returns false, and the start ends. A table no backup brings back is set aside instead
// and made anew, the clerk told so (true, and the start goes on): the table of owed prints
// (nyomvar), which notes only work still to do, the event log, the saved lists' tables, and
// GULARD's shared tables of this data directory while GULARD's own are linked. The code
// table and the giro reject codes, which the installation fills, are made anew so where
// the clerk does not take the restore ("~Újra elkészíti").
bool visszatoltesIndulaskor(const std::string& table, const std::string& fault);
// At the start, a table no backup brings back (the event log, the saved lists' tables) found
// missing where its index or memo files show it stood (fault: the file and what shows it, a
// sentence): the clerk told what is lost and what to do, as of a damaged one set aside, and
// true; false, nothing told, for any other table.
bool hianyzoUjraIndulaskor(const std::string& table, const std::string& fault);

class _TOLT : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {153, 157}, {552, 255}, hidden; colours 15 / 1 and "8.Arial".
  _TOLT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
        std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
        platform::Value presParam = {}, std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvStatic> Static1, Static11;
  std::shared_ptr<vexa2::kvListBox> lstegys;
  std::shared_ptr<kerno::ABR> obrowse;
  std::shared_ptr<vexa2::kvStatic> Static2;
  std::shared_ptr<vexa2::kvPushButton> indit, kilep;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class TOLT : public _TOLT {
  PLATFORM_CLASS();

 public:
  TOLT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
       std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
       platform::Value presParam = {}, std::optional<bool> visible = std::nullopt,
       std::optional<std::vector<vexa2::DriveInfo>> drives = std::nullopt);
  platform::gui::Window& create() override;

  // Lists the archives of the marked unit.
  void vizsgal();
  // Restores the archive of the current row after the checks and questions; ends the dialog
  // with its path, or with .F. when the restore failed (its message shown).
  void indit();
  void kilep(const platform::Value& result);
  platform::Value callback(int nmsgnum, const platform::Value& tmb, const std::string& cmsg,
                           const std::string& filnev);

  platform::Value dirtmb;
  std::shared_ptr<kerno::STRUMOD> kep;
  // The table the restore is for (the start's offer), which the archive must bring back.
  std::string kellTabla;
};

}  // namespace dorvanw::upkeep
