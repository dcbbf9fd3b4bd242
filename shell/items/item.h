#pragma once

// Adding an item kind:
//   1. One class derived from CItem (and from CShellItem when shells may
//      share it) in its subsystem's folder (items/<kind>/, audio/wave/, ...),
//      overriding what the kind supports; the defaults answer like a kind
//      without that feature.
//   2. One registration in RegisterItemKinds (library/commands/item_kinds.cpp):
//      type code, name, name prefix, NEW creator and flags (SItemKind), for
//      example from a static Kind() of the class.
// The shell, NEW, the item commands, references, assignment and DELETE reach
// the kind only through this interface and the registry.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/thread_messages.h"
#include "shell/core/sorted_named_list.h"

namespace platform {
struct ThreadMessage;
}  // namespace platform

class CItem;
class CNumMatrix;
class CShell;
class CSPIn;
class CSPOut;
struct CommandWord;
struct OptionEntry;

// A shell's item table: item names to items, the node flags holding the
// type code and the lifetime bits (CShell).
using SItemNode = TNamedNode<CItem>;
using ItemTable = TSortedNamedList<CItem>;

// What every object in a shell's item table is. All calls come from the
// thread of the shell that holds the item.
class CItem {
 public:
  CItem() = default;
  virtual ~CItem() = default;
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  // The kind's type code (CShell::ItemType), as the node flags carry it.
  virtual int GetTypeCode() const = 0;

  // The item command "name word ...": words[0] is the item's name. A return
  // code; a kind without commands answers 157 (not built).
  virtual int32_t RunCommand(CShell& shell, std::span<const CommandWord> words,
                             std::span<const OptionEntry> options);
  // name[args]: appends the attribute's text (nothing for an attribute the
  // kind does not have).
  virtual void AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text);
  // name[]: the element count as text.
  virtual std::wstring GetCountText();
  // ~name: the value as text; false when the reference shows the kind's name.
  virtual bool GetValueText(std::wstring& text);
  // The output port of "name" (no port name) or "name.port"; *pSpu tells
  // whether it is a circuit's port. None when the kind has no such port.
  virtual CSPOut* GetOutPort(const std::wstring_view* pPort, bool* pSpu);

  // "name := value" (or name[*] or name[*,*]). pSource is the item the value
  // names, when it names one that can be a source (SItemKind::kSource) other
  // than this one. A return code; kinds that take no value ignore it (0).
  virtual int32_t AssignWhole(CShell& shell, SItemNode& self, SItemNode* pSource, const std::wstring& value);
  // "name[args] := value" for a part of the item.
  virtual int32_t AssignElements(CShell& shell, SItemNode& self, const std::vector<std::wstring>& args,
                                 SItemNode* pSource, const std::wstring& value);
  // As an assignment's source: true for a kind whose value is read as
  // numbers first (a WAVE item's samples), with the matrix (left empty
  // when they cannot be read); false for kinds that targets read directly.
  virtual bool ReadSourceMatrix(CNumMatrix& matrix);

  // Before DELETE takes the node: 0, or the hard code of a refusal.
  virtual int CheckDeletion(CShell& shell);
  // The node is gone, the item about to be let go (DELETE, the end of its
  // frame or of its shell): it finishes what it owes others, such as data it still has to
  // send. 0, or the hard code of what it could not finish, with the reason
  // in `problem`; it goes all the same.
  virtual int32_t Finish(CShell& shell, std::wstring& problem);
  // The node is gone: the shell lets go of the item. The default deletes it;
  // shared kinds give this shell's reference back, and a kind may take
  // further nodes along (CShell::DropItemNode).
  virtual void Destroy(CShell& shell);
  // NEW made the item but could not list it: what the making left outside
  // the program (a file it created) goes too, then the item as Destroy.
  virtual void Unmake(CShell& shell) { Destroy(shell); }

  // Thread messages for the shell's items. The item whose name the messages
  // this one sends carry: itself, or another (a dialog display reports for
  // the MENU item that holds its dialog).
  virtual const CItem* GetMessageSender() { return this; }
  // A timer of the item: true with the elapsed time to report.
  virtual bool ClaimTimer(uint32_t nTimerId, uintptr_t* pElapsed);
  // A port message (sync or data) for one of the item's inputs: true when
  // the input is the item's; a message that brought nothing new gets id 0.
  virtual bool OnPortMessage(CSPIn* pInput, uint32_t& nMessage, uintptr_t wParam);
  // A message that the item's own background work sent to the shell (a
  // device that ended, the end of a conversation, advise data, socket
  // events): the item brings
  // itself up to date before the macro sees the message. True when the
  // message was the item's.
  virtual bool OnMessage(CShell& shell, const platform::ThreadMessage& msg);
  // OnMessage ran out of memory: true when the item told the macro as its
  // own errors do (an IP item's ERROR); otherwise the shell logs it.
  virtual bool ReportOutOfMemory(CShell& shell);
};

// The node's item when it is of the kind T (T::kTypeCode), or none.
template <class T>
T* ItemAs(const SItemNode* pNode) {
  return pNode && pNode->m_pValue && pNode->m_pValue->GetTypeCode() == T::kTypeCode ? static_cast<T*>(pNode->m_pValue)
                                                                                     : nullptr;
}
