/*
 * Passes network drive requests to the system calls and hands their result codes back, with 0 as
 * success.
 */
#include "classlib/select/netdrives.h"

#include "platform/sys/winapi.h"

namespace vexa2 {

namespace win = platform::sys::win;

std::uint32_t WNETGETCONNECTIONA(const std::string& localName, std::string& remoteName, long& length) {
  std::string found;
  const std::uint32_t rc = win::WNetGetConnectionA(localName, found);
  if (rc == 0) {
    remoteName = found;
    length = static_cast<long>(found.size());
  }
  return rc;
}

std::uint32_t WNETCONNECTIONDIALOG(std::uintptr_t window, std::uint32_t type) {
  return win::WNetConnectionDialog(window, type);
}

std::uint32_t WNETDISCONNECTDIALOG(std::uintptr_t window, std::uint32_t type) {
  return win::WNetDisconnectDialog(window, type);
}

namespace {
constexpr std::uint32_t kDiskResource = 1;
}

// The argument is not used: the dialog gets window 0 as its owner. Any code other than 0, a
// cancelled dialog included, gives false.
bool KVNETCONNECT(const platform::Value&) { return WNETCONNECTIONDIALOG(0, kDiskResource) == 0; }

bool KVNETDISCONNECT(const platform::Value&) { return WNETDISCONNECTDIALOG(0, kDiskResource) == 0; }

}  // namespace vexa2
