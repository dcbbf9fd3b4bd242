#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/thread_messages.h"

class CShell;
class CSPIn;
class CSPOut;
class CNumMatrix;
class VariableTable;
struct SNamedNode;

// What the frames, the statement executor and the item types give a shell.
// The shell works without them (no frames, command lines go nowhere, items
// are opaque); each of those parts overrides what it supplies and the
// environment hands the one object to every shell it creates.
class CShellServices {
 public:
  virtual ~CShellServices() = default;

  // Frames and the executor.
  virtual bool HasFrame(CShell&) { return false; }
  // Executes the top frame's next statement; false when it has none.
  virtual bool RunNextStatement(CShell&) { return false; }
  // Tells a debugger, pops the top frame; true while frames remain.
  virtual bool PopFrame(CShell&) { return false; }
  // A RUN text: split into words and dispatched, not parsed for variables.
  virtual void RunCommandLine(CShell&, const std::wstring&) {}
  virtual VariableTable* GetLocalVariables(CShell&) { return nullptr; }
  virtual VariableTable* GetInstanceVariables(CShell&) { return nullptr; }
  // Creates the debugger (running "MACRO DEBUG" in the top frame first);
  // true when one exists afterwards.
  virtual bool EnterDebugMode(CShell&, bool /*bBreak*/, const std::wstring* /*pText*/) { return false; }
  virtual bool HasDebugger(CShell&) { return false; }
  // Passes a trace line to an attached debugger.
  virtual void Trace(CShell&, const std::wstring&) {}
  // Switches an attached debugger: 0 ends debug mode, 1 runs on (breaking
  // at the start of the named macro when one is given).
  virtual void SetDebugBreakState(CShell&, int /*nState*/, const std::wstring* /*pMacro*/) {}
  // An attached debugger stops at the next statement.
  virtual void DebugBreakNow(CShell&) {}
  // The shell is being destroyed: its debugger goes.
  virtual void DeleteDebugger(CShell&) {}
  // The debugger takes a MENU item's message for its own trace window.
  virtual bool DebuggerClaimsMessage(CShell&, void* /*pMenu*/, const platform::ThreadMessage&) { return false; }
  // An item message's text, reported to an attached debugger.
  virtual void OnWatchEvent(CShell&, void* /*pItem*/, const std::wstring& /*text*/) {}

  // A thread message outside the shell's range (socket events of IP items,
  // timers nobody claimed); true when something took it.
  virtual bool DispatchThreadMessage(CShell&, const platform::ThreadMessage&) { return false; }

  // Items, by type code and object.
  virtual VariableTable* GetMemberVariables(void* /*pInstance*/) { return nullptr; }
  // A VALUE item claims a timer: true with its elapsed time.
  virtual bool OnValueTimer(void* /*pValue*/, uint32_t /*nTimerId*/, uintptr_t* /*pElapsed*/) { return false; }
  // A VALUE item accepts a port message for its input (and copies the
  // data); a message that brought nothing new has its id set to 0.
  virtual bool OnValuePortMessage(void* /*pValue*/, CSPIn* /*pInput*/, uint32_t& /*nMessage*/, uintptr_t /*wParam*/) {
    return false;
  }
  // Device and DDE messages for an item of this shell (forget the device,
  // the conversation; take advise data).
  virtual void OnItemMessage(CShell&, int /*nType*/, void* /*pItem*/, const platform::ThreadMessage&) {}
  // The DDECONV advise record's name and format index; frees the record.
  virtual bool TakeAdviseRecord(void* /*pItem*/, intptr_t /*pRecord*/, std::wstring* /*pName*/, int* /*pFormat*/) {
    return false;
  }
  // The MENU dialog hosted by a dialog display, or none.
  virtual void* GetDialogOfDisplay(void* /*pDisplay*/) { return nullptr; }
  // The text of a VALUE item whose value is data only; false otherwise.
  virtual bool GetValueText(void* /*pValue*/, std::wstring&) { return false; }
  // "%d" texts of TABLE entries, FILE size, VALUE rows.
  virtual std::wstring GetCountText(int /*nType*/, void* /*pItem*/) { return L"0"; }
  virtual void GetAttribute(CShell&, int /*nType*/, void* /*pItem*/, const std::wstring& /*name*/,
                            const std::vector<std::wstring>& /*args*/, std::wstring& /*text*/) {}
  // The output port of a VALUE (any port name), GRAPH or SPU (named) item.
  virtual CSPOut* GetOutPort(int /*nType*/, void* /*pItem*/, std::wstring_view /*port*/, bool* /*pSpu*/) {
    return nullptr;
  }
  // A new TABLE item of the matrix (fields X...); none when it cannot be made.
  virtual void* MakeTableFromMatrix(CShell&, const CNumMatrix&) { return nullptr; }
  // A new one-field TABLE item of the file names; none when it cannot be made.
  virtual void* MakeFileNameTable(CShell&, const std::vector<std::wstring>&) { return nullptr; }
  // Deletion. The shell applies the node flags and codes, removes the
  // nodes and follows a DISPLAY to its GRAPH and MENU items; these supply
  // what each kind does.
  // Before the node goes: 0, or the hard code of a refusal (373 SPU still
  // active, 375 wave not deleted, 377 conversation not ended). A WAVE item
  // is released here; its object is gone when this gives 0.
  virtual int CheckItemDeletion(CShell&, SNamedNode& /*node*/) { return 0; }
  // After the node went: destroys, releases or detaches the object (VALUE,
  // SPU, DDECONV destroyed; INSTANCE frames forget it first; a GRAPH leaves
  // its display; a MENU whose display stays takes its pane to docking mode
  // 0; a DISPLAY loses its owner shell and is told to quit). Also used for
  // a dropped-files table and the shell's last clean-up. The default frees
  // numeric temporaries and gives shared items back (ReleaseSharedItem).
  virtual void DeleteItemObject(CShell&, SNamedNode& node);
  // The display a GRAPH or MENU item lives in; none for other kinds.
  virtual void* GetItemDisplay(int /*nType*/, void* /*pItem*/) { return nullptr; }
  // A display made for its dialog alone (kind 1 or 2, or no graph cells).
  virtual bool IsDialogDisplay(void* /*pDisplay*/) { return false; }
  // Tells an attached debugger of a deletion (watch bit 4) or a refusal (8).
  virtual void OnDeletionWatch(CShell&, const SNamedNode& /*node*/, int /*nWatchBit*/) {}
  // Lets an attached debugger drop watches of items that are gone.
  virtual void PruneWatches(CShell&) {}
  // Gives this shell's reference to a shared item back under the item's
  // lock, so that no other shell is using it at that moment; the lock goes
  // with the reference, also one this shell took with LOCK.
  static void ReleaseSharedItem(CShell& shell, void* pItem);
};
