#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/core/shell_test_support.h"
#include "shell/items/shell_value.h"
#include "shell/language/command_words.h"
#include "shell/values/num_matrix.h"

// Item services that know VALUE items; everything else is the default.
class ValueServices : public CShellServices {
 public:
  CSPOut* GetOutPort(int nType, void* pItem, std::wstring_view, bool*) override {
    return nType == CShell::kValue ? &static_cast<CShellValue*>(pItem)->GetOutput() : nullptr;
  }
  void DeleteItemObject(CShell& shell, SNamedNode& node) override {
    if ((node.m_nFlags & CShell::kTypeMask) == CShell::kValue)
      delete static_cast<CShellValue*>(node.m_pValue);
    else
      CShellServices::DeleteItemObject(shell, node);
  }
};

// A shell whose thread never runs, worked on from the test's thread.
class ValueShell {
 public:
  ValueShell() : m_env(5, &m_services), m_shell(&m_env, &m_services) { m_shell.SetName(L"X0000ABCD"); }
  ~ValueShell() {
    while (SNamedNode* node = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(node);
  }

  // A VALUE item under that name, with no owner for its input (fed silently).
  CShellValue* AddValue(const std::wstring& name) {
    auto* value = new CShellValue(nullptr, false, 0, 0, false);
    m_shell.AddItem(name, value, CShell::kValue);
    return value;
  }

  RecordingWindowRouter m_router;
  ValueServices m_services;
  CShellEnv m_env;
  CShell m_shell;
};

inline std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}
