#pragma once

#include <string>

// Copies a file while encoding it (packed with a frequency-ranked code, then
// every byte replaced through a permutation made from the password) or
// decoding it. An empty or "*" target is the source itself, an empty or "*"
// password means none. The message receives
// `copy and encode "source" to "target" ... ` followed by "finished" or the
// failure text. The target is written only after the whole source was
// processed, and replaced through a temporary file. true when it was written.
bool CopyFileEncoded(const std::wstring& source, const std::wstring& target, const std::wstring& password, bool decode,
                     std::wstring& message);
