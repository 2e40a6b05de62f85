#include "classlib/sysutil/registry.h"

#include <cstdio>

#include "platform/sys/registry.h"
#include "platform/sys/winapi.h"
#include "platform/text/strings.h"
#include "platform/time/dates.h"

namespace vexa2 {

using platform::Value;
namespace reg = platform::sys::reg;
namespace win = platform::sys::win;

namespace {
constexpr long kNoMoreItems = 259;
constexpr long kMoreData = 234;

reg::HKEY regKey(long k) { return static_cast<reg::HKEY>(static_cast<std::uint32_t>(k)); }

// The store hands every text type back with one NUL more than it keeps, and keeps a
// multi-string with its own NULs: drop that one, so a list reads back with the length it
// was written with.
void trimStoreNul(std::uint32_t type, std::string& data) {
  if (type == 7 && !data.empty() && data.back() == '\0') data.pop_back();
}

bool emptyKey(const Value& k) {
  return k.isNil() || (k.isText() && platform::ALLTRIM(k.text()).empty()) || (k.isNumber() && k.num() == 0) ||
         (k.isLogical() && !k.logical());
}
}  // namespace

long REGOPENKEYEXA(long key, std::string_view subKey, long options, long access, long* result) {
  reg::HKEY h = 0;
  long st = reg::RegOpenKeyExA(regKey(key), subKey, static_cast<std::uint32_t>(options),
                               static_cast<std::uint32_t>(access), h);
  if (result) *result = st == 0 ? static_cast<long>(h) : 0;
  return st;
}

long REGQUERYVALUEEXA(long key, std::string_view valueName, long, long* type, std::string* data, long* dataLen) {
  std::uint32_t t = 0;
  std::string bytes;
  long st = reg::RegQueryValueExA(regKey(key), valueName, &t, &bytes, nullptr);
  if (st != 0) return st;
  trimStoreNul(t, bytes);
  if (type) *type = static_cast<long>(t);
  long needed = static_cast<long>(bytes.size());
  long capacity = dataLen ? *dataLen : 0;
  if (dataLen) *dataLen = needed;
  if (!data || capacity < needed) return data ? kMoreData : 0;
  // The data go into the caller's buffer, which keeps its length.
  if (data->size() < bytes.size()) data->resize(bytes.size());
  data->replace(0, bytes.size(), bytes);
  return 0;
}

long REGCLOSEKEY(long key) { return reg::RegCloseKey(regKey(key)); }

long REGCREATEKEYEXA(long key, std::string_view subKey, long, std::string_view, long, long, long, long* result,
                     long* disposition) {
  reg::HKEY h = 0;
  std::uint32_t disp = 0;
  long st = reg::RegCreateKeyExA(regKey(key), subKey, h, &disp);
  if (result) *result = st == 0 ? static_cast<long>(h) : 0;
  if (disposition) *disposition = static_cast<long>(disp);
  return st;
}

long REGSETVALUEEXA(long key, std::string_view valueName, long, long type, std::string_view data, long dataLen) {
  // dataLen bytes from the value's first character: one more than the text is its
  // final NUL.
  std::string bytes(data.substr(0, dataLen < 0 ? 0 : static_cast<std::size_t>(dataLen)));
  if (dataLen > 0 && bytes.size() < static_cast<std::size_t>(dataLen)) bytes.resize(static_cast<std::size_t>(dataLen), '\0');
  return reg::RegSetValueExA(regKey(key), valueName, static_cast<std::uint32_t>(type), bytes);
}

long REGDELETEVALUEA(long key, std::string_view valueName) { return reg::RegDeleteValueA(regKey(key), valueName); }
long REGDELETEKEYA(long key, std::string_view subKey) { return reg::RegDeleteKeyA(regKey(key), subKey); }

long REGQUERYINFOKEYA(long key, RegKeyInfo& info) {
  reg::KeyInfo k;
  long st = reg::RegQueryInfoKeyA(regKey(key), k);
  info = RegKeyInfo{};
  if (st != 0) return st;
  info.subKeys = k.subKeys;
  info.subKeyLenMax = k.maxSubKeyLen;
  info.values = k.values;
  info.valueNameLenMax = k.maxValueNameLen;
  info.valueLenMax = k.maxValueLen;
  info.lastWriteTime = reg::dwordBytes(static_cast<std::uint32_t>(k.lastWriteTime & 0xFFFFFFFFu)) +
                       reg::dwordBytes(static_cast<std::uint32_t>(k.lastWriteTime >> 32));
  return 0;
}

long REGENUMVALUEA(long key, long index, std::string* valueName, long* valueNameLen, long, long* type,
                   std::string* data, long* dataLen) {
  std::string name, bytes;
  std::uint32_t t = 0;
  long st = reg::RegEnumValueA(regKey(key), static_cast<std::uint32_t>(index), name, &t, &bytes);
  if (st != 0) return st;
  trimStoreNul(t, bytes);
  // The caller's capacities: the name with its NUL, the data.
  if ((valueNameLen && static_cast<long>(name.size()) + 1 > *valueNameLen) ||
      (dataLen && static_cast<long>(bytes.size()) > *dataLen))
    return kMoreData;
  if (valueName) *valueName = name;
  if (valueNameLen) *valueNameLen = static_cast<long>(name.size());
  if (type) *type = static_cast<long>(t);
  if (data) *data = bytes;
  if (dataLen) *dataLen = static_cast<long>(bytes.size());
  return 0;
}

long REGENUMKEYA(long key, long index, std::string* name, long nameSize) {
  std::string n;
  long st = reg::RegEnumKeyA(regKey(key), static_cast<std::uint32_t>(index), n);
  if (st != 0) return st;
  if (static_cast<long>(n.size()) + 1 > nameSize) return kMoreData;
  if (name) *name = n;
  return 0;
}

long FILETIMETOSYSTEMTIME(std::string_view fileTime, std::string& systemTime) {
  std::uint64_t ft = reg::dwordOf(fileTime.substr(0, 4));
  if (fileTime.size() >= 8) ft |= static_cast<std::uint64_t>(reg::dwordOf(fileTime.substr(4, 4))) << 32;
  win::SYSTEMTIME s;
  if (!win::FileTimeToSystemTime(ft, s)) return 0;
  systemTime.clear();
  for (std::uint16_t w : {s.wYear, s.wMonth, s.wDayOfWeek, s.wDay, s.wHour, s.wMinute, s.wSecond, s.wMilliseconds}) {
    systemTime.push_back(static_cast<char>(w & 0xFF));
    systemTime.push_back(static_cast<char>(w >> 8));
  }
  return 1;
}

long EXPANDENVIRONMENTSTRINGSA(std::string_view source, std::string& target, long targetSize) {
  std::string expanded = win::ExpandEnvironmentStringsA(source);
  long needed = static_cast<long>(expanded.size()) + 1;
  if (needed <= targetSize) target = expanded;
  return needed;
}

// ---- kvRegistry -------------------------------------------------------------------------

const platform::ClassInfo& kvRegistry::staticClassInfo() {
  static const platform::ClassInfo& info =
      platform::ClassDef("kvRegistry").factory([] { return std::make_shared<kvRegistry>(); }).done();
  return info;
}

const platform::ClassInfo& KVREGISTRY() { return kvRegistry::staticClassInfo(); }

kvRegistry& kvRegistry::Init(std::optional<long> rootKey) {
  hRootKey = rootKey;
  hSubKey = 0;
  nStatus = 0;
  return *this;
}

long kvRegistry::OpenKey(const Value& subKey, std::optional<long> access, long* handle, bool setSubKey) {
  long h = 0;
  if (handle) *handle = 0;
  // Without a root key nothing can be opened by name.
  nStatus = hRootKey ? REGOPENKEYEXA(*hRootKey, subKey.textOr(), 0, access.value_or(kDefaultAccess), &h)
                     : 6;
  if (handle) *handle = h;
  if (nStatus == 0 && setSubKey) {
    if (hSubKey != 0) REGCLOSEKEY(hSubKey);
    hSubKey = h;
  }
  return nStatus;
}

long kvRegistry::CreateKey(const Value& subKey, std::string_view cls, long options, long access, long security,
                           long* handle, long* disposition, bool setSubKey) {
  long h = 0, d = 0;
  if (handle) *handle = 0;
  if (disposition) *disposition = 0;
  nStatus = hRootKey ? REGCREATEKEYEXA(*hRootKey, subKey.textOr(), 0, cls, options, access, security, &h, &d) : 6;
  if (handle) *handle = h;
  if (disposition) *disposition = d;
  if (nStatus == 0 && setSubKey) {
    if (hSubKey != 0) REGCLOSEKEY(hSubKey);
    hSubKey = h;
  }
  return nStatus;
}

long kvRegistry::QueryValue(std::optional<long> handle, std::string_view valueName, long* type, std::string* data,
                            long* dataLen) {
  nStatus = REGQUERYVALUEEXA(handle.value_or(hSubKey), valueName, 0, type, data, dataLen);
  return nStatus;
}

long kvRegistry::DeleteValue(const Value& key, std::string_view valueName) {
  long h = hSubKey;
  bool opened = false;
  if (!emptyKey(key)) {
    if (key.isText()) {
      long own = 0;
      if (OpenKey(key, std::nullopt, &own, false) != 0) return nStatus;
      h = own;
      opened = true;
    } else if (key.isNumber()) {
      h = static_cast<long>(key.num());
    }
  }
  nStatus = REGDELETEVALUEA(h, valueName);
  if (opened) REGCLOSEKEY(h);
  return nStatus;
}

long kvRegistry::DeleteKey(std::string_view subKey) {
  nStatus = hRootKey ? REGDELETEKEYA(*hRootKey, subKey) : 6;
  return nStatus;
}

long kvRegistry::CloseKey(std::optional<long> handle) {
  if (handle) {
    nStatus = REGCLOSEKEY(*handle);
    return nStatus;
  }
  // No current sub key: closing handle 0 reports the invalid handle.
  nStatus = hSubKey == 0 ? 6 : REGCLOSEKEY(hSubKey);
  hSubKey = 0;
  return nStatus;
}

long kvRegistry::QueryInfokey(std::optional<long> handle, RegKeyInfo* info, RegLastWrite* lastWrite) {
  RegKeyInfo k;
  if (lastWrite) *lastWrite = RegLastWrite{};
  nStatus = REGQUERYINFOKEYA(handle.value_or(hSubKey), k);
  if (info) *info = nStatus == 0 ? k : RegKeyInfo{};
  if (nStatus == 0 && lastWrite) {
    std::string st;
    if (FILETIMETOSYSTEMTIME(k.lastWriteTime, st)) {
      auto word = [&](int i) {
        return static_cast<int>(static_cast<unsigned char>(st[2 * i])) |
               static_cast<int>(static_cast<unsigned char>(st[2 * i + 1])) << 8;
      };
      char date[16], time[32];
      std::snprintf(date, sizeof date, "%04d%02d%02d", word(0), word(1), word(3));
      std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03d", word(4), word(5), word(6), word(7));
      lastWrite->date = platform::STOD(date);
      lastWrite->time = time;
    }
  }
  return nStatus;
}

long kvRegistry::SetValue(const Value& key, std::string_view valueName, std::optional<long> type, const Value& value,
                          std::optional<long> len) {
  long t = type.value_or(1);
  Value v = value;
  if (t == 4 || t == 5) {
    if (!len) len = 4;
  } else if (t == 7) {
    if (v.isArray()) {
      std::string stored;
      for (const Value& el : v.items()) {
        stored += el.textOr();
        stored.push_back('\0');
      }
      stored.push_back('\0');
      v = Value(stored);
    }
    if (!len) len = static_cast<long>(v.textOr().size()) + 1;
  } else if (t == 1 || t == 2) {
    if (!len) len = static_cast<long>(v.textOr().size()) + 1;
  } else if (!len) {
    len = static_cast<long>(v.textOr().size());
  }
  return SetValueEx(key, valueName, t, v, len);
}

long kvRegistry::SetValueEx(const Value& key, std::string_view valueName, std::optional<long> type,
                            const Value& value, std::optional<long> len) {
  long t = type.value_or(1);
  if (value.isText() && !len) len = static_cast<long>(value.text().size()) + 1;
  std::string data =
      value.isNumber() ? reg::dwordBytes(static_cast<std::uint32_t>(static_cast<std::int64_t>(value.num())))
                       : value.textOr();
  long n = len.value_or(static_cast<long>(data.size()));
  if (emptyKey(key)) {
    nStatus = REGSETVALUEEXA(hSubKey, valueName, 0, t, data, n);
  } else if (key.isNumber()) {
    nStatus = REGSETVALUEEXA(static_cast<long>(key.num()), valueName, 0, t, data, n);
  } else if (key.isText()) {
    if (OpenKey(key, kDefaultAccess) == 0) {
      long st = REGSETVALUEEXA(hSubKey, valueName, 0, t, data, n);
      CloseKey();
      nStatus = st;
    }
  }
  return nStatus;
}

Value kvRegistry::GetValueEx(std::string_view subKey, std::string_view valueName, long* type, long* len) {
  long n = 0;
  if (len) *len = 0;
  long h = 0;
  if (OpenKey(Value(subKey), 1, &h, false) != 0) return Value(0);
  long t = 0;
  std::string buffer;
  QueryValue(h, valueName, &t, &buffer, &n);
  if (type) *type = t;
  std::string result;
  if (n > 0) {
    nStatus = 0;
    buffer.assign(static_cast<std::size_t>(n), ' ');
    long t2 = 0;
    QueryValue(h, valueName, &t2, &buffer, &n);
    result = (t == 7 || t == 1 || t == 2) ? buffer.substr(0, n > 0 ? static_cast<std::size_t>(n - 1) : 0) : buffer;
  }
  long st = nStatus;
  REGCLOSEKEY(h);
  nStatus = st;
  if (len) *len = n;
  return Value(result);
}

Value kvRegistry::GetValue(std::string_view subKey, std::string_view valueName, bool expand, long* type) {
  long t = 0, n = 0;
  Value result = GetValueEx(subKey, valueName, &t, &n);
  if (type) *type = t;
  if (nStatus == 0) result = ConvertReg2X(t, result.textOr(), n, expand);
  return result;
}

Value kvRegistry::ConvertReg2X(long type, std::string value, long len, bool expand) {
  if (len >= 0 && static_cast<std::size_t>(len) < value.size()) value.resize(static_cast<std::size_t>(len));
  if (type == 4 || type == 5) return Value(static_cast<double>(reg::dwordOf(value)));
  if (type == 7) {
    Value out = Value::array();
    std::string item;
    for (long i = 0; i + 2 < len && static_cast<std::size_t>(i) < value.size(); ++i) {
      if (value[static_cast<std::size_t>(i)] == '\0') {
        out.items().push_back(Value(item));
        item.clear();
      } else {
        item.push_back(value[static_cast<std::size_t>(i)]);
      }
    }
    return out;
  }
  if (type == 2 && expand) {
    std::string target;
    long n = EXPANDENVIRONMENTSTRINGSA(value, target, 10000);
    // A text longer than the buffer is given unexpanded rather than cut.
    return Value(n == 0 ? std::string() : n > 10000 ? value : target);
  }
  return Value(value);
}

long kvRegistry::GetAllValues(std::optional<long> handle, Value* values, bool expand) {
  long h = handle.value_or(hSubKey);
  Value out = Value::array();
  long st = 0;
  int failures = 0;
  for (long index = 0;; ++index) {
    std::string name, data;
    long nameLen = 1000, dataLen = 1000, type = 0;
    st = REGENUMVALUEA(h, index, &name, &nameLen, 0, &type, &data, &dataLen);
    if (st == kNoMoreItems) break;
    if (st != 0) {
      // A value too long for the buffers is left out; a failure that repeats for every
      // index (a bad handle) ends the run and is reported.
      if (st != kMoreData || ++failures > 10000) break;
      continue;
    }
    if ((type == 1 || type == 2 || type == 7) && !data.empty()) data.pop_back();
    out.items().push_back(
        Value::array({Value(name), Value(type), ConvertReg2X(type, data, static_cast<long>(data.size()) + 1, expand)}));
  }
  if (st == kNoMoreItems) st = 0;
  nStatus = st;
  if (values) *values = out;
  return nStatus;
}

long kvRegistry::GetAllKeys(std::optional<long> handle, Value* keys) {
  long h = handle.value_or(hSubKey);
  Value out = Value::array();
  long st = 0;
  for (long index = 0; st == 0; ++index) {
    std::string name;
    st = REGENUMKEYA(h, index, &name, 1000);
    if (st == 0) out.items().push_back(Value::array({Value(name)}));
  }
  if (st == kNoMoreItems) st = 0;
  nStatus = st;
  if (keys) *keys = out;
  return nStatus;
}

}  // namespace vexa2
