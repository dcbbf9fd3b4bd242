#pragma once

#include "spu/spu_host.h"

class CShell;

// An SPU item's view of its shell: the environment's loaded circuits, the
// shell's items and outputs, its message queue, and its trace, which goes to
// the log while no debugger is attached.
class CShellSpuHost : public CSpuHost {
 public:
  explicit CShellSpuHost(CShell& shell) : m_shell(shell) {}

  CSPUCode* FindSpu(std::wstring_view name) override;
  std::wstring GetSpuName(const CSPUCode* pCode) override;
  CSPOut* FindOutPort(std::wstring_view text, CShellSPU** ppProducer) override;
  CItem* FindItem(const std::wstring& name, int nType) override;
  CShellEnv* GetEnvironment() override;
  bool PostToShell(CShellSPU* pSender, uint32_t nMessage, uintptr_t wParam) override;
  bool IsShellStopping() override;
  void Trace(const std::wstring& text) override;

 private:
  CShell& m_shell;
};
