#pragma once

#include <cstdint>
#include <string>

class SSPGraphSettings;

// The plot functions of a graph as macros read them from its settings copy:
// Y input n has a plot when the settings hold a function record "Yn".

// How many of the Y inputs 0 .. count - 1 have a plot, as "%d".
std::wstring CountGraphFunctions(const SSPGraphSettings& settings, int32_t yInputCount);
// The plot-type word of Y input n ("XYPlot", "Spectrogram", "Waterfall",
// "Parameter", "Waveform"); "*" without a plot or for another type.
std::wstring GetGraphFunctionTypeText(const SSPGraphSettings& settings, int32_t n);
