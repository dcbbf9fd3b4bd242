#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/messages/thread_messages.h"
#include "shell/items/item.h"
#include "shell/values/port_listener.h"
#include "spu/atom_owner.h"
#include "spu/spu_element.h"
#include "spu/spu_host.h"

class AtomBase;
class CSPIn;
class CSPOut;
class CSPUCode;

// An SPU item: a running copy of a compiled circuit. It owns the element
// tree with the working atoms, prepares them at creation and runs them in
// cycles, in an evaluation thread of its own or, without one, inside the
// shell's thread when it is told to run. SPU items that read each other's
// outputs run in lock-step: the master (no input fed by another SPU) takes
// the commands, its readers follow it cycle by cycle through synchronous
// ports.
class CShellSPU : public CItem, public CAtomOwner, private IPortListener {
 public:
  static constexpr int kTypeCode = 6;

  enum State : int32_t { kExit = 0, kStop = 1, kRun = 2, kTerminating = 3, kStopping = 4, kStarting = 5, kWaiting = 6 };
  // Thread messages: commands and notifications (to the shell: EXIT with
  // NRUN, or -1 for a reader; STOP with NRUN).
  static constexpr uint32_t kMsgExit = 0x1012;
  static constexpr uint32_t kMsgStop = 0x1013;
  static constexpr uint32_t kMsgRun = 0x1014;
  static constexpr uint32_t kMsgSync = 0x1019;
  // Inputs an instance may have fed by other SPU items, and readers a
  // producer may have.
  static constexpr size_t kMaxDrivingInputs = 256;
  static constexpr size_t kMaxReaders = 100;

  // NEW SPU: words are the source name, the item name and one value per
  // input. The prepared instance, or none with the code (98, 99, 100, 101;
  // 0 when the thread could not be started) and, in *pWhy, the first
  // trace line that said what failed. Callers hold the environment's lock.
  static std::unique_ptr<CShellSPU> Create(std::span<const std::wstring> words, std::unique_ptr<CSpuHost> pHost,
                                           bool bNoThread, int32_t* pCode, std::wstring* pWhy = nullptr);
  // Stops a running circuit (STOP, then EXIT) and waits for its thread.
  ~CShellSPU() override;
  CShellSPU(const CShellSPU&) = delete;
  CShellSPU& operator=(const CShellSPU&) = delete;

  // The SPU item as the shell sees it (spu_item.cpp): SET SPU, attributes,
  // "name.output" ports and deletion (refused until EXIT).
  int GetTypeCode() const override { return kTypeCode; }
  int32_t RunCommand(CShell& shell, std::span<const CommandWord> words,
                     std::span<const OptionEntry> options) override;
  void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) override;
  CSPOut* GetOutPort(const std::wstring_view* pPort, bool* pSpu) override;
  int CheckDeletion(CShell& shell) override;
  // "code=..., mode=..., step=..., ..." and the error text when there is one.
  std::wstring Describe() const;

  // Services for atoms (CAtomOwner).
  bool SetError(const wchar_t* pszText) override;
  void SetDone() override { m_bDone = true; }
  int32_t GetRunCount(bool bLimit) const override;
  CItem* GetShellItem(const std::wstring& name, int nType) const override;
  CShellEnv* GetEnvironment() const override;
  void WriteLog(const std::wstring& text) override { Trace(text); }
  // The program's end signal or the shell's stop: a step in the shell's
  // thread sees no message, one in the circuit's own thread no STOP.
  bool IsStopping() const override;

  // Queries for the shell; counts and names read 0 and none in EXIT.
  int32_t GetState() const { return m_nState.load(); }
  // The MODE word; waits up to 300 ms while the instance is stopping or
  // terminating.
  std::wstring GetStateName() const;
  bool HasThread() const { return m_thread.joinable(); }
  bool IsDone() const { return m_bDone.load(); }
  bool IsMaster() const { return m_drivingInputs.empty(); }
  bool HasFailed() const;
  bool GetErrorText(std::wstring* pText) const;
  const CSPUCode* GetCode() const;
  std::wstring GetCodeName() const;
  int32_t GetInputCount() const;
  int32_t GetOutputCount() const;
  const std::wstring* GetInputName(int32_t nIndex) const;
  const std::wstring* GetOutputName(int32_t nIndex) const;
  int32_t FindOutput(std::wstring_view name) const;
  CSPOut* GetOutputPort(int32_t nIndex) const;
  // The state; with bSettle a threadless instance first becomes EXIT.
  int32_t QueryState(bool bSettle);

  // SET SPU: EXIT, STOP or RUN (wParam: the run limit). False in EXIT, for
  // a reader, or when a threadless run cannot run or failed.
  bool PostCommand(const void* pSender, uint32_t nMessage, uintptr_t wParam);
  // Posts to the evaluation thread; false without one or in EXIT.
  bool PostToThread(const void* pSender, uint32_t nMessage, uintptr_t wParam);

 private:
  explicit CShellSPU(std::unique_ptr<CSpuHost> pHost);

  // The element tree (spu_circuit.cpp).
  bool BuildElementTree(SSPUElement& element, const std::wstring& definition, const std::wstring& name,
                        int32_t* pCode);
  void SetElementValues(SSPUElement& parent, SSPUElement& element, const CSPUCode& code, int32_t nLine);
  std::wstring LookupInputValue(std::wstring_view name, const SSPUElement& element) const;
  CSPOut* ResolveOutputPath(const SSPUElement& element, std::wstring_view elementName, std::wstring_view port) const;
  CSPOut* ResolveSource(const SSPUElement& scope, std::wstring_view text, CShellSPU** ppProducer,
                        bool* pFromCircuit) const;
  bool ConnectAtomInputs(const SSPUElement& element, AtomBase& atom);
  // Makes the input a driving input fed by the producer (an SPU item);
  // false for a threadless reader or beyond the limits.
  bool AddProducer(CShellSPU* pProducer, CSPIn* pInput);
  // The owner of the driving inputs: a link attached or detached reaches the
  // evaluation thread as SYNC (wParam 1 or 0).
  void OnPortChanged(CSPIn& input, PortChange change) override;
  // Nothing to do: a producer that goes takes itself off the reader lists.
  void OnPortDisconnected(CSPIn&) override {}
  // The two preparation passes, with the trace lines of failing atoms.
  bool PreparePass(SSPUElement& element, int nStep);
  void CollectAtoms(const SSPUElement& element);

  // Running (spu_run.cpp).
  enum class Pass { kStart, kProcess, kResume, kStop };
  bool RunPass(Pass pass);
  static bool RunAtomPass(AtomBase& atom, Pass pass);
  void ThreadProc();
  bool ThreadStep();
  // A step whose fault (memory refused outside the atoms' own nets, as a
  // rule) fails the run as a failed atom does, and the thread goes on.
  bool ServeStep();
  bool RunSynchronous(int32_t nLimit);
  void EnterStarting();
  void EnterStopping();
  void LeaveRun();
  void SetState(int32_t nState);
  void SetOutputsSynchronous(bool bOn);
  bool AreInputsReady() const;
  void PostToReaders(uint32_t nMessage);
  // Under the state lock: true when every reader is in the state or has
  // ended, or, waiting for STARTING, has left the run.
  bool ReadersReached(int32_t nState) const;
  bool AnyReaderLeft() const;
  bool HasReaders() const;
  // Waits until ReadersReached(nState), or with bMessages until a message
  // is pending.
  void WaitForReaders(int32_t nState, bool bMessages) const;
  void Trace(const std::wstring& text);
  // A running master discards every command but STOP: the trace says so.
  void TraceDiscarded(uint32_t nMessage);
  // A trace line of a failed initialization; the first is kept for Create.
  void TraceFailure(const std::wstring& text);

  std::unique_ptr<CSpuHost> m_pHost;
  std::wstring m_strName;  // the item's name
  SSPUElement m_root;
  std::vector<AtomBase*> m_atoms;  // in tree order
  std::vector<CSPIn*> m_drivingInputs;
  // Guarded by the engine's state lock (spu_run.cpp).
  std::vector<CShellSPU*> m_readers;
  std::vector<CShellSPU*> m_producers;

  bool m_bThreaded = false;  // asked for an evaluation thread
  std::thread m_thread;
  platform::ThreadId m_nThreadId = 0;
  std::atomic<int32_t> m_nState{kExit};
  std::atomic<int32_t> m_nMaxRun{0};
  std::atomic<int32_t> m_nRunCount{0};
  std::atomic<bool> m_bDone{false};
  // A reader whose own run failed has left its producer's run.
  std::atomic<bool> m_bLeftRun{false};
  // Set by the destructor: an EXIT then ends a running circuit.
  std::atomic<bool> m_bAbort{false};
  mutable std::mutex m_errorLock;
  std::wstring m_strError;
  std::wstring m_strInitFailure;
};
