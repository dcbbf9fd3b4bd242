/*
 * Tests the transfer between matrix and stream against a stream held in memory. The fake refuses a
 * range that leaves its samples, so a passing load or write also shows that the matrix clipped its
 * range first. Its two flags, set by a test, make transfers fail in order to reach the error
 * paths.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "shell/values/num_matrix.h"
#include "shell/values/num_matrix_test_support.h"
#include "shell/values/wave_sample_stream.h"

using V = std::vector<double>;

namespace {

// Interleaved samples in memory; frame f of channel c is sample f * channels + c.
class CFakeStream : public CWaveSampleStream {
 public:
  CFakeStream(int channels, std::vector<float> samples) : m_nChannels(channels), m_samples(std::move(samples)) {}
  int GetChannels() const override { return m_nChannels; }
  int GetLength() const override { return static_cast<int>(m_samples.size()) / m_nChannels; }
  bool ReadFrames(int first, int count, float* frames) override {
    if (m_bNoCursor || first < 0 || first + count > GetLength()) return false;
    std::copy_n(m_samples.begin() + first * m_nChannels, count * m_nChannels, frames);
    return true;
  }
  // Channel 0 spreads the frame over one column per channel; a channel from 1 upward fills
  // columns[0] alone, so the caller then needs to pass just one pointer.
  bool ReadColumns(int first, int count, int channel, double* const* columns) override {
    if (m_bNoCursor || first < 0 || first + count > GetLength()) return false;
    for (int f = 0; f < count; ++f)
      for (int c = 0; c < m_nChannels; ++c)
        if (channel == 0 || channel == c + 1)
          columns[channel == 0 ? c : 0][f] = m_samples[static_cast<size_t>((first + f) * m_nChannels + c)];
    return true;
  }
  bool WriteFrames(int first, int count, const float* frames) override {
    if (m_bNoCursor || m_bReadOnly || first < 0 || first + count > GetLength()) return false;
    std::copy_n(frames, count * m_nChannels, m_samples.begin() + first * m_nChannels);
    return true;
  }

  int m_nChannels;
  std::vector<float> m_samples;
  // Refuses writes while reads still work.
  bool m_bReadOnly = false;
  // Refuses reads and writes alike, while the channel count and length stay available, so a caller
  // gets past its own checks before it fails.
  bool m_bNoCursor = false;
};

}  // namespace

TEST(NumMatrixFromWave, LoadsFramesPaddingOutsideTheStreamWithZeros) {
  // Four frames of two channels: channel 1 holds 1 to 4, channel 2 holds 10 to 40. The expected
  // elements are in column order, so a load of both channels lists 1 to 4 first.
  CFakeStream stereo(2, {1, 10, 2, 20, 3, 30, 4, 40});
  struct Case {
    int channel, first, count;
    int columns;
    V elements;
  } cases[] = {
      {0, 0, 0, 2, {1, 2, 3, 4, 10, 20, 30, 40}},
      {2, 1, 0, 1, {20, 30, 40}},
      {1, 1, 2, 1, {2, 3}},
      {1, -2, 4, 1, {0, 0, 1, 2}},
      {2, 2, 4, 1, {30, 40, 0, 0}},
      {1, 6, 2, 1, {0, 0}},  // nothing of the stream left: all zeros
  };
  for (const Case& c : cases) {
    CNumMatrix m;
    EXPECT_TRUE(m.SetFromWave(&stereo, c.channel, c.first, c.count)) << c.channel << " " << c.first;
    EXPECT_EQ(m.GetColumns(), c.columns);
    EXPECT_EQ(Elements(m), c.elements) << c.channel << " " << c.first << " " << c.count;
  }
}

TEST(NumMatrixFromWave, RefusesShortSignalsBadChannelsAndMissingStreams) {
  CFakeStream mono(1, {1, 2, 3});
  // Starts with a valid number so that the first refusal can show that the old contents are gone.
  CNumMatrix m(5.0);
  EXPECT_FALSE(m.SetFromWave(&mono, 0, 0, 1));
  EXPECT_FALSE(m.IsValid());
  EXPECT_FALSE(m.SetFromWave(&mono, 0, 2, 0));  // one frame to the end
  EXPECT_FALSE(m.SetFromWave(&mono, 0, 9, 0));
  EXPECT_FALSE(m.SetFromWave(&mono, 2, 0, 0));
  EXPECT_FALSE(m.SetFromWave(&mono, -1, 0, 0));
  EXPECT_FALSE(m.SetFromWave(nullptr, 0, 0, 0));
  // The arguments are good this time: the load fails only at ReadColumns, after the matrix has
  // been allocated.
  mono.m_bNoCursor = true;
  EXPECT_FALSE(m.SetFromWave(&mono, 0, 0, 0));
}

TEST(NumMatrixToWave, ReportsWhyItCannotWrite) {
  CFakeStream mono(1, {0, 0, 0, 0});
  CFakeStream stereo(2, {0, 0, 0, 0});
  CFakeStream readOnly(1, {0, 0, 0, 0});
  readOnly.m_bReadOnly = true;
  CNumMatrix vector = MakeMatrix(2, 1, {1, 2});
  CNumMatrix twoColumns = MakeMatrix(2, 2, {1, 2, 3, 4});
  // The matrix is held by reference; temporaries bound to it in the braces live as long as the
  // array.
  struct Case {
    const CNumMatrix& matrix;
    CFakeStream* stream;
    int channel;
    int code;
  } cases[] = {
      {vector, nullptr, 0, 63},      {CNumMatrix(), &mono, 0, 163}, {CNumMatrix(1.0), &mono, 0, 164},
      {twoColumns, &mono, 0, 165},   {vector, &stereo, 0, 165},     {twoColumns, &stereo, 1, 165},
      {vector, &stereo, 3, 166},     {vector, &mono, -1, 166},      {vector, &readOnly, 0, 167},
  };
  for (const Case& c : cases) {
    // Starts at -1, which is none of the expected codes, so a code left unset would show.
    int code = -1;
    EXPECT_FALSE(c.matrix.WriteToWave(c.stream, &code, c.channel, 0));
    EXPECT_EQ(code, c.code);
  }
}

TEST(NumMatrixToWave, WritesInsideTheStreamAndKeepsOtherChannels) {
  CFakeStream stereo(2, {1, 10, 2, 20, 3, 30});
  int code = -1;
  CNumMatrix column = MakeMatrix(3, 1, {-1, -2, -3});
  // Starts one frame before the stream and runs past its end.
  EXPECT_TRUE(column.WriteToWave(&stereo, &code, 2, -1));
  // skip is 1 and from is 0, so -2 and -3 land on frames 0 and 1 of channel 2. Channel 1 and the
  // last frame keep their samples.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(stereo.m_samples, (std::vector<float>{1, -2, 2, -3, 3, 30}));

  CNumMatrix both = MakeMatrix(2, 2, {7, 70, 8, 1e300});
  // Only frame 2 is left in the stream, so the first row (7, 70) is written and the second
  // dropped.
  EXPECT_TRUE(both.WriteToWave(&stereo, &code, 0, 2));
  EXPECT_EQ(stereo.m_samples, (std::vector<float>{1, -2, 2, -3, 7, 70}));
  EXPECT_TRUE(both.WriteToWave(&stereo, &code, 0, 1));
  // Row 1 lands on frame 2, whose second channel is sample 2 * 2 + 1 = 5.
  EXPECT_EQ(stereo.m_samples[5], FLT_MAX);  // saturated, not infinite

  CFakeStream mono(1, {0, 0});
  CNumMatrix loud = MakeMatrix(2, 1, {-1e300, 0.5});
  EXPECT_TRUE(loud.WriteToWave(&mono, &code, 1, 0));
  EXPECT_EQ(mono.m_samples, (std::vector<float>{-FLT_MAX, 0.5f}));
  // A range wholly past the end counts as success and never reaches WriteFrames.
  EXPECT_TRUE(loud.WriteToWave(&mono, &code, 0, 5));  // nothing left to write
}
