#include <gtest/gtest.h>

#include "platform/core/settings.h"

using namespace platform;

TEST(Settings, ByNumberAndByName) {
  EXPECT_TRUE(settings().get("deleted").logical());
  EXPECT_EQ(settings().get("Decimals").num(), 2);
  EXPECT_EQ(settingNumber("SOFTSEEK"), set::Softseek);
  // Switched off around one search, then back to what it was.
  Value previous = settings().set("DELETED", Value(false));
  EXPECT_TRUE(previous.logical());
  EXPECT_FALSE(settings().deleted());
  EXPECT_FALSE(settings().set(set::Deleted, previous).logical());
  EXPECT_TRUE(settings().deleted());
  // An unknown name reads NIL and changes nothing.
  EXPECT_TRUE(settings().get("NOSUCH").isNil());
  EXPECT_TRUE(settings().set("NOSUCH", Value(1)).isNil());
  EXPECT_EQ(settingNumber("NOSUCH"), 0);
}
