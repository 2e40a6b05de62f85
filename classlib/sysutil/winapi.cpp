#include "classlib/sysutil/winapi.h"

#include <cstdlib>
#include <mutex>

#include "classlib/dbserver/loadvqebase.h"
#include "platform/core/object.h"
#include "platform/sys/dll.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/winapi.h"

namespace vexa2 {

using platform::Value;

namespace {
// Stand-in module handles: the system modules by table slot, and the program's own.
constexpr long kProgramModule = static_cast<long>(platform::sys::win::kOwnModule);
constexpr long kModules[4] = {0x10000001, 0x10000002, 0x10000003, 0x10000004};
constexpr const char* kModuleNames[4] = {"USER32.DLL", "GDI32.DLL", "KERNEL32.DLL", "SHELL32.DLL"};

std::once_flag g_loaded;
long g_table[4] = {0, 0, 0, 0};

void put32(std::string& out, long v) {
  auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}
long get32(std::string_view s, std::size_t at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned char b = at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0;
    u |= static_cast<std::uint32_t>(b) << (8 * i);
  }
  return static_cast<std::int32_t>(u);
}
}  // namespace

std::optional<Value> callSystem(std::string_view module, std::string_view function, std::vector<Value>& args) {
  if (!platform::sys::dllFunctionExists(module, function)) return std::nullopt;
  return platform::sys::DllCall(Value(std::string(module)), platform::sys::DLL_STDCALL, function, args);
}

long callSystemNumber(std::string_view module, std::string_view function, std::vector<Value> args) {
  return static_cast<long>(callSystem(module, function, args).value_or(Value(0)).numOr(0));
}

bool KVOPENAPI() {
  std::call_once(g_loaded, [] {
    if (!platform::sys::win::OPENAPI()) return;
    for (int i = 0; i < 4; ++i) g_table[i] = kModules[i];
  });
  for (long h : g_table)
    if (h == 0) return false;
  return true;
}

void OPENAPI() {
  if (!KVOPENAPI() || !LOADVQEBASE()) std::exit(EXIT_FAILURE);
}

bool OPENAPIEX() { return KVOPENAPI() && LOADVQEBASE(); }

long USER32() { return g_table[0]; }
long GDI32() { return g_table[1]; }
long KERNEL32() { return g_table[2]; }
long SHELL32() { return g_table[3]; }

std::string ARRAYTOPOINT(const PointArray& p) {
  std::string out;
  put32(out, p[0]);
  put32(out, p[1]);
  return out;
}
PointArray POINTTOARRAY(std::string_view s) { return {get32(s, 0), get32(s, 4)}; }
std::string ARRAYTORECT(const RectArray& r) {
  std::string out;
  for (long v : r) put32(out, v);
  return out;
}
RectArray RECTTOARRAY(std::string_view s) { return {get32(s, 0), get32(s, 4), get32(s, 8), get32(s, 12)}; }

long APIFRAMERECT(long, std::string_view, long) { return 0; }
long APIDRAWFOCUSRECT(long, std::string_view) { return 0; }
// A drawing context stands for its window here: the GUI layer hands out the window's
// handle (1 for the screen), 0 for a handle no window has.
long APIGETDC(long window) { return callSystemNumber("USER32", "GetDC", {Value(window)}); }
long APIRELEASEDC(long window, long dc) { return callSystemNumber("USER32", "ReleaseDC", {Value(window), Value(dc)}); }
long APIGETSTOCKOBJECT(long) { return 0; }
long APIDELETEOBJECT(long) { return 0; }
long APISETBKCOLOR(long, long) { return 0xFFFFFFFFL; }  // CLR_INVALID

RectArray APIGETWINDOWRECT(const platform::Value& window) {
  // A failed call leaves the zeros of the buffer.
  RectArray r{0, 0, 0, 0};
  if (!window.isObject() || !window.object() || !window.object()->hasMethod("getHWnd")) return r;
  std::vector<Value> args{window.object()->send("getHWnd"), Value::array()};
  std::optional<Value> ok = callSystem("USER32", "GetWindowRect", args);
  if (!ok || ok->numOr(0) == 0 || !args[1].isArray() || args[1].items().size() < 4) return r;
  for (int i = 0; i < 4; ++i) r[i] = static_cast<long>(args[1].items()[i].numOr(0));
  r[2] -= r[0];
  r[3] -= r[1];
  return r;
}

long APIGETSYSTEMMETRICS(int index) { return callSystemNumber("USER32", "GetSystemMetrics", {Value(index)}); }

long APIGETSYSCOLOR(int index) { return callSystemNumber("USER32", "GetSysColor", {Value(index)}); }

// The screen and client coordinates are the GUI layer's business; there is nothing to
// convert without it, and the point stays as given.
long APISCREENTOCLIENT(long, PointArray&) { return 0; }
long APIGETTOPWINDOW(long) { return 0; }
// True when the window was visible before: "ShowWindow" answers the previous visibility.
bool APISHOWWINDOW(long window, int command) {
  return callSystemNumber("USER32", "ShowWindow", {Value(window), Value(command)}) != 0;
}
bool APIISZOOMED(long) { return false; }
// A desktop session does not let a program move the pointer.
bool APISETCURSORPOS(long, long) { return false; }
void SETMOUSEPOS(const PointArray&) {}

long APIGETMODULEHANDLE() { return kProgramModule; }

long APIGETMODULEHANDLE(std::string_view module) {
  for (int i = 0; i < 4; ++i)
    if (platform::path::equalsNoCase(module, kModuleNames[i])) return g_table[i];
  return static_cast<long>(platform::sys::win::GetModuleHandleA(module));
}

long APIGETMODULEHANDLE(long module) { return module == 0 ? kProgramModule : module; }

std::string APIGETMODULEFILENAME(long module) {
  return platform::sys::win::GetModuleFileNameA(static_cast<std::uintptr_t>(module == 0 ? kProgramModule : module));
}

// Windows resource libraries cannot be loaded here: the load fails, as it does on
// Windows for a file that is no library. The strings the program registers with the
// platform answer LoadString.
long APILOADLIBRARY(std::string_view file) { return static_cast<long>(platform::sys::win::LoadLibraryA(file)); }
bool APIFREELIBRARY(long module) { return platform::sys::win::FreeLibrary(static_cast<std::uintptr_t>(module)); }
long APILOADSTRING(long instance, long id, std::string& buffer, long max) {
  if (max <= 0) return 0;
  std::string s = platform::sys::win::LoadStringA(static_cast<std::uintptr_t>(instance), static_cast<std::uint32_t>(id));
  if (static_cast<long>(s.size()) > max - 1) s.resize(static_cast<std::size_t>(max - 1));
  if (buffer.size() < s.size()) buffer.resize(s.size());
  buffer.replace(0, s.size(), s);
  return static_cast<long>(s.size());
}

long GETAPPINSTANCE() { return APIGETMODULEHANDLE(0L); }
std::string GETCURRENTPROCESS() { return APIGETMODULEFILENAME(APIGETMODULEHANDLE()); }

}  // namespace vexa2
