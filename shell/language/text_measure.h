#pragma once

// How long a text becomes as UTF-8, and its conversion, fed block by block
// as a switch to UTF-8 reads the file; only the switch's sources include it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_switch_parts.h"
#include "shell/language/unmarked_text_scan.h"

namespace text_switch_internal {

// The UTF-8 form of each windows-1252 byte: its length, then its bytes.
using Utf8Forms = std::array<std::array<char, 4>, 256>;
inline const Utf8Forms& Windows1252Utf8Forms() {
  static const Utf8Forms forms = [] {
    Utf8Forms table{};
    for (int b = 0; b < 256; ++b) {
      const std::string utf8 = platform::ToUtf8(DecodeWindows1252(std::string(1, static_cast<char>(b))));
      table[static_cast<size_t>(b)][0] = static_cast<char>(utf8.size());
      std::ranges::copy(utf8, table[static_cast<size_t>(b)].begin() + 1);
    }
    return table;
  }();
  return forms;
}

// Appends windows-1252 bytes as UTF-8 byte by byte: a switch converts a
// large file, and the text's wide form in between would take four times
// its bytes for every block.
inline void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out) {
  const Utf8Forms& forms = Windows1252Utf8Forms();
  size_t at = out.size(), length = 0;
  for (const unsigned char b : bytes) length += static_cast<size_t>(forms[b][0]);
  out.resize(at + length);
  for (const unsigned char b : bytes) {
    if (b < 0x80) {
      out[at++] = static_cast<char>(b);
      continue;
    }
    const std::array<char, 4>& form = forms[b];
    for (int k = 1; k <= form[0]; ++k) out[at++] = form[static_cast<size_t>(k)];
  }
}

// Turns the text's bytes into UTF-8 block by block, as one conversion of
// the whole would: a UTF-16 unit or a surrogate pair cut by a block's edge
// waits for the next block.
class CUtf8Converter {
 public:
  explicit CUtf8Converter(EKind kind) : m_eKind(kind) {}
  void Convert(std::string_view bytes, std::string& out) {
    if (m_eKind == EKind::kUtf8) {
      out += bytes;
    } else if (m_eKind == EKind::kWindows1252) {
      AppendWindows1252AsUtf8(bytes, out);
    } else {
      m_strCarry += bytes;
      size_t n = m_strCarry.size() & ~size_t{1};
      if (n >= 2) {
        const unsigned char high = static_cast<unsigned char>(m_strCarry[m_eKind == EKind::kUtf16Be ? n - 2 : n - 1]);
        if (high >= 0xD8 && high <= 0xDB) n -= 2;
      }
      out += platform::ToUtf8(platform::FromUtf16(std::string_view(m_strCarry).substr(0, n), BigEndian()));
      m_strCarry.erase(0, n);
    }
  }
  void Finish(std::string& out) const {
    if (!m_strCarry.empty()) out += platform::ToUtf8(platform::FromUtf16(m_strCarry, BigEndian()));
  }
  EKind Kind() const { return m_eKind; }

 private:
  bool BigEndian() const { return m_eKind == EKind::kUtf16Be; }
  EKind m_eKind;
  std::string m_strCarry;
};

// The UTF-8 length of a text fed in pieces, with the encoding decided for
// the whole: a text without a mark is UTF-8 when all of it is valid UTF-8
// holding a non-ASCII byte, else windows-1252 (CUnmarkedTextScan's rule).
class CTextMeasure {
 public:
  explicit CTextMeasure(bool bUtf16, bool bBigEndian)
      : m_utf16(bBigEndian ? EKind::kUtf16Be : EKind::kUtf16Le), m_bUtf16(bUtf16) {}

  void Feed(std::string_view bytes) {
    if (m_bUtf16) {
      std::string out;
      m_utf16.Convert(bytes, out);
      m_nConverted += static_cast<int64_t>(out.size());
      return;
    }
    const Utf8Forms& forms = Windows1252Utf8Forms();
    for (const unsigned char b : bytes) m_nWindows1252 += forms[b][0];
    m_nBytes += static_cast<int64_t>(bytes.size());
    m_unmarked.Feed(bytes);
  }

  EKind Kind() const {
    if (m_bUtf16) return m_utf16.Kind();
    return m_unmarked.ReadsAsUtf8() ? EKind::kUtf8 : EKind::kWindows1252;
  }

  // The mark and the text as UTF-8.
  int64_t Needed() const {
    if (!m_bUtf16) return static_cast<int64_t>(kUtf8Mark.size()) + (Kind() == EKind::kUtf8 ? m_nBytes : m_nWindows1252);
    std::string rest;
    m_utf16.Finish(rest);
    return static_cast<int64_t>(kUtf8Mark.size() + rest.size()) + m_nConverted;
  }

 private:
  CUtf8Converter m_utf16;
  bool m_bUtf16;
  int64_t m_nConverted = 0, m_nBytes = 0, m_nWindows1252 = 0;
  CUnmarkedTextScan m_unmarked;
};

}  // namespace text_switch_internal
