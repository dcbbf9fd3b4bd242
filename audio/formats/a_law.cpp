/*
 * Converts between 8-bit A-law codes and 16-bit samples. Expansion is a lookup in a table that
 * Expand fills at compile time, while compression searches for the segment of each sample; the
 * array forms repeat this for every element.
 */
#include "audio/formats/a_law.h"

#include <array>
#include <cstddef>

namespace {

// Even bits of every code are inverted on the line.
constexpr uint8_t kAlternateBits = 0x55;

constexpr int16_t Expand(uint8_t code) {
  int a = code ^ kAlternateBits;
  // Code 0xAA becomes 0xFF after the inversion: mantissa 240, segment 7, (240 + 264) << 6 = 32256,
  // positive because bit 7 is set.
  int mantissa = (a & 0x0F) << 4;
  int segment = (a & 0x70) >> 4;
  int magnitude = segment == 0 ? mantissa + 8 : (mantissa + 0x108) << (segment - 1);
  return static_cast<int16_t>((a & 0x80) ? magnitude : -magnitude);
}

constexpr std::array<int16_t, 256> MakeTable() {
  std::array<int16_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = Expand(static_cast<uint8_t>(i));
  return table;
}

constexpr std::array<int16_t, 256> kExpansion = MakeTable();

}  // namespace

int16_t ExpandALaw(uint8_t code) { return kExpansion[code]; }

uint8_t CompressALaw(int16_t sample) {
  // 13 significant bits; the sign goes to bit 7 (set for positive values).
  int value = sample >> 3;
  uint8_t mask = 0xD5;
  if (value < 0) {
    mask = kAlternateBits;
    // Maps -1..-4096 onto 0..4095, so that even -32768 has a magnitude within the segments.
    value = -value - 1;
  }
  int segment = 0;
  while (segment < 8 && value >= (0x20 << segment)) ++segment;
  if (segment >= 8) return static_cast<uint8_t>(0x7F ^ mask);
  // Segments 0 and 1 have the same step, so both shift by 1.
  int mantissa = segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
  return static_cast<uint8_t>(((segment << 4) | mantissa) ^ mask);
}

void ExpandALaw(const uint8_t* codes, int16_t* samples, int64_t count) {
  for (int64_t i = 0; i < count; ++i) samples[i] = kExpansion[codes[i]];
}

void CompressALaw(const int16_t* samples, uint8_t* codes, int64_t count) {
  for (int64_t i = 0; i < count; ++i) codes[i] = CompressALaw(samples[i]);
}
