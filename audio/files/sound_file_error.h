#pragma once

#include <cstdint>

// The return code of a sound file's write or close that the system failed
// with `error`: 107 for EFBIG (the file has outgrown what its header, or
// the system's limit, allows), the code of a known error number (53 for a
// full disk), else `defaultCode`.
int32_t SoundFileErrorRC(int error, int32_t defaultCode);
