#include "dialogs/controls/cell_tip_placement.h"

#include <algorithm>

namespace dialogs {

platform::Rect PlaceCellTip(platform::Point cellTopLeft, platform::Size tip, const STipMonitor& monitor) {
  platform::Rect r{cellTopLeft.x, cellTopLeft.y, cellTopLeft.x + tip.cx, cellTopLeft.y + tip.cy};
  const platform::Rect& m = monitor.m_monitor;
  // Only the desktop's right edge pushes a tip back: a monitor right of
  // this one would show the rest.
  if (m.right == monitor.m_nVirtualRight && m.right == monitor.m_work.right && r.right > m.right) {
    r.left -= r.right - m.right;
    r.right = m.right;
  }
  if (r.bottom > monitor.m_work.bottom) {
    const int nOver = r.bottom - monitor.m_work.bottom;
    r.top -= nOver;
    r.bottom -= nOver;
  }
  r.left = std::max(r.left, m.left);
  r.top = std::max(r.top, m.top);
  r.bottom = std::min(r.bottom, m.bottom);
  return r;
}

}  // namespace dialogs
