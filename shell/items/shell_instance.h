#pragma once

#include <memory>
#include <string>

#include "shell/core/variable_table.h"
#include "shell/items/shell_item.h"

class CMacroCode;

// The object of a class instance (an INSTANCE item): its class and its
// member variables, the "&" variables of its method frames. The class's use
// count is raised while the instance exists.
class CShellInstance : public CShellItem {
 public:
  static constexpr int kTypeCode = 10;

  CShellInstance(CShell* shell, CMacroCode* pClass);
  ~CShellInstance() override;

  void Describe(std::wstring& text) override;

  CMacroCode* GetClass() const { return m_pClass; }
  VariableTable& GetMembers() { return *m_pMembers; }

 private:
  CMacroCode* m_pClass;
  std::unique_ptr<VariableTable> m_pMembers;
};
