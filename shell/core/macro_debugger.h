#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/messages/thread_messages.h"

class CItem;
class CShell;

// The macro debugger as the shell and the interpreter see it. A shell has
// one only once it entered debug mode; every hook runs in the shell's own
// thread. The debugger itself lies above the interpreter: the program hands
// the shell core a factory that makes one (SetMacroDebuggerFactory).
class IMacroDebugger {
 public:
  enum State : int32_t { kOff = 0, kRunning = 1, kBreakPending = 2, kStopped = 3, kCallback = 4 };
  // Watch bits: an item command, a message from the item, its deletion, a
  // command or deletion that failed.
  static constexpr int kWatchCommand = 1;
  static constexpr int kWatchMessage = 2;
  static constexpr int kWatchDeletion = 4;
  static constexpr int kWatchFailure = 8;
  static constexpr int kWatchAll = 15;

  virtual ~IMacroDebugger() = default;

  virtual int32_t GetState() const = 0;
  // Before each statement of the top frame, which already stands on it;
  // the debugger may hold the shell here while it is stopped.
  virtual void OnStatement() = 0;
  // A macro, method or label frame was pushed and is the top frame now.
  virtual void OnMacroStart() = 0;
  // The frame (the shell's top frame) is about to be popped.
  virtual void FrameEnded(const void* pFrame) = 0;
  // Something watched with one of the bits happened to the item; the text
  // (a message's) may be empty.
  virtual void OnWatchEvent(const CItem& item, int nBit, const std::wstring& text) = 0;
  // Drops watches of items that are gone.
  virtual void PruneWatches() = 0;
  // A statement ended with a code: "RC=%d, %s"; bHard for an error.
  virtual void OnProgramCheck(const std::wstring& message, bool bHard) = 0;
  // A statement's trace line: shown only while the debugger is on.
  virtual void TraceIfActive(const std::wstring& text) = 0;
  // Any trace text, in every state.
  virtual void Trace(const std::wstring& text) = 0;
  // Switches on and stops before the next statement.
  virtual void BreakNow() = 0;
  // 0 ends debug mode, 1 runs (breaking when the named macro starts), 2
  // runs and stops at once; false for any other mode or a failed switch.
  virtual bool SetBreakState(int nMode, const std::wstring* pText) = 0;
  // A message from a MENU item: true when it belongs to the trace window.
  virtual bool ClaimsMessage(CItem& menu, const platform::ThreadMessage& msg) = 0;
};

// Makes the debugger of a shell entering debug mode; none when it cannot.
using MacroDebuggerFactory = std::unique_ptr<IMacroDebugger> (*)(CShell&);
// Without a factory (the default) no shell gets a debugger.
void SetMacroDebuggerFactory(MacroDebuggerFactory factory);
MacroDebuggerFactory GetMacroDebuggerFactory();
