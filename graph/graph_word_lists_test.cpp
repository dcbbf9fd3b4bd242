/*
 * Checks how words, abbreviations and numbers resolve to plot types and list positions, and which
 * stored value a line-style position gives for three of the plot kinds.
 */
#include "graph/graph_word_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/function_params.h"
#include "graph/plot_kinds.h"

namespace {

TEST(GraphWords, PlotKindsByWordAbbreviationAndPosition) {
  // "3" is a position but "3D" is not all digits, so it is matched as an abbreviation. "9" is the
  // last position and "10" is one too far; "-1" fails as a word because of its sign.
  const struct {
    const wchar_t* m_pszWord;
    int32_t m_nType;
  } kCases[] = {{L"XYPlot", kXYPlot},        {L"function", kXYPlot},          {L"Spectro", kSpectrogramPlot},
                {L"ColorSp", kSpectrogramPlot}, {L"3D", kWaterfallPlot},      {L"Waterfall", kWaterfallPlot},
                {L"Parameter", kParamPlot}, {L"6", kParamPlot},              {L"7", kParamPlot},
                {L"2", kSpectrogramPlot},   {L"3", kSpectrogramPlot},        {L"Signal", kWavePlot},
                {L"9", kWavePlot},          {L"10", -1},                      {L"Scatter", -1},
                {L"-1", -1},                {L"", -1}};
  for (const auto& c : kCases) EXPECT_EQ(FindPlotType(c.m_pszWord), c.m_nType) << std::wstring(c.m_pszWord);
}

// A line-style word stores a different value for each plot type.
TEST(GraphWords, LineStyleValuesPerPlotType) {
  // Indexed by position in the line-style list, so "Steps" (3) stores 0, 1 and 0 in the three
  // arrays.
  const int32_t kXY[] = {0, 1, 2, 0, 3};
  const int32_t kParameter[] = {0, 3, 2, 1, 1};
  const int32_t kWaveform[] = {0, 0, 1, 0, 0};
  for (int32_t n = 0; n < 5; ++n) {
    EXPECT_EQ(XYPlotKind().LineStyleValue(n), kXY[n]) << n;
    EXPECT_EQ(ParamPlotKind().LineStyleValue(n), kParameter[n]) << n;
    EXPECT_EQ(WavePlotKind().LineStyleValue(n), kWaveform[n]) << n;
  }
  EXPECT_EQ(GraphLineStyleWords().Find(L"St"), 3);
  EXPECT_EQ(GraphLineStyleWords().Find(L"Dots"), -1);
}

TEST(GraphWords, CursorLists) {
  EXPECT_EQ(GraphCursorStyleWords().Find(L"YHarmonic"), 8);
  EXPECT_EQ(GraphCursorShownWords().Find(L"2"), 2);
  EXPECT_EQ(GraphPlayCursorStyleWords().Find(L"Crosshair"), 5);
  // Three words occupy positions 0 to 2, so 3 is just past the end.
  EXPECT_EQ(GraphCursorRangeWords().Find(L"3"), -1);
}

}  // namespace
