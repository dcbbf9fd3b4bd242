#pragma once

namespace platform {

// Classes of Windows virtual keys: F1 to F24; tab, clear, return, escape and
// the keys from page up to delete; caps, num and scroll lock. A text key is
// none of those, typed while neither Control, Shift nor Alt is held.
bool IsFunctionKey(int key);
bool IsNavigationKey(int key);
bool IsLockKey(int key);
bool IsTextKey(int key, bool modifierHeld);

}  // namespace platform
