/*
 * Converts between split proportions and pixel sizes, and turns row ends measured from the top
 * into shares of the height still left.
 */
#include "display_items/split_proportions.h"

#include <algorithm>

SSplitSizes SplitSizes(double proportion, int extent, int bar, bool lessBar) {
  const int nSpace = std::max(0, extent - bar);
  const int nPosition = static_cast<int>(proportion * (lessBar ? nSpace : extent));
  // A column split at 1.0 of 300 with a bar of 5 gives 300, cut to 295 so that the bar fits.
  const int nFirst = std::clamp(nPosition, 0, nSpace);
  return {nFirst, nSpace - nFirst};
}

double ProportionOfPosition(int position, int extent, int bar, bool lessBar) {
  if (position + bar >= extent) return 1.0;
  const int nBase = lessBar ? extent - bar : extent;
  return nBase > 0 ? static_cast<double>(position) / nBase : 0.0;
}

double RowProportion(std::span<const SGraphCell> cells, int row, int previousRow) {
  const int nCount = static_cast<int>(cells.size());
  if (row < 0 || row >= nCount || row == nCount - 1) return 1.0;
  const double dEnd = cells[static_cast<size_t>(row)].m_dRowEnd;
  if (previousRow < 0) return dEnd;
  const double dLeft = 1.0 - cells[static_cast<size_t>(previousRow)].m_dRowEnd;
  if (dLeft <= 0.0) return 0.0;
  // With 0.25 as the previous end and 0.75 as this one, 1 - 0.25 / 0.75 gives 2/3.
  return 1.0 - (1.0 - dEnd) / dLeft;
}
