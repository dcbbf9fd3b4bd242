#pragma once

#include <span>

class AtomBase;
class CShellData;

// Reads the parameters of a TABLE item named by a text value: parameter k
// is entry k, field 0; parameters past the table's entries keep the values
// given in. False when the value names no TABLE item, its field 0 is not
// numeric or it has fewer than nMinEntries entries.
bool ReadParameterTable(const AtomBase& atom, const CShellData* pName, int nMinEntries, std::span<double> parameters);
