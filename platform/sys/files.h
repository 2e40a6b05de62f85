#pragma once
// Files and directories with the runtime's semantics: low-level file handles with share
// modes, FILE(), DIRECTORY(), directory changes, whole-file reads and copies. Every name
// goes through the path model (backslashes, drive map, case-insensitive lookup); files
// are binary, no line-end translation anywhere.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/sys/checkedio.h"

namespace platform::sys {

// How a file the program creates is named. Data: lower case (path::forCreate), for the
// tables, indexes and memos and the program's own work and settings files. Outside: exactly
// the name the program shows (path::forOutsideFile), for the files it hands to people or
// other programs (bank files and their copies, backups, saved lists, exports, PDFs). Either
// way an existing file of that name in any case is the one replaced, never doubled; under
// Outside it then takes the shown name.
enum class Naming { Data, Outside };

// ---- Low-level file functions -------------------------------------------------------
// Open modes: access + share.
namespace fo {
inline constexpr int Read = 0;
inline constexpr int Write = 1;
inline constexpr int ReadWrite = 2;
inline constexpr int Compat = 0;      // treated as deny none
inline constexpr int DenyAll = 16;    // exclusive
inline constexpr int DenyWrite = 32;
inline constexpr int DenyRead = 48;
inline constexpr int DenyNone = 64;
}  // namespace fo

// OS code for a handle this module did not give out.
inline constexpr int kInvalidHandle = 6;

// Handle or -1 (then FERROR() tells why: 2 not found, 3 path not found, 5 access denied,
// 32 sharing violation). Share modes hold between every open of the file through FOPEN
// and FCREATE, in this process and in others.
int FOPEN(std::string_view name, int mode = fo::Read);
// Creates the file, or empties an existing one (refused with 32 while another handle
// denies writing). attr 1 makes it read-only for later opens; 2 and 4 (hidden, system)
// do not exist here and are ignored. The handle is open for reading and writing.
int FCREATE(std::string_view name, int attr = 0);
// Reads up to n bytes into the start of buf (never beyond its length); bytes read.
long FREAD(int handle, std::string& buf, long n);
// Reads up to n bytes, stopping before a NUL byte.
std::string FREADSTR(int handle, long n);
// Writes text (its first n bytes when n is given); bytes written (fewer on a full disk).
long FWRITE(int handle, std::string_view text, std::optional<long> n = std::nullopt);
// Moves the position (origin 0 start, 1 current, 2 end); the new position.
long FSEEK(int handle, long offset, int origin = 0);
// true when the handle was open.
bool FCLOSE(int handle);
// The last error of the calling thread's file functions (0 = none), Windows-style codes.
int FERROR();
// 0 or -1. A file some handle holds open (through FOPEN/FCREATE) is not erased (32).
int FERASE(std::string_view name);
// 0 or -1. Renaming over an existing name replaces it. The new name (and the old one's
// removal) is on the medium when it returns 0.
int FRENAME(std::string_view oldName, std::string_view newName, Naming naming = Naming::Data);
// FRENAME without the folders' syncs: for a file whose name lost at a power cut costs
// nothing, as a new index that the next start's index check builds again where it is missing.
int FRENAMEUNSYNCED(std::string_view oldName, std::string_view newName, Naming naming = Naming::Data);
// FRENAME that never replaces: a name that exists (made meanwhile by another process too)
// fails with FERROR() 80 and both files stay as they were.
int FRENAMENEW(std::string_view oldName, std::string_view newName, Naming naming = Naming::Data);
// Existence of a file; wildcards "*" and "?" in the last component; case-insensitive.
bool FILE(std::string_view mask);

// The whole file when it holds at most limit bytes, or nullopt (FERROR() set).
std::optional<std::string> readFile(std::string_view name, std::size_t limit = io::kWholeFileLimit);
// Writes the whole file (created or replaced through a temporary name, so a failed write
// leaves the old contents); false on failure (FERROR() set).
bool writeFile(std::string_view name, std::string_view bytes, Naming naming = Naming::Data);
// After writeFile or copyFile failed: whether the new contents took the name all the same,
// and only the sync of its folder (which makes the name last a power cut) failed.
bool replacedButFolderUnsynced();
// COPY FILE: byte for byte, replacing the target, keeping the source's write time. The
// target appears complete or not at all. Copying a file onto itself is refused.
bool copyFile(std::string_view from, std::string_view to, bool failIfExists = false, Naming naming = Naming::Data);
// The file just made under path::forOutsideFile(shown) takes exactly the shown name (an
// older file of that name in another case was the one replaced); false (FERROR() set) when
// it cannot be renamed. A no-op when it has that name already.
bool giveShownName(std::string_view shown);

// File modes. Every file the program creates gets 0666 and every folder 0777, less the
// umask (so a group sharing a data directory under umask 002 can write all of it); a file
// it rewrites keeps the mode it had (a settings file kept private stays private).
//
// A new file from a template whose "XXXXXX" before the last `suffixLength` characters is
// replaced by a random part: created exclusively, mode 0666 less the umask. The
// descriptor (tmpl then holds the name), or -1 with errno set. beforeMaking, when given, is
// told each name drawn before the file is made under it (a task that notes its work names
// where its undo finds them, before they exist).
int createUnique(std::string& tmpl, int suffixLength = 0,
                 const std::function<void(const std::string&)>& beforeMaking = {});
// A temporary file beside `target` for a write-then-rename replacement: it carries the
// mode of target when that exists. The descriptor (tmpOut holds the name), or -1.
int createReplacement(const std::string& target, std::string& tmpOut);
// Opens the file under path (flags: its access and O_APPEND), or makes it when there is none:
// made empty under a fresh name of its own beside it (exclusively, mode 0666 less the
// umask) and given path by a rename that never replaces, its folder synced, so that
// nothing another process or user put under the name meanwhile is taken over or replaced;
// a file that took the name meanwhile is opened as it stands. A link or a special file
// under the name is refused (io::kNotRegular). A making holds its fresh name by a lock
// until the rename; fresh names a making killed before its rename left (empty, held by
// nobody, whatever their time) go when the file is made. 0 or the errno; fd gets the
// descriptor.
int openOrCreate(const std::string& path, int flags, int& fd);
// A stdio stream for reading the regular file under path (never through a link, never a
// FIFO or device); nullptr with errno set.
std::FILE* openForReading(const std::string& path);
// Gives `file` the permission bits of `model` when model exists (a new file that takes
// another's place by rename keeps the old one's mode); false when it cannot be done.
bool keepMode(const std::string& model, const std::string& file);

// Maps errno to the Windows-style code table.
int osCodeFromErrno(int err);
// Sets the value FERROR() answers (for functions of other modules built on these).
void setFError(int code);

// ---- Directories --------------------------------------------------------------------
struct DirEntry {
  std::string name;
  std::uint64_t size = 0;
  std::time_t writeTime = 0;
  std::time_t createTime = 0;  // birth time when the file system keeps it, else write time
  std::time_t accessTime = 0;
  std::string attributes;  // letters: R H S V D A (here only R, H, D, V occur)
  bool isDirectory = false;
};

// The rows of DIRECTORY(mask, attrs) as typed entries, in byte order of the names.
std::vector<DirEntry> listDirectory(std::string_view mask, std::string_view attrs = {});
// Whether the folder holds a folder (or a link to one) whose name does not start with ".":
// listDirectory(folder, "D") holding such a row, without its rows. The entries' kinds come
// with their names; only an entry whose kind the listing leaves open (a link, a file system
// that tells no kinds) is looked at, and the listing ends at the first folder found: a
// folder tree asks this of every folder it shows, some of them with thousands of files.
bool hasSubfolder(std::string_view folder);
// The looks at single entries (stat, lstat, access, birth time) that listings of folders
// made on this thread: what a listing costs beyond its names, counted.
std::uint64_t entryLooks();
// DIRECTORY(mask [, attrs]) -> {{name, size, date, "hh:mm:ss", attributes, 0,
// creation date, creation time, access date, access time}, ...}
Value DIRECTORY(std::string_view mask, std::string_view attrs = {});
// Windows attribute number (1 R, 2 H, 4 S, 8 V, 16 D, 32 A, 2048 C) of a file; -1 when it
// does not exist.
int fileAttributes(std::string_view name);
// Volume label of the file system holding the path ("" when it has none).
std::string volumeLabel(std::string_view path);

// A mounted file system as /proc/self/mountinfo lists it (octal escapes undone).
struct Mount {
  std::string point, type, source;
};
std::vector<Mount> mounts();
// The mount holding a native path: the one with the longest mount point (the last listed
// of equals, as it covers the others).
const Mount* mountFor(const std::vector<Mount>& ms, const std::string& path);

// 0 or a Windows-style code (3 path not found, 5 access denied, 183 already exists).
// One level only.
int DIRMAKE(std::string_view path);
// The folder of exactly this name (no search for its parent in another case: a name the
// caller made and holds), with the same codes as DIRMAKE.
int makeFolder(const std::string& path);
int DIRREMOVE(std::string_view path);
int DIRCHANGE(std::string_view path);
// Current directory below its drive root, "/"-separated, no leading or trailing
// separator ("" at the root); CURDRIVE() + ":\" + CURDIR() names it again.
std::string CURDIR();
// Drive map letter of the current directory ("C" by default).
std::string CURDRIVE();
// The current directory, native, with a trailing "/".
std::string currentDirectory();
// The user's home folder ($HOME, else the account's), with a trailing "/".
std::string homeDirectory();
bool isDirectory(std::string_view path);

// Program file (/proc/self/exe) and its directory with a trailing "/".
std::string programFile();
std::string programDirectory();

// The per-user working directory: $DORVANW_HOME, else $XDG_DATA_HOME/dorvanw/, else
// ~/.local/share/dorvanw/; trailing "/".
std::string workingDirectory();
// Creates the working directory (private to the user) when missing and changes into it.
bool enterWorkingDirectory();
// Per-user configuration directories: $XDG_CONFIG_HOME/dorvanw/ and /etc/dorvanw/.
std::string userConfigDirectory();
std::string systemConfigDirectory();

// The process's private scratch directory (trailing "/"), created on first use with mode
// 0700 under userRuntimeDirectory() and removed when the
// process ends normally; directories left by processes that died are swept on creation.
// "" when it cannot be created.
std::string scratchDirectory();
// The user's private runtime folder that holds the scratch directories and named locks
// ($XDG_RUNTIME_DIR/dorvanw/, else /dev/shm/dorvanw-<uid>/ where /dev/shm is a memory file
// system, else /tmp/dorvanw-<uid>/); "" when it cannot be made safe.
std::string userRuntimeDirectory();
// Removes the scratch directories of processes that ended without removing their own
// (done once when this process makes its own).
void sweepScratchDirectories();
std::string GETTEMPPATH();
// Creates a unique empty file in the scratch directory and returns its path ("" on
// failure); the caller erases it.
std::string GETTEMPFILENAME(std::string_view prefix = "tmp");

// A file with no name, open for reading and writing, in the process's private scratch
// directory: it is gone with its descriptor. -1 (errno set) when none can be made.
int openNamelessScratch();

// ---- Environment and processes ------------------------------------------------------
std::string GETENV(std::string_view name);
// %VAR% replaced from the environment; unknown names stay as written.
std::string expandEnvironment(std::string_view text);

// Starts program with the argument list (never through a shell). Returns the exit code
// when wait is set, else 0 once started; -1 when it could not start. The program is
// looked up in PATH when it has no "/".
int runProgram(const std::string& program, const std::vector<std::string>& args, bool wait = true);
// Like runProgram with wait, feeding `input` to its standard input and collecting its
// standard output into *output when given.
int runProgramIO(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                 std::string* output = nullptr);
// True when program is found (with "/" as given, else in PATH) and executable.
bool findProgram(const std::string& program, std::string* fullPath = nullptr);

}  // namespace platform::sys
