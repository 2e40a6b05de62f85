/*
 * Locates the installation's data directory and reads its install.ini for two purposes with
 * opposite rules. The user settings are all or nothing: a failed load, a section fault or one
 * empty value ends in a std::runtime_error worded for the user. The organisation name is optional
 * and falls back to empty text.
 */
#include "app/common/installdata.h"

#include <cstdlib>
#include <stdexcept>

#include "app/common/settingsfile.h"
#include "platform/sys/files.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"

namespace dorvanw {

std::string installDataDirectory() {
  // A variable set to empty text counts as unset. The built-in path is returned as it stands, so
  // it must carry its own trailing slash: callers append "install.ini" directly.
  if (const char* env = std::getenv("DORVANW_DATA"); env != nullptr && *env != '\0') {
    return platform::path::withSlash(env);
  }
  return DORVAN_INSTALL_DATA;
}

namespace {

// The installation's settings file could not be used, told by the one describer: the start
// stops before any table is touched.
[[noreturn]] void unusable(kerno::FileFailure f) {
  f.step = "Az installációs beállítások nem olvashatók";
  f.kind = kerno::FileFailure::Read;
  f.work = "A program nem indult el; az adatokon nem változott semmi.";
  f.again = "indítsa újra a programot";
  throw std::runtime_error(kerno::failureForUser(f));
}

}  // namespace

InstallSettings readInstallSettings(const std::string& iniFile) {
  platform::sys::IniFile ini;
  if (!ini.load(iniFile)) unusable(kerno::fileFailure({}, iniFile, platform::sys::FERROR(), {}, {}));
  // A second [Users] section would silently give other users and another password key.
  if (std::string fault = settingsFileFault(ini, iniFile); !fault.empty()) throw std::runtime_error(fault);
  auto need = [&](const char* key) {
    std::string v = ini.value("Users", key);
    if (v.empty()) {
      // Code 0, because the file itself was read; the cause is given in words instead.
      kerno::FileFailure f = kerno::fileFailure({}, iniFile, 0, {}, {});
      f.cause = std::string("hiányzik belőle a [Users] szakasz ") + key + " beállítása";
      f.todo = "tegye vissza a fájlt a program telepítőkészletéből, majd";
      unusable(f);
    }
    return v;
  };
  InstallSettings s;
  s.serviceName = need("ServiceName");
  s.servicePassword = need("ServicePassword");
  s.firstPassword = need("FirstPassword");
  s.passwordKey = need("PasswordKey");
  return s;
}

std::string readOrganisationName(const std::string& iniFile) {
  platform::sys::IniFile ini;
  if (!ini.load(iniFile)) return {};
  return platform::ALLTRIM(ini.value("Organisation", "Name"));
}

std::string installOrganisationName() { return readOrganisationName(installDataDirectory() + "install.ini"); }

const InstallSettings& installSettings() {
  // Initialised at the first call. If that throws, nothing is kept and the next call reads again;
  // after a success, later changes to the file or to DORVANW_DATA go unnoticed.
  static const InstallSettings s = readInstallSettings(installDataDirectory() + "install.ini");
  return s;
}

}  // namespace dorvanw
