#include "graph/graph_functions.h"

#include "graph/graph_settings.h"

namespace {

struct SPlotTypeWord {
  int32_t m_nTypeId;
  const wchar_t* m_pszWord;
};

constexpr SPlotTypeWord kPlotTypeWords[] = {
    {kXYPlot, L"XYPlot"},         {kSpectrogramPlot, L"Spectrogram"}, {kWaterfallPlot, L"Waterfall"},
    {kParamPlot, L"Parameter"}, {kWavePlot, L"Waveform"},
};

const SSPFunctionParams* PlotOf(const SSPGraphSettings& settings, int32_t n) {
  return settings.FindFunctionParams(L"Y" + std::to_wstring(n));
}

}  // namespace

std::wstring CountGraphFunctions(const SSPGraphSettings& settings, int32_t yInputCount) {
  int32_t count = 0;
  for (int32_t n = 0; n < yInputCount; ++n)
    if (PlotOf(settings, n)) ++count;
  return std::to_wstring(count);
}

std::wstring GetGraphFunctionTypeText(const SSPGraphSettings& settings, int32_t n) {
  const SSPFunctionParams* plot = PlotOf(settings, n);
  if (!plot) return L"*";
  for (const SPlotTypeWord& entry : kPlotTypeWords)
    if (entry.m_nTypeId == plot->GetType()) return entry.m_pszWord;
  return L"*";
}
