#include "platform/ui/key_state.h"

#include <gtest/gtest.h>

#include "platform/draw/virtual_keys.h"

namespace {

// Offscreen no key is ever held; keys other than the modifiers cannot be asked.
TEST(KeyStateTest, NothingIsHeldWithoutAKeyboard) {
  for (int key : {0, int(platform::VK_SHIFT), int(platform::VK_CONTROL), int(platform::VK_MENU), int('A')})
    EXPECT_FALSE(platform::IsKeyDown(key)) << key;
  EXPECT_FALSE(platform::IsShiftDown());
}

}  // namespace
