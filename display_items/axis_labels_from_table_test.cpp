/*
 * Fills a small table of value, kind and text and checks which rows reach the lists of an axis.
 * The fixture gives the x axis a range of 0 to 100, so a row's value decides whether it counts.
 * Null arguments are checked apart.
 */
#include "display_items/axis_labels_from_table.h"

#include <gtest/gtest.h>

#include "graph/graph_settings.h"
#include "items/table/table_test_support.h"

namespace {

class AxisLabelsFromTable : public testing::Test {
 protected:
  AxisLabelsFromTable() : m_table(MakeTable({{kFieldNum, L"value"}, {kFieldString, L"kind"}, {kFieldString, L"text"}})) {
    m_settings.SetDefaultAppearance();
    m_settings.m_axes[kAxisX].range.dMin = 0.0;
    m_settings.m_axes[kAxisX].range.dMax = 100.0;
  }
  // Appends one row and fills its cells through the index that AppendRows stores in row; an empty
  // text asks for the value as label.
  void Row(double value, const wchar_t* kind, const wchar_t* text = L"") {
    int32_t row = 0;
    EXPECT_TRUE(m_table->AppendRows(row, 1));
    m_table->SetCellNumber(row, 0, value, nullptr);
    EXPECT_TRUE(m_table->SetCellText(row, 1, kind, nullptr));
    EXPECT_TRUE(m_table->SetCellText(row, 2, text, nullptr));
  }
  std::unique_ptr<CShellTable> m_table;
  SSPGraphSettings m_settings{true};
};

// Labels without a text show their value with the decimals it needs; rows
// outside the axis range or of no kind ("tick" begins none) are left out.
TEST_F(AxisLabelsFromTable, TakesTheRowsOfTheAxisByKind) {
  // The first significant digit of 0.05 is the second decimal, hence the label "0.05".
  Row(0.05, L"label");
  // The abbreviation "l" is enough for label.
  Row(5, L"l");
  Row(20, L"label", L"twenty");
  Row(40, L"label");
  // 150 lies above the range's 100, so neither its value nor a text is kept.
  Row(150, L"label");
  Row(10, L"majort");
  // Kinds count from 0, so 2 means minortick.
  Row(12, L"2");
  Row(30, L"majorgrid");
  Row(50, L"tick");
  ASSERT_TRUE(SetXAxisLabelsFromTable(&m_settings, m_table.get()));
  EXPECT_EQ(m_settings.m_axes[kAxisX].labels.texts, (std::vector<std::wstring>{L"0.05", L"5", L"twenty", L"40"}));
  EXPECT_EQ(m_settings.m_axes[kAxisX].labels.ticks.values, (std::vector<double>{0.05, 5, 20, 40}));
  EXPECT_EQ(m_settings.m_axes[kAxisX].majorTicks.values, std::vector<double>{10});
  EXPECT_EQ(m_settings.m_axes[kAxisX].minorTicks.values, std::vector<double>{12});
  EXPECT_EQ(m_settings.m_axes[kAxisX].majorGrid.values, std::vector<double>{30});
  EXPECT_TRUE(m_settings.m_axes[kAxisX].minorGrid.set);  // set, and empty
  EXPECT_TRUE(m_settings.m_axes[kAxisX].minorGrid.values.empty());
  // Loading the x axis leaves the y axis alone.
  EXPECT_FALSE(m_settings.m_axes[kAxisY].majorTicks.set);
}

TEST_F(AxisLabelsFromTable, NothingWithoutSettingsOrTable) {
  EXPECT_FALSE(SetYAxisLabelsFromTable(nullptr, m_table.get()));
  EXPECT_FALSE(SetZAxisLabelsFromTable(&m_settings, nullptr));
}

}  // namespace
