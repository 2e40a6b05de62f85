#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dorvanw {

// The one hash of a record's bytes: what the journal's lines carry of a record (and of
// records appended at once), and what the take-over holds of a payer. Four lanes of eight
// bytes a step, so that four multiplications run at once, then the last words in one lane,
// the last bytes as a word of their own (their count in its top byte), the length in the
// first lane from the start. A key starts every lane elsewhere: the journal's hashes have
// none (0), the payer hash a secret of the process, so that no crafted payer can be made to
// hash as one of ours.
//
// Given in pieces (add) whose lengths sum to the length told at the start, it is the hash of
// their bytes one after the other: a record's stretches are hashed where they lie. Where the
// length is known only at the end (records appended at once), 0 is told and the length goes
// in after the last piece (AppendsHash).
class RecordHash {
 public:
  explicit RecordHash(std::size_t length, std::uint64_t key = 0)
      : lane_{kLane0 ^ length ^ key, kLane1 ^ (key * kKeyMul), kLane2 ^ (key >> 17), kLane3 ^ (key << 23)} {}

  void add(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    if (held_ > 0) {
      const std::size_t part = n < sizeof block_ - held_ ? n : sizeof block_ - held_;
      std::memcpy(block_ + held_, p, part);
      held_ += part;
      p += part;
      n -= part;
      if (held_ < sizeof block_) return;
      mixBlock(block_);
      held_ = 0;
    }
    // The lanes in registers for the walk (the bytes may alias them, as bytes may anything).
    std::uint64_t a = lane_[0], b = lane_[1], c = lane_[2], d = lane_[3];
    for (; n >= 32; p += 32, n -= 32) {
      a = mix(a, wordAt(p));
      b = mix(b, wordAt(p + 8));
      c = mix(c, wordAt(p + 16));
      d = mix(d, wordAt(p + 24));
    }
    lane_[0] = a;
    lane_[1] = b;
    lane_[2] = c;
    lane_[3] = d;
    std::memcpy(block_, p, n);
    held_ = n;
  }

  std::uint64_t value() const { return finish(lane_[0], lane_[1], lane_[2], lane_[3], block_, held_); }

  // The hash of bytes given at once.
  static std::uint64_t of(std::string_view bytes, std::uint64_t key = 0) {
    // The lanes in registers for the whole walk.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::uint64_t a = kLane0 ^ n ^ key, b = kLane1 ^ (key * kKeyMul), c = kLane2 ^ (key >> 17), d = kLane3 ^ (key << 23);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
      a = mix(a, wordAt(p + i));
      b = mix(b, wordAt(p + i + 8));
      c = mix(c, wordAt(p + i + 16));
      d = mix(d, wordAt(p + i + 24));
    }
    return finish(a, b, c, d, p + i, n - i);
  }

  static std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * kWordMul;
    return h ^ (h >> 32);
  }

 private:
  static constexpr std::uint64_t kWordMul = 0x9fb21c651e98df25ULL;
  static constexpr std::uint64_t kKeyMul = 0x9e3779b97f4a7c15ULL;
  static constexpr std::uint64_t kLane0 = 0x243f6a8885a308d3ULL, kLane1 = 0x13198a2e03707344ULL,
                                 kLane2 = 0xa4093822299f31d0ULL, kLane3 = 0x082efa98ec4e6c89ULL;

  // The last words in one lane, the last bytes (fewer than 32, at p) as a word of their own
  // with their count in its top byte, then the lanes together.
  static std::uint64_t finish(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d, const unsigned char* p,
                              std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) b = mix(b, wordAt(p + i));
    if (i < n) {
      std::uint64_t w = static_cast<std::uint64_t>(n - i) << 56;
      for (std::size_t k = 0; i + k < n; ++k) w ^= static_cast<std::uint64_t>(p[i + k]) << (8 * k);
      c = mix(c, w);
    }
    std::uint64_t h = mix(mix(mix(a, b), c), d);
    h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
  }

  static std::uint64_t wordAt(const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  void mixBlock(const unsigned char* p) {
    lane_[0] = mix(lane_[0], wordAt(p));
    lane_[1] = mix(lane_[1], wordAt(p + 8));
    lane_[2] = mix(lane_[2], wordAt(p + 16));
    lane_[3] = mix(lane_[3], wordAt(p + 24));
  }

  std::uint64_t lane_[4];
  unsigned char block_[32];
  std::size_t held_ = 0;
};

// Records appended at once (their whole bytes, one after the other, given in pieces as they
// come): the record hash of them all, whose length is not known before the last, so that it
// goes in at the end. Records by the megabyte are hashed as they go to the table, none held.
class AppendsHash {
 public:
  void add(std::string_view bytes) {
    all_.add(bytes);
    length_ += bytes.size();
  }
  std::uint64_t value() const {
    std::uint64_t h = RecordHash::mix(all_.value(), length_);
    h = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ULL;
    return h ^ (h >> 31);
  }

 private:
  RecordHash all_{0};
  std::uint64_t length_ = 0;
};

}  // namespace dorvanw
