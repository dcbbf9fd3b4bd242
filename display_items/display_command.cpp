/*
 * Carries out a command on a display, given as words and options. SetDisplayCommand makes one
 * proxy, bundles it with the words into a context and takes word 1 either as a window state or as
 * a subcommand, whose handler it finds in a table. Handlers edit the proxy's copies of layout and
 * appearance or call the proxy directly, and return 0 or a code that names the faulty argument.
 * The copies are committed when the proxy ends, so a handler has nothing to store itself.
 */
#include "display_items/display_command.h"

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <vector>

#include "display_items/display_appearance_args.h"
#include "display_items/display_item.h"
#include "display_items/display_layout.h"
#include "display_items/display_layout_edits.h"
#include "display_items/display_proxy.h"
#include "display_items/print_request.h"
#include "items/table/shell_table.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/tool_buttons.h"
#include "shell/core/window_state.h"
#include "shell/items/sub_command_table.h"
#include "shell/language/command_options.h"
#include "shell/values/number_parser.h"

namespace {

// What a handler gets for one command. Word 1 is the state or subcommand and the arguments start
// at word 2. The members are references and views into the caller's data, so a context must not
// outlive the call.
struct SContext {
  CShell& m_shell;
  std::span<const CommandWord> m_words;
  std::span<const OptionEntry> m_options;
  CDisplayProxy& m_proxy;
  bool m_bPrinter;
};

using Handler = int32_t (*)(SContext&);

// The code naming word n, argument n + 1 (64 + n up to the thirtieth, then 4).
int32_t WordCode(size_t n) {
  const int32_t nCode = rc::kFirstArgumentInvalid + static_cast<int32_t>(n);
  // Word 4, the fifth argument, gives 68. Index 29 is the last with a code of its own; from 30 on
  // the general code is used.
  return nCode <= rc::kThirtiethArgumentInvalid ? nCode : rc::kInvalidArgument;
}

// Needs at least two words, which SetDisplayCommand has checked; with exactly two the result is
// empty.
std::span<const CommandWord> Arguments(const SContext& c) { return c.m_words.subspan(2); }

// A button word: a number 4001-4099 is a command id, another number a
// position in the first button set, anything else a button name; 0 when it
// names no button.
int32_t ToolButtonId(const std::wstring& text) {
  int32_t nNumber = 0;
  // The upper bound is exclusive: base 4001 plus 99 is 4100, so 4099 is the last number taken as
  // an id. Other numbers go on to the lookup by position or name.
  if (ParseInteger(text, nNumber) && nNumber >= static_cast<int32_t>(kToolButtonBase) &&
      nNumber < static_cast<int32_t>(kToolButtonBase) + 99)
    return nNumber;
  uint32_t nId = 0;
  return FindToolButton(text, true, &nId, nullptr, nullptr) ? static_cast<int32_t>(nId) : 0;
}

// A toolbar id of 0 or more in word 2, else -1.
int32_t ToolBarId(const SContext& c) {
  int32_t nId = -1;
  // Reads word 2 unchecked, so callers must test the word count first.
  return ParseInteger(c.m_words[2].m_strText, nId) && nId >= 0 ? nId : -1;
}

int32_t Height(SContext& c) {
  SDisplayLayout* pLayout = c.m_proxy.GetLayout();
  if (!pLayout) return 0;
  // The span covers the proxy's own cells, so the heights are changed in place and go out with the
  // commit. A display without a layout counts as success.
  return SetRowHeights(std::span(pLayout->m_cells).first(static_cast<size_t>(pLayout->m_nCellCount)), c.m_words);
}

int32_t Width(SContext& c) {
  if (c.m_words.size() < 3) return rc::kTooFewArguments;
  SDisplayLayout* pLayout = c.m_proxy.GetLayout();
  if (!pLayout) return 0;
  return SetPaneSplit(std::span(pLayout->m_cells).first(static_cast<size_t>(pLayout->m_nCellCount)), c.m_words);
}

// Makes a handler of an appearance setter. As the setter is a template argument, each instance is
// a plain function that fits the table. Without an appearance block nothing is set and the command
// still succeeds.
template <void (*Set)(SGraphAppearance&, std::span<const CommandWord>, bool)>
int32_t Appearance(SContext& c) {
  if (SGraphAppearance* pLook = c.m_proxy.GetAppearance()) Set(*pLook, Arguments(c), c.m_bPrinter);
  return 0;
}

int32_t Title(SContext& c) {
  Appearance<SetTitleAppearance>(c);
  // Words 2 to 4 are the switch, font and colour read above; the caption is no part of the look
  // and goes to the proxy by itself.
  if (c.m_words.size() > 5) c.m_proxy.SetCaption(c.m_words[5].m_strText);
  return 0;
}

// Print [CLIPBOARD | PRINTER | file] /P /S /E /B /G.
int32_t Print(SContext& c) {
  SPictureFileError error;
  // On failure the error filled in by the proxy is passed on, so that the code returned can depend
  // on what went wrong.
  return c.m_proxy.PrintOrCopy(Arguments(c), c.m_options, &error)
             ? 0
             : RefusedPrint(c.m_shell, Arguments(c), rc::kDisplayPrintFailed, error);
}

int32_t Graph(SContext& c) {
  // Naming no graph is allowed and leaves the active one, whereas a name that is not found is an
  // error in the third argument.
  if (c.m_words.size() < 3 || c.m_words[2].m_strText.empty() || c.m_words[2].m_strText == L"*") return 0;
  const CGraphItem* pGraph = c.m_shell.FindItemOf<CGraphItem>(c.m_words[2].m_strText);
  if (!pGraph) return rc::kThirdArgumentInvalid;
  c.m_proxy.ActivateGraph(pGraph->GetWindow());
  return 0;
}

// Resolves each button word before the toolbar is created, so a bad word returns its code without
// leaving a half-built bar.
int32_t AddToolBar(SContext& c) {
  if (c.m_words.size() < 5) return rc::kTooFewArguments;
  const int32_t nId = ToolBarId(c);
  if (nId < 0) return rc::kThirdArgumentInvalid;
  std::vector<int32_t> buttons;
  for (size_t i = 4; i < c.m_words.size(); ++i) {
    if (c.m_words[i].m_strText == L"*") {
      // ToolButtonId uses 0 for no button and such a word ends the loop below, so a 0 in this list
      // can come from "*" alone.
      buttons.push_back(0);
      continue;
    }
    const int32_t nButton = ToolButtonId(c.m_words[i].m_strText);
    // A bad third button is word 6 and gives 70, the seventh argument's code.
    if (nButton == 0) return WordCode(i);
    buttons.push_back(nButton);
  }
  c.m_proxy.CreateToolBar(nId, c.m_words[3].m_strText, buttons);
  return 0;
}

// Works in two ways. With one of the button options the words are buttons to change; otherwise /V
// or /H shows or hides the toolbar numbered in word 2. Button options are tested first, so /V and
// /H have no effect beside them.
int32_t SetToolBar(SContext& c) {
  if (c.m_words.size() < 3) return rc::kTooFewArguments;
  if (FindOption(c.m_options, L"EDCUBS")) {
    // Each setting is 1, 0 or -1 for no change, and the first letter tested wins: /E /U gives 1,
    // 0, -1, while /E /D enables.
    const int32_t nEnable = HasOption(c.m_options, L"E") ? 1 : HasOption(c.m_options, L"D") ? 0 : -1;
    const int32_t nCheck = HasOption(c.m_options, L"C") ? 1 : HasOption(c.m_options, L"U") ? 0 : -1;
    const int32_t nStyle = HasOption(c.m_options, L"B") ? 0 : HasOption(c.m_options, L"S") ? 1 : -1;
    for (const CommandWord& word : Arguments(c)) {
      // A word that names no button is skipped here, unlike in AddToolBar, and the others are
      // still changed.
      if (const int32_t nButton = ToolButtonId(word.m_strText))
        c.m_proxy.SetToolBarButton(nButton, nEnable, nCheck, nStyle);
    }
    return 0;
  }
  if (FindOption(c.m_options, L"VH")) {
    const int32_t nId = ToolBarId(c);
    if (nId < 0) return rc::kThirdArgumentInvalid;
    // /V decides: with both options the toolbar is shown, with /H alone it is hidden.
    c.m_proxy.ShowToolBar(nId, HasOption(c.m_options, L"V"));
  }
  return 0;
}

int32_t DeleteToolBar(SContext& c) {
  if (c.m_words.size() < 3) return rc::kTooFewArguments;
  const int32_t nId = ToolBarId(c);
  if (nId < 0) return rc::kThirdArgumentInvalid;
  c.m_proxy.DestroyToolBar(nId);
  return 0;
}

int32_t AddPopup(SContext& c) {
  if (c.m_words.size() < 4) return rc::kTooFewArguments;
  // With /T word 3 names a table that holds the menu's entries; without it the entries are word 3
  // and those after it. Word 2 is passed on in both forms.
  if (HasOption(c.m_options, L"T")) {
    const CShellTable* pTable = c.m_shell.FindItemOf<CShellTable>(c.m_words[3].m_strText);
    if (!pTable) return rc::kFourthArgumentInvalid;
    c.m_proxy.BuildMenu(c.m_words[2], *pTable);
    return 0;
  }
  c.m_proxy.BuildMenu(c.m_words[2], c.m_words.subspan(3));
  return 0;
}

int32_t SetPopup(SContext& c) {
  if (c.m_words.size() < 3) return rc::kTooFewArguments;
  c.m_proxy.SetMenuItemStates(Arguments(c), c.m_options);
  return 0;
}

int32_t DeletePopup(SContext& c) {
  c.m_proxy.RemoveMenu();
  return 0;
}

using DisplaySubCommands = CSubCommandTable<Handler>;

// Built on the first call and then shared by command handling and by DisplayCommandWords, so both
// use the same list.
const DisplaySubCommands& DisplaySubCommandTable() {
  static const DisplaySubCommands table({{L"Height", Height},
                                         {L"Width", Width},
                                         {L"Axis", Appearance<SetAxisAppearance>},
                                         {L"Frame", Appearance<SetFrameAppearance>},
                                         {L"Markers", Appearance<SetMarkersAppearance>},
                                         {L"Bgcolors", Appearance<SetBackgroundAppearance>},
                                         {L"Legend", Appearance<SetLegendAppearance>},
                                         {L"Title", Title},
                                         {L"Print", Print},
                                         {L"Graph", Graph},
                                         {L"AddToolBar", AddToolBar},
                                         {L"SetToolBar", SetToolBar},
                                         {L"DelToolBar ", DeleteToolBar},
                                         {L"DeleteToolBar", DeleteToolBar},
                                         {L"AddPopup", AddPopup},
                                         {L"SetPopup", SetPopup},
                                         {L"DelPopup", DeletePopup},
                                         {L"DeletePopup", DeletePopup}},
                                        kHardSubCommandCodes);
  return table;
}

// In WindowShowStateWords.
constexpr int32_t kMaximizedWord = 2;

// Raises the case of the typed letter alone, so the entries of a list searched this way have to be
// in capitals.
bool SameUpper(wchar_t cUpper, wchar_t c) { return cUpper == static_cast<wchar_t>(std::towupper(c)); }

// The position of the word in the list, whole and in any case; -1 for none.
int32_t FindWholeWord(const std::wstring& word, const wchar_t* const* ppszList) {
  for (int32_t i = 0; ppszList[i]; ++i) {
    const std::wstring_view entry(ppszList[i]);
    // The lengths are compared first because std::equal takes its count from the entry and would
    // read past a shorter word.
    if (entry.size() == word.size() && std::equal(entry.begin(), entry.end(), word.begin(), SameUpper)) return i;
  }
  return -1;
}

// A window state 0-3, -1 for "*", -2 for a word that is neither.
int32_t FindState(const std::wstring& word) {
  if (word == L"*") return -1;
  const int32_t nState = FindWholeWord(word, WindowModeWords().data());
  // -2 keeps an unknown word apart from "*", so that SetDisplayCommand can go on to try it as a
  // subcommand.
  return nState >= 0 ? nState : -2;
}

// state (0-3, or -1 for "*") [show [x [y [width [height]]]]] /C /F /D /V.
int32_t WindowState(SContext& c, int32_t nState) {
  const int32_t nShow = c.m_words.size() > 2 ? FindWholeWord(c.m_words[2].m_strText, WindowShowStateWords().data()) : -1;
  // Order matters here: states 0 and 1 take effect before the window is placed, 2 and 3 after it,
  // so a window to be shown already has its new position.
  if (nState == 0 || nState == 1) c.m_proxy.ShowAndEnable(nState, false);
  // This show state is set before the placement and the other ones after it; -1, for a missing or
  // unknown word, sets none.
  if (nShow == kMaximizedWord) c.m_proxy.SetShowState(kMaximizedWord);
  // /C wins over a position given in the words.
  if (HasOption(c.m_options, L"C"))
    c.m_proxy.Center();
  else if (c.m_words.size() > 3)
    c.m_proxy.SetPositionFromArgs(c.m_words.subspan(3));
  if (nState == 2 || nState == 3) c.m_proxy.ShowAndEnable(nState, HasOption(c.m_options, L"F"));
  if (nShow >= 0 && nShow != kMaximizedWord) c.m_proxy.SetShowState(nShow);
  const OptionEntry* pSide = FindOption(c.m_options, L"D");
  const OptionEntry* pMode = FindOption(c.m_options, L"V");
  if (!pSide && !pMode) return 0;
  SDisplayLayout* pLayout = c.m_proxy.GetLayout();
  // Side and mode live in the layout copy; without one there is nowhere to put them, and the rest
  // of the command still counts as done.
  if (!pLayout) return 0;
  if (pSide && !pSide->m_strValue.empty()) {
    const int32_t nSide = DialogAlignOfLetter(pSide->m_strValue[0]);
    // Only the first letter of the value is read, and a letter that stands for no side leaves the
    // present one.
    if (nSide >= 0) pLayout->m_nDialogSide = nSide;
  }
  if (pMode && !pMode->m_strValue.empty()) {
    // A and F each set their own flag and leave the other, so two commands can turn on both; W
    // clears the two together.
    switch (std::towupper(pMode->m_strValue[0])) {
      case L'A': pLayout->m_bTopmost = true; break;
      case L'F': pLayout->m_bFullScreen = true; break;
      case L'W': pLayout->m_bTopmost = pLayout->m_bFullScreen = false; break;
      default: break;
    }
  }
  return 0;
}

}  // namespace

std::span<const wchar_t* const> DisplayCommandWords() { return DisplaySubCommandTable().Words(); }

int32_t SetDisplayCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                          platform::WindowHandle hDisplay) {
  // Word 1 is read below and Arguments skips two words, so both rely on this test.
  if (words.size() < 2) return rc::kTooFewArguments;
  CDisplayProxy proxy(hDisplay);
  SContext context{shell, words, options, proxy, HasOption(options, L"P")};
  const bool bApply = HasOption(options, L"A");
  int32_t nCode = 0;
  const int32_t nState = FindState(words[1].m_strText);
  // "*" is -1 and counts as a window state that leaves the mode alone; -2 goes to the subcommands.
  // A state word therefore comes before a subcommand of the same name.
  if (nState >= -1) {
    nCode = WindowState(context, nState);
  } else {
    int32_t nIndex = -1;
    nCode = DisplaySubCommandTable().Select(words, false, nIndex);
    // The index is used only when Select reports 0, as it may still be -1 otherwise.
    if (nCode == 0) nCode = DisplaySubCommandTable().Handler(nIndex)(context);
  }
  // The copies are committed as the proxy ends, applied only after ModifyLayout:
  // a command that failed leaves its edits pending.
  if (nCode == 0 && bApply) proxy.ModifyLayout();
  return nCode;
}
