#pragma once

// LU decomposition with partial pivoting and implicit row scaling.
bool MatrixDeterminant(double** columns, int n, double* determinant, bool nonZeroPivotsOnly);
bool MatrixInverse(double** columns, int n, double** result);
