#include "app/common/installdata.h"

#include <cstdlib>
#include <stdexcept>

#include "app/common/settingsfile.h"
#include "platform/sys/ini.h"
#include "platform/sys/path.h"
#include "platform/text/strings.h"

namespace dorvanw {

std::string installDataDirectory() {
  if (const char* env = std::getenv("DORVANW_DATA"); env != nullptr && *env != '\0') {
    return platform::path::withSlash(env);
  }
  return DORVAN_INSTALL_DATA;
}

InstallSettings readInstallSettings(const std::string& iniFile) {
  platform::sys::IniFile ini;
  if (!ini.load(iniFile)) throw std::runtime_error("Az installációs beállítások nem olvashatók: " + iniFile);
  // A second [Users] section would silently give other users and another password key.
  if (std::string fault = settingsFileFault(ini, iniFile); !fault.empty()) throw std::runtime_error(fault);
  auto need = [&](const char* key) {
    std::string v = ini.value("Users", key);
    if (v.empty()) {
      throw std::runtime_error("Hiányzó installációs beállítás: " + iniFile + " [Users] " + key);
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
  static const InstallSettings s = readInstallSettings(installDataDirectory() + "install.ini");
  return s;
}

}  // namespace dorvanw
