#pragma once

#include <string>
#include <string_view>

namespace platform {

// The one pair of conversions between a file name as the system holds it
// (bytes) and as the program carries it (text). Names pass byte for byte:
// a byte that is not part of valid UTF-8 reads as its escape U+DC00 + byte
// (platform/text/utf8.h) and goes back to the system as that byte, so a
// name of Latin-1 bytes reaches its own file and never the one whose name
// holds U+FFFD, which is an ordinary character.

// A name the system gave (a folder listing, the command line, the working
// folder): UTF-8, each other byte escaped.
std::wstring PathFromSystem(std::string_view bytes);

// The native form of a macro's path, in one pass: UTF-8, each escaped byte
// its byte again, backslashes as slashes. Empty for a path holding any other
// lone surrogate or a value past U+10FFFF, which no file name can carry, so
// that no file is reached under a name that is not the one given.
std::string NativeFormOf(std::wstring_view path);

// The same bytes for a word that is no path (a program's argument): its
// backslashes stay.
std::string SystemBytesOf(std::wstring_view text);

// Whether the path has a native form (an empty path has, an empty one).
bool CrossesToSystem(std::wstring_view path);

}  // namespace platform
