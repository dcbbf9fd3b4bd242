#pragma once

#include "library/eval/eval_resolver.h"

// The resolver of a real shell: operands are its TABLE items, numeric
// temporaries and output ports; changed arguments go back into its TABLE
// items. Lives on the shell's thread for one evaluation.
class CShellEvalResolver : public CEvalResolver {
 public:
  explicit CShellEvalResolver(CShell& shell) : m_shell(shell) {}

  bool LoadOperand(std::wstring_view name, CNumMatrix& value, SItemNode** tableNode) override;
  int32_t WriteBackTable(SItemNode* tableNode, const CNumMatrix& value) override;
  const CShell* GetShell() const override { return &m_shell; }
  // Goes to the shell's debugger trace, where one is attached.
  void ReportInternalError(const std::wstring& text) override;

 private:
  CShell& m_shell;
};
