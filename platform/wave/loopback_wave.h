#pragma once

#include <memory>

#include "platform/wave/wave_device.h"

namespace platform {

// The virtual loop-back pair: what is played into its output comes back
// from its input kLoopbackDelayMs later (silence before). Both sides run
// on their own clock of absolute deadlines, as a sound card would.
constexpr int kLoopbackChannels = 8;
constexpr int kLoopbackDelayMs = 50;

void LoopbackCaps(WaveDeviceCaps& caps);
std::unique_ptr<WaveDevice> OpenLoopback(WaveDirection direction, const WaveFormat& format, ThreadId notify,
                                         int& result);

}  // namespace platform
