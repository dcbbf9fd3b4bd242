/*
 * Sorts key codes by comparison; text keys are whatever the other three tests reject.
 */
#include "platform/draw/key_classes.h"

#include "platform/draw/virtual_keys.h"

namespace platform {

bool IsFunctionKey(int key) { return key >= VK_F1 && key <= VK_F24; }

bool IsNavigationKey(int key) {
  // The range runs from 0x21 to 0x2E, so space at 0x20 stays a text key.
  return key == VK_TAB || key == VK_CLEAR || key == VK_RETURN || key == VK_ESCAPE ||
         (key >= VK_PRIOR && key <= VK_DELETE);
}

bool IsLockKey(int key) { return key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL; }

bool IsTextKey(int key, bool modifierHeld) {
  return !modifierHeld && !IsFunctionKey(key) && !IsNavigationKey(key) && !IsLockKey(key);
}

}  // namespace platform
