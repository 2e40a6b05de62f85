#include "platform/sys/path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include "platform/sys/checkedio.h"
#include "platform/sys/heldfolder.h"
#include "platform/text/utf8.h"

namespace platform::path {

namespace {

// ---- Drive map storage ---------------------------------------------------------------

std::shared_mutex g_mapMutex;

std::vector<DriveEntry>& mapStore() {
  static std::vector<DriveEntry> m{{"C", "/", "/"}};
  return m;
}

std::string trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return std::string(s.substr(b, e - b));
}

std::string slashes(std::string_view p) {
  std::string s(p);
  // The program's own paths hold no backslash: the search finds that faster than the
  // byte-wise replace would.
  if (const std::size_t first = p.find('\\'); first != std::string_view::npos)
    std::replace(s.begin() + static_cast<std::ptrdiff_t>(first), s.end(), '\\', '/');
  return s;
}

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "C", "c:", "C:\" -> "C"; "\\srv\share\" -> "//srv/share"; "" when neither.
std::string entryName(std::string_view raw) {
  std::string s = slashes(trimmed(raw));
  if (s.size() >= 1 && isLetter(s[0]) && (s.size() == 1 || s[1] == ':')) {
    std::string rest = s.substr(std::min<std::size_t>(2, s.size()));
    if (rest.find_first_not_of('/') == std::string::npos) return std::string(1, upper(s[0]));
    return {};
  }
  if (s.size() > 2 && s[0] == '/' && s[1] == '/') {
    while (s.size() > 2 && s.back() == '/') s.pop_back();
    return s;
  }
  return {};
}

std::string collapse(std::string_view s, std::size_t keepLeading) {
  // Nothing is dropped but a slash after a slash: a path without two together (nearly every
  // one the program makes) is its own result, copied whole instead of a byte at a time.
  if (s.find("//") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '/' && i >= keepLeading && !out.empty() && out.back() == '/' && out.size() > keepLeading)
      continue;
    out += s[i];
  }
  return out;
}

// The looks at names and folders (lstat, stat, listings) resolving made on this thread,
// and the listings among them.
thread_local std::uint64_t t_nameLooks = 0;
thread_local std::uint64_t t_listings = 0;

// The looks below go beneath a held shared folder where one holds the name (heldfolder.h):
// a link put in its place is never followed out of it.
bool lexists(const std::string& p) {
  struct stat st;
  ++t_nameLooks;
  return sys::io::lookAt(p.empty() ? std::string(".") : p, st) == 0;
}

void noteStamp(const struct stat& st);

bool statOf(const std::string& p, struct stat& st) {
  if (sys::io::statNamed(p.empty() ? std::string(".") : p, st) != 0) return false;
  noteStamp(st);
  return true;
}

// ---- Folder listings kept ------------------------------------------------------------

struct Listing {
  struct stat id {};
  std::vector<std::pair<std::string, std::string>> names;  // folded, as stored
  std::chrono::steady_clock::time_point read;
  // The folder's last change of names lay well before the listing: any later one gives it
  // another time, which the stat before each use sees.
  bool settled = false;
  std::uint64_t used = 0;  // when it last served or was read, in this thread's looks
};

// A listing kept outside a KeptListings scope serves as long as a stat of the folder finds
// it as it was. One read within kSettles of the folder's last change of names could miss
// another change made within the same step of the folder's clock (a second on some file
// systems), which would leave its times as they were: it serves only for kListingServes
// after it was read (a burst of looks, as a start's table check or a task's opens make,
// lists the folder once). Inside a scope a listing serves to its end.
constexpr std::chrono::milliseconds kListingServes{1000};
constexpr std::chrono::seconds kSettles{2};
// The folders whose listings are kept at most; the one that served longest ago goes first.
constexpr std::size_t kMaxKept = 32;

// The newest change time a look at a file or folder found, per file system. A change time
// is the file system's own clock (a file server's, not this workstation's, which may run
// ahead of it), and no call sets it back: the server's clock stood at least there by then.
struct Stamp {
  dev_t dev = 0;
  std::int64_t seconds = 0;
};
thread_local std::vector<Stamp> t_stamps;

void noteStamp(const struct stat& st) {
  for (Stamp& s : t_stamps)
    if (s.dev == st.st_dev) {
      s.seconds = std::max<std::int64_t>(s.seconds, st.st_ctim.tv_sec);
      return;
    }
  t_stamps.push_back({st.st_dev, st.st_ctim.tv_sec});
}

// Whether the folder's last change of names lies kSettles before a time its file system has
// given since: a change after the listing gets a later time, whatever this workstation's
// clock says.
bool settledAt(const struct stat& folder) {
  for (const Stamp& s : t_stamps)
    if (s.dev == folder.st_dev) return folder.st_mtim.tv_sec + kSettles.count() < s.seconds;
  return false;
}

struct Kept {
  int depth = 0;
  std::unordered_map<std::string, Listing> folders;
  std::uint64_t uses = 0;
};

thread_local Kept t_kept;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The folder as a stat gives it now is the one the listing was read from, unchanged since.
bool unchanged(const struct stat& now, const struct stat& then) {
  return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_size == then.st_size &&
         sameTime(now.st_mtim, then.st_mtim) && sameTime(now.st_ctim, then.st_ctim);
}

bool serves(const Listing& l, std::chrono::steady_clock::time_point now) {
  return t_kept.depth > 0 || l.settled || now - l.read < kListingServes;
}

std::vector<std::string> picked(const Listing& l, const std::string& want) {
  std::vector<std::string> found;
  for (const auto& [folded, stored] : l.names)
    if (folded == want) found.push_back(stored);
  std::sort(found.begin(), found.end());
  return found;
}

// Names in directory `dir` ("" = current) equal to `name` without regard to case, in
// byte order; nullopt when `dir` cannot be listed (not there, not a folder).
std::optional<std::vector<std::string>> matchesIn(const std::string& dir, std::string_view name) {
  const char* at = dir.empty() ? "." : dir.c_str();
  const std::string want = foldCase(name);
  const auto now = std::chrono::steady_clock::now();
  Listing l;
  // Taken before the names are read: a change while they are read (or a folder put in its
  // place meanwhile) shows at the next look.
  ++t_nameLooks;
  if (!statOf(at, l.id) || !S_ISDIR(l.id.st_mode)) return std::nullopt;
  if (auto it = t_kept.folders.find(dir); it != t_kept.folders.end()) {
    if (unchanged(l.id, it->second.id) && serves(it->second, now)) {
      it->second.used = ++t_kept.uses;
      return picked(it->second, want);
    }
    t_kept.folders.erase(it);
  }
  ++t_nameLooks;
  ++t_listings;
  DIR* d = sys::openListing(at);
  if (!d) return std::nullopt;
  std::vector<std::string> found;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    std::string folded = foldCase(n);
    if (folded == want) found.emplace_back(n);
    l.names.emplace_back(std::move(folded), std::string(n));
  }
  ::closedir(d);
  l.read = now;
  l.settled = settledAt(l.id);
  l.used = ++t_kept.uses;
  // What no longer serves goes first, so that the folders kept stay the few in use; past
  // kMaxKept the one that served longest ago.
  for (auto it = t_kept.folders.begin(); it != t_kept.folders.end();)
    it = serves(it->second, now) ? std::next(it) : t_kept.folders.erase(it);
  if (t_kept.folders.size() >= kMaxKept)
    t_kept.folders.erase(std::min_element(t_kept.folders.begin(), t_kept.folders.end(), [](const auto& a, const auto& b) {
      return a.second.used < b.second.used;
    }));
  t_kept.folders[dir] = std::move(l);
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> caseMatches(const std::string& dir, std::string_view name) {
  auto found = matchesIn(dir, name);
  return found ? std::move(*found) : std::vector<std::string>();
}

// Lower case of one code point (ASCII, Latin-1, Latin Extended-A).
char32_t lowerCp(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c >= 0x100 && c <= 0x137) return (c % 2 == 0) ? c + 1 : c;
  if (c == 0x130) return 'i';
  if (c >= 0x139 && c <= 0x148) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return (c % 2 == 0) ? c + 1 : c;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c % 2 == 1) ? c + 1 : c;
  return c;
}

// Matches pattern[pi..] against name code points, iteratively with backtracking on "*".
bool wildCore(const std::u32string& p, const std::u32string& n) {
  std::size_t pi = 0, ni = 0, star = std::u32string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

std::u32string foldedCps(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out += lowerCp(utf8::next(s, i));
  return out;
}

}  // namespace

// ---- Names ---------------------------------------------------------------------------

std::string foldCase(std::string_view s) {
  if (utf8::isAscii(s)) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    char32_t cp = utf8::next(s, i);
    char32_t lo = lowerCp(cp);
    if (lo == cp)
      out.append(s.substr(start, i - start));  // keeps stray bytes as they are
    else
      utf8::append(out, lo);
  }
  return out;
}

namespace {
std::atomic<unsigned long long> g_nameMatches{0};
}  // namespace

unsigned long long nameMatches() { return g_nameMatches.load(std::memory_order_relaxed); }

bool equalsNoCase(std::string_view a, std::string_view b) {
  g_nameMatches.fetch_add(1, std::memory_order_relaxed);
  return foldCase(a) == foldCase(b);
}

bool wildMatch(std::string_view pattern, std::string_view name) {
  g_nameMatches.fetch_add(1, std::memory_order_relaxed);
  const std::u32string p = foldedCps(pattern), n = foldedCps(name);
  if (wildCore(p, n)) return true;
  // "*.*", "Wrk*.*": a trailing ".*" also matches a name without an extension.
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, U".*") == 0 && n.find(U'.') == std::u32string::npos)
    return wildCore(p.substr(0, p.size() - 2), n);
  return false;
}

bool hasWildcards(std::string_view p) { return p.find_first_of("*?") != std::string_view::npos; }

bool isPlainName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

// ---- The drive map -------------------------------------------------------------------

void setDriveMap(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<DriveEntry> m;
  bool hasC = false;
  for (const auto& [rawName, rawRoot] : entries) {
    std::string name = entryName(rawName);
    std::string root = slashes(trimmed(rawRoot));
    if (name.empty() || root.empty()) continue;
    root = withSlash(collapse(root, 0));
    if (name == "C") hasC = true;
    auto same = [&](const DriveEntry& e) { return equalsNoCase(e.name, name); };
    m.erase(std::remove_if(m.begin(), m.end(), same), m.end());  // the last entry wins
    std::error_code ec;
    std::string real = std::filesystem::weakly_canonical(std::filesystem::path(root), ec).string();
    m.push_back({name, root, ec || real.empty() ? root : withSlash(real)});
  }
  if (!hasC) m.insert(m.begin(), {"C", "/", "/"});
  std::unique_lock lock(g_mapMutex);
  mapStore() = std::move(m);
}

bool loadDriveMap(const std::string& iniFile) {
  std::ifstream in(resolve(iniFile), std::ios::binary);
  if (!in) return false;
  std::vector<std::pair<std::string, std::string>> entries;
  std::string line;
  bool inDrives = false;
  while (std::getline(in, line)) {
    std::string t = trimmed(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[') {
      auto close = t.find(']');
      inDrives = close != std::string::npos && equalsNoCase(trimmed(t.substr(1, close - 1)), "drives");
      continue;
    }
    if (!inDrives) continue;
    auto eq = t.find('=');
    if (eq == std::string::npos) continue;
    entries.emplace_back(trimmed(t.substr(0, eq)), trimmed(t.substr(eq + 1)));
  }
  setDriveMap(entries);
  return true;
}

std::vector<DriveEntry> driveMap() {
  std::shared_lock lock(g_mapMutex);
  return mapStore();
}

std::string driveRoot(char letter) {
  const std::string name(1, upper(letter));
  std::shared_lock lock(g_mapMutex);
  for (const auto& e : mapStore())
    if (e.name == name) return e.root;
  return {};
}

namespace {
// True when native path p lies in root (root has a trailing "/"; p may equal root
// without it).
bool under(std::string_view p, std::string_view root) {
  if (p.substr(0, root.size()) == root) return true;
  return root.size() > 1 && p.size() + 1 == root.size() && root.substr(0, p.size()) == p;
}
}  // namespace

namespace {
// The entry whose root (as written, or with links resolved) holds p, longest root first;
// *matched receives the root form that matched.
const DriveEntry* holder(const std::string& p, bool lettersOnly, std::string* matched) {
  const DriveEntry* best = nullptr;
  std::size_t bestLen = 0;
  for (const auto& e : mapStore()) {
    if (lettersOnly && e.name.size() != 1) continue;
    for (const std::string* r : {&e.root, &e.realRoot}) {
      if (under(p, *r) && (!best || r->size() > bestLen)) {
        best = &e;
        bestLen = r->size();
        if (matched) *matched = *r;
      }
    }
  }
  return best;
}
}  // namespace

char driveOf(std::string_view nativePath) {
  std::string p = slashes(nativePath);
  std::shared_lock lock(g_mapMutex);
  const DriveEntry* best = holder(p, true, nullptr);
  return best ? best->name[0] : 0;
}

std::string relativeToDrive(std::string_view nativePath) {
  std::string p = slashes(nativePath);
  std::string root;
  std::shared_lock lock(g_mapMutex);
  if (!holder(p, true, &root)) return {};
  std::string rest = p.size() >= root.size() ? p.substr(root.size()) : std::string();
  return rest;
}

std::string toWindows(std::string_view nativePath) {
  std::string p = slashes(nativePath);
  std::string root;
  std::shared_lock lock(g_mapMutex);
  const DriveEntry* best = holder(p, false, &root);
  std::string out;
  if (best) {
    std::string rest = p.size() >= root.size() ? p.substr(root.size()) : std::string();
    out = (best->name.size() == 1 ? best->name + ":/" : best->name + "/") + rest;
  } else {
    out = p;
  }
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// ---- Normalize, resolve, create ------------------------------------------------------

std::string normalize(std::string_view p) {
  std::string s = slashes(p);
  if (s.empty()) return s;
  if (s.size() >= 2 && isLetter(s[0]) && s[1] == ':') {
    std::string rest = s.substr(2);
    rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));
    std::string root = driveRoot(s[0]);
    if (root.empty()) return collapse(std::string(1, upper(s[0])) + ":/" + rest, 0);
    return collapse(root + rest, 0);
  }
  if (s.size() > 2 && s[0] == '/' && s[1] == '/' && s[2] != '/') {
    std::string c = "/" + collapse(s.substr(1), 0);  // "//srv/share/..." collapsed after the prefix
    const std::string folded = foldCase(c);
    const DriveEntry* best = nullptr;
    std::shared_lock lock(g_mapMutex);
    for (const auto& e : mapStore()) {
      if (e.name.size() < 3) continue;
      const std::string key = foldCase(e.name);
      if (folded.compare(0, key.size(), key) == 0 && (folded.size() == key.size() || folded[key.size()] == '/') &&
          (!best || e.name.size() > best->name.size()))
        best = &e;
    }
    if (!best) return c;
    std::string rest = c.substr(best->name.size());
    rest.erase(0, rest.find_first_not_of('/') == std::string::npos ? rest.size() : rest.find_first_not_of('/'));
    return collapse(best->root + rest, 0);
  }
  return collapse(s, 0);
}

bool isUnmapped(std::string_view n) {
  if (n.size() >= 2 && isLetter(n[0]) && n[1] == ':') return true;
  return n.size() > 2 && n[0] == '/' && n[1] == '/' && n[2] != '/';
}

namespace {

// resolve(p); asGiven: set when the name was found on the disk as written (its first look).
std::string resolveLooked(std::string_view p, bool& asGiven) {
  std::string n = normalize(p);
  if (n.empty() || isUnmapped(n)) return n;
  if (lexists(n)) {
    asGiven = true;
    return n;
  }

  const bool absolute = n[0] == '/';
  const bool trailing = n.size() > 1 && n.back() == '/';
  // Mostly only the name itself differs in case: when its folder is there as written, every
  // folder above it is too, and only the name needs looking for.
  if (!trailing) {
    const std::size_t slash = n.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : n.substr(0, slash + 1);
    const std::string_view name = std::string_view(n).substr(dir.size());
    if (name != "." && name != "..")
      if (const auto found = matchesIn(dir, name)) return found->empty() ? n : dir + found->front();
  }
  std::vector<std::string> parts;
  for (std::size_t i = 0; i <= n.size();) {
    std::size_t j = n.find('/', i);
    if (j == std::string::npos) j = n.size();
    if (j > i) parts.emplace_back(n.substr(i, j - i));
    i = j + 1;
  }

  std::string cur = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& comp = parts[k];
    std::string candidate = cur + comp;
    if (comp == "." || comp == ".." || lexists(candidate)) {
      cur = candidate;
    } else {
      auto found = caseMatches(cur, comp);
      if (found.empty()) {
        // Nothing matches: the resolved part followed by the rest as given.
        std::string out = cur;
        for (std::size_t r = k; r < parts.size(); ++r) {
          out += parts[r];
          if (r + 1 < parts.size()) out += '/';
        }
        if (trailing) out += '/';
        return out;
      }
      cur += found.front();
    }
    if (k + 1 < parts.size() || trailing) cur += '/';
  }
  return cur;
}

}  // namespace

std::string resolve(std::string_view p) {
  bool asGiven = false;
  return resolveLooked(p, asGiven);
}

namespace {

// An existing file of that name in any case, otherwise the directory part resolved and the
// file name lower-cased or as given.
// The folder's listing kept serves here as for any look (checked against the folder's stat
// first): the name given is looked at on the disk as written, and the file itself is made
// through the file layer, which drops the listing of its folder.
std::string newFileName(std::string_view p, bool lowerCase) {
  std::string n = normalize(p);
  if (n.empty() || isUnmapped(n)) return n;
  // A name the resolve found as written was looked at just now: not looked at again.
  bool asGiven = false;
  std::string r = resolveLooked(n, asGiven);
  if (n.back() == '/' || asGiven || lexists(r)) return r;
  std::string dir = dirPart(n);
  return (dir.empty() ? std::string() : resolve(dir)) + (lowerCase ? foldCase(fileName(n)) : fileName(n));
}

}  // namespace

std::string forCreate(std::string_view p) { return newFileName(p, true); }

std::string forOutsideFile(std::string_view p) { return newFileName(p, false); }

std::string storedName(std::string_view p) {
  const std::string n = normalize(p);
  if (n.empty() || n.back() == '/' || isUnmapped(n)) return {};
  const std::string dir = dirPart(n), name = fileName(n);
  const auto found = caseMatches(dir.empty() ? dir : resolve(dir), name);
  if (found.empty()) return {};
  return std::find(found.begin(), found.end(), name) != found.end() ? name : found.front();
}

KeptListings::KeptListings() { ++t_kept.depth; }

KeptListings::~KeptListings() {
  // What the scope read serves on for a while, checked against the folder as ever.
  if (--t_kept.depth == 0) {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = t_kept.folders.begin(); it != t_kept.folders.end();)
      it = serves(it->second, now) ? std::next(it) : t_kept.folders.erase(it);
  }
}

void forgetListings() { t_kept.folders.clear(); }

void forgetListingsOf(std::string_view file) {
  if (t_kept.folders.empty()) return;
  std::string n = normalize(file);
  while (n.size() > 1 && n.back() == '/') n.pop_back();  // a folder: the one that holds it
  const std::string dir = dirPart(n);
  struct stat id;
  // The folder the name lies in, found by what it is rather than by how it was spelled.
  if (isUnmapped(n) || !statOf(dir.empty() ? std::string(".") : dir, id)) return forgetListings();
  for (auto it = t_kept.folders.begin(); it != t_kept.folders.end();)
    it = it->second.id.st_dev == id.st_dev && it->second.id.st_ino == id.st_ino ? t_kept.folders.erase(it) : std::next(it);
}

std::uint64_t nameLooks() { return t_nameLooks; }

std::uint64_t listingsRead() { return t_listings; }

void noteFileStatus(const struct stat& st) { noteStamp(st); }

bool listingSettles(const struct stat& folder) { return settledAt(folder); }

int statName(const std::string& p, struct stat& st) {
  ++t_nameLooks;
  return statOf(p, st) ? 0 : -1;
}

// ---- Helpers -------------------------------------------------------------------------

std::string withSlash(std::string_view dir) {
  std::string s = slashes(dir);
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

std::string join(std::string_view dir, std::string_view name) {
  std::string d = slashes(dir), n = slashes(name);
  if (d.empty()) return n;
  if (n.empty()) return d;
  while (!n.empty() && n.front() == '/') n.erase(0, 1);
  return withSlash(d) + n;
}

std::string dirPart(std::string_view p) {
  std::string s = slashes(p);
  auto k = s.rfind('/');
  if (k == std::string::npos) {
    // "C:name": the drive prefix is the directory part.
    if (s.size() >= 2 && isLetter(s[0]) && s[1] == ':') return s.substr(0, 2);
    return {};
  }
  return s.substr(0, k + 1);
}

std::string parentDir(std::string_view p) {
  std::string s = slashes(p);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s == "/") return s;
  return dirPart(s);
}

std::string fileName(std::string_view p) {
  std::string s = slashes(p);
  auto k = s.rfind('/');
  if (k != std::string::npos) return s.substr(k + 1);
  if (s.size() >= 2 && isLetter(s[0]) && s[1] == ':') return s.substr(2);
  return s;
}

std::string extension(std::string_view p) {
  std::string f = fileName(p);
  auto k = f.rfind('.');
  if (k == std::string::npos || k == 0) return {};
  return f.substr(k);
}

std::string stem(std::string_view p) {
  std::string f = fileName(p);
  std::string e = extension(f);
  return f.substr(0, f.size() - e.size());
}

std::string replaceExtension(std::string_view p, std::string_view ext) {
  std::string s = slashes(p);
  std::string e = extension(s);
  s.erase(s.size() - e.size());
  if (ext.empty()) return s;
  if (ext.front() != '.') s += '.';
  s += ext;
  return s;
}

bool isAbsolute(std::string_view p) {
  std::string s = slashes(p);
  return (!s.empty() && s[0] == '/') || (s.size() >= 2 && isLetter(s[0]) && s[1] == ':');
}

std::string canonical(std::string_view p) {
  std::string r = resolve(p);
  std::error_code ec;
  auto c = std::filesystem::weakly_canonical(std::filesystem::path(r.empty() ? "." : r), ec);
  if (ec) {
    auto a = std::filesystem::absolute(std::filesystem::path(r.empty() ? "." : r), ec);
    return ec ? r : a.lexically_normal().string();
  }
  std::string out = c.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

bool sameFile(std::string_view a, std::string_view b) {
  std::string ra = resolve(a), rb = resolve(b);
  struct stat sa, sb;
  bool ea = statOf(ra, sa), eb = statOf(rb, sb);
  if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (ea != eb) return false;
  return canonical(ra) == canonical(rb);
}

}  // namespace platform::path
