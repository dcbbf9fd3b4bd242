#pragma once

#include <QRect>
#include <vector>

#include "platform/draw/drawing_context.h"

class CSPGraph;
class QWidget;

// What a display's picture shows, as the display has it on the screen now.
// Rectangles are in the frame's coordinates.
struct SDisplayPictureParts {
  QWidget* m_pFrame = nullptr;
  QRect m_client;                       // the area the picture covers
  platform::Color m_crBack = 0;         // frame background on the screen
  platform::Color m_crBackPrint = 0;    // and on paper
  std::vector<CSPGraph*> m_graphs;      // the cells' graphs in cell order
  QWidget* m_pDialog = nullptr;         // the docked dialog; null when not docked
};

// Draws the display into the target rectangle: the frame background of the
// mode (0 screen, 1 printer; none for others), the docked dialog as the
// widget renders itself, and every graph at its place, mapped from the
// client area into the target.
void DrawDisplayPicture(const SDisplayPictureParts& parts, platform::DrawingContext& dc, const platform::Rect& target,
                        int mode);
