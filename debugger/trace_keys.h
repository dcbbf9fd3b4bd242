#pragma once

#include <cstdint>

// The trace window's keys: a key message's number (the virtual key, plus
// 0x10000 with Ctrl and 0x20000 with Shift) to the command of the control
// it stands for: F5 or Ctrl+R continue (70), F8 or Ctrl+S step over (72),
// F11 or Ctrl+I step into (73), Ctrl+F11 or Ctrl+O step out (74), Ctrl+1
// to Ctrl+8 the views (50 to 57), Ctrl+A delete all breakpoints (63).
// 0 for any other key.
int TraceKeyCommand(uint32_t nKey);
