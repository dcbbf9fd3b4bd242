#pragma once

namespace platform {

// Whether a key is held now. Only the modifier keys can be asked (VK_SHIFT,
// VK_CONTROL, VK_MENU); key 0 asks whether any of them is held, any other
// key answers false.
bool IsKeyDown(int virtualKey);
bool IsShiftDown();

}  // namespace platform
