/*
 * Shows, moves, titles and describes the master window, defines its menus, reports the screen and
 * plays sounds. Showing and menu changes are posted as requests, while position, title, screen
 * values and sounds go directly through the desktop object, which may be null. MAIN and DESKTOP
 * leave their answer in #MSG. A request that cannot be posted does not change the return code.
 */
#include <array>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "items/table/shell_table.h"
#include "library/commands/constant_lists.h"
#include "library/commands/desktop_access.h"
#include "library/commands/msg_kinds.h"
#include "shell/core/return_codes.h"
#include "shell/core/window_state.h"
#include "shell/core/shell.h"
#include "shell/values/number_parser.h"

namespace {

// A missing word and "*" both mean that the setting is to be left alone.
bool IsGiven(std::span<CommandWord> argv, size_t index) { return index < argv.size() && argv[index].m_strText != L"*"; }

// Arguments 4 to 7 move the window's normal-position rectangle.
void PlaceWindow(CWindowStateAccess* pWindow, std::span<CommandWord> argv) {
  if (argv.size() < 4 || !pWindow) return;
  // Starting from the present rectangle lets skipped fields keep their values.
  SWindowRect rect = GetWindowRectPlacement(pWindow);
  int32_t* const fields[] = {&rect.m_nX, &rect.m_nY, &rect.m_nWidth, &rect.m_nHeight};
  bool bChanged = false;
  for (size_t i = 0; i < 4 && 3 + i < argv.size(); ++i) {
    int32_t value = 0;
    // Positions may be zero or negative, sizes must be positive. For 5 6 -1 x only the position
    // changes, and a 300 by 200 window keeps its size.
    if (!ParseInteger(argv[3 + i].m_strText, value) || (i >= 2 && value <= 0)) continue;
    *fields[i] = value;
    bChanged = true;
  }
  if (bChanged) SetWindowRectPlacement(pWindow, rect);
}

std::wstring DescribeWindow(CWindowStateAccess* pWindow) {
  // A null window is allowed here and yields -1 for all four numbers.
  const SWindowRect rect = GetWindowRectPlacement(pWindow);
  const std::wstring title = pWindow && pWindow->IsWindow() ? pWindow->GetText() : std::wstring{};
  wchar_t numbers[64];
  // Four numbers of up to 11 characters, five blanks and the end mark take 50 places at most, so
  // 64 are enough.
  std::swprintf(numbers, 64, L" %d %d %d %d ", rect.m_nX, rect.m_nY, rect.m_nWidth, rect.m_nHeight);
  return WindowModeWords()[GetWindowVisibility(pWindow)] + (L' ' + GetWindowShowStateText(pWindow)) + numbers + title;
}

}  // namespace

int32_t MsgMain(CShell& shell, std::span<CommandWord> argv) {
  int32_t nMode = -1;
  if (IsGiven(argv, 1)) {
    nMode = WindowModeKeywords().Lookup(argv[1].m_strText, false);
    // Returns before anything is posted or moved, so a bad mode has no partial effect.
    if (nMode < 0) return rc::kSecondArgumentInvalid;
  }
  const int32_t nStyle = IsGiven(argv, 2) ? WindowStyleKeywords().Lookup(argv[2].m_strText, false) : -1;
  // The lookup's -1 for "not given" becomes 0 and the first keyword becomes 1.
  if (nMode >= 0 || nStyle >= 0) PostToMasterWindow(shell, master_window::SShow{nMode + 1, nStyle + 1});

  CDesktopAccess* pDesktop = GetDesktopAccess();
  CWindowStateAccess* pWindow = pDesktop ? pDesktop->GetMasterWindowState() : nullptr;
  PlaceWindow(pWindow, argv);
  if (argv.size() > 7 && pDesktop) pDesktop->SetMasterWindowTitle(argv[7].m_strText);
  // Read after the move and the new title, so both show in the answer; the show request is merely
  // posted and may not have taken effect yet.
  shell.SetVariable(L"#MSG", DescribeWindow(pWindow));
  return 0;
}

int32_t MsgMenu(CShell& shell, std::span<CommandWord> argv, std::span<const OptionEntry> options) {
  if (!HasOption(options, L"AaSsDd")) return rc::kMissingOption;
  // A takes precedence over S and D, and S over D when both are given.
  if (!HasOption(options, L"Aa")) {
    PostToMasterWindow(shell, master_window::SMenuBar{HasOption(options, L"Ss")});
    return 0;
  }
  if (argv.size() < 3) return rc::kTooFewArguments;
  master_window::SAddPopup popup{argv[1].m_strText, {}};
  if (HasOption(options, L"Tt")) {
    auto* pTable = shell.FindItemOf<CShellTable>(argv[2].m_strText);
    if (!pTable) return rc::kThirdArgumentInvalid;
    std::wstring text;
    // Takes column 0 in entry order and stops at the first entry without a row or text; an empty
    // table gives a popup without items.
    for (int32_t entry = 0, row = 0; pTable->EntryToRow(row, entry) && pTable->GetCellText(row, 0, text); ++entry)
      popup.m_items.push_back(text);
  } else {
    for (size_t i = 2; i < argv.size(); ++i) popup.m_items.push_back(argv[i].m_strText);
  }
  PostToMasterWindow(shell, std::move(popup));
  return 0;
}

int32_t MsgDesktop(CShell& shell) {
  std::array<int32_t, 5> values{};
  CDesktopAccess* pDesktop = GetDesktopAccess();
  std::wstring text;
  // The answer stays empty when there is no desktop or it cannot tell its values.
  if (pDesktop && pDesktop->GetVirtualScreen(values)) {
    wchar_t buffer[96];
    std::swprintf(buffer, 96, L"%d %d %d %d %d", values[0], values[1], values[2], values[3], values[4]);
    text = buffer;
  }
  shell.SetVariable(L"#MSG", text);
  return 0;
}

int32_t MsgBeep(std::span<CommandWord> argv, std::span<const OptionEntry> options) {
  CDesktopAccess* pDesktop = GetDesktopAccess();
  if (!pDesktop) return 0;
  int nSound = 0;
  // The index counts from 0, so S does not pass the test and falls through to the tone or the
  // default sound.
  if (FindOptionIndex(options, L"SAEHQO", nSound) && nSound > 0) {
    pDesktop->PlaySystemSound(nSound);
  } else if (argv.size() >= 3) {
    int32_t nFrequency = 1000;
    int32_t nDuration = 500;
    // A word that is not a number keeps the default, so x 250 plays 1000 for 250.
    if (int32_t value = 0; ParseInteger(argv[1].m_strText, value)) nFrequency = value;
    if (int32_t value = 0; ParseInteger(argv[2].m_strText, value)) nDuration = value;
    pDesktop->PlayTone(nFrequency, nDuration);
  } else {
    pDesktop->PlaySystemSound(-1);
  }
  return 0;
}
