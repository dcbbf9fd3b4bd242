#pragma once

#include "platform/draw/drawing_context.h"

namespace dialogs {

// The monitor a cell tip shows on, in screen pixels: its whole area, its
// work area (without task bars) and the right edge of the virtual screen.
struct STipMonitor {
  platform::Rect m_monitor;
  platform::Rect m_work;
  int m_nVirtualRight = 0;
};

// Where a cell's tip goes: over the cell from its top-left corner, moved
// left when it crosses the right edge of the desktop's rightmost monitor and
// up when it crosses the bottom of the work area, cut to the monitor.
platform::Rect PlaceCellTip(platform::Point cellTopLeft, platform::Size tip, const STipMonitor& monitor);

}  // namespace dialogs
