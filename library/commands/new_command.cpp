#include "library/commands/new_command.h"

#include <mutex>
#include <new>

#include "library/commands/builtin_command_table.h"
#include "library/commands/item_kinds.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/numeric_temp.h"
#include "shell/items/shell_item.h"

namespace {

int32_t Soft(bool soft, int32_t hard, int32_t softTwin) { return soft ? softTwin : hard; }

bool HasHeldOrExclusiveItem(CShell& shell) {
  for (SItemNode* node = shell.GetItemTable().GetHead(); node; node = node->m_pNext)
    if (node->m_nFlags & (CShell::kHoldFlag | CShell::kExclusiveFlag)) return true;
  return false;
}

void HoldAllItems(CShell& shell) {
  for (SItemNode* node = shell.GetItemTable().GetHead(); node; node = node->m_pNext) {
    if (!ItemAs<CNumericTemp>(node)) node->m_nFlags |= CShell::kHoldFlag;
  }
}

// The item named by argument 2 in this shell or the shell named by argument
// 3, with one more share for this shell. Looked up and shared under the
// environment's lock; only the share count's own guard is taken inside it,
// never the item lock, so a shell that holds the item while it waits for
// the environment cannot block this one, nor this one it.
SNewItem TakeOver(CShell& shell, int32_t argc, std::span<CommandWord> argv, const SItemKind* kind, bool soft) {
  if (argc < 3) return {nullptr, Soft(soft, rc::kTooFewArguments, rc::kTooFewArgumentsSoft)};
  if (!kind || !kind->Has(SItemKind::kTakeOver)) return {nullptr, Soft(soft, rc::kTypeMismatch, rc::kTypeMismatchSoft)};
  CShellEnv* env = shell.GetEnvironment();
  std::unique_lock<platform::CriticalSection> lock;
  if (env) lock = std::unique_lock(env->GetLock());
  CShell* source = &shell;
  if (argc > 3 && argv[3].m_strText != L"=") {
    source = env ? env->FindShell(argv[3].m_strText) : nullptr;
    if (!source) return {nullptr, rc::kNoSuchShell};
  }
  CItem* item = source->FindItem(argv[2].m_strText, kind->m_nType);
  CShellItem* shared = SharedPart(item);
  if (!shared) return {nullptr, Soft(soft, rc::kShellNotFound, rc::kShellNotFoundSoft)};
  shared->AddRef();
  return {item, 0};
}

// A creator that runs out of memory fails the command with the memory code
// instead of ending the program.
SNewItem Create(const SItemKind& kind, CShell& shell, int32_t argc, std::span<CommandWord> argv,
                std::span<const OptionEntry> options) {
  try {
    return kind.m_pCreate(shell, argc, argv, options);
  } catch (const std::bad_alloc&) {
    return {nullptr, rc::kOutOfMemory};
  }
}

}  // namespace

int32_t NewCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring&) {
  if (argc < 2) return rc::kTooFewArguments;
  const int32_t type = mode + CShell::kTable;
  const SItemKind* kind = ItemKinds().Find(type);
  const bool exclusive = HasOption(options, L"U");
  const bool soft = HasOption(options, L"Ss");
  if (exclusive && HasHeldOrExclusiveItem(shell)) return rc::kInvalidOption;
  std::wstring name;
  if (!shell.MakeUniqueItemName(&argv[1].m_strText, name, type)) return rc::kNoUniqueName;
  shell.SetVariable(L"#NEW", L"*");

  SNewItem made{nullptr, rc::kCommandNotBuilt};
  if (HasOption(options, L"Zz"))
    made = TakeOver(shell, argc, argv, kind, soft);
  else if (kind && kind->m_pCreate)
    made = Create(*kind, shell, argc, argv, options);
  if (made.m_nCode != 0) return made.m_nCode;
  if (!made.m_pItem) return Soft(soft, rc::kCannotAllocateItem, rc::kCannotAllocateItemSoft);

  uint32_t flags = 0;
  if (HasOption(options, L"Gg")) flags |= CShell::kTemporaryFlag;
  if (HasOption(options, L"u")) flags |= CShell::kProtectedFlag;
  if (exclusive) flags |= CShell::kExclusiveFlag;
  // An item the table cannot take for want of memory is no item made.
  if (!shell.AddItem(name, made.m_pItem, flags)) {
    made.m_pItem->Unmake(shell);
    return rc::kOutOfMemory;
  }
  shell.SetVariable(L"#NEW", name);
  if (exclusive) HoldAllItems(shell);
  return 0;
}
