/*
 * Checks the key tests against one table of codes with their expected classes, from which the
 * expected text class is derived rather than listed.
 */
#include "platform/draw/key_classes.h"

#include <gtest/gtest.h>

namespace {

using platform::IsFunctionKey;
using platform::IsLockKey;
using platform::IsNavigationKey;
using platform::IsTextKey;

TEST(KeyClassesTest, ClassesFollowTheVirtualKeyCodes) {
  struct Case {
    int key;
    bool function, navigation, lock;
  };
  // Range ends sit beside their outer neighbours: 0x70 and 0x87 are function keys, 0x6F and 0x88
  // are not.
  const Case cases[] = {
      {0x70, true, false, false},  {0x87, true, false, false},  {0x6F, false, false, false},
      {0x88, false, false, false}, {0x09, false, true, false},  {0x0C, false, true, false},
      {0x0D, false, true, false},  {0x1B, false, true, false},  {0x21, false, true, false},
      {0x2E, false, true, false},  {0x20, false, false, false}, {0x2F, false, false, false},
      {0x14, false, false, true},  {0x90, false, false, true},  {0x91, false, false, true},
      {'A', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(IsFunctionKey(c.key), c.function);
    EXPECT_EQ(IsNavigationKey(c.key), c.navigation);
    EXPECT_EQ(IsLockKey(c.key), c.lock);
    EXPECT_EQ(IsTextKey(c.key, false), !c.function && !c.navigation && !c.lock);
    // A held modifier rules out text for each key, even 'A'.
    EXPECT_FALSE(IsTextKey(c.key, true));
  }
}

}  // namespace
