/*
 * Answers DLL calls from a table of C++ functions keyed by folded "module!function" names. A call
 * goes from a module name to a numeric handle, from the handle and a function name to a
 * DllTemplate, and from the template to the registered function, which reads its arguments from a
 * vector and writes by-reference results back into it. The built-in Windows, registry and mail
 * functions are entered before the table is first used, and later registrations go into the same
 * map. One mutex guards functions and handles, and it is released before the function found is
 * run.
 */
#include "platform/sys/dll.h"

#include <map>
#include <mutex>

#include "platform/core/error.h"
#include "platform/sys/files.h"
#include "platform/sys/mail.h"
#include "platform/sys/path.h"
#include "platform/sys/registry.h"
#include "platform/sys/winapi.h"
#include "platform/text/utf8.h"

namespace platform::sys {

namespace {

// Brings the spellings of a module to one key, so "MPR.DLL" and "mpr" both give "mpr". Folding
// comes first because the suffix is compared in lower case. The size test keeps a bare ".dll" from
// becoming an empty key.
std::string moduleKey(std::string_view name) {
  std::string m = path::foldCase(path::fileName(name));
  if (m.size() > 4 && m.compare(m.size() - 4, 4, ".dll") == 0) m.resize(m.size() - 4);
  return m;
}

// The mutex covers all three members below it. Lookups by handle go through two steps, handle to
// module key and then module key plus function name to the function, so a handle holds no pointer
// into the function map.
struct Table {
  std::mutex mutex;
  std::map<std::string, DllFunction> functions;  // "module!function", folded
  std::map<std::uintptr_t, std::string> handles;
  // Counts upwards and is not wound back on unload, so a stale handle does not come to mean
  // another module. Starting above zero leaves 0 free as DllLoad's failure answer.
  std::uintptr_t next = 0x10000;
};

// Some callers throw from here while holding the table mutex; their lock_guard releases it during
// unwinding.
[[noreturn]] void raiseError(const std::string& text, const std::string& op) {
  ErrorObject e;
  e.genCode = gen::ArgumentError;
  e.subSystem = "DLL";
  e.description = text;
  e.operation = op;
  throw RuntimeError(e);
}

// The argument readers tolerate short or mistyped lists: a missing or non-numeric argument reads
// as 0, so a built-in can be called with trailing arguments left out.
int num(const std::vector<Value>& a, std::size_t i) {
  return i < a.size() && a[i].isNumber() ? static_cast<int>(a[i].num()) : 0;
}
std::string txt(const std::vector<Value>& a, std::size_t i) { return i < a.size() ? a[i].textOr() : std::string(); }
// A by-reference result whose position was not passed is dropped; the vector is not grown, so the
// caller's argument count stays as it was.
void setRef(std::vector<Value>& a, std::size_t i, Value v) {
  if (i < a.size()) a[i] = std::move(v);
}
// Goes through a signed 64-bit integer so that both spellings of a high DWORD arrive alike:
// 2147483650 and -2147483646 both become 0x80000002. Handles, registry keys and flags that may
// have the top bit set need this rather than num().
std::uint32_t unum(const std::vector<Value>& a, std::size_t i) {
  return i < a.size() && a[i].isNumber() ? static_cast<std::uint32_t>(static_cast<std::int64_t>(a[i].num())) : 0;
}

// Binary structures travel as byte strings, little-endian as on the original.
std::string leBytes(std::uint64_t v, int n) {
  // The lowest byte comes first: 0x07E8 with n = 2 gives the bytes E8 07. Bits above n bytes are
  // dropped.
  std::string b(static_cast<std::size_t>(n), '\0');
  for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}
std::uint64_t leValue(std::string_view b, std::size_t at, int n) {
  // Stops at the end of the string, so missing high bytes count as zero: the bytes 34 12 read with
  // n = 4 give 0x1234. A caller that needs all n bytes must check the length itself, as
  // FileTimeToSystemTime does below.
  std::uint64_t v = 0;
  for (int i = 0; i < n && at + static_cast<std::size_t>(i) < b.size(); ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)])) << (8 * i);
  return v;
}
// A text answered into a buffer of `cap` bytes: cut to leave room for the NUL, never in
// the middle of a character.
std::string fitted(std::string s, std::uint32_t cap) {
  // With no room even for the NUL the subtraction below would wrap round, so this case leaves
  // early.
  if (cap == 0) return {};
  if (s.size() < cap) return s;
  s.resize(cap - 1);
  // Steps back over continuation bytes (10xxxxxx) to just past the last lead byte, then drops that
  // character if its full length no longer fits. "aé" is 61 C3 A9; with cap 3 it is cut to 61 C3,
  // the lead C3 needs two bytes and one is left, so the answer is "a". "éa" with cap 3 keeps its
  // whole "é".
  std::size_t lead = s.size();
  while (lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead > 0 && lead - 1 + utf8::seqLen(static_cast<unsigned char>(s[lead - 1])) > s.size()) s.resize(lead - 1);
  return s;
}

// Each entry adapts a vector of Values to a typed call: inputs are read by position, by-reference
// results are stored at the position of the matching parameter, and the return value is a number.
// It works on the Table it is given and must not call table(), which is still inside its call_once
// at this point.
void registerBuiltIns(Table& t) {
  // Builds the key with the same folding as the lookups do; a key made any other way would not be
  // found. Assignment means that a second entry under one key replaces the first.
  auto add = [&](const char* m, const char* f, DllFunction fn) { t.functions[moduleKey(m) + "!" + path::foldCase(f)] = std::move(fn); };
  using namespace win;
  // KERNEL32: buffers answered by reference in argument 1 (or 2), result = length.
  add("KERNEL32", "GetTempPathA", [](std::vector<Value>& a) {
    std::string p = GetTempPathA();
    setRef(a, 1, Value(p));
    return Value(static_cast<int>(p.size()));
  });
  add("KERNEL32", "GetWindowsDirectoryA", [](std::vector<Value>& a) {
    std::string p = GetWindowsDirectoryA();
    setRef(a, 0, Value(p));
    return Value(static_cast<int>(p.size()));
  });
  add("KERNEL32", "GetSystemDirectoryA", [](std::vector<Value>& a) {
    std::string p = GetSystemDirectoryA();
    setRef(a, 0, Value(p));
    return Value(static_cast<int>(p.size()));
  });
  add("KERNEL32", "GetCurrentDirectoryA", [](std::vector<Value>& a) {
    std::string p = GetCurrentDirectoryA();
    setRef(a, 1, Value(p));
    return Value(static_cast<int>(p.size()));
  });
  add("KERNEL32", "SetCurrentDirectoryA", [](std::vector<Value>& a) { return Value(SetCurrentDirectoryA(txt(a, 0)) ? 1 : 0); });
  add("KERNEL32", "CreateDirectoryA", [](std::vector<Value>& a) { return Value(CreateDirectoryA(txt(a, 0)) ? 1 : 0); });
  add("KERNEL32", "GetComputerNameA", [](std::vector<Value>& a) {
    std::string n = GetComputerNameA();
    setRef(a, 0, Value(n));
    // The length answered here leaves out the NUL, while GetUserNameA further down answers its
    // length with the NUL counted.
    setRef(a, 1, Value(static_cast<int>(n.size())));
    return Value(n.empty() ? 0 : 1);
  });
  add("KERNEL32", "CopyFileA", [](std::vector<Value>& a) { return Value(CopyFileA(txt(a, 0), txt(a, 1), num(a, 2) != 0) ? 1 : 0); });
  add("KERNEL32", "MoveFileExA", [](std::vector<Value>& a) {
    return Value(MoveFileExA(txt(a, 0), txt(a, 1), static_cast<std::uint32_t>(num(a, 2))) ? 1 : 0);
  });
  add("KERNEL32", "GetModuleHandleA", [](std::vector<Value>& a) { return Value(static_cast<double>(GetModuleHandleA(txt(a, 0)))); });
  add("KERNEL32", "GetModuleFileNameA", [](std::vector<Value>& a) {
    std::string f = GetModuleFileNameA(static_cast<std::uintptr_t>(num(a, 0)));
    setRef(a, 1, Value(f));
    return Value(static_cast<int>(f.size()));
  });
  add("KERNEL32", "LoadLibraryA", [](std::vector<Value>& a) { return Value(static_cast<double>(LoadLibraryA(txt(a, 0)))); });
  // Releases nothing and answers 0 whatever handle is passed.
  add("KERNEL32", "FreeLibrary", [](std::vector<Value>&) { return Value(0); });
  // (size, buffer): the roots NUL-separated with a final NUL, answering the length without
  // the final NUL; a buffer too small gets nothing and the answer is the size it needs.
  add("KERNEL32", "GetLogicalDriveStringsA", [](std::vector<Value>& a) {
    const std::string roots = logicalDriveStringsBuffer();
    // With a 9-byte list, a size of 8 answers 9 and leaves the buffer argument alone, while a size
    // of 9 stores the list and answers 8.
    if (num(a, 0) < static_cast<double>(roots.size())) return Value(static_cast<int>(roots.size()));
    setRef(a, 1, Value(roots));
    return Value(static_cast<int>(roots.size() - 1));
  });
  add("KERNEL32", "GetDriveTypeA", [](std::vector<Value>& a) { return Value(GetDriveTypeA(txt(a, 0))); });
  add("KERNEL32", "ExpandEnvironmentStringsA", [](std::vector<Value>& a) {
    std::string s = ExpandEnvironmentStringsA(txt(a, 0));
    setRef(a, 1, Value(s));
    // The answer counts the terminating NUL, though the stored text does not contain one.
    return Value(static_cast<int>(s.size() + 1));
  });
  // Only the name, argument 2, is passed on; the security and initial-owner arguments are ignored.
  add("KERNEL32", "CreateMutexA", [](std::vector<Value>& a) { return Value(static_cast<double>(CreateMutexA(txt(a, 2)))); });
  // Unsigned 32-bit results leave as double because values above 2147483647 do not fit an int; a
  // double holds each of them exactly.
  add("KERNEL32", "GetLastError", [](std::vector<Value>&) { return Value(static_cast<double>(GetLastError())); });
  add("KERNEL32", "SetLastError", [](std::vector<Value>& a) {
    SetLastError(unum(a, 0));
    return Value(0);
  });
  add("KERNEL32", "CloseHandle", [](std::vector<Value>& a) { return Value(CloseHandle(unum(a, 0)) ? 1 : 0); });
  // (dir, prefix, unique, @buffer): the unique number used, 0 on failure.
  add("KERNEL32", "GetTempFileNameA", [](std::vector<Value>& a) {
    const unsigned unique = unum(a, 2);
    std::string f = GetTempFileNameA(txt(a, 0), txt(a, 1), unique);
    if (f.empty()) return Value(0);
    setRef(a, 3, Value(f));
    // Only the low 16 bits of the number are answered, so 0x12345 comes back as 0x2345. With
    // unique 0 the answer is a plain 1, whatever name was stored.
    return Value(static_cast<double>(unique != 0 ? (unique & 0xFFFF) : 1));
  });
  // (@FILETIME 8 bytes, @SYSTEMTIME 16 bytes).
  add("KERNEL32", "FileTimeToSystemTime", [](std::vector<Value>& a) {
    SYSTEMTIME st;
    const std::string ft = txt(a, 0);
    // The length is checked first because leValue would silently read a short string as a smaller
    // time. On failure the second argument stays untouched.
    if (ft.size() < 8 || !FileTimeToSystemTime(leValue(ft, 0, 8), st)) return Value(0);
    std::string out;
    // The order is the memory layout of SYSTEMTIME, with the day of the week before the day of the
    // month. Eight words of two bytes make the 16 bytes a caller picks apart by offset, so neither
    // order nor width may change.
    for (std::uint16_t w : {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                            st.wMilliseconds})
      out += leBytes(w, 2);
    setRef(a, 1, Value(out));
    return Value(1);
  });
  add("USER32", "LoadStringA", [](std::vector<Value>& a) {
    // Argument 3 is the buffer size, NUL included. The length answered is that of the text after
    // cutting, so it agrees with what was stored.
    std::string s = fitted(LoadStringA(unum(a, 0), unum(a, 1)), unum(a, 3));
    setRef(a, 2, Value(s));
    return Value(static_cast<int>(s.size()));
  });
  // The pointer cannot be confined on a desktop session: refused.
  add("USER32", "ClipCursor", [](std::vector<Value>&) { return Value(0); });
  add("SHELL32", "SHGetSpecialFolderPathW", [](std::vector<Value>& a) {
    std::string p = SHGetSpecialFolderPathW(num(a, 2));
    if (p.empty()) return Value(0);
    setRef(a, 1, Value(p));
    return Value(1);
  });
  add("MAPI32", "MAPISendDocuments", [](std::vector<Value>& a) {
    return Value(mail::MAPISendDocuments(unum(a, 0), txt(a, 1), txt(a, 2), txt(a, 3)));
  });
  add("ADVAPI32", "GetUserNameA", [](std::vector<Value>& a) {
    std::string n = GetUserNameA();
    setRef(a, 0, Value(n));
    setRef(a, 1, Value(static_cast<int>(n.size() + 1)));
    return Value(n.empty() ? 0 : 1);
  });
  // Answers 0, which is failure for this function, without trying to end the session.
  add("USER32", "ExitWindowsEx", [](std::vector<Value>&) { return Value(0); });
  add("WINMM", "mciSendStringA", [](std::vector<Value>& a) { return Value(static_cast<double>(mciSendStringA(txt(a, 0)))); });
  add("WINMM", "mciGetErrorStringA", [](std::vector<Value>& a) {
    setRef(a, 1, Value(mciGetErrorStringA(static_cast<std::uint32_t>(num(a, 0)))));
    return Value(1);
  });
  add("MPR", "WNetGetConnectionA", [](std::vector<Value>& a) {
    std::string remote;
    std::uint32_t rc = WNetGetConnectionA(txt(a, 0), remote);
    setRef(a, 1, Value(remote));
    setRef(a, 2, Value(static_cast<int>(remote.size() + 1)));
    return Value(static_cast<double>(rc));
  });
  // The arguments are ignored: both network dialogs are opened with the fixed pair 0 and 1.
  add("MPR", "WNetConnectionDialog", [](std::vector<Value>&) { return Value(static_cast<double>(WNetConnectionDialog(0, 1))); });
  add("MPR", "WNetDisconnectDialog", [](std::vector<Value>&) { return Value(static_cast<double>(WNetDisconnectDialog(0, 1))); });
  add("SHELL32", "ShellExecuteA", [](std::vector<Value>& a) {
    return Value(static_cast<double>(ShellExecuteA(0, txt(a, 1), txt(a, 2), txt(a, 3), txt(a, 4), num(a, 5))));
  });
  add("SHELL32", "FindExecutableA", [](std::vector<Value>& a) {
    std::string r;
    auto rc = FindExecutableA(txt(a, 0), txt(a, 1), r);
    setRef(a, 2, Value(r));
    return Value(static_cast<double>(rc));
  });
  // The mail module.
  add("SOCMAPI", "SocMapiIsInit", [](std::vector<Value>&) { return Value(mail::SocMapiIsInit()); });
  add("SOCMAPI", "SocMapiInit", [](std::vector<Value>&) { return Value(mail::SocMapiInit()); });
  add("SOCMAPI", "SocMapiIsLoggedOn", [](std::vector<Value>&) { return Value(mail::SocMapiIsLoggedOn()); });
  add("SOCMAPI", "SocMapiLogon", [](std::vector<Value>&) { return Value(mail::SocMapiLogon()); });
  add("SOCMAPI", "SocMapiSendMail", [](std::vector<Value>& a) {
    return Value(mail::SocMapiSendMail(txt(a, 0), txt(a, 1), txt(a, 2), txt(a, 3), num(a, 4)));
  });
  add("SOCMAPI", "SocMapiPostMail", [](std::vector<Value>& a) {
    return Value(mail::SocMapiPostMail(txt(a, 0), txt(a, 1), txt(a, 2), txt(a, 3), num(a, 4)));
  });
  add("SOCMAPI", "SocMapiLogoff", [](std::vector<Value>&) { return Value(mail::SocMapiLogoff()); });
  // Registry: handles and statuses as numbers; the opened key answered by reference.
  add("ADVAPI32", "RegOpenKeyExA", [](std::vector<Value>& a) {
    reg::HKEY h = 0;
    long rc = reg::RegOpenKeyExA(unum(a, 0), txt(a, 1), 0, unum(a, 3), h);
    // Stored whatever the status, so the caller has to look at the returned code before using the
    // key. RegCreateKeyExA below stores its key on success only.
    setRef(a, 4, Value(static_cast<double>(h)));
    return Value(static_cast<double>(rc));
  });
  add("ADVAPI32", "RegCloseKey", [](std::vector<Value>& a) { return Value(static_cast<double>(reg::RegCloseKey(unum(a, 0)))); });
  // (key, subKey, reserved, class, options, access, security, @result, @disposition)
  add("ADVAPI32", "RegCreateKeyExA", [](std::vector<Value>& a) {
    reg::HKEY h = 0;
    std::uint32_t disp = 0;
    long rc = reg::RegCreateKeyExA(unum(a, 0), txt(a, 1), h, &disp);
    if (rc == reg::ERROR_SUCCESS) {
      setRef(a, 7, Value(static_cast<double>(h)));
      setRef(a, 8, Value(static_cast<double>(disp)));
    }
    return Value(static_cast<double>(rc));
  });
  // (key, name, reserved, @type, @data, @size): without a data buffer only type and size.
  add("ADVAPI32", "RegQueryValueExA", [](std::vector<Value>& a) {
    std::uint32_t type = 0;
    // The size argument works both ways: the caller's value goes in as the capacity, 0 if it is
    // not a number, and the size reported by the call goes back into the same position.
    std::uint32_t size = a.size() > 5 && a[5].isNumber() ? unum(a, 5) : 0;
    // A text in argument 4 is the sign that the caller has a buffer; a number or a missing
    // argument there makes it a query for type and size.
    const bool wantData = a.size() > 4 && a[4].isText();
    std::string data;
    long rc = reg::RegQueryValueExA(unum(a, 0), txt(a, 1), &type, wantData ? &data : nullptr, &size);
    // ERROR_MORE_DATA also reports type and size, so that the caller can enlarge the buffer and
    // ask again; the data itself is stored only on full success.
    if (rc == reg::ERROR_SUCCESS || rc == reg::ERROR_MORE_DATA) {
      setRef(a, 3, Value(static_cast<double>(type)));
      setRef(a, 5, Value(static_cast<double>(size)));
    }
    if (rc == reg::ERROR_SUCCESS && wantData) setRef(a, 4, Value(data));
    return Value(static_cast<double>(rc));
  });
  // (key, name, reserved, type, data, size): a DWORD may come as a number.
  add("ADVAPI32", "RegSetValueExA", [](std::vector<Value>& a) {
    const std::uint32_t type = unum(a, 3);
    // The number is turned into DWORD bytes because of how the argument was passed, without
    // looking at the type in argument 3.
    std::string data = a.size() > 4 && a[4].isNumber() ? reg::dwordBytes(unum(a, 4)) : txt(a, 4);
    // The size can only shorten: "abcdef" with size 4 is written as "abcd", while size 10 leaves
    // it at six bytes with no padding.
    if (a.size() > 5 && a[5].isNumber() && unum(a, 5) < data.size()) data.resize(unum(a, 5));
    return Value(static_cast<double>(reg::RegSetValueExA(unum(a, 0), txt(a, 1), type, data)));
  });
  add("ADVAPI32", "RegDeleteValueA", [](std::vector<Value>& a) {
    return Value(static_cast<double>(reg::RegDeleteValueA(unum(a, 0), txt(a, 1))));
  });
  add("ADVAPI32", "RegDeleteKeyA", [](std::vector<Value>& a) {
    return Value(static_cast<double>(reg::RegDeleteKeyA(unum(a, 0), txt(a, 1))));
  });
  // (key, @class, @classLen, reserved, @subKeys, @maxSubKeyLen, @maxClassLen, @values,
  //  @maxValueNameLen, @maxValueLen, @securityLen, @lastWrite FILETIME)
  add("ADVAPI32", "RegQueryInfoKeyA", [](std::vector<Value>& a) {
    reg::KeyInfo info;
    long rc = reg::RegQueryInfoKeyA(unum(a, 0), info);
    if (rc != reg::ERROR_SUCCESS) return Value(static_cast<double>(rc));
    // Class and security descriptor are not looked up; their positions get an empty text and zero
    // lengths so that the caller does not read old values.
    setRef(a, 1, Value(""));
    setRef(a, 2, Value(0));
    setRef(a, 4, Value(static_cast<double>(info.subKeys)));
    setRef(a, 5, Value(static_cast<double>(info.maxSubKeyLen)));
    setRef(a, 6, Value(0));
    setRef(a, 7, Value(static_cast<double>(info.values)));
    setRef(a, 8, Value(static_cast<double>(info.maxValueNameLen)));
    setRef(a, 9, Value(static_cast<double>(info.maxValueLen)));
    setRef(a, 10, Value(0));
    // The time goes out as 8 little-endian bytes, the form FileTimeToSystemTime above takes as its
    // first argument.
    setRef(a, 11, Value(leBytes(info.lastWriteTime, 8)));
    return Value(static_cast<double>(rc));
  });
  // (key, index, @name, @nameLen, reserved, @type, @data, @dataLen)
  add("ADVAPI32", "RegEnumValueA", [](std::vector<Value>& a) {
    std::string name, data;
    std::uint32_t type = 0;
    long rc = reg::RegEnumValueA(unum(a, 0), unum(a, 1), name, &type, &data);
    if (rc != reg::ERROR_SUCCESS) return Value(static_cast<double>(rc));
    setRef(a, 2, Value(name));
    // Positions 3 and 7 are written but not read: name and data are stored whole, whatever
    // capacity the caller announced.
    setRef(a, 3, Value(static_cast<double>(name.size())));
    setRef(a, 5, Value(static_cast<double>(type)));
    setRef(a, 6, Value(data));
    setRef(a, 7, Value(static_cast<double>(data.size())));
    return Value(static_cast<double>(rc));
  });
  // (key, index, @name, nameLen)
  add("ADVAPI32", "RegEnumKeyA", [](std::vector<Value>& a) {
    std::string name;
    long rc = reg::RegEnumKeyA(unum(a, 0), unum(a, 1), name);
    if (rc == reg::ERROR_SUCCESS) setRef(a, 2, Value(name));
    return Value(static_cast<double>(rc));
  });
}

// Both the construction of the static and the call_once are thread-safe, so the built-ins are
// complete before any caller sees the table. That is why registerBuiltIns can fill it without the
// mutex, and why a later registerDllFunction replaces a built-in instead of being overwritten by
// it.
Table& table() {
  static Table t;
  static std::once_flag once;
  std::call_once(once, [] { registerBuiltIns(t); });
  return t;
}

// Finds the first key not less than the prefix, which belongs to the module if it has any function
// at all. The "!" is part of the prefix so that "map" does not match "mapi32!mapisenddocuments".
// The caller must hold the mutex.
bool moduleKnown(Table& t, const std::string& key) {
  const std::string prefix = key + "!";
  auto it = t.functions.lower_bound(prefix);
  return it != t.functions.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

void registerDllFunction(std::string_view module, std::string_view function, DllFunction fn) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.functions[moduleKey(module) + "!" + path::foldCase(function)] = std::move(fn);
}

bool dllFunctionExists(std::string_view module, std::string_view function) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.functions.count(moduleKey(module) + "!" + path::foldCase(function)) != 0;
}

// A module counts as loadable when at least one function is registered under it; otherwise, or for
// an empty name, the answer is 0. Loading the same module twice gives two separate handles, and
// each has to be unloaded on its own.
std::uintptr_t DllLoad(std::string_view name) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  const std::string key = moduleKey(name);
  if (key.empty() || !moduleKnown(t, key)) return 0;
  std::uintptr_t h = t.next++;
  t.handles[h] = key;
  return h;
}

// Forgets the handle only; the module's functions stay registered. An unknown or already unloaded
// handle answers false.
bool DllUnload(std::uintptr_t handle) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.handles.erase(handle) != 0;
}

// Checks handle and function now, so that a wrong name is reported before the call. The template
// stores the module key instead of the handle and therefore remains usable after DllUnload. The
// calling convention is just carried along.
DllTemplate DllPrepareCall(std::uintptr_t handle, int convention, std::string_view function) {
  Table& t = table();
  std::string module;
  {
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(handle);
    if (it == t.handles.end()) raiseError("Érvénytelen DLL-leíró", "DllPrepareCall");
    module = it->second;
    if (!t.functions.count(module + "!" + path::foldCase(function)))
      raiseError("Ismeretlen DLL-függvény: " + module + "!" + std::string(function), "DllPrepareCall");
  }
  return DllTemplate{module, std::string(function), convention};
}

Value DllExecuteCall(const DllTemplate& tpl, std::vector<Value>& args) {
  Table& t = table();
  // The function is copied under the lock and looked up afresh for each call, so a replacement
  // registered after DllPrepareCall takes effect, and one registered during the call does not
  // disturb the running copy.
  DllFunction fn;
  {
    std::lock_guard lock(t.mutex);
    auto it = t.functions.find(tpl.module + "!" + path::foldCase(tpl.function));
    if (it == t.functions.end()) raiseError("Ismeretlen DLL-függvény: " + tpl.module + "!" + tpl.function, "DllExecuteCall");
    fn = it->second;
  }
  return fn(args);  // outside the lock: a stand-in may call back into this table
}

// A number is taken as a handle the caller owns, which stays loaded. Anything else is taken as a
// module name and loaded for this one call.
Value DllCall(const Value& moduleOrHandle, int convention, std::string_view function, std::vector<Value>& args) {
  if (moduleOrHandle.isNumber()) {
    auto h = static_cast<std::uintptr_t>(moduleOrHandle.num());
    return DllExecuteCall(DllPrepareCall(h, convention, function), args);
  }
  std::uintptr_t h = DllLoad(moduleOrHandle.textOr());
  if (h == 0) raiseError("A DLL nem tölthető be: " + moduleOrHandle.textOr(), "DllCall");
  // Unloads on leaving the scope, so the temporary handle is also given back when preparing the
  // call or the function itself throws.
  struct Unload {
    std::uintptr_t h;
    ~Unload() { DllUnload(h); }
  } unload{h};
  return DllExecuteCall(DllPrepareCall(h, convention, function), args);
}

}  // namespace platform::sys
