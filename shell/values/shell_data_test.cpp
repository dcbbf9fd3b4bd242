/*
 * Tests the tagged value from three sides: the type and shape that setters give and readers
 * report, the rules for replacing and adopting content, and copy on write between values that
 * share a block. The sharing tests compare matrix and column addresses and take them through
 * std::as_const, because a non-const accessor would itself part the values and hide what is being
 * checked.
 */
#include "shell/values/shell_data.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "shell/values/num_matrix_test_support.h"

using V = std::vector<double>;

TEST(ShellData, TypeAndShapeOfEachSetter) {
  CShellData d;
  struct Case {
    int type, rows, columns;
  };
  // The setter runs as the first argument, so d already holds the new value when the body reads it
  // back.
  auto check = [&](int type, Case expected, const char* what) {
    EXPECT_EQ(type, expected.type) << what;
    EXPECT_EQ(d.GetType(), expected.type) << what;
    EXPECT_EQ(d.GetRows(), expected.rows) << what;
    EXPECT_EQ(d.GetColumns(), expected.columns) << what;
  };
  // The triples are type, rows and columns: a text reports its length as rows, and a scalar
  // reports 0 for both.
  check(d.SetString(L""), {2, 0, 1}, "empty string");
  check(d.SetString(L"abc"), {2, 3, 1}, "string");
  check(d.SetScalar(4.5), {4, 0, 0}, "scalar");
  check(d.SetVector(1, 3.0), {8, 1, 1}, "vector of one");
  check(d.SetVector(3, 3.0), {8, 3, 1}, "vector");
  check(d.SetMatrix(3, 2, 1.0), {16, 2, 3}, "matrix");
  // The row is stored as one column of three, and GetRows reports that stored length, hence 3 and
  // 3.
  check(d.SetMatrix(3, 1, 1.0), {16, 3, 3}, "one row");
  check(d.SetVector(0, 3.0), {0, 0, 0}, "no elements");
  check(d.SetMatrix(2, 0, 1.0), {0, 0, 0}, "no rows");
  check(d.SetVectorFrom(2, nullptr), {0, 0, 0}, "no array");
}

TEST(ShellData, ReadsNumbersByShape) {
  CShellData d;
  d.SetVector(1, 3.0);
  EXPECT_EQ(d.GetScalar(), 0.0);  // a vector of one element is no scalar
  EXPECT_EQ(d.GetElement(0, 0), 3.0);

  d.SetScalar(2.0);
  EXPECT_EQ(d.GetScalar(), 2.0);
  EXPECT_EQ(d.GetElement(0, 0), 2.0);
  EXPECT_EQ(d.GetElement(0, 1), 0.0);
  EXPECT_EQ(d.GetColumnData(0), nullptr);

  double values[] = {1, 2, 3};
  d.SetVectorFrom(3, values);
  EXPECT_EQ(d.GetElement(2, 0), 3.0);
  EXPECT_EQ(d.GetElement(0, 2), 3.0);  // (0, k) of one column reads element k
  // Reading past the end gives 0.0 rather than failing.
  EXPECT_EQ(d.GetElement(3, 0), 0.0);
  // A vector hands out its one column whatever number is asked for.
  EXPECT_EQ(d.GetColumnData(5), d.GetColumnData(0));
  EXPECT_EQ(d.GetMatrixColumns(), nullptr);

  double first[] = {1, 2}, second[] = {3, 4};
  const double* columns[] = {first, second};
  d.SetMatrixFrom(2, 2, columns);
  EXPECT_EQ(d.GetElement(1, 1), 4.0);
  EXPECT_EQ(d.GetElement(-1, 0), 0.0);
  EXPECT_EQ(d.GetElement(0, 2), 0.0);
  EXPECT_EQ(d.GetColumnData(1)[0], 3.0);
  EXPECT_EQ(d.GetColumnData(2), nullptr);
  EXPECT_EQ(d.GetMatrixColumns()[1][1], 4.0);
}

TEST(ShellData, OneRowMatrixReadsAsARow) {
  CShellData d;
  double a = 1, b = 2, c = 3;
  const double* columns[] = {&a, &b, &c};
  EXPECT_EQ(d.SetMatrixFrom(3, 1, columns), CShellData::TypeMatrix);
  EXPECT_EQ(d.GetColumns(), 3);
  EXPECT_EQ(d.GetElement(0, 2), 3.0);
  EXPECT_EQ(*d.GetColumnData(1), 2.0);
  EXPECT_EQ(d.GetColumnData(3), nullptr);
  // The whole row lies behind the first start, so [0][2] is c.
  EXPECT_EQ(d.GetMatrixColumns()[0][2], 3.0);

  d.SetMatrix(3, 1, 5.0);
  EXPECT_EQ(d.GetElement(0, 2), 5.0);
  // One null column start is enough to refuse the whole matrix.
  const double* missing[] = {&a, nullptr};
  EXPECT_EQ(d.SetMatrixFrom(2, 2, missing), CShellData::TypeEmpty);
}

TEST(ShellData, SetNumMatrixTypesByShapeAndCopiesOrAdopts) {
  CShellData d;
  CNumMatrix vector(5, 1), scalar(1.0), matrix(2, 2), empty;
  EXPECT_EQ(d.SetNumMatrix(&vector, false), CShellData::TypeVector);
  EXPECT_NE(d.GetNumMatrix(), &vector);
  EXPECT_EQ(d.SetNumMatrix(&scalar, false), CShellData::TypeScalar);
  EXPECT_EQ(d.SetNumMatrix(&matrix, false), CShellData::TypeMatrix);
  // The address of a local can be passed with adopt here only because an empty matrix is refused
  // and stays with its caller.
  EXPECT_EQ(d.SetNumMatrix(&empty, true), CShellData::TypeEmpty);
  EXPECT_EQ(d.GetNumMatrix(), nullptr);

  // The value owns this matrix after the call, so the test does not delete it; the unchanged
  // address shows that it was taken over, not copied.
  auto* heap = new CNumMatrix(MakeMatrix(2, 1, {1, 2}));
  EXPECT_EQ(d.SetNumMatrix(heap, true), CShellData::TypeVector);
  EXPECT_EQ(d.GetNumMatrix(), heap);
}

TEST(ShellData, AssignAndCloneCopyDeeplyUnderTheSameType) {
  CShellData source;
  source.SetVector(1, 7.0);
  CShellData copy;
  // Assign only shares the block. The non-const GetNumMatrix below then gives the source a block
  // of its own, so the 1.0 does not reach the copy.
  EXPECT_EQ(copy.Assign(&source), CShellData::TypeVector);
  *source.GetNumMatrix()->GetElementPtr(0, 0) = 1.0;
  EXPECT_EQ(copy.GetElement(0, 0), 7.0);

  source.SetString(L"text");
  auto clone = source.Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(*clone->GetString(), L"text");

  EXPECT_EQ(copy.Assign(nullptr), CShellData::TypeEmpty);
  EXPECT_EQ(CShellData().Clone(), nullptr);
}

TEST(ShellData, ReplaceOnlyTheMatchingType) {
  CShellData d;
  d.SetString(L"old");
  std::wstring next = L"new";
  EXPECT_EQ(*d.ReplaceString(&next), L"new");
  EXPECT_EQ(*d.ReplaceString(nullptr), L"new");
  // A call meant for another type returns 0.0 and leaves the text in place.
  EXPECT_EQ(d.ReplaceScalar(3.0), 0.0);
  EXPECT_EQ(d.GetType(), CShellData::TypeString);

  d.SetScalar(1.0);
  EXPECT_EQ(d.ReplaceScalar(3.0), 3.0);
  EXPECT_EQ(d.GetScalar(), 3.0);
  EXPECT_EQ(d.ReplaceString(&next), nullptr);
  EXPECT_EQ(d.GetString(), nullptr);

  d.Reset();
  EXPECT_EQ(d.GetType(), CShellData::TypeEmpty);
  EXPECT_EQ(d.GetNumMatrix(), nullptr);
}

// The value is the only holder of its block here, so the block's holder count protects nothing.
// The matrix read out shares the elements themselves, and a writer must part from those even when
// it fills the same shape again.
TEST(ShellData, AMatrixReadOutOfTheValueKeepsItsElementsThroughLaterWrites) {
  struct Case {
    const char* what;
    void (*write)(CShellData&);
  };
  const Case cases[] = {
      {"same-shape setter", [](CShellData& d) { d.SetVector(3, 9.0); }},
      {"matrix", [](CShellData& d) { *d.GetNumMatrix()->GetElementPtr(1, 0) = 9.0; }},
      {"column", [](CShellData& d) { d.GetColumnData(0)[1] = 9.0; }},
  };
  for (const Case& c : cases) {
    CShellData value;
    value.SetVector(3, 1.0);
    CNumMatrix read;
    ASSERT_TRUE(read.AssignFromValue(&value, -1, -1));
    EXPECT_TRUE(read.SharesElementsWith(*std::as_const(value).GetNumMatrix())) << c.what;
    c.write(value);
    EXPECT_EQ(read.GetAt(1, 0), 1.0) << c.what;
    EXPECT_EQ(value.GetElement(1, 0), 9.0) << c.what;
  }
}

TEST(ShellData, CopiesShareTheBlockUntilOneWrites) {
  // Each way of writing must leave the other holder's content alone.
  struct Case {
    const char* what;
    void (*write)(CShellData&);
  };
  const Case cases[] = {
      {"setter", [](CShellData& d) { d.SetVector(3, 9.0); }},
      {"matrix", [](CShellData& d) { *d.GetNumMatrix()->GetElementPtr(1, 0) = 9.0; }},
      {"column", [](CShellData& d) { d.GetColumnData(0)[1] = 9.0; }},
      {"reset", [](CShellData& d) { d.Reset(); }},
  };
  for (const Case& c : cases) {
    CShellData writer;
    writer.SetVector(3, 1.0);
    CShellData reader(writer);
    EXPECT_EQ(std::as_const(reader).GetNumMatrix(), std::as_const(writer).GetNumMatrix()) << c.what;
    c.write(writer);
    // After a reset the writer has no matrix, so this compares null with the reader's pointer.
    EXPECT_NE(std::as_const(reader).GetNumMatrix(), std::as_const(writer).GetNumMatrix()) << c.what;
    EXPECT_EQ(reader.GetType(), CShellData::TypeVector) << c.what;
    EXPECT_EQ(reader.GetElement(1, 0), 1.0) << c.what;
  }

  CShellData scalar;
  scalar.SetScalar(1.0);
  CShellData held = scalar;
  scalar.ReplaceScalar(2.0);
  EXPECT_EQ(held.GetScalar(), 1.0);
  scalar.SetString(L"a");
  held = scalar;
  // A null text writes nothing, so the block stays shared until the next call parts the two
  // values.
  scalar.ReplaceString(nullptr);
  std::wstring next = L"b";
  scalar.ReplaceString(&next);
  EXPECT_EQ(*held.GetString(), L"a");
}

// Cycle 0 writes block A. Cycle 1 finds A held by the reader, keeps it as the spare and writes B;
// assigning the reader then releases A, and cycle 2 swaps back to it. Eight cycles therefore show
// two column addresses.
TEST(ShellData, AWriterWhoseReadersComeAndGoAlternatesBetweenTwoBlocks) {
  CShellData writer, reader;
  std::vector<double> samples(1024, 0.0);
  std::set<const double*> blocks;
  for (int cycle = 0; cycle < 8; ++cycle) {
    samples[0] = cycle;
    writer.SetVectorFrom(1024, samples.data());
    const double* written = std::as_const(writer).GetColumnData(0);
    blocks.insert(written);
    reader = writer;  // the reader lets go of the block it held before
    EXPECT_EQ(std::as_const(reader).GetColumnData(0), written);
    EXPECT_EQ(reader.GetElement(0, 0), cycle);
  }
  EXPECT_EQ(blocks.size(), 2u);

  // Alone, the writer writes in place.
  reader.Reset();
  const double* before = std::as_const(writer).GetColumnData(0);
  writer.SetVectorFrom(1024, samples.data());
  EXPECT_EQ(std::as_const(writer).GetColumnData(0), before);
}
