#pragma once
// The path model: inside, paths are UTF-8 with "/"; every entry point accepts "\" too and
// maps drive letters through the drive map. Existing names are found case-insensitively;
// the tables, indexes and work files the program creates get lower-case names, the files
// it hands to people or other programs exactly the names it shows.
//
// Directory values keep a trailing "/" so that code joining by concatenation
// ("folder + menu.dbf") keeps working; the helpers below follow that convention.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::path {

// Separators to "/", drive letters and UNC prefixes through the drive map. Repeated
// separators collapse to one; "." and ".." stay as written (no lexical folding, so a
// symbolic link is never skipped). A trailing separator is kept. A drive letter or UNC
// name the map does not know stays as "X:/..." or "//server/share/..." - a name that
// exists nowhere, so lookups fail and creators refuse it (see isUnmapped).
std::string normalize(std::string_view p);
// The existing file or directory the path names, matching its last component (and any
// directory component that does not exist as written) without regard to case. Where two
// names match, the one in exactly the given case wins, else the first in byte order.
// When a component matches nothing, the resolved part so far followed by the rest as
// given (so when nothing matches, the normalized path as given).
std::string resolve(std::string_view p);
// The name a new table, index, memo or work file of the program gets: an existing file of
// that name in any case (so that it is replaced, not doubled); otherwise the directory part
// resolved and the file name lower-cased.
std::string forCreate(std::string_view p);
// The name a new file handed to people or other programs gets (bank files and their
// copies, backups, saved lists, exports, PDFs): as forCreate, but a new name keeps exactly
// the case given, the name the program shows. An existing file of that name in another
// case is still the one named; sys::Naming::Outside then gives it the shown name.
std::string forOutsideFile(std::string_view p);
// The name the directory entry of an existing file carries, found without regard to case
// (the exact spelling when present): "u1.151" for "U1.151" when the disk holds u1.151,
// also on a file system that ignores case. "" when there is no such file.
std::string storedName(std::string_view p);

// The names of a folder read to find a name without regard to case are kept and serve the
// other names looked for in that folder, as long as a stat of the folder finds it as it was
// (its identity, size and times) and, outside a KeptListings scope, for a second after they
// were read: a start's table check or a task's opens list a folder once, not once a name.
// Past that second they serve on only where the folder's names had last changed some
// seconds before a time its file system gave (a change time seen by a look at a file or
// folder there): no clock of this workstation is set against the server's. At most a few
// dozen folders' listings are kept, the one that served longest ago going first.
// While a KeptListings scope lives on a thread they serve to its end (the table, its
// indexes and its memo of one open). Whatever this program makes, renames, links or removes
// through the checked file layer drops the listing of the folder it lies in. A name that exists exactly as given is still looked at on
// the disk every time: a file another workstation made or removed within the folder's time
// step shows there, where a listing would not tell it. Scopes nest.
class KeptListings {
 public:
  KeptListings();
  ~KeptListings();
  KeptListings(const KeptListings&) = delete;
  KeptListings& operator=(const KeptListings&) = delete;
};
// Drops the listings kept on this thread: for whatever brings a new name into a folder.
void forgetListings();
// Drops the listing kept of the folder that holds `file` (whatever name it was read by),
// all of them when that folder cannot be looked at.
void forgetListingsOf(std::string_view file);
// The looks at names and folders (stat, lstat, listing) that resolving made on this thread.
std::uint64_t nameLooks();
// The folder listings among them.
std::uint64_t listingsRead();
// A file's or folder's status as a look found it (the checked layer's opens): its change
// time tells how far its file system's clock had gone.
void noteFileStatus(const struct stat& st);
// Whether a listing of the folder (its status as a stat gives it) read now serves past its
// second: its names last changed well before a time its file system has given since.
bool listingSettles(const struct stat& folder);
// stat(2) of a name, counted among them (the looks of FILE()).
int statName(const std::string& p, struct stat& st);

// True for a normalized path that still carries a drive letter or UNC name the drive map
// does not know ("X:/...", "//server/share/...").
bool isUnmapped(std::string_view normalized);

// ---- The drive map ----------------------------------------------------------------
// Entries map a drive letter ("C", "C:") or a UNC prefix ("\\server\share") to a native
// directory. The default map is C = "/". Roots get a trailing "/".
struct DriveEntry {
  std::string name;  // "C" for a letter, "//server/share" for a UNC prefix
  std::string root;  // native directory with a trailing "/"
  // The root with symbolic links resolved (the current directory is reported that way),
  // trailing "/"; equal to root when it holds no link or does not exist.
  std::string realRoot;
};
// Replaces the map (entries given as name, root). C stays "/" unless given.
void setDriveMap(const std::vector<std::pair<std::string, std::string>>& entries);
// Reads the [Drives] section of an INI file ("C=/", "\\server\share=/mnt/share/") and
// replaces the map with it; a missing file or section leaves the default map.
// Returns false when the file could not be read.
bool loadDriveMap(const std::string& iniFile);
std::vector<DriveEntry> driveMap();
// Native root of drive letter `letter` ("" when the map does not know it).
std::string driveRoot(char letter);
// The drive letter whose root holds the (native, absolute) path, longest root first;
// 0 when none does.
char driveOf(std::string_view nativePath);
// The part of a native path below the root of the drive that holds it ("" when none
// does, or at the root itself).
std::string relativeToDrive(std::string_view nativePath);
// The Windows spelling of a native path through the map ("/srv/dorvan/ADAT/" with
// D=/srv/dorvan/ -> "D:\ADAT\"); the native path with "\" separators when no drive
// root holds it.
std::string toWindows(std::string_view nativePath);

// ---- Helpers ----------------------------------------------------------------------
// dir + name with exactly one "/" between them (either side may be empty).
std::string join(std::string_view dir, std::string_view name);
// Ensures a trailing "/" ("" stays "").
std::string withSlash(std::string_view dir);
// The directory part with its trailing "/" ("" when there is none): "a/b/c.dbf" -> "a/b/",
// "a/b/" -> "a/b/", "c.dbf" -> "". Accepts "\" as well.
std::string dirPart(std::string_view p);
// The folder that holds p, with a trailing "/": "/x/adat/" -> "/x/" (a folder's parent),
// "/x/adat/menu.dbf" -> "/x/adat/", "/" -> "/".
std::string parentDir(std::string_view p);
// The last component: "a/b/c.dbf" -> "c.dbf", "a/b/" -> "".
std::string fileName(std::string_view p);
// The extension of the last component with its dot (".dbf"), "" when none. A leading dot
// (".profile") is not an extension.
std::string extension(std::string_view p);
// The file name without its extension.
std::string stem(std::string_view p);
// The path with its extension replaced (ext with or without the dot; "" removes it).
std::string replaceExtension(std::string_view p, std::string_view ext);
bool isAbsolute(std::string_view p);

// The canonical absolute form (symbolic links, "." and ".." resolved) of an existing
// path, or of its longest existing prefix plus the rest; resolves case-insensitively first.
std::string canonical(std::string_view p);
// Same file: equal device and inode when both exist, else equal canonical paths.
// Never compares upper-cased texts.
bool sameFile(std::string_view a, std::string_view b);

// ---- Names ------------------------------------------------------------------------
// Lower case of a UTF-8 name (ASCII, Latin-1 and Latin Extended-A letters, which cover
// every name CP852 can spell).
std::string foldCase(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
// Wildcard match of one name component: "*" any run, "?" one character, without regard
// to case. "*.*" also matches names without a dot, as on the original.
bool wildMatch(std::string_view pattern, std::string_view name);
// The names this process has matched so far (equalsNoCase, wildMatch): what a look-up among
// many names costs, counted (a name must not be matched against every one of thousands of
// others).
unsigned long long nameMatches();
bool hasWildcards(std::string_view p);
// True for a name that can only name a file in the directory put before it: not empty,
// no separator ("/" or "\\"), no "..", no drive colon, no wildcard, no control character.
// Table and index names read from data (the index catalogue, a data file) must pass it.
bool isPlainName(std::string_view name);

}  // namespace platform::path
