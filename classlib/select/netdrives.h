#pragma once
// Network drives of the folder dialog. Connections are made by the system, not by the
// program: the connect and disconnect dialogs do not exist here, so KVNETCONNECT and
// KVNETDISCONNECT answer false without showing anything, and the folder dialog keeps their
// buttons hidden. The remote name of a network drive is what the drive's mount names.

#include <cstdint>
#include <string>

#include "platform/core/value.h"

namespace vexa2 {

// The remote name of a network drive ("X:"): 0 and the name (also its length) written back;
// another code and both left as they were for a drive that is no network drive.
std::uint32_t WNETGETCONNECTIONA(const std::string& localName, std::string& remoteName, long& length);
// The system's connect and disconnect dialogs: never available, so never 0.
std::uint32_t WNETCONNECTIONDIALOG(std::uintptr_t window, std::uint32_t type);
std::uint32_t WNETDISCONNECTDIALOG(std::uintptr_t window, std::uint32_t type);

// Whether a network drive was connected (disconnected) through the system's dialog over the
// owner (default the application window); here always false.
bool KVNETCONNECT(const platform::Value& owner = {});
bool KVNETDISCONNECT(const platform::Value& owner = {});

}  // namespace vexa2
