/*
 * Asks for a folder, starting from the one stored in the INI file that the public variable inifi
 * names, or else from pub_ut, and stores the choice there.
 */
#include "app/bank/bankfolder.h"

#include "classlib/select/dlgselectdir.h"
#include "platform/core/memvar.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"

namespace dorvanw::bank {

using platform::Value;

namespace {

constexpr const char* kSection = "Bank";
constexpr const char* kKey = "LastFolder";

std::string pubText(const char* name) { return platform::memvarGet(name).value_or(Value("")).textOr(); }

}  // namespace

std::string chooseBankFolder(const std::string& title) {
  const std::string ini = pubText("inifi");
  std::string start;
  if (platform::sys::IniFile file; !ini.empty() && file.load(ini)) start = file.value(kSection, kKey);
  if (start.empty() || !platform::sys::isDirectory(start)) start = pubText("pub_ut");
  const std::string folder =
      vexa2::KVSELECTDIRECTORY(Value(), Value(title), Value(start), Value(false), Value(false), Value(false));
  // Cancelling leaves the stored folder as it was.
  if (folder.empty() || ini.empty()) return folder;
  // A settings file that cannot be written costs the memory of the folder, not the choice.
  platform::sys::IniFile file;
  // The object used above ended with its if, so the settings are read in again before one key is
  // changed.
  file.load(ini);
  file.set(kSection, kKey, folder);
  file.save();
  return folder;
}

}  // namespace dorvanw::bank
