/*
 * Copies the first column of a named table into the caller's parameters, holding the table's lock
 * while it reads.
 */
#include "atoms/analysis/parameter_table.h"

#include <algorithm>

#include "spu/item_share.h"

bool ReadParameterTable(const AtomBase& atom, const CShellData* pName, int nMinEntries, std::span<double> parameters) {
  CShellTable* pTable = FindNamedItem<CShellTable>(atom, pName);
  if (!pTable) return false;
  CTableLock lock(*pTable, *atom.GetOwner());
  const int nEntries = pTable->GetEntryCount();
  if (nEntries < nMinEntries || !pTable->AreFieldsNumeric(0, 1)) return false;
  const int nRead = std::min(nEntries, static_cast<int>(parameters.size()));
  for (int k = 0; k < nRead; ++k) {
    double v = 0.0;
    // A cell that yields no number leaves its parameter as given, and the call still succeeds.
    if (pTable->GetCellNumber(k, 0, &v)) parameters[static_cast<size_t>(k)] = v;
  }
  return true;
}
