#include <gtest/gtest.h>

#include <string>

#include "platform/sys/digest.h"

namespace {

// The published test vectors of SHA-256, and bytes beyond ASCII (a NUL, CP852 letters).
TEST(Digest, Sha256GivesThePublishedDigestsAsLowerCaseHex) {
  EXPECT_EQ(platform::sys::sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(platform::sys::sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string a("\x90r\0x", 4), b("\x90r\0y", 4);
  EXPECT_EQ(platform::sys::sha256Hex(a).size(), 64u);
  EXPECT_NE(platform::sys::sha256Hex(a), platform::sys::sha256Hex(b));
}

// Given piece by piece, the bytes have the digest of the whole.
TEST(Digest, Sha256OfPiecesIsTheDigestOfTheWhole) {
  platform::sys::Sha256 pieces;
  pieces.add("a");
  pieces.add("");
  pieces.add("bc");
  EXPECT_EQ(pieces.hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(platform::sys::Sha256().hex(), platform::sys::sha256Hex(""));
}

}  // namespace
