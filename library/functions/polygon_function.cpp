/*
 * Turns point arguments into x and y column pointers, hands them to the polygon code and writes
 * the outcome as a polygon list. The mode in the first argument picks the route. The result is
 * emptied first and filled only by valid polygons, so the validity check at the end makes a call
 * without polygons fail.
 */
#include "library/functions/polygon_function.h"

#include "library/functions/polygon.h"

namespace {

bool IsPointMatrix(const CNumMatrix& m) { return m.GetColumns() == 2 && m.GetRows() >= 2; }
bool IsCoordinatePair(const CNumMatrix& x, const CNumMatrix& y) { return x.IsVector() && y.IsSameSize(x); }

// Polygon k of the call's points: one n x 2 matrix or a pair of vectors per
// polygon, from argument first on.
bool Points(const CNumMatrix* args, int first, bool pairs, const double*& x, const double*& y, int& n) {
  if (pairs ? !IsCoordinatePair(args[first], args[first + 1]) : !IsPointMatrix(args[first])) return false;
  x = args[first].GetColumnPtr(0);
  // The pointers lead into the arguments themselves, so they must not outlive args.
  y = pairs ? args[first + 1].GetColumnPtr(0) : args[first].GetColumnPtr(1);
  n = args[first].GetRows();
  return true;
}

}  // namespace

ZEQ_BUILTIN(BuiltinPGTEST) {
  result.Free();  // a call that writes no polygons has no result
  if (argCount < 1 || !args[0].IsScalar()) return false;
  const int mode = TruncatedOption(ScalarValue(args[0]));
  const double *x = nullptr, *y = nullptr, *x2 = nullptr, *y2 = nullptr;
  int n = 0, n2 = 0;
  switch (mode) {
    case 0: {
      if ((argCount != 2 && argCount != 3) || !Points(args, 1, argCount == 3, x, y, n)) return false;
      CPolygon polygon;
      // The returned flag can be dropped: an invalid polygon leaves the list empty, and the final
      // check then fails the call.
      polygon.Build(x, y, n);
      WritePolygonList({polygon}, result);
      break;
    }
    case 1: {
      if ((argCount != 2 && argCount != 3) || !Points(args, 1, argCount == 3, x, y, n)) return false;
      const std::vector<CPolygon> polygons = SplitPolyline(x, y, n);
      if (!polygons.empty()) WritePolygonList(polygons, result);
      break;
    }
    case 2: {
      const bool pairs = argCount == 5;
      // The count is tested first so that Points stays within args; the second polygon starts at
      // argument 3 for pairs, else at 2.
      if ((argCount != 3 && !pairs) || !Points(args, 1, pairs, x, y, n) ||
          !Points(args, pairs ? 3 : 2, pairs, x2, y2, n2)) {
        return false;
      }
      CPolygon a, b;
      if (!a.Build(x, y, n) || !b.Build(x2, y2, n2)) return false;
      const CPolygon outline = PolygonUnion(a, b);
      if (outline.m_bValid) WritePolygonList({outline}, result);
      break;
    }
    default:
      return false;
  }
  return result.IsValid();
}
