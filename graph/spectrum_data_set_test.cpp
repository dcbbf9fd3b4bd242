#include "graph/spectrum_data_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "graph/graph_object.h"
#include "graph/half_float.h"
#include "shell/items/shell_item.h"
#include "shell/values/vector_record_reader.h"

namespace {

constexpr double kNoData = CSpecDataSet::kNoData;
using Line = std::vector<double>;

Line Read(CSpecDataSet& set, int64_t i) {
  const auto line = set.GetLine(i);
  return Line(line.begin(), line.end());
}

TEST(HalfFloatTest, ConversionTable) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    uint16_t half;
    double back;
  };
  const Case cases[] = {
      {0.0, 0x0000, 0.0},
      {1.0, 0x3C00, 1.0},
      {-2.0, 0xC000, -2.0},
      {-150.3, 0xD8B2, -150.25},
      {65504.0, 0x7BFF, 65504.0},
      {65519.0, 0x7BFF, 65504.0},    // below the half-way point
      {65520.0, 0x7C00, inf},        // ties to even: up to infinity
      {70000.0, 0x7C00, inf},
      {-1e300, 0xFC00, -inf},        // saturated to binary32 first, then infinite
      {-DBL_MAX, 0xFC00, -inf},      // the no-data value stays the lowest
      {1.0 + 1.0 / 2048, 0x3C00, 1.0},  // tie: to the even mantissa
      {1.0 + 3.0 / 2048, 0x3C02, 1.0 + 2.0 / 1024},
      {std::ldexp(1.0, -24), 0x0001, std::ldexp(1.0, -24)},  // smallest subnormal
      {std::ldexp(1.0, -25), 0x0000, 0.0},                   // tie to even zero
      {inf, 0x7C00, inf},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToHalf(c.value), c.half) << c.value;
    EXPECT_EQ(double(FromHalf(c.half)), c.back) << c.value;
  }
  EXPECT_TRUE(std::isnan(FromHalf(ToHalf(std::nan("")))));
}

class SpectrumDataSetTest : public testing::Test {
 protected:
  void SetUp() override { SetVirtualScreenSize({1920, 1080}); }
};

TEST_F(SpectrumDataSetTest, SpectraMergeOrSpreadOntoLines) {
  struct Case {
    int history, frames, spectra;
    std::vector<Line> lines;
  };
  // Spectrum k (from 1) holds k in bin 0 and 10 - k in bin 1.
  const Case cases[] = {
      {3, 5, 5, {{1, 9}, {3, 9}, {5, 7}}},                   // merging: maxima of three
      {5, 3, 3, {{1, 9}, {1.5, 8.5}, {2, 8}, {2.5, 7.5}}},   // spreading: interpolation
      {4, 4, 3, {{1, 9}, {2, 9}, {3, 8}}},                   // step 1: the maximum of neighbours
      {4, 1, 2, {{1, 9}, {4.0 / 3, 26.0 / 3}, {5.0 / 3, 25.0 / 3}}},  // one frame spans like two
  };
  for (const Case& c : cases) {
    CSpecDataSet set(L"s", nullptr, nullptr, c.frames, c.history, 2, false);
    for (int k = 1; k <= c.spectra; ++k) set.AddSpectrum(Line{double(k), 10.0 - k});
    ASSERT_EQ(set.GetLineCount(), int64_t(c.lines.size())) << c.history << "/" << c.frames;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const Line line = Read(set, int64_t(i));
      EXPECT_NEAR(line[0], c.lines[i][0], 1e-12) << c.history << "/" << c.frames << " line " << i;
      EXPECT_NEAR(line[1], c.lines[i][1], 1e-12) << c.history << "/" << c.frames << " line " << i;
    }
  }
}

TEST_F(SpectrumDataSetTest, RingKeepsNewestLinesAndShortSpectraArePadded) {
  CSpecDataSet set(L"s", nullptr, nullptr, 2, 2, 3, false);
  set.SetActive(true);
  set.AddSpectrum(Line{1, 1, 1});
  set.AddSpectrum(Line{2});  // shorter than the line: no data beyond its end
  set.AddSpectrum(Line{3, 3, 3, 3, 3});  // line 2 = max(spectrum 2, spectrum 3)
  EXPECT_EQ(set.GetLineCount(), 3);
  EXPECT_EQ(Read(set, 0), Line(3, kNoData));  // left the ring
  EXPECT_EQ(Read(set, 1), (Line{2, 1, 1}));
  EXPECT_EQ(Read(set, 2), (Line{3, 3, 3}));
  EXPECT_EQ(Read(set, 3), Line(3, kNoData));
}

TEST_F(SpectrumDataSetTest, ConsumeTakesDisplayFramesUnlessActive) {
  CArraySource axis;
  const std::vector<double> axisValues{100, 200};
  axis.Set(axisValues);
  const std::vector<double> matrix{1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  const CValueSource spectra = CValueSource::MakeMatrix(matrix, 2, 5);
  for (bool active : {false, true}) {
    CSpecDataSet set(L"s", &axis, &spectra, 3, 100, 4, false);
    EXPECT_FALSE(set.Consume(axis));
    EXPECT_EQ(set.GetSpectrumLength(), 2);
    EXPECT_EQ(set.FindBinFloor(150), 0);
    EXPECT_EQ(set.FindBinCeil(150), 1);
    set.SetActive(active);
    set.Consume(spectra);
    EXPECT_EQ(set.GetLineCount(), active ? 198 : 99) << active;
    for (const CValueSource& none : {CValueSource::MakeScalar(7), CValueSource::MakeString(3)})
      EXPECT_FALSE(set.Consume(none));
  }
}

class SpectrumRecordingTest : public SpectrumDataSetTest {};

TEST_F(SpectrumRecordingTest, SwapFilesHoldHalfFramesAndReloadTheVisibleRange) {
  CSpecDataSet set(L"s", nullptr, nullptr, 1000, 10, 2, true);
  set.SetRange(AxisBit(kAxisX), 0, 100);
  for (int k = 0; k < 1000; ++k) set.AddSpectrum(Line{double(k), -150.3});
  CDSFile* file = set.GetSwapFile(0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetFramesWritten(), 1000u);
  EXPECT_EQ(set.GetSwapFile(1)->GetFramesWritten(), 0u);  // 0.52 frames per pixel: no thinning
  set.SetReadMode(true);
  std::ifstream in(file->Path(), std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), 1000u * 4);
  uint16_t halves[4];
  std::memcpy(halves, bytes.data() + 4 * 3, 8);  // frames 3 and 4
  EXPECT_EQ(halves[0], ToHalf(3));
  EXPECT_EQ(halves[1], 0xD8B2);
  EXPECT_EQ(halves[2], ToHalf(4));

  set.SetView(AxisBit(kAxisX), 25, 75);
  EXPECT_TRUE(set.Reload());
  EXPECT_EQ(set.GetMappingFrames(), 500);
  EXPECT_EQ(Read(set, 0), (Line{277, -150.25}));  // the maximum of frames 250 .. 277
  EXPECT_EQ(set.GetLineCount(), 9);  // the last frames still accumulate in the current line
  EXPECT_EQ(Read(set, 8)[0], 721);

  set.SetView(AxisBit(kAxisX), 50, 50.1);  // one frame: nothing to map
  EXPECT_FALSE(set.Reload());
}

TEST_F(SpectrumRecordingTest, ManyFramesPerPixelAlsoWriteAThinnedFile) {
  CSpecDataSet set(L"s", nullptr, nullptr, 10000, 100, 1, true);
  set.SetDisplayFrames(10000);
  for (int k = 0; k < 10000; ++k) set.AddSpectrum(Line{double(k)});
  EXPECT_EQ(set.GetSwapFile(0)->GetFramesWritten(), 10000u);
  EXPECT_NEAR(double(set.GetSwapFile(1)->GetFramesWritten()), 10000 / (10000.0 / 1920), 1);
}

TEST_F(SpectrumRecordingTest, ActiveSetRefusesReadModeAndWritesNoFile) {
  CSpecDataSet set(L"s", nullptr, nullptr, 10, 10, 1, true);
  set.SetActive(true);
  set.AddSpectrum(Line{1});
  EXPECT_EQ(set.GetSwapFile(0)->GetFramesWritten(), 0u);
  EXPECT_FALSE(set.SetReadMode(true));
  EXPECT_FALSE(set.Reload());
}

// A shared item holding vector records: record r is {r, 10 + r, 99}.
class CFakeVectorItem : public CShellItem, public CVectorRecordReader {
 public:
  CFakeVectorItem() : CShellItem(nullptr) {}
  bool GetVectorLayout(SLayout& layout) override {
    layout = {8, 3, 6};
    return true;
  }
  bool ReadVectorRecord(double* values, int index) override {
    reads.push_back(index);
    values[0] = index;
    values[1] = 10 + index;
    values[2] = 99;
    return true;
  }
  std::vector<int> reads;
};

TEST_F(SpectrumRecordingTest, ReloadReadsTheVisibleRecordsOfAVectorItem) {
  CSpecDataSet set(L"s", nullptr, nullptr, 4, 8, 2, true);
  set.SetRange(AxisBit(kAxisX), 0, 8);
  set.SetView(AxisBit(kAxisX), 2, 8);
  ASSERT_TRUE(set.SetReadMode(true));
  EXPECT_FALSE(set.Reload());  // no item and nothing recorded
  set.SetShellItem(new CShellItem(nullptr), false);
  set.GetShellItem()->Release();
  EXPECT_FALSE(set.Reload());  // an item without vector records
  auto* item = new CFakeVectorItem;
  set.SetShellItem(item, false);
  item->Release();  // the set holds the only share
  EXPECT_TRUE(set.Reload());
  // Frames 2 .. 7 are visible; only records up to the 6 present are read.
  EXPECT_EQ(set.GetMappingFrames(), 6);
  EXPECT_EQ(item->reads, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(item->GetLockOwner(), LockOwner::kNone);
  ASSERT_GE(set.GetLineCount(), 1);
  EXPECT_EQ(Read(set, 0).size(), 2u);  // records cut to the spectrum length
}

}  // namespace
