// Playback and recording on the virtual loop-back device at 48 kHz stereo
// with 4 buffers of 256 frames while two other threads spin: the lost
// buffers, and the latency from the end of a buffer (its deadline on the
// device's clock) until the client has queued it again, at the 99.9th
// percentile and at most. The argument is the run time in seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/wave/wave_device.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kFrames = 256;
constexpr int kBuffers = 4;

void BM_LoopbackKeepsUp(benchmark::State& state) {
  const platform::WaveFormat format{2, 2, kRate};
  const auto period = std::chrono::nanoseconds(1000000000LL * kFrames / kRate);
  std::atomic<bool> spin{true};
  std::vector<std::thread> busy;
  for (int i = 0; i < 2; ++i)
    busy.emplace_back([&spin] {
      volatile unsigned x = 0;
      while (spin.load(std::memory_order_relaxed)) x = x + 1;
    });
  for (auto _ : state) {
    const platform::ThreadId me = platform::CurrentThreadId();
    auto out = platform::WaveDevice::Open(platform::WaveDirection::kOut, 0, format, me, nullptr);
    auto in = platform::WaveDevice::Open(platform::WaveDirection::kIn, 0, format, me, nullptr);
    std::vector<std::vector<uint8_t>> memory(2 * kBuffers, std::vector<uint8_t>(kFrames * 4));
    std::vector<platform::WaveHeader> headers(2 * kBuffers);
    for (int i = 0; i < 2 * kBuffers; ++i) headers[i] = {memory[i].data(), kFrames};
    const Clock::time_point origin = Clock::now();
    for (int i = 0; i < kBuffers; ++i) {
      out->Queue(&headers[i]);
      in->Queue(&headers[kBuffers + i]);
    }
    std::vector<double> latencies;
    int64_t outDone = 0, inDone = 0;
    const auto end = origin + std::chrono::seconds(state.range(0));
    while (Clock::now() < end) {
      platform::ThreadMessage msg;
      if (!platform::GetMessage(msg)) break;
      auto* header = reinterpret_cast<platform::WaveHeader*>(msg.lParam);
      if (!header) continue;
      const bool output = msg.message == platform::MM_WOM_DONE;
      const int64_t k = output ? outDone++ : inDone++;
      (output ? out : in)->Queue(header);
      const auto due = origin + period * (k + 1);
      latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - due).count());
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["lost"] = static_cast<double>(out->Losses().gaps + in->Losses().gaps);
    state.counters["buffers"] = static_cast<double>(latencies.size());
    state.counters["p99.9_us"] = latencies[latencies.size() * 999 / 1000];
    state.counters["max_us"] = latencies.back();
    state.counters["buffer_us"] = std::chrono::duration<double, std::micro>(period).count();
    out.reset();
    in.reset();
    platform::ThreadMessage msg;
    while (platform::PeekMessage(msg, true)) {
    }
  }
  spin = false;
  for (std::thread& t : busy) t.join();
}
BENCHMARK(BM_LoopbackKeepsUp)->Arg(5)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
