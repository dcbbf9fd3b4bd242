/*
 * Draws the outlines that mark data points. Make picks a class for a kind; its Draw, shared
 * through CShapeSymbol, sets the pen and converts the half size from device to logical units, then
 * hands centre and half size to the class's Shape, which adds the outline. Symbols hold no state,
 * so one object can draw many points.
 */
#include "graph/data_symbol.h"

#include <cmath>

namespace {

using platform::Point;

// Draws one symbol with its own pen; the caller's pen and brush come back after.
class CShapeSymbol : public CDataSymbol {
 public:
  void Draw(platform::DrawingContext& dc, Point p, platform::Color color) override {
    // Must stay in scope across Shape: its destructor restores the context, including a brush that
    // Shape selects.
    platform::SavedContext saved(dc);
    dc.SetPen({platform::PS_SOLID, 1, color});
    const platform::Size half = dc.DeviceToLogical({4, 4});
    Shape(dc, p, half.cx, half.cy);
  }

 protected:
  virtual void Shape(platform::DrawingContext& dc, Point p, int w, int h) = 0;
};

class CSquareSymbol : public CShapeSymbol {
  void Shape(platform::DrawingContext& dc, Point p, int w, int h) override {
    // Polyline does not close a figure, so the first corner is repeated as the last.
    const Point points[] = {{p.x - w, p.y - h}, {p.x - w, p.y + h}, {p.x + w, p.y + h},
                            {p.x + w, p.y - h}, {p.x - w, p.y - h}};
    dc.Polyline(points);
  }
};

class CTriangleSymbol : public CShapeSymbol {
  void Shape(platform::DrawingContext& dc, Point p, int w, int h) override {
    // An equilateral triangle about p, its lower corners found by cos 30° and sin 30°. With w = h
    // = 4 the base lies at p.y + 2 and runs from p.x - 3 to p.x + 3 (3.46 rounded).
    const int a = static_cast<int>(std::floor(0.8660254 * w + 0.5));
    const int b = static_cast<int>(std::floor(0.5 * h + 0.5));
    const Point points[] = {{p.x, p.y - h}, {p.x + a, p.y + b}, {p.x - a, p.y + b}, {p.x, p.y - h}};
    dc.Polyline(points);
  }
};

class CCircleSymbol : public CShapeSymbol {
  void Shape(platform::DrawingContext& dc, Point p, int w, int h) override {
    // Without it Ellipse would fill the inside with the current brush and cover the curve.
    dc.SetHollowBrush();
    dc.Ellipse({p.x - w, p.y - h, p.x + w, p.y + h});
  }
};

class CCrossSymbol : public CShapeSymbol {
  void Shape(platform::DrawingContext& dc, Point p, int w, int h) override {
    dc.Line({p.x - w, p.y - h}, {p.x + w, p.y + h});
    dc.Line({p.x + w, p.y - h}, {p.x - w, p.y + h});
  }
};

class CDiamondSymbol : public CShapeSymbol {
  void Shape(platform::DrawingContext& dc, Point p, int w, int h) override {
    const Point points[] = {{p.x - w, p.y}, {p.x, p.y - h}, {p.x + w, p.y}, {p.x, p.y + h}, {p.x - w, p.y}};
    dc.Polyline(points);
  }
};

}  // namespace

std::unique_ptr<CDataSymbol> CDataSymbol::Make(int kind) {
  switch (kind) {
    case kSquare: return std::make_unique<CSquareSymbol>();
    case kTriangle: return std::make_unique<CTriangleSymbol>();
    case kCircle: return std::make_unique<CCircleSymbol>();
    case kCross: return std::make_unique<CCrossSymbol>();
    case kDiamond: return std::make_unique<CDiamondSymbol>();
    default: return nullptr;
  }
}
