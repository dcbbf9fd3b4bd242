#pragma once

#include "library/functions/function_support.h"

// Normalised copies, cross products, principal components and singular value
// decompositions of data matrices.
ZEQ_BUILTIN(BuiltinSVD);

// A = U diag(s) V^T of an m x n matrix: U m x n, s n x 1 (descending), V
// n x n; when m < n the columns of U and the values of s beyond m are zero.
// False when the decomposition does not settle within 500 sweeps per value.
bool SingularValueDecomposition(const CNumMatrix& a, CNumMatrix& u, CNumMatrix& s, CNumMatrix& v);
