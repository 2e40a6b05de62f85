#include "proclib/syssvc/folders.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>
#include <system_error>

#include "platform/core/object.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"
#include "platform/sys/winapi.h"
#include "platform/text/strings.h"

namespace kerno {

namespace fs = std::filesystem;

namespace {

// The existing directory or file a caller's path names, native, without a trailing "/".
std::string nativePath(const std::string& p) {
  std::string n = platform::path::resolve(platform::ALLTRIM(p));
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n;
}

fs::file_status linkStatus(const std::string& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec);
}

// A directory itself, not a symbolic link to one.
bool realDirectory(const std::string& p) { return fs::is_directory(linkStatus(p)); }

void show(const Caption& caption, const std::string& text) {
  if (caption) caption(text);
}

// The entries of a directory (no "." or ".."), or nullopt when it cannot be read.
std::optional<std::vector<std::string>> entriesOf(const std::string& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return std::nullopt;
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether an entry's attribute letters pass the filter: each letter must be in the filter,
// and, put in the filter's order, they must stand together in it ("D" and "HD" pass
// "DHSAC", "R" does not).
bool passes(const std::string& letters, const std::string& filter) {
  std::string ordered;
  for (char c : filter)
    if (letters.find(c) != std::string::npos) ordered += c;
  if (ordered.size() != letters.size()) return false;
  return filter.find(ordered) != std::string::npos;
}

thread_local platform::Value* t_collected = nullptr;  // the list of the DIRLIST in progress

}  // namespace

Caption captionOf(const platform::Value& control) {
  if (!control.isObject()) return {};
  return [obj = control.object()](const std::string& text) { obj->send("setCaption", platform::Args{text}); };
}

std::string PUSH_DIR() {
  const std::string drive = platform::sys::CURDRIVE();
  return drive.empty() ? platform::sys::CURDIR() : drive + ":\\" + platform::sys::CURDIR();
}

bool MAPPA(const std::string& cDir) {
  const std::string dir = nativePath(cDir);
  return !dir.empty() && platform::sys::isDirectory(dir) && ::access(dir.c_str(), X_OK) == 0;
}

platform::Value MYDIRECTORY(const std::string& cMask, const std::string& cAttr) {
  const std::string dir = platform::path::dirPart(cMask);
  platform::Value rows = platform::sys::DIRECTORY(cMask, cAttr);
  static const std::pair<int, char> letters[] = {{2048, 'C'}, {32, 'A'}, {16, 'D'}, {8, 'V'},
                                                 {4, 'S'},    {2, 'H'},  {1, 'R'}};
  for (platform::Value& row : rows.items()) {
    auto& cols = row.items();
    const std::string name = cols[0].textOr();
    std::string attr = cols[4].textOr();
    if (attr.empty()) {
      const int bits = platform::sys::fileAttributes(dir + name);
      if (bits > 0)
        for (const auto& [bit, letter] : letters)
          if (bits & bit) attr += letter;
    }
    if (attr.find('D') == std::string::npos && MAPPA(dir + name)) attr += 'D';
    cols[4] = platform::Value(attr);
  }
  return rows;
}

bool DIRDEL(const std::string& cDir, int nMode, const Caption& oCaption, bool lTop) {
  const std::string dir = nativePath(cDir);
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(dir, ec);
  if (st.type() == fs::file_type::not_found) return true;  // nothing to delete
  if (!fs::is_directory(st)) return false;
  // Walked by descriptor: a folder swapped for a link meanwhile is never entered (the link
  // goes, not what it points to).
  namespace sys = platform::sys;
  const sys::TreeRemoval how = nMode == 3 || (nMode == 2 && !lTop) ? sys::TreeRemoval::Everything
                               : nMode == 2                         ? sys::TreeRemoval::KeepTop
                                                                    : sys::TreeRemoval::KeepFolders;
  const int err = sys::removeTree(dir, how, [&](const std::string& entry) { show(oCaption, entry); });
  return err != ENOTDIR && err != sys::io::kNotRegular && err != EACCES;
}

bool DIRCOPY(const std::string& cSrc, const std::string& cDst, bool lMove, const Caption& oCaption) {
  const std::string src = nativePath(cSrc);
  if (!realDirectory(src)) return false;
  const auto names = entriesOf(src);
  if (!names) return false;
  std::string dst = platform::path::resolve(platform::ALLTRIM(cDst));
  while (dst.size() > 1 && dst.back() == '/') dst.pop_back();
  std::error_code ec;
  platform::sys::DIRMAKE(dst);
  for (const std::string& name : *names) {
    const std::string from = src + "/" + name, to = dst + "/" + name;
    if (realDirectory(from)) {
      show(oCaption, from + " -> " + to);
      DIRCOPY(from, to, lMove);
    } else {
      show(oCaption, name);
      if (lMove) {
        platform::sys::io::renameSynced(from, to);
      } else if (fs::is_symlink(linkStatus(from))) {
        fs::copy_symlink(from, to, ec);
      } else {
        platform::sys::copyFile(from, to);
      }
    }
  }
  if (lMove) (void)platform::sys::removeEmptyFolder(src);  // only when emptied
  return true;
}

platform::Value DIRLIST(const std::string& cDir, const std::string& cAttr) {
  platform::Value nagytmb = platform::Value::array();
  platform::Value* outer = t_collected;
  t_collected = &nagytmb;
  try {
    DIROLV(cDir, cAttr);
  } catch (...) {
    t_collected = outer;
    throw;
  }
  t_collected = outer;
  return nagytmb;
}

bool DIROLV(const std::string& cDir, const std::string& cAttr, const Caption& oCaption) {
  const std::string base = platform::path::withSlash(platform::path::normalize(platform::ALLTRIM(cDir)));
  const platform::Value rows = platform::sys::DIRECTORY(base + "*.*", "DSHAC");
  for (const platform::Value& row : rows.items()) {
    const std::string name = row.items()[0].textOr();
    if (name == "." || name == "..") continue;
    const std::string full = base + name;
    // A plain file carries no letters here; it counts as the archive file it is elsewhere.
    std::string letters = row.items()[4].textOr();
    if (letters.empty()) letters = "A";
    const bool collected = t_collected && passes(letters, cAttr);
    auto collect = [&] {
      platform::Value copy = platform::Value::array();
      copy.items() = row.items();
      copy.items()[0] = platform::Value(full);
      t_collected->items().push_back(copy);
    };
    if (realDirectory(platform::path::resolve(full))) {
      if (collected) collect();
      DIROLV(full, cAttr);
    } else if (collected) {
      show(oCaption, full);
      collect();
    }
  }
  return true;
}

bool DIREMPTY(const std::string& cDir, bool lFilesOnly) {
  // Every file counts, read-only ones included, so a tree is never called empty while
  // it still holds something that a delete would have to deal with.
  const std::string dir = nativePath(cDir);
  const auto names = entriesOf(dir);
  if (!names) return true;
  for (const std::string& name : *names) {
    const std::string entry = dir + "/" + name;
    if (!realDirectory(entry)) return false;
    if (!lFilesOnly || !DIREMPTY(entry, true)) return false;
  }
  return true;
}

int SHGETSPECIALFOLDERPATHW(long /*hwndOwner*/, std::string& cPath, int nFolder, int nCreate) {
  const std::string folder = platform::sys::win::SHGetSpecialFolderPathW(nFolder);
  if (folder.empty()) return 0;
  if (nCreate != 0 && !platform::sys::isDirectory(folder)) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return 0;
  }
  cPath = folder;
  return 1;
}

std::string SYSFLDR(int nFolder, int nCreate) {
  std::string path;
  SHGETSPECIALFOLDERPATHW(0, path, nFolder, nCreate);
  return platform::ALLTRIM(path);
}

}  // namespace kerno
