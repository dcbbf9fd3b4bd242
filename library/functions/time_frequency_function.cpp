#include "library/functions/time_frequency_function.h"

#include <cstdint>
#include <span>

#include "dsp/kit/cohen_analyser.h"
#include "dsp/kit/frame_queue.h"

namespace {

// Double samples in and out, frames centred on their time.
constexpr uint32_t kFlags = 0x7;
constexpr uint32_t kFilters[] = {0, CFrameQueue::kDoubleRate, CFrameQueue::kHalfBandwidth, CFrameQueue::kAnalytic};
constexpr int kMinimumFrames = 5;

// The first element of an argument, whatever its shape; 0 when it has none.
double FirstOf(const CNumMatrix& m) { return m.IsValid() && m.GetElementCount() > 0 ? *Elements(m) : 0.0; }
int32_t IntegerOf(const CNumMatrix& m) { return TruncatedOption(FirstOf(m)); }

// Modes 0 to 7: X, mode, step, N, lagwin, smooth, smoothwin or sigma.
bool Distribution(const CNumMatrix& x, int32_t mode, const CNumMatrix* args, CNumMatrix& result) {
  const bool bChoiWilliams = mode > 3;
  const uint32_t flags = kFlags | kFilters[mode % 4];
  const int32_t step = IntegerOf(args[2]);
  if (step < 1) return false;
  CCohenAnalyser analyser;
  const bool bReady =
      bChoiWilliams ? analyser.InitChoiWilliams(flags, step, 1.0, -1, IntegerOf(args[3]), IntegerOf(args[4]),
                                                IntegerOf(args[5]), FirstOf(args[6]), 1e-10)
                    : analyser.Init(flags, step, 1.0, -1, IntegerOf(args[3]), IntegerOf(args[4]), IntegerOf(args[5]),
                                    IntegerOf(args[6]));
  if (!bReady) return false;
  const int width = analyser.GetOutputLength();
  if (!analyser.AddBuffer(Elements(x), x.GetRows()) || !analyser.AddBuffer(nullptr, analyser.GetFrameSpan() / 2))
    return false;
  const int64_t frames = analyser.GetFrameCount();
  if (frames < kMinimumFrames || frames > INT32_MAX) return false;
  const int rows = static_cast<int>(frames);
  if (!result.Allocate(rows, width)) return false;
  double* out = Elements(result);
  for (int f = 0; f < rows; ++f) {
    if (!analyser.ProcessFrame()) return false;
    const std::span<const double> y = analyser.Result();
    for (int j = 0; j < width; ++j) out[static_cast<int64_t>(j) * rows + f] = y[static_cast<size_t>(j)];
  }
  return true;
}

// Modes 8 to 11: X, mode, step, L.
bool QueueFrames(const CNumMatrix& x, int32_t mode, const CNumMatrix* args, CNumMatrix& result) {
  const uint32_t flags = kFlags | kFilters[mode % 4];
  const int32_t length = IntegerOf(args[3]);
  CFrameQueue queue;
  if (!queue.Init(flags, length, IntegerOf(args[2]), -1, 0, 0.45, 0.4)) return false;
  if (!queue.AddBuffer(Elements(x), x.GetRows()) || !queue.AddBuffer(static_cast<const double*>(nullptr), length / 2))
    return false;
  const int64_t frames = queue.GetFrameCount();
  if (frames < kMinimumFrames || frames > INT32_MAX) return false;
  // Two values per sample with the doubled rate and the analytic signal.
  const int64_t rows = static_cast<int64_t>(queue.GetValuesPerSample()) * length;
  if (rows > INT32_MAX || !result.Create(static_cast<int>(rows), static_cast<int>(frames))) return false;
  // Frames as columns; one row of frames lies as the one column the matrix
  // type makes of it.
  double* out = Elements(result);
  for (int64_t f = 0; f < frames; ++f) {
    if (!queue.GetFrame(out + f * rows, nullptr, 0)) return false;
    queue.AdvanceFrame();
  }
  return true;
}

}  // namespace

ZEQ_BUILTIN(BuiltinQRTK3) {
  if (argCount < 2 || !args[0].IsVector() || !args[1].IsScalar()) return false;
  const int32_t mode = TruncatedOption(ScalarValue(args[1]));
  if (mode < 0 || mode > 11) return false;
  if (mode < 8) return argCount >= 7 && Distribution(args[0], mode, args, result);
  return argCount >= 4 && QueueFrames(args[0], mode, args, result);
}
