// SECTION items: the file as a list of lines and headers, moved section by
// section to and from tables, and written back whole.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "items/file/file_table_access.h"
#include "items/file/section_text.h"
#include "items/file/shell_file.h"
#include "items/table/table_row_feeder.h"
#include "platform/files/path_kind.h"
#include "platform/files/replace_file.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_length_limit.h"

namespace {

using Guard = platform::CriticalSectionLock;

std::wstring SectionKey(std::wstring_view name, std::wstring_view value) {
  if (value.empty()) return std::wstring(name);
  return std::wstring(name) + L" " + std::wstring(value);
}

bool IsHeader(const SNamedNode* node) { return node->m_nFlags != 0; }

// A line of a section file reads back as itself unless it holds a comment,
// a run of blanks or a tab, looks like a header, or is empty (the reader
// drops it).
bool SectionLineCarries(std::wstring_view line) {
  const std::vector<SSectionLine> lines = ParseSectionText(line);
  return lines.size() == 1 && lines[0].m_nFlags == 0 && lines[0].m_strKey == line;
}

}  // namespace

bool CShellFile::ReadSections(int& rc) {
  Guard guard(m_guard);
  rc = 0;
  m_lines.RemoveAll();
  m_eSectionEncoding = EFileEncoding::kWindows1252;  // a new file
  std::string path = NativePath(MakePath());
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // a FIFO waits in its read
  if (fd < 0) {
    const int error = errno;
    // Only a file that is not there is a new one, also where its folder is
    // not made yet (its SYNC then names that folder): a file that is there
    // but cannot be read would be written over by the item's sections.
    const platform::EPathKind kind = error == ENOENT ? platform::KindOfPath(path) : platform::EPathKind::kRegular;
    if (kind == platform::EPathKind::kMissing || kind == platform::EPathKind::kMissingFolder) {
      rc = FileErrorToRC(error);
      return true;
    }
    rc = OpenErrorToRC(error, path);
    RefusePath(platform::EPathSide::kFile, MakePath(), error);
    return false;
  }
  std::wstring text;
  rc = ReadDecodedText(fd, path, text, GetShell(), &m_eSectionEncoding);
  const int error = errno;
  close(fd);
  if (rc != 0) {
    RefusePath(platform::EPathSide::kFile, MakePath(), error);
    return false;  // a file that cannot be read is no empty file
  }
  for (const SSectionLine& line : ParseSectionText(text)) m_lines.Add(line.m_strKey.c_str(), nullptr, line.m_nFlags);
  return true;
}

bool CShellFile::WriteSections() {
  Guard guard(m_guard);
  // Lines before the first header are written back too: they are the
  // file's own, and dropping them would lose them.
  std::vector<SSectionLine> lines;
  for (SNamedNode* node = m_lines.GetHead(); node; node = node->m_pNext)
    lines.push_back({std::wstring(node->GetKey()), node->m_nFlags});
  // Written back in the encoding it was read in, so that a file an editor
  // saved in UTF-8 stays UTF-8.
  EFileEncoding encoding = m_eSectionEncoding;
  const std::string content = EncodeFileText(FormatSectionText(lines), encoding);
  platform::SReplaceFailure failure;
  if (!platform::ReplaceFileContent(NativePath(MakePath()), content, &failure)) {
    RefusePath(failure.bTemporaryRefused ? platform::EPathSide::kTemporary : platform::EPathSide::kFile, MakePath(),
               errno);
    if (!failure.inPlacePart.empty()) m_strPathRefusal += L", " + platform::PathFromSystem(failure.inPlacePart);
    return false;
  }
  if (content.size() > static_cast<size_t>(kLongestReadableText) && GetShell())
    GetShell()->LogLine(PastReadableLengthText(MakePath(), static_cast<int64_t>(content.size())));
  m_eSectionEncoding = encoding;
  return true;
}

SNamedNode* CShellFile::FindHeader(std::wstring_view key) {
  for (SNamedNode* node = m_lines.GetHead(); node; node = node->m_pNext)
    if (IsHeader(node) && EqualNoCase(node->GetKey(), key)) return node;
  return nullptr;
}

void CShellFile::RemoveSection(SNamedNode* header) {
  SNamedNode* node = header->m_pNext;
  m_lines.Remove(header);
  while (node && !IsHeader(node)) {
    SNamedNode* next = node->m_pNext;
    m_lines.Remove(node);
    node = next;
  }
  m_bSectionsChanged = true;
}

bool CShellFile::LoadToTable(CFileTableAccess& table, std::wstring_view name, std::wstring_view value, int& rc,
                             SRefusedItem& refused) {
  Guard guard(m_guard);
  rc = 0;
  // A table that takes no more rows stops the load: the rows it took stay
  // (the table is not emptied first), and the rest are counted for the log.
  CTableRowFeeder<CFileTableAccess> rows(table);
  auto finish = [&] {
    refused = rows.FirstRefused();
    return FinishRows(rows, table, L"LOAD", rc);
  };
  switch (m_nType & kTypeMask) {
    case kSection: {
      if (name.empty() && value.empty()) {
        rc = rc::kNoNameOrType;
        return false;
      }
      SNamedNode* header = FindHeader(SectionKey(name, value));
      if (!header) return false;
      for (SNamedNode* node = header->m_pNext; node && !IsHeader(node); node = node->m_pNext)
        rows.AddText(node->GetKey());
      return finish();
    }
    case kText: {
      if (!(m_nType & kRead)) {
        rc = rc::kNotOpenForReading;
        return false;
      }
      if (!HasOpenFile()) {
        rc = rc::kFileNotOpen;
        return false;
      }
      // CR LF and LF CR are one break each, two equal break characters two.
      std::wstring_view rest = std::wstring_view(m_strText).substr(m_nTextRead);
      while (!rest.empty()) {
        size_t end = rest.find_first_of(L"\r\n");
        rows.AddText(rest.substr(0, end));
        if (end == std::wstring_view::npos) break;
        size_t next = end + 1;
        if (next < rest.size() && (rest[next] == L'\r' || rest[next] == L'\n') && rest[next] != rest[end]) ++next;
        rest.remove_prefix(next);
      }
      return finish();
    }
    default:
      rc = rc::kSectionOrTextFileExpected;
      return false;
  }
}

bool CShellFile::SaveFromTable(CFileTableAccess& table, std::wstring_view name, std::wstring_view value, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  switch (m_nType & kTypeMask) {
    case kSection: {
      if (name.empty() && value.empty()) {
        rc = rc::kNoNameOrType;
        return false;
      }
      std::wstring key = SectionKey(name, value);
      if (SNamedNode* header = FindHeader(key)) RemoveSection(header);
      m_bSectionsChanged = true;
      if (table.GetEntryCount() < 1) return true;
      m_lines.Add(key.c_str(), nullptr, value.empty() ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(key.size()));
      std::wstring text;
      bool carried = true;
      for (int row = -1; table.NextEntry(row);) {
        table.GetRowText(row, text);
        if (carried) carried = table.CheckRowCarried(row, SectionLineCarries);
        // An empty line would not survive reading the file back.
        if (!text.empty()) m_lines.Add(text.c_str(), nullptr, 0);
      }
      return true;
    }
    case kText: {
      if (!(m_nType & (kWrite | kAppend))) {
        rc = rc::kNotOpenForWriting;
        return false;
      }
      if (!HasOpenFile()) {
        rc = rc::kFileNotOpen;
        return false;
      }
      std::wstring all, text;
      bool carried = true;
      int rows = 0;
      for (int row = -1; table.NextEntry(row); ++rows) {
        table.GetRowText(row, text);
        if (carried) carried = table.CheckRowCarried(row, nullptr);
        all += text + L"\r\n";
      }
      if (WriteText(all, [&] { table.SaveWaitsForLock(MakePath()); })) return true;
      rc = StreamWriteFailureRC();
      if (errno == EINTR) table.SaveEndedInLockWait(MakePath(), rows, m_textFile.IsStream());
      return false;
    }
    default:
      rc = rc::kSectionOrTextFileExpected;
      return false;
  }
}

bool CShellFile::ListSections(CFileTableAccess& table, std::wstring_view name, std::wstring_view value, int& rc) {
  Guard guard(m_guard);
  rc = 0;
  if ((m_nType & kTypeMask) != kSection) {
    rc = rc::kBinaryOrSectionFileExpected;
    return false;
  }
  std::wstring key = SectionKey(name, value);
  CTableRowFeeder<CFileTableAccess> rows(table);
  for (SNamedNode* node = m_lines.GetHead(); node; node = node->m_pNext) {
    if (!IsHeader(node)) continue;
    std::wstring_view header = node->GetKey();
    bool matches = !value.empty()  ? EqualNoCase(header, key)
                   : !name.empty() ? header.size() >= name.size() && CompareNoCase(header.data(), name.data(), name.size()) == 0
                                   : true;
    if (matches) rows.AddText(header);
  }
  if (rows.FirstRefused().Any()) table.ItemRefused(L"LIST", rows.FirstRefused());
  return FinishRows(rows, table, L"LIST", rc);
}

int32_t CShellFile::Finish(CShell&, std::wstring& problem) {
  if (GetShareCount() > 1) return 0;
  Guard guard(m_guard);
  if (m_nType != kSection || !m_bSectionsChanged) return 0;
  // Written here or never: the destructor does not try again.
  m_bSectionsChanged = false;
  m_strPathRefusal.clear();
  if (WriteSections()) return 0;
  problem = m_strPathRefusal;
  return rc::kNotExecuted;
}

bool CShellFile::Sync() {
  Guard guard(m_guard);
  m_strPathRefusal.clear();
  if ((m_nType & kTypeMask) != kSection || !m_bSectionsChanged) return true;
  return WriteSections();
}
