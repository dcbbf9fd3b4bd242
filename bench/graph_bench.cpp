// Speed of the graph objects drawing on a 1600 x 400 image: a waveform view
// of one hour of 16 kHz audio (rebuilt from the pair file and drawn), zooms
// to ten minutes (rebuilt from the sample file), the whole view of a short
// recording with fewer blocks than columns, recording into a waveform
// data set, and an x/y plot of 10^5 points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/hour_waveform.h"
#include "graph/xy_function.h"

namespace {

using namespace hour_waveform;

void WaveformFullHourView(benchmark::State& state) {
  HourRecording& hour = Hour();
  Canvas canvas;
  for (auto _ : state) {
    hour.set.SetView(AxisBit(kAxisX), 0, 3600);
    hour.set.Reload();  // from the pair file: the whole recording
    canvas.image.fill(Qt::black);
    hour.plot.Paint(canvas.dc, kPlot);
  }
}

void WaveformZoomTenMinutes(benchmark::State& state) {
  HourRecording& hour = Hour();
  Canvas canvas;
  double start = 0;
  for (auto _ : state) {
    start = std::fmod(start + 437, 3000);
    hour.set.SetView(AxisBit(kAxisX), start, start + 600);  // rebuilt from the samples
    canvas.image.fill(Qt::black);
    hour.plot.Paint(canvas.dc, kPlot);
  }
}

// The whole view of 5.8 s of 48 kHz audio recorded in blocks of 400: 696
// blocks for 850 columns, too few to give each column a whole block, so the
// ring comes from the samples' block extremes.
void WaveformFullViewOfFewBlocks(benchmark::State& state) {
  constexpr uint32_t kSamples = 278'400, kInput = 400, kColumns = 850;
  std::vector<double> samples(kSamples);
  for (uint32_t i = 0; i < kSamples; ++i) samples[i] = std::sin(i * 0.017) * std::sin(i * 0.0002);
  CWaveDataSet set(L"speech", nullptr, kColumns, kSamples, false, true);
  set.SetInputLength(kInput);
  set.SetRangeAndView(AxisBit(kAxisX), 0, kSamples, 0, kSamples);
  for (uint32_t i = 0; i < kSamples; i += kInput) set.AddFrames(samples.data() + i, kInput);
  set.SetReadMode(true);
  for (auto _ : state) benchmark::DoNotOptimize(set.Reload());
}

void WaveformRecord(benchmark::State& state) {
  constexpr uint32_t kSamples = 10'000'000;
  std::vector<double> samples(kSamples);
  for (uint32_t i = 0; i < kSamples; ++i) samples[i] = std::sin(i * 0.001);
  CWaveDataSet set(L"rec", nullptr, kWidth, kSamples, false, true);
  set.SetInputLength(kBlock);
  for (auto _ : state) {
    state.PauseTiming();
    set.SetReadMode(false);  // a new recording: new swap files
    state.ResumeTiming();
    for (uint32_t i = 0; i < kSamples; i += kBlock) set.AddFrames(samples.data() + i, kBlock);
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void XYPlotHundredThousandPoints(benchmark::State& state) {
  constexpr int kPoints = 100'000;
  CXYDataSet set(L"xy", nullptr, nullptr, kPoints, true);
  std::vector<double> x(kPoints), y(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    x[i] = i;
    y[i] = std::sin(i * 0.001) + 0.1 * std::sin(i * 0.37);
  }
  set.SetX(x.data());
  CArraySource ys(y);
  set.Consume(ys);
  CXYFunction plot(L"xy", &set, 0, kPoints - 1, -1.2, 1.2, CXYFunction::kLine, 0, 1, 0xFFFFFF, 0, true);
  plot.SetVisible(true);
  Canvas canvas;
  for (auto _ : state) {
    canvas.image.fill(Qt::black);
    plot.Paint(canvas.dc, kPlot);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(WaveformFullHourView)->Unit(benchmark::kMillisecond);
BENCHMARK(WaveformZoomTenMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(WaveformFullViewOfFewBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(WaveformRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(XYPlotHundredThousandPoints)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunPaintBenchmarks(argc, argv); }
