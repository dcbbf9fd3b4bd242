#pragma once

// Multiplies the n samples in place by a window: 1 Hann shape with peak 2,
// 2 Hamming, 3 four-term Blackman-Harris, 4 Kaiser (beta 5.65326), 5 triangle.
// Another type, or n below 1, changes nothing; so does a single sample for
// types 1 to 4 (their shapes are undefined there) and Hamming below 3 samples.
void ComputeWindow(int n, double* samples, int type);
