/*
 * Checks the polygon built-in through evaluated expressions and the containment test directly on
 * built polygons. The fixture names small matrices as tables, so that the expressions can use them
 * as arguments. One group of cases compares whole lists, another reduces each list to vertex
 * counts and areas, which does not depend on where an outline starts.
 */
#include "library/functions/polygon_function.h"

#include "library/functions/function_test_support.h"
#include "library/functions/polygon.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

class PolygonFunctionTest : public testing::Test {
 protected:
  void SetUp() override {
    // Values go in column by column, the x of all points before their y: sq is (0, 0), (2, 0), (2,
    // 2), (0, 2).
    m_resolver.Set(L"sq", EKind::kTable, MakeMatrix(4, 2, {0, 2, 2, 0, 0, 0, 2, 2}));
    m_resolver.Set(L"sq2", EKind::kTable, MakeMatrix(4, 2, {1, 3, 3, 1, 1, 1, 3, 3}));
    m_resolver.Set(L"inner", EKind::kTable, MakeMatrix(4, 2, {0.5, 1, 1, 0.5, 0.5, 0.5, 1, 1}));
    m_resolver.Set(L"far", EKind::kTable, MakeMatrix(4, 2, {5, 6, 6, 5, 5, 5, 6, 6}));
    // The first and third edges cross at (1, 1), which makes two triangles of area 1.
    m_resolver.Set(L"bow", EKind::kTable, MakeMatrix(4, 2, {0, 2, 2, 0, 0, 2, 0, 2}));
    m_resolver.Set(L"line", EKind::kTable, MakeMatrix(3, 2, {0, 1, 2, 0, 1, 2}));
  }
  // Area and vertex count of each block of a polygon list.
  std::vector<double> Blocks(const std::wstring& text) {
    m_eval.SetExpression(text);
    // A failed evaluation gives an empty vector, which is what the tests below take as "no
    // polygons".
    if (!m_eval.Evaluate()) return {};
    const CNumMatrix& r = *m_eval.GetResult();
    std::vector<double> out;
    // A block of n vertices takes n + 8 rows, with n in its first row and the area five rows
    // further down; for a square the next block would start 12 rows on.
    for (int at = 0; at < r.GetRows(); at += static_cast<int>(r.GetAt(at, 0)) + 8) {
      out.push_back(r.GetAt(at, 0));
      out.push_back(r.GetAt(at + 5, 0));
    }
    return out;
  }
  // Must stay above m_eval, which is constructed from it: members are initialized in order of
  // declaration.
  CFakeEvalResolver m_resolver;
  CExEval m_eval{m_resolver};
};

TEST_F(PolygonFunctionTest, BuildsMeasuresAndOrientation) {
  // Clockwise from the leftmost point with y up; area 4, perimeter 8,
  // centroid (1, 1) inside, convex.
  const std::vector<double> square = {4, 0, 0, 2, 1, 4, 1, 0, 0, 0, 2, 2, 0, 0, 0, 2, 1, 8, 1, 0, 0, 2, 2, 0};
  // The points of sq run counterclockwise, so the list holds them reversed: (0, 0), (0, 2), (2,
  // 2), (2, 0) in rows 8 to 11.
  ExpectCases(m_eval, {
                          Gives(L"PGTEST(0, sq)", square, 12, 2),
                          Gives(L"PGTEST(0, VV(0, 2, 2, 0), VV(0, 0, 2, 2))", square, 12, 2),
                          Fails(L"PGTEST(0, VV(0, 2, 2, 0), VV(0, 0, 2))"),
                          Fails(L"PGTEST(0, bow)"),   // crosses itself
                          Fails(L"PGTEST(0, line)"),  // no area
                          Fails(L"PGTEST(3, sq)"),
                          Fails(L"PGTEST(0)"),
                          Fails(L"PGTEST(0, VMCol(sq, VV(1, 1, 1, 1)))"),
                          Fails(L"PGTEST(VV(0, 0), sq)"),
                          // A polygon list given to mode 1 comes back as it is.
                          Gives(L"PGTEST(1, PGTEST(0, sq))", square, 12, 2),
                      });
}

TEST_F(PolygonFunctionTest, SplitsAndUnites) {
  EXPECT_EQ(Blocks(L"PGTEST(1, bow)"), (std::vector<double>{3, 1, 3, 1}));
  // The squares overlap in a unit square, so the area is 4 + 4 - 1 = 7; the two crossings (1, 2)
  // and (2, 1) join three corners of each square, which makes 8 vertices.
  EXPECT_EQ(Blocks(L"PGTEST(2, sq, sq2)"), (std::vector<double>{8, 7}));
  EXPECT_EQ(Blocks(L"PGTEST(2, sq2, sq)"), (std::vector<double>{8, 7}));
  // The inner square adds no outline of its own: the union is sq again, whichever comes first.
  EXPECT_EQ(Blocks(L"PGTEST(2, sq, inner)"), (std::vector<double>{4, 4}));
  EXPECT_EQ(Blocks(L"PGTEST(2, inner, sq)"), (std::vector<double>{4, 4}));
  EXPECT_TRUE(Blocks(L"PGTEST(2, sq, far)").empty());
  EXPECT_TRUE(Blocks(L"PGTEST(2, sq, bow)").empty());
  EXPECT_EQ(Blocks(L"PGTEST(2, VV(0, 2, 2, 0), VV(0, 0, 2, 2), VV(1, 3, 3, 1), VV(1, 1, 3, 3))"),
            (std::vector<double>{8, 7}));
  // Degenerate lines end, with or without a result.
  for (const wchar_t* text : {L"PGTEST(1, VMCol(VV(0, 2, 0, 2, 1), VV(0, 0, 0, 0, 1)))",
                              L"PGTEST(1, VMCol(VV(0, 1, 1, 0, 0, 1), VV(0, 0, 1, 1, 0, 0)))",
                              L"PGTEST(2, sq, sq)", L"PGTEST(1, VMCol(VV(0, 0, 0), VV(0, 0, 0)))"}) {
    m_eval.SetExpression(text);
    m_eval.Evaluate();
  }
}

// The lower edge belongs to the polygon, the upper one does not; a zigzag
// top gives the horizontal line through it a crossing for nearly every edge.
TEST(PolygonTest, ContainmentIsHalfOpen) {
  const double sx[] = {0, 2, 2, 0}, sy[] = {0, 0, 2, 2};
  CPolygon square;
  ASSERT_TRUE(square.Build(sx, sy, 4));
  // At y = 1.5 the line meets eight of the nine edges, at x = 0, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5 and
  // 6. Two lie left of x = 1, an even count and so outside; three lie left of x = 2, so that point
  // is inside.
  const double zx[] = {0, 0, 1, 2, 3, 4, 5, 6, 6}, zy[] = {0, 2, 1, 2, 1, 2, 1, 2, 0};
  CPolygon zigzag;
  ASSERT_TRUE(zigzag.Build(zx, zy, 9));
  EXPECT_FALSE(zigzag.m_bConvex);
  // The rule holds sideways too: a point on the left edge x = 0 is inside, one on the right edge x
  // = 2 is not.
  const struct {
    const CPolygon* m_pPolygon;
    double m_dX, m_dY;
    bool m_bInside;
  } cases[] = {
      {&square, 1, 0, true},   {&square, 1, 2, false},  {&square, 1, 1, true},    {&square, 0, 1, true},
      {&square, 2, 1, false},  {&square, 3, 1, false},  {&zigzag, 1, 1.5, false}, {&zigzag, 2, 1.5, true},
      {&zigzag, 5.9, 1.5, true}, {&zigzag, 3, 0.5, true}, {&zigzag, 4.5, 1.6, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.m_pPolygon->Contains(c.m_dX, c.m_dY), c.m_bInside) << c.m_dX << ", " << c.m_dY;
  }
}

}  // namespace
