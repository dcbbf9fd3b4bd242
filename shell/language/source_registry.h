#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/sorted_named_list.h"
#include "shell/core/shell_log.h"
#include "shell/language/macro_code.h"
#include "shell/language/source_code.h"

// Called with each source just loaded, under the loader's lock (the
// environment's): the debugger places the process's breakpoints on its
// lines. Set once at start-up; none by default.
using SourceLoadedHook = void (*)(SourceFile& file);
void SetSourceLoadedHook(SourceLoadedHook hook);

// Called with each section header a load passes by (a section of another
// type, or text behind its ']'), also when the load logs nothing: the
// source, the header's line from 1 and the loader's line for it. Under the
// loader's lock; set once at start-up, none by default.
using SectionSkippedHook = void (*)(const SourceFile& file, int32_t nLine, std::wstring_view text);
void SetSectionSkippedHook(SectionSkippedHook hook);

// The loaded macro sources: the "Shell Macros" registry (MACRO and CLASS
// sections), the "Signal Processing Units" registry (SPU sections), both
// keyed by section name and owning their sections, and one record per
// loaded source. No lock: the environment keeps other threads off while it
// calls in. Every log channel may be none (nothing is then shown).
class CSourceRegistry {
 public:
  using SpuFactory = std::function<CSourceCode*()>;

  CSourceRegistry();
  ~CSourceRegistry();
  CSourceRegistry(const CSourceRegistry&) = delete;
  CSourceRegistry& operator=(const CSourceRegistry&) = delete;

  // Loads a source file (text, or a prepared library). A file loaded
  // before is unloaded first; when one of its sections is in use nothing
  // changes and the result is false. Sections are linked only when at
  // least one compiled and none failed.
  bool LoadSourceFile(const std::wstring& path, NamedList& constants, CShellLog* pLog);
  // The same for the first-column texts of a table's rows (source "*").
  bool LoadSourceTable(const std::vector<std::wstring>& rows, NamedList& constants, CShellLog* pLog);
  // One source by name (none: every source). With bRetry, sections not in
  // use are removed in trials. Named: true when it is gone; all: true when
  // no source is left.
  bool UnloadSource(const std::wstring* pName, bool bRetry, CShellLog* pLog);
  // Preprocesses the source and appends its code lines to a prepared
  // library, creating it when missing.
  static bool AddSourceToLibrary(const std::wstring& source, const std::wstring& library, NamedList& constants,
                                 CShellLog* pLog);

  CMacroCode* FindMacro(std::wstring_view name) const;
  CSourceCode* FindSpu(std::wstring_view name) const;
  std::wstring GetMacroName(const CSourceCode* pCode) const;
  std::wstring GetSpuName(const CSourceCode* pCode) const;
  SortedNamedList& GetMacros() { return m_macros; }
  SortedNamedList& GetSpus() { return m_spus; }
  SourceFile* FindSourceFile(std::wstring_view name);
  // Every loaded source, in load order.
  std::vector<SourceFile*> GetSourceFiles() const;

  // Makes the section object for [SPU name] headers (default CSpuSource).
  void SetSpuFactory(SpuFactory factory) { m_spuFactory = std::move(factory); }

 private:
  struct SPending;
  bool LoadText(const std::wstring& name, std::optional<std::wstring> text, NamedList& constants, CShellLog& log);
  bool LoadSections(SourceFile& file, NamedList& codeLines, NamedList& constants, CShellLog& log);
  // Compiles one section into pending; false for an error (a skipped
  // header is no error).
  bool LoadSection(const SourceFile& file, const SNamedNode* pHeader, int nHeader, std::vector<SPending>& pending,
                   NamedList& constants, CShellLog& log);
  bool UnloadSourceFile(SourceFile* pFile, CShellLog& log);
  bool UnloadSourceFileRetry(SourceFile* pFile, CShellLog& log);
  int RemoveIdleSections(SourceFile* pFile);
  void DeleteRecord(SourceFile* pFile);

  SortedNamedList m_macros;
  SortedNamedList m_spus;
  NamedList m_files{true};  // values: SourceFile*, owned
  SpuFactory m_spuFactory;
};
