#pragma once
// The run-wide settings, readable by number and changed with set(n, value), which returns
// the previous value.

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform {

namespace set {
inline constexpr int Exact = 1;
inline constexpr int Decimals = 3;
inline constexpr int Deleted = 11;
inline constexpr int Softseek = 9;
inline constexpr int Default = 7;  // the directory of files named without one ("" = current)
inline constexpr int Exclusive = 8;
inline constexpr int Console = 17;
inline constexpr int Insert = 29;
inline constexpr int Bell = 26;
inline constexpr int Confirm = 27;
inline constexpr int Scoreboard = 32;
inline constexpr int Wrap = 35;
inline constexpr int Century = 40;
inline constexpr int Charset = 43;  // 1 = the OEM code page (CP852); stored only
}  // namespace set

// The number of a setting by its name ("DELETED" -> 11), case-insensitive; 0 when unknown.
int settingNumber(std::string_view name);

class Settings {
 public:
  Value get(int n) const;
  Value set(int n, Value value);  // returns the previous value
  // By name ("DELETED", "SOFTSEEK", ...); an unknown name reads NIL and sets nothing.
  Value get(std::string_view name) const;
  Value set(std::string_view name, Value value);

  bool deleted() const;
  bool century() const;
  bool softseek() const;
  bool exclusive() const;
  bool insert() const;
  int decimals() const;
};

Settings& settings();

}  // namespace platform
