#pragma once

// The fixture the graph and display benchmarks share: one hour of 16 kHz
// audio recorded once into a waveform data set and its plot, 1600 pixels
// wide, and a 1600 x 400 canvas to draw on.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/paint_canvas.h"
#include "graph/fake_graph_host.h"
#include "graph/wave_function.h"

namespace hour_waveform {

constexpr int kWidth = 1600, kHeight = 400;
constexpr platform::Rect kPlot{0, 0, kWidth, kHeight};
constexpr uint32_t kRate = 16000;
constexpr uint32_t kHour = 3600 * kRate;
constexpr uint32_t kBlock = 1600;

inline std::vector<double> Block(uint32_t first) {
  std::vector<double> block(kBlock);
  for (uint32_t i = 0; i < kBlock; ++i) block[i] = std::sin((first + i) * 0.01) * (0.5 + 0.5 * std::sin((first + i) * 1e-6));
  return block;
}

// The hour's plot outlives the windows that show it: a window waits for the
// plot's worker before it goes, since the worker reports to the window it
// was started from. It counts its workers' computations, so that a
// benchmark knows whether a paint started one (and showed the busy text).
struct HourPlot : CWaveFunction {
  using CWaveFunction::CWaveFunction;
  using CFunction::JoinWorker;
  int ComputeBackground() override {
    const bool inWorker = IsComputing();
    const int result = CWaveFunction::ComputeBackground();
    if (inWorker) ++workerRuns;
    return result;
  }
  std::atomic<int> workerRuns = 0;
};

// One hour recorded once, shared by the benchmarks of a program.
struct HourRecording {
  HourRecording() : set(L"hour", nullptr, kWidth, kHour, false, true),
                    plot(L"hour", &set, -1, 1, 0xFFFFFF, 0, CWaveFunction::kLines, true) {
    set.SetInputLength(kBlock);
    set.SetRange(AxisBit(kAxisX), 0, 3600);
    plot.SetRange(AxisBit(kAxisX), 0, 3600);
    for (uint32_t first = 0; first < kHour; first += kBlock) {
      const std::vector<double> block = Block(first);
      set.AddFrames(block.data(), kBlock);
    }
    set.SetReadMode(true);
    host.updateRect = {};  // direct drawing: compute in the calling thread
    plot.SetHost(&host);
    plot.SetVisible(true);
  }
  FakeGraphHost host;
  CWaveDataSet set;
  HourPlot plot;
};

inline HourRecording& Hour() {
  static HourRecording recording;
  return recording;
}

struct Canvas : PaintCanvas {
  Canvas() : PaintCanvas(kWidth, kHeight) {}
};

}  // namespace hour_waveform
