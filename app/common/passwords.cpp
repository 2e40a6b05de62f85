#include "app/common/passwords.h"

#include "app/common/installdata.h"
#include "platform/sys/pwhash.h"

namespace dorvanw {

std::string hashUserPassword(std::string_view password) {
  return platform::sys::passwordHash(password, installSettings().passwordKey);
}

std::future<std::string> hashUserPasswordAhead(std::string password) {
  // The settings are read here, on the caller's thread.
  std::string pepper = installSettings().passwordKey;
  return std::async(std::launch::async | std::launch::deferred,
                    [password = std::move(password), pepper = std::move(pepper)] {
                      return platform::sys::passwordHash(password, pepper);
                    });
}

bool checkUserPassword(std::string_view stored, std::string_view typed) {
  return platform::sys::passwordVerify(stored, typed, installSettings().passwordKey);
}

}  // namespace dorvanw
