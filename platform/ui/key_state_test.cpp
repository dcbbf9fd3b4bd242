#include "platform/ui/key_state.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/draw/virtual_keys.h"

namespace {

// Offscreen, the modifiers held are those of the last input event (none before
// the first); keys other than the modifiers cannot be asked.
TEST(KeyStateTest, ModifiersAreThoseOfTheLastInput) {
  QWidget target;
  const auto press = [&target](Qt::KeyboardModifiers modifiers) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, modifiers);
    QApplication::sendEvent(&target, &event);
  };
  press(Qt::ShiftModifier);
  EXPECT_TRUE(platform::IsShiftDown());
  EXPECT_TRUE(platform::IsKeyDown(0));
  EXPECT_FALSE(platform::IsKeyDown(int('A')));
  press(Qt::NoModifier);
  for (int key : {0, int(platform::VK_SHIFT), int(platform::VK_CONTROL), int(platform::VK_MENU), int('A')})
    EXPECT_FALSE(platform::IsKeyDown(key)) << key;
  EXPECT_FALSE(platform::IsShiftDown());
}

}  // namespace
