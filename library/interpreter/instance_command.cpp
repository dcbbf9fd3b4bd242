/*
 * Turns the second word of an instance item's command, in any letter case, into a lock, unlock or
 * timed try and maps the answer to a return code.
 */
#include "library/interpreter/instance_command.h"

#include <cwctype>

#include "shell/language/command_options.h"
#include "shell/items/shell_instance.h"
#include "shell/values/number_parser.h"

namespace {

constexpr int kTooFewArguments = 2;
constexpr int kLockState = 7;
constexpr int kBadSubCommand = 65;
constexpr int kNotObtained = 381;
constexpr int kAlreadyOwner = 383;

// Only word is raised to upper case, so keyword must be in capitals.
bool Is(std::wstring_view word, std::wstring_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (static_cast<wchar_t>(std::towupper(static_cast<wint_t>(word[i]))) != keyword[i]) return false;
  return true;
}

}  // namespace

int SetInstanceCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                       CShellInstance* pInstance) {
  if (words.size() < 2) return kTooFewArguments;
  const std::wstring& sub = words[1].m_strText;
  int nSoft = HasOption(options, L"Ss") ? 1 : 0;
  if (Is(sub, L"LOCK")) return pInstance->Lock(shell, false) ? kLockState : 0;
  if (Is(sub, L"UNLOCK")) {
    // Locking first tells whether the lock was already held: a second UNLOCK takes it, gives it
    // back and returns 7.
    bool bHeld = pInstance->Lock(shell, false);
    pInstance->Unlock(false);
    return bHeld ? 0 : kLockState;
  }
  if (!Is(sub, L"TRYLOCK")) return kBadSubCommand;
  int32_t nTimeout = 1;
  // A missing, unreadable or negative timeout becomes 1, so "-5" waits as 1 does; 0 is kept.
  if (words.size() < 3 || !ParseInteger(words[2].m_strText, nTimeout) || nTimeout < 0) nTimeout = 1;
  bool bAlready = false;
  // The option adds one to either failure code: 381 becomes 382, 383 becomes 384.
  if (!pInstance->TryLock(shell, &bAlready, static_cast<uint32_t>(nTimeout), false)) return kNotObtained + nSoft;
  return bAlready ? kAlreadyOwner + nSoft : 0;
}
