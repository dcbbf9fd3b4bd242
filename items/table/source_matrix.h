#pragma once

#include "shell/items/item.h"

class CNumMatrix;
class CShell;

// The value of an assignment as a matrix: a numeric temporary's (the
// temporary then goes) or a TABLE's numbers, read under the table's lock.
// False for any other source, none, or a matrix that cannot be made.
bool TakeSourceMatrix(CShell& shell, SItemNode* pSource, CNumMatrix& matrix);
