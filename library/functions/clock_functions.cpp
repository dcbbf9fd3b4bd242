/*
 * Exposes clock synchronisation to expressions as one built-in whose first argument selects the
 * work. Modes 0 and 1 tabulate a single channel, modes 2 to 7 align several channels and return
 * either offsets or curves, and mode 8 drives the resamplers with silence. Each route checks the
 * argument count before it touches an argument, then the shapes, and returns false when a check or
 * a synchronisation step fails. Results are written straight into the matrix storage, column after
 * column.
 */
#include "library/functions/clock_functions.h"

#include <memory>
#include <vector>

#include "dsp/kit/clock_sync.h"

namespace {

// Given to each CClockSync here and also part of the feeding limit in RunResampler, so the two
// change together.
constexpr int kHalfWidth = 16;
constexpr int kBlock = 1000;

// Column k of a result of the given row count: the elements lie column
// after column, also when a single row makes the result a vector.
double* ColumnOf(CNumMatrix& result, int rows, int k) { return Elements(result) + static_cast<size_t>(k) * rows; }

// The count is tested first, so the later terms never index past the arguments passed.
bool ChannelTable(int mode, int32_t argCount, const CNumMatrix* args, CNumMatrix& result) {
  if (argCount < 4 || !args[1].IsVector() || !args[2].IsVector() || !args[3].IsScalar()) return false;
  CSyncChannel channel;
  if (!channel.Init(Elements(args[1]), args[1].GetRows(), Elements(args[2]), args[2].GetRows(),
                    TruncatedOption(ScalarValue(args[3])), false, 0.0))
    return false;
  // Mode 0 gives one row for each event and three columns; mode 1 gives one row for each merged
  // time and two columns.
  if (mode == 0) {
    const int n = channel.Count();
    if (!result.Allocate(n, 3)) return false;
    for (int k = 0; k < n; ++k) {
      // With n = 5 the three columns start at elements 0, 5 and 10.
      ColumnOf(result, n, 0)[k] = channel.EventTimes()[k];
      ColumnOf(result, n, 1)[k] = channel.Rates()[k];
      ColumnOf(result, n, 2)[k] = channel.MergedIndex()[k];
    }
    return true;
  }
  const int m = static_cast<int>(channel.MergedTimes().size());
  if (!result.Allocate(m, 2)) return false;
  for (int k = 0; k < m; ++k) {
    ColumnOf(result, m, 0)[k] = channel.MergedTimes()[k];
    ColumnOf(result, m, 1)[k] = channel.MergedPositions()[k];
  }
  return true;
}

// Four leading arguments are followed by three for each channel: two vectors and a scalar. The
// minimum of 10 therefore means two channels.
bool Align(int mode, int32_t argCount, const CNumMatrix* args, CNumMatrix& result) {
  if (argCount < 10 || !args[1].IsScalar() || !args[2].IsScalar() || !args[3].IsScalar()) return false;
  const int criterion = ScalarValue(args[1]) != 0.0 ? 1 : 0;
  const double low = ScalarValue(args[2]);
  const double high = ScalarValue(args[3]);
  // Integer division drops an incomplete group: 12 arguments give 8 / 3 = 2 channels, and the last
  // two are ignored.
  const int count = (argCount - 4) / 3;
  CClockSync sync(count, false, 0.0, kHalfWidth);
  for (int c = 0; c < count; ++c) {
    // Channel 1 reads arguments 7, 8 and 9.
    const CNumMatrix& a = args[4 + 3 * c];
    const CNumMatrix& b = args[5 + 3 * c];
    const CNumMatrix& r = args[6 + 3 * c];
    if (!a.IsVector() || !b.IsVector() || !r.IsScalar()) return false;
    if (!sync.SetChannel(c, Elements(a), a.GetRows(), Elements(b), b.GetRows(), TruncatedOption(ScalarValue(r)),
                         c == 0, 0.0))
      return false;
  }
  // Modes 2 to 4 and 5 to 7 run the same three alignments and differ in what they return: mode 6
  // gives (6 - 2) % 3 = 1, the best reference.
  const int kind = (mode - 2) % 3;
  const bool aligned = kind == 0   ? sync.AlignToReference(low, high)
                       : kind == 1 ? sync.AlignToBestReference(criterion, low, high)
                                   : sync.AlignToMeanReference(criterion, low, high);
  if (!aligned) return false;
  // Asked of sync after the alignment, so the result is sized by its own counts and not by the
  // number of arguments.
  const int channels = sync.GetChannelCount();
  const int reference = sync.GetReferenceIndex();
  const int length = sync.GetReferenceLength();
  if (mode <= 4) {
    // A single column: three leading values, then one offset for each channel, so two channels
    // make five rows.
    if (!result.Allocate(channels + 3, 1)) return false;
    double* out = Elements(result);
    out[0] = channels;
    out[1] = reference;
    out[2] = length;
    for (int c = 0; c < channels; ++c) out[3 + c] = sync.GetChannelOffset(c);
    return true;
  }
  // Column 0 holds the reference's curve, followed by one block of columns for each of the two
  // curve kinds. With two channels there are five columns, and channel 1 fills columns 2 and 4.
  if (!result.Create(length, 2 * channels + 1)) return false;
  sync.GetChannelCurve(reference, 2, ColumnOf(result, length, 0));
  for (int c = 0; c < channels; ++c) {
    sync.GetChannelCurve(c, 0, ColumnOf(result, length, c + 1));
    sync.GetChannelCurve(c, 3, ColumnOf(result, length, channels + 1 + c));
  }
  return true;
}

// Feeds each resampler blocks of zeros and drops what it reads: at most the
// input it needs plus one frame, since a queue that dropped samples the next
// output needs never makes outputs available again.
void RunResampler(CSyncResampler& resampler) {
  CFrameQueue* queue = resampler.CreateInputQueue(false, false);
  if (queue == nullptr) return;
  const std::vector<float> zeros(kBlock, 0.0f);
  std::vector<float> scratch;
  // The margin is 8 * 16 + 4 = 132 samples. If 5000 are needed the limit is 5132, and six blocks
  // go in at most. The sum is widened first so that it cannot overflow an int.
  const long long limit = static_cast<long long>(resampler.InputLengthNeeded()) + 8 * kHalfWidth + 4;
  for (long long fed = 0; !resampler.IsFinished() && fed < limit; fed += kBlock) {
    if (!queue->AddBuffer(zeros.data(), kBlock)) return;
    const int available = resampler.GetAvailableCount();
    // The loop still counts the block as fed, so a resampler that never yields output ends at the
    // limit.
    if (available <= 0) continue;
    // Grows when needed and is then reused, as the samples read are not kept.
    if (scratch.size() < static_cast<size_t>(available)) scratch.resize(available);
    resampler.Read(scratch.data(), available);
  }
}

// Three leading arguments and then two vectors for each channel, so 7 is again the minimum for two
// channels. An odd one left at the end is ignored.
bool Resample(int32_t argCount, const CNumMatrix* args, CNumMatrix& result) {
  if (argCount < 7 || !args[1].IsScalar() || !args[2].IsScalar()) return false;
  const int window = TruncatedOption(ScalarValue(args[1]));
  const double rate = ScalarValue(args[2]);
  const int count = (argCount - 3) / 2;
  CClockSync sync(count, true, 0.0, kHalfWidth);
  for (int c = 0; c < count; ++c) {
    const CNumMatrix& a = args[3 + 2 * c];
    const CNumMatrix& b = args[4 + 2 * c];
    if (!a.IsVector() || !b.IsVector()) return false;
    if (!sync.SetChannel(c, Elements(a), a.GetRows(), Elements(b), b.GetRows(), window, false, 0.0)) return false;
  }
  if (!sync.AlignToMeanReference(0, -1.0, -1.0)) return false;
  for (int c = 0; c < count; ++c) {
    // Lives for one round, and so is destroyed before the sync that created it. A channel without
    // a resampler is skipped and does not fail the call.
    const std::unique_ptr<CSyncResampler> resampler = sync.CreateResampler(c, rate, 0, 0);
    if (resampler) RunResampler(*resampler);
  }
  // The 0 says just that the run came to its end; no resampled data is returned.
  return result.CreateFilled(0.0, 1, 1);
}

}  // namespace

// The mode is read before anything else, and each route then checks the arguments it needs itself.
// A mode outside 0 to 8 is refused.
ZEQ_BUILTIN(BuiltinQRTK2) {
  if (argCount < 1 || !args[0].IsScalar()) return false;
  const int mode = TruncatedOption(ScalarValue(args[0]));
  if (mode == 0 || mode == 1) return ChannelTable(mode, argCount, args, result);
  if (mode >= 2 && mode <= 7) return Align(mode, argCount, args, result);
  if (mode == 8) return Resample(argCount, args, result);
  return false;
}
