#pragma once

#include <vector>

// Digital Butterworth, Chebyshev and elliptic (Cauer) filters by the classic
// route: the analog prototype's poles and zeros (circle, ellipse, or Jacobi
// elliptic functions), a low-pass to band transformation combined with the
// prewarped bilinear transform, expansion into polynomials and a gain
// normalisation. Every design keeps its state in the call.

enum EIirDesignType { kIirButterworth = 1, kIirChebyshev = 2, kIirElliptic = 3 };
enum EIirBandKind { kIirLowPass = 1, kIirBandPass = 2, kIirHighPass = 3, kIirBandStop = 4 };

// The designed filter H(z) = (b[0] + b[1] z^-1 + ...) / (a[0] + a[1] z^-1 + ...),
// a[0] = 1, each order + 1 coefficients.
struct SIirDesign {
  int order = 0;
  std::vector<double> denominator;  // a
  std::vector<double> numerator;    // b
};

// type: EIirDesignType; kind: EIirBandKind; order is truncated; passRipple in
// dB (Chebyshev and elliptic); stopBand: a positive value is the stop-band
// edge frequency, zero or negative the negated stop-band attenuation in dB
// (elliptic only); fs the sampling rate; f2 the upper and f1 the lower band
// edge (f1 unused by low and high pass, whose edge is f2).
// Returns 0, with design filled, or an error code, with design untouched:
//  1 type not 1..3; 2 kind not 1..4; 3 order below 1; 4 ripple 0 dB or less
//  (Chebyshev, elliptic); 5 rate 0 or less; 6 f2 not strictly between 0 and
//  fs/2; 7 band kinds: f1 not strictly between 0 and fs/2; elliptic stop-band
//  edge 8 not above f2 (low pass), 9 inside f1..f2 (band pass), 10 not below
//  f2 (high pass), 11 not strictly between f1 and f2 (band stop); 12 order
//  above 24; 13 band kinds: order above 12.
int DesignIIRFilter(int type, int kind, double order, double passRipple, double stopBand, double fs, double f2,
                    double f1, SIirDesign& design);
