#include "classlib/sysutil/dirs.h"

#include <sys/stat.h>

#include "classlib/appsvc/app.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/winapi.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace sys = platform::sys;
namespace path = platform::path;
namespace win = platform::sys::win;

namespace {
constexpr long kStarted = 42;
constexpr long kFileNotFound = 2;
constexpr long kNoAssociation = 31;

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(path::resolve(p).c_str(), &st) == 0;
}
bool isSep(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string GETSYSTEMDIR() { return win::GetSystemDirectoryA(); }
std::string GETWINDOWSDIR() { return win::GetWindowsDirectoryA(); }
std::string GETCURRENTDIR() { return win::GetCurrentDirectoryA(); }
bool SETCURRENTDIR(std::string_view dir) { return win::SetCurrentDirectoryA(dir); }
std::string GETTEMPPATH() { return win::GetTempPathA(); }

int APIGETDRIVETYPE(std::string_view root) {
  if (root.size() < 2 || root[1] != ':') return drive::NoRoot;
  return win::GetDriveTypeA(root);
}

// The drive letters of the drive map; mount points that no letter stands for are not
// drives of this list.
std::vector<DriveInfo> GETDRIVES() {
  std::vector<DriveInfo> out;
  for (const win::Drive& d : win::GETDRIVES())
    if (d.name.size() == 2 && d.name[1] == ':' && d.type > drive::NoRoot) out.push_back({d.name, d.type});
  return out;
}

std::vector<std::string> GETDRIVESTRING() { return win::GetLogicalDriveStringsA(); }

std::string APIGETTEMPFILENAME(std::string_view dir, std::string_view prefix, unsigned unique) {
  return win::GetTempFileNameA(dir.empty() ? std::string_view(".") : dir, prefix, unique);
}

std::string GETTEMPFILENAME(std::optional<std::string> dir, std::optional<std::string> prefix) {
  std::string name = APIGETTEMPFILENAME(dir ? *dir : GETTEMPPATH(), prefix ? *prefix : std::string(), 0);
  if (!name.empty() && sys::FILE(name)) sys::FERASE(name);
  return name;
}

platform::Value CREATEDIR(std::string_view dir) {
  std::string d(dir);
  while (d.size() > 1 && isSep(d.back())) d.pop_back();
  if (!d.empty() && exists(d)) return platform::Value(0);
  return platform::Value(!d.empty() && win::CreateDirectoryA(d));
}

long APISHELLEXECUTE(std::optional<long> window, std::optional<std::string> operation, std::string_view file,
                     std::string_view parameters, std::string_view directory, std::optional<int> showCommand) {
  long hwnd = window ? *window : appWindowHandle();
  std::string op = operation ? *operation : std::string("open");
  // Parameters go as one quoted argument, whatever blanks they hold.
  std::string params = platform::ALLTRIM(parameters).empty() ? std::string() : "\"" + std::string(parameters) + "\"";
  return static_cast<long>(win::ShellExecuteA(static_cast<std::uintptr_t>(hwnd), op, file, params,
                                              platform::ALLTRIM(directory).empty() ? std::string_view() : directory,
                                              showCommand ? *showCommand : 5));
}

// A program is its own executable; a document is opened by the desktop's default handler.
long APIFINDEXECUTABLE(std::string_view file, std::string_view directory, std::string* result) {
  std::string found;
  long r = static_cast<long>(win::FindExecutableA(file, directory, found));
  if (r == kNoAssociation && sys::findProgram("xdg-open", &found)) r = kStarted;
  if (r <= 32) found.clear();
  if (result) *result = found;
  return r;
}

long RUNDEFAULTSHELL(std::string_view file, std::optional<std::string> operation, std::optional<int> showCommand) {
  std::size_t cut = file.size();
  while (cut > 0 && !isSep(file[cut - 1])) --cut;
  std::string dir(file.substr(0, cut)), name(file.substr(cut));
  std::string program;
  long r = APIFINDEXECUTABLE(name, dir, &program);
  if (r <= 32) return r;
  return APISHELLEXECUTE(appWindowHandle(), operation ? *operation : std::string("open"), program,
                         path::resolve(dir + name), "", showCommand ? *showCommand : 5);
}

std::string GETCOMPUTERNAME() {
  std::string name = win::GetComputerNameA();
  return name.substr(0, name.find('.'));
}

}  // namespace vexa2
