#pragma once
// Stored password hashes: PBKDF2-HMAC-SHA256 with a random salt and an optional pepper
// (a secret of the installation that is not stored beside the hash). The stored form is
// short, printable ASCII, without blanks, so that it fits a 30-character text field:
//
//   "P" cost salt hash     cost one letter A..Z (iterations = 1000 << (letter - 'A')),
//                          salt 9 bytes and hash 12 bytes in the crypt alphabet
//                          ("./0-9A-Za-z"), 12 and 16 characters: 30 characters in all.
//
// The pepper is applied as HMAC-SHA256(pepper, password), which becomes PBKDF2's password.

#include <string>
#include <string_view>

namespace platform::sys {

inline constexpr std::size_t kPasswordHashLen = 30;
// The default cost letter: 1000 << 7 = 128000 iterations.
inline constexpr char kPasswordHashCost = 'H';

// The cost letter of the stored forms made where the caller names none: kPasswordHashCost,
// unless a test run has set a cheaper one for the users it makes (the stored form and its
// checks are the same at every cost). Throws std::invalid_argument outside A..Z.
char passwordHashCost();
void setPasswordHashCost(char cost);

// A new stored form for the password (a fresh random salt on every call), at the cost
// letter given or, with none (0), at passwordHashCost(). Throws std::runtime_error when the
// system cannot give random bytes or the hash fails, and std::invalid_argument for a cost
// letter outside A..Z.
std::string passwordHash(std::string_view password, std::string_view pepper = {}, char cost = 0);

// A fresh password key (pepper) of an installation: 24 random characters of the crypt
// alphabet (144 bits). Throws std::runtime_error when the system gives no random bytes.
std::string newPasswordKey();

// The stored forms this process has made so far, and those of them made on the calling
// thread: a task that has its hashes made beside its other work makes none on its own.
unsigned long long passwordHashesMade();
unsigned long long passwordHashesMadeOnThisThread();

// True when stored is a well-formed stored form (surrounding blanks ignored, as a padded
// table field holds it) made from this password and pepper; compared in constant time.
bool passwordVerify(std::string_view stored, std::string_view password, std::string_view pepper = {});

// True when the text has the stored form's shape (no hashing done).
bool isPasswordHash(std::string_view stored);

}  // namespace platform::sys
