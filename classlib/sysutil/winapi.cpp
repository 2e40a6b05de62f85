#include "classlib/sysutil/winapi.h"

#include <cstdlib>
#include <mutex>

#include "classlib/dbserver/loadvqebase.h"
#include "platform/core/object.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/winapi.h"

namespace vexa2 {

namespace {
// Stand-in module handles: the system modules by table slot, and the program's own.
constexpr long kProgramModule = static_cast<long>(platform::sys::win::kOwnModule);
constexpr long kModules[4] = {0x10000001, 0x10000002, 0x10000003, 0x10000004};
constexpr const char* kModuleNames[4] = {"USER32.DLL", "GDI32.DLL", "KERNEL32.DLL", "SHELL32.DLL"};

std::once_flag g_loaded;
long g_table[4] = {0, 0, 0, 0};

std::mutex g_metricsMutex;
std::function<std::optional<long>(int)> g_metrics;

long rgb(long r, long g, long b) { return r + g * 256 + b * 65536; }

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
long APIGETDC(long) { return 0; }
long APIRELEASEDC(long, long) { return 0; }
long APIGETSTOCKOBJECT(long) { return 0; }
long APIDELETEOBJECT(long) { return 0; }
long APISETBKCOLOR(long, long) { return 0xFFFFFFFFL; }  // CLR_INVALID

RectArray APIGETWINDOWRECT(const platform::Value& window) {
  // A window that knows its frame on the screen answers through "screenRect"
  // ({left, top, right, bottom}); others give the zeros of a failed call.
  RectArray r{0, 0, 0, 0};
  if (!window.isObject() || !window.object() || !window.object()->hasMethod("screenRect")) return r;
  platform::Value a = window.object()->send("screenRect");
  if (!a.isArray() || a.items().size() < 4) return r;
  for (int i = 0; i < 4; ++i) r[i] = static_cast<long>(a.items()[i].numOr(0));
  r[2] -= r[0];
  r[3] -= r[1];
  return r;
}

void setSystemMetricsSource(std::function<std::optional<long>(int)> source) {
  std::lock_guard lock(g_metricsMutex);
  g_metrics = std::move(source);
}

long APIGETSYSTEMMETRICS(int index) {
  {
    std::lock_guard lock(g_metricsMutex);
    if (g_metrics)
      if (auto v = g_metrics(index)) return *v;
  }
  // The classic values at 96 dots per inch, the sizes the library's layouts assume.
  switch (index) {
    case 0: case 16: return 1024;  // screen width, full-screen client width
    case 1: return 768;            // screen height
    case 17: return 705;           // full-screen client height
    case 2: case 3: case 20: case 21: return 17;  // scroll bar arrows and thumbs
    case 4: return 23;                            // caption
    case 5: case 6: return 1;                     // border
    case 7: case 8: return 3;                     // dialog frame
    case 11: case 12: return 32;                  // icon
    case 15: return 20;                           // menu bar
    case 32: case 33: return 4;                   // sizing frame
    case 49: case 50: return 16;                  // small icon
    default: return 0;
  }
}

long APIGETSYSCOLOR(int index) {
  switch (index) {
    case 0: return rgb(200, 200, 200);   // scroll bar
    case 1: return rgb(0, 0, 0);         // desktop
    case 2: return rgb(153, 180, 209);   // active caption
    case 3: return rgb(191, 205, 219);   // inactive caption
    case 4: case 15: return rgb(240, 240, 240);  // menu, button face
    case 5: case 14: case 20: return rgb(255, 255, 255);  // window, highlight text, button highlight
    case 6: return rgb(100, 100, 100);   // window frame
    case 7: case 8: case 9: case 18: case 19: case 23: return 0;  // texts
    case 10: return rgb(180, 180, 180);  // active border
    case 11: return rgb(244, 247, 252);  // inactive border
    case 12: return rgb(171, 171, 171);  // application workspace
    case 13: return rgb(0, 120, 215);    // highlight
    case 16: return rgb(160, 160, 160);  // button shadow
    case 17: return rgb(109, 109, 109);  // grey text
    case 21: return rgb(105, 105, 105);  // 3D dark shadow
    case 22: return rgb(227, 227, 227);  // 3D light
    case 24: return rgb(255, 255, 225);  // tooltip background
    default: return 0;
  }
}

// The screen and client coordinates are the GUI layer's business; there is nothing to
// convert without it, and the point stays as given.
long APISCREENTOCLIENT(long, PointArray&) { return 0; }
long APIGETTOPWINDOW(long) { return 0; }
bool APISHOWWINDOW(long, int) { return false; }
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
