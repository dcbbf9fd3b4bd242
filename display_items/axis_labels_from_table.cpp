/*
 * Sorts the rows of a table into one list of values per kind and stores the lists in the settings
 * of one axis. The three public functions check their pointers and pick the axis; LoadAxis does
 * the work for each. Lists are gathered completely before the axis is changed, and they replace
 * the axis's values even when a kind had no row.
 */
#include "display_items/axis_labels_from_table.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

#include "graph/graph_settings.h"
#include "items/table/shell_table.h"
#include "shell/core/keyword_table.h"

namespace {

enum Kind { kLabel, kMajorTick, kMinorTick, kMajorGrid, kMinorGrid, kKinds };

const wchar_t* const kKindWords[] = {L"label", L"majortick", L"minortick", L"majorgrid", L"minorgrid", nullptr};

const KeywordTable& KindTable() {
  static const KeywordTable table(kKindWords);
  return table;
}

// A value as a label: as many decimals as its first significant digit needs
// (none from 1 up); zero has none, a negative value those of its magnitude.
std::wstring ValueText(double value) {
  const double magnitude = std::fabs(value);
  int nDecimals = 0;
  if (magnitude > 0 && std::isfinite(magnitude)) {
    const int nExponent = static_cast<int>(std::floor(std::log10(magnitude)));
    // 0.05 has a logarithm of about -1.3, floored to -2, so two decimals; 250 has exponent 2 and
    // gets none.
    nDecimals = nExponent > 0 ? 0 : -nExponent;
  }
  // Room for the longest doubles: 309 digits before the point or some 324 decimals after it.
  wchar_t text[400];
  const int n = swprintf(text, 400, L"%0.*f", nDecimals, value);
  return n < 0 ? std::wstring() : std::wstring(text, static_cast<size_t>(n));
}

// The z axis has no grid lines.
bool LoadAxis(const CShellTable* pTable, SAxisSettings& axis, bool bGrid) {
  const double low = axis.range.dMin, high = axis.range.dMax;
  std::vector<double> values[kKinds];
  std::vector<std::wstring> texts;
  std::wstring text;
  for (int32_t row = -1; pTable->NextEntry(row);) {
    double value = 0.0;
    // Written as a negated range test so that a NaN, which fails both comparisons, is skipped too.
    if (!pTable->GetCellNumber(row, 0, &value) || !(low <= value && value <= high)) continue;
    if (!pTable->GetCellText(row, 1, text)) continue;
    const int32_t kind = KindTable().Lookup(text, true);
    if (kind < 0 || kind >= kKinds) continue;
    values[kind].push_back(value);
    if (kind != kLabel) continue;
    if (!pTable->GetCellText(row, 2, text) || text.empty()) text = ValueText(value);
    // Texts and label values grow together, so entry i of one belongs to entry i of the other.
    texts.push_back(text);
  }
  axis.labels.SetUserLabels(low, high, texts, values[kLabel]);
  STickValues* lists[kKinds] = {nullptr, &axis.majorTicks, &axis.minorTicks, bGrid ? &axis.majorGrid : nullptr,
                                bGrid ? &axis.minorGrid : nullptr};
  // Labels were stored above with their texts; a null list, as for the z grids, is passed over.
  for (int kind = kMajorTick; kind < kKinds; ++kind)
    if (lists[kind]) lists[kind]->SetValues(low, high, values[kind]);
  return true;
}

}  // namespace

bool SetXAxisLabelsFromTable(SSPGraphSettings* pSettings, const CShellTable* pTable) {
  return pSettings && pTable && LoadAxis(pTable, pSettings->m_axes[kAxisX], true);
}

bool SetYAxisLabelsFromTable(SSPGraphSettings* pSettings, const CShellTable* pTable) {
  return pSettings && pTable && LoadAxis(pTable, pSettings->m_axes[kAxisY], true);
}

bool SetZAxisLabelsFromTable(SSPGraphSettings* pSettings, const CShellTable* pTable) {
  return pSettings && pTable && LoadAxis(pTable, pSettings->m_axes[kAxisZ], false);
}

std::span<const wchar_t* const> AxisLabelKindWords() { return ListWords(kKindWords); }
