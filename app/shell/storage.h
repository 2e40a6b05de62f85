#pragma once
// The storage steps of the program's start: the INI file's directories, the library
// start-up, the data-version guard, the installation tables, the table check (DBFELL),
// the index check (NTXELL) and the pending upgrade steps (SPECTEV). Until the whole
// start-up sequence exists, the executable runs these steps and ends.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dorvanw::shell {

// A start that cannot go on: what() is the message for the user.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of the program's INI file (memvar inifi).
inline constexpr const char* kIniFileName = "DorvanWmar.ini";

// The directories of section [Data], each ending with "/" (a relative INI value is taken
// below baseDir).
struct DataDirectories {
  std::string dbf;       // pub_ut
  std::string ntx;       // pub_ntxut
  std::string menufile;  // pub_menuut
  std::string lista;     // pub_listaut
  std::string ment;      // pub_mentut
  bool iniWritten = false;  // the INI file was missing and has just been written
};

// Reads baseDir + DorvanWmar.ini (found without regard to case). When it is missing, it is
// written with default directories below baseDir ("adat/", "lista/", "ment/"), which are
// created. One that exists but has no data directory ([Data] dbf missing or empty) gives
// StartupError naming the file and the key. Another key missing or empty takes the value a
// new file gets: ntx and menufile the data directory, lista and ment "lista/" and "ment/"
// below baseDir (created when missing). A directory the INI file names that does not exist
// gives StartupError naming the key and the directory; nothing is created for it. So does
// a file that is not sound (a section or key given twice, a NUL byte in a value), with a
// message naming what is wrong.
DataDirectories readDataDirectories(const std::string& baseDir);

// True when dataDir holds at least one table of the program.
bool holdsProgramTables(const std::string& dataDir);
// A data directory without any table of the program, named by an INI file that the start
// did not just write itself and where no new database is being made (newDatabaseUnfinished),
// is a new database only when the user says so: otherwise a
// mistyped or emptied setting would show an empty program and the data would look gone.
// The user's No (and a run without windows, where the question takes its default No) ends
// the start with kerno::ProgramEnd before anything is created.
void confirmNewDatabase(const DataDirectories& dirs);

// A new database is made as one piece of work: a mark in its data directory, on the disk
// before the INI file that names the directory (a first start) or as soon as the user said
// yes to the question, and gone once the table check has made everything. A start that finds
// the mark finishes the making, which the table check does from any point it was broken off
// at, without asking again whether to make a new database: the directory holds no table,
// or only some, because the earlier start never got further. A mark that cannot be written
// gives StartupError naming the file, the cause and what to do.
inline constexpr const char* kNewDatabaseMark = "ujadatb.jel";
void markNewDatabase(const std::string& dataDir);
bool newDatabaseUnfinished(const std::string& dataDir);
// The making is finished: the mark goes (StartupError when it cannot).
void newDatabaseMade(const std::string& dataDir);

// A replacement of several files (a restore, a GULARD take-over, a structure upgrade, ...)
// that a dead process left in one of the directories is finished or undone, and the user
// told which (kerno::MYMSGBOX). One that cannot be (another workstation holds one of its
// tables, its list cannot be read, neither way is whole) stops the start: StartupError
// with what the user is told.
void finishBrokenReplacements(const DataDirectories& dirs);

// The start writes (the running marker, the event log, the settings) only where the disk
// has room: StartupError telling that the disk of the folder (or of its nearest existing
// parent) is full and what to free, before anything is written there.
void refuseFullDisk(const std::string& folder);

// A data folder on a file system whose byte-range locks do not reach another machine (a
// FUSE client such as sshfs or smbnetfs, NFS with nolock, SMB with nobrl): the clerk is told
// so before any work, and only one workstation works on it, the one holding the mark
// kOneWorkstationMark in it; a start that finds another's mark (a live process of this
// machine, or another machine's) gives StartupError naming the machine and what to do.
// Every other start leaves a presence record of its own in the data folder while it works
// (isPresenceRecord), locked and beating: the start through such a share that comes after it
// is refused too, naming its machine, once the record's lock, its boot, or its beat while the
// start watches it tells that it works. A record that does not beat while it is watched proves
// nothing (its machine may only be stopped): the start asks the clerk, naming the machine,
// whether the program is closed there, and goes on only on her yes, removing the record. A
// workstation whose own record is gone so writes nothing more: every write of the checked layer
// (platform/sys/checkedio.h) is refused with io::kJudgedGone, and a write after a pause of
// more than two beats looks at the record first. Every file of these (the mark, the records) is
// read by one bounded reader, and one that cannot be read, or a listing of the folder that
// fails, stops the start, told. The mark and the record go with
// releaseSecondWorkstationMark() at the end.
inline constexpr const char* kOneWorkstationMark = "egymunkahely.jel";
void refuseSecondWorkstation(const std::string& dataDir);
void releaseSecondWorkstationMark();
// Whether a name of the data folder is a workstation's presence record.
bool isPresenceRecord(const std::string& name);
// Tests: the pause between two looks of a watched presence record, in hundredths (empty: the
// program's pause, which keeps the windows alive); returns the previous one.
std::function<void(int hundredths)> setPresenceWatchPause(std::function<void(int hundredths)> pause);
// Tests: the clock (nanoseconds, the machine's time since its boot) a workstation's writes
// judge their pause by (empty: the system's); returns the previous one.
std::function<std::int64_t()> setPresenceClock(std::function<std::int64_t()> clock);

// The directories of the start: readDataDirectories, the folders' room (refuseFullDisk),
// the installation settings checked
// (checkInstallSettings), broken replacements finished (finishBrokenReplacements), and a
// data directory without tables confirmed (confirmNewDatabase).
DataDirectories startDirectories(const std::string& baseDir);

// The data-version guard: the message that stops the start when the parameter table of
// dataDir has a field "v" + two digits from 21 to 99 (data written by a newer program),
// "" otherwise (also when there is no parameter table).
std::string newerDataVersionMessage(const std::string& dataDir);

// The edition code of the parameter table of dataDir; five blanks, the standard edition,
// when the table does not exist yet or has no record. A parameter table that may not be used
// as it stands (a header contradicting its file, another code page) is told first as the
// table check tells any other (kerno::tellUnusableTable: the start's offer, then the end).
std::string readEdition(const std::string& dataDir);

// What one run of the storage steps did.
struct StorageSummary {
  std::vector<std::string> created;   // tables created (the installation tables included)
  std::vector<std::string> upgraded;  // tables rebuilt to their structure
  int unchanged = 0;                  // tables that already had their structure
  int indexesBuilt = 0;               // index files built or rebuilt by the index check
  std::vector<std::string> steps;     // upgrade steps run ("V04" ...)
  std::vector<std::string> notices;   // what the start tells the user about repaired data
  // One line for the user: "Adatbázis: 52 tábla létrehozva, 0 átalakítva, 0 változatlan;
  // 73 index felépítve; frissítési lépés: nincs".
  std::string line() const;
};

// The installation settings (install.ini) read, or StartupError naming what is missing.
void checkInstallSettings();
// The directory settings of the run (pub_ut, pub_ntxut, pub_menuut, pub_listaut,
// pub_mentut, pub_alaput), the program code, the INI file's name (inifi), an empty
// pub_spec, and the functions the index keys use.
void applyDirectorySettings(const DataDirectories& dirs, const std::string& baseDir);
// Brings the data to their structure: the installation tables, every table of the
// dictionary (DBFELL), every index (NTXELL), the pending upgrade steps (SPECTEV); every
// table closed afterwards.
StorageSummary checkTables();

// Runs the storage steps with baseDir (ending with "/") as the program's current
// directory. Throws StartupError with the user's message when the start cannot go on
// (unreadable INI value, missing directory, newer data); kerno::ProgramEnd when the
// table layer ends the program.
StorageSummary runStorageSteps(const std::string& baseDir);

// The executable's run until the whole start-up exists: the storage steps in baseDir, then
// the summary line on standard output (0), or the message on standard error (not 0).
int runStorageProgram(const std::string& baseDir);

}  // namespace dorvanw::shell
