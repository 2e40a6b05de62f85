/*
 * Deletes, copies or moves the files that one mask lists. The entry functions call a worker
 * directly in the silent and status-bar modes; for the progress mode they build a dialog, put the
 * arguments into its cargo and let Run call the worker, whose answer comes back through Result. A
 * worker takes the complete list of names first, then handles them one at a time and stops at the
 * first failure or when the dialog is terminated. Once the files are listed and the target
 * accepted, it leaves through finish, which empties the status bar or closes the dialog.
 */
#include "classlib/sysutil/filecopy.h"

#include <memory>
#include <vector>

#include "classlib/appsvc/app.h"
#include "classlib/status/progress.h"
#include "classlib/sysutil/convert.h"
#include "classlib/sysutil/dirs.h"
#include "platform/sys/files.h"
#include "platform/text/strings.h"

namespace vexa2 {

using platform::Value;
namespace sys = platform::sys;

namespace {

bool isSep(char c) { return c == '/' || c == '\\'; }

// Everything up to and including the last separator.
std::string dirPrefix(std::string_view mask) {
  std::size_t i = mask.size();
  while (i > 0 && !isSep(mask[i - 1])) --i;
  return std::string(mask.substr(0, i));
}

// The names come without their directory, so callers put dirPrefix(mask) before them. The list is
// complete before the first file is touched, so files made during the run do not join it.
std::vector<std::string> listFiles(std::string_view mask) {
  std::vector<std::string> names;
  for (const sys::DirEntry& e : sys::listDirectory(mask)) names.push_back(e.name);
  return names;
}

void status(const std::string& text) { SETSTATUSMESSAGE(text, text.empty() ? std::nullopt : std::optional<long>(2), 0); }

std::string counter(std::size_t i, std::size_t n) {
  return ASSTRING(Value(static_cast<double>(i))) + "/" + ASSTRING(Value(static_cast<double>(n)));
}

// Result is stored before Close because the function that started the dialog reads it after Run
// returns.
bool finish(kvProgress* dialog, int mode, bool result) {
  if (mode == show::StatusBar) status("");
  if (mode == show::Progress && dialog) {
    dialog->Result = result;
    dialog->Close();
  }
  return result;
}

// A cargo that is no array or is too short yields an empty text here and 0, the silent mode, in
// cargoNumber.
std::string cargoText(const Value& cargo, std::size_t i) {
  return cargo.isArray() && cargo.items().size() > i ? cargo.items()[i].textOr() : std::string();
}
int cargoNumber(const Value& cargo, std::size_t i) {
  return cargo.isArray() && cargo.items().size() > i ? static_cast<int>(cargo.items()[i].numOr(0)) : 0;
}

}  // namespace

bool KVERASEFILE(kvProgress* dialog, std::string_view maskArg, int mode) {
  std::string mask(maskArg);
  // With a dialog the cargo replaces the arguments passed in, so the entry functions pass none.
  if (dialog) {
    mask = cargoText(dialog->cargo, 0);
    mode = cargoNumber(dialog->cargo, 1);
  }
  // Stays true when the mask matches nothing.
  bool result = true;
  std::vector<std::string> files = listFiles(mask);
  std::string prefix = dirPrefix(mask);
  if (files.size() == 1) {
    const std::string& name = files[0];
    if (mode == show::StatusBar) status("Delete File " + name + "...");
    if (mode == show::Progress && dialog) {
      dialog->AutoRun();
      dialog->SetMessage(1, "Delete File: " + name);
    }
    if (sys::FERASE(prefix + name) != 0) result = false;
  } else if (files.size() > 1) {
    if (mode == show::Progress && dialog) dialog->Range(0, static_cast<long>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& name = files[i];
      if (mode == show::StatusBar) status("Lösche Datei " + name + "...");
      if (mode == show::Progress && dialog) {
        // Asked before each file, so a cancel takes effect between two files and not inside one;
        // what is already deleted stays deleted.
        if (dialog->Terminated()) {
          result = false;
          break;
        }
        dialog->Advance();
        dialog->SetMessage(1, "Delete File: " + name);
        dialog->SetMessage(2, counter(i + 1, files.size()));
      }
      if (sys::FERASE(prefix + name) != 0) {
        result = false;
        break;
      }
    }
  }
  return finish(dialog, mode, result);
}

bool KVCOPYFILE(kvProgress* dialog, std::string_view sourceArg, std::string_view targetArg, int mode, bool move) {
  std::string source(sourceArg), target(targetArg);
  if (dialog) {
    source = cargoText(dialog->cargo, 0);
    target = cargoText(dialog->cargo, 1);
    mode = cargoNumber(dialog->cargo, 2);
    move = dialog->cargo.isArray() && dialog->cargo.items().size() > 3 && dialog->cargo.items()[3].logicalOr(false);
  }
  const std::string action = move ? "Move " : "Copy ";
  // A refused run still has to close the dialog. The status bar needs no clearing, as no text has
  // been shown yet.
  auto refuse = [&] {
    if (mode == show::Progress && dialog) {
      dialog->Result = false;
      dialog->Close();
    }
    return false;
  };

  // The target: a directory, and a new name part and extension part when it names files.
  target = platform::ALLTRIM(target);
  std::string targetDir, newName, newExt;
  // Splits the target at its last separator. "out/" is a directory as it stands, "out/sub" has no
  // dot and becomes "out/sub/", and "out/new.txt" gives the directory "out/" with newName "new."
  // and newExt "txt". A directory with a dot in its last component therefore needs the closing
  // separator.
  std::size_t sep = target.find_last_of("/\\");
  if (sep == std::string::npos) return refuse();
  if (sep + 1 == target.size()) {
    targetDir = target;
  } else {
    std::string last = target.substr(sep + 1);
    targetDir = target.substr(0, sep + 1);
    std::size_t dot = last.find('.');
    if (dot == std::string::npos) {
      targetDir += last + target[sep];
    } else {
      newName = last.substr(0, dot + 1);
      newExt = last.substr(dot + 1);
    }
  }
  if (newName == "*.") newName.clear();
  if (newExt == "*") newExt.clear();

  source = platform::ALLTRIM(source);
  std::vector<std::string> files = listFiles(source);
  std::string prefix = dirPrefix(source);
  // The closing separator is cut off for CREATEDIR, which makes a single level, so the parent has
  // to exist. For "/" ISDIR is true and nothing is created.
  if (!targetDir.empty() && !ISDIR(targetDir)) CREATEDIR(targetDir.substr(0, targetDir.size() - 1));
  // Several sources under one fixed name would overwrite each other.
  if (files.size() > 1 && !newName.empty()) return refuse();

  bool result = true;
  if (files.size() == 1 && !newName.empty()) {
    const std::string& name = files[0];
    if (mode == show::StatusBar) status(action + "File " + name);
    if (mode == show::Progress && dialog) {
      dialog->AutoRun();
      dialog->SetMessage(1, action + "File: " + name);
    }
    result = FILECOPY(prefix + name, targetDir + newName + newExt);
    // The source is erased only after a completed copy. If erasing fails, both files remain and
    // the answer is false.
    if (result && move && sys::FERASE(prefix + name) != 0) result = false;
    return finish(dialog, mode, result);
  }
  if (mode == show::Progress && dialog) dialog->Range(0, static_cast<long>(files.size()));
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    if (mode == show::StatusBar) status(action + "File " + name);
    if (mode == show::Progress && dialog) {
      if (dialog->Terminated()) {
        result = false;
        break;
      }
      dialog->Advance();
      dialog->SetMessage(1, action + "File: " + name);
      dialog->SetMessage(2, counter(i + 1, files.size()));
    }
    std::string targetName = name;
    if (!newExt.empty()) {
      // A name without a dot gets the extension behind a dot of its own, so that several
      // such files never land on one target name.
      std::size_t dot = name.rfind('.');
      // The name is cut at its last dot: with newExt "bak", "a.b.txt" becomes "a.b.bak" and
      // "README" becomes "README.bak".
      targetName = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + newExt;
    }
    if (!FILECOPY(prefix + name, targetDir + targetName)) {
      result = false;
      break;
    }
    if (move && sys::FERASE(prefix + name) != 0) {
      result = false;
      break;
    }
  }
  return finish(dialog, mode, result);
}

std::optional<bool> DELETEFILE(std::string_view mask, int mode, bool allowCancel, std::string_view animation) {
  if (mode == show::Silent || mode == show::StatusBar) return KVERASEFILE(nullptr, mask, mode);
  if (mode != show::Progress) return std::nullopt;
  auto dialog = std::make_shared<kvProgress>(GETAPP());
  if (allowCancel) dialog->EnableCancel(true);
  if (!animation.empty()) dialog->AnimateFile(std::string(animation));
  // The cargo has to be filled before Run, because the worker reads its mask and mode from there.
  dialog->cargo = Value::array({Value(mask), Value(show::Progress)});
  dialog->Create();
  dialog->Run([](kvProgress& d) { KVERASEFILE(&d); });
  // A dialog that ends without a logical Result counts as a failed run.
  return dialog->Result.logicalOr(false);
}

std::optional<bool> COPYFILE(std::string_view source, std::string_view target, int mode, bool allowCancel,
                             std::string_view animation, bool move) {
  // Without a dialog there is nothing to cancel or animate, so allowCancel and animation have no
  // effect in these modes.
  if (mode == show::Silent || mode == show::StatusBar) return KVCOPYFILE(nullptr, source, target, mode, move);
  if (mode != show::Progress) return std::nullopt;
  auto dialog = std::make_shared<kvProgress>(GETAPP());
  if (allowCancel) dialog->EnableCancel(true);
  if (!animation.empty()) dialog->AnimateFile(std::string(animation));
  dialog->Create();
  dialog->cargo = Value::array({Value(source), Value(target), Value(show::Progress), Value(move)});
  dialog->Run([](kvProgress& d) { KVCOPYFILE(&d); });
  return dialog->Result.logicalOr(false);
}

std::optional<bool> MOVEFILE(std::string_view source, std::string_view target, int mode, bool allowCancel,
                             std::string_view animation) {
  return COPYFILE(source, target, mode, allowCancel, animation, true);
}

bool FILECOPY(std::string_view source, std::string_view target) { return sys::copyFile(source, target); }

bool ISDIR(std::string_view pathArg) {
  std::string p = platform::RTRIM(pathArg);
  if (p.empty()) return true;
  // "out/" is looked up as "out", so that the listing finds the directory's own entry.
  if (isSep(p.back())) p.pop_back();
  if (p.empty()) return true;  // the root
  return !sys::listDirectory(p, "D").empty();
}

// Uses a backslash only when the path has backslashes and no "/": "a\b" becomes "a\b\", while
// "a/b" and "name" get "/". An empty path becomes "/", and a path that already ends with either
// separator is unchanged.
std::string SLASHPATH(std::string_view pathArg) {
  std::string p(pathArg);
  if (p.empty() || !isSep(p.back()))
    p += p.find('\\') != std::string::npos && p.find('/') == std::string::npos ? '\\' : '/';
  return p;
}

}  // namespace vexa2
