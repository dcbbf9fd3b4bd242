#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CItem;
class CShellEnv;
class CShellSPU;
class CSPOut;
class CSPUCode;

// What an SPU instance needs of the shell that owns it: loaded circuits,
// the outputs and items of the shell, notifications and the trace. The shell
// gives one (CShellSpuHost); engine tests give their own.
class CSpuHost {
 public:
  virtual ~CSpuHost() = default;

  // The loaded SPU source of that name, or none.
  virtual CSPUCode* FindSpu(std::wstring_view name) = 0;
  // The name under which a source is loaded; empty when it is not.
  virtual std::wstring GetSpuName(const CSPUCode* pCode) = 0;
  // The output of a shell item that the text names ("item" or
  // "item.port"), or none; *ppProducer gets the SPU item that owns it, or
  // none for another kind.
  virtual CSPOut* FindOutPort(std::wstring_view text, CShellSPU** ppProducer) = 0;
  // An item of the shell by name and type code (0: any), or none.
  virtual CItem* FindItem(const std::wstring& name, int nType) = 0;
  // The shell's environment, or none.
  virtual CShellEnv* GetEnvironment() { return nullptr; }
  // Posts a notification to the shell (sender: the SPU item); false when
  // the shell is ending.
  virtual bool PostToShell(CShellSPU* pSender, uint32_t nMessage, uintptr_t wParam) = 0;
  // True once the shell was told to end: a run in its thread stops.
  virtual bool IsShellStopping() { return false; }
  // A line of the shell's trace.
  virtual void Trace(const std::wstring& text) = 0;
};
