/*
 * Pins the exact text of the recorded lines, the whole-word search and the fixed text measure, on
 * which tests that compare recorded drawings rely.
 */
#include "platform/draw/recording_context.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(RecordingContextTest, RecordsEachCallAsOneLineAndFindsThemByOperation) {
  RecordingContext dc;
  dc.SetPen({PS_DOT, 2, Rgb(255, 0, 0)});
  const Point points[] = {{0, 0}, {4, 2}};
  dc.Polyline(points);
  dc.Polygon(points);
  dc.TextOut({1, 2}, L"t\u00e4xt");
  EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"SetPen 2 2 0000ff", "Polyline 0,0 4,2",
                                                  "Polygon 0,0 4,2", "TextOut 1,2 t\xc3\xa4xt"}));
  // "Poly" begins two of the recorded lines but is the whole name of neither.
  EXPECT_EQ(dc.CallsOf("Poly").size(), 0u);
  EXPECT_EQ(dc.CallsOf("Polygon").size(), 1u);
  EXPECT_EQ(dc.TextExtent(L"abc"), (Size{24, 16}));
}

}  // namespace
}  // namespace platform
