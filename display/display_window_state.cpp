/*
 * Takes a snapshot of a display window: the rectangle through the proxy, the rest in one visit to
 * the GUI thread. Later changes of the window do not show in it.
 */
#include "display/display_window_state.h"

#include <QApplication>
#include <QMainWindow>

#include "display/display_thread.h"
#include "display/sp_display.h"
#include "display_items/display_proxy.h"
#include "platform/ui/gui_thread.h"

CDisplayWindowState::CDisplayWindowState(platform::WindowHandle hDisplay) {
  std::array<int32_t, 4> rect{};
  if (!CDisplayProxy(hDisplay).Placement(rect, false)) return;
  m_placement.m_nLeft = rect[0];
  // The rectangle comes as left, top, width and height: {10, 20, 300, 200} gives right 310 and
  // bottom 220.
  m_placement.m_nTop = rect[1];
  m_placement.m_nRight = rect[0] + rect[2];
  m_placement.m_nBottom = rect[1] + rect[3];
  platform::RunInGuiThread([&] {
    // Looked up anew, as the display may have gone since its placement was read.
    const CSPDisplay* pDisplay = CSPDisplayThread::FindDisplay(hDisplay);
    const QMainWindow* pFrame = pDisplay ? pDisplay->Frame() : nullptr;
    if (!pFrame) return;
    m_bWindow = true;
    m_bEnabled = pFrame->isEnabled();
    m_bVisible = pFrame->isVisible();
    m_bForeground = QApplication::activeWindow() == pFrame;
    m_strTitle = pFrame->windowTitle().toStdWString();
    m_placement.m_nShowCommand = pFrame->isMinimized()   ? kShowMinimized
                                 : pFrame->isMaximized() ? kShowMaximized
                                                         : kShowNormal;
  });
}
