#pragma once
// The registry stand-in: an INI-backed store (registry.ini in the user's configuration
// folder) with the registry functions' calls and status codes. A key is a section named
// by its full path ("HKEY_CURRENT_USER\Software\Vendor"); values are stored as
// "name=type:hex bytes" ("@" is the default value). Access masks are accepted as given:
// the store belongs to the user, so there is nothing to refuse.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::sys::reg {

using HKEY = std::uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;

inline constexpr long ERROR_SUCCESS = 0;
inline constexpr long ERROR_FILE_NOT_FOUND = 2;
inline constexpr long ERROR_ACCESS_DENIED = 5;
inline constexpr long ERROR_INVALID_HANDLE = 6;
inline constexpr long ERROR_INVALID_PARAMETER = 87;
inline constexpr long ERROR_MORE_DATA = 234;
inline constexpr long ERROR_NO_MORE_ITEMS = 259;
inline constexpr long ERROR_WRITE_FAULT = 29;

inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;

// The store's file (default: userConfigDirectory() + "registry.ini").
void setStoreFile(const std::string& file);
std::string storeFile();

long RegOpenKeyExA(HKEY key, std::string_view subKey, std::uint32_t options, std::uint32_t access, HKEY& result);
// disposition: 1 created, 2 opened an existing key.
long RegCreateKeyExA(HKEY key, std::string_view subKey, HKEY& result, std::uint32_t* disposition = nullptr);
long RegCloseKey(HKEY key);
// Text types (1, 2, 7) come back with one NUL added to what was stored. With data null
// only type and size are given; a size smaller than the value gives 234 and the size
// needed. *size is the capacity on entry (ignored when null: the whole value is given).
long RegQueryValueExA(HKEY key, std::string_view name, std::uint32_t* type, std::string* data, std::uint32_t* size);
// Text types 1 and 2 are stored without trailing NULs; other types byte for byte.
long RegSetValueExA(HKEY key, std::string_view name, std::uint32_t type, std::string_view data);
long RegDeleteValueA(HKEY key, std::string_view name);
// Refused (5) while the key has subkeys.
long RegDeleteKeyA(HKEY key, std::string_view subKey);

struct KeyInfo {
  std::uint32_t subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueNameLen = 0, maxValueLen = 0;
  std::uint64_t lastWriteTime = 0;  // FILETIME: the store file's modification time
};
long RegQueryInfoKeyA(HKEY key, KeyInfo& info);
long RegEnumValueA(HKEY key, std::uint32_t index, std::string& name, std::uint32_t* type = nullptr,
                   std::string* data = nullptr);
long RegEnumKeyA(HKEY key, std::uint32_t index, std::string& name);

// Little-endian DWORD helpers for REG_DWORD data.
std::string dwordBytes(std::uint32_t v);
std::uint32_t dwordOf(std::string_view bytes);

}  // namespace platform::sys::reg
