// A tiny plug-in driver for the tests: one input and one output of 16-bit
// samples, buffer sizes 64..2048 in steps of 32, preferred 512, 44.1 and
// 48 kHz. Its buffer switch is never driven: the tests call the host.
#include <cstdio>

#include "platform/asio/asio_driver.h"

namespace {

class TestDriver final : public platform::AsioDriver {
 public:
  bool Init(void*) override { return true; }
  int Start() override { return platform::kAsioOk; }
  int Stop() override { return platform::kAsioOk; }
  int GetChannels(int* inputs, int* outputs) override {
    *inputs = *outputs = 1;
    return platform::kAsioOk;
  }
  int GetBufferSize(int* minimum, int* maximum, int* preferred, int* granularity) override {
    *minimum = 64, *maximum = 2048, *preferred = 512, *granularity = 32;
    return platform::kAsioOk;
  }
  int CanSampleRate(double rate) override {
    return rate == 44100 || rate == 48000 ? platform::kAsioOk : platform::kAsioNoClock;
  }
  int SetSampleRate(double rate) override { return CanSampleRate(rate); }
  int GetChannelInfo(platform::AsioChannelInfo* info) override {
    info->sampleType = platform::kAsioInt16;
    std::snprintf(info->name, sizeof info->name, "test");
    return platform::kAsioOk;
  }
  int CreateBuffers(platform::AsioBufferInfo* infos, int count, int frames, const platform::AsioCallbacks*) override {
    m_frames = frames;
    for (int i = 0; i < count; ++i) infos[i].buffers[0] = infos[i].buffers[1] = m_memory;
    return frames <= 2048 ? platform::kAsioOk : platform::kAsioInvalidMode;
  }
  int DisposeBuffers() override { return platform::kAsioOk; }
  int OutputReady() override { return platform::kAsioNotPresent; }

 private:
  int m_frames = 0;
  short m_memory[2048] = {};
};

}  // namespace

extern "C" platform::AsioDriver* zeq_create_asio_driver() { return new TestDriver; }
