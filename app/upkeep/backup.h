#pragma once
// The backup: the table and index files of the data directory go into one dated ZIP
// archive in the installation's backup directory or on a removable drive, with the
// billing journal. Other workstations may go on working meanwhile: each table is copied
// with its memo and index files under one read lock of the table (no record or file lock
// held anywhere, so no write half done), while billing tasks wait, so that each of their
// units is either whole in the copies or open in the journal copied with them (a unit of
// a process that died, a broken-off charging run's among them, is undone or finished by
// the next start after a restore). A table that a writer marked as having changes in
// flight goes without its indexes, which may not match it; the start after a restore
// builds them. The archive's comment records every file it holds with its size and CRC
// (archivecheck.h), so that a restore refuses an archive from which an outside tool took a
// file or into which it put another. The archive is made of the copies, written in a work
// folder of its own beside its place (locked while its process lives, so that a backup of
// another installation into the same folder never removes it), read back entry by entry
// (CRC) and only then renamed into place, so a failed run never leaves a half archive or
// destroys an older one of the same name. The copies are never put where a backup or a
// restore takes files: they go to this process's private scratch folder, or beside the
// data directory when that lacks room; a killed run's copies are removed by the next start
// or backup, its unfinished archive by the next backup. The process's current directory
// is never changed.
//
// MENTHIV is the task; MENT (layout _MENT) is its unit dialog, which turns into the list
// of the files being compressed while the archive is written.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classlib/buttons/kvpushbutton.h"
#include "classlib/dialog/kvdialog.h"
#include "classlib/listbox/kvlistbox.h"
#include "classlib/sle/kvsle.h"
#include "classlib/statics/kvstatic.h"
#include "classlib/sysutil/dirs.h"
#include "platform/core/value.h"
#include "platform/sys/zip.h"
#include "platform/time/date.h"
#include "proclib/browse/abr.h"
#include "proclib/msgbox/helpgomb.h"

namespace dorvanw::upkeep {

// The dialog's result of a run that did not produce an archive.
inline constexpr const char* kMentesHiba = "A mentés nem sikerült";

// The work folders (".dorvanw-archivum-XXXXXX") an archive is written in, beside its place.
inline constexpr const char* kArchivumMunka = "dorvanw-archivum";

// How long (ms) the backup waits for a table's locks and for the billing units of other
// workstations before it gives up.
inline constexpr int kMentesVaras = 10000;

// The archive's base name: pub_rendsz, "_", yyyymmdd, "_", hhmm (time "hh:mm..." given).
std::string mentesNev(platform::Date day, const std::string& time);

// The files of a backup, as patterns for the archiver (absolute: the data directory's
// "*.db*" and "*.ntx", and with the GULARD link GULARD's shared tables and their indexes
// that exist), and whether the entries carry their folder below the drive root.
struct MentesTartalom {
  std::vector<std::string> mintak;
  bool mappaval = false;
};
MentesTartalom mentesTartalom();

struct MentesEredmeny {
  bool ok = false;
  std::string archive;  // the archive in place (native path)
  std::string base;     // its base name: the one asked for, or with a suffix where that was taken
  std::string error;    // why it failed
};
// Writes target + base + ".ZIP" (target a folder ending in a separator; base + "_2" and so
// on where that name exists), reporting to the
// archiver's callback; see the file comment for the guarantees.
MentesEredmeny mentesKeszit(const std::string& target, const std::string& base,
                            const platform::sys::ArchiveCallback& callback = {});

// The bytes free in a folder, as the backup asks it before its copies go to the scratch
// folder (sys::freeSpace; tests give less).
std::function<std::optional<std::uint64_t>(const std::string&)>& mentesSzabadHely();

// MENTHIV(): the backup task: bracket, dialog, messages, event log. NIL.
platform::Value MENTHIV();

class _MENT : public vexa2::kvDialog {
  PLATFORM_CLASS();

 public:
  // Defaults: the desktop, {511, 266}, {489, 239}, hidden; colours 15 / 1 and "8.Arial".
  _MENT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
        std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
        platform::Value presParam = {}, std::optional<bool> visible = std::nullopt);
  platform::gui::Window& create() override;

  platform::Value editControls;
  std::shared_ptr<vexa2::kvStatic> Static1;
  std::shared_ptr<vexa2::kvListBox> lstegys;
  std::shared_ptr<vexa2::kvStatic> Static11;
  std::shared_ptr<vexa2::kvSLE> kiiro;
  std::shared_ptr<vexa2::kvStatic> Static12;
  std::shared_ptr<vexa2::kvPushButton> indit, kilep;
  std::shared_ptr<kerno::ABR> broz;
  std::shared_ptr<kerno::JIXHELP> pbHelp;
};

class MENT : public _MENT {
  PLATFORM_CLASS();

 public:
  // The drives offered are GETDRIVES()' unless given.
  MENT(platform::gui::WindowPtr parent = {}, platform::gui::WindowPtr owner = {},
       std::optional<platform::gui::Point> pos = std::nullopt, std::optional<platform::gui::Size> size = std::nullopt,
       platform::Value presParam = {}, std::optional<bool> visible = std::nullopt,
       std::optional<std::vector<vexa2::DriveInfo>> drives = std::nullopt);
  platform::gui::Window& create() override;

  // Runs the backup to the marked unit after the question; ends the dialog with the base
  // name, or with kMentesHiba when no sound archive was made (hiba then says why).
  void indit();
  void kilep(const platform::Value& result);
  void vizsgal();
  void callback(int nmsgnum, const platform::Value& tmb, const std::string& cmsg);

  platform::Value adat;  // rows {text, size, progress}
  bool ujsor = true;
  std::string mentut, mentfile;
  std::string hiba;  // why the last backup was not made
};

}  // namespace dorvanw::upkeep
