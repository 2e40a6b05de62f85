#include "platform/sys/zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>

#include "platform/core/errorsys.h"
#include "platform/sys/files.h"
#include "platform/sys/filesystem.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/writefault.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/sys/checkedio.h"

namespace platform::sys {

namespace {

// What the ZIP library reports, in the clerk's words: its own texts are English. A failure
// of the system below it names the system's cause.
std::string zipCause(const zip_error_t* ze) {
  if (!ze) return "ismeretlen ZIP-hiba";
  const int code = zip_error_code_zip(ze);
  std::string text;
  switch (code) {
    case ZIP_ER_OK: text = "nincs hiba"; break;
    case ZIP_ER_MULTIDISK: text = "több lemezre osztott archívum, ilyet a program nem olvas"; break;
    case ZIP_ER_RENAME: text = "az ideiglenes fájl nem nevezhető át"; break;
    case ZIP_ER_CLOSE: text = "az archívum lezárása nem sikerült"; break;
    case ZIP_ER_SEEK: text = "a fájlban nem lehet a kért helyre állni"; break;
    case ZIP_ER_READ: text = "olvasási hiba"; break;
    case ZIP_ER_WRITE: text = "írási hiba"; break;
    case ZIP_ER_CRC: text = "az ellenőrző összeg (CRC) nem egyezik, a bejegyzés sérült"; break;
    case ZIP_ER_ZIPCLOSED: text = "az archívum már le van zárva"; break;
    case ZIP_ER_NOENT: text = "nincs ilyen fájl"; break;
    case ZIP_ER_EXISTS: text = "a fájl már létezik"; break;
    case ZIP_ER_OPEN: text = "a fájl nem nyitható meg"; break;
    case ZIP_ER_TMPOPEN: text = "az ideiglenes fájl nem hozható létre"; break;
    case ZIP_ER_ZLIB: text = "a tömörített adat nem bontható ki"; break;
    case ZIP_ER_MEMORY: text = "elfogyott a memória"; break;
    case ZIP_ER_CHANGED: text = "a bejegyzés időközben megváltozott"; break;
    case ZIP_ER_COMPNOTSUPP: text = "a bejegyzés tömörítési módját a program nem ismeri"; break;
    case ZIP_ER_EOF: text = "az archívum idő előtt véget ér (csonka)"; break;
    case ZIP_ER_INVAL: text = "érvénytelen kérés"; break;
    case ZIP_ER_NOZIP: text = "nem ZIP-archívum"; break;
    case ZIP_ER_INTERNAL: text = "a ZIP-könyvtár belső hibája"; break;
    case ZIP_ER_INCONS: text = "a ZIP-archívum belső adatai ellentmondanak egymásnak (sérült archívum)"; break;
    case ZIP_ER_REMOVE: text = "a fájl nem törölhető"; break;
    case ZIP_ER_DELETED: text = "a bejegyzést törölték"; break;
    case ZIP_ER_ENCRNOTSUPP: text = "a bejegyzés titkosítási módját a program nem ismeri"; break;
    case ZIP_ER_RDONLY: text = "az archívum csak olvasható"; break;
    case ZIP_ER_NOPASSWD: text = "jelszóval védett archívum, jelszó nélkül nem olvasható"; break;
    case ZIP_ER_WRONGPASSWD: text = "hibás jelszó"; break;
    case ZIP_ER_OPNOTSUPP: text = "a műveletet a ZIP-könyvtár nem ismeri"; break;
    case ZIP_ER_INUSE: text = "az erőforrás még használatban van"; break;
    case ZIP_ER_TELL: text = "a fájlbeli hely nem kérdezhető le"; break;
    case ZIP_ER_COMPRESSED_DATA: text = "a tömörített adat hibás"; break;
    case ZIP_ER_CANCELLED: text = "a művelet megszakadt"; break;
    default: text = "ismeretlen ZIP-hiba (" + std::to_string(code) + ")"; break;
  }
  if (zip_error_system_type(ze) == ZIP_ET_SYS && zip_error_code_system(ze) != 0)
    text += ": " + failureCauseOfErrno(zip_error_code_system(ze));
  return text;
}

Value info(std::initializer_list<Value> items) { return Value::array(items); }

std::string withZipExtension(const std::string& name) {
  if (path::equalsNoCase(path::extension(name), ".zip")) return name;
  return name + ".ZIP";
}

// The deflate level of every entry. Measured on a backup of a 100 MB data directory: level
// 9 (the library's default) 7.7 s, 6 2.2 s for an archive 1.4 % larger, 1 1.4 s for one
// 31 % larger; below 6 the time saved is small beside the copies and the read-back check.
constexpr zip_uint32_t kCompressionLevel = 6;

// Gives the file its mode through a descriptor and waits until it is on the medium.
int modeAndSync(const std::string& file, mode_t mode) {
  int fd = -1;
  if (const int err = io::openExisting(file, O_RDONLY, fd)) return err;
  int err = ::fchmod(fd, mode) == 0 ? 0 : errno;
  if (const int synced = io::syncData(fd, file); err == 0) err = synced;
  if (const int closed = io::closeChecked(fd, file); err == 0) err = closed;
  return err;
}

// An archive offered to be read: opened only when a regular file stands under its name
// (a link, a FIFO or a device is refused before anything waits on it or reads it).
// A file the system would not open (no right to read it, a folder in its place) sets
// *osCode: it says nothing of the archive's contents.
zip_t* openOffered(const std::string& file, std::string* why, int* osCode = nullptr) {
  int fd = -1;
  if (const int err = io::openExisting(file, O_RDONLY, fd)) {
    *why = failureCause(platform::osCodeFromErrno(err));
    if (osCode) *osCode = platform::osCodeFromErrno(err);
    return nullptr;
  }
  int zerr = 0;
  zip_t* za = zip_fdopen(fd, ZIP_CHECKCONS, &zerr);
  if (!za) {
    ::close(fd);  // not taken by the library when it fails
    zip_error_t ze;
    zip_error_init_with_code(&ze, zerr);
    *why = zipCause(&ze);
    zip_error_fini(&ze);
  }
  return za;
}

// A write of the archive that failed: a full disk named as such (with its folder), any
// other cause after the file.
std::string writeFailure(const std::string& what, const std::string& file, int err) {
  const int code = platform::osCodeFromErrno(err);
  if (isDiskFull(code)) return diskFullMessage(path::dirPart(file));
  return what + file + " (" + failureCause(code) + ")";
}

std::uint32_t crcTableEntry(std::uint32_t n) {
  for (int k = 0; k < 8; ++k) n = n & 1 ? 0xEDB88320u ^ (n >> 1) : n >> 1;
  return n;
}

std::string timeText(std::time_t t) {
  std::tm tm{};
  ::localtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// ---- Writing: one file as a libzip source that reports its progress ------------------

struct FileSource {
  std::string file;   // native path
  std::string entry;  // name in the archive
  std::uint64_t size = 0;
  std::time_t mtime = 0;
  const ArchiveCallback* callback = nullptr;
  std::exception_ptr* thrown = nullptr;

  int fd = -1;
  std::uint64_t done = 0;
  int lastPercent = -1;
  zip_error_t error{};

  void report(int msg) {
    if (!callback || !*callback || *thrown) return;
    try {
      if (msg == zipmsg::Compressing) {
        int percent = size == 0 ? 100 : static_cast<int>(done * 100 / size);
        if (percent == lastPercent) return;
        lastPercent = percent;
        (*callback)(msg, info({Value(""), Value(entry), Value(std::to_string(size)), Value(""), Value(percent)}), "");
      } else {
        (*callback)(msg, info({Value(""), Value(entry), Value(std::to_string(size))}), "");
      }
    } catch (...) {
      *thrown = std::current_exception();
    }
  }
};

zip_int64_t sourceCallback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* s = static_cast<FileSource*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      if (const int err = io::openExisting(s->file, O_RDONLY, s->fd)) {
        zip_error_set(&s->error, ZIP_ER_OPEN, err);
        return -1;
      }
      s->done = 0;
      s->lastPercent = -1;
      s->report(zipmsg::Compressing);
      return 0;
    case ZIP_SOURCE_READ: {
      if (*s->thrown) {  // the callback failed: stop the run
        zip_error_set(&s->error, ZIP_ER_CANCELLED, 0);
        return -1;
      }
      // Read from where the last read ended (the source is read once, in order).
      std::size_t got = 0;
      if (const int err = io::readSomeAt(s->fd, data, static_cast<std::size_t>(len), static_cast<off_t>(s->done), s->file, got)) {
        zip_error_set(&s->error, ZIP_ER_READ, err);
        return -1;
      }
      s->done += got;
      if (got > 0) s->report(zipmsg::Compressing);
      return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
      if (s->fd >= 0) ::close(s->fd);
      s->fd = -1;
      if (s->done >= s->size) s->report(zipmsg::FileDone);
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->mtime = s->mtime;
      st->size = s->size;
      st->valid |= ZIP_STAT_MTIME | ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
      if (s->fd >= 0) ::close(s->fd);
      s->fd = -1;
      zip_error_fini(&s->error);
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return ZIP_SOURCE_SUPPORTS_READABLE;
    default:
      zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// The files an include pattern names: native paths.
bool expandPattern(const std::string& pattern, std::vector<std::string>& out, std::string& error) {
  std::string n = path::normalize(pattern);
  if (n.empty()) return true;
  if (path::isUnmapped(n)) {
    error = "A meghajtó nem érhető el: " + pattern;
    return false;
  }
  std::string dir = path::dirPart(n), name = path::fileName(n);
  std::string rdir = dir.empty() ? currentDirectory() : path::withSlash(path::resolve(dir));
  if (path::hasWildcards(name)) {
    for (const auto& e : listDirectory(rdir + name)) out.push_back(rdir + e.name);
    return true;
  }
  std::string file = path::resolve(rdir + name);
  struct stat st;
  if (io::statusAt(file, st) != 0 || !S_ISREG(st.st_mode)) {
    error = "A fájl nem található: " + pattern;
    return false;
  }
  out.push_back(file);
  return true;
}

// ---- Reading ------------------------------------------------------------------------

// The entry's name made safe ("/" separators, no "." components), or nullopt when it is
// absolute, carries a drive or climbs with "..".
std::optional<std::string> safeEntryName(std::string_view raw) {
  std::string s(raw);
  std::replace(s.begin(), s.end(), '\\', '/');
  if (s.empty() || s[0] == '/') return std::nullopt;
  if (s.size() >= 2 && s[1] == ':') return std::nullopt;
  std::string out;
  std::size_t i = 0;
  while (i <= s.size()) {
    std::size_t j = s.find('/', i);
    if (j == std::string::npos) j = s.size();
    std::string comp = s.substr(i, j - i);
    if (comp == "..") return std::nullopt;
    if (!comp.empty() && comp != ".") {
      if (!out.empty()) out += '/';
      out += comp;
    }
    i = j + 1;
  }
  if (out.empty()) return std::nullopt;
  if (s.back() == '/') out += '/';
  return out;
}

bool isSymlinkEntry(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attr) != 0) return false;
  return opsys == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attr >> 16));
}

}  // namespace

std::string nameBelowDriveRoot(const std::string& file) {
  // The path as the drive map sees it: absolute, but with symbolic links kept, so that a
  // drive root that is itself a link still holds its files.
  std::error_code ec;
  std::string abs = std::filesystem::absolute(file, ec).lexically_normal().string();
  if (ec) abs = path::canonical(file);
  std::string entry = path::driveOf(abs) ? path::relativeToDrive(abs) : abs;
  while (!entry.empty() && entry.front() == '/') entry.erase(0, 1);
  return entry;
}

std::optional<std::uint64_t> freeSpace(const std::string& folder) {
  const FolderFileSystem fs = fileSystemOf(path::resolve(folder));
  // A file system that gives no figure of its size (a FUSE client answering 0 blocks) says
  // nothing of its room either: that is no full disk.
  if (!fs.known || fs.blocks == 0) return std::nullopt;
  return fs.freeBytes;
}

// ---- ZIP ----------------------------------------------------------------------------

bool ZIP::fail(const std::string& text, int osCode) {
  error_ = text;
  os_ = osCode;
  if (zipcallback) zipcallback(zipmsg::Error, info({Value(""), Value(""), Value(text)}), text);
  return false;
}

bool ZIP::dozip() {
  written_.clear();
  error_.clear();
  os_ = 0;
  if (span != 0) return fail("Több lemezre bontott archívum nem támogatott");
  if (archivename.empty()) return fail("Nincs megadva az archívum neve");
  const std::string target = path::forCreate(withZipExtension(archivename));
  if (target.empty() || path::isUnmapped(target)) return fail("Az archívum útvonala nem érhető el: " + archivename);

  // The files, each once, with their names in the archive.
  std::vector<std::string> files;
  std::string err;
  for (const auto& p : includefiles)
    if (!expandPattern(p, files, err)) return fail(err);
  std::vector<std::pair<std::string, std::string>> entries;  // file, entry name
  for (const auto& f : files) {
    bool dup = false;
    for (const auto& e : entries) dup = dup || path::sameFile(e.first, f);
    if (dup) continue;
    const std::string entry = SaveStructure == 2 ? nameBelowDriveRoot(f) : path::fileName(f);
    for (const auto& e : entries)
      if (e.second == entry) return fail("Két fájl azonos néven kerülne az archívumba: " + entry);
    entries.emplace_back(f, entry);
  }
  for (const auto& [f, entry] : namedfiles) {
    for (const auto& e : entries)
      if (e.second == entry) return fail("Két fájl azonos néven kerülne az archívumba: " + entry);
    entries.emplace_back(path::resolve(f), entry);
  }
  if (entries.empty()) return fail("Nincs archiválandó fájl");

  if (comment.size() > 0xFFFF) return fail("Az archívum megjegyzése túl hosszú");
  std::string tmp;
  int tfd = -1;
  tfd = createReplacement(target, tmp);
  if (tfd < 0) {
    const int err = errno;
    return fail(writeFailure("Az archívum nem hozható létre: ", target, err), platform::osCodeFromErrno(err));
  }
  // The archive library writes the file anew on close: the mode is put back afterwards.
  struct stat made;
  const mode_t mode = ::fstat(tfd, &made) == 0 ? made.st_mode & 07777 : 0600;
  ::close(tfd);

  int zerr = 0;
  zip_t* za = zip_open(tmp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!za) {
    (void)io::removeFile(tmp);
    zip_error_t ze;
    zip_error_init_with_code(&ze, zerr);
    std::string text = zipCause(&ze);
    zip_error_fini(&ze);
    return fail("Az archívum nem hozható létre: " + text);
  }

  std::exception_ptr thrown;
  std::vector<std::unique_ptr<FileSource>> states;
  auto abandon = [&](const std::string& text, int osCode = 0) {
    zip_discard(za);
    (void)io::removeFile(tmp);
    if (thrown) std::rethrow_exception(thrown);
    return fail(text, osCode);
  };
  for (const auto& [file, entry] : entries) {
    struct stat st;
    if (io::statusAt(file, st) != 0) return abandon("A fájl nem olvasható: " + file);
    auto s = std::make_unique<FileSource>();
    s->file = file;
    s->entry = entry;
    s->size = static_cast<std::uint64_t>(st.st_size);
    s->mtime = st.st_mtim.tv_sec;
    s->callback = &zipcallback;
    s->thrown = &thrown;
    zip_error_init(&s->error);
    zip_source_t* src = zip_source_function(za, sourceCallback, s.get());
    if (!src) return abandon(zipCause(zip_get_error(za)));
    states.push_back(std::move(s));  // freed after zip_close; FREE only closes the file
    zip_int64_t idx = zip_file_add(za, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (idx < 0) {
      zip_source_free(src);
      return abandon(zipCause(zip_get_error(za)));
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, kCompressionLevel);
  }
  if (!comment.empty() &&
      zip_set_archive_comment(za, comment.data(), static_cast<zip_uint16_t>(comment.size())) != 0)
    return abandon(zipCause(zip_get_error(za)));
  if (zip_close(za) != 0) {
    // The library's own write to a full disk or a refused folder says so in Hungarian.
    const zip_error_t* ze = zip_get_error(za);
    if (zip_error_system_type(ze) == ZIP_ET_SYS && zip_error_code_system(ze) != 0)
      return abandon(writeFailure("Az archívum írása nem sikerült: ", target, zip_error_code_system(ze)),
                     platform::osCodeFromErrno(zip_error_code_system(ze)));
    std::string text = zipCause(zip_get_error(za));
    return abandon("Az archívum írása nem sikerült: " + text);
  }
  if (thrown) {
    (void)io::removeFile(tmp);
    std::rethrow_exception(thrown);
  }
  // The archive library's writes are not this program's: the whole archive, then its name
  // in the folder, reach the medium before the archive takes its name and counts as made
  // (a stick pulled, a power cut, a share that tells its error only at the sync). The mode
  // is set on the descriptor of the file the library made: a link swapped in under the
  // temporary name (a folder others write) is refused, never given the archive's mode.
  if (const int e = modeAndSync(tmp, mode)) {
    (void)io::removeFile(tmp);
    return fail(writeFailure("Az archívum írása nem sikerült: ", target, e), platform::osCodeFromErrno(e));
  }
  if (const int e = io::renameSynced(tmp, target)) {
    (void)io::removeFile(tmp);
    return fail(writeFailure("Az archívum nem tehető a helyére: ", target, e), platform::osCodeFromErrno(e));
  }
  written_ = target;
  return true;
}

// ---- UNZIP --------------------------------------------------------------------------

void UNZIP::setExcludefiles(const std::string& patterns) {
  excludefiles.clear();
  std::size_t i = 0;
  while (i <= patterns.size()) {
    std::size_t j = patterns.find('|', i);
    if (j == std::string::npos) j = patterns.size();
    std::string p = patterns.substr(i, j - i);
    p.erase(0, p.find_first_not_of(' '));
    p.erase(p.find_last_not_of(' ') + 1);
    if (!p.empty()) excludefiles.push_back(p);
    i = j + 1;
  }
}

bool UNZIP::fail(const std::string& text) {
  error_ = text;
  if (unzipcallback) unzipcallback(zipmsg::Error, info({Value(""), Value(""), Value(text)}), text);
  return false;
}

bool UNZIP::dounzip() {
  extracted_.clear();
  error_.clear();
  archiveFault_ = false;
  std::string archive = path::resolve(archivename);
  struct stat ast;
  if (io::statusAt(archive, ast) != 0) archive = path::resolve(withZipExtension(archivename));
  if (archivename.empty() || io::statusAt(archive, ast) != 0 || !S_ISREG(ast.st_mode))
    return fail("Az archívum nem található: " + archivename);

  std::string target = extractto.empty() ? currentDirectory() : path::withSlash(path::resolve(extractto));
  if (!isDirectory(target)) return fail("A célmappa nem létezik: " + extractto);
  // A held work folder as the user sees it, in the messages.
  const std::string shownTarget = shownPath(target);

  std::string why;
  zip_t* za = openOffered(archive, &why);
  if (!za) return failInArchive("Hibás archívum: " + archive + " (" + why + ")");

  // Every name is checked before anything is written.
  struct Entry {
    zip_uint64_t index;
    std::string name;
  };
  std::vector<Entry> entries;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za, idx, ZIP_FL_ENC_GUESS);
    auto safe = raw ? safeEntryName(raw) : std::nullopt;
    if (!safe || isSymlinkEntry(za, idx)) {
      // The name belongs to the archive handle: the message takes a copy before it goes.
      const std::string text =
          safe ? "Az archívumban hivatkozás (link) áll: " + *safe +
                     " (a program ilyet nem bont ki: az archívumot nem a program készítette így, vagy megváltoztatták)"
               : std::string("Nem biztonságos név az archívumban: ") + (raw ? raw : "?") +
                     " (a program az archívum mappáján kívülre mutató nevet nem bont ki)";
      zip_discard(za);
      return failInArchive(text);
    }
    entries.push_back({idx, *safe});
  }

  // Names without wildcards are looked up rather than matched one by one: a caller may
  // leave out thousands of entries by name, and each entry must not cost a pass over them.
  std::vector<std::string> wild;  // with a folder: matched against the whole name
  std::unordered_set<std::string> plainWhole, plainFile;  // folded case
  for (const auto& pat : excludefiles) {
    std::string p = pat;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (path::hasWildcards(p)) wild.push_back(std::move(p));
    else (p.find('/') != std::string::npos ? plainWhole : plainFile).insert(path::foldCase(p));
  }
  auto excluded = [&](const std::string& name) {
    if ((!plainWhole.empty() && plainWhole.count(path::foldCase(name))) ||
        (!plainFile.empty() && plainFile.count(path::foldCase(path::fileName(name)))))
      return true;
    for (const auto& p : wild)
      if (p.find('/') != std::string::npos ? path::wildMatch(p, name) : path::wildMatch(p, path::fileName(name)))
        return true;
    return false;
  };

  // What the entries to be written declare must fit the room before anything is written;
  // while they are read, none may give more than it declared.
  std::vector<zip_uint64_t> declared(entries.size(), 0);
  std::uint64_t total = 0;
  {
    const std::optional<std::uint64_t> free = room ? room : freeSpace(target);
    // The first entry past the room is named, with what the whole extraction needs (not
    // what the entries up to it need): the room to free.
    const Entry* first = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.name.back() == '/' || excluded(e.name)) continue;
      zip_stat_t zs;
      zip_stat_init(&zs);
      if (zip_stat_index(za, e.index, 0, &zs) != 0 || !(zs.valid & ZIP_STAT_SIZE)) {
        zip_discard(za);
        return failInArchive("Hibás archívum: " + e.name + " (a mérete nem olvasható)");
      }
      declared[i] = zs.size;
      total += zs.size;
      if (free && total > *free && !first) first = &e;
    }
    if (first) {
      zip_discard(za);
      return fail(diskFullMessage(target, total) + ": a(z) " + first->name + " már nem fér el (szabad " +
                  std::to_string(*free) + " bájt)");
    }
  }

  struct Pending {
    std::string tmp, final, shown;
    dev_t dev;
    ino_t ino;
  };
  std::vector<Pending> pending;
  // Every folder of the extraction is held by its descriptor from the moment it is found or
  // made: the files are made and renamed through "/proc/self/fd/N/", so a name another
  // user swaps for a link meanwhile is never gone through; a link, a FIFO or a file found
  // standing under a folder's name is refused, never followed.
  struct Folder {
    int fd;
    bool made;
    std::string path;  // through its descriptor; the target's as the caller named it
  };
  std::map<std::string, Folder> folders;  // by the folded name below the target ("" the target)
  struct Made {
    int parent;
    std::string name;
  };
  std::vector<Made> madeDirs;
  struct CloseFolders {
    std::map<std::string, Folder>& f;
    ~CloseFolders() {
      for (auto& [rel, folder] : f) ::close(folder.fd);
    }
  } closeFolders{folders};
  {
    const int top = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
      zip_discard(za);
      return fail("A célmappa nem nyitható meg: " + target + " (" + failureCauseOfErrno(errno) + ")");
    }
    folders[""] = {top, false, target};
  }
  auto through = [](int fd) { return heldFolderProcRoot() + std::to_string(fd) + "/"; };
  auto cleanup = [&] {
    for (const auto& p : pending) (void)io::removeFile(p.tmp);
    if (!madeDirs.empty()) path::forgetListings();
    for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it) ::unlinkat(it->parent, it->name.c_str(), AT_REMOVEDIR);
  };
  bool discarded = false;
  auto abandon = [&](const std::string& text) {
    cleanup();
    zip_discard(za);
    discarded = true;
    return fail(text);
  };
  std::string folderFault;
  // The folder `rel` ("a/b/") below the target, found case-insensitively in a folder the
  // extraction did not make, made when missing: `out` names it through its descriptor,
  // `shown` as the user sees it. False (folderFault says why) when it cannot be.
  auto ensureDir = [&](const std::string& rel, std::string& out, std::string& shown) {
    Folder cur = folders[""];
    std::string key, seen = shownTarget;
    std::size_t i = 0;
    while (i < rel.size()) {
      std::size_t j = rel.find('/', i);
      if (j == std::string::npos) j = rel.size();
      const std::string comp = rel.substr(i, j - i);
      key += path::foldCase(comp) + "/";
      if (auto it = folders.find(key); it != folders.end()) {
        cur = it->second;
      } else {
        std::string name = comp;
        if (!cur.made) name = path::fileName(path::resolve(cur.path + comp));
        int fd = ::openat(cur.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        bool made = false;
        if (fd < 0 && errno == ENOENT) {
          path::forgetListings();  // a name the listings kept do not hold
          if (::mkdirat(cur.fd, name.c_str(), 0777) != 0) {
            folderFault = "A mappa nem hozható létre: " + seen + name + " (" + failureCauseOfErrno(errno) + ")";
            return false;
          }
          madeDirs.push_back({cur.fd, name});
          made = true;
          fd = ::openat(cur.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (fd < 0) {
          const int err = errno == ENOTDIR ? io::kNotRegular : errno;
          folderFault = err == io::kNotRegular
                            ? "A(z) " + seen + name +
                                  " mappa helyén hivatkozás (link) vagy nem mappa áll, amelyet a program nem követ"
                            : "A mappa nem nyitható meg: " + seen + name + " (" + failureCauseOfErrno(err) + ")";
          return false;
        }
        cur = folders[key] = {fd, made, through(fd)};
        seen += name + "/";
        i = j + 1;
        continue;
      }
      seen += comp + "/";
      i = j + 1;
    }
    out = cur.path;
    shown = seen;
    return true;
  };

  bool replaceAll = false, skipAll = false;
  // A block that ends the run (BREAK) must not leave temporaries behind.
  try {
    for (std::size_t n = 0; n < entries.size(); ++n) {
      const auto& e = entries[n];
      const bool isDir = e.name.back() == '/';
      if (isDir) {
        std::string made, shownMade;
        if (restorestructure == 1 && !ensureDir(e.name, made, shownMade)) return abandon(folderFault);
        continue;
      }
      if (excluded(e.name)) continue;
      const std::string rel = restorestructure == 1 ? e.name : path::fileName(e.name);
      if (unzipcallback) unzipcallback(zipmsg::Extracting, info({Value(""), Value(rel)}), "");

      std::string dir = target, shownDir = shownTarget;
      if (!ensureDir(path::dirPart(rel), dir, shownDir)) return abandon(folderFault);
      const std::string final = path::forCreate(dir + path::fileName(rel));
      const std::string shownFinal = shownDir + path::fileName(final);
      zip_stat_t zs;
      zip_stat_init(&zs);
      zip_stat_index(za, e.index, 0, &zs);

      struct stat st;
      if (io::lookAt(final, st) == 0) {
        if (S_ISDIR(st.st_mode)) return abandon("Azonos nevű mappa áll a fájl helyén: " + shownFinal);
        if (queryoverwrite && !replaceAll) {
          if (skipAll) continue;
          std::string win = path::toWindows(shownFinal);
          auto colon = win.find(':');
          Value a1 = colon == std::string::npos ? Value("") : Value(win.substr(0, colon));
          Value a2 = colon == std::string::npos ? Value(win) : Value(win.substr(colon + 1));
          Value answer = unzipcallback ? unzipcallback(zipmsg::FileExists,
                                                       info({a1, a2, Value(std::to_string(zs.size)),
                                                             Value(timeText(zs.mtime))}),
                                                       "")
                                       : Value();
          int a = answer.isNumber() ? static_cast<int>(answer.num()) : 2;  // no answer: skip
          if (a == 1) replaceAll = true;
          if (a == 3) skipAll = true;
          if (a != 0 && a != 1) continue;
        }
      }

      // A write that fails is the disk's or the permission's fault, never the archive's.
      auto writeFailed = [&](int err) {
        const int code = platform::osCodeFromErrno(err);
        return isDiskFull(code) ? diskFullMessage(target, total) + ": a(z) " + e.name + " kibontása közben betelt"
                                : "A fájl nem írható: " + shownFinal + " (" + failureCause(code) + ")";
      };
      // A file extracted over an existing one keeps that one's mode.
      std::string tmp;
      int fd = -1;
      fd = createReplacement(final, tmp);
      if (fd < 0) return abandon(writeFailed(errno));
      struct stat written{};
      (void)::fstat(fd, &written);
      pending.push_back({tmp, final, shownFinal, written.st_dev, written.st_ino});
      zip_file_t* zf = zip_fopen_index(za, e.index, 0);
      if (!zf) {
        ::close(fd);
        archiveFault_ = true;
        return abandon("Hibás archívum: " + e.name + " (" + zipCause(zip_get_error(za)) + ")");
      }
      char buf[65536];
      bool ok = true;
      std::string why;
      int writeErr = 0;
      std::uint64_t got = 0;
      for (;;) {
        zip_int64_t r = zip_fread(zf, buf, sizeof buf);
        if (r < 0) {
          ok = false;
          why = zipCause(zip_file_get_error(zf));
          break;
        }
        if (r == 0) break;
        got += static_cast<std::uint64_t>(r);
        if (got > declared[n]) {
          ok = false;
          why = "több adatot ad, mint a megadott " + std::to_string(declared[n]) + " bájt";
          break;
        }
        if ((writeErr = io::writeAll(fd, buf, static_cast<std::size_t>(r), tmp)) != 0) {
          ok = false;
          break;
        }
      }
      int closeErr = zip_fclose(zf);  // reports a CRC mismatch found at the end
      if (ok && closeErr != 0) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, closeErr);
        why = zipCause(&ze);
        zip_error_fini(&ze);
        ok = false;
      }
      if (zs.valid & ZIP_STAT_MTIME) {
        const struct timespec times[2] = {{zs.mtime, 0}, {zs.mtime, 0}};
        ::futimens(fd, times);
      }
      // On the medium before it takes its name.
      if (ok && (writeErr = io::syncData(fd, tmp)) != 0) ok = false;
      if (const int closed = io::closeChecked(fd, tmp); ok && closed != 0) {
        ok = false;
        writeErr = closed;
      }
      if (writeErr != 0) return abandon(writeFailed(writeErr));
      if (!ok) {
        archiveFault_ = true;
        return abandon("Hibás archívum: " + e.name + " (" + why + ")");
      }
    }
  } catch (...) {
    if (!discarded) {
      cleanup();
      zip_discard(za);
    }
    throw;
  }
  zip_discard(za);

  // Everything was read intact: put the files in place.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    // The work name must still hold the file written: what another user put there instead
    // (a link, a FIFO, a file of his) never takes the place of a file of the archive.
    struct stat now{};
    const bool same = io::lookAt(pending[i].tmp, now) == 0 && S_ISREG(now.st_mode) &&
                      now.st_dev == pending[i].dev && now.st_ino == pending[i].ino;
    if (const int err = same ? io::renameSynced(pending[i].tmp, pending[i].final) : io::kNotRegular) {
      const std::string work = path::dirPart(pending[i].shown) + path::fileName(pending[i].tmp);
      std::string text = same ? "A fájl nem tehető a helyére: " + pending[i].shown + " (" + failureCauseOfErrno(err) + ")"
                              : "A fájl nem tehető a helyére: " + pending[i].shown + " (a(z) " + work +
                                    " munkafájl helyén már nem az áll, amit a program írt: hivatkozás (link), "
                                    "különleges vagy más fájl)";
      for (std::size_t k = i; k < pending.size(); ++k) (void)io::removeFile(pending[k].tmp);
      return fail(text);
    }
    extracted_.push_back(pending[i].shown);
  }
  return true;
}

// ---- Inspection ---------------------------------------------------------------------

namespace {

zip_t* openForReading(const std::string& archive, std::string* error, int* osCode = nullptr) {
  std::string why;
  int code = 0;
  zip_t* za = openOffered(path::resolve(archive), &why, &code);
  if (osCode) *osCode = code;
  // Only what the archive holds makes it faulty: a file the system would not open is told
  // by that cause.
  if (!za && error) *error = code != 0 ? archive + ": " + why : "Hibás archívum: " + archive + " (" + why + ")";
  return za;
}

}  // namespace

std::optional<std::vector<std::string>> archiveEntryNames(const std::string& archive, std::string* error) {
  zip_t* za = openForReading(archive, error);
  if (!za) return std::nullopt;
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    names.emplace_back(raw ? raw : "");
  }
  zip_discard(za);
  return names;
}

std::optional<ArchiveListing> archiveListing(const std::string& archive, std::string* error, int* osCode) {
  zip_t* za = openForReading(archive, error, osCode);
  if (!za) return std::nullopt;
  ArchiveListing out;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za, idx, ZIP_FL_ENC_GUESS);
    ArchiveEntry e;
    e.name = raw ? raw : "";
    zip_stat_t zs;
    zip_stat_init(&zs);
    if (zip_stat_index(za, idx, 0, &zs) == 0) {
      if (zs.valid & ZIP_STAT_SIZE) e.size = zs.size;
      if (zs.valid & ZIP_STAT_CRC) e.crc = zs.crc;
    }
    out.entries.push_back(std::move(e));
  }
  int len = 0;
  if (const char* c = zip_get_archive_comment(za, &len, ZIP_FL_ENC_RAW); c && len > 0)
    out.comment.assign(c, static_cast<std::size_t>(len));
  zip_discard(za);
  return out;
}

std::optional<std::string> archiveEntryBytes(const std::string& archive, const std::string& name, std::size_t limit,
                                             std::string* error) {
  zip_t* za = openForReading(archive, error);
  if (!za) return std::nullopt;
  auto failed = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    zip_discard(za);
    return std::nullopt;
  };
  const zip_int64_t idx = zip_name_locate(za, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
  if (idx < 0) return failed("Hiányzik az archívumból: " + name);
  zip_stat_t zs;
  zip_stat_init(&zs);
  if (zip_stat_index(za, static_cast<zip_uint64_t>(idx), 0, &zs) != 0 || !(zs.valid & ZIP_STAT_SIZE) || zs.size > limit)
    return failed("Túl nagy vagy olvashatatlan bejegyzés: " + name);
  zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(idx), 0);
  if (!zf) return failed("Hibás archívum: " + name + " (" + zipCause(zip_get_error(za)) + ")");
  std::string out(static_cast<std::size_t>(zs.size), '\0');
  const zip_int64_t got = out.empty() ? 0 : zip_fread(zf, out.data(), out.size());
  std::string why = got < 0 ? zipCause(zip_file_get_error(zf)) : std::string();
  const int closeErr = zip_fclose(zf);  // a CRC mismatch shows here
  if (got != static_cast<zip_int64_t>(out.size()) || closeErr != 0)
    return failed("Hibás archívum: " + name + (why.empty() ? std::string() : " (" + why + ")"));
  zip_discard(za);
  return out;
}

std::uint32_t crc32(std::uint32_t crc, const void* data, std::size_t n) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) t[i] = crcTableEntry(i);
    return t;
  }();
  const auto* p = static_cast<const unsigned char*>(data);
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool testArchive(const std::string& archive, std::string* error) {
  zip_t* za = openForReading(archive, error);
  if (!za) return false;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  char buf[65536];
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za, idx, ZIP_FL_ENC_GUESS);
    const std::string name = raw ? raw : "?";
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;
    zip_file_t* zf = zip_fopen_index(za, idx, 0);
    bool ok = zf != nullptr;
    std::string why = ok ? std::string() : zipCause(zip_get_error(za));
    while (ok) {
      const zip_int64_t r = zip_fread(zf, buf, sizeof buf);
      if (r < 0) {
        ok = false;
        why = zipCause(zip_file_get_error(zf));
      }
      if (r <= 0) break;
    }
    if (zf) {
      const int closeErr = zip_fclose(zf);  // a CRC mismatch shows here
      if (ok && closeErr != 0) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, closeErr);
        why = zipCause(&ze);
        zip_error_fini(&ze);
        ok = false;
      }
    }
    if (!ok) {
      if (error) *error = "Hibás archívum: " + name + " (" + why + ")";
      zip_discard(za);
      return false;
    }
  }
  zip_discard(za);
  return true;
}

}  // namespace platform::sys
