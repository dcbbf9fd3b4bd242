#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "items/table/table_test_support.h"
#include "items/value/shell_value.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/core/shell_test_support.h"
#include "shell/language/command_words.h"
#include "shell/values/num_matrix.h"

// A shell whose thread never runs, worked on from the test's thread.
class ValueShell {
 public:
  ValueShell() : m_env(5, &m_services), m_shell(&m_env, &m_services) { m_shell.SetName(L"X0000ABCD"); }
  ~ValueShell() {
    while (SItemNode* node = m_shell.GetItemTable().GetHead()) m_shell.DeleteItem(node);
  }

  // A VALUE item under that name, with no owner for its input (fed silently).
  CShellValue* AddValue(const std::wstring& name) {
    auto* value = new CShellValue(nullptr, false, 0, 0, false);
    m_shell.AddItem(name, value, 0);
    return value;
  }

  RecordingWindowRouter m_router;
  CShellServices m_services;
  CShellEnv m_env;
  CShell m_shell;
};

