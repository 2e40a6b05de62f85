#include "app/common/passwords.h"

#include "app/common/installdata.h"
#include "platform/sys/pwhash.h"

namespace dorvanw {

std::string hashUserPassword(std::string_view password) {
  return platform::sys::passwordHash(password, installSettings().passwordKey);
}

bool checkUserPassword(std::string_view stored, std::string_view typed) {
  return platform::sys::passwordVerify(stored, typed, installSettings().passwordKey);
}

}  // namespace dorvanw
