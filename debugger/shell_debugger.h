#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shell/core/macro_debugger.h"

class CFrame;
class CShell;
class ITraceWindow;

// The macro debugger of one shell. The interpreter calls its hooks before
// each statement, on frames pushed and popped, on item events and on
// errors; the trace window's commands (continue, step, breakpoints,
// variables, watches) come back as calls from messages of the shell. All
// of it runs in the shell's thread, which the debugger holds in its break
// loop while the macro is stopped.
class CShellDebugger final : public IMacroDebugger {
 public:
  enum StepMode : int32_t { kNoStep = 0, kStepOver = 1, kStepOut = 2 };
  // Rows the output keeps until they are shown.
  static constexpr size_t kMaxOutputRows = 1000;

  struct SOptions {
    bool m_bErr = false;      // stop at an error
    bool m_bSoftErr = false;  // stop at a warning
    bool m_bEnd = false;      // stop once more when debug mode ends
    bool m_bFlt = false;      // the output in the floating dialog
    bool m_bRun = false;      // output shown while the macro runs
  };
  struct SPlacement {
    int32_t m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
  };

  CShellDebugger(CShell& shell, std::unique_ptr<ITraceWindow> pWindow);
  ~CShellDebugger() override;
  CShellDebugger(const CShellDebugger&) = delete;
  CShellDebugger& operator=(const CShellDebugger&) = delete;

  // The hooks.
  int32_t GetState() const override { return m_nState; }
  void OnStatement() override;
  void OnMacroStart() override;
  void FrameEnded(const void* pFrame) override;
  void OnWatchEvent(const CItem& item, int nBit, const std::wstring& text) override;
  void PruneWatches() override;
  void OnProgramCheck(const std::wstring& message, bool bHard) override;
  void TraceIfActive(const std::wstring& text) override;
  void Trace(const std::wstring& text) override;
  void BreakNow() override;
  bool SetBreakState(int nMode, const std::wstring* pText) override;
  bool ClaimsMessage(CItem& menu, const platform::ThreadMessage& msg) override;

  // Switches the trace window on (state 1) or off (state 0); false when
  // switching on finds no debug object or dialog.
  bool Activate(bool bOn);

  // Commands of the trace window. Continue, the steps and Interrupt end
  // or start a stop; the others change what is shown or watched.
  void Continue();
  void StepOver();
  void StepInto();
  void StepOut();
  // Any other command while the macro runs stops it at its next statement.
  void Interrupt();
  // The frame n rows below the top becomes the current one; false when
  // there is none.
  bool SelectStackRow(int32_t nRow);
  // Scope 0 the current frame's "#" variables, 1 its instance's, 2 the
  // shell's, 3 the global ones; false for another scope or no such table.
  bool SetVariable(int nScope, const std::wstring& name, const std::wstring& value);
  // Adds, changes or removes the watch of an item: with all bits a watch
  // that has them all goes and any other gets them all; a single bit is
  // flipped and a watch left with none goes. False for an unknown item.
  bool ToggleWatch(const std::wstring& item, int nBits);
  // The watch bits of the item, 0 when it is not watched.
  int GetWatchBits(const std::wstring& item) const;
  // Runs the debug object's private method with the argument (none: no
  // ARGV), with the interrupted frames set aside and RESULT, RC and EMSG
  // kept as they were; nothing when the object has no such method.
  void CallObjectMethod(const std::wstring& name, const std::wstring* pArgument);

  // A row of output; shown at once with bRun, else at the next flush.
  void Output(const std::wstring& text);
  // Shows the rows kept so far in the output console.
  void FlushOutput();
  // Takes a new output line limit from the trace window before a command.
  void ApplyOutputLineLimit();

  CShell& GetShell() const { return m_shell; }
  CFrame* GetCurrentFrame() const { return m_pCurrentFrame; }
  int32_t GetSelectedStackRow() const { return m_nStackRow; }
  // The rows kept and not yet shown, oldest first.
  std::vector<std::wstring> GetOutputRows() const;

  // What the settings file keeps.
  SOptions& Options() { return m_options; }
  SPlacement& MainPlacement() { return m_mainPlacement; }
  SPlacement& FloatingPlacement() { return m_floatingPlacement; }
  int32_t GetView() const { return m_nView; }
  void SetView(int32_t nView) { m_nView = nView; }
  bool AreSettingsLoaded() const { return m_bSettingsLoaded; }
  void SetSettingsLoaded(bool bLoaded) { m_bSettingsLoaded = bLoaded; }

 private:
  struct SWatch {
    std::wstring m_strName;
    const CItem* m_pItem;
    int m_nBits;
  };

  // The state with the controls that go with it; the output is flushed.
  void SetState(int32_t nState);
  void SetStep(int32_t nState, int32_t nMode, CFrame* pStepFrame);
  // Holds the shell while the macro is stopped, taking its messages.
  void BreakLoop();
  std::vector<SWatch>::iterator FindWatch(const std::wstring& item);
  std::wstring MacroNameOf(const CFrame* pFrame) const;

  CShell& m_shell;
  std::unique_ptr<ITraceWindow> m_pWindow;
  SOptions m_options;
  std::wstring m_strBreakAtMacro;
  bool m_bSettingsLoaded = false;
  SPlacement m_mainPlacement;
  SPlacement m_floatingPlacement;
  int32_t m_nStackRow = 0;
  int32_t m_nView = 0;
  CFrame* m_pCurrentFrame = nullptr;
  CFrame* m_pStepFrame = nullptr;
  std::vector<SWatch> m_watches;
  int32_t m_nState = kOff;
  int32_t m_nStepMode = kNoStep;
  // The kept rows as a ring whose strings keep their buffers: a trace line
  // per statement costs no allocation once the ring is full.
  std::vector<std::wstring> m_outputRing;
  size_t m_nOutputFirst = 0;
  size_t m_nOutputCount = 0;
  int32_t m_nOutputLineLimit = 1000;
};
