#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/commands/builtin_command_table.h"
#include "library/interpreter/interpreter_services.h"
#include "library/interpreter/source_loader_hooks.h"
#include "platform/text/utf8.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_test_support.h"

// A real environment with the interpreter: loads macro text from a file,
// runs a command line in a new shell until the shell ends (the macro ends
// it with EXIT 0) and hands out the log lines.
class CInterpreterFixture {
 public:
  static constexpr platform::WindowHandle kMaster = 91;

  // With hooks of its own (they outlive the fixture), the environment also
  // reaches what they add, such as sound files.
  explicit CInterpreterFixture(CSourceLoaderHooks* pHooks = nullptr)
      : m_env(kMaster, &m_services, pHooks ? pHooks : &m_hooks) {
    BuildCommandTable();
  }
  ~CInterpreterFixture() { std::filesystem::remove(m_path); }

  bool Load(const std::string& source) {
    std::ofstream(m_path) << source;
    return m_env.LoadSourceFile(m_path.wstring(), false);
  }
  CShell* Start() { return m_pShell = m_env.CreateShell(nullptr, nullptr); }
  // Runs the command line; the log lines it wrote.
  std::vector<std::wstring> Run(const std::wstring& command) {
    if (!m_pShell) Start();
    m_pShell->PostCommand(command);
    m_pShell->WaitForEnd();
    return m_router.LogLines();
  }
  std::vector<std::wstring> Lines() { return m_router.LogLines(); }
  // Waits until that many log lines have been written, by any thread.
  bool WaitForLines(size_t count) { return m_router.WaitForLines(count); }
  CShellEnv& Env() { return m_env; }
  std::wstring Path() const { return m_path.wstring(); }

 private:
  RecordingWindowRouter m_router;
  CInterpreterServices m_services;
  CSourceLoaderHooks m_hooks;
  CShellEnv m_env;
  CShell* m_pShell = nullptr;
  // Named by process and fixture: test programs run side by side, and an
  // address alone repeats across processes where addresses are not random.
  static inline std::atomic<int> s_nFixtures{0};
  std::filesystem::path m_path = std::filesystem::temp_directory_path() /
                                 ("zeq_interpreter_" + std::to_string(::getpid()) + "_" +
                                  std::to_string(s_nFixtures++) + ".mac");
};
