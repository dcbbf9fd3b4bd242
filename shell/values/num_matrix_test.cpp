/*
 * Pins down the basic contract of the matrix: which shapes it accepts, how it orders elements,
 * what its accessors do out of range, and how copying, filling and adopting storage behave. Two
 * rules recur throughout. Elements are ordered column by column, and a request that fails leaves
 * the matrix empty with 0 rows and 0 columns.
 */
#include "shell/values/num_matrix.h"

#include <gtest/gtest.h>

#include "platform/memory/resident_memory_test_support.h"
#include "shell/values/num_matrix_test_support.h"

using V = std::vector<double>;

TEST(NumMatrix, CreateStoresOneRowAsOneColumnAndRefusesEmptyShapes) {
  struct Case {
    int rows, columns;
    bool valid;
    // One row of five is stored as 5 x 1, so a vector has a single layout whichever way it was
    // requested.
    int storedRows, storedColumns;
  } cases[] = {
      {1, 1, true, 1, 1},   {1, 5, true, 5, 1},    {5, 1, true, 5, 1},    {2, 3, true, 2, 3},
      {0, 3, false, 0, 0},  {3, 0, false, 0, 0},   {-1, -1, false, 0, 0}, {1, 0, false, 0, 0},
      {0, 1, false, 0, 0},  {1, -4, false, 0, 0},
      // More elements than an int counts: refused rather than overflowing.
      {100000, 100000, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Starting from a valid 4 x 4 matrix shows that a refused shape also clears the old one.
    CNumMatrix m(4, 4);
    EXPECT_EQ(m.Create(c.rows, c.columns), c.valid) << c.rows << "x" << c.columns;
    EXPECT_EQ(m.GetRows(), c.storedRows) << c.rows << "x" << c.columns;
    EXPECT_EQ(m.GetColumns(), c.storedColumns) << c.rows << "x" << c.columns;
  }
}

// Beyond the bound the request fails at once, without touching memory, and
// is counted as a failed allocation; a refused shape is not.
TEST(NumMatrix, ShapesBeyondTheBoundFailAsAllocations) {
  CNumMatrix m(4, 4);
  // The counter is shared by all matrices, so the test looks at its increase and not at its
  // absolute value.
  const unsigned before = CNumMatrix::AllocationFailures();
  EXPECT_FALSE(m.Create(2147483647, 1));
  // Half the bound times three columns is one and a half times the bound, although neither
  // dimension exceeds it alone.
  EXPECT_FALSE(m.Create(static_cast<int>(CNumMatrix::kMaxElements / 2), 3));
  EXPECT_FALSE(m.IsValid());
  EXPECT_EQ(CNumMatrix::AllocationFailures(), before + 2);
  EXPECT_FALSE(m.Create(0, 3));
  EXPECT_EQ(CNumMatrix::AllocationFailures(), before + 2);
  EXPECT_TRUE(m.Create(1000, 1000));
}

TEST(NumMatrix, ShapeTests) {
  CNumMatrix empty, scalar(2.0), vector(3, 1), matrix(3, 2);
  EXPECT_FALSE(empty.IsValid());
  EXPECT_TRUE(scalar.IsScalar() && scalar.IsValid() && !scalar.IsVector() && !scalar.IsMatrix());
  EXPECT_TRUE(vector.IsVector() && !vector.IsMatrix() && !vector.IsScalar());
  EXPECT_TRUE(matrix.IsMatrix() && !matrix.IsVector());
  EXPECT_TRUE(matrix.IsSameSize(CNumMatrix(3, 2)));
  EXPECT_FALSE(matrix.IsSameSize(CNumMatrix(2, 3)));
}

TEST(NumMatrix, ElementsRunColumnByColumn) {
  CNumMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Elements(m), (V{1, 4, 2, 5, 3, 6}));
  int k = 6;
  // Index 6 is one past the last of the six elements, where iteration ends with a null pointer.
  EXPECT_EQ(m.NextElement(k), nullptr);
  CNumMatrix empty;
  k = 0;
  EXPECT_EQ(empty.NextElement(k), nullptr);

  EXPECT_EQ(m.GetAt(1, 2), 6);
  // GetAt answers 0.0 outside the matrix, so a 0.0 does not prove that the element exists.
  for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 3}}) EXPECT_EQ(m.GetAt(r, c), 0.0);
  EXPECT_EQ(empty.GetAt(0, 0), 0.0);

  // The -9 filler differs from every element, so a position that was not written would be noticed.
  double row[3] = {-9, -9, -9};
  EXPECT_EQ(m.GetRow(1, row), row);
  EXPECT_EQ(V(row, row + 3), (V{4, 5, 6}));
  double column[2] = {-9, -9};
  m.GetColumn(2, column);
  EXPECT_EQ(V(column, column + 2), (V{3, 6}));
  m.GetColumn(3, column);  // out of range: untouched
  m.GetRow(-1, row);
  EXPECT_EQ(V(column, column + 2), (V{3, 6}));
  EXPECT_EQ(V(row, row + 3), (V{4, 5, 6}));
}

TEST(NumMatrix, UncheckedPointersServeEveryShape) {
  CNumMatrix scalar(7.0);
  // A scalar ignores both indices and a vector ignores the column, so these pointers suit loops
  // that treat a smaller operand as if it were repeated. For a true matrix the indices must be in
  // range.
  EXPECT_EQ(*scalar.GetElementPtr(3, 9), 7.0);
  EXPECT_EQ(*scalar.GetColumnPtr(4), 7.0);
  CNumMatrix vector = MakeMatrix(3, 1, {1, 2, 3});
  EXPECT_EQ(*vector.GetElementPtr(2, 5), 3.0);
  CNumMatrix matrix = MakeMatrix(2, 2, {1, 2, 3, 4});
  EXPECT_EQ(matrix.GetColumnPtr(1)[1], 4.0);
  EXPECT_EQ(*matrix.GetElementPtr(0, 1), 2.0);
}

// A matrix taken for a result costs memory only as its elements are
// written, so that a statement may take a large one and give up at its
// first stop question at once: two rows of an hour of sound as well as two
// columns of it.
TEST(NumMatrix, AllocatedElementsTakeMemoryOnlyAsTheyAreWritten) {
  // Each shape has 12 million doubles, 96 MB in all, yet resident memory may grow by less than 1
  // MiB. Clearing the elements in Allocate would break this.
  for (const auto& [rows, columns] : {std::pair{2, 6000000}, {6000000, 2}, {3000, 4000}}) {
    const long long before = ResidentBytes();
    CNumMatrix m;
    ASSERT_TRUE(m.Allocate(rows, columns));
    EXPECT_LT(ResidentBytes() - before, 1LL << 20) << rows << " x " << columns;
  }
}

TEST(NumMatrix, CopyIsDeepAndLeavesTheChangedFlag) {
  CNumMatrix original = MakeMatrix(2, 2, {1, 2, 3, 4});
  original.m_bChanged = true;
  CNumMatrix copy(original);
  // The copy constructor does not carry the flag over, and Copy below leaves the target's own flag
  // as it was.
  EXPECT_FALSE(copy.m_bChanged);
  *copy.GetElementPtr(0, 0) = 99;
  // Writing to the copy must not reach the original, so the two cannot share storage.
  EXPECT_EQ(original.GetAt(0, 0), 1);

  CNumMatrix target(5.0);
  target.m_bChanged = true;
  EXPECT_TRUE(target.Copy(original));
  EXPECT_TRUE(target.m_bChanged);
  EXPECT_EQ(Elements(target), (V{1, 3, 2, 4}));
  // Copying an empty matrix reports failure and still empties the target.
  EXPECT_FALSE(target.Copy(CNumMatrix()));
  EXPECT_FALSE(target.IsValid());
}

TEST(NumMatrix, FillAndFree) {
  CNumMatrix m;
  EXPECT_TRUE(m.CreateFilled(2.5, 2, 2));
  EXPECT_EQ(Elements(m), (V{2.5, 2.5, 2.5, 2.5}));
  m.SetAll(-1);
  EXPECT_EQ(Elements(m), (V{-1, -1, -1, -1}));
  m.Free();
  EXPECT_EQ(m.GetRows() + m.GetColumns(), 0);
  // Filling an empty matrix has no elements to write and must not create any.
  m.SetAll(3);
  EXPECT_FALSE(m.IsValid());
  EXPECT_FALSE(m.CreateFilled(1, 0, 2));
}

TEST(NumMatrix, AdoptTakesStorageOver) {
  CNumMatrix m(4.0);
  EXPECT_TRUE(m.Adopt(std::make_unique<CNumMatrix>(MakeMatrix(2, 2, {1, 2, 3, 4}))));
  EXPECT_EQ(Elements(m), (V{1, 3, 2, 4}));
  // Here a 2 x 2 matrix is replaced by a scalar, so the old shape must go along with the old
  // elements.
  EXPECT_TRUE(m.Adopt(std::make_unique<CNumMatrix>(6.0)));
  EXPECT_EQ(Elements(m), (V{6}));
  // Adopting an empty matrix fails and also discards the scalar held so far.
  EXPECT_FALSE(m.Adopt(std::make_unique<CNumMatrix>()));
  EXPECT_FALSE(m.IsValid());
  EXPECT_FALSE(m.Adopt(nullptr));
}

TEST(NumMatrix, AdoptArrayMakesAVectorOrAScalar) {
  CNumMatrix m;
  EXPECT_TRUE(m.AdoptArray(std::unique_ptr<double[]>(new double[3]{1, 2, 3}), 3));
  EXPECT_TRUE(m.IsVector());
  EXPECT_EQ(Elements(m), (V{1, 2, 3}));
  // One element gives a scalar and not a vector of length 1, so IsScalar() holds however the value
  // arrived.
  EXPECT_TRUE(m.AdoptArray(std::unique_ptr<double[]>(new double[1]{8}), 1));
  EXPECT_TRUE(m.IsScalar());
  EXPECT_EQ(m.GetAt(0, 0), 8);
  // A count of 0 is refused even though the array exists, and a null array is refused whatever the
  // count.
  EXPECT_FALSE(m.AdoptArray(std::unique_ptr<double[]>(new double[1]{8}), 0));
  EXPECT_FALSE(m.AdoptArray(nullptr, 3));
  EXPECT_FALSE(m.IsValid());
}
