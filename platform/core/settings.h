#pragma once
// The run-wide settings, readable by number and changed with set(n, value), which returns
// the previous value.

#include <string>

#include "platform/core/value.h"

namespace platform {

namespace set {
inline constexpr int Exact = 1;
inline constexpr int Decimals = 3;
inline constexpr int Deleted = 11;
inline constexpr int Softseek = 9;
inline constexpr int Exclusive = 8;
inline constexpr int Console = 17;
inline constexpr int Insert = 29;
inline constexpr int Century = 40;
}  // namespace set

class Settings {
 public:
  Value get(int n) const;
  Value set(int n, Value value);  // returns the previous value

  bool deleted() const;
  bool softseek() const;
  bool exclusive() const;
  bool insert() const;
  int decimals() const;
};

Settings& settings();

}  // namespace platform
