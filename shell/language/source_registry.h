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

  // A source read and preprocessed, its !include files too, ready to load:
  // made without the registry, so that files are read (and a switch to
  // UTF-8 left on them finished, whose lines may wait for the log) while
  // the environment's lock is not held. No file or lines where it could not
  // be read or preprocessed (the log tells why).
  struct SPrepared {
    std::wstring m_strName;
    bool m_bReplaces = false;  // a file: unloads the source of its name first
    bool m_bLibrary = false;
    std::unique_ptr<SourceFile> m_pFile;
    std::unique_ptr<NamedList> m_pCodeLines;
  };
  static SPrepared PrepareSourceFile(const std::wstring& path, NamedList& constants, CShellLog* pLog);
  // The first-column texts of a table's rows (source "*").
  static SPrepared PrepareSourceTable(const std::vector<std::wstring>& rows, NamedList& constants, CShellLog* pLog);
  // Loads a prepared source (text, or a prepared library). A file loaded
  // before is unloaded first; when one of its sections is in use nothing
  // changes and the result is false. Sections are linked only when at
  // least one compiled and none failed.
  bool LoadPrepared(SPrepared prepared, NamedList& constants, CShellLog* pLog);
  bool LoadSourceFile(const std::wstring& path, NamedList& constants, CShellLog* pLog) {
    return LoadPrepared(PrepareSourceFile(path, constants, pLog), constants, pLog);
  }
  bool LoadSourceTable(const std::vector<std::wstring>& rows, NamedList& constants, CShellLog* pLog) {
    return LoadPrepared(PrepareSourceTable(rows, constants, pLog), constants, pLog);
  }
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
  static SPrepared Prepare(const std::wstring& name, std::optional<std::wstring> text, NamedList& constants,
                           CShellLog& log);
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
