#pragma once

#include <string>

#include "platform/draw/drawing_context.h"

// What a plot tells the graph window that shows it once a computation is
// done. A worker's report travels as a request posted to the window, which
// drops it when the window has gone meanwhile; the window then repaints,
// passes the loaded notification on and counts the worker out.
struct SPlotReport {
  platform::Rect area;            // the plot's window part, repainted when `repaint`
  bool repaint = false;           // the plot has new pixels
  std::wstring loadedDataSet;     // not empty: the owning shell hears DATASETLOADED with it
  bool workerDone = false;        // a worker ended: the display counts it out
};
