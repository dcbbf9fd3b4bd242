/*
 * Runs the table, value and text loaders over small inputs and compares shape and elements with
 * tables of expected results. A fake table stands in for the reader and distinguishes numeric
 * cells from absent ones. Most expected results list the elements in column order, and an empty
 * list also means that the call must return false.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <optional>

#include "shell/values/num_matrix.h"
#include "shell/values/num_matrix_test_support.h"
#include "shell/values/shell_data.h"
#include "shell/values/table_number_reader.h"

using V = std::vector<double>;
using Row = std::vector<std::optional<double>>;

namespace {

// A table of entries x fields; an absent cell holds text or nothing.
class CFakeTable : public CTableNumberReader {
 public:
  explicit CFakeTable(std::vector<Row> entries) : m_cells(std::move(entries)) {}
  int GetEntryCount() const override { return static_cast<int>(m_cells.size()); }
  // The first entry sets the width for the whole table, so the entries given to the constructor
  // must be equally long.
  int GetFieldCount(bool) const override { return m_cells.empty() ? 0 : static_cast<int>(m_cells[0].size()); }
  bool GetCellNumber(int entry, int field, double* value) const override {
    if (entry < 0 || entry >= GetEntryCount() || field < 0 || field >= GetFieldCount(false)) return false;
    // An absent cell leaves *value alone, which lets the test see the 0.0 that the loader put
    // there beforehand.
    if (!m_cells[entry][field]) return false;
    *value = *m_cells[entry][field];
    return true;
  }
  void GetColumnNumbers(int field, double* values, int count) const override {
    for (int e = 0; e < std::min(count, GetEntryCount()); ++e) {
      // Absent cells are skipped here, so their result depends on the loader having zeroed the
      // target. GetRowNumbers differs: it writes 0.0 for them itself.
      if (m_cells[e][field]) values[e] = *m_cells[e][field];
    }
  }
  void GetRowNumbers(int entry, double* values, int count) const override {
    for (int f = 0; f < std::min(count, GetFieldCount(false)); ++f) values[f] = m_cells[entry][f].value_or(0.0);
  }

 private:
  std::vector<Row> m_cells;
};

}  // namespace

TEST(NumMatrixFromTable, SelectsCellEntryFieldOrWholeTable) {
  CFakeTable table({{1, 2}, {3, std::nullopt}, {5, 6}});
  struct Case {
    int row, column;
    int rows, columns;
    // Three entries of two fields read down the columns: {1, 2}, {3, none}, {5, 6} become 1, 3, 5,
    // 2, 0, 6.
    V elements;
  } cases[] = {
      {1, 0, 1, 1, {3}},
      {1, 1, 1, 1, {0}},  // a text cell loads as 0.0
      {2, -1, 2, 1, {5, 6}},
      {-1, 1, 3, 1, {2, 0, 6}},
      {-1, -1, 3, 2, {1, 3, 5, 2, 0, 6}},
      {3, 0, 0, 0, {}},
      {0, 2, 0, 0, {}},
      {3, -1, 0, 0, {}},
      {-1, 2, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The matrix starts with 9.0, so contents surviving a refused selection would show up in the
    // checks.
    CNumMatrix m(9.0);
    EXPECT_EQ(m.SetFromTable(&table, c.row, c.column), !c.elements.empty()) << c.row << "," << c.column;
    EXPECT_EQ(m.GetRows(), c.rows) << c.row << "," << c.column;
    EXPECT_EQ(m.GetColumns(), c.columns) << c.row << "," << c.column;
    EXPECT_EQ(Elements(m), c.elements) << c.row << "," << c.column;
  }
}

TEST(NumMatrixFromTable, OneEntryGivesAVectorOrAScalar) {
  CNumMatrix m;
  CFakeTable oneEntry({{1, 2, 3}});
  EXPECT_TRUE(m.SetFromTable(&oneEntry, -1, -1));
  EXPECT_TRUE(m.IsVector());
  EXPECT_EQ(Elements(m), (V{1, 2, 3}));
  CFakeTable oneCell({Row{4.0}});
  EXPECT_TRUE(m.SetFromTable(&oneCell, -1, -1));
  EXPECT_TRUE(m.IsScalar());
  EXPECT_EQ(m.GetAt(0, 0), 4);

  // The matrix still holds the scalar 4 here, so this also checks that a failed load drops the
  // earlier contents.
  CFakeTable noEntries({});
  EXPECT_FALSE(m.SetFromTable(&noEntries, -1, -1));
  EXPECT_FALSE(m.IsValid());
  EXPECT_FALSE(m.SetFromTable(nullptr, 0, 0));
}

TEST(NumMatrixFromValue, SelectsElementRowColumnOrAll) {
  CShellData value;
  CNumMatrix source = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  value.SetNumMatrix(&source, false);
  struct Case {
    int row, column;
    // For the source rows {1, 2, 3} and {4, 5, 6}, column 2 gives {3, 6} and row 1 gives {4, 5,
    // 6}.
    V elements;
  } cases[] = {
      {-1, -1, {1, 4, 2, 5, 3, 6}}, {-1, 2, {3, 6}}, {1, 1, {5}}, {1, -1, {4, 5, 6}},
      {-1, 3, {}},                  {2, -1, {}},     {2, 0, {}},  {0, 3, {}},
  };
  for (const Case& c : cases) {
    CNumMatrix m(9.0);
    EXPECT_EQ(m.AssignFromValue(&value, c.row, c.column), !c.elements.empty()) << c.row << "," << c.column;
    EXPECT_EQ(Elements(m), c.elements) << c.row << "," << c.column;
  }
  CNumMatrix m;
  EXPECT_TRUE(m.AssignFromValue(&value, -1, -1));
  // The column count shows that the 2 x 3 shape survives, which the flat element list alone cannot
  // tell.
  EXPECT_EQ(m.GetColumns(), 3);

  // A row of a 3 x 1 vector has one element, so selecting row 2 must give a scalar.
  value.SetVector(3, 7.0);
  EXPECT_TRUE(m.AssignFromValue(&value, 2, -1));
  EXPECT_TRUE(m.IsScalar());
  EXPECT_EQ(m.GetAt(0, 0), 7.0);

  // Text that looks like a number is still not a matrix and is refused.
  value.SetString(L"12");
  EXPECT_FALSE(m.AssignFromValue(&value, -1, -1));
  EXPECT_FALSE(m.AssignFromValue(nullptr, -1, -1));
  EXPECT_FALSE(m.IsValid());
}

TEST(NumMatrixParseList, ReadsSemicolonSeparatedNumbers) {
  NumberTextParser parse = [](const std::wstring& text, double* value) {
    wchar_t* end = nullptr;
    *value = std::wcstod(text.c_str(), &end);
    // The end pointer must reach the terminator, so a piece with trailing characters is rejected
    // and not read as its leading number.
    return !text.empty() && *end == 0;
  };
  struct Case {
    const wchar_t* text;
    V elements;
  } cases[] = {
      {L"1;2.5;-3", {1, 2.5, -3}}, {L"4", {4}},  {L";7;;8;", {7, 8}}, {L"1;2;x;4", {}},
      {L";;", {}},                 {L"", {}},
  };
  for (const Case& c : cases) {
    CNumMatrix m(9.0);
    EXPECT_EQ(m.ParseList(c.text, parse), !c.elements.empty()) << c.text;
    EXPECT_EQ(Elements(m), c.elements) << c.text;
  }
  CNumMatrix m;
  // An empty std::function converts to false and is refused; calling it would throw.
  EXPECT_FALSE(m.ParseList(L"1;2", NumberTextParser()));
}
