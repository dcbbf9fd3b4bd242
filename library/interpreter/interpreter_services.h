#pragma once

#include "shell/core/shell_services.h"

// What the frames, the statement executor and the item kinds of this build
// give every shell: the environment hands this one object to each of them.
// Making it registers the item kinds.
class CInterpreterServices : public CShellServices {
 public:
  CInterpreterServices();

  bool HasFrame(CShell& shell) override;
  bool RunNextStatement(CShell& shell) override;
  bool PopFrame(CShell& shell) override;
  void RunCommandLine(CShell& shell, const std::wstring& text) override;
  VariableTable* GetLocalVariables(CShell& shell) override;
  VariableTable* GetInstanceVariables(CShell& shell) override;
  void ForgetInstance(CShell& shell, const CItem& instance) override;
  CItem* MakeTableFromMatrix(CShell& shell, const CNumMatrix& matrix) override;
  CItem* MakeFileNameTable(CShell& shell, const std::vector<std::wstring>& names) override;
};
