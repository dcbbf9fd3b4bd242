/*
 * Runs a loopback ASIO driver with no hardware behind it: what the host writes to the output
 * buffers returns on the input buffers one half later. The host calls CreateBuffers, then Start,
 * and a worker thread paces Run by the monotonic clock until Stop joins it. A joinable m_thread
 * marks the driver as running; while it is, rate changes, a second Start and DisposeBuffers are
 * refused, so that Run's settings and memory stay put.
 */
#include <time.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/asio/asio_driver.h"
#include "platform/sync/thread_start.h"

namespace platform {
namespace {

constexpr int kChannels = 2;
constexpr int kStandardRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
constexpr int64_t kNanos = 1000000000;

class VirtualAsioDriver final : public AsioDriver {
 public:
  // Stop has to come first: DisposeBuffers refuses while the thread is joinable, and destroying a
  // joinable std::thread ends the program.
  ~VirtualAsioDriver() override {
    Stop();
    DisposeBuffers();
  }
  bool Init(void*) override { return true; }
  int GetChannels(int* inputs, int* outputs) override {
    *inputs = *outputs = kChannels;
    return kAsioOk;
  }
  int GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) override {
    *minimum = 64, *maximum = 4096, *preferred = 256, *granularity = -1;
    return kAsioOk;
  }
  int CanSampleRate(double rate) override {
    for (int r : kStandardRates)
      if (r == rate) return kAsioOk;
    return kAsioNoClock;
  }
  int SetSampleRate(double rate) override {
    if (CanSampleRate(rate) != kAsioOk || m_thread.joinable()) return kAsioNoClock;
    m_rate = rate;
    return kAsioOk;
  }
  int GetChannelInfo(AsioChannelInfo* info) override {
    if (info->channel < 0 || info->channel >= kChannels) return kAsioInvalidParameter;
    info->isActive = !m_memory.empty();
    info->group = 0;
    info->sampleType = kAsioInt32;
    std::snprintf(info->name, sizeof info->name, "%s %d", info->isInput ? "loop in" : "loop out", info->channel + 1);
    return kAsioOk;
  }
  int CreateBuffers(AsioBufferInfo* infos, int count, int frames, const AsioCallbacks* callbacks) override {
    if (!m_memory.empty() || frames < 1 || !callbacks || !callbacks->bufferSwitch) return kAsioInvalidMode;
    m_frames = frames;
    m_memory.assign(static_cast<size_t>(2 * kChannels * 2) * frames, 0);  // [in|out][channel][half]
    for (int i = 0; i < count; ++i) {
      if (infos[i].channel < 0 || infos[i].channel >= kChannels) return kAsioInvalidParameter;
      for (int half = 0; half < 2; ++half) infos[i].buffers[half] = Half(infos[i].isInput, infos[i].channel, half);
    }
    m_switch = callbacks->bufferSwitch;
    return kAsioOk;
  }
  int DisposeBuffers() override {
    if (m_thread.joinable()) return kAsioInvalidMode;
    m_memory.clear();
    return kAsioOk;
  }
  int Start() override {
    if (m_memory.empty() || m_thread.joinable()) return kAsioInvalidMode;
    // Set before the thread starts, since Run would leave its loop at once if it found false.
    m_running = true;
    if (std::wstring why; !StartThread(m_thread, [this] { Run(); }, why)) {
      m_running = false;
      return kAsioNoMemory;
    }
    return kAsioOk;
  }
  int Stop() override {
    if (!m_thread.joinable()) return kAsioOk;
    m_running = false;
    m_thread.join();
    return kAsioOk;
  }
  int OutputReady() override { return kAsioOk; }

 private:
  int32_t* Half(bool input, int channel, int half) {
    // With 256 frames, output channel 1, half 0 is block 4 + 2 + 0 = 6 and starts at sample 1536
    // of 2048.
    return m_memory.data() + ((input ? 0 : 2 * kChannels) + channel * 2 + half) * static_cast<size_t>(m_frames);
  }

  // Each period: the output half played last comes back on the input half
  // about to be handed over, then the host is called for that half.
  void Run() {
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    // 256 frames at 48000 Hz give 5333333 ns, the fraction dropped.
    const int64_t period = static_cast<int64_t>(m_frames * (kNanos / m_rate));
    for (int half = 0; m_running; half ^= 1) {
      // On the first pass the output half still holds the zeros from CreateBuffers, so the host
      // first hears silence.
      for (int c = 0; c < kChannels; ++c)
        std::memcpy(Half(true, c, half), Half(false, c, half ^ 1), static_cast<size_t>(m_frames) * 4);
      m_switch(half, 1);
      // The deadline advances from the previous deadline, not from now, so time spent in the
      // callback does not lengthen the period. The carry keeps tv_nsec below one second: 998000000
      // + 5333333 becomes one second more and 3333333 ns.
      int64_t ns = next.tv_nsec + period;
      next.tv_sec += static_cast<time_t>(ns / kNanos);
      next.tv_nsec = static_cast<long>(ns % kNanos);
      // clock_nanosleep returns its error number instead of setting errno; a signal resumes the
      // wait for the same deadline unless Stop has cleared m_running.
      while (m_running && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
      }
    }
  }

  double m_rate = 48000;
  int m_frames = 0;
  std::vector<int32_t> m_memory;
  void (*m_switch)(long, long) = nullptr;
  std::atomic<bool> m_running{false};
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<AsioDriver> CreateVirtualAsioDriver() { return std::make_unique<VirtualAsioDriver>(); }

}  // namespace platform
