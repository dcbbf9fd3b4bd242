#pragma once

// Square matrices of doubles held column after column (element (r, c) at
// c * d + r): the determinant and inverse the covariance code needs, and the
// shrinking of a nearly singular covariance towards the identity.

// The determinant; 2 x 2 in closed form, larger sizes by LU decomposition
// (0 when that finds the matrix singular).
double SquareDeterminant(const double* matrix, int d);

// Replaces the matrix by its inverse; false (matrix unchanged) when it is
// singular, also when rounding leaves a 2 x 2 determinant that carries no
// information.
bool InvertSquare(double* matrix, int d);

// Makes a covariance invertible: while its determinant is not above the
// smallest normal double, passes of C := ((1 - a)(C + 0.01 I)^-1 + a I)^-1
// with a from 0.1 in steps of 0.01 below 1 (each pass starting from the
// last). True when the determinant ends above that bound. With
// nonFiniteEnds a determinant that is not a number at the start is taken as
// good, and one that is not finite after a pass ends the passes as a
// failure; without it such determinants just count as not good enough.
bool RegulariseCovariance(double* matrix, int d, bool nonFiniteEnds);
