/*
 * Turns ALSA PCMs into WaveDevices. An index is resolved to a PCM name, the name is opened, and
 * the opened handle passes to a device object that closes it in its destructor. From then on the
 * base class's I/O thread drives the handle through Transfer. The name hints are read afresh on
 * each lookup, so an index holds only as long as ALSA's list stays the same.
 */
#include "platform/wave/alsa_wave.h"
#include "platform/wave/standard_rates.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr unsigned kLatencyMicroseconds = 100000;

snd_pcm_stream_t StreamOf(WaveDirection direction) {
  return direction == WaveDirection::kOut ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE;
}

// The sample sizes must agree with WaveFormat::FrameBytes, which takes the low four bits of the
// code. Code 3 is therefore the packed 3-byte form, and 20 gives 20 & 15 = 4 bytes.
snd_pcm_format_t AlsaFormat(int format) {
  switch (format) {
    case 1: return SND_PCM_FORMAT_U8;
    case 2: return SND_PCM_FORMAT_S16_LE;
    case 3: return SND_PCM_FORMAT_S24_3LE;
    case 4: return SND_PCM_FORMAT_S32_LE;
    case 20: return SND_PCM_FORMAT_FLOAT_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
  }
}

// The names of the PCMs ALSA hints at for the direction, in its order.
std::vector<std::string> PcmNames(WaveDirection direction) {
  std::vector<std::string> names;
  void** hints = nullptr;
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return names;
  const char* wanted = direction == WaveDirection::kOut ? "Output" : "Input";
  for (void** hint = hints; *hint; ++hint) {
    char* name = snd_device_name_get_hint(*hint, "NAME");
    char* ioid = snd_device_name_get_hint(*hint, "IOID");
    // ALSA leaves IOID null for a PCM that works both ways, so such a name is listed for both
    // directions.
    if (name && (!ioid || std::string(ioid) == wanted)) names.emplace_back(name);
    free(name);
    free(ioid);
  }
  snd_device_name_free_hint(hints);
  return names;
}

// An index past the end gives an empty name, which callers take as an unknown device.
std::string PcmName(WaveDirection direction, int index) {
  if (index < 0) return "default";
  std::vector<std::string> names = PcmNames(direction);
  return index < static_cast<int>(names.size()) ? names[index] : std::string();
}

class AlsaDevice final : public WaveDevice {
 public:
  AlsaDevice(WaveDirection direction, const WaveFormat& format, ThreadId notify, snd_pcm_t* pcm)
      : WaveDevice(direction, format, notify), m_pcm(pcm) {
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_get_params(pcm, &buffer, &period) == 0 && period > 0) m_period = period;
    // Comes last because the new thread may call Transfer at once, which needs m_pcm and m_period.
    Start();
  }
  ~AlsaDevice() override {
    // Joins the I/O thread first, so that nothing uses m_pcm while it is drained and closed.
    Shutdown();
    if (Direction() == WaveDirection::kOut && !Failed()) snd_pcm_drain(m_pcm);
    snd_pcm_close(m_pcm);
  }

 protected:
  // Moves the buffer a period at a time, so that a reset is seen between
  // periods; underruns and overruns are recovered and counted.
  int64_t Transfer(uint8_t* data, uint32_t frames) override {
    const int frameBytes = Format().FrameBytes();
    uint32_t done = 0;
    while (done < frames) {
      if (Aborting()) {
        // Dropping discards the pending frames and stops the PCM; without the prepare the next
        // buffer could not be moved.
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
        break;
      }
      // With a period of 1024, a buffer of 2500 frames goes as 1024, 1024 and 452.
      const snd_pcm_uframes_t chunk = std::min<snd_pcm_uframes_t>(frames - done, m_period);
      uint8_t* at = data + static_cast<size_t>(done) * frameBytes;
      const snd_pcm_sframes_t n =
          Direction() == WaveDirection::kOut ? snd_pcm_writei(m_pcm, at, chunk) : snd_pcm_readi(m_pcm, at, chunk);
      if (n < 0) {
        // ALSA does not say how many frames an underrun or overrun cost, hence 0 at the position
        // reached.
        if (n == -EPIPE) CountLost(0, done);
        // After a recovery the same chunk is tried again, as `done` has not moved. An error that
        // cannot be recovered makes Run fail the device.
        if (snd_pcm_recover(m_pcm, static_cast<int>(n), 1) < 0) return -1;
        continue;
      }
      done += static_cast<uint32_t>(n);
    }
    return done;
  }

 private:
  snd_pcm_t* const m_pcm;
  snd_pcm_uframes_t m_period = 1024;
};

}  // namespace

int AlsaDeviceCount(WaveDirection direction) { return static_cast<int>(PcmNames(direction).size()); }

bool GetAlsaDeviceCaps(WaveDirection direction, int index, WaveDeviceCaps& caps) {
  const std::string name = PcmName(direction, index);
  if (name.empty()) return false;
  caps = WaveDeviceCaps{};
  caps.name.assign(name.begin(), name.end());
  snd_pcm_t* pcm = nullptr;
  // A PCM that exists but cannot be opened now, such as a busy one, still counts as known: it has
  // a name, but zero channels and empty lists.
  if (snd_pcm_open(&pcm, name.c_str(), StreamOf(direction), SND_PCM_NONBLOCK) < 0) return true;
  snd_pcm_hw_params_t* params = nullptr;
  snd_pcm_hw_params_malloc(&params);
  if (snd_pcm_hw_params_any(pcm, params) >= 0) {
    unsigned channels = 0;
    if (snd_pcm_hw_params_get_channels_max(params, &channels) == 0) caps.channels = static_cast<int>(channels);
    // The tests do not narrow `params`, so each format and rate is tried by itself; a listed pair
    // need not work together.
    for (int format : {1, 2, 3, 4, 20}) {
      if (snd_pcm_hw_params_test_format(pcm, params, AlsaFormat(format)) == 0) caps.formats.push_back(format);
    }
    for (int rate : kStandardRates) {
      if (snd_pcm_hw_params_test_rate(pcm, params, static_cast<unsigned>(rate), 0) == 0) caps.rates.push_back(rate);
    }
  }
  snd_pcm_hw_params_free(params);
  snd_pcm_close(pcm);
  return true;
}

std::unique_ptr<WaveDevice> OpenAlsa(WaveDirection direction, int index, const WaveFormat& format, ThreadId notify,
                                     int& result) {
  const std::string name = PcmName(direction, index);
  if (name.empty()) {
    result = kWaveBadDevice;
    return nullptr;
  }
  snd_pcm_t* pcm = nullptr;
  // Mode 0 opens the PCM blocking, so reads and writes wait for the device and pace the I/O
  // thread.
  if (int err = snd_pcm_open(&pcm, name.c_str(), StreamOf(direction), 0); err < 0) {
    result = err == -EBUSY ? kWaveAllocated : kWaveBadDevice;
    return nullptr;
  }
  // The 1 lets ALSA resample when the hardware lacks the rate. The latency asked for is 0.1 s, or
  // 4800 frames at 48000 Hz.
  if (snd_pcm_set_params(pcm, AlsaFormat(format.format), SND_PCM_ACCESS_RW_INTERLEAVED,
                         static_cast<unsigned>(format.channels), static_cast<unsigned>(format.rate), 1,
                         kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    result = kWaveBadFormat;
    return nullptr;
  }
  auto device = std::make_unique<AlsaDevice>(direction, format, notify, pcm);
  result = device->Started() ? kWaveOk : kWaveNoThread;
  // Destroying the device also closes the PCM, which it has owned since its construction.
  if (!device->Started()) device.reset();
  return device;
}

}  // namespace platform
