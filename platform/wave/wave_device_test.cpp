#include "platform/wave/wave_device.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/wave/loopback_wave.h"

namespace platform {

void PrintTo(const WaveLosses& l, std::ostream* os) {
  *os << "{gaps " << l.gaps << ", frames " << l.frames << ", first " << l.first << ", end " << l.end << "}";
}

namespace {

constexpr int kLoopback = 0;

// A buffer with its header.
struct Buffer {
  Buffer(const WaveFormat& format, uint32_t frames) : bytes(static_cast<size_t>(frames) * format.FrameBytes()) {
    header.data = bytes.data();
    header.frames = frames;
  }
  std::vector<uint8_t> bytes;
  WaveHeader header;
};

// Takes the calling thread's next notification, waiting at most 2 s.
bool NextNotification(ThreadMessage& msg) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until) {
    if (PeekMessage(msg, true)) return true;
    WaitMessage(50);
  }
  return false;
}

// Each test starts with an empty queue: devices of an earlier test in the
// same program may have posted their close notifications.
class WaveDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    ThreadMessage msg;
    while (PeekMessage(msg, true)) {
    }
  }
};

TEST_F(WaveDeviceTest, LoopbackIsListedFirstAndTakesEveryFormat) {
  ASSERT_GE(WaveDeviceCount(WaveDirection::kOut), 1);
  ASSERT_GE(WaveDeviceCount(WaveDirection::kIn), 1);
  WaveDeviceCaps caps;
  ASSERT_TRUE(GetWaveDeviceCaps(WaveDirection::kIn, kLoopback, caps));
  EXPECT_EQ(caps.name, L"virtual loop-back");
  EXPECT_EQ(caps.formats, (std::vector<int>{1, 2, 3, 4, 20}));
  EXPECT_FALSE(GetWaveDeviceCaps(WaveDirection::kOut, WaveDeviceCount(WaveDirection::kOut), caps));
}

TEST_F(WaveDeviceTest, OpenRefusesBadFormatsAndASecondUser) {
  const ThreadId me = CurrentThreadId();
  int result = -1;
  struct Case {
    WaveFormat format;
    int device;
    int expected;
  } cases[] = {
      {{7, 2, 48000}, kLoopback, kWaveBadFormat},
      {{2, 0, 48000}, kLoopback, kWaveBadFormat},
      {{2, kLoopbackChannels + 1, 48000}, kLoopback, kWaveBadFormat},
      {{2, 2, 48000}, 1 << 20, kWaveBadDevice},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaveDevice::Open(WaveDirection::kOut, c.device, c.format, me, &result), nullptr);
    EXPECT_EQ(result, c.expected);
  }
  auto first = WaveDevice::Open(WaveDirection::kOut, kLoopback, {2, 2, 48000}, me, &result);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(WaveDevice::Open(WaveDirection::kOut, kLoopback, {2, 2, 48000}, me, &result), nullptr);
  EXPECT_EQ(result, kWaveAllocated);
  first.reset();
  EXPECT_NE(WaveDevice::Open(WaveDirection::kOut, kLoopback, {2, 2, 48000}, me, &result), nullptr);
}

TEST_F(WaveDeviceTest, BuffersComeBackInOrderAndResetReturnsTheRestAtOnce) {
  const WaveFormat format{2, 2, 8000};
  std::vector<Buffer> buffers;
  for (int i = 0; i < 4; ++i) buffers.emplace_back(format, 800);  // 100 ms each
  auto device = WaveDevice::Open(WaveDirection::kOut, kLoopback, format, CurrentThreadId(), nullptr);
  ASSERT_NE(device, nullptr);
  for (Buffer& b : buffers) ASSERT_TRUE(device->Queue(&b.header));
  ThreadMessage msg;
  ASSERT_TRUE(NextNotification(msg));
  EXPECT_EQ(msg.message, MM_WOM_DONE);
  EXPECT_EQ(msg.lParam, reinterpret_cast<intptr_t>(&buffers[0].header));
  EXPECT_EQ(buffers[0].header.recorded, 800u);

  const auto before = std::chrono::steady_clock::now();
  device->Reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(NextNotification(msg));
    EXPECT_EQ(msg.lParam, reinterpret_cast<intptr_t>(&buffers[i].header)) << i;
    EXPECT_LT(buffers[i].header.recorded, 800u);
    EXPECT_FALSE(buffers[i].header.failed);
  }
  EXPECT_FALSE(device->Queue(nullptr));
  device.reset();
  ASSERT_TRUE(NextNotification(msg));
  EXPECT_EQ(msg.message, MM_WOM_CLOSE);
}

// What is played into the loop-back comes back from its input, sample for
// sample, after silence.
TEST_F(WaveDeviceTest, LoopbackRoundTrip) {
  const WaveFormat format{2, 2, 16000};
  const uint32_t frames = 320;  // 20 ms
  const ThreadId me = CurrentThreadId();
  auto in = WaveDevice::Open(WaveDirection::kIn, kLoopback, format, me, nullptr);
  auto out = WaveDevice::Open(WaveDirection::kOut, kLoopback, format, me, nullptr);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);

  std::vector<Buffer> played, recorded;
  for (int i = 0; i < 4; ++i) {
    played.emplace_back(format, frames);
    auto* s = reinterpret_cast<int16_t*>(played.back().bytes.data());
    for (uint32_t f = 0; f < frames; ++f) {
      s[2 * f] = static_cast<int16_t>(1 + i * frames + f);
      s[2 * f + 1] = static_cast<int16_t>(-1 - static_cast<int>(i * frames + f));
    }
  }
  for (int i = 0; i < 12; ++i) recorded.emplace_back(format, frames);
  for (Buffer& b : recorded) ASSERT_TRUE(in->Queue(&b.header));
  for (Buffer& b : played) ASSERT_TRUE(out->Queue(&b.header));

  std::vector<int16_t> input;
  for (int done = 0; done < 12;) {
    ThreadMessage msg;
    ASSERT_TRUE(NextNotification(msg));
    if (msg.message != MM_WIM_DATA) continue;
    auto* h = reinterpret_cast<WaveHeader*>(msg.lParam);
    EXPECT_EQ(h, &recorded[done].header);
    auto* s = reinterpret_cast<int16_t*>(h->data);
    input.insert(input.end(), s, s + 2 * h->recorded);
    ++done;
  }
  size_t start = 0;
  while (start < input.size() && input[start] == 0) ++start;
  ASSERT_GE(start, 2u * 16000 * kLoopbackDelayMs / 1000);
  ASSERT_LE(start + 2 * 4 * frames, input.size());
  for (uint32_t f = 0; f < 4 * frames; ++f) {
    ASSERT_EQ(input[start + 2 * f], static_cast<int16_t>(1 + f)) << f;
    ASSERT_EQ(input[start + 2 * f + 1], static_cast<int16_t>(-1 - static_cast<int>(f))) << f;
  }
}

// Mono PCM16 buffers of one value, and the values a buffer holds.
Buffer Filled(const WaveFormat& format, uint32_t frames, int16_t value) {
  Buffer buffer(format, frames);
  auto* s = reinterpret_cast<int16_t*>(buffer.bytes.data());
  std::fill(s, s + frames, value);
  return buffer;
}
std::vector<int16_t> Samples(const Buffer& buffer) {
  const auto* s = reinterpret_cast<const int16_t*>(buffer.bytes.data());
  return {s, s + buffer.header.recorded};
}
// Waits for the notifications of `count` recorded buffers.
bool WaitRecorded(int count) {
  ThreadMessage msg;
  for (int done = 0; done < count;) {
    if (!NextNotification(msg)) return false;
    done += msg.message == MM_WIM_DATA;
  }
  return true;
}

// The loop-back's input waits, within one more period, for a buffer its
// output sends late, instead of padding it with silence: the output's
// buffer comes half a period after the input's deadline.
TEST_F(WaveDeviceTest, LoopbackInputWaitsForAnOutputBufferSentLate) {
  const WaveFormat format{2, 1, 8000};
  const uint32_t frames = 8000;  // 1 s
  const uint32_t silence = 8000 * kLoopbackDelayMs / 1000;
  const ThreadId me = CurrentThreadId();
  // The buffers outlive the devices, whose threads may still be using them.
  Buffer recorded(format, frames);
  Buffer played = Filled(format, frames, 1000);
  auto in = WaveDevice::Open(WaveDirection::kIn, kLoopback, format, me, nullptr);
  auto out = WaveDevice::Open(WaveDirection::kOut, kLoopback, format, me, nullptr);
  ASSERT_TRUE(in && out);
  ASSERT_TRUE(in->Queue(&recorded.header));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(out->Queue(&played.header));
  ASSERT_TRUE(WaitRecorded(1));
  std::vector<int16_t> expected(silence, 0);
  expected.resize(frames, 1000);
  EXPECT_EQ(Samples(recorded), expected);
  EXPECT_EQ(in->Losses(), WaveLosses{});
  EXPECT_EQ(out->Losses(), WaveLosses{});
}

// What the loop-back could not have: the input pads what the open output
// never sent, as one gap after the frames it had; the output counts the
// time it ran dry between two buffers as a gap after its first buffer.
TEST_F(WaveDeviceTest, LoopbackCountsTheFramesItLostOrPadded) {
  const WaveFormat format{2, 1, 8000};
  const uint32_t silence = 8000 * kLoopbackDelayMs / 1000;
  const ThreadId me = CurrentThreadId();
  // The buffers outlive the devices, whose threads may still be using them.
  Buffer first = Filled(format, 800, 1000);  // 100 ms
  Buffer recorded[2] = {Buffer(format, 1600), Buffer(format, 1600)};
  Buffer second = Filled(format, 800, 1000);
  auto in = WaveDevice::Open(WaveDirection::kIn, kLoopback, format, me, nullptr);
  auto out = WaveDevice::Open(WaveDirection::kOut, kLoopback, format, me, nullptr);
  ASSERT_TRUE(in && out);
  ASSERT_TRUE(out->Queue(&first.header));
  for (Buffer& b : recorded) ASSERT_TRUE(in->Queue(&b.header));
  ASSERT_TRUE(WaitRecorded(2));
  std::vector<int16_t> expected(silence, 0);
  expected.resize(silence + 800, 1000);
  expected.resize(1600, 0);
  EXPECT_EQ(Samples(recorded[0]), expected);
  EXPECT_EQ(Samples(recorded[1]), std::vector<int16_t>(1600, 0));
  EXPECT_EQ(in->Losses(), (WaveLosses{1, 3200 - silence - 800, silence + 800, 3200}));
  EXPECT_EQ(recorded[0].header.losses, (WaveLosses{1, 1600 - silence - 800, silence + 800, 1600}));
  EXPECT_EQ(recorded[1].header.losses, (WaveLosses{1, 1600, 0, 1600}));
  EXPECT_EQ(out->Losses(), WaveLosses{});

  ASSERT_TRUE(out->Queue(&second.header));
  for (int wait = 0; wait < 200 && out->Losses().gaps == 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const WaveLosses gap = out->Losses();
  EXPECT_EQ(gap.gaps, 1u);
  EXPECT_EQ(gap.first, 800u);
  EXPECT_GT(gap.frames, 800u);  // more than the 100 ms it surely was
  ThreadMessage msg;
  while (NextNotification(msg) && msg.lParam != reinterpret_cast<intptr_t>(&second.header)) {
  }
  EXPECT_EQ(second.header.losses, (WaveLosses{1, gap.frames, 0, gap.frames}));
}

// A loop-back output kept from running while it plays (here its process
// is stopped, as a busy machine may keep its thread waiting) comes back
// late and plays what was queued meanwhile at once, leaving its feeder no
// time for the next buffer: the gap before that one is its own, not a loss.
// The child's status: 0 no gap counted, 1 a gap, 2 the output was not
// under way when stopped (tried again), 3 no device.
TEST_F(WaveDeviceTest, ALoopbackThatCameBackLateCountsNoGapOfItsOwn) {
  using namespace std::chrono_literals;
  int code = 2;
  for (int attempt = 0; attempt < 5 && code == 2; ++attempt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const WaveFormat format{2, 1, 8000};
      Buffer first = Filled(format, 3200, 1000);  // 400 ms
      Buffer second = Filled(format, 800, 1000);  // 100 ms
      Buffer third = Filled(format, 800, 1000);
      auto out = WaveDevice::Open(WaveDirection::kOut, kLoopback, format, CurrentThreadId(), nullptr);
      if (!out || !out->Queue(&first.header) || !out->Queue(&second.header)) _exit(3);
      std::this_thread::sleep_for(100ms);
      raise(SIGSTOP);
      ThreadMessage msg;
      if (!NextNotification(msg)) _exit(3);
      const auto firstDone = std::chrono::steady_clock::now();
      if (!NextNotification(msg)) _exit(3);
      if (std::chrono::steady_clock::now() - firstDone > 50ms) _exit(2);
      if (!out->Queue(&third.header) || !NextNotification(msg)) _exit(3);
      _exit(out->Losses().gaps == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
      std::this_thread::sleep_for(600ms);
      kill(child, SIGCONT);
      ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFEXITED(status));
    code = WEXITSTATUS(status);
  }
  EXPECT_EQ(code, 0) << (code == 1 ? "its own lateness counted as a gap" : "no test ran");
}

// ALSA with a configuration of the test's own: the default PCM writes what
// it is given to a file, so the path runs without a sound card.
TEST_F(WaveDeviceTest, AlsaWritesExactlyTheBytesPlayed) {
  const auto dir = std::filesystem::temp_directory_path() / ("zeq_alsa_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto raw = dir / "out.raw";
  const auto conf = dir / "asound.conf";
  std::ofstream(conf) << "pcm.quiet { type null }\n"
                         "pcm.!default { type file slave.pcm \"quiet\" file \""
                      << raw.string() << "\" format \"raw\" }\n";
  setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);

  const WaveFormat format{2, 2, 48000};
  std::vector<Buffer> buffers;
  for (int i = 0; i < 3; ++i) {
    buffers.emplace_back(format, 1000);
    for (size_t k = 0; k < buffers.back().bytes.size(); ++k) buffers.back().bytes[k] = static_cast<uint8_t>(k * 7 + i);
  }
  int result = -1;
  auto device = WaveDevice::Open(WaveDirection::kOut, -1, format, CurrentThreadId(), &result);
  ASSERT_NE(device, nullptr) << result;
  for (Buffer& b : buffers) ASSERT_TRUE(device->Queue(&b.header));
  for (int i = 0; i < 3; ++i) {
    ThreadMessage msg;
    ASSERT_TRUE(NextNotification(msg));
    EXPECT_EQ(msg.message, MM_WOM_DONE);
    EXPECT_EQ(reinterpret_cast<WaveHeader*>(msg.lParam)->recorded, 1000u);
  }
  device.reset();

  std::ifstream file(raw, std::ios::binary);
  const std::vector<uint8_t> written{std::istreambuf_iterator<char>(file), {}};
  std::vector<uint8_t> expected;
  for (const Buffer& b : buffers) expected.insert(expected.end(), b.bytes.begin(), b.bytes.end());
  EXPECT_EQ(written, expected);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
