/*
 * Holds the one table of plot kinds and looks kinds up in it by type, so that a new record can be
 * made from a type number alone.
 */
#include "graph/plot_kind.h"

#include "graph/data_set.h"
#include "graph/plot_kinds.h"

// The table is built on the first call and lives until the program ends, so the returned span
// stays valid.
std::span<const CPlotKind* const> PlotKinds() {
  // The order of the words: "1" names the XY plot's second word, "2" the spectrogram.
  static const CPlotKind* const kKinds[] = {&XYPlotKind(),   &SpectrogramPlotKind(), &WaterfallPlotKind(),
                                            &ParamPlotKind(), &WavePlotKind(),        &ScatterPlotKind()};
  return kKinds;
}

const CPlotKind* FindPlotKind(int32_t type) {
  for (const CPlotKind* kind : PlotKinds())
    if (kind->Type() == type) return kind;
  return nullptr;
}

std::unique_ptr<SSPFunctionParams> MakeFunctionParams(int32_t type, std::wstring name, int32_t view) {
  const CPlotKind* kind = FindPlotKind(type);
  return kind ? kind->MakeParams(std::move(name), view) : nullptr;
}

// A null set is left out, so callers may pass on an absent one.
void ActivatePlot(CDataSet* set, const SSPFunctionParams& record) {
  if (set) set->SetActive(record.m_bActive);
}
