/*
 * Remembers per thread how the first word of a statement was resolved. A caller gets a key from
 * KeyOf, tries Find, and after a miss does the look-up itself and hands the result to Store. The
 * generations in the key make old entries miss, so nothing has to be cleared.
 */
#include "library/interpreter/head_cache.h"

#include <bit>

#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "platform/sync/thread_owned.h"
#include "shell/core/key_compare.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

CHeadCache& CHeadCache::OfThisThread() {
  thread_local CHeadCache* t_pCache = nullptr;
  auto& cache = platform::ThreadOwned(t_pCache);
  return cache;
}

std::optional<CHeadCache::SKey> CHeadCache::KeyOf(CShell& shell, const void* pStatement) {
  const CFrame* pFrame = GetTopFrame(shell);
  CShellEnv* pEnv = shell.GetEnvironment();
  if (!pStatement || !pEnv || (pFrame && pFrame->GetInstance())) return std::nullopt;
  return SKey{&shell, pStatement, shell.GetItemTable().GetKeyGeneration(), pEnv->GetMacroSources().GetKeyGeneration()};
}

size_t CHeadCache::SlotOf(const void* pStatement) {
  // Fibonacci hashing: the statements of a section lie side by side, and
  // their addresses spread over every slot so.
  constexpr unsigned kSlotBits = std::countr_zero(std::tuple_size_v<decltype(m_entries)>);
  // Keeps the top bits of the product: 256 entries give 8 slot bits, so the shift is 56 and the
  // slot lies in 0 to 255.
  return static_cast<size_t>((uint64_t{std::bit_cast<uintptr_t>(pStatement)} * 0x9E3779B97F4A7C15ull) >>
                             (64 - kSlotBits));
}

int CHeadCache::Find(const SKey& key, std::wstring_view head) const {
  const SEntry& entry = m_entries[SlotOf(key.m_pStatement)];
  return entry.m_key == key && EqualExact(entry.m_strHead, head) ? entry.m_nResolution : kUnknown;
}

void CHeadCache::Store(const SKey& key, std::wstring_view head, int nResolution) {
  // Whatever held the slot is overwritten without probing.
  SEntry& entry = m_entries[SlotOf(key.m_pStatement)];
  entry.m_key = key;
  entry.m_strHead.assign(head);
  entry.m_nResolution = nResolution;
}
