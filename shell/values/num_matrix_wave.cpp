/*
 * Moves samples between a stream of sound frames and a matrix with one row per frame and one
 * column per channel. In both directions channel 0 means the whole set of channels and 1 upward a
 * single one, and a negative first frame starts before the stream. Each direction clips its range
 * to the stream before the transfer: loading fills the clipped rows with zeros, writing leaves
 * them out.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "shell/core/return_codes.h"
#include "shell/values/num_matrix.h"
#include "shell/values/wave_sample_stream.h"

namespace {

// Values beyond the float range become the largest float of their sign
// instead of an infinity.
float ToSample(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(value, -kMax, kMax));
}

}  // namespace

// The old contents go before the arguments are checked, so a refused load leaves no earlier
// numbers behind. A count of 0 means up to the stream's end: first = -2 on 4 frames gives 6 rows.
bool CNumMatrix::SetFromWave(CWaveSampleStream* stream, int channel, int first, int count) {
  Free();
  if (!stream) return false;
  long long length = stream->GetLength();
  long long frames = count == 0 ? length - first : count;
  if (frames < 2 || frames > INT32_MAX) return false;
  int channels = stream->GetChannels();
  if (channel < 0 || channel > channels || channels < 1) return false;
  if (!Allocate(static_cast<int>(frames), channel == 0 ? channels : 1)) return false;

  // Rows before the stream's start and after its end are 0.0.
  long long skip = first < 0 ? -static_cast<long long>(first) : 0;
  long long from = first + skip;
  // With first = -2, count = 4 and 4 frames in the stream, skip is 2, from is 0 and read is 2. The
  // clamp gives 0 when the range misses the stream on either side.
  long long read = std::clamp(std::min(frames - skip, length - from), 0LL, frames - std::min(skip, frames));
  std::vector<double*> columns(static_cast<size_t>(m_nColumns));
  for (int c = 0; c < m_nColumns; ++c) {
    double* column = GetColumnPtr(c);
    const long long head = std::min(skip, frames);
    std::fill_n(column, head, 0.0);
    std::fill(column + head + read, column + frames, 0.0);
    columns[static_cast<size_t>(c)] = column + head;
  }
  if (read <= 0) return true;
  // The samples go straight into the columns; a range far beyond a short
  // file is refused, not thrown.
  if (!stream->ReadColumns(static_cast<int>(from), static_cast<int>(read), channel, columns.data())) {
    Free();
    return false;
  }
  return true;
}

// The checks run in a fixed order and the first that fails sets the code, so a bad channel is
// reported before a wrong column count.
bool CNumMatrix::WriteToWave(CWaveSampleStream* stream, int* code, int channel, int first) const {
  int ignored = 0;
  int& result = code ? *code : ignored;
  result = 0;
  if (!stream) result = rc::kNoStream;
  else if (!IsValid()) result = rc::kInvalidNumbers;
  else if (m_nRows < 2) result = rc::kRowsDoNotMatchSignal;
  if (result) return false;
  int channels = stream->GetChannels();
  if (channel < 0 || channel > channels) result = rc::kChannelsDoNotMatch;
  else if (m_nColumns != (channel == 0 ? channels : 1)) result = rc::kColumnsDoNotMatchChannels;
  if (result) return false;

  long long skip = first < 0 ? -static_cast<long long>(first) : 0;
  long long from = first + skip;
  long long frames = std::min(m_nRows - skip, stream->GetLength() - from);
  if (frames <= 0) return true;

  // The block starts uninitialised: either ReadFrames fills it first or the loop below writes each
  // of its samples.
  std::unique_ptr<float[]> block(new (std::nothrow) float[static_cast<size_t>(frames) * channels]);
  if (!block) {
    result = rc::kNoWritableBuffer;
    return false;
  }
  // One channel of several: the others keep their samples.
  if (channel > 0 && channels > 1 &&
      !stream->ReadFrames(static_cast<int>(from), static_cast<int>(frames), block.get())) {
    result = rc::kNoWritableBuffer;
    return false;
  }
  for (int c = 0; c < m_nColumns; ++c) {
    int target = channel == 0 ? c : channel - 1;
    const double* source = GetColumnPtr(c) + skip;
    for (long long i = 0; i < frames; ++i) block[i * channels + target] = ToSample(source[i]);
  }
  if (!stream->WriteFrames(static_cast<int>(from), static_cast<int>(frames), block.get())) {
    result = rc::kNoWritableBuffer;
    return false;
  }
  return true;
}
