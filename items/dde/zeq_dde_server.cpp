#include "items/dde/zeq_dde_server.h"

#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/language/source_line_reader.h"

namespace {
constexpr size_t kMaxStatus = 1023;
}

CZeqDDEServer::CZeqDDEServer() : m_topic(*this) {}

// The conversations end before the topic and its items go.
CZeqDDEServer::~CZeqDDEServer() { Shutdown(); }

bool CZeqDDEServer::OnCreate() {
  m_topic.SetName(L"ZEQ");
  AddTopic(&m_topic);
  m_commandList.SetName(L"CommandList");
  m_commandList.SetData(L"OPEN");
  m_topic.AddItem(&m_commandList);
  return true;
}

void CZeqDDEServer::Status(const std::wstring& text) { m_strStatus = text.substr(0, kMaxStatus); }

void CZeqDDEServer::Log(const std::wstring& line) {
  // Without the master window there is no log to tell.
  if (m_pEnv) (void)m_pEnv->GetLog().PostLine(line);
}

std::wstring CZeqDDEServer::MasterCommand(const std::wstring& executed) {
  std::wstring command = L"DDE '";
  for (wchar_t c : ReadCodeLine(executed)) {
    if (c == L'`' || c == L'\'' || c == L'$' || c == L'[' || c == L']' || c == L'~') command += L'`';
    command += c;
  }
  return command + L'\'';
}

// Hands the command to the shell that MASTER names. The execute is
// acknowledged only when that shell takes it: one that is ending, or gone,
// would never run it.
bool CZeqDDEServer::ApplicationTopic::Exec(const std::wstring& command) {
  if (GetName() != L"ZEQ" || !m_server.m_pEnv) return true;
  std::wstring master;
  if (!m_server.m_pEnv->GetGlobalVariable(L"MASTER", &master)) return false;
  CShell* shell = m_server.m_pEnv->FindShell(master);
  return shell && shell->PostCommand(MasterCommand(command)) == 0;
}
