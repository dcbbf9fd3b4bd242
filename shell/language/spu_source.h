#pragma once

#include "shell/language/source_code.h"

// An SPU section before the signal-processing subsystem supplies the section
// object that compiles the circuit (CSourceRegistry::SetSpuFactory): the
// registry keeps its place in the source and nothing more.
class CSpuSource : public CSourceCode {
 public:
  bool Compile(std::span<const CommandWord> header, const SNamedNode* pHeader, NamedList& constants,
               CShellLog& log) override;
  std::wstring GetTypeName() const override { return L"SPU"; }
};
