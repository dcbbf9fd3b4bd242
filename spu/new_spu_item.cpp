#include "spu/new_spu_item.h"

#include <string>
#include <vector>

#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "spu/shell_spu.h"
#include "spu/shell_spu_host.h"

SNewItem CreateNewSpu(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options) {
  if (argc < 4) return {nullptr, rc::kTooFewArguments};
  // The source name comes first, then the item name as written, then the inputs.
  std::vector<std::wstring> words{argv[2].m_strText, argv[1].m_strText};
  for (int32_t i = 3; i < argc; ++i) words.push_back(argv[static_cast<size_t>(i)].m_strText);
  // Sources and atoms are looked up while nothing is (un)loaded.
  platform::CriticalSectionLock lock(shell.GetEnvironment()->GetLock());
  int32_t nCode = 0;
  std::wstring why;
  std::unique_ptr<CShellSPU> pSpu =
      CShellSPU::Create(words, std::make_unique<CShellSpuHost>(shell), HasOption(options, L"Nn"), &nCode, &why);
  // EMSG says what failed where the trace does, not only the code's text.
  if (nCode != 0) shell.SetReturnDetail(nCode, why);
  return {pSpu.release(), nCode};
}
