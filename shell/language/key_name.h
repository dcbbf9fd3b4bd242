#pragma once

#include <string>

// Appends the name macros use for a pressed key (virtual-key code): "C" for
// control and "S" for shift in front of digits (C5), letters (Ca, A),
// function keys (CSF5) and named keys (Senter); "*" for other keys.
// Returns 2 for control+B and 1 for control+D (the shell's debug keys), else 0.
int FormatKeyName(std::wstring& out, int nKeyCode, bool bControl, bool bShift);
