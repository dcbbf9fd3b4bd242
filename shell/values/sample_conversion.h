#pragma once

// Width changes of sample buffers, in place or into a second buffer. A count
// below 1 does nothing.

// Widens n 32-bit floats to doubles: into the destination, or without one in
// place, the buffer then holding n doubles (it must have room for them).
void ConvertFloatToDouble(float* samples, int n, double* destination = nullptr);

// Narrows n doubles to 32-bit floats: into the destination, or without one in
// place into the buffer's first n floats. Values beyond the float range,
// infinities included, saturate to the largest float of their sign.
void ConvertDoubleToFloat(double* samples, int n, float* destination = nullptr);
