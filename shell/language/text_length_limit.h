#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CTextFile;

// The longest text file this program reads (a TEXT item, a section file, a
// stream): its length must fit a signed 32-bit word. A longer one answers
// 107 "file size exceeding word size". Writers do not stop there, since
// other programs append to such files and read them; the log says where
// this program can no longer read what it wrote.
inline constexpr int64_t kLongestReadableText = INT32_MAX;

// The log's line for a text file that a write left longer than that.
std::wstring PastReadableLengthText(std::wstring_view path, int64_t length);

// Logs that line to the file's log (errno kept) where its appends have left
// it at lengthAfter, longer than kLongestReadableText, and it was not before
// (lengthBefore: the end its appends knew, -1 where they knew none). Every
// append asks: the question is inline, the line out of line.
void LogPastReadableLength(CTextFile& file, int64_t lengthAfter);
inline void TellPastReadableLength(CTextFile& file, int64_t lengthBefore, int64_t lengthAfter) {
  if (lengthAfter > kLongestReadableText && lengthBefore <= kLongestReadableText) [[unlikely]]
    LogPastReadableLength(file, lengthAfter);
}
