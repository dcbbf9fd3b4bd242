#pragma once

#include "graph/cursor_pair.h"
#include "graph/settings_targets.h"

class CGOWnd;

// One plot area of a graph window as its settings reach it: the objects
// drawn there, its background, and its cursor pair, which also carries the
// area's own ranges and is drawn over the back buffer.
class CPlotView : public IPlotView {
 public:
  CPlotView(CGOWnd& area, bool ownRange);

  CGOWnd& Area() { return m_area; }

  // IPlotView
  CCursorPair& GetCursorPair() override { return m_pair; }
  CCoordinateObject& GetCoordinates() override { return m_coordinates; }
  // The play cursor and the value tips come with the views' own tools.
  void SetPlayCursor(int, platform::Color) override {}
  void SetBackgrounds(platform::Color screen, platform::Color print) override;
  void SetOptions(bool, int, bool, const platform::Font&) override {}
  void SetRotation(int degrees) override { m_pair.SetRotation(degrees); }
  void SetMirror(int bits) override { m_pair.SetMirror(bits); }
  void Invalidate(bool erase) override;
  void AddObject(CGraphObject* object, bool atTail) override;
  bool HasObject(const CGraphObject* object) const override;
  void RemoveObject(CGraphObject* object) override;
  // The graph's surface has one back buffer for every area.
  void SetDirectPaint(bool) override {}

 private:
  // The area's ranges, which its cursors take too.
  class CCoordinates : public CCoordinateObject {
   public:
    CCoordinates(CCursorPair& pair, bool ownRange) : CCoordinateObject(ownRange), m_pair(pair) {}
    void SetRangeAndView(uint8_t mask, double viewMin, double viewMax, double min, double max) override;
    int SetRangeMode(int mode) override;

   private:
    CCursorPair& m_pair;
  };

  CGOWnd& m_area;
  CCursorPair m_pair;
  CCoordinates m_coordinates;
};
