#include "audio/devices/audio_device.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "audio/devices/audio_device_list.h"
#include "audio/devices/wave_in_device.h"
#include "audio/devices/wave_out_device.h"
#include "audio/files/sound_file.h"
#include "audio/files/sound_file_test_support.h"
#include "audio/formats/sample_format.h"
#include "audio/signals/signal_kinds.h"
#include "audio/signals/wave_sequence.h"
#include "audio/streams/wave_source_stream.h"
#include "audio/wave/shell_wave.h"
#include "platform/memory/counting_new.h"
#include "shell/core/return_codes.h"

namespace {

constexpr int kLoopback = 0;  // device number of the virtual loop-back
constexpr int kFrames = 128;
constexpr uint32_t kWait = 2000;  // ms

// One atom buffer: `channels` float arrays of kFrames values.
struct AtomBuffer {
  explicit AtomBuffer(int channels) : data(static_cast<size_t>(channels), std::vector<float>(kFrames)) {
    for (auto& channel : data) pointers.push_back(channel.data());
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> pointers;
  platform::Event done;
};

TEST(AudioDevice, ListsTheMapperAndTheLoopbackFirst) {
  for (bool input : {false, true}) {
    CAudioDeviceList list(input, false);
    ASSERT_GE(list.GetDeviceCount(), 2);
    std::wstring name;
    EXPECT_EQ(list.GetDeviceName(-1, name), 0);
    EXPECT_EQ(name, L"wave mapper");
    EXPECT_EQ(list.GetDeviceName(1, name), 1);
    EXPECT_EQ(name, L"virtual loop-back");
    int flags = 0, channels = 0;
    float lowest = 0, highest = 0;
    ASSERT_TRUE(list.GetDeviceCaps(1, name, &flags, &channels, &lowest, &highest));
    EXPECT_EQ(flags, 0x7F3317);  // every standard rate, PCM8/16/32 and FLOAT
    EXPECT_EQ(channels, 8);
    EXPECT_EQ(lowest, 8000.0f);
    EXPECT_EQ(highest, 48000.0f);
    EXPECT_FALSE(list.GetDeviceCaps(list.GetDeviceCount(), name, &flags, &channels, &lowest, &highest));
    EXPECT_FALSE(list.SelectDevice(-1));
    EXPECT_TRUE(list.SelectDevice(1));
    EXPECT_EQ(list.GetDeviceName(99, name), 1);
  }
}

TEST(AudioDevice, IdleDeviceAnswersStopAndStatus) {
  CWaveOutDevice device(kLoopback);
  ASSERT_TRUE(device.StartThread());
  EXPECT_TRUE(device.Stop());
  uint32_t mode = 1;
  int total = 1, current = 1, percent = 1;
  ASSERT_TRUE(device.GetProgress(&mode, &total, &current, &percent));
  EXPECT_EQ(mode + total + current + percent, 0u);
  AtomBuffer buffer(1);
  EXPECT_FALSE(device.QueueBuffer(buffer.pointers.data(), &buffer.done));
  EXPECT_EQ(device.GetResult(), CAudioDevice::kBusy);
  EXPECT_TRUE(buffer.done.IsSet());
}

TEST(AudioDevice, AtomRequestsCheckTheirParameters) {
  CWaveOutDevice device(kLoopback);
  ASSERT_TRUE(device.StartThread());
  struct Case {
    int format, rate, channels, buffers, frames;
  } refused[] = {{20, 8000, 1, 4, 128}, {2, 0, 1, 4, 128}, {2, 8000, 0, 4, 128}, {2, 8000, 1, 1, 128},
                 {2, 8000, 1, 4, 100}};
  for (const Case& c : refused) {
    EXPECT_FALSE(device.OpenBuffered(c.format, c.rate, c.channels, nullptr, c.buffers, c.frames));
    EXPECT_EQ(device.GetResult(), CAudioDevice::kBadParameters);
  }
  ASSERT_TRUE(device.OpenBuffered(2, 8000, 1, nullptr, 4, kFrames));
  EXPECT_TRUE(device.IsBusy());
  EXPECT_FALSE(device.OpenBuffered(2, 8000, 1, nullptr, 4, kFrames));
  EXPECT_EQ(device.GetResult(), CAudioDevice::kBusy);
  EXPECT_TRUE(device.Stop());
  EXPECT_FALSE(device.IsBusy());
}

// Atom buffers played into the loop-back come back from its input: the
// signal survives the 16-bit round trip, output values beyond full scale
// saturate, and the channel the output does not feed stays silent.
TEST(AudioDevice, AtomBuffersLoopBack) {
  CWaveInDevice in(kLoopback);
  CWaveOutDevice out(kLoopback);
  ASSERT_TRUE(in.StartThread());
  ASSERT_TRUE(out.StartThread());
  ASSERT_TRUE(in.OpenBuffered(2, 16000, 2, nullptr, 4, kFrames));
  CChannelMap left;
  left.Init(1, true, 0);  // the output feeds device channel 1 only
  ASSERT_TRUE(out.OpenBuffered(2, 16000, 1, &left, 4, kFrames));

  AtomBuffer played(1), recorded(2);
  std::vector<float> input;
  int next = 0;
  for (int block = 0; block < 12; ++block) {
    // The output keeps four buffers ahead of the input, so it never runs dry.
    for (int ahead = block == 0 ? 4 : 1; ahead > 0; --ahead) {
      for (int f = 0; f < kFrames; ++f, ++next) played.data[0][f] = next < 64 ? 1.5f : std::sin(next * 0.05f) * 0.5f;
      ASSERT_TRUE(out.QueueBuffer(played.pointers.data(), &played.done));
      ASSERT_TRUE(played.done.WaitFor(kWait));
    }
    ASSERT_TRUE(in.QueueBuffer(recorded.pointers.data(), &recorded.done));
    ASSERT_TRUE(recorded.done.WaitFor(kWait));
    input.insert(input.end(), recorded.data[0].begin(), recorded.data[0].end());
    for (float v : recorded.data[1]) ASSERT_EQ(v, 0.0f);
  }
  EXPECT_TRUE(out.Stop());
  EXPECT_TRUE(in.Stop());

  size_t start = 0;
  while (start < input.size() && input[start] == 0.0f) ++start;
  ASSERT_LT(start + 4 * kFrames, input.size());
  for (int f = 0; f < 64; ++f) ASSERT_EQ(input[start + f], 32767 / 32768.0f) << f;
  for (int f = 64; f < 4 * kFrames; ++f) ASSERT_NEAR(input[start + f], std::sin(f * 0.05f) * 0.5f, 1.0 / 32768) << f;
}

// A recording stopped part of the way into a buffer keeps what the device
// captured until the stop, whether a STOP or the device's end stops it:
// with buffers of a second, the file holds the whole time recorded (within
// a tenth of a second for the threads' wake-ups under load), not the whole
// buffers only.
TEST(AudioDevice, AStoppedRecordingKeepsThePartialBuffer) {
  using Clock = std::chrono::steady_clock;
  constexpr int kRate = 8000;
  const auto framesIn = [](Clock::duration d) { return std::chrono::duration<double>(d).count() * kRate; };
  for (const bool byDestruction : {false, true}) {
    CTempFolder folder;
    CSoundFile file;
    ASSERT_EQ(file.Create(folder.WidePath("rec.wav"), kPcm16 | CSoundFile::kRiffWave, 1, kRate, nullptr), 0);
    CChannelSet all;
    all.SelectAll();
    CShellWave item(nullptr, std::make_unique<CWaveSourceStream>(&file, 0, 30 * kRate, all));
    auto device = std::make_unique<CWaveInDevice>(kLoopback);
    ASSERT_TRUE(device->StartThread());
    const Clock::time_point opening = Clock::now();
    ASSERT_TRUE(device->OpenStream(CWaveStream::kWrite | kPcm16, &item, 0, 30 * kRate, nullptr, 4, kRate));
    const Clock::time_point opened = Clock::now();
    int current = 0;
    while (current < kRate && device->GetProgress(nullptr, nullptr, &current, nullptr))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Clock::time_point stopping = Clock::now();
    if (byDestruction)
      device.reset();
    else
      EXPECT_TRUE(device->Stop());
    const Clock::time_point stopped = Clock::now();
    const double recorded = static_cast<double>(file.GetFrameCount());
    EXPECT_GE(recorded, framesIn(stopping - opened) - 0.1 * kRate) << byDestruction;
    EXPECT_LE(recorded, framesIn(stopped - opening) + 0.1 * kRate) << byDestruction;
  }
}

// A sequence of many channels played in long buffers: what the device
// allocates for the request does not grow with the channels times the
// buffer (here 256 channels in buffers of 262144 frames, 128 MiB a buffer
// in the stream's layout, while no block above 16 MiB can be had), and a
// STOP ends the play.
TEST(AudioDevice, ManyChannelsPlayInLongBuffersWithLittleMemory) {
  CShellWave item(nullptr, std::make_unique<CWaveSequence>(256, 48000.0));
  auto& sequence = static_cast<CWaveSequence&>(*item.GetStream());
  ASSERT_TRUE(sequence.AddSegment(MakeSignalSegment(kValue, sequence, {L"2000000", L"0.25"}, 0, {})));
  ASSERT_TRUE(sequence.Prepare());
  CWaveOutDevice device(kLoopback);
  ASSERT_TRUE(device.StartThread());
  g_nLargestAllocation = std::size_t{16} << 20;
  const bool opened = device.OpenStream(CWaveStream::kRead | kPcm16, &item, 0, sequence.GetEnd(), nullptr, 4, 262144);
  uint32_t mode = 0;
  int total = 0;
  const bool running = device.GetProgress(&mode, &total, nullptr, nullptr);
  const bool stopped = device.Stop();
  g_nLargestAllocation = SIZE_MAX;
  ASSERT_TRUE(opened) << device.GetResult();
  EXPECT_TRUE(running);
  EXPECT_TRUE(mode & SDeviceRequest::kOutputAccepted);
  EXPECT_EQ(total, 2000000);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(device.IsBusy());
}

// A stream of silence whose reads, once slowed, take 20 ms each and count
// the frames they give after a stop was asked for.
class SlowStream : public CWaveStream {
 public:
  SlowStream(int channels, double rate, int length) {
    m_nType = kStream;
    m_nChannels = channels;
    m_dRate = m_dPlayRate = rate;
    m_nEnd = length;
    m_channelSet.SelectAll();
  }
  bool IsValid() override { return true; }
  int Transfer(int, int, int count, void* buffer) override {
    std::memset(buffer, 0, static_cast<size_t>(count) * m_nChannels * 2);
    if (slow) {
      entered.Set();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (stopAsked) afterStop += count;
    }
    return count;
  }
  std::atomic<bool> slow{false}, stopAsked{false};
  std::atomic<int64_t> afterStop{0};
  platform::Event entered;
};

// A STOP that comes while the device reads a long buffer (256 channels in
// buffers of 262144 frames, read a chunk at a time) waits for one chunk at
// most, not for the rest of the buffer.
TEST(AudioDevice, AStopCutsTheReadingOfALongBufferShort) {
  constexpr int kBufferFrames = 262144;
  auto owned = std::make_unique<SlowStream>(256, 2000000.0, 100000000);
  SlowStream& stream = *owned;
  CShellWave item(nullptr, std::move(owned));
  CWaveOutDevice device(kLoopback);
  ASSERT_TRUE(device.StartThread());
  ASSERT_TRUE(device.OpenStream(CWaveStream::kRead | kPcm16, &item, 0, stream.GetLength(), nullptr, 2, kBufferFrames));
  stream.slow = true;
  ASSERT_TRUE(stream.entered.WaitFor(5000));  // a played buffer is being read again
  stream.stopAsked = true;
  EXPECT_TRUE(device.Stop());
  EXPECT_LT(stream.afterStop, kBufferFrames / 4);
}

// A device that fails mid-stream (here ALSA's default PCM writes into a
// full disk) ends the request: the atom gets its buffer back and the next
// hand-over is refused, so nobody waits for ever.
TEST(AudioDevice, FailingDeviceEndsTheRequest) {
  const auto dir = std::filesystem::temp_directory_path() / ("zeq_alsa_full_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "asound.conf") << "pcm.quiet { type null }\n"
                                        "pcm.!default { type file slave.pcm \"quiet\" file \"/dev/full\" }\n";
  setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  AtomBuffer buffer(2);  // outlives the device
  CWaveOutDevice device(-1);  // the default device
  ASSERT_TRUE(device.StartThread());
  ASSERT_TRUE(device.OpenBuffered(2, 48000, 2, nullptr, 2, kFrames));
  bool refused = false;
  for (int i = 0; i < 50 && !refused; ++i) {
    refused = !device.QueueBuffer(buffer.pointers.data(), &buffer.done);
    ASSERT_TRUE(buffer.done.WaitFor(kWait));
  }
  EXPECT_TRUE(refused);
  EXPECT_TRUE(device.Stop());
  EXPECT_FALSE(device.IsBusy());
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A sequence the device reads in its own thread: at its read `refusedRead`
// the thread's next allocation is refused once, as memory that runs out
// there refuses it. A read after the first renders into a scratch of its
// own, so that a refusal then falls mid-play.
class RefusingSequence : public CWaveSequence {
 public:
  explicit RefusingSequence(int refusedRead) : CWaveSequence(1, 8000.0), m_nRefusedRead(refusedRead) {}
  int Transfer(int flags, int offset, int count, void* buffer) override {
    if (m_nReads++ == m_nRefusedRead) g_nAllocationsBeforeRefusal = 0;
    if (m_nReads > 1) std::vector<float> scratch(static_cast<size_t>(count));
    return CWaveSequence::Transfer(flags, offset, count, buffer);
  }

 private:
  const int m_nRefusedRead;
  int m_nReads = 0;
};

// A mono stream a recording writes into: from its write `refusedWrite` on
// the device thread's next allocation is refused once; each write takes a
// scratch of its own, as a stream that converts what it stores would.
class RefusingSink : public CWaveStream {
 public:
  RefusingSink(int length, int refusedWrite) : m_nRefusedWrite(refusedWrite) {
    m_nType = kStream;
    m_nChannels = 1;
    m_dRate = m_dPlayRate = 8000.0;
    m_nEnd = length;
    m_channelSet.SelectAll();
  }
  bool IsValid() override { return true; }
  int Transfer(int, int, int count, void*) override {
    if (m_nWrites++ == m_nRefusedWrite) g_nAllocationsBeforeRefusal = 0;
    std::vector<int16_t> scratch(static_cast<size_t>(count));
    return count;
  }

 private:
  const int m_nRefusedWrite;
  int m_nWrites = 0;
};

bool IdleWithin(const CAudioDevice& device, std::chrono::milliseconds bound) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (device.IsBusy() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !device.IsBusy();
}

}  // namespace

// Memory refused in the device's own thread, while the open reads the
// first frames (where rendering a sequence takes its blocks) or mid-play,
// ends the request: the open answers "no memory" (RC 1 for the statement),
// a play ends by itself with that code as its end's error, and the device
// plays the next request to its end.
TEST(AudioDevice, AllocationsRefusedInTheDeviceThreadEndTheRequest) {
  for (const int refusedRead : {0, 3}) {
    SCOPED_TRACE(refusedRead);
    CWaveOutDevice device(kLoopback);
    ASSERT_TRUE(device.StartThread());
    const auto play = [&device](int refused, int frames) {
      CShellWave item(nullptr, std::make_unique<RefusingSequence>(refused));
      auto& sequence = static_cast<CWaveSequence&>(*item.GetStream());
      EXPECT_TRUE(sequence.AddSegment(MakeSignalSegment(kValue, sequence, {std::to_wstring(frames), L"0.5"}, 0, {})));
      EXPECT_TRUE(sequence.Prepare());
      const bool opened = device.OpenStream(CWaveStream::kRead | kPcm16, &item, 0, frames, nullptr, 4, 256);
      const int result = device.GetResult();
      EXPECT_TRUE(IdleWithin(device, std::chrono::seconds(10)));
      return std::pair{opened ? 0 : result, device.GetEndError()};
    };
    // Thirty seconds of sound: only the refusal ends it within the bound.
    const auto [refusedResult, refusedEnd] = play(refusedRead, 240000);
    if (refusedRead == 0) {
      EXPECT_EQ(refusedResult, CAudioDevice::kNoMemory);
      EXPECT_EQ(device.GetRefusal(), L"no memory for the device buffers or the stream's frames");
    } else {
      EXPECT_EQ(refusedResult, 0);
      EXPECT_EQ(refusedEnd, rc::kOutOfMemory);
    }
    EXPECT_TRUE(device.Stop());
    const auto [nextResult, nextEnd] = play(-1, 2000);
    EXPECT_EQ(nextResult, 0);
    EXPECT_EQ(nextEnd, 0);
  }
}

// The same mid-recording: the recording ends by itself with the code, and
// the device records the next to its end.
TEST(AudioDevice, AllocationsRefusedInTheDeviceThreadEndARecording) {
  CWaveInDevice device(kLoopback);
  ASSERT_TRUE(device.StartThread());
  const auto record = [&device](int refusedWrite, int frames) {
    CShellWave item(nullptr, std::make_unique<RefusingSink>(frames, refusedWrite));
    const bool opened = device.OpenStream(CWaveStream::kWrite | kPcm16, &item, 0, frames, nullptr, 4, 256);
    EXPECT_TRUE(IdleWithin(device, std::chrono::seconds(10)));
    return std::pair{opened, device.GetEndError()};
  };
  EXPECT_EQ(record(2, 240000), std::pair(true, rc::kOutOfMemory));
  EXPECT_EQ(record(-1, 2000), std::pair(true, 0));
}
