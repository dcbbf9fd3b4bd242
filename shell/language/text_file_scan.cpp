#include "shell/language/text_file_scan.h"

#include <algorithm>

#include "shell/language/text_file.h"

namespace {

// Memory that a scan takes does not grow with the file.
constexpr size_t kScanBlockSize = size_t{1} << 16;
// As many first bytes as tell a byte order mark.
constexpr size_t kMarkLength = 4;
// As many last bytes as tell a file that grew from one rewritten in place.
constexpr size_t kTailLength = 32;

// The tail becomes the last bytes of itself followed by the bytes.
void KeepTail(std::string& tail, std::string_view bytes) {
  if (bytes.size() >= kTailLength) {
    tail.assign(bytes.substr(bytes.size() - kTailLength));
    return;
  }
  tail.append(bytes);
  if (tail.size() > kTailLength) tail.erase(0, tail.size() - kTailLength);
}

}  // namespace

bool CTextFileScan::Update(const CTextFile& file, std::string_view start, std::optional<EFileEncoding> mark) {
  if (m_nEnd >= 0 && mark == m_mark && start.starts_with(m_strStart)) {
    // One read from the last bytes read before this file's last append (or
    // the end of the last look) tells its length: the same, and the last
    // bytes the same, needs nothing more; longer reads on from there, as
    // another program's bytes may stand before the own ones; shorter, or
    // those last bytes changed, was rewritten and is read from the start.
    const bool bAppended = m_nAppendedAt >= 0;
    const int64_t from = bAppended ? m_nAppendedAt : m_nEnd;
    const std::string& known = bAppended ? m_strTailBeforeAppended : m_strTail;
    const int64_t at = from - static_cast<int64_t>(known.size());
    const std::string_view bytes = ReadBlock(file, at);
    if (bytes.data() == nullptr) return false;
    const int64_t end = at + static_cast<int64_t>(bytes.size());
    if (bytes.size() < kScanBlockSize && end == m_nEnd && bytes.ends_with(m_strTail)) return true;
    if (end >= from && bytes.starts_with(known)) {
      if (bAppended) m_scan = m_beforeAppended;
      m_strTail = known;
      m_nAppendedAt = -1;
      Take(bytes.substr(known.size()));
      return bytes.size() < kScanBlockSize ? Ended(end, start) : ReadOn(file, end, start);
    }
  }
  m_mark = mark;
  m_scan = {};
  m_strTail.clear();
  m_nAppendedAt = -1;
  return ReadOn(file, 0, start);
}

std::string_view CTextFileScan::ReadBlock(const CTextFile& file, int64_t offset) {
  m_strBlock.resize(kScanBlockSize);
  const int64_t got = file.ReadUpTo(offset, m_strBlock.data(), kScanBlockSize);
  if (got < 0) return {};
  return std::string_view(m_strBlock.data(), static_cast<size_t>(got));
}

void CTextFileScan::Take(std::string_view bytes) {
  if (!m_mark) m_scan.Feed(bytes);
  KeepTail(m_strTail, bytes);
}

bool CTextFileScan::ReadOn(const CTextFile& file, int64_t from, std::string_view start) {
  m_nEnd = -1;  // until all is read
  while (!m_mark && !m_scan.IsSettled()) {
    const std::string_view bytes = ReadBlock(file, from);
    if (bytes.data() == nullptr) return false;
    Take(bytes);
    from += static_cast<int64_t>(bytes.size());
    if (bytes.size() < kScanBlockSize) return Ended(from, start);
  }
  // A settled scan, or one of a file with a mark, needs only the last bytes.
  const int64_t size = file.GetSize();
  if (size < 0) return false;
  const int64_t at = std::max<int64_t>(0, size - static_cast<int64_t>(kTailLength));
  const std::string_view bytes = ReadBlock(file, at);
  if (bytes.data() == nullptr) return false;
  m_strTail.clear();
  KeepTail(m_strTail, bytes);
  return Ended(at + static_cast<int64_t>(bytes.size()), start);
}

bool CTextFileScan::Ended(int64_t end, std::string_view start) {
  m_nEnd = end;
  m_strStart.assign(start.substr(0, kMarkLength));
  return true;
}

void CTextFileScan::TakeAppended(std::string_view bytes) {
  if (m_nEnd < 0) return;
  m_beforeAppended = m_scan;
  m_strTailBeforeAppended = m_strTail;
  m_nAppendedAt = m_nEnd;
  // Whole UTF-8 behind UTF-8 changes nothing, unless it lands behind the
  // start of another program's character.
  if (!m_mark && (!m_scan.ReadsAsUtf8() || m_scan.EndsInsideASequence())) m_scan.Feed(bytes);
  KeepTail(m_strTail, bytes);
  m_nEnd += static_cast<int64_t>(bytes.size());
  if (m_strStart.size() < kMarkLength) m_strStart.append(bytes.substr(0, kMarkLength - m_strStart.size()));
}

bool CTextFileScan::EndsInsideACharacter() const {
  if (!m_mark) return !m_scan.IsSettled() && m_scan.EndsInsideASequence();
  if (*m_mark == EFileEncoding::kUtf8) return EndsInsideAUtf8Sequence(m_strTail);
  if (!IsUtf16()) return false;
  if (m_nEnd % 2 != 0) return true;
  if (m_strTail.size() < 2) return false;  // cut below its mark meanwhile
  const char high = m_strTail[m_strTail.size() - (m_mark == EFileEncoding::kUtf16Le ? 1 : 2)];
  return (static_cast<unsigned char>(high) & 0xFC) == 0xD8;
}

int64_t CTextFileScan::GetAlignmentPadding() const { return IsUtf16() && m_nEnd % 2 != 0 ? 1 : 0; }

bool CTextFileScan::EndsAtItsOwnMarkedAppend(const CTextFile& file) const {
  return m_mark && m_nAppendedAt >= 0 && file.GetSize() == m_nEnd;
}
