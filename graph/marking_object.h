#pragma once

#include <string>

#include "graph/coordinate_object.h"
#include "graph/graph_object.h"

// Builds the font of a graph object: height in tenths of a point, weight 700
// when bold, the face name cut to 31 characters.
platform::Font MakeLogFont(int height, const std::wstring& face, bool bold, bool italic, bool underline);

// The base of annotations placed in data coordinates and labelled with a
// text: segments, markers and meta segments. Draw mode 0 uses the screen
// colour, 1 the print colour, and any other value is itself the colour.
class CMarkingObject : public CCoordinateObject, public CGraphObject {
 public:
  CMarkingObject(double xMin, double xMax, double yMin, double yMax, const platform::Font& font,
                 platform::Color screenColor, platform::Color printColor, bool ownRange);

  void SetFont(const platform::Font& font) { m_font = font; }
  void SetScreenColor(platform::Color color) { m_screenColor = color; }
  void SetPrintColor(platform::Color color) { m_printColor = color; }
  const platform::Font& GetFont() const { return m_font; }

 protected:
  platform::Color ColorForMode(int mode) const {
    return mode == kScreen ? m_screenColor : mode == kPrinter ? m_printColor : static_cast<platform::Color>(mode);
  }
  // Sizes and gaps of the marks are screen pixels; a picture or a page
  // counts more units to the pixel, so that the marks keep the screen's look.
  static int Pixels(const platform::DrawingContext& dc, int pixels) { return dc.DeviceToLogical({pixels, 0}).cx; }

  platform::Font m_font;
  platform::Color m_screenColor, m_printColor;
};
