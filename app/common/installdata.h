#pragma once
// The installation data delivered with the program (data/): the index catalogue and menu
// table as text, and the installation settings (data/install.ini).

#include <string>

namespace dorvanw {

// The installation data directory, with a trailing "/": $DORVANW_DATA when set, else the
// data/ folder of the source tree the program was built from.
std::string installDataDirectory();

// The installation settings of the user table. Read from install.ini in the installation
// data directory (section [Users]); the values are secrets and are never logged.
struct InstallSettings {
  std::string serviceName;      // ServiceName: the service user's name (user 99)
  std::string servicePassword;  // ServicePassword
  std::string firstPassword;    // FirstPassword: of "Első felhasználó"
  std::string passwordKey;      // PasswordKey: the pepper of every stored password hash
};

// The settings of the installation data directory (read once and kept for the run).
// Throws std::runtime_error naming the file and the key when the file cannot be read or
// a key is missing or empty.
const InstallSettings& installSettings();
// Reads the settings of a given install.ini (for tests and tools); throws as above.
InstallSettings readInstallSettings(const std::string& iniFile);

// The organisation's name of an installation (install.ini [Organisation] Name, trimmed):
// the seller on invoices, lists and letters. Empty when the file or the entry is missing.
std::string readOrganisationName(const std::string& iniFile);
// The same from the installation data directory.
std::string installOrganisationName();

}  // namespace dorvanw
