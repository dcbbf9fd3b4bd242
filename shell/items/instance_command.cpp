/*
 * Runs the lock commands of an INSTANCE item: the second word picks the sub-command, and the
 * instance's own lock calls do the work for the owner that stands for the shell. Lock reports
 * whether that owner held the lock already, and LOCK and UNLOCK build their return codes on this
 * answer.
 */
#include "shell/items/instance_command.h"

#include <cwctype>

#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/items/shell_instance.h"
#include "shell/language/command_options.h"
#include "shell/values/number_parser.h"

namespace {

enum { kLock, kUnlock, kTryLock };
const wchar_t* const kSubCommands[] = {L"LOCK", L"UNLOCK", L"TRYLOCK", nullptr};

// Only word is folded to upper case, so keyword must be upper case already.
bool Is(std::wstring_view word, std::wstring_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (static_cast<wchar_t>(std::towupper(static_cast<wint_t>(word[i]))) != keyword[i]) return false;
  return true;
}

// The sub-command the word spells out in full, in any case, or -1.
int SubCommandOf(std::wstring_view word) {
  for (int i = 0; kSubCommands[i]; ++i)
    if (Is(word, kSubCommands[i])) return i;
  return -1;
}

}  // namespace

std::span<const wchar_t* const> InstanceCommandWords() { return ListWords(kSubCommands); }

int SetInstanceCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                       CShellInstance* pInstance) {
  if (words.size() < 2) return rc::kTooFewArguments;
  const int nSub = SubCommandOf(words[1].m_strText);
  int nSoft = HasOption(options, L"Ss") ? 1 : 0;
  if (nSub == kLock) return pInstance->Lock(LockOwnerOf(shell), false) ? rc::kLockRefused : 0;
  if (nSub == kUnlock) {
    // Taking the lock is how UNLOCK learns whether the shell held it; Unlock(false) then gives it
    // up in both cases.
    bool bHeld = pInstance->Lock(LockOwnerOf(shell), false);
    pInstance->Unlock(false);
    return bHeld ? 0 : rc::kLockRefused;
  }
  if (nSub != kTryLock) return rc::kUnknownSubCommand;
  int32_t nTimeout = 1;
  // A missing, unreadable or negative time falls back to 1, while 0 is passed on as given.
  if (words.size() < 3 || !ParseInteger(words[2].m_strText, nTimeout) || nTimeout < 0) nTimeout = 1;
  bool bAlready = false;
  if (!pInstance->TryLock(LockOwnerOf(shell), &bAlready, static_cast<uint32_t>(nTimeout), false))
    return rc::kLockedBySomeoneElse + nSoft;
  return bAlready ? rc::kAlreadyOwner + nSoft : 0;
}
