// The FILE item's face towards its shell: what CItem asks of it.
#include "items/file/file_attribute.h"
#include "items/file/file_command_items.h"
#include "items/file/set_file_command.h"
#include "items/file/shell_file.h"

// The adapter lives on the stack for this one command, and a table access obtained through it ends
// with it, so the command must not store either.
int32_t CShellFile::RunCommand(CShell& shell, std::span<const CommandWord> words,
                               std::span<const OptionEntry> options) {
  CShellFileCommandItems items(shell);
  return SetFileCommand(&shell, words, options, this, &items);
}

// ReadFileAttribute assigns its text instead of adding to it, so the value is read into a string
// of its own; otherwise what text already holds would be lost.
void CShellFile::AppendAttribute(CShell& shell, const std::vector<std::wstring>& args, std::wstring& text) {
  std::wstring attribute;
  ReadFileAttribute(shell, attribute, static_cast<int>(args.size()), args.data(), *this);
  text += attribute;
}

// An empty size text becomes "0", so the count is not blank.
std::wstring CShellFile::GetCountText() {
  std::wstring size = GetSizeText();
  return size.empty() ? L"0" : size;
}

int32_t CShellFile::AssignElements(CShell& shell, SItemNode&, const std::vector<std::wstring>& args,
                                   SItemNode* pSource, const std::wstring& value) {
  return AssignFileAttribute(shell, args.data(), static_cast<int>(args.size()), pSource, value, *this);
}
