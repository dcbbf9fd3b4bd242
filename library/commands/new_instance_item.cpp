#include "library/commands/new_instance_item.h"

#include "platform/sync/critical_section.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/shell_instance.h"
#include "shell/language/macro_code.h"

SNewItem CreateNewInstance(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>) {
  if (argc < 3) return {nullptr, rc::kTooFewArguments};
  CShellEnv* env = shell.GetEnvironment();
  if (!env) return {nullptr, rc::kThirdArgumentInvalid};
  // The class is looked up and taken into use under the environment's lock,
  // so that no UNLOAD can free it in between.
  platform::CriticalSectionLock lock(env->GetLock());
  auto* section = env->FindMacro(argv[2].m_strText);
  if (!section || section->GetKind() != CMacroCode::kClass) return {nullptr, rc::kThirdArgumentInvalid};
  return {new CShellInstance(&shell, section), 0};
}
