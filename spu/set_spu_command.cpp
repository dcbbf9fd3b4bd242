// SET on an SPU item: EXIT, STOP and RUN, posted to the SPU's thread.
#include "spu/set_spu_command.h"

#include <string>

#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/values/number_parser.h"
#include "spu/shell_spu.h"

namespace {

// Each sub-command is the message it posts. A missing keyword counts as an
// unknown one, words after the count are ignored, and option S changes
// nothing.
using SpuSubCommands = CSubCommandTable<uint32_t>;

const SpuSubCommands& SpuSubCommandTable() {
  static const SpuSubCommands table(
      {{L"EXIT", CShellSPU::kMsgExit}, {L"STOP", CShellSPU::kMsgStop}, {L"RUN", CShellSPU::kMsgRun}},
      {rc::kUnknownSubCommand, rc::kUnknownSubCommand, rc::kTooManyArguments, rc::kUnknownSubCommand,
       rc::kTooManyArguments});
  return table;
}

}  // namespace

const CSubCommandKeywords& SpuCommands() { return SpuSubCommandTable(); }

int32_t CShellSPU::RunCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry>) {
  int32_t index = -1;
  if (const int code = SpuSubCommandTable().Select(words, false, index)) return code;
  int32_t nCount = 0;
  if (words.size() > 2 && !ParseInteger(words[2].m_strText, nCount)) return rc::kThirdArgumentInvalid;
  if (PostCommand(&shell, SpuSubCommandTable().Handler(index), static_cast<uintptr_t>(nCount))) return 0;
  // A threadless run that an atom failed (at its start, say) tells why.
  std::wstring why;
  if (GetErrorText(&why)) return shell.SetReturnReason(rc::kCannotPostSpuMessage, why);
  return rc::kCannotPostSpuMessage;
}
