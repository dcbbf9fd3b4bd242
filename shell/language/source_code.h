#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "shell/core/named_list.h"
#include "shell/core/shell_log.h"
#include "shell/language/command_words.h"
#include "shell/language/line_flags.h"

class CSourceCode;

// One loaded source: a file (its path) or a table ("*"). Its sections list
// does not own them; the registries do.
struct SourceFile {
  explicit SourceFile(std::wstring name) : m_strName(std::move(name)) {}
  std::wstring m_strName;
  NamedList m_sections{false};       // values: CSourceCode*
  std::unique_ptr<NamedList> m_pLines;  // the source lines of a preprocessed load
  CLineFlags m_lineFlags;               // one per source line: a breakpoint's state bits
};

// Base of every section object (MACRO, CLASS, SPU). A section with a
// non-zero use count is active: it is neither replaced nor unloaded.
class CSourceCode {
 public:
  CSourceCode() = default;
  virtual ~CSourceCode();
  CSourceCode(const CSourceCode&) = delete;
  CSourceCode& operator=(const CSourceCode&) = delete;

  // Compiles the section: header holds the header's words in marker form
  // (type, name, more); pHeader is the header's node of the code-line list,
  // the body being the nodes after it up to the next header. Errors are
  // appended to the log's pending line.
  virtual bool Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList& constants,
                       CShellLog& log) = 0;
  virtual std::wstring GetTypeName() const { return L"'type'"; }

  // Positive: add one; negative: subtract one unless 0; returns the count.
  uint32_t ChangeUseCount(int nDelta);
  uint32_t GetUseCount() const { return m_nUseCount.load(); }

  // Moves the section from its old record's list to the new one's.
  void SetSourceFile(SourceFile* pFile);
  SourceFile* GetSourceFile() const { return m_pSourceFile; }

  int32_t GetLinePosition() const { return m_nLinePosition; }

 protected:
  int32_t m_nLinePosition = -1;

 private:
  SourceFile* m_pSourceFile = nullptr;
  std::atomic<uint32_t> m_nUseCount{0};
};

// The process-wide loader warnings flag: while set, compiler warnings are
// logged and compilation goes on; while clear, a warning fails its section.
void SetLoaderWarnings(bool bSet);
bool LoaderWarningsAllowed();
