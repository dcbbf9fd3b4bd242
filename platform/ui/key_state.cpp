/*
 * Reads Qt's current keyboard modifiers afresh on each call and keeps no state, so two calls in a
 * row may differ.
 */
#include "platform/ui/key_state.h"

#include <QGuiApplication>

#include "platform/draw/virtual_keys.h"

namespace platform {

bool IsKeyDown(int virtualKey) {
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  switch (virtualKey) {
    // Any one of the three is enough; Meta alone does not count.
    case 0: return (held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
    case VK_SHIFT: return held.testFlag(Qt::ShiftModifier);
    case VK_CONTROL: return held.testFlag(Qt::ControlModifier);
    case VK_MENU: return held.testFlag(Qt::AltModifier);
    default: return false;
  }
}

bool IsShiftDown() { return IsKeyDown(VK_SHIFT); }

}  // namespace platform
