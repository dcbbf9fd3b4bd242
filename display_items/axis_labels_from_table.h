#pragma once

#include <span>

class CShellTable;
class SSPGraphSettings;

// Load one axis's label texts, tick values and grid lines of a settings
// edit copy from a table: column 0 a value, column 1 its kind ("label",
// "majortick", "minortick", "majorgrid", "minorgrid", abbreviations or
// their numbers 0..4), column 2 a label's text (empty: the value). Rows
// without a value, outside the axis range or of no kind are skipped. The z
// axis has no grid lines. False, changing nothing, without settings or table.
bool SetXAxisLabelsFromTable(SSPGraphSettings* pSettings, const CShellTable* pTable);
bool SetYAxisLabelsFromTable(SSPGraphSettings* pSettings, const CShellTable* pTable);
bool SetZAxisLabelsFromTable(SSPGraphSettings* pSettings, const CShellTable* pTable);
// The kinds of column 1 by number: label majortick minortick majorgrid minorgrid.
std::span<const wchar_t* const> AxisLabelKindWords();
