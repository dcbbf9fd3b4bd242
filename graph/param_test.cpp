/*
 * Checks the parameter track and its plot. The data set tests deliver values and read them back by
 * index, covering ring order, x positions, refused inputs and reloading from the recording. The
 * plot tests share a fixture of one set and one function, paint into a RecordingContext and
 * compare the drawing calls it returns as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/fake_graph_host.h"
#include "graph/param_data_set.h"
#include "graph/param_function.h"
#include "platform/draw/recording_context.h"
#include "platform/messages/message_box.h"

namespace {

// Reads the track oldest first. The last index is -1 for an empty set, so the loop does not run.
std::vector<double> Track(CParamDataSet& set) {
  std::vector<double> values;
  for (int i = 0; i <= set.GetLastPointIndex(); ++i) values.push_back(set.GetPointY(i));
  return values;
}

TEST(ParamDataSetTest, RingOrderAndBlocks) {
  struct Case {
    std::vector<std::vector<double>> deliveries;  // one value: a scalar
    std::vector<double> track;
    unsigned count;
  };
  // In the first case the oldest slot has not been written yet, so its 0 leads the track. In the
  // last, 7 goes to slot 3 and 8 wraps to slot 0, which makes slot 1 with its 2 the oldest. The
  // count goes on past the length.
  const Case cases[] = {
      {{{1}, {2}, {3}}, {0, 1, 2, 3}, 3},
      {{{1}, {2}, {3}, {4}, {5}}, {2, 3, 4, 5}, 5},
      {{{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4}, 4},  // a long block: its first n values
      {{{1}, {2}, {3}, {7, 8}}, {2, 3, 7, 8}, 5},
  };
  for (const Case& c : cases) {
    CParamDataSet set(L"p", nullptr, 4, true);
    for (const auto& d : c.deliveries) {
      // A single value travels as a scalar and longer ones as a vector, so both accepting branches
      // of Consume are exercised.
      if (d.size() == 1) set.Consume(CValueSource::MakeScalar(d[0]));
      else set.Consume(CArraySource(d));
    }
    EXPECT_EQ(Track(set), c.track);
    EXPECT_EQ(set.GetCount(), c.count);
  }
}

TEST(ParamDataSetTest, PointsSpanTheXLimits) {
  CParamDataSet set(L"p", nullptr, 100, true);
  set.SetRangeAndView(AxisBit(kAxisX), 2, 12, 0, 20);
  EXPECT_EQ(set.GetLastPointIndex(), 99);
  EXPECT_EQ(set.GetPointX(0), 2);
  EXPECT_EQ(set.GetPointX(99), 12);
  EXPECT_EQ(set.FindNearestPoint(2, 0), 0);
  // The position is scaled by the length: (12 - 2) * 100 / 10 = 100, one more than the last index.
  EXPECT_EQ(set.FindNearestPoint(12, 0), 100);
  EXPECT_EQ(set.FindNearestPoint(1, 0), -1);
  // The same length reports no change; a new one does and resets the count.
  EXPECT_FALSE(set.SetLength(100));
  EXPECT_TRUE(set.SetLength(50));
  EXPECT_EQ(set.GetCount(), 0u);
}

TEST(ParamDataSetTest, UnsupportedValuesAreReportedOnce) {
  int boxes = 0;
  platform::SetMessageBoxPresenter([&](const std::wstring& text, const std::wstring&, uint32_t) {
    EXPECT_EQ(text, CParamDataSet::kUnsupportedText);
    ++boxes;
    return 1;
  });
  CParamDataSet set(L"p", nullptr, 4, true);
  const std::vector<double> matrix{1, 2, 3, 4};
  // Six refusals of two different kinds share one flag, so a single box appears.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(set.Consume(CValueSource::MakeString(2)));
    EXPECT_FALSE(set.Consume(CValueSource::MakeMatrix(matrix, 2, 2)));
  }
  // The presenter refers to the local counter and must be removed before the counter goes out of
  // scope.
  platform::SetMessageBoxPresenter(nullptr);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(set.GetCount(), 0u);
}

TEST(ParamDataSetTest, ReadModeReloadsTheVisibleRecording) {
  CParamDataSet set(L"p", nullptr, 100, true);
  set.SetRange(AxisBit(kAxisX), 0, 10);
  // Each value equals its frame number, so the expected values below name the frames that were
  // read. 1000 frames over 10 units make 100 per unit.
  for (int i = 0; i < 1000; ++i) set.AddValue(i);
  set.SetActive(true);
  EXPECT_FALSE(set.SetReadMode(true));  // refused while active
  set.SetActive(false);
  set.SetReadMode(true);
  set.SetView(AxisBit(kAxisX), 2, 3);
  EXPECT_EQ(set.GetLength(), 100u);
  EXPECT_EQ(set.GetPointY(0), 200);
  EXPECT_EQ(set.GetPointY(99), 299);
  // The view starts at frame 999 and spans one frame, which is raised to two. The recording holds
  // just one from there on, so the second value is 0.
  set.SetView(AxisBit(kAxisX), 9.999, 10);  // too narrow: two values, never past the end
  EXPECT_EQ(set.GetLength(), 2u);
  EXPECT_EQ(set.GetPointY(0), 999);
  EXPECT_EQ(set.GetPointY(1), 0);
}

class ParamFunctionTest : public testing::Test {
 protected:
  ParamFunctionTest()
      : set(L"p", nullptr, 100, true), plot(L"p", &set, 0, 10, 0, {0, 1, 0xFFFFFF}, 0, true) {
    plot.SetVisible(true);
  }
  // Adds to whatever the set already holds, so callers must empty it between cases. Pen, clip and
  // other calls are left out of the result.
  std::vector<std::string> PlotCalls(std::vector<double> values, unsigned flags) {
    for (double v : values) set.AddValue(v);
    plot.SetFlags(flags);
    platform::RecordingContext dc;
    plot.Paint(dc, {0, 0, 100, 11});
    std::vector<std::string> calls;
    for (const auto& call : dc.Calls())
      if (call.starts_with("Polyline") || call.starts_with("SetPixel") || call.starts_with("Polygon"))
        calls.push_back(call);
    return calls;
  }
  // The set is declared before the plot that points to it: members are built in this order and
  // destroyed in reverse.
  CParamDataSet set;
  CParamFunction plot;
};

TEST_F(ParamFunctionTest, KindsAndGaps) {
  struct Case {
    std::vector<double> values;
    unsigned flags;
    std::vector<std::string> calls;
  };
  // With 0 to 10 over 11 pixels, value 1 lands on pixel row 10 and value 2 on row 9. The gap value
  // is still 0, so in the last case the 0 cuts off the 1, which becomes a single pixel.
  const Case cases[] = {
      {{}, 0, {}},
      {{1, 2, 3}, CParamFunction::kLine, {"Polyline 0,10 1,9 2,8"}},
      {{1, 2, 3}, CParamFunction::kSteps, {"Polyline 0,10 1,10 1,9 2,9 2,8"}},
      {{1, 2}, CParamFunction::kFilled, {"Polygon 0,10 1,9 1,11 0,11"}},
      {{1, 0, 3, 4}, CParamFunction::kLine | CParamFunction::kGaps,
       {"SetPixel 0,10 ffffff", "Polyline 2,8 3,7", "SetPixel 3,7 ffffff"}},
  };
  for (const Case& c : cases) {
    // Setting 100 again would change nothing, so the detour through 1 is what empties the track.
    set.SetLength(1);
    set.SetLength(100);
    EXPECT_EQ(PlotCalls(c.values, c.flags), c.calls) << c.flags;
  }
}

TEST_F(ParamFunctionTest, WrappedTrackAndMirrors) {
  std::vector<double> values(150);
  for (int i = 0; i < 150; ++i) values[i] = i % 10;
  // Two deliveries, because one block of 150 would be cut to the ring's 100 values. The second
  // overwrites slots 0 to 49 and leaves slot 50 the oldest.
  set.AddValues(values.data(), 100);
  set.AddValues(values.data() + 100, 50);
  plot.SetMirror(1);
  platform::RecordingContext dc;
  plot.Paint(dc, {0, 0, 100, 11});
  const std::string line = dc.CallsOf("Polyline")[0];
  // Value 50 (0) is the oldest, drawn at the left edge; mirrored in x it lands at the right.
  EXPECT_TRUE(line.starts_with("Polyline 100,11 ")) << line;
  set.SetLength(1);
  dc.Clear();
  set.AddValue(3);
  plot.Paint(dc, {0, 0, 100, 11});
  EXPECT_TRUE(dc.CallsOf("Polyline").empty());  // a track of one point has no spacing
}

TEST_F(ParamFunctionTest, PrinterUsesPrintColourAndWidePen) {
  plot.SetPrintColor(0x123456);
  set.AddValue(1);
  set.AddValue(2);
  platform::RecordingContext dc;
  plot.Draw(dc, {0, 0, 100, 11}, CGraphObject::kPrinter);
  // The screen pen is 1 wide, so direct drawing asks for 10, in the print colour instead of white.
  EXPECT_EQ(dc.CallsOf("SetPen")[0], "SetPen 0 10 123456 round");
}

TEST_F(ParamFunctionTest, LineDrawsOnlyTheUpdatedColumnsOfALongTrack) {
  FakeGraphHost host;
  plot.SetHost(&host);
  set.SetLength(1000);
  std::vector<double> values(1000, 5);
  set.AddValues(values.data(), 1000);
  for (int rotation : {0, 180}) {
    plot.SetRotation(rotation);
    host.updateRect = {0, 0, 10, 11};  // the left ten columns on screen
    platform::RecordingContext dc;
    plot.Paint(dc, {0, 0, 100, 11});
    const std::string line = dc.CallsOf("Polyline")[0];
    // Each point in the recorded text follows a space, so spaces count points. About ten points
    // share a column, so ten columns take roughly 100 of the 1000.
    const size_t points = size_t(std::count(line.begin(), line.end(), ' '));
    EXPECT_LE(points, 120u) << rotation;
    // Turned by 180 degrees the left screen columns show the end of the track.
    EXPECT_EQ(line.find(" 0,") != std::string::npos, rotation == 0) << line.substr(0, 40);
  }
}

}  // namespace
