/*
 * Translates Qt keys, modifiers and mouse buttons into Windows virtual-key codes and MK_ flags.
 * VirtualKeyOf converts digits, letters and function keys by arithmetic, then searches constant
 * tables in a fixed order where the first match wins. That order matters because a key may stand
 * in more than one table. KeyFlagsOf works on its own and just gathers bits; neither function
 * keeps state.
 */
#include "platform/ui/virtual_keys.h"

#include "platform/draw/surface_client.h"
#include "platform/draw/virtual_keys.h"

namespace platform {

namespace {

struct KeyPair {
  int qt;
  int vk;
};

// Qt names the character typed, Windows the key pressed, so both characters of a key share a code:
// semicolon and colon give VK_OEM_1. Plus, minus and period are absent because the main block
// table answers for them first.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Tab, VK_TAB},          {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},      {Qt::Key_Enter, VK_RETURN},     {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},    {Qt::Key_Alt, VK_MENU},         {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},   {Qt::Key_Escape, VK_ESCAPE},    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},       {Qt::Key_PageDown, VK_NEXT},    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},          {Qt::Key_Left, VK_LEFT},        {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},        {Qt::Key_Down, VK_DOWN},        {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},      {Qt::Key_Semicolon, VK_OEM_1},  {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA},  {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},     {Qt::Key_QuoteLeft, VK_OEM_3},  {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},  {Qt::Key_BraceLeft, VK_OEM_4},  {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},          {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},   {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Keys that the keypad gives its own codes.
constexpr KeyPair kKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},   {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Slash, VK_DIVIDE},
};

// Outside the keypad: the keys of the main block.
constexpr KeyPair kMainBlockKeys[] = {
    {Qt::Key_Plus, VK_OEM_PLUS},  {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
};

}  // namespace

int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Qt's digit codes are the ASCII ones that Windows uses too. With the keypad modifier, 7 becomes
  // VK_NUMPAD0 + 7 instead.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : qtKey;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // upper-case ASCII in both
  // Both sets of codes run without gaps, so F5 gives VK_F1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  // Has to come before the other tables: a keypad slash gives VK_DIVIDE here but would give
  // VK_OEM_2 below. Keypad keys without an entry, such as Enter, fall through to the general
  // tables.
  if (keypad)
    for (const KeyPair& pair : kKeypadKeys)
      if (pair.qt == qtKey) return pair.vk;
  for (const KeyPair& pair : kMainBlockKeys)
    if (pair.qt == qtKey) return pair.vk;
  for (const KeyPair& pair : kNamedKeys)
    if (pair.qt == qtKey) return pair.vk;
  // Reached by keys in no table that applies, such as an asterisk without the keypad modifier.
  return 0;
}

// Flags combine: the left button held with Shift gives MK_LBUTTON | MK_SHIFT. Other modifiers, Alt
// among them, add nothing.
uint32_t KeyFlagsOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  uint32_t flags = 0;
  if (buttons.testFlag(Qt::LeftButton)) flags |= MK_LBUTTON;
  if (buttons.testFlag(Qt::RightButton)) flags |= MK_RBUTTON;
  if (buttons.testFlag(Qt::MiddleButton)) flags |= MK_MBUTTON;
  if (modifiers.testFlag(Qt::ShiftModifier)) flags |= MK_SHIFT;
  if (modifiers.testFlag(Qt::ControlModifier)) flags |= MK_CONTROL;
  return flags;
}

}  // namespace platform
