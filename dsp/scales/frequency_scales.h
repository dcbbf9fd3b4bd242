#pragma once

// Perceptual frequency scales and level conversions, one value at a time.
// A guard that asks for a value greater than a bound also refuses a NaN.

// Mel: 2595 log10(1 + f / 700); 0 unless f > 0.
double Hz2Mel(double hz);
// Hz2Mel of n frequencies at once (hz and mel may be the same array).
void Hz2MelArray(const double* hz, double* mel, int n);
// Inverse of Hz2Mel; 0 unless mel > 0.
double Mel2Hz(double mel);
// ERB rate: 16.7 log10(1 + f / 165.4); 0 unless f > 0.
double Hz2ERB(double hz);
// Inverse of Hz2ERB; 0 unless erb > 0.
double ERB2Hz(double erb);

// The "no value" of logarithmic results, and the bound their inverses test.
inline constexpr double kLogFloor = -1000000.0;

// 1200 log2(f / reference) + offset; kLogFloor unless f and reference > 0.
double Hz2Cent(double hz, double reference, double offset);
// reference 2^((cent - offset) / 1200); 0 unless cent > kLogFloor and reference > 0.
double Cent2Hz(double cent, double reference, double offset);
// factor log10(x / reference); kLogFloor unless all three are > 0.
double Lin2Log(double x, double reference, double factor);
// reference 10^(y / factor); 0 unless y > kLogFloor, reference and factor > 0.
double Log2Lin(double y, double reference, double factor);

// The threshold of hearing in quiet at f Hz (f not above 0 is taken as
// 1000 Hz), in dB, or with amplitude set as the amplitude 10^(T / 20).
double HearingThreshold(double hz, bool amplitude);
