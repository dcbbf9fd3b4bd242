// Speed of the spectrogram on a 1600 x 512 image: one hour of 1024-point
// spectra with a 256-sample hop at 16 kHz (225,000 frames) recorded into
// binary16 swap files; the full view drawn from its prepared lines, zooms to
// ten minutes (frames read from the swap file and merged), and live
// scrolling of 1,000 new frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/paint_canvas.h"
#include "graph/fake_graph_host.h"
#include "graph/spectrogram.h"

namespace {

constexpr int kWidth = 1600, kHeight = 512;
constexpr platform::Rect kPlot{0, 0, kWidth, kHeight};
constexpr int kBins = 1024;
constexpr int kFrames = 225'000;
constexpr double kSeconds = 3600;

// A harmonic tone whose pitch glides, over a noise floor, in dB.
class SpectrumMaker {
 public:
  SpectrumMaker() : m_spectrum(kBins) {}
  const std::vector<double>& Frame(int k) {
    const double f0 = 20 + 15 * std::sin(k * 0.002);
    for (int j = 0; j < kBins; ++j) {
      const double harmonic = std::fmod(j, f0);
      const double peak = std::min(harmonic, f0 - harmonic);
      m_spectrum[j] = -120 + 10 * std::sin(j * 0.7 + k) + 100 * std::exp(-peak * peak * 0.5) * (1 - j / 1500.0);
    }
    return m_spectrum;
  }

 private:
  std::vector<double> m_spectrum;
};

struct HourRecording {
  HourRecording() : set(L"hour", nullptr, nullptr, kFrames, kWidth, kBins, true),
                    plot(L"hour", &set, 0, &palette, CSpectrogram::kLinear, true) {
    SetVirtualScreenSize({1920, 1080});
    set.SetDisplayFrames(kFrames);
    set.SetRange(AxisBit(kAxisX), 0, kSeconds);
    plot.SetRange(AxisBit(kAxisX), 0, kSeconds);
    plot.SetRangeAndView(AxisBit(kAxisY), 0, kBins - 1, 0, kBins - 1);
    SpectrumMaker maker;
    std::vector<std::vector<double>> frames(64);
    for (int k = 0; k < 64; ++k) frames[k] = maker.Frame(k * 97);
    for (int k = 0; k < kFrames; ++k) set.AddSpectrum(frames[k % 64]);
    set.SetReadMode(true);
    host.updateRect = {};  // direct drawing: rebuild in the calling thread
    plot.SetHost(&host);
    plot.SetVisible(true);
  }
  FakeGraphHost host;
  CSpecPalette palette;
  CSpecDataSet set;
  CSpectrogram plot;
};

HourRecording& Hour() {
  static HourRecording recording;
  return recording;
}

struct Canvas : PaintCanvas {
  Canvas() : PaintCanvas(kWidth, kHeight) {}
};

void SpectrogramFullHourView(benchmark::State& state) {
  HourRecording& hour = Hour();
  Canvas canvas;
  hour.set.SetView(AxisBit(kAxisX), 0, kSeconds);
  hour.plot.SetView(AxisBit(kAxisX), 0, kSeconds);
  hour.plot.Paint(canvas.dc, kPlot);  // prepares the lines
  for (auto _ : state) {
    hour.plot.ResetImage();
    hour.plot.Paint(canvas.dc, kPlot);
  }
}

void SpectrogramZoomTenMinutes(benchmark::State& state) {
  HourRecording& hour = Hour();
  Canvas canvas;
  double start = 0;
  for (auto _ : state) {
    start = std::fmod(start + 317, kSeconds - 600);
    hour.set.SetView(AxisBit(kAxisX), start, start + 600);
    hour.plot.SetView(AxisBit(kAxisX), start, start + 600);
    hour.plot.Paint(canvas.dc, kPlot);
  }
  state.SetItemsProcessed(state.iterations() * (kFrames / 6));
}

void SpectrogramLiveThousandFrames(benchmark::State& state) {
  CSpecPalette palette;
  CSpecDataSet set(L"live", nullptr, nullptr, kWidth, kWidth, kBins, false);
  set.SetActive(true);
  CSpectrogram plot(L"live", &set, 0, &palette, CSpectrogram::kCircular, true);
  plot.SetRangeAndView(AxisBit(kAxisY), 0, kBins - 1, 0, kBins - 1);
  plot.SetVisible(true);
  Canvas canvas;
  SpectrumMaker maker;
  std::vector<std::vector<double>> frames(64);
  for (int k = 0; k < 64; ++k) frames[k] = maker.Frame(k * 97);
  int k = 0;
  plot.Paint(canvas.dc, kPlot);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) set.AddSpectrum(frames[k++ % 64]);
    plot.Paint(canvas.dc, kPlot);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(SpectrogramFullHourView)->Unit(benchmark::kMillisecond);
BENCHMARK(SpectrogramZoomTenMinutes)->Unit(benchmark::kMillisecond);
BENCHMARK(SpectrogramLiveThousandFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunPaintBenchmarks(argc, argv); }
