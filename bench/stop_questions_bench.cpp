// What asking for a stop costs the long computations that ask: the FIR
// design of 16 M taps, the pitch track of 20 s of 16 kHz audio with a step
// of one sample, and fills of 16 M elements (zeros, as the pitch track's
// and the design's room is filled, and a ramp, as Fill's), each run with
// the test the shell gives (the end signal, then the shell's state) and
// without any, in the same run.
// Counters: ratio (time asking over time not asking; 1.02 is 2 % slower)
// and longest_gap_ms (the most work between two questions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "dsp/filters/fir_filter.h"
#include "dsp/kit/stop_check.h"
#include "dsp/tracking/pitch_autocorrelation.h"
#include "platform/process/end_signal.h"

namespace {

using Clock = std::chrono::steady_clock;

// The shell's test, with the longest time between two of its questions.
class CTimedStopTest {
 public:
  std::function<bool()> Test() {
    m_last = Clock::now().time_since_epoch().count();
    return [this] {
      const int64_t now = Clock::now().time_since_epoch().count();
      const int64_t gap = now - m_last.exchange(now);
      int64_t longest = m_longest;
      while (gap > longest && !m_longest.compare_exchange_weak(longest, gap)) {
      }
      return platform::GetEndSignal() != 0 || m_state.load() >= 3;
    };
  }
  double LongestGapMs() const { return std::chrono::duration<double, std::milli>(Clock::duration(m_longest)).count(); }

 private:
  std::atomic<int64_t> m_last{0}, m_longest{0};
  std::atomic<int> m_state{0};
};

// The best of the iterations' times of f(test) with and without a test.
template <typename F>
void CompareAsking(benchmark::State& state, F run) {
  double plain = 1e30, asking = 1e30, longestGap = 0.0;
  for (auto _ : state) {
    auto start = Clock::now();
    run(std::function<bool()>());
    plain = std::min(plain, std::chrono::duration<double>(Clock::now() - start).count());
    CTimedStopTest test;
    start = Clock::now();
    run(test.Test());
    asking = std::min(asking, std::chrono::duration<double>(Clock::now() - start).count());
    longestGap = std::max(longestGap, test.LongestGapMs());
  }
  state.counters["seconds"] = asking;
  state.counters["ratio"] = asking / plain;
  state.counters["longest_gap_ms"] = longestGap;
}

void BM_FirDesignAsking(benchmark::State& state) {
  CompareAsking(state, [](const std::function<bool()>& stopped) {
    CFirFilter filter;
    if (!filter.Design(0.1, 0.2, 1 << 24, stopped)) std::abort();
    benchmark::DoNotOptimize(filter.Coefficients().data());
  });
}
BENCHMARK(BM_FirDesignAsking)->Iterations(5)->Unit(benchmark::kSecond);

void BM_F0acAsking(benchmark::State& state) {
  const double rate = 16000;
  std::vector<double> x(static_cast<size_t>(20 * rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = i / rate;
    const double phase = 2 * std::numbers::pi * t;
    x[i] = std::sin(phase * (120 + 20 * std::sin(t))) + 0.3 * std::sin(phase * 370);
  }
  const SPitchSettings settings{.m_dSampleRate = rate, .m_dTimeStep = 1 / rate, .m_dCeiling = 600};
  CPitchTracker tracker;
  SPitchTrack track;
  CompareAsking(state, [&](const std::function<bool()>& stopped) {
    if (!tracker.Track(x.data(), static_cast<int>(x.size()), settings, track, stopped)) std::abort();
  });
}
BENCHMARK(BM_F0acAsking)->Iterations(5)->Unit(benchmark::kSecond);

constexpr size_t kFilled = size_t{1} << 24;

void BM_ZeroFillAsking(benchmark::State& state) {
  std::vector<double> v(kFilled);
  CompareAsking(state, [&](const std::function<bool()>& stopped) {
    CStopCheck stop(stopped);
    if (!stop.Assign(v, kFilled, 0.0)) std::abort();
    benchmark::DoNotOptimize(v.data());
  });
}
BENCHMARK(BM_ZeroFillAsking)->Iterations(50)->Unit(benchmark::kSecond);

void BM_RampFillAsking(benchmark::State& state) {
  std::vector<double> v(kFilled);
  CompareAsking(state, [&](const std::function<bool()>& stopped) {
    CStopCheck stop(stopped);
    double value = 0.0;
    if (!stop.ForEach(0, kFilled, CStopCheck::UnitsPerBlock(1), [&](int64_t i) {
          v[i] = value;
          value += 0.5;
        }))
      std::abort();
    benchmark::DoNotOptimize(v.data());
  });
}
BENCHMARK(BM_RampFillAsking)->Iterations(20)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
