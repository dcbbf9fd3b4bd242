#include "graph/graph_functions.h"

namespace {

struct SPlotTypeWord {
  int32_t m_nTypeId;
  const wchar_t* m_pszWord;
};

constexpr SPlotTypeWord kPlotTypeWords[] = {
    {0, L"XYPlot"}, {2, L"Spectrogram"}, {5, L"Waterfall"}, {1, L"Parameter"}, {3, L"Waveform"},
};

}  // namespace

std::wstring CountGraphFunctions(const CGraphPlotAccess& graph) {
  int32_t count = 0;
  const int32_t nInputs = graph.GetYInputCount();
  for (int32_t n = 0; n < nInputs; ++n) {
    int32_t typeId = 0;
    if (graph.GetYFunctionType(n, typeId)) ++count;
  }
  return std::to_wstring(count);
}

std::wstring GetGraphFunctionTypeText(const CGraphPlotAccess& graph, int32_t n) {
  int32_t typeId = 0;
  if (n < 0 || n >= graph.GetYInputCount() || !graph.GetYFunctionType(n, typeId)) return L"*";
  for (const SPlotTypeWord& entry : kPlotTypeWords)
    if (entry.m_nTypeId == typeId) return entry.m_pszWord;
  return L"*";
}
