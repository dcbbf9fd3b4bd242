#pragma once

#include <QRect>

class QMainWindow;

// The normal placement of a frame: its outer corner and its client area's
// size, so that what is placed reads back the same wherever the window
// system puts the client area within the frame.
QRect NormalPlacement(const QMainWindow& frame);

// Full screen for one display's frame. Only one display fills the screen at
// a time: a second one waits until the first leaves. Going in or out changes
// the window state, never whether the window shows.
class CDisplayFullScreen {
 public:
  explicit CDisplayFullScreen(QMainWindow& frame) : m_frame(frame) {}
  ~CDisplayFullScreen() { Release(); }
  CDisplayFullScreen(const CDisplayFullScreen&) = delete;
  CDisplayFullScreen& operator=(const CDisplayFullScreen&) = delete;

  void Set(bool on);
  bool IsOn() const;
  // The display goes: another one may fill the screen.
  void Release();
  // The placement the frame had before it went full screen.
  const QRect& SavedPlacement() const { return m_savedPlacement; }

 private:
  QMainWindow& m_frame;
  // The frame's place before it went full screen: its client area, and as
  // its placement reads.
  QRect m_savedGeometry, m_savedPlacement;
};
