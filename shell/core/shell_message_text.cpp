/*
 * Takes a shell's thread messages between statements and queues those that concern the macro as
 * texts. TakeMessage drives it: WaitMessage fetches a message, lets items claim timers and port
 * news and passes on what lies outside the shell's range; MakeMessageText then builds the words,
 * with MakeItemMessageText for messages that have no layout of their own. An empty text queues
 * nothing. A message lost to a failed allocation is counted, and TellDroppedMessages logs the
 * counts.
 */
#include <cwchar>

#include "platform/memory/allocation_probe.h"
#include "platform/memory/out_of_memory.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/core/tool_buttons.h"
#include "shell/items/item_kind_registry.h"
#include "shell/items/link_item_views.h"
#include "shell/language/key_name.h"
#include "shell/values/sp_in.h"

namespace {

constexpr int kEscapeKey = 27;
constexpr auto kDebugKeyWindow = std::chrono::milliseconds(2000);

std::wstring Format(const wchar_t* pszFormat, auto... args) {
  wchar_t buffer[64];
  // swprintf returns a negative number when the text and its terminator do not fit in the 64
  // characters, and the result is then empty. The longest use here, the five numbers of a wheel
  // message, takes at most 15.
  int n = swprintf(buffer, 64, pszFormat, args...);
  return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

std::wstring Words(std::initializer_list<std::wstring_view> words) {
  std::wstring text;
  for (std::wstring_view word : words) {
    // An empty first word leaves no leading space, but an empty later one still gets its
    // separator: a VALUE message with an empty text ends in a space.
    if (!text.empty()) text += L' ';
    text += word;
  }
  return text;
}

// The text a message carries; empty when it carries none.
std::wstring TextOf(const platform::ThreadMessage& msg) {
  const auto* pText = shell_msg::PayloadOf<shell_msg::SText>(msg);
  return pText ? pText->m_strText : std::wstring();
}

// The number an item's message line shows after the message's name.
int32_t NumberOf(const platform::ThreadMessage& msg) {
  // Keys and wheel turns carry their number in the payload. For the rest wParam is read as signed,
  // so 0xFFFFFFFF shows as -1.
  if (const auto* pKey = shell_msg::PayloadOf<shell_msg::SKey>(msg)) return pKey->Number();
  if (const auto* pWheel = shell_msg::PayloadOf<shell_msg::SWheel>(msg)) return pWheel->Number();
  return static_cast<int32_t>(msg.wParam);
}

// The item a message names as its sender (lParam).
const CItem* SenderOf(const platform::ThreadMessage& msg) { return reinterpret_cast<const CItem*>(msg.lParam); }

// The type word a message line starts with.
std::wstring_view KindName(const SItemNode* pNode) {
  const wchar_t* pszName = CItemKindRegistry::Get().GetName(static_cast<int>(pNode->m_nFlags & CShell::kTypeMask));
  return pszName ? pszName : L"";
}

}  // namespace

// Returns the id of a message in the shell's range, 0 when bWait is false and the queue is empty,
// or kExit when the thread is to quit. Messages outside the range are dealt with inside the loop,
// so one call may work through several.
uint32_t CShell::WaitMessage(platform::ThreadMessage& msg, bool bWait) {
  for (;;) {
    if (bWait) {
      if (!platform::GetMessage(msg)) return shell_msg::kExit;
    } else if (!platform::PeekMessage(msg, true)) {
      return 0;
    }
    if (msg.message == platform::WM_QUIT) return shell_msg::kExit;
    switch (msg.message) {
      case platform::WM_TIMER:
        for (SItemNode* p = m_items.GetHead(); p; p = p->m_pNext) {
          uintptr_t elapsed = 0;
          // The first item to claim the timer becomes the sender of a TIMER message with the
          // elapsed time as its number. An unclaimed timer keeps its id, which is out of range,
          // and goes to the dispatch at the end of the loop.
          if (!p->m_pValue->ClaimTimer(static_cast<uint32_t>(msg.wParam), &elapsed)) continue;
          msg = {shell_msg::kTimer, elapsed, reinterpret_cast<intptr_t>(p->m_pValue)};
          return shell_msg::kTimer;
        }
        break;
      case shell_msg::kPortSync:
      case shell_msg::kPortData: {
        auto* pInput = reinterpret_cast<CSPIn*>(msg.lParam);
        if (!pInput) break;
        for (SItemNode* p = m_items.GetHead(); p; p = p->m_pNext) {
          // The item that takes the news replaces the port as sender. It can also set the message
          // to 0, and the loop then goes on to the next message.
          if (!p->m_pValue->OnPortMessage(pInput, msg.message, msg.wParam)) continue;
          msg.lParam = reinterpret_cast<intptr_t>(p->m_pValue);
          break;
        }
        if (msg.message == 0) continue;  // nothing new arrived
        break;
      }
      case shell_msg::kDeviceExit:
      case shell_msg::kDeviceStop:
      case shell_msg::kDdeDisconnected:
      case shell_msg::kDdeAdviseData:
        // The item gets the message before MakeMessageText reads it, so what it writes into the
        // payload shows in the text.
        if (SItemNode* pNode = FindItemByValue(SenderOf(msg))) DeliverToItem(*pNode, msg);
        break;
      default:
        break;
    }
    if (msg.message >= shell_msg::kFirst && msg.message <= shell_msg::kLast) return msg.message;
    // Anything else belongs to no macro: sockets and the like take theirs.
    if (!DispatchToItems(msg)) m_pServices->DispatchThreadMessage(*this, msg);
  }
}

bool CShell::DispatchToItems(const platform::ThreadMessage& msg) {
  for (SItemNode* p = m_items.GetHead(); p; p = p->m_pNext)
    if (DeliverToItem(*p, msg)) return true;
  return false;
}

// Items take their messages between statements, where no statement's net
// catches a failed allocation: the item reports it as its error, or the
// message counts as dropped, and the program goes on.
bool CShell::DeliverToItem(SItemNode& node, const platform::ThreadMessage& msg) {
  try {
    return node.m_pValue->OnMessage(*this, msg);
  } catch (...) {
    if (!platform::IsRefusal()) throw;
  }
  // The report may itself run out of memory, hence a net of its own. The message counts as dropped
  // if the report fails that way or returns false.
  try {
    if (node.m_pValue->ReportOutOfMemory(*this)) return true;
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
  }
  ++m_nDroppedMessages;
  // True although nothing handled the message: it ends the search in DispatchToItems, so no
  // further item is offered it.
  return true;
}

// Call this only inside a catch block, as the bare throw passes on whatever is not a refused
// allocation. The same holds for DropEscape, which counts a log line instead.
void CShell::DropMessage() {
  if (!platform::IsRefusal()) throw;
  ++m_nDroppedMessages;
}

void CShell::DropEscape() {
  if (!platform::IsRefusal()) throw;
  ++m_nDroppedLines;
  m_bMemoryRefused = true;
  if (m_pEnv) m_pEnv->NoteLostLogLine();
}

// Expects at least one count above 0, since it would log a line even with both at 0.
void CShell::TellDroppedMessages() {
  try {
    std::wstring counts;
    if (m_nDroppedMessages) counts = platform::CountOf(m_nDroppedMessages, L"message", L"messages");
    if (m_nDroppedMessages && m_nDroppedLines) counts += L" and ";
    if (m_nDroppedLines) counts += platform::CountOf(m_nDroppedLines, L"log line", L"log lines");
    LogLine(platform::DroppedLine(counts, m_nDroppedMessages + m_nDroppedLines));
    // Cleared only once LogLine has returned, so counts that could not be told are kept for a
    // later call.
    m_nDroppedMessages = m_nDroppedLines = 0;
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;  // still short: told later
  }
}

void CShell::TakeMessage(bool bWait) {
  TellDropped();
  // Between statements, as for the items: a message memory cannot hold is
  // dropped.
  try {
    platform::ThreadMessage msg;
    if (WaitMessage(msg, bWait) == 0) return;
    platform::ProbeAllocation(platform::EAllocationSite::kShellMessage);
    std::wstring text = MakeMessageText(msg);
    if (text.empty()) return;
    size_t nCommand = std::wstring::npos;
    if (msg.message == shell_msg::kRun)
      if (const auto* pCommand = shell_msg::PayloadOf<shell_msg::SCommandLine>(msg))
        nCommand = text.size() - pCommand->m_strText.size();
    const auto* pAdvise = shell_msg::PayloadOf<shell_msg::SAdviseData>(msg);
    // Only a message whose loop had an entry keeps its sender and loop identity, which
    // RenumberAdvise needs to look the index up again.
    const bool bLoop = msg.message == shell_msg::kDdeAdviseData && pAdvise && pAdvise->m_nAdvise >= 0;
    m_messages.push_back({std::move(text), nCommand, bLoop ? SenderOf(msg) : nullptr, bLoop ? pAdvise->m_nLoop : 0});
  } catch (...) {
    DropMessage();
  }
}

void CShell::RenumberAdvise(SQueuedMessage& message) const {
  if (!message.m_pAdviseItem) return;
  // The item may have been deleted while the text was queued, so the stored pointer serves only as
  // a search key until a node is found.
  SItemNode* pNode = FindItemByValue(message.m_pAdviseItem, kDdeConv);
  const auto* pConv = pNode ? dynamic_cast<const CDdeConvView*>(pNode->m_pValue) : nullptr;
  // The index is the word after the last space, so "DDECONV c ADVISEDATA x 3" becomes "DDECONV c
  // ADVISEDATA x 1" when the loop is now entry 1, and ends in -1 when the conversation item is
  // gone.
  const size_t nNumber = message.m_strText.rfind(L' ') + 1;
  message.m_strText.replace(nNumber, std::wstring::npos,
                            Format(L"%d", pConv ? pConv->FindLoop(message.m_nAdviseLoop) : -1));
}

// Call it once per message, as making the text has effects: EXIT ends the run, TRACE enters debug
// mode and DROPFILE adds an item to the shell.
std::wstring CShell::MakeMessageText(platform::ThreadMessage& msg) {
  const wchar_t* pszName = shell_msg::GetName(msg.message);
  if (!pszName) return {};
  switch (msg.message) {
    case shell_msg::kExit:
      ExitNow();
      return {};
    case shell_msg::kRun: {
      const auto* pCommand = shell_msg::PayloadOf<shell_msg::SCommandLine>(msg);
      // A finishing shell still runs the commands posted before it finished.
      if ((m_nRunState >= kExiting && !m_bFinishing) || !pCommand) return {};
      return Words({L"SHELL", pCommand->m_strSender, L"RUN", pCommand->m_strText});
    }
    case shell_msg::kTrace: {
      const auto* pRequest = shell_msg::PayloadOf<shell_msg::STraceRequest>(msg);
      if (m_nRunState >= kExiting || !pRequest) return {};
      std::wstring text = Words({L"SHELL", pRequest->m_strSender, L"DEBUG"});
      std::wstring trace = L"Trace-Message \"" + text + L"\" received -> enter debug mode";
      EnterDebugMode(pRequest->m_bBreak, &trace);
      return text;
    }
    case shell_msg::kDropFile: {
      const auto* pFiles = shell_msg::PayloadOf<shell_msg::SDroppedFiles>(msg);
      CItem* pTable = pFiles ? m_pServices->MakeFileNameTable(*this, pFiles->m_paths) : nullptr;
      if (!pTable) return {};
      std::wstring table;
      MakeUniqueItemName(nullptr, table, kTable);
      if (!AddItem(table, pTable, 0)) {
        // The shell did not take the table, so it still belongs to this method.
        pTable->Destroy(*this);
        return {};
      }
      SItemNode* pNode = FindSenderNode(msg.lParam);
      if (!pNode) return Words({L"MAIN MAIN DROPFILE", table});
      return Words({KindName(pNode), pNode->GetKey(), pszName, table});
    }
    case shell_msg::kDdeDisconnected:
      if (SItemNode* pNode = FindItemByValue(SenderOf(msg), kDdeConv))
        return Words({L"DDECONV", pNode->GetKey(), L"EXIT"});
      return {};
    case shell_msg::kDdeAdviseData: {
      const auto* record = shell_msg::PayloadOf<shell_msg::SAdviseData>(msg);
      SItemNode* pNode = FindItemByValue(SenderOf(msg), kDdeConv);
      if (!record || !pNode) return {};
      std::wstring text = Words({L"DDECONV", pNode->GetKey(), L"ADVISEDATA", record->m_strItem,
                                 Format(L"%d", record->m_nAdvise)});
      // This text does not pass through MakeItemMessageText, so the debugger is told here.
      if (m_pDebugger) m_pDebugger->OnWatchEvent(*pNode->m_pValue, IMacroDebugger::kWatchMessage, text);
      return text;
    }
    case shell_msg::kIpSend:
      if (SItemNode* pNode = FindItemByValue(SenderOf(msg)))
        return Words({L"IP", pNode->GetKey(), L"SEND", Format(L"%d", static_cast<int32_t>(msg.wParam))});
      return {};
    case shell_msg::kIpError:
      if (SItemNode* pNode = FindItemByValue(SenderOf(msg)))
        return Words({L"IP", pNode->GetKey(), L"ERROR", TextOf(msg)});
      return {};
    default:
      break;
  }
  return MakeItemMessageText(msg, pszName);
}

// The usual layout is type word, item name, message name and parameter, as in "MENU m UPDATE 5".
// Without a sender MAIN MAIN stands for the first two; a sender that is not an item of this shell
// gives no text.
std::wstring CShell::MakeItemMessageText(platform::ThreadMessage& msg, const wchar_t* pszName) {
  const bool bText = shell_msg::PayloadOf<shell_msg::SText>(msg) != nullptr;
  std::wstring parameter = bText ? TextOf(msg) : Format(L"%d", NumberOf(msg));
  if (!msg.lParam) return Words({L"MAIN MAIN", pszName, parameter});
  SItemNode* pNode = FindSenderNode(msg.lParam);
  if (!pNode) return {};
  // Returning here skips the watch event below, so a message the debugger claims is not reported
  // back to it.
  if (m_pDebugger && (pNode->m_nFlags & kTypeMask) == kMenu && m_pDebugger->ClaimsMessage(*pNode->m_pValue, msg))
    return L"DEBUGMSG";
  const auto* pKey = shell_msg::PayloadOf<shell_msg::SKey>(msg);
  std::wstring line;
  // Escape becomes CANCEL -1 and bypasses AppendKeyText, so it leaves the debug key count as it
  // was.
  if (pKey && pKey->m_nKeyCode == kEscapeKey) {
    line = Words({KindName(pNode), pNode->GetKey(), shell_msg::GetName(shell_msg::kCancel), L"-1"});
  } else {
    line = Words({KindName(pNode), pNode->GetKey(), pszName, parameter});
    if (pKey) {
      AppendKeyText(*pKey, line);
    } else if (msg.message == shell_msg::kToolCommand || msg.message == shell_msg::kToolCheck ||
               msg.message == shell_msg::kToolUncheck) {
      line += L' ';
      AppendToolButtonName(static_cast<uint32_t>(msg.wParam), line);
    } else if (const auto* pWheel = shell_msg::PayloadOf<shell_msg::SWheel>(msg)) {
      // The order differs from the bits of Number(): delta, Ctrl, Shift, left, right. A delta of
      // -120 with Ctrl and the left button has the number -120 * 65536 + 8 + 1 = -7864311 and adds
      // " -120 1 0 1 0".
      line += Format(L" %d %d %d %d %d", pWheel->m_nDelta, pWheel->m_bControl, pWheel->m_bShift,
                     pWheel->m_bLeftButton, pWheel->m_bRightButton);
    }
  }
  // AppendKeyText empties the line for a debug key, and then there is nothing to report.
  if (!line.empty() && m_pDebugger) m_pDebugger->OnWatchEvent(*pNode->m_pValue, IMacroDebugger::kWatchMessage, line);
  return line;
}

SItemNode* CShell::FindSenderNode(intptr_t nSender) {
  SItemNode* pNode = FindItemByValue(reinterpret_cast<const CItem*>(nSender));
  if (!pNode) return nullptr;
  // An item may report for another, as a dialog's display does for its MENU item, and the macro
  // then sees the other's name. If that one is not in this shell, the item's own node stands.
  const CItem* pReporter = pNode->m_pValue->GetMessageSender();
  SItemNode* pReporterNode = pReporter != pNode->m_pValue ? FindItemByValue(pReporter) : nullptr;
  return pReporterNode ? pReporterNode : pNode;
}

void CShell::AppendKeyText(const shell_msg::SKey& pressed, std::wstring& text) {
  std::wstring key;
  int nDebug = FormatKeyName(key, pressed.m_nKeyCode, pressed.m_bControl, pressed.m_bShift);
  text += L' ';
  text += key;
  // An ordinary key that gets here resets the count, so the two debug presses must follow each
  // other. Without a frame a debug key counts as ordinary and keeps its text.
  if (nDebug == 0 || !m_pServices->HasFrame(*this)) {
    m_nDebugKeyCount = 0;
    return;
  }
  // A debug key never reaches the macro; Ctrl+D twice within two seconds
  // opens the debugger.
  text.clear();
  auto now = std::chrono::steady_clock::now();
  if (++m_nDebugKeyCount == 1) {
    m_debugKeyDeadline = now + kDebugKeyWindow;
    return;
  }
  // The second press ends the pair even when it comes too late: presses at 0, 3 and 4 seconds open
  // nothing, as the one at 4 counts as a first press again.
  m_nDebugKeyCount = 0;
  if (nDebug != 1 || now > m_debugKeyDeadline) return;
  text = Words({L"SHELL", m_strName, L"DEBUG"});
  std::wstring trace = L"debug key detected -> enter debug mode";
  EnterDebugMode(true, &trace);
}
