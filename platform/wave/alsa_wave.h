#pragma once

#include <memory>

#include "platform/wave/wave_device.h"

namespace platform {

// The PCM devices ALSA names for a direction. Index -1 is ALSA's "default".
int AlsaDeviceCount(WaveDirection direction);
// Probes the device without waiting for it (SND_PCM_NONBLOCK).
bool GetAlsaDeviceCaps(WaveDirection direction, int index, WaveDeviceCaps& caps);
std::unique_ptr<WaveDevice> OpenAlsa(WaveDirection direction, int index, const WaveFormat& format, ThreadId notify,
                                     int& result);

}  // namespace platform
