#include "library/commands/arg_command.h"

#include "library/commands/builtin_command_table.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"

namespace {
constexpr int32_t kUnknownMacro = 8;
}  // namespace

int32_t ArgCommand(CShell& shell, int32_t, std::span<CommandWord>, std::span<const OptionEntry>, int32_t,
                   std::wstring&) {
  return shell.GetServices().HasFrame(shell) ? kCommandNotBuilt : kUnknownMacro;
}
