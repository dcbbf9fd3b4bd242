#pragma once

#include <string>

// The application: process-wide preparation, then the master window's modal
// loop, inside which the whole program runs.
class CWorkstationApp {
 public:
  // `commandLine` is the program's arguments as the master shell receives them.
  explicit CWorkstationApp(std::wstring commandLine) : m_strCommandLine(std::move(commandLine)) {}

  // Always false: the process ends after it.
  bool InitInstance();
  // The process's exit status (see MasterDialog::GetExitStatus).
  int ExitInstance();

 private:
  std::wstring m_strCommandLine;
  int m_nExitStatus = 1;
};
