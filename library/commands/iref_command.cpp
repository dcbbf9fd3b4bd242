#include "library/commands/iref_command.h"

#include "items/file/shell_file.h"
#include "library/commands/builtin_command_table.h"
#include "shell/core/shell.h"

namespace {
constexpr int32_t kBadFileArgument = 323;
constexpr int32_t kNoSuchFile = 291;
}  // namespace

int32_t IrefCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t, std::wstring&) {
  const bool soft = HasOption(options, L"Ii");
  if (argc < 1) return soft ? kBadFileArgument : 2;
  auto* file = shell.FindItemOf<CShellFile>(argv[0].m_strText);
  if (!file) return soft ? kBadFileArgument : kNoSuchFile;
  if (file->GetType() != CShellFile::kXml) return soft ? kBadFileArgument : 64;
  return kCommandNotBuilt;
}
