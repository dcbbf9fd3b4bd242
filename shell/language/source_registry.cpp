/*
 * Loads macro sources in two stages and keeps the linked sections. Prepare turns text into a
 * source record and preprocessed code lines without touching a registry, so it can run without the
 * environment's lock. LoadPrepared then unloads the older source of that name if the new one is a
 * file, compiles section after section into a pending list, and links the list only if it is not
 * empty and no section failed. A linked section points to its source's record, which m_files owns,
 * so the record must outlive its sections. The two hooks are process-wide and serve every
 * registry.
 */
#include "shell/language/source_registry.h"

#include <atomic>
#include <optional>

#include "shell/core/key_compare.h"
#include "shell/language/macro_markers.h"
#include "shell/language/preprocessor.h"
#include "shell/language/source_lines.h"
#include "shell/language/source_log.h"
#include "shell/language/source_path.h"
#include "shell/language/spu_source.h"

namespace {

// Atomic: test programs set it while other tests' shells may load.
std::atomic<SourceLoadedHook> g_sourceLoadedHook{nullptr};
std::atomic<SectionSkippedHook> g_sectionSkippedHook{nullptr};

std::wstring UpperCase(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = wchar_t(c - 32);
  return text;
}

// Clears the loader warnings flag whatever way a load ends.
struct SLoaderWarningsScope {
  ~SLoaderWarningsScope() { SetLoaderWarnings(false); }
};

}  // namespace

// A compiled section waiting for the whole load to succeed.
struct CSourceRegistry::SPending {
  std::wstring m_strName;
  std::unique_ptr<CSourceCode> m_pCode;
  bool m_bMacro;
};

CSourceRegistry::CSourceRegistry() : m_spuFactory([] { return new CSpuSource; }) {}

// Sections are deleted before the records, because each linked section was given a pointer to its
// record.
CSourceRegistry::~CSourceRegistry() {
  // Derived classes go before their parents: delete from the newest.
  for (SortedNamedList* pList : {&m_macros, &m_spus}) {
    while (SNamedNode* pNode = pList->GetTail()) delete static_cast<CSourceCode*>(pList->Remove(pNode));
  }
  while (SNamedNode* pNode = m_files.GetHead()) delete static_cast<SourceFile*>(m_files.Remove(pNode));
}

CMacroCode* CSourceRegistry::FindMacro(std::wstring_view name) const {
  const SNamedNode* pNode = name.empty() ? nullptr : m_macros.FindKey(name);
  return pNode ? static_cast<CMacroCode*>(pNode->m_pValue) : nullptr;
}

CSourceCode* CSourceRegistry::FindSpu(std::wstring_view name) const {
  const SNamedNode* pNode = name.empty() ? nullptr : m_spus.FindKey(name);
  return pNode ? static_cast<CSourceCode*>(pNode->m_pValue) : nullptr;
}

std::wstring CSourceRegistry::GetMacroName(const CSourceCode* pCode) const {
  const SNamedNode* pNode = pCode ? m_macros.FindByValue(pCode) : nullptr;
  return pNode ? std::wstring(pNode->GetKey()) : std::wstring();
}

std::wstring CSourceRegistry::GetSpuName(const CSourceCode* pCode) const {
  const SNamedNode* pNode = pCode ? m_spus.FindByValue(pCode) : nullptr;
  return pNode ? std::wstring(pNode->GetKey()) : std::wstring();
}

SourceFile* CSourceRegistry::FindSourceFile(std::wstring_view name) {
  SNamedNode* pNode = name.empty() ? nullptr : m_files.Find(name);
  return pNode ? static_cast<SourceFile*>(pNode->m_pValue) : nullptr;
}

void SetSourceLoadedHook(SourceLoadedHook hook) { g_sourceLoadedHook = hook; }

void SetSectionSkippedHook(SectionSkippedHook hook) { g_sectionSkippedHook = hook; }

std::vector<SourceFile*> CSourceRegistry::GetSourceFiles() const {
  std::vector<SourceFile*> files;
  for (const SNamedNode* pNode = m_files.GetHead(); pNode; pNode = pNode->m_pNext)
    files.push_back(static_cast<SourceFile*>(pNode->m_pValue));
  return files;
}

CSourceRegistry::SPrepared CSourceRegistry::PrepareSourceFile(const std::wstring& path, NamedList& constants,
                                                               CShellLog* pLog) {
  CShellLog privateLog;
  CShellLog& log = pLog ? *pLog : privateLog;
  SPrepared prepared = Prepare(path, ReadSourceFile(path, log), constants, log);
  // Set even when reading failed, so LoadPrepared still unloads the older source of that name.
  prepared.m_bReplaces = true;
  return prepared;
}

CSourceRegistry::SPrepared CSourceRegistry::PrepareSourceTable(const std::vector<std::wstring>& rows,
                                                                NamedList& constants, CShellLog* pLog) {
  CShellLog privateLog;
  CShellLog& log = pLog ? *pLog : privateLog;
  // m_bReplaces stays false, so a second table load adds another "*" record beside the first.
  return Prepare(L"*", ReadSourceTable(log, rows), constants, log);
}

CSourceRegistry::SPrepared CSourceRegistry::Prepare(const std::wstring& name, std::optional<std::wstring> text,
                                                     NamedList& constants, CShellLog& log) {
  SPrepared prepared;
  prepared.m_strName = name;
  if (!text) return prepared;
  auto pFile = std::make_unique<SourceFile>(name);
  auto pCodeLines = std::make_unique<NamedList>(true);
  // Goes into the caller's list and stays there after the load; Find keeps it from being added
  // twice.
  if (!constants.Find(L"ZEQRELEASE")) constants.Add(L"ZEQRELEASE", nullptr, 0);
  if (text->starts_with(kLibraryMarker)) {
    prepared.m_bLibrary = true;
    LoadPreparedLines(std::wstring_view(*text).substr(kLibraryMarker.size()), log, *pCodeLines);
  } else {
    std::unique_ptr<NamedList> pLines = SplitSourceLines(*text);
    NamedList includes(true);
    const std::optional<std::wstring> directory = IncludeDirectoryOf(name);
    if (!pLines || !Preprocess(*pLines, *pCodeLines, constants, includes, 0, directory ? &*directory : nullptr, log))
      return prepared;
    // One flag word per raw source line, counted before the list is moved away. A library gets
    // neither lines nor flags.
    pFile->m_lineFlags.Reset(static_cast<size_t>(pLines->GetCount()));
    pFile->m_pLines = std::move(pLines);
  }
  prepared.m_pFile = std::move(pFile);
  prepared.m_pCodeLines = std::move(pCodeLines);
  return prepared;
}

bool CSourceRegistry::LoadPrepared(SPrepared prepared, NamedList& constants, CShellLog* pLog) {
  CShellLog privateLog;
  CShellLog& log = pLog ? *pLog : privateLog;
  // Runs before the check for a file, and a refused unload ends the load with the old source still
  // in place.
  if (SourceFile* pOld = prepared.m_bReplaces ? FindSourceFile(prepared.m_strName) : nullptr;
      pOld && !UnloadSourceFile(pOld, log))
    return false;
  if (!prepared.m_pFile) return false;
  SLoaderWarningsScope warningsScope;
  // Loader warnings are let through for a prepared library, and for other sources only when the
  // constant IgnoreLoaderWarnings is there. The scope above takes the flag back on each way out.
  SetLoaderWarnings(prepared.m_bLibrary || constants.Find(L"IgnoreLoaderWarnings") != nullptr);
  if (!LoadSections(*prepared.m_pFile, *prepared.m_pCodeLines, constants, log)) return false;
  // The sections already point to this record, so it is handed over at the same address, not
  // copied. After a failed load nothing was linked, and the unique_ptr deletes it.
  SourceFile* pRecord = prepared.m_pFile.release();
  m_files.Add(prepared.m_strName.c_str(), pRecord, 0);
  if (SourceLoadedHook hook = g_sourceLoadedHook.load()) hook(*pRecord);
  return true;
}

bool CSourceRegistry::LoadSections(SourceFile& file, NamedList& codeLines, NamedList& constants, CShellLog& log) {
  std::vector<SPending> pending;
  int nHeaders = 0;
  bool bError = false;
  for (const SNamedNode* pNode = codeLines.GetHead(); pNode; pNode = pNode->m_pNext) {
    if (!pNode->GetKey().starts_with(L'[')) continue;
    // An error does not end the loop: the remaining headers are still tried, so one load logs the
    // trouble of all sections.
    if (!LoadSection(file, pNode, ++nHeaders, pending, constants, log)) bError = true;
  }
  const int nLoaded = static_cast<int>(pending.size());
  PostLogLine(log, std::to_wstring(nLoaded) + L" sections of " + std::to_wstring(nHeaders) + L" loaded");
  // One compiled section out of seven is not enough when another failed. Headers passed by are no
  // errors, but a load that finds nothing else fails too.
  if (nLoaded == 0 || bError) {
    // Nothing was linked, so older sections stay as they were.
    if (nLoaded > 0) {
      PostLogLine(log, L"Unload sourcefile " + file.m_strName + L". Trial #1");
      while (!pending.empty()) pending.pop_back();
      PostLogLine(log, L"  " + std::to_wstring(nLoaded) + L" code objects removed - finished");
    }
    return false;
  }
  for (SPending& section : pending) {
    SortedNamedList& registry = section.m_bMacro ? m_macros : m_spus;
    CSourceCode* pCode = section.m_pCode.release();
    if (SNamedNode* pNode = registry.FindKey(section.m_strName)) {
      delete static_cast<CSourceCode*>(pNode->m_pValue);
      // The node keeps its old key: when "M" replaces "m", the section is still listed as "m".
      // LoadSection has checked that the old section is not in use.
      pNode->m_pValue = pCode;
    } else {
      registry.Add(section.m_strName.c_str(), pCode, 0);
    }
    pCode->SetSourceFile(&file);
  }
  return true;
}

bool CSourceRegistry::LoadSection(const SourceFile& file, const SNamedNode* pHeader, int nHeader,
                                  std::vector<SPending>& pending, NamedList& constants, CShellLog& log) {
  // The log line is built up piece by piece and posted by postAtEnd on whichever return is taken,
  // so the branches only append to it.
  log.m_strText = L"-- section #" + std::to_wstring(nHeader) + L" - ";
  struct SPostAtEnd {
    CShellLog& m_log;
    ~SPostAtEnd() {
      (void)m_log.Post();  // without the master window there is no log to tell
      m_log.m_strText.clear();
    }
  } postAtEnd{log};
  // A header passed by is no error, but a misspelt one drops its section:
  // the hook hears of it even when nobody reads the log.
  auto skip = [&](std::wstring_view why) {
    log.m_strText += why;
    // Flags number a text source's lines from 0: a header on the third line has 2 and is reported
    // as 3.
    if (SectionSkippedHook hook = g_sectionSkippedHook.load())
      hook(file, static_cast<int32_t>(pHeader->m_nFlags) + 1, log.m_strText);
    return true;
  };

  std::wstring_view line = pHeader->GetKey();
  size_t nClose = std::wstring_view::npos;
  // A backquote hides the character after it: in "[MACRO a`]b]" the bracket at 9 is passed over
  // and the one at 11 closes the header.
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == L'`') {
      ++i;
    } else if (line[i] == L']') {
      nClose = i;
      break;
    }
  }
  if (nClose == std::wstring_view::npos) {
    log.m_strText += L"missing ']'";
    return false;
  }
  if (nClose + 1 < line.size()) return skip(L"unexpected text or end-of-section behind header - skipped");
  std::wstring inner(line.substr(1, nClose - 1));
  EncodeSpecialChars(inner);
  std::vector<CommandWord> words;
  SplitCommandWords(inner, words);
  if (words.size() < 2 || words[1].m_strText.empty())
    return skip(L"header does not contain type and/or name - skipped");
  const std::wstring& type = words[0].m_strText;
  const std::wstring& name = words[1].m_strText;
  // The newest section of that name: pending in this load, else registered.
  auto findExisting = [&](bool bMacro) -> CSourceCode* {
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
      if (it->m_bMacro == bMacro && EqualNoCase(it->m_strName, name)) return it->m_pCode.get();
    return bMacro ? static_cast<CSourceCode*>(FindMacro(name)) : FindSpu(name);
  };

  std::unique_ptr<CSourceCode> pCode;
  bool bMacro = true;
  // How many words Compile gets; a CLASS with a parent passes just the first two, as the parent is
  // already resolved here.
  size_t nHeaderWords = words.size();
  if (EqualNoCase(type, L"MACRO")) {
    pCode = std::make_unique<CMacroCode>(CMacroCode::kMacro, nullptr);
  } else if (EqualNoCase(type, L"CLASS")) {
    CMacroCode* pParent = nullptr;
    if (words.size() >= 3) {
      const std::wstring& parentName = words[2].m_strText;
      // The parent may come from this same load, where it is not registered yet; the newest
      // pending one wins over a registered one.
      for (auto it = pending.rbegin(); it != pending.rend() && !pParent; ++it)
        if (it->m_bMacro && EqualNoCase(it->m_strName, parentName)) pParent = static_cast<CMacroCode*>(it->m_pCode.get());
      if (!pParent) pParent = FindMacro(parentName);
      if (!pParent || pParent->GetKind() != CMacroCode::kClass) {
        log.m_strText += L"invalid parent class " + UpperCase(parentName);
        return false;
      }
      nHeaderWords = 2;
    }
    pCode = std::make_unique<CMacroCode>(CMacroCode::kClass, pParent);
  } else if (EqualNoCase(type, L"SPU")) {
    pCode.reset(m_spuFactory());
    bMacro = false;
  } else {
    return skip(L"skipping non-source section of type " + UpperCase(type));
  }

  CSourceCode* pExisting = findExisting(bMacro);
  // A parent's use count includes its subclasses, so a class that others derive from cannot be
  // replaced under them.
  if (pExisting && pExisting->GetUseCount() != 0) {
    log.m_strText += L"cannot replace active " + pExisting->GetTypeName() + L" " + name;
    return false;
  }
  log.m_strText += type + L" " + name + L" - ";
  if (!pCode->Compile(std::span<const CommandWord>(words.data(), nHeaderWords), pHeader, constants, log)) return false;
  log.m_strText += L"loaded - ";
  log.m_strText += pExisting ? L"linked (replace)" : L"linked (add)";
  // A section replaced within this load is dropped at once.
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->m_pCode.get() == pExisting) {
      pending.erase(it);
      break;
    }
  }
  pending.push_back({name, std::move(pCode), bMacro});
  return true;
}
