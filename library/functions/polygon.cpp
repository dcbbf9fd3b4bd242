/*
 * Provides polygon geometry on edges that include their start and exclude their end. Build turns
 * raw points into a valid polygon: it puts the leftmost vertex first, refuses crossing or
 * zero-area outlines, and then fills in the measures. SplitPolyline returns the polygons of an
 * input that already is a polygon list; otherwise CRingSplitter cuts the ring at its crossings and
 * passes each finished ring through Build. PolygonUnion traces two valid outlines and changes over
 * where they cross. ParsePolygonList and WritePolygonList share one block layout, so a change to
 * either needs the same change in the other.
 */
#include "library/functions/polygon.h"

#include <algorithm>
#include <cmath>

namespace {

// Whether y lies between a (included) and b (excluded), either way round.
bool FromTowards(double y, double a, double b) { return a <= b ? a <= y && y < b : b < y && y <= a; }

}  // namespace

// Stores the ends ordered by x, with m_bReversed remembering that the start is on the right. A
// vertical segment is never reversed, so its left end is its start. Only two equal points make it
// invalid. Slope and intercept are not set for a vertical segment and must not be read then.
bool CPolySegment::Set(double startX, double startY, double endX, double endY) {
  m_bReversed = startX > endX;
  m_dLeftX = m_bReversed ? endX : startX;
  m_dLeftY = m_bReversed ? endY : startY;
  m_dRightX = m_bReversed ? startX : endX;
  m_dRightY = m_bReversed ? startY : endY;
  m_bValid = !(startX == endX && startY == endY);
  m_bHorizontal = m_dLeftY == m_dRightY;
  m_bVertical = m_dLeftX == m_dRightX;
  if (!m_bVertical) {
    m_dSlope = (m_dRightY - m_dLeftY) / (m_dRightX - m_dLeftX);
    m_dIntercept = m_dLeftY - m_dSlope * m_dLeftX;
  }
  return m_bValid;
}

// Gives 0 for an invalid or vertical segment, where no single y belongs to x, so callers have to
// rule these out first.
double CPolySegment::YAt(double x) const {
  if (!m_bValid || m_bVertical) return 0.0;
  return m_bHorizontal ? m_dLeftY : m_dSlope * x + m_dIntercept;
}

// The start belongs to the segment and the end does not, so a vertex shared by two consecutive
// edges is counted with one of them. From (4, 0) to (0, 0) the segment is reversed and takes 0 < x
// <= 4. For a vertical segment x is not tested: Intersects passes the x of that very segment.
bool CPolySegment::Covers(double x, double y) const {
  if (m_bVertical) return FromTowards(y, m_dLeftY, m_dRightY);
  const bool inX = m_bReversed ? m_dLeftX < x && x <= m_dRightX : m_dLeftX <= x && x < m_dRightX;
  if (m_bHorizontal) return inX;
  return inX && (m_bReversed ? FromTowards(y, m_dRightY, m_dLeftY) : FromTowards(y, m_dLeftY, m_dRightY));
}

// Works on the endless lines; Intersects adds the ranges. Equal slopes give false, even for lines
// that coincide. For y = x and y = 4 - x the formula gives x = (4 - 0) / (1 + 1) = 2, and y = 2.
bool CPolySegment::LineIntersection(const CPolySegment& other, double& x, double& y) const {
  if (!m_bValid || !other.m_bValid || (m_bVertical && other.m_bVertical)) return false;
  if (m_bVertical) {
    x = m_dLeftX;
    y = other.YAt(x);
  } else if (other.m_bVertical) {
    x = other.m_dLeftX;
    y = YAt(x);
  } else {
    if (m_dSlope == other.m_dSlope) return false;
    x = (other.m_dIntercept - m_dIntercept) / (m_dSlope - other.m_dSlope);
    y = YAt(x);
  }
  return true;
}

bool CPolySegment::Intersects(const CPolySegment& other, double& x, double& y) const {
  return LineIntersection(other, x, y) && Covers(x, y) && other.Covers(x, y);
}

// Edge i starts at vertex i, and the last edge leads back to vertex 0. PolygonUnion relies on this
// when it uses one index for both.
CPolySegment CPolygon::Edge(int i) const {
  const int j = (i + 1) % Count();
  CPolySegment s;
  s.Set(m_x[i], m_y[i], m_x[j], m_y[j]);
  return s;
}

// The polygon is reset first, so a failed build leaves nothing of the former one; for the same
// reason x and y must not point into its own vertices. Ties for the leftmost vertex go to the
// lower one, which makes the first vertex independent of where the input starts.
bool CPolygon::Build(const double* x, const double* y, int n) {
  *this = CPolygon();
  if (n < 3 || !x || !y) return false;
  int left = 0;
  for (int i = 1; i < n; ++i) {
    if (x[i] < x[left] || (x[i] == x[left] && y[i] < y[left])) left = i;
  }
  m_x.resize(n);
  m_y.resize(n);
  for (int k = 0; k < n; ++k) {
    m_x[k] = x[(left + k) % n];
    m_y[k] = y[(left + k) % n];
  }
  for (int k = 1; k < n; ++k) {
    if (m_y[k] < m_y[m_nMinY] || (m_y[k] == m_y[m_nMinY] && m_x[k] < m_x[m_nMinY])) m_nMinY = k;
  }
  m_dXMin = m_x[0];
  m_dYMin = m_y[m_nMinY];
  m_dXMax = *std::max_element(m_x.begin(), m_x.end());
  m_dYMax = *std::max_element(m_y.begin(), m_y.end());
  // The order matters: crossing edges are refused before an area is taken, and Orient may renumber
  // the vertices, so it must run before anything that depends on their order.
  if (!CheckSimple() || !Orient()) {
    m_bValid = false;
    return false;
  }
  // Contains returns false for a polygon that is not valid, so the flag has to be set before the
  // centroid is tested.
  m_bValid = true;
  ComputeCentroid();
  m_bCentroidInside = Contains(m_dCx, m_dCy);
  m_bConvex = CheckConvex();
  return true;
}

// Compares every pair of edges, so the time grows with the square of the vertex count. The
// perimeter is summed on the way and is complete only when the result is true. Two equal
// neighbouring points make an invalid edge and fail the check.
bool CPolygon::CheckSimple() {
  const int n = Count();
  m_dPerimeter = 0.0;
  for (int i = 0; i < n; ++i) {
    const CPolySegment a = Edge(i);
    if (!a.m_bValid) return false;
    m_dPerimeter += std::hypot(a.m_dRightX - a.m_dLeftX, a.m_dRightY - a.m_dLeftY);
    for (int j = i + 1; j < n; ++j) {
      const CPolySegment b = Edge(j);
      double x, y;
      if (!b.m_bValid || a.Intersects(b, x, y)) return false;
    }
  }
  return true;
}

// Sums the signed areas between each edge and the lowest y. With y upwards the sum is positive for
// a clockwise ring: (0,0), (0,1), (1,1), (1,0) gives 1. A ring with a negative sum is reversed, so
// built polygons all run the same way round. An area of 0 is refused.
bool CPolygon::Orient() {
  const int n = Count();
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    s += ((m_y[i] + m_y[j]) / 2 - m_dYMin) * (m_x[j] - m_x[i]);
  }
  if (s < 0.0) {
    // Vertex 0 keeps its place so that the leftmost vertex stays first. Vertex k moves to n - k,
    // so with 4 vertices a lowest vertex at 1 is found at 3 afterwards.
    std::reverse(m_x.begin() + 1, m_x.end());
    std::reverse(m_y.begin() + 1, m_y.end());
    s = -s;
    m_nMinY = (n - m_nMinY) % n;
  }
  m_dArea = s;
  return s != 0.0;
}

// Coordinates are measured from the lower bounds and these are added back at the end. xArea and
// yArea have opposite signs, but each divides a moment of its own sign, so the signs cancel.
// Orient must have refused a zero area before, as both are divisors.
void CPolygon::ComputeCentroid() {
  const int n = Count();
  double xMoment = 0.0, xArea = 0.0, yMoment = 0.0, yArea = 0.0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const double m = (m_x[i] + m_x[j]) / 2 - m_dXMin, d = m_y[j] - m_y[i];
    xMoment += d * m * m / 2;
    xArea += d * m;
    const double h = (m_y[i] + m_y[j]) / 2 - m_dYMin, e = m_x[j] - m_x[i];
    yMoment += e * h * h / 2;
    yArea += e * h;
  }
  m_dCx = m_dXMin + xMoment / xArea;
  m_dCy = m_dYMin + yMoment / yArea;
}

// The first turn that is not straight sets the direction the others must share; straight ones are
// skipped. The turn at vertex 0 is not visited: as the leftmost vertex, lowest on ties, it cannot
// be a dent in a simple ring.
bool CPolygon::CheckConvex() const {
  const int n = Count();
  double reference = 0.0;
  for (int k = 0; k + 1 < n; ++k) {
    const int a = k, b = (k + 1) % n, c = (k + 2) % n;
    const double turn = (m_x[b] - m_x[a]) * (m_y[c] - m_y[b]) - (m_y[b] - m_y[a]) * (m_x[c] - m_x[b]);
    if (turn == 0.0) continue;
    if (reference == 0.0) reference = turn;
    else if (turn * reference < 0.0) return false;
  }
  return true;
}

// Every edge may cross the line once, so there is room for one crossing per
// edge.
bool CPolygon::Contains(double x, double y) const {
  if (!m_bValid || x < m_dXMin || x > m_dXMax || y < m_dYMin || y > m_dYMax) return false;
  const int n = Count();
  std::vector<double> crossings;
  crossings.reserve(n);
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    double x0 = m_x[i], y0 = m_y[i], x1 = m_x[j], y1 = m_y[j];
    if (y0 == y1) continue;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    // The lower end counts and the upper does not, so a line through a vertex meets a passing
    // outline once and a peak not at all.
    if (y0 <= y && y < y1) crossings.push_back(x0 + (y - y0) * (x1 - x0) / (y1 - y0));
  }
  std::sort(crossings.begin(), crossings.end());
  bool inside = false;
  for (double c : crossings) {
    // A crossing exactly at x still toggles. In the unit square at y = 0.5, x = 0 is therefore
    // inside and x = 1 outside.
    if (c > x) break;
    inside = !inside;
  }
  return inside;
}

namespace {

// A vertex of a ring, or a crossing.
struct SPolyNode {
  // m_nNext is an index into the splitter's nodes, not a pointer, so it stays good when the vector
  // grows.
  double m_dX, m_dY;
  int m_nNext;
  bool m_bDone = false;
};

// Keeps the points as rings linked by index. Every rewiring leaves each node with exactly one
// predecessor, so following the links from a node comes back to it; Before needs this to end.
class CRingSplitter {
 public:
  CRingSplitter(const double* x, const double* y, int n) {
    for (int i = 0; i < n; ++i) m_nodes.push_back({x[i], y[i], (i + 1) % n});
  }

  std::vector<CPolygon> Split();

 private:
  // The vector may move its nodes here. In the assignments that call Add, the right side is
  // evaluated first (C++17), so the node on the left is looked up after the move.
  int Add(double x, double y, int next) {
    m_nodes.push_back({x, y, next});
    return static_cast<int>(m_nodes.size()) - 1;
  }
  int Next(int node) const { return m_nodes[node].m_nNext; }
  int Before(int node) const {
    int q = node;
    while (Next(q) != node) q = Next(q);
    return q;
  }
  bool At(int node, double x, double y) const { return m_nodes[node].m_dX == x && m_nodes[node].m_dY == y; }
  CPolySegment Segment(int from) const {
    CPolySegment s;
    s.Set(m_nodes[from].m_dX, m_nodes[from].m_dY, m_nodes[Next(from)].m_dX, m_nodes[Next(from)].m_dY);
    return s;
  }
  // Closes the ring from start: a polygon when it has 3 nodes and builds.
  void Finish(int start, std::vector<CPolygon>& out);

  std::vector<SPolyNode> m_nodes;  // in the order made, which is the chain
};

// Marks the nodes as done even when the ring gives no polygon, otherwise Split would start on them
// again and again.
void CRingSplitter::Finish(int start, std::vector<CPolygon>& out) {
  std::vector<double> x, y;
  int q = start;
  do {
    m_nodes[q].m_bDone = true;
    x.push_back(m_nodes[q].m_dX);
    y.push_back(m_nodes[q].m_dY);
    q = Next(q);
  } while (q != start && x.size() <= m_nodes.size());
  CPolygon polygon;
  if (x.size() >= 3 && polygon.Build(x.data(), y.data(), static_cast<int>(x.size()))) out.push_back(std::move(polygon));
}

// The walk changes the rings as it finds crossings; every change either
// finishes a ring or adds nodes, so a bound on the steps ends degenerate
// input (coincident edges, repeated points) without a result beyond what was
// found.
std::vector<CPolygon> CRingSplitter::Split() {
  std::vector<CPolygon> out;
  const size_t original = m_nodes.size();
  // For 4 points the bound is 16 * 16 + 64 = 320 steps. It is computed in long long because the
  // square of the count soon passes the range of int.
  const long long limit = 16LL * static_cast<long long>(original) * static_cast<long long>(original) + 64;
  int start = 0, p = 0;
  for (long long steps = 0; steps < limit; ++steps) {
    const int n = Next(p);
    const CPolySegment a = Segment(p);
    int crossed = -1;
    double cx = 0, cy = 0, best = INFINITY;
    // The two edges that share an end with the current one are left out. In a triangle nothing
    // remains to be tested.
    for (int q = Next(n); q != p && Next(q) != p; q = Next(q)) {
      double x, y;
      if (!a.Intersects(Segment(q), x, y)) continue;
      const double distance = std::hypot(x - m_nodes[p].m_dX, y - m_nodes[p].m_dY);
      // The nearest crossing is taken first, so the piece from p up to the cut holds no other
      // crossing when the walk moves on.
      if (distance < best) best = distance, crossed = q, cx = x, cy = y;
    }
    bool restart = false;
    if (crossed < 0) {
      p = n;
    } else if (!At(p, cx, cy)) {
      const int c = crossed, cNext = Next(c);
      if (At(c, cx, cy)) {
        const int before = Before(c);
        m_nodes[before].m_nNext = Add(cx, cy, n);
        m_nodes[p].m_nNext = c;
      } else {
        // The place is added twice, once for each of the two rings that the cut leaves. For (0,0),
        // (2,2), (2,0), (0,2) the crossing is (1,1): node 0 now leads over the new node 4 to 3,
        // and node 2 over the new node 5 back to 1.
        m_nodes[p].m_nNext = Add(cx, cy, cNext);
        m_nodes[c].m_nNext = Add(cx, cy, n);
      }
      p = Next(p);
    } else {
      // The crossing is p itself, so the piece from p to the other edge is closed into a ring of
      // its own and p leaves the ring it was on. The start may now lie on either ring, so the walk
      // begins afresh at an open node.
      const int c = crossed, beforeP = Before(p);
      if (At(c, cx, cy)) {
        const int beforeC = Before(c);
        m_nodes[beforeP].m_nNext = c;
        m_nodes[beforeC].m_nNext = p;
      } else {
        m_nodes[beforeP].m_nNext = Add(cx, cy, Next(c));
        m_nodes[c].m_nNext = p;
      }
      restart = true;
    }
    if (!restart) {
      if (Next(p) != start) continue;
      Finish(start, out);
    }
    const auto open = std::find_if(m_nodes.begin(), m_nodes.end(), [](const SPolyNode& node) { return !node.m_bDone; });
    if (open == m_nodes.end()) break;
    start = p = static_cast<int>(open - m_nodes.begin());
  }
  return out;
}

// A crossing of the outlines: its place and the edge of each polygon.
struct SCrossing {
  double m_dX, m_dY;
  int m_nEdge[2];
  bool m_bUsed = false;
};

// Lists the crossings by the edges of a from its leftmost vertex and those of b from its lowest.
// PolygonUnion keeps the first of equally near crossings, so this order decides ties.
std::vector<SCrossing> FindCrossings(const CPolygon& a, const CPolygon& b) {
  std::vector<SCrossing> crossings;
  for (int i = 0; i < a.Count(); ++i) {
    const CPolySegment edge = a.Edge((a.m_nMinX + i) % a.Count());
    for (int t = 0; t < b.Count(); ++t) {
      const int j = (b.m_nMinY + t) % b.Count();
      double x, y;
      if (edge.Intersects(b.Edge(j), x, y)) crossings.push_back({x, y, {(a.m_nMinX + i) % a.Count(), j}});
    }
  }
  return crossings;
}

}  // namespace

// A list that parses is returned as it is, without splitting. Anything else is taken as the points
// of one closed ring.
std::vector<CPolygon> SplitPolyline(const double* x, const double* y, int n) {
  std::vector<CPolygon> listed = ParsePolygonList(x, y, n);
  if (!listed.empty() || n < 3) return listed;
  return CRingSplitter(x, y, n).Split();
}

// Returns an invalid polygon when no single outline comes out. If no vertex of a is outside b, the
// answer is b. If all are outside, it is a, provided that b has no vertex outside a; two separate
// squares therefore give none.
CPolygon PolygonUnion(const CPolygon& a, const CPolygon& b) {
  CPolygon none;
  if (!a.m_bValid || !b.m_bValid) return none;
  std::vector<SCrossing> crossings = FindCrossings(a, b);
  int first = -1, outside = 0;
  for (int i = 0; i < a.Count(); ++i) {
    if (b.Contains(a.m_x[i], a.m_y[i])) continue;
    if (first < 0) first = i;
    ++outside;
  }
  if (outside == 0) return b;
  if (outside == a.Count()) {
    for (int t = 0; t < b.Count(); ++t) {
      const int j = (b.m_nMinX + t) % b.Count();
      if (!a.Contains(b.m_x[j], b.m_y[j])) return none;
    }
    return a;
  }
  if (crossings.empty()) return none;
  // The trace starts at a vertex of a outside b and follows the current outline, changing to the
  // other at each unused crossing. For squares from (0,0) to (2,2) and from (1,1) to (3,3) it
  // leaves a at (1,2), returns at (2,1) and collects 8 points.
  const CPolygon* polygons[2] = {&a, &b};
  int side = 0, edge = first;
  double x = a.m_x[first], y = a.m_y[first];
  const double startX = x, startY = y;
  std::vector<double> outlineX, outlineY;
  // Each step adds a vertex or uses up a crossing; more steps than both
  // outlines and every crossing have means the trace goes round in circles.
  const size_t limit = static_cast<size_t>(a.Count() + b.Count()) + 2 * crossings.size() + 1;
  do {
    if (outlineX.size() > limit) return none;
    outlineX.push_back(x);
    outlineY.push_back(y);
    SCrossing* next = nullptr;
    double best = INFINITY;
    for (SCrossing& c : crossings) {
      if (c.m_bUsed || c.m_nEdge[side] != edge) continue;
      const double distance = std::hypot(c.m_dX - x, c.m_dY - y);
      if (distance < best) best = distance, next = &c;
    }
    if (next) {
      x = next->m_dX;
      y = next->m_dY;
      next->m_bUsed = true;
      side = 1 - side;
      edge = next->m_nEdge[side];
    } else {
      // Vertices are copied unchanged, so the exact comparison with the start holds when the trace
      // returns to it.
      edge = (edge + 1) % polygons[side]->Count();
      x = polygons[side]->m_x[edge];
      y = polygons[side]->m_y[edge];
    }
  } while (x != startX || y != startY);
  CPolygon outline;
  if (outlineX.size() >= 3) outline.Build(outlineX.data(), outlineY.data(), static_cast<int>(outlineX.size()));
  return outline;
}

// A polygon takes 8 header rows and then its vertices, so the shortest block has 11 rows. One
// malformed block empties the whole list. The measures are taken from the header as they stand;
// Build is not run.
std::vector<CPolygon> ParsePolygonList(const double* x, const double* y, int rows) {
  std::vector<CPolygon> polygons;
  for (int at = 0; at < rows;) {
    const int left = rows - at;
    const double* bx = x + at;
    const double* by = y + at;
    // The comparison is written so that NaN fails it, and the upper bound keeps the cast to int in
    // range.
    if (left < 11 || !(bx[0] >= 3.0 && bx[0] < 2147483648.0) || by[0] != 0.0) return {};
    const int n = static_cast<int>(bx[0]);
    if (!(bx[1] >= 0 && bx[1] < n && by[1] >= 0 && by[1] < n)) return {};
    if ((bx[6] != 0 && bx[6] != 1) || (by[6] != 0 && by[6] != 1) || bx[7] != 0 || by[7] != 0) return {};
    if (n + 8 > left) return {};
    CPolygon p;
    p.m_x.assign(bx + 8, bx + 8 + n);
    p.m_y.assign(by + 8, by + 8 + n);
    p.m_nMinX = static_cast<int>(bx[1]);
    p.m_nMinY = static_cast<int>(by[1]);
    p.m_dXMin = bx[2], p.m_dYMin = by[2], p.m_dXMax = bx[3], p.m_dYMax = by[3];
    p.m_dCx = bx[4], p.m_dCy = by[4], p.m_dArea = bx[5], p.m_dPerimeter = by[5];
    p.m_bCentroidInside = bx[6] == 1;
    p.m_bConvex = by[6] == 1;
    p.m_bValid = true;
    polygons.push_back(std::move(p));
    at += n + 8;
  }
  return polygons;
}

// The result is freed first, so one invalid polygon or an empty list leaves it empty. A triangle
// and a square take 11 + 12 = 23 rows.
void WritePolygonList(const std::vector<CPolygon>& polygons, CNumMatrix& result) {
  result.Free();
  int rows = 0;
  for (const CPolygon& p : polygons) {
    if (!p.m_bValid) return;
    rows += p.Count() + 8;
  }
  if (rows == 0 || !result.CreateFilled(0.0, rows, 2)) return;
  double* x = result.GetColumnPtr(0);
  double* y = result.GetColumnPtr(1);
  for (const CPolygon& p : polygons) {
    const double header[7][2] = {{static_cast<double>(p.Count()), 0},
                                 {static_cast<double>(p.m_nMinX), static_cast<double>(p.m_nMinY)},
                                 {p.m_dXMin, p.m_dYMin},
                                 {p.m_dXMax, p.m_dYMax},
                                 {p.m_dCx, p.m_dCy},
                                 {p.m_dArea, p.m_dPerimeter},
                                 {p.m_bCentroidInside ? 1.0 : 0.0, p.m_bConvex ? 1.0 : 0.0}};
    // The eighth header row keeps the zeros of the fill, which ParsePolygonList demands.
    for (int r = 0; r < 7; ++r) x[r] = header[r][0], y[r] = header[r][1];
    std::copy(p.m_x.begin(), p.m_x.end(), x + 8);
    std::copy(p.m_y.begin(), p.m_y.end(), y + 8);
    x += p.Count() + 8;
    y += p.Count() + 8;
  }
}
