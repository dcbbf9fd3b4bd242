/*
 * Lets one frame at a time fill the screen, using a single pointer to the holder shared by all
 * instances. Set saves the geometry before claiming it and restores it after leaving.
 */
#include "display/display_full_screen.h"

#include <QMainWindow>

namespace {

// The one display in full screen.
CDisplayFullScreen* g_pFullScreenDisplay = nullptr;

}  // namespace

QRect NormalPlacement(const QMainWindow& frame) {
  const QRect client = frame.normalGeometry().isValid() ? frame.normalGeometry() : frame.geometry();
  // With the client area at (108, 130) and the frame at (100, 100) the offset is (8, 30), so a
  // client corner of (208, 230) reads as (200, 200).
  const QPoint frameOffset = frame.geometry().topLeft() - frame.pos();
  return client.translated(-frameOffset);
}

bool CDisplayFullScreen::IsOn() const { return g_pFullScreenDisplay == this; }

void CDisplayFullScreen::Release() {
  if (IsOn()) g_pFullScreenDisplay = nullptr;
}

void CDisplayFullScreen::Set(bool on) {
  const bool bIsFull = IsOn();
  if (on && !bIsFull && !g_pFullScreenDisplay) {
    m_savedGeometry = m_frame.geometry();
    m_savedPlacement = NormalPlacement(m_frame);
    g_pFullScreenDisplay = this;
    m_frame.setWindowState(m_frame.windowState() | Qt::WindowFullScreen);
  } else if (!on && bIsFull) {
    g_pFullScreenDisplay = nullptr;
    m_frame.setWindowState(m_frame.windowState() & ~Qt::WindowFullScreen);
    m_frame.setGeometry(m_savedGeometry);
  }
}
