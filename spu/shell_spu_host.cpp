/*
 * Adapts one CShell to the calls an SPU item makes. Lookups go to the shell or its environment,
 * messages to the shell, and trace lines to the debugger or else to the log.
 */
#include "spu/shell_spu_host.h"

#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "spu/shell_spu.h"
#include "spu/spu_code.h"

// The dynamic_cast gives nullptr both for a name not found and for a source that is no CSPUCode.
CSPUCode* CShellSpuHost::FindSpu(std::wstring_view name) {
  return dynamic_cast<CSPUCode*>(static_cast<CSourceCode*>(m_shell.GetEnvironment()->FindSpu(name)));
}

std::wstring CShellSpuHost::GetSpuName(const CSPUCode* pCode) {
  return m_shell.GetEnvironment()->GetSpuName(static_cast<const CSourceCode*>(pCode));
}

// The producer is set only for a port of an SPU item: for "m.Y" the item looked up is "m".
CSPOut* CShellSpuHost::FindOutPort(std::wstring_view text, CShellSPU** ppProducer) {
  bool bSpu = false;
  int nType = 0;
  CSPOut* pPort = m_shell.FindOutPort(text, &bSpu, &nType);
  *ppProducer = pPort && bSpu ? m_shell.FindItemOf<CShellSPU>(text.substr(0, text.find(L'.'))) : nullptr;
  return pPort;
}

CItem* CShellSpuHost::FindItem(const std::wstring& name, int nType) { return m_shell.FindItem(name, nType); }

bool CShellSpuHost::PostToShell(CShellSPU* pSender, uint32_t nMessage, uintptr_t wParam) {
  return m_shell.PostMessage(static_cast<CItem*>(pSender), nMessage, wParam) != 0;
}

bool CShellSpuHost::IsShellStopping() { return m_shell.IsStopping(); }

void CShellSpuHost::Trace(const std::wstring& text) {
  if (m_shell.GetDebugger()) {
    m_shell.Trace(text);
    return;
  }
  CShellEnv& env = *m_shell.GetEnvironment();
  platform::CriticalSectionLock lock(env.GetLock());
  CShellLog& log = env.GetLog();
  // The log has one text buffer: this line borrows it for Post, and the pending text is put back
  // afterwards, all under the environment's lock.
  std::wstring pending = std::exchange(log.m_strText, text);
  (void)log.Post();  // without the master window there is no log to tell
  log.m_strText = std::move(pending);
}

CShellEnv* CShellSpuHost::GetEnvironment() { return m_shell.GetEnvironment(); }
