/*
 * Offers registry calls in the manner of the Windows API on top of an INI file, where each section
 * is a full key path and each entry a value written as "type:hex". A call takes the mutex, turns
 * its handle into a key path, loads the store afresh, and, if it changes something, saves the
 * whole store before it reports success. Only the table of open handles and the chosen store file
 * live in memory between calls. The helpers in the unnamed namespace take no lock themselves.
 */
#include "platform/sys/registry.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"

namespace platform::sys::reg {

namespace {

// Guards g_file, g_open and g_next. It is not recursive, so code that holds it must call
// fileName(), never storeFile().
std::mutex g_mutex;
std::string g_file;
std::map<HKEY, std::string> g_open;  // handle -> full key path
// Counts up with every handle given out, so a closed handle's number is not handed out again soon.
HKEY g_next = 0x1000;

std::string fileName() { return g_file.empty() ? userConfigDirectory() + "registry.ini" : g_file; }

const char* rootName(HKEY k) {
  switch (k) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return nullptr;
  }
}

// Full path of an open key or root; false for an unknown handle.
bool keyPath(HKEY k, std::string& out) {
  if (const char* r = rootName(k)) {
    out = r;
    return true;
  }
  auto it = g_open.find(k);
  if (it == g_open.end()) return false;
  out = it->second;
  return true;
}

// Leading and trailing separators go, so "/Software/App/" under HKEY_CURRENT_USER becomes
// "HKEY_CURRENT_USER\Software\App". An empty subkey names the base key itself.
std::string joinKey(const std::string& base, std::string_view sub) {
  std::string s(sub);
  for (char& c : s)
    if (c == '/') c = '\\';
  while (!s.empty() && s.front() == '\\') s.erase(0, 1);
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s.empty() ? base : base + "\\" + s;
}

IniFile load() {
  IniFile ini;
  ini.load(fileName());
  return ini;
}

// The configuration folder may not exist yet on a fresh account.
bool saveStore(const IniFile& ini) {
  // An error from creating the folder is dropped here; the result of save() is what the caller
  // gets.
  std::error_code ec;
  std::filesystem::create_directories(path::dirPart(ini.fileName()), ec);
  return ini.save();
}

// Works because joinKey leaves no trailing separator: a path without a backslash is a bare root
// name.
bool isRoot(const std::string& p) { return p.find('\\') == std::string::npos; }

// A key also exists when only a deeper one has a section. The prefix ends in a backslash so that
// "Soft" is not found through "Software\App".
bool keyExists(const IniFile& ini, const std::string& p) {
  if (isRoot(p) || ini.hasSection(p)) return true;
  const std::string prefix = path::foldCase(p + "\\");
  for (const auto& s : ini.sections())
    if (path::foldCase(s).compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

// Names of the immediate subkeys, in store order, each once.
std::vector<std::string> subKeys(const IniFile& ini, const std::string& p) {
  std::vector<std::string> out;
  const std::string prefix = path::foldCase(p + "\\");
  for (const auto& s : ini.sections()) {
    if (path::foldCase(s).compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = s.substr(prefix.size());
    // With sections "K\A\X" and "K\a\Y", the subkeys of "K" are just "A": the rest is cut at its
    // first backslash and compared without regard to case.
    rest = rest.substr(0, rest.find('\\'));
    bool seen = false;
    for (const auto& o : out) seen = seen || path::equalsNoCase(o, rest);
    if (!seen && !rest.empty()) out.push_back(rest);
  }
  return out;
}

// The unnamed default value is kept under "@"; the enumeration and info calls translate it back to
// an empty name.
std::string valueKey(std::string_view name) { return name.empty() ? std::string("@") : std::string(name); }

std::string toHex(std::string_view b) {
  static const char* d = "0123456789abcdef";
  std::string out;
  // The unsigned char keeps bytes from 0x80 up from becoming negative indexes.
  for (unsigned char c : b) out += d[c >> 4], out += d[c & 15];
  return out;
}

// The bytes of a hex text; false for a text that is not pairs of hex digits.
bool fromHex(std::string_view h, std::string& out) {
  auto v = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 32 turns 'A'..'F' into 'a'..'f', so both cases are read.
    c = static_cast<char>(c | 32);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  out.clear();
  if (h.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < h.size(); i += 2) {
    const int hi = v(h[i]), lo = v(h[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

// "type:hex bytes". The store is a text file anyone may edit: a value that does not read
// so is no value (type 0, no data), never a reason to stop the program.
bool parseValue(const std::string& stored, std::uint32_t& type, std::string& data) {
  type = 0;
  data.clear();
  const auto colon = stored.find(':');
  if (colon == std::string::npos) return false;
  const char* end = stored.data() + colon;
  const auto [stop, ec] = std::from_chars(stored.data(), end, type);
  // The number must reach right up to the colon: "1:4142" gives type 1 and "AB", while "1x:4142"
  // is refused. Type and data are reset because either may be partly filled by then.
  if (colon == 0 || ec != std::errc() || stop != end || !fromHex(std::string_view(stored).substr(colon + 1), data)) {
    type = 0;
    data.clear();
    return false;
  }
  return true;
}

// The types whose data gets a closing NUL when read; RegQueryInfoKeyA adds it to the lengths too.
bool isText(std::uint32_t t) { return t == REG_SZ || t == REG_EXPAND_SZ || t == REG_MULTI_SZ; }

}  // namespace

void setStoreFile(const std::string& file) {
  std::lock_guard lock(g_mutex);
  g_file = file;
}

std::string storeFile() {
  std::lock_guard lock(g_mutex);
  return fileName();
}

// Lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
std::string dwordBytes(std::uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

// Reverses dwordBytes. Missing bytes count as zero and those past the fourth are ignored.
std::uint32_t dwordOf(std::string_view b) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < b.size(); ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])) << (8 * i);
  return v;
}

// The two unnamed parameters have no effect. Each success gives a new handle, even for a key
// already open, and each needs its own RegCloseKey; on failure result is left untouched.
long RegOpenKeyExA(HKEY key, std::string_view subKey, std::uint32_t, std::uint32_t, HKEY& result) {
  std::lock_guard lock(g_mutex);
  std::string base;
  if (!keyPath(key, base)) return ERROR_INVALID_HANDLE;
  std::string p = joinKey(base, subKey);
  if (!keyExists(load(), p)) return ERROR_FILE_NOT_FOUND;
  result = g_next++;
  g_open[result] = p;
  return ERROR_SUCCESS;
}

long RegCreateKeyExA(HKEY key, std::string_view subKey, HKEY& result, std::uint32_t* disposition) {
  std::lock_guard lock(g_mutex);
  std::string base;
  if (!keyPath(key, base)) return ERROR_INVALID_HANDLE;
  std::string p = joinKey(base, subKey);
  IniFile ini = load();
  const bool existed = keyExists(ini, p);
  if (!existed) {
    ini.set(p, "", "");  // makes the section
    ini.removeKey(p, "");
    // No handle is given out for a key that could not be written to the store.
    if (!saveStore(ini)) return ERROR_WRITE_FAULT;
  }
  // 2 tells that the key was already there, 1 that this call made it.
  if (disposition) *disposition = existed ? 2 : 1;
  result = g_next++;
  g_open[result] = p;
  return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
  std::lock_guard lock(g_mutex);
  // Roots are never in g_open, so closing one succeeds and changes nothing.
  if (rootName(key)) return ERROR_SUCCESS;
  return g_open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

long RegQueryValueExA(HKEY key, std::string_view name, std::uint32_t* type, std::string* data, std::uint32_t* size) {
  std::lock_guard lock(g_mutex);
  std::string p;
  if (!keyPath(key, p)) return ERROR_INVALID_HANDLE;
  auto stored = load().get(p, valueKey(name));
  std::uint32_t t = 0;
  std::string bytes;
  // A malformed entry is reported like a missing one.
  if (!stored || !parseValue(*stored, t, bytes)) return ERROR_FILE_NOT_FOUND;
  if (isText(t)) bytes += '\0';
  if (type) *type = t;
  const auto needed = static_cast<std::uint32_t>(bytes.size());
  // Without data the call only asks for the type and the length, closing NUL included.
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // size is the caller's room on entry and the true length on return. A stored "AB" of type REG_SZ
  // needs 3, so a size of 2 becomes 3 and data stays untouched; without size there is no limit.
  if (size && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  *data = bytes;
  if (size) *size = needed;
  return ERROR_SUCCESS;
}

long RegSetValueExA(HKEY key, std::string_view name, std::uint32_t type, std::string_view data) {
  std::lock_guard lock(g_mutex);
  std::string p;
  if (!keyPath(key, p)) return ERROR_INVALID_HANDLE;
  if (isRoot(p)) return ERROR_ACCESS_DENIED;  // values need a key below a root
  std::string bytes(data);
  // Closing NULs are not stored, since reading adds one: "abc" with or without its NUL is kept as
  // 616263 and read back as four bytes.
  if (type == REG_SZ || type == REG_EXPAND_SZ)
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && bytes.size() != 4) return ERROR_INVALID_PARAMETER;
  IniFile ini = load();
  ini.set(p, valueKey(name), std::to_string(type) + ":" + toHex(bytes));
  return saveStore(ini) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

long RegDeleteValueA(HKEY key, std::string_view name) {
  std::lock_guard lock(g_mutex);
  std::string p;
  if (!keyPath(key, p)) return ERROR_INVALID_HANDLE;
  IniFile ini = load();
  if (!ini.removeKey(p, valueKey(name))) return ERROR_FILE_NOT_FOUND;
  return saveStore(ini) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

long RegDeleteKeyA(HKEY key, std::string_view subKey) {
  std::lock_guard lock(g_mutex);
  std::string base;
  if (!keyPath(key, base)) return ERROR_INVALID_HANDLE;
  std::string p = joinKey(base, subKey);
  // Checked after joining, so an empty subkey on a root handle is refused, while on an opened key
  // it names that key for deletion.
  if (isRoot(p)) return ERROR_ACCESS_DENIED;
  IniFile ini = load();
  if (!keyExists(ini, p)) return ERROR_FILE_NOT_FOUND;
  // A key with subkeys is not deleted; the caller has to remove them first, from the deepest up.
  if (!subKeys(ini, p).empty()) return ERROR_ACCESS_DENIED;
  ini.removeSection(p);
  return saveStore(ini) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

long RegQueryInfoKeyA(HKEY key, KeyInfo& info) {
  std::lock_guard lock(g_mutex);
  std::string p;
  if (!keyPath(key, p)) return ERROR_INVALID_HANDLE;
  IniFile ini = load();
  info = KeyInfo{};
  for (const auto& s : subKeys(ini, p)) {
    ++info.subKeys;
    info.maxSubKeyLen = std::max(info.maxSubKeyLen, static_cast<std::uint32_t>(s.size()));
  }
  for (const auto& k : ini.keys(p)) {
    ++info.values;
    std::uint32_t t;
    std::string bytes;
    // parseValue sets t before anything else. A malformed value still counts as a value, with
    // length 0.
    parseValue(ini.value(p, k), t, bytes);
    const std::uint32_t nameLen = k == "@" ? 0 : static_cast<std::uint32_t>(k.size());
    info.maxValueNameLen = std::max(info.maxValueNameLen, nameLen);
    info.maxValueLen = std::max(info.maxValueLen, static_cast<std::uint32_t>(bytes.size() + (isText(t) ? 1 : 0)));
  }
  struct stat st;
  // The store's modification time, turned from seconds since 1970 into the 100-nanosecond steps
  // since 1601 of a Windows FILETIME. All keys share one file, so they all report the same time.
  if (::stat(fileName().c_str(), &st) == 0)
    info.lastWriteTime = (static_cast<std::uint64_t>(st.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                         static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
  return ERROR_SUCCESS;
}

// The store is loaded anew on each call, so removing a value between calls can shift the indexes
// after it. Unlike RegQueryValueExA, a malformed value is listed, with type 0 and no data.
long RegEnumValueA(HKEY key, std::uint32_t index, std::string& name, std::uint32_t* type, std::string* data) {
  std::lock_guard lock(g_mutex);
  std::string p;
  if (!keyPath(key, p)) return ERROR_INVALID_HANDLE;
  IniFile ini = load();
  auto keys = ini.keys(p);
  if (index >= keys.size()) return ERROR_NO_MORE_ITEMS;
  name = keys[index] == "@" ? std::string() : keys[index];
  std::uint32_t t = 0;
  std::string bytes;
  parseValue(ini.value(p, keys[index]), t, bytes);
  if (isText(t)) bytes += '\0';
  if (type) *type = t;
  if (data) *data = bytes;
  return ERROR_SUCCESS;
}

long RegEnumKeyA(HKEY key, std::uint32_t index, std::string& name) {
  std::lock_guard lock(g_mutex);
  std::string p;
  if (!keyPath(key, p)) return ERROR_INVALID_HANDLE;
  // Uses the same list as RegQueryInfoKeyA, so valid indexes run from 0 to its subKeys count less
  // one while the store is unchanged.
  auto subs = subKeys(load(), p);
  if (index >= subs.size()) return ERROR_NO_MORE_ITEMS;
  name = subs[index];
  return ERROR_SUCCESS;
}

}  // namespace platform::sys::reg
