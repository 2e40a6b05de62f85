#pragma once
// The stored form of the users' passwords (field JELSZO of the user table): a salted,
// slow hash made with the installation's password key as pepper, 30 printable
// characters without blanks. A password is checked by hashing what was typed with the
// stored salt; the stored form cannot be turned back into the password.

#include <future>
#include <string>
#include <string_view>

namespace dorvanw {

// The installation's password key: the one the first start made and keeps in the
// workstation's settings file ([Users] PasswordKey, the file private to its user); the
// install settings' key where the settings file holds none (an installation made before
// the program made keys of its own keeps the key its hashes were made with).
std::string passwordKey();
// The first start, before the first users' passwords are hashed: a settings file without a
// key gets a fresh one and is made private (0600). Throws std::runtime_error (in Hungarian,
// naming the file) when it cannot be written.
void makePasswordKeyIfNone();

// The stored form of a password under the installation's password key.
std::string hashUserPassword(std::string_view password);
// The same, made on a thread of its own (where one can be had, else when asked for), for a
// task that has other work meanwhile: each hash is slow on purpose.
std::future<std::string> hashUserPasswordAhead(std::string password);
// Whether the typed password matches the stored form (a padded field value is accepted).
bool checkUserPassword(std::string_view stored, std::string_view typed);

}  // namespace dorvanw
