#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/messages/thread_messages.h"
#include "platform/sync/critical_section.h"
#include "platform/sync/event.h"
#include "shell/core/macro_debugger.h"
#include "shell/core/shell_messages.h"
#include "shell/core/sorted_named_list.h"
#include "shell/core/sweep_index.h"
#include "shell/core/variable_table.h"
#include "shell/items/item.h"

class CShellEnv;
class CShellServices;
class CNumMatrix;
class CSPOut;
class CShellData;
class CShellItem;
class CTableNumberReader;

// One running instance of the macro interpreter: a thread of its own, its
// variables, its item table and a queue of "#MSG" texts. Other threads reach
// it only by posting thread messages. The environment creates it and, once
// the thread has ended, deletes it in the user-interface thread.
class CShell {
 public:
  enum RunState : int32_t { kRunning = 0, kWaiting = 1, kPolling = 2, kExiting = 3, kEnded = 4 };

  // Item type codes (low six bits of an item node's flags).
  enum ItemType : int32_t {
    kTable = 2, kFile = 3, kMenu = 4, kValue = 5, kSpu = 6, kDisplay = 7, kGraph = 8,
    kWave = 9, kInstance = 10, kDdeConv = 11, kIp = 12, kDcom = 13, kNumericTemp = 14,
  };
  static constexpr uint32_t kTypeMask = 0x3F;
  static constexpr uint32_t kResultFlag = 0x40;
  static constexpr uint32_t kTemporaryFlag = 0x80;
  static constexpr int kDepthShift = 8;
  static constexpr uint32_t kDepthMask = 0xFFFFF00;
  static constexpr uint32_t kHoldFlag = 1u << 28;
  static constexpr uint32_t kExclusiveFlag = 1u << 29;
  static constexpr uint32_t kProtectedFlag = 1u << 30;
  // The log has told once why EVAL or assignments do not read the item:
  // its output feeds an input, or it held no numbers and EVAL read its name
  // as a function's.
  static constexpr uint32_t kToldUnreadFlag = 1u << 31;
  // The most bracket arguments an item reference takes.
  static constexpr int kMaxReferenceArgs = 9;

  // The thread is created held back; Resume lets it run.
  CShell(CShellEnv* pEnv, CShellServices* pServices);
  virtual ~CShell();
  CShell(const CShell&) = delete;
  CShell& operator=(const CShell&) = delete;

  bool HasThread() const { return m_nThreadId != 0; }
  // Why the thread could not start; empty where it did.
  const std::wstring& GetThreadFailure() const { return m_strThreadFailure; }
  void Resume();
  // Set before the first command is posted (the master shell, whose end
  // ends the program): once that command has left no frame to run, the
  // shell ends with the result 1, saying why on standard error, where the
  // command started no macro (none of its name, memory refused its start,
  // the message was dropped) or memory refused one of its statements (an
  // EXIT among them): nobody would send the commands it then waits for.
  // Macros that simply returned leave it waiting.
  void EndAfterFirstCommand() { m_bEndAfterFirstCommand = true; }
  int32_t GetRunState() const { return m_nRunState; }
  // MSG LOOP sets kWaiting or kPolling; an EXIT statement kExiting.
  void SetRunState(int32_t nState);
  // EXIT 0: the macros end, and with them the shell once the command lines
  // posted before have run; posts of command lines are refused from now on.
  void Finish();
  // Tells the shell from another thread to end: the statement that runs
  // ends its macros, a wait for messages returns; does not wait for that.
  void Stop();
  // The shell was told to end (or ended) while a statement runs: long
  // statements end early.
  bool IsStopping() const { return m_nRunState >= kExiting; }
  // Called by the shell's thread before each statement, ahead of reading the
  // run state: the environment's end tells every shell at once, without its
  // lock, before it wakes their waits, and is taken here as this shell's
  // Stop, so that no statement runs behind a wait that the end cut short.
  void TakeEnvironmentStop();
  bool IsEnded() const { return m_nRunState == kEnded; }
  // Waits until the thread has finished its last action.
  void WaitForEnd() { m_endEvent.Wait(); }
  CShellEnv* GetEnvironment() const { return m_pEnv; }
  // Posts a line to the program's log (none without an environment).
  void LogLine(std::wstring_view line);
  // The same, waiting until the line is written and handed to the system
  // wherever the log goes (CShellLog::Write); false where it cannot wait.
  bool WriteLogLine(std::wstring_view line);
  // What an item could not finish where no macro reads a return code (the
  // shell's end, or a signal ending the program): said at the program's end.
  void NoteUnfinishedItem(std::wstring_view name, const std::wstring& problem);
  // The registry name ("X" and eight hex digits) the environment gave it.
  const std::wstring& GetName() const { return m_strName; }
  void SetName(const std::wstring& name) { m_strName = name; }
  // The frame whose statements run (opaque here): first the one handed to
  // CreateShell, then whatever the calls push and pop.
  void* GetTopFrame() const { return m_pTopFrame; }
  void SetTopFrame(void* pFrame);
  CShellServices& GetServices() const { return *m_pServices; }

  // Posting, from any thread. `pSender` becomes lParam: a shell, an input
  // port, or an item as its CItem pointer. 0 when the shell is exiting or
  // ended or has no thread.
  int PostMessage(const void* pSender, uint32_t nMessage, uintptr_t wParam);
  // The same with a payload that the message owns (wParam 0).
  int PostMessage(const void* pSender, uint32_t nMessage, shell_msg::Payload payload);
  // 0 posted; 15 when exiting, finishing or ended; 14 for an empty text or
  // a failed post.
  int PostCommand(const std::wstring& text, CShell* pSender = nullptr);
  // Posts TRACE from the sender: debug mode, at once with bBreak.
  int PostTrace(const CShell& sender, bool bBreak);
  // Posts DROPFILE with the names, of which the shell makes a new TABLE item;
  // false when none.
  bool PostDroppedFiles(const std::vector<std::wstring>& paths, const CItem* pSenderItem);

  // The message pump of the shell's thread: the id (0x1001 to 0x102F) of
  // the next message for the macro, 0 when not waiting and none is pending.
  uint32_t WaitMessage(platform::ThreadMessage& msg, bool bWait);
  // Takes one message and queues its text. Without bWait it runs between
  // every two statements: that nothing waits is seen inline.
  void ReceiveMessage(bool bWait) {
    if (bWait || platform::MayHaveMessage()) TakeMessage(bWait);
  }
  // The "#MSG" text of a message taken by WaitMessage; empty for none.
  std::wstring MakeMessageText(platform::ThreadMessage& msg);
  // Serves the run states kWaiting and kPolling: "#MSG" gets the oldest text.
  void TakeQueuedMessage();
  // Runs statements while there are frames and the state is kRunning (or
  // serves MSG LOOP); true when it ended in kRunning.
  bool RunFrames();
  // Queues a "#MSG" text of the shell's own making (shell thread only).
  void QueueMessageText(std::wstring text) { m_messages.push_back({std::move(text)}); }

  // Pops the top frame (lowering the depth); true while frames remain.
  bool PopFrame();

  // Milliseconds since creation or the last reset (TSET).
  uint32_t GetElapsedMs() const;
  void ResetStartTime() { m_startTime = std::chrono::steady_clock::now(); }
  // The result variable the INTERPRET command leaves for the next statement.
  void SetPendingResult(const std::wstring& name) { m_strPendingResult = name; }
  std::wstring TakePendingResult() {
    std::wstring pending;
    pending.swap(m_strPendingResult);
    return pending;
  }
  // A statement that assigns its value lets EVAL hand a scalar over as a
  // number, with no text and no temporary item. OpenScalarResult
  // opens the way for one statement and CloseScalarResult ends it, dropping
  // what was not taken; OfferScalarResult is true when the way was open.
  void OpenScalarResult() { m_scalarResult = kScalarOpen; }
  void CloseScalarResult() { m_scalarResult = kScalarClosed; }
  bool OfferScalarResult(double value) {
    if (m_scalarResult != kScalarOpen) return false;
    m_dScalarResult = value;
    m_scalarResult = kScalarHeld;
    return true;
  }
  bool TakeScalarResult(double& value) {
    if (m_scalarResult != kScalarHeld) return false;
    value = m_dScalarResult;
    m_scalarResult = kScalarClosed;
    return true;
  }
  // The number held, left for the assignment to take.
  std::optional<double> HeldScalarResult() const {
    return m_scalarResult == kScalarHeld ? std::optional<double>(m_dScalarResult) : std::nullopt;
  }

  // The current sound file: the one CSF names. Lock also locks its segment
  // table for this shell; false with 108 when CSF names no loaded file.
  bool LockCurrentSoundfile(int* pCode);
  int UnlockCurrentSoundfile(int nCode);
  void RefreshCurrentSoundfile(int* pCode);
  // Sets CSF and CSFH from a sound-file node (none removes them, 108).
  void* SetCurrentSoundfileVariables(SNamedNode* pNode, int* pCode);
  void* GetCurrentSoundfile() const { return m_pCurrentSoundfile; }

  // Debugging. EnterDebugMode makes the debugger when there is none yet;
  // true when one exists afterwards (stopping at the next statement with
  // bBreak, the text shown). A shell that never entered debug mode has none.
  bool EnterDebugMode(bool bBreak, const std::wstring* pText);
  IMacroDebugger* GetDebugger() const { return m_pDebugger.get(); }
  // Passes a trace line to the debugger, when there is one.
  void Trace(const std::wstring& text);
  void SetDebugAllowed(bool bAllowed) { m_bDebugAllowed = bAllowed; }
  bool IsDebugAllowed() const { return m_bDebugAllowed; }

  // Variables: "item.member", "@global", "#local", "&member" or the shell's
  // own; an empty value removes. With bConvertTemps a value that names a
  // numeric temporary becomes that temporary's text, and NumericTempToText's
  // code is returned (kOutOfMemory: the variable is emptied); else 0.
  int32_t SetVariable(std::wstring_view name, std::wstring_view value, bool bConvertTemps = false);
  // The variable keeps the number; its text is made when read.
  void SetVariableNumber(std::wstring_view name, double value);
  // SetVariable that takes the value's text over instead of copying it;
  // value is left holding some other text.
  void TakeVariable(std::wstring_view name, std::wstring& value);
  std::wstring GetVariable(std::wstring_view name, std::wstring* pCopy = nullptr);
  // Appends the value to text, with no copy of its own.
  void AppendVariable(std::wstring_view name, std::wstring& text);
  // The number the variable keeps, else what readText makes of its text;
  // false when it is not set or readText refuses its text.
  bool ReadVariableNumber(std::wstring_view name, double& value, VariableTable::TextNumberReader readText);
  VariableTable& GetShellVariables() { return m_variables; }
  // RC and EMSG change after every statement, so the shell keeps the code
  // and formats both only when they are read. A macro that assigns either
  // puts both into the variable table, where they stay until the next code.
  void SetReturnCode(int32_t nCode);
  // What is wrong, in the words of the command that found it: EMSG says it
  // instead of the code's table text while the code stands, until a later
  // statement sets a code.
  void SetReturnDetail(int32_t nCode, std::wstring text);
  // The same as the code's table text, then what is wrong ("TEXT: why");
  // the code.
  int32_t SetReturnReason(int32_t nCode, std::wstring_view why);
  // A statement begins: a detail of an earlier one goes at its next code.
  void BeginStatement() { ++m_nStatement; }

  // Items. Depth is the number of frames pushed by calls above the first.
  int32_t GetDepth() const { return m_nDepth; }
  void SetDepth(int32_t nDepth) { m_nDepth = nDepth < 0 ? 0 : nDepth; }
  // For walks and look-ups: nodes come and go through AddItem and the
  // deletions below, which keep the sweep's index of them.
  ItemTable& GetItemTable() { return m_items; }
  // Adds an item under a name; the flags carry the lifetime bits (the item's
  // type code and the current depth are added). None when the name is taken.
  SItemNode* AddItem(const std::wstring& name, CItem* pItem, uint32_t nFlags);
  // Puts an item in the place of the node's under its name: the new node is
  // made before the old item goes, so that where memory refuses it (none
  // returned) the old item stays as it was.
  SItemNode* ReplaceItem(SItemNode& old, CItem* pItem, uint32_t nFlags);
  // A proposed name (not "*") is taken unchanged when free; none or "*"
  // gives a generated "%s#%X" name.
  bool MakeUniqueItemName(const std::wstring* pProposed, std::wstring& name, int nType);
  SItemNode* FindItemNode(std::wstring_view name, int nType = 0);
  CItem* FindItem(std::wstring_view name, int nType = 0);
  // The item of that name when it is of the kind T (T::kTypeCode), or none.
  template <class T>
  T* FindItemOf(std::wstring_view name) {
    return static_cast<T*>(FindItem(name, T::kTypeCode));
  }
  // A node of this shell whose value is the item and type the given one.
  SItemNode* FindItemByValue(const CItem* pItem, int nType = 0) const;
  // Stores a matrix as a numeric temporary; an empty one is refused (false),
  // one memory cannot hold throws std::bad_alloc, as its matrix would.
  [[nodiscard]] bool AddNumericTemp(std::wstring& name, CNumMatrix matrix);
  // A new temporary loaded from a table's numbers or a VALUE item's output
  // value (the caller holds its lock); negative row or column: all.
  [[nodiscard]] bool AddNumericTempFromTable(std::wstring& name, const CTableNumberReader* pTable, int nRow,
                                             int nColumn);
  [[nodiscard]] bool AddNumericTempFromValue(std::wstring& name, const CShellData* pValue, int nRow, int nColumn);
  // A 1 x 1 matrix as "%.20lg", a larger one as a new temporary TABLE item's
  // name; the temporary is deleted. kOutOfMemory, with an empty text, when
  // no table could be made of the matrix (more columns than a table's
  // fields may be); else 0.
  int32_t NumericTempToText(SItemNode* pNode, std::wstring& text);
  // Deletes a node's item and the node; the next node goes to ppNext.
  void DeleteItem(SItemNode* pNode, SItemNode** ppNext = nullptr);
  // Deletes one item by the deletion rules: true when it is gone (for a
  // shared item: this shell's reference), false when it refused, with the
  // code (its soft twin with bSoft) in *pCode. The node that followed goes
  // to *ppNext and stays valid when further nodes go with it (those an
  // item's Destroy drops). With
  // no node: deletes the temporaries of the current depth (with
  // bIncludeResults also the results handed back to it); true when any went.
  bool DeleteItemNode(int* pCode, bool bSoft, SItemNode* pNode, SItemNode** ppNext, bool bIncludeResults);
  // DeleteItemNode without a node, for the end of every statement: most
  // statements made no temporary, and that is known without a call.
  bool DeleteTemporariesOfDepth(bool bIncludeResults) {
    return m_sweep.HasCandidates(m_nDepth) && DeleteTemporaries(bIncludeResults);
  }
  // Gives a node new flags. The hold, exclusive and protected flags may also
  // be set or cleared in place; the others decide where the sweep finds the
  // node and change only here.
  void SetItemFlags(SItemNode* pNode, uint32_t nFlags);
  // For an item's Destroy: removes another node whose object goes with the
  // item (telling a debugger), keeping a deletion walk's next node valid.
  void DropItemNode(SItemNode* pNode);
  // "item" or "item.port": the output port, with the item's type.
  CSPOut* FindOutPort(std::wstring_view text, bool* pSpu, int* pType);
  CSPOut* FindOutPortByName(std::wstring_view text, int* pType) { return FindOutPort(text, nullptr, pType); }
  void ItemValueText(std::wstring_view name, std::wstring& text);
  void ItemCountText(std::wstring_view name, std::wstring& text);
  void GetItemAttribute(std::wstring_view name, const std::vector<std::wstring>& args, std::wstring& text);
  // Expands the item references (~name, ~name[], ~name[args], name[?], ...)
  // of a text in marker form. A bracket that refers to nothing becomes the
  // character again, except in a target (bFirstBracket), whose brackets the
  // assignment reads.
  void ExpandItemReferences(std::wstring_view text, std::wstring& result, bool bFirstBracket);
  // The expanded arguments (an empty one as "*") of the bracket list that
  // opens at nOpen (a bracket marker); the position after it, or npos for
  // a missing bracket or too many arguments.
  size_t ParseBracketArgs(std::wstring_view text, size_t nOpen, std::vector<std::wstring>& args);


 private:
  void ThreadProc();
  // Runs frames, queued commands and posted messages until the shell exits.
  void RunUntilExiting();
  // One round of it: the frames until they wait or end, then a queued
  // command or the next posted message.
  void RunUntilWaiting();
  // The line on standard error of a master shell whose first command failed.
  void SayWhyTheFirstCommandFailed();
  // After EXIT 0: the command lines posted until then run, in order.
  void RunCommandsLeft();
  // An EXIT message: the shell ends at once, commands queued or not.
  void ExitNow();
  // A posted command line, unless the shell was told to end.
  void RunCommand(const std::wstring& text);
  void TakeMessage(bool bWait);
  // Runs the oldest queued command line that no MSG LOOP took; false when
  // none is queued.
  bool RunQueuedCommand();
  void PopAllFrames();
  void DeleteAllItems();
  bool DeleteTemporaries(bool bIncludeResults);
  // Files the node by its flags where the sweep finds it, when a sweep may
  // take it; with an order UnfileForSweep gave, at its old place.
  void FileForSweep(SItemNode* pNode, uint64_t nOrder = 0);
  // Takes the node out of the sweep's index; its order there, or 0.
  uint64_t UnfileForSweep(const SItemNode* pNode);
  // AddItem without the look-up of the name.
  SItemNode* AddItemNode(const std::wstring& name, CItem* pItem, uint32_t nFlags);
  // Removes a node (its item already dealt with), moving the deletion
  // walk's next node past it.
  void RemoveItemNode(SItemNode* pNode);
  // Offers a message outside the shell's range to its items; true when one took it.
  bool DispatchToItems(const platform::ThreadMessage& msg);
  // The item's OnMessage; a failed allocation in it is the item's to report.
  bool DeliverToItem(SItemNode& node, const platform::ThreadMessage& msg);
  // Inside a catch block, outside any statement, where nothing answers a
  // failed allocation: the message memory could not hold is dropped and
  // counted (anything else is rethrown); TellDropped logs how many once
  // memory allows.
  void DropMessage();
  // The same for what memory refused between statements, where the answer
  // of one or a log line it wrote was lost: it counts as a lost log line,
  // so that the run that would end 0 ends 1.
  void DropEscape();
  void TellDropped() {
    if (m_nDroppedMessages != 0 || m_nDroppedLines != 0) TellDroppedMessages();
  }
  void TellDroppedMessages();
  std::wstring MakeItemMessageText(platform::ThreadMessage& msg, const wchar_t* pszName);
  void AppendKeyText(const shell_msg::SKey& key, std::wstring& text);
  // The item node a message from that sender names: the sender's own, or
  // that of the item it reports for (CItem::GetMessageSender).
  SItemNode* FindSenderNode(intptr_t nSender);
  // The table of the name's scope, the scope's prefix taken off the name.
  // Inline for the frame's "#" names, which most statements read or write.
  VariableTable* SelectScope(std::wstring_view& name) {
    if (m_pLocals && !name.empty() && name[0] == L'#') {
      name.remove_prefix(1);
      return m_pLocals;
    }
    return SelectOtherScope(name);
  }
  VariableTable* SelectOtherScope(std::wstring_view& name);
  // RC and EMSG are read from the code, not from the table.
  bool ReadsReturnCode() const { return m_bReturnCodeSet && !m_bReturnCodeAssigned; }
  // The detail EMSG gives for the current code, or none.
  const std::wstring* ReturnDetail() const {
    return m_nDetailCode != 0 && m_nDetailCode == m_nReturnCode ? &m_strReturnDetail : nullptr;
  }
  // The table that holds the variable of that name and the name it has
  // there, handed to write (VariableTable&, key) or read (the same,
  // returning bool); RC and EMSG are taken into the table when written.
  template <class Write>
  void WriteVariable(std::wstring_view name, Write write);
  template <class Read>
  bool ReadVariable(std::wstring_view name, Read read);

  platform::CriticalSection m_lock;
  std::atomic<int32_t> m_nRunState{kRunning};
  platform::ThreadId m_nThreadId = 0;
  std::thread m_thread;
  std::wstring m_strThreadFailure;
  platform::Event m_resumeEvent;
  platform::Event m_endEvent;
  platform::CriticalSection m_postLock;
  // Set by Finish (shell thread only); once the shell is closed to command
  // lines (under the post lock), nothing new can arrive for them to wait for.
  bool m_bFinishing = false;
  std::atomic<bool> m_bCommandsClosed{false};
  std::atomic<bool> m_bEndAfterFirstCommand{false};
  bool m_bFirstCommandTaken = false;  // shell thread only
  bool m_bFirstMacroStarted = false;  // shell thread only
  // Memory refused a statement, or what lay between two (shell thread only).
  bool m_bMemoryRefused = false;
  // Set by Stop (under the post lock): the command lines an EXIT 0 left do
  // not run either.
  bool m_bStopped = false;
  bool m_bDebugAllowed = true;
  std::unique_ptr<IMacroDebugger> m_pDebugger;
  bool m_bMakingDebugger = false;
  CShellEnv* m_pEnv;
  CShellServices* m_pServices;
  std::wstring m_strName;
  void* m_pTopFrame = nullptr;
  // The top frame's "#" variables, kept when the frame changes: every local
  // variable's look-up starts here.
  VariableTable* m_pLocals = nullptr;
  VariableTable m_variables;
  int32_t m_nReturnCode = 0;
  bool m_bReturnCodeSet = false;       // RC and EMSG read from the code
  bool m_bReturnCodeAssigned = false;  // a macro assigned one: the table holds both
  std::wstring m_strReturnDetail;      // EMSG for m_nDetailCode
  int32_t m_nDetailCode = 0;           // 0: EMSG is the table text
  uint32_t m_nStatement = 0;           // counts the statements begun
  uint32_t m_nDetailStatement = 0;     // the statement that set the detail
  int32_t m_nDepth = 0;
  std::chrono::steady_clock::time_point m_startTime;
  ItemTable m_items;
  // The nodes of m_items that a sweep may take.
  CSweepIndex m_sweep;
  // While DeleteItemNode runs: the node its caller goes on with.
  SItemNode** m_ppDeletionNext = nullptr;
  // A "#MSG" text not taken yet; a RUN text also knows where its command
  // line starts, so that the shell can run what no macro read.
  struct SQueuedMessage {
    std::wstring m_strText;
    size_t m_nCommand = std::wstring::npos;
    // An advise loop's message ends in the number of the loop's entry as
    // it is when the macro reads the text: the item and the loop's
    // identity (null: any other message).
    const CItem* m_pAdviseItem = nullptr;
    uint64_t m_nAdviseLoop = 0;
  };
  // Sets the number an advise loop's message ends in to the loop's entry
  // now, -1 where the loop or its item has gone.
  void RenumberAdvise(SQueuedMessage& message) const;
  std::deque<SQueuedMessage> m_messages;
  size_t m_nDroppedMessages = 0;  // not yet told
  size_t m_nDroppedLines = 0;     // what escaped statements, not yet told
  std::wstring m_strPendingResult;
  enum : uint8_t { kScalarClosed, kScalarOpen, kScalarHeld } m_scalarResult = kScalarClosed;
  double m_dScalarResult = 0.0;
  void* m_pCurrentSoundfile = nullptr;
  CShellItem* m_pLockedSegmentTable = nullptr;
  bool m_bSegmentLockResult = false;
  std::chrono::steady_clock::time_point m_debugKeyDeadline;
  int32_t m_nDebugKeyCount = 0;
  uint32_t m_naNameCounters[16] = {};
};
