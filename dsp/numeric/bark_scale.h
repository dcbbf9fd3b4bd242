#pragma once

// The Bark scale of hearing: 13 atan(0.00076 f) + 3.5 atan(f^2 / 7500^2);
// 0 for f not above 0 (also NaN).
double HzToBark(double dHz);
// The inverse by bisection over 0 to 25000 Hz (at most 24 steps or until
// within 1e-5 Bark); 0 for exactly 0.
double BarkToHz(double dBark);
