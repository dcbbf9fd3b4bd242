#pragma once

#include <vector>

#include "shell/values/num_matrix.h"

// Plane geometry of closed polygons given by their vertices: simplicity,
// orientation, measures, point containment, the split of a closed line that
// crosses itself into simple polygons and the union of two polygons.
// Coordinates are compared exactly.

// One edge, its end points ordered by x.
struct CPolySegment {
  // False when both points coincide.
  bool Set(double startX, double startY, double endX, double endY);
  // 0 for an invalid or vertical segment, the left y for a horizontal one.
  double YAt(double x) const;
  // Whether the point lies in the half-open extent that holds the start
  // point and not the end point (only x is tested for a horizontal segment,
  // only y for a vertical one).
  bool Covers(double x, double y) const;
  bool LineIntersection(const CPolySegment& other, double& x, double& y) const;
  // The crossing of the two lines, where both segments cover it.
  bool Intersects(const CPolySegment& other, double& x, double& y) const;

  double m_dLeftX = 0, m_dLeftY = 0, m_dRightX = 0, m_dRightY = 0;
  double m_dSlope = 0, m_dIntercept = 0;
  bool m_bValid = false, m_bReversed = false, m_bHorizontal = false, m_bVertical = false;
};

class CPolygon {
 public:
  // From n points (n >= 3): rotated to start at the leftmost point, oriented
  // clockwise (y up), measured. Returns whether the polygon is simple and has
  // an area; otherwise it is left invalid.
  bool Build(const double* x, const double* y, int n);

  // Inside by the crossings of the horizontal line through the point; the
  // lower end of an edge belongs to it, the upper one does not.
  bool Contains(double x, double y) const;

  int Count() const { return static_cast<int>(m_x.size()); }
  CPolySegment Edge(int i) const;

  std::vector<double> m_x, m_y;
  int m_nMinX = 0, m_nMinY = 0;
  double m_dXMin = 0, m_dXMax = 0, m_dYMin = 0, m_dYMax = 0;
  double m_dArea = 0, m_dPerimeter = 0, m_dCx = 0, m_dCy = 0;
  bool m_bValid = false, m_bCentroidInside = false, m_bConvex = false;

 private:
  bool CheckSimple();
  bool Orient();
  void ComputeCentroid();
  bool CheckConvex() const;
};

// The simple polygons of the closed line through the n points: the polygons
// of a polygon list when the columns form one.
std::vector<CPolygon> SplitPolyline(const double* x, const double* y, int n);

// The outline of the union of two valid polygons; invalid when there is none.
CPolygon PolygonUnion(const CPolygon& a, const CPolygon& b);

// The polygons of a polygon list (blocks of n + 8 rows: measures, then the
// vertices); empty when the columns are no such list.
std::vector<CPolygon> ParsePolygonList(const double* x, const double* y, int rows);
// Empties the result; then the blocks of the polygons, unless there are none
// or one is invalid.
void WritePolygonList(const std::vector<CPolygon>& polygons, CNumMatrix& result);
