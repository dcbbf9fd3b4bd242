#include "library/commands/item_kinds.h"

#include <atomic>
#include <mutex>

#include "audio/wave/shell_wave.h"
#include "library/commands/new_file_item.h"
#include "library/commands/new_instance_item.h"
#include "library/commands/new_link_items.h"
#include "library/commands/new_table_item.h"
#include "library/commands/new_value_item.h"
#include "shell/core/shell.h"
#include "spu/new_spu_item.h"

namespace {

constexpr uint32_t kTakeOver = SItemKind::kTakeOver;
constexpr uint32_t kSource = SItemKind::kSource;

// One line a kind. A kind without a creator is not built yet: NEW answers
// 157 for it, but its name and prefix are known. DISPLAY and GRAPH get their
// creators from the display layer at start-up (RegisterDisplayItemKinds).
void RegisterItemKinds(CItemKindRegistry& registry) {
  registry.Register({CShell::kTable, L"TABLE", L"T", CreateNewTable, kTakeOver | kSource});
  registry.Register({CShell::kFile, L"FILE", L"F", CreateNewFile, kTakeOver});
  registry.Register({CShell::kMenu, L"MENU", L"M"});
  registry.Register({CShell::kValue, L"VALUE", L"V", CreateNewValue, kSource});
  registry.Register({CShell::kSpu, L"SPU", L"S", CreateNewSpu});
  registry.Register({CShell::kDisplay, L"DISPLAY", L"D"});
  registry.Register({CShell::kGraph, L"GRAPH", L"G"});
  registry.Register(CShellWave::Kind());
  registry.Register({CShell::kInstance, L"INSTANCE", L"I", CreateNewInstance, kTakeOver});
  registry.Register({CShell::kDdeConv, L"DDECONV", L"DDE", CreateNewDdeConv});
  registry.Register({CShell::kIp, L"IP", L"IP", CreateNewIp});
  registry.Register({CShell::kDcom, L"DCOM", L"DCOM", CreateNewDcom});
}

}  // namespace

const CItemKindRegistry& ItemKinds() {
  // A mutex and a flag, not std::call_once: an allocation refused while the
  // kinds register must unwind to the statement, and an exception that
  // crosses pthread_once needs an unwinder glibc loads only then, with
  // memory it no longer has.
  static std::mutex mutex;
  static std::atomic<bool> registered{false};
  if (!registered.load(std::memory_order_acquire)) {
    std::lock_guard lock(mutex);
    if (!registered.load(std::memory_order_relaxed)) {
      RegisterItemKinds(CItemKindRegistry::Get());
      registered.store(true, std::memory_order_release);
    }
  }
  return CItemKindRegistry::Get();
}
