// The order-tracking atoms over an hour of 16 kHz signal, as multiples of
// real time: a machine running up from 10 to 50 revolutions per second with a
// tacho of 4 pulses per revolution and tones on orders 3 and 7. The chain
// ORDERANGLE -> ORDERFILT -> ORDERFFT (DELTA 0.001, WIDTH 0.005, FJIT 0.1,
// H 32, a block every 512 samples), and VOLDKALMANFILTER tracking 4 orders
// with D = 2 in blocks of 1024. ORDERFILT follows ORDERANGLE's speed wave
// (TYP 1): over an hour the angle climbs past 2^16 revolutions, where a float
// wave's steps exceed a sample's turn and its derivative is no speed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace {

constexpr double kRate = 16000.0;
// 57,600,000 frames: one float vector of this length takes 230.4 MB.
constexpr int kHourFrames = 3600 * 16000;

// Revolutions and speed of the run-up at t seconds: 10 to 50 rev/s in an hour.
double Revolutions(double t) { return 10.0 * t + 20.0 / 3600.0 * t * t; }
// The derivative of Revolutions, so the two must change together. At t = 3600 they give 50 rev/s
// and 108,000 revolutions.
double Speed(double t) { return 10.0 + 40.0 / 3600.0 * t; }

enum class EMachineSignal { kTacho, kVibration, kSpeed };

std::vector<float> MachineSignal(EMachineSignal what) {
  std::vector<float> x(kHourFrames);
  for (int i = 0; i < kHourFrames; ++i) {
    const double t = i / kRate, revolutions = Revolutions(t);
    const double pulse = 4.0 * revolutions;
    switch (what) {
      // High for the first half of each pulse: at 10 rev/s a pulse lasts 400 samples, 200 at 1 and
      // 200 at 0; at 50 rev/s it lasts 80.
      case EMachineSignal::kTacho: x[static_cast<size_t>(i)] = pulse - std::floor(pulse) < 0.5 ? 1.0f : 0.0f; break;
      case EMachineSignal::kSpeed: x[static_cast<size_t>(i)] = static_cast<float>(Speed(t)); break;
      case EMachineSignal::kVibration:
        // The phase is kept in double up to the sine. By the end of the hour order 7 has reached
        // about 4.75 million radians, where neighbouring floats lie 0.5 apart and the tone would
        // be lost.
        x[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 3.0 * revolutions) +
                                                       0.2 * std::sin(2 * std::numbers::pi * 7.0 * revolutions));
        break;
    }
  }
  return x;
}

// A stream of frames that takes every write and keeps nothing.
class CDiscardStream : public CWaveStream {
 public:
  // The stream has its full length from the start, and Transfer checks each request against this
  // end.
  explicit CDiscardStream(int channels) {
    m_nType = kStream;
    m_nChannels = channels;
    m_dRate = kRate;
    m_nEnd = kHourFrames;
  }
  bool IsValid() override { return true; }
  int Transfer(int flags, int offset, int count, void*) override {
    // Only float frames within the hour are accepted. The buffer is never touched, so a read would
    // report success too and leave it unfilled: the stream serves for outputs alone.
    if ((flags & kFormatMask) != kFloat || offset < 0 || offset + count > m_nEnd) return kRefused;
    return count;
  }
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_OrderChainOfAnHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  auto tacho = MakeWave(1, kRate, MachineSignal(EMachineSignal::kTacho));
  auto vibration = MakeWave(1, kRate, MachineSignal(EMachineSignal::kVibration));
  // These three start as zeros and carry the results between the stages: ORDERANGLE fills angle
  // and speed, ORDERFILT reads speed and fills filtered, ORDERFFT reads angle and filtered. They
  // outlive the harnesses, which get bare pointers to them, and the stages must run in this order.
  auto angle = MakeWave(1, kRate, std::vector<float>(kHourFrames));
  auto speed = MakeWave(1, kRate, std::vector<float>(kHourFrames));
  auto filtered = MakeWave(1, kRate, std::vector<float>(kHourFrames));
  // 112,500 blocks with no remainder; the divisor must equal the SAMPLES given to ORDERFFT.
  const int nBlocks = kHourFrames / 512;
  double angleSeconds = 0, filterSeconds = 0, fftSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      // The braces end each harness before its clock is read, so a stage's seconds include setting
      // it up and tearing it down.
      CAtomHarness h(L"ORDERANGLE");
      h.AddItem(L"tacho", CShellWave::kTypeCode, tacho.get());
      h.AddItem(L"angle", CShellWave::kTypeCode, angle.get());
      h.AddItem(L"speed", CShellWave::kTypeCode, speed.get());
      // A text constant names a wave by the name it was added under with AddItem, so the two
      // spellings must agree.
      h.SetConstant(L"ROTATION", std::wstring(L"speed"));
      // The 4 matches the pulses per revolution that MachineSignal writes into the tacho wave.
      for (const auto& [pszInput, value] : {std::pair{L"TICKORD", 4.0}, std::pair{L"DELTA", 0.01}, std::pair{L"TE", 20.0},
                                            std::pair{L"TG", 10.0}, std::pair{L"WINDOW", 4000.0}})
        h.SetConstant(pszInput, value);
      h.SetConstant(L"WAVORD", std::wstring(L"tacho"));
      h.SetConstant(L"ANGLE", std::wstring(L"angle"));
      if (!h.Prepare() || h.Run(1) != 1) state.SkipWithError("ORDERANGLE failed");
    }
    angleSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    {
      CAtomHarness h(L"ORDERFILT");
      h.AddItem(L"speed", CShellWave::kTypeCode, speed.get());
      h.AddItem(L"sig", CShellWave::kTypeCode, vibration.get());
      h.AddItem(L"out", CShellWave::kTypeCode, filtered.get());
      for (const auto& [pszInput, value] : {std::pair{L"BO", 1.0}, std::pair{L"HO", 32.0}, std::pair{L"DELTA", 0.001},
                                            std::pair{L"WIDTH", 0.005}, std::pair{L"FJIT", 0.1}, std::pair{L"TYP", 1.0}})
        h.SetConstant(pszInput, value);
      // ANGLE is given the speed wave here, not the angle wave; this goes with TYP 1 above.
      h.SetConstant(L"ANGLE", std::wstring(L"speed"));
      h.SetConstant(L"WAVSIG", std::wstring(L"sig"));
      h.SetConstant(L"SIGFILT", std::wstring(L"out"));
      if (!h.Prepare() || h.Run(1) != 1) state.SkipWithError("ORDERFILT failed");
    }
    filterSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    {
      CAtomHarness h(L"ORDERFFT");
      h.AddItem(L"angle", CShellWave::kTypeCode, angle.get());
      h.AddItem(L"filt", CShellWave::kTypeCode, filtered.get());
      for (const auto& [pszInput, value] : {std::pair{L"SAMPLES", 512.0}, std::pair{L"BO", 1.0},
                                            std::pair{L"HO", 32.0}, std::pair{L"WINDOW", 1.0}, std::pair{L"OUTTYP", 1.0}})
        h.SetConstant(pszInput, value);
      h.SetConstant(L"WAVANG", std::wstring(L"angle"));
      h.SetConstant(L"WAVFILT", std::wstring(L"filt"));
      // Unlike the two stages before it, which do the hour in one run, this one runs once per
      // block.
      if (!h.Prepare() || h.Run(nBlocks) != nBlocks) state.SkipWithError("ORDERFFT failed");
      benchmark::DoNotOptimize(h.Output(L"WC").GetColumnData(0));
    }
    fftSeconds = Seconds(start);
  }
  // A rate counter is divided by the elapsed time, here wall time over all three stages: one round
  // of 36 s would give 100.
  state.counters["x_real_time"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The stage times are those of the last round, which is the only one as long as Iterations(1)
  // stands.
  state.counters["angle_s"] = angleSeconds;
  state.counters["filter_s"] = filterSeconds;
  state.counters["fft_s"] = fftSeconds;
  // Done once the last harness is gone, since the harnesses work with the registered atoms.
  DeleteAtomPrototypes();
}
BENCHMARK(BM_OrderChainOfAnHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_VoldKalmanOfAnHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  auto vibration = MakeWave(1, kRate, MachineSignal(EMachineSignal::kVibration));
  auto speed = MakeWave(1, kRate, MachineSignal(EMachineSignal::kSpeed));
  // One channel for each of the four orders. Stored as floats, the hour would take 921.6 MB for
  // the amplitude and as much again for the phase.
  CShellWave amplitude(nullptr, std::make_unique<CDiscardStream>(4));
  CShellWave phase(nullptr, std::make_unique<CDiscardStream>(4));
  // 1024 divides the hour exactly into 56,250 blocks, so this asks for one block more than the
  // signal fills. The divisor goes with NMAX below.
  const int nBlocks = kHourFrames / 1024 + 1;
  for (auto _ : state) {
    CAtomHarness h(L"VOLDKALMANFILTER");
    h.AddItem(L"sig", CShellWave::kTypeCode, vibration.get());
    h.AddItem(L"rot", CShellWave::kTypeCode, speed.get());
    h.AddItem(L"amp", CShellWave::kTypeCode, &amplitude);
    h.AddItem(L"pha", CShellWave::kTypeCode, &phase);
    h.SetConstant(L"SIG", std::wstring(L"sig"));
    h.SetConstant(L"ROT", std::wstring(L"rot"));
    h.SetConstant(L"OAMPL", std::wstring(L"amp"));
    h.SetConstant(L"OPHAS", std::wstring(L"pha"));
    for (const auto& [pszInput, value] : {std::pair{L"SR", kRate}, std::pair{L"DMAX", 2.0}, std::pair{L"Q0", 1e-6},
                                          std::pair{L"Q1", 0.0}, std::pair{L"R0", 1.0}, std::pair{L"NMAX", 1024.0}})
      h.SetConstant(pszInput, value);
    // The vibration has tones on 3 and 7 only; 1 and 5 are tracked with no tone of their own. The
    // count must match the channels of the two output streams.
    const double orders[] = {1.0, 3.0, 5.0, 7.0};
    // Fed once, before Prepare: Run gets no feeding function here, so the orders stay the same for
    // the whole hour.
    h.Feed(L"ORDER").SetVectorFrom(4, orders);
    if (!h.Prepare() || h.Run(nBlocks) != nBlocks) state.SkipWithError("VOLDKALMANFILTER failed");
  }
  state.counters["x_real_time"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  DeleteAtomPrototypes();
}
BENCHMARK(BM_VoldKalmanOfAnHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
