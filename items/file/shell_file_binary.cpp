// BINARY items: blocks of vector records listed, loaded and saved by index.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>

#include "items/file/file_table_access.h"
#include "items/file/shell_file.h"
#include "items/table/table_row_feeder.h"
#include "shell/core/return_codes.h"
#include "shell/values/num_matrix.h"

namespace {

using Guard = platform::CriticalSectionLock;

std::wstring BlockText(const CBinaryVectorFile& file) {
  wchar_t text[80];
  int kind = file.GetKind();
  if (kind >= 1 && kind <= 4) {
    std::swprintf(text, 80, L"%d %d %d %lc%d", kind, file.GetDimension(), file.GetCount(), kind <= 2 ? L'I' : L'F',
                  file.GetElementSize() * 8);
  } else {
    std::swprintf(text, 80, L"%d %d %d unknown", kind, file.GetDimension(), file.GetCount());
  }
  return text;
}

}  // namespace

bool CShellFile::ListBlocks(CFileTableAccess& table, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  if ((m_nType & kTypeMask) != kBinary) {
    rc = rc::kBinaryOrSectionFileExpected;
    return false;
  }
  m_nBinInfo = -1;
  CBinaryVectorFile& file = m_vectorFile;
  if (!file.IsFixed()) file.Rewind();
  int blocks = 0;
  // A table that takes no more rows keeps those it took; the blocks are
  // still counted, for the log and for BININFO.
  CTableRowFeeder<CFileTableAccess> rows(table);
  while (file.ReadHeader()) {
    rows.Add(BlockText(file));
    ++blocks;
    if (!file.SkipBlockData()) {
      rc = rc::kRecordDataTruncated;
      break;
    }
  }
  if (rc == 0 && file.GetError() == CBinaryVectorFile::kBadHeader) rc = rc::kCorruptRecordHeader;
  if (rc == 0) m_nBinInfo = blocks;
  if (rows.FirstRefused().Any()) table.ItemRefused(L"LIST", rows.FirstRefused());
  return FinishRows(rows, table, L"LIST", rc) && rc == 0;
}

bool CShellFile::LoadBinary(CNumMatrix& matrix, int block, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  if ((m_nType & kTypeMask) != kBinary) {
    rc = rc::kBinaryFileOnly;
    return false;
  }
  if (!m_vectorFile.IsFixed()) m_vectorFile.Rewind();
  m_nBinInfo = -1;
  if (block < 0) {
    rc = rc::kBadRecordIndex;
    return false;
  }
  if (!m_vectorFile.SeekRecord(block)) {
    rc = rc::kNoSuchRecord;
    return false;
  }
  if (!m_vectorFile.ReadMatrix(matrix)) {
    rc = rc::kRecordDataTruncated;
    return false;
  }
  m_nBinInfo = block;
  return true;
}

bool CShellFile::AppendBlock(const CNumMatrix& source, int kind) {
  // Append behind the last complete block; a damaged file is left alone.
  CBinaryVectorFile& file = m_vectorFile;
  bool complete = true;
  while (complete && file.ReadHeader()) complete = file.SkipBlockData();
  struct stat status;
  if (!complete || file.GetError() == CBinaryVectorFile::kBadHeader || fstat(file.GetFile(), &status) != 0)
    return false;
  if (file.WriteHeader(kind, source.GetRows(), source.GetColumns()) && file.WriteMatrix(source)) return true;
  // A block written in part would spoil every later walk through the file:
  // cut it off again (should that fail too, walks stop at it as damaged).
  const int error = errno;
  file.CutBack(status.st_size);
  errno = error;
  return false;
}

bool CShellFile::SaveBinary(const CNumMatrix* source, int block, int kind, int& rc,
                            std::optional<CBinaryVectorFile::SCutValue>* cut) {
  Guard guard(m_guard);
  rc = 0;
  m_strPathRefusal.clear();
  if ((m_nType & kTypeMask) != kBinary) {
    rc = rc::kBinaryFileOnly;
    return false;
  }
  CBinaryVectorFile& file = m_vectorFile;
  file.TakeCutValue();
  errno = 0;
  if (!file.IsFixed()) file.Rewind();
  m_nBinInfo = -1;
  bool ok = false;
  if (source && !source->IsValid()) return false;  // nothing to write
  if (!source) {
    ok = block < 0 ? file.Truncate() : file.SeekRecord(block) && file.DeleteBlock(NativePath(MakePath()));
    if (!ok && block >= 0) rc = rc::kBinaryWriteError;
  } else if (block < 0) {
    ok = AppendBlock(*source, kind);
    if (!ok) rc = rc::kBinaryWriteError;
  } else {
    ok = file.SeekRecord(block) && file.RecordsInMatrix(*source) == file.GetCount() && file.WriteMatrix(*source);
    if (!ok) rc = rc::kBinaryWriteError;
  }
  // A write the system refused (a full disk) names the file and the reason;
  // a damaged file or a block that does not fit is told by its code alone.
  if (rc == rc::kBinaryWriteError && errno != 0) RefusePath(platform::EPathSide::kFile, MakePath(), errno);
  if (ok) m_nBinInfo = block;
  if (ok && cut) *cut = file.TakeCutValue();
  return ok;
}
