/*
 * Checks the type, value and element texts of tagged values. The fixture builds one value of each
 * kind, and the tests walk tables of cases over pointers to them, with null standing for a missing
 * value. Successful and failing element reads are kept in separate tables, because a failing read
 * must also leave its output alone.
 */
#include "shell/items/data_text.h"

#include <gtest/gtest.h>

#include <tuple>

#include "shell/values/shell_data.h"

namespace {

// Values of every kind: "hello", 2.5, the vector 1 2 3, a 3 x 4 matrix whose
// element (r, c) is 10 r + c, and the single row 7 8 9.
struct DataTextTest : ::testing::Test {
  DataTextTest() {
    text.SetString(L"hello");
    number.SetScalar(2.5);
    const double elements[] = {1, 2, 3};
    vector.SetVectorFrom(3, elements);
    // The column count comes first here: this makes 3 rows of 4 columns, which reads back as "3
    // 4".
    matrix.SetMatrix(4, 3, 0);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) *matrix.GetNumMatrix()->GetElementPtr(r, c) = 10 * r + c;
    const double a = 7, b = 8, c = 9;
    const double* columns[] = {&a, &b, &c};
    // Three column pointers with one element each give the single row, whose text must be "1 3"
    // and not "3 1".
    row.SetMatrixFrom(3, 1, columns);
  }
  CShellData empty, text, number, vector, matrix, row;
};

TEST_F(DataTextTest, TypeAndValueTexts) {
  const std::tuple<const CShellData*, const wchar_t*, const wchar_t*> cases[] = {
      {nullptr, L"*", L"*"},           {&empty, L"*", L"*"},        {&text, L"String", L"hello"},
      {&number, L"Number", L"2.5"},    {&vector, L"Vector", L"3"},  {&matrix, L"Array", L"3 4"},
      {&row, L"Array", L"1 3"},
  };
  for (const auto& [data, type, value] : cases) {
    EXPECT_EQ(GetDataTypeText(data), type) << value;
    EXPECT_EQ(GetDataText(data), value) << type;
  }
  // A string that is set but empty must differ from the empty value, which reads as "*".
  CShellData blank;
  blank.SetString(L"");
  EXPECT_EQ(GetDataText(&blank), L"");
}

TEST_F(DataTextTest, ElementTexts) {
  // The string cases cover the count rules: "x" and "" fall back to one character, 10 is cut at
  // the end of "hello", and 0 and -4 give empty text yet still succeed. In the matrix, row 2 and
  // column 3 hold 10 * 2 + 3 = 23.
  const std::tuple<const CShellData*, const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
      {&text, L"1", L"3", L"ell"},  {&text, L"1", L"x", L"e"},  {&text, L"3", L"10", L"lo"},
      {&text, L"2", L"0", L""},     {&text, L"2", L"-4", L""},  {&text, L"0", L"", L"h"},
      {&vector, L"2", L"", L"3"},   {&vector, L"0", L"5", L"1"}, {&matrix, L"2", L"3", L"23"},
      {&matrix, L"1", L"0", L"10"}, {&row, L"0", L"2", L"9"},    {&row, L"0", L"0", L"7"},
  };
  for (const auto& [data, rowText, second, expected] : cases) {
    std::wstring result = L"untouched";
    EXPECT_TRUE(GetDataElementText(data, rowText, second, result)) << rowText << L"," << second;
    EXPECT_EQ(result, expected) << rowText << L"," << second;
  }
}

TEST_F(DataTextTest, ElementOutOfRangeLeavesTheText) {
  // Indexes one past the end are the sharpest cases: 5 in "hello", 3 in the vector, row 3 or
  // column 4 in the matrix, and row 1 of the single row. A scalar has no elements, so even index 0
  // fails.
  const std::tuple<const CShellData*, const wchar_t*, const wchar_t*> cases[] = {
      {&text, L"5", L"1"},    {&text, L"-1", L"1"},  {&text, L"x", L"1"},    {&vector, L"3", L"0"},
      {&matrix, L"3", L"0"},  {&matrix, L"0", L"4"}, {&matrix, L"0", L"x"},  {&matrix, L"-1", L"0"},
      {&row, L"1", L"0"},     {&number, L"0", L"0"}, {&empty, L"0", L"0"},   {nullptr, L"0", L"0"},
  };
  for (const auto& [data, rowText, second] : cases) {
    // The marker text would be lost if a failing read cleared or partly filled its output.
    std::wstring result = L"untouched";
    EXPECT_FALSE(GetDataElementText(data, rowText, second, result)) << rowText << L"," << second;
    EXPECT_EQ(result, L"untouched");
  }
}

}  // namespace
