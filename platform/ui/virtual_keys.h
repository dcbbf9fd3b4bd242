#pragma once

#include <Qt>
#include <cstdint>

namespace platform {

// The Windows virtual-key code of a Qt key (0 for keys without one).
// Keypad digits and operators are told apart by the keypad modifier.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// MK_ key flags of the modifiers and buttons held.
uint32_t KeyFlagsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace platform
