/*
 * Answers macro queries about a graph's plots by building the record name "Y" plus the input
 * number and looking it up in the settings.
 */
#include "graph/graph_functions.h"

#include "graph/graph_settings.h"
#include "graph/plot_kind.h"

namespace {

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
  const CPlotKind* kind = plot ? FindPlotKind(plot->GetType()) : nullptr;
  // The kind's first word is its name; a kind without words gives "*", like a missing plot.
  return kind && !kind->Words().empty() ? kind->Words().front() : L"*";
}
