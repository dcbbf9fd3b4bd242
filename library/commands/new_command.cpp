#include "library/commands/new_command.h"

#include <mutex>

#include "audio/wave/new_wave_item.h"
#include "audio/wave/shell_wave.h"
#include "library/commands/builtin_command_table.h"
#include "library/commands/new_file_item.h"
#include "library/commands/new_instance_item.h"
#include "library/commands/new_table_item.h"
#include "library/commands/new_value_item.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/shell_item.h"

namespace {

constexpr int32_t kInvalidOption = 5;
constexpr int32_t kNoUniqueName = 265;

int32_t Soft(bool soft, int32_t hard, int32_t softTwin) { return soft ? softTwin : hard; }

bool HasHeldOrExclusiveItem(CShell& shell) {
  for (SNamedNode* node = shell.GetItemTable().GetHead(); node; node = node->m_pNext)
    if (node->m_nFlags & (CShell::kHoldFlag | CShell::kExclusiveFlag)) return true;
  return false;
}

void HoldAllItems(CShell& shell) {
  for (SNamedNode* node = shell.GetItemTable().GetHead(); node; node = node->m_pNext) {
    const uint32_t type = node->m_nFlags & CShell::kTypeMask;
    if (type != 0 && type != CShell::kNumericTemp) node->m_nFlags |= CShell::kHoldFlag;
  }
}

// The item named by argument 2 in this shell or the shell named by argument
// 3, with one more share for this shell. Looked up and shared under the
// environment's lock; only the share count's own guard is taken inside it,
// never the item lock, so a shell that holds the item while it waits for
// the environment cannot block this one, nor this one it.
SNewItem TakeOver(CShell& shell, int32_t argc, std::span<CommandWord> argv, int32_t type, bool soft) {
  if (argc < 3) return {nullptr, Soft(soft, 2, 351)};
  if (type != CShell::kTable && type != CShell::kFile && type != CShell::kInstance) return {nullptr, Soft(soft, 96, 352)};
  CShellEnv* env = shell.GetEnvironment();
  std::unique_lock<platform::CriticalSection> lock;
  if (env) lock = std::unique_lock(env->GetLock());
  CShell* source = &shell;
  if (argc > 3 && argv[3].m_strText != L"=") {
    source = env ? env->FindShell(argv[3].m_strText) : nullptr;
    if (!source) return {nullptr, 15};
  }
  auto* item = static_cast<CShellItem*>(source->FindItem(argv[2].m_strText, type));
  if (!item) return {nullptr, Soft(soft, 349, 350)};
  item->AddRef();
  return {item, 0};
}

SNewItem Create(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                int32_t type) {
  switch (type) {
    case CShell::kTable:
      return CreateNewTable(shell, argc, argv, options);
    case CShell::kFile:
      return CreateNewFile(shell, argc, argv, options);
    case CShell::kValue:
      return CreateNewValue(shell, argc, argv, options);
    case CShell::kInstance:
      return CreateNewInstance(shell, argc, argv);
    case CShell::kWave: {
      std::unique_ptr<CShellWave> wave;
      int32_t code = CreateNewWave(shell, argc, argv, options, wave);
      return {wave.release(), code};
    }
    default:
      return {nullptr, kCommandNotBuilt};
  }
}

}  // namespace

int32_t NewCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring&) {
  if (argc < 2) return 2;
  const int32_t type = mode + CShell::kTable;
  const bool exclusive = HasOption(options, L"U");
  const bool soft = HasOption(options, L"Ss");
  if (exclusive && HasHeldOrExclusiveItem(shell)) return kInvalidOption;
  std::wstring name;
  if (!shell.MakeUniqueItemName(&argv[1].m_strText, name, type)) return kNoUniqueName;
  shell.SetVariable(L"#NEW", L"*");

  const SNewItem made = HasOption(options, L"Zz") ? TakeOver(shell, argc, argv, type, soft)
                                                  : Create(shell, argc, argv, options, type);
  if (made.m_nCode != 0) return made.m_nCode;
  if (!made.m_pItem) return Soft(soft, 348, 484);

  uint32_t flags = static_cast<uint32_t>(type);
  if (HasOption(options, L"Gg")) flags |= CShell::kTemporaryFlag;
  if (HasOption(options, L"u")) flags |= CShell::kProtectedFlag;
  if (exclusive) flags |= CShell::kExclusiveFlag;
  shell.SetVariable(L"#NEW", name);
  shell.AddItem(name, made.m_pItem, flags);
  if (exclusive) HoldAllItems(shell);
  return 0;
}
