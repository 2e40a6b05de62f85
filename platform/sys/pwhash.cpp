/*
 * Turns a password into a short printable text and checks a password against such a text later.
 * passwordHash draws a salt, has derive stretch the password, and encodes salt and hash behind a
 * "P" and the cost letter. passwordVerify goes the other way: it takes cost and salt out of the
 * stored text, runs the same derive and compares the bytes. The process-wide default cost and the
 * hash counter are atomics, so threads may use them without a lock.
 */
#include "platform/sys/pwhash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <atomic>
#include <stdexcept>

namespace platform::sys {

namespace {

// A character's position is its 6-bit value, for encode and decode alike, so reordering the
// alphabet would make the texts already stored unreadable.
constexpr char kAlphabet[] = "./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kSaltLen = 9;
constexpr std::size_t kHashLen = 12;
constexpr std::size_t kSaltChars = kSaltLen / 3 * 4;
constexpr std::size_t kHashChars = kHashLen / 3 * 4;
static_assert(2 + kSaltChars + kHashChars == kPasswordHashLen);

int alphabetIndex(char c) {
  for (int i = 0; i < 64; ++i) {
    if (kAlphabet[i] == c) return i;
  }
  return -1;
}

// Three bytes to four characters; the lengths used are multiples of three.
std::string encode(const unsigned char* bytes, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i + 2 < n; i += 3) {
    unsigned v = (static_cast<unsigned>(bytes[i]) << 16) | (static_cast<unsigned>(bytes[i + 1]) << 8) | bytes[i + 2];
    for (int k = 3; k >= 0; --k) out += kAlphabet[(v >> (6 * k)) & 63];
  }
  return out;
}

// Reverses encode. The text must have exactly the length that n bytes encode to (12 characters for
// 9 bytes); on false, out may be partly written.
bool decode(std::string_view text, unsigned char* out, std::size_t n) {
  if (text.size() != n / 3 * 4) return false;
  for (std::size_t i = 0, o = 0; i < text.size(); i += 4, o += 3) {
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      int d = alphabetIndex(text[i + static_cast<std::size_t>(k)]);
      if (d < 0) return false;
      v = (v << 6) | static_cast<unsigned>(d);
    }
    out[o] = static_cast<unsigned char>(v >> 16);
    out[o + 1] = static_cast<unsigned char>(v >> 8);
    out[o + 2] = static_cast<unsigned char>(v);
  }
  return true;
}

// Strips blanks only, no tabs, and returns a view into the caller's text.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool derive(std::string_view password, std::string_view pepper, char cost, const unsigned char* salt,
            unsigned char* out) {
  // The pepper keys an HMAC of the password; without one the password goes in as it is.
  std::array<unsigned char, 32> peppered{};
  const char* pw = password.data();
  std::size_t pwLen = password.size();
  if (!pepper.empty()) {
    unsigned int len = 0;
    if (HMAC(EVP_sha256(), pepper.data(), static_cast<int>(pepper.size()),
             reinterpret_cast<const unsigned char*>(password.data()), password.size(), peppered.data(),
             &len) == nullptr) {
      return false;
    }
    // From here the 32-byte HMAC result stands in for the password.
    pw = reinterpret_cast<const char*>(peppered.data());
    pwLen = len;
  }
  // Letter 'A' gives 1000 iterations and each further letter doubles that, 'C' giving 4000. The
  // letter must have been checked by the caller.
  const int iterations = 1000 << (cost - 'A');
  const int ok = PKCS5_PBKDF2_HMAC(pw, static_cast<int>(pwLen), salt, static_cast<int>(kSaltLen), iterations,
                                   EVP_sha256(), static_cast<int>(kHashLen), out);
  // OPENSSL_cleanse is used because a plain memset of a buffer that is not read again may be
  // optimised away.
  OPENSSL_cleanse(peppered.data(), peppered.size());
  return ok == 1;
}

std::atomic<char> g_cost{kPasswordHashCost};
std::atomic<unsigned long long> g_hashesMade{0};
thread_local unsigned long long t_hashesMade = 0;

}  // namespace

unsigned long long passwordHashesMade() { return g_hashesMade.load(std::memory_order_relaxed); }
unsigned long long passwordHashesMadeOnThisThread() { return t_hashesMade; }

std::string newPasswordKey() {
  std::array<unsigned char, 24> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
    throw std::runtime_error("password key: no random bytes");
  std::string key;
  // 256 is a multiple of 64, so masking to six bits keeps each character equally likely.
  for (const unsigned char b : bytes) key += kAlphabet[b & 63];
  return key;
}

char passwordHashCost() { return g_cost.load(std::memory_order_relaxed); }

void setPasswordHashCost(char cost) {
  if (cost < 'A' || cost > 'Z') throw std::invalid_argument("password hash: cost letter must be A..Z");
  g_cost.store(cost, std::memory_order_relaxed);
}

std::string passwordHash(std::string_view password, std::string_view pepper, char cost) {
  if (cost == 0) cost = passwordHashCost();
  if (cost < 'A' || cost > 'Z') throw std::invalid_argument("password hash: cost letter must be A..Z");
  // Only this function counts; the derive run of passwordVerify leaves both counters alone.
  g_hashesMade.fetch_add(1, std::memory_order_relaxed);
  ++t_hashesMade;
  std::array<unsigned char, kSaltLen> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) {
    throw std::runtime_error("password hash: no random bytes");
  }
  std::array<unsigned char, kHashLen> hash{};
  if (!derive(password, pepper, cost, salt.data(), hash.data())) {
    throw std::runtime_error("password hash: PBKDF2 failed");
  }
  std::string out = "P";
  out += cost;
  out += encode(salt.data(), salt.size());
  out += encode(hash.data(), hash.size());
  return out;
}

bool isPasswordHash(std::string_view stored) {
  stored = trimmed(stored);
  if (stored.size() != kPasswordHashLen || stored[0] != 'P' || stored[1] < 'A' || stored[1] > 'Z') return false;
  for (std::size_t i = 2; i < stored.size(); ++i) {
    if (alphabetIndex(stored[i]) < 0) return false;
  }
  return true;
}

bool passwordVerify(std::string_view stored, std::string_view password, std::string_view pepper) {
  stored = trimmed(stored);
  // This check also guarantees that stored[1] is a valid cost letter for derive.
  if (!isPasswordHash(stored)) return false;
  std::array<unsigned char, kSaltLen> salt{};
  std::array<unsigned char, kHashLen> want{};
  if (!decode(stored.substr(2, kSaltChars), salt.data(), salt.size()) ||
      !decode(stored.substr(2 + kSaltChars), want.data(), want.size())) {
    return false;
  }
  std::array<unsigned char, kHashLen> got{};
  // The cost comes from the stored text, not the current default, so hashes made at another cost
  // still verify.
  if (!derive(password, pepper, stored[1], salt.data(), got.data())) return false;
  return CRYPTO_memcmp(got.data(), want.data(), kHashLen) == 0;
}

}  // namespace platform::sys
