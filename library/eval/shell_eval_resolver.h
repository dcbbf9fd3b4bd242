#pragma once

#include "library/eval/eval_resolver.h"

// The resolver of a real shell: operands are its TABLE items, numeric
// temporaries and output ports; changed arguments go back into its TABLE
// items. Lives on the shell's thread for one evaluation.
class CShellEvalResolver : public CEvalResolver {
 public:
  explicit CShellEvalResolver(CShell& shell) : m_shell(shell) {}

  // An item that holds nothing to read, whose name the evaluator then reads
  // as a function's, is logged once for each item (as a port that feeds an
  // input is).
  bool LoadOperand(std::wstring_view name, CNumMatrix& value, SItemNode** tableNode) override;
  // Logs, once for each item, that an output port of that name feeds an
  // input and so is no operand.
  void TellUnknownName(std::wstring_view name) override;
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
  // The output port of that name that feeds no input, read whole.
  bool LoadPort(std::wstring_view name, CNumMatrix& value);
  // False, after the log line where the item's name reads as a function's.
  bool RefuseUnread(SItemNode* node, std::wstring_view name);

  CShell& m_shell;
};
