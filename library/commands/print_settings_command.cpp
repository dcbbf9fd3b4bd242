/*
 * Writes positional words into the shared print settings and returns the settings as text. The
 * words are applied inside the callback given to ModifyPrintSettings; the line is built from the
 * copy it returns, or from a newer copy taken after the dialog call.
 */
#include "library/commands/print_settings_command.h"

#include <array>
#include <cwchar>

#include "shell/core/print_settings.h"
#include "shell/values/number_parser.h"

namespace {

void ApplyArguments(std::span<CommandWord> argv, SPrintSettings& settings) {
  const std::array<int32_t*, 6> integers = {&settings.m_nCommand,   &settings.m_nArea,       &settings.m_nPictureMode,
                                            &settings.m_bLandscape, &settings.m_nPageLayout, &settings.m_nFileFormat};
  const std::array<float*, 6> numbers = {&settings.m_fMarginLeft,   &settings.m_fMarginRight, &settings.m_fMarginTop,
                                         &settings.m_fMarginBottom, &settings.m_fWidth,       &settings.m_fHeight};
  // The position picks the field: 0 to 5 an integer, 6 to 11 a float, 12 the printer. Index 7
  // lands in numbers[1], the right margin; words from index 13 on are ignored.
  for (size_t i = 0; i < argv.size() && i < 13; ++i) {
    const std::wstring& text = argv[i].m_strText;
    if (i < integers.size()) {
      int32_t value = 0;
      if (ParseInteger(text, value)) *integers[i] = value;
    } else if (i < integers.size() + numbers.size()) {
      double value = 0;
      if (ParseNumber(text, value)) *numbers[i - integers.size()] = static_cast<float>(value);
    } else {
      // Taken as it stands, so an empty word clears the printer name.
      settings.m_strPrinter = text;
    }
  }
}

}  // namespace

int32_t PrintSettingsCommand(CShell&, int32_t, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t mode,
                             std::wstring& result) {
  SPrintSettings settings = ModifyPrintSettings([argv](SPrintSettings& shared) { ApplyArguments(argv, shared); });
  if (mode == 1) {
    ShowPrintDialog();
    settings = GetPrintSettings();
  }
  wchar_t text[512];
  std::swprintf(text, 512, L"%d %d %d %d %d %d %g %g %g %g %g %g ", settings.m_nCommand, settings.m_nArea,
                settings.m_nPictureMode, settings.m_bLandscape, settings.m_nPageLayout, settings.m_nFileFormat,
                settings.m_fMarginLeft, settings.m_fMarginRight, settings.m_fMarginTop, settings.m_fMarginBottom,
                settings.m_fWidth, settings.m_fHeight);
  // The printer name is added outside the buffer, so its length is not bound by the 512
  // characters; the format's last blank separates it.
  result = text + settings.m_strPrinter;
  return 0;
}
