// The program's tests hash the passwords of the users they make at the cheapest cost: the
// stored form and its checks are the same at every cost, and nearly every test makes a data
// directory whose first start hashes the passwords of two users.

#include "platform/sys/pwhash.h"

namespace {

[[maybe_unused]] const bool cheap = [] {
  platform::sys::setPasswordHashCost('A');
  return true;
}();

}  // namespace
