#pragma once

#include <cstdint>

// G.711 A-law: 8-bit companded samples to 16-bit linear ones and back.
int16_t ExpandALaw(uint8_t code);
uint8_t CompressALaw(int16_t sample);

void ExpandALaw(const uint8_t* codes, int16_t* samples, int64_t count);
void CompressALaw(const int16_t* samples, uint8_t* codes, int64_t count);
