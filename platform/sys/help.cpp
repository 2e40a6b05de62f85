/*
 * Maps a help file name to an HTML topic beside it, or failing that to the compiled file itself,
 * and shows whichever can be shown. helpExists and helpShow look in the same order: topicFile
 * first, then chmFile together with an installed viewer. The viewer name and the window callback
 * are registered from outside and live in one mutex-guarded Settings object made at first use.
 * linkTarget stands apart and uses none of that state.
 */
#include "platform/sys/help.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace platform::sys::help {

namespace {

struct Settings {
  std::mutex m;
  std::string viewer;
  std::function<bool(const std::string&)> window;
};

Settings& settings() {
  static Settings s;
  return s;
}

bool readableFile(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec) && ::access(p.c_str(), R_OK) == 0;
}

bool isChm(std::string_view p) { return path::equalsNoCase(path::extension(p), ".chm"); }

}  // namespace

// For "docs/intro.chm" this tries "docs/intro.htm", then "docs/intro.html". Any other name has the
// extension appended, so "intro.htm" is first looked up as "intro.htm.htm" and only the last step
// takes it as given.
std::string topicFile(std::string_view chmPath) {
  if (chmPath.empty()) return {};
  const std::string base = path::normalize(chmPath);
  if (base.empty() || base.back() == '/') return {};
  for (const char* ext : {".htm", ".html"}) {
    const std::string found = path::resolve(isChm(base) ? path::replaceExtension(base, ext) : base + ext);
    if (readableFile(found)) return found;
  }
  // A name given as the HTML file itself.
  const std::string asGiven = path::resolve(base);
  const std::string ext = path::extension(asGiven);
  if ((path::equalsNoCase(ext, ".htm") || path::equalsNoCase(ext, ".html")) && readableFile(asGiven))
    return asGiven;
  return {};
}

void setChmViewer(std::string program) {
  std::lock_guard lock(settings().m);
  settings().viewer = std::move(program);
}

const std::string& chmViewer() { return settings().viewer; }

void setTopicViewer(std::function<bool(const std::string&)> viewer) {
  std::lock_guard lock(settings().m);
  settings().window = std::move(viewer);
}

namespace {
std::string chmFile(std::string_view chmPath) {
  if (!isChm(chmPath)) return {};
  const std::string f = path::resolve(chmPath);
  return readableFile(f) ? f : std::string();
}
bool viewerInstalled() { return !chmViewer().empty() && findProgram(chmViewer()); }
}  // namespace

bool helpExists(std::string_view chmPath) {
  if (!topicFile(chmPath).empty()) return true;
  return !chmFile(chmPath).empty() && viewerInstalled();
}

bool helpShow(std::string_view chmPath) {
  const std::string topic = topicFile(chmPath);
  if (!topic.empty()) {
    std::function<bool(const std::string&)> window;
    {
      // The callback is copied under the lock and run after its release, so a window that calls
      // setTopicViewer from inside does not deadlock on the non-recursive mutex.
      std::lock_guard lock(settings().m);
      window = settings().window;
    }
    if (window && window(topic)) return true;
  }
  const std::string chm = chmFile(chmPath);
  if (chm.empty() || !viewerInstalled()) return false;
  return runProgram(chmViewer(), {chm}, false) == 0;
}

std::string linkTarget(std::string_view topic, std::string_view href, std::string_view rootFolder) {
  std::string h(href);
  if (const auto hash = h.find('#'); hash != std::string::npos) h.resize(hash);
  if (h.empty() || h.find(':') != std::string::npos || h.front() == '/' || h.front() == '\\') return {};
  const std::string folder = path::canonical(path::dirPart(path::normalize(topic)));
  const std::string target = path::canonical(path::join(folder, path::normalize(h)));
  // The root ends in a slash before the prefix test; without it a root of "/h/topics" would also
  // admit "/h/topics2/a.htm".
  const std::string root = path::withSlash(rootFolder.empty() ? folder : path::canonical(path::normalize(rootFolder)));
  if (target.compare(0, root.size(), root) != 0 || !readableFile(target)) return {};
  return target;
}

}  // namespace platform::sys::help
