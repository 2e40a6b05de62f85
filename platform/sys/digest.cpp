/*
 * Computes SHA-256 through OpenSSL's EVP interface, either in one call or over pieces fed to a
 * context, with both routes ending in the same hex formatter. An OpenSSL failure in the hashing
 * becomes std::runtime_error.
 */
#include "platform/sys/digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform::sys {

namespace {

std::string hexOf(const unsigned char* out, unsigned int len) {
  static const char* const hex = "0123456789abcdef";
  std::string text;
  text.reserve(2 * len);
  // The high nibble goes first: byte 0x3A gives "3a".
  for (unsigned int i = 0; i < len; ++i) {
    text += hex[out[i] >> 4];
    text += hex[out[i] & 15];
  }
  return text;
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return hexOf(out, len);
}

struct Sha256::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
};

Sha256::Sha256() : context_(new Context) {
  // The destructor does not run for a constructor that throws, so both allocations are released
  // here; EVP_MD_CTX_free accepts null.
  if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
    EVP_MD_CTX_free(context_->md);
    delete context_;
    throw std::runtime_error("SHA-256 failed");
  }
}

Sha256::~Sha256() {
  EVP_MD_CTX_free(context_->md);
  delete context_;
}

void Sha256::add(std::string_view bytes) {
  if (EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1) throw std::runtime_error("SHA-256 failed");
}

// Finalises the context, so call it once, after the last add().
std::string Sha256::hex() {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(context_->md, out, &len) != 1) throw std::runtime_error("SHA-256 failed");
  return hexOf(out, len);
}

}  // namespace platform::sys
