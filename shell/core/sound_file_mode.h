#pragma once

#include <cstdint>

namespace sound_file {

// A sound file's mode word: access | type | sample format. LOAD SOUNDFILE
// builds it from its options, the audio subsystem opens the file by it, and
// the current-sound-file variables name its access and type.
enum Mode : uint32_t {
  kReadOnly = 0x1000,
  kReadWrite = 0x3000,
  kAccessMask = 0x3000,
  kRaw = 0x100,  // samples of a stated layout from an offset
  kSf = 0x200,   // the own format ("QM5")
  kRiffWave = 0x300,
  kTypeMask = 0xF00,
  kFormatMask = 0xFF,  // the sample format code
};

}  // namespace sound_file
