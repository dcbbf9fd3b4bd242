/*
 * Builds fonts and sets up the shared state of annotations, both axes included.
 */
#include "graph/marking_object.h"

platform::Font MakeLogFont(int height, const std::wstring& face, bool bold, bool italic, bool underline) {
  platform::Font font;
  font.height = height;
  // Weight 0 leaves the weight unspecified; it is not the 400 of a regular face.
  font.weight = bold ? 700 : 0;
  font.italic = italic;
  font.underline = underline;
  font.face = face.substr(0, 31);
  return font;
}

CMarkingObject::CMarkingObject(double xMin, double xMax, double yMin, double yMax, const platform::Font& font,
                               platform::Color screenColor, platform::Color printColor, bool ownRange)
    : CCoordinateObject(ownRange), m_font(font), m_screenColor(screenColor), m_printColor(printColor) {
  // The view starts equal to the full range on both axes.
  SetRangeAndView(AxisBit(kAxisX), xMin, xMax, xMin, xMax);
  SetRangeAndView(AxisBit(kAxisY), yMin, yMax, yMin, yMax);
}
