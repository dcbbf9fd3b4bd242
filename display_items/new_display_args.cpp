/*
 * Turns the words and options of NEW DISPLAY and NEW GRAPH into argument structs and lays out the
 * cells of a display. Both parsers read the positional words before the options and return at the
 * first fault, so a struct may be half filled unless the result is 0. Options that are absent
 * leave their fields alone and flags are added with OR, so callers should pass a fresh struct. The
 * cell kinds gathered for a display are the input MakeEqualCells expects.
 */
#include "display_items/new_display_args.h"

#include <cwctype>

#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/language/word_lists.h"
#include "shell/values/number_parser.h"

namespace {

// The order is the icon number, so Wave is 2. The closing null ends the list and is left out of
// the span DisplayIconWords returns.
const wchar_t* const kIcons[] = {L"ZEQDefault", L"ZEQ", L"Wave", L"SegmentDir", L"Dataset", L"Viewer", nullptr};
const wchar_t* const kOnOff[] = {L"on", L"off", nullptr};

// The code naming argument n (64 + n up to the thirtieth, then 4).
int32_t NewDisplayArgumentCode(size_t n) {
  // n counts from zero as argv does: argv[4] gives the code of the fifth argument.
  const int32_t nCode = rc::kFirstArgumentInvalid + static_cast<int32_t>(n);
  return nCode <= rc::kThirtiethArgumentInvalid ? nCode : rc::kInvalidArgument;
}

// Only the first letter of a value decides, so "dialog" and "D" mean the same. An empty value
// gives the null character, which callers treat as their default.
wchar_t FirstLetter(const OptionEntry& option) {
  return option.m_strValue.empty() ? L'\0' : static_cast<wchar_t>(std::towupper(option.m_strValue[0]));
}

bool ParseStyle(std::span<const OptionEntry> options, uint32_t& nStyle) {
  const OptionEntry* pStyle = FindOption(options, L"S");
  if (!pStyle) return true;
  switch (FirstLetter(*pStyle)) {
    case L'\0':
    case L'F': nStyle = 0; return true;
    case L'D': nStyle = kDialogDisplay; return true;
    case L'M': nStyle = kCaptionlessDialogDisplay; return true;
    default: return false;
  }
}

bool ParsePanePosition(std::span<const OptionEntry> options, uint32_t& nPosition) {
  const OptionEntry* pPane = FindOption(options, L"D");
  if (!pPane) return true;
  switch (FirstLetter(*pPane)) {
    case L'\0':
    case L'B': nPosition = kPaneBottom; break;
    case L'L': nPosition = kPaneLeft; break;
    case L'R': nPosition = kPaneRight; break;
    case L'A': nPosition = kPaneShown; break;
    default: return false;
  }
  // Reached only when D is present, so F alone changes nothing. D=left with F gives 0x21 | 2 =
  // 0x23.
  if (HasOption(options, L"F")) nPosition |= kPaneDocked;
  return true;
}

}  // namespace

std::span<const wchar_t* const> DisplayIconWords() { return {kIcons, std::size(kIcons) - 1}; }

int32_t ParseNewDisplayArgs(std::span<const CommandWord> argv, std::span<const OptionEntry> options,
                            SNewDisplayArgs& args) {
  if (argv.size() < 4) return rc::kTooFewArguments;
  args.m_strTitle = argv[2].m_strText;
  int32_t nCells = 0;
  if (!ParseInteger(argv[3].m_strText, nCells) || nCells < 0 || nCells > SGraphCell::kMaxCells)
    return rc::kFourthArgumentInvalid;
  // Every cell starts as one graph, so cells without a type word keep that kind. The loop stops at
  // the cell count or at the last word, whichever comes first.
  args.m_cellKinds.assign(static_cast<size_t>(nCells), SGraphCell::kOneGraph);
  for (size_t i = 0; i < args.m_cellKinds.size() && 4 + i < argv.size(); ++i) {
    int32_t nType = 0;
    if (!ParseInteger(argv[4 + i].m_strText, nType) || nType < 1 || nType > 2) return NewDisplayArgumentCode(4 + i);
    args.m_cellKinds[i] = nType == 2 ? SGraphCell::kTwoPanes : SGraphCell::kOneGraph;
  }
  // Only the presence of D matters here; a bad value of D is refused further down.
  if (nCells == 0 && !FindOption(options, L"D")) return rc::kDisplayWithoutCells;
  if (!ParseStyle(options, args.m_nStyle)) return rc::kInvalidOption;
  if (const OptionEntry* pOwner = FindOption(options, L"O")) {
    args.m_strOwner = pOwner->m_strValue;
    args.m_bModal = HasOption(options, L"M");
  }
  if (!ParsePanePosition(options, args.m_nPanePosition)) return rc::kInvalidOption;
  // The flags must follow ParseStyle, which assigns the whole style word and would wipe them.
  if (HasOption(options, L"J")) args.m_nStyle |= kDisplayStyleJoystick;
  if (HasOption(options, L"R")) args.m_nStyle |= kDisplayStyleRestore;
  if (const OptionEntry* pIcon = FindOption(options, L"I")) {
    static const KeywordTable icons(kIcons);
    // A negative lookup result becomes icon 0, so an unknown icon name is not an error.
    args.m_nIcon = std::max(0, icons.Lookup(pIcon->m_strValue, true));
  }
  return 0;
}

int32_t ParseNewGraphArgs(std::span<const CommandWord> argv, std::span<const OptionEntry> options,
                          SNewGraphArgs& args) {
  if (argv.size() < 4) return rc::kTooFewArguments;
  if (!ParseInteger(argv[2].m_strText, args.m_nInputs) || args.m_nInputs < 1) return rc::kThirdArgumentInvalid;
  args.m_strDisplay = argv[3].m_strText;
  if (argv.size() > 4 && !ParseInteger(argv[4].m_strText, args.m_nCell)) return rc::kFifthArgumentInvalid;
  if (argv.size() > 5 && !ParseInteger(argv[5].m_strText, args.m_nPane)) return rc::kSixthArgumentInvalid;
  // A cell or pane that cannot be there is the argument's fault, not the display's.
  if (args.m_nCell < 0 || args.m_nCell >= SGraphCell::kMaxCells) return rc::kFifthArgumentInvalid;
  if (args.m_nPane != 0 && args.m_nPane != 1) return rc::kSixthArgumentInvalid;
  if (HasOption(options, L"O")) args.m_nFlags |= kGraphOwnedFlag;
  if (const OptionEntry* pCursor = FindOption(options, L"C")) {
    // C needs a value: an empty one is refused here, unlike S and D of a display, which have
    // defaults.
    const int nIndex = pCursor->m_strValue.empty() ? -1 : FindKeywordIndex(pCursor->m_strValue, kOnOff, kMatchNoCase);
    if (nIndex < 0) return rc::kInvalidOption;
    if (nIndex == 1) args.m_nFlags |= kGraphNoCursor;
  }
  args.m_bKindFlag = HasOption(options, L"S");
  return 0;
}

std::vector<SGraphCell> MakeEqualCells(std::span<const SGraphCell::Kind> kinds) {
  std::vector<SGraphCell> cells(kinds.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    // Row ends are fractions of the whole: three cells end at 1/3, 2/3 and exactly 1. With no
    // cells the loop never runs, so nothing is divided by zero.
    cells[i].m_dRowEnd = static_cast<double>(i + 1) / static_cast<double>(cells.size());
    cells[i].m_nKind = kinds[i];
    if (kinds[i] == SGraphCell::kTwoPanes) cells[i].m_dPaneSplit = 0.5;
  }
  return cells;
}
