#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/sys/pwhash.h"

namespace sys = platform::sys;

namespace {

// The cheapest cost keeps the tests fast; the format and checks are the same.
constexpr char kFast = 'A';

TEST(PasswordHash, StoredFormIsThirtyPrintableCharactersWithoutBlanks) {
  const std::string h = sys::passwordHash("bixom", "pepper", kFast);
  ASSERT_EQ(h.size(), sys::kPasswordHashLen);
  for (char c : h) {
    EXPECT_TRUE(std::isgraph(static_cast<unsigned char>(c))) << h;
  }
  EXPECT_EQ(h.find("bixom"), std::string::npos);
  EXPECT_TRUE(sys::isPasswordHash(h));
  // A fresh salt every time: the same password never gives the same stored form.
  EXPECT_NE(h, sys::passwordHash("bixom", "pepper", kFast));
}

TEST(PasswordHash, VerifyNeedsPasswordAndPepper) {
  const std::string h = sys::passwordHash("RUKA", "QUNTAB4R", kFast);
  EXPECT_TRUE(sys::passwordVerify(h, "RUKA", "QUNTAB4R"));
  // A padded field (blanks around the stored form) still verifies.
  EXPECT_TRUE(sys::passwordVerify("  " + h + "   ", "RUKA", "QUNTAB4R"));
  struct Case {
    const char* password;
    const char* pepper;
  } wrong[] = {{"ruka", "QUNTAB4R"}, {"RUKA ", "QUNTAB4R"}, {"", "QUNTAB4R"}, {"RUKA", "QUNTAB4X"}, {"RUKA", ""}};
  for (const auto& c : wrong) {
    EXPECT_FALSE(sys::passwordVerify(h, c.password, c.pepper)) << c.password << "/" << c.pepper;
  }
  // UTF-8 passwords hash their bytes.
  const std::string u = sys::passwordHash("Első jelszó", {}, kFast);
  EXPECT_TRUE(sys::passwordVerify(u, "Első jelszó"));
  EXPECT_FALSE(sys::passwordVerify(u, "Elso jelszo"));
}

TEST(PasswordHash, MalformedStoredFormsNeverVerify) {
  const std::string h = sys::passwordHash("bixom", {}, kFast);
  std::string tampered = h;
  tampered[20] = tampered[20] == 'a' ? 'b' : 'a';
  const std::string bad[] = {"", "bixom", h.substr(0, 29), h + "x", "X" + h.substr(1),
                             h.substr(0, 10) + " " + h.substr(11), tampered};
  for (const auto& s : bad) {
    EXPECT_FALSE(sys::passwordVerify(s, "bixom")) << s;
  }
  EXPECT_THROW(sys::passwordHash("x", {}, 'a'), std::invalid_argument);
}

// A stored form made without a cost letter has the process's: the program's own unless a
// test run set a cheaper one for the users it makes.
TEST(PasswordHash, AStoredFormWithoutACostHasTheProcesssCost) {
  EXPECT_EQ(sys::passwordHashCost(), sys::kPasswordHashCost);
  sys::setPasswordHashCost(kFast);
  const std::string h = sys::passwordHash("bixom");
  sys::setPasswordHashCost(sys::kPasswordHashCost);
  EXPECT_EQ(h.substr(0, 2), std::string("P") + kFast);
  EXPECT_TRUE(sys::passwordVerify(h, "bixom"));
  EXPECT_THROW(sys::setPasswordHashCost('a'), std::invalid_argument);
  EXPECT_EQ(sys::passwordHashCost(), sys::kPasswordHashCost);
}

}  // namespace
