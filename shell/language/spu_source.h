#pragma once

#include <string>
#include <vector>

#include "shell/language/source_code.h"

// An SPU section as text: its header words and body lines with their line
// numbers. The signal-processing subsystem supplies the section object that
// compiles the circuit (CSourceRegistry::SetSpuFactory); until then the
// registry keeps this.
class CSpuSource : public CSourceCode {
 public:
  bool Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList& constants,
               CShellLog& log) override;
  std::wstring GetTypeName() const override { return L"SPU"; }

  const std::vector<CommandWord>& GetHeader() const { return m_header; }
  const std::vector<std::pair<int32_t, std::wstring>>& GetLines() const { return m_lines; }

 private:
  std::vector<CommandWord> m_header;
  std::vector<std::pair<int32_t, std::wstring>> m_lines;
};
