#include "shell/language/unmarked_text_scan.h"

#include <algorithm>

#include "platform/text/utf8.h"

namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Whether the start of a sequence is valid, or more bytes can make it so:
// it is valid with the lowest or with the highest continuation bytes behind
// it (the bounds that some lead bytes set to their second byte lie between).
bool CanComplete(std::string_view start) {
  const size_t missing = platform::Utf8SequenceLength(start[0]) - start.size();
  return platform::IsUtf8(std::string(start) + std::string(missing, '\x80')) ||
         platform::IsUtf8(std::string(start) + std::string(missing, '\xBF'));
}

// Where the last sequence of the bytes begins when their end cuts it short
// (and more bytes can still complete it); the bytes' length otherwise.
size_t CutSequenceStart(std::string_view bytes) {
  for (size_t back = 1; back <= std::min<size_t>(3, bytes.size()); ++back) {
    const size_t at = bytes.size() - back;
    if ((static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80) continue;  // a continuation byte
    return platform::Utf8SequenceLength(bytes[at]) > back && CanComplete(bytes.substr(at)) ? at : bytes.size();
  }
  return bytes.size();
}

}  // namespace

void CUnmarkedTextScan::Feed(std::string_view bytes) {
  if (!m_bValid || bytes.empty()) return;
  if (!m_strCut.empty()) {
    const size_t take = std::min(platform::Utf8SequenceLength(m_strCut[0]) - m_strCut.size(), bytes.size());
    m_strCut += bytes.substr(0, take);
    bytes.remove_prefix(take);
    m_bValid = CanComplete(m_strCut);
    if (!m_bValid || m_strCut.size() < platform::Utf8SequenceLength(m_strCut[0])) return;
    m_strCut.clear();
    m_bNonAscii = true;
  }
  const auto firstNonAscii = std::find_if_not(bytes.begin(), bytes.end(), IsAscii);
  if (firstNonAscii == bytes.end()) return;
  const size_t complete = CutSequenceStart(bytes);
  m_bValid = platform::IsUtf8(bytes.substr(0, complete));
  if (!m_bValid) return;
  m_bNonAscii = m_bNonAscii || static_cast<size_t>(firstNonAscii - bytes.begin()) < complete;
  m_strCut.assign(bytes.substr(complete));
}

bool EndsInsideAUtf8Sequence(std::string_view bytes) { return CutSequenceStart(bytes) < bytes.size(); }
