#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The byte permutation of encoded file copies, derived from a password: a
// byte b is encoded as table[b], and the inverted table decodes it.

using BytePermutation = std::array<uint8_t, 256>;

// Mixing steps of the builder; encoder and decoder must agree on it, so a
// change makes earlier copies undecodable.
constexpr int kPermutationSteps = 4096;

// The table for the password (its characters taken as UTF-16 code units);
// an empty password gives the identity. false when the password has fewer
// than 3 or more than 128 units.
bool BuildBytePermutation(std::wstring_view password, bool invert, BytePermutation& table);
