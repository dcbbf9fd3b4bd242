#pragma once

// Dense linear algebra on double matrices passed as arrays of line pointers:
// lines[i] points at the n doubles of line i. The routines treat a line as a
// row; a caller passing column pointers gets the same determinant and, written
// through column pointers again, the inverse in its own layout. Every routine
// works in place and overwrites the matrix it is given.

// Smallest magnitude the LU routines accept for a line maximum or a pivot.
inline constexpr double kLuTinyBound = 1.1754943508222875e-38;

// LU decomposition with partial pivoting and implicit row scaling (Crout).
// permutation[j] receives the line exchanged with line j at step j; scale
// (n doubles) receives the permuted reciprocal line maxima; sign the parity.
// With strict set, a line or a pivot below kLuTinyBound fails; without it,
// such values are replaced by the bound and the call always succeeds.
bool LuDecompose(double** lines, int n, int* permutation, double* scale, double* sign, bool strict);

// Solves A x = b in place in b with the result of LuDecompose.
void LuSolve(double* const* lines, int n, const int* permutation, double* b);

// The matrix operations of the numeric matrix type, on n x n matrices given by
// column pointers (overwritten). MatrixDeterminant: the permutation sign times
// the product of the diagonal, with nonZeroPivotsOnly only its non-zero
// elements; n = 0 gives 1. MatrixInverse writes the inverse through the
// result's column pointers; n below 1 writes nothing. Both return false for a
// singular matrix (a column or a pivot below kLuTinyBound in magnitude; for
// the inverse also a pivot lost in rounding), and
// MatrixInverse then leaves the result unwritten.
// LU decomposition with partial pivoting and implicit row scaling.
bool MatrixDeterminant(double** columns, int n, double* determinant, bool nonZeroPivotsOnly);
bool MatrixInverse(double** columns, int n, double** result);

// Singular value decomposition A = U diag(s) V^T of the m x n matrix a
// (m line pointers to n doubles; destroyed). s: min(m + 1, n) doubles, the
// singular values in non-increasing order; u: m line pointers to nu doubles,
// nu = min(m, n); v: n line pointers to n doubles; e: n doubles and work: m
// doubles of working space. Fails (false) when a holds a value that is not a
// finite number; u, v and s are then of no use.
bool SvdDecompose(double** a, int m, int n, int nu, double* s, double* e, double** u, double** v, double* work);

// Number of the first count singular values strictly greater than
// max(m, n) * s[0] * tolerance; a value that is not a number never counts.
int SvdRank(const double* s, int m, int n, int count, double tolerance);
