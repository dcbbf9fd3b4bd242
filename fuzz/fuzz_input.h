#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Fuzz bytes as text: each byte is one character, except that 0xFF takes
// the next two bytes as one 16-bit character, so every character can occur.
inline std::wstring FuzzText(const uint8_t* pData, size_t nSize) {
  std::wstring text;
  text.reserve(nSize);
  for (size_t i = 0; i < nSize; ++i) {
    if (pData[i] == 0xFF && i + 2 < nSize) {
      text += static_cast<wchar_t>(pData[i + 1] | (pData[i + 2] << 8));
      i += 2;
    } else {
      text += static_cast<wchar_t>(pData[i]);
    }
  }
  return text;
}

// The text cut at line feeds.
inline std::vector<std::wstring> FuzzLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t end; (end = text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}
