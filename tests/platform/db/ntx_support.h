#pragma once
// Helpers of the NTX tests: a scratch directory and an independent reader of the raw file
// that checks the layout the rest of the system relies on.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/testdir.h"

namespace ntxtest {

// A small random sequence of its own seed: the same keys at every run.
struct Lcg {
  std::uint32_t s;
  std::uint32_t operator()(std::uint32_t n) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) % n;
  }
};

struct TempDir : testutil::TempDir {
  std::string file(const std::string& name) const { return path() + name; }
};

inline std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<std::uint8_t> b(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return b;
}
inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline unsigned u16(const std::vector<std::uint8_t>& b, std::size_t o) { return b[o] | (b[o + 1] << 8); }
inline std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t o) {
  return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
}
inline void put16(std::vector<std::uint8_t>& b, std::size_t o, unsigned v) {
  b[o] = static_cast<std::uint8_t>(v);
  b[o + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// What the raw walk found.
struct RawTree {
  std::vector<std::pair<std::string, std::uint32_t>> entries;  // in tree order
  unsigned lowByteSum = 0;  // sum of the low byte of every page's count
  std::size_t pages = 0;    // pages of the tree
};

// Walks the file from the root without the engine, checking: file length, page counts
// below 256 and within the header maximum, non-root pages at least half full, every
// leaf at one depth, every page reached once, unreached pages with count 0.
inline RawTree rawWalk(const std::string& path) {
  RawTree t;
  auto b = readFile(path);
  EXPECT_GE(b.size(), 2048u);
  EXPECT_EQ((b.size() - 1024) % 1024, 0u);
  if (b.size() < 2048 || (b.size() - 1024) % 1024 != 0) return t;
  const std::size_t pages = b.size() / 1024;
  const unsigned keySize = u16(b, 14), maxItems = u16(b, 18), half = u16(b, 20);
  EXPECT_EQ(u16(b, 12), keySize + 8);
  for (std::size_t p = 1; p < pages; ++p) {
    EXPECT_LT(u16(b, p * 1024), 256u);
    t.lowByteSum += b[p * 1024];
  }
  std::vector<int> seen(pages, 0);
  int leafDepth = -1;
  struct Walker {
    const std::vector<std::uint8_t>& b;
    RawTree& t;
    std::vector<int>& seen;
    int& leafDepth;
    unsigned keySize, maxItems, half;
    std::uint32_t root;
    void walk(std::uint32_t off, int depth) {
      ASSERT_EQ(off % 1024, 0u);
      ASSERT_LT(off / 1024, seen.size());
      ASSERT_LT(depth, 40);
      ASSERT_EQ(seen[off / 1024]++, 0) << "page reached twice";
      ++t.pages;
      const std::size_t pg = off;
      const unsigned n = u16(b, pg);
      ASSERT_LE(n, maxItems);
      if (off != root) {
        EXPECT_GE(n, half) << "page at " << off << " below half full";
      }
      auto item = [&](unsigned j) { return pg + u16(b, pg + 2 + 2 * j); };
      const bool leaf = u32(b, item(0)) == 0;
      if (leaf && leafDepth < 0) leafDepth = depth;
      if (leaf) {
        EXPECT_EQ(depth, leafDepth) << "leaves at different depths";
      }
      // Readers of the classic layout take the record of every item up to the pointer-only
      // one after the last key: that one must carry none, nor a key.
      {
        const std::size_t last = item(n);
        unsigned nonZero = 0;
        for (unsigned k = 4; k < keySize + 8; ++k) nonZero += b[last + k] != 0;
        EXPECT_EQ(nonZero, 0u) << "page at " << off << ": rightmost item carries record " << u32(b, last + 4)
                               << " or a key";
        // The unused slots after it are all zero, however the page came to its count.
        for (unsigned j = n + 1; j <= maxItems; ++j)
          for (unsigned k = 0; k < keySize + 8; ++k) nonZero += b[item(j) + k] != 0;
        EXPECT_EQ(nonZero, 0u) << "page at " << off << ": an unused slot holds bytes";
      }
      for (unsigned j = 0; j <= n; ++j) {
        std::uint32_t child = u32(b, item(j));
        if (!leaf) walk(child, depth + 1);
        if (j < n) {
          t.entries.emplace_back(std::string(reinterpret_cast<const char*>(&b[item(j) + 8]), keySize),
                                 u32(b, item(j) + 4));
        }
      }
    }
  };
  const std::uint32_t root = u32(b, 4);
  Walker w{b, t, seen, leafDepth, keySize, maxItems, half, root};
  w.walk(root, 0);
  for (std::size_t p = 1; p < pages; ++p) {
    if (!seen[p]) {
      EXPECT_EQ(u16(b, p * 1024), 0u) << "unused page " << p << " with keys";
    }
  }
  for (std::size_t i = 1; i < t.entries.size(); ++i) EXPECT_LT(t.entries[i - 1], t.entries[i]) << "order at " << i;
  return t;
}

}  // namespace ntxtest
