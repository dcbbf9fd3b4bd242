#include "shell/language/unmarked_text_scan.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The length of the sequence that a lead byte announces; 1 for ASCII and
// for bytes that start no sequence (UTF-8 validation refuses them).
size_t SequenceLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
}

// Where the last sequence of the bytes begins when their end cuts it short;
// the bytes' length when none is cut.
size_t CutSequenceStart(std::string_view bytes) {
  for (size_t back = 1; back <= std::min<size_t>(3, bytes.size()); ++back) {
    const size_t at = bytes.size() - back;
    if ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) continue;  // a continuation byte
    return SequenceLength(bytes[at]) > back ? at : bytes.size();
  }
  return bytes.size();
}

}  // namespace

void CUnmarkedTextScan::Feed(std::string_view bytes) {
  if (!m_bValid || bytes.empty()) return;
  if (!m_strCut.empty()) {
    const size_t take = std::min(SequenceLength(m_strCut[0]) - m_strCut.size(), bytes.size());
    m_strCut += bytes.substr(0, take);
    bytes.remove_prefix(take);
    if (m_strCut.size() < SequenceLength(m_strCut[0])) return;
    m_bValid = platform::IsUtf8(m_strCut);
    m_strCut.clear();
    if (!m_bValid) return;
  }
  if (std::all_of(bytes.begin(), bytes.end(), IsAscii)) return;
  m_bNonAscii = true;
  const size_t complete = CutSequenceStart(bytes);
  m_bValid = platform::IsUtf8(bytes.substr(0, complete));
  if (m_bValid) m_strCut.assign(bytes.substr(complete));
}
