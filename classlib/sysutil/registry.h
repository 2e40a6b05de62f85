#pragma once
// Registry access: kvRegistry, bound to one root key, opens, creates, enumerates and
// deletes keys below it and reads, writes and deletes their values, converting the data
// by type (1 text, 2 text with %VARIABLE% references, 3 bytes, 4 and 5 32-bit numbers,
// 7 list of texts). Every call yields the Windows status code (0 success), which the object
// keeps. The registry here is the platform's INI-backed store of the user.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/time/date.h"

namespace vexa2 {

// ---- The registry functions, with their Windows arguments and status results ----------
long REGOPENKEYEXA(long key, std::string_view subKey, long options, long access, long* result);
long REGQUERYVALUEEXA(long key, std::string_view valueName, long reserved, long* type, std::string* data,
                      long* dataLen);
long REGCLOSEKEY(long key);
long REGCREATEKEYEXA(long key, std::string_view subKey, long reserved, std::string_view cls, long options,
                     long access, long security, long* result, long* disposition);
long REGSETVALUEEXA(long key, std::string_view valueName, long reserved, long type, std::string_view data,
                    long dataLen);
long REGDELETEVALUEA(long key, std::string_view valueName);
long REGDELETEKEYA(long key, std::string_view subKey);
struct RegKeyInfo {
  std::string cls;
  long classLen = 0, subKeys = 0, subKeyLenMax = 0, classLenMax = 0, values = 0, valueNameLenMax = 0,
       valueLenMax = 0, securityLen = 0;
  std::string lastWriteTime;  // FILETIME, 8 bytes
};
long REGQUERYINFOKEYA(long key, RegKeyInfo& info);
long REGENUMVALUEA(long key, long index, std::string* valueName, long* valueNameLen, long reserved, long* type,
                   std::string* data, long* dataLen);
long REGENUMKEYA(long key, long index, std::string* name, long nameSize);
// FILETIME (8 bytes) to SYSTEMTIME (16 bytes: year, month, day of week, day, hour, minute,
// second, milliseconds as 16-bit words); non-zero on success.
long FILETIMETOSYSTEMTIME(std::string_view fileTime, std::string& systemTime);
// The text with its %VARIABLE% references expanded into target (at most targetSize
// characters); the characters needed, the final NUL included.
long EXPANDENVIRONMENTSTRINGSA(std::string_view source, std::string& target, long targetSize);

// The predefined root keys.
namespace hkey {
inline constexpr long ClassesRoot = 0x80000000L;
inline constexpr long CurrentUser = 0x80000001L;
inline constexpr long LocalMachine = 0x80000002L;
inline constexpr long Users = 0x80000003L;
}  // namespace hkey

struct RegLastWrite {
  platform::Date date;
  std::string time;  // "hh:mm:ss.ms" (UTC)
};

class kvRegistry : virtual public platform::Object {
  PLATFORM_CLASS();

 public:
  static constexpr long kDefaultAccess = 0x2003F;

  kvRegistry() = default;
  kvRegistry& Init(std::optional<long> rootKey);

  // A key argument is "empty" when NIL, blank text, 0 or false.
  long OpenKey(const platform::Value& subKey, std::optional<long> access = std::nullopt, long* handle = nullptr,
               bool setSubKey = true);
  long CreateKey(const platform::Value& subKey, std::string_view cls = {}, long options = 0,
                 long access = kDefaultAccess, long security = 0, long* handle = nullptr,
                 long* disposition = nullptr, bool setSubKey = true);
  long QueryValue(std::optional<long> handle, std::string_view valueName, long* type, std::string* data,
                  long* dataLen);
  long DeleteValue(const platform::Value& key, std::string_view valueName);
  long DeleteKey(std::string_view subKey);
  long CloseKey(std::optional<long> handle = std::nullopt);
  long QueryInfokey(std::optional<long> handle, RegKeyInfo* info = nullptr, RegLastWrite* lastWrite = nullptr);
  long SetValue(const platform::Value& key, std::string_view valueName, std::optional<long> type,
                const platform::Value& value, std::optional<long> len = std::nullopt);
  platform::Value GetValue(std::string_view subKey, std::string_view valueName, bool expand = true,
                           long* type = nullptr);
  int Status() const override { return static_cast<int>(nStatus); }
  platform::Value GetValueEx(std::string_view subKey, std::string_view valueName, long* type = nullptr,
                             long* len = nullptr);
  long SetValueEx(const platform::Value& key, std::string_view valueName, std::optional<long> type,
                  const platform::Value& value, std::optional<long> len = std::nullopt);
  // Entries {name, type, data}.
  long GetAllValues(std::optional<long> handle, platform::Value* values, bool expand = true);
  // Entries {name}.
  long GetAllKeys(std::optional<long> handle, platform::Value* keys);
  long SubKeyHandle() const { return hSubKey; }

 protected:
  platform::Value ConvertReg2X(long type, std::string value, long len, bool expand);

  std::optional<long> hRootKey;
  long hSubKey = 0;
  long nStatus = 0;
};

// The class of kvRegistry.
const platform::ClassInfo& KVREGISTRY();

}  // namespace vexa2
