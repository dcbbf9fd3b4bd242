#pragma once

#include "graph/plot_kind.h"

// The kinds of plots, each in its own file; the table in plot_kind.cpp
// lists them.
const CPlotKind& XYPlotKind();
const CPlotKind& ParamPlotKind();
const CPlotKind& SpectrogramPlotKind();
const CPlotKind& WaterfallPlotKind();
const CPlotKind& WavePlotKind();
const CPlotKind& ScatterPlotKind();

// What the kinds share: the colour of new curves, and the data set taking
// data as the record says.
inline constexpr platform::Color kPlotWhite = platform::Rgb(255, 255, 255);
void ActivatePlot(CDataSet* set, const SSPFunctionParams& record);
