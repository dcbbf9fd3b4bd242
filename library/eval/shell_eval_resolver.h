#pragma once

#include "library/eval/eval_resolver.h"

// The resolver of a real shell: operands are its TABLE items, numeric
// temporaries and output ports; changed arguments go back into its TABLE
// items. Lives on the shell's thread for one evaluation.
class CShellEvalResolver : public CEvalResolver {
 public:
  explicit CShellEvalResolver(CShell& shell) : m_shell(shell) {}

  bool LoadOperand(std::wstring_view name, CNumMatrix& value, SItemNode** tableNode) override;
  // Logs, once for each item, that an output port of that name feeds an
  // input and so is no operand.
  void TellUnknownName(std::wstring_view name) override;
  // Logs, once for each item, that an item EVAL could not read was read as
  // the function of its name.
  void TellNameReadAsFunction(SItemNode* node, std::wstring_view name, std::wstring_view function) override;
  int32_t WriteBackTable(SItemNode* tableNode, const CNumMatrix& value) override;
  // The environment's log channel.
  void WriteLog(const std::wstring& text) override;
  // The global TEMPDIR.
  std::wstring TempFolder() const override;
  // The program's end signal, or the shell's own stop: during one long
  // statement the shell's stop turns true only when a message is taken.
  bool IsStopping() const override;
  const CShell* GetShell() const override { return &m_shell; }
  // Goes to the shell's debugger trace, where one is attached.
  void ReportInternalError(const std::wstring& text) override;

 private:
  CShell& m_shell;
};
