#include "graph/graph_functions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct CFakePlots : CGraphPlotAccess {
  int32_t GetYInputCount() const override { return m_nInputs; }
  bool GetYFunctionType(int32_t n, int32_t& typeId) const override {
    const auto found = m_types.find(n);
    if (found == m_types.end()) return false;
    typeId = found->second;
    return true;
  }
  int32_t m_nInputs = 0;
  std::map<int32_t, int32_t> m_types;  // Y input -> plot type id
};

TEST(GraphFunctions, CountsOnlyInputsWithPlotParameters) {
  CFakePlots graph;
  EXPECT_EQ(CountGraphFunctions(graph), L"0");
  graph.m_nInputs = 4;
  graph.m_types = {{0, 0}, {2, 3}, {3, 9}, {7, 1}};  // input 7 lies beyond the count
  EXPECT_EQ(CountGraphFunctions(graph), L"3");
}

TEST(GraphFunctions, TypeWordOfEachInput) {
  CFakePlots graph;
  graph.m_nInputs = 8;
  graph.m_types = {{0, 0}, {1, 2}, {2, 5}, {3, 1}, {4, 3}, {5, 4}, {6, -1}};
  const wchar_t* const expected[] = {L"XYPlot", L"Spectrogram", L"Waterfall", L"Parameter",
                                     L"Waveform", L"*", L"*", L"*"};
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(GetGraphFunctionTypeText(graph, n), expected[n]) << n;
  EXPECT_EQ(GetGraphFunctionTypeText(graph, -1), L"*");
  EXPECT_EQ(GetGraphFunctionTypeText(graph, 8), L"*");
}

}  // namespace
