/*
 * Runs a statement that sets a dialog item, by trying it against a chain of keyword tables.
 * SetMenuCommand picks the form from word 1: a state, a dialog command, a control index or,
 * failing these, a statement for the display; for a control, ControlForm does the same with word
 * 2. The forms share one SStatement with the words, options, dialog proxy and host, and count
 * words from the start of the statement. Position, options and names of a new control are checked
 * before it is sent.
 */
#include "dialogs/menu_command.h"

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "dialogs/dialog_proxy.h"
#include "dialogs/controls/control_info.h"
#include "display_items/display_requests.h"
#include "display_items/menu_command_words.h"
#include "shell/core/keyword_table.h"
#include "shell/core/return_codes.h"
#include "shell/core/window_state.h"
#include "shell/items/argument_parsers.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/values/number_parser.h"

using dialogs::SControlInfo;

namespace {

// Positions in MenuCommandWords.
enum DialogWord { kDialogTitle, kDialogLayout, kDialogAddPopup, kDialogSetPopup, kDialogDelPopup, kDialogDeletePopup, kDialogContextMenu, kDialogFocus };
// Positions in WindowModeWords.
enum StateWord { kNoWindow };
constexpr const wchar_t* kStartEditWords[] = {L"STARTEDIT", nullptr};
// Positions in MenuControlCommandWords.
enum ControlWord { kControlTitle, kBitmap, kControlFocus, kInput };

// Returns the word's position in the table; callers take a negative result as no match and go on
// to the next table.
int32_t Find(const wchar_t* const* ppszWords, std::wstring_view word, bool bNumber = false) {
  const KeywordTable table(ppszWords);
  return table.Lookup(word, bNumber);
}

bool IsOmitted(std::span<const CommandWord> words, size_t n) {
  return words.size() <= n || words[n].m_strText == L"*";
}

// Holds views and references only, so it must not outlive the SetMenuCommand call that made it.
struct SStatement {
  std::span<const CommandWord> m_words;
  std::span<const OptionEntry> m_options;
  CDialogProxy& m_dialog;
  IMenuHost& m_host;

  // The words from n on.
  std::span<const CommandWord> From(size_t n) const {
    // The subspan of a std::span is undefined for an offset past the end, hence the test for short
    // statements.
    return n < m_words.size() ? m_words.subspan(n) : std::span<const CommandWord>{};
  }
  const OptionEntry* Option(std::wstring_view letters) const { return FindOption(m_options, letters); }
  bool Has(std::wstring_view letters) const { return HasOption(m_options, letters); }
};

// A dialog statement that is no dialog's: the display answers it.
int32_t ToDisplay(SStatement& s) { return s.m_host.RunDisplayCommand(s.m_words, s.m_options); }

// The dialog pane's state by the state word (-1: none), then the options'
// transfer and layout for the whole dialog. A failed transfer is not hidden
// behind the pane's code: the first non-zero code wins.
int32_t DialogState(SStatement& s, int32_t state) {
  int32_t nPending = 0;
  // On a dialog display the pane is shown enabled whatever the state word says, and the statement
  // itself goes to the display.
  if (s.m_host.IsDialogDisplay()) {
    s.m_host.SetDialogPane(false, display_req::kPaneShownEnabled);
    nPending = ToDisplay(s);
  } else if (state >= 0) {
    s.m_host.SetDialogPane(true, state);
  }
  // kNoWindow ends here, so its options cause no transfer or layout.
  if (state == kNoWindow || s.m_options.empty()) return nPending;
  const int32_t nCode = s.m_dialog.SetControlStatesFromArgs(-1, -1, {}, s.m_options);
  return nPending != 0 ? nPending : nCode;
}

// Reportable items of a popup: all but separators and submenu markers.
int32_t CountCommandItems(const std::vector<std::wstring>& items) {
  // Open, *, >More, A, B, <, Close gives 4. The separator must be exactly *, while a text that
  // begins with > or < is a marker.
  return static_cast<int32_t>(std::count_if(items.begin(), items.end(), [](const std::wstring& text) {
    return text != L"*" && !text.starts_with(L'>') && !text.starts_with(L'<');
  }));
}

int32_t AddPopup(SStatement& s) {
  if (s.m_words.size() < 4) return rc::kTooFewArguments;
  std::vector<std::wstring> items;
  if (s.Has(L"Tt")) {
    const CShellTable* pTable = s.m_host.FindTable(s.m_words[3].m_strText);
    if (!pTable) return rc::kFourthArgumentInvalid;
    items = CDialogProxy::FirstColumnTexts(*pTable);
  } else {
    for (const CommandWord& word : s.From(3)) items.push_back(word.m_strText);
  }
  // Item 100 would report the next popup's first code.
  if (CountCommandItems(items) > kMaxPopupItems) return rc::kTooManyArguments;
  s.m_dialog.DefinePopup(s.m_words[2].m_strText, std::move(items));
  return 0;
}

int32_t DialogCommand(SStatement& s, int32_t word) {
  // These words serve two owners: with option X they act on the dialog's popups, without it the
  // display answers.
  const bool bPopup = word == kDialogAddPopup || word == kDialogSetPopup || word == kDialogDelPopup || word == kDialogDeletePopup;
  if (bPopup && !s.Has(L"Xx")) return ToDisplay(s);
  switch (word) {
    case kDialogTitle:
      // An omitted title sets an empty caption; it does not keep the old one.
      s.m_host.SetCaption(IsOmitted(s.m_words, 2) ? std::wstring() : s.m_words[2].m_strText);
      return 0;
    case kDialogLayout: s.m_dialog.SetMargins(s.From(2)); return 0;
    case kDialogAddPopup: return AddPopup(s);
    case kDialogSetPopup: s.m_dialog.SetPopupItemStates(s.From(2), s.m_options); return 0;
    case kDialogDelPopup:
    case kDialogDeletePopup: s.m_dialog.DeleteAllPopups(); return 0;
    case kDialogContextMenu: s.m_dialog.TrackPopup(s.m_words.size() > 2 ? &s.m_words[2] : nullptr); return 0;
    default: s.m_dialog.SetFocusControl(-1); return 0;
  }
}

// --- adding a control --------------------------------------------------------------

// The first letter of the set among the options (either case), or none.
const OptionEntry* Letter(const SStatement& s, wchar_t letter) {
  // For a digit such as 3 both entries are the same character, which changes nothing. The closing
  // 0 lets the array convert to a wstring_view.
  const wchar_t letters[] = {static_cast<wchar_t>(std::towupper(letter)), static_cast<wchar_t>(std::towlower(letter)),
                             0};
  return s.Option(letters);
}

// Digits and letters are synonyms, so 2, F and f agree; other characters yield 0, which sets no
// bits.
int32_t ResizeLevel(wchar_t c) {
  switch (c) {
    case L'1': case L'H': case L'h': return 1;
    case L'2': case L'F': case L'f': return 2;
    case L'3': case L'A': case L'a': return 3;
    default: return 0;
  }
}

// W<letters>: two letters (horizontal, vertical behaviour) or four (horizontal
// move, vertical move, width growth, height growth).
bool ParseResizeLetters(const std::wstring& letters, uint8_t& flags) {
  // Each behaviour has two bits: vertical move 0-1, horizontal move 2-3, height growth 4-5, width
  // growth 6-7. A small letter sets the lower bit, a capital the upper, and b or B does move and
  // growth together: 0x44 is 0x04 | 0x40.
  unsigned nFlags = 0;
  if (letters.size() == 2) {
    switch (letters[0]) {
      case L'x': nFlags |= 0x04; break;
      case L'X': nFlags |= 0x08; break;
      case L'w': nFlags |= 0x40; break;
      case L'W': nFlags |= 0x80; break;
      case L'b': nFlags |= 0x44; break;
      case L'B': nFlags |= 0x88; break;
      default: break;
    }
    switch (letters[1]) {
      case L'y': nFlags |= 0x01; break;
      case L'Y': nFlags |= 0x02; break;
      case L'h': nFlags |= 0x10; break;
      case L'H': nFlags |= 0x20; break;
      case L'b': nFlags |= 0x11; break;
      case L'B': nFlags |= 0x22; break;
      default: break;
    }
  } else if (letters.size() == 4) {
    // The text 1020 gives 1 << 2 | 2 << 6 = 0x84, a move and a width growth at different levels,
    // which two letters cannot combine. Level 3 sets both bits of a pair.
    nFlags = static_cast<unsigned>(ResizeLevel(letters[0]) << 2 | ResizeLevel(letters[1]) | ResizeLevel(letters[2]) << 6 |
                                   ResizeLevel(letters[3]) << 4);
  } else {
    return false;
  }
  flags = static_cast<uint8_t>(nFlags);
  return true;
}

// F<classes> of edit controls and list views.
uint32_t CharacterClasses(const std::wstring& value) {
  // The union of the five bits below, so F without letters means all five classes.
  if (value.empty()) return 0x3E0000;
  uint32_t nBits = 0;
  // Capitals only; PA gives 0x20000 | 0x80000 = 0xA0000.
  for (wchar_t c : value) {
    switch (c) {
      case L'P': nBits |= 0x20000; break;
      case L'F': nBits |= 0x40000; break;
      case L'A': nBits |= 0x80000; break;
      case L'S': nBits |= 0x100000; break;
      case L'C': nBits |= 0x200000; break;
      default: break;
    }
  }
  return nBits;
}

// The slider's tick side from the first of Left Right Above Below Both None
// that the value begins (case-insensitive): 1 left or above, 2 right or
// below, 3 both, 0 none; -1 for no match.
int32_t TickSide(const std::wstring& value) {
  constexpr std::pair<const wchar_t*, int32_t> kSides[] = {{L"LEFT", 1},  {L"RIGHT", 2}, {L"ABOVE", 1},
                                                           {L"BELOW", 2}, {L"BOTH", 3},  {L"NONE", 0}};
  // Order decides ambiguous abbreviations: B stops at BELOW and gives 2, BO reaches BOTH and gives
  // 3. An empty value would match LEFT, so TypeOptions turns it away first.
  for (const auto& [pszWord, nSide] : kSides) {
    const std::wstring_view word(pszWord);
    // A longer value cannot abbreviate the word, and comparing it would run past the word's end.
    if (value.size() > word.size()) continue;
    if (std::equal(value.begin(), value.end(), word.begin(),
                   [](wchar_t a, wchar_t b) { return static_cast<wchar_t>(std::towupper(a)) == b; }))
      return nSide;
  }
  return -1;
}

// The type's option bits and checks; 0 or a code.
int32_t TypeOptions(const SStatement& s, SControlInfo& info) {
  // The bits have a meaning only together with the type: 0x100 is option 3 of a check box but G of
  // a list view.
  uint32_t& bits = info.m_nOptions;
  auto has = [&](wchar_t letter) { return Letter(s, letter) != nullptr; };
  switch (info.m_nType) {
    case dialogs::kStaticControl:
      if (has(L'S')) bits |= 0x1;
      break;
    case dialogs::kButtonControl:
      if (has(L'D')) bits |= 0x400;
      break;
    case dialogs::kCheckBoxControl:
      if (has(L'3')) bits |= 0x100;
      break;
    case dialogs::kEditControl:
      bits |= has(L'I') ? 0x10 : has(L'N') ? 0x20 : 0;
      if (has(L'M')) bits |= 0x2000;
      if (has(L'P')) bits |= 0x1000;
      if (has(L'K')) bits |= 0x10000;
      if (const OptionEntry* p = Letter(s, L'F')) bits |= CharacterClasses(p->m_strValue);
      if (const OptionEntry* p = Letter(s, L'X')) {
        // Unlike the option letter, the letters in its value must be capitals.
        if (p->m_strValue.find(L'T') != std::wstring::npos) bits |= 0x800000;
        if (p->m_strValue.find(L'L') != std::wstring::npos) bits |= 0x400000;
      }
      break;
    case dialogs::kComboBoxControl:
      if (has(L'T') || has(L'X')) bits |= 0x8000;
      bits |= has(L'I') ? 0x10 : has(L'N') ? 0x20 : 0;
      if (has(L'E')) bits |= 0x800;
      if (const OptionEntry* p = Letter(s, L'D')) {
        // The delimiter is exactly one character; the two codes tell an empty value from one too
        // long.
        if (p->m_strValue.empty()) return rc::kEmptyOptionArgument;
        if (p->m_strValue.size() > 1) return rc::kOneCharacterOptionArgument;
        info.m_cDelimiter = p->m_strValue[0];
      }
      break;
    case dialogs::kListBoxControl:
      if (has(L'T')) bits |= 0x8000;
      // 0x18000 includes the bit of T, so X implies T.
      if (has(L'X')) bits |= 0x18000;
      break;
    case dialogs::kSliderControl:
      bits |= has(L'V') ? 0x80 : 0x40;
      if (has(L'2')) bits |= 0x200;
      if (const OptionEntry* p = Letter(s, L'S')) {
        if (p->m_strValue.empty()) return rc::kEmptyOptionArgument;
        const int32_t nSide = TickSide(p->m_strValue);
        if (nSide < 0) return rc::kInvalidOptionArgument;
        bits |= static_cast<uint32_t>(nSide);
      }
      break;
    case dialogs::kProgressControl:
      bits |= has(L'V') ? 0x80 : 0x40;
      if (has(L'S')) bits |= 0x4000;
      break;
    // The default is the reverse of the slider's: 0x80 without the option, 0x40 with H.
    case dialogs::kSpinControl: bits |= has(L'H') ? 0x40 : 0x80; break;
    case dialogs::kListViewControl:
      bits |= 0x8000;
      // A list view needs X or T; X wins when both are there.
      if (has(L'X')) bits |= 0x10000;
      else if (!has(L'T')) return rc::kMissingOption;
      if (has(L'S')) bits |= 0xC0;
      else if (has(L'H')) bits |= 0x40;
      if (has(L'G')) bits |= 0x100;
      if (has(L'J')) bits |= 0x200;
      if (has(L'C')) bits |= 0x400;
      if (has(L'E')) bits |= 0x800;
      if (const OptionEntry* p = Letter(s, L'F')) bits |= CharacterClasses(p->m_strValue);
      if (const OptionEntry* p = Letter(s, L'R')) {
        int32_t nRows = 0;
        if (!ParseInteger(p->m_strValue, nRows) || nRows < 0 || nRows > 100) return rc::kBadRowsPerRow;
        info.m_nRowsPerRow = nRows;
      }
      break;
    case dialogs::kTreeViewControl:
      if (has(L'X')) bits |= 0x10000;
      if (has(L'E')) bits |= 0x8000;
      if (has(L'V')) bits |= 0x4000;
      break;
    default: break;
  }
  return 0;
}

bool NeedsVariable(int32_t type) {
  return type != dialogs::kStaticControl && type != dialogs::kButtonControl && type != dialogs::kGroupBoxControl &&
         type != dialogs::kRadioButtonControl;
}

bool NeedsSecondName(int32_t type) {
  return type == dialogs::kComboBoxControl || type == dialogs::kListBoxControl || type == dialogs::kListViewControl ||
         type == dialogs::kTreeViewControl;
}

// w3 .. w14: x, y, text, variable, width, height, second name, text colour,
// background colour, font, group first, group last.
int32_t AddControl(SStatement& s, int32_t index, int32_t type) {
  // p[n] is statement word n + 3, so p[6], the second name, is w9.
  const std::span<const CommandWord> p = s.From(3);
  if (p.size() < 2) return rc::kTooFewArguments;
  SControlInfo info;
  info.m_nType = type;
  info.m_nIndex = index;
  if (!ParseNumber(p[0].m_strText, info.m_dX) || info.m_dX < 0) return rc::kFirstArgumentInvalid;
  if (!ParseNumber(p[1].m_strText, info.m_dY) || info.m_dY < 0) return rc::kSecondArgumentInvalid;
  auto given = [&](size_t n) { return !IsOmitted(p, n); };
  if (given(2)) info.m_strText = p[2].m_strText;
  if (given(3)) info.m_strVariable = p[3].m_strText;
  auto size = [&](size_t n, double& value) {
    // A bad or negative size becomes 0 without an error; an omitted one keeps the default of
    // SControlInfo.
    if (given(n) && (!ParseNumber(p[n].m_strText, value) || value < 0)) value = 0.0;
  };
  size(4, info.m_dWidth);
  size(5, info.m_dHeight);
  if (given(6)) info.m_strSecondName = p[6].m_strText;
  ColorRef color = 0;
  // A colour that does not parse is dropped and its flag stays clear; adding the control goes on.
  if (given(7) && ParseColor(p[7].m_strText, color)) {
    info.m_textColour = color;
    info.m_nColourFlags |= 1;
  }
  if (given(8) && ParseColor(p[8].m_strText, color)) {
    info.m_backColour = color;
    info.m_nColourFlags |= 2;
  }
  if (type == dialogs::kGroupBoxControl) {
    // A group box must name both ends of its range; a first index equal to the last passes.
    if (!given(10) || !ParseInteger(p[10].m_strText, info.m_nGroupFirst) || info.m_nGroupFirst < 0)
      return rc::kFirstArgumentInvalid;
    if (!given(11) || !ParseInteger(p[11].m_strText, info.m_nGroupLast) || info.m_nGroupLast < info.m_nGroupFirst)
      return rc::kSecondArgumentInvalid;
  }

  int nSide = 0;
  // Each side has two letters, so halving the position gives 0 to 3 and the shift 1, 2, 4 or 8: B,
  // at position 6, becomes 8.
  info.m_nLabelSide = FindOptionIndex(s.m_options, L"LlRrAaBb", nSide) ? 1 << (nSide / 2) : dialogs::kLabelLeft;
  if (Letter(s, L'C')) info.m_nLabelSide |= dialogs::kLabelCentre;
  if (const OptionEntry* pResize = Letter(s, L'W')) {
    if (!ParseResizeLetters(pResize->m_strValue, info.m_nResizeFlags)) return rc::kInvalidOption;
  }
  if (const int32_t nCode = TypeOptions(s, info)) return nCode;
  if (NeedsVariable(type) && info.m_strVariable.empty()) return rc::kControlNotBound;
  if (NeedsSecondName(type) && info.m_strSecondName.empty()) return rc::kControlNotBound;
  // Bit 0x8000 comes from T or X of a combo box: its second name must then be an existing table.
  // w9 is the tenth word, hence the code.
  if (type == dialogs::kComboBoxControl && (info.m_nOptions & 0x8000) && !s.m_host.FindTable(info.m_strSecondName))
    return rc::kTenthArgumentInvalid;

  if (!s.m_dialog.AddControl(info)) return rc::kCannotAddDialogControl;
  // The font is a request of its own that finds the control by index, so the control has to be
  // there first. A font that does not parse leaves the result at 0.
  if (given(9)) s.m_dialog.SetControlFont(p[9].m_strText, index);
  return 0;
}

// --- the other control forms ---------------------------------------------------------

int32_t StartEdit(SStatement& s, int32_t index) {
  if (s.m_words.size() < 5) return rc::kTooFewArguments;
  if (s.m_words.size() > 5) return rc::kTooManyArguments;
  int32_t nColumn = 0, nRow = 0;
  if (!ParseInteger(s.m_words[3].m_strText, nColumn) || nColumn < 0) return rc::kBadTableColumn;
  if (!ParseInteger(s.m_words[4].m_strText, nRow) || nRow < 0) return rc::kBadTableRow;
  return s.m_dialog.EditListCell(index, nColumn, nRow, s.Has(L"Ff"));
}

int32_t ControlCommand(SStatement& s, int32_t index, int32_t word) {
  switch (word) {
    case kControlTitle: return s.m_dialog.SetControlStatesFromArgs(index, -1, s.From(3), s.m_options);
    case kBitmap: s.m_dialog.SetControlBitmap(index, s.From(3), s.m_options); return 0;
    case kControlFocus: s.m_dialog.SetFocusControl(index); return 0;
    default: {
      CSPOut* pOutput = nullptr;
      bool bSpu = false;
      // Without a port word the pointer stays null, which cuts the control off its feed; a named
      // port that is not found is an error instead.
      if (!IsOmitted(s.m_words, 3)) {
        pOutput = s.m_host.FindOutPort(s.m_words[3].m_strText, bSpu);
        if (!pOutput) return rc::kFourthArgumentInvalid;
      }
      return s.m_dialog.ConnectControl(index, pOutput, bSpu) ? 0 : rc::kFourthArgumentInvalid;
    }
  }
}

int32_t ControlForm(SStatement& s, int32_t index) {
  // With no third word the options alone may still ask for a transfer or layout; with neither
  // there is nothing to do.
  if (s.m_words.size() < 3) {
    if (s.m_options.empty()) return rc::kTooFewArguments;
    return s.m_dialog.SetControlStatesFromArgs(index, -1, {}, s.m_options);
  }
  const std::wstring& w2 = s.m_words[2].m_strText;
  if (w2 == L"*") return s.m_dialog.SetControlStatesFromArgs(index, -1, s.From(3), s.m_options);
  // The position in the table is sent as the state code, so the table's order must fit
  // SSetControlStates::m_nState.
  if (const int32_t nState = Find(WindowModeWords().data(), w2); nState >= 0)
    return s.m_dialog.SetControlStatesFromArgs(index, nState, s.From(3), s.m_options);
  if (Find(kStartEditWords, w2) >= 0) return StartEdit(s, index);
  if (const int32_t nWord = Find(MenuControlCommandWords().data(), w2); nWord >= 0) return ControlCommand(s, index, nWord);
  if (const int32_t nType = Find(MenuControlTypeWords().data(), w2, true); nType >= 0) return AddControl(s, index, nType);
  return rc::kThirdArgumentInvalid;
}

}  // namespace

int32_t SetMenuCommand(std::span<const CommandWord> words, std::span<const OptionEntry> options,
                       CDialogProxy& dialog, IMenuHost& host) {
  // Comes before any parsing, so statements meant for the display also need a dialog that answers.
  if (!dialog.GetInfo().m_bAnswered) return rc::kInvalidDialogItem;
  SStatement s{words, options, dialog, host};
  if (words.size() < 2 || words[1].m_strText == L"*") return DialogState(s, -1);
  const std::wstring& w1 = words[1].m_strText;
  if (const int32_t nState = Find(WindowModeWords().data(), w1); nState >= 0) return DialogState(s, nState);
  if (const int32_t nWord = Find(MenuCommandWords().data(), w1); nWord >= 0) return DialogCommand(s, nWord);
  int32_t nIndex = 0;
  // A negative number is no control index and falls through to the display.
  if (ParseInteger(w1, nIndex) && nIndex >= 0) return ControlForm(s, nIndex);
  return ToDisplay(s);
}
