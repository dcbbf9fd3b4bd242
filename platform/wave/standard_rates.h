#pragma once

namespace platform {

// The sampling rates a wave device offers when it cannot list its own.
inline constexpr int kStandardRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};

}  // namespace platform
