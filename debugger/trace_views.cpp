/*
 * Turns the live state of a shell into plain rows of text and writes such rows into a table. The
 * row builders copy what they need into strings and, except for the stack and the source editor,
 * sort the result by fixed columns. Lists of the environment and of variables are walked under
 * their owner's lock, while sorting needs only the copies. FillTraceTable is the last step: it
 * replaces a table's contents with finished rows under the table's own lock.
 */
#include "debugger/trace_views.h"

#include <algorithm>
#include <cwchar>

#include "audio/files/sound_file.h"
#include "audio/files/sound_file_formats.h"
#include "audio/formats/sample_format.h"
#include "items/table/shell_table.h"
#include "items/table/text_collation.h"
#include "library/interpreter/frame.h"
#include "platform/sync/critical_section.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/variable_table.h"
#include "shell/items/lock_owner.h"
#include "shell/language/macro_code.h"
#include "shell/values/number_text.h"

namespace {

constexpr const wchar_t* kTitles[kTraceViewCount] = {
    L"Local Macro Variables", L"Member Variables", L"Shell Variables",  L"Global Variables",
    L"Shell Items",           L"Loaded Source Codes", L"Break Points", L"Loaded Soundfiles",
};

// Whole numbers compare as numbers (line 10 after line 9), other texts in
// the table's collation.
bool ParseWhole(const std::wstring& text, long long& value) {
  // wcstoll would leave pEnd at the terminator of an empty text and let it pass as 0, so that case
  // is refused first.
  if (text.empty()) return false;
  wchar_t* pEnd = nullptr;
  value = std::wcstoll(text.c_str(), &pEnd, 10);
  // The whole text has to be used up: "44100" is a number, "12a" stops at the a and stays text.
  return pEnd && *pEnd == 0;
}

// Numbers decide only when both cells are whole: "9" comes before "10", but "9" against "x" goes
// to the collation.
int CompareCells(const std::wstring& a, const std::wstring& b) {
  long long x = 0, y = 0;
  if (ParseWhole(a, x) && ParseWhole(b, y)) return x < y ? -1 : x > y ? 1 : 0;
  return CollateText(a, b, false);
}

// Sorts ascending by the columns given, in their order; stable.
void SortRows(TraceRows& rows, std::initializer_list<size_t> columns) {
  // A later column counts only when the earlier ones tie. Every row must have the columns named,
  // as the index is not checked.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    for (size_t column : columns) {
      int nOrder = CompareCells(a[column], b[column]);
      if (nOrder != 0) return nOrder < 0;
    }
    return false;
  });
}

const wchar_t* AccessText(const CSoundFile& file) {
  if (!file.IsOpen()) return L"closed";
  switch (file.GetAccessMode()) {
    case CSoundFile::kReadOnly: return L"read";
    case CSoundFile::kReadWrite: return L"write";
    default: return L"unknown";
  }
}

const wchar_t* FileTypeText(const CSoundFile& file) {
  if (!file.IsOpen()) return L"N/A";
  const SSoundFileFormat* pFormat = FindSoundFileFormat(file.GetFileType());
  return pFormat ? pFormat->m_pszDisplayName : L"unknown";
}

const wchar_t* SampleFormatText(const CSoundFile& file) {
  if (!file.IsOpen()) return L"N/A";
  switch (file.GetSampleFormat()) {
    case kPcm8: return L"8 bit PCM";
    case kPcm16: return L"16 bit PCM";
    case kPcm24: return L"24 bit PCM";
    case kPcm32: return L"32 bit PCM";
    case kFloat: return L"32 bit IEEE";
    default: return L"unknown";
  }
}

// The rows of a section list; without a kind, each section tells its own.
void AppendSections(SortedNamedList& list, const wchar_t* pszKind, TraceRows& rows) {
  for (SNamedNode* pNode = list.GetHead(); pNode; pNode = pNode->m_pNext) {
    // The caller holds the environment's lock during the walk. A node without a section still gets
    // a row, with an empty path, and reads "Macro" when no kind was passed.
    const auto* pSection = static_cast<const CSourceCode*>(pNode->m_pValue);
    const SourceFile* pFile = pSection ? pSection->GetSourceFile() : nullptr;
    const wchar_t* pszRowKind = pszKind;
    if (!pszRowKind) {
      const auto* pMacro = dynamic_cast<const CMacroCode*>(pSection);
      pszRowKind = pMacro && pMacro->GetKind() == CMacroCode::kClass ? L"Class" : L"Macro";
    }
    rows.push_back({std::wstring(pNode->GetKey()), pszRowKind, pFile ? pFile->m_strName : std::wstring()});
  }
}

}  // namespace

const wchar_t* TraceViewTitle(int nView) {
  return nView >= 0 && nView < kTraceViewCount ? kTitles[nView] : nullptr;
}

std::wstring TraceViewCaption(int nView, size_t nRows) {
  const wchar_t* pszTitle = TraceViewTitle(nView);
  return std::wstring(pszTitle ? pszTitle : L"") + L" (" + std::to_wstring(nRows) + L")";
}

// Copies the names under the lock and lets it go before Get looks each one up, so a value is the
// one Get returns at that later moment.
TraceRows VariableRows(VariableTable& variables, std::wstring_view prefix) {
  std::vector<std::wstring> names;
  {
    platform::CriticalSectionLock lock(variables.GetLock());
    for (SNamedNode* pNode = variables.GetHead(); pNode; pNode = pNode->m_pNext) names.emplace_back(pNode->GetKey());
  }
  TraceRows rows;
  for (const std::wstring& name : names) rows.push_back({std::wstring(prefix) + name, variables.Get(name)});
  SortRows(rows, {0});
  return rows;
}

std::wstring WatchBitsText(uint32_t nBits) {
  std::wstring text = L"SMDE";
  // Bit i keeps letter i: 5 has bits 0 and 2 set and gives "S-D-". Higher bits are ignored.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(nBits & (1u << i))) text[i] = L'-';
  return text;
}

const wchar_t* ItemTypeWord(int nType) {
  static constexpr const wchar_t* kWords[] = {L"Table",   L"File",    L"Menu",     L"Value",   L"SPU", L"Display",
                                              L"Graph",   L"Wave",    L"Instance", L"DDEConv", L"IP"};
  // The word's index is the code minus kTable, so kWords has to follow the order of the type codes
  // without gaps.
  return nType >= CShell::kTable && nType <= CShell::kIp ? kWords[nType - CShell::kTable] : L"";
}

TraceRows ItemRows(CShell& shell, std::span<const std::wstring> hidden,
                   const std::function<uint32_t(std::wstring_view)>& watchBits) {
  TraceRows rows;
  for (SItemNode* pNode = shell.GetItemTable().GetHead(); pNode; pNode = pNode->m_pNext) {
    const int nType = static_cast<int>(pNode->m_nFlags & CShell::kTypeMask);
    const std::wstring name(pNode->GetKey());
    if (nType == CShell::kNumericTemp || std::find(hidden.begin(), hidden.end(), name) != hidden.end()) continue;
    std::wstring description;
    if (pNode->m_pValue) pNode->m_pValue->AppendAttribute(shell, {}, description);
    // An empty callback means no watch bits; calling it would throw. An item without a value keeps
    // an empty description.
    rows.push_back({name, WatchBitsText(watchBits ? watchBits(name) : 0), ItemTypeWord(nType), description});
  }
  SortRows(rows, {0, 2});
  return rows;
}

TraceRows SourceRows(CShellEnv& env) {
  TraceRows rows;
  {
    // One lock spans both lists, so macros and SPUs are from the same moment.
    platform::CriticalSectionLock lock(env.GetLock());
    AppendSections(env.GetMacroSources(), nullptr, rows);
    AppendSections(env.GetSpuSources(), L"SPU", rows);
  }
  SortRows(rows, {0, 1});
  return rows;
}

TraceRows BreakpointRows(std::span<const STraceBreakpoint> breakpoints) {
  TraceRows rows;
  for (const STraceBreakpoint& point : breakpoints)
    rows.push_back({std::to_wstring(point.m_nLine + 1), point.m_bEnabled ? L"ON" : L"off", point.m_strFile});
  SortRows(rows, {0, 2});
  return rows;
}

TraceRows SoundfileRows(CShellEnv& env) {
  TraceRows rows;
  {
    platform::CriticalSectionLock lock(env.GetLock());
    NamedList* pList = env.GetList(CShellEnv::kSoundfileList);
    for (SNamedNode* pNode = pList ? pList->GetHead() : nullptr; pNode; pNode = pNode->m_pNext) {
      auto* pFile = static_cast<CSoundFile*>(pNode->m_pValue);
      if (!pFile) continue;
      // The file's lock is taken inside the environment's and held for one row, so its rate,
      // channels and format belong together. Code that needs both locks must keep this order.
      std::lock_guard fileLock(*pFile);
      rows.push_back({FormatNumber(pFile->GetSamplingRate()), std::to_wstring(pFile->GetChannels()),
                      AccessText(*pFile), FileTypeText(*pFile), SampleFormatText(*pFile),
                      std::wstring(pNode->GetKey())});
    }
  }
  SortRows(rows, {0});
  return rows;
}

TraceRows StackRows(CShellEnv& env, const CFrame* pTop) {
  TraceRows rows;
  platform::CriticalSectionLock lock(env.GetLock());
  // Follows the callers until there is none; a null top gives no rows. The call order is the
  // result, so nothing is sorted.
  for (const CFrame* pFrame = pTop; pFrame; pFrame = pFrame->GetCaller())
    rows.push_back({env.GetMacroName(pFrame->GetSection()) + L" (" + std::to_wstring(pFrame->GetLine() + 1) + L")"});
  return rows;
}

std::vector<STraceLabel> SectionLabels(const CMacroCode& section) {
  constexpr const wchar_t* kPrefixes[] = {L"", L"public_", L"protected_", L"private_"};
  std::vector<STraceLabel> labels;
  // The clamp keeps any access value inside the four prefixes: -1 gets none, 7 gets "private_".
  for (const CMacroCode::SLabel& label : section.GetLabels())
    labels.push_back({kPrefixes[std::clamp(label.m_nAccess, 0, 3)] + label.m_strName, label.m_nLine});
  std::stable_sort(labels.begin(), labels.end(), [](const STraceLabel& a, const STraceLabel& b) {
    return CollateText(a.m_strText, b.m_strText, false) < 0;
  });
  return labels;
}

std::wstring ExpandSourceTabs(std::wstring_view line) {
  std::wstring text;
  bool bQuoted = false;
  for (wchar_t c : line) {
    // An apostrophe flips the state before the tab test, so an unclosed quote keeps its tabs to
    // the end of the line.
    if (c == L'\'') bQuoted = !bQuoted;
    if (c == L'\t' && !bQuoted) {
      // At least one blank is added: after "ab" the tab gives two, after "abcd" four. The width is
      // counted on the expanded text, not on the source.
      do text += L' ';
      while (text.size() % 4 != 0);
    } else {
      text += c;
    }
  }
  return text;
}

SSourceEditorRows SourceEditorRows(const NamedList& lines, const CLineFlags& lineFlags) {
  SSourceEditorRows editor;
  int64_t nLine = 0;
  for (const SNamedNode* pNode = lines.GetHead(); pNode; pNode = pNode->m_pNext, ++nLine) {
    editor.m_rows.push_back({ExpandSourceTabs(pNode->GetKey())});
    editor.m_tagged.push_back((lineFlags.Get(nLine) & 0x20000) != 0);
  }
  return editor;
}

void FillTraceTable(LockOwner owner, CShellTable& table, const TraceRows& rows, const std::vector<bool>* pTagged) {
  // What Lock returns has to go back to Unlock, which is also reached when the rows cannot be
  // appended; the table then stays empty.
  const bool bAlreadyOwner = table.Lock(owner, false);
  table.ModifyAllRows(-1);
  int32_t nFirst = 0;
  if (!rows.empty() && table.AppendRows(nFirst, static_cast<int32_t>(rows.size()))) {
    int nCode = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      const int32_t nRow = nFirst + static_cast<int32_t>(r);
      // The trace tables' fields are the texts the debugger defined.
      for (size_t c = 0; c < rows[r].size(); ++c)
        (void)table.SetCellText(nRow, static_cast<int32_t>(c), rows[r][c], &nCode);
      // pTagged may be shorter than the rows; those past its end stay untagged.
      if (pTagged && r < pTagged->size() && (*pTagged)[r]) table.SetRowTag(nRow, 1, &nCode);
    }
  }
  table.Unlock(bAlreadyOwner);
}
