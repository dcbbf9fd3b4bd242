#include "shell/core/shell.h"

bool CShell::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, CShell*) {
  return platform::PostThreadMessage(m_nThreadId, message, wParam, lParam);
}

bool CShell::PostCommand(const std::wstring& commandLine) {
  auto* text = new std::wstring(commandLine);
  if (PostMessage(kCommandLine, 0, reinterpret_cast<intptr_t>(text), nullptr)) return true;
  delete text;
  return false;
}

bool CShell::PostDroppedFiles(const std::vector<std::wstring>& paths, void*) {
  auto* list = new std::vector<std::wstring>(paths);
  if (PostMessage(kDroppedFiles, 0, reinterpret_cast<intptr_t>(list), nullptr)) return true;
  delete list;
  return false;
}
