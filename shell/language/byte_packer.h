#pragma once

#include <string>
#include <string_view>

// The small frequency-ranked code of encoded file copies. Layout: K - 1
// (K distinct byte values), the K values by rank, five bytes of nibbles
// (reserved 0, group-number width 3, the widths of eight groups), the plain
// length (4 bytes, little-endian), then per plain byte its group in 3 bits
// and its index in the group, least significant bit first, zero-padded.

// Packs data of at least one byte.
std::string PackBytes(std::string_view plain);

// Unpacks; false with the reason ("invalid header size", "invalid mapping",
// "invalid data size", "decode failed") when the data is not a packed file.
bool UnpackBytes(std::string_view packed, std::string& plain, std::wstring& failure);
