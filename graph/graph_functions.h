#pragma once

#include <cstdint>
#include <string>

// The plot functions of a graph as macros see them. The graph layer answers
// through CGraphPlotAccess from its settings copy.
class CGraphPlotAccess {
 public:
  virtual ~CGraphPlotAccess() = default;
  virtual int32_t GetYInputCount() const = 0;
  // The type id of Y input n's plot parameters; false when it has none.
  virtual bool GetYFunctionType(int32_t n, int32_t& typeId) const = 0;
};

// How many Y inputs have plot parameters, as "%d".
std::wstring CountGraphFunctions(const CGraphPlotAccess& graph);
// The plot-type word of Y input n ("XYPlot", "Spectrogram", "Waterfall",
// "Parameter", "Waveform"); "*" without plot parameters or for another type.
std::wstring GetGraphFunctionTypeText(const CGraphPlotAccess& graph, int32_t n);
