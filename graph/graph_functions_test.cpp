/*
 * Checks the plot count and the type words against one shared set of function records, including
 * inputs without a plot and numbers outside the usual range.
 */
#include "graph/graph_functions.h"

#include <gtest/gtest.h>

#include "graph/graph_settings.h"
#include "graph/plot_kind.h"

namespace {

void AddPlots(SSPGraphSettings& settings) {
  // The set has a lower-case "y1", which must still be found as input 1, an "X" that is no Y
  // input, and a gap at Y6 to Y8 before Y9.
  const struct {
    int32_t type;
    const wchar_t* name;
  } plots[] = {{kXYPlot, L"Y0"},   {kSpectrogramPlot, L"y1"}, {kWaterfallPlot, L"Y2"}, {kParamPlot, L"Y3"},
               {kWavePlot, L"Y4"}, {kScatterPlot, L"Y5"},     {kWavePlot, L"X"},       {kXYPlot, L"Y9"}};
  for (const auto& plot : plots) settings.m_functions.push_back(MakeFunctionParams(plot.type, plot.name, 1));
}

TEST(GraphFunctions, CountsTheInputsWithPlots) {
  SSPGraphSettings settings(true);
  AddPlots(settings);
  EXPECT_EQ(CountGraphFunctions(settings, 0), L"0");
  EXPECT_EQ(CountGraphFunctions(settings, 3), L"3");
  EXPECT_EQ(CountGraphFunctions(settings, 8), L"6");  // Y6 and Y7 have none; Y9 lies beyond
  EXPECT_EQ(CountGraphFunctions(settings, -2), L"0");
  EXPECT_EQ(CountGraphFunctions(SSPGraphSettings(false), 4), L"0");
}

TEST(GraphFunctions, TypeWordOfEachInput) {
  SSPGraphSettings settings(true);
  AddPlots(settings);
  const wchar_t* const expected[] = {L"XYPlot", L"Spectrogram", L"Waterfall", L"Parameter",
                                     L"Waveform", L"*", L"*", L"*"};
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(GetGraphFunctionTypeText(settings, n), expected[n]) << n;
  // Looks up "Y-1", which no record carries.
  EXPECT_EQ(GetGraphFunctionTypeText(settings, -1), L"*");
  // The type lookup has no upper limit, so Y9 is found here although a count over 8 inputs leaves
  // it out.
  EXPECT_EQ(GetGraphFunctionTypeText(settings, 9), L"XYPlot");
}

}  // namespace
