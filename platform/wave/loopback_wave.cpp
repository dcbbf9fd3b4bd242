#include "platform/wave/loopback_wave.h"
#include "platform/wave/standard_rates.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace platform {
namespace {

constexpr int64_t kNanos = 1000000000;
// An input that nobody reads keeps at most this many seconds of sound.
constexpr int kWireSeconds = 10;

float SampleToFloat(int format, const uint8_t* p) {
  switch (format) {
    case 1: return (static_cast<int>(p[0]) - 128) / 128.0f;
    case 2: return static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0f;
    case 3: return static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24) / 2147483648.0f;
    case 4: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return static_cast<float>(v / 2147483648.0);
    }
    default: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

void FloatToSample(int format, float value, uint8_t* p) {
  if (format == 20) {
    std::memcpy(p, &value, 4);
    return;
  }
  const int bits = format == 1 ? 8 : format * 8;
  const double scale = static_cast<double>(int64_t{1} << (bits - 1));
  const double clipped = std::clamp(static_cast<double>(value) * scale, -scale, scale - 1);
  const auto v = static_cast<int32_t>(clipped);
  switch (format) {
    case 1: p[0] = static_cast<uint8_t>(v + 128); break;
    case 2: p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); break;
    case 3: p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16); break;
    default: std::memcpy(p, &v, 4); break;
  }
}

// The wire between the two sides: frames of kLoopbackChannels floats.
// `changed` wakes an input that waits for the output's next buffer.
struct Wire {
  std::mutex mutex;
  std::condition_variable changed;
  bool outOpen = false;
  bool inOpen = false;
  std::deque<float> samples;
};

Wire& TheWire() {
  static Wire wire;
  return wire;
}

int64_t Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * kNanos + t.tv_nsec;
}

class LoopbackDevice final : public WaveDevice {
 public:
  LoopbackDevice(WaveDirection direction, const WaveFormat& format, ThreadId notify)
      : WaveDevice(direction, format, notify) {
    Start();
  }
  ~LoopbackDevice() override {
    Shutdown();
    Wire& wire = TheWire();
    {
      std::lock_guard lock(wire.mutex);
      (Direction() == WaveDirection::kOut ? wire.outOpen : wire.inOpen) = false;
      if (Direction() == WaveDirection::kIn) wire.samples.clear();
    }
    wire.changed.notify_all();
  }

 protected:
  int64_t Transfer(uint8_t* data, uint32_t frames) override {
    // A device that ran dry starts its clock again; one that merely woke
    // late catches up on its absolute deadlines. An output's gap is silence
    // played; an input's is not lost, as the wire keeps what it missed.
    // The feeder, which queues a buffer when one comes back, has the time
    // of the last buffer from the moment the device took it: a device kept
    // from running (a busy machine) that took it late, and played it at
    // once to catch up, left the feeder no time, and that gap is its own.
    const int64_t now = Now();
    if (m_running && Starved() && now > Deadline(m_position) + kNanos / 1000) {
      const int64_t due = std::max(Deadline(m_position), m_taken + m_lastFrames * kNanos / Format().rate);
      if (Direction() == WaveDirection::kOut && now > due + kNanos / 1000)
        CountLost((now - due) * Format().rate / kNanos, 0);
      m_running = false;
    }
    m_taken = now;
    m_lastFrames = frames;
    if (!m_running) {
      m_origin = now;
      m_position = 0;
      m_running = true;
    }
    if (Direction() == WaveDirection::kOut) Send(data, frames);
    const int64_t start = m_position;
    m_position += frames;
    const int64_t moved = Sleep(start);
    if (Direction() == WaveDirection::kIn) Receive(data, static_cast<uint32_t>(moved));
    return moved;
  }

 private:
  int64_t Deadline(int64_t position) const { return m_origin + position * kNanos / Format().rate; }

  // Sleeps to the deadline of m_position, in slices so that a reset is
  // seen soon; returns the frames since `start` that have passed.
  int64_t Sleep(int64_t start) {
    const int64_t deadline = Deadline(m_position);
    for (;;) {
      const int64_t now = Now();
      if (now >= deadline) return m_position - start;
      if (Aborting()) {
        m_running = false;
        const int64_t passed = (now - Deadline(start)) * Format().rate / kNanos;
        return std::clamp<int64_t>(passed, 0, m_position - start);
      }
      const int64_t until = std::min(deadline, now + 5 * kNanos / 1000);
      timespec t{static_cast<time_t>(until / kNanos), static_cast<long>(until % kNanos)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);
    }
  }

  void Send(const uint8_t* data, uint32_t frames) {
    Wire& wire = TheWire();
    std::lock_guard lock(wire.mutex);
    if (!wire.inOpen) return;
    const int bytes = Format().format & 15;
    for (uint32_t f = 0; f < frames; ++f) {
      for (int c = 0; c < kLoopbackChannels; ++c) {
        wire.samples.push_back(c < Format().channels ? SampleToFloat(Format().format, data) : 0.0f);
        if (c < Format().channels) data += bytes;
      }
    }
    const size_t most = static_cast<size_t>(kWireSeconds) * Format().rate * kLoopbackChannels;
    if (wire.samples.size() > most) wire.samples.erase(wire.samples.begin(), wire.samples.end() - most);
    wire.changed.notify_all();
  }

  // Takes the frames from the wire. While the output is open, frames it
  // has not sent yet are waited for, within one more period of this buffer
  // (its clock may run a little behind this one's); what is still missing
  // then is padded with silence and counted as lost.
  void Receive(uint8_t* data, uint32_t frames) {
    Wire& wire = TheWire();
    std::unique_lock lock(wire.mutex);
    const size_t needed = static_cast<size_t>(frames) * kLoopbackChannels;
    const int64_t until = Now() + int64_t{frames} * kNanos / Format().rate;
    while (wire.samples.size() < needed && wire.outOpen && !Aborting() && Now() < until)
      wire.changed.wait_for(lock, std::chrono::milliseconds(5));
    const auto have = static_cast<uint32_t>(std::min(wire.samples.size(), needed) / kLoopbackChannels);
    if (have < frames && wire.outOpen && !Aborting()) CountLost(frames - have, have);
    const int bytes = Format().format & 15;
    for (uint32_t f = 0; f < frames; ++f) {
      for (int c = 0; c < kLoopbackChannels; ++c) {
        const float v = f < have ? wire.samples.front() : 0.0f;
        if (f < have) wire.samples.pop_front();
        if (c < Format().channels) {
          FloatToSample(Format().format, v, data);
          data += bytes;
        }
      }
    }
  }

  bool m_running = false;
  int64_t m_origin = 0;
  int64_t m_position = 0;
  int64_t m_taken = 0;  // when the last buffer was taken
  uint32_t m_lastFrames = 0;
};

}  // namespace

void LoopbackCaps(WaveDeviceCaps& caps) {
  caps.name = L"virtual loop-back";
  caps.channels = kLoopbackChannels;
  caps.formats = {1, 2, 3, 4, 20};
  caps.rates.assign(std::begin(kStandardRates), std::end(kStandardRates));
}

std::unique_ptr<WaveDevice> OpenLoopback(WaveDirection direction, const WaveFormat& format, ThreadId notify,
                                         int& result) {
  if (format.channels > kLoopbackChannels) {
    result = kWaveBadFormat;
    return nullptr;
  }
  {
    Wire& wire = TheWire();
    std::lock_guard lock(wire.mutex);
    bool& open = direction == WaveDirection::kOut ? wire.outOpen : wire.inOpen;
    if (open) {
      result = kWaveAllocated;
      return nullptr;
    }
    open = true;
    if (direction == WaveDirection::kIn) {
      wire.samples.assign(static_cast<size_t>(format.rate) * kLoopbackDelayMs / 1000 * kLoopbackChannels, 0.0f);
    }
  }
  auto device = std::make_unique<LoopbackDevice>(direction, format, notify);
  result = device->Started() ? kWaveOk : kWaveNoThread;
  if (!device->Started()) device.reset();
  return device;
}

}  // namespace platform
