#pragma once

#include <utility>
#include <vector>

#include "shell/items/link_item_views.h"

class CMacroCode;
class CShellInstance;

// An INSTANCE item as its attribute reader sees it: the class chain under
// the names the classes are loaded by, taken once when the view is made.
class CShellInstanceView : public CInstanceView {
 public:
  CShellInstanceView(CShell& shell, CShellInstance& instance);

  std::vector<std::wstring> GetClassChain() const override;
  bool FindMethod(const std::wstring& className, const std::wstring& method, std::wstring& prefix) const override;
  VariableTable* GetMembers() const override;
  CShell* GetOwnerShell() const override;
  int32_t GetShareCount() const override;

 private:
  CShellInstance& m_instance;
  std::vector<std::pair<std::wstring, const CMacroCode*>> m_chain;
};
