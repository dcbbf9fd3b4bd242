/*
 * Gives shell tests a debugger that logs selected hooks as text. The scope object clears the log
 * and installs a factory, through which a shell obtains its own recorder. All recorders write to
 * one static log under one mutex, so lines from several shells mix in the order they arrive, and
 * Lines can still be read after the shells are gone.
 */
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/core/macro_debugger.h"
#include "shell/core/shell.h"

// A debugger that writes every hook call as a line ("watch v:4",
// "state 1 main", "break", "trace text"); the shells of a test get it
// while an instance of CRecordingDebuggerScope lives.
class CRecordingDebugger : public IMacroDebugger {
 public:
  explicit CRecordingDebugger(CShell& shell) : m_shell(shell) {}

  // Fixed: SetBreakState only logs the request, so even mode 0 leaves this state unchanged.
  int32_t GetState() const override { return kRunning; }
  void OnStatement() override {}
  void OnMacroStart() override {}
  void FrameEnded(const void*) override {}
  void OnWatchEvent(const CItem& item, int nBit, const std::wstring& text) override {
    // The hook passes the item without its name, so the node is looked up by value; without a node
    // the line shows a question mark.
    SItemNode* pNode = m_shell.FindItemByValue(&item);
    Record(L"watch " + std::wstring(pNode ? pNode->GetKey() : L"?") + L":" + std::to_wstring(nBit) +
           (text.empty() ? L"" : L" " + text));
  }
  void PruneWatches() override {}
  void OnProgramCheck(const std::wstring& message, bool bHard) override {
    Record((bHard ? L"error " : L"warning ") + message);
  }
  void TraceIfActive(const std::wstring&) override {}
  void Trace(const std::wstring& text) override { Record(L"trace " + text); }
  void BreakNow() override { Record(L"break"); }
  bool SetBreakState(int nMode, const std::wstring* pText) override {
    Record(L"state " + std::to_wstring(nMode) + (pText ? L" " + *pText : L""));
    return true;
  }
  bool ClaimsMessage(CItem&, const platform::ThreadMessage&) override { return false; }

  static std::vector<std::wstring> Lines() {
    std::lock_guard lock(Mutex());
    // The copy is made while the lock is held, so a test can walk through it while shells go on
    // recording.
    return Log();
  }
  static void Clear() {
    std::lock_guard lock(Mutex());
    Log().clear();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<std::wstring>& Log() {
    static std::vector<std::wstring> log;
    return log;
  }
  void Record(std::wstring line) {
    std::lock_guard lock(Mutex());
    Log().push_back(std::move(line));
  }

  // Only a reference, so the shell must outlive its recorder.
  CShell& m_shell;
};

class CRecordingDebuggerScope {
 public:
  CRecordingDebuggerScope() {
    CRecordingDebugger::Clear();
    // The factory type is a plain function pointer, so this lambda cannot capture anything.
    SetMacroDebuggerFactory([](CShell& shell) -> std::unique_ptr<IMacroDebugger> {
      return std::make_unique<CRecordingDebugger>(shell);
    });
  }
  // Sets null rather than an earlier factory, so the end of an inner scope would also end an outer
  // one.
  ~CRecordingDebuggerScope() { SetMacroDebuggerFactory(nullptr); }
  CRecordingDebuggerScope(const CRecordingDebuggerScope&) = delete;
  CRecordingDebuggerScope& operator=(const CRecordingDebuggerScope&) = delete;
};
