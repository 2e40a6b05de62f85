#include "app/common/passwords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/common/installdata.h"
#include "platform/core/errorsys.h"
#include "platform/core/memvar.h"
#include "platform/sys/files.h"
#include "platform/sys/checkedio.h"
#include "platform/sys/helperthread.h"
#include "platform/sys/ini.h"
#include "platform/sys/oscause.h"
#include "platform/sys/path.h"
#include "platform/sys/pwhash.h"
#include "platform/text/strings.h"
#include "proclib/syssvc/error_sys.h"

namespace dorvanw {

namespace {

// The workstation's own settings file (private to its user), "" before the start names it.
std::string settingsFile() {
  const auto ini = platform::memvarGet("inifi");
  return ini && ini->isText() ? platform::path::resolve(ini->text()) : std::string();
}

std::string settingsKey(const std::string& file) {
  platform::sys::IniFile ini;
  if (file.empty() || !ini.load(file)) return {};
  return platform::ALLTRIM(ini.value("Users", "PasswordKey"));
}

// Only its owner reads the settings file that keeps the key, as with the mail password.
int keepPrivate(const std::string& file) {
  int fd = -1;
  // Under the name it has on the disk (a new settings file takes the lower-case one).
  if (const int err = platform::sys::io::openExisting(platform::path::resolve(file), O_RDONLY, fd)) return err;
  const int err = platform::sys::io::setMode(fd, 0600);
  ::close(fd);
  return err;
}

}  // namespace

std::string passwordKey() {
  if (std::string key = settingsKey(settingsFile()); !key.empty()) return key;
  return installSettings().passwordKey;
}

void makePasswordKeyIfNone() {
  const std::string file = settingsFile();
  if (file.empty() || !settingsKey(file).empty()) return;
  platform::sys::IniFile ini;
  ini.load(file);
  // A file that is there is made private before the key is in it (a file rewritten keeps
  // its mode); a new one (in the user's own working folder) right after it is made.
  const bool existed = platform::sys::FILE(file);
  int err = existed ? keepPrivate(file) : 0;
  ini.set("Users", "PasswordKey", platform::sys::newPasswordKey());
  // The save's own cause (a full disk, a refused write), not a guessed one.
  int saveCode = 0;
  if (err == 0 && !ini.save()) saveCode = platform::sys::FERROR() != 0 ? platform::sys::FERROR() : platform::osCodeFromErrno(EIO);
  if (err == 0 && saveCode == 0 && !existed) err = keepPrivate(file);
  if (err != 0 || saveCode != 0)
    throw std::runtime_error(kerno::failureForUser(kerno::fileFailure(
        "Az új adatbázis jelszókulcsa nem írható a beállítófájlba", file,
        saveCode != 0 ? saveCode : platform::osCodeFromErrno(err),
        "A program nem indult el; az adatokon nem változott semmi.", "indítsa újra a programot")));
}

std::string hashUserPassword(std::string_view password) {
  return platform::sys::passwordHash(password, passwordKey());
}

std::future<std::string> hashUserPasswordAhead(std::string password) {
  // The settings are read here, on the caller's thread.
  std::string pepper = passwordKey();
  // On a helper whose stack is given back at its end (one the C library keeps for a later
  // thread would keep that thread's block in the memory); the future waits for it, as
  // std::async's does, and where no thread can be made the hash is made at the first ask.
  struct Ahead {
    std::string hash;
    std::exception_ptr failed;
    platform::sys::HelperThread helper;
  };
  auto ahead = std::make_shared<Ahead>();
  auto hash = [password = std::move(password), pepper = std::move(pepper)] {
    return platform::sys::passwordHash(password, pepper);
  };
  try {
    ahead->helper = platform::sys::HelperThread([a = ahead.get(), hash] {
      try {
        a->hash = hash();
      } catch (...) {
        a->failed = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, std::move(hash));
  }
  return std::async(std::launch::deferred, [ahead] {
    ahead->helper.join();
    if (ahead->failed) std::rethrow_exception(ahead->failed);
    return std::move(ahead->hash);
  });
}

bool checkUserPassword(std::string_view stored, std::string_view typed) {
  return platform::sys::passwordVerify(stored, typed, passwordKey());
}

}  // namespace dorvanw
