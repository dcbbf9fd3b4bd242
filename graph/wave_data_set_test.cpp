/*
 * Checks ring contents, swap files and rebuilds against hand-worked entries, a reference
 * computation and a second, live set. Sets without their own range serve as plain rings that
 * create no files. Recording tests feed blocks in write mode, switch to read mode and then read
 * the ring, which sets off any rebuild that is due. The long recordings are compared with the
 * samples as the swap file stores them, not with the doubles fed in.
 */
#include "graph/wave_data_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <utility>
#include <vector>

#include "graph/envelope_reference.h"

namespace {

using Entries = std::vector<std::pair<double, double>>;

// The arrays are fetched before the count, because a rebuild in GetMinArray changes the count.
// Entries come in slot order, so a wrapped ring need not start with its oldest one.
Entries Ring(CWaveDataSet& set) {
  const double* mins = set.GetMinArray();
  const double* maxs = set.GetMaxArray();
  Entries entries;
  for (uint64_t i = 0; i < std::min<uint64_t>(set.GetCount(), set.GetCapacity()); ++i)
    entries.emplace_back(mins[i], maxs[i]);
  return entries;
}

std::vector<double> Ramp(double from, int n) {
  std::vector<double> v(n);
  std::iota(v.begin(), v.end(), from);
  return v;
}

TEST(WaveDataSetTest, BlocksAreReducedOrStretchedOntoTheRing) {
  struct Case {
    uint32_t capacity, length;
    int blockSize, blocks;
    std::vector<bool> results;
    Entries expected;
  };
  // The third case has 0.1 entry a sample, so 5 samples reach 0.5 and close (1, 5). The position
  // falls to -0.5, the next block only brings it to 0, and the third closes (6, 15): hence the
  // alternating results.
  const Case cases[] = {
      {4, 8, 8, 1, {true}, {{1, 1}, {2, 3}, {4, 5}, {6, 7}}},
      {8, 4, 4, 1, {true}, {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {4, 4}, {4, 4}}},
      {100, 1000, 5, 5, {true, false, true, false, true}, {{1, 5}, {6, 15}, {16, 25}}},
  };
  for (const Case& c : cases) {
    CWaveDataSet set(L"w", nullptr, c.capacity, c.length, false, false);  // live: no files
    std::vector<bool> results;
    for (int b = 0; b < c.blocks; ++b) {
      const std::vector<double> block = Ramp(1 + b * c.blockSize, c.blockSize);
      results.push_back(set.AddFrames(block.data(), block.size()));
    }
    EXPECT_EQ(results, c.results) << c.capacity << "/" << c.length;
    EXPECT_EQ(Ring(set), c.expected) << c.capacity << "/" << c.length;
  }
}

// Each sample is half an entry. The first eight close 4 entries and leave the value 8 over at
// position 0; -3 brings the position to 0.5 and closes (-3, 8), which wraps into slot 0, and 20 is
// left carried.
TEST(WaveDataSetTest, TheSampleAfterTheLastBoundaryStartsTheNextEntry) {
  CWaveDataSet set(L"w", nullptr, 4, 8, true, false);
  const std::vector<double> block = Ramp(1, 8);
  set.AddFrames(block.data(), 8);
  const double low = -3;
  set.AddFrames(&low, 1);  // completes nothing yet: carries (8, 8) and -3
  const double high = 20;
  set.AddFrames(&high, 1);  // completes (-3, 8)
  EXPECT_EQ(set.GetCount(), 5u);
  EXPECT_EQ(set.GetMinArray()[0], -3);
  EXPECT_EQ(set.GetMaxArray()[0], 8);
  EXPECT_FALSE(set.AddFrames(block.data(), 0));
}

TEST(WaveDataSetTest, WrapKeepsTheNewestEntriesAndNoWrapDropsTheRest) {
  for (bool wrap : {true, false}) {
    CWaveDataSet set(L"w", nullptr, 4, 4, wrap, false);
    const std::vector<double> block = Ramp(1, 6);
    set.AddFrames(block.data(), 6);
    EXPECT_EQ(set.GetCount(), wrap ? 6u : 4u);
    EXPECT_EQ(set.GetMinArray()[0], wrap ? 5 : 1);
  }
}

// Capacity equals length, so the three values give one entry each. Without SetInputLength the
// input length is 0 and nothing would be taken.
TEST(WaveDataSetTest, ConsumeTakesNoMoreSamplesThanTheValueHas) {
  CWaveDataSet set(L"w", nullptr, 8, 8, false, false);
  set.SetInputLength(6);
  const std::vector<double> values = Ramp(1, 3);
  CArraySource source(values);
  EXPECT_TRUE(set.Consume(source));
  EXPECT_EQ(set.GetCount(), 3u);
  EXPECT_TRUE(set.TestFirstFlag());
}

// A refused SetReadMode answers with the mode in force, here write mode. A length of 8 changes the
// samples per entry, so the two old entries cannot stay.
TEST(WaveDataSetTest, ReadModeIsRefusedWhileActiveAndSameLengthKeepsTheRing) {
  CWaveDataSet set(L"w", nullptr, 4, 4, false, true);
  set.SetActive(true);
  EXPECT_FALSE(set.SetReadMode(true));
  EXPECT_FALSE(set.IsReadMode());
  const std::vector<double> block = Ramp(1, 2);
  set.AddFrames(block.data(), 2);
  set.SetLength(4);
  EXPECT_EQ(set.GetCount(), 2u);
  set.SetLength(8);
  EXPECT_EQ(set.GetCount(), 0u);
}

// A recording: 1000 samples in blocks of 100, then zooms in read mode.
class WaveRecordingTest : public testing::Test {
 protected:
  // An x range of 0 to 1000 for 1000 samples makes x equal to the sample number, so the views
  // below read as sample indices.
  WaveRecordingTest() : set(L"rec", nullptr, 100, 1000, false, true) {
    set.SetInputLength(100);
    set.SetRange(AxisBit(kAxisX), 0, 1000);
    for (int b = 0; b < 10; ++b) {
      std::vector<double> block = Ramp(b * 100, 100);
      if (b == 3) block[7] = 1e39;  // stored as the largest float
      set.AddFrames(block.data(), block.size());
    }
    set.SetReadMode(true);
  }
  CWaveDataSet set;
};

TEST_F(WaveRecordingTest, SwapFilesHoldTheSamplesAndTheBlockExtremes) {
  std::ifstream pairs(set.GetSwapFile(1)->Path(), std::ios::binary);
  std::vector<float> values(20);
  // Ten pairs of 4-byte floats are 80 bytes. Block b has its minimum at 2b and its maximum at 2b +
  // 1, so values[7] is the maximum of block 3.
  pairs.read(reinterpret_cast<char*>(values.data()), 80);
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(values[1], 99.0f);
  EXPECT_EQ(values[7], 3.4028234663852886e38f);
  EXPECT_EQ(values[19], 999.0f);
  EXPECT_EQ(std::filesystem::file_size(set.GetSwapFile(0)->Path()), 4000u);
  EXPECT_EQ(set.GetSamplesRecorded(), 1000u);
}

TEST_F(WaveRecordingTest, AZoomRebuildsTheRingFromTheVisibleSamples) {
  set.SetView(AxisBit(kAxisX), 250, 750);
  const Entries ring = Ring(set);
  // 500 samples on 100 columns are 5 each, but the first boundary lies half an entry in, at 2.5
  // rounded to 3, so column 0 has 250 to 252. The last column ends with 747; 748 and 749 stay
  // carried without an entry.
  ASSERT_EQ(ring.size(), 100u);
  EXPECT_EQ(ring.front(), (std::pair<double, double>{250, 252}));
  EXPECT_EQ(ring.back(), (std::pair<double, double>{743, 747}));
  EXPECT_TRUE(set.TestAndClearRebuilt());
  EXPECT_FALSE(set.TestAndClearRebuilt());
  // The full view is rebuilt from the block extremes when there is a
  // block for every column: here one each, the largest float in block 3.
  set.SetView(AxisBit(kAxisX), 0, 1000);
  set.SetCapacity(10);
  const Entries full = Ring(set);
  ASSERT_EQ(full.size(), 10u);
  EXPECT_EQ(full.front(), (std::pair<double, double>{0, 99}));
  EXPECT_EQ(full[3], (std::pair<double, double>{300, 3.4028234663852886e38}));
  EXPECT_EQ(full.back(), (std::pair<double, double>{900, 999}));
}

// Speech-like: a voice of 110-150 Hz and its harmonics in syllables of
// changing loudness, pauses between them, and bursts of noise.
std::vector<double> SpeechLike(size_t n, double rate) {
  std::vector<double> x(n);
  uint32_t noise = 12345;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate, pi2 = 2 * M_PI;
    const double f0 = 130 + 20 * std::sin(pi2 * 0.7 * t);
    const double syllable = std::pow(std::max(0.0, std::sin(pi2 * 3.3 * t)), 2) * (0.2 + 0.8 * std::abs(std::sin(pi2 * 0.37 * t)));
    const double voice = std::sin(pi2 * f0 * t) + 0.6 * std::sin(2 * pi2 * f0 * t + 1) + 0.3 * std::sin(3 * pi2 * f0 * t + 2);
    // Unsigned overflow wraps by definition, so the fixed start gives the same noise on each run.
    // The upper 24 bits, scaled and centred below, keep the hiss within 0.125 either way.
    noise = noise * 1664525u + 1013904223u;
    const double hiss = std::sin(pi2 * 1.1 * t) > 0.85 ? 0.25 * (double(noise >> 8) / double(1u << 24) - 0.5) : 0.0;
    x[i] = 0.4 * syllable * voice + hiss;
  }
  return x;
}

// The whole view of a recording: each column shows the extremes of its own
// samples, or, when every column gets at least one whole block, of its
// blocks, columns cut between blocks. Never a block's minimum without its
// maximum: with fewer than two block extremes a column, a column cut
// between them would show one alone.
TEST(WaveDataSetTest, TheWholeViewShowsEachColumnsSamplesOrWholeBlocks) {
  struct Case {
    uint32_t samples, block, capacity;
  };
  // 696 blocks (the last of 278'123 samples holds 123) go by samples for 850 columns and by blocks
  // for 601, 696 and 500. 9'000 samples make 23 blocks for 40 columns, again by samples; 2'000 are
  // stretched over 4'000.
  for (const Case& c : {Case{278'400, 400, 850}, Case{278'123, 400, 601}, Case{278'400, 400, 696},
                        Case{278'400, 400, 500}, Case{9'000, 400, 40}, Case{2'000, 400, 4'000}}) {
    SCOPED_TRACE(testing::Message() << c.samples << " in blocks of " << c.block << ", " << c.capacity << " columns");
    const std::vector<double> samples = SpeechLike(c.samples, 48000);
    CWaveDataSet set(L"rec", nullptr, c.capacity, c.samples, false, true);
    set.SetInputLength(c.block);
    set.SetRangeAndView(AxisBit(kAxisX), 0, c.samples, 0, c.samples);
    for (uint32_t i = 0; i < c.samples; i += c.block) set.AddFrames(samples.data() + i, std::min(c.block, c.samples - i));
    set.SetReadMode(true);
    set.SetCapacity(c.capacity);

    std::vector<double> stored(c.samples);
    CDSFile().StoredValues(samples.data(), c.samples, stored.data());
    const uint32_t blocks = (c.samples + c.block - 1) / c.block;
    const uint32_t unit = blocks >= c.capacity ? c.block : 1;
    const Entries ring = Ring(set);
    if (c.samples < c.capacity) {  // stretched: the samples in turn
      ASSERT_EQ(ring.size(), c.capacity);
      EXPECT_EQ(ring.back(), std::make_pair(stored.back(), stored.back()));
      continue;
    }
    const std::vector<Extremes> columns =
        envelope_reference::Columns(envelope_reference::Blocks(stored, unit), c.capacity);
    Entries expected;
    for (const Extremes& e : columns) expected.emplace_back(e.min, e.max);
    EXPECT_EQ(ring, expected);
  }
}

TEST_F(WaveRecordingTest, ANewCapacityInReadModeRebuildsOnTheNextRead) {
  set.SetCapacity(50);
  EXPECT_TRUE(set.IsReloadPending());
  EXPECT_EQ(set.GetCount(), 0u);
  EXPECT_EQ(Ring(set).size(), 50u);
  EXPECT_FALSE(set.IsReloadPending());
}

TEST_F(WaveRecordingTest, WriteModeStartsANewRecording) {
  // Resolving the link names the file itself, so a new one is noticed even if Path gives the same
  // text. It must be read before SetReadMode replaces the file.
  const std::filesystem::path old = std::filesystem::read_symlink(set.GetSwapFile(0)->Path());
  set.SetReadMode(false);
  EXPECT_EQ(set.GetSamplesRecorded(), 0u);
  EXPECT_NE(std::filesystem::read_symlink(set.GetSwapFile(0)->Path()), old);
  EXPECT_EQ(std::filesystem::file_size(set.GetSwapFile(0)->Path()), 0u);
  EXPECT_EQ(set.GetSwapFileCount(), 2);
}

// A zoom rebuilds from the block extremes kept while recording; the ring
// must be the one reading every visible sample chunk by chunk gives: a live
// set fed the stored samples in the same chunks.
TEST(WaveDataSetTest, ZoomsFromTheBlockExtremesGiveTheRingOfEverySample) {
  // 20'011 samples in blocks of 333 leave a last block of 31, so column edges and blocks do not
  // line up.
  constexpr uint32_t kSamples = 20'011, kInput = 333;
  std::vector<double> samples(kSamples);
  for (uint32_t i = 0; i < kSamples; ++i) samples[i] = std::sin(i * 0.37) * std::sin(i * 0.0011) * 3;
  samples[4'100] = 1e39;  // stored as the largest float
  samples[9'000] = NAN;   // stored as the negative largest
  std::vector<double> stored(kSamples);
  CDSFile().StoredValues(samples.data(), kSamples, stored.data());

  struct Case {
    uint32_t capacity;
    double from, to;
  };
  // 17 to 118 is 101 samples for 100 columns, just enough to be reduced and not stretched; 19'000
  // to 20'011 runs into the short last block. Even 0 to 20'000 is not the full range, so the pair
  // file is not used.
  for (const Case& c : {Case{100, 250.5, 7'750.3}, Case{100, 17, 118}, Case{37, 8'000, 12'000},
                        Case{160, 19'000, 20'011}, Case{1, 3'000, 9'500}, Case{512, 0, 20'000}}) {
    SCOPED_TRACE(testing::Message() << c.capacity << " " << c.from << ".." << c.to);
    CWaveDataSet set(L"rec", nullptr, c.capacity, kSamples, false, true);
    set.SetInputLength(kInput);
    set.SetRange(AxisBit(kAxisX), 0, kSamples);
    for (uint32_t i = 0; i < kSamples; i += kInput)
      set.AddFrames(samples.data() + i, std::min(kInput, kSamples - i));
    set.SetReadMode(true);
    set.SetView(AxisBit(kAxisX), c.from, c.to);

    const auto first = static_cast<uint32_t>(c.from), n = static_cast<uint32_t>(c.to) - first;
    // The live set needs n as its length, since Reload sets the span to the number of visible
    // samples, and the same chunks, since AdvanceEntries rounds each boundary within its chunk.
    CWaveDataSet live(L"live", nullptr, c.capacity, n, false, false);
    for (uint32_t i = 0; i < n; i += std::min(n, kInput))
      live.AddFrames(stored.data() + first + i, std::min({n, kInput, n - i}));
    EXPECT_EQ(Ring(set), Ring(live));
  }
}

}  // namespace

