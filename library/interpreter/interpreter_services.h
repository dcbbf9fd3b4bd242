#pragma once

#include "shell/core/shell_services.h"

// What the frames, the statement executor and the item kinds of this build
// give every shell: the environment hands this one object to each of them.
class CInterpreterServices : public CShellServices {
 public:
  bool HasFrame(CShell& shell) override;
  bool RunNextStatement(CShell& shell) override;
  bool PopFrame(CShell& shell) override;
  void RunCommandLine(CShell& shell, const std::wstring& text) override;
  VariableTable* GetLocalVariables(CShell& shell) override;
  VariableTable* GetInstanceVariables(CShell& shell) override;
  VariableTable* GetMemberVariables(void* pInstance) override;
  bool OnValueTimer(void* pValue, uint32_t nTimerId, uintptr_t* pElapsed) override;
  bool OnValuePortMessage(void* pValue, CSPIn* pInput, uint32_t& nMessage, uintptr_t wParam) override;
  bool GetValueText(void* pValue, std::wstring& text) override;
  std::wstring GetCountText(int nType, void* pItem) override;
  void GetAttribute(CShell& shell, int nType, void* pItem, const std::wstring& name,
                    const std::vector<std::wstring>& args, std::wstring& text) override;
  CSPOut* GetOutPort(int nType, void* pItem, std::wstring_view port, bool* pSpu) override;
  int CheckItemDeletion(CShell& shell, SNamedNode& node) override;
  void DeleteItemObject(CShell& shell, SNamedNode& node) override;
  void* MakeTableFromMatrix(CShell& shell, const CNumMatrix& matrix) override;
  void* MakeFileNameTable(CShell& shell, const std::vector<std::wstring>& names) override;
};
