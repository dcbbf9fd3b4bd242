#include "shell/language/text_file_scan.h"

#include <algorithm>

#include "shell/language/text_file.h"

namespace {

// Memory that a scan takes does not grow with the file.
constexpr int64_t kScanBlockSize = int64_t{1} << 20;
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

bool CTextFileScan::Update(const CTextFile& file, std::string_view start, int64_t size) {
  const bool bGrown = m_nEnd >= 0 && size >= m_nEnd && start.starts_with(m_strStart);
  if (bGrown && size == m_nEnd) return true;
  if (bGrown && m_nAppendedAt >= 0) {
    m_scan = m_beforeAppended;
    m_strTail = m_strTailBeforeAppended;
    m_nEnd = m_nAppendedAt;
  }
  int64_t from = m_nEnd;
  m_nEnd = -1;  // until all is read
  m_nAppendedAt = -1;
  bool bFromStart = !bGrown;
  if (bGrown) {
    // The new bytes are read with the last ones read before them: where
    // those changed, the file was rewritten in place, and is read again.
    const size_t known = m_strTail.size();
    std::string block;
    const int64_t at = from - static_cast<int64_t>(known);
    if (!file.ReadAt(at, static_cast<size_t>(std::min(kScanBlockSize, size - at)), block)) return false;
    bFromStart = block.compare(0, known, m_strTail) != 0;
    if (!bFromStart) {
      Take(std::string_view(block).substr(known));
      from = at + static_cast<int64_t>(block.size());
    }
  }
  if (bFromStart) {
    m_scan = {};
    m_strTail.clear();
    from = 0;
  }
  if (!ReadOn(file, from, size)) return false;
  m_nEnd = size;
  m_strStart.assign(start.substr(0, kMarkLength));
  return true;
}

void CTextFileScan::Take(std::string_view bytes) {
  m_scan.Feed(bytes);
  KeepTail(m_strTail, bytes);
}

bool CTextFileScan::ReadOn(const CTextFile& file, int64_t from, int64_t size) {
  std::string block;
  for (; from < size && !m_scan.IsSettled(); from += static_cast<int64_t>(block.size())) {
    if (!file.ReadAt(from, static_cast<size_t>(std::min(kScanBlockSize, size - from)), block)) return false;
    Take(block);
  }
  if (from >= size) return true;
  // A settled scan needs only the last bytes.
  from = std::max(from, size - static_cast<int64_t>(kTailLength));
  if (!file.ReadAt(from, static_cast<size_t>(size - from), block)) return false;
  KeepTail(m_strTail, block);
  return true;
}

void CTextFileScan::TakeAppended(std::string_view bytes) {
  if (m_nEnd < 0) return;
  m_beforeAppended = m_scan;
  m_strTailBeforeAppended = m_strTail;
  m_nAppendedAt = m_nEnd;
  // Whole UTF-8 behind UTF-8 changes nothing, unless it lands behind the
  // start of another program's character.
  if (!m_scan.ReadsAsUtf8() || m_scan.EndsInsideASequence()) m_scan.Feed(bytes);
  KeepTail(m_strTail, bytes);
  m_nEnd += static_cast<int64_t>(bytes.size());
  if (m_strStart.size() < kMarkLength) m_strStart.append(bytes.substr(0, kMarkLength - m_strStart.size()));
}
