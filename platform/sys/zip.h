#pragma once
// The ZIP and UNZIP archiver classes: standard single-file ZIP archives (deflate) written
// and read with libzip, reporting through a callback with the archiver's message numbers.
//
// Spanning over disks is not supported, so the disk messages (0, 20) are never sent. A
// write that fails is told by its cause (a full disk with its folder), not as a damaged
// archive; every write, sync, create and rename goes through platform/sys/checkedio.h.
// Extraction never writes outside its target folder: entry names that are absolute, carry
// a drive, climb with "..", or are symbolic links make the whole extraction fail before
// anything is written. Nor does it take more than the archive says it holds: the sizes its
// entries declare must fit the room of the target's disk, and an entry that gives more
// bytes than it declared stops the extraction.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

namespace platform::sys {

// The block (nMsgNum, aInfo, cMsg). For UNZIP its result answers message 24.
using ArchiveCallback = std::function<Value(int msg, const Value& info, const std::string& text)>;

namespace zipmsg {
inline constexpr int FirstDisk = 0;      // never sent
inline constexpr int Compressing = 12;   // info[2] name, info[3] size (digits), info[5] percent
inline constexpr int FileDone = 13;
inline constexpr int Extracting = 15;    // info[2] name
inline constexpr int NextDisk = 20;      // never sent
inline constexpr int Error = 22;         // info[3] text
inline constexpr int FileExists = 24;    // info[1]:info[2] name, info[3] size, info[4] time
}  // namespace zipmsg

class ZIP {
 public:
  int span = 0;  // only 0 (no spanning) is supported
  // Patterns: without a folder relative to the current directory, with a folder naming
  // files of that folder; wildcards in the last component, case-insensitive.
  std::vector<std::string> includefiles;
  // Files given with their names in the archive (native path, entry name), after those of
  // includefiles: copies taken elsewhere that go in under their originals' names.
  std::vector<std::pair<std::string, std::string>> namedfiles;
  // 0: bare file names; 2: each file's path below the drive root of the drive map.
  int SaveStructure = 0;
  // The archive's path; ".ZIP" is added unless the name already ends with it.
  std::string archivename;
  // The archive's comment (at most 65535 bytes), written with it.
  std::string comment;
  ArchiveCallback zipcallback;

  // Writes the whole archive to a temporary name and puts it in place when complete, so a
  // failed run leaves no archive and an older one of the same name intact. false on
  // failure, after message 22.
  bool dozip();
  // The archive written by the last successful dozip() (native path).
  const std::string& archivePath() const { return written_; }
  const std::string& lastError() const { return error_; }
  // The system's cause of the last failure (platform::os codes), 0 when none named it.
  int lastOsCode() const { return os_; }

 private:
  bool fail(const std::string& text, int osCode = 0);
  std::string written_, error_;
  int os_ = 0;
};

class UNZIP {
 public:
  std::string archivename;
  int restorestructure = 0;  // 1: recreate the stored folders under the target
  // Patterns of entries not to extract (matched against the entry's file name, or its
  // whole name when the pattern holds a folder); case-insensitive.
  std::vector<std::string> excludefiles;
  // The "a|b|c" form of excludefiles; replaces the list, as any later assignment does.
  void setExcludefiles(const std::string& patterns);
  std::string extractto;  // target folder; "" = the current directory
  // The bytes the extraction may write: nullopt for the free space of the target's disk.
  std::optional<std::uint64_t> room;
  bool queryoverwrite = false;
  ArchiveCallback unzipcallback;

  // Extracts every file into temporary names first and renames them into place only when
  // all were read intact, so a corrupt archive leaves nothing behind. false on failure,
  // after message 22.
  bool dounzip();
  // Native paths of the files written by the last dounzip().
  const std::vector<std::string>& extracted() const { return extracted_; }
  const std::string& lastError() const { return error_; }
  // The last failure lay in the archive itself (damaged, a name it may not hold, a link
  // entry), not in the disk it was extracted to: another archive is the remedy, not room.
  bool archiveFault() const { return archiveFault_; }

 private:
  bool fail(const std::string& text);
  std::vector<std::string> extracted_;
  std::string error_;
  bool archiveFault_ = false;
  bool failInArchive(const std::string& text) {
    archiveFault_ = true;
    return fail(text);
  }
};

// A file's path below the root of its drive, as entries that keep their folders are named
// ("A/B/PARAMET.DBF" for C:\A\B\PARAMET.DBF).
std::string nameBelowDriveRoot(const std::string& file);
// The bytes free for this user on the disk of a folder (nullopt when it cannot be asked, or
// the file system gives no figure of its room).
std::optional<std::uint64_t> freeSpace(const std::string& folder);

// The names of an archive's entries as stored (either separator, folders ending with one),
// or nullopt when the file is no readable ZIP archive (*error says why).
std::optional<std::vector<std::string>> archiveEntryNames(const std::string& archive, std::string* error = nullptr);
// An archive's entries as its directory gives them (names as stored, sizes, CRC-32 of the
// bytes) and its comment; nullopt when the file is no readable ZIP archive, *osCode then the
// system's cause when the file itself would not open (0 when its contents are at fault).
struct ArchiveEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};
struct ArchiveListing {
  std::vector<ArchiveEntry> entries;
  std::string comment;
};
std::optional<ArchiveListing> archiveListing(const std::string& archive, std::string* error = nullptr,
                                            int* osCode = nullptr);
// The bytes of an archive's entry (named as stored, found case-insensitively), read whole
// with its CRC checked; nullopt when there is none, it is longer than limit, or it cannot be
// read (*error says why).
std::optional<std::string> archiveEntryBytes(const std::string& archive, const std::string& name, std::size_t limit,
                                             std::string* error = nullptr);
// The CRC-32 that ZIP archives keep of each entry, continued over n more bytes (from 0).
std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n);

// Reads every entry of an archive to its end, so that each one's CRC is checked; false
// with *error naming the first entry that fails (or the archive when it cannot be opened).
bool testArchive(const std::string& archive, std::string* error = nullptr);

}  // namespace platform::sys
