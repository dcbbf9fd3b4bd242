#pragma once

#include <complex>

// The Fourier integral of a field sampled on a centred grid and
// interpolated linearly between the samples, in closed form, one dimension
// at a time (a bilinear interpolant on a plane is the product of two).
//
// Sample i of n lies at x_i = (i - (n - 1)/2) h; its interpolant is the hat
// that is 1 at x_i and 0 at the neighbours (one-sided at the ends). Weight
// (t, i) of the nTargets x n result, at [t + nTargets i], is the exact
// integral of hat i times exp(sign i k_t x), k_t = (t - (nTargets - 1)/2)
// dk, so that F(k_t) = sum over i of weight (t, i) f_i. A grid of one sample
// spans no cell and gets weight 0.
void HatFourierWeights(int n, double h, int nTargets, double dk, int sign, std::complex<double>* weights);
