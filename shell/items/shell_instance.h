#pragma once

#include <memory>
#include <string>

#include "shell/core/variable_table.h"
#include "shell/items/item.h"
#include "shell/items/shell_item.h"

class CMacroCode;

// The object of a class instance (an INSTANCE item): its class and its
// member variables, the "&" variables of its method frames. The class's use
// count is raised while the instance exists.
class CShellInstance : public CItem, public CShellItem {
 public:
  static constexpr int kTypeCode = 10;

  CShellInstance(CShell* shell, CMacroCode* pClass);
  ~CShellInstance() override;

  void Describe(std::wstring& text) override;

  CMacroCode* GetClass() const { return m_pClass; }
  VariableTable& GetMembers() { return *m_pMembers; }

  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  // name[member] := value sets the member variable ("&" optional).
  int32_t AssignElements(CShell& shell, SItemNode& self, const std::vector<std::wstring>& args, SItemNode* pSource,
                         const std::wstring& value) override;
  void Destroy(CShell& shell) override;

 private:
  CMacroCode* m_pClass;
  std::unique_ptr<VariableTable> m_pMembers;
};
