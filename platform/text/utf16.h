#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 bytes (little- or big-endian) as characters: surrogate pairs become
// one character, lone surrogates U+FFFD; an odd last byte is ignored.
std::wstring FromUtf16(std::string_view bytes, bool bigEndian);

// Characters as UTF-16LE bytes: those beyond U+FFFF become surrogate pairs;
// surrogates and values beyond U+10FFFF, which are no characters, U+FFFD.
std::string ToUtf16Le(std::wstring_view text);

}  // namespace platform
