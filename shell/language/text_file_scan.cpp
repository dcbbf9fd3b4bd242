#include "shell/language/text_file_scan.h"

#include <algorithm>

#include "shell/language/text_file.h"

namespace {

// Memory that a scan takes does not grow with the file.
constexpr int64_t kScanBlockSize = int64_t{1} << 20;
// As many first bytes as tell a byte order mark.
constexpr size_t kMarkLength = 4;

}  // namespace

bool CTextFileScan::Update(const CTextFile& file, std::string_view start, int64_t size) {
  const bool bSameFile = m_nEnd >= 0 && size >= m_nEnd && start.starts_with(m_strStart);
  if (bSameFile && size == m_nEnd) return true;
  int64_t from = 0;
  if (!bSameFile) {
    m_scan = {};
  } else if (m_nAppendedAt >= 0) {
    m_scan = m_beforeAppended;
    from = m_nAppendedAt;
  } else {
    from = m_nEnd;
  }
  m_nEnd = -1;  // until all is read
  std::string block;
  for (; from < size && !m_scan.IsSettled(); from += static_cast<int64_t>(block.size())) {
    if (!file.ReadAt(from, static_cast<size_t>(std::min(kScanBlockSize, size - from)), block)) return false;
    m_scan.Feed(block);
  }
  m_nEnd = size;
  m_strStart.assign(start.substr(0, kMarkLength));
  m_nAppendedAt = -1;
  return true;
}

void CTextFileScan::TakeAppended(std::string_view bytes) {
  if (m_nEnd < 0) return;
  m_beforeAppended = m_scan;
  m_nAppendedAt = m_nEnd;
  // Whole UTF-8 behind UTF-8 changes nothing.
  if (!m_scan.ReadsAsUtf8()) m_scan.Feed(bytes);
  m_nEnd += static_cast<int64_t>(bytes.size());
  if (m_strStart.size() < kMarkLength) m_strStart.append(bytes.substr(0, kMarkLength - m_strStart.size()));
}
