#pragma once

#include <cstdint>
#include <string>

// Return codes: 0 is success, 1 to 485 index the one message table that all
// subsystems share, anything else is unknown. A code is hard (an error that
// may interrupt the macro) or soft (a warning or a "not found" answer). Many
// hard codes have a soft twin with the same or nearly the same text.

constexpr int32_t kReturnCodeCount = 486;  // codes 0 to 485

// The code of a command or item kind whose work is not in this build: "not
// (yet) supported".
inline constexpr int32_t kCommandNotBuilt = 157;

// True for 0 and the soft codes; unknown codes are hard.
bool IsSoftRC(int32_t code);
bool IsHardRC(int32_t code);

// The code's soft twin, or defaultCode for a code without one.
int32_t ToSoftRC(int32_t code, int32_t defaultCode);

// A Windows error code as a hard code, or with soft as its soft counterpart;
// defaultCode for an error the table does not list.
int32_t Win32ErrorToRC(uint32_t error, bool soft, int32_t defaultCode);

// The same for an errno value of a failed operation on a file or path.
// EINVAL counts as an invalid name, since that is what it means there.
int32_t ErrnoToRC(int error, bool soft, int32_t defaultCode);

// The code's text from the static table: code 0 has its own explanatory
// text, codes outside 0 to 485 the unknown-code text.
const wchar_t* GetRCMessage(int32_t code);
void GetReturnCodeText(int32_t code, std::wstring& text);
