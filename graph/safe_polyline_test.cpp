/*
 * Checks the splitting of long point lists and the single point case through recorded calls.
 */
#include "graph/safe_polyline.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/draw/recording_context.h"

namespace {

// The 2500 points give runs starting at 0, 999 and 1998, the last with 502 points.
TEST(SafePolylineTest, DrawsLongListsInRunsThatShareEndPoints) {
  std::vector<platform::Point> points(2500);
  for (int i = 0; i < 2500; ++i) points[i] = {i, 0};
  platform::RecordingContext dc;
  SafePolyline(dc, points, 0xFF);
  const auto runs = dc.CallsOf("Polyline");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].substr(0, 13), "Polyline 0,0 ");
  // The leading space makes the whole number match, not just the end of a longer one.
  EXPECT_NE(runs[0].find(" 999,0"), std::string::npos);
  EXPECT_EQ(runs[1].substr(0, 15), "Polyline 999,0 ");
  EXPECT_EQ(runs[2].substr(0, 16), "Polyline 1998,0 ");
  EXPECT_NE(runs[2].find(" 2499,0"), std::string::npos);

  dc.Clear();
  SafePolyline(dc, std::span(points).first(1), 0xFF);
  EXPECT_EQ(dc.Calls(), std::vector<std::string>{"SetPixel 0,0 0000ff"});
}

}  // namespace
