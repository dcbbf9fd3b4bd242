#pragma once

#include <cstdint>

// Where a dialog's controls go, as pure functions of their template
// rectangles (dialog units x 100), the margins (the same units) and the
// dialog font's average character width and height in pixels. One dialog
// unit is 1.7 characters each way.

struct SPixelRect {
  int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
  int32_t Width() const { return m_nRight - m_nLeft; }
  int32_t Height() const { return m_nBottom - m_nTop; }
  bool operator==(const SPixelRect&) const = default;
};

struct SItemUnits {
  int32_t m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
};

struct SDialogMargins {
  int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
};

struct SCharSize {
  int32_t m_nWidth = 0, m_nHeight = 0;
};

// Units x 100 to pixels along one axis with this character extent, cut
// toward zero (exact: no rounding error of 0.017 creeps in).
int32_t UnitsToPixels(int64_t units, int32_t charExtent);

// A control's pixel rectangle: one pixel in from the unit grid on each side.
SPixelRect LayoutControlRect(const SItemUnits& item, const SDialogMargins& margins, SCharSize chars);

// What the controls of a layout cover (units x 100): from the least x and y
// to the farthest x + cx and y + cy, all 0 without controls.
struct SControlSpan {
  int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
  bool m_bEmpty = true;
  void Add(const SItemUnits& item);
};

// The client size that holds the controls, margins on all sides: up to the
// grid line of the farthest controls. With `bRoomAllRound` (a dialog shown
// alone) the room the controls leave inside the left and top margins is
// left again inside the right and bottom ones: the controls stand in the
// same margin all round.
SPixelRect LayoutClientRect(const SControlSpan& span, const SDialogMargins& margins, SCharSize chars,
                            bool bRoomAllRound);

// A margin in units to units x 100, rounded; a negative one keeps `old`.
int32_t MarginUnits(double units, int32_t old);

// Where a control laid out at `laid` goes when the client area of the first
// layout (width W, height H) is now cx x cy. Resize flags: bits 0-1 vertical
// move, 2-3 horizontal move, 4-5 height growth, 6-7 width growth; each 1
// half the growth, 2 all of it, 3 in proportion. A client smaller than the
// first layout moves nothing.
SPixelRect ResizeControlRect(const SPixelRect& laid, uint8_t flags, int32_t firstWidth, int32_t firstHeight,
                             int32_t cx, int32_t cy);
