#include "classlib/sysutil/dirs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "classlib/appsvc/app.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace vexa2 {

namespace sys = platform::sys;
namespace path = platform::path;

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

std::string GETSYSTEMDIR() { return sys::systemConfigDirectory(); }
std::string GETWINDOWSDIR() { return sys::userConfigDirectory(); }
std::string GETCURRENTDIR() { return sys::currentDirectory(); }
bool SETCURRENTDIR(std::string_view dir) { return sys::DIRCHANGE(dir) == 0; }
std::string GETTEMPPATH() { return sys::GETTEMPPATH(); }

int APIGETDRIVETYPE(std::string_view root) {
  if (root.empty()) return drive::NoRoot;
  std::string r = sys::isDirectory(path::driveRoot(root[0])) ? path::driveRoot(root[0]) : std::string();
  return r.empty() ? drive::NoRoot : drive::Fixed;
}

std::vector<DriveInfo> GETDRIVES() {
  std::vector<DriveInfo> out;
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string d{c, ':'};
    int type = APIGETDRIVETYPE(d + "\\");
    if (type > 1) out.push_back({d, type});
  }
  return out;
}

std::vector<std::string> GETDRIVESTRING() {
  std::vector<std::string> out;
  for (const DriveInfo& d : GETDRIVES()) out.push_back(d.drive + "\\");
  return out;
}

std::string APIGETTEMPFILENAME(std::string_view dir, std::string_view prefix, unsigned unique) {
  std::string base = path::withSlash(path::resolve(dir.empty() ? "." : dir));
  std::string pre = std::string(platform::LEFT(prefix, 3));
  auto nameOf = [&](unsigned n) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return base + path::foldCase(pre) + hex + ".tmp";
  };
  if (unique != 0) return nameOf(unique);
  std::random_device rd;
  std::mt19937 gen(rd());
  for (int attempt = 0; attempt < 200; ++attempt) {
    unsigned n = (gen() & 0xFFFF) | 1;
    std::string name = nameOf(n);
    int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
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
  return platform::Value(!d.empty() && sys::DIRMAKE(d) == 0);
}

long APISHELLEXECUTE(std::optional<long>, std::optional<std::string> operation, std::string_view file,
                     std::string_view parameters, std::string_view, std::optional<int>) {
  std::string op = platform::LOWER(operation ? *operation : std::string("open"));
  if (op.empty()) op = "open";
  if (op != "open" && op != "explore") return kNoAssociation;
  std::string target = path::resolve(file);
  std::string params = platform::ALLTRIM(parameters);
  struct stat st;
  bool isProgram = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(target.c_str(), X_OK) == 0;
  if (isProgram || (!params.empty() && sys::findProgram(std::string(file)))) {
    std::vector<std::string> args;
    if (!params.empty()) args.push_back(params);
    return sys::runProgram(isProgram ? target : std::string(file), args, false) == 0 ? kStarted : kFileNotFound;
  }
  if (!exists(target)) return kFileNotFound;
  std::string opener;
  if (!sys::findProgram("xdg-open", &opener)) return kNoAssociation;
  return sys::runProgram(opener, {target}, false) == 0 ? kStarted : kNoAssociation;
}

long APIFINDEXECUTABLE(std::string_view file, std::string_view directory, std::string* result) {
  if (result) result->clear();
  std::string full = path::resolve(std::string(directory) + std::string(file));
  if (!exists(full)) return kFileNotFound;
  std::string opener;
  if (!sys::findProgram("xdg-open", &opener)) return kNoAssociation;
  if (result) *result = opener;
  return kStarted;
}

long RUNDEFAULTSHELL(std::string_view file, std::optional<std::string> operation, std::optional<int> showCommand) {
  std::size_t cut = file.size();
  while (cut > 0 && !isSep(file[cut - 1])) --cut;
  std::string dir(file.substr(0, cut)), name(file.substr(cut));
  std::string program;
  long r = APIFINDEXECUTABLE(name, dir, &program);
  if (r <= 32) return r;
  return APISHELLEXECUTE(appWindowHandle(), operation ? *operation : std::string("open"), program, path::resolve(dir + name), "",
                         showCommand ? *showCommand : 5);
}

std::string GETCOMPUTERNAME() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return {};
  std::string name(host);
  return name.substr(0, name.find('.'));
}

}  // namespace vexa2
